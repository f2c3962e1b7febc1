// The journal inside the in-game screen: made with the screen from the scene "diary", handed the
// clicks while open, closing and travelling through the screen.
#include "DiaryFixture.h"

#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/shell/Intro.h"

#include <gtest/gtest.h>

namespace DiaryScreenTest {

using namespace DiaryTest;

namespace {

struct GameWithJournal {
    GameWithJournal()
    {
        spec = DiarySpec(3);
        dir.Write("diary", spec);
        screen = std::make_unique<ScreenSelect>(nullptr, &player);
        for (const char* name : {"HARBOUR", "LIGHTHOUSE"}) {
            ScreenRecord record;
            record.Name = name;
            screen->Screens.push_back(record);
        }
        screen->ActiveScreenID = 1;
        journal = screen->Journal;
        if (!journal)
            return;
        // Without an application the screen loads no pictures: the atlas is handed over here.
        auto* atlas = new Orvo::MemoryImage();
        atlas->Create(kDiaryAtlasSize, kDiaryAtlasSize);
        std::vector<uint32_t> bits = DiaryAtlas(spec);
        std::copy(bits.begin(), bits.end(), atlas->GetBits());
        atlas->NotifyBitsChanged();
        journal->atlasImage = atlas;
        ShowKnownMarkersAndFilms(*journal);
    }

    // As the script command DIARY opens it.
    void Open()
    {
        screen->JournalOpen = true;
        journal->OpenZoom = 1;
        journal->Closing = false;
        screen->Update(100);
    }

    SceneTest::SceneSpec spec;
    SceneTest::SceneDir dir;
    Player player{static_cast<ScriptHost*>(nullptr)};
    std::unique_ptr<ScreenSelect> screen;
    Diary* journal = nullptr;
};

} // namespace

TEST(DiaryScreen, ScreenMakesItsJournalFromTheDiaryScene)
{
    GameWithJournal game;
    ASSERT_NE(game.journal, nullptr);
    EXPECT_EQ(game.journal->Owner, game.screen.get());
    EXPECT_EQ(game.journal->ObjectCount(), int(game.spec.objects.size()));
    EXPECT_FALSE(game.journal->FindObject("JOURNAL")->hidden);
}

TEST(DiaryScreen, ClicksWhileOpenCloseOrTravel)
{
    struct Case {
        const char* what;
        int x, y;
        int activeAfter;
        bool openAtOnce;
    } cases[] = {
        {"marker of another location", 500, 300, 0, false},
        {"marker of the location the player is in", 800, 300, 1, true},
        {"outside the book", 100, 100, 1, true},
        {"on the book", 700, 400, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameWithJournal game;
        ASSERT_NE(game.journal, nullptr);
        game.Open();
        game.screen->MouseDown(c.x, c.y, 1);
        EXPECT_EQ(game.screen->ActiveScreenID, c.activeAfter);
        EXPECT_EQ(game.screen->JournalOpen, c.openAtOnce);
        // A closing journal zooms back for a third of a second, then the screen has it shut.
        game.screen->Update(34);
        EXPECT_EQ(game.screen->JournalOpen, !game.journal->Closing && c.openAtOnce);
    }
}

TEST(DiaryScreen, ReplayStartsTheCutsceneSkippableAtOnce)
{
    GameWithJournal game;
    ASSERT_NE(game.journal, nullptr);
    game.Open();
    // Over the first frame: the play mark comes onto it; the strip then slides out to x 232.
    game.journal->MouseMove(256, 240);
    game.screen->Update(100);
    game.screen->MouseDown(235, 240, 1);
    ASSERT_NE(game.player.mIntro, nullptr);
    EXPECT_EQ(game.player.mIntro->GetName(), "clip0");
    EXPECT_TRUE(game.player.mIntro->mCentre);
    EXPECT_TRUE(game.player.mIntro->mQuiet);
    EXPECT_EQ(game.player.mIntro->GetSkipCountdown(), 0);
    EXPECT_TRUE(game.screen->JournalOpen);
}

}  // namespace DiaryScreenTest
