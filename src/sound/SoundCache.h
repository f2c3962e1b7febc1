// The folder "cached\" in the per-user data folder: sounds converted to plain PCM WAV files, so
// that later runs can skip decoding them.
#pragma once

#include <cstdint>
#include <string>

namespace Orvo {

// The cache file for a sound: named by its bare file name, without folders or extension.
std::string GetCachedSoundPath(const std::string& name);
// Writes a plain WAV (no "dep " or "xor " chunk) to a temporary name and renames it into place,
// so a half-written file is never found. Creates the folder. False when nothing was written.
bool WriteCachedSound(const std::string& name, int channels, int rate, int bits, const uint8_t* data,
                      uint32_t length);

} // namespace Orvo
