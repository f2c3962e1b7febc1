// Fuzz entry for a cutscene's settings file: the bytes as Video/<name>.xml beside no video,
// read by the cutscene player, whose subtitles and timers then run for a while.
#include "game/shell/Intro.h"

#include <cstdio>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path root = [] {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "orvo_fuzz_cutscene";
        std::filesystem::create_directories(dir / "Video");
        std::filesystem::current_path(dir);
        return dir;
    }();
    std::FILE* f = std::fopen((root / "Video" / "clip.xml").string().c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    Intro intro(nullptr, "clip", 0, 1, 0.0f, false, false, true, false);
    for (int i = 0; i < 50 && !intro.IsDone(); ++i)
        intro.Update(25.0f);
    return 0;
}
