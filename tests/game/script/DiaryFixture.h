// A journal over a "diary" scene written into a temporary folder, with fonts that log what they
// draw and a host that logs what the journal asks of the game.
#pragma once

#include "../scene/SceneFixture.h"
#include "game/scene/SceneObject.h"
#include "game/script/Diary.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DiaryTest {

struct DrawnText {
    const Orvo::Font* font;
    std::string text;
    int x, y, alpha;
};

// Ten pixels a character; every string drawn onto an image is logged with its baseline position.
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
            mLog->push_back({this, text, x + int(g->mTransX), y + int(g->mTransY), color.mAlpha});
    }
    Orvo::Font* Duplicate() override { return new LogFont(*this); }

private:
    std::vector<DrawnText>* mLog;
};

struct LogHost : DiaryHost {
    void PlaySound(const std::string& name) override { log.push_back("sound " + name); }
    int FindScreenIndex(const std::string& name) override
    {
        auto it = screens.find(name);
        return it == screens.end() ? -1 : it->second;
    }
    int ActiveScreenIndex() override { return active; }
    void SetActiveScreen(int index) override { log.push_back("travel " + std::to_string(index)); }
    void CloseJournal() override { log.push_back("close"); }
    void ReplayCutscene(const std::string& name) override { log.push_back("replay " + name); }

    int Count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }

    std::vector<std::string> log;
    std::map<std::string, int> screens{{"HARBOUR", 2}, {"LIGHTHOUSE", 5}};
    int active = 5;
};

// Scene coordinates equal screen coordinates: the application is 1280 x 800, so the journal
// places its scene at (0, 0).
//   book (JOURNAL) 700 x 560 at (700, 400): x 350..1049, y 120..679
//   STATIC_JOURNAL 60 x 500 at (300, 400): x 270..329
//   film strip at x 260 when pushed in (STATIC_JOURNAL x - 40), 232 when pulled out; its box
//   reaches 83 px left of it; frames 60 x 60; UP at strip y - 200, DOWN at strip y + 200
//   PAGE_LEFT at (450, 620), PAGE_RIGHT at (950, 620), 40 x 40
//   markers 80 x 80: harbour at (500, 300), lighthouse at (800, 300), nowhere at (650, 500)
//   OK and its companions 60 x 30 at (1000, 650), on the book
inline SceneTest::SceneSpec DiarySpec(int filmFrames)
{
    SceneTest::SceneSpec s;
    auto add = [&](const std::string& name, std::array<int16_t, 4> rect, int16_t x, int16_t y) {
        uint16_t n = s.AddName(name, {rect});
        s.Add(n, x, y);
    };
    add("STATIC_JOURNAL", {700, 0, 760, 500}, 300, 400);
    add("FILMSTRIP_BG", {860, 0, 960, 454}, 256, 400);
    add("FILMSTRIP", {760, 0, 860, 454}, 260, 400);
    for (int k = 0; k < filmFrames; ++k)
        add("FILM_clip" + std::to_string(k), {80, 600, 140, 660}, 0, 0);
    add("PLAY", {140, 600, 170, 630}, 260, 300);
    add("FILMSTRIP_UP", {0, 600, 40, 640}, 260, 200);
    add("FILMSTRIP_DOWN", {40, 600, 80, 640}, 260, 600);
    add("JOURNAL", {0, 0, 700, 560}, 700, 400);
    add("PAGE_LEFT", {200, 600, 240, 640}, 450, 620);
    add("PAGE_RIGHT", {240, 600, 280, 640}, 950, 620);
    add("SELECTION", {280, 600, 300, 620}, 400, 150);
    add("STATIC_LEGEND_1", {300, 600, 320, 620}, 1000, 150);
    add("harbour_location", {320, 600, 400, 680}, 500, 300);
    add("lighthouse_location", {320, 600, 400, 680}, 800, 300);
    add("nowhere_location", {320, 600, 400, 680}, 650, 500);
    add("harbour_mini", {400, 600, 500, 680}, 0, 0);
    add("lighthouse_mini", {400, 600, 500, 680}, 0, 0);
    add("CLOSE_BUTTON_BG", {500, 600, 580, 640}, 1000, 650);
    add("OK", {580, 600, 640, 630}, 1000, 650);
    add("OK_HIGHLIGHT", {640, 600, 700, 630}, 1000, 650);
    add("OK_PRESSED", {700, 600, 760, 630}, 1000, 650);
    return s;
}

constexpr int kDiaryAtlasSize = 1024;

// Each rectangle of the atlas gets a colour of its own, all opaque: x1 x 7 + y1 x 3 + 1.
inline std::vector<uint32_t> DiaryAtlas(const SceneTest::SceneSpec& s)
{
    std::vector<uint32_t> atlas(size_t(kDiaryAtlasSize) * kDiaryAtlasSize, 0);
    for (const auto& rect : s.rects)
        for (int y = rect[1]; y < rect[3]; ++y)
            for (int x = rect[0]; x < rect[2]; ++x)
                atlas[size_t(y) * kDiaryAtlasSize + size_t(x)] = 0xFF000000u | uint32_t(rect[0] * 7 + rect[1] * 3 + 1);
    return atlas;
}

// The scripts show the markers of the locations the player knows and the frames of the cutscenes
// seen (MSHOW).
inline void ShowKnownMarkersAndFilms(Diary& diary)
{
    for (const char* prefix : {"harbour_location", "lighthouse_location", "nowhere_location", "FILM_"})
        diary.ShowByPrefix(prefix, false);
}

struct DiaryScene {
    explicit DiaryScene(int filmFrames = 3)
    {
        SceneTest::SceneSpec s = DiarySpec(filmFrames);
        dir.Write("diary", s);
        app.pictures["Data/diary/diary"] = {kDiaryAtlasSize, kDiaryAtlasSize, DiaryAtlas(s)};
        app.mWidth = 1280;
        app.mHeight = 800;

        mOldFonts[0] = Orvo::FONT_OSPRAVENDIARY;
        mOldFonts[1] = Orvo::FONT_OSPRAVENMEDIUM;
        Orvo::FONT_OSPRAVENDIARY = &body;
        Orvo::FONT_OSPRAVENMEDIUM = &heading;

        diary = std::make_unique<Diary>(&app, nullptr);
        diary->BorrowHost(&host);
        // As after the first draw: hit tests read the atlas.
        diary->LoadImages();
        ShowKnownMarkersAndFilms(*diary);
    }
    ~DiaryScene()
    {
        diary.reset();
        Orvo::FONT_OSPRAVENDIARY = mOldFonts[0];
        Orvo::FONT_OSPRAVENMEDIUM = mOldFonts[1];
    }

    Orvo::SceneObject* Obj(const char* name) const { return diary->FindObject(name); }

    // Opened as the script command DIARY opens it, then one long frame: the zoom is over, the
    // close button has slid in and the film strip rests pushed in.
    void OpenAndSettle()
    {
        diary->OpenZoom = 1;
        diary->Closing = false;
        diary->Update(100);
    }

    std::vector<DrawnText> drawn;
    LogFont body{20, 16, &drawn};
    LogFont heading{30, 24, &drawn};
    SceneTest::SceneDir dir;
    SceneTest::ImageApp app;
    LogHost host;
    std::unique_ptr<Diary> diary;

private:
    Orvo::Font* mOldFonts[2];
};

} // namespace DiaryTest
