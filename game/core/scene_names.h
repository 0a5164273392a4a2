#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

/// Names of the game's scenes: "MainMenu" and "Stage" followed by the stage number.
struct SceneNames {
    static constexpr const char* MainMenu = "MainMenu";
    static constexpr const char* Splash = "Splash";

    /// "Stage" followed by n in decimal, without leading zeros.
    static std::string Stage(int n);

    /// The stage number of a scene name: every "Stage" removed (case-sensitive), the rest read as a
    /// decimal 32-bit whole number with optional white space around it and an optional sign.
    /// Empty when the rest is anything else ("MainMenu", "Stage", "Stage1a", out of range).
    static std::optional<int> StageNumber(std::string_view sceneName);
};

}  // namespace game
