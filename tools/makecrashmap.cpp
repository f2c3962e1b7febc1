// Writes the map file of a linked program, from which crash reports name the functions and source
// lines of their logical addresses: makecrashmap <program> <map file>.
#include "diag/CrashMapFile.h"
#include "platform/StackWalk.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: makecrashmap <program> <map file>\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::string target = argv[2];
    Orvo::Platform::ImageSymbols image;
    std::string error;
    if (!Orvo::Platform::ReadImageSymbols(program, image, error)) {
        std::fprintf(stderr, "makecrashmap: %s: %s\n", program.c_str(), error.c_str());
        return 1;
    }
    // Written aside and renamed, so that a crash never reads half a map.
    const std::string temporary = target + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "makecrashmap: %s: cannot be written\n", temporary.c_str());
            return 1;
        }
        Orvo::WriteMapFile(image, std::filesystem::path(program).stem().string(), out);
        out.flush();
        if (!out) {
            std::fprintf(stderr, "makecrashmap: %s: cannot be written\n", temporary.c_str());
            return 1;
        }
    }
    std::error_code failed;
    std::filesystem::rename(temporary, target, failed);
    if (failed) {
        std::fprintf(stderr, "makecrashmap: %s: %s\n", target.c_str(), failed.message().c_str());
        return 1;
    }
    return 0;
}
