#pragma once
// Addresses and intents of the phone's interop, and the error its calls throw.

#include <stdexcept>
#include <string>
#include <utility>

namespace sdk {

/// A failed call into the phone (no activity, no app for an intent, ...).
class PhoneException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// No installed app takes the intent.
class ActivityNotFoundException : public PhoneException {
 public:
  using PhoneException::PhoneException;
};

/// A parsed address; like the phone's, parsing keeps the text as given and never fails.
class Uri {
 public:
  static Uri Parse(std::string text) { return Uri(std::move(text)); }
  const std::string& ToString() const { return text; }

 private:
  explicit Uri(std::string t) : text(std::move(t)) {}
  std::string text;
};

/// A request to another app: an action on an address, optionally for one package only.
class Intent {
 public:
  static constexpr const char* ACTION_EDIT = "android.intent.action.EDIT";

  Intent(std::string action, Uri data) : intentAction(std::move(action)), intentData(std::move(data)) {}
  /// Restricts the intent to the app with this package id.
  void SetPackage(std::string packageId) { targetPackage = std::move(packageId); }

  const std::string& action() const { return intentAction; }
  const Uri& data() const { return intentData; }
  /// Empty when any app may take it.
  const std::string& package() const { return targetPackage; }
  /// "Intent { act=... dat=... pkg=... }", as the phone prints it.
  std::string Describe() const {
    std::string out = "Intent { act=" + intentAction + " dat=" + intentData.ToString();
    if (!targetPackage.empty()) out += " pkg=" + targetPackage;
    return out + " }";
  }

 private:
  std::string intentAction;
  Uri intentData;
  std::string targetPackage;
};

}  // namespace sdk
