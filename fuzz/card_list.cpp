// The video-card lists "vhw.dat" and "vhwb.dat": name fragments, one per line, matched against
// a card's description. The first byte of the input is the length of the description taken
// from the bytes after it; the rest is the list file.
#include "FuzzFile.h"
#include "graphics/D3DTester.h"

#include <algorithm>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t length = std::min<size_t>(data[0], size - 1);
    const std::string description(reinterpret_cast<const char*>(data + 1), length);
    const std::string path = WriteFuzzFile(data + 1 + length, size - 1 - length, ".dat");
    if (path.empty())
        return 0;
    {
        Orvo::D3DTester tester;
        tester.ListMatches(path, description);
        tester.ListMatches(path, "NVIDIA GeForce4 MX 440 with AGP8X");
        tester.ListMatches(path, "");
    }
    std::filesystem::remove(path);
    return 0;
}
