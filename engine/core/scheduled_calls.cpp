// Delayed calls by name and pausing routines: scheduled by Behaviours, run by the frame loop.

#include "engine/core/scheduled_calls.h"

#include <algorithm>
#include <optional>

#include "engine/core/error_boundary.h"
#include "engine/core/log.h"
#include "engine/core/run_clock.h"

namespace engine {

namespace {
// Game-time waits count as due this close to their time: frame lengths and delays are float
// decimals (0.02f is not 0.02), and their rounding must not push a wait into the next frame.
constexpr double kDueTolerance = 1e-4;
}  // namespace

long RoutineFrameNow() { return Engine::Current().FrameCount(); }
double RoutineGameTimeNow() { return Engine::Current().GameTime(); }
double RoutineRealTimeNow() { return Engine::Current().RealTime(); }

// Rethrowing is how the code gets from the `exception_ptr` to a typed exception whose `what()` can
// be logged; anything not derived from `std::exception` gets the fixed text.
void LogRoutineError(const Component* owner, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Error(DescribeCallSite(owner, "routine") + ": " + e.what());
  } catch (...) {
    Log::Error(DescribeCallSite(owner, "routine") + ": unknown exception");
  }
}

// The name is checked here, at scheduling time, so RunInvokes can look it up again later without
// testing the result.
void Engine::ScheduleInvoke(Behaviour* owner, const std::string& method, float delay, float rate) {
  const ComponentType* type = owner->Type();
  if (!type || !type->methods.count(method)) {
    Log::Error("Trying to Invoke method " + owner->TypeName() + "." + method + " couldn't be called.");
    return;
  }
  // The due time is absolute: at game time 2.0 a delay of 0.5 gives 2.5. The shared lifetime lets
  // later passes see that the owner is gone without touching `owner`.
  invocations.push_back(std::make_unique<Invocation>(
      Invocation{owner, owner->GetLifetime(), method, gameTime + delay, rate}));
}

// Only marks the records, and a null `method` matches every name. RunInvokes erases them after its
// loop, so a running method can cancel calls without shifting the list under it.
void Engine::CancelInvokes(const Behaviour* owner, const std::string* method) {
  for (auto& inv : invocations)
    if (inv->owner == owner && (!method || inv->method == *method)) inv->cancelled = true;
}

bool Engine::HasInvoke(const Behaviour* owner, const std::string& method) const {
  for (auto& inv : invocations)
    if (inv->owner == owner && !inv->cancelled && inv->life->alive && inv->method == method) return true;
  return false;
}

void Engine::RunInvokes() {
  // The count is fixed before the loop, so a call scheduled by one of these methods waits for the
  // next pass even with zero delay.
  size_t count = invocations.size();
  for (size_t i = 0; i < count; ++i) {
    Invocation* inv = invocations[i].get();
    if (inv->cancelled || !inv->life->alive || inv->due > gameTime + kDueTolerance) continue;
    Behaviour* owner = inv->owner;
    if (!owner->HasStarted()) continue;  // held until its Start has run
    // Like every delayed call of a 2D engine, it waits while its object is inactive.
    if (!owner->gameObject()->activeInHierarchy()) continue;
    // The record is updated before the method runs, so a one-shot call no longer shows in
    // HasInvoke while it executes. A repeating call advances from its due time, not from now: due
    // 1.0, rate 0.5, run at 1.02 gives 1.5, so lateness does not add up.
    if (inv->rate < 0)
      inv->cancelled = true;
    else
      inv->due += std::max(inv->rate, 1e-4f);
    auto method = owner->Type()->methods.find(inv->method);
    RunGuarded(owner, inv->method, [&] { method->second(*owner); });
  }
  std::erase_if(invocations, [](const std::unique_ptr<Invocation>& inv) { return inv->cancelled || !inv->life->alive; });
}

// Runs the routine up to its first pause before returning. The result is 0 when the routine is
// invalid or finished without staying paused.
int Engine::StartRoutine(Behaviour* owner, Routine routine) {
  if (!routine.Valid()) return 0;
  auto r = std::make_unique<RunningRoutine>();
  r->id = nextRoutineId++;
  r->owner = owner;
  r->life = owner->GetLifetime();
  r->top = routine.Release();
  // The promise keeps a plain pointer to the wait record, which has its own heap allocation so
  // that its address holds while `routines` grows.
  r->top.promise().wait = r->wait.get();
  r->wait->leaf = r->top;
  r->wait->kind = RoutineWait::Kind::None;
  r->wait->owner = owner;
  // The body may start more routines and make the vector reallocate; the pointed-to record does
  // not move.
  RunningRoutine* raw = r.get();
  routines.push_back(std::move(r));
  ResumeRoutine(*raw);
  if (raw->top.done() || raw->stopped) {
    int id = raw->top.done() ? 0 : raw->id;
    std::erase_if(routines, [raw](const std::unique_ptr<RunningRoutine>& p) { return p.get() == raw; });
    return id;
  }
  return raw->id;
}

bool Engine::ResumeRoutine(RunningRoutine& r) {
  std::coroutine_handle<> leaf = r.wait->leaf;
  // Cleared before resuming so that the previous pause's condition does not linger if the body
  // sets no new one.
  r.wait->kind = RoutineWait::Kind::None;
  // While this is set, the sweep in RunRoutines leaves the record alone, because destroying it
  // would destroy a coroutine frame that is still executing.
  r.running = true;
  RunGuarded(r.owner, "routine", [&] { leaf.resume(); });
  r.running = false;
  if (r.top.done() && r.top.promise().error) LogRoutineError(r.owner, r.top.promise().error);
  return r.top.done();
}

// Id 0 stops every routine of the owner. Marking instead of erasing lets a routine stop itself:
// its frame lives until control has left it.
void Engine::StopRoutines(const Behaviour* owner, int id) {
  for (auto& r : routines)
    if (r->owner == owner && (id == 0 || r->id == id)) r->stopped = true;
}

void Engine::RunRoutines() {
  // The run's clock is read once, when the first routine waiting on it is reached.
  std::optional<double> real;
  // The size is read again each time round, so routines started during the pass are reached too;
  // the frame check below decides whether they may continue.
  for (size_t i = 0; i < routines.size(); ++i) {
    RunningRoutine* r = routines[i].get();
    if (r->stopped || !r->life->alive || r->top.done()) continue;
    // Deactivation ends a routine for good, whereas a delayed call in RunInvokes is merely held
    // until its object is active again.
    if (!r->owner->gameObject()->activeInHierarchy()) {
      r->stopped = true;
      continue;
    }
    const RoutineWait& w = *r->wait;
    // A routine that paused in frame 10 can continue in frame 11 at the earliest, whatever it
    // waits for.
    if (w.frame >= frameCount) continue;  // paused in this very frame
    bool ready = false;
    switch (w.kind) {
      case RoutineWait::Kind::None:
      case RoutineWait::Kind::NextFrame: ready = true; break;
      case RoutineWait::Kind::GameTime: ready = gameTime + kDueTolerance >= w.until; break;
      case RoutineWait::Kind::RealTime:
        if (!real) real = RealTime();
        ready = *real + RunClock::kDueTolerance >= w.until;
        break;
      case RoutineWait::Kind::Until: {
        // If the predicate throws, the assignment never happens and `ready` stays false.
        RunGuarded(r->owner, "routine condition", [&] { ready = w.predicate(); });
        break;
      }
    }
    if (ready) ResumeRoutine(*r);
  }
  std::erase_if(routines, [](const std::unique_ptr<RunningRoutine>& r) {
    return !r->running && (r->stopped || !r->life->alive || r->top.done());
  });
}

}  // namespace engine
