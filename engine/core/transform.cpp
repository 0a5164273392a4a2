#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine {

namespace {
uint64_t lastStamp = 0;

// The slots set since the oldest open reader last looked. A slot goes in at its first change
// after the latest look by any reader, so every reader finds each slot changed since its own
// look at or after its cursor. Kept within room made as slots are made: past it, the log starts
// over and readers behind it look at everything.
struct TouchLog {
  std::vector<uint32_t> slots;
  uint64_t base = 0;              // log position of slots[0]
  uint64_t lookedAt = 0;          // lastStamp at the latest look
  std::vector<uint64_t> cursors;  // log position each reader has read to; kClosed when free
  size_t open = 0;
};
constexpr uint64_t kClosed = UINT64_MAX;
TouchLog& touchLog = *new TouchLog;
}  // namespace

std::vector<Transform::StampEntry>& Transform::stampTable = *new std::vector<Transform::StampEntry>;
std::vector<uint32_t>& Transform::freeSlots = *new std::vector<uint32_t>;
std::vector<Transform*>& Transform::slotOwners = *new std::vector<Transform*>;

Transform::Transform() {
  if (freeSlots.empty()) {
    slot = static_cast<uint32_t>(stampTable.size());
    stampTable.emplace_back();
    slotOwners.push_back(this);
    // Room for every slot to be given back at once, and for each to be set twice between two
    // looks of the touch readers, made as slots are made.
    if (freeSlots.capacity() < stampTable.capacity()) {
      freeSlots.reserve(stampTable.capacity());
      touchLog.slots.reserve(2 * stampTable.capacity() + 16);
    }
  } else {
    slot = freeSlots.back();
    freeSlots.pop_back();
    stampTable[slot] = StampEntry{};
    slotOwners[slot] = this;
  }
}

// A transform goes after its children (or with them, when a built scene is dropped), so no
// live transform links to the slot given back.
Transform::~Transform() {
  slotOwners[slot] = nullptr;
  freeSlots.push_back(slot);
}

void Transform::Touch() {
  StampEntry& e = stampTable[slot];
  if (touchLog.open != 0 && e.stamp <= touchLog.lookedAt) {
    if (touchLog.slots.size() == touchLog.slots.capacity()) {
      touchLog.base += touchLog.slots.size();
      touchLog.slots.clear();
    }
    touchLog.slots.push_back(slot);
  }
  e.stamp = ++lastStamp;
}

uint32_t Transform::OpenTouchReader() {
  TouchLog& log = touchLog;
  const uint64_t end = log.base + log.slots.size();
  ++log.open;
  // Everything before it is set already: it reads from now on.
  log.lookedAt = lastStamp;
  for (size_t r = 0; r < log.cursors.size(); ++r)
    if (log.cursors[r] == kClosed) {
      log.cursors[r] = end;
      return static_cast<uint32_t>(r);
    }
  log.cursors.push_back(end);
  return static_cast<uint32_t>(log.cursors.size() - 1);
}

void Transform::CloseTouchReader(uint32_t reader) {
  touchLog.cursors[reader] = kClosed;
  if (--touchLog.open == 0) {
    touchLog.base += touchLog.slots.size();
    touchLog.slots.clear();
  }
}

bool Transform::TouchedSince(uint32_t reader, std::span<const uint32_t>& slots) {
  TouchLog& log = touchLog;
  // What every open reader has read goes first.
  uint64_t oldest = kClosed;
  for (uint64_t c : log.cursors) oldest = c < oldest ? c : oldest;
  if (oldest > log.base) {
    const size_t drop = static_cast<size_t>(std::min<uint64_t>(oldest - log.base, log.slots.size()));
    log.slots.erase(log.slots.begin(), log.slots.begin() + static_cast<std::ptrdiff_t>(drop));
    log.base += drop;
  }
  const uint64_t from = log.cursors[reader];
  const uint64_t end = log.base + log.slots.size();
  log.cursors[reader] = end;
  log.lookedAt = lastStamp;
  if (from < log.base) return false;
  slots = std::span<const uint32_t>(log.slots).subspan(static_cast<size_t>(from - log.base));
  return true;
}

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

void Transform::SetPosition(Vector3 world) {
  Touch();
  if (!parentT) {
    localPos = world;
    return;
  }
  Vector3 rel = parentT->rotation().Inverse() * (world - parentT->position());
  Vector3 s = parentT->lossyScale();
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

void Transform::Translate(Vector3 d) { SetPosition(position() + rotation() * d); }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parentT) return;
  for (Transform* p = newParent; p; p = p->parentT)
    if (p == this) return;  // would make a cycle
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  if (parentT) std::erase(parentT->kids, this);
  parentT = newParent;
  stampTable[slot].parent = parentT ? parentT->slot : kNoSlot;
  Touch();
  if (parentT) parentT->kids.push_back(this);
  if (GameObject* o = gameObject()) o->RefreshHierarchyActive();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
}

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
