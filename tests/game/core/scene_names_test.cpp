/*
 * Pins how a scene name is turned into a stage number and back. A table of names and expected
 * results drives one parameterised test, where std::nullopt means that the name yields no number,
 * and a plain test covers the opposite direction.
 */
#include "game/core/scene_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace game {
namespace {

struct StageNumberCase {
  std::string scene;
  std::optional<int> number;
};

class StageNumberTest : public ::testing::TestWithParam<StageNumberCase> {};

TEST_P(StageNumberTest, ReadsTheNumberLeftAfterRemovingStage) {
  EXPECT_EQ(SceneNames::StageNumber(GetParam().scene), GetParam().number) << GetParam().scene;
}

// "StageStage5" gives 5 because both copies of the word go, while "StStageage9" gives nothing:
// removing the inner word leaves "Stage9", and the removal is not repeated. 2147483648 is one past
// the largest int.
INSTANTIATE_TEST_SUITE_P(
    SceneNames, StageNumberTest,
    ::testing::Values(StageNumberCase{"Stage1", 1}, StageNumberCase{"Stage73", 73},
                      StageNumberCase{"Stage007", 7}, StageNumberCase{"StageStage5", 5},
                      StageNumberCase{"St" "Stage" "age9", std::nullopt}, StageNumberCase{"Stage 12 ", 12},
                      StageNumberCase{"Stage+3", 3}, StageNumberCase{"Stage-2", -2},
                      StageNumberCase{"Stage2147483647", 2147483647}, StageNumberCase{"Stage2147483648", std::nullopt},
                      StageNumberCase{"MainMenu", std::nullopt}, StageNumberCase{"Stage", std::nullopt},
                      StageNumberCase{"Stage1a", std::nullopt}, StageNumberCase{"stage5", std::nullopt},
                      StageNumberCase{"Stage+-1", std::nullopt}, StageNumberCase{"Stage- 1", std::nullopt},
                      StageNumberCase{"Stage0x1F", std::nullopt}));

TEST(SceneNamesTest, StageNameHasNoLeadingZeros) {
  EXPECT_EQ(SceneNames::Stage(8), "Stage8");
  EXPECT_EQ(SceneNames::Stage(1), "Stage1");
}

}  // namespace
}  // namespace game
