// The study and cellar as makestudy writes them: every close-up's script makes its puzzle, the
// walkthrough's solver plays it through the in-game screen's pointer, and the close-up's SOLVED
// sets its flag; once all are solved the room's flag is set.
#include "app/Strings.h"
#include "game/puzzles/CColorSwap.h"
#include "game/puzzles/CPiano.h"
#include "game/puzzles/CSafePuzzle.h"
#include "game/puzzles/CTokenBox.h"
#include "game/puzzles/CUVLamp.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/ScreenPuzzleHost.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Diary.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"
#include "game/shell/GameApp.h"
#include "game/shell/KeyValueStore.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageLib.h"
#include "playsolvers/Solver.h"
#include "support/TestSupport.h"
#include "WingData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace StudyWingTest {

namespace {

namespace fs = std::filesystem;

// The sample game with the study written into a folder once for every test here.
class StudyData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sDir = new OrvoTest::TempDir;
        std::string failed;
        ASSERT_TRUE(WingData::RunTool("makesample", sDir->Path(), &failed)) << failed;
        ASSERT_TRUE(WingData::RunTool("makestudy", sDir->Path(), &failed)) << failed;
    }
    static void TearDownTestSuite()
    {
        delete sDir;
        sDir = nullptr;
    }
    static OrvoTest::TempDir* sDir;
};
OrvoTest::TempDir* StudyData::sDir = nullptr;

// The game over that folder, the player standing in the study.
using Game = WingData::Game;

class ScreenHand;
void CloseMessage(ScreenSelect& screen);

class ScreenHand : public PlaySolvers::Hand {
public:
    // `delayed`: the script's delayed commands run too (a solved close-up's message waits in them).
    explicit ScreenHand(ScreenSelect& s, bool delayed = false) : screen(s), runsDelayed(delayed) {}
    void Move(int x, int y) override { screen.MouseMove(x, y); }
    void Down(int x, int y, int button) override { screen.MouseDown(x, y, button); }
    void Up(int x, int y, int button) override { screen.MouseUp(x, y, button); }
    // The game draws every frame, and some puzzles place their pieces where they draw them; this
    // game has no graphics, so the active puzzle draws into none. The script's delayed commands
    // run before the screen's update, as the player's update runs them; the half second of play
    // that queue first waits for counts as past, as this game keeps no play time.
    void Frames(int count) override
    {
        for (int i = 0; i < count; ++i) {
            if (Player* player = runsDelayed ? screen.ThePlayer : nullptr) {
                if (ProfileRecord* profile = player->Profile())
                    profile->fGlobalTime = std::max(profile->fGlobalTime, 1.0f);
                player->UpdateDelayed(1.0f);
            }
            screen.Update(1.0f);
            if (ScreenRecord* active = screen.ActiveScreen())
                if (active->Puzzle)
                    active->Puzzle->Draw(nullptr);
        }
    }
    ScreenSelect& screen;
    bool runsDelayed = false;
};

// The running game reads its input between updates, but may run two updates in a row first: what
// the hand does reaches the screen at the next read, one or two updates later.
class LateHand : public ScreenHand {
public:
    using ScreenHand::ScreenHand;
    void Move(int x, int y) override { later.push_back([this, x, y] { screen.MouseMove(x, y); }); }
    void Down(int x, int y, int button) override
    {
        later.push_back([this, x, y, button] { screen.MouseDown(x, y, button); });
    }
    void Up(int x, int y, int button) override
    {
        later.push_back([this, x, y, button] { screen.MouseUp(x, y, button); });
    }
    void Frames(int count) override
    {
        for (int i = 0; i < count; ++i) {
            if (++updates % 2 == 1) {
                for (auto& event : later)
                    event();
                later.clear();
            }
            ScreenHand::Frames(1);
        }
    }

private:
    std::vector<std::function<void()>> later;
    int updates = 0;
};

// Closes an open message as the player does: waits out the clue notice (a note's text follows
// it from the script's delayed queue, which these frames leave to the game), clicks its OK
// (anywhere outside the box).
void CloseMessage(ScreenSelect& screen)
{
    ScreenHand hand(screen);
    for (int frame = 0; frame < 800 && (screen.MessageOpen || screen.ClueNoticeTime > 0); frame += 10) {
        hand.Frames(10);
        if (screen.MessageOpen && screen.ClueNoticeTime <= 0)
            hand.Click(4, 4);
    }
}

struct Case {
    const char* closeUp; // upper-cased location name
    const char* puzzle;
    const char* flag;    // set by SOLVED
    // Clue spots clicked first, "LOCATION:OBJECT"; each message they open is closed after.
    std::vector<std::string> clues;
    // A close-up whose puzzle gives this one's clue, played first.
    const char* after = nullptr;
    // The clue whose notice tells the solution (its banner says the text), "" for a message box.
    const char* toldByClue = "";
};

const Case kCases[] = {
    {"STUDY_SAFE", "safe", "STUDY_SAFE_OPEN", {"STUDY:NOTE_SAFE"}},
    {"STUDY_STRONGBOX", "safe1", "STUDY_STRONGBOX_OPEN", {}},
    {"STUDY_BOOKS", "BookSwap", "STUDY_BOOKS_DONE", {}},
    {"STUDY_ROSE", "ring", "STUDY_ROSE_DONE", {}},
    {"STUDY_DISK", "diskjigsaw", "STUDY_DISK_DONE", {}},
    {"STUDY_PAINTING", "PictureTurn", "STUDY_PAINTING_DONE", {}},
    {"STUDY_WINDOW", "colorswap", "STUDY_WINDOW_DONE", {}},
    {"STUDY_TILES", "switch", "STUDY_TILES_DONE", {"STUDY:MIRROR"}},
    {"STUDY_PIANO", "piano", "STUDY_PIANO_DONE", {}},
    {"STUDY_ARCS", "ArcSwap", "STUDY_ARCS_DONE", {}},
    {"STUDY_TOKENBOX", "TokenBox", "STUDY_TOKENBOX_OPEN", {"STUDY_TOKENBOX:TARGET_TOKEN"}, "STUDY_ROSE"},
    {"CELLAR_CHEST", "keypadlock", "CELLAR_CHEST_OPEN", {}},
    {"CELLAR_CUPBOARD", "onofflock", "CELLAR_CUPBOARD_OPEN", {}},
    {"CELLAR_WALL", "uv_lamp", "CELLAR_WALL_READ", {"CELLAR_WALL:UV_SWITCH"}, nullptr, "UVCODE_CLUE"},
    {"CELLAR_CLOCK", "bomb", "CELLAR_CLOCK_STOPPED", {}, "CELLAR_WALL"},
    {"CELLAR_VALVES", "valves", "CELLAR_VALVES_DONE", {}},
    {"CELLAR_BRICKS", "bricks", "CELLAR_BRICKS_DONE", {"CELLAR:SPRING"}},
    {"CELLAR_JARS", "Goo", "CELLAR_JARS_DONE", {}},
    {"CELLAR_STOVE", "FireBox", "CELLAR_STOVE_DONE", {}},
    {"CELLAR_CRATES", "sokoban", "CELLAR_CRATES_DONE", {}},
    {"CELLAR_BOILER", "Pressure", "CELLAR_BOILER_DONE", {"CELLAR:GAUGE_CARD"}},
};

// Things done by clicks rather than a puzzle's play: the well's catch lifted off the drum, then
// its lever lets the chain down (the chain puzzle only moves it), the fuse box's click seats the
// fuse and ends the sparks.
struct Task {
    const char* location;
    std::vector<const char*> objects; // clicked in turn
    const char* flag;
    const char* message; // the word the clicks open first (the room's done word comes after it)
};
const Task kTasks[] = {
    {"CELLAR_WELL", {"CATCH", "LEVER"}, "CELLAR_WELL_DONE", "CELLAR_WELL_SOLVED"},
    {"CELLAR", {"FUSE_BOX"}, "FUSE_SET", "CELLAR_FUSE"},
};

void Do(Game& game, const Task& t)
{
    SCOPED_TRACE(t.objects.back());
    Orvo::QelFile* scene = game.Enter(t.location);
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(game.player->HasFlag(t.flag));
    ScreenHand hand(game.Screen(), true);
    for (const char* name : t.objects) {
        const Orvo::SceneObject* o = scene->FindObject(name);
        ASSERT_NE(o, nullptr) << name;
        hand.Click(scene->offsetX + int(o->x), scene->offsetY + int(o->y));
        hand.Frames(30);
    }
    EXPECT_TRUE(game.player->HasFlag(t.flag));
    // What the click set going may finish before its message opens (the well's chain runs down).
    for (int frame = 0; frame < 400 && !game.Screen().MessageOpen; ++frame)
        hand.Frames(1);
    EXPECT_TRUE(game.Screen().MessageOpen) << "the click tells what it did";
    EXPECT_EQ(game.Screen().MessageText, t.message);
    CloseMessage(game.Screen());
}

const Case* FindCase(const char* closeUp);

// Plays one close-up's puzzle with its solver; the flag of its SOLVED is set after, and the
// message SOLVED opens is closed.
void Play(Game& game, const Case& c, bool late = false)
{
    SCOPED_TRACE(c.closeUp);
    if (c.after && !game.player->HasFlag(FindCase(c.after)->flag))
        Play(game, *FindCase(c.after), late);
    for (const std::string& clue : c.clues) {
        const size_t colon = clue.find(':');
        Orvo::QelFile* room = game.Enter(clue.substr(0, colon));
        ASSERT_NE(room, nullptr) << clue;
        ScreenHand(game.Screen()).Frames(1); // the objects stand where the first frame put them
        const Orvo::SceneObject* o = room->FindObject(clue.substr(colon + 1).c_str());
        ASSERT_NE(o, nullptr) << clue;
        ScreenHand(game.Screen()).Click(room->offsetX + int(o->x), room->offsetY + int(o->y));
        // The note's clue flies to the journal, its banner saying the text (a banner tells a
        // fitted part, a box what a switch did).
        EXPECT_TRUE(game.Screen().MessageOpen || game.Screen().ClueNoticeTime > 0 || game.Screen().TopMessageTime > 0)
            << clue << " tells its clue";
        // The player reads what the click tells before going on.
        ScreenHand reading(game.Screen(), true);
        for (int frame = 0; frame < 500 && !game.Screen().MessageOpen; ++frame)
            reading.Frames(1);
        CloseMessage(game.Screen());
    }
    // The player came down the trapdoor before: the cellar's first word is behind them.
    if (std::string(c.closeUp).rfind("CELLAR", 0) == 0 && !game.player->HasFlag("CELLAR_SEEN"))
        game.player->SF.push_back("CELLAR_SEEN");
    Orvo::QelFile* scene = game.Enter(c.closeUp);
    ASSERT_NE(scene, nullptr);
    ScreenRecord* record = game.Find(c.closeUp);
    ASSERT_NE(record->Puzzle, nullptr) << "the close-up's script made the puzzle";
    EXPECT_EQ(record->Puzzle->mName, c.puzzle);
    EXPECT_FALSE(game.player->HasFlag(c.flag));
    const PlaySolvers::Solver* solve = PlaySolvers::FindSolver(c.puzzle);
    ASSERT_NE(solve, nullptr);
    // The script's delayed commands run with the frames, as in the game: what the solution sets
    // going keeps time with the screen.
    ScreenHand onTime(game.Screen(), true);
    LateHand lagging(game.Screen(), true);
    ScreenHand& hand = late ? lagging : onTime;
    EXPECT_TRUE((*solve)(*record->Puzzle, *scene, hand));
    hand.Frames(5);
    EXPECT_TRUE(game.player->HasFlag(c.flag));
    // SOLVED tells what changed over the room, once the close-up has zoomed out: never over the
    // still unsolved board shrinking away (a solve that gives a clue, the cellar wall's code,
    // tells it later still, once the clue is in the journal).
    ScreenSelect& screen = game.Screen();
    ScreenHand waiting(screen, true);
    // The player, not yet seeing it done, clicks on: at the place of another close-up's picture
    // in the room, which the room takes once the close-up has gone, and which would close the
    // message unread once it is open. Until the message is open the clicks wait.
    const ScriptItem* other = nullptr;
    if (ScreenRecord* room = game.Find(game.Find(c.closeUp)->ParentName); room && !*c.toldByClue)
        for (const Case& o : kCases)
            if (!other && std::string(o.closeUp) != c.closeUp && !game.player->HasFlag(o.flag))
                if (const ScriptItem* way = WingData::WayInto(*room, o.closeUp); way && way->object)
                    other = way;
    if (other) {
        const Orvo::QelFile* room = game.Find(game.Find(c.closeUp)->ParentName)->Scene;
        for (int frame = 0; frame < 800 && !screen.MessageOpen; frame += 10) {
            hand.Click(room->offsetX + int(other->object->x), room->offsetY + int(other->object->y));
            waiting.Frames(10);
        }
    }
    if (*c.toldByClue) {
        // Its clue's notice tells it over the room, the banner saying the text: no box after it
        // repeats the words. A solution left on view for the player to read (the wall's figures)
        // waits for the close-up's own way back.
        waiting.Frames(200);
        if (const Orvo::SceneObject* back = scene->FindObject("NAV_BACK"); back && screen.ClueNoticeTime <= 0)
            hand.Click(scene->offsetX + int(back->x), scene->offsetY + int(back->y));
        for (int frame = 0; frame < 800 && screen.ClueNoticeTime <= 0; ++frame)
            waiting.Frames(1);
        ASSERT_GT(screen.ClueNoticeTime, 0) << "SOLVED tells what changed";
        ASSERT_NE(screen.ActiveScreen(), nullptr);
        EXPECT_FALSE(screen.ActiveScreen()->IsCloseUp()) << "the clue came over " << screen.ActiveScreen()->Name;
        EXPECT_TRUE((game.Screen().Journal && game.Screen().Journal->FindClue(c.toldByClue) >= 0));
        EXPECT_EQ(screen.TopMessage, std::string(c.toldByClue) + ". " + c.toldByClue + "_desc");
        for (int frame = 0; frame < 1000; ++frame) {
            waiting.Frames(1);
            ASSERT_FALSE(screen.MessageOpen) << "a box after the clue says " << screen.MessageText;
        }
        WingData::ExpectLeftAndClosed(game.Screen(), *game.player, c.closeUp);
        return;
    }
    for (int frame = 0; frame < 800 && !screen.MessageOpen; ++frame)
        waiting.Frames(1);
    ASSERT_TRUE(screen.MessageOpen) << "SOLVED tells what changed";
    ASSERT_NE(screen.ActiveScreen(), nullptr);
    // The zoom out runs on the close-up, which is left for the room only once it has ended.
    EXPECT_FALSE(screen.ActiveScreen()->IsCloseUp()) << "the message opened over " << screen.ActiveScreen()->Name;
    // The close-up's own words, also when it is the room's last (the room's done message follows).
    EXPECT_EQ(screen.MessageText, std::string(c.closeUp) + "_SOLVED");
    CloseMessage(game.Screen());
    WingData::ExpectLeftAndClosed(game.Screen(), *game.player, c.closeUp);
}

const Case* FindCase(const char* closeUp)
{
    for (const Case& c : kCases)
        if (std::string(c.closeUp) == closeUp)
            return &c;
    return nullptr;
}

// Presses the Hint button with a full meter and names the objects of the scene it marks.
std::vector<std::string> PressHint(Game& game, Orvo::QelFile& scene)
{
    for (int i = 0; i < scene.ObjectCount(); ++i)
        scene.objects[size_t(i)]->hintMark = false;
    game.player->fHint = 1.0f;
    ScreenSelect& screen = game.Screen();
    screen.HintHover = true;
    screen.HintPressed = true;
    screen.RunHudButtonActions(0, 0);
    for (int frame = 0; frame < 10; ++frame)
        screen.Update(10.0f);
    std::vector<std::string> marked;
    for (int i = 0; i < scene.ObjectCount(); ++i)
        if (scene.objects[size_t(i)]->hintMark)
            marked.push_back(scene.GetObjectName(i));
    return marked;
}

} // namespace

TEST_F(StudyData, EverySolverSolvesItsCloseUpThroughThePointer)
{
    for (const Case& c : kCases) {
        Game game(sDir->Path());
        Play(game, c);
    }
}

// As in the running game, where a solver sees what its press did only an update or two later.
TEST_F(StudyData, EverySolverSolvesItsCloseUpWhenTheGameTakesTheInputLate)
{
    for (const Case& c : kCases) {
        Game game(sDir->Path());
        Play(game, c, true);
    }
}

TEST_F(StudyData, TheChainAndTheSparksAnswerTheirClicks)
{
    Game game(sDir->Path());
    ScreenRecord* well = game.Find("CELLAR_WELL");
    ASSERT_NE(well, nullptr);
    ASSERT_NE(well->Puzzle, nullptr);
    EXPECT_EQ(well->Puzzle->mName, "ChainMove");
    ScreenRecord* cellar = game.Find("CELLAR");
    ASSERT_NE(cellar, nullptr);
    ASSERT_NE(cellar->Puzzle, nullptr);
    EXPECT_EQ(cellar->Puzzle->mName, "02_corridor_spark");
    const Orvo::SceneObject* chain = well->Scene->FindObject("CHAIN");
    const Orvo::SceneObject* lid = cellar->Scene->FindObject("STATIC_FuseBoxe_Closed");
    const Orvo::SceneObject* shownLid = cellar->Scene->FindObject("FUSE_LID");
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(lid, nullptr);
    ASSERT_NE(shownLid, nullptr);
    EXPECT_LT(chain->y, chain->homeY) << "the chain hangs raised";
    EXPECT_TRUE(lid->hidden) << "the fuse box stands open, sparking";
    EXPECT_TRUE(shownLid->hidden);
    game.player->SF.push_back("CELLAR_SEEN"); // the cellar's first word was said on the way down
    for (const Task& t : kTasks)
        Do(game, t);
    game.Enter("CELLAR_WELL");
    ScreenHand(game.Screen()).Frames(200);
    EXPECT_EQ(chain->y, chain->homeY) << "the lever let the chain down";
    EXPECT_FALSE(lid->hidden);
    EXPECT_FALSE(shownLid->hidden);
}

// A close-up's picture on the room's wall shows its puzzle as it starts, giving no answer away;
// once the close-up is done, the finished picture covers it (put up on entry from the flag).
TEST_F(StudyData, TheWallsPictureShowsAPuzzleUnsolvedUntilItIsDone)
{
    struct Row {
        const char* room;
        const char* spot;
        const char* flag;
    };
    const Row kRows[] = {
        {"STUDY", "TO_ROSE", "STUDY_ROSE_DONE"},       {"STUDY", "TO_DISK", "STUDY_DISK_DONE"},
        {"STUDY", "TO_ARCS", "STUDY_ARCS_DONE"},       {"STUDY", "TO_PAINTING", "STUDY_PAINTING_DONE"},
        {"STUDY", "TO_BOOKS", "STUDY_BOOKS_DONE"},     {"CELLAR", "TO_WELL", "CELLAR_WELL_DONE"},
        {"CELLAR", "TO_VALVES", "CELLAR_VALVES_DONE"}, {"CELLAR", "TO_BRICKS", "CELLAR_BRICKS_DONE"},
        {"STUDY", "TO_SAFE", "STUDY_SAFE_OPEN"},       {"STUDY", "TO_STRONGBOX", "STUDY_STRONGBOX_OPEN"},
        {"STUDY", "TO_TILES", "STUDY_TILES_DONE"},     {"STUDY", "TO_WINDOW", "STUDY_WINDOW_DONE"},
        {"STUDY", "TO_TOKENBOX", "STUDY_TOKENBOX_OPEN"},
    };
    auto shown = [](const Orvo::SceneObject* o) { return !o->hidden && !o->invisible; };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.spot);
        Game game(sDir->Path());
        Orvo::QelFile* room = game.Enter(row.room);
        ASSERT_NE(room, nullptr);
        ScreenSelect& screen = game.Screen();
        screen.RunInitAction("ENTER", false);
        Orvo::SceneObject* spot = room->FindObject(row.spot);
        Orvo::SceneObject* finished = room->FindObject((std::string("STATIC_SOLVED_") + row.spot).c_str());
        ASSERT_NE(spot, nullptr);
        ASSERT_NE(finished, nullptr) << "no finished picture to show once done";
        EXPECT_TRUE(shown(spot));
        EXPECT_FALSE(shown(finished)) << "the finished picture shows before the puzzle is done";
        // The two pictures differ (above the title's band): the well's bucket hangs elsewhere,
        // a turning puzzle's needles point elsewhere, the valves' lights are out, the safe and
        // the strongbox stand open, the window's panes are coloured, the tokens stand home.
        int differing = 0, looked = 0;
        for (int dy = -50; dy <= 25; dy += 3)
            for (int dx = -75; dx <= 75; dx += 3) {
                const int x = int(spot->x) + dx, y = int(spot->y) + dy;
                const uint32_t a = spot->GetPixelAt(x, y, room->atlasImage, room, true);
                const uint32_t b = finished->GetPixelAt(x, y, room->atlasImage, room, true);
                int most = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
                differing += most > 40;
                ++looked;
            }
        EXPECT_GE(differing, 8) << "the wall's picture shows the puzzle as it ends: " << differing << " of "
                                          << looked << " points differ";
        game.player->SF.push_back(row.flag);
        screen.RunInitAction("ENTER", false);
        EXPECT_TRUE(shown(finished)) << "the done close-up's picture still shows it unsolved";
    }
}

// In the 4:3 view a room that slides with the pointer cut its outer columns and the mirror until
// the pointer went there: the rooms hold still on their middle 1024 pixels, and everything in
// them lies within those.
TEST_F(StudyData, TheRoomsHoldStillWithEverythingInTheNarrowView)
{
    for (const char* name : {"STUDY", "CELLAR"}) {
        SCOPED_TRACE(name);
        Game game(sDir->Path());
        Orvo::QelFile* room = game.Enter(name);
        ASSERT_NE(room, nullptr);
        EXPECT_NE(room->parallaxValue, 0) << "the room slides with the pointer in the 4:3 view";
        for (int i = 0; i < room->ObjectCount(); ++i) {
            const Orvo::SceneObject* o = room->objects[size_t(i)];
            // The way back's strip runs the whole width, as the clicks it stands for do; its words
            // lie in the middle.
            if (std::string(room->GetObjectName(i)) == "WAY_BACK")
                continue;
            const int half = room->GetObjectWidth(i) / 2;
            EXPECT_GE(int(o->homeX) - half, 128) << room->GetObjectName(i);
            EXPECT_LE(int(o->homeX) + half, 1152) << room->GetObjectName(i);
        }
    }
}

// A click on a room's bottom strip (the HUD's zone) takes the way back whatever it lands on: in
// both views every such point shows the pointer of a way out there, and the click leaves for the
// room the way back names.
TEST_F(StudyData, TheRoomsBottomStripShowsItIsTheWayBack)
{
    struct Row {
        const char* view;
        int width, height;
        bool wide;
    };
    const Row kViews[] = {{"wide", 1280, 800, true}, {"4:3", 1024, 768, false}};
    const std::pair<const char*, const char*> kRooms[] = {{"STUDY", "CABIN"}, {"CELLAR", "STUDY"}};
    const fs::path folder = fs::current_path();
    for (const Row& v : kViews)
        for (const auto& [name, back] : kRooms) {
            SCOPED_TRACE(testing::Message() << v.view << ", " << name);
            GameApp app;
            app.mWidth = v.width;
            app.mHeight = v.height;
            app.mWideScreen = v.wide;
            Game game(sDir->Path());
            ScreenSelect& screen = game.Screen();
            screen.App = &app;
            game.player->SF.push_back("CELLAR_SEEN");
            Orvo::QelFile* room = game.Enter(name);
            ASSERT_NE(room, nullptr);
            Orvo::MemoryImage target;
            target.Create(v.width, v.height);
            Orvo::Graphics g(&target);
            screen.Draw(&g);
            ScreenRecord* record = game.Find(name);
            int tested = 0;
            for (int y = v.height - 129; y < v.height; y += 8)
                for (int x = 0; x < v.width; x += 16) {
                    if (!screen.IsOverHud(x, y) || screen.IsOverPanel(x, y) ||
                        ScreenSelect::IsOverObject(screen.PanelObject, x, y))
                        continue;
                    ++tested;
                    const int hit = room->HitTest(x, y, 6, 32);
                    const ScriptItem* way = nullptr;
                    if (hit >= 0)
                        for (const ScriptItem& item : record->Items)
                            if (item.object == room->objects[size_t(hit)])
                                for (const ScriptCommand& command : item.commands)
                                    if (command.code == SC_CURSOR)
                                        way = &item;
                    ASSERT_NE(way, nullptr) << "a plain pointer at " << x << "," << y << " over "
                                            << (hit >= 0 ? room->GetObjectName(hit) : "nothing");
                }
            EXPECT_GT(tested, 0);
            // The strip's click leaves for the room behind.
            screen.ClickScriptObjects(v.width / 2, v.height - 60, 1);
            ScreenHand(screen).Frames(200);
            ASSERT_NE(screen.ActiveScreen(), nullptr);
            EXPECT_EQ(screen.ActiveScreen()->Name, back);
            screen.App = nullptr;
        }
    fs::current_path(folder);
}

// The cellar wall's writing is read where it is drawn: the lamp's spot follows the pointer in view
// pixels, while the 4:3 view draws the wall 128 px left. The lamp is switched on and the pointer
// rests on the writing as drawn, or 128 px right of it (where a spot taken for a place on the wall
// found it in the 4:3 view).
TEST_F(StudyData, TheUvWallIsReadWhereItsWritingIsDrawnInBothViews)
{
    struct Row {
        const char* view;
        int width, height;
        bool wide;
        int right; // the pointer's distance right of the writing's centre
        bool reads;
    };
    const Row kRows[] = {
        {"wide", 1280, 800, true, 0, true},   {"wide", 1280, 800, true, 128, false},
        {"4:3", 1024, 768, false, 0, true},   {"4:3", 1024, 768, false, 128, false},
    };
    const fs::path folder = fs::current_path();
    for (const Row& r : kRows) {
        SCOPED_TRACE(testing::Message() << r.view << ", " << r.right << " px right of the writing");
        // Made first: the application moves to the program's folder.
        GameApp app;
        app.mWidth = r.width;
        app.mHeight = r.height;
        app.mWideScreen = r.wide;
        Game game(sDir->Path());
        ScreenSelect& screen = game.Screen();
        screen.App = &app;
        game.player->SF.push_back("CELLAR_SEEN");
        Orvo::QelFile* wall = game.Enter("CELLAR_WALL");
        ASSERT_NE(wall, nullptr);
        // The screen places the close-up as it draws it.
        Orvo::MemoryImage target;
        target.Create(r.width, r.height);
        Orvo::Graphics g(&target);
        screen.Draw(&g);
        EXPECT_EQ(wall->offsetX, r.width / 2 - 640);
        ScreenRecord* record = game.Find("CELLAR_WALL");
        auto* lamp = dynamic_cast<CUVLamp*>(record->Puzzle);
        ASSERT_NE(lamp, nullptr);
        const Orvo::SceneObject* uvSwitch = wall->FindObject("UV_SWITCH");
        const Orvo::SceneObject* writing = wall->FindObject("UV_WRITING");
        ASSERT_NE(uvSwitch, nullptr);
        ASSERT_NE(writing, nullptr);
        ScreenHand hand(screen);
        hand.Click(wall->offsetX + int(uvSwitch->x), wall->offsetY + int(uvSwitch->y));
        ASSERT_TRUE(wall->uvLampOn);
        CloseMessage(screen);
        const int x = wall->offsetX + int(writing->x + wall->ParallaxOf(writing->depthLayer)) + r.right;
        const int y = wall->offsetY + int(writing->y);
        hand.Move(x, y);
        hand.Frames(5);
        EXPECT_EQ(wall->lightX, x) << "the spot stands under the pointer";
        EXPECT_EQ(lamp->IsDone(), r.reads) << "pointer at " << x << "," << y;
        // The figures lie whole in the view and clear of the HUD's panels, where the lamp finds them.
        int at = 0;
        while (at < wall->ObjectCount() && wall->objects[size_t(at)] != writing)
            ++at;
        const int width = wall->GetObjectWidth(at), height = wall->GetObjectHeight(at);
        const int left = wall->offsetX + int(writing->x) - width / 2, top = wall->offsetY + int(writing->y) - height / 2;
        for (int py = top; py < top + height; py += 4)
            for (int px = left; px < left + width; px += 4)
                ASSERT_TRUE(px >= 0 && px < r.width && py >= 0 && py < r.height && !screen.IsOverPanel(px, py) &&
                            !ScreenSelect::IsOverObject(screen.PanelObject, px, py))
                    << "the figures at " << px << "," << py << " lie off the view or under the HUD";
        if (r.reads) {
            game.player->fShowHelp = 0; // no tutorial question in the frames to come
            // Found in a sweep, they stay on the wall, the lamp gone elsewhere, until the player
            // takes the way back; the code's text comes over the cellar then.
            hand.Move(wall->offsetX + 200, wall->offsetY + 200);
            ScreenHand(screen, true).Frames(1500);
            ASSERT_NE(screen.ActiveScreen(), nullptr);
            EXPECT_EQ(screen.ActiveScreen()->Name, "CELLAR_WALL") << "the wall was left before the player went back";
            EXPECT_FALSE(writing->hidden) << "the figures went out";
            const Orvo::SceneObject* back = wall->FindObject("NAV_BACK");
            ASSERT_NE(back, nullptr);
            hand.Click(wall->offsetX + int(back->x), wall->offsetY + int(back->y));
            ScreenHand(screen, true).Frames(300);
            ASSERT_NE(screen.ActiveScreen(), nullptr);
            EXPECT_EQ(screen.ActiveScreen()->Name, "CELLAR");
            EXPECT_TRUE(game.player->HasFlag("CELLAR_WALL_READ"));
        }
        screen.App = nullptr;
    }
    fs::current_path(folder);
}

// The wall's hint shows the lamp's switch while the lamp is off, and then where the figures are:
// the spot it marks lies on the writing the lamp must find.
TEST_F(StudyData, TheWallsHintShowsTheSwitchThenTheWriting)
{
    Game game(sDir->Path());
    game.player->SF.push_back("CELLAR_SEEN");
    game.player->fShowHelp = 0;
    Orvo::QelFile* wall = game.Enter("CELLAR_WALL");
    ASSERT_NE(wall, nullptr);
    ScreenSelect& screen = game.Screen();
    ScreenHand hand(screen);
    hand.Frames(1);
    auto hinted = [&] { return PressHint(game, *wall); };
    EXPECT_EQ(hinted(), std::vector<std::string>{"UV_SWITCH"}) << "the lamp is off";
    const Orvo::SceneObject* uvSwitch = wall->FindObject("UV_SWITCH");
    ASSERT_NE(uvSwitch, nullptr);
    hand.Click(wall->offsetX + int(uvSwitch->x), wall->offsetY + int(uvSwitch->y));
    ASSERT_TRUE(wall->uvLampOn);
    CloseMessage(screen);
    const std::vector<std::string> marked = hinted();
    ASSERT_EQ(marked.size(), 1u);
    Orvo::SceneObject* mark = wall->FindObject(marked[0].c_str());
    const Orvo::SceneObject* writing = wall->FindObject("UV_WRITING");
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(writing, nullptr);
    int at = 0;
    while (at < wall->ObjectCount() && wall->objects[size_t(at)] != writing)
        ++at;
    EXPECT_LE(std::abs(mark->x - writing->x), wall->GetObjectWidth(at) / 2) << marked[0] << " lies off the writing";
    EXPECT_LE(std::abs(mark->y - writing->y), wall->GetObjectHeight(at) / 2) << marked[0] << " lies off the writing";
    // The mark hides nothing of the figures it points at.
    for (int dy = -20; dy <= 20; dy += 4)
        for (int dx = -110; dx <= 110; dx += 10)
            ASSERT_EQ(mark->GetPixelAt(int(mark->x) + dx, int(mark->y) + dy, wall->atlasImage, wall, true) >> 24, 0u)
                << marked[0] << " is drawn at " << dx << "," << dy << " from its centre";
    // Where it points, the lamp finds the figures.
    hand.Move(wall->offsetX + int(mark->x), wall->offsetY + int(mark->y));
    hand.Frames(5);
    EXPECT_TRUE(game.player->HasFlag("CELLAR_WALL_READ"));
}

// A done boiler swings its needles home (its puzzle's rule) while the close-up is still held in
// view: the gauges show the card's readings instead until it has gone, solved or skipped, and
// the "Solved" plate lies whole on the board.
TEST_F(StudyData, ADoneBoilerShowsTheCardsReadingsUntilItIsLeft)
{
    Game game(sDir->Path());
    Orvo::QelFile* boiler = game.Enter("CELLAR_BOILER");
    ASSERT_NE(boiler, nullptr);
    ScreenSelect& screen = game.Screen();
    game.player->SF.push_back("CELLAR_SEEN");
    game.player->fShowHelp = 0;
    ASSERT_TRUE(WingData::SkipThroughHud(screen));
    ScreenHand hand(screen, true);
    for (int frame = 0; frame < 600 && !game.player->HasFlag("CELLAR_BOILER_DONE"); ++frame)
        hand.Frames(1);
    ASSERT_TRUE(game.player->HasFlag("CELLAR_BOILER_DONE"));
    int held = 0;
    for (; held < 1000 && screen.ActiveScreen() && screen.ActiveScreen()->Name == "CELLAR_BOILER"; ++held) {
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(testing::Message() << "gauge " << n << ", " << held << " frames on");
            const Orvo::SceneObject* needle = boiler->FindObject(("ARROW_" + std::to_string(n)).c_str());
            const Orvo::SceneObject* reading = boiler->FindObject(("READ_" + std::to_string(n)).c_str());
            ASSERT_NE(needle, nullptr);
            ASSERT_NE(reading, nullptr) << "no reading to show";
            ASSERT_TRUE(needle->hidden) << "the needle swings home in view";
            ASSERT_FALSE(reading->hidden);
        }
        hand.Frames(1);
    }
    EXPECT_GT(held, 100) << "the done boiler is not held in view";
    // The plate within the board's picture, 640 pixels wide.
    for (int i = 0; i < boiler->ObjectCount(); ++i)
        if (std::string(boiler->GetObjectName(i)) == "DONE_PLATE") {
            const Orvo::SceneObject* plate = boiler->objects[size_t(i)];
            EXPECT_FALSE(plate->hidden);
            EXPECT_GE(int(plate->x) - boiler->GetObjectWidth(i) / 2, 0);
            EXPECT_LE(int(plate->x) + boiler->GetObjectWidth(i) / 2, 640);
            EXPECT_GE(int(plate->y) - boiler->GetObjectHeight(i) / 2, 0);
        }
}

// The token box draws its tokens over the scene: no token, at a place or on its way round the ring
// or along the bar, may lie over a clasp (the clasp would show behind it).
TEST_F(StudyData, NoTokenOfTheBoxLiesOverAClasp)
{
    Game game(sDir->Path());
    Orvo::QelFile* box = game.Enter("STUDY_TOKENBOX");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(dynamic_cast<CTokenBox*>(game.Find("STUDY_TOKENBOX")->Puzzle), nullptr);
    // Where a token may be: round the ring degree by degree, along the bar both ways.
    std::vector<std::pair<float, float>> places;
    for (int degree = 1; degree < 360; ++degree)
        places.push_back({float(degree), 0.0f});
    for (int step = -40; step <= 40; ++step)
        places.push_back({0.0f, step / 10.0f});
    const float kTokenRadius = 22; // the token's 44-pixel picture
    for (const char* name : {"LOCK_1", "LOCK_2", "LOCK_3", "LOCK_4"}) {
        SCOPED_TRACE(name);
        const Orvo::SceneObject* lock = box->FindObject(name);
        ASSERT_NE(lock, nullptr);
        // The clasp drawn: its picture less the clear margin (8 each side, 2 above and below),
        // raised as the puzzle shows it shut.
        const float left = lock->x - 20 + 8, right = lock->x + 20 - 8;
        const float top = lock->y - 30 + 2, bottom = lock->y + 30 - 2;
        int over = 0;
        std::string first;
        for (const auto& [angle, offset] : places) {
            float x = 0, y = 0;
            CTokenBox::TokenPosition(angle, offset, x, y);
            const float nx = std::clamp(x, left, right), ny = std::clamp(y, top, bottom);
            if (std::hypot(x - nx, y - ny) > kTokenRadius)
                continue;
            if (over++ == 0)
                first = "angle " + std::to_string(angle) + ", offset " + std::to_string(offset) + " at " +
                        std::to_string(int(x)) + "," + std::to_string(int(y));
        }
        EXPECT_EQ(over, 0) << "tokens lie over the clasp at " << lock->x << "," << lock->y << ", the first " << first;
    }
}

// A game saved and read back looks as it was left, or as a new start of what the load makes
// anew: the piano's card is up again with its puzzle made back at its first stage (saved with
// the card clicked away, it came back with the tune running and no card), and the fuse box
// seated before the save is drawn shut as it was.
TEST_F(StudyData, ASavedGameReadBackShowsWhatItsPuzzlesStartFrom)
{
    struct Row {
        const char* location;
        const char* clicked; // before the save
        const char* object;
        bool hidden; // after the load
    };
    const Row rows[] = {
        {"STUDY_PIANO", "Wind_Rose", "Wind_Rose", false},
        {"CELLAR", "FUSE_BOX", "FUSE_LID", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.location);
        Game game(sDir->Path());
        game.player->SF.push_back("CELLAR_SEEN");
        Orvo::QelFile* scene = game.Enter(row.location);
        ASSERT_NE(scene, nullptr);
        const Orvo::SceneObject* o = scene->FindObject(row.clicked);
        ASSERT_NE(o, nullptr);
        ScreenHand hand(game.Screen(), true);
        hand.Click(scene->offsetX + int(o->x), scene->offsetY + int(o->y));
        hand.Frames(600);
        game.Screen().MessageOpen = false;
        KeyValueStore store;
        ASSERT_TRUE(game.player->SaveState(&store));
        ASSERT_TRUE(game.player->LoadState(&store));
        ScreenSelect& loaded = game.Screen();
        const int index = loaded.FindScreenIndex(row.location);
        ASSERT_GE(index, 0);
        loaded.SetActiveScreen(unsigned(index));
        ScreenHand later(loaded, true);
        for (int frame = 0; frame < 120; ++frame) {
            later.Frames(1);
            loaded.MessageOpen = false;
        }
        ASSERT_EQ(loaded.ActiveScreenID, index);
        const Orvo::SceneObject* seen = loaded.Screens.at(size_t(index)).Scene->FindObject(row.object);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->hidden, row.hidden) << row.object;
    }
}

// The well's lever lets the chain down once its catch is off; its message waits until the chain
// has reached the water.
TEST_F(StudyData, TheWellsMessageWaitsForTheChain)
{
    Game game(sDir->Path());
    Orvo::QelFile* well = game.Enter("CELLAR_WELL");
    ASSERT_NE(well, nullptr);
    const Orvo::SceneObject* chain = well->FindObject("CHAIN");
    const Orvo::SceneObject* lever = well->FindObject("LEVER");
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(lever, nullptr);
    ScreenSelect& screen = game.Screen();
    game.player->SF.push_back("CELLAR_SEEN"); // the cellar's first word was said on the way down
    ScreenHand hand(screen, true);
    hand.Frames(5);
    ASSERT_FALSE(screen.MessageOpen);
    ASSERT_LT(chain->y, chain->homeY);
    const Orvo::SceneObject* pulled = well->FindObject("PULLED_LEVER");
    const Orvo::SceneObject* caught = well->FindObject("CATCH");
    ASSERT_NE(pulled, nullptr);
    ASSERT_NE(caught, nullptr);
    // The catch holds the drum: the lever alone moves nothing and says why.
    hand.Click(well->offsetX + int(lever->x), well->offsetY + int(lever->y));
    hand.Frames(100);
    EXPECT_FALSE(game.player->HasFlag("CELLAR_WELL_DONE"));
    EXPECT_LT(chain->y, chain->homeY) << "the chain ran down with the catch on";
    EXPECT_EQ(screen.ActiveScreen()->Name, "CELLAR_WELL");
    EXPECT_TRUE(pulled->hidden);
    hand.Click(well->offsetX + int(caught->x), well->offsetY + int(caught->y));
    hand.Frames(100);
    EXPECT_TRUE(caught->hidden) << "the catch is lifted";
    hand.Click(well->offsetX + int(lever->x), well->offsetY + int(lever->y));
    hand.Frames(30);
    EXPECT_FALSE(pulled->hidden) << "the lever is seen pulled";
    int frames = 0;
    for (; frames < 400 && !screen.MessageOpen; ++frames)
        hand.Frames(1);
    ASSERT_TRUE(screen.MessageOpen);
    EXPECT_EQ(chain->y, chain->homeY) << "the message opened with the chain still running, " << frames << " frames on";
    EXPECT_EQ(screen.MessageText, "CELLAR_WELL_SOLVED");
    // The done well is left: the message stands over the cellar, not over a board with nothing
    // more to do.
    ASSERT_NE(screen.ActiveScreen(), nullptr);
    EXPECT_FALSE(screen.ActiveScreen()->IsCloseUp()) << "the message opened over " << screen.ActiveScreen()->Name;
}

TEST_F(StudyData, SolvingEveryCloseUpOfARoomSetsTheRoomsFlag)
{
    Game game(sDir->Path());
    ScreenHand later(game.Screen(), true);
    for (const Case& c : kCases) {
        EXPECT_FALSE(game.player->HasFlag(std::string(c.closeUp).rfind("STUDY", 0) == 0 ? "STUDY_DONE" : "CELLAR_DONE"));
        if (!game.player->HasFlag(c.flag))
            Play(game, c);
        // The room's done message waits until the last close-up's own has been read a while.
        later.Frames(600);
        CloseMessage(game.Screen());
    }
    EXPECT_TRUE(game.player->HasFlag("STUDY_DONE"));
    for (const Task& t : kTasks) {
        EXPECT_FALSE(game.player->HasFlag("CELLAR_DONE"));
        Do(game, t);
    }
    later.Frames(600);
    EXPECT_TRUE(game.player->HasFlag("CELLAR_DONE"));
}


// A skip through the HUD's control with a full meter: the close-up's flag is set, its board is
// left finished, and the player is taken back to the room, the close-up shrinking into its own
// picture there; the room offers the done close-up no more.
TEST_F(StudyData, ASkippedCloseUpIsDoneLeftAndNotOfferedAgain)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.closeUp);
        Game game(sDir->Path());
        ASSERT_NE(game.Enter(c.closeUp), nullptr);
        ScreenSelect& screen = game.Screen();
        CEventListener* puzzle = game.Find(c.closeUp)->Puzzle;
        ASSERT_NE(puzzle, nullptr);
        if (!puzzle->IsInPlay())
            continue; // no skip offered
        // Where the room shows the close-up: the zoom out ends there.
        ScreenRecord* room = game.Find(game.Find(c.closeUp)->ParentName);
        ASSERT_NE(room, nullptr);
        const ScriptItem* way = WingData::WayInto(*room, c.closeUp);
        ASSERT_TRUE(way && way->object);
        screen.ZoomCentreX = screen.ZoomCentreY = -1;
        for (int second = 0; second < 200 && puzzle->fSkip < 1.0f; ++second)
            screen.Update(100.0f);
        ASSERT_EQ(puzzle->fSkip, 1.0f);
        screen.HintHover = true;
        screen.HintPressed = true;
        screen.RunHudButtonActions(0, 0);
        // A puzzle may finish itself after the skip (the piano plays its tune through).
        for (int frame = 0; frame < 6000 && !game.player->HasFlag(c.flag); frame += 10)
            ScreenHand(screen).Frames(10);
        EXPECT_TRUE(game.player->HasFlag(c.flag));
        if (std::string(c.closeUp) == "STUDY_WINDOW") {
            // No two panes joined by lead share a colour as the window zooms away.
            Orvo::QelFile* window = game.Find(c.closeUp)->Scene;
            for (int n = 1; n <= 18; ++n)
                for (const int* m = CColorSwap::kNeighbours[n]; *m; ++m) {
                    const Orvo::SceneObject* a = window->FindObject(std::to_string(n).c_str());
                    const Orvo::SceneObject* b = window->FindObject(std::to_string(*m).c_str());
                    ASSERT_TRUE(a && b);
                    if (a != b) {
                        EXPECT_FALSE(a->tintR == b->tintR && a->tintG == b->tintG && a->tintB == b->tintB)
                            << "panes " << n << " and " << *m << " share a colour";
                    }
                }
        }
        // A board held in view a while after its end leaves by the script's delayed way back.
        ScreenHand(screen, true).Frames(600);
        if (game.Find(c.closeUp)->Scene->offsetY > 0) { // a framed board, not one filling the view
            EXPECT_EQ(screen.ZoomCentreX, int(room->Scene->offsetX + way->object->x)) << "shrinks elsewhere";
            EXPECT_EQ(screen.ZoomCentreY, int(room->Scene->offsetY + way->object->y)) << "shrinks elsewhere";
        }
        CloseMessage(screen);
        ScreenHand(screen).Frames(1000);
        EXPECT_TRUE(game.player->HasFlag(c.flag));
        WingData::ExpectLeftAndClosed(screen, *game.player, c.closeUp);
    }
}

// The hint in a room points at the first spot whose close-up is still to do.
TEST_F(StudyData, TheRoomsHintPointsAtTheFirstCloseUpStillToDo)
{
    Game game(sDir->Path());
    auto hinted = [&](const char* room) {
        Orvo::QelFile* scene = game.Enter(room);
        game.Screen().RunInitAction("HINT", false);
        std::vector<std::string> marked;
        for (int i = 0; i < scene->ObjectCount(); ++i)
            if (scene->objects[size_t(i)]->hintMark)
                marked.push_back(scene->GetObjectName(i));
        return marked;
    };
    EXPECT_EQ(hinted("STUDY"), std::vector<std::string>{"TO_SAFE"});
    EXPECT_EQ(hinted("CELLAR"), std::vector<std::string>{"TO_CHEST"});
    Play(game, kCases[0]);
    EXPECT_EQ(hinted("STUDY"), std::vector<std::string>{"TO_STRONGBOX"});
}

// The HUD's hint at the safe is the close-up script's own: it marks the first wheel's "+" button,
// whatever the wheels show, and nothing else.
TEST_F(StudyData, TheSafesHintMarksTheFirstWheelsUpButton)
{
    struct Row {
        int right;       // wheels from the left set to their digits
        int next;        // the digit the wheel after them shows
        const char* marked;
    } rows[] = {
        {0, 5, "1_up"},
        {0, 1, "1_up"},
        {2, 9, "1_up"}, // the first wheel already right
        {5, 4, "1_up"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.right << " wheels right, the next on " << row.next);
        Game game(sDir->Path());
        // The note's clue, so that the wheels turn.
        Orvo::QelFile* study = game.Enter("STUDY");
        ASSERT_NE(study, nullptr);
        ScreenHand(game.Screen()).Frames(1);
        const Orvo::SceneObject* note = study->FindObject("NOTE_SAFE");
        ASSERT_NE(note, nullptr);
        ScreenHand(game.Screen()).Click(study->offsetX + int(note->x), study->offsetY + int(note->y));
        CloseMessage(game.Screen());
        Orvo::QelFile* scene = game.Enter("STUDY_SAFE");
        ASSERT_NE(scene, nullptr);
        auto* safe = dynamic_cast<CSafePuzzle*>(game.Find("STUDY_SAFE")->Puzzle);
        ASSERT_NE(safe, nullptr);
        ScreenHand hand(game.Screen());
        hand.Frames(1);
        auto turn = [&](int wheel, int digit) {
            const std::string name = std::to_string(wheel + 1) + "_up";
            const Orvo::SceneObject* button = scene->FindObject(name.c_str());
            ASSERT_NE(button, nullptr) << name;
            for (int press = 0; press < 10 && safe->digits[wheel] != digit; ++press)
                hand.Click(scene->offsetX + int(button->x), scene->offsetY + int(button->y));
            ASSERT_EQ(safe->digits[wheel], digit);
        };
        for (int wheel = 0; wheel < row.right; ++wheel)
            turn(wheel, CSafePuzzle::kTarget[wheel]);
        turn(row.right, row.next);
        ASSERT_FALSE(game.player->HasFlag("STUDY_SAFE_OPEN"));
        EXPECT_EQ(PressHint(game, *scene), std::vector<std::string>{row.marked});
    }
}

// The cupboard's nine lamps are a puzzle of their own, not Ewan's crate again: they start lit
// elsewhere, and the presses that open the crate, made on the cupboard through the screen, leave
// it shut.
TEST_F(StudyData, TheCupboardAsksOtherPressesThanEwansCrate)
{
    static const std::vector<int> kWires[10] = {{}, {2}, {1, 9, 3}, {2, 4}, {3, 5, 9}, {4, 6, 9},
                                                {5, 7}, {8, 6}, {9, 7}, {2, 4, 5, 8}};
    auto lit = [](Orvo::QelFile& scene) {
        int bits = 0;
        for (int n = 1; n <= 9; ++n) {
            const Orvo::SceneObject* o = scene.FindObject(("BUTTON_" + std::to_string(n)).c_str());
            if (o && o->invisible)
                bits |= 1 << (n - 1);
        }
        return bits;
    };
    // The fewest presses that light every lamp.
    auto answer = [](int start) {
        int best = -1;
        for (int presses = 0; presses < 512; ++presses) {
            int bits = start;
            for (int n = 1; n <= 9; ++n)
                if (presses & 1 << (n - 1)) {
                    bits ^= 1 << (n - 1);
                    for (int m : kWires[n])
                        bits ^= 1 << (m - 1);
                }
            if (bits == 511 && (best < 0 || __builtin_popcount(presses) < __builtin_popcount(best)))
                best = presses;
        }
        return best;
    };
    Game game(sDir->Path());
    Orvo::QelFile* crate = game.Enter("PIER_CRATE");
    ASSERT_NE(crate, nullptr);
    const int crateAnswer = answer(lit(*crate));
    ASSERT_GE(crateAnswer, 0);
    Orvo::QelFile* cupboard = game.Enter("CELLAR_CUPBOARD");
    ASSERT_NE(cupboard, nullptr);
    EXPECT_NE(lit(*cupboard), lit(*crate));
    EXPECT_NE(answer(lit(*cupboard)), crateAnswer);
    ScreenHand hand(game.Screen());
    hand.Frames(1);
    for (int n = 1; n <= 9; ++n)
        if (crateAnswer & 1 << (n - 1)) {
            const Orvo::SceneObject* button = cupboard->FindObject(("BUTTON_" + std::to_string(n)).c_str());
            ASSERT_NE(button, nullptr);
            hand.Click(cupboard->offsetX + int(button->x), cupboard->offsetY + int(button->y));
        }
    hand.Frames(5);
    EXPECT_FALSE(game.player->HasFlag("CELLAR_CUPBOARD_OPEN"));
}

// The piano, played without sound: each note it plays shows its key pressed, and the pressed
// look (the study's board under the key) is lit in colour, plainly unlike the ivory keys at rest,
// so that a player can follow the tune with the eyes. A grey pressed key went by unseen.
TEST_F(StudyData, ThePianosPlayedKeysShowLit)
{
    Game game(sDir->Path());
    Orvo::QelFile* piano = game.Enter("STUDY_PIANO");
    ASSERT_NE(piano, nullptr);
    std::unique_ptr<Orvo::ImageLib::Image> board(Orvo::ImageLib::ReadPNGImage("Data/Study_Piano/Study_Piano_bg.png"));
    ASSERT_NE(board, nullptr);
    std::vector<Orvo::SceneObject*> keys;
    for (int k = 1; k <= 8; ++k) {
        Orvo::SceneObject* key = piano->FindObject(std::to_string(k).c_str());
        ASSERT_NE(key, nullptr) << k;
        keys.push_back(key);
    }
    auto channels = [](uint32_t p) { return std::vector<int>{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)}; };
    // How far a colour is from grey: the ivory of a key and a shade of it come out low.
    auto colourfulness = [](const std::vector<int>& c) {
        return *std::max_element(c.begin(), c.end()) - *std::min_element(c.begin(), c.end());
    };
    // The piano waits for the player to be ready: nothing plays until its card is clicked away
    // (a tune played as the close-up opened went by before the player looked).
    for (int frame = 0; frame < 500; ++frame) {
        game.Screen().Update(1.0f);
        for (const Orvo::SceneObject* key : keys)
            ASSERT_FALSE(key->invisible) << "the piano played " << frame << " frames after the close-up opened";
    }
    Orvo::SceneObject* card = piano->FindObject("Wind_Rose");
    ASSERT_NE(card, nullptr);
    ScreenHand(game.Screen()).Click(piano->offsetX + int(card->x), piano->offsetY + int(card->y));
    for (int frame = 0; frame < 100 && !card->hidden; ++frame)
        game.Screen().Update(1.0f);
    ASSERT_TRUE(card->hidden) << "the card gives way to the keys";
    std::vector<bool> seen(keys.size());
    // The first stage's five notes, a note every 1.33 seconds.
    for (int frame = 0; frame < 1000; ++frame) {
        game.Screen().Update(1.0f);
        for (size_t k = 0; k < keys.size(); ++k) {
            if (!keys[k]->invisible || seen[k])
                continue;
            seen[k] = true;
            SCOPED_TRACE("key " + std::to_string(k + 1));
            const int x = int(keys[k]->x), y = int(keys[k]->y);
            const std::vector<int> rest = channels(keys[k]->GetPixelAt(x, y, piano->atlasImage, piano, true));
            const std::vector<int> lit = channels(board->GetBits()[size_t(y) * size_t(board->GetWidth()) + size_t(x)]);
            EXPECT_LT(colourfulness(rest), 40);
            EXPECT_GT(colourfulness(lit), 120) << "pressed, the key shows " << lit[0] << "," << lit[1] << "," << lit[2];
        }
    }
    EXPECT_GE(std::count(seen.begin(), seen.end(), true), 3) << "the piano played too few keys";
}

// The piano followed by eye alone, as a player without sound follows it: every stage asks for
// exactly the keys its playback lit, and the closing playback lights the whole tune. The keys are
// played back from what was seen, never from the tune's letters. On a slow machine the frames
// come far apart (each update then carries a long dt), and a note must not go by unplayed.
TEST_F(StudyData, ThePianoAsksForTheKeysItLit)
{
    struct Row {
        const char* pace;
        float dt; // ticks of 10 ms between frames
    };
    const Row rows[] = {{"a frame every 10 ms", 1.0f}, {"a frame every 2 seconds", 200.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pace);
        Game game(sDir->Path());
        Orvo::QelFile* piano = game.Enter("STUDY_PIANO");
        ASSERT_NE(piano, nullptr);
        ScreenRecord* active = game.Screen().ActiveScreen();
        ASSERT_NE(active, nullptr);
        auto* puzzle = dynamic_cast<CPiano*>(active->Puzzle);
        ASSERT_NE(puzzle, nullptr);
        std::vector<Orvo::SceneObject*> keys;
        for (int k = 1; k <= 8; ++k) {
            keys.push_back(piano->FindObject(std::to_string(k).c_str()));
            ASSERT_NE(keys.back(), nullptr) << k;
        }
        ScreenHand hand(game.Screen());
        // Frames as this machine draws them, each update carrying the time since the last.
        auto frame = [&] {
            game.Screen().Update(row.dt);
            if (ScreenRecord* now = game.Screen().ActiveScreen())
                if (now->Puzzle)
                    now->Puzzle->Draw(nullptr);
        };
        Orvo::SceneObject* card = piano->FindObject("Wind_Rose");
        ASSERT_NE(card, nullptr);
        hand.Click(piano->offsetX + int(card->x), piano->offsetY + int(card->y));
        const std::string tune(CPiano::kMelody);
        for (size_t notes : {5, 6, 7, 8, 12}) {
            SCOPED_TRACE("a playback of " + std::to_string(notes) + " notes");
            // Each key that turns from resting to pressed while the piano plays is one note seen.
            std::vector<int> seen;
            std::vector<bool> down(keys.size());
            for (int n = 0; n < 4000 && (puzzle->playing || n < 2); ++n) {
                frame();
                for (size_t k = 0; k < keys.size(); ++k) {
                    if (keys[k]->invisible && !down[k])
                        seen.push_back(int(k));
                    down[k] = keys[k]->invisible;
                }
            }
            ASSERT_FALSE(puzzle->playing);
            std::vector<int> asked;
            for (size_t i = 0; i < notes; ++i)
                asked.push_back(tune[i] - 'a');
            ASSERT_EQ(seen, asked);
            if (notes == tune.size())
                break;
            // A person's pace: a key about every half second.
            hand.Frames(60);
            for (int k : seen) {
                hand.Click(piano->offsetX + int(keys[size_t(k)]->x), piano->offsetY + int(keys[size_t(k)]->y));
                hand.Frames(50);
                ASSERT_EQ(puzzle->wrongTimer, 0.0f) << "key " << k + 1 << " counted as a wrong note";
            }
        }
        EXPECT_TRUE(game.player->HasFlag("STUDY_PIANO_DONE"));
    }
}

// Two close-ups whose help line shows only once something elsewhere is done (the mirror seen,
// the red token fitted) say on entry what they want first: a player who came in before found
// neither help nor a word until a click. Entered through the room's spot, as the player does.
TEST_F(StudyData, ACloseUpWithoutItsHelpYetSaysOnEntryWhatItWants)
{
    struct Row {
        const char* spot;
        const char* closeUp;
        std::vector<std::string> flags; // set before entering
        // The entry's banner, "" for none: its text's id, as a game without the application's
        // language table shows it.
        const char* said;
    };
    const Row kRows[] = {
        {"TO_TILES", "STUDY_TILES", {}, "MIRRORSIGNS_CLUE"},
        {"TO_TILES", "STUDY_TILES", {"MIRRORSIGNS"}, ""},
        {"TO_TOKENBOX", "STUDY_TOKENBOX", {}, "STUDY_TOKEN_FIRST"},
        {"TO_TOKENBOX", "STUDY_TOKENBOX", {"STUDY_ROSE_DONE"}, "STUDY_TOKEN_READY"},
        {"TO_TOKENBOX", "STUDY_TOKENBOX", {"STUDY_ROSE_DONE", "STUDY_TOKEN_FITTED"}, ""},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(::testing::Message() << row.closeUp << " with " << row.flags.size() << " flags set");
        Game game(sDir->Path());
        for (const std::string& flag : row.flags)
            game.player->SF.push_back(flag);
        Orvo::QelFile* room = game.Enter("STUDY");
        ASSERT_NE(room, nullptr);
        ScreenHand hand(game.Screen());
        hand.Frames(1);
        const Orvo::SceneObject* spot = room->FindObject(row.spot);
        ASSERT_NE(spot, nullptr);
        hand.Click(room->offsetX + int(spot->x), room->offsetY + int(spot->y));
        hand.Frames(120);
        ScreenRecord* active = game.Screen().ActiveScreen();
        ASSERT_NE(active, nullptr);
        ASSERT_EQ(active->Name, row.closeUp);
        ASSERT_NE(active->Puzzle, nullptr);
        if (*row.said) {
            EXPECT_EQ(active->Puzzle->GetInstructions(), "") << "the help line shows: no word is needed";
            EXPECT_GT(game.Screen().TopMessageTime, 0);
            EXPECT_EQ(game.Screen().TopMessage, row.said);
        } else {
            EXPECT_FALSE(game.Screen().TopMessageTime > 0) << game.Screen().TopMessage;
        }
    }
}

// A note read the first time goes into the journal, and its notice's banner says the text: a box
// with the same words after it read as a fault. Read again, its text shows in a box.
TEST_F(StudyData, ANoteSaysItsTextOnceAsItGoesIntoTheJournal)
{
    struct Row {
        const char* room;
        const char* note;
        const char* clue;
        const char* text; // the box's text on a later reading
    };
    const Row kRows[] = {
        {"STUDY", "NOTE_SAFE", "pass", "STUDY_NOTE_SAFE"},
        {"STUDY", "NOTE_RIDDLE", "RIDDLE_CLUE", "STUDY_NOTE_RIDDLE"},
        {"CELLAR", "NOTE_PRIMES", "PRIMES_CLUE", "CELLAR_NOTE_PRIMES"},
        {"CELLAR", "GAUGE_CARD", "GAUGES_CLUE", "CELLAR_GAUGES"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.note);
        Game game(sDir->Path());
        game.player->SF.push_back("CELLAR_SEEN");
        Orvo::QelFile* room = game.Enter(row.room);
        ASSERT_NE(room, nullptr);
        ScreenSelect& screen = game.Screen();
        ScreenHand hand(screen, true);
        hand.Frames(1);
        const Orvo::SceneObject* note = room->FindObject(row.note);
        ASSERT_NE(note, nullptr);
        hand.Click(room->offsetX + int(note->x), room->offsetY + int(note->y));
        EXPECT_TRUE((game.Screen().Journal && game.Screen().Journal->FindClue(row.clue) >= 0));
        EXPECT_GT(screen.ClueNoticeTime, 0);
        EXPECT_EQ(screen.TopMessage, std::string(row.clue) + ". " + row.clue + "_desc");
        for (int frame = 0; frame < 1000; ++frame) {
            hand.Frames(1);
            ASSERT_FALSE(screen.MessageOpen) << "a box after the banner says " << screen.MessageText;
        }
        hand.Click(room->offsetX + int(note->x), room->offsetY + int(note->y));
        EXPECT_TRUE(screen.MessageOpen) << "read again, the note shows its text";
        EXPECT_EQ(screen.MessageText, row.text);
    }
}

// A clue's notice banner reads "<title>. <text>": a text that opens with its title's words again
// ("A luggage tag. A luggage tag tied ...", "Chalk on a beam. Chalked on a beam: ...") says it twice.
TEST_F(StudyData, NoCluesTextRepeatsItsTitle)
{
    std::ifstream in(fs::path(sDir->Path()) / "Data/Lang/Eng/lang.xml");
    ASSERT_TRUE(in.good());
    const std::string lang((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto value = [&lang](const std::string& id) {
        const std::string key = "name=\"" + id + "\" val=\"";
        const size_t at = lang.find(key);
        if (at == std::string::npos)
            return std::string();
        const size_t start = at + key.size();
        return lang.substr(start, lang.find('"', start) - start);
    };
    for (const char* clue : {"pass", "RIDDLE_CLUE", "PRIMES_CLUE", "GAUGES_CLUE", "UVCODE_CLUE"}) {
        SCOPED_TRACE(clue);
        const std::string title = value(clue), text = value(std::string(clue) + "_desc");
        ASSERT_FALSE(title.empty());
        ASSERT_FALSE(text.empty());
        std::vector<std::string> titleWords = WingData::Words(title), opening = WingData::Words(text);
        titleWords.erase(std::remove_if(titleWords.begin(), titleWords.end(),
                                        [](const std::string& w) { return w.size() < 4; }),
                         titleWords.end());
        opening.resize(std::min(opening.size(), titleWords.size() + 3));
        const bool repeated = !titleWords.empty() && std::all_of(titleWords.begin(), titleWords.end(), [&](const std::string& w) {
            return std::any_of(opening.begin(), opening.end(), [&w](const std::string& o) { return o.rfind(w, 0) == 0; });
        });
        EXPECT_FALSE(repeated) << "\"" << title << ". " << text << "\"";
    }
}

// The boiler's readings are the keeper's card's alone: the gauges on the board carry no coloured
// mark a player would take for the reading to set (green rest marks were set on in vain).
TEST_F(StudyData, TheBoilersGaugesShowNoReadingOfTheirOwn)
{
    Game game(sDir->Path());
    std::unique_ptr<Orvo::ImageLib::Image> board(Orvo::ImageLib::ReadPNGImage("Data/Cellar_Boiler/Cellar_Boiler_bg.png"));
    ASSERT_NE(board, nullptr);
    int coloured = 0;
    for (int gauge = 0; gauge < 4; ++gauge)
        for (int dy = -48; dy <= 48; ++dy)
            for (int dx = -48; dx <= 48; ++dx) {
                if (dx * dx + dy * dy > 46 * 46)
                    continue;
                const uint32_t p = board->mBits[size_t(130 + dy) * size_t(board->mWidth) + size_t(140 + 120 * gauge + dx)];
                const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
                coloured += std::max({r, g, b}) - std::min({r, g, b}) > 60;
            }
    EXPECT_EQ(coloured, 0) << "coloured marks on the gauges' faces";
}

// The window's lead lines join the panes that must differ: a line that runs through or grazes
// a third pane reads as joining it too.
TEST_F(StudyData, NoLeadLineOfTheWindowCrossesAPaneItDoesNotJoin)
{
    Game game(sDir->Path());
    Orvo::QelFile* window = game.Enter("STUDY_WINDOW");
    ASSERT_NE(window, nullptr);
    struct Pane {
        double x, y, r;
    };
    std::vector<Pane> panes(19);
    for (int n = 1; n <= 18; ++n) {
        const int index = window->FindObjectIndex(std::to_string(n).c_str());
        ASSERT_GE(index, 0) << n;
        const Orvo::SceneObject* o = window->objects[size_t(index)];
        panes[size_t(n)] = {o->homeX, o->homeY, window->GetObjectWidth(index) / 2.0};
    }
    for (int n = 1; n <= 18; ++n)
        for (const int* m = CColorSwap::kNeighbours[n]; *m; ++m) {
            const Pane& a = panes[size_t(n)];
            const Pane& b = panes[size_t(*m)];
            const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
            if (length2 < 1)
                continue;
            for (int k = 1; k <= 18; ++k) {
                if (k == n || k == *m)
                    continue;
                const Pane& c = panes[size_t(k)];
                const double t = std::clamp(((c.x - a.x) * dx + (c.y - a.y) * dy) / length2, 0.0, 1.0);
                const double gap = std::hypot(a.x + t * dx - c.x, a.y + t * dy - c.y) - c.r;
                EXPECT_GE(gap, 12.0) << "the line " << n << "-" << *m << " passes pane " << k;
            }
        }
}

// A hint picture is drawn centred on its board's lower left corner; what it shows lies inside
// the board, clear of the rim, and of the handwheels for the boiler's card. The disc's rose lay
// half over the rim, and in the 4:3 view by the Menu panel.
TEST_F(StudyData, TheHintPicturesLieInsideTheirBoards)
{
    struct Row {
        const char* scene;
        const char* picture;
        std::vector<std::string> clearOf; // the board's objects it must not cover
    };
    const Row kRows[] = {
        {"Study_Disk", "STUDY_DISK_HELP", {}},
        {"Cellar_Boiler", "Pressure_hint", {"WHEEL_1", "WHEEL_4", "ARROW_1", "ARROW_4", "FLOATER"}},
    };
    Game game(sDir->Path());
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.picture);
        std::unique_ptr<Orvo::ImageLib::Image> board(
            Orvo::ImageLib::ReadPNGImage(std::string("Data/") + row.scene + "/" + row.scene + "_bg.png"));
        std::unique_ptr<Orvo::ImageLib::Image> picture(
            Orvo::ImageLib::ReadPNGImage(std::string("Data/pics/") + row.picture + ".png"));
        ASSERT_NE(board, nullptr);
        ASSERT_NE(picture, nullptr);
        int x0 = picture->mWidth, y0 = picture->mHeight, x1 = -1, y1 = -1;
        for (int y = 0; y < picture->mHeight; ++y)
            for (int x = 0; x < picture->mWidth; ++x)
                if ((picture->mBits[size_t(y) * size_t(picture->mWidth) + size_t(x)] >> 24) > 16) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0) << "the picture shows nothing";
        // On the board: the picture's middle at (20, 480).
        const int left = 20 - picture->mWidth / 2 + x0, right = 20 - picture->mWidth / 2 + x1;
        const int top = 480 - picture->mHeight / 2 + y0, bottom = 480 - picture->mHeight / 2 + y1;
        const int rim = 10;
        EXPECT_GE(left, rim);
        EXPECT_GE(top, rim);
        EXPECT_LE(right, board->mWidth - rim);
        EXPECT_LE(bottom, board->mHeight - rim);
        Orvo::QelFile* scene = game.Enter(Orvo::ToUpper(row.scene));
        ASSERT_NE(scene, nullptr);
        for (const std::string& name : row.clearOf) {
            const Orvo::SceneObject* o = scene->FindObject(name.c_str());
            ASSERT_NE(o, nullptr) << name;
            const int index = scene->FindObjectIndex(name.c_str());
            const int halfW = scene->GetObjectWidth(index) / 2, halfH = scene->GetObjectHeight(index) / 2;
            const bool apart = right < int(o->homeX) - halfW || left > int(o->homeX) + halfW ||
                               bottom < int(o->homeY) - halfH || top > int(o->homeY) + halfH;
            EXPECT_TRUE(apart) << "the picture covers " << name;
        }
    }
}

}  // namespace StudyWingTest
