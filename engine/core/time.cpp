/*
 * Forwards each clock query to the engine returned by Engine::Current(), so nothing is stored here
 * and a reading is only as fresh as that engine's own.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"

namespace engine {

float Time::deltaTime() { return Engine::Current().DeltaTime(); }
float Time::frameDuration() { return Engine::Current().FrameDeltaTime(); }
float Time::time() { return static_cast<float>(Engine::Current().GameTime()); }
float Time::fixedDeltaTime() { return Engine::Current().FixedDeltaTime(); }
double Time::realtimeSinceStartup() { return Engine::Current().RealTime(); }
long Time::frameCount() { return Engine::Current().FrameCount(); }

}  // namespace engine
