// A recording host whose script conditions read a set of flags, and a drawing target, for the
// puzzles that wait on a script flag and draw what they test the pointer against.
#pragma once

#include "PieceSceneFixture.h"

#include "game/script/ScriptRecords.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace PieceTest {

struct FlagHost : RecordingHost {
    bool ExecuteCommand(int code, const std::string& argument) override
    {
        log.push_back("cmd " + std::to_string(code) + " " + argument);
        const bool set = flags.count(argument) != 0;
        return code == SC_IFCLEAR ? !set : code == SC_IFSET ? set : false;
    }
    std::set<std::string> flags;
};

struct Canvas {
    Canvas()
    {
        image.Create(1280, 800);
        g = std::make_unique<Orvo::Graphics>(&image);
    }
    void Clear() { std::fill(image.GetBits(), image.GetBits() + 1280 * 800, 0u); }
    // Something was drawn there.
    bool Drawn(int x, int y) { return image.GetBits()[y * 1280 + x] != 0; }
    Orvo::MemoryImage image;
    std::unique_ptr<Orvo::Graphics> g;
};

} // namespace PieceTest
