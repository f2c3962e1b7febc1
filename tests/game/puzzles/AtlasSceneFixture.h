// A scene of named parts, each with its own atlas frame of a chosen size and picture, for the
// puzzle tests that depend on pixel tests (masks, pixel-exact picks) or check what a puzzle
// draws where; and a host that answers IFSET and IFCLEAR from a set of script flags.
#pragma once

#include "PuzzleSceneFixture.h"
#include "game/puzzles/IsoBoard.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/ScriptRecords.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace AtlasTest {

struct Part {
    std::string name;
    int x = 0, y = 0;
    int w = 10, h = 10;
    uint32_t argb = 0xFFFFFFFFu;
    // When set, the picture: ARGB of frame pixel (u, v).
    std::function<uint32_t(int u, int v)> pixel;
    bool track = false; // an animation track spanning 0..1
    uint8_t flags = 0;
};

inline Part P(const std::string& name, int x, int y, int w = 10, int h = 10, uint32_t argb = 0xFFFFFFFFu)
{
    Part p;
    p.name = name;
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    p.argb = argb;
    return p;
}

// The parts side by side in one atlas picture, placed in the given order.
struct AtlasScene {
    explicit AtlasScene(std::vector<Part> parts, int width = 1280, int height = 800)
    {
        app.mWidth = width;
        app.mHeight = height;
        SceneTest::SceneSpec s;
        int atlasW = 0, atlasH = 1;
        for (const Part& p : parts) {
            atlasW += p.w;
            atlasH = std::max(atlasH, p.h);
        }
        std::vector<uint32_t> atlas(size_t(atlasW) * atlasH, 0);
        int left = 0;
        std::vector<std::string> names;
        std::vector<uint16_t> nameIndex;
        for (const Part& p : parts) {
            int found = -1;
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == p.name)
                    found = int(i);
            if (found < 0) {
                found = int(names.size());
                names.push_back(p.name);
                nameIndex.push_back(s.AddName(p.name, {{int16_t(left), 0, int16_t(left + p.w), int16_t(p.h)}}));
                for (int v = 0; v < p.h; ++v)
                    for (int u = 0; u < p.w; ++u)
                        atlas[size_t(v) * atlasW + left + u] = p.pixel ? p.pixel(u, v) : p.argb;
                left += p.w;
            }
            SceneTest::ObjectSpec& o = s.Add(nameIndex[found], int16_t(p.x), int16_t(p.y), p.flags);
            if (p.track) {
                o.flags |= 0x04;
                o.track.start = 0;
                o.track.end = 1000;
            }
        }
        dir.Write("PZA", s);
        app.pictures["Data/PZA/PZA"] = {atlasW, atlasH, atlas};
        scene = Reload();
    }
    std::unique_ptr<Orvo::QelFile> Reload()
    {
        auto sc = std::make_unique<Orvo::QelFile>(&app, "PZA", true);
        sc->LoadImages();
        return sc;
    }
    Orvo::SceneObject* Obj(const std::string& name) const { return scene->FindObject(name.c_str()); }
    Orvo::QelFile* get() const { return scene.get(); }
    template <class T> std::unique_ptr<T> Make(const char* name)
    {
        CEventListener* p = MakePuzzle(name, scene.get());
        T* t = dynamic_cast<T*>(p);
        if (!t)
            delete p;
        return std::unique_ptr<T>(t);
    }

    SceneTest::SceneDir dir;
    SceneTest::ImageApp app;
    std::unique_ptr<Orvo::QelFile> scene;
};

// Conditions read the flag set: IFSET is true for a set flag, IFCLEAR for one that is not.
struct FlagHost : PuzzleTest::RecordingHost {
    bool ExecuteCommand(int code, const std::string& argument) override
    {
        log.push_back("cmd " + std::to_string(code) + " " + argument);
        bool set = flags.count(argument) > 0;
        return code == SC_IFCLEAR ? !set : set;
    }
    std::set<std::string> flags;
};

// Also the in-game screen's side for the RESET buttons: its HUD panel's centre line at y 700.
struct PanelHost : FlagHost, QuietScreenHooks {
    bool GetPanelY(float& y) override
    {
        y = 700.0f;
        return true;
    }
};

struct HostGuard {
    explicit HostGuard(PuzzleHost* h) { SetPuzzleHost(h); }
    ~HostGuard() { SetPuzzleHost(nullptr); }
};

// Drawing scales the channels by 255/256, so colours compare within a small tolerance.
inline ::testing::AssertionResult SameColour(uint32_t actual, uint32_t expected)
{
    for (int shift = 0; shift < 32; shift += 8) {
        int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (a < e - 3 || a > e + 3) {
            char text[64];
            std::snprintf(text, sizeof text, "%08X is not near %08X", unsigned(actual), unsigned(expected));
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// A cleared drawing target and a context on it.
struct Canvas {
    explicit Canvas(int w = 1280, int h = 800)
    {
        image.Create(w, h);
        graphics = std::make_unique<Orvo::Graphics>(&image);
        Clear();
    }
    void Clear() { std::fill(image.GetBits(), image.GetBits() + size_t(image.mWidth) * image.mHeight, 0u); }
    uint32_t At(int x, int y) { return image.GetBits()[size_t(y) * image.mWidth + x]; }
    Orvo::Graphics* g() { return graphics.get(); }

    Orvo::MemoryImage image;
    std::unique_ptr<Orvo::Graphics> graphics;
};

} // namespace AtlasTest
