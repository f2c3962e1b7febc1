// The new-clue and new-person notices: started by the script commands, their timing on a virtual
// clock (a clue always goes first, a person's banner waits for it), a click ending only a rest,
// and where the pictures are drawn while they fly in, rest, turn and fly into the journal button.
#include "ScreenFeatureFixture.h"

#include "game/script/Diary.h"

#include <functional>

namespace ScreenSelectNoticesTest {

using namespace ScreenFeatureTest;

namespace {

// A puzzle that only counts the clicks it receives.
class ClickCount : public CEventListener {
public:
    ClickCount() : CEventListener(3, nullptr) {}
    void MouseDown(int, int, int) override { ++clicks; }
    int clicks = 0;
};

// Seconds of frames of 10 ms until the screen has no notice running.
float SecondsBusy(ScreenSelect& s)
{
    int frames = 0;
    while (s.NoticeRunning() && frames < 100000) {
        s.UpdateNotices(1);
        ++frames;
    }
    return frames * 0.01f;
}

struct NoticeGame : Game {
    NoticeGame()
    {
        app.pictures["Data/pics/KEY"] = {100, 60, 0xFFFF0000u};
        app.pictures["Data/pics/PERSON3"] = {80, 120, 0xFF00FF00u};
        app.pictures["Data/pics/PERSON3_Unknown"] = {80, 120, 0xFF0000FFu};
        app.Text("PERSONNEW", "New person: ");
        app.Text("PERSON3", "Ann");
    }
};

} // namespace

TEST(ScreenSelectNotices, ScriptsStartTheNotices)
{
    NoticeGame g;
    ScreenSelect& s = g.Screen();
    // Without CLUEREF the first clue flies in from the middle of the view's width.
    EXPECT_EQ(s.ClueOriginX, 640);
    EXPECT_EQ(s.ClueOriginY, 384);

    g.Execute(SC_CLUE, "KEY");
    ASSERT_NE(s.NewClueImage, nullptr);
    EXPECT_EQ(s.NewClueImage->mWidth, 100);
    EXPECT_EQ(s.ClueNoticeTime, 2);
    ASSERT_NE(s.Journal, nullptr);
    EXPECT_GE(s.Journal->FindClue("KEY"), 0); // the page is in the journal while the notice plays

    g.Execute(SC_SET, "PERSON3");
    ASSERT_NE(s.PersonPortraitImage, nullptr);
    ASSERT_NE(s.NewPersonImage, nullptr);
    EXPECT_EQ(s.PersonPortraitImage->mWidth, 80);
    EXPECT_EQ(s.NewPersonName, "PERSON3");
    EXPECT_EQ(s.PersonNoticeTime, 3);

    // A person is introduced once.
    s.PersonNoticeTime = 0;
    g.Execute(SC_SET, "PERSON3");
    EXPECT_EQ(s.PersonNoticeTime, 0);
}

TEST(ScreenSelectNotices, ClueTiming)
{
    NoticeGame g;
    ScreenSelect& s = g.Screen();
    s.ClueNoticeTime = 2;
    // A second of flying in ends exactly at the rest.
    int frames = 0;
    while (!s.ClueNoticeHold && frames < 1000) {
        s.UpdateNotices(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 100, 1);
    EXPECT_EQ(s.ClueNoticeTime, 1.0f);
    EXPECT_EQ(s.ClueNoticeHoldTime, 0);
    // It rests for two seconds without moving.
    for (int i = 0; i < 199; ++i)
        s.UpdateNotices(1);
    EXPECT_TRUE(s.ClueNoticeHold);
    EXPECT_EQ(s.ClueNoticeTime, 1.0f);
    // Then a second of flying out, ending exactly at 0.
    const float rest = SecondsBusy(s);
    EXPECT_NEAR(rest, 1.0f, 0.03f);
    EXPECT_EQ(s.ClueNoticeTime, 0.0f);

    s.ClueNoticeTime = 2;
    s.ClueNoticeHold = false;
    EXPECT_NEAR(SecondsBusy(s), 4.0f, 0.03f);
}

TEST(ScreenSelectNotices, PersonTimingAndBanner)
{
    NoticeGame g;
    ScreenSelect& s = g.Screen();
    g.Execute(SC_SET, "PERSON3");
    s.UpdateNotices(1);
    EXPECT_EQ(s.TopMessage, "New person: Ann");
    s.TopMessage.clear();
    s.UpdateNotices(1);
    EXPECT_TRUE(s.TopMessage.empty()); // once, on the first frame
    s.PersonNoticeTime = 3;
    EXPECT_NEAR(SecondsBusy(s), 5.0f, 0.03f);
    EXPECT_EQ(s.PersonNoticeTime, 0.0f);
}

TEST(ScreenSelectNotices, APersonWaitsForTheClue)
{
    NoticeGame g;
    ScreenSelect& s = g.Screen();
    g.Execute(SC_CLUE, "KEY");
    g.Execute(SC_SET, "PERSON3");
    s.TopMessage.clear();
    int frames = 0;
    while (s.ClueNoticeTime > 0) {
        s.UpdateNotices(1);
        ++frames;
        ASSERT_EQ(s.PersonNoticeTime, 3.0f);
        ASSERT_TRUE(s.TopMessage.empty());
    }
    // The person's banner comes on the first frame after the clue has flown out.
    s.UpdateNotices(1);
    EXPECT_EQ(s.TopMessage, "New person: Ann");
    EXPECT_NEAR((frames + 1) * 0.01f + SecondsBusy(s), 9.0f, 0.05f);
}

TEST(ScreenSelectNotices, AClickOnlyEndsARest)
{
    NoticeGame g;
    ScreenSelect& s = g.Screen();
    auto* puzzle = new ClickCount();
    g.Record(kHall).Puzzle = puzzle;
    s.Update(1); // the screen's clocks start

    s.MouseDown(100, 100, 1);
    EXPECT_EQ(puzzle->clicks, 1); // the location takes clicks when no notice runs

    struct Case {
        const char* what;
        std::function<void(ScreenSelect&)> setUp;
        std::function<void(ScreenSelect&)> check;
    };
    const Case cases[] = {
        {"clue flying in",
         [](ScreenSelect& s) { s.ClueNoticeTime = 1.5f; },
         [](ScreenSelect& s) { EXPECT_EQ(s.ClueNoticeTime, 1.5f); }},
        {"clue resting",
         [](ScreenSelect& s) {
             s.ClueNoticeTime = 1;
             s.ClueNoticeHold = true;
         },
         [](ScreenSelect& s) { EXPECT_FALSE(s.ClueNoticeHold); }},
        {"person resting",
         [](ScreenSelect& s) {
             s.PersonNoticeTime = 1;
             s.PersonNoticeHold = true;
         },
         [](ScreenSelect& s) { EXPECT_FALSE(s.PersonNoticeHold); }},
        {"clue rest ends first",
         [](ScreenSelect& s) {
             s.ClueNoticeTime = 1;
             s.ClueNoticeHold = true;
             s.PersonNoticeTime = 1;
             s.PersonNoticeHold = true;
         },
         [](ScreenSelect& s) {
             EXPECT_FALSE(s.ClueNoticeHold);
             EXPECT_TRUE(s.PersonNoticeHold);
         }},
        {"person waiting", [](ScreenSelect& s) { s.PersonNoticeTime = 3; },
         [](ScreenSelect& s) { EXPECT_EQ(s.PersonNoticeTime, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.ClueNoticeTime = s.PersonNoticeTime = 0;
        s.ClueNoticeHold = s.PersonNoticeHold = false;
        c.setUp(s);
        s.MouseDown(100, 100, 1);
        c.check(s);
        EXPECT_EQ(puzzle->clicks, 1);
    }
}

TEST(ScreenSelectNotices, AMissingPictureStillTakesItsTime)
{
    NoticeGame g;
    ScreenSelect& s = g.Screen();
    g.Execute(SC_CLUE, "NO_SUCH_PICTURE");
    EXPECT_EQ(s.NewClueImage, nullptr);
    EXPECT_TRUE(s.NoticeRunning());
    Canvas canvas;
    s.DrawNotices(canvas.g.get());
    EXPECT_TRUE(canvas.Calls().empty());
    EXPECT_NEAR(SecondsBusy(s), 4.0f, 0.03f);
}

TEST(ScreenSelectNotices, ClueFliesInRestsAndFliesToTheJournalButton)
{
    NoticeGame g;
    ScreenSelect& s = g.Screen();
    g.Execute(SC_CLUE, "KEY");
    s.ClueOriginX = 200;
    s.ClueOriginY = 600;
    // The journal button sits at (60, 710).
    struct Case {
        float time;
        Orvo::Rect dest;
    };
    const Case cases[] = {
        {2.0f, Orvo::Rect(200 - 5, 600 - 3, 10, 6)},      // 10 % at the origin
        {1.5f, Orvo::Rect(420 - 27, 460 - 16, 55, 33)},   // half way, 55 %
        {1.0f, Orvo::Rect(640 - 50, 320 - 30, 100, 60)},  // resting in the middle
        {0.5f, Orvo::Rect(350 - 27, 515 - 16, 55, 33)},   // half way to the journal
        {0.01f, Orvo::Rect(65 - 5, 707 - 3, 10, 6)},      // nearly there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        s.ClueNoticeTime = c.time;
        s.PersonNoticeTime = 2; // a person notice behind it is not drawn
        Canvas canvas;
        s.DrawNotices(canvas.g.get());
        ASSERT_EQ(canvas.Calls().size(), 1u);
        EXPECT_EQ(canvas.Calls()[0].image, s.NewClueImage);
        EXPECT_EQ(canvas.Calls()[0].dest, c.dest);
    }
}

TEST(ScreenSelectNotices, PersonCardTurnsAndFliesToTheJournalButton)
{
    NoticeGame g;
    ScreenSelect& s = g.Screen();
    g.Execute(SC_SET, "PERSON3");
    struct Case {
        float time;
        bool portrait;
        Orvo::Rect dest;
        int alpha; // -1: drawn without colour modulation
    };
    const Case cases[] = {
        {3.0f, false, Orvo::Rect(600, 260, 80, 120), 0},      // the silhouette starts invisible
        {2.75f, false, Orvo::Rect(600, 260, 80, 120), 127},   // fading in
        {2.0f, false, Orvo::Rect(600, 260, 80, 120), -1},     // full width until here
        {1.75f, false, Orvo::Rect(620, 260, 40, 120), -1},    // turning away
        {1.25f, true, Orvo::Rect(620, 260, 40, 120), -1},     // the portrait turning in
        {1.0f, true, Orvo::Rect(600, 260, 80, 120), -1},      // resting in the middle
        {0.5f, true, Orvo::Rect(350 - 22, 515 - 33, 44, 66), -1}, // half way to the journal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        s.PersonNoticeTime = c.time;
        Canvas canvas;
        s.DrawNotices(canvas.g.get());
        ASSERT_EQ(canvas.Calls().size(), 1u);
        const DrawCall& call = canvas.Calls()[0];
        EXPECT_EQ(call.image, c.portrait ? s.PersonPortraitImage : s.NewPersonImage);
        EXPECT_EQ(call.dest, c.dest);
        if (c.alpha < 0)
            EXPECT_EQ(call.color, Orvo::Color::White);
        else
            EXPECT_EQ(call.color, Orvo::Color(255, 255, 255, c.alpha));
        EXPECT_FALSE(canvas.g->GetModulateImages());
    }

    // Without the portrait nothing of the person is drawn.
    delete s.PersonPortraitImage;
    s.PersonPortraitImage = nullptr;
    s.PersonNoticeTime = 2;
    Canvas canvas;
    s.DrawNotices(canvas.g.get());
    EXPECT_TRUE(canvas.Calls().empty());
}

}  // namespace ScreenSelectNoticesTest
