/*
 * Keeps configuration as JSON values in one map, with the names of secret keys in a separate set.
 * Files and command-line overrides both end in replacing whole entries, so the order in which they
 * are applied decides which value wins. The typed getters never fail: a missing key or an
 * unsuitable type gives the caller's default. One mutex guards both containers and is not
 * recursive, so a method holding it must not call another that locks.
 */
#include "engine/core/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "engine/core/bounded_read.h"
#include "engine/core/log.h"

namespace engine {

namespace {

constexpr std::string_view SecretListKey = "secret_keys";
constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;

// An empty HOME counts as unset, and the user database is asked next. The result is empty when
// neither knows a directory.
std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && home[0]) return home;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  // A user without an entry also returns 0, but leaves `found` null, hence both tests. The
  // directory text lies in `buffer`, so it is copied into the returned string.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found) {
    return found->pw_dir;
  }
  return {};
}

// JSON text of a value; bytes of a command-line text that are not UTF-8 print as U+FFFD instead
// of failing.
std::string Text(const nlohmann::json& value) {
  // The indent of -1 keeps the text on one line, which Describe needs for its line per key.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// What keeps a parsed file from being a settings file; empty when nothing does.
std::string ShapeProblem(const nlohmann::json& doc) {
  if (!doc.is_object()) return "is not a JSON object";
  auto list = doc.find(SecretListKey);
  if (list == doc.end()) return {};
  bool names = list->is_array();
  // For an entry that is not an array, `names` is already false and the elements are not
  // inspected. An empty list passes.
  for (const auto& name : *list) names = names && name.is_string();
  return names ? "" : "has a \"secret_keys\" entry that is not a list of key names";
}

}  // namespace

Settings& Settings::Current() {
  static Settings settings;
  return settings;
}

std::filesystem::path Settings::UserFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over; "/cfg" gives "/cfg/trapstage/settings.json".
  std::filesystem::path base =
      xdg && xdg[0] == '/' ? std::filesystem::path(xdg) : std::filesystem::path(HomeDir()) / ".config";
  return base / "trapstage" / "settings.json";
}

bool Settings::LoadFile(const std::filesystem::path& file, bool required) {
  FileText text = ReadRegularFile(file, kMaxSettingsFileBytes);
  if (text.missing) {
    if (required) Log::Warning("Settings file \"" + file.string() + "\" not found");
    return false;
  }
  nlohmann::json doc;
  std::string problem;
  // Reading, parsing and the shape check run in turn, and the first to fail supplies the message.
  // Nothing is stored until all have passed, so a bad file leaves the present settings whole.
  if (!text.ok()) {
    problem = "cannot be read: " + text.problem;
  } else {
    try {
      doc = ParseJsonText(text.text);
    } catch (const JsonTextError& e) {
      problem = "is not valid JSON (" + std::string(e.what()) + ")";
    }
  }
  if (problem.empty()) problem = ShapeProblem(doc);
  if (!problem.empty()) {
    Log::Error("Settings file \"" + file.string() + "\" " + problem + "; ignored");
    return false;
  }

  std::lock_guard lock(mutex);
  for (auto& [key, value] : doc.items()) {
    if (key == SecretListKey) {
      // Marks only accumulate: a later file can add secret names but not lift those of an earlier
      // one.
      for (const auto& name : value) secretKeys.insert(name.get<std::string>());
    } else {
      // Replacement is by top-level key; an object value is not merged with the one it replaces.
      values.insert_or_assign(key, value);
    }
  }
  return true;
}

bool Settings::ApplyOverride(std::string_view keyEqualsValue) {
  // The first '=' splits, so "a=b=c" sets "a" to "b=c".
  size_t eq = keyEqualsValue.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    Log::Warning("Setting override \"" + std::string(keyEqualsValue) +
                 "\" is not KEY=VALUE; ignored");
    return false;
  }
  std::string_view text = keyEqualsValue.substr(eq + 1);
  nlohmann::json value;
  try {
    // "port=80" stores a number and "flag=true" a boolean, while "name=abc" does not parse and
    // stays text. A text of digits needs JSON quotes in the value.
    value = ParseJsonText(text);
  } catch (const JsonTextError&) {
    value = std::string(text);
  }
  Set(keyEqualsValue.substr(0, eq), std::move(value));
  return true;
}

void Settings::Set(std::string_view key, nlohmann::json value) {
  std::lock_guard lock(mutex);
  values.insert_or_assign(std::string(key), std::move(value));
}

void Settings::Clear() {
  std::lock_guard lock(mutex);
  values.clear();
  secretKeys.clear();
}

bool Settings::Has(std::string_view key) const {
  std::lock_guard lock(mutex);
  return values.find(key) != values.end();
}

bool Settings::HoldsText(std::string_view key) const {
  std::lock_guard lock(mutex);
  auto it = values.find(key);
  return it != values.end() && it->second.is_string();
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(mutex);
  auto it = values.find(key);
  if (it == values.end()) return std::string(defaultValue);
  // Read directly, since the JSON text of a string would carry its quotes and escapes.
  if (it->second.is_string()) return it->second.get<std::string>();
  if (it->second.is_number() || it->second.is_boolean()) return Text(it->second);
  return std::string(defaultValue);
}

long long Settings::GetInt(std::string_view key, long long defaultValue) const {
  std::lock_guard lock(mutex);
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const nlohmann::json& v = it->second;
  // Tested first because the JSON library also counts unsigned numbers as integers, and a value
  // above the signed range, such as 9223372036854775808, would otherwise be converted to a wrong
  // one.
  if (v.is_number_unsigned()) {
    auto u = v.get<unsigned long long>();
    return u <= static_cast<unsigned long long>(std::numeric_limits<long long>::max())
               ? static_cast<long long>(u)
               : defaultValue;
  }
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // 3.0 counts as 3; 2.5 or a value beyond the range does not.
    if (std::trunc(d) == d && d >= -0x1p63 && d < 0x1p63) return static_cast<long long>(d);
  }
  return defaultValue;
}

double Settings::GetDouble(std::string_view key, double defaultValue) const {
  std::lock_guard lock(mutex);
  auto it = values.find(key);
  if (it == values.end() || !it->second.is_number()) return defaultValue;
  return it->second.get<double>();
}

bool Settings::GetBool(std::string_view key, bool defaultValue) const {
  std::lock_guard lock(mutex);
  auto it = values.find(key);
  // No conversion takes place: the number 1 or the text "true" gives the default.
  if (it == values.end() || !it->second.is_boolean()) return defaultValue;
  return it->second.get<bool>();
}

void Settings::MarkSecret(std::string_view key) {
  std::lock_guard lock(mutex);
  secretKeys.insert(std::string(key));
}

bool Settings::IsSecret(std::string_view key) const {
  std::lock_guard lock(mutex);
  return secretKeys.find(key) != secretKeys.end();
}

std::string Settings::Describe() const {
  std::lock_guard lock(mutex);
  std::ostringstream out;
  for (const auto& [key, value] : values) {
    // Looked up at printing time, so a key may be marked before or after it gets its value.
    bool secret = secretKeys.find(key) != secretKeys.end();
    out << key << " = " << (secret ? std::string("***") : Text(value)) << '\n';
  }
  return out.str();
}

}  // namespace engine
