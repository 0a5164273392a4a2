#pragma once
// What a solid contact reports to the components of the two objects that touch.

#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;

struct ContactPoint2D {
  /// World position of the contact.
  Vector2 point;
  /// Unit normal pointing from the other body into the receiver's.
  Vector2 normal;
};

/// One solid contact as seen by one of its two sides (the receiver).
struct Collision2D {
  /// The other side's collider.
  Collider2D* collider = nullptr;
  /// The receiver's own collider.
  Collider2D* otherCollider = nullptr;
  /// The other side's body; null for a collider without one.
  Rigidbody2D* rigidbody = nullptr;
  /// The other side's object: its body's object when it has a body, else its collider's.
  GameObject* gameObject = nullptr;
  /// Contact points when the contact began; empty for an exit.
  std::vector<ContactPoint2D> contacts;
  /// Velocity of the other body minus the receiver's, when the contact began.
  Vector2 relativeVelocity;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  /// Throws std::out_of_range for a bad index.
  const ContactPoint2D& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

}  // namespace engine
