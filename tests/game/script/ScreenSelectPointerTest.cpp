// The pointer over a location: the cursor the item under it asks for, and the hardest level
// keeping quiet about tip spots.
#include "ScreenFeatureFixture.h"

#include "game/shell/Board.h"
#include "game/shell/MainMenu.h"

namespace ScreenSelectPointerTest {

using namespace ScreenFeatureTest;

TEST(ScreenSelectPointer, TipSpotsShowNoMagnifierOnTheHardestLevel)
{
    struct Case {
        const char* label;
        int difficulty;
        bool cursorsReordered;
        bool magnifier;
    } cases[] = {
        {"normal level", 0, false, true},
        {"hardest level", 2, false, false},
        {"hardest level, magnifier sent to the back of the cursor list", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Game g;
        SceneTest::SceneSpec cursors;
        for (const char* name : {"cursor", "hand", "MAGNIFY"})
            cursors.Add(cursors.AddName(name, {{0, 0, 8, 8}}), 0, 0);
        g.dir.Write("cursors", cursors);
        auto* board = new Board(&g.app);
        // The door is a tip spot (its click shows a tip) that asks for the magnifier.
        WriteText(g.dir.Path() + "/Data/Scripts/HALL.xml",
                  "<items><item name=\"DOOR\" script=\"CURSOR=MAGNIFY\">"
                  "<action name=\"CLICK\" script=\"TIP=DOOR_TIP\"/></item></items>");
        g.player.LoadAll();
        Orvo::QelFile* cursorScene = board->mCursorScene;
        Orvo::SceneObject* magnify = cursorScene->FindObject("MAGNIFY");
        ASSERT_NE(magnify, nullptr);
        if (c.cursorsReordered)
            cursorScene->SendToBack(cursorScene->FindObjectIndex("MAGNIFY"));
        board->GetMainMenu()->CurrentRecord().mDifficulty = c.difficulty;

        ScreenSelect& s = g.Screen();
        ASSERT_EQ(s.ActiveScreenID, kHall);
        Canvas canvas; // a frame drawn first loads the location's pictures, which hit testing reads
        s.Draw(canvas.g.get());
        s.HudClock = 2;
        s.MouseX = 100;
        s.MouseY = 100;
        s.Update(1);
        EXPECT_EQ(board->mCursorObject == magnify, c.magnifier);

        g.app.mBoard = nullptr;
        delete board;
    }
}

} // namespace ScreenSelectPointerTest
