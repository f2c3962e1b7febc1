// The garden and the attic as the data tools write them: every close-up makes its puzzle, the
// walkthrough's solver plays it through the in-game screen's pointer alone, the location's
// SOLVED sets the puzzle's flag, and the room's flag follows once all of a room's are set.
#include "app/Strings.h"
#include "game/puzzles/CBugPuzzle.h"
#include "game/puzzles/CCoinBox.h"
#include "game/puzzles/CEscape.h"
#include "game/puzzles/CFishOpen.h"
#include "game/puzzles/CMaze.h"
#include "game/puzzles/CPlates.h"
#include "game/puzzles/CSuitcasePuzzle.h"
#include "game/puzzles/CTelescope.h"
#include "game/puzzles/CTrash1Puzzle.h"
#include "game/puzzles/IsoBoard.h"
#include "game/puzzles/PathMask.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/ScreenPuzzleHost.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"
#include "game/shell/KeyValueStore.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageLib.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"
#include "playsolvers/Solver.h"
#include "support/TestSupport.h"
#include "WingData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace GardenWingTest {

namespace {

// Serves the scenes' pictures from the data folder, so that puzzles testing pixels see the art.
struct DiskApp : SceneTest::ImageApp {
    // The game's board: the HUD zone and the puzzles' panel lie along its bottom edge.
    DiskApp()
    {
        mWidth = 1280;
        mHeight = 800;
    }
    Orvo::Image* LoadImageFile(const std::string& path, bool) override
    {
        std::unique_ptr<Orvo::ImageLib::Image> png(Orvo::ImageLib::ReadPNGImage(path + ".png"));
        if (!png)
            return nullptr;
        auto* image = new Orvo::MemoryImage();
        image->Create(png->GetWidth(), png->GetHeight());
        std::copy(png->mBits, png->mBits + png->GetWidth() * png->GetHeight(), image->GetBits());
        image->NotifyBitsChanged();
        return image;
    }
};

// The pointer of the in-game screen, one update of a 60th of a second per frame.
struct ScreenHand : PlaySolvers::Hand {
    explicit ScreenHand(ScreenSelect& s) : screen(s) {}
    void Move(int x, int y) override { screen.MouseMove(x, y); }
    void Down(int x, int y, int button) override { screen.MouseDown(x, y, button); }
    void Up(int x, int y, int button) override { screen.MouseUp(x, y, button); }
    void Frames(int count) override
    {
        for (int i = 0; i < count; ++i) {
            screen.Update(100.0f / 60.0f);
            if (drawn)
                drawn->Draw(nullptr);
        }
    }
    ScreenSelect& screen;
    // A puzzle whose drawing pass moves its scene (the ladder's scrolling view) or reads its plan
    // (the maze), drawn without a context after every frame as the game draws it.
    CEventListener* drawn = nullptr;
};

// What the HUD's skip does at a close-up.
enum class SkipEnd {
    OutOfPlay,  // offered; the close-up is done and left
    NotOffered, // the puzzle offers none on entry (it is played through instead)
};

struct Row {
    const char* location;
    const char* puzzle;
    const char* flag;
    SkipEnd skip = SkipEnd::OutOfPlay;
};

// In the order the walkthrough plays them.
const Row kGarden[] = {
    {"GARDEN_SPIDER", "spider", "G_SPIDER", SkipEnd::NotOffered},
    {"GARDEN_BUG", "bug", "G_BUG"},
    {"GARDEN_NET", "Net", "G_NET"},
    {"GARDEN_COLORSPIDERS", "colorspiders", "G_COLORSPIDERS"},
    {"GARDEN_WELL", "StoneSwap", "G_STONESWAP"},
    {"GARDEN_FLOWERBED", "flowers", "G_FLOWERS"},
    {"GARDEN_FISH", "HooksPair", "G_HOOKSPAIR"},
    {"GARDEN_ROCKERY", "StonesPair", "G_STONESPAIR"},
    {"GARDEN_MONKEYS", "Monkeys", "G_MONKEYS"},
    {"GARDEN_FISHBOX", "Fishopen", "G_FISHOPEN", SkipEnd::NotOffered},
    {"GARDEN_GREENHOUSE", "beetle", "G_BEETLE"},
    {"GARDEN_SUNDIAL", "diskjigsaw1", "G_SUNDIAL"},
    {"GARDEN_MAZE", "maze", "G_MAZE"},
    {"GARDEN_PATCH", "Escape", "G_ESCAPE"},
};
const Row kAttic[] = {
    {"ATTIC_SUITCASE", "suitcase", "A_SUITCASE"},
    {"ATTIC_STRONGBOX", "picklock", "A_PICKLOCK"},
    {"ATTIC_CHAIN", "chain", "A_CHAIN"},
    {"ATTIC_MONEYBOX", "CoinBox", "A_COINBOX", SkipEnd::NotOffered},
    {"ATTIC_BARREL", "Trash", "A_BARREL", SkipEnd::NotOffered},
    {"ATTIC_LADDER", "VScroll", "A_LADDER", SkipEnd::NotOffered},
    {"ATTIC_DRESSER", "Plates", "A_PLATES", SkipEnd::NotOffered},
    {"ATTIC_HAYDOOR", "barndoor", "A_BARNDOOR"},
    {"ATTIC_WOODPILE", "Trash1", "A_WOODPILE", SkipEnd::NotOffered},
    {"ATTIC_TELESCOPE", "telescope", "A_TELESCOPE", SkipEnd::NotOffered},
};

class GardenWing : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        data = std::make_unique<OrvoTest::TempDir>();
        ready = WingData::RunTool("makesample", data->Path()) && WingData::RunTool("makegarden", data->Path());
    }
    static void TearDownTestSuite() { data.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(ready) << "the data tools ran";
        old = std::filesystem::current_path();
        std::filesystem::current_path(data->Path());
        scriptHost.SetPlayer(&player);
        SetScriptPuzzleMaker(&MakePuzzle);
        SetPuzzleHost(&puzzleHost);
        player.LoadAll();
    }
    void TearDown() override
    {
        SetPuzzleHost(nullptr);
        SetScriptPuzzleMaker(nullptr);
        if (!old.empty())
            std::filesystem::current_path(old);
    }

    // Stands in the close-up, its pictures loaded; null when it or its puzzle is missing.
    ScreenRecord* Stand(const Row& row)
    {
        ScreenSelect& screen = *player.mScreenSelect;
        WingData::SettleZoom(screen);
        const int index = screen.FindScreenIndex(row.location);
        EXPECT_GE(index, 0);
        if (index < 0)
            return nullptr;
        ScreenRecord& record = screen.Screens.at(size_t(index));
        EXPECT_NE(record.Puzzle, nullptr) << "the location's script made the puzzle";
        if (!record.Puzzle)
            return nullptr;
        EXPECT_EQ(Orvo::ToLower(record.Puzzle->mName), Orvo::ToLower(row.puzzle));
        screen.ActiveScreenID = index;
        // Hit tests look at the pictures' pixels, as in the game.
        record.Scene->app = &disk;
        record.Scene->imagesPending = true;
        record.Scene->LoadImages();
        // A scene without an atlas: each object's own picture, as drawing would load it.
        if (!record.Scene->atlasImage)
            for (Orvo::SceneObject* o : record.Scene->objects)
                o->Draw(nullptr, nullptr, record.Scene);
        return &record;
    }

    // Skips the close-up stood in through the HUD and lets the game run until its flag is set.
    void SkipUntilDone(const Row& row)
    {
        ScreenSelect& screen = *player.mScreenSelect;
        ASSERT_TRUE(WingData::SkipThroughHud(screen));
        ScreenHand hand(screen);
        for (int frame = 0; frame < 6000 && !player.HasFlag(row.flag); ++frame)
            hand.Frames(1);
        ASSERT_TRUE(player.HasFlag(row.flag));
    }

    // Stands in the close-up and solves its puzzle by hand.
    void Solve(const Row& row)
    {
        SCOPED_TRACE(row.location);
        ScreenSelect& screen = *player.mScreenSelect;
        ScreenRecord* standing = Stand(row);
        ASSERT_NE(standing, nullptr);
        ScreenRecord& record = *standing;
        const PlaySolvers::Solver* solver = PlaySolvers::FindSolver(row.puzzle);
        ASSERT_NE(solver, nullptr);
        EXPECT_FALSE(player.HasFlag(row.flag));
        ScreenHand hand(screen);
        const std::string name = Orvo::ToLower(row.puzzle);
        if (name == "maze" || name == "vscroll") {
            hand.drawn = record.Puzzle;
            hand.drawn->Draw(nullptr);
        }
        EXPECT_TRUE((*solver)(*record.Puzzle, *record.Scene, hand));
        hand.Frames(5);
        EXPECT_TRUE(player.HasFlag(row.flag)) << "the location's SOLVED ran";
        ExpectToldInTheRoom(hand);
    }

    // The ending is told in words once the close-up has zoomed out, over the room and not over
    // the shrinking board; the message is closed as a player does, by a click beside it, and the
    // room's own message, after its last close-up, follows it.
    void ExpectToldInTheRoom(ScreenHand& hand)
    {
        ScreenSelect& screen = hand.screen;
        // The script's delayed commands run before the screen's update, as the player's update
        // runs them; the half second of play that queue first waits for counts as past.
        auto frame = [&] {
            if (ProfileRecord* profile = player.Profile())
                profile->fGlobalTime = std::max(profile->fGlobalTime, 1.0f);
            player.UpdateDelayed(100.0f / 60.0f);
            hand.Frames(1);
        };
        for (int i = 0; i < 300 && !screen.MessageOpen; ++i)
            frame();
        ASSERT_TRUE(screen.MessageOpen) << "the ending is told";
        // The close-up's own words come first, also after a room's last close-up, whose done
        // message follows them (it once took their place at once).
        std::ifstream in("Data/Lang/Eng/lang.xml");
        std::stringstream lang;
        lang << in.rdbuf();
        for (const char* id : {"GARDEN_FINISHED", "GARDEN_FINISHED_ELSE", "ATTIC_FINISHED", "ATTIC_FINISHED_ELSE"}) {
            const std::string key = std::string("name=\"") + id + "\" val=\"";
            const size_t at = lang.str().find(key);
            ASSERT_NE(at, std::string::npos) << id;
            const size_t start = at + key.size();
            std::string text = lang.str().substr(start, lang.str().find('"', start) - start);
            for (const auto& [entity, c] : {std::pair{"&apos;", "'"}, {"&quot;", "\""}, {"&amp;", "&"}})
                for (size_t e; (e = text.find(entity)) != std::string::npos;)
                    text.replace(e, std::strlen(entity), c);
            EXPECT_NE(screen.MessageText, text) << id;
        }
        // Left open, they stand a while before anything takes their place.
        const std::string own = screen.MessageText;
        for (int i = 0; i < 150; ++i)
            frame();
        EXPECT_EQ(screen.MessageText, own) << "the close-up's words stand for two and a half seconds";
        const ScreenRecord* at = screen.ActiveScreen();
        // The zoom out runs on the close-up, which is left for the room only once it has ended.
        EXPECT_TRUE(at && !at->IsCloseUp()) << "the message opened over " << (at ? at->Name : "nothing");
        for (int i = 0; i < 300; ++i) {
            if (screen.MessageOpen)
                hand.Click(4, 4);
            frame();
        }
        EXPECT_FALSE(screen.MessageOpen);
    }

    static std::unique_ptr<OrvoTest::TempDir> data;
    static bool ready;
    std::filesystem::path old;
    DiskApp disk;
    ScreenSelectHost scriptHost;
    Player player{nullptr, nullptr, &scriptHost};
    ScreenPuzzleHost puzzleHost{[this] { return player.mScreenSelect; }};
};

std::unique_ptr<OrvoTest::TempDir> GardenWing::data;
bool GardenWing::ready = false;

TEST_F(GardenWing, EveryPuzzleIsSolvedByHandAndTheRoomsAreDoneAfterTheirLast)
{
    struct Room {
        const Row* begin;
        const Row* end;
        const char* flag;
        const char* location;
    } rooms[] = {{std::begin(kGarden), std::end(kGarden), "GARDEN_DONE", "GARDEN"},
                 {std::begin(kAttic), std::end(kAttic), "ATTIC_DONE", "ATTIC"}};
    ScreenSelect& screen = *player.mScreenSelect;
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.location);
        const int index = screen.FindScreenIndex(room.location);
        ASSERT_GE(index, 0);
        EXPECT_TRUE(screen.ProbeHint(unsigned(index))) << "the hint points at a plaque while puzzles are left";
        for (const Row* row = room.begin; row != room.end; ++row) {
            EXPECT_FALSE(player.HasFlag(room.flag)) << "not before " << row->location;
            Solve(*row);
        }
        EXPECT_TRUE(player.HasFlag(room.flag));
        EXPECT_FALSE(screen.ProbeHint(unsigned(index))) << "nothing is left to point at";
    }
}

// Every close-up solved by hand in turn takes the player back to its room, which offers it no
// more: no skip or restart is left on a done close-up.
TEST_F(GardenWing, EveryCloseUpSolvedByHandIsLeftAndNotOfferedAgain)
{
    std::vector<Row> rows(std::begin(kGarden), std::end(kGarden));
    rows.insert(rows.end(), std::begin(kAttic), std::end(kAttic));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.location);
        Solve(row);
        WingData::ExpectLeftAndClosed(*player.mScreenSelect, player, row.location);
    }
}

// Every close-up skipped in turn through the HUD's control with a full meter, as a player who
// solves none of them: each location's flag is set as by a solution, the player is taken back to
// the room, which offers the close-up no more, and the room is done after its last.
TEST_F(GardenWing, EveryCloseUpSkippedIsDoneAndTheRoomsAreDone)
{
    struct Room {
        const Row* begin;
        const Row* end;
        const char* flag;
    } rooms[] = {{std::begin(kGarden), std::end(kGarden), "GARDEN_DONE"},
                 {std::begin(kAttic), std::end(kAttic), "ATTIC_DONE"}};
    ScreenSelect& screen = *player.mScreenSelect;
    ScreenHand hand(screen);
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.flag);
        for (const Row* row = room.begin; row != room.end; ++row) {
            SCOPED_TRACE(row->location);
            ScreenRecord* record = Stand(*row);
            ASSERT_NE(record, nullptr);
            const std::string name = Orvo::ToLower(row->puzzle);
            hand.drawn = name == "maze" || name == "vscroll" ? record->Puzzle : nullptr;
            if (row->skip == SkipEnd::NotOffered) {
                EXPECT_FALSE(record->Puzzle->IsInPlay()) << "no skip offered";
                // Played through, so the room can still be finished.
                Solve(*row);
                continue;
            }
            ASSERT_TRUE(WingData::SkipThroughHud(screen)) << "the skip is offered";
            for (int frame = 0; frame < 6000 && !player.HasFlag(row->flag); frame += 10)
                hand.Frames(10);
            EXPECT_TRUE(player.HasFlag(row->flag));
            ExpectToldInTheRoom(hand);
            hand.Frames(600);
            EXPECT_TRUE(player.HasFlag(row->flag));
            WingData::ExpectLeftAndClosed(screen, player, row->location);
        }
        EXPECT_TRUE(player.HasFlag(room.flag));
    }
}

// The garden and the loft keep still in the 4:3 view, which then shows their middle, x 128 to
// 1152: everything there that a click answers (plaques, clues, the ways on) stands whole inside
// it, with the pointer anywhere. (Sliding with the pointer, the rooms cut their side columns
// until the pointer went there, and moved a note away from the pointer coming for it.)
TEST_F(GardenWing, TheRoomsKeepStillInTheNarrowViewAndOfferAllInItsMiddle)
{
    ScreenSelect& screen = *player.mScreenSelect;
    for (const char* room : {"GARDEN", "ATTIC"}) {
        SCOPED_TRACE(room);
        const int index = screen.FindScreenIndex(room);
        ASSERT_GE(index, 0);
        ScreenRecord& record = screen.Screens.at(size_t(index));
        Orvo::QelFile& scene = *record.Scene;
        EXPECT_FALSE(scene.depthShading) << "the room slides with the pointer";
        scene.app = &disk;
        scene.imagesPending = true;
        scene.LoadImages();
        if (!scene.atlasImage)
            for (Orvo::SceneObject* o : scene.objects)
                o->Draw(nullptr, nullptr, &scene);
        bool offered = false;
        for (const ScriptItem& item : record.Items) {
            const int i = scene.FindObjectIndex(item.name.c_str());
            if (i < 0 || item.FindAction("CLICK") < 0)
                continue;
            offered = true;
            const Orvo::SceneObject* o = scene.objects[size_t(i)];
            const int w = scene.GetObjectWidth(i);
            EXPECT_GT(w, 0) << item.name;
            EXPECT_GE(int(o->x) - w / 2, 128) << item.name;
            EXPECT_LE(int(o->x) + w / 2, 1152) << item.name;
        }
        EXPECT_TRUE(offered);
    }
}

// The sundial's stones are what a player takes hold of to turn a ring: a drag that starts on a
// stone turns the ring it lies on, as one that starts on the bare ring does.
TEST_F(GardenWing, ADragFromASundialStoneTurnsItsRing)
{
    ScreenRecord* record = Stand(kGarden[11]);
    ASSERT_NE(record, nullptr);
    ASSERT_STREQ(kGarden[11].location, "GARDEN_SUNDIAL");
    Orvo::QelFile& scene = *record->Scene;
    ScreenHand hand(*player.mScreenSelect);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const Orvo::SceneObject* ring = scene.FindObject(("RING_" + std::to_string(n)).c_str());
        const Orvo::SceneObject* stone = scene.FindObject((std::to_string(n) + "_STONE").c_str());
        ASSERT_TRUE(ring && stone);
        const float before = ring->angle;
        const float cx = float(scene.offsetX) + ring->x, cy = float(scene.offsetY) + ring->y;
        const float dx = float(scene.offsetX) + stone->x - cx, dy = float(scene.offsetY) + stone->y - cy;
        // A quarter turn about the dial's centre, in small steps at the stone's own distance.
        for (int step = 0; step <= 12; ++step) {
            const float a = float(step) * 3.14159265f / 24.0f;
            const int x = int(std::lround(cx + dx * std::cos(a) - dy * std::sin(a)));
            const int y = int(std::lround(cy + dx * std::sin(a) + dy * std::cos(a)));
            if (step == 0) {
                hand.Move(x, y);
                hand.Frames(1);
                hand.Down(x, y, 1);
            } else {
                hand.Move(x, y);
            }
            hand.Frames(1);
            if (step == 12)
                hand.Up(x, y, 1);
        }
        hand.Frames(120);
        EXPECT_NEAR(std::fabs(std::remainder(ring->angle - before, 360.0f)), 90.0f, 0.5f);
    }
}

// The case's dials turn at a player's pace: each click on a dial that is not stuck turns it one
// further, however soon it follows the last once the turn before has ended.
TEST_F(GardenWing, TheCaseTurnsADialForEveryClickAtAPlayersPace)
{
    ScreenRecord* record = Stand(kAttic[0]);
    ASSERT_NE(record, nullptr);
    auto* caseLock = dynamic_cast<CSuitcasePuzzle*>(record->Puzzle);
    ASSERT_NE(caseLock, nullptr);
    Orvo::QelFile& scene = *record->Scene;
    ScreenHand hand(*player.mScreenSelect);
    // Quarter-second clicks on dial 2, then double clicks as a quick player gives them.
    const int x = scene.offsetX + 213, y = scene.offsetY + 274;
    const int start = caseLock->shown[1];
    for (int click = 1; click <= 6; ++click) {
        SCOPED_TRACE(click);
        hand.Move(x, y);
        hand.Down(x, y, click % 2 == 0 ? 2 : 1);
        hand.Frames(1);
        hand.Up(x, y, 1);
        hand.Frames(14);
        EXPECT_EQ(caseLock->shown[1], (start + click) % 8);
    }
}

// A woodpile log dragged beyond the board's edge in any direction stays on the board, where the
// player sees it and can take it again: off the board it is drawn nowhere.
TEST_F(GardenWing, AWoodpileLogStaysOnItsBoard)
{
    const Row& woodpile = kAttic[8];
    ASSERT_STREQ(woodpile.location, "ATTIC_WOODPILE");
    const struct {
        int dx, dy;
    } pulls[] = {{900, 0}, {-900, 0}, {0, 700}, {0, -700}, {700, 700}};
    for (const auto& pull : pulls) {
        SCOPED_TRACE(pull.dx * 10000 + pull.dy);
        SetUp();
        ScreenRecord* record = Stand(woodpile);
        ASSERT_NE(record, nullptr);
        Orvo::QelFile& scene = *record->Scene;
        Orvo::SceneObject* log = scene.FindObject("LOG_B");
        ASSERT_NE(log, nullptr);
        ScreenHand hand(*player.mScreenSelect);
        int x = scene.offsetX + int(log->x) + 60, y = scene.offsetY + int(log->y);
        hand.Move(x, y);
        hand.Frames(1);
        hand.Down(x, y, 1);
        hand.Frames(1);
        // Whichever loose log lies on top there.
        log = dynamic_cast<CTrash1Puzzle*>(record->Puzzle)->carried;
        ASSERT_NE(log, nullptr) << "a log is taken";
        for (int step = 1; step <= 50; ++step) {
            hand.Move(x + pull.dx * step / 50, y + pull.dy * step / 50);
            hand.Frames(1);
        }
        hand.Up(x + pull.dx, y + pull.dy, 1);
        hand.Frames(1);
        EXPECT_GE(log->x, 0.0f);
        EXPECT_LE(log->x, 640.0f);
        EXPECT_GE(log->y, 0.0f);
        EXPECT_LE(log->y, 480.0f);
        TearDown();
    }
}


// A player drags a groove's piece home in one go, following the groove round its bends at an
// ordinary pace: 150 px a second with the pointer reported every 40 ms, so some 6 px apart.
// The fish box's catch and each money box coin keep up with the hand all the way. (The piece
// goes right or down at most 3 px a report: a groove that ran that way left it behind at the
// next bend, and only a drag three times slower, or one stroke per stretch, worked.)
TEST_F(GardenWing, AGroovesPieceFollowsOneDragAtAPlayersPace)
{
    const struct {
        const Row& row;
        std::vector<const char*> pieces;
        float pinX, pinY; // the pin, where the piece is held, from the piece's centre
        int endX, endY, endReach;
    } cases[] = {
        {kGarden[9], {"knob"}, CFishOpen::kPinX, CFishOpen::kPinY, int(CFishOpen::kEndX), int(CFishOpen::kEndY), 10},
        {kAttic[3], {"COIN1", "COIN2", "COIN3"}, 0, 0, int(CCoinBox::kSlotX), int(CCoinBox::kSlotY), 20},
    };
    constexpr int kMargin = 7, kStep = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.location);
        SetUp();
        ScreenRecord* record = Stand(c.row);
        ASSERT_NE(record, nullptr);
        Orvo::QelFile& scene = *record->Scene;
        Orvo::SceneObject* mask = scene.FindObject("path");
        ASSERT_NE(mask, nullptr);
        ScreenHand hand(*player.mScreenSelect);
        for (const char* name : c.pieces) {
            SCOPED_TRACE(name);
            Orvo::SceneObject* piece = scene.FindObject(name);
            ASSERT_NE(piece, nullptr);
            const int x0 = int(piece->x - c.pinX), y0 = int(piece->y - c.pinY);
            const auto way = PlaySolvers::PlanThroughMask(scene, mask, x0, y0, c.endX, c.endY, kMargin);
            ASSERT_FALSE(way.empty()) << "the groove leads to the end";
            hand.Move(scene.offsetX + x0, scene.offsetY + y0);
            hand.Frames(1);
            hand.Down(scene.offsetX + x0, scene.offsetY + y0, 1);
            hand.Frames(1);
            // A report every 40 ms is one every 2.4 frames of a 60th of a second.
            for (size_t k = kStep, report = 0; k < way.size() + kStep; k += kStep, ++report) {
                const auto& [x, y] = way[std::min(k, way.size() - 1)];
                hand.Move(scene.offsetX + x, scene.offsetY + y);
                hand.Frames(report % 5 == 1 || report % 5 == 3 ? 3 : 2);
            }
            const auto& [tx, ty] = way.back();
            hand.Up(scene.offsetX + tx, scene.offsetY + ty, 1);
            hand.Frames(1);
            const float px = piece->x - c.pinX, py = piece->y - c.pinY;
            EXPECT_LT(std::hypot(px - float(c.endX), py - float(c.endY)), float(c.endReach))
                << "the drag from (" << x0 << ", " << y0 << ") left the piece at (" << px << ", " << py << ")";
        }
        hand.Frames(5);
        EXPECT_TRUE(player.HasFlag(c.row.flag)) << "the location's SOLVED ran";
        TearDown();
    }
}

// The vole can be caught from the patch's start: the beds clicked one by one at their middles,
// as a player sees them, leave it no way out after fourteen cloches, and the close-up's SOLVED
// runs. (The vole keeps to its straight runs, so a player who blocks its rows well ahead, near
// the edge, and closes in wins; blocking only the bed in front of it never does.)
TEST_F(GardenWing, TheVoleIsCaughtFromTheStartByBedsClickedWhereTheyShow)
{
    const Row& patch = kGarden[13];
    ASSERT_STREQ(patch.location, "GARDEN_PATCH");
    ScreenRecord* record = Stand(patch);
    ASSERT_NE(record, nullptr);
    auto* escape = dynamic_cast<CEscape*>(record->Puzzle);
    ASSERT_NE(escape, nullptr);
    Orvo::QelFile& scene = *record->Scene;
    ScreenHand hand(*player.mScreenSelect);
    const int line[][2] = {{6, 9}, {5, 0}, {11, 9}, {12, 8}, {0, 9}, {9, 9}, {12, 6},
                           {11, 0}, {12, 7}, {9, 8}, {10, 9}, {11, 6}, {10, 7}, {11, 8}};
    for (const auto& bed : line) {
        SCOPED_TRACE(::testing::Message() << "bed " << bed[0] << "," << bed[1]);
        EXPECT_FALSE(player.HasFlag(patch.flag));
        // A bed is drawn 5 px left of and 15 px above its cell's centre.
        const int x = scene.offsetX + 65 + 42 * bed[0] - 5;
        const int y = scene.offsetY + 40 * bed[1] + (bed[0] % 2 ? 55 : 75) - 15;
        hand.Click(x, y);
        hand.Frames(60);
        EXPECT_TRUE(escape->IsBlocked(bed[0], bed[1]));
    }
    EXPECT_TRUE(player.HasFlag(patch.flag)) << "caught, and the location's SOLVED ran";
}

// The patch starts empty, as every new game of it does; a player who knows the rule the help
// gives (one step after each cloche, along the clearest straight run) and thinks two cloches
// ahead wins from there: before each cloche, they weigh every free bed by the clearest run the
// vole would have left after its answer and their own best next cloche, and take the bed that
// leaves the vole the costliest way out. No plan is learnt by heart; every bed is clicked where
// it shows and the vole answers through the real close-up.
TEST_F(GardenWing, APlayerWhoThinksTwoClochesAheadCatchesTheVoleFromTheStart)
{
    const Row& patch = kGarden[13];
    ASSERT_STREQ(patch.location, "GARDEN_PATCH");
    ScreenRecord* record = Stand(patch);
    ASSERT_NE(record, nullptr);
    auto* escape = dynamic_cast<CEscape*>(record->Puzzle);
    ASSERT_NE(escape, nullptr);
    Orvo::QelFile& scene = *record->Scene;
    ScreenHand hand(*player.mScreenSelect);
    for (int c = 0; c < CEscape::kColumns; ++c)
        for (int r = 0; r < CEscape::kRows; ++r)
            ASSERT_FALSE(escape->IsBlocked(c, r)) << "the patch starts with every bed free";
    constexpr int kCaught = 1 << 20, kEscaped = -(1 << 20);
    bool* blocked = escape->blocked;
    auto cell = [](int c, int r) { return r * CEscape::kStride + c; };
    // The cost of the vole's clearest run from (c, r), as the rule weighs it.
    auto clearest = [&](int c, int r) {
        int best = kCaught;
        for (int d = 0; d < 6; ++d) {
            const int cost = escape->PathCost(c, r, d);
            if (cost >= 0 && cost < 1000)
                best = std::min(best, cost);
        }
        return best;
    };
    // Where the vole answers a cloche: false when it is caught, else its next cell (maybe off the board).
    auto answer = [&](int c, int r, int& nc, int& nr) {
        const int d = escape->BestDirection(c, r);
        if (d < 0)
            return false;
        CEscape::Neighbour(c, r, d, nc, nr);
        return true;
    };
    // The value of a cloche on (bc, br) with the vole on (c, r), looking `depth` cloches ahead.
    // The weighing sets beds on the puzzle's own table and takes each back at once.
    std::function<int(int, int, int, int, int)> weigh = [&](int c, int r, int bc, int br, int depth) {
        blocked[cell(bc, br)] = true;
        int value, nc, nr;
        if (!answer(c, r, nc, nr))
            value = kCaught;
        else if (!CEscape::OnBoard(nc, nr))
            value = kEscaped;
        else if (depth == 1)
            value = clearest(nc, nr);
        else {
            value = kEscaped;
            for (int r2 = 0; r2 < CEscape::kRows; ++r2)
                for (int c2 = 0; c2 < CEscape::kColumns; ++c2)
                    if (!blocked[cell(c2, r2)] && !(c2 == nc && r2 == nr))
                        value = std::max(value, weigh(nc, nr, c2, r2, depth - 1));
        }
        blocked[cell(bc, br)] = false;
        return value;
    };
    int cloches = 0;
    for (; cloches < 40 && !player.HasFlag(patch.flag); ++cloches) {
        const int c = escape->mouseColumn, r = escape->mouseRow;
        ASSERT_TRUE(CEscape::OnBoard(c, r)) << "the vole got away after " << cloches << " cloches";
        int pick[2] = {-1, -1}, best = kEscaped - 1;
        for (int br = 0; br < CEscape::kRows; ++br)
            for (int bc = 0; bc < CEscape::kColumns; ++bc)
                if (!escape->IsBlocked(bc, br) && !(bc == c && br == r)) {
                    const int value = weigh(c, r, bc, br, 2);
                    if (value > best) {
                        best = value;
                        pick[0] = bc;
                        pick[1] = br;
                    }
                }
        ASSERT_GE(pick[0], 0);
        SCOPED_TRACE(::testing::Message() << "cloche " << cloches + 1 << " on " << pick[0] << "," << pick[1]);
        // A bed is drawn round the vole's standing point, 5 px left of and 15 above its cell's centre.
        hand.Click(scene.offsetX + CEscape::CellX(pick[0]) - 5, scene.offsetY + CEscape::CellY(pick[0], pick[1]) - 15);
        ASSERT_TRUE(escape->IsBlocked(pick[0], pick[1]));
        hand.Frames(60);
    }
    EXPECT_TRUE(player.HasFlag(patch.flag)) << "caught after " << cloches << " cloches, and the location's SOLVED ran";
}

// Whether a plate shows at the scene point in the close-up as drawn: its scene, then its puzzle.
bool PlateDrawnAt(ScreenRecord& record, int x, int y)
{
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    record.Scene->Draw(&g, 0);
    record.Puzzle->Draw(&g);
    const uint32_t p = target.GetBits()[size_t(y + record.Scene->offsetY) * 1280 + size_t(x + record.Scene->offsetX)];
    const int r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
    return (gr > r + 40 && gr > b + 20) || (r > gr + 60 && r > b + 60) || (b > r + 60 && b > gr + 20);
}

// The dresser's plates are lifted and set down by clicks on the pegs: a click on the bare peg
// above a stack lifts its top plate, and one on another peg sets it there. Only the top plate
// itself took clicks before, and a player who clicked a peg as the help says saw nothing happen.
TEST_F(GardenWing, AClickOnADresserPegLiftsItsTopPlateAndAnotherSetsItDown)
{
    const Row& dresser = kAttic[6];
    ASSERT_STREQ(dresser.location, "ATTIC_DRESSER");
    ScreenRecord* record = Stand(dresser);
    ASSERT_NE(record, nullptr);
    auto* plates = dynamic_cast<CPlates*>(record->Puzzle);
    ASSERT_NE(plates, nullptr);
    Orvo::QelFile& scene = *record->Scene;
    player.SF.push_back("CURTAIN_OPEN");
    ScreenHand hand(*player.mScreenSelect);
    hand.Frames(200);
    // Halfway up the bare peg between its top plate and the peg's end, 90 px above its foot.
    auto pegPoint = [&](int k, int& x, int& y) {
        const PlatePeg& peg = plates->Peg(k);
        const int top = peg.plates.empty() ? 0 : int(peg.plates.size()) - 1;
        x = scene.offsetX + peg.x;
        y = scene.offsetY + ((peg.y - 15 * top - 12) + (peg.y - 90)) / 2;
    };
    const int moves[][2] = {{0, 1}, {4, 3}, {5, 2}, {1, 4}};
    for (const auto& move : moves) {
        SCOPED_TRACE(::testing::Message() << "peg " << move[0] << " to " << move[1]);
        const size_t from = plates->Peg(move[0]).plates.size(), to = plates->Peg(move[1]).plates.size();
        ASSERT_GT(from, 0u);
        int x, y;
        pegPoint(move[0], x, y);
        const PlatePeg& peg = plates->Peg(move[0]);
        const int topX = peg.x + 40, topY = peg.y - 15 * (int(from) - 1);
        EXPECT_TRUE(PlateDrawnAt(*record, topX, topY)) << "the top plate before";
        hand.Click(x, y);
        hand.Frames(2);
        EXPECT_EQ(plates->SelectedPeg(), move[0]) << "its top plate is lifted";
        // Off its peg, as the player sees it, carried away with the pointer; the plate picture
        // the puzzle tests clicks with must not be drawn there by the scene.
        hand.Move(x + 150, y + 60);
        hand.Frames(2);
        EXPECT_FALSE(PlateDrawnAt(*record, topX, topY)) << "the lifted plate still shows on its peg";
        pegPoint(move[1], x, y);
        hand.Click(x, y);
        hand.Frames(60);
        EXPECT_EQ(plates->Peg(move[0]).plates.size(), from - 1);
        EXPECT_EQ(plates->Peg(move[1]).plates.size(), to + 1);
        EXPECT_EQ(plates->SelectedPeg(), -1);
    }
}

// The maze's gravel paths show on its ground where the puzzle takes a click for each path cell
// (35 px above the cell's place), the exit gold, and no gravel where the hedges stand; a click on
// the gravel beside the hedgehog walks it there.
// The maze's reset button is the puzzle's to draw, where the panel puts it: the scene itself
// draws none of its three looks, which stood blank and stacked over the ground at their own place
// until the puzzle first moved them.
TEST_F(GardenWing, TheMazesResetButtonIsDrawnByThePuzzleAlone)
{
    const Row& mazeRow = kGarden[12];
    ASSERT_STREQ(mazeRow.location, "GARDEN_MAZE");
    ScreenRecord* record = Stand(mazeRow);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(dynamic_cast<CMaze*>(record->Puzzle), nullptr);
    for (const char* look : {"OK", "OK_HIGHLIGHT", "OK_PRESSED"}) {
        SCOPED_TRACE(look);
        const Orvo::SceneObject* o = record->Scene->FindObject(look);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->invisible) << "left out of the scene's own drawing";
        EXPECT_GT(o->alpha, 0) << "still drawn by the puzzle";
    }
}

TEST_F(GardenWing, TheMazesGravelLiesWhereAClickLeadsTheHedgehog)
{
    const Row& mazeRow = kGarden[12];
    ASSERT_STREQ(mazeRow.location, "GARDEN_MAZE");
    ScreenRecord* record = Stand(mazeRow);
    ASSERT_NE(record, nullptr);
    auto* maze = dynamic_cast<CMaze*>(record->Puzzle);
    ASSERT_NE(maze, nullptr);
    maze->Draw(nullptr);
    ASSERT_GT(maze->width * maze->height, 375);
    std::unique_ptr<Orvo::ImageLib::Image> png(Orvo::ImageLib::ReadPNGImage("Data/Garden_Maze/Garden_Maze_bg.png"));
    ASSERT_NE(png, nullptr);
    auto spot = [&](int cell, int& x, int& y) {
        const int c = cell % maze->width, r = cell / maze->width;
        x = 504 + (c * 45) / 2 - (r * 45) / 2;
        y = 60 + (c * 35) / 2 + (r * 35) / 2 - 35;
    };
    int paths = 0;
    for (int i = 0; i < maze->width * maze->height; ++i) {
        int x, y;
        spot(i, x, y);
        ASSERT_TRUE(x >= 0 && y >= 0 && x < png->GetWidth() && y < int(png->mHeight)) << i;
        const uint32_t p = png->GetBits()[size_t(y) * size_t(png->GetWidth()) + size_t(x)];
        const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
        const bool gravel = red > 0xB0 && green > 0xA0 && blue > 0x70;
        const bool gold = red > 0xE0 && green > 0xB0 && blue < 0x70;
        SCOPED_TRACE(i);
        if (i == 14) {
            EXPECT_TRUE(gold) << "the exit";
        } else {
            EXPECT_EQ(gravel, !maze->cells[size_t(i)].bush);
            paths += gravel;
        }
    }
    EXPECT_GT(paths, 100);
    ASSERT_EQ(maze->walkerCell, 375);
    int x, y;
    // The start stands well inside the 4:3 view, which shows the scene from x 128 (it stood at
    // that view's very edge, half hidden), and above the raised help panel.
    spot(375, x, y);
    EXPECT_GE(x - 128, 100);
    EXPECT_LE(x - 128, 1024 - 100);
    EXPECT_LT(y + 35, 600);
    // From the start, the one open cell next to it.
    const int w = maze->width;
    std::vector<int> open;
    for (int next : {375 - 1, 375 + 1, 375 - w, 375 + w})
        if (next >= 0 && next < int(maze->cells.size()) && std::abs(next % w - 375 % w) + std::abs(next / w - 375 / w) == 1 &&
            !maze->cells[size_t(next)].bush)
            open.push_back(next);
    ASSERT_EQ(open.size(), 1u) << "one way leads from the start";
    ScreenHand hand(*player.mScreenSelect);
    hand.drawn = maze;
    spot(open[0], x, y);
    hand.Click(record->Scene->offsetX + x, record->Scene->offsetY + y);
    hand.Frames(60);
    EXPECT_EQ(maze->walkerCell, open[0]);
}

// The hedges the maze draws round the hedgehog (only there, in a window that moves with it) are
// the very hedges its ground shows, and leave the gravel of each open square beside it in sight.
// Leafier bushes than the ground's showed as a square patch following the hedgehog, and hid the
// square next to it, so that a player clicked the gravel beyond, which takes no step.
TEST_F(GardenWing, TheMazesHedgesRoundTheHedgehogAreTheGroundsAndLeaveItsNextSquaresInSight)
{
    const Row& mazeRow = kGarden[12];
    ASSERT_STREQ(mazeRow.location, "GARDEN_MAZE");
    ScreenRecord* record = Stand(mazeRow);
    ASSERT_NE(record, nullptr);
    auto* maze = dynamic_cast<CMaze*>(record->Puzzle);
    ASSERT_NE(maze, nullptr);
    Orvo::QelFile& scene = *record->Scene;
    maze->Draw(nullptr);
    const int w = maze->width, h = maze->height;
    ASSERT_GT(w * h, 375);
    const Orvo::SceneObject* pose = scene.FindObject("WALK2_2");
    ASSERT_NE(pose, nullptr);
    const int poseW = scene.GetRectWidth(pose->frame), poseH = scene.GetRectHeight(pose->frame);
    // A cell's place on the screen, as the puzzle works it out.
    auto place = [](int c, int r, int& x, int& y) {
        x = 504 + (c * 45) / 2 - (r * 45) / 2;
        y = 60 + (c * 35) / 2 + (r * 35) / 2;
    };
    auto picture = [&](bool withMaze) {
        auto image = std::make_unique<Orvo::MemoryImage>();
        image->Create(1280, 800);
        Orvo::Graphics g(image.get());
        if (withMaze)
            maze->Draw(&g);
        else
            scene.Draw(&g, 0);
        return image;
    };
    const std::unique_ptr<Orvo::MemoryImage> ground = picture(false);
    // The start, and path squares all over the maze (those its drawing reaches).
    std::vector<int> stands{375};
    for (int i = 0; i < w * h; i += 17)
        if (!maze->cells[size_t(i)].bush && i % w + i / w < 2 * h)
            stands.push_back(i);
    ASSERT_GT(stands.size(), 8u);
    for (int cell : stands) {
        SCOPED_TRACE(cell);
        maze->PlaceWalker(cell);
        const std::unique_ptr<Orvo::MemoryImage> drawn = picture(true);
        int wx, wy;
        place(cell % w, cell / w, wx, wy);
        wx += scene.offsetX;
        wy += scene.offsetY;
        // The window the puzzle draws hedges in, but for the hedgehog itself.
        int differ = 0;
        for (int y = std::max(0, wy - 100); y < wy; ++y)
            for (int x = std::max(0, wx - 40); x < std::min(1280, wx + 40); ++x) {
                if (std::abs(x - wx) <= poseW / 2 && std::abs(y - (wy - poseH / 2 - 10)) <= poseH / 2)
                    continue;
                const size_t at = size_t(y) * 1280 + size_t(x);
                // The same colour, but for the last bit the blending of a picture may round away.
                const uint32_t a = drawn->GetBits()[at], b = ground->GetBits()[at];
                for (int shift : {0, 8, 16})
                    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) {
                        ++differ;
                        break;
                    }
            }
        EXPECT_EQ(differ, 0) << "pixels round the hedgehog unlike the ground's hedges";
        // Each open square beside it shows its gravel where a click takes it.
        for (int d = 0; d < 4; ++d) {
            const int next = IsoBoard::Neighbour(cell, d, w, h);
            if (next < 0 || maze->cells[size_t(next)].bush)
                continue;
            int x, y;
            place(next % w, next / w, x, y);
            const uint32_t p = drawn->GetBits()[size_t(y - 35 + scene.offsetY) * 1280 + size_t(x + scene.offsetX)];
            const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
            EXPECT_TRUE((red > 0xB0 && green > 0xA0 && blue > 0x70) || (red > 0xE0 && green > 0xB0))
                << "the square " << next << " beside it is hidden";
        }
    }
}

// A skip leaves the greenhouse strips where they lie (the puzzle's rule), under words that say
// the painting lies whole: the skipped table shows the finished painting instead.
TEST_F(GardenWing, ASkippedGreenhouseShowsThePaintingWhole)
{
    const Row& greenhouse = kGarden[10];
    ASSERT_STREQ(greenhouse.location, "GARDEN_GREENHOUSE");
    ScreenRecord* record = Stand(greenhouse);
    ASSERT_NE(record, nullptr);
    const Orvo::SceneObject* painting = record->Scene->FindObject("FINAL");
    ASSERT_NE(painting, nullptr);
    EXPECT_TRUE(painting->hidden) << "while the strips are played";
    ASSERT_NO_FATAL_FAILURE(SkipUntilDone(greenhouse));
    EXPECT_FALSE(painting->hidden) << "the skipped table zooms out with the painting whole";
    for (int k = 1; k <= 10; ++k) {
        const Orvo::SceneObject* strip = record->Scene->FindObject(("SHARD_" + std::to_string(k)).c_str());
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(strip->hidden) << "SHARD_" << k << " lies over it no more";
    }
}

// A skip leaves the strongbox's pins where they stood (its puzzle's rule), so the close-up would
// zoom out on a shut box: the skip shows the box with every pin at its notch, which stays hidden
// while the pins are played.
TEST_F(GardenWing, ASkippedStrongboxZoomsOutWithItsPinsSet)
{
    const Row& strongbox = kAttic[1];
    ASSERT_STREQ(strongbox.location, "ATTIC_STRONGBOX");
    ScreenRecord* record = Stand(strongbox);
    ASSERT_NE(record, nullptr);
    const Orvo::SceneObject* set = record->Scene->FindObject("PINS_SET");
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->hidden) << "shown over the pins while they are played";
    const Orvo::SceneObject* plate = record->Scene->FindObject("DONE_PLATE");
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(plate->hidden) << "the done plate";
    ASSERT_NO_FATAL_FAILURE(SkipUntilDone(strongbox));
    EXPECT_FALSE(set->hidden) << "the skipped box zooms out shut";
}

// A leg as the beetle and the spider draw it: from its joint (the object's place) out to one side
// with a bend at its middle, turned by the object's angle; `thickness` is the stroke's width.
struct LegLine {
    double x[3], y[3]; // joint, bend, end, in the scene
};

LegLine LegAsDrawn(const Orvo::QelFile& scene, int index, int side, int thickness)
{
    const Orvo::SceneObject& o = *scene.objects[size_t(index)];
    const double w = scene.GetObjectWidth(index), h = scene.GetObjectHeight(index);
    const double reach = w / 2 - thickness / 2.0 - 1, a = o.angle * M_PI / 180;
    const double lx[3] = {0, side * reach * 0.5, side * reach}, ly[3] = {0, -h * 0.2, h * 0.1};
    LegLine line;
    for (int k = 0; k < 3; ++k) {
        line.x[k] = o.x + lx[k] * std::cos(a) + ly[k] * std::sin(a);
        line.y[k] = o.y - lx[k] * std::sin(a) + ly[k] * std::cos(a);
    }
    return line;
}

double DistanceToLeg(const LegLine& l, double px, double py)
{
    double best = 1e9;
    for (int k = 0; k < 2; ++k) {
        const double dx = l.x[k + 1] - l.x[k], dy = l.y[k + 1] - l.y[k];
        const double u = std::clamp(((px - l.x[k]) * dx + (py - l.y[k]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(px - l.x[k] - u * dx, py - l.y[k] - u * dy));
    }
    return best;
}

// A beetle's leg part answers a click anywhere on it or close beside it, as the hand the pointer
// becomes there says: along its whole length, a few pixels off its line, and by the knee, where
// the outer part swings and lies over the inner part's end. (The parts answered only on their
// thin lines, and a click on a knee turned the thigh.) Each part is drawn from its joint out,
// with a bend at its middle; points that another part lies as near to are left out.
TEST_F(GardenWing, ABeetleLegPartTurnsFromAClickOnItOrCloseBeside)
{
    const Row& beetle = kGarden[1];
    ASSERT_STREQ(beetle.location, "GARDEN_BUG");
    ScreenRecord* record = Stand(beetle);
    ASSERT_NE(record, nullptr);
    auto* bug = dynamic_cast<CBugPuzzle*>(record->Puzzle);
    ASSERT_NE(bug, nullptr);
    Orvo::QelFile& scene = *record->Scene;
    ScreenHand hand(*player.mScreenSelect);
    hand.Frames(120);
    auto lineOf = [&scene](int leg) {
        const bool shin = leg < 6;
        const std::string name = std::string("Leg_") + (shin ? "1_" : "2_") + std::to_string(leg % 6 + 1);
        const int index = scene.FindObjectIndex(name.c_str());
        const Orvo::SceneObject& o = *scene.objects[size_t(index)];
        return LegAsDrawn(scene, index, o.homeX < 275 ? -1 : 1, shin ? 11 : 14);
    };
    const auto distance = DistanceToLeg;
    int tried = 0;
    for (int i = 0; i < CBugPuzzle::kLegs; ++i) {
        const CBugPuzzle::Leg& leg = bug->LegAt(i);
        SCOPED_TRACE(leg.name);
        const bool shin = leg.parent >= 0;
        std::vector<LegLine> others;
        for (int j = 0; j < CBugPuzzle::kLegs; ++j)
            if (j != i)
                others.push_back(lineOf(j));
        const LegLine line = lineOf(i);
        int clickX = -1, clickY = -1;
        // By the knee only on a shin: a thigh's far end lies under its shin.
        std::vector<double> along{0.3, 0.55, 0.8};
        if (shin)
            along.insert(along.begin(), 0.04);
        for (const double t : along) {
            const int k = t <= 0.5 ? 0 : 1;
            const double f = t <= 0.5 ? t * 2 : (t - 0.5) * 2;
            const double dx = line.x[k + 1] - line.x[k], dy = line.y[k + 1] - line.y[k], len = std::hypot(dx, dy);
            for (const double off : {-5.0, 0.0, 5.0}) {
                const double px = line.x[k] + dx * f - dy / len * off, py = line.y[k] + dy * f + dx / len * off;
                bool near = std::hypot(px - 275, (py - 285) * 51 / 87) < 60; // under the body
                for (const LegLine& other : others)
                    near = near || distance(other, px, py) < std::fabs(off) + 9;
                if (near)
                    continue;
                ++tried;
                const int x = scene.offsetX + int(std::lround(px)), y = scene.offsetY + int(std::lround(py));
                const int hit = scene.HitTest(x, y, 0, 32);
                EXPECT_STREQ(hit >= 0 ? scene.GetObjectName(hit) : "nothing", leg.name.c_str())
                    << "at " << t << " of its length, " << off << " px off its line: (" << x << ", " << y << ")";
                if (t == 0.55 && off == 5.0)
                    clickX = x, clickY = y;
            }
        }
        if (clickX < 0)
            continue;
        // Through the screen, as a player clicks beside the line: the part steps on.
        const int before = leg.setting;
        hand.Move(clickX, clickY);
        hand.Frames(1);
        hand.Down(clickX, clickY, 1);
        hand.Frames(1);
        hand.Up(clickX, clickY, 1);
        hand.Frames(120);
        EXPECT_NE(leg.setting, before) << "a click at (" << clickX << ", " << clickY << ")";
    }
    EXPECT_GT(tried, 60) << "most points lie clear of the other parts";
}

// The fish box's message says its lid springs open: the player sees it open before the close-up
// leaves (it closed at once, and the lid was never seen open), and it stays open.
TEST_F(GardenWing, TheFishBoxIsSeenOpenBeforeItsCloseUpLeaves)
{
    const Row& box = kGarden[9];
    ASSERT_STREQ(box.location, "GARDEN_FISHBOX");
    ScreenSelect& screen = *player.mScreenSelect;
    ScreenRecord* record = Stand(box);
    ASSERT_NE(record, nullptr);
    Orvo::SceneObject* lid = record->Scene->FindObject("LID_OPEN");
    ASSERT_NE(lid, nullptr) << "the close-up has a picture of the open box";
    lid->hidden = true; // as the close-up's entry leaves it while the box is shut
    ScreenHand hand(screen);
    ASSERT_TRUE((*PlaySolvers::FindSolver(box.puzzle))(*record->Puzzle, *record->Scene, hand));
    EXPECT_TRUE(player.HasFlag(box.flag));
    for (int i = 0; i < 60; ++i) {
        if (ProfileRecord* profile = player.Profile())
            profile->fGlobalTime = std::max(profile->fGlobalTime, 1.0f);
        player.UpdateDelayed(100.0f / 60.0f);
        hand.Frames(1);
    }
    // A second after the knob arrived.
    EXPECT_EQ(screen.ActiveScreen(), record) << "the open box is still in view";
    EXPECT_FALSE(lid->hidden) << "the lid has opened";
    EXPECT_FALSE(screen.MessageOpen) << "the words wait for the room";
    ExpectToldInTheRoom(hand);
    EXPECT_FALSE(lid->hidden) << "the box stays open";
}

// A web spider's leg answers a click on it anywhere from the body to the tip, on either side
// of the body, as drawn at the angle it stands at: the legs are drawn from their joint out with a
// bend at the middle, and points that another leg or the body lies as near to are left out.
TEST_F(GardenWing, AWebLegTurnsFromAClickAnywhereOnIt)
{
    const Row& web = kGarden[0];
    ASSERT_STREQ(web.location, "GARDEN_SPIDER");
    ScreenRecord* record = Stand(web);
    ASSERT_NE(record, nullptr);
    Orvo::QelFile& scene = *record->Scene;
    ScreenHand hand(*player.mScreenSelect);
    hand.Frames(60);
    auto lineOf = [&scene](int leg) {
        const int index = scene.FindObjectIndex(("LEG_" + std::to_string(leg + 1)).c_str());
        return LegAsDrawn(scene, index, leg < 4 ? -1 : 1, 10);
    };
    const auto distance = DistanceToLeg;
    const int body = scene.FindObjectIndex("BODY");
    ASSERT_GE(body, 0);
    int tried = 0;
    for (int leg = 0; leg < 8; ++leg) {
        const std::string name = "LEG_" + std::to_string(leg + 1);
        SCOPED_TRACE(name);
        const LegLine line = lineOf(leg);
        std::vector<LegLine> others;
        for (int j = 0; j < 8; ++j)
            if (j != leg)
                others.push_back(lineOf(j));
        for (const double t : {0.3, 0.45, 0.6, 0.75, 0.9, 0.97}) {
            const int k = t <= 0.5 ? 0 : 1;
            const double f = t <= 0.5 ? t * 2 : (t - 0.5) * 2;
            const double dx = line.x[k + 1] - line.x[k], dy = line.y[k + 1] - line.y[k], len = std::hypot(dx, dy);
            for (const double off : {-2.0, 0.0, 2.0}) {
                const double px = line.x[k] + dx * f - dy / len * off, py = line.y[k] + dy * f + dx / len * off;
                const int x = scene.offsetX + int(std::lround(px)), y = scene.offsetY + int(std::lround(py));
                bool near = scene.objects[size_t(body)]->GetPixelAt(int(std::lround(px)), int(std::lround(py)), scene.atlasImage, &scene, false) > 0;
                for (const LegLine& other : others)
                    near = near || distance(other, px, py) < std::fabs(off) + 9;
                if (near)
                    continue;
                ++tried;
                const int hit = scene.HitTest(x, y, 0, 32);
                EXPECT_STREQ(hit >= 0 ? scene.GetObjectName(hit) : "nothing", name.c_str())
                    << "at " << t << " of its length, " << off << " px off its line: (" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_GT(tried, 80) << "most points lie clear of the other legs";
}

// Saved games keep each scene object's state by its place in the scene's list. A game saved
// before the strongbox had its picture of the pins set knew the box's objects up to its done
// plate; read back with a shut box, the box still shows neither that picture nor the plate.
TEST_F(GardenWing, AStrongboxSavedBeforeItsPinsPictureIsShutWhenReadBack)
{
    ScreenSelect& screen = *player.mScreenSelect;
    const int index = screen.FindScreenIndex("ATTIC_STRONGBOX");
    ASSERT_GE(index, 0);
    // The objects the box had then, in their order.
    const char* const before[] = {"BAR1", "BAR2", "BAR3", "BAR4", "BAR5", "picklock", "DONE_PLATE"};
    KeyValueStore store;
    ASSERT_TRUE(player.SaveState(&store));
    {
        Orvo::QelFile& scene = *screen.Screens.at(size_t(index)).Scene;
        for (int i = 0; i < int(std::size(before)); ++i)
            EXPECT_EQ(scene.FindObjectIndex(before[i]), i) << before[i] << " keeps its place";
        // What such a save lacks: the states of the objects added since.
        for (int i = int(std::size(before)); i < int(scene.objects.size()); ++i)
            for (const char* key : {"S1", "S2", "S3", "S4", "S9"})
                store.Remove(store.IndexedKey2(key, index, i));
    }
    ASSERT_TRUE(player.LoadState(&store));
    // Loading builds the game anew, its in-game screen too.
    ScreenSelect& loaded = *player.mScreenSelect;
    loaded.SetActiveScreen(unsigned(index));
    for (int frame = 0; frame < 60; ++frame) {
        loaded.Update(100.0f / 60.0f);
        loaded.MessageOpen = false;
    }
    ASSERT_EQ(loaded.ActiveScreenID, index);
    Orvo::QelFile& scene = *loaded.Screens.at(size_t(index)).Scene;
    for (const char* name : {"PINS_SET", "DONE_PLATE"}) {
        const Orvo::SceneObject* o = scene.FindObject(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_TRUE(o->hidden) << name << " over a shut box";
    }
    for (const char* name : {"BAR1", "BAR5"})
        EXPECT_FALSE(scene.FindObject(name)->hidden) << name;
}

// A clue's banner reads its title and then its text: the text does not open with the title's
// own words again ("A luggage tag. A luggage tag tied to the case's handle ...").
TEST_F(GardenWing, AClueSaysItsTitleOnce)
{
    std::ifstream in("Data/Lang/Eng/lang.xml");
    ASSERT_TRUE(in.good());
    std::stringstream all;
    all << in.rdbuf();
    const std::string lang = all.str();
    auto text = [&lang](const std::string& id) {
        const std::string key = "name=\"" + id + "\" val=\"";
        const size_t at = lang.find(key);
        if (at == std::string::npos)
            return std::string();
        const size_t from = at + key.size();
        return lang.substr(from, lang.find('"', from) - from);
    };
    // Lower case, without a leading article.
    auto bare = [](std::string t) {
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        for (const char* article : {"a ", "an ", "the "})
            if (t.rfind(article, 0) == 0)
                return t.substr(std::string(article).size());
        return t;
    };
    for (const char* clue :
         {"SKETCH_SPIDER", "SEEDBOOK_BEETLE", "SAYING_MONKEYS", "SUNDIAL_VERSE", "LUGGAGE_TAG", "SAMPLER", "KEEPERS_NOTE"}) {
        SCOPED_TRACE(clue);
        const std::string title = bare(text(std::string(clue) + "_CLUE")), body = bare(text(clue));
        ASSERT_FALSE(title.empty());
        ASSERT_FALSE(body.empty());
        const std::string firstWord = title.substr(0, title.find(' '));
        EXPECT_NE(body.rfind(firstWord, 0), 0u) << "\"" << text(clue) << "\" after \"" << text(std::string(clue) + "_CLUE") << "\"";
    }
}

// The telescope's far shore has one light, the wrecker's lamp, where the glass takes it: centred
// on the cross when the panned picture's centre stands within 100 px of (958, 367). A lit
// lighthouse beside it drew a new player's eye and was never taken. The hint points at the arrows
// that swing the glass that way, not at the whole lens.
TEST_F(GardenWing, TheTelescopesOnlyLightIsTheLampItTakesAndTheHintPointsAtTheArrows)
{
    const Row& telescope = kAttic[9];
    ASSERT_STREQ(telescope.location, "ATTIC_TELESCOPE");
    ScreenRecord* record = Stand(telescope);
    ASSERT_NE(record, nullptr);
    std::unique_ptr<Orvo::ImageLib::Image> png(Orvo::ImageLib::ReadPNGImage("Data/Attic_Telescope/WALL.png"));
    ASSERT_NE(png, nullptr);
    const int w = png->GetWidth(), h = int(png->mHeight);
    // The picture's point under the cross (the view's middle, 320, 240) at the accepted place.
    const int lampX = w / 2 - 958 + 320, lampY = h / 2 - 367 + 240;
    int lit = 0, astray = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = png->GetBits()[size_t(y) * size_t(w) + size_t(x)];
            // A lamp's warm light (the moon is whiter).
            if (((p >> 16) & 0xFF) < 0xE0 || ((p >> 8) & 0xFF) < 0x40 || (p & 0xFF) >= 0xB0)
                continue;
            ++lit;
            if ((x - lampX) * (x - lampX) + (y - lampY) * (y - lampY) >= 60 * 60 && ++astray == 1)
                ADD_FAILURE() << "a light at " << x << "," << y << ", away from the lamp at " << lampX << "," << lampY;
        }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(astray, 0);

    // The close-up's hint, as the HUD's hint runs it.
    ScriptItem* init = player.FindItem("INIT", &record->Items);
    ASSERT_NE(init, nullptr);
    const int hint = init->FindAction("HINT");
    ASSERT_GE(hint, 0);
    player.RunCommands(init->actions[size_t(hint)].commands, init, false);
    // The arrows marked are those that swing the glass from where it starts to the lamp: a way
    // of more than the 100 px the puzzle forgives, left (the picture moves right) or up.
    const Orvo::SceneObject* wall = record->Scene->FindObject("WALL");
    const Orvo::SceneObject* left = record->Scene->FindObject("LU");
    const Orvo::SceneObject* up = record->Scene->FindObject("UU");
    ASSERT_TRUE(wall && left && up);
    EXPECT_GT(std::hypot(958 - wall->x, 367 - wall->y), 220.0f) << "the lamp starts outside the lens";
    const bool needLeft = 958 - wall->x >= 100, needUp = 367 - wall->y >= 100;
    EXPECT_TRUE(needLeft || needUp);
    for (const Orvo::SceneObject* o : record->Scene->objects)
        EXPECT_EQ(o->hintMark, (o == left && needLeft) || (o == up && needUp))
            << (o == record->Scene->FindObject("EYEPIECE") ? "the lens" : "");
}

// Runs an action of a close-up's item as the game does (INIT's ENTER on entering, an object's
// CLICK on a click), at once: what it shows stands whole.
void RunAction(Player& player, ScreenRecord& record, const char* item, const char* action)
{
    ScriptItem* found = player.FindItem(item, &record.Items);
    ASSERT_NE(found, nullptr) << item;
    const int at = found->FindAction(action);
    ASSERT_GE(at, 0) << item << " " << action;
    player.RunCommands(found->actions[size_t(at)].commands, found, true);
}

// A scene object's frame in the scene's own coordinates.
struct Box {
    float left, top, right, bottom;
};
Box BoxOf(const Orvo::QelFile& scene, const char* name)
{
    const int index = scene.FindObjectIndex(name);
    EXPECT_GE(index, 0) << name;
    if (index < 0)
        return {};
    const Orvo::SceneObject& o = *scene.objects[size_t(index)];
    const float w = float(scene.GetObjectWidth(index)), h = float(scene.GetObjectHeight(index));
    EXPECT_GT(w * h, 0.0f) << name << " has a picture";
    return {o.x - w / 2, o.y - h / 2, o.x + w / 2, o.y + h / 2};
}

// The telescope's arrows stand in the black of its 640 x 480 panel, inside its edges and well
// clear of the lens' rim (a circle of 220 px round the panel's middle, drawn 8 px wide): one sat
// on the panel's edge and one against the rim, and a player took them for running over it.
TEST_F(GardenWing, TheTelescopesArrowsStandInItsPanelClearOfTheLensRim)
{
    const Row& telescope = kAttic[9];
    ASSERT_STREQ(telescope.location, "ATTIC_TELESCOPE");
    ScreenRecord* record = Stand(telescope);
    ASSERT_NE(record, nullptr);
    const Orvo::QelFile& scene = *record->Scene;
    for (const char* name : {"UU", "DU", "RU", "LU", "UP", "DP", "RP", "LP"}) {
        SCOPED_TRACE(name);
        const Orvo::SceneObject* o = scene.FindObject(name);
        ASSERT_NE(o, nullptr);
        const Box b = BoxOf(scene, name);
        EXPECT_GE(b.left, 4.0f);
        EXPECT_GE(b.top, 4.0f);
        EXPECT_LE(b.right, 640.0f - 4.0f);
        EXPECT_LE(b.bottom, 480.0f - 4.0f);
        // The button is round: its edge's nearest point to the lens' middle.
        const float clear = std::hypot(o->x - 320.0f, o->y - 240.0f) - (b.right - b.left) / 2 - (220.0f + 4.0f);
        EXPECT_GE(clear, 24.0f) << "the button crowds the lens' rim";
    }
}

// The strongbox asks for the notches on the locksmith's card, which lies in the case: once the
// case is open the card lies in the strongbox's close-up under the pins, whole inside the disc
// and clear of the box and of the done plate; before, it is not there. The pick rests wholly
// outside the disc (its tip stood over the rim at the disc's left edge).
TEST_F(GardenWing, TheStrongboxShowsTheLocksmithsCardOnceTheCaseIsOpenAndItsPickRestsOffTheDisc)
{
    const Row& strongbox = kAttic[1];
    ASSERT_STREQ(strongbox.location, "ATTIC_STRONGBOX");
    ScreenRecord* record = Stand(strongbox);
    ASSERT_NE(record, nullptr);
    const Orvo::QelFile& scene = *record->Scene;
    const Orvo::SceneObject* card = scene.FindObject("LOCKSMITH_CARD");
    const Orvo::SceneObject* plate = scene.FindObject("DONE_PLATE");
    const Orvo::SceneObject* pick = scene.FindObject("picklock");
    ASSERT_TRUE(card && plate && pick);

    ASSERT_FALSE(player.HasFlag("A_SUITCASE"));
    RunAction(player, *record, "INIT", "ENTER");
    EXPECT_TRUE(card->hidden) << "the card shows before the case is open";
    player.SF.push_back("A_SUITCASE");
    RunAction(player, *record, "INIT", "ENTER");
    EXPECT_FALSE(card->hidden) << "the card is missing once the case is open";

    // The disc: 275 px round (275, 275).
    const Box c = BoxOf(scene, "LOCKSMITH_CARD");
    for (const auto& [x, y] : {std::pair{c.left, c.top}, {c.right, c.top}, {c.left, c.bottom}, {c.right, c.bottom}})
        EXPECT_LT(std::hypot(x - 275.0f, y - 275.0f), 275.0f) << "a corner of the card at " << x << "," << y;
    EXPECT_GE(c.top, 380.0f) << "the card lies over the box";
    EXPECT_LE(c.bottom, BoxOf(scene, "DONE_PLATE").top) << "the card lies under the done plate";
    // Each pin's notches stand under it.
    for (int bar = 1; bar <= 5; ++bar) {
        const Orvo::SceneObject* pin = scene.FindObject(("BAR" + std::to_string(bar)).c_str());
        ASSERT_NE(pin, nullptr);
        EXPECT_TRUE(pin->x > c.left && pin->x < c.right) << "BAR" << bar;
    }
    EXPECT_LE(BoxOf(scene, "picklock").right, 0.0f) << "the resting pick reaches into the disc";
}

// The dresser's close-up carries a copy of the loft's sampler under its lower shelf (the loft's
// own lies under the close-up), once the curtain is drawn aside: each of its six stacks shows
// the colours the puzzle wants on that peg, bottom first, and it stands clear of the shelves and
// of the done plate.
TEST_F(GardenWing, TheDressersSamplerShowsThePuzzlesStacksOnceTheCurtainIsOpen)
{
    const Row& dresser = kAttic[6];
    ASSERT_STREQ(dresser.location, "ATTIC_DRESSER");
    ScreenRecord* record = Stand(dresser);
    ASSERT_NE(record, nullptr);
    Orvo::QelFile& scene = *record->Scene;
    Orvo::SceneObject* sampler = scene.FindObject("DRESSER_SAMPLER");
    const Orvo::SceneObject* plate = scene.FindObject("DONE_PLATE");
    ASSERT_TRUE(sampler && plate);
    RunAction(player, *record, "INIT", "ENTER");
    EXPECT_TRUE(sampler->hidden) << "the sampler shows over the curtain";
    RunAction(player, *record, "CLOTH", "CLICK");
    ASSERT_TRUE(player.HasFlag("CURTAIN_OPEN"));
    EXPECT_FALSE(sampler->hidden) << "the sampler is missing with the curtain open";

    const Box b = BoxOf(scene, "DRESSER_SAMPLER"), p = BoxOf(scene, "DONE_PLATE");
    EXPECT_GE(b.top, 372.0f + 30.0f) << "over the lower shelf";
    EXPECT_LE(b.bottom, 480.0f - 6.0f) << "over the panel's edge";
    EXPECT_GE(b.left, 60.0f) << "under the drawn curtain";
    EXPECT_TRUE(b.right <= p.left || b.bottom <= p.top) << "under the done plate";

    // The picture as drawn: stack k in column k % 3, row k / 3, its plates 6.5 px apart upwards,
    // each read a little below its middle, where the plate over it leaves it bare.
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    scene.Draw(&g, 0);
    for (int k = 0; k < CPlates::kPegs; ++k)
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(::testing::Message() << "stack " << k << ", plate " << s);
            const int x = int(b.left) + 50 + 100 * (k % 3), y = int(b.top + 26 + 28 * (k / 3) - 6.5f * s + 2);
            const uint32_t px = target.GetBits()[size_t(y + scene.offsetY) * 1280 + size_t(x + scene.offsetX)];
            const int r = (px >> 16) & 0xFF, gr = (px >> 8) & 0xFF, bl = px & 0xFF;
            const int colour = gr > r + 40 && gr > bl + 20 ? 0 : r > gr + 60 && r > bl + 60 ? 1 : bl > r + 60 && bl > gr + 20 ? 2 : -1;
            EXPECT_EQ(colour, CPlates::kTargets[3 * k + s]);
        }
}

// The telescope reports the lamp as it swings into the lens. A player holding the arrow on sees
// the glass rest on the lamp a while before the close-up leaves (it left at once, and the light
// was never seen), the lamp inside the lens all that time, and the words come over the loft.
TEST_F(GardenWing, TheTelescopeRestsOnTheLampAWhileBeforeItsCloseUpLeaves)
{
    const Row& telescope = kAttic[9];
    ASSERT_STREQ(telescope.location, "ATTIC_TELESCOPE");
    ScreenSelect& screen = *player.mScreenSelect;
    ScreenRecord* record = Stand(telescope);
    ASSERT_NE(record, nullptr);
    auto* glass = dynamic_cast<CTelescope*>(record->Puzzle);
    ASSERT_NE(glass, nullptr);
    Orvo::QelFile& scene = *record->Scene;
    const Orvo::SceneObject* wall = scene.FindObject("WALL");
    const Orvo::SceneObject* left = scene.FindObject("LU");
    ASSERT_TRUE(wall && left);
    std::unique_ptr<Orvo::ImageLib::Image> png(Orvo::ImageLib::ReadPNGImage("Data/Attic_Telescope/WALL.png"));
    ASSERT_NE(png, nullptr);
    // The lamp's place in the picture: the point under the cross at the accepted place.
    const float lampX = float(png->GetWidth()) / 2 - 958 + 320, lampY = float(png->mHeight) / 2 - 367 + 240;
    ScreenHand hand(screen);
    auto frame = [&] {
        if (ProfileRecord* profile = player.Profile())
            profile->fGlobalTime = std::max(profile->fGlobalTime, 1.0f);
        player.UpdateDelayed(100.0f / 60.0f);
        hand.Frames(1);
    };
    const int x = scene.offsetX + int(left->x), y = scene.offsetY + int(left->y);
    hand.Move(x, y);
    hand.Frames(1);
    hand.Down(x, y, 1);
    for (int i = 0; i < 2000 && !glass->IsDone(); ++i)
        frame();
    ASSERT_TRUE(glass->IsDone());
    EXPECT_TRUE(player.HasFlag(telescope.flag));
    int shown = 0, astray = 0;
    for (; shown < 600 && screen.ActiveScreen() == record && !screen.ZoomingOut; ++shown) {
        // The lamp in the view, the arrow still held.
        const float lx = wall->x - float(png->GetWidth()) / 2 + lampX, ly = wall->y - float(png->mHeight) / 2 + lampY;
        if (std::hypot(lx - 320, ly - 240) > 220 - 20 && ++astray == 1)
            ADD_FAILURE() << "the lamp at " << lx << "," << ly << " left the lens after " << shown << " frames";
        EXPECT_FALSE(screen.MessageOpen) << "the words come over the close-up";
        frame();
    }
    EXPECT_GE(shown, 90) << "frames of the lamp in the lens before the close-up left";
    EXPECT_EQ(astray, 0);
    hand.Up(x, y, 1);
    ExpectToldInTheRoom(hand);
}

// The barrel's junk is set down where it is carried to, its middle kept within the puzzle's
// circle round the barrel's middle: wherever a piece is set down, even with the pointer out by
// the disc's edge, all of it lies inside the barrel, clear of the rim drawn round it (pieces up
// to 150 px wide lay across a rim drawn 230 px out).
TEST_F(GardenWing, JunkSetDownAnywhereLiesInsideTheBarrelsRim)
{
    const Row& barrel = kAttic[4];
    ASSERT_STREQ(barrel.location, "ATTIC_BARREL");
    ScreenRecord* record = Stand(barrel);
    ASSERT_NE(record, nullptr);
    Orvo::QelFile& scene = *record->Scene;
    std::unique_ptr<Orvo::ImageLib::Image> png(Orvo::ImageLib::ReadPNGImage("Data/Attic_Barrel/Attic_Barrel_bg.png"));
    ASSERT_NE(png, nullptr);
    const int w = png->GetWidth();
    const double cx = w / 2.0, cy = png->mHeight / 2.0;
    auto light = [&](double r, double a) {
        const uint32_t p = png->GetBits()[size_t(cy + r * std::sin(a)) * size_t(w) + size_t(cx + r * std::cos(a))];
        return 0.3 * ((p >> 16) & 0xFF) + 0.59 * ((p >> 8) & 0xFF) + 0.11 * (p & 0xFF);
    };
    // The rim's inside, read from the picture on a few rays from the middle: the first pixel far
    // darker than the floor just before it (the floor itself darkens slowly outwards, and the
    // rays pass between the staves of the inner wall).
    double rim = cx;
    for (const double a : {0.09, 1.66, 3.23, 4.8}) {
        double r = 150;
        while (r < cx - 1 && light(r, a) >= 0.6 * light(r - 4, a))
            ++r;
        rim = std::min(rim, r);
    }
    ASSERT_GT(rim, 205.0) << "the rim lies outside the circle the junk is kept in";
    ASSERT_LT(rim, cx - 4) << "no rim found";

    ScreenHand hand(*player.mScreenSelect);
    hand.Frames(60);
    auto screenX = [&](double sx) { return scene.offsetX + int(std::lround(sx)); };
    auto screenY = [&](double sy) { return scene.offsetY + int(std::lround(sy)); };
    for (int i = 5; i >= 1; --i) {
        const std::string name = "JUNK_" + std::to_string(i);
        SCOPED_TRACE(name);
        const int index = scene.FindObjectIndex(name.c_str());
        ASSERT_GE(index, 0);
        Orvo::SceneObject* junk = scene.objects[size_t(index)];
        const int jw = scene.GetObjectWidth(index), jh = scene.GetObjectHeight(index);
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE(::testing::Message() << "set down towards " << 45 * k << " degrees");
            hand.Click(screenX(junk->x), screenY(junk->y));
            const double a = k * M_PI / 4;
            const int x = screenX(cx + (cx - 10) * std::cos(a)), y = screenY(cy + (cx - 10) * std::sin(a));
            hand.Move(x, y);
            hand.Frames(2);
            hand.Click(x, y);
            hand.Frames(2);
            EXPECT_GT(std::hypot(junk->x - cx, junk->y - cy), 200.0) << "carried out to the circle's edge";
            double reach = 0;
            for (int sy = int(junk->y) - jh / 2; sy < int(junk->y) + jh / 2; ++sy)
                for (int sx = int(junk->x) - jw / 2; sx < int(junk->x) + jw / 2; ++sx)
                    if (junk->GetPixelAt(sx, sy, scene.atlasImage, &scene, false) > 0)
                        reach = std::max(reach, std::hypot(sx + 0.5 - cx, sy + 0.5 - cy));
            EXPECT_LT(reach, rim) << "a piece at " << junk->x << "," << junk->y << " reaches over the rim";
        }
    }
}

} // namespace

}  // namespace GardenWingTest
