/*
 * Answers questions about the screen: its size comes from the current render system's window,
 * while orientation and the autorotate flags are plain stored values.
 */
#include "engine/render/render.h"

namespace engine {

namespace {
ScreenOrientation currentOrientation = ScreenOrientation::LandscapeLeft;
}  // namespace

bool Screen::autorotateToLandscapeLeft = true;
bool Screen::autorotateToLandscapeRight = true;
bool Screen::autorotateToPortrait = true;
bool Screen::autorotateToPortraitUpsideDown = true;

int Screen::width() {
  RenderSystem* r = RenderSystem::Current();
  // Without a render system, callers still get a 1280 by 720 screen.
  return r ? r->window().Width() : 1280;
}

int Screen::height() {
  RenderSystem* r = RenderSystem::Current();
  return r ? r->window().Height() : 720;
}

void Screen::SetOrientation(ScreenOrientation value) { currentOrientation = value; }

ScreenOrientation Screen::orientation() { return currentOrientation; }

}  // namespace engine
