// WAV effects, with the program's own "dep " and "xor " chunks.
#include "support/FuzzSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSoundReader(data, size, ".wav", &Orvo::DSoundManager::LoadWavFile);
}
