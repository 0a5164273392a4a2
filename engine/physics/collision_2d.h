#pragma once
// What a solid contact reports to the components of the two objects that touch.

#include <stdexcept>
#include <string>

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

/// The points of one contact: two convex shapes touch in at most two.
struct ContactPoints {
  static constexpr int kMost = 2;
  ContactPoint2D at[kMost];
  int count = 0;

  void Clear() { count = 0; }
  /// Ignored past kMost.
  void Add(ContactPoint2D p) {
    if (count < kMost) at[count++] = p;
  }
  const ContactPoint2D* begin() const { return at; }
  const ContactPoint2D* end() const { return at + count; }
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
  ContactPoints contacts;
  /// Velocity of the other body minus the receiver's, when the contact began.
  Vector2 relativeVelocity;

  int contactCount() const { return contacts.count; }
  /// Throws std::out_of_range for a bad index.
  const ContactPoint2D& GetContact(int i) const {
    if (i < 0 || i >= contacts.count) throw std::out_of_range("no contact point " + std::to_string(i));
    return contacts.at[i];
  }
};

}  // namespace engine
