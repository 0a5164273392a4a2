/*
 * Connects text labels and their alignment to JSON and to the described fields. An alignment is
 * stored by name; reading anything else reports a failure and leaves the target unchanged.
 */
#include <nlohmann/json.hpp>

#include "engine/ui/ui.h"

namespace engine {

void FieldCodec<TextAlignment>::Read(const nlohmann::json& j, TextAlignment& out, LoadContext& ctx) {
  std::string v = j.is_string() ? j.get<std::string>() : "";
  if (v == "Left") out = TextAlignment::Left;
  else if (v == "Center") out = TextAlignment::Center;
  else if (v == "Right") out = TextAlignment::Right;
  else ctx.Fail("expected \"Left\", \"Center\" or \"Right\"");
}

nlohmann::json FieldCodec<TextAlignment>::Write(TextAlignment a) {
  switch (a) {
    case TextAlignment::Left:
      return "Left";
    case TextAlignment::Right:
      return "Right";
    // Leaves the switch for the final return, which also covers a value outside the enum.
    case TextAlignment::Center:
      break;
  }
  return "Center";
}

void Text::DumpState(nlohmann::json& out) const { out["text"] = value; }

void Text::Describe(TypeBuilder<Text>& b) {
  b.Field("text", &Text::value)
      .Field("fontSize", &Text::fontSize)
      .Field("color", &Text::color)
      .Field("alignment", &Text::alignment);
}

}  // namespace engine
