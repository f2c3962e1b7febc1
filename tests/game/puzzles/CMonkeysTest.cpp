// The monkeys: in play until any CMD, a skip or the gate object turning invisible; the hint
// picture only with both clues, only on the 3D display, and no longer once done.
#include "ImageSceneFixture.h"

#include "game/puzzles/CMonkeys.h"

#include <gtest/gtest.h>

namespace CMonkeysTest {

using namespace PuzzleTest;

namespace {

// B_1_2 is the gate object, whose invisible flag ends play without any call to the puzzle.
SceneTest::SceneSpec Monkeys()
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("B_1_2", {{0, 0, 20, 20}}), 100, 100);
    return s;
}

} // namespace

TEST(CMonkeys, InPlayUntilNotifiedSkippedOrTheGateTurnsInvisible)
{
    struct Case {
        const char* how;
    } cases[] = {{"notify"}, {"skip"}, {"gate"}};
    // Each case builds its own scene and puzzle, because every one of these endings leaves state
    // behind that would decide the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ImageScene is(Monkeys());
        auto p = is.Make<CMonkeys>("MONKEYS");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->mTypeID, 1001);
        EXPECT_TRUE(p->IsInPlay());
        EXPECT_EQ(p->GetInstructions(), "<MONKEYS_INSTRUCTIONS>");
        if (std::string(c.how) == "notify")
            p->Notify("anything");
        else if (std::string(c.how) == "skip")
            EXPECT_FALSE(p->Skip()) << "the screen runs SOLVED and SKIP";
        else
            is.Obj("B_1_2")->invisible = true;
        EXPECT_FALSE(p->IsInPlay());
        EXPECT_EQ(p->GetInstructions(), "");
        // The gate ends play but does not mark the puzzle done; only the notification and the skip
        // do that.
        EXPECT_EQ(p->IsDone(), std::string(c.how) != "gate");
    }
}

TEST(CMonkeys, HintPictureNeedsBothCluesAndThe3DDisplay)
{
    ImageScene is(Monkeys());
    is.AddHintPicture("Data/pics/Monkeys_hint");
    auto p = is.Make<CMonkeys>("Monkeys");
    ASSERT_TRUE(p);
    // The canvas is just 40 pixels wide, so the sampled point also proves that the overlay follows
    // the scene's offset: 20 - 10 = 10.
    is.scene->offsetX = -10; // the picture's centre (20, 480) lands at (10, 480)
    struct Case {
        std::vector<std::string> flags;
        bool is3D, drawn;
    } cases[] = {{{}, true, false},
                 {{"MONKEYS"}, true, false},
                 {{"MONKEY_HAND"}, true, false},
                 {{"MONKEYS", "MONKEY_HAND"}, false, false},
                 {{"MONKEYS", "MONKEY_HAND"}, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags.size() << c.is3D);
        is.host.setFlags = c.flags;
        // A new canvas per case keeps red pixels from one case out of the next.
        Canvas canvas(40, 500, c.is3D);
        p->DrawOverlay(canvas.g.get());
        EXPECT_EQ(canvas.Red(10, 480), c.drawn);
    }
    // Counted over all five DrawOverlay calls, so loading on every call would show up here.
    EXPECT_EQ(is.Loads("Data/pics/Monkeys_hint"), 1) << "loaded once, on first need";

    // Both clue flags are still set from the last case and the new canvas is 3D, so only the done
    // state can keep the picture away.
    p->Notify("");
    Canvas after(40, 500, true);
    p->DrawOverlay(after.g.get());
    EXPECT_FALSE(after.Touched());
}

TEST(CMonkeys, ASceneWithoutTheGateIsInPlayAndAMissingPictureIsNoFault)
{
    // With no objects and no hint picture registered, both lookups come up empty.
    ImageScene is(SceneTest::SceneSpec{});
    auto p = is.Make<CMonkeys>("Monkeys");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->IsInPlay());
    // Both clues and a 3D canvas get past the conditions, so the overlay really reaches the absent
    // picture.
    is.host.setFlags = {"MONKEYS", "MONKEY_HAND"};
    Canvas canvas(40, 40, true);
    p->DrawOverlay(canvas.g.get());
    p->DrawOverlay(nullptr);
    EXPECT_FALSE(canvas.Touched());
    EXPECT_EQ(p->GetHint().GetImage(), nullptr);
}

}  // namespace CMonkeysTest
