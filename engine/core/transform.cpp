/*
 * Stores each pose relative to its parent and turns world values into local ones by undoing the
 * parent's position, rotation and scale. The setters also call Touch(), which writes the next
 * number of one shared counter into the transform's slot of a static table. Readers compare the
 * newest stamp up the parent links to learn whether a world pose may have changed, so SetParent
 * must keep parentT, the parent's kids and the table's link in step.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine {

uint64_t Transform::lastStamp = 0;
uint64_t Transform::watchedChanges = 0;
std::vector<Transform::StampEntry>& Transform::stampTable = *new std::vector<Transform::StampEntry>;
std::vector<uint32_t>& Transform::freeSlots = *new std::vector<uint32_t>;

Transform::Transform() {
  if (freeSlots.empty()) {
    slot = static_cast<uint32_t>(stampTable.size());
    stampTable.emplace_back();
    // Room for every slot to be given back at once, made as slots are made.
    if (freeSlots.capacity() < stampTable.capacity()) freeSlots.reserve(stampTable.capacity());
  } else {
    slot = freeSlots.back();
    freeSlots.pop_back();
    // Drops the former owner's stamp, parent link and watched mark. lastStamp is not reset, so the
    // next Touch() still writes a number not used before.
    stampTable[slot] = StampEntry{};
  }
}

// A transform goes after its children (or with them, when a built scene is dropped), so no
// live transform links to the slot given back.
Transform::~Transform() { freeSlots.push_back(slot); }

void Transform::SetLocalPosition(Vector3 p) {
  localPos = p;
  Touch();
}
void Transform::SetLocalRotation(Quaternion q) {
  localRot = q.Normalized();
  Touch();
}
void Transform::SetLocalScale(Vector3 s) {
  localScl = s;
  Touch();
}

void Transform::SetPositionUnderParent(Vector3 world) {
  Touch();
  Vector3 rel = parentT->rotation().Inverse() * (world - parentT->position());
  Vector3 s = parentT->lossyScale();
  // An axis of scale 0 cannot be undone, so its local value becomes 0. Under an unturned parent at
  // x = 10 with scale 2, world x = 16 gives (16 - 10) / 2 = 3.
  localPos = {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0};
}

void Transform::SetRotation(Quaternion world) {
  Touch();
  localRot = (parentT ? parentT->rotation().Inverse() * world : world).Normalized();
}

void Transform::Rotate(Quaternion turn) {
  localRot = (localRot * turn).Normalized();
  Touch();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parentT) return;
  for (Transform* p = newParent; p; p = p->parentT)
    if (p == this) return;  // would make a cycle
  // Read before parentT changes, as both are derived from the old chain.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  if (parentT) std::erase(parentT->kids, this);
  parentT = newParent;
  stampTable[slot].parent = parentT ? parentT->slot : kNoSlot;
  Touch();
  if (parentT) parentT->kids.push_back(this);
  if (GameObject* o = gameObject()) o->RefreshHierarchyActive();
  // Only position and rotation are restored; localScl stays, so the world size follows the new
  // parent's scale.
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
}

// Takes the first child of a matching name at each level and never goes back to try a namesake. An
// empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* k : at->kids)
      if (k->gameObject()->name() == head) {
        next = k;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at);
}

}  // namespace engine
