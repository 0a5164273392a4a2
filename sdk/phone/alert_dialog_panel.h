#pragma once
// The on-screen form of an AlertDialog: a dimmed full-screen layer with a centred card.

#include <memory>

#include "engine/core/component.h"

namespace sdk {

class AlertDialog;

/// Lives on the panel object "PhoneDialog" (buttons "PhoneDialogPositive", "PhoneDialogNeutral",
/// "PhoneDialogNegative"). Main thread only.
class AlertDialogPanel : public engine::Behaviour {
 public:
  /// Builds the panel for `dialog` in the phone's persistent canvas.
  static AlertDialogPanel* Open(std::shared_ptr<AlertDialog> dialog);
  /// Removes the panel.
  void Close();
  /// Escape is the back action.
  void Update() override;

 private:
  std::shared_ptr<AlertDialog> dialog;
};

}  // namespace sdk
