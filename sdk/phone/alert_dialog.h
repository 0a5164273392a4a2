#pragma once
// The phone's alert dialog: built with its Builder on the UI thread, shown on the desktop as a
// modal panel with a title, a message and up to three buttons.

#include <atomic>
#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "sdk/phone/activity.h"
#include "sdk/phone/dialog_interface.h"

namespace sdk {

/// A built dialog. Show and Dismiss are callable from any thread; the panel itself is built and
/// removed on the main thread (through engine::MainThreadDispatcher). A button press closes the
/// dialog and then calls that button's listener on the UI thread. Escape (the back action)
/// closes a cancelable dialog without calling any listener.
class AlertDialogPanel;

class AlertDialog : public DialogInterface, public std::enable_shared_from_this<AlertDialog> {
 public:
  struct ButtonSpec {
    std::string text;
    std::shared_ptr<DialogInterfaceOnClickListener> listener;
    bool present = false;
  };
  struct Content {
    std::string title;
    std::string message;
    bool cancelable = false;
    ButtonSpec positive, neutral, negative;
  };

  class Builder {
   public:
    /// Throws PhoneException when `activity` is null.
    explicit Builder(std::shared_ptr<Activity> activity);
    Builder& SetTitle(std::string text);
    Builder& SetMessage(std::string text);
    Builder& SetCancelable(bool cancelable);
    Builder& SetPositiveButton(std::string text, std::shared_ptr<DialogInterfaceOnClickListener> listener);
    Builder& SetNeutralButton(std::string text, std::shared_ptr<DialogInterfaceOnClickListener> listener);
    Builder& SetNegativeButton(std::string text, std::shared_ptr<DialogInterfaceOnClickListener> listener);
    std::shared_ptr<AlertDialog> Create() const;

   private:
    std::shared_ptr<Activity> activity;
    Content content;
  };

  explicit AlertDialog(Content content);

  /// Puts the panel on screen at the next main-thread drain.
  void Show();
  void Dismiss() override;
  const Content& content() const { return dialogContent; }

  /// Called by the panel (main thread) when button `which` is pressed.
  void Press(int which);

 private:
  Content dialogContent;
  std::atomic<bool> showing{false};
  engine::Ref<AlertDialogPanel> panel;  // main thread only
};

}  // namespace sdk
