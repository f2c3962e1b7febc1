// Fuzz entry for streamed music: the bytes as a song under an Ogg name (the library reads the
// content, so any stream or module form is reached), loaded, played from the start and from an
// offset taken from the input, mixed for a while, faded and unloaded. What one input may cost is
// bounded here: a few short mixes reach every state of the player, and a longer song only
// repeats them.
#include "FuzzFile.h"
#include "platform/AudioMixer.h"
#include "platform/BassLibrary.h"
#include "sound/BassMusicInterface.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BassGetConfig().headless = true;
    std::string path = WriteFuzzFile(data, size, ".ogg");
    if (path.empty())
        return 0;
    // The library starts once for the run (starting it looks up every entry point by name, which
    // cost more than many songs); each input's song is unloaded again.
    static Orvo::BassMusicInterface* kept = new Orvo::BassMusicInterface(reinterpret_cast<HWND>(1));
    Orvo::BassMusicInterface& music = *kept;
    {
        if (music.LoadMusic(3, path)) {
            constexpr int kFrames = 256;
            int16_t out[2 * kFrames];
            music.PlayMusic(3, 0, false);
            for (int i = 0; i < 4 && music.IsPlaying(3); ++i) {
                AudioMixerMix(out, kFrames);
                music.Update();
            }
            const int offset = size >= 4 ? static_cast<int>(data[size - 1] | data[size - 2] << 8 | data[size - 3] << 16) : 7;
            music.PlayMusic(3, offset, true);
            music.FadeOut(3, true, 0.5);
            for (int i = 0; i < 2; ++i) {
                AudioMixerMix(out, kFrames);
                music.Update();
            }
            music.FadeIn(3, -1, 0.5, false);
            AudioMixerMix(out, kFrames);
            music.Update();
        }
        music.UnloadMusic(3);
    }
    std::filesystem::remove(path);
    return 0;
}
