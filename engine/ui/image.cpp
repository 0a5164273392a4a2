/*
 * Reports the UI image's colour in state dumps and describes it as a field.
 */
#include <nlohmann/json.hpp>

#include "engine/ui/ui.h"

namespace engine {

void Image::DumpState(nlohmann::json& out) const { out["color"] = FieldCodec<Color>::Write(color); }

void Image::Describe(TypeBuilder<Image>& b) { b.Field("color", &Image::color); }

}  // namespace engine
