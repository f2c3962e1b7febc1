// Shared body of the sound reader fuzz entries: the bytes go to a file, one reader of a
// headless effects manager loads it, and a loaded sound is played and mixed for a while. With
// `fmod` the manager runs on the FMOD-shaped library, as the game does with it. The manager
// lives for the whole run (starting the library for every input cost more than the reading) and
// gives the sound up after each input; the mixing is bounded, since a longer sound only repeats
// what the first blocks reach: short blocks pass the same block edges at a quarter of the mixing.
#pragma once

#include "../FuzzFile.h"
#include "platform/DirectSound.h"
#include "platform/FModLibrary.h"
#include "sound/DSoundManager.h"

#include <filesystem>

inline int FuzzSoundReader(const uint8_t* data, size_t size, const char* ext,
                           bool (Orvo::DSoundManager::*read)(int, const std::string&), bool fmod = false)
{
    DirectSoundGetConfig().headless = true;
    FModGetConfig().headless = true;
    std::string path = WriteFuzzFile(data, size, ext);
    if (path.empty())
        return 0;
    static Orvo::DSoundManager* managers[2] = {};
    Orvo::DSoundManager*& kept = managers[fmod ? 1 : 0];
    if (!kept)
        kept = new Orvo::DSoundManager(reinterpret_cast<HWND>(1), fmod);
    Orvo::DSoundManager& manager = *kept;
    if ((manager.*read)(0, path)) {
        if (Orvo::SoundInstance* instance = manager.GetSoundInstance(0)) {
            if (!fmod)
                instance->AdjustPitch(24);
            instance->Play(false, true);
            int16_t out[2 * 128];
            for (int i = 0; i < 16 && instance->IsPlaying(); ++i)
                DirectSoundMix(out, 128);
        }
    }
    manager.ReleaseChannels();
    manager.ReleaseSound(0);
    // The reader's reason goes to its caller, as in the game: kept, it would look like memory
    // held past the input, which sends libFuzzer after a leak on every run.
    Orvo::TakeSoundRefusal();
    std::filesystem::remove(path);
    return 0;
}
