// An application that hands the weather layer pictures of chosen sizes, a display whose kind the
// test chooses, a layer that records its sounds, and a destination that records what is drawn.
#pragma once

#include "app/AppDisplay.h"
#include "game/script/WeatherLayer.h"
#include "game/shell/GameApp.h"
#include "RecordingImage.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace WeatherTest {

// Only the renderer kind matters to the layer.
class FakeDisplay : public Orvo::AppDisplay {
public:
    explicit FakeDisplay(bool is3D) : m3D(is3D) {}
    int Init(void*, bool) override { return 0; }
    bool Redraw(const Orvo::AppRect*) override { return false; }
    Orvo::Image* GetScreenImage() override { return nullptr; }
    std::string ResultToString(int) override { return ""; }
    std::string GetErrorText() override { return ""; }
    bool Is3D() override { return m3D; }
    bool m3D;
};

// Serves a picture for every path in its table; other paths do not load.
class PictureApp : public GameApp {
public:
    PictureApp()
    {
        mWidth = 1280;
        mHeight = 800;
    }
    Orvo::Image* LoadImageFile(const std::string& path, bool) override
    {
        mRequested.push_back(path);
        auto it = mSizes.find(path);
        if (it == mSizes.end())
            return nullptr;
        auto* image = new Orvo::MemoryImage();
        image->Create(it->second.first, it->second.second);
        image->mFilePath = path;
        return image;
    }
    void Set3D(bool is3D)
    {
        delete mDDInterface;
        mDDInterface = new FakeDisplay(is3D);
    }
    std::map<std::string, std::pair<int, int>> mSizes;
    std::vector<std::string> mRequested;
};

// Every image the layer loads, at sizes that make cells and stages easy to tell apart.
inline std::map<std::string, std::pair<int, int>> AllPictures()
{
    std::map<std::string, std::pair<int, int>> sizes = {
        {"Data/Images/water", {8, 8}},          {"Data/Images/smoke", {16, 16}},
        {"Data/Images/smoke_small", {8, 8}},    {"Data/Images/dust", {8, 8}},
        {"Data/Images/cloud", {32, 16}},        {"Data/Images/stucco", {858, 450}},
        {"Data/Images/snow", {16, 16}},         {"Data/Images/snowlow", {8, 8}},
        {"Data/Images/droplet/drop", {6, 12}},  {"Data/Images/droplet/drop_start", {30, 20}},
        {"Data/Images/droplet/drops_animation", {240, 24}},
    };
    for (int i = 1; i <= 6; ++i)
        sizes["Data/Images/raindrop/raindrop_" + std::to_string(i)] = {10 * i, 4 * i};
    return sizes;
}

struct Sound {
    std::string name;
    float volume;
};

class RecordingLayer : public WeatherLayer {
public:
    explicit RecordingLayer(GameApp* app) : WeatherLayer(app) {}
    std::vector<Sound> mSounds;

protected:
    void PlayWeatherSound(const char* name, float volume) override { mSounds.push_back({name, volume}); }
};

using DrawRecording::DrawCall;
using DrawRecording::RecordingImage;

// The application is made first (it moves to the program's folder; the test's folder is kept).
class WeatherFixture {
public:
    explicit WeatherFixture(bool is3D = true, bool pictures = true)
    {
        std::error_code error;
        auto folder = std::filesystem::current_path(error);
        mApp = std::make_unique<PictureApp>();
        std::filesystem::current_path(folder, error);
        if (pictures)
            mApp->mSizes = AllPictures();
        mApp->Set3D(is3D);
        mApp->mEnvironmentVolume = 0.4f;
        mLayer = std::make_unique<RecordingLayer>(mApp.get());
    }
    // A graphics context on a recording destination, on the 3D screen or not.
    std::unique_ptr<Orvo::Graphics> Context(bool is3D)
    {
        auto g = std::make_unique<Orvo::Graphics>(&mScreen);
        g->mIs3D = is3D;
        return g;
    }
    std::unique_ptr<PictureApp> mApp;
    std::unique_ptr<RecordingLayer> mLayer;
    RecordingImage mScreen{1280, 800};
};

} // namespace WeatherTest
