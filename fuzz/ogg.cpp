// Ogg Vorbis effects decoded through vorbisfile over the archive layer.
#include "support/FuzzSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSoundReader(data, size, ".ogg", &Orvo::DSoundManager::LoadOggFile);
}
