// Hands fuzz input to readers that take a file name: the bytes go to a scratch file first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

inline std::string WriteFuzzFile(const uint8_t* data, size_t size, const char* ext)
{
    std::string path = (std::filesystem::temp_directory_path() /
                        ("orvo_fuzz_" + std::to_string(reinterpret_cast<uintptr_t>(&path) & 0xFFFFFF) + ext))
                           .string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return "";
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}
