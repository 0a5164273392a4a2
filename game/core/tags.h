#pragma once

#include <string>

namespace game {

/// Object tags the game looks up or tests; they must be listed in the project file.
struct Tags {
    /// The player characters of both modes.
    static constexpr const char* Player = "Player";
    /// Deadly colliders.
    static constexpr const char* Obstacle = "Obstacle";
    /// Floors.
    static constexpr const char* Ground = "Ground";
    /// The camera that Camera::main prefers.
    static constexpr const char* MainCamera = "MainCamera";
    /// The backdrop of the stage-end line.
    static constexpr const char* BackSentence = "img_back_sentense";
    /// The text label of the stage-end line.
    static constexpr const char* Sentence = "sentense";
    /// The stage-1 word counter.
    static constexpr const char* Number = "number";
    /// Flips the mechanism that carries it.
    static constexpr const char* Reverse = "reverse";

    /// Tag of stage n's goal and stage-specific mechanisms: "s" followed by n.
    static std::string Stage(int n) { return "s" + std::to_string(n); }
};

}  // namespace game
