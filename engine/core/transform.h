#pragma once
// Position, rotation and scale of a game object within the parent-child hierarchy.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

/// Every GameObject has exactly one Transform, its first component. World values are derived
/// from the parent chain on demand (a few multiplications per level).
class Transform : public Component {
 public:
  Vector3 localPosition() const { return localPos; }
  void SetLocalPosition(Vector3 p);
  Quaternion localRotation() const { return localRot; }
  void SetLocalRotation(Quaternion q);
  Vector3 localScale() const { return localScl; }
  void SetLocalScale(Vector3 s);
  Vector3 localEulerAngles() const { return localRot.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  void SetPosition(Vector3 worldPosition);
  Quaternion rotation() const;
  void SetRotation(Quaternion worldRotation);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  /// Product of the scales up the chain (no shear).
  Vector3 lossyScale() const;

  /// Turns by Euler angles (degrees) about the object's own axes.
  void Rotate(Vector3 eulerDegrees);
  void Rotate(float x, float y, float z) { Rotate(Vector3{x, y, z}); }
  /// Moves along the object's own axes.
  void Translate(Vector3 delta);
  void Translate(float x, float y, float z) { Translate(Vector3{x, y, z}); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Transform* parent() const { return parentT; }
  /// Re-parents, keeping the world position when worldPositionStays.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return kids; }
  int childCount() const { return static_cast<int>(kids.size()); }
  Transform* GetChild(int index) const { return kids.at(static_cast<size_t>(index)); }
  /// Direct child by object name, or a path "A/B" below this transform; nullptr when absent.
  Transform* Find(std::string_view path) const;

  /// Changes whenever this transform or one above it is set (pose, scale or parent), and never
  /// returns to an earlier value: a stamp equal to one read before means the world pose is the
  /// same, so a reader can skip deriving it.
  uint64_t ChangeStamp() const {
    uint64_t newest = stamp;
    for (const Transform* p = parentT; p; p = p->parentT) newest = p->stamp > newest ? p->stamp : newest;
    return newest;
  }

 private:
  friend class GameObject;
  friend class Engine;
  void Touch();
  uint64_t stamp = 0;
  Vector3 localPos;
  Quaternion localRot;
  Vector3 localScl = Vector3::one();
  Transform* parentT = nullptr;
  std::vector<Transform*> kids;
};

}  // namespace engine
