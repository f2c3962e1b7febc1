// A scene with an opaque atlas picture served by an in-memory application, so pixel hit tests,
// object pixel tests and hint pictures work as in the game, and a host recording the reports.
#pragma once

#include "PuzzleSceneFixture.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <memory>
#include <string>

namespace PuzzleTest {

struct ImageScene {
    // The atlas picture is atlasW x atlasH, opaque white; every rectangle the scene gives lies in it.
    ImageScene(const SceneTest::SceneSpec& spec, int atlasW = 64, int atlasH = 64)
    {
        SetPuzzleHost(&host);
        dir.Write("PZ", spec);
        app.mWidth = 1280;
        app.mHeight = 800;
        app.pictures["Data/PZ/PZ"] = {atlasW, atlasH, std::vector<uint32_t>(size_t(atlasW) * atlasH, 0xFFFFFFFFu)};
        scene = std::make_unique<Orvo::QelFile>(&app, "PZ", true);
    }
    ~ImageScene() { SetPuzzleHost(nullptr); }

    template <class T> std::unique_ptr<T> Make(const char* name)
    {
        CEventListener* p = MakePuzzle(name, scene.get());
        T* t = dynamic_cast<T*>(p);
        if (!t)
            delete p;
        return std::unique_ptr<T>(t);
    }
    Orvo::SceneObject* Obj(const char* name) const { return scene->FindObject(name); }
    int Loads(const std::string& path) const
    {
        return int(std::count(app.requested.begin(), app.requested.end(), path));
    }
    void AddHintPicture(const std::string& path) { app.pictures[path] = {4, 4, std::vector<uint32_t>(16, 0xFFFF0000u)}; }

    RecordingHost host;
    SceneTest::SceneDir dir;
    SceneTest::ImageApp app;
    std::unique_ptr<Orvo::QelFile> scene;
};

// A black target to draw on, with a context that may draw to the 3D display.
struct Canvas {
    Orvo::MemoryImage image;
    std::unique_ptr<Orvo::Graphics> g;
    Canvas(int w, int h, bool is3D = false)
    {
        image.Create(w, h);
        std::fill(image.GetBits(), image.GetBits() + w * h, 0xFF000000u);
        image.NotifyBitsChanged();
        g = std::make_unique<Orvo::Graphics>(&image);
        g->mIs3D = is3D;
    }
    uint32_t At(int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }
    // The red of the test hint pictures, blended over black.
    bool Red(int x, int y)
    {
        uint32_t c = At(x, y);
        return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 50 && (c & 0xFF) < 50;
    }
    bool Touched() const
    {
        const uint32_t* bits = const_cast<Orvo::MemoryImage&>(image).GetBits();
        return std::any_of(bits, bits + image.GetWidth() * image.GetHeight(), [](uint32_t c) { return c != 0xFF000000u; });
    }
};

} // namespace PuzzleTest
