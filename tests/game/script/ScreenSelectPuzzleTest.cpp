// Hosting a puzzle in the in-game screen: pointer moves and releases reaching the puzzle, the
// restart of a puzzle close-up rebuilding the location's scene and puzzle, the zoom-out, the
// mode buttons of a search with a jigsaw variant, the HUD hover and Esc.
#include "HintGameFixture.h"

#include "game/scene/SceneFixture.h"
#include "game/shell/GameApp.h"
#include "game/shell/MessageBox.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace ScreenSelectPuzzleTest {

using namespace HintTest;

namespace {

// The GUI scene with opaque 20 x 20 buttons at the given places, served from memory, so the
// screen's pixel tests find them.
struct GuiButtons {
    SceneTest::ImageApp app;
    std::unique_ptr<Orvo::QelFile> scene;

    GuiButtons(const SceneTest::SceneDir& dir, const std::vector<std::pair<std::string, std::pair<int, int>>>& buttons)
    {
        SceneTest::SceneSpec s;
        int16_t left = 0;
        for (const auto& b : buttons) {
            s.Add(s.AddName(b.first, {{left, 0, int16_t(left + 20), 20}}), int16_t(b.second.first),
                  int16_t(b.second.second));
            left = int16_t(left + 20);
        }
        dir.Write("GUITEST", s);
        app.pictures["Data/GUITEST/GUITEST"] = {left, 20, std::vector<uint32_t>(size_t(left) * 20, 0xFFFFFFFFu)};
        scene = std::make_unique<Orvo::QelFile>(&app, "GUITEST", true);
    }
};

// The application of a running game whose player gives one answer to every modal box.
class AnsweringApp : public GameApp {
public:
    explicit AnsweringApp(int answer) : mAnswer(answer) {}
    bool PumpStep(bool* updated) override
    {
        if (updated)
            *updated = false;
        if (!ActiveMessageBox)
            return false;
        ++asked;
        ActiveMessageBox->mFinalResult = mAnswer;
        return true;
    }
    int asked = 0;

private:
    int mAnswer;
};

} // namespace

TEST(ScreenSelectPuzzle, PointerMovesReachThePuzzleAndTheCamera)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Place(kDesk);
    s.CameraX = 500;
    s.MouseMove(550, 300); // within 100 px: the camera stays
    EXPECT_EQ(s.CameraX, 500);
    EXPECT_EQ(s.MouseX, 550);
    EXPECT_EQ(s.MouseY, 300);
    s.MouseDrag(700, 310);
    EXPECT_EQ(s.CameraX, 700);
    s.MessageOpen = true;
    s.MouseMove(100, 310);
    EXPECT_EQ(s.CameraX, 700);
    EXPECT_EQ(game.Puzzle()->moves, (std::vector<std::pair<int, int>>{{550, 300}, {700, 310}, {100, 310}}));

    // While the journal is open it takes the move alone.
    s.JournalOpen = true;
    s.MouseMove(10, 20);
    EXPECT_EQ(s.MouseX, 100);
    EXPECT_EQ(game.Puzzle()->moves.size(), 3u);
}

TEST(ScreenSelectPuzzle, ReleasesAreHeldBackWhileTheScreenIsBusy)
{
    struct Case {
        const char* name;
        std::function<void(ScreenSelect&)> busy;
    } cases[] = {
        {"zoom picture", [](ScreenSelect& s) { s.ZoomImage = new Orvo::MemoryImage(); }},
        {"new-clue notice", [](ScreenSelect& s) { s.ClueNoticeTime = 1; }},
        {"pointer shake", [](ScreenSelect& s) { s.QuakeTime = 1; }},
        {"fade veil", [](ScreenSelect& s) { s.FadeLevel = 10; }},
        {"message box", [](ScreenSelect& s) { s.MessageOpen = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        ScreenSelect& s = game.Screen();
        game.Place(kDesk);
        c.busy(s);
        s.ClosePressed = true;
        s.MouseUp(10, 10, 1);
        EXPECT_TRUE(game.Puzzle()->releases.empty());
        EXPECT_FALSE(s.ZoomingOut);
    }
}

TEST(ScreenSelectPuzzle, MessageBoxReleaseClosesItOnOkOrClose)
{
    struct Case {
        const char* name;
        bool closePressed, okPressed, talk;
        int x, y;
        bool open, puzzleGetsIt;
    } cases[] = {
        {"close press released outside the box", true, false, false, 5, 5, false, false},
        {"close press released inside the box", true, false, false, 150, 150, true, false},
        {"ok", false, true, false, 150, 150, false, false},
        {"plain release", false, false, false, 150, 150, true, false},
        {"talk box goes on to the puzzle", false, true, true, 150, 150, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        ScreenSelect& s = game.Screen();
        game.Place(kDesk);
        s.MessageOpen = true;
        s.MessageRect = Orvo::Rect(100, 100, 200, 200);
        s.MessageClosePressed = c.closePressed;
        s.OkPressed = c.okPressed;
        s.TalkMode = c.talk;
        s.MouseUp(c.x, c.y, 1);
        EXPECT_EQ(s.MessageOpen, c.open);
        EXPECT_EQ(!game.Puzzle()->releases.empty(), c.puzzleGetsIt);
        EXPECT_FALSE(s.OkPressed && !c.talk);
    }
}

TEST(ScreenSelectPuzzle, RestartRebuildsTheSceneAndThePuzzleButKeepsTheSkipMeter)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Place(kDesk);
    TestPuzzle* before = game.Puzzle();
    ASSERT_NE(before, nullptr);
    before->fSkip = 0.7f;
    before->moved = 5;
    Orvo::QelFile* oldScene = game.Scene(kDesk);
    game.Object(kDesk, "INK")->hidden = true;
    // A command waiting in the delayed queue on an object of the scene being replaced.
    DelayedCommand waiting;
    waiting.command.code = SC_SHOW;
    waiting.command.argument = "INK";
    waiting.command.target = game.Object(kDesk, "INK");
    waiting.delay = 5;
    waiting.screenIndex = kDesk;
    game.player.mDelayed.push_back(waiting);
    const int made = TestPuzzle::sMade;

    s.RestartPuzzle();

    TestPuzzle* after = game.Puzzle();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(TestPuzzle::sMade, made + 1);
    EXPECT_EQ(after->moved, 0);
    EXPECT_FLOAT_EQ(after->fSkip, 0.7f);
    EXPECT_EQ(after->restarts, 1);
    Orvo::QelFile* fresh = game.Scene(kDesk);
    EXPECT_NE(fresh, oldScene);
    EXPECT_EQ(after->mScene, fresh);
    EXPECT_FALSE(game.Object(kDesk, "INK")->hidden);
    EXPECT_EQ(game.player.FindItem("INK", &game.Record(kDesk).Items)->object, game.Object(kDesk, "INK"));
    EXPECT_EQ(game.player.mDelayed.back().command.target, game.Object(kDesk, "INK"));
    EXPECT_EQ(game.Record(kDesk).ParentName, "CABIN");
    EXPECT_EQ(game.host.log, std::vector<std::string>{"RESTART"});

    // The rebound queue runs on the fresh scene.
    game.Object(kDesk, "INK")->hidden = true;
    game.player.Profile()->fGlobalTime = 10;
    game.player.mDelayed.back().delay = 0.01f;
    game.player.UpdateDelayed(10);
    EXPECT_FALSE(game.Object(kDesk, "INK")->hidden);
}

TEST(ScreenSelectPuzzle, RestartWithALocationObjectInHandLetsItGo)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Place(kDesk);
    ScriptItem* ink = game.player.FindItem("INK", &game.Record(kDesk).Items);
    ASSERT_NE(ink, nullptr);
    // The player picked the ink up from the close-up itself.
    ink->cursorObject = game.Object(kDesk, "INK");
    s.HeldItem = ink;

    s.RestartPuzzle();

    // Nothing is left in hand or pointing into the scene that was let go; the fresh ink is at home.
    EXPECT_EQ(s.HeldItem, nullptr);
    EXPECT_EQ(ink->cursorObject, game.Object(kDesk, "INK"));
    EXPECT_EQ(ink->cursorObject->scene, game.Scene(kDesk));
    Orvo::MemoryImage target;
    target.Create(64, 64);
    Orvo::Graphics g(&target);
    s.Draw(&g);
    s.MouseDown(10, 10, 1);
    s.MouseUp(10, 10, 1);
}

TEST(ScreenSelectPuzzle, RestartButtonWithoutAYesChangesNothing)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Place(kDesk);
    TestPuzzle* puzzle = game.Puzzle();
    Orvo::QelFile* scene = game.Scene(kDesk);
    // No message box can open here, so the question has no yes.
    s.RestartPressed = true;
    s.MouseUp(10, 10, 1);
    EXPECT_EQ(game.Puzzle(), puzzle);
    EXPECT_EQ(game.Scene(kDesk), scene);
    EXPECT_EQ(puzzle->releases, std::vector<int>{1});
    EXPECT_FALSE(s.RestartPressed);
    EXPECT_TRUE(game.host.log.empty());
}

TEST(ScreenSelectPuzzle, RestartButtonOnTheFrameKeepsTheCloseUpOpen)
{
    // The restart button sits on the frame below the window, where a click would otherwise
    // count as one outside the close-up.
    struct Case {
        const char* name;
        int answer;
        bool restarts;
    } cases[] = {{"yes", 1, true}, {"no", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        ScreenSelect& s = game.Screen();
        game.Place(kDesk);
        // A 400 x 300 window at (100, 100), as the draw places it.
        auto placeWindow = [&game] {
            Orvo::QelFile* scene = game.Scene(kDesk);
            auto* window = new Orvo::MemoryImage();
            window->Create(400, 300);
            delete scene->backgroundImage;
            scene->backgroundImage = window;
            scene->offsetX = 100;
            scene->offsetY = 100;
        };
        placeWindow();
        Orvo::QelFile* scene = game.Scene(kDesk);
        GuiButtons frame(game.dir, {{"OK", {300, 450}}});
        s.RestartButton = frame.scene->FindObject("OK");
        const int made = TestPuzzle::sMade;
        AnsweringApp app(c.answer);

        s.MouseDown(300, 450, 1);
        EXPECT_TRUE(s.RestartPressed);
        s.MouseUp(300, 450, 1);

        EXPECT_EQ(app.asked, 1);
        EXPECT_FALSE(s.ZoomingOut);
        EXPECT_FALSE(s.ZoomOutDone);
        EXPECT_EQ(s.ActiveScreenID, kDesk);
        ASSERT_NE(game.Puzzle(), nullptr);
        EXPECT_EQ(TestPuzzle::sMade, made + (c.restarts ? 1 : 0));
        EXPECT_EQ(game.Scene(kDesk) != scene, c.restarts);
        EXPECT_FALSE(s.RestartPressed);
        EXPECT_FALSE(s.ClosePressed);

        // A press elsewhere outside the window still closes it.
        placeWindow();
        s.MouseDown(50, 50, 1);
        s.MouseUp(50, 50, 1);
        EXPECT_TRUE(s.ZoomingOut);
    }
}

TEST(ScreenSelectPuzzle, CloseReleaseZoomsOutUnlessAnItemIsInHand)
{
    struct Case {
        const char* name;
        bool holding;
        int screen;
        bool zooms;
    } cases[] = {{"close-up", false, kDesk, true},
                 {"item in hand", true, kDesk, false},
                 {"plain location", false, kCabin, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        ScreenSelect& s = game.Screen();
        game.Place(c.screen);
        ScriptItem held;
        if (c.holding)
            s.HeldItem = &held;
        s.ClosePressed = true;
        s.MouseUp(10, 10, 1);
        EXPECT_EQ(s.ZoomingOut, c.zooms);
        EXPECT_EQ(s.ZoomOutDone, c.zooms);
        EXPECT_FALSE(s.ClosePressed);
        s.HeldItem = nullptr;
    }
}

TEST(ScreenSelectPuzzle, ModeButtonsSwitchBetweenSearchAndJigsaw)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.StartSearch(false);
    game.Place(kSearch);
    ScreenRecord& search = game.Record(kSearch);
    ASSERT_TRUE(s.PuzzleFrame->loaded);
    s.PuzzleFrame->rectangleHitTest = true;
    Orvo::QelFile dummy(nullptr, "SEARCH", false); // stands in for the jigsaw scene
    search.JigsawScene = &dummy;
    Orvo::SceneObject piece(nullptr);
    auto shown = [&](const char* name) { return !s.PuzzleFrame->FindObject(name)->hidden; };
    // Buttons lie in a row at x = 50 + 50 i: PUZZLE_MODE, PUZZLE_MODE_PRESSED, HO_MODE,
    // HO_MODE_PRESSED, HELP, HELP_PRESSED.
    const int kHoModePressed = 200, kPuzzleModePressed = 100, kHelpPressed = 300;

    // A release elsewhere only brings the buttons in line with the search mode.
    s.MouseUp(5, 5, 1);
    EXPECT_FALSE(s.JigsawMode);
    EXPECT_TRUE(shown("HO_MODE_PRESSED"));
    EXPECT_FALSE(shown("PUZZLE_MODE_PRESSED"));

    s.DraggedPiece = &piece;
    s.MouseUp(kHoModePressed, 100, 1);
    EXPECT_TRUE(s.JigsawMode);
    EXPECT_EQ(s.DraggedPiece, nullptr);
    EXPECT_TRUE(shown("PUZZLE_MODE_PRESSED"));
    EXPECT_FALSE(shown("HO_MODE_PRESSED"));
    EXPECT_TRUE(shown("HELP"));
    EXPECT_FALSE(shown("HELP_PRESSED"));

    // The help button asks nothing here (no box can open) but lets go of a dragged piece.
    s.PuzzleFrame->FindObject("HELP_PRESSED")->Show(false);
    s.DraggedPiece = &piece;
    s.MouseUp(kHelpPressed, 100, 1);
    EXPECT_TRUE(s.JigsawMode);
    EXPECT_EQ(s.DraggedPiece, nullptr);
    EXPECT_FALSE(shown("HELP_PRESSED"));

    s.TopMessageTime = 3;
    s.MouseUp(kPuzzleModePressed, 100, 1);
    EXPECT_FALSE(s.JigsawMode);
    EXPECT_EQ(s.TopMessageTime, 0);
    EXPECT_TRUE(shown("HO_MODE_PRESSED"));
    EXPECT_TRUE(shown("HELP")); // left as it was in the search mode

    // Without a jigsaw scene the buttons are not there.
    search.JigsawScene = nullptr;
    s.MouseUp(kHoModePressed, 100, 1);
    EXPECT_FALSE(s.JigsawMode);
}

TEST(ScreenSelectPuzzle, HoverFollowsTheHudButtons)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Place(kShore);
    GuiButtons gui(game.dir, {{"MENU", {100, 700}}, {"HINTBUTTON", {200, 700}}, {"LARROW", {300, 700}}});
    Orvo::QelFile* const ownPanel = s.GuiPanel;
    const ScreenSelect::HudObjects ownHud = s.Hud;
    s.GuiPanel = gui.scene.get();
    s.Hud = {};
    s.Hud.Menu = gui.scene->FindObject("MENU");
    s.Hud.HintButton = gui.scene->FindObject("HINTBUTTON");
    s.Hud.LeftArrow = gui.scene->FindObject("LARROW");

    struct Case {
        bool gui;
        int x, y;
        bool menu, hint, left;
    } cases[] = {
        {true, 100, 700, true, false, false},
        {true, 205, 695, false, true, false},
        {true, 300, 700, false, false, true},
        {true, 500, 500, false, false, false},
        {false, 100, 700, true, false, false}, // the menu button answers with the HUD hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        s.GUI = c.gui;
        s.HintHover = s.LeftArrowHover = false;
        s.DiaryHover = true;
        s.TopMessageTime = 4;
        s.MouseMove(c.x, c.y);
        EXPECT_EQ(s.MenuHover, c.menu);
        EXPECT_EQ(s.HintHover, c.hint);
        EXPECT_EQ(s.LeftArrowHover, c.left);
        // Resting on the menu button lets go of the journal button and fades the banner.
        EXPECT_EQ(s.DiaryHover, !c.menu);
        EXPECT_EQ(s.TopMessageTime, c.menu ? 1.0f : 4.0f);
    }
    s.GuiPanel = ownPanel;
    s.Hud = ownHud;
}

TEST(ScreenSelectPuzzle, EscapePressesTheMenuOnce)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Place(kTower);
    // A hint press waiting for its release is carried out with the menu's.
    s.HintHover = true;
    s.HintPressed = true;
    s.KeyChar('a');
    EXPECT_EQ(s.HintDelay, 0);
    s.KeyChar(27);
    EXPECT_FALSE(s.MenuHover);
    EXPECT_FALSE(s.MenuPressed);
    EXPECT_FLOAT_EQ(s.HintDelay, 0.8f);
    s.KeyDown(27);
    s.KeyUp(27);
    EXPECT_FALSE(s.MenuPressed);
}

TEST(ScreenSelectPuzzle, ReleaseCompletesHudPressesAndClearsThePressFlags)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Place(kTower);
    s.HintHover = true;
    s.HintPressed = true;
    s.MenuPressed = true;
    s.RestartPressed = true;
    s.MouseUp(10, 10, 1);
    EXPECT_FLOAT_EQ(s.HintDelay, 0.8f);
    EXPECT_FALSE(s.MenuPressed);
    EXPECT_FALSE(s.RestartPressed);
}

}  // namespace ScreenSelectPuzzleTest
