// A small running game for the in-game screen's achievements, light tools and notices: a hall
// with a door and a secret only the lamp shows, a cellar, the shop location, the achievement
// popups' scene, the HUD panel and the inventory items. The application serves opaque atlases
// and solid pictures, answers the language table, and records the modal boxes it is asked to
// show; the host records the sounds. A recording font stands in for the game's small font.
#pragma once

#include "game/scene/QelFile.h"
#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"
#include "game/shell/GameApp.h"
#include "game/shell/MessageBox.h"
#include "RecordingImage.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ScreenFeatureTest {

class TestApp : public GameApp {
public:
    struct Picture {
        int w, h;
        uint32_t argb;
    };
    struct Box {
        std::string header, text;
    };

    TestApp()
    {
        mWidth = 1280;
        mHeight = 800;
    }
    Orvo::Image* LoadImageFile(const std::string& path, bool) override
    {
        auto it = pictures.find(path);
        if (it == pictures.end())
            return nullptr;
        auto* image = new Orvo::MemoryImage();
        image->Create(it->second.w, it->second.h);
        std::fill(image->GetBits(), image->GetBits() + it->second.w * it->second.h, it->second.argb);
        image->NotifyBitsChanged();
        return image;
    }
    // A modal box is noted and left unanswered.
    bool PumpStep(bool* updated) override
    {
        if (updated)
            *updated = false;
        if (ActiveMessageBox)
            boxes.push_back({ActiveMessageBox->mHeader, ActiveMessageBox->mText});
        return false;
    }
    void Text(const std::string& id, const std::string& text) { SetString(id, std::wstring(text.begin(), text.end())); }

    std::map<std::string, Picture> pictures;
    std::vector<Box> boxes;
};

class RecordingHost : public ScreenSelectHost {
public:
    using ScreenSelectHost::ScreenSelectHost;
    void PlaySound(const std::string& name, bool, bool, bool) override { sounds.push_back(name); }
    int Count(const std::string& sound) const { return int(std::count(sounds.begin(), sounds.end(), sound)); }
    std::vector<std::string> sounds;
};

// Ten pixels a character, twenty high; every string drawn is noted with its place and colour.
class RecordingFont : public Orvo::Font {
public:
    struct Drawn {
        std::string text;
        int x, y;
        Orvo::Color color;
    };
    RecordingFont()
    {
        mHeight = 20;
        mAscent = 16;
    }
    int StringWidth(const std::string& text) override { return 10 * int(text.size()); }
    int CharWidth(char) override { return 10; }
    int CharWidthKern(char, char) override { return 10; }
    // Measuring draws onto an empty image; those are not noted.
    void DrawString(Orvo::Graphics* g, int x, int y, const std::string& text, const Orvo::Color& color,
                    const Orvo::Rect&) override
    {
        if (g && g->mDestImage && g->mDestImage->mWidth > 0)
            drawn.push_back({text, x, y, color});
    }
    Orvo::Font* Duplicate() override { return new RecordingFont(*this); }
    const Drawn* Find(const std::string& text) const
    {
        for (const Drawn& d : drawn)
            if (d.text == text)
                return &d;
        return nullptr;
    }
    std::vector<Drawn> drawn;
};

class SmallFontInstalled {
public:
    explicit SmallFontInstalled(Orvo::Font* font) : mOld(Orvo::FONT_OSPRAVENSMALL) { Orvo::FONT_OSPRAVENSMALL = font; }
    ~SmallFontInstalled() { Orvo::FONT_OSPRAVENSMALL = mOld; }

private:
    Orvo::Font* mOld;
};

inline void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

enum Screen { kHall, kCellar, kShop };

constexpr uint32_t kAtlasColour = 0xFF808080u;

// Every object is a 40 x 40 frame of an opaque atlas centred on its position.
inline void WriteScenes(const SceneTest::SceneDir& dir, TestApp& app)
{
    using Objects = std::vector<std::pair<const char*, std::pair<int16_t, int16_t>>>;
    auto scene = [&](const char* name, const Objects& objects) {
        SceneTest::SceneSpec s;
        for (auto& o : objects)
            s.Add(s.AddName(o.first, {{0, 0, 40, 40}}), o.second.first, o.second.second);
        dir.Write(name, s);
        app.pictures[std::string("Data/") + name + "/" + name] = {40, 40, kAtlasColour};
    };
    scene("HALL", {{"DOOR", {100, 100}}, {"SECRET", {300, 300}}, {"SIGN", {500, 300}}});
    scene("CELLAR", {{"BOX", {50, 50}}});
    scene("PENGUIN_IGLOO", {{"COUNTER", {10, 10}}});
    scene("Items", {{"KEY", {10, 10}}});
    scene("Achievements", {{"A1", {0, 0}},
                           {"A2", {0, 0}},
                           {"A3", {0, 0}},
                           {"A4", {0, 0}},
                           {"A5", {0, 0}},
                           {"A6", {0, 0}},
                           {"PANEL", {0, 0}},
                           {"PANEL1", {0, 0}},
                           {"SHOP_Unpressed", {0, 0}},
                           {"SHOP_MouseOn", {0, 0}}});
    scene("gui_panel", {{"DIARY", {60, 710}}, {"LOCK", {1000, 700}}});
    for (const char* lamp : {"flashlight_ray", "flashlight_spot", "flashlight_spot_inv"})
        app.pictures[std::string("Data/Images/") + lamp] = {8, 8, 0xFFFFFFFFu};
}

// The hall's lamp events show and hide the secret and note themselves in flags; the shop notes
// the awards it hears of.
inline void WriteScripts(const SceneTest::SceneDir& dir)
{
    const std::string scripts = dir.Path() + "/Data/Scripts/";
    WriteText(scripts + "all.xml",
              "<scripts><script name=\"HALL\"/><script name=\"CELLAR\"/><script name=\"PENGUIN_IGLOO\"/>"
              "<script name=\"main\"/></scripts>");
    WriteText(scripts + "HALL.xml",
              "<items><item name=\"INIT\">"
              "<action name=\"FLASHLIGHT_ON\" script=\"SHOW=SECRET SET=LIT\"/>"
              "<action name=\"FLASHLIGHT_OFF\" script=\"HIDE=SECRET CLEAR=LIT\"/>"
              "<action name=\"UV_LAMP_ON\" script=\"SHOW=SIGN SET=UV_SEEN\"/>"
              "<action name=\"UV_LAMP_OFF\" script=\"HIDE=SIGN CLEAR=UV_SEEN\"/>"
              "</item>"
              "<item name=\"SECRET\" script=\"HIDENOW=SECRET\"/><item name=\"SIGN\" script=\"HIDENOW=SIGN\"/>"
              "<item name=\"DOOR\"><action name=\"CLICK\" script=\"SET=DOOR_CLICKED\"/></item>"
              "</items>");
    WriteText(scripts + "CELLAR.xml", "<items><item name=\"BOX\"/></items>");
    WriteText(scripts + "PENGUIN_IGLOO.xml",
              "<items><item name=\"INIT\">"
              "<action name=\"ACH1\" script=\"SET=SHOP_HEARD_0\"/>"
              "<action name=\"ACH4\" script=\"SET=SHOP_HEARD_3\"/>"
              "</item></items>");
    WriteText(scripts + "main.xml",
              "<items><item name=\"FLASHLIGHT\"/><item name=\"UV_LAMP\"/><item name=\"KEY\"/><item name=\"ROPE\"/>"
              "<item name=\"GEM\"/><item name=\"PEARL\"/><item name=\"SHELL\"/><item name=\"COIN_BAG\"/></items>");
}

// The game in a temporary folder. The application comes first (it moves the working folder when
// made), then the folder, the host (it keeps only the player's address) and the player.
struct Game {
    TestApp app;
    SceneTest::SceneDir dir;
    RecordingHost host{&player};
    Player player{&app, nullptr, &host};

    Game()
    {
        WriteScenes(dir, app);
        WriteScripts(dir);
        player.LoadAll();
        player.fShowHelp = 0;
        host.sounds.clear();
    }

    ScreenSelect& Screen() { return *player.mScreenSelect; }
    ScreenRecord& Record(int screen) { return Screen().Screens.at(size_t(screen)); }
    Orvo::QelFile* Scene(int screen) { return Record(screen).Scene; }
    Orvo::SceneObject* Object(int screen, const char* name) { return Scene(screen)->FindObject(name); }
    ScriptItem& Global(const char* name) { return *player.FindItem(name, nullptr); }
    bool Flag(const char* flag) const { return player.HasFlag(flag); }
    bool Execute(int code, const std::string& argument)
    {
        return player.ExecuteCommand(code, argument, nullptr, nullptr, nullptr, false);
    }
};

using DrawRecording::DrawCall;
using DrawRecording::RecordingImage;

// A recording destination and a context on it, on the 3D display or not.
struct Canvas {
    RecordingImage image;
    std::unique_ptr<Orvo::Graphics> g;
    explicit Canvas(bool is3D = true)
    {
        g = std::make_unique<Orvo::Graphics>(&image);
        g->mIs3D = is3D;
    }
    std::vector<DrawCall>& Calls() { return image.calls; }
};

} // namespace ScreenFeatureTest
