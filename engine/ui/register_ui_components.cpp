/*
 * Registers the UI component types with ComponentRegistry, each under its class name as a string;
 * InputField comes from its own header, not ui.h.
 */
#include "engine/ui/input_field.h"
#include "engine/ui/ui.h"

namespace engine {

void RegisterUiComponents() {
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<RectTransform>("RectTransform");
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<TextMesh>("TextMesh");
  ComponentRegistry::Register<Button>("Button");
  ComponentRegistry::Register<InputField>("InputField");
}

}  // namespace engine
