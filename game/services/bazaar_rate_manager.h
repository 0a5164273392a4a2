#pragma once
// The rating prompt: a Persian alert dialog that sends the player to the store's rating page.
// Its dialog is built, and its buttons run, on the phone's UI thread.

#include <functional>

#include "sdk/phone/dialog_interface.h"

namespace game {

/// Static class; the choice lives in the persistent key "UserHasRated_Bazaar".
class BazaarRateManager {
 public:
  BazaarRateManager() = delete;

  /// Carries one button's action to the dialog; onClick runs on the UI thread.
  class DialogClickListener : public sdk::DialogInterfaceOnClickListener {
   public:
    using ClickAction = std::function<void(sdk::DialogInterface* dialog, int which)>;
    explicit DialogClickListener(ClickAction action);
    /// Runs the action with both arguments when it is set.
    void onClick(sdk::DialogInterface* dialog, int which) override;

   private:
    const ClickAction _action;
  };

  /// Shows the dialog when `forceShow` or the player has not chosen yet ("UserHasRated_Bazaar"
  /// is not exactly 1). Returns at once; errors are logged and never reach the caller.
  static void ShowDialog(bool forceShow);
  /// The rate button's action: marks the choice, then opens the store app's rating page, or the
  /// store's web page when the store app cannot be started.
  static void OpenBazaarRate();

 private:
  /// Hands the dialog building to the UI thread.
  static void ShowAndroidNativeDialog();
};

}  // namespace game
