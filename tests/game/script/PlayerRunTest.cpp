// The running game's frame: play time, the hint meter, the black veil and the delayed queue, on
// a virtual clock of update steps.
#include "SampleAppFixture.h"
#include "ScriptGameFixture.h"

#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "game/shell/MainMenu.h"
#include "game/shell/MenuFrame.h"
#include "game/shell/MessageBox.h"
#include "game/shell/OptionsScreen.h"
#include "game/shell/ProfileRecord.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "support/TestSupport.h"

#include "game/scene/SceneObject.h"
#include "game/scene/SceneSound.h"
#include "platform/DirectSound.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace PlayerRunTest {

using SampleAppTest::SampleApp;
using ScriptGameTest::Game;

namespace {

constexpr int kHall = 0;

// Seconds of play in one-second updates.
void Play(Player& p, int seconds)
{
    for (int i = 0; i < seconds; ++i)
        p.Update(100.0f);
}

} // namespace

TEST(PlayerRun, HintMeterRefillsByDifficultyAndRingsOnceWhenFull)
{
    struct Case {
        int difficulty;
        int fullAfter; // seconds from empty
    } cases[] = {{0, 60}, {1, 90}, {2, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        Game game;
        Player& p = game.player;
        p.Profile()->mDifficulty = c.difficulty;
        p.fHint = 0.0f;
        Play(p, c.fullAfter - 1);
        EXPECT_LT(p.fHint, 1.0f);
        EXPECT_EQ(game.host.Count("HINT_READY"), 0);
        Play(p, 2);
        EXPECT_EQ(p.fHint, 1.0f);
        Play(p, 5);
        EXPECT_EQ(game.host.Count("HINT_READY"), 1);
    }

    // A step that would pass 1 stops exactly at 1.
    Game game;
    game.player.fHint = 0.99f;
    game.player.Update(100.0f);
    EXPECT_EQ(game.player.fHint, 1.0f);
    EXPECT_EQ(game.host.Count("HINT_READY"), 1);
}

TEST(PlayerRun, VeilRisesAndFallsInASecondAndHoldsTheMeter)
{
    Game game;
    Player& p = game.player;
    p.fHint = 0.5f;
    p.mFadeOn = 1;
    p.Update(40.0f); // the meter is read before the veil moves: this frame still refills
    EXPECT_EQ(p.mFadeLevel, 80.0f);
    const float held = p.fHint;
    EXPECT_GT(held, 0.5f);
    p.Update(100.0f);
    EXPECT_EQ(p.mFadeLevel, 200.0f);
    EXPECT_EQ(p.fHint, held);
    // Play time stands still while the veil is rising.
    EXPECT_EQ(p.Profile()->fGlobalTime, 0.0f);

    p.mFadeOn = 0;
    p.Update(50.0f);
    EXPECT_EQ(p.mFadeLevel, 100.0f);
    p.Update(60.0f);
    EXPECT_EQ(p.mFadeLevel, 0.0f);
    EXPECT_EQ(p.fHint, held);
    EXPECT_FLOAT_EQ(p.Profile()->fGlobalTime, 1.1f);
    p.Update(100.0f);
    EXPECT_GT(p.fHint, held);
}

TEST(PlayerRun, VeilIsDrawnOncePerFrame)
{
    Player player(nullptr, nullptr);
    Orvo::MemoryImage screen;
    screen.Create(4, 4);
    auto fillWhite = [&] { std::fill(screen.GetBits(), screen.GetBits() + 16, 0xFFFFFFFFu); };
    auto red = [&] { return int((screen.GetBits()[5] >> 16) & 0xFF); };
    Orvo::Graphics g(&screen);

    fillWhite();
    player.Draw(&g);
    EXPECT_EQ(red(), 255); // no veil at level 0

    player.mFadeLevel = 100.0f;
    fillWhite();
    player.Draw(&g);
    const int once = red();
    EXPECT_LT(once, 200);
    EXPECT_GT(once, 100);
    player.DrawFadeVeil(&g); // the same frame: not again
    EXPECT_EQ(red(), once);
    player.Draw(&g); // the next frame draws it again
    EXPECT_LT(red(), once);
}

TEST(PlayerRun, PlayTimeStopsWhileAMessageShows)
{
    Game game;
    Player& p = game.player;
    p.Update(25.0f);
    EXPECT_FLOAT_EQ(p.Profile()->fGlobalTime, 0.25f);
    game.Screen().MessageOpen = true;
    p.Update(25.0f);
    EXPECT_FLOAT_EQ(p.Profile()->fGlobalTime, 0.25f);
}

TEST(PlayerRun, DelayedCommandsFallDueOnTheClock)
{
    struct Case {
        const char* text;
        float dueAfter; // seconds of play once the queue runs
    } cases[] = {{"DELAY=2 SET=DUE", 2.0f}, {"DELAY=0 SET=DUE", 0.0f}, {"DELAY=x SET=DUE", 0.0f},
                 {"IFSET=NOPE DELAY=1.5 SET=DUE SET=SKIPPED", 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Game game;
        Player& p = game.player;
        p.Profile()->fGlobalTime = 1.0f;
        game.Run(kHall, "VASE", c.text);
        EXPECT_FALSE(p.HasFlag("DUE"));
        float waited = 0;
        while (!p.HasFlag("DUE") && waited < 10) {
            p.Update(50.0f);
            waited += 0.5f;
        }
        EXPECT_EQ(waited, c.dueAfter == 0 ? 0.5f : c.dueAfter);
        EXPECT_FALSE(p.HasFlag("SKIPPED"));
        EXPECT_TRUE(p.mDelayed.empty());
    }

    // Until more than half a second was played the queue waits.
    Game game;
    game.Run(kHall, "VASE", "DELAY=0.5 SET=DUE");
    game.player.Update(50.0f);
    EXPECT_FALSE(game.player.HasFlag("DUE"));
    EXPECT_EQ(game.player.mDelayed.at(0).delay, 0.5f);
    game.player.Update(50.0f);
    EXPECT_TRUE(game.player.HasFlag("DUE"));
}

TEST(PlayerRun, InputGoesToTheInGameScreen)
{
    Game game;
    game.player.MouseMove(12, 34);
    EXPECT_EQ(game.Screen().MouseX, 12);
    game.player.MouseDrag(56, 78);
    EXPECT_EQ(game.Screen().MouseY, 78);
    // A game without an in-game screen takes input and frames without harm.
    Player bare(nullptr, nullptr);
    bare.MouseMove(1, 1);
    bare.MouseDown(1, 1, 1);
    bare.KeyChar('a');
    bare.Notify("X");
    bare.Update(1.0f);
    bare.Draw(nullptr);
}

TEST(PlayerRun, PlayOnTheMainMenuStartsANewGameOfTheSampleData)
{
    SampleApp sample;
    MainMenu* menu = sample.StartQuietMenu();
    menu->Update(1.0f);

    menu->RunButtonAction(MainMenu::kPlay);
    auto* player = dynamic_cast<Player*>(menu->mPlayer);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->mMainMenu, menu);
    ASSERT_NE(player->mScreenSelect, nullptr);
    EXPECT_FALSE(player->mScreenSelect->Screens.empty());
    EXPECT_FALSE(player->mItems.empty());
    // The menu hands its frames to the game.
    const float before = menu->CurrentRecord().fGlobalTime;
    menu->Update(10.0f);
    EXPECT_GT(menu->CurrentRecord().fGlobalTime, before);
}

TEST(PlayerRun, TheRunningGameVoicesItsScenesAndNamesThePlayer)
{
    SampleApp sample(SampleAppTest::AppDevices{true, false, false});
    // One second of silence, the smallest wave file the effects load.
    std::filesystem::create_directories(sample.File("Sounds/put"));
    {
        std::string wav = "RIFF";
        auto put = [&wav](uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                wav += char((v >> (8 * i)) & 0xFF);
        };
        put(36 + 4, 4);
        wav += "WAVEfmt ";
        put(16, 4), put(1, 2), put(1, 2), put(22050, 4), put(44100, 4), put(2, 2), put(16, 2);
        wav += "data";
        put(4, 4), put(0, 4);
        std::ofstream(sample.File("Sounds/put/KEY.wav"), std::ios::binary) << wav;
    }
    sample.StartBoard();

    // A track's put sound ("put/" + the shown object) and the scene's fallbacks reach the
    // game's effects player, not a silent stand-in.
    EXPECT_TRUE(Orvo::PlaySceneSound("put/KEY"));
    EXPECT_FALSE(Orvo::PlaySceneSound("put/NO_SUCH_THING"));
    EXPECT_EQ(sample.app.mSfxPlayer.GetNames(), std::vector<std::string>{"put/KEY"});

    // Text objects name the current profile's player.
    sample.board->GetMainMenu()->CurrentName() = "Ada";
    EXPECT_EQ(Orvo::CurrentPlayerName(), "Ada");

    sample.EndBoard();
    EXPECT_EQ(Orvo::CurrentPlayerName(), "");
}

// The message pump of a player who presses Escape the moment the tutorial question starts to come
// in, then answers No. Any options screen that opens is noted and ended at once.
class EscapeAtTheQuestion : public GameApp {
public:
    bool PumpStep(bool* updated) override
    {
        if (updated)
            *updated = false;
        if (ActiveOptionsDialog) {
            optionsOpened = true;
            optionsOverABox = optionsOverABox || ActiveMessageBox != nullptr;
            return false;
        }
        if (!ActiveMessageBox || ++steps > 100)
            return false;
        BigMessage* box = ActiveMessageBox;
        if (steps == 1) {
            question = box->mText;
            mBoard->KeyDown(VK_ESCAPE);
            mBoard->KeyChar(27);
            mBoard->KeyUp(VK_ESCAPE);
        } else if (steps == 30) {
            // Still the question's, unanswered, after the box has come in fully.
            questionKept = ActiveMessageBox == box && box->GetFinalResult() == -1 && box->mPendingResult == -1;
            box->mPendingResult = 2; // No
        }
        box->Update(10.0f);
        return true;
    }

    int steps = 0;
    std::string question;
    bool questionKept = false;
    bool optionsOpened = false;
    bool optionsOverABox = false;
};

TEST(PlayerRun, EscapeWhileTheTutorialQuestionComesInLeavesItTheQuestions)
{
    SampleAppTest::BasicSampleApp<EscapeAtTheQuestion> sample;
    ASSERT_TRUE(sample.app.LoadLanguageVariables("Data/Lang/Eng/lang.xml"));
    MainMenu* menu = sample.StartQuietMenu();
    menu->Update(1.0f);
    menu->RunButtonAction(MainMenu::kPlay);
    auto* player = dynamic_cast<Player*>(menu->mPlayer);
    ASSERT_NE(player, nullptr);
    EscapeAtTheQuestion& app = sample.app;
    // The menu here starts the game without a profile's new-game state: the question is set to
    // come a second after the journal, as in a new game.
    player->fShowHelp = 1.0f;
    for (int i = 0; i < 1000 && app.steps == 0; ++i) {
        if (player->mIntro)
            player->ExecuteCommand(SC_INTROSTOP, "", nullptr, nullptr, nullptr, false);
        menu->Update(1.0f);
    }
    ASSERT_GT(app.steps, 0) << "the tutorial question was never asked";
    EXPECT_FALSE(app.question.empty());
    EXPECT_EQ(app.question, app.GetString("HELP_TEXT"));
    EXPECT_FALSE(app.optionsOpened);
    EXPECT_TRUE(app.questionKept);
    EXPECT_EQ(ActiveMessageBox, nullptr);
    EXPECT_EQ(ActiveOptionsDialog, nullptr);

    // With the question answered, Escape opens the in-game options again.
    sample.board->KeyChar(27);
    EXPECT_TRUE(app.optionsOpened);
    EXPECT_FALSE(app.optionsOverABox);
}

}  // namespace PlayerRunTest
