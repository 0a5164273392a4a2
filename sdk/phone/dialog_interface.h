#pragma once
// The dialog side of the phone's interop: a shown dialog and the listener its buttons call.

namespace sdk {

/// A dialog on screen. Thread-safe.
class DialogInterface {
 public:
  /// Which button a click came from (the phone's own values).
  static constexpr int BUTTON_POSITIVE = -1;
  static constexpr int BUTTON_NEGATIVE = -2;
  static constexpr int BUTTON_NEUTRAL = -3;

  virtual ~DialogInterface() = default;
  /// Closes the dialog; closing a closed dialog does nothing.
  virtual void Dismiss() = 0;
};

/// Receives a dialog button's press, on the phone's UI thread.
class DialogInterfaceOnClickListener {
 public:
  virtual ~DialogInterfaceOnClickListener() = default;
  virtual void onClick(DialogInterface* dialog, int which) = 0;
};

}  // namespace sdk
