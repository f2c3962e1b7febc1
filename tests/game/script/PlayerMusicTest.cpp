// What the music manager hears of the running game: the sample game started from the main menu
// of a real application, its playlist loaded into the application's own music interface on the
// headless mixer, and the board's music manager reading the game every update.
#include "SampleAppFixture.h"
#include "ScriptGameFixture.h"

#include "game/script/ScriptRecords.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "game/shell/MainMenu.h"
#include "game/shell/MenuFrame.h"
#include "game/shell/MusicManager.h"
#include "platform/DirectSound.h"
#include "sound/InstallSound.h"
#include "sound/MusicInterface.h"
#include "support/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

namespace PlayerMusicTest {

namespace {

using SampleAppTest::QuietMenu;
using SampleAppTest::SampleApp;

// RMS of the next mixed frames, on the 16-bit scale.
double MixedRms(int frames)
{
    std::vector<int16_t> out(size_t(frames) * 2);
    DirectSoundMix(out.data(), frames);
    double sum = 0;
    for (int16_t s : out)
        sum += double(s) * s;
    return std::sqrt(sum / double(out.size()));
}

// The sample game, started with Play in a real application whose music plays headless.
class SampleGame {
public:
    explicit SampleGame(bool keepCutscene = false) : mSample(SampleAppTest::AppDevices{true, true, false})
    {
        menu = mSample.StartQuietMenu();
        manager = mSample.board->mMusicManager;
        music = Orvo::GetAppMusicInterface(&mSample.app);
        Run(50); // the menu theme
        menu->RunButtonAction(MainMenu::kPlay);
        player = dynamic_cast<Player*>(menu->mPlayer);
        // No tutorial question: its box waits for an answer.
        if (player)
            player->fShowHelp = 0.0f;
        // The arrival cutscene starts after a moment of play. Unless kept, it ends at once and
        // the game stands in its first location; no random track is due.
        for (int i = 0; i < 500 && player && !player->mIntro; ++i)
            Run(1);
        if (player && !keepCutscene) {
            delete player->mIntro;
            player->mIntro = nullptr;
        }
        manager->mCountdown = 1e9f;
    }

    // Updates of the application's 100 Hz step: the board, the music's fades, and the 10 ms
    // of sound they make, whose level is kept for every whole second.
    void Run(int updates)
    {
        std::vector<int16_t> out(441 * 2);
        for (int i = 0; i < updates; ++i) {
            mSample.board->UpdateF(1.0f);
            mSample.app.mMusicInterface->Update();
            DirectSoundMix(out.data(), 441);
            for (int16_t v : out)
                mSquares += double(v) * v;
            if (++mUpdates % 100 == 0) {
                seconds.push_back(std::sqrt(mSquares / (44100.0 * 2)));
                mSquares = 0;
            }
        }
    }
    ScreenSelect& Screen() { return *player->mScreenSelect; }
    int Song(const char* file) const
    {
        for (size_t i = 0; i < manager->mTracks.size(); ++i)
            if (manager->mTracks[i].mFile == file)
                return int(i);
        return -1;
    }
    bool Command(int code, const std::string& argument)
    {
        ScriptItem* init = player->FindItem("INIT", player->ItemsOf(Screen().ActiveScreenID));
        return player->ExecuteCommand(code, argument, nullptr, nullptr, init, false);
    }

    QuietMenu* menu = nullptr;
    Player* player = nullptr;
    MusicManager* manager = nullptr;
    Orvo::MusicInterface* music = nullptr;
    float mark = 0.0f;
    // RMS of each second of sound so far, on the 16-bit scale.
    std::vector<double> seconds;

private:
    int mUpdates = 0;
    double mSquares = 0;
    SampleApp mSample;
};

} // namespace

// Each situation of the running game reaches the music: a location's drone plays under it, a
// talk line lowers the music, a cutscene fades all music and a video's own track starts once.
TEST(PlayerMusic, TheRunningGameAnswersTheMusicManager)
{
    struct Case {
        const char* name;
        bool cutscene; // the arrival cutscene runs
        std::function<void(SampleGame&)> act;
        std::function<void(SampleGame&)> check;
    } cases[] = {
        {"a location's drone plays at the environment level", false,
         [](SampleGame& g) { EXPECT_TRUE(g.Command(SC_DRONE, "2")); },
         [](SampleGame& g) {
             const int drone = g.manager->mDroneIds[2];
             ASSERT_GE(drone, 0);
             EXPECT_TRUE(g.music->IsPlaying(drone));
             EXPECT_EQ(g.player->GetLocationDrone(), 2);
         }},
        {"a talk line lowers the music toward a fifth", false,
         [](SampleGame& g) {
             g.Screen().MessageOpen = true;
             g.Screen().TalkMode = true;
         },
         [](SampleGame& g) {
             EXPECT_TRUE(g.player->IsTalkShowing());
             EXPECT_LT(g.manager->mMusicGain, 0.3f);
             EXPECT_GT(g.manager->mMusicGain, 0.19f);
         }},
        {"a cutscene without a track fades every song out", true,
         [](SampleGame& g) {
             ASSERT_NE(g.player->mIntro, nullptr);
             // A background track that was playing when the cutscene began.
             g.music->FadeIn(g.Song("sounds/track2.ogg"), 0, 0.5, false);
         },
         [](SampleGame& g) {
             ASSERT_NE(g.player->mIntro, nullptr);
             for (size_t id = 0; id < g.manager->mTracks.size(); ++id)
                 EXPECT_FALSE(g.music->IsPlaying(int(id))) << g.manager->mTracks[id].mFile;
         }},
        {"a video's own track starts once", true,
         [](SampleGame& g) { g.Command(SC_INTROMUSIC, std::to_string(g.Song("sounds/track3.ogg"))); },
         [](SampleGame& g) {
             ASSERT_NE(g.player->mIntro, nullptr);
             EXPECT_TRUE(g.music->IsPlaying(g.Song("sounds/track3.ogg")));
             EXPECT_EQ(g.player->mIntro->mMusicStarted, 1);
         }},
        {"the screen's fade holds the music as it is", false,
         [](SampleGame& g) {
             g.mark = g.manager->mMusicGain;
             g.Screen().FadeOn = true;
             g.Command(SC_DRONE, "2");
         },
         [](SampleGame& g) {
             EXPECT_TRUE(g.player->IsScreenFading());
             EXPECT_FALSE(g.music->IsPlaying(g.manager->mDroneIds[2]));
             EXPECT_EQ(g.manager->mMusicGain, g.mark);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleGame game(c.cutscene);
        ASSERT_NE(game.player, nullptr);
        ASSERT_NE(game.player->mScreenSelect, nullptr);
        ASSERT_NE(game.Screen().ActiveScreen(), nullptr);
        ASSERT_GE(game.Song("sounds/track3.ogg"), 0);
        game.Screen().ActiveScreen()->Drone = -1;
        c.act(game);
        game.Run(300);
        c.check(game);
    }
}

// Every place of the sample game hums under its music: the outdoor ones with wind, the rooms
// with a low drone and the cellar deeper still; close-ups take their location's. Only the
// credits are left to the music.
TEST(PlayerMusic, EverySampleLocationHasItsDrone)
{
    SampleGame game;
    ASSERT_NE(game.player, nullptr);
    ASSERT_FALSE(game.Screen().Screens.empty());
    for (const ScreenRecord& record : game.Screen().Screens) {
        SCOPED_TRACE(record.Name);
        if (record.Name == "CREDITS") {
            EXPECT_EQ(record.Drone, -1);
            continue;
        }
        // A close-up hums as its room does.
        const std::string room = record.IsCloseUp() ? record.ParentName : record.Name;
        const int at = game.Screen().FindScreenIndex(room);
        ASSERT_GE(at, 0);
        const bool outdoor = game.Screen().Screens[size_t(at)].Outdoor;
        const int expected = room == "CELLAR" ? 2 : outdoor ? 1 : 0;
        EXPECT_EQ(record.Drone, expected);
        EXPECT_GE(game.manager->mDroneIds[expected], 0);
    }
    // The game starts on the shore, and its wind is heard at once.
    game.Run(100);
    EXPECT_EQ(game.player->GetLocationDrone(), 1);
    EXPECT_TRUE(game.music->IsPlaying(game.manager->mDroneIds[1]));
    EXPECT_GT(MixedRms(4410), 0.0);
}

// Played from its start, a location is never silent: its drone hums through the pause before
// the first random track and between tracks.
TEST(PlayerMusic, ALocationIsNeverSilent)
{
    SampleGame game;
    ASSERT_NE(game.player, nullptr);
    game.manager->mCountdown = 10.0f; // as a new game has it
    game.seconds.clear();
    game.Run(3000);
    ASSERT_EQ(game.seconds.size(), 30u);
    for (size_t s = 1; s < game.seconds.size(); ++s) {
        SCOPED_TRACE(s);
        EXPECT_GT(game.seconds[s], 30.0); // above -60 dB of full scale
    }
}

// The script's FADE lets the music fade out and stop, and the next random track starts as soon
// as the fade is off and nothing plays, at the music level the game had reached.
TEST(PlayerMusic, FadeStartsTheNextTrackWithoutAPause)
{
    SampleGame game;
    ASSERT_NE(game.player, nullptr);
    game.Screen().ActiveScreen()->Drone = -1;
    game.Run(500);
    const float gain = game.manager->mMusicGain;
    EXPECT_GT(gain, 0.9f);

    game.Command(SC_FADE, "1");
    EXPECT_EQ(game.manager->mCountdown, 0.0f);
    EXPECT_EQ(game.manager->mMusicGain, gain);
    game.Run(300);
    for (size_t id = 0; id < game.manager->mTracks.size(); ++id)
        EXPECT_FALSE(game.music->IsPlaying(int(id))) << game.manager->mTracks[id].mFile;

    game.Command(SC_FADE, "0");
    game.Run(1);
    bool random = false;
    for (size_t id = 0; id < game.manager->mTracks.size(); ++id)
        random = random || (game.manager->mTracks[id].mGroup == 2 && game.music->IsPlaying(int(id)));
    EXPECT_TRUE(random);
    EXPECT_GT(MixedRms(4410), 0.0);
}

}  // namespace PlayerMusicTest
