// The igloo shop: goods laid out four at a time along the panel, the tooltip of the one under
// the pointer, buying with confirmation and enough coins (the script's BUY_ action first, then
// the coins), refusals and shortfalls that change nothing, sold goods staying sold with the
// scene's saved states, the coin popup held on view in the shop only, and a safe question text.
#include "ImageSceneFixture.h"

#include "game/puzzles/CIgloo.h"
#include "game/scene/SceneTypes.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace CIglooTest {

using namespace PuzzleTest;

namespace {

// Answers the shop's questions from the fields below and writes what the shop does to the
// inherited log, in call order. The tests check that order as well as the calls, so a new override
// that logs would shift the positions they look at.
struct ShopHost : RecordingHost {
    std::string GetString(const std::string& id) override
    {
        auto it = strings.find(id);
        // An id without an entry comes back in angle brackets, so a text the shop failed to find
        // shows up in the log instead of passing as empty.
        return it == strings.end() ? "<" + id + ">" : it->second;
    }
    bool IsActiveScreen(const std::string& name) override { return name == activeScreen; }
    void VisitAchievementPopupTimes(int index, const std::function<void(float&)>& visit) override
    {
        // Several popups may share one index, so the search goes on after a match. The time is
        // handed over by reference, so what the visitor writes lands in popups.
        for (auto& p : popups)
            if (p.first == index)
                visit(p.second);
    }
    int GetCoins() override { return coins; }
    void SetCoins(int c) override
    {
        // Only a change made through this call is logged. Tests set the field directly to give out
        // coins without adding a log entry.
        coins = c;
        log.push_back("coins " + std::to_string(c));
    }
    void ShowTooltip(const std::string& text, int x, int y) override
    {
        log.push_back("tooltip " + text + " @" + std::to_string(x) + "," + std::to_string(y));
    }
    void DrawTooltip(Orvo::Graphics*) override { log.push_back("draw tooltip"); }
    void DrawTopMessage(Orvo::Graphics*) override { log.push_back("draw banner"); }
    int DoMessageBox(const std::string& text, const std::string& header, bool twoButtons, bool, bool, bool) override
    {
        // A box with two buttons ends in "|?" in the log, which tells a question from a plain
        // notice.
        log.push_back("box " + header + "|" + text + (twoButtons ? "|?" : ""));
        // Answers are used up from the front, one for each box opened. When none are left the box
        // returns 0, the same value as a refusal.
        if (answers.empty())
            return 0;
        int a = answers.front();
        answers.pop_front();
        return a;
    }

    std::map<std::string, std::string> strings{{"SHOP", "Shop"},
                                               {"COINS", "coins"},
                                               {"PURCHASE_ITEM", "Buy %s for %d?"},
                                               {"OUT_OF_MONEY", "Not enough coins"}};
    std::string activeScreen;
    std::vector<std::pair<int, float>> popups;
    int coins = 0;
    std::deque<int> answers;
};

const char* const kGoods[] = {"PENGUIN_ITEM_FISH", "PENGUIN_ITEM_HAT", "PENGUIN_ITEM_SLED", "PENGUIN_ITEM_LAMP",
                              "PENGUIN_ITEM_ROPE", "PENGUIN_ITEM_KEY"};

// Builds the panel, its buttons and up to six goods, the length of kGoods. The goods start in a
// column at x 50, away from the panel, so a good found on a slot was put there by Draw.
SceneTest::SceneSpec Shop(int goods = 6)
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("PANEL_1024", {{0, 0, 40, 10}}), 640, 10);
    for (const char* n : {"CLOSE", "CLOSE_PUSHED", "LEFT", "RIGHT"})
        s.Add(s.AddName(n, {{0, 0, 10, 10}}), 20, 20);
    s.Add(s.AddName("penguin_item_toy", {{0, 0, 10, 10}}), 30, 30);
    for (int i = 0; i < goods; ++i)
        s.Add(s.AddName(kGoods[i], {{0, 0, 10, 10}}), 50, int16_t(50 + 20 * i));
    return s;
}

// The shop with goods named ItemA, ItemB and so on at 5, 10, 15 coins and up. The puzzle is
// declared after the host and so is destroyed before it.
struct ShopGame : ImageScene {
    explicit ShopGame(int goods = 6) : ImageScene(Shop(goods))
    {
        // The host and its texts are in place before the puzzle is made, so the puzzle has them
        // from its first call.
        SetPuzzleHost(&shop);
        for (int i = 0; i < goods; ++i) {
            shop.strings[kGoods[i]] = std::string("Item") + char('A' + i);
            shop.strings[std::string(kGoods[i]) + "_PRICE"] = std::to_string(5 * (i + 1));
        }
        puzzle = Make<CIgloo>("igloo");
    }
    Orvo::SceneObject* Good(int i) { return Obj(kGoods[i]); }
    // Presses at the good's scene position without adding the scene offset, so it hits only while
    // that offset is zero. Call Draw first, because Draw puts the goods on their slots. Give one
    // answer for each box expected.
    void Buy(int i, std::deque<int> answers)
    {
        shop.answers = std::move(answers);
        puzzle->MouseDown(int(Good(i)->x), int(Good(i)->y), 1);
    }
    ShopHost shop;
    std::unique_ptr<CIgloo> puzzle;
};

} // namespace

TEST(CIgloo, LaysTheFirstFourGoodsAlongThePanel)
{
    ShopGame g;
    ASSERT_TRUE(g.puzzle);
    EXPECT_EQ(g.puzzle->mTypeID, 1001);
    EXPECT_FALSE(g.puzzle->IsInPlay());
    EXPECT_FALSE(g.puzzle->Skip());
    EXPECT_EQ(g.puzzle->GetInstructions(), "");

    struct Case {
        int sx, sy;
    } cases[] = {{0, 0}, {100, -20}};
    // The second case shows that the layout follows the screen, not the scene: with offset (100,
    // -20) CLOSE goes to x 1280 - 100 - 50 = 1130 and the panel to y 800 + 20 - 62 = 758, which
    // puts the goods at y 783.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy);
        g.scene->offsetX = c.sx;
        g.scene->offsetY = c.sy;
        // Shown again before each draw, so the check below proves that Draw hides it and not that
        // an earlier pass left it hidden.
        g.Obj("LEFT")->hidden = false;
        g.puzzle->Draw(nullptr);
        EXPECT_EQ(g.Obj("CLOSE")->x, 1280 - c.sx - 50);
        EXPECT_EQ(g.Obj("CLOSE_PUSHED")->x, 1280 - c.sx - 50);
        const float panelY = float(800 - c.sy - 62);
        EXPECT_EQ(g.Obj("PANEL_1024")->y, panelY);
        EXPECT_TRUE(g.Obj("LEFT")->hidden);
        EXPECT_TRUE(g.Obj("RIGHT")->hidden);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(kGoods[i]);
            // Four slots at x 345, 495, 645 and 795 take goods 0 to 3; goods 4 and 5 wait hidden.
            EXPECT_EQ(g.Good(i)->hidden, i >= 4);
            if (i < 4) {
                EXPECT_EQ(g.Good(i)->x, 345 + 150 * i);
                EXPECT_EQ(g.Good(i)->y, panelY + 25);
            }
        }
        EXPECT_EQ(g.Obj("penguin_item_toy")->x, 30) << "goods are named with upper case";
        EXPECT_EQ(g.puzzle->WindowStart(), 0);
    }
    EXPECT_EQ(g.shop.Count("draw tooltip"), 2);
    EXPECT_EQ(g.shop.Count("draw banner"), 2);
}

TEST(CIgloo, TheGoodUnderThePointerShowsItsNameAndPrice)
{
    ShopGame g;
    g.scene->offsetX = 10;
    g.scene->offsetY = -20;
    g.puzzle->Draw(nullptr);
    // Item 1 sits at (495, 783) in the scene, (505, 763) on the screen.
    struct Case {
        int x, y;
        int hovered; // good index or -1
    } cases[] = {{505, 763, 1},           {505 + 49, 763, 1}, {505 + 50, 763, -1}, {505 + 30, 763 + 39, 1},
                 {505 + 30, 763 + 40, -1}, {355, 763, 0},      {900, 300, -1}};
    // The reach around a good's centre is 50 px across and 40 px down, with the limit itself
    // outside: 49 and 39 still hit, 50 and 40 miss.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        g.shop.log.clear();
        g.puzzle->MouseMove(c.x, c.y);
        g.puzzle->Draw(nullptr);
        if (c.hovered < 0) {
            EXPECT_EQ(g.puzzle->HoveredItem(), -1);
            // ShowTooltip would have logged its text before the drawing, so this as the first
            // entry means that no tooltip was set.
            EXPECT_EQ(g.shop.log.front(), "draw tooltip");
            continue;
        }
        EXPECT_EQ(g.puzzle->HoveredItem(), g.scene->FindObjectIndex(kGoods[c.hovered]));
        // The tooltip is placed by the good and not by the pointer. Good 1 gives 345 + 150 + 10 =
        // 505 wherever inside it the pointer stands.
        const int sx = 345 + 150 * c.hovered + 10;
        EXPECT_EQ(g.shop.log.front(), "tooltip Item" + std::string(1, char('A' + c.hovered)) + ": " +
                                          std::to_string(5 * (c.hovered + 1)) + " coins @" + std::to_string(sx) +
                                          ",728");
    }
}

TEST(CIgloo, BuyingNeedsAYesAndTheCoinsThenTheScriptRunsFirst)
{
    struct Case {
        const char* what;
        // The first answer goes to the question; the second, in the case that is one coin short,
        // to the notice that follows.
        std::deque<int> answers;
        int coins;
        bool sold;
        int coinsAfter;
    } cases[] = {{"exact coins", {1}, 10, true, 0},
                 {"one short", {1, 1}, 9, false, 9},
                 {"refused", {0}, 100, false, 100},
                 {"no box could open", {-1}, 100, false, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new shop, because a sale marks the good static and would spoil the next
        // case.
        ShopGame g;
        g.shop.coins = c.coins;
        g.puzzle->Draw(nullptr);
        g.shop.log.clear();
        g.Buy(1, c.answers); // ItemB, 10 coins
        ASSERT_FALSE(g.shop.log.empty());
        // The question comes first even when the coins do not suffice; the shortfall is found
        // after the yes.
        EXPECT_EQ(g.shop.log[0], "box Shop|Buy ItemB for 10?|?");
        // A sale is recorded as the static flag on the good's own scene object.
        EXPECT_EQ((g.Good(1)->flags & Orvo::kFlagStatic) != 0, c.sold);
        EXPECT_EQ(g.shop.coins, c.coinsAfter);
        if (c.sold) {
            ASSERT_EQ(g.shop.log.size(), 3u);
            EXPECT_EQ(g.shop.log[1], "action BUY_PENGUIN_ITEM_HAT");
            EXPECT_EQ(g.shop.log[2], "coins 0");
        } else if (c.coins < 10 && c.answers.front() == 1) {
            // The shortfall notice has one button, hence no "|?", and SetCoins is not called at
            // all.
            ASSERT_EQ(g.shop.log.size(), 2u);
            EXPECT_EQ(g.shop.log[1], "box Shop|Not enough coins");
        } else {
            EXPECT_EQ(g.shop.log.size(), 1u);
        }
    }
}

TEST(CIgloo, ASoldGoodLeavesThePanelAndStaysSoldWithTheSavedScene)
{
    ShopGame g;
    g.shop.coins = 100;
    g.puzzle->Draw(nullptr);
    g.Buy(1, {1});
    g.puzzle->Draw(nullptr);
    EXPECT_TRUE(g.Good(1)->hidden);
    // The slot of each good after the sale, -1 for hidden. Goods 2 and 3 close the gap, good 4
    // comes into view at slot 3 and good 5 still waits.
    const int expectedSlot[] = {0, -1, 1, 2, 3, -1};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kGoods[i]);
        EXPECT_EQ(g.Good(i)->hidden, expectedSlot[i] < 0);
        if (expectedSlot[i] >= 0) {
            EXPECT_EQ(g.Good(i)->x, 345 + 150 * expectedSlot[i]);
        }
    }
    // A click where the sold good stood buys nothing.
    g.shop.log.clear();
    g.shop.answers = {1};
    g.puzzle->MouseDown(495 + 200, 0, 1);
    EXPECT_TRUE(g.shop.log.empty());

    KeyValueStore store;
    ASSERT_TRUE(g.scene->SaveObjectStates(store, 4));
    EXPECT_TRUE(g.puzzle->SaveState(&store));
    // The puzzle goes before the scene it was made on is replaced.
    g.puzzle.reset();
    g.scene = std::make_unique<Orvo::QelFile>(&g.app, "PZ", true);
    ASSERT_TRUE(g.scene->LoadObjectStates(store, 4));
    g.puzzle = g.Make<CIgloo>("Igloo");
    EXPECT_TRUE(g.puzzle->LoadState(&store));
    g.puzzle->Draw(nullptr);
    EXPECT_TRUE(g.Good(1)->hidden);
    // Good 4 in the last slot, 345 + 450 = 795, shows that the new puzzle still leaves out good 1.
    EXPECT_EQ(g.Good(4)->x, 345 + 150 * 3);
}

TEST(CIgloo, FewerGoodsThanSlotsMoveToTheRight)
{
    ShopGame g(2);
    g.puzzle->Draw(nullptr);
    EXPECT_EQ(g.Good(0)->x, 345);
    // The first draw still uses start 0 and then moves the window to 2 goods - 4 slots = -2. The
    // next draw puts good i at slot i + 2, so good 0 lands at 645 and good 1 at 795.
    EXPECT_EQ(g.puzzle->WindowStart(), -2);
    g.puzzle->Draw(nullptr);
    EXPECT_EQ(g.Good(0)->x, 345 + 300);
    EXPECT_EQ(g.Good(1)->x, 345 + 450);
}

TEST(CIgloo, TheCoinPopupIsHeldOnViewOnlyInTheShop)
{
    const std::vector<std::pair<int, float>> before = {{3, 1.0f}, {3, 0.5f}, {3, 0.3f}, {3, 0.1f},
                                                       {3, 0.8f}, {3, 0.2f}, {5, 1.0f}, {5, 0.3f}};
    // Only entries with index 3 change: 1.0 drops to 0, while 0.3 and 0.2 are lifted to 0.5. The
    // others, 0.1 among them, stay as they are.
    const float inShop[] = {0, 0.5f, 0.5f, 0.1f, 0.8f, 0.5f, 1.0f, 0.3f};
    ShopGame g;
    g.shop.popups = before;
    g.shop.activeScreen = "FISHING_HOLE";
    g.puzzle->Update(1);
    EXPECT_EQ(g.shop.popups, before);
    g.shop.activeScreen = "PENGUIN_IGLOO";
    g.puzzle->Update(1);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(g.shop.popups[i].second, inShop[i]) << i;
}

TEST(CIgloo, TheQuestionTextIsFilledSafely)
{
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"Buy %s for %d?", "Buy Hat for 10?"},
        {"%d coins for %s", "Hat coins for 10"},
        {"%s %d %s %n %x%%", "Hat 10   %"},
        {"100%% %-5s", "100% Hat"},
        {"trailing %", "trailing "},
        {"%ls and %lld", "Hat and 10"},
        {"", ""},
    };
    // Places are filled in order whatever their letter, the name first and then the price, and
    // further ones become empty. Widths and length marks are dropped, so "%-5s" gives "Hat"
    // without padding. Real printf formatting would be undefined for a text such as "%d coins for
    // %s".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(CIgloo::FormatQuestion(c.format, "Hat", 10), c.expected);
    }
}

TEST(CIgloo, OddPricesAndABareScene)
{
    ShopGame g;
    g.shop.coins = 50;
    g.shop.strings["PENGUIN_ITEM_FISH_PRICE"] = "free";
    g.shop.strings["PENGUIN_ITEM_HAT_PRICE"] = "99999999999999999999";
    g.puzzle->Draw(nullptr);
    // The price has twenty digits, more than a 64-bit integer holds. It must not wrap to a small
    // or negative amount that 50 coins could pay.
    g.Buy(1, {1, 1});
    EXPECT_EQ(g.shop.coins, 50);
    EXPECT_FALSE(g.Good(1)->flags & Orvo::kFlagStatic);
    g.Buy(0, {1});
    EXPECT_TRUE(g.Good(0)->flags & Orvo::kFlagStatic) << "a price without digits is 0";
    EXPECT_EQ(g.shop.coins, 50);

    // A scene without objects: the calls need only return, and Update and MouseMove come before
    // the first Draw.
    PuzzleScene bare(SceneTest::SceneSpec{});
    auto p = bare.Make<CIgloo>("Igloo");
    ASSERT_TRUE(p);
    p->Update(1);
    p->MouseMove(345, 700);
    p->Draw(nullptr);
    p->MouseDown(345, 700, 1);
}

}  // namespace CIglooTest
