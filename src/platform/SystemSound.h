// The desktop's system sounds. Programs name them by their Windows file (the media folder's
// .wav files); no such files exist here, so the ones the program uses are synthesised and
// played through the process's audio mixer. Headless nothing is heard, but the sound is still
// mixed (tests pull the mix) and recorded.
#pragma once

#include <string>
#include <vector>

#include "platform/WinTypes.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_FILENAME = 0x00020000;

// Starts the system sound the file names (any folder, any case) and returns at once; a sound
// already playing starts again. False, with nothing played, for a name this system has no sound
// for. Every sound is played asynchronously.
bool PlaySoundA(const char* sound, void* module, DWORD flags);

namespace Orvo::Platform {

// The file names of the system sounds started since the last call, oldest first.
std::vector<std::string> TakeSystemSoundLog();

} // namespace Orvo::Platform
