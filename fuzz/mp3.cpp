// MP3 sound effects, which the effects manager hands to the FMOD-shaped library when the game
// runs with it: the bytes as an ".mp3" file loaded into an effect, played and mixed to its end.
#include "FuzzFile.h"
#include "platform/DirectSound.h"
#include "platform/FModLibrary.h"
#include "sound/DSoundManager.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DirectSoundGetConfig().headless = true;
    FModGetConfig().headless = true;
    const std::string path = WriteFuzzFile(data, size, ".mp3");
    if (path.empty())
        return 0;
    {
        Orvo::DSoundManager manager(reinterpret_cast<HWND>(1), true);
        if (manager.LoadFModSample(0, path)) {
            if (Orvo::SoundInstance* instance = manager.GetSoundInstance(0)) {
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
