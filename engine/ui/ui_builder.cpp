/*
 * Builds UI objects from code. PersistentCanvas supplies a root, CreateElement hangs anchored
 * rectangles under it, and AddLabel puts text on them.
 */
#include "engine/ui/ui_builder.h"

#include "engine/core/game_object.h"

namespace engine::ui {

GameObject* CreateElement(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                          Vector2 position, Vector2 size) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  auto* rect = go->AddComponent<RectTransform>();
  // The pivot keeps its default, the centre, so position offsets the element's middle from the
  // middle of the anchor span.
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return go;
}

Text* AddLabel(GameObject* element, const std::string& text, int fontSize, TextAlignment alignment, Color color) {
  auto* label = element->AddComponent<Text>();
  label->SetText(text);
  label->fontSize = fontSize;
  label->alignment = alignment;
  label->color = color;
  return label;
}

GameObject* PersistentCanvas(const std::string& name, int sortingOrder) {
  // An object already bearing the name is returned as it is, and sortingOrder is then ignored.
  if (GameObject* existing = GameObject::Find(name)) return existing;
  GameObject* go = GameObject::Create(name);
  go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  DontDestroyOnLoad(go);
  return go;
}

}  // namespace engine::ui
