// The life of objects and components in an engine: creation, activation, enable and disable,
// Start, and destruction at the end of the frame.

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/error_boundary.h"

namespace engine {

HookLists& Engine::HooksOf(const Component& c) {
  // The lists of the engine that owns the object, whichever engine is current.
  Engine* home = c.gameObject()->engine;
  return home ? home->hooks : hooks;
}

GameObject* Engine::CreateObject(std::string name) { return CreateObject(std::move(name), false); }

GameObject* Engine::CreateObject(std::string name, bool building) {
  auto o = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = o.get();
  raw->engine = this;
  raw->creationIndex = nextCreationIndex++;
  raw->registered = !building;
  raw->slot = objects.size();
  objects.push_back(std::move(o));
  // Room to destroy every object in one frame, made as they are made, so that a frame which
  // only destroys allocates nothing. It follows the objects' own doubling.
  auto keepRoom = [n = objects.capacity()](auto& list) {
    if (list.capacity() < n) list.reserve(n);
  };
  keepRoom(destroyQueue);
  keepRoom(destroyBatch);
  keepRoom(destroyKids);
  return raw;
}

void Engine::Activate(const std::vector<GameObject*>& built) {
  for (GameObject* o : built) o->registered = true;
  for (GameObject* o : built)
    if (o->IsAlive() && !o->destroyMarked && o->activeInHierarchy()) Awaken(o);
}

void Engine::DiscardBuilt(const std::vector<GameObject*>& built) {
  for (GameObject* o : built) objects[o->slot].reset();
  CompactObjects();
}

void Engine::CompactObjects() {
  std::erase_if(objects, [](const std::unique_ptr<GameObject>& o) { return !o; });
  for (size_t i = 0; i < objects.size(); ++i) objects[i]->slot = i;
}


void Engine::StartPending() {
  if (startingPending) return;  // a Start reached a system that asks again: the outer loop goes on
  startingPending = true;
  // A Start may enable or add components: they join the queue and start in this same call.
  while (!startQueue.empty()) {
    startBatch.swap(startQueue);
    for (const Ref<Component>& ref : startBatch) {
      Component* c = ref.Get();
      if (!c || c->started || !c->awoken || !c->enableCalled) continue;
      GameObject* o = c->gameObject();
      if (o->destroyMarked || !o->activeInHierarchy()) continue;
      c->started = true;
      // Listed before Start, so a Start that disables its component takes it out again.
      Relist(*c);
      RunGuarded(c, "Start", [c] { c->Start(); });
    }
    startBatch.clear();
  }
  startingPending = false;
}

std::vector<GameObject*> Engine::Objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects.size());
  for (auto& o : objects)
    if (o && o->registered && !o->destroyMarked) out.push_back(o.get());
  return out;
}

void Engine::MarkForDestroy(Object* target) {
  if (!target || !target->IsAlive()) return;
  if (auto* o = dynamic_cast<GameObject*>(target)) {
    if (o->destroyMarked) return;
    o->MarkDestroyed();
  }
  destroyQueue.emplace_back(target, target->GetLifetime());
}

void Engine::MoveToPersistent(GameObject* object) {
  GameObject* root = object;
  while (root->ParentObject()) root = root->ParentObject();
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->persistent = true;
    for (Transform* t : o->transform()->children()) stack.push_back(t->gameObject());
  }
}

void Engine::Awaken(GameObject* object) {
  for (size_t k = 0; k < object->comps.size(); ++k) {
    Component* c = object->comps[k].get();
    if (!c) continue;  // destroyed in this end-of-frame pass; the slot goes after it
    if (!c->awoken) {
      c->awoken = true;
      RunGuarded(c, "Awake", [c] { c->Awake(); });
      // Awake may deactivate or destroy its own object.
      if (!object->activeInHierarchy() || object->destroyMarked) return;
    }
    if (c->IsEnabledFlag()) EnableComponent(c);
  }
}

void Engine::EnableComponent(Component* c) {
  if (c->enableCalled) return;
  c->enableCalled = true;
  if (c->started)
    Relist(*c);
  else
    startQueue.emplace_back(c);
  RunGuarded(c, "OnEnable", [c] { c->OnEnable(); });
}

void Engine::Relist(Component& c) {
  if (!c.hookMask) return;
  HookLists& lists = HooksOf(c);
  if (c.started && c.enableCalled && c.enabledFlag && c.gameObject()->activeInHierarchy())
    lists.Join(c);
  else
    lists.Leave(c);
}

void Engine::DisableComponent(Component* c) {
  if (!c->enableCalled) return;
  c->enableCalled = false;
  HooksOf(*c).Leave(*c);
  RunGuarded(c, "OnDisable", [c] { c->OnDisable(); });
  if (auto* b = dynamic_cast<Behaviour*>(c); b && !c->gameObject()->activeInHierarchy()) StopRoutines(b, 0);
}

void Engine::DestroyMarked() {
  if (destroyQueue.empty()) return;
  // The batch and the queue trade places, so neither gives up its storage; the batch's storage
  // is taken out while in use, so that a nested pass works on its own.
  std::vector<std::pair<Object*, std::shared_ptr<Lifetime>>> batch;
  batch.swap(destroyBatch);
  // Destruction may queue more (OnDestroy destroying others): loop until quiet.
  while (!destroyQueue.empty()) {
    batch.swap(destroyQueue);
    for (auto& [target, life] : batch) {
      if (!life->alive) continue;
      if (auto* o = dynamic_cast<GameObject*>(target))
        DestroyNow(o);
      else
        DestroyComponentNow(static_cast<Component*>(target));
    }
    batch.clear();
  }
  destroyBatch.swap(batch);
  CompactObjects();
  for (auto& o : objects)
    if (o->hasEmptySlots) {
      std::erase_if(o->comps, [](const std::unique_ptr<Component>& c) { return !c; });
      o->hasEmptySlots = false;
    }
}

void Engine::DestroyNow(GameObject* object) {
  if (!object->IsAlive()) return;
  // Children first, so their OnDestroy can still see the parent. The children as they are now,
  // on a stack shared with the nested calls (which push theirs above and pop them).
  const size_t kidsFrom = destroyKids.size();
  const std::vector<Transform*>& kids = object->transform()->children();
  destroyKids.insert(destroyKids.end(), kids.begin(), kids.end());
  const size_t kidsTo = destroyKids.size();
  for (size_t i = kidsFrom; i < kidsTo; ++i) {
    GameObject* kid = destroyKids[i]->gameObject();
    kid->MarkDestroyed();
    DestroyNow(kid);
  }
  destroyKids.resize(kidsFrom);
  auto& comps = object->comps;
  for (size_t k = 0; k < comps.size(); ++k)
    if (comps[k]) DisableComponent(comps[k].get());
  for (size_t k = 0; k < comps.size(); ++k)
    if (comps[k] && comps[k]->awoken) RunGuarded(comps[k].get(), "OnDestroy", [p = comps[k].get()] { p->OnDestroy(); });
  for (size_t k = 0; k < comps.size(); ++k) {
    if (!comps[k]) continue;
    // An OnDisable or OnDestroy may have enabled it again: it must not stay listed.
    HooksOf(*comps[k]).Leave(*comps[k]);
    if (auto* b = dynamic_cast<Behaviour*>(comps[k].get())) {
      StopRoutines(b, 0);
      CancelInvokes(b, nullptr);
    }
  }
  if (Transform* p = object->transform()->parent()) std::erase(p->kids, object->transform());
  objects[object->slot].reset();
}

void Engine::DestroyComponentNow(Component* c) {
  GameObject* o = c->gameObject();
  if (c == o->transform()) return;  // a Transform goes only with its object
  DisableComponent(c);
  if (c->awoken) RunGuarded(c, "OnDestroy", [c] { c->OnDestroy(); });
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    StopRoutines(b, 0);
    CancelInvokes(b, nullptr);
  }
  HooksOf(*c).Leave(*c);
  for (auto& slot : o->comps)
    if (slot.get() == c) slot.reset();
  o->hasEmptySlots = true;
}

}  // namespace engine
