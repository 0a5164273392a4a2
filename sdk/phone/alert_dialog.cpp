/*
 * Carries a dialog from its builder to the screen and back. The builder fills a Content that
 * Create copies into a new dialog. Show and Dismiss change the atomic showing flag at once and
 * post the panel work to the main thread. Press closes the panel directly, then hands the listener
 * call to the UI thread.
 */
#include "sdk/phone/alert_dialog.h"

#include "engine/core/main_thread_dispatcher.h"
#include "sdk/phone/alert_dialog_panel.h"
#include "sdk/phone/ui_thread.h"

namespace sdk {

AlertDialog::Builder::Builder(std::shared_ptr<Activity> a) : activity(std::move(a)) {
  // Tests the member, because the parameter was emptied by the move.
  if (!activity) throw PhoneException("AlertDialog.Builder needs an activity");
}

AlertDialog::Builder& AlertDialog::Builder::SetTitle(std::string text) {
  content.title = std::move(text);
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::SetMessage(std::string text) {
  content.message = std::move(text);
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::SetCancelable(bool cancelable) {
  content.cancelable = cancelable;
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::SetPositiveButton(std::string text,
                                                              std::shared_ptr<DialogInterfaceOnClickListener> l) {
  // A second call replaces the button. The true marks it present, so it is drawn even when the
  // listener is null.
  content.positive = {std::move(text), std::move(l), true};
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::SetNeutralButton(std::string text,
                                                             std::shared_ptr<DialogInterfaceOnClickListener> l) {
  content.neutral = {std::move(text), std::move(l), true};
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::SetNegativeButton(std::string text,
                                                              std::shared_ptr<DialogInterfaceOnClickListener> l) {
  content.negative = {std::move(text), std::move(l), true};
  return *this;
}

std::shared_ptr<AlertDialog> AlertDialog::Builder::Create() const { return std::make_shared<AlertDialog>(content); }

AlertDialog::AlertDialog(Content content) : dialogContent(std::move(content)) {}

void AlertDialog::Show() {
  // Only the call that turns the flag from false to true posts; showing a shown dialog does
  // nothing.
  if (showing.exchange(true)) return;
  engine::MainThreadDispatcher::Instance().Post([self = shared_from_this()] {
    // The flag is read again here because a Dismiss may have come between Show and this drain;
    // then no panel opens.
    if (self->showing && !self->panel) self->panel = AlertDialogPanel::Open(self);
  });
}

void AlertDialog::Dismiss() {
  showing = false;
  engine::MainThreadDispatcher::Instance().Post([self = shared_from_this()] {
    if (AlertDialogPanel* p = self->panel.Get()) p->Close();
    self->panel.Reset();
  });
}

void AlertDialog::Press(int which) {
  if (!showing) return;
  // -1 picks the positive button and -2 the negative one; any other value falls to the neutral
  // one.
  const ButtonSpec& button = which == BUTTON_POSITIVE   ? dialogContent.positive
                             : which == BUTTON_NEGATIVE ? dialogContent.negative
                                                        : dialogContent.neutral;
  // The panel goes at once, so a second press in the same frame finds the dialog closed.
  showing = false;
  if (AlertDialogPanel* p = panel.Get()) p->Close();
  panel.Reset();
  if (!button.listener) return;
  // The listener gets a raw pointer, so the captured self must keep the dialog alive until onClick
  // returns.
  UiThread::Post([self = shared_from_this(), listener = button.listener, which] { listener->onClick(self.get(), which); });
}

}  // namespace sdk
