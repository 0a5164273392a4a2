#pragma once
// The web link: a click on its element opens its address in the browser.

#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/ui/ui.h"

namespace game {

/// Stateless; every click opens `url` again.
class OpenURLOnClick : public engine::Behaviour, public engine::IPointerClickHandler {
 public:
  /// Defaults to the setting "maker_web_url" (the maker's web page).
  std::string url;

  OpenURLOnClick();
  void OnPointerClick(engine::PointerEventData& eventData) override;

  static void Describe(engine::TypeBuilder<OpenURLOnClick>& b);
};

}  // namespace game
