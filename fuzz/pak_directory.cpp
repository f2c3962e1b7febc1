// Feeds an archive file, exactly as stored on disk, through the archive reader and then reads
// every entry it registered, so a lying or truncated directory shows up as a read outside the
// mapping under the sanitizers.
#include "app/PakInterface.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string& ScratchPath()
{
    static const std::string path = [] {
        std::random_device rd;
        return (std::filesystem::temp_directory_path() / ("orvo_fuzz_pak_" + std::to_string(rd()) + ".pak")).string();
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(ScratchPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    {
        PakInterface pak;
        pak.AddArchive(ScratchPath());
        std::vector<std::string> names;
        for (const auto& kv : pak.mEntries)
            names.push_back(kv.second.mName);
        char buf[97];
        for (const std::string& name : names) {
            PakFileHandle* h = pak.Open(name.c_str(), "rb");
            if (!h || !h->mRecord) {
                if (h)
                    pak.Close(h);
                continue;
            }
            while (pak.Read(buf, 3, 32, h) > 0) {
            }
            pak.Seek(h, -5, SEEK_END);
            while (pak.GetChar(h) != -1) {
            }
            pak.Seek(h, 0, SEEK_SET);
            while (pak.GetLine(buf, sizeof(buf), h)) {
            }
            pak.UngetChar('x', h);
            pak.AtEnd(h);
            pak.Close(h);
        }
        Orvo::FindData fd;
        PakFindHandle* f = pak.FindFirst("*.*", &fd);
        if (f != kPakInvalidFindHandle) {
            for (int i = 0; i < 64 && pak.FindNext(f, &fd); ++i) {
            }
            pak.FindEnd(f);
        }
    }
    std::remove(ScratchPath().c_str());
    return 0;
}
