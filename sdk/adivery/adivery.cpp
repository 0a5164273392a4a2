/*
 * Simulates a rewarded-ad network with one loading thread and state that belongs to the main
 * thread. A prepare waits on the loading thread, then its answer crosses back through the
 * dispatcher, which marks the placement as loaded and tells the listeners. Show uses up that mark,
 * opens the overlay and queues the closed notification when it ends. Each queued answer carries
 * the generation it was started in, so Reset can disown everything still under way.
 */
#include "sdk/adivery/adivery.h"

#include <set>

#include "engine/core/log.h"
#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/service_thread.h"
#include "engine/core/settings.h"
#include "engine/core/shutdown_hooks.h"
#include "sdk/ads/rewarded_overlay.h"

namespace sdk {

// Iterates over a copy, so a handler may attach another one without invalidating the loop; the
// newcomer is first called at the next notification.
void AdiveryListener::NotifyLoaded(const std::string& placementId) {
  auto handlers = loaded;
  for (auto& h : handlers) h(*this, placementId);
}

void AdiveryListener::NotifyClosed(const AdiveryReward& reward) {
  auto handlers = closed;
  for (auto& h : handlers) h(*this, reward);
}

void AdiveryListener::NotifyError(const AdiveryError& args) {
  auto handlers = errors;
  for (auto& h : handlers) h(*this, args);
}

namespace {

struct State {
  engine::OutlivedByThreads outlived;
  // The SDK's loading thread: each prepare waits its delay once the ones before it are answered.
  engine::ServiceThread loader{"adivery"};
  // Main thread only. Work queued before a Reset carries an older generation and is dropped.
  unsigned generation = 0;
  std::string appId;
  std::vector<std::shared_ptr<AdiveryListener>> listeners;
  // Placements ready to show. Being a set, two answered prepares for one placement still allow a
  // single Show.
  std::set<std::string> loaded;
  std::vector<std::string> requests;
  engine::Ref<RewardedOverlay> overlay;
};

State& S() {
  static State state;
  return state;
}

const engine::Settings& Config() { return engine::Settings::Current(); }

// Queues a notification for the main thread; it reaches the listeners present when it runs.
void Deliver(unsigned generation, std::function<void(AdiveryListener&)> notify) {
  engine::MainThreadDispatcher::Instance().Post([generation, notify = std::move(notify)] {
    // Compared when the work runs, on the main thread, because the loading thread may not read the
    // state. Work queued in generation 0 is dropped once Reset has made it 1.
    if (generation != S().generation) return;
    // The copied shared pointers keep every listener alive through the loop, even if a handler
    // adds a listener or calls Reset.
    auto listeners = S().listeners;
    for (auto& l : listeners) notify(*l);
  });
}

// Called from both threads. Since the error is queued, Show and PrepareRewardedAd return before
// any error handler runs.
void DeliverError(unsigned generation, const std::string& placementId, const std::string& reason) {
  Deliver(generation, [placementId, reason](AdiveryListener& l) { l.NotifyError({placementId, reason}); });
}

// On the loading thread, once the prepare's delay has passed: answers with the fill setting.
void AnswerPrepare(unsigned generation, const std::string& placementId) {
  // Read after the delay, so a change to the setting during the wait decides this answer.
  std::string fill = Config().GetString("adivery.fill", "fill");
  if (fill != "fill") {
    DeliverError(generation, placementId, fill);
    return;
  }
  engine::MainThreadDispatcher::Instance().Post([generation, placementId] {
    if (generation != S().generation) return;
    // Marked before the listeners hear of it, so a loaded handler can call Show straight away.
    S().loaded.insert(placementId);
    auto listeners = S().listeners;
    for (auto& l : listeners) l->NotifyLoaded(placementId);
  });
}

}  // namespace

void Adivery::Configure(const std::string& appId) {
  State& s = S();
  // An empty id counts as not configured, so a call with one does not block a later real one.
  if (!s.appId.empty()) return;
  s.appId = appId;
  engine::Log::Info("[adivery] configured for " + appId);
  // The loading thread posts to the dispatcher: it stops with the engine, not after it.
  engine::ShutdownHooks::Add("adivery", &Adivery::Reset);
}

void Adivery::AddListener(std::shared_ptr<AdiveryListener> listener) { S().listeners.push_back(std::move(listener)); }

void Adivery::PrepareRewardedAd(const std::string& placementId) {
  State& s = S();
  // Recorded ahead of the check, so refused requests are listed too.
  s.requests.push_back(placementId);
  if (s.appId.empty()) {
    DeliverError(s.generation, placementId, "not configured");
    return;
  }
  // Prepares wait one after another: with the default 1.5 seconds, two made together are answered
  // after about 1.5 and 3 seconds.
  s.loader.PostInTurn(Config().GetDouble("adivery.load_delay", 1.5),
                     [generation = s.generation, placementId] { AnswerPrepare(generation, placementId); });
}

void Adivery::Show(const std::string& placementId) {
  State& s = S();
  // The erase both tests and uses up the load; a second Show gets the error until another prepare
  // is answered.
  if (s.loaded.erase(placementId) == 0) {
    DeliverError(s.generation, placementId, "no ad loaded");
    return;
  }
  const engine::Settings& config = Config();
  unsigned generation = s.generation;
  s.overlay = RewardedOverlay::Open(
      "Adivery", static_cast<float>(config.GetDouble("adivery.ad_seconds", 5)), config.GetBool("headless", false),
      config.GetBool("adivery.headless_rewarded", true), [generation, placementId](bool rewarded) {
        // An advertisement left from before a Reset must not clear the reference to a newer one.
        if (generation == S().generation) S().overlay.Reset();
        engine::Log::Info(std::string("[adivery] ad closed, ") + (rewarded ? "rewarded" : "not rewarded"));
        Deliver(generation, [placementId, rewarded](AdiveryListener& l) { l.NotifyClosed({placementId, rewarded}); });
      });
}

std::string Adivery::ConfiguredAppId() { return S().appId; }

int Adivery::ListenerCount() { return static_cast<int>(S().listeners.size()); }

std::vector<std::string> Adivery::PrepareRequests() { return S().requests; }

bool Adivery::IsShowing() { return static_cast<bool>(S().overlay); }

void Adivery::Reset() {
  State& s = S();
  // Once the thread has stopped it can queue no more answers; those already queued hold the old
  // generation and drop themselves.
  s.loader.Stop();
  ++s.generation;
  s.appId.clear();
  s.listeners.clear();
  s.loaded.clear();
  s.requests.clear();
  s.overlay.Reset();
}

}  // namespace sdk
