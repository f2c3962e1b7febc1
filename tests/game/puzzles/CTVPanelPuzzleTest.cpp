// The TV panel's dials: the seeded start, turning past 360, the missing-clue banner, the
// repeated SOLVED report and the closed cover.
#include "PuzzleSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CTVPanelPuzzle.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

namespace CTVPanelPuzzleTest {

using namespace PuzzleTest;

namespace {

SceneTest::SceneSpec Panel()
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("CLOSED", {{0, 0, 4, 4}}), 500, 500);
    for (int i = 0; i < 3; ++i)
        s.Add(s.AddName("DIAL_" + std::to_string(i + 1), {{0, 0, 40, 40}}), int16_t(100 + 100 * i), 100);
    s.Add(s.AddName("dial_x", {{0, 0, 40, 40}}), 100, 300);
    return s;
}

int Angle(PuzzleScene& ps, int dial)
{
    return int(ps.scene->FindObject(("DIAL_" + std::to_string(dial + 1)).c_str())->angle);
}

// Presses dial until it shows the angle.
void TurnTo(PuzzleScene& ps, CEventListener& p, int dial, int angle)
{
    for (int k = 0; k < 12 && Angle(ps, dial) % 360 != angle % 360; ++k)
        p.MouseDown(100 + 100 * dial, 100, 1);
    ASSERT_EQ(Angle(ps, dial) % 360, angle % 360);
}

} // namespace

TEST(CTVPanelPuzzle, SeededStartAndTurningPast360)
{
    Orvo::CrtSRand(5);
    PuzzleScene ps(Panel());
    ps.host.setFlags = {"TVSIGNS"};
    auto p = ps.Make<CTVPanelPuzzle>("TVPanel");
    ASSERT_TRUE(p);
    Orvo::CrtSRand(101);
    int expected[3];
    for (int& e : expected)
        e = (Orvo::CrtRand() % 12) * 30;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Angle(ps, i), expected[i]);
    EXPECT_EQ(p->mTypeID, 1201);
    EXPECT_FALSE(p->IsInPlay());

    ps.scene->FindObject("DIAL_1")->angle = 330;
    p->MouseDown(100, 100, 1);
    EXPECT_EQ(Angle(ps, 0), 360);
    p->MouseDown(100, 100, 1);
    EXPECT_EQ(Angle(ps, 0), 30);
    EXPECT_EQ(ps.host.Count("sound TVCLICK"), 2);
    EXPECT_EQ(ps.host.Count("banner <TVSIGNS_COMBINATION> 5"), 0);

    // A lower-case "dial" is no dial.
    p->MouseDown(100, 300, 1);
    EXPECT_EQ(ps.host.Count("sound TVCLICK"), 2);
}

TEST(CTVPanelPuzzle, EveryPressOnTheCombinationReportsAndTheClueIsOnlyAdvice)
{
    PuzzleScene ps(Panel());
    auto p = ps.Make<CTVPanelPuzzle>("tvpanel");
    ASSERT_TRUE(p);
    // Without the clue the banner shows and the dial still turns.
    int before = Angle(ps, 2);
    p->MouseDown(300, 100, 1);
    EXPECT_EQ(ps.host.Count("banner <TVSIGNS_COMBINATION> 5"), 1);
    EXPECT_EQ(Angle(ps, 2) % 360, (before + 30) % 360);

    ps.host.setFlags = {"TVSIGNS"};
    TurnTo(ps, *p, 0, CTVPanelPuzzle::kTargets[0]);
    TurnTo(ps, *p, 1, CTVPanelPuzzle::kTargets[1]);
    ps.host.log.clear();
    TurnTo(ps, *p, 2, CTVPanelPuzzle::kTargets[2]);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
    // No solved mark: a full turn of a dial lands on the combination again and reports again.
    for (int k = 0; k < 12; ++k)
        p->MouseDown(100, 100, 1);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 2);

    // While the cover object is hidden the panel takes no presses.
    ps.scene->FindObject("CLOSED")->hidden = true;
    size_t logged = ps.host.log.size();
    p->MouseDown(100, 100, 1);
    EXPECT_EQ(ps.host.log.size(), logged);
}

TEST(CTVPanelPuzzle, RestartAndSavedSceneStartTheSame)
{
    PuzzleScene ps(Panel());
    auto p = ps.Make<CTVPanelPuzzle>("tvpanel");
    ASSERT_TRUE(p);
    int start[3] = {Angle(ps, 0), Angle(ps, 1), Angle(ps, 2)};
    p->MouseDown(200, 100, 1);
    KeyValueStore store;
    ASSERT_TRUE(ps.scene->SaveObjectStates(store, 1));
    EXPECT_TRUE(p->SaveState(&store));
    ps.scene = ps.Reload();
    ASSERT_TRUE(ps.scene->LoadObjectStates(store, 1));
    auto q = ps.Make<CTVPanelPuzzle>("tvpanel");
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->LoadState(&store));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Angle(ps, i), start[i]);
    EXPECT_FALSE(q->Skip());
}

}  // namespace CTVPanelPuzzleTest
