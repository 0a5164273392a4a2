/*
 * Stands in for the phone's way of handing intents to other apps. StartActivity checks the
 * intent's package against a settings list, then logs the launch and appends it to a file of JSON
 * lines; no app is run. Settings are read at each call, so a changed value counts from the next
 * one. UI-thread work goes straight on to UiThread.
 */
#include "sdk/phone/activity.h"

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/own_file.h"
#include "engine/core/persistent_store.h"
#include "engine/core/settings.h"
#include "sdk/phone/ui_thread.h"

namespace sdk {
namespace {

bool IsInstalled(const std::string& packageId) {
  std::stringstream list(engine::Settings::Current().GetString("phone.installed_packages", ""));
  for (std::string entry; std::getline(list, entry, ',');) {
    // Without the empty check, a list such as "a,,b" would match an intent that names no package.
    if (!packageId.empty() && entry == packageId) return true;
  }
  return false;
}

void RecordLaunch(const Intent& intent) {
  static std::mutex fileMutex;
  std::string dir = engine::Settings::Current().GetString("data_dir");
  std::filesystem::path base = dir.empty() ? engine::PersistentStore::DefaultDataDir() : std::filesystem::path(dir);
  // dump() without an indent escapes line breaks inside strings, so each record stays on one line.
  nlohmann::json line{{"action", intent.action()}, {"data", intent.data().ToString()}, {"package", intent.package()}};
  std::lock_guard lock(fileMutex);
  std::error_code ignored;
  std::filesystem::create_directories(base, ignored);
  std::filesystem::path file = base / "launched_intents.jsonl";
  std::string problem = engine::AppendToOwnFile(file, line.dump() + '\n');
  if (!problem.empty()) engine::Log::Warning("[phone] cannot write \"" + file.string() + "\": " + problem);
}

}  // namespace

std::shared_ptr<Activity> Activity::Current() {
  // Tested before the static is reached, so the setting can take the activity away and give it
  // back during a run.
  if (!engine::Settings::Current().GetBool("phone.activity_available", true))
    throw PhoneException("no current activity");
  static auto activity = std::make_shared<Activity>();
  return activity;
}

void Activity::RunOnUiThread(std::function<void()> work) { UiThread::Post(std::move(work)); }

void Activity::StartActivity(const Intent& intent) {
  if (!IsInstalled(intent.package()))
    throw ActivityNotFoundException("No Activity found to handle " + intent.Describe());
  engine::Log::Info("[phone] startActivity " + intent.Describe());
  RecordLaunch(intent);
}

}  // namespace sdk
