/*
 * Builds stage scene names and reads the number back out of them, so that StageNumber(Stage(n))
 * gives n.
 */
#include "game/core/scene_names.h"

#include <cctype>
#include <charconv>

namespace game {

std::string SceneNames::Stage(int n) { return "Stage" + std::to_string(n); }

std::optional<int> SceneNames::StageNumber(std::string_view sceneName) {
    std::string rest;
    constexpr std::string_view word = "Stage";
    // A single pass that does not rescan what it joins: "StStageage7" leaves "Stage7", which is
    // then rejected.
    for (size_t i = 0; i < sceneName.size();) {
        if (sceneName.substr(i, word.size()) == word) {
            i += word.size();
        } else {
            rest += sceneName[i++];
        }
    }
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t begin = 0, end = rest.size();
    while (begin < end && isSpace(rest[begin])) ++begin;
    while (end > begin && isSpace(rest[end - 1])) --end;
    std::string_view digits(rest.data() + begin, end - begin);
    // from_chars takes a minus sign but not a plus sign.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        // Without this "+-5" would be read as -5, as from_chars accepts the minus.
        if (!digits.empty() && digits.front() == '-') return std::nullopt;
    }
    if (digits.empty()) return std::nullopt;
    int value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The pointer test rejects trailing text: "1a" parses as 1 but stops at the a.
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace game
