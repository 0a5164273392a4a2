/*
 * Opens the address held in url on each click; the constructor fills it from the settings, and
 * Describe lists it as a field.
 */
#include "game/menus/open_url_on_click.h"

#include "engine/core/settings.h"
#include "engine/platform/application.h"

namespace game {

OpenURLOnClick::OpenURLOnClick()
    : url(engine::Settings::Current().GetString("maker_web_url", "https://trapstage.example.com/")) {}

void OpenURLOnClick::Describe(engine::TypeBuilder<OpenURLOnClick>& b) { b.Field("url", &OpenURLOnClick::url); }

void OpenURLOnClick::OnPointerClick(engine::PointerEventData&) { engine::Application::OpenURL(url); }

}  // namespace game
