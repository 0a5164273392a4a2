#pragma once
// The store's purchase sheet on screen: the product and its price, a pay button and a cancel button.

#include <functional>
#include <string>

#include "engine/core/component.h"

namespace sdk::bazaar {

/// Answers once, through the pay or cancel button (objects "BazaarPay" and "BazaarCancel").
/// Headless, it answers by itself with its given outcome after `seconds` of game time. Main thread.
class PurchaseSheet : public engine::Behaviour {
 public:
  using AnswerHandler = std::function<void(bool paid)>;

  /// Builds the sheet for the product `title` at `price` (none when empty) under the store's
  /// persistent canvas.
  static PurchaseSheet* Open(const std::string& title, const std::string& price, bool headless, bool headlessPays,
                             float seconds, AnswerHandler onAnswer);

  /// Closes the sheet with this answer; later calls do nothing.
  void Answer(bool paid);

  void Update() override;

 private:
  bool headless = false;
  bool headlessPays = true;
  float remaining = 0;
  bool answered = false;
  AnswerHandler onAnswer;
};

}  // namespace sdk::bazaar
