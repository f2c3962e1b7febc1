// Shared by the script fuzz entries: a script host that does nothing, and a file written from
// the fuzzer's bytes.
#pragma once

#include "game/script/Player.h"
#include "../../tests/game/script/QuietScriptHost.h"

#include <cstdio>
#include <filesystem>

class FuzzHost : public QuietScriptHost {
public:
    std::vector<ScriptItem> items;
    bool HasScreens() const override { return true; }
    int ScreenCount() const override { return 1; }
    std::vector<ScriptItem>* ScreenItems(int) override { return &items; }
    float GlobalTime() const override { return 1.0f; }
};

inline void Write(const std::filesystem::path& path, const void* data, size_t size)
{
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f)
        return;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}
