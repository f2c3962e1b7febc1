// The sample game's videos as the game plays them: each cutscene and the main menu's opening
// decode to their ends with their subtitles in turn, and the lamp room shows its window video,
// lets its lantern spark through the game's sound effects and writes the player's name in the
// keeper's log.
#include "SampleAppFixture.h"
#include "ScreenFeatureFixture.h"

#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "game/shell/MainMenu.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/DirectSound.h"
#include "platform/Files.h"
#include "platform/VideoPlayer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace SampleVideoTest {

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Decodes only when the test asks, so frames are due exactly on the virtual clock.
class ManualDecoder {
public:
    ManualDecoder() { Intro::SetVideoManager(&mManager); }
    ~ManualDecoder() { Intro::SetVideoManager(nullptr); }
    void Decode() { mManager.DecodePending(); }

private:
    Orvo::TheoraVideoManager mManager{0};
};

class MediumFontInstalled {
public:
    explicit MediumFontInstalled(Orvo::Font* font) : mOld(Orvo::FONT_OSPRAVENMEDIUM) { Orvo::FONT_OSPRAVENMEDIUM = font; }
    ~MediumFontInstalled() { Orvo::FONT_OSPRAVENMEDIUM = mOld; }

private:
    Orvo::Font* mOld;
};

} // namespace

TEST(SampleVideo, EachCutscenePlaysToItsEndWithItsSubtitlesInTurn)
{
    const fs::path data = OrvoTest::SourcePath("data");
    OrvoTest::TempDir dir;
    fs::copy(data / "Video", fs::path(dir.Path()) / "Video", fs::copy_options::recursive);
    const std::string oldDir = Orvo::FileCurrentDir();
    ASSERT_TRUE(Orvo::FileSetCurrentDir(dir.Path()));
    TiXmlDocument lang;
    lang.Parse(ReadFile(data / "Data/Lang/Eng/lang.xml").c_str());
    auto hasText = [&lang](const std::string& id) {
        for (TiXmlElement* e = lang.RootElement() ? lang.RootElement()->FirstChildElement("string") : nullptr; e;
             e = e->NextSiblingElement("string"))
            if (e->Attribute("name") && id == e->Attribute("name"))
                return e->Attribute("val") && *e->Attribute("val");
        return false;
    };

    // The main menu's opening is drawn at the game's own size; the story's cutscenes are smaller
    // pictures that the player stretches.
    struct Case {
        const char* name;
        double seconds;
        int width, height;
    } cases[] = {{"Part_1_final", 22, 1280, 800},
                 {"Data/video/arrival", 8, 640, 400},
                 {"Data/video/lightreturns", 6, 640, 400},
                 {"Data/video/finale", 10, 640, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each clip has its sound track beside the other sounds.
        EXPECT_TRUE(fs::exists(data / "Sounds" / (std::string(c.name) + ".ogg")));
        struct Line {
            std::string id;
            double start, end;
        };
        std::vector<Line> lines;
        TiXmlDocument settings;
        settings.Parse(ReadFile(data / "Video" / (std::string(c.name) + ".xml")).c_str());
        ASSERT_FALSE(settings.Error());
        for (TiXmlElement* e = settings.FirstChildElement("subtitles")->FirstChildElement(); e;
             e = e->NextSiblingElement()) {
            Line l{e->Attribute("name"), 0, 0};
            e->QueryDoubleAttribute("start", &l.start);
            e->QueryDoubleAttribute("end", &l.end);
            EXPECT_TRUE(hasText(l.id)) << l.id << " has no text in the language table";
            lines.push_back(l);
        }
        ASSERT_GE(lines.size(), 2u);

        ManualDecoder decoder;
        ScreenFeatureTest::RecordingFont font;
        ScreenFeatureTest::SmallFontInstalled installed(&font);
        Intro intro(nullptr, c.name, -1, 0, 0, false, false, true, false);
        Orvo::VideoClip* clip = intro.GetClip();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetPictureWidth(), c.width);
        EXPECT_EQ(clip->GetPictureHeight(), c.height);
        EXPECT_NEAR(clip->GetDuration(), c.seconds, 0.1);
        const int frames = int(std::lround(clip->GetDuration() / clip->GetFrameDuration()));

        Orvo::MemoryImage screen;
        screen.Create(1280, 800);
        Orvo::Graphics g(&screen);
        // Which line shows at each tick of 10 ms: probed in the middle of every line and just
        // before it starts.
        std::vector<std::pair<int, std::string>> probes;
        for (const Line& l : lines) {
            probes.push_back({int(std::lround((l.start + l.end) / 2 * 100)), l.id});
            probes.push_back({int(std::lround(l.start * 100)) - 5, ""});
        }
        int tick = 0;
        for (; tick < int(c.seconds * 100) + 200 && !intro.IsDone(); ++tick) {
            intro.Update(1.0f);
            decoder.Decode();
            const auto probe = std::find_if(probes.begin(), probes.end(), [tick](const auto& p) { return p.first == tick; });
            if (probe == probes.end()) {
                intro.Render(nullptr, nullptr);
                continue;
            }
            font.drawn.clear();
            intro.Render(&g, nullptr);
            std::vector<std::string> shown;
            for (const auto& d : font.drawn)
                if (d.text != "" && std::find(shown.begin(), shown.end(), d.text) == shown.end())
                    shown.push_back(d.text);
            SCOPED_TRACE(tick);
            if (probe->second.empty())
                EXPECT_TRUE(shown.empty()) << shown.front();
            else
                EXPECT_EQ(shown, std::vector<std::string>{probe->second});
        }
        EXPECT_TRUE(intro.IsDone());
        EXPECT_NEAR(tick / 100.0, c.seconds, 0.3) << "ends with its last frame";
        EXPECT_EQ(intro.GetFrameCounter(), frames) << "every frame was shown";
        EXPECT_EQ(intro.GetClip(), nullptr) << "the finished cutscene let its clip go";
    }
    Orvo::FileSetCurrentDir(oldDir);
}

TEST(SampleVideo, TheLampRoomShowsItsVideoSparksItsLanternAndNamesThePlayer)
{
    ManualDecoder decoder;
    SampleAppTest::SampleApp sample(SampleAppTest::AppDevices{true, false, true});
    GameApp& app = sample.app;
    ASSERT_TRUE(app.LoadLanguageVariables("Data/Lang/Eng/lang.xml"));
    MainMenu* menu = sample.StartQuietMenu(true);
    menu->CurrentName() = "Ada";
    menu->Update(1.0f);
    menu->RunButtonAction(MainMenu::kPlay);
    auto* player = dynamic_cast<Player*>(menu->mPlayer);
    ASSERT_NE(player, nullptr);
    ScreenSelect* screen = player->mScreenSelect;
    ASSERT_NE(screen, nullptr);

    // The way in from the gallery.
    const int gallery = screen->FindScreenIndex("GALLERY");
    const int room = screen->FindScreenIndex("LAMPROOM");
    ASSERT_GE(gallery, 0);
    ASSERT_GE(room, 0);
    EXPECT_NE(screen->Screens[size_t(gallery)].Scene->FindObject("TO_LAMPROOM"), nullptr);
    // The beam and the watch's name show once the lamp burns; the cold room is another test's.
    player->ExecuteCommand(SC_SET, "LIGHT_ON", nullptr, nullptr, nullptr, false);
    player->ExecuteCommand(SC_NAV, "LAMPROOM", nullptr, nullptr, nullptr, false);

    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    g.mIs3D = true;
    ScreenFeatureTest::RecordingFont font;
    std::string logText;
    Orvo::QelFile* scene = screen->Screens[size_t(room)].Scene;
    ASSERT_NE(scene, nullptr);
    Orvo::SceneObject* window = scene->FindObject("VIDEO_LAMPBEAM");
    ASSERT_NE(window, nullptr);
    int framesSeen = 0;
    bool sparked = false;
    // Half a minute of play in tenths of a second: the lantern flickers at random and sparks
    // now and then.
    for (int step = 0; step < 300 && !(sparked && framesSeen > 12); ++step) {
        screen->Update(10.0f);
        decoder.Decode();
        font.drawn.clear();
        {
            MediumFontInstalled installed(&font);
            screen->Draw(&g);
        }
        for (const auto& d : font.drawn)
            logText += d.text + " ";
        if (window->video)
            framesSeen = window->video->GetFrameCounter();
        const std::vector<std::string>& names = app.mSfxPlayer.GetNames();
        sparked = std::find(names.begin(), names.end(), "SPARK") != names.end();
    }
    EXPECT_EQ(screen->ActiveScreenID, room);
    ASSERT_NE(window->video, nullptr) << "the window's video object made its player";
    ASSERT_NE(window->video->GetClip(), nullptr);
    EXPECT_FALSE(window->video->GetClip()->IsHeld()) << "the room's ENTER started it";
    EXPECT_TRUE(window->video->HasShownFrame());
    EXPECT_GT(framesSeen, 12) << "plays on past its first frames";
    EXPECT_TRUE(sparked) << "the lantern's spark went to the game's effects";
    EXPECT_NE(logText.find("Ada"), std::string::npos) << logText;

    // The story's cutscenes start by the name its scripts give them, clip and sound track.
    for (const char* name : {"Data/video/arrival", "Data/video/lightreturns", "Data/video/finale"}) {
        SCOPED_TRACE(name);
        player->ExecuteCommand(SC_INTRO, name, nullptr, nullptr, nullptr, false);
        ASSERT_NE(player->mIntro, nullptr);
        EXPECT_NE(player->mIntro->GetClip(), nullptr);
        const std::vector<std::string>& names = app.mSfxPlayer.GetNames();
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    }
}

}  // namespace SampleVideoTest
