#pragma once
// Where the server puts new players: each start position in turn, in scene order.

#include "engine/core/component.h"

namespace engine {

class NetworkStartPosition : public Behaviour {};

}  // namespace engine
