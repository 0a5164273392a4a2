#pragma once

namespace game {

/// Registers the menu components (MainMenu, SplashScreen, Bootstrap, OpenURLOnClick) under
/// their class names. Call once at start-up.
void RegisterMenuComponents();

}  // namespace game
