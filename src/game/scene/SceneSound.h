// Sound effects the scene engine plays by name ("put/KEY", "SPARK"); the game application
// installs its effect player here, and without one nothing plays.
#pragma once

#include <functional>

namespace Orvo {

// Plays the named effect at full volume; false when it could not be played.
using SceneSoundPlayer = std::function<bool(const char* name)>;

void SetSceneSoundPlayer(SceneSoundPlayer player);
bool PlaySceneSound(const char* name);

} // namespace Orvo
