// The in-game screen over small HUD scenes written into a temporary folder: "gui_panel",
// "gui_found", "Tip", "Items", "PuzzleFrame" and a location, every object with a frame of its own
// colour in the scene's atlas, served by the application. Fonts log what they draw, and every
// language id reads "<id>".
#pragma once

#include "../scene/SceneFixture.h"
#include "QuietScriptHost.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScriptHost.h"
#include "game/shell/GameApp.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace HudTest {

struct DrawnText {
    const Orvo::Font* font;
    std::string text;
    int x, y; // left end of the baseline
    int red, green, alpha;
};

// Ten pixels a character; strings drawn onto an image are logged.
class LogFont : public Orvo::Font {
public:
    LogFont(int height, int ascent, std::vector<DrawnText>* log) : mLog(log)
    {
        mHeight = height;
        mAscent = ascent;
    }
    int StringWidth(const std::string& text) override { return 10 * int(text.size()); }
    void DrawString(Orvo::Graphics* g, int x, int y, const std::string& text, const Orvo::Color& color,
                    const Orvo::Rect&) override
    {
        // Measuring runs through a context without a destination.
        if (g->mDestImage->mWidth > 0)
            mLog->push_back({this, text, x + int(g->mTransX), y + int(g->mTransY), color.mRed, color.mGreen,
                              color.mAlpha});
    }
    Orvo::Font* Duplicate() override { return new LogFont(*this); }

private:
    std::vector<DrawnText>* mLog;
};

// The game's application with pictures served from memory.
class HudApp : public GameApp {
public:
    struct Picture {
        int w, h;
        std::vector<uint32_t> argb;
    };
    std::map<std::string, Picture> pictures;

    Orvo::Image* LoadImageFile(const std::string& path, bool) override
    {
        auto it = pictures.find(path);
        if (it == pictures.end())
            return nullptr;
        auto* img = new Orvo::MemoryImage();
        img->Create(it->second.w, it->second.h);
        std::copy(it->second.argb.begin(), it->second.argb.end(), img->GetBits());
        img->NotifyBitsChanged();
        return img;
    }
};

// The script host hears every sound the screen plays.
struct SoundLog : QuietScriptHost {
    void PlaySound(const std::string& name, bool, bool, bool) override { sounds.push_back(name); }
    std::vector<std::string> sounds;
};

struct Placed {
    const char* name;
    int w, h;
    int x, y;
    uint8_t flags = 0;
};

constexpr int kAtlasSize = 1024;

// The colour of atlas rectangle r, opaque and different for every rectangle.
inline uint32_t RectColour(int r)
{
    return 0xFF000000u | uint32_t(((r + 1) * 40) & 0xFF) << 16 | uint32_t(((r + 1) * 17 + 60) & 0xFF) << 8 |
           uint32_t(((r + 1) * 23 + 30) & 0xFF);
}

inline const std::vector<Placed>& GuiObjects()
{
    static const std::vector<Placed> objects = {
        {"PANEL", 640, 110, 640, 745},
        {"PANEL_LEFT", 120, 100, 60, 740},
        {"PANEL_RIGHT", 120, 100, 1220, 740},
        {"HINTBUTTON", 80, 80, 1200, 700},
        {"HINTBUTTON_HIGHLIGHT", 80, 80, 1200, 700},
        {"HINTBUTTON_PRESSED", 80, 80, 1200, 700},
        {"MENU", 90, 36, 70, 760},
        {"MENU_HIGHLIGHT", 90, 36, 70, 770},
        {"MENU_PRESSED", 90, 36, 70, 770},
        {"SLOT", 90, 90, 0, 0},
        {"LARROW", 30, 40, 0, 0},
        {"ARROW_RIGHT", 30, 40, 0, 0},
        {"LOCK", 24, 24, 0, 0},
        {"UNLOCK", 24, 24, 0, 0},
        {"OK", 100, 36, 640, 560},
        {"OK_HIGHLIGHT", 100, 36, 640, 560},
        {"OK_PRESSED", 100, 36, 640, 560},
        {"CLOSE", 36, 36, 900, 240},
        {"DIARY", 70, 70, 60, 700},
        {"MAP", 60, 60, 0, 0},
        {"ARROW", 8, 36, 1190, 720},
        {"LENS_FLARE", 64, 64, 1190, 720},
        {"QEL_COMPASS_OPEN", 80, 80, 1190, 720, 0x04},
        {"QEL_COMPASS_RELOAD", 80, 80, 1190, 720, 0x04},
        {"QEL_PENCIL_ANIM", 12, 50, 90, 700, 0x04},
        {"QEL_DIARY_ANIM", 70, 70, 60, 700},
    };
    return objects;
}

// The scene and its atlas picture: rectangles packed in rows, each filled with its colour.
inline void WriteScene(const SceneTest::SceneDir& dir, HudApp& app, const std::string& name,
                       const std::vector<Placed>& objects)
{
    SceneTest::SceneSpec spec;
    int cx = 0, cy = 0, row = 0;
    for (const Placed& p : objects) {
        if (cx + p.w > kAtlasSize) {
            cx = 0;
            cy += row;
            row = 0;
        }
        const uint16_t n = spec.AddName(p.name, {{int16_t(cx), int16_t(cy), int16_t(cx + p.w), int16_t(cy + p.h)}});
        SceneTest::ObjectSpec& o = spec.Add(n, int16_t(p.x), int16_t(p.y), p.flags);
        if (p.flags & 0x04)
            o.track.end = 100;
        cx += p.w;
        row = std::max(row, p.h);
    }
    dir.Write(name, spec);
    std::vector<uint32_t> atlas(size_t(kAtlasSize) * kAtlasSize, 0);
    for (size_t r = 0; r < spec.rects.size(); ++r) {
        const auto& rect = spec.rects[r];
        for (int y = rect[1]; y < rect[3]; ++y)
            for (int x = rect[0]; x < rect[2]; ++x)
                atlas[size_t(y) * kAtlasSize + size_t(x)] = RectColour(int(r));
    }
    app.pictures["Data/" + name + "/" + name] = {kAtlasSize, kAtlasSize, atlas};
}

// Ids the tests look up read "<id>".
inline void AddStrings(HudApp& app, const std::vector<std::string>& ids)
{
    for (const std::string& id : ids) {
        const std::string text = "<" + id + ">";
        app.SetString(id, std::wstring(text.begin(), text.end()));
    }
}

struct Hud {
    HudApp app; // made first: it moves to the program's folder
    SceneTest::SceneDir dir;
    std::vector<DrawnText> drawn;
    LogFont small{20, 16, &drawn};
    LogFont medium{30, 24, &drawn};
    Orvo::Font* oldSmall = Orvo::FONT_OSPRAVENSMALL;
    Orvo::Font* oldMedium = Orvo::FONT_OSPRAVENMEDIUM;
    SoundLog host;
    Player player{&host};
    std::unique_ptr<ScreenSelect> screen;
    Orvo::MemoryImage target;
    std::unique_ptr<Orvo::Graphics> g;

    // 1280 x 800 with the wide layout's seven slots, or the narrow view's 1024 x 768 with five.
    explicit Hud(int width = 1280, bool withOkInFound = true)
    {
        app.mWidth = width;
        app.mHeight = width == 1280 ? 800 : 768;
        app.mWideScreen = width == 1280;
        Orvo::FONT_OSPRAVENSMALL = &small;
        Orvo::FONT_OSPRAVENMEDIUM = &medium;
        WriteScene(dir, app, "gui_panel", GuiObjects());
        std::vector<Placed> found = {{"FOUND", 200, 40, 640, 100}, {"BOX", 500, 300, 640, 380}};
        if (withOkInFound) {
            found.push_back({"OK", 100, 36, 640, 600});
            found.push_back({"OK_HIGHLIGHT", 100, 36, 640, 600});
            found.push_back({"OK_PRESSED", 100, 36, 640, 600});
        }
        WriteScene(dir, app, "gui_found", found);
        WriteScene(dir, app, "Tip",
                   {{"TIP", 300, 120, 640, 300}, {"ARROW", 30, 30, 640, 380}, {"BOX_1", 20, 20, 520, 340},
                    {"CHECK_1", 14, 14, 520, 340}});
        WriteScene(dir, app, "PuzzleFrame", {{"HOT", 20, 120, 40, 300}});
        WriteScene(dir, app, "Items",
                   {{"KEY", 40, 40, 0, 0},
                    {"_KEY", 40, 40, 0, 0},
                    {"ROPE", 40, 40, 0, 0},
                    {"GEM", 40, 40, 0, 0},
                    {"PEARL", 40, 40, 0, 0},
                    {"SHELL", 40, 40, 0, 0}});
        app.pictures["Data/Images/smalltip"] = {8, 8, std::vector<uint32_t>(64, 0xFF102030u)};
        AddStrings(app, {"HINT", "SKIP", "MENU", "INVENTORY", "ITEMS", "HELP_HEADER", "OK", "DISABLE_TUTORIAL",
                         "HELP_3", "HELP_7"});

        screen = std::make_unique<ScreenSelect>(&app, &player);
        screen->ItemsScene = new Orvo::QelFile(&app, "Items", false);
        target.Create(1280, 800);
        g = std::make_unique<Orvo::Graphics>(&target);
        g->mIs3D = true;
    }
    ~Hud()
    {
        screen.reset();
        Orvo::FONT_OSPRAVENSMALL = oldSmall;
        Orvo::FONT_OSPRAVENMEDIUM = oldMedium;
    }

    ScreenSelect& S() { return *screen; }
    Orvo::SceneObject* Gui(const char* name) { return screen->GuiPanel->FindObject(name); }
    Orvo::SceneObject* Tip(const char* name) { return screen->TipScene->FindObject(name); }

    // A location of the given objects, made active.
    ScreenRecord& AddLocation(const std::string& name, const std::vector<Placed>& objects,
                              const std::string& parent = "")
    {
        WriteScene(dir, app, name, objects);
        ScreenRecord* record = screen->AddScreen(name.c_str(), parent.c_str());
        EXPECT_NE(record, nullptr);
        screen->ActiveScreenID = int(screen->Screens.size()) - 1;
        return screen->Screens.back();
    }

    // An inventory item as a pick-up leaves it, resting at its slot once the HUD has placed it.
    ScriptItem& Give(const std::string& name, int group = 0)
    {
        ScriptItem item;
        item.name = name;
        item.used = 0;
        item.group = group;
        item.size = 55;
        item.currentX = item.currentY = -1; // picked up somewhere, not yet at any slot
        player.mItems.push_back(item);
        return player.mItems.back();
    }
    // Moves every held item onto the slot the last drawing gave it.
    void Settle()
    {
        for (ScriptItem& item : player.mItems) {
            item.currentX = item.targetX;
            item.currentY = item.targetY;
        }
    }

    void Draw()
    {
        drawn.clear();
        screen->DrawHud(g.get());
    }
    const DrawnText* Text(const std::string& text) const
    {
        for (const DrawnText& d : drawn)
            if (d.text == text)
                return &d;
        return nullptr;
    }
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const DrawnText& d : drawn)
            n += d.text == text;
        return n;
    }
    uint32_t Pixel(int x, int y) { return target.GetBits()[size_t(y) * 1280 + size_t(x)]; }
    // The colour of the object's frame, as the atlas holds it.
    static uint32_t ColourOf(const Orvo::SceneObject* o) { return RectColour(o->frame); }
    // The pixel shows that colour, give or take the rounding of the object's alpha.
    bool Shows(int x, int y, uint32_t colour)
    {
        const uint32_t p = Pixel(x, y);
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF);
            if (d < -2 || d > 2)
                return false;
        }
        return true;
    }
};

} // namespace HudTest
