#pragma once
// Building UI from code, for overlays and dialogs that no scene file holds.

#include <string>

#include "engine/ui/ui.h"

namespace engine::ui {

/// A child of `parent` with a RectTransform anchored between anchorMin and anchorMax.
GameObject* CreateElement(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                          Vector2 position, Vector2 size);
/// Adds a text label to `element`.
Text* AddLabel(GameObject* element, const std::string& text, int fontSize,
               TextAlignment alignment = TextAlignment::Center, Color color = Color::white());
/// The canvas named `name`, made (and kept across scene changes) on first use.
GameObject* PersistentCanvas(const std::string& name, int sortingOrder);

}  // namespace engine::ui
