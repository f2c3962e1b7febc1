// Shared body of the sound reader fuzz entries: the bytes go to a file, one reader of a
// headless effects manager loads it, and a loaded sound is played and mixed to its end. With
// `fmod` the manager runs on the FMOD-shaped library, as the game does with it.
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
    {
        Orvo::DSoundManager manager(reinterpret_cast<HWND>(1), fmod);
        if ((manager.*read)(0, path)) {
            if (Orvo::SoundInstance* instance = manager.GetSoundInstance(0)) {
                if (!fmod)
                    instance->AdjustPitch(24);
                instance->Play(false, true);
                int16_t out[2 * 512];
                for (int i = 0; i < 64 && instance->IsPlaying(); ++i)
                    DirectSoundMix(out, 512);
            }
        }
    }
    std::filesystem::remove(path);
    return 0;
}
