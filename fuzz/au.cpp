// AU effects (8-bit mu-law and 8- and 16-bit linear), played and mixed to their end.
#include "support/FuzzSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSoundReader(data, size, ".au", &Orvo::DSoundManager::LoadAuFile);
}
