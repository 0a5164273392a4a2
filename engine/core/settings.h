#pragma once
// Configuration values by key: the defaults shipped in assets/settings.json, then the user's file,
// then command-line overrides, each layer replacing keys of the one before.
//
// A settings file is one flat JSON object of "key": value. The entry "secret_keys", a list of key
// names, is no setting: it marks keys whose values must never be printed.

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// Layered configuration. All methods may be called from any thread.
class Settings {
 public:
  /// The process-wide settings that the app loads at start and game code reads.
  static Settings& Current();

  /// $XDG_CONFIG_HOME/trapstage/settings.json, or ~/.config/trapstage/settings.json when that
  /// is unset or relative.
  static std::filesystem::path UserFile();

  /// Adds the keys of a settings file over the present ones. A missing file adds nothing and
  /// returns false quietly when `required` is false, with a warning otherwise; a file that is not
  /// a JSON object logs an error naming the file, adds nothing and returns false.
  bool LoadFile(const std::filesystem::path& file, bool required);

  /// Applies one "KEY=VALUE" override: VALUE is taken as JSON when it parses as JSON, else as the
  /// plain text. Returns false, with a warning, when there is no '=' or the key is empty.
  bool ApplyOverride(std::string_view keyEqualsValue);

  /// Replaces one key's value.
  void Set(std::string_view key, nlohmann::json value);
  /// Drops every key and every secret mark.
  void Clear();

  bool Has(std::string_view key) const;
  /// True when the key holds a JSON text (GetString also reads numbers and booleans).
  bool HoldsText(std::string_view key) const;
  /// A text value; a number or boolean reads as its JSON text; anything else, or a missing key,
  /// reads as `defaultValue`.
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  /// An integral value (a number without fraction that fits); otherwise `defaultValue`.
  long long GetInt(std::string_view key, long long defaultValue = 0) const;
  /// Any number; otherwise `defaultValue`.
  double GetDouble(std::string_view key, double defaultValue = 0.0) const;
  /// A JSON boolean; otherwise `defaultValue`.
  bool GetBool(std::string_view key, bool defaultValue = false) const;

  /// Marks a key secret, as the "secret_keys" list of a file does.
  void MarkSecret(std::string_view key);
  bool IsSecret(std::string_view key) const;

  /// One "key = value" line per key, sorted, values as JSON; secret values print as "***".
  std::string Describe() const;

 private:
  mutable std::mutex mutex;
  std::map<std::string, nlohmann::json, std::less<>> values;
  std::set<std::string, std::less<>> secretKeys;
};

}  // namespace engine
