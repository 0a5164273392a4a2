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
  // The syncs walk transforms apart from the other components.
  ENGINE_SLAB_ALLOCATED_APART
  Transform();
  ~Transform() override;
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Vector3 localPosition() const { return localPos; }
  void SetLocalPosition(Vector3 p);
  Quaternion localRotation() const { return localRot; }
  void SetLocalRotation(Quaternion q);
  Vector3 localScale() const { return localScl; }
  void SetLocalScale(Vector3 s);
  Vector3 localEulerAngles() const { return localRot.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const { return parentT ? parentT->TransformPoint(localPos) : localPos; }
  void SetPosition(Vector3 worldPosition) {
    if (parentT) return SetPositionUnderParent(worldPosition);
    localPos = worldPosition;
    Touch();
  }
  Quaternion rotation() const { return parentT ? parentT->rotation() * localRot : localRot; }
  void SetRotation(Quaternion worldRotation);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  /// Product of the scales up the chain (no shear).
  Vector3 lossyScale() const { return parentT ? Vector3::Scale(parentT->lossyScale(), localScl) : localScl; }

  /// Turns by Euler angles (degrees) about the object's own axes.
  void Rotate(Vector3 eulerDegrees) { Rotate(Quaternion::Euler(eulerDegrees)); }
  void Rotate(float x, float y, float z) { Rotate(Vector3{x, y, z}); }
  /// Turns by `turn` about the object's own axes: for a caller that keeps a turn it repeats.
  void Rotate(Quaternion turn);
  /// Moves along the object's own axes.
  void Translate(Vector3 delta) {
    if (parentT) return SetPositionUnderParent(position() + rotation() * delta);
    // Most movers are not turned: then the delta needs no turning (the same sum, to the bit,
    // but for the sign of a zero).
    localPos = localPos + (localRot == Quaternion::identity() ? delta : localRot * delta);
    Touch();
  }
  void Translate(float x, float y, float z) { Translate(Vector3{x, y, z}); }

  Vector3 TransformPoint(Vector3 local) const {
    Vector3 p = rotation() * Vector3::Scale(lossyScale(), local);
    return position() + p;
  }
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
  uint64_t ChangeStamp() const { return ChangeStampAt(slot); }
  /// This transform's place in one compact table of stamps and parent links, fixed for its
  /// life: a reader that checks many transforms at every step keeps it and calls ChangeStampAt,
  /// which reads that table only, not the transforms.
  uint32_t StampSlot() const { return slot; }
  static uint64_t ChangeStampAt(uint32_t slot) { return NewestStamp<false>(slot); }
  /// ChangeStampAt, marking the slot and every one above it as watched: from then on each change
  /// of any of them counts in WatchedChanges(), so a reader of many quiet stamps can tell at once
  /// that none of them moved. Marks stay for the transform's life (a reparented transform changes,
  /// and its reader marks the new ones above it at its next read).
  static uint64_t WatchChangeStampAt(uint32_t slot) { return NewestStamp<true>(slot); }
  /// How many changes watched transforms have had; only ever grows.
  static uint64_t WatchedChanges() { return watchedChanges; }

 private:
  friend class GameObject;
  friend class Engine;
  struct StampEntry {
    uint64_t stamp = 0;
    uint32_t parent = kNoSlot;
    bool watched = false;  // see WatchChangeStampAt
  };
  static constexpr uint32_t kNoSlot = 0xffffffffu;
  // Never freed: a transform destroyed during the program's exit still finds them.
  static std::vector<StampEntry>& stampTable;
  static std::vector<uint32_t>& freeSlots;

  // The newest stamp of the slot and those above it, marking each as watched when `kWatch`.
  template <bool kWatch>
  static uint64_t NewestStamp(uint32_t slot) {
    uint64_t newest = 0;
    for (uint32_t s = slot; s != kNoSlot; s = stampTable[s].parent) {
      StampEntry& e = stampTable[s];
      if constexpr (kWatch) e.watched = true;
      newest = e.stamp > newest ? e.stamp : newest;
    }
    return newest;
  }

  // A root transform's world pose is its local one: these are the paths with a parent above.
  void SetPositionUnderParent(Vector3 worldPosition);
  void Touch() {
    StampEntry& e = stampTable[slot];
    e.stamp = ++lastStamp;
    watchedChanges += e.watched;
  }
  static uint64_t lastStamp;
  static uint64_t watchedChanges;
  uint32_t slot;
  Vector3 localPos;
  Quaternion localRot;
  Vector3 localScl = Vector3::one();
  Transform* parentT = nullptr;
  std::vector<Transform*> kids;
};

/// The world position of a transform read every frame (a ground probe under its character),
/// derived again only when that transform, or one above it, changed since the last read.
class KeptPosition {
 public:
  Vector3 Of(const Transform& t) {
    uint64_t stamp = t.ChangeStamp();
    if (&t != from || stamp != fromStamp) {
      value = t.position();
      from = &t;
      fromStamp = stamp;
    }
    return value;
  }

 private:
  // Siblings untouched since their parent changed share its stamp, so the transform is kept too.
  const Transform* from = nullptr;
  uint64_t fromStamp = 0;
  Vector3 value;
};

}  // namespace engine
