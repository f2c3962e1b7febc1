// The keeper's workshop and the radio room as the data tools write them: every close-up makes its
// puzzle, the walkthrough's solver plays it through the in-game screen's pointer, the close-up's
// SOLVED sets its flag, and the last puzzle of each room sets the room's flag.
#include "PieceSceneFixture.h"
#include "PuzzleSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CGears.h"
#include "game/puzzles/CLeverBox.h"
#include "game/puzzles/CScales.h"
#include "game/puzzles/CVirus.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/ScreenPuzzleHost.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/shell/KeyValueStore.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"
#include "game/script/ScriptRecords.h"
#include "graphics/MemoryImage.h"
#include "playsolvers/Solver.h"
#include "resources/ImageLib.h"
#include "support/TestSupport.h"
#include "WingData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace WorkshopWingTest {

namespace fs = std::filesystem;

namespace {

// The screen's pointer as a solver's hand; a frame is a sixtieth of a second.
class ScreenHand : public PlaySolvers::Hand {
public:
    explicit ScreenHand(ScreenSelect& screen) : mScreen(screen) {}
    void Move(int x, int y) override { mScreen.MouseMove(x, y); }
    void Down(int x, int y, int button) override { mScreen.MouseDown(x, y, button); }
    void Up(int x, int y, int button) override { mScreen.MouseUp(x, y, button); }
    // An update and the active location's and puzzle's draw (some puzzles find what lies under
    // the pointer as they draw), as the running game does every frame, without a screen. The
    // script's delayed commands run first, as the player's update runs them (a done close-up's
    // way out and message wait in them); the half second of play that queue first waits for
    // counts as past, as this game keeps no play time.
    void Frames(int count) override
    {
        for (int i = 0; i < count; ++i) {
            if (Player* player = mScreen.ThePlayer) {
                if (ProfileRecord* profile = player->Profile())
                    profile->fGlobalTime = std::max(profile->fGlobalTime, 1.0f);
                player->UpdateDelayed(100.0f / 60.0f);
            }
            mScreen.Update(100.0f / 60.0f);
            ScreenRecord* active = mScreen.ActiveScreen();
            if (active && active->Scene)
                LoadAtlas(*active->Scene);
            if (active && active->Puzzle)
                active->Puzzle->Draw(nullptr);
        }
    }

private:
    // Without an application the scenes load no pictures; the puzzles' pixel tests read the
    // atlas, so it is read here as the game's image loader would.
    static void LoadAtlas(Orvo::QelFile& scene)
    {
        if (scene.atlasImage)
            return;
        std::unique_ptr<Orvo::ImageLib::Image> png(
            Orvo::ImageLib::ReadPNGImage("Data/" + scene.name + "/" + scene.name + ".png"));
        if (!png)
            return;
        auto* atlas = new Orvo::MemoryImage;
        atlas->Create(png->GetWidth(), png->GetHeight());
        std::copy(png->GetBits(), png->GetBits() + size_t(png->GetWidth()) * png->GetHeight(), atlas->GetBits());
        scene.atlasImage = atlas;
    }

    ScreenSelect& mScreen;
};

// A hand that also counts the frames a close-up stays at rest once its flag is set (a solver may
// play on a little after the solution, which those frames count too).
class EndWatch : public ScreenHand {
public:
    EndWatch(ScreenSelect& screen, const char* flag) : ScreenHand(screen), mScreenSelect(screen), mFlag(flag) {}
    void Frames(int count) override
    {
        for (int i = 0; i < count; ++i) {
            ScreenHand::Frames(1);
            if (!mScreenSelect.ThePlayer->HasFlag(mFlag) || left)
                continue;
            const ScreenRecord* active = mScreenSelect.ActiveScreen();
            if (active && active->IsCloseUp() && !mScreenSelect.ZoomingOut)
                ++open;
            else
                left = true;
        }
    }
    int open = 0;
    bool left = false;

private:
    ScreenSelect& mScreenSelect;
    std::string mFlag;
};

// Waits as a player does while a done close-up shows its end and zooms out, reads the message it
// leaves over the room and puts it away; then a moment more, in which the room's own news comes.
void WaitOutTheEnd(ScreenHand& hand, ScreenSelect& screen)
{
    for (int frame = 0; frame < 900 && !screen.MessageOpen; ++frame)
        hand.Frames(1);
    screen.FireSpawn();
    hand.Frames(240);
    screen.FireSpawn();
}

class WorkshopWing : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sDir = new OrvoTest::TempDir;
        std::string failed;
        ASSERT_TRUE(WingData::RunTool("makesample", sDir->Path(), &failed)) << failed;
        ASSERT_TRUE(WingData::RunTool("makeworkshop", sDir->Path(), &failed)) << failed;
    }
    static void TearDownTestSuite()
    {
        delete sDir;
        sDir = nullptr;
    }

    void SetUp() override
    {
        mOld = fs::current_path();
        fs::current_path(sDir->Path());
        scriptHost.SetPlayer(&player);
        SetScriptPuzzleMaker(&MakePuzzle);
        SetPuzzleHost(&puzzleHost);
        player.LoadAll();
    }
    void TearDown() override
    {
        SetPuzzleHost(nullptr);
        SetScriptPuzzleMaker(nullptr);
        fs::current_path(mOld);
    }

    ScreenSelect& Screen() { return *player.mScreenSelect; }
    // The player stands in the location, as after the walk or zoom into it.
    int Enter(const std::string& location)
    {
        WingData::SettleZoom(Screen());
        const int index = Screen().FindScreenIndex(location);
        if (index < 0)
            return index;
        Screen().ActiveScreenID = index;
        Screen().Screens.at(size_t(index)).Scene->rectangleHitTest = true;
        return index;
    }

    static OrvoTest::TempDir* sDir;
    fs::path mOld;
    ScreenSelectHost scriptHost;
    Player player{nullptr, nullptr, &scriptHost};
    ScreenPuzzleHost puzzleHost{[this] { return player.mScreenSelect; }};
};

OrvoTest::TempDir* WorkshopWing::sDir = nullptr;

// What the HUD's skip does at a close-up.
enum class SkipEnd {
    OutOfPlay,  // offered; the close-up is done and its puzzle out of play
    NotOffered, // the puzzle offers none (it is played through instead)
};

struct Case {
    const char* closeUp;
    const char* puzzle;
    const char* flag;
    const char* reward; // shown by the solution, hidden until then
    // A clue on the room's wall read first (its flag gates the puzzle), or none.
    const char* clue = nullptr;
    const char* clueFlag = nullptr;
    // A cover in the close-up clicked away before the puzzle is played, or none.
    const char* cover = nullptr;
    SkipEnd skip = SkipEnd::OutOfPlay;
};

const Case kWorkshop[] = {
    {"WORKSHOP_CLOCK", "TokenSwap", "W_TOKENSWAP", "CHIME", nullptr, nullptr, "No_Circle"},
    {"WORKSHOP_DRAWER", "TokenSwap2", "W_TOKENSWAP2", "DRAWER_OPEN", nullptr, nullptr, nullptr, SkipEnd::NotOffered},
    {"WORKSHOP_WEIGHTS", "Weights", "W_WEIGHTS", "WEIGHTS_CLOCK", nullptr, nullptr, "T14"},
    {"WORKSHOP_TRAY", "TokenSwap1", "W_TOKENSWAP1", "TRAY_SORTED"},
    {"WORKSHOP_GATE", "LeverBox1", "W_LEVERBOX1", "SPARE_LEVER", nullptr, nullptr, nullptr, SkipEnd::NotOffered},
    {"WORKSHOP_LEVERS", "LeverBox", "W_LEVERBOX", "LEVERS_OPEN", nullptr, nullptr, "TARGET_LEVER"},
    {"WORKSHOP_SCALES", "scales", "W_SCALES", "SCALES_DONE", nullptr, nullptr, "TARGET_MAGNET"},
    {"WORKSHOP_LOCK1", "lock1", "W_LOCK1", "LOCK1_OPEN"},
    {"WORKSHOP_LOCK2", "lock2", "W_LOCK2", "LOCK2_OPEN"},
    {"WORKSHOP_GEARS", "gears", "W_GEARS", "GEARS_DONE", nullptr, nullptr, "PANEL"},
    {"WORKSHOP_FUSES", "fuses", "W_FUSES", "FUSES_DONE", nullptr, nullptr, nullptr, SkipEnd::NotOffered},
    {"WORKSHOP_BARS", "bricks1", "W_BRICKS1", "BARS_DONE", nullptr, nullptr, "Krishka"},
    {"WORKSHOP_WHEEL", "Wheel", "W_WHEEL", "WHEEL_DONE", "BLUEPRINT", "WHEELSOLUTION"},
};
const Case kRadio[] = {
    {"RADIO_PANEL", "tvpanel", "R_TVPANEL", nullptr, "NOTE_TVSIGNS", "TVSIGNS", nullptr, SkipEnd::NotOffered},
    {"RADIO_ELOCK", "elock", "R_ELOCK", nullptr, nullptr, nullptr, "DOOR_CLOSED"},
    {"RADIO_TERMINAL", "computer", "R_COMPUTER", nullptr, nullptr, nullptr, nullptr, SkipEnd::NotOffered},
    {"RADIO_SET", "radio", "R_RADIO", "RADIO_DONE", "CALENDAR", "12_CABIN_ZI_1", nullptr, SkipEnd::NotOffered},
    {"RADIO_RADAR", "SwapWires", "R_SWAPWIRES", "RADAR_DONE", "NOTE_FREQ", "HAVE_FREQ", "BACK_PANEL"},
    {"RADIO_SCREEN", "Virus", "R_VIRUS", "VIRUS_DONE"},
};

} // namespace

TEST_F(WorkshopWing, EveryPuzzleIsSolvedByItsSolverAndTheRoomsAreDone)
{
    ScreenHand hand(Screen());
    for (const auto& [cases, count, room, roomFlag] :
         {std::make_tuple(kWorkshop, std::size(kWorkshop), "WORKSHOP", "WORKSHOP_DONE"),
          std::make_tuple(kRadio, std::size(kRadio), "RADIO", "RADIO_DONE")}) {
        for (size_t i = 0; i < count; ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.closeUp);
            if (c.clue) {
                // Read on the room's wall: a click on the note opens its text and sets its flag.
                const int at = Enter(room);
                ASSERT_GE(at, 0);
                Orvo::QelFile* scene = Screen().Screens.at(size_t(at)).Scene;
                const Orvo::SceneObject* note = scene->FindObject(c.clue);
                ASSERT_NE(note, nullptr) << c.clue;
                EXPECT_FALSE(player.HasFlag(c.clueFlag));
                hand.Click(scene->offsetX + int(note->x), scene->offsetY + int(note->y));
                EXPECT_TRUE(player.HasFlag(c.clueFlag)) << c.clue;
                // The note's clue flies into the journal first (its text follows from the
                // script's delayed queue, which these frames leave to the game); clicks wait until
                // the clue is there.
                EXPECT_GT(Screen().ClueNoticeTime, 0.0f);
                for (int f = 0; f < 600 && Screen().ClueNoticeTime > 0; ++f)
                    hand.Frames(1);
                EXPECT_EQ(Screen().ClueNoticeTime, 0.0f);
                Screen().MessageOpen = false;
            }
            EXPECT_FALSE(player.HasFlag(roomFlag)) << "set before the room's last puzzle";
            // The room shows which close-ups are done (its tally board only counts them): a lamp
            // on the corner of the way in, lit once the puzzle is.
            const int roomIndex = Screen().FindScreenIndex(room);
            ASSERT_GE(roomIndex, 0);
            Orvo::QelFile* roomScene = Screen().Screens.at(size_t(roomIndex)).Scene;
            ASSERT_NE(roomScene, nullptr);
            const std::string markName = std::string("STATIC_DONE_TO_") + c.closeUp;
            const Orvo::SceneObject* mark = roomScene->FindObject(markName.c_str());
            ASSERT_NE(mark, nullptr) << markName;
            EXPECT_TRUE(mark->hidden) << "lit before its puzzle is done";
            const int index = Enter(c.closeUp);
            ASSERT_GE(index, 0);
            ScreenRecord& record = Screen().Screens.at(size_t(index));
            ASSERT_NE(record.Puzzle, nullptr) << "the close-up's script made the puzzle";
            EXPECT_EQ(record.Puzzle->mName, c.puzzle);
            const PlaySolvers::Solver* solver = PlaySolvers::FindSolver(c.puzzle);
            ASSERT_NE(solver, nullptr);
            EXPECT_FALSE(player.HasFlag(c.flag));
            const Orvo::SceneObject* reward = c.reward ? record.Scene->FindObject(c.reward) : nullptr;
            if (c.reward) {
                ASSERT_NE(reward, nullptr) << c.reward;
                EXPECT_TRUE(reward->hidden) << "hidden until solved";
            }
            EXPECT_TRUE((*solver)(*record.Puzzle, *record.Scene, hand));
            EXPECT_TRUE(player.HasFlag(c.flag)) << "SOLVED ran";
            if (reward) {
                hand.Frames(60);
                EXPECT_FALSE(reward->hidden) << "shown by the solution";
            }
            // Done, the close-up is left and not offered again.
            WaitOutTheEnd(hand, Screen());
            WingData::ExpectLeftAndClosed(Screen(), player, c.closeUp);
            EXPECT_FALSE(mark->hidden) << "the room does not show it done";
        }
        EXPECT_TRUE(player.HasFlag(roomFlag));
    }
}

// Every close-up skipped in turn through the HUD's control with a full meter, as a player who
// solves none of them: each close-up's flag is set and its reward shown as by a solution, the
// player is taken back to the room, which offers it no more, and the room is done after its last.
TEST_F(WorkshopWing, EveryCloseUpSkippedIsDoneAndTheRoomsAreDone)
{
    for (const auto& [cases, count, room, roomFlag] :
         {std::make_tuple(kWorkshop, std::size(kWorkshop), "WORKSHOP", "WORKSHOP_DONE"),
          std::make_tuple(kRadio, std::size(kRadio), "RADIO", "RADIO_DONE")}) {
        WingData::Game game(sDir->Path());
        ScreenSelect& screen = game.Screen();
        ScreenHand hand(screen);
        // A note's text opens as its clue's picture moves on to the journal: the wait covers the
        // clue's notice, then the box is closed.
        auto closeMessage = [&] {
            for (int frame = 0; frame < 800 && (screen.MessageOpen || screen.ClueNoticeTime > 0); frame += 10) {
                hand.Frames(10);
                if (screen.MessageOpen && screen.ClueNoticeTime <= 0)
                    hand.Click(4, 4);
            }
        };
        for (size_t i = 0; i < count; ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.closeUp);
            if (c.clue) {
                Orvo::QelFile* scene = game.Enter(room);
                ASSERT_NE(scene, nullptr);
                const Orvo::SceneObject* note = scene->FindObject(c.clue);
                ASSERT_NE(note, nullptr) << c.clue;
                hand.Click(scene->offsetX + int(note->x), scene->offsetY + int(note->y));
                ASSERT_TRUE(game.player->HasFlag(c.clueFlag)) << c.clue;
                closeMessage();
            }
            Orvo::QelFile* scene = game.Enter(c.closeUp);
            ASSERT_NE(scene, nullptr);
            CEventListener* puzzle = game.Find(c.closeUp)->Puzzle;
            ASSERT_NE(puzzle, nullptr);
            if (c.cover) {
                const Orvo::SceneObject* cover = scene->FindObject(c.cover);
                ASSERT_NE(cover, nullptr) << c.cover;
                hand.Click(scene->offsetX + int(cover->x), scene->offsetY + int(cover->y));
                hand.Frames(60);
            }
            if (c.skip == SkipEnd::NotOffered) {
                EXPECT_FALSE(puzzle->IsInPlay()) << "no skip offered";
                // Played through, so the room can still be finished.
                const PlaySolvers::Solver* solver = PlaySolvers::FindSolver(c.puzzle);
                ASSERT_NE(solver, nullptr);
                EXPECT_TRUE((*solver)(*puzzle, *scene, hand));
                EXPECT_TRUE(game.player->HasFlag(c.flag));
                WaitOutTheEnd(hand, screen);
                continue;
            }
            ASSERT_TRUE(WingData::SkipThroughHud(screen)) << "the skip is offered";
            for (int frame = 0; frame < 6000 && !game.player->HasFlag(c.flag); frame += 10)
                hand.Frames(10);
            EXPECT_TRUE(game.player->HasFlag(c.flag));
            WaitOutTheEnd(hand, screen);
            EXPECT_TRUE(game.player->HasFlag(c.flag));
            if (c.reward) {
                const Orvo::SceneObject* reward = scene->FindObject(c.reward);
                ASSERT_NE(reward, nullptr) << c.reward;
                EXPECT_FALSE(reward->hidden) << "shown as by the solution";
            }
            WingData::ExpectLeftAndClosed(screen, *game.player, c.closeUp);
        }
        EXPECT_TRUE(game.player->HasFlag(roomFlag)) << room;
    }
}

// Every close-up that ends, by its solution or by a skip, tells the player so in its own words
// over the room once its zoom out has ended: never nothing, never over the board shrinking away.
// A solution holds the close-up open a moment first, so that what it changed (a plate lifted, a
// screen filling) is seen; a skipped board has nothing to show and is left at once.
TEST_F(WorkshopWing, EveryCloseUpTellsItsEndOverTheRoom)
{
    for (const bool skipped : {false, true})
        for (const auto& [cases, count] : {std::make_pair(kWorkshop, std::size(kWorkshop)), std::make_pair(kRadio, std::size(kRadio))})
            for (size_t i = 0; i < count; ++i) {
                const Case& c = cases[i];
                if (skipped && c.skip == SkipEnd::NotOffered)
                    continue;
                SCOPED_TRACE(::testing::Message() << c.closeUp << (skipped ? " skipped" : " solved"));
                WingData::Game game(sDir->Path());
                ScreenSelect& screen = game.Screen();
                EndWatch hand(screen, c.flag);
                // The room's earlier puzzles done, as a player meets this one (the lever box wants
                // the gate box's spare lever).
                for (size_t before = 0; before < i; ++before)
                    game.player->ExecuteCommand(SC_SET, cases[before].flag, nullptr, nullptr, nullptr, false);
                if (c.clueFlag)
                    game.player->ExecuteCommand(SC_SET, c.clueFlag, nullptr, nullptr, nullptr, false);
                Orvo::QelFile* scene = game.Enter(c.closeUp);
                ASSERT_NE(scene, nullptr);
                ScreenRecord* record = game.Find(c.closeUp);
                ASSERT_NE(record->Puzzle, nullptr);
                if (c.cover) {
                    const Orvo::SceneObject* cover = scene->FindObject(c.cover);
                    ASSERT_NE(cover, nullptr) << c.cover;
                    hand.Click(scene->offsetX + int(cover->x), scene->offsetY + int(cover->y));
                    hand.Frames(60);
                }
                if (skipped) {
                    ASSERT_TRUE(WingData::SkipThroughHud(screen));
                } else {
                    const PlaySolvers::Solver* solver = PlaySolvers::FindSolver(c.puzzle);
                    ASSERT_NE(solver, nullptr);
                    EXPECT_TRUE((*solver)(*record->Puzzle, *scene, hand));
                }
                for (int frame = 0; frame < 600 && !game.player->HasFlag(c.flag); ++frame)
                    hand.Frames(1);
                ASSERT_TRUE(game.player->HasFlag(c.flag));
                for (int frame = 0; frame < 900 && !hand.left; ++frame)
                    hand.Frames(1);
                if (skipped)
                    EXPECT_LT(hand.open, 10) << "the skipped board stays " << hand.open << " frames";
                else
                    EXPECT_GE(hand.open, 60) << "the close-up closes " << hand.open << " frames after its solution";
                EXPECT_FALSE(screen.MessageOpen) << "told before the close-up closed: " << screen.MessageText;
                for (int frame = 0; frame < 600 && !screen.MessageOpen; ++frame)
                    hand.Frames(1);
                ASSERT_TRUE(screen.MessageOpen) << "the end is told nothing";
                EXPECT_EQ(screen.MessageText, std::string(c.closeUp) + "_SOLVED");
                ASSERT_NE(screen.ActiveScreen(), nullptr);
                EXPECT_FALSE(screen.ActiveScreen()->IsCloseUp()) << "told over " << screen.ActiveScreen()->Name;
            }
}

// A close-up whose puzzle leaves its board as it stood when skipped (the lever box, the gears, the
// fuse box) or draws nothing once solved (the gate box) ends showing the board finished, from the
// moment its flag is set, so that it zooms out done; pieces that showed the play are gone (their
// alpha 0, as the puzzle still draws them). Back in the room, the close-up's thumbnail shows the
// finished board, solved and skipped alike.
TEST_F(WorkshopWing, EveryCloseUpEndsShowingItsBoardFinished)
{
    struct End {
        const char* closeUp;
        const char* cover;                 // clicked before play (the fuse box's spare fuse)
        bool skippable;
        std::vector<const char*> shown;    // shown as it ends, hidden before
        std::vector<const char*> gone;     // drawn no more as it ends
        std::vector<const char*> skipOnly; // shown by a skip alone: a solution shows the player's own
    };
    const End ends[] = {
        {"WORKSHOP_LEVERS", "TARGET_LEVER", true,
         {"LEVER_DONE_1", "LEVER_DONE_2", "LEVER_DONE_3", "Lamp_1_Glow", "Lamp_2_Glow", "Lamp_3_Glow"},
         {"LEVER", "LEVER_ACTIVE"}, {}},
        {"WORKSHOP_GATE", nullptr, false, {"HOME_RED", "HOME_GREEN", "HOME_BLUE", "HOME_YELLOW"}, {}, {}},
        {"WORKSHOP_GEARS", "PANEL", true, {}, {}, {"GEARS_SKIPPED"}},
        {"WORKSHOP_FUSES", "SPARE_FUSE", true, {}, {}, {}},
        {"WORKSHOP_WEIGHTS", "T14", true, {"HUNG_14", "HUNG_23", "HUNG_28", "HUNG_31"}, {"14", "23", "28", "31"}, {}},
    };
    for (const End& e : ends)
        for (const bool skipped : {false, true}) {
            if (skipped && !e.skippable)
                continue;
            SCOPED_TRACE(::testing::Message() << e.closeUp << (skipped ? " skipped" : " solved"));
            const auto at = std::find_if(std::begin(kWorkshop), std::end(kWorkshop),
                                         [&](const Case& c) { return std::string(c.closeUp) == e.closeUp; });
            ASSERT_NE(at, std::end(kWorkshop));
            WingData::Game game(sDir->Path());
            ScreenSelect& screen = game.Screen();
            EndWatch hand(screen, at->flag);
            for (const Case* before = std::begin(kWorkshop); before != at; ++before)
                game.player->ExecuteCommand(SC_SET, before->flag, nullptr, nullptr, nullptr, false);
            Orvo::QelFile* room = game.Enter("WORKSHOP");
            ASSERT_NE(room, nullptr);
            const std::string viewName = std::string("STATIC_END_") + e.closeUp;
            const Orvo::SceneObject* view = room->FindObject(viewName.c_str());
            ASSERT_NE(view, nullptr) << viewName;
            EXPECT_TRUE(view->hidden) << "the thumbnail shows the board finished before it is";
            Orvo::QelFile* scene = game.Enter(e.closeUp);
            ASSERT_NE(scene, nullptr);
            ScreenRecord* record = game.Find(e.closeUp);
            ASSERT_NE(record->Puzzle, nullptr);
            auto object = [&](const char* name) {
                const Orvo::SceneObject* o = scene->FindObject(name);
                EXPECT_NE(o, nullptr) << name;
                return o;
            };
            for (const std::vector<const char*>* names : {&e.shown, &e.skipOnly})
                for (const char* name : *names)
                    if (const Orvo::SceneObject* o = object(name)) {
                        EXPECT_TRUE(o->hidden) << name << " shown before the end";
                    }
            if (e.cover) {
                const Orvo::SceneObject* cover = object(e.cover);
                ASSERT_NE(cover, nullptr);
                hand.Click(scene->offsetX + int(cover->x), scene->offsetY + int(cover->y));
                hand.Frames(60);
            }
            if (skipped) {
                ASSERT_TRUE(WingData::SkipThroughHud(screen));
            } else {
                const PlaySolvers::Solver* solver = PlaySolvers::FindSolver(at->puzzle);
                ASSERT_NE(solver, nullptr);
                EXPECT_TRUE((*solver)(*record->Puzzle, *scene, hand));
            }
            for (int frame = 0; frame < 600 && !game.player->HasFlag(at->flag); ++frame)
                hand.Frames(1);
            ASSERT_TRUE(game.player->HasFlag(at->flag));
            hand.Frames(1);
            for (const char* name : e.shown)
                if (const Orvo::SceneObject* o = object(name)) {
                    EXPECT_TRUE(!o->hidden && o->alpha > 0) << name << " not shown as it ends";
                }
            for (const char* name : e.gone)
                if (const Orvo::SceneObject* o = object(name)) {
                    EXPECT_EQ(o->alpha, 0) << name << " still drawn as it ends";
                }
            for (const char* name : e.skipOnly)
                if (const Orvo::SceneObject* o = object(name)) {
                    EXPECT_EQ(!o->hidden, skipped) << name;
                }
            if (std::string(e.closeUp) == "WORKSHOP_FUSES") {
                // Every row and column holds its number of fuses, every lamp dark.
                const int rows[4] = {1, 2, 3, 2}, columns[4] = {2, 2, 1, 3};
                for (int k = 1; k <= 4; ++k) {
                    int inRow = 0, inColumn = 0;
                    for (int j = 1; j <= 4; ++j) {
                        const std::string r = "STATIC_" + std::to_string(k) + "_" + std::to_string(j);
                        const std::string c = "STATIC_" + std::to_string(j) + "_" + std::to_string(k);
                        const Orvo::SceneObject* ro = object(r.c_str());
                        const Orvo::SceneObject* co = object(c.c_str());
                        inRow += ro && !ro->invisible && !ro->hidden;
                        inColumn += co && !co->invisible && !co->hidden;
                    }
                    EXPECT_EQ(inRow, rows[k - 1]) << "row " << k;
                    EXPECT_EQ(inColumn, columns[k - 1]) << "column " << k;
                    for (int set = 1; set <= 2; ++set) {
                        const std::string lamp = "Lamp_" + std::to_string(set) + "_" + std::to_string(k);
                        hand.Frames(30);
                        if (const Orvo::SceneObject* o = object(lamp.c_str())) {
                            EXPECT_EQ(o->alpha, 0) << lamp;
                        }
                    }
                }
            }
            for (int frame = 0; frame < 900 && !hand.left; ++frame)
                hand.Frames(1);
            WaitOutTheEnd(hand, screen);
            ASSERT_NE(screen.ActiveScreen(), nullptr);
            EXPECT_EQ(screen.ActiveScreen()->Name, "WORKSHOP");
            EXPECT_FALSE(view->hidden) << "the thumbnail shows the board as it started";
        }
}

// What the rooms show at rest is whole in the 4:3 view, which with the pointer in the middle
// shows x 128..1152, and the rooms stand still there rather than sliding with the pointer; their
// tally boards hang clear of a note's two-line subtitle (about 64 px from the top).
TEST_F(WorkshopWing, TheRoomsShowWholeInTheNarrowViewAndClearOfTheSubtitle)
{
    for (const char* room : {"WORKSHOP", "RADIO"}) {
        SCOPED_TRACE(room);
        const int index = Screen().FindScreenIndex(room);
        ASSERT_GE(index, 0);
        Orvo::QelFile* scene = Screen().Screens.at(size_t(index)).Scene;
        ASSERT_NE(scene, nullptr);
        EXPECT_NE(scene->parallaxValue, 0) << "slides with the pointer";
        for (size_t o = 0; o < scene->objects.size(); ++o) {
            const Orvo::SceneObject* object = scene->objects[o];
            SCOPED_TRACE(scene->NameOf(object));
            const float half = scene->GetObjectWidth(int(o)) / 2.0f;
            EXPECT_GE(object->x - half, 128.0f);
            EXPECT_LE(object->x + half, 1152.0f);
        }
        const int tally = scene->FindObjectIndex((std::string(room) + "_TALLY").c_str());
        ASSERT_GE(tally, 0);
        EXPECT_GE(scene->objects[size_t(tally)]->y - scene->GetObjectHeight(tally) / 2.0f, 68.0f);
    }
}

// The old screen's viruses bounce off walls at x 15..620 and y 10..460, but one wedged there by a
// bubble is pushed past the wall: the dish runs on past the walls, so that it never stands over
// the rim.
TEST_F(WorkshopWing, TheOldScreensDishReachesPastItsWalls)
{
    std::unique_ptr<Orvo::ImageLib::Image> dish(Orvo::ImageLib::ReadPNGImage("Data/Radio_Screen/Radio_Screen_bg.png"));
    ASSERT_NE(dish, nullptr);
    // Past each wall, up to the backdrop's last 9 px: dark glass, not brass.
    const int probes[][2] = {{9, 240}, {630, 240}, {320, 8}, {320, 470}};
    for (const auto& probe : probes) {
        SCOPED_TRACE(::testing::Message() << probe[0] << "," << probe[1]);
        const uint32_t p = dish->GetBits()[size_t(probe[1]) * size_t(dish->GetWidth()) + size_t(probe[0])];
        EXPECT_LT(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF), 0x60u) << std::hex << p;
    }
}

// The gears, done by their solution or by a skip, stay done through a saved game: the game read
// back does not offer the close-up again, and its gears stand where they were.
TEST_F(WorkshopWing, DoneGearsStayDoneThroughASavedGame)
{
    for (const bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "skipped" : "solved");
        const std::string path = sDir->File(skipped ? "gears_skipped.sav" : "gears_solved.sav");
        std::map<std::string, int> rods; // by gear
        {
            WingData::Game game(sDir->Path());
            ScreenHand hand(game.Screen());
            Orvo::QelFile* scene = game.Enter("WORKSHOP_GEARS");
            ASSERT_NE(scene, nullptr);
            CEventListener* puzzle = game.Find("WORKSHOP_GEARS")->Puzzle;
            ASSERT_NE(puzzle, nullptr);
            if (skipped) {
                const Orvo::SceneObject* cover = scene->FindObject("PANEL");
                ASSERT_NE(cover, nullptr);
                hand.Click(scene->offsetX + int(cover->x), scene->offsetY + int(cover->y));
                hand.Frames(60);
                ASSERT_TRUE(WingData::SkipThroughHud(game.Screen()));
            } else {
                EXPECT_TRUE((*PlaySolvers::FindSolver("gears"))(*puzzle, *scene, hand));
            }
            hand.Frames(120);
            ASSERT_TRUE(game.player->HasFlag("W_GEARS"));
            WingData::ExpectLeftAndClosed(game.Screen(), *game.player, "WORKSHOP_GEARS");
            auto* gears = static_cast<CGears*>(puzzle);
            for (GearWheel* w : gears->gears)
                rods[scene->NameOf(w->object)] = gears->RodIndexOfGear(w);
            KeyValueStore store;
            ASSERT_TRUE(game.player->SaveState(&store));
            ASSERT_TRUE(store.Save(path.c_str()));
        }
        WingData::Game game(sDir->Path());
        KeyValueStore store(path.c_str());
        ASSERT_TRUE(game.player->LoadState(&store));
        Orvo::QelFile* scene = game.Find("WORKSHOP_GEARS")->Scene;
        ASSERT_NE(scene, nullptr);
        auto* gears = dynamic_cast<CGears*>(game.Find("WORKSHOP_GEARS")->Puzzle);
        ASSERT_NE(gears, nullptr);
        ASSERT_NE(game.Enter("WORKSHOP"), nullptr);
        ScreenHand(game.Screen()).Frames(1);
        WingData::ExpectWayInClosed(game.Screen(), *game.player, "WORKSHOP_GEARS");
        std::map<std::string, int> after;
        for (GearWheel* w : gears->gears)
            after[scene->NameOf(w->object)] = gears->RodIndexOfGear(w);
        EXPECT_EQ(after, rods);
    }
}

namespace {

// The puzzle's own pointer as the hand, for a puzzle made outside a game.
class PuzzleHand : public PlaySolvers::Hand {
public:
    explicit PuzzleHand(CEventListener& puzzle) : mPuzzle(puzzle) {}
    void Move(int x, int y) override { mPuzzle.MouseMove(x, y); }
    void Down(int x, int y, int button) override { mPuzzle.MouseDown(x, y, button); }
    void Up(int x, int y, int button) override { mPuzzle.MouseUp(x, y, button); }
    void Frames(int count) override
    {
        for (int i = 0; i < count; ++i)
            mPuzzle.Update(100.0f / 60.0f);
    }

private:
    CEventListener& mPuzzle;
};

struct LevelHost : PuzzleTest::RecordingHost {
    int GetDifficulty() override { return difficulty; }
    int difficulty = 0;
};

} // namespace

// The lever box shows its goal: on each lever's gate a brass ring stands round the cell the box
// wants that lever in, and round no other cell, so the lamps can be lit from what the board shows.
TEST_F(WorkshopWing, TheLeverBoxRingsTheCellEachLeverMustRestIn)
{
    const int index = Enter("WORKSHOP_LEVERS");
    ASSERT_GE(index, 0);
    auto* box = dynamic_cast<CLeverBox*>(Screen().Screens.at(size_t(index)).Puzzle);
    ASSERT_NE(box, nullptr);
    std::unique_ptr<Orvo::ImageLib::Image> png(
        Orvo::ImageLib::ReadPNGImage("Data/Workshop_Levers/Workshop_Levers_bg.png"));
    ASSERT_NE(png, nullptr);
    // The ring's brass on a thin circle round a cell's centre, where the lever rests.
    auto ringAround = [&](int cx, int cy) {
        int brass = 0, looked = 0;
        for (int k = 0; k < 72; ++k) {
            const double a = k * 3.14159265358979 / 36;
            const int x = cx + int(std::lround(27 * std::cos(a))), y = cy + int(std::lround(27 * std::sin(a)));
            if (x < 0 || y < 0 || x >= png->GetWidth() || y >= int(png->mHeight))
                continue;
            ++looked;
            const uint32_t p = png->GetBits()[size_t(y) * size_t(png->GetWidth()) + size_t(x)];
            brass += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0x90 && (p & 0xFF) < 0x70;
        }
        return looked > 0 && brass > looked * 3 / 4;
    };
    for (int i = 0; i < CLeverBox::kLevers; ++i) {
        const LeverState& lever = box->Lever(i);
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y) {
                SCOPED_TRACE(::testing::Message() << "lever " << i << ", cell " << x << "," << y);
                const bool setting = x == lever.solutionX && y == lever.solutionY;
                EXPECT_EQ(ringAround(lever.baseX + 55 * x, lever.baseY + 103 * y), setting);
            }
    }
}

// The gate box's spare lever goes into the lever box's empty slot: once the gate box is done the
// lever box opens as it is entered, in play (so with its help line) and its hint on a lever; before,
// its plate on the empty slot stays, the box plays no part and the hint points at that plate.
TEST_F(WorkshopWing, TheGateBoxsSpareLeverStandsInTheLeverBoxOnceItIsDone)
{
    for (const bool gateDone : {false, true}) {
        SCOPED_TRACE(gateDone ? "gate box done" : "gate box not done");
        WingData::Game game(sDir->Path());
        if (gateDone)
            game.player->ExecuteCommand(SC_SET, "W_LEVERBOX1", nullptr, nullptr, nullptr, false);
        Orvo::QelFile* scene = game.Enter("WORKSHOP_LEVERS");
        ASSERT_NE(scene, nullptr);
        game.Screen().RunInitAction("ENTER", false);
        ScreenRecord* record = game.Find("WORKSHOP_LEVERS");
        ASSERT_NE(record->Puzzle, nullptr);
        const Orvo::SceneObject* plate = scene->FindObject("TARGET_LEVER");
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->hidden, gateDone);
        EXPECT_EQ(record->Puzzle->IsInPlay(), gateDone);
        game.Screen().RunInitAction("HINT", false);
        const Orvo::SceneObject* lever = scene->FindObject("LEVER");
        ASSERT_NE(lever, nullptr);
        EXPECT_EQ(plate->hintMark, !gateDone);
        EXPECT_EQ(lever->hintMark, gateDone);
    }
}

// The radio room's hint points at the note a close-up's puzzle wants read, while it is unread:
// the radar's the ship's telegram, the radio set's the calendar.
TEST_F(WorkshopWing, TheRadioRoomsHintPointsAtTheNoteTheNextPuzzleWants)
{
    for (const Case& c : kRadio) {
        if (!c.clue)
            continue;
        SCOPED_TRACE(c.closeUp);
        WingData::Game game(sDir->Path());
        for (const Case& other : kRadio)
            if (&other != &c)
                game.player->ExecuteCommand(SC_SET, other.flag, nullptr, nullptr, nullptr, false);
        Orvo::QelFile* scene = game.Enter("RADIO");
        ASSERT_NE(scene, nullptr);
        game.Screen().RunInitAction("HINT", false);
        for (const Case& other : kRadio) {
            if (!other.clue)
                continue;
            const Orvo::SceneObject* note = scene->FindObject(other.clue);
            ASSERT_NE(note, nullptr) << other.clue;
            EXPECT_EQ(note->hintMark, &other == &c) << other.clue;
        }
    }
}

// The radio set's Dial buttons couple a disk to the handle, which the puzzle shows nowhere: a ring
// lights round the coupled disk, and only round it, as each button is clicked.
TEST_F(WorkshopWing, TheRadioSetsDialButtonsLightARingRoundTheCoupledDisk)
{
    ScreenHand hand(Screen());
    const int index = Enter("RADIO_SET");
    ASSERT_GE(index, 0);
    Orvo::QelFile* scene = Screen().Screens.at(size_t(index)).Scene;
    ASSERT_NE(scene, nullptr);
    auto ring = [&](int n) { return scene->FindObject(("COUPLED_" + std::to_string(n)).c_str()); };
    for (int n = 1; n <= 3; ++n) {
        ASSERT_NE(ring(n), nullptr) << n;
        EXPECT_TRUE(ring(n)->hidden) << "lit before a button is clicked: " << n;
    }
    for (const int dial : {2, 1, 3}) {
        SCOPED_TRACE(dial);
        const Orvo::SceneObject* button = scene->FindObject(("SEL_" + std::to_string(dial)).c_str());
        ASSERT_NE(button, nullptr);
        hand.Click(scene->offsetX + int(button->x), scene->offsetY + int(button->y));
        hand.Frames(10);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(ring(n)->hidden, n != dial) << "ring " << n;
    }
}

// The wheel answers clicks before its blueprint is read but shows no help and offers no skip:
// the room keeps it shut until then, its entry saying where the blueprint is, so that the wheel
// first opens in play with its help line.
TEST_F(WorkshopWing, TheWheelOpensOnceItsBlueprintIsReadAndThenInPlay)
{
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "blueprint read" : "blueprint not read");
        WingData::Game game(sDir->Path());
        ScreenSelect& screen = game.Screen();
        if (read)
            game.player->ExecuteCommand(SC_SET, "WHEELSOLUTION", nullptr, nullptr, nullptr, false);
        Orvo::QelFile* room = game.Enter("WORKSHOP");
        ASSERT_NE(room, nullptr);
        room->rectangleHitTest = true;
        const Orvo::SceneObject* entry = room->FindObject("TO_WORKSHOP_WHEEL");
        ASSERT_NE(entry, nullptr);
        screen.TopMessage.clear();
        screen.ClickScriptObjects(room->offsetX + int(entry->x), room->offsetY + int(entry->y), 1);
        for (int frame = 0; frame < 60; ++frame)
            screen.Update(100.0f / 60.0f);
        if (!read) {
            EXPECT_EQ(screen.TopMessage, game.scriptHost.GetString("NEED_WHEELSOLUTION")) << "the entry says nothing";
            EXPECT_FALSE(screen.TopMessage.empty());
        }
        for (int frame = 0; frame < 240; ++frame)
            screen.Update(100.0f / 60.0f);
        ASSERT_NE(screen.ActiveScreen(), nullptr);
        if (!read) {
            EXPECT_EQ(screen.ActiveScreen()->Name, "WORKSHOP") << "opened before the blueprint is read";
            continue;
        }
        ASSERT_EQ(screen.ActiveScreen()->Name, "WORKSHOP_WHEEL");
        ASSERT_NE(screen.ActiveScreen()->Puzzle, nullptr);
        // In play: its help line shows and the skip is offered from its first opening.
        EXPECT_TRUE(screen.ActiveScreen()->Puzzle->IsInPlay());
    }
}

// A plate a close-up shows as it ends (solved or skipped) stands whole on the bench, clear of
// the frame's Restart button (x 452..572 of a full-width bench, from y 580 down in the 4:3 view), its words
// within the plate's studs.
TEST_F(WorkshopWing, EndPlatesStandClearOfTheRestartButtonWithTheirWordsInside)
{
    struct PlateCase {
        const char* scene;
        const char* plate;
    };
    const PlateCase plates[] = {{"Workshop_Weights", "WEIGHTS_CLOCK"}, {"Workshop_Gears", "GEARS_DONE"},
                                {"Workshop_Scales", "SCALES_DONE"},    {"Radio_Panel", "DONE_PLATE"},
                                {"Radio_Set", "RADIO_DONE"},           {"Radio_Screen", "VIRUS_DONE"}};
    for (const PlateCase& p : plates) {
        SCOPED_TRACE(p.plate);
        const int index = Screen().FindScreenIndex(Orvo::ToUpper(p.scene));
        ASSERT_GE(index, 0);
        Orvo::QelFile* scene = Screen().Screens.at(size_t(index)).Scene;
        ASSERT_NE(scene, nullptr);
        const int o = scene->FindObjectIndex(p.plate);
        ASSERT_GE(o, 0);
        std::unique_ptr<Orvo::ImageLib::Image> bg(
            Orvo::ImageLib::ReadPNGImage("Data/" + std::string(p.scene) + "/" + p.scene + "_bg.png"));
        ASSERT_NE(bg, nullptr);
        const float w = scene->GetObjectWidth(o), h = scene->GetObjectHeight(o);
        const Orvo::SceneObject* plate = scene->objects[size_t(o)];
        // The bench's place in the full-size frame: a smaller one stands in its middle.
        const float dx = (1024 - bg->mWidth) / 2.0f, dy = (640 - int(bg->mHeight)) / 2.0f;
        const float left = plate->x - w / 2 + dx, right = plate->x + w / 2 + dx;
        const float top = plate->y - h / 2 + dy, bottom = plate->y + h / 2 + dy;
        EXPECT_GE(left, 0.0f);
        EXPECT_LE(right, 1024.0f);
        EXPECT_GE(top, 0.0f);
        EXPECT_TRUE(bottom <= 578.0f || right <= 452.0f || left >= 572.0f) << "on the Restart button";
        // The words: light pixels of the plate's picture stay off its corner studs' columns.
        std::unique_ptr<Orvo::ImageLib::Image> atlas(
            Orvo::ImageLib::ReadPNGImage("Data/" + std::string(p.scene) + "/" + p.scene + ".png"));
        ASSERT_NE(atlas, nullptr);
        const int ax = scene->GetRectLeft(plate->frame), ay = scene->GetRectTop(plate->frame);
        const int aw = scene->GetRectWidth(plate->frame), ah = scene->GetRectHeight(plate->frame);
        int widest = 0, narrowest = aw;
        for (int y = ah / 2 - 6; y <= ah / 2 + 6; ++y)
            for (int x = 0; x < aw; ++x) {
                const uint32_t px = atlas->GetBits()[size_t(ay + y) * size_t(atlas->GetWidth()) + size_t(ax + x)];
                if (((px >> 16) & 0xFF) > 0xE8 && ((px >> 8) & 0xFF) > 0xD8) {
                    widest = std::max(widest, x);
                    narrowest = std::min(narrowest, x);
                }
            }
        EXPECT_GT(narrowest, 18) << "the words reach the left studs";
        EXPECT_LT(widest, aw - 18) << "the words reach the right studs";
    }
}

// The radio set has no help line: what to do is written on the bench under the set, in light
// letters, and no banner opens over the close-up's frame (two lines of it covered the frame's top).
// Right of the set, the zoom out to the room's right side cut the words at the view's edge.
TEST_F(WorkshopWing, TheRadioSetsHelpIsWrittenOnTheBenchNotInABanner)
{
    const int index = Screen().FindScreenIndex("RADIO_SET");
    ASSERT_GE(index, 0);
    for (const ScriptItem& item : Screen().Screens.at(size_t(index)).Items)
        for (const ScriptAction& action : item.actions)
            for (const ScriptCommand& command : action.commands)
                EXPECT_NE(command.code, SC_TIP) << command.argument;
    std::unique_ptr<Orvo::ImageLib::Image> bench(Orvo::ImageLib::ReadPNGImage("Data/Radio_Set/Radio_Set_bg.png"));
    ASSERT_NE(bench, nullptr);
    int light = 0;
    for (int y = 490; y < 570; ++y)
        for (int x = 100; x < 620; ++x) {
            const uint32_t p = bench->GetBits()[size_t(y) * size_t(bench->GetWidth()) + size_t(x)];
            light += ((p >> 16) & 0xFF) > 0xD0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0x90;
        }
    EXPECT_GT(light, 1000);
}

// The weights' cords hang from the case's top bar (y 0 to 14) wherever a weight is dragged: pulled
// to its lowest, each weight's picture still reaches above the bar, and its block hangs below.
TEST_F(WorkshopWing, TheWeightsCordsReachTheCasesBarAtTheirLowest)
{
    ScreenHand hand(Screen());
    const int index = Enter("WORKSHOP_WEIGHTS");
    ASSERT_GE(index, 0);
    Orvo::QelFile* scene = Screen().Screens.at(size_t(index)).Scene;
    ASSERT_NE(scene, nullptr);
    const Orvo::SceneObject* cover = scene->FindObject("T14");
    ASSERT_NE(cover, nullptr);
    hand.Click(scene->offsetX + int(cover->x), scene->offsetY + int(cover->y));
    hand.Frames(120);
    for (const char* name : {"14", "23", "28", "31"}) {
        SCOPED_TRACE(name);
        const int o = scene->FindObjectIndex(name);
        ASSERT_GE(o, 0);
        const Orvo::SceneObject* weight = scene->objects[size_t(o)];
        // Grabbed by its block (160 to 240 px below its centre), pulled far down.
        const int x = scene->offsetX + int(weight->x), y = scene->offsetY + int(weight->y) + 200;
        hand.Drag(x, y, x, y + 500, 20);
        hand.Frames(5);
        EXPECT_GE(weight->y, 230) << "not pulled to its lowest";
        EXPECT_LE(weight->y - scene->GetObjectHeight(o) / 2.0f, 0.0f) << "its cord ends below the bar";
    }
}

// The brass frames on the weights' case show what the puzzle takes as hung: every block whose
// drawn outline stays within its frame's brass counts, and one that shows a pixel past the brass
// does not. Read from the board's and the weights' own pictures, tried through the puzzle.
TEST_F(WorkshopWing, TheWeightsFramesShowWhereABlockCountsAsHung)
{
    const int index = Enter("WORKSHOP_WEIGHTS");
    ASSERT_GE(index, 0);
    Orvo::QelFile* scene = Screen().Screens.at(size_t(index)).Scene;
    CEventListener* puzzle = Screen().Screens.at(size_t(index)).Puzzle;
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(puzzle, nullptr);
    std::unique_ptr<Orvo::ImageLib::Image> board(
        Orvo::ImageLib::ReadPNGImage("Data/Workshop_Weights/Workshop_Weights_bg.png"));
    std::unique_ptr<Orvo::ImageLib::Image> atlas(
        Orvo::ImageLib::ReadPNGImage("Data/Workshop_Weights/Workshop_Weights.png"));
    ASSERT_NE(board, nullptr);
    ASSERT_NE(atlas, nullptr);
    auto pixel = [](const Orvo::ImageLib::Image& image, int x, int y) {
        return image.GetBits()[size_t(y) * size_t(image.GetWidth()) + size_t(x)];
    };
    auto brass = [](uint32_t p) {
        return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0x90 && (p & 0xFF) < 0x70;
    };
    struct Weight {
        Orvo::SceneObject* object;
        float top, bottom; // the centre heights that set the block's outline flush with the brass
    };
    std::vector<Weight> weights;
    for (const char* name : {"14", "23", "28", "31"}) {
        SCOPED_TRACE(name);
        const int o = scene->FindObjectIndex(name);
        ASSERT_GE(o, 0);
        Orvo::SceneObject* object = scene->objects[size_t(o)];
        // The frame's brass down a column inside the frame, clear of its rounded corners.
        const int column = int(object->x) - 26;
        int first = -1, last = -1;
        for (int y = 0; y < int(board->mHeight); ++y)
            if (brass(pixel(*board, column, y))) {
                first = first < 0 ? y : first;
                last = y;
            }
        ASSERT_GE(first, 0) << "no frame";
        // The block's outline in the weight's picture, down a column clear of its cord.
        const int left = scene->GetRectLeft(object->frame), top = scene->GetRectTop(object->frame);
        const int h = scene->GetRectHeight(object->frame);
        int outlineTop = -1, outlineBottom = -1;
        for (int y = h - 1; y >= 0; --y) {
            const bool opaque = (pixel(*atlas, left + 12, top + y) >> 24) != 0;
            if (opaque && outlineBottom < 0)
                outlineBottom = y;
            if (opaque)
                outlineTop = y;
            else if (outlineBottom >= 0)
                break;
        }
        ASSERT_GE(outlineBottom, 0) << "no block";
        weights.push_back({object, float(first - (outlineTop - h / 2)), float(last - (outlineBottom - h / 2))});
    }
    PuzzleTest::RecordingHost host;
    PieceTest::HostGuard guard(&host);
    auto hung = [&](const std::vector<float>& heights) {
        for (size_t i = 0; i < weights.size(); ++i)
            weights[i].object->y = heights[i];
        host.log.clear();
        puzzle->MouseUp(0, 0, 1);
        return host.Count("action SOLVED") == 1;
    };
    for (const bool atTop : {true, false}) {
        SCOPED_TRACE(atTop ? "flush with the brass's top" : "flush with the brass's bottom");
        std::vector<float> flush;
        for (const Weight& w : weights)
            flush.push_back(atTop ? w.top : w.bottom);
        EXPECT_TRUE(hung(flush));
        for (size_t i = 0; i < weights.size(); ++i) {
            SCOPED_TRACE(scene->NameOf(weights[i].object));
            std::vector<float> past = flush;
            past[i] += atTop ? -1.0f : 1.0f;
            EXPECT_FALSE(hung(past)) << "shows past the brass yet counts";
        }
    }
}

// The scales at a player's pace, through the screen: each click on a weight lifts it and each
// click on a pan or socket sets it down, the next click coming 0.3 to 0.5 s after the last, also
// on a weight riding a pan that is still tipping. No click is lost. A pan takes a weight clicked
// anywhere on its bowl as drawn where the pan hangs then (the ends of its rim, its bottom).
TEST_F(WorkshopWing, TheScalesTakeEveryClickAtAPlayersPace)
{
    ScreenHand hand(Screen());
    const int index = Enter("WORKSHOP_SCALES");
    ASSERT_GE(index, 0);
    Orvo::QelFile* scene = Screen().Screens.at(size_t(index)).Scene;
    auto* scales = dynamic_cast<CScales*>(Screen().Screens.at(size_t(index)).Puzzle);
    ASSERT_NE(scales, nullptr);
    const Orvo::SceneObject* magnet = scene->FindObject("TARGET_MAGNET");
    ASSERT_NE(magnet, nullptr);
    hand.Click(scene->offsetX + int(magnet->x), scene->offsetY + int(magnet->y));
    hand.Frames(30);
    ASSERT_TRUE(scales->IsInPlay()) << "the magnet's click frees the scales";
    // Where a weight is drawn, and where a pan holds one: 60 px above the pan's middle.
    auto at = [&](const std::string& name, int dy) {
        const Orvo::SceneObject* o = scene->FindObject(name.c_str());
        EXPECT_NE(o, nullptr) << name;
        return o ? std::make_pair(scene->offsetX + int(o->x), scene->offsetY + int(o->y) + dy) : std::make_pair(0, 0);
    };
    struct Move {
        int weight;       // 0 for "S1"
        const char* to;   // a pan or a rack socket
        int pause;        // frames before the next click, a sixtieth of a second each
        int dx = 0, dy = 0; // where on a pan's bowl the click lands, from the seat of its weight
    };
    const Move moves[] = {{0, "LEFT", 18, -48, 22}, {1, "RIGHT", 30, 0, 44}, {0, "T1", 24}, {1, "T2", 18},
                          {2, "LEFT", 18, 48, 22},  {2, "T3", 30},           {3, "RIGHT", 18, -48, 22}};
    for (const Move& m : moves) {
        SCOPED_TRACE(::testing::Message() << "S" << m.weight + 1 << " to " << m.to);
        const auto [wx, wy] = at("S" + std::to_string(m.weight + 1), 0);
        hand.Click(wx, wy);
        EXPECT_EQ(scales->Carried(), m.weight) << "the lifting click was lost";
        hand.Frames(m.pause);
        const bool pan = std::string(m.to) == "LEFT" || std::string(m.to) == "RIGHT";
        hand.Move(at(m.to, pan ? -60 : 0).first + m.dx, at(m.to, pan ? -60 : 0).second + m.dy);
        hand.Frames(m.pause);
        // Where the pan hangs at the click (it may have moved while the weight was carried).
        const auto [tx, ty] = at(m.to, pan ? -60 : 0);
        hand.Click(tx + m.dx, ty + m.dy);
        EXPECT_EQ(scales->Carried(), -1) << "the setting-down click was lost";
        hand.Frames(m.pause);
        const auto [nx, ny] = at("S" + std::to_string(m.weight + 1), 0);
        const auto [sx, sy] = at(m.to, pan ? -60 : 0); // a pan may have tipped since
        EXPECT_LE(std::abs(nx - sx) + std::abs(ny - sy), 1) << "not set where clicked";
    }
}

// The old screen at a player's pace, through the screen: a click on the dish starts a bubble
// under the pointer at once, which grows where the pointer is; the next click, a third of a second
// later, drops it at a size that stays, in the open glass away from the viruses (a virus that
// meets a growing bubble bursts it, as the help says).
TEST_F(WorkshopWing, TheOldScreensBubbleGrowsUnderThePointerAndDropsAtAPlayersPace)
{
    ScreenHand hand(Screen());
    const int index = Enter("RADIO_SCREEN");
    ASSERT_GE(index, 0);
    Orvo::QelFile* scene = Screen().Screens.at(size_t(index)).Scene;
    auto* dish = dynamic_cast<CVirus*>(Screen().Screens.at(size_t(index)).Puzzle);
    ASSERT_NE(dish, nullptr);
    hand.Frames(1);
    // The open glass farthest from every virus.
    float bestX = 0, bestY = 0, best = -1;
    for (float y = 60; y <= 410; y += 10)
        for (float x = 65; x <= 570; x += 10) {
            float room = 1e9f;
            for (const CVirus::VirusBody& b : dish->Bodies())
                room = std::min(room, std::hypot(b.x - x, b.y - y));
            if (room > best) {
                best = room;
                bestX = x;
                bestY = y;
            }
        }
    // From the first click to the second, 0.4 s of growth (size 80) and of a virus's flight
    // (40 px) leave the bubble whole.
    ASSERT_GT(best, 80 / 2.0f + 20 + 40 + 10) << "no open glass in the dish";
    const int x = scene->offsetX + int(bestX), y = scene->offsetY + int(bestY);
    const size_t before = dish->Bodies().size();
    hand.Click(x, y);
    hand.Frames(6);
    ASSERT_EQ(dish->Bodies().size(), before + 1) << "the click started no bubble";
    const CVirus::VirusBody& bubble = dish->Bodies().back();
    EXPECT_EQ(bubble.kind, CVirus::kGrowing);
    EXPECT_NEAR(bubble.x, bestX, 1.0f) << "not under the pointer";
    EXPECT_NEAR(bubble.y, bestY, 1.0f) << "not under the pointer";
    EXPECT_GT(bubble.size, 12.0f) << "it does not grow";
    hand.Frames(14);
    hand.Click(x, y);
    ASSERT_EQ(dish->Bodies().size(), before + 1) << "the dropped bubble is gone";
    EXPECT_EQ(dish->Bodies().back().kind, CVirus::kReleased);
    EXPECT_GE(dish->Bodies().back().size, 25.0f);
}

// The virus dish is the one puzzle whose solver plays against motion: every difficulty's count
// of viruses, in the first layout and two later ones, is pinned down and the dish reports.
TEST(WorkshopWingVirus, TheSolverPinsTheVirusesOfEveryDifficulty)
{
    SceneTest::SceneSpec spec;
    for (const char* name : {"VIDEO_VIRUS_3", "VIDEO_BACILA", "SELECTION"})
        spec.Add(spec.AddName(name, {{0, 0, 48, 48}}), 0, 0);
    const PlaySolvers::Solver* solver = PlaySolvers::FindSolver("Virus");
    ASSERT_NE(solver, nullptr);
    // The layouts come from the shared generator: the same ones whatever ran before.
    Orvo::CrtSRand(1);
    for (int level : {0, 1, 2}) {
        for (int restarted : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << "difficulty " << level << ", layout " << restarted);
            PuzzleTest::PuzzleScene ps(spec);
            LevelHost host;
            host.difficulty = level;
            PieceTest::HostGuard guard(&host);
            auto dish = ps.Make<CVirus>("Virus");
            ASSERT_TRUE(dish);
            for (int k = 0; k < restarted; ++k)
                dish->Restart();
            ASSERT_EQ(dish->Bodies().size(), size_t(5 + level));
            PuzzleHand hand(*dish);
            EXPECT_TRUE((*solver)(*dish, *ps.scene, hand));
            EXPECT_EQ(host.Count("action SOLVED"), 1);
        }
    }
}

}  // namespace WorkshopWingTest
