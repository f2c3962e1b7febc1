// Puzzle close-ups of the sample game done, by a skip, before a saved game is read back: a done
// close-up takes the player back to its room and its room does not lead into it again, neither
// before the game is saved nor after it is read back, so its puzzle is not offered twice. Loading
// rebuilds every location as its script makes it for a new game before the saved flags come back,
// so a close-up whose puzzle keeps no play of its own gets it anew: entered all the same, neither
// the HUD nor a second solution gives its reward twice.
#include "game/shell/KeyValueStore.h"
#include "game/shell/ProfileRecord.h"
#include "WingData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace DoneCloseUpsTest {

namespace {

struct Case {
    const char* closeUp;
    const char* flag; // set by the close-up's solution
    bool waitsForBack = false; // leaves its solution on view until the player takes its way back
};

const Case kCases[] = {
    {"PIER_CRATE", "CRATE_OPEN"},
    {"STUDY_ARCS", "STUDY_ARCS_DONE"},
    {"STUDY_BOOKS", "STUDY_BOOKS_DONE"},
    {"STUDY_DISK", "STUDY_DISK_DONE"},
    {"STUDY_PAINTING", "STUDY_PAINTING_DONE"},
    {"STUDY_PIANO", "STUDY_PIANO_DONE"},
    {"STUDY_ROSE", "STUDY_ROSE_DONE"},
    {"STUDY_SAFE", "STUDY_SAFE_OPEN"},
    {"STUDY_STRONGBOX", "STUDY_STRONGBOX_OPEN"},
    {"STUDY_TILES", "STUDY_TILES_DONE"},
    {"STUDY_TOKENBOX", "STUDY_TOKENBOX_OPEN"},
    {"STUDY_WINDOW", "STUDY_WINDOW_DONE"},
    {"CELLAR_BOILER", "CELLAR_BOILER_DONE"},
    {"CELLAR_BRICKS", "CELLAR_BRICKS_DONE"},
    {"CELLAR_CHEST", "CELLAR_CHEST_OPEN"},
    {"CELLAR_CLOCK", "CELLAR_CLOCK_STOPPED"},
    {"CELLAR_CRATES", "CELLAR_CRATES_DONE"},
    {"CELLAR_CUPBOARD", "CELLAR_CUPBOARD_OPEN"},
    {"CELLAR_JARS", "CELLAR_JARS_DONE"},
    {"CELLAR_STOVE", "CELLAR_STOVE_DONE"},
    {"CELLAR_VALVES", "CELLAR_VALVES_DONE"},
    {"CELLAR_WALL", "CELLAR_WALL_READ", true},
    {"CELLAR_WELL", "CELLAR_WELL_DONE"},
    {"WORKSHOP_BARS", "W_BRICKS1"},
    {"WORKSHOP_CLOCK", "W_TOKENSWAP"},
    {"WORKSHOP_DRAWER", "W_TOKENSWAP2"},
    {"WORKSHOP_FUSES", "W_FUSES"},
    {"WORKSHOP_GATE", "W_LEVERBOX1"},
    {"WORKSHOP_GEARS", "W_GEARS"},
    {"WORKSHOP_LEVERS", "W_LEVERBOX"},
    {"WORKSHOP_LOCK1", "W_LOCK1"},
    {"WORKSHOP_LOCK2", "W_LOCK2"},
    {"WORKSHOP_SCALES", "W_SCALES"},
    {"WORKSHOP_TRAY", "W_TOKENSWAP1"},
    {"WORKSHOP_WEIGHTS", "W_WEIGHTS"},
    {"WORKSHOP_WHEEL", "W_WHEEL"},
    {"RADIO_ELOCK", "R_ELOCK"},
    {"RADIO_PANEL", "R_TVPANEL"},
    {"RADIO_RADAR", "R_SWAPWIRES"},
    {"RADIO_SCREEN", "R_VIRUS"},
    {"RADIO_SET", "R_RADIO"},
    {"RADIO_TERMINAL", "R_COMPUTER"},
    {"GARDEN_BUG", "G_BUG"},
    {"GARDEN_COLORSPIDERS", "G_COLORSPIDERS"},
    {"GARDEN_FISH", "G_HOOKSPAIR"},
    {"GARDEN_FISHBOX", "G_FISHOPEN"},
    {"GARDEN_FLOWERBED", "G_FLOWERS"},
    {"GARDEN_GREENHOUSE", "G_BEETLE"},
    {"GARDEN_MAZE", "G_MAZE"},
    {"GARDEN_MONKEYS", "G_MONKEYS"},
    {"GARDEN_NET", "G_NET"},
    {"GARDEN_PATCH", "G_ESCAPE"},
    {"GARDEN_ROCKERY", "G_STONESPAIR"},
    {"GARDEN_SPIDER", "G_SPIDER"},
    {"GARDEN_SUNDIAL", "G_SUNDIAL"},
    {"GARDEN_WELL", "G_STONESWAP"},
    {"ATTIC_BARREL", "A_BARREL"},
    {"ATTIC_CHAIN", "A_CHAIN"},
    {"ATTIC_DRESSER", "A_PLATES"},
    {"ATTIC_HAYDOOR", "A_BARNDOOR"},
    {"ATTIC_LADDER", "A_LADDER"},
    {"ATTIC_MONEYBOX", "A_COINBOX"},
    {"ATTIC_STRONGBOX", "A_PICKLOCK"},
    {"ATTIC_SUITCASE", "A_SUITCASE"},
    {"ATTIC_TELESCOPE", "A_TELESCOPE"},
    {"ATTIC_WOODPILE", "A_WOODPILE"},
};

// Frames of a sixtieth of a second, with whatever message opens read and put away.
void Frames(WingData::Game& game, int count)
{
    for (int frame = 0; frame < count; ++frame) {
        game.Screen().Update(100.0f / 60.0f);
        game.Screen().MessageOpen = false;
    }
}

// Every global item's name with its use count (-1 while not picked up).
std::vector<std::pair<std::string, int>> Held(const Player& player)
{
    std::vector<std::pair<std::string, int>> held;
    for (const ScriptItem& item : player.mItems)
        held.emplace_back(item.name, item.used);
    return held;
}

// Enters the close-up as the game does (its ENTER runs) and lets a second of frames pass, with
// messages put away.
void EnterCloseUp(WingData::Game& game, const char* closeUp)
{
    ScreenSelect& screen = game.Screen();
    const int index = screen.FindScreenIndex(closeUp);
    ASSERT_GE(index, 0) << closeUp;
    screen.SetActiveScreen(unsigned(index));
    Frames(game, 60);
    ASSERT_EQ(screen.ActiveScreenID, index) << closeUp;
}

} // namespace

// Every close-up with a puzzle is entered and its puzzle skipped: the player is taken back to the
// room, which does not lead into it again. The game is saved and read back into a new game; each
// room still keeps its done close-ups closed, and in each close-up entered directly a press of the
// HUD's control skips nothing and a second solution changes no flag, item or coin.
TEST(DoneCloseUps, StayClosedAfterASavedGameIsLoaded)
{
    OrvoTest::TempDir dir;
    std::filesystem::copy(OrvoTest::SourcePath("data"), dir.Path(), std::filesystem::copy_options::recursive);
    const std::string path = dir.File("done.sav");
    {
        WingData::Game game(dir.Path());
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.closeUp);
            EnterCloseUp(game, c.closeUp);
            ScreenRecord* record = game.Screen().ActiveScreen();
            ASSERT_NE(record->Puzzle, nullptr) << "a fresh close-up has its puzzle";
            EXPECT_FALSE(game.player->HasFlag(c.flag));
            // Skipped as the HUD's full meter skips it, gates (covers, clues) left aside: a puzzle
            // that ends itself reports its solution when its last move has played.
            if (Orvo::SceneObject* card = record->Scene ? record->Scene->FindObject("Wind_Rose") : nullptr)
                card->hidden = true;
            if (!record->Puzzle->Skip()) {
                game.Screen().RunInitAction("SOLVED", false);
                game.Screen().RunInitAction("SKIP", false);
            }
            for (int frame = 0; frame < 1200 && !game.player->HasFlag(c.flag); frame += 10)
                Frames(game, 10);
            EXPECT_TRUE(game.player->HasFlag(c.flag));
            // A board held in view a while after its end leaves by the script's delayed way back.
            if (ProfileRecord* profile = game.player->Profile())
                profile->fGlobalTime = std::max(profile->fGlobalTime, 1.0f);
            for (int frame = 0; frame < 400; ++frame) {
                game.player->UpdateDelayed(100.0f / 60.0f);
                Frames(game, 1);
            }
            if (c.waitsForBack) {
                ScreenSelect& screen = game.Screen();
                ASSERT_EQ(screen.ActiveScreen(), record) << "left before the player went back";
                const Orvo::SceneObject* back = record->Scene->FindObject("NAV_BACK");
                ASSERT_NE(back, nullptr);
                record->Scene->rectangleHitTest = true;
                screen.ClickScriptObjects(record->Scene->offsetX + int(back->x),
                                          record->Scene->offsetY + int(back->y), 1);
            }
            WingData::ExpectLeftAndClosed(game.Screen(), *game.player, c.closeUp);
        }
        KeyValueStore store;
        ASSERT_TRUE(game.player->SaveState(&store));
        ASSERT_TRUE(store.Save(path.c_str()));
    }
    WingData::Game game(dir.Path());
    KeyValueStore store(path.c_str());
    ASSERT_TRUE(game.player->LoadState(&store));
    ScreenSelect& screen = game.Screen();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.closeUp);
        EXPECT_TRUE(game.player->HasFlag(c.flag)) << "the flag came back";
        const int index = screen.FindScreenIndex(c.closeUp);
        ASSERT_GE(index, 0);
        const int room = screen.FindScreenIndex(screen.Screens.at(size_t(index)).ParentName);
        ASSERT_GE(room, 0);
        screen.SetActiveScreen(unsigned(room));
        Frames(game, 60);
        WingData::ExpectWayInClosed(screen, *game.player, c.closeUp);
        EnterCloseUp(game, c.closeUp);
        WingData::ExpectHudPressSkipsNothing(screen, *game.player);
        screen.MessageOpen = false;
        // Solved again, as a rebuilt puzzle reports it: the script gives nothing twice.
        const std::vector<std::string> flags = game.player->SF;
        const std::vector<std::pair<std::string, int>> items = Held(*game.player);
        const int coins = game.player->Profile()->mCoins;
        screen.RunInitAction("SOLVED", false);
        Frames(game, 60);
        EXPECT_EQ(game.player->SF, flags);
        EXPECT_EQ(Held(*game.player), items);
        EXPECT_EQ(game.player->Profile()->mCoins, coins);
    }
}

} // namespace DoneCloseUpsTest
