// MP3 sound effects, which the effects manager hands to the FMOD-shaped library when the game
// runs with it: the bytes as an ".mp3" file loaded into an effect, played and mixed.
#include "support/FuzzSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSoundReader(data, size, ".mp3", &Orvo::DSoundManager::LoadFModSample, true);
}
