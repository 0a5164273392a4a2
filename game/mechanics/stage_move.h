#pragma once
// The built-in values of the stage-scripted moves: per stage tag, which object moves, which of its
// numbers, to what and in how long.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "game/mechanics/timed_move.h"

namespace game {

struct StageMove {
  const char* tag;
  /// Looked up by name when the run starts.
  const char* objectName;
  TransformChannel channel;
  float target;
  float duration;
};

/// The first row whose tag equals `tag` exactly; nullptr when none.
const StageMove* FindStageMove(std::span<const StageMove> table, std::string_view tag);

/// The value a run starts from: the world coordinate for positions (the steps then write local
/// ones), the local value for scales.
float StartValue(const engine::Transform& t, TransformChannel channel);

/// The timed move of one row on `moved`, from its start value read now.
engine::Routine RunStageMove(engine::Transform& moved, const StageMove& move);

/// The run of the doors and the wall: finds the object named `objectName` (before the tag test, so
/// a stage without it fails whatever the tag), logs `ownTag`, moves that object by the row of
/// `table` for `ownTag`, logs the finish line and calls `finished`. Under a tag without a row it
/// ends after the tag line.
engine::Routine RunTaggedMove(std::string ownTag, const char* objectName, std::span<const StageMove> table,
                              std::function<void()> finished = {});

/// Finish line of the doors and the wall.
inline constexpr const char* kDoorMovedLine = "تکان دادن در تمام شد.";
/// Finish line of the shrinking floors.
inline constexpr const char* kShrunkLine = "کوچک کردن تمام شد.";

}  // namespace game
