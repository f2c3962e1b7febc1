// Achievements: awarding one into the profile with the shop location told, the popup restarted by
// its phase, showing the earned ones again (or the notice that there are none), the popups'
// timing and their places on the screen, the badge's texts and its SHOP button.
#include "ScreenFeatureFixture.h"

#include <functional>

namespace ScreenSelectAchievementsTest {

using namespace ScreenFeatureTest;

namespace {

const AchievementPopup* PopupOf(ScreenSelect& s, int index)
{
    for (const AchievementPopup& p : s.AchievementPopups)
        if (p.index == index)
            return &p;
    return nullptr;
}

struct AchievementGame : Game {
    RecordingFont font;
    SmallFontInstalled installed{&font};

    AchievementGame()
    {
        for (int i = 0; i < 6; ++i) {
            app.Text("ACH_" + std::to_string(i), "Title " + std::to_string(i));
            app.Text("ACH_" + std::to_string(i) + "_DESC", "About " + std::to_string(i));
        }
        app.Text("ACH_3_ORIGINAL", "Coins: %d");
        app.Text("ACH_4_ORIGINAL", "%d of %d shapes");
        app.Text("ACH_5_ORIGINAL", "%i/%u found");
        app.Text("ACH_3_SHOP", "SHOP");
        app.Text("NOACH", "Nothing yet");
        app.Text("EXTRA_CONTENT_5", "Achievements");
    }
    ProfileRecord& Profile() { return *player.Profile(); }
};

} // namespace

TEST(ScreenSelectAchievements, AwardIntoTheProfileAndTellTheShop)
{
    AchievementGame g;
    ScreenSelect& s = g.Screen();
    ASSERT_EQ(s.AchievementPopups.size(), 1u); // the coin popup, finished
    EXPECT_EQ(s.AchievementPopups[0].index, 3);
    EXPECT_EQ(s.AchievementPopups[0].time, 1);

    s.AwardAchievement(0);
    EXPECT_TRUE(g.Profile().mAchievements[0]);
    EXPECT_FALSE(g.Profile().mAchievements[1]);
    EXPECT_EQ(g.host.Count("ACH"), 1);
    EXPECT_TRUE(g.Flag("SHOP_HEARD_0")); // the shop's "ACH1"
    ASSERT_NE(PopupOf(s, 0), nullptr);
    EXPECT_EQ(PopupOf(s, 0)->time, 0);

    // The coin popup is there already and starts over; the shop hears of it as "ACH4".
    s.AwardAchievement(3);
    EXPECT_EQ(s.AchievementPopups.size(), 2u);
    EXPECT_EQ(PopupOf(s, 3)->time, 0);
    EXPECT_TRUE(g.Flag("SHOP_HEARD_3"));

    // The shop has nothing for the others.
    s.AwardAchievement(5);
    EXPECT_TRUE(g.Profile().mAchievements[5]);
    EXPECT_EQ(s.AchievementPopups.size(), 3u);
    EXPECT_EQ(g.host.Count("ACH"), 3);

    // ACH and ADD COIN reach it through the script commands.
    g.Execute(SC_ACH, "1");
    EXPECT_TRUE(g.Profile().mAchievements[1]);
}

TEST(ScreenSelectAchievements, AwardAgainRestartsByPhase)
{
    struct Case {
        float before, after;
    };
    const Case cases[] = {
        {0.1f, 0.1f}, // sliding in: goes on
        {0.2f, 0.2f},
        {0.5f, 0.2f}, // in view: stays for its full time
        {0.8f, 0.2f},
        {0.9f, 0.0f}, // sliding out: starts over
        {1.0f, 0.0f}, // finished
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        AchievementGame g;
        ScreenSelect& s = g.Screen();
        s.AchievementPopups.push_back({2, c.before});
        s.AwardAchievement(2);
        EXPECT_EQ(s.AchievementPopups.size(), 2u);
        EXPECT_EQ(PopupOf(s, 2)->time, c.after);
    }
}

TEST(ScreenSelectAchievements, NumbersOutsideTheTableAwardNothing)
{
    for (int index : {6, 100, -2, -1000}) {
        SCOPED_TRACE(index);
        AchievementGame g;
        ScreenSelect& s = g.Screen();
        s.AwardAchievement(index);
        EXPECT_EQ(s.AchievementPopups.size(), 1u);
        EXPECT_EQ(s.AchievementPopups[0].time, 1);
        EXPECT_FALSE(g.Profile().HasAchievement());
        EXPECT_TRUE(g.host.sounds.empty());
        EXPECT_TRUE(g.app.boxes.empty());
    }
}

TEST(ScreenSelectAchievements, ShowingTheEarnedOnesAgain)
{
    {
        // Nothing earned: the coin popup alone does not count, and the player is told.
        AchievementGame g;
        ScreenSelect& s = g.Screen();
        s.AwardAchievement(-1);
        ASSERT_EQ(g.app.boxes.size(), 1u);
        EXPECT_EQ(g.app.boxes[0].header, "Achievements");
        EXPECT_EQ(g.app.boxes[0].text, "Nothing yet");
        EXPECT_EQ(s.AchievementPopups.size(), 1u);
        EXPECT_EQ(s.AchievementPopups[0].time, 0);
        EXPECT_TRUE(g.host.sounds.empty());
    }
    {
        AchievementGame g;
        ScreenSelect& s = g.Screen();
        g.Profile().mAchievements[1] = true;
        g.Profile().mAchievements[4] = true;
        s.AchievementPopups.push_back({4, 0.5f});
        s.AwardAchievement(-1);
        EXPECT_TRUE(g.app.boxes.empty());
        ASSERT_EQ(s.AchievementPopups.size(), 3u);
        EXPECT_EQ(PopupOf(s, 4)->time, 0.2f);
        EXPECT_EQ(PopupOf(s, 1)->time, 0);
        EXPECT_EQ(PopupOf(s, 3)->time, 0);
        EXPECT_EQ(PopupOf(s, 0), nullptr);
        EXPECT_FALSE(g.Flag("SHOP_HEARD_0")); // showing is not awarding
    }
}

TEST(ScreenSelectAchievements, PopupsLastAboutSevenSeconds)
{
    AchievementGame g;
    ScreenSelect& s = g.Screen();
    s.AchievementPopups = {{0, 0.0f}, {1, 0.99f}};
    s.AdvanceAchievementPopups(100);
    EXPECT_FLOAT_EQ(s.AchievementPopups[0].time, 0.15f);
    EXPECT_EQ(s.AchievementPopups[1].time, 1);
    // From the start, through the screen's frame.
    s.AchievementPopups[0].time = 0;
    int frames = 0;
    while (s.AchievementPopups[0].time < 1) {
        s.Update(1);
        ++frames;
    }
    EXPECT_NEAR(frames * 0.01f, 6.67f, 0.05f);
}

TEST(ScreenSelectAchievements, PopupsComeFromTheLeftThenTheRight)
{
    AchievementGame g;
    ScreenSelect& s = g.Screen();
    // In list order: the coin popup finished, three in view, one sliding in on the right, and
    // one sliding out on the right as well.
    s.AchievementPopups.push_back({0, 0.5f});
    s.AchievementPopups.push_back({1, 0.5f});
    s.AchievementPopups.push_back({2, 0.5f});
    s.AchievementPopups.push_back({4, 0.1f});
    s.AchievementPopups.push_back({5, 0.9f});
    Canvas canvas;
    s.DrawAchievementPopups(canvas.g.get());

    // The title starts 77 pixels right of the popup's x.
    struct Expected {
        const char* title;
        int x;
    };
    const Expected expected[] = {
        {"Title 0", 180 - 77},
        {"Title 1", 180 - 77},
        {"Title 2", 180 - 77},
        {"Title 4", 1280 - 180 + 180 - 77},
        {"Title 5", 1280 - 179 + 180 - 77},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.title);
        const RecordingFont::Drawn* d = g.font.Find(e.title);
        ASSERT_NE(d, nullptr);
        EXPECT_NEAR(d->x, e.x, 1);
    }
    EXPECT_EQ(g.font.Find("Title 3"), nullptr);
    // Rows 210 apart from y 140; the fourth starts the right-hand column at the top again.
    const int top = g.font.Find("Title 0")->y;
    EXPECT_EQ(g.font.Find("Title 1")->y, top + 210);
    EXPECT_EQ(g.font.Find("Title 2")->y, top + 420);
    EXPECT_EQ(g.font.Find("Title 4")->y, top);
    EXPECT_EQ(g.font.Find("Title 5")->y, top + 210);
    // The right-hand ones use the mirrored panel.
    Orvo::SceneObject* right = s.AchievementsScene->FindObject("PANEL1");
    EXPECT_EQ(right->y, 140 + 210 - 15);

    // Nothing on the 2D display, and the SHOP button leaves the view so it takes no clicks.
    Orvo::SceneObject* shop = s.AchievementsScene->FindObject("SHOP_UNPRESSED");
    EXPECT_GT(shop->y, 0);
    g.font.drawn.clear();
    Canvas flat(false);
    s.DrawAchievementPopups(flat.g.get());
    EXPECT_TRUE(g.font.drawn.empty());
    EXPECT_EQ(shop->y, -1000);
}

TEST(ScreenSelectAchievements, BadgeTextsAndShopButton)
{
    struct Case {
        int index;
        const char* description;
        int panelX; // the coin badge's panel sits 40 pixels further left
    };
    const Case cases[] = {
        {0, "About 0", 500},
        {3, "Coins: 7", 460},
        {4, "2 of 18 shapes", 500},
        {5, "3/10 found", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        AchievementGame g;
        g.Profile().mCoins = 7;
        g.Profile().mMO = 2;
        g.Profile().mMC = 3;
        ScreenSelect& s = g.Screen();
        Canvas canvas;
        s.DrawAchievementBadge(canvas.g.get(), c.index, 500, 300, false);

        Orvo::QelFile* scene = s.AchievementsScene;
        Orvo::SceneObject* panel = scene->FindObject("PANEL");
        EXPECT_EQ(panel->x, c.panelX);
        EXPECT_EQ(panel->y, 285);
        Orvo::SceneObject* badge = scene->FindObject(("A" + std::to_string(c.index + 1)).c_str());
        EXPECT_EQ(badge->x, 500);
        EXPECT_EQ(badge->y, 300);
        Orvo::SceneObject* shop = scene->FindObject("SHOP_UNPRESSED");
        EXPECT_EQ(shop->x, c.panelX);
        EXPECT_EQ(shop->y, 400);

        const RecordingFont::Drawn* title = g.font.Find("Title " + std::to_string(c.index));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->x, 500 - 107 + 30);
        EXPECT_EQ(title->color, Orvo::Color(150, 150, 255));
        const RecordingFont::Drawn* description = g.font.Find(c.description);
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->x, 500 - 107 + 35);
        EXPECT_EQ(description->color, Orvo::Color(255, 255, 255));
        const RecordingFont::Drawn* caption = g.font.Find("SHOP");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->x, c.panelX - 20); // centred on the button
        EXPECT_EQ(caption->color, Orvo::Color(255, 255, 255));
    }
}

TEST(ScreenSelectAchievements, ProgressTextsAreNeverUsedAsFormats)
{
    AchievementGame g;
    g.app.Text("ACH_4_ORIGINAL", "%s of %n%%%d%x");
    g.Profile().mMO = 2;
    Canvas canvas;
    g.Screen().DrawAchievementBadge(canvas.g.get(), 4, 500, 300, false);
    EXPECT_NE(g.font.Find("2 of 18%"), nullptr);
}

TEST(ScreenSelectAchievements, NoShopButtonInTheShop)
{
    for (const char* shopScreen : {"PENGUIN_IGLOO", "PENGUIN_IGLOO_ZI_1"}) {
        SCOPED_TRACE(shopScreen);
        AchievementGame g;
        ScreenSelect& s = g.Screen();
        g.Record(kShop).Name = shopScreen;
        s.ActiveScreenID = kShop;
        s.AchievementPopups.push_back({0, 0.5f});
        Canvas canvas;
        s.DrawAchievementPopups(canvas.g.get());
        EXPECT_NE(g.font.Find("Title 0"), nullptr);
        EXPECT_EQ(g.font.Find("SHOP"), nullptr);
        EXPECT_EQ(s.AchievementsScene->FindObject("SHOP_UNPRESSED")->y, -1000);
    }
}

TEST(ScreenSelectAchievements, APopupWaitsWhileThePointerRestsOnItsShopButton)
{
    AchievementGame g;
    ScreenSelect& s = g.Screen();
    Canvas canvas;
    auto play = [&](float seconds) {
        for (int i = 0; i < int(seconds * 100); ++i) {
            s.Update(1);
            s.DrawAchievementPopups(canvas.g.get());
        }
    };
    s.AwardAchievement(3);
    play(1.5f); // slid in
    Orvo::SceneObject* shop = s.AchievementsScene->FindObject("SHOP_UNPRESSED");
    const int x = int(shop->x), y = int(shop->y);
    ASSERT_GT(y, 0);
    s.MouseMove(x, y);
    ASSERT_TRUE(s.ShopHover);

    // The pointer stays still, as a player's does while reading before the click.
    play(10);
    EXPECT_LT(PopupOf(s, 3)->time, 0.8f);
    EXPECT_EQ(int(shop->x), x);
    EXPECT_EQ(int(shop->y), y);
    s.HudPress(x, y);
    EXPECT_EQ(s.ActiveScreenID, kShop);

    // Off the button it goes its way.
    s.ActiveScreenID = kHall;
    s.MouseMove(640, 400);
    play(3.5f);
    EXPECT_EQ(PopupOf(s, 3)->time, 1);
}

}  // namespace ScreenSelectAchievementsTest
