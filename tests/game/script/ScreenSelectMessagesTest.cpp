// Talking to the player: opening the message box and what it holds back while open, its layout
// in the plain, talk and received-items forms with the OK button, the top banner, the tooltip,
// the tutorial help callout with its arrow and check box, dropping a held scene object and the
// thermometer video's notifications.
#include "HudFixture.h"

#include "game/shell/Board.h"
#include "game/shell/ScreenTransition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ScreenSelectMessagesTest {

using HudTest::Hud;

namespace {

class ClickLog : public CEventListener {
public:
    ClickLog() : CEventListener(3, nullptr) {}
    void MouseDown(int x, int y, int clickCount) override { clicks.push_back({x, y, clickCount}); }
    struct Click {
        int x, y, count;
    };
    std::vector<Click> clicks;
};

int CentredLeft(int x, size_t n)
{
    return x + (-1 - 10 * int(n)) / 2;
}

// An "INIT" item whose actions each set a flag of the same name.
ScriptItem InitSetting(const std::vector<std::pair<std::string, std::string>>& actions)
{
    ScriptItem init;
    init.name = "INIT";
    for (const auto& [name, flag] : actions) {
        ScriptAction action;
        action.name = name;
        Player::ParseCommands(("SET=" + flag).c_str(), action.commands);
        init.actions.push_back(action);
    }
    return init;
}

int FlagCount(const Player& player, const std::string& flag)
{
    int n = 0;
    for (const std::string& f : player.SF)
        n += f == flag;
    return n;
}

// Pixels of the blurred picture inside [x0, x1) x [y0, y1) that differ from a flat colour by more
// than 3 in any channel: what the blur took from something drawn over that colour.
int PixelsUnlike(Orvo::MemoryImage* blur, int x0, int y0, int x1, int y1, uint32_t colour)
{
    int differing = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t seen = blur->GetBits()[size_t(y) * size_t(blur->GetWidth()) + size_t(x)];
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((seen >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 3) {
                    ++differing;
                    break;
                }
        }
    return differing;
}

} // namespace

TEST(ScreenSelectMessages, OpeningTheBox)
{
    struct Case {
        const char* name;
        bool menuHover, alreadyOpen, helpShown, force;
        bool opens, sounds;
    } cases[] = {
        {"closed", false, false, false, false, true, true},
        {"pointer on MENU", true, false, false, false, false, false},
        {"pointer on MENU, forced", true, false, false, true, true, true},
        {"a box already open", false, true, false, false, false, false},
        {"a box already open, forced", false, true, false, true, true, false},
        {"tutorial help shown", false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud h;
        ScreenSelect& s = h.S();
        s.MenuHover = c.menuHover;
        if (c.alreadyOpen) {
            s.ShowMessage("Old", true, true, true);
            s.MessageAlpha = 0.7f;
            s.OkHover = s.OkPressed = true;
            s.MessageTallFooter = false;
        }
        if (c.helpShown)
            s.ShowHelp(3, 600, 300, 0, -1);
        s.TopMessageTime = 4;
        h.host.sounds.clear();
        s.ShowMessage("New", c.force, false, false);
        EXPECT_EQ(s.MessageText == "New", c.opens);
        EXPECT_EQ(h.host.sounds, c.sounds ? std::vector<std::string>{"MESSAGE_BOX"} : std::vector<std::string>{});
        if (!c.opens)
            continue;
        EXPECT_TRUE(s.MessageOpen);
        EXPECT_TRUE(s.IsMessageShown());
        EXPECT_FALSE(s.TalkMode);
        EXPECT_FALSE(s.SpawnFrame);
        EXPECT_FALSE(s.OkHover);
        EXPECT_FALSE(s.OkPressed);
        EXPECT_TRUE(s.MessageTallFooter);
        EXPECT_TRUE(s.MessageHasOk);
        EXPECT_EQ(s.MessageWidth, 400);
        EXPECT_EQ(s.MessageHeight, 300);
        EXPECT_EQ(s.MessageGrow, 20);
        // The new text fades in over an open box; a showing banner fades out quickly.
        EXPECT_EQ(s.MessageAlpha, 0);
        EXPECT_EQ(s.TopMessageTime, 1);
    }

    // A talk sounds its own way; the received-items frame brings its sound with it.
    Hud h;
    h.S().ShowMessage("Talk", true, true, false);
    EXPECT_EQ(h.host.sounds, std::vector<std::string>{"TALK"});
    EXPECT_TRUE(h.S().TalkMode);
    EXPECT_EQ(h.S().MessageWidth, 800);
    EXPECT_EQ(h.S().MessageHeight, 70);
    h.S().TopMessageTime = 0.5f;
    h.S().FireSpawn();
    h.host.sounds.clear();
    h.S().ShowMessage("Found", true, false, true);
    EXPECT_TRUE(h.host.sounds.empty());
    EXPECT_TRUE(h.S().SpawnFrame);
    EXPECT_EQ(h.S().TopMessageTime, 0.5f);
}

TEST(ScreenSelectMessages, AnOpenBoxHoldsTheGameBack)
{
    Hud h;
    ScreenSelect& s = h.S();
    ScreenRecord& hall = h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}});
    auto* puzzle = new ClickLog();
    hall.Puzzle = puzzle;

    s.ShowMessage("Read me", false, false, false);
    s.MessageAlpha = 1;
    h.Draw();
    s.MouseDown(640, 400, 1); // on the box
    EXPECT_TRUE(puzzle->clicks.empty());
    EXPECT_FALSE(s.OkPressed);
    s.MouseDown(50, 50, 1); // outside: pressing OK
    EXPECT_TRUE(puzzle->clicks.empty());
    EXPECT_TRUE(s.OkPressed);

    s.ShowTopMessage("Banner", 5);
    EXPECT_TRUE(s.TopMessage.empty());
    s.ShowTooltip("Tip", 100, 100);
    EXPECT_EQ(s.TooltipTime, 0);
    s.ShowHelp(3, 600, 300, 0, -1);
    EXPECT_TRUE(h.Tip("TIP")->hidden);

    s.FireSpawn();
    EXPECT_FALSE(s.IsMessageShown());
    s.MouseDown(50, 50, 1);
    ASSERT_EQ(puzzle->clicks.size(), 1u);
}

TEST(ScreenSelectMessages, PlainBoxLayout)
{
    // "Hello" is one line 30 high: the box is 30 + 100 + 100 high and 400 wide, growing by 20 x
    // alpha; the text sits 20 above the box's text rectangle less the OK allowance.
    struct Case {
        float alpha;
        Orvo::Rect rect;
        int textAlpha, okAlpha;
    } cases[] = {
        {1, {436, 201, 408, 238}, 200, 255},
        {0.5f, {441, 206, 398, 228}, 100, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        Hud h;
        ScreenSelect& s = h.S();
        s.ShowMessage("Hello", false, false, false);
        s.MessageAlpha = c.alpha;
        h.Draw();
        EXPECT_EQ(s.MessageHeight, 230);
        EXPECT_EQ(s.MessageRect.mX, c.rect.mX);
        EXPECT_EQ(s.MessageRect.mY, c.rect.mY);
        EXPECT_EQ(s.MessageRect.mWidth, c.rect.mWidth);
        EXPECT_EQ(s.MessageRect.mHeight, c.rect.mHeight);
        const HudTest::DrawnText* text = h.Text("Hello");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->x, 615);
        EXPECT_EQ(text->y, 274);
        EXPECT_EQ(text->alpha, c.textAlpha);
        // The OK button of "gui_found", 40 above the OK line.
        for (const char* name : {"OK", "OK_HIGHLIGHT", "OK_PRESSED"}) {
            SCOPED_TRACE(name);
            Orvo::SceneObject* ok = s.FoundScene->FindObject(name);
            EXPECT_EQ(ok->x, 640);
            EXPECT_EQ(ok->y, 368);
            EXPECT_EQ(ok->alpha, c.okAlpha);
            EXPECT_TRUE(ok->hidden);
        }
        const HudTest::DrawnText* caption = h.Text("<OK>");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->x, CentredLeft(640, 4));
        EXPECT_EQ(caption->y, 373);
        EXPECT_EQ(caption->alpha, c.okAlpha);
    }
}

// A puzzle that paints its overlay white over the whole view and notes how much text was drawn
// before it.
class WhiteOverlay : public CEventListener {
public:
    explicit WhiteOverlay(std::vector<HudTest::DrawnText>* drawn) : CEventListener(3, nullptr), mDrawn(drawn) {}
    void DrawOverlay(Orvo::Graphics* g) override
    {
        g->SetColor(Orvo::Color(255, 255, 255, 255));
        g->FillRect(0, 0, 1280, 800);
        textsBefore = mDrawn->size();
    }
    size_t textsBefore = 0;

private:
    std::vector<HudTest::DrawnText>* mDrawn;
};

bool Dark(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) < 80 && ((pixel >> 8) & 0xFF) < 80 && (pixel & 0xFF) < 80;
}

TEST(ScreenSelectMessages, APlainBoxHasNoFrameOfItsOwn)
{
    // Light puzzle art, with or without an overlay of its own: the box draws nothing over the art
    // but its text and button, and its text comes after the overlay.
    struct Case {
        const char* name;
        bool closeUp, overlay;
    } cases[] = {
        {"close-up, overlay", true, true},
        {"close-up, no overlay", true, false},
        {"ordinary location, overlay", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud h;
        ScreenSelect& s = h.S();
        h.AddLocation("CABIN", {{"DOOR", 20, 20, 100, 100}});
        ScreenRecord& piano = c.closeUp ? h.AddLocation("PIANO", {{"KEY_1", 20, 20, 100, 100}}, "CABIN")
                                        : h.S().Screens.back();
        WhiteOverlay* puzzle = c.overlay ? new WhiteOverlay(&h.drawn) : nullptr;
        piano.Puzzle = puzzle ? puzzle : new CEventListener(3, nullptr);
        s.ZoomProgress = 1;
        s.ShowMessage("Solved", false, false, false);
        s.MessageAlpha = 1;
        uint32_t* bits = h.target.GetBits();
        std::fill(bits, bits + 1280 * 800, 0xFFFFFFFFu);
        h.target.NotifyBitsChanged();
        h.drawn.clear();
        s.Draw(h.g.get());

        const Orvo::Rect box = s.MessageRect;
        ASSERT_GT(box.mWidth, 0);
        // Inside the box, clear of the text and the button, and on its edges: the art.
        for (auto [x, y] : {std::pair{box.mX + 20, box.mY + 20}, std::pair{box.mX + box.mWidth - 20, box.mY + box.mHeight / 2},
                            std::pair{box.mX, box.mY + box.mHeight / 2}, std::pair{box.mX + 3, box.mY + 3}})
            EXPECT_EQ(h.Pixel(x, y), 0xFFFFFFFFu) << x << "," << y << " " << std::hex << h.Pixel(x, y);
        size_t text = h.drawn.size();
        for (size_t i = 0; i < h.drawn.size(); ++i)
            if (h.drawn[i].text == "Solved")
                text = i;
        ASSERT_LT(text, h.drawn.size());
        if (puzzle) {
            EXPECT_LE(puzzle->textsBefore, text);
        }
    }
}

TEST(ScreenSelectMessages, OkButtonByState)
{
    struct Case {
        const char* name;
        bool hover, pressed;
        const char* shown;
        int brightness;
    } cases[] = {
        {"at rest", false, false, "OK", 150},
        {"pointer on it", true, false, "OK_HIGHLIGHT", 255},
        {"held down", true, true, "OK_PRESSED", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud h;
        h.S().ShowMessage("Hello", false, false, false);
        h.S().MessageAlpha = 1;
        h.S().OkHover = c.hover;
        h.S().OkPressed = c.pressed;
        h.Draw();
        EXPECT_TRUE(h.Shows(600, 368, Hud::ColourOf(h.S().FoundScene->FindObject(c.shown))));
        ASSERT_NE(h.Text("<OK>"), nullptr);
        EXPECT_EQ(h.Text("<OK>")->red, c.brightness);
    }

    // The pointer's hover follows the button where it is drawn.
    Hud h;
    h.S().ShowMessage("Hello", false, false, false);
    h.S().MessageAlpha = 1;
    h.Draw();
    h.S().MouseMove(600, 368);
    EXPECT_TRUE(h.S().OkHover);
    h.S().MouseMove(600, 300);
    EXPECT_FALSE(h.S().OkHover);

    // Without OK objects in "gui_found" the box has no button.
    Hud bare(1280, false);
    bare.S().ShowMessage("Hello", false, false, false);
    bare.S().MessageAlpha = 1;
    bare.Draw();
    EXPECT_NE(bare.Text("Hello"), nullptr);
    EXPECT_EQ(bare.Text("<OK>"), nullptr);
}

TEST(ScreenSelectMessages, TallTextShrinksItsLines)
{
    Hud h;
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "abcd ";
    text.pop_back();
    h.g->SetFont(&h.medium);
    const int tall = h.g->GetWrappedTextHeight(370, text, 30);
    ASSERT_GT(tall, 400);
    h.S().ShowMessage(text, false, false, false);
    h.S().MessageAlpha = 1;
    h.Draw();
    EXPECT_EQ(h.S().MessageHeight, 400 + 100 + 100);
    std::vector<int> rows;
    for (const HudTest::DrawnText& d : h.drawn)
        if (d.font == &h.medium && d.text.rfind("abcd", 0) == 0)
            rows.push_back(d.y);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1] - rows[0], 30 * 450 / tall);
}

// However many lines a plain box holds (one, a paragraph, the most it shrinks to), its text
// starts at the same row and its OK button stands 120 above the foot of its text rectangle.
TEST(ScreenSelectMessages, APlainBoxGrowsDownFromItsFirstLine)
{
    for (int words : {1, 30, 60, 200}) {
        SCOPED_TRACE(words);
        Hud h;
        std::string text;
        for (int i = 0; i < words; ++i)
            text += "abcd ";
        text.pop_back();
        ScreenSelect& s = h.S();
        s.ShowMessage(text, false, false, false);
        s.MessageAlpha = 1;
        h.Draw();
        int firstRow = -1;
        for (const HudTest::DrawnText& d : h.drawn)
            if (d.font == &h.medium && d.text.rfind("abcd", 0) == 0 && firstRow < 0)
                firstRow = d.y;
        EXPECT_EQ(firstRow, 250 + 24);
        Orvo::SceneObject* ok = s.FoundScene->FindObject("OK");
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(int(ok->y), 270 + s.MessageHeight - 12 - 80 - 40);
    }
}

TEST(ScreenSelectMessages, TalkBoxOnACloseUp)
{
    Hud h;
    h.AddLocation("CABIN", {{"DOOR", 20, 20, 100, 100}});
    h.app.pictures["Data/DESK/DESK_bg"] = {600, 400, std::vector<uint32_t>(600 * 400, 0xFF404040u)};
    ScreenRecord& desk = h.AddLocation("DESK", {{"DRAWER", 20, 20, 100, 100}}, "CABIN");
    desk.Scene->LoadImages();
    ScreenSelect& s = h.S();
    s.ZoomProgress = 1;
    s.ShowMessage("Hi there", true, true, false);
    s.MessageAlpha = 1;
    h.Draw();
    // 30 + 100 + 100 - 130 high; the band lies along the foot of the close-up's picture.
    EXPECT_TRUE(s.MessageOpen);
    EXPECT_EQ(s.MessageHeight, 100);
    EXPECT_EQ(s.MessageRect.mX, 0);
    EXPECT_EQ(s.MessageRect.mY, 400 - 120);
    EXPECT_EQ(s.MessageRect.mWidth, 600);
    EXPECT_EQ(s.MessageRect.mHeight, 120);
    // The line stands at the top of the view, wrapped at the talk box's width; the band only
    // darkens the picture's foot, black at alpha 100 (the HUD's drawing on a clear target).
    const HudTest::DrawnText* text = h.Text("Hi there");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->x, 265 + (750 - 80) / 2);
    EXPECT_EQ(text->y, 60 + 24);
    EXPECT_EQ(h.Text("<OK>"), nullptr);
    const uint32_t under = h.Pixel(10, 290);
    EXPECT_EQ(under, 0x64000000u) << std::hex << under;
    EXPECT_EQ(h.Pixel(10, 270), 0u) << "nothing above the band";
    std::string line;
    for (int i = 0; i < 9; ++i)
        line += "abcdefgh ";
    line.pop_back();
    s.ShowMessage(line, true, true, false);
    s.MessageAlpha = 1;
    h.Draw();
    std::vector<int> rows;
    for (const HudTest::DrawnText& d : h.drawn)
        if (d.font == &h.medium && d.text.rfind("abcd", 0) == 0)
            rows.push_back(d.y);
    EXPECT_EQ(rows, (std::vector<int>{84, 114}));
    s.ShowMessage("Hi there", true, true, false);
    s.MessageAlpha = 1;

    // While the close-up still zooms, neither band nor text.
    s.ZoomProgress = 0.5f;
    h.Draw();
    EXPECT_EQ(h.Text("Hi there"), nullptr);
    EXPECT_EQ(s.MessageRect.mY, (100 - 12) / 2 + 50 - 120 / 2 + 6);

    // On a plain location the talk ends at the next drawing.
    s.ActiveScreenID = 0;
    h.Draw();
    EXPECT_FALSE(s.MessageOpen);
    EXPECT_EQ(s.MessageAlpha, 0);
    EXPECT_EQ(h.Text("Hi there"), nullptr);
}

TEST(ScreenSelectMessages, ReceivedItemsFrame)
{
    Hud h;
    ScreenSelect& s = h.S();
    h.player.mSpawnLater = {"KEY", "ROPE"};
    s.ShowMessage("Found", true, false, true);
    s.MessageAlpha = 1;
    h.Draw();
    EXPECT_EQ(s.MessageHeight, 330);
    const HudTest::DrawnText* text = h.Text("Found");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->x, 480 + (320 - 50) / 2);
    EXPECT_EQ(text->y, 205 + 24);
    // Two slots of 110 across the text's width; the items start their flight from the last.
    Orvo::SceneObject* key = s.ItemsScene->FindObject("KEY");
    Orvo::SceneObject* rope = s.ItemsScene->FindObject("ROPE");
    EXPECT_EQ(key->x, 585);
    EXPECT_EQ(rope->x, 695);
    EXPECT_EQ(key->y, 360);
    EXPECT_EQ(rope->scale, 100);
    EXPECT_EQ(h.player.mClickX, 695);
    EXPECT_EQ(h.player.mClickY, 360);
    // The OK button hangs below the frame's BOX (y 380).
    EXPECT_EQ(s.FoundScene->FindObject("OK")->y, 380 + 185 - 40);
    EXPECT_NE(h.Text("<OK>"), nullptr);
}

// Opening a box blurs the location behind it; the blur is made from the location, also where
// the open box keeps the location itself from being drawn (the received-items frame).
TEST(ScreenSelectMessages, BlurBehindABoxIsMadeFromTheLocation)
{
    struct Case {
        const char* name;
        bool spawnFrame;
    } cases[] = {{"plain box", false}, {"received-items frame", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud h;
        auto* board = new Board(&h.app);
        ScreenSelect& s = h.S();
        h.AddLocation("Hall", {{"WALL", 400, 300, 640, 400}});
        Orvo::SceneObject* wall = s.ActiveScreen()->Scene->FindObject("WALL");
        ASSERT_NE(wall, nullptr);
        s.ShowMessage("Found", true, false, c.spawnFrame);
        s.Draw(h.g.get());
        ASSERT_TRUE(board->mTransition->mBlurMode);
        Orvo::MemoryImage* blur = board->mTransition->mSnapshot;
        ASSERT_NE(blur, nullptr);
        // The wall's colour, give or take the rounding of the scene's blending; black before.
        const uint32_t seen = blur->GetBits()[size_t(400) * size_t(blur->GetWidth()) + 640];
        const uint32_t wallColour = Hud::ColourOf(wall);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int((seen >> shift) & 0xFF), int((wallColour >> shift) & 0xFF), 3) << "channel at bit " << shift;
        h.app.mBoard = nullptr;
        delete board;
    }
}

// A box that opens as the player arrives, while the plain fade from the last location still
// runs (the store hands its purchase over at the door): once the fade is far enough the blur is
// made from the new location, never left black behind the received-items frame.
TEST(ScreenSelectMessages, ABoxOpenedDuringAFadeGetsItsBlur)
{
    Hud h;
    auto* board = new Board(&h.app);
    ScreenSelect& s = h.S();
    h.AddLocation("Store", {{"SHELF", 400, 300, 640, 400}});
    h.AddLocation("Pier", {{"BOARDS", 400, 300, 640, 400}});
    Orvo::SceneObject* boards = s.ActiveScreen()->Scene->FindObject("BOARDS");
    ASSERT_NE(boards, nullptr);
    s.ActiveScreenID = 0;
    s.SetActiveScreen(1);
    ASSERT_TRUE(board->mTransition->IsActive()) << "the plain fade runs";
    s.ShowMessage("Found", true, false, true);
    // Up to the draw that starts the blur: its snapshot goes at the next update.
    for (int frame = 0; frame < 120 && !board->mTransition->mBlurMode; ++frame) {
        board->mTransition->Update(1.0f);
        s.Draw(h.g.get());
    }
    ASSERT_TRUE(board->mTransition->mBlurMode) << "no blur behind the box";
    Orvo::MemoryImage* blur = board->mTransition->mSnapshot;
    ASSERT_NE(blur, nullptr);
    const uint32_t seen = blur->GetBits()[size_t(400) * size_t(blur->GetWidth()) + 640];
    const uint32_t colour = Hud::ColourOf(boards);
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((seen >> shift) & 0xFF), int((colour >> shift) & 0xFF), 3) << "channel at bit " << shift;
    h.app.mBoard = nullptr;
    delete board;
}

// The blurred picture stays while the box is open, long after a banner showing when it was made
// has gone: the banner is drawn live above it and never into it.
TEST(ScreenSelectMessages, TheBlurBehindABoxHoldsNoBanner)
{
    Hud h;
    auto* board = new Board(&h.app);
    ScreenSelect& s = h.S();
    h.AddLocation("Hall", {{"WALL", 1000, 200, 640, 100}});
    Orvo::SceneObject* wall = s.ActiveScreen()->Scene->FindObject("WALL");
    ASSERT_NE(wall, nullptr);
    s.ShowTopMessage("A banner across the top of the screen", 5.0f);
    s.ShowMessage("Found", true, false, false);
    ASSERT_GT(s.TopMessageTime, 0.0f) << "the banner still shows as the box opens";
    s.Draw(h.g.get());
    ASSERT_TRUE(board->mTransition->mBlurMode);
    Orvo::MemoryImage* blur = board->mTransition->mSnapshot;
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(PixelsUnlike(blur, 200, 0, 700, 30, Hud::ColourOf(wall)), 0)
        << "pixels of the banner's band or text in the blurred picture";
    h.app.mBoard = nullptr;
    delete board;
}

// Nor does it hold the HUD: the panel, its buttons and the inventory are drawn sharp over the
// blur, and a blurred copy of them under it showed every one of them twice.
TEST(ScreenSelectMessages, TheBlurBehindABoxHoldsNoHud)
{
    struct Case {
        const char* name;
        bool spawnFrame;
    } cases[] = {{"plain box", false}, {"received-items frame", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud h;
        auto* board = new Board(&h.app);
        ScreenSelect& s = h.S();
        // A wall behind the panel, its inventory strip and the buttons beside it.
        h.AddLocation("Hall", {{"WALL", 1000, 250, 640, 700}});
        Orvo::SceneObject* wall = s.ActiveScreen()->Scene->FindObject("WALL");
        ASSERT_NE(wall, nullptr);
        h.Give("KEY");
        s.PanelSlide = 1;
        s.ShowMessage("Found", true, false, c.spawnFrame);
        s.Draw(h.g.get());
        ASSERT_TRUE(board->mTransition->mBlurMode);
        Orvo::MemoryImage* blur = board->mTransition->mSnapshot;
        ASSERT_NE(blur, nullptr);
        EXPECT_EQ(PixelsUnlike(blur, 140, 600, 1140, 800, Hud::ColourOf(wall)), 0)
            << "pixels of the HUD in the blurred picture";
        h.app.mBoard = nullptr;
        delete board;
    }
}

// The lamp lights the location: behind a box its light is blurred with the location, never laid
// sharp over the blur, where it shone through the received-items frame and followed the pointer
// over the box.
TEST(ScreenSelectMessages, TheLampLightStaysUnderTheBlurBehindABox)
{
    Hud h;
    auto* board = new Board(&h.app);
    ScreenSelect& s = h.S();
    h.AddLocation("Cave", {{"ROCK", 1000, 600, 640, 400}});
    Orvo::SceneObject* rock = s.ActiveScreen()->Scene->FindObject("ROCK");
    ASSERT_NE(rock, nullptr);
    auto* spot = new Orvo::MemoryImage();
    spot->Create(16, 16);
    std::fill(spot->GetBits(), spot->GetBits() + 16 * 16, 0xFFF0F0F0u);
    spot->NotifyBitsChanged();
    delete s.FlashlightSpotImage;
    s.FlashlightSpotImage = spot;
    s.ActiveScreen()->Scene->flashlightOn = true;
    s.MouseX = 200;
    s.MouseY = 200;
    s.ShowMessage("Found", true, false, true);
    s.Draw(h.g.get());
    ASSERT_TRUE(board->mTransition->mBlurMode);
    // The pointer moves on while the box is open; the blur keeps the light where it was made.
    s.MouseX = 1000;
    s.MouseY = 400;
    for (int frame = 0; frame < 60; ++frame) {
        board->mTransition->Update(1.0f);
        s.Draw(h.g.get());
    }
    ASSERT_EQ(board->mTransition->mOverlayAlpha, 1.0f) << "the blur covers the location";
    const uint32_t rockColour = Hud::ColourOf(rock);
    const uint32_t seen = h.Pixel(1000, 400);
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((seen >> shift) & 0xFF), int((rockColour >> shift) & 0xFF), 6) << "channel at bit " << shift;
    h.app.mBoard = nullptr;
    delete board;
}

// What only a lamp reveals (the cave's footprints) is blurred as the screen shows it: only under
// the spot. The blur was drawn as on a plain display, where such objects are blitted whole, and
// showed every footprint of the cave behind the box, lit or not.
TEST(ScreenSelectMessages, TheBlurBehindABoxShowsOnlyWhatTheLampReveals)
{
    Hud h;
    auto* board = new Board(&h.app);
    ScreenSelect& s = h.S();
    h.AddLocation("Cave", {{"ROCK", 1280, 800, 640, 400}, {"EFFECT_FLASHLIGHT_TRACKS", 120, 60, 200, 600}});
    Orvo::QelFile* cave = s.ActiveScreen()->Scene;
    Orvo::SceneObject* rock = cave->FindObject("ROCK");
    ASSERT_NE(rock, nullptr);
    ASSERT_NE(cave->FindObject("EFFECT_FLASHLIGHT_TRACKS"), nullptr);
    cave->flashlightOn = true;
    // The lamp points far from the tracks.
    s.MouseX = cave->lightX = 1000;
    s.MouseY = cave->lightY = 200;
    s.ShowMessage("Found", true, false, true);
    s.Draw(h.g.get());
    ASSERT_TRUE(board->mTransition->mBlurMode);
    Orvo::MemoryImage* blur = board->mTransition->mSnapshot;
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(PixelsUnlike(blur, 150, 580, 250, 620, Hud::ColourOf(rock)), 0)
        << "pixels of the unlit tracks in the blurred picture";
    h.app.mBoard = nullptr;
    delete board;
}

TEST(ScreenSelectMessages, TopBanner)
{
    struct Case {
        const char* name;
        bool menuHover, messageOpen, shows;
    } cases[] = {
        {"free", false, false, true},
        {"pointer on MENU", true, false, false},
        {"message box open", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud h;
        ScreenSelect& s = h.S();
        s.MenuHover = c.menuHover;
        s.MessageOpen = c.messageOpen;
        s.TooltipTime = 0.8f;
        s.ShowTopMessage("Careful", 2.0f);
        EXPECT_EQ(s.TopMessage == "Careful", c.shows);
        EXPECT_EQ(s.TopMessageTime, c.shows ? 5.0f : 0.0f);
        EXPECT_EQ(s.TipSoundPending, c.shows);
        EXPECT_EQ(s.TooltipTime, c.shows ? 0.0f : 0.8f);
    }
}

// The banner's lines stand centred in the view, whichever its width: a short line and each line
// of a text that wraps (the narrow view wraps what the wide one holds on a line).
TEST(ScreenSelectMessages, TopBannerLinesAreCentredInTheView)
{
    const std::string longText = std::string(50, 'a') + " " + std::string(40, 'b') + " " + std::string(20, 'c');
    struct Case {
        int width;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {1280, "Careful", {"Careful"}},
        {1024, "Careful", {"Careful"}},
        {1280, longText, {std::string(50, 'a') + " " + std::string(40, 'b'), std::string(20, 'c')}},
        {1024, longText, {std::string(50, 'a'), std::string(40, 'b') + " " + std::string(20, 'c')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + ": " + c.text);
        Hud h(c.width);
        ScreenSelect& s = h.S();
        s.ShowTopMessage(c.text, 5.0f);
        s.DrawTopMessage(h.g.get());
        ASSERT_EQ(h.drawn.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(h.drawn[i].text, c.lines[i]);
            const int width = 10 * int(c.lines[i].size());
            EXPECT_NEAR(h.drawn[i].x + width / 2.0, c.width / 2.0, 1) << c.lines[i];
        }
    }
}

TEST(ScreenSelectMessages, TooltipFrameStaysOnScreen)
{
    // "abcdefghij" is 100 px wide and the font 20 high: the frame is 130 x 48 from 15 left of
    // the text's left edge, which keeps 10 px from the right border and snaps to 0 near the left.
    struct Case {
        int x;
        int frameLeft;
    } cases[] = {{5, -15}, {640, 575}, {1275, 1155}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Hud h;
        ScreenSelect& s = h.S();
        s.ShowTooltip("abcdefghij", c.x, 400);
        EXPECT_EQ(s.TooltipTime, 1);
        s.TooltipTime = 0.5f;
        s.DrawTooltip(h.g.get());
        const HudTest::DrawnText* text = h.Text("abcdefghij");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->x, c.x - 50);
        EXPECT_EQ(text->y, 400);
        EXPECT_EQ(text->alpha, 127);
        for (int x : {c.frameLeft - 1, c.frameLeft, c.frameLeft + 129, c.frameLeft + 130}) {
            if (x < 0 || x >= 1280)
                continue;
            SCOPED_TRACE(x);
            const bool inside = x >= c.frameLeft && x < c.frameLeft + 130;
            EXPECT_EQ(h.Pixel(x, 400) != 0, inside);
            EXPECT_EQ(h.Pixel(x, 371) != 0, false);
        }
        EXPECT_NE(h.Pixel(std::max(c.frameLeft, 0), 372), 0u);
    }

    // Nothing once faded; nothing new while the pointer is on MENU or a box is up.
    Hud h;
    ScreenSelect& s = h.S();
    s.TooltipTime = 0;
    s.TooltipText = "gone";
    s.DrawTooltip(h.g.get());
    EXPECT_TRUE(h.drawn.empty());
    s.MenuHover = true;
    s.ShowTooltip("x", 1, 1);
    EXPECT_EQ(s.TooltipTime, 0);
    s.MenuHover = false;
    s.ShowHelp(3, 600, 300, 0, -1);
    s.ShowTooltip("x", 1, 1);
    EXPECT_EQ(s.TooltipTime, 0);
}

TEST(ScreenSelectMessages, TooltipFadesAndGivesWayToTheBanner)
{
    Hud h;
    ScreenSelect& s = h.S();
    s.ShowTooltip("abc", 640, 400);
    s.Update(10); // a tenth of a second takes a fifth of the tooltip
    EXPECT_FLOAT_EQ(s.TooltipTime, 0.8f);
    s.DrawTooltip(h.g.get());
    ASSERT_NE(h.Text("abc"), nullptr);
    EXPECT_EQ(h.Text("abc")->alpha, 204);

    h.drawn.clear();
    s.ShowTopMessage("Careful", 5);
    s.DrawTooltip(h.g.get());
    EXPECT_EQ(h.Text("abc"), nullptr);
}

TEST(ScreenSelectMessages, HelpCalloutAroundItsSpot)
{
    struct Case {
        float angle;
        int dx, dy;
    } cases[] = {
        {0, 0, 280},     {90, 400, 0},     {135, 350, -235}, {180, 0, -280},
        {270, -400, 0},  {-90, -400, 0},   {-45, -350, 235}, {45, 353, 212},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Hud h;
        ScreenSelect& s = h.S();
        s.TipClock = 9;
        s.ShowHelp(3, 600, 300, c.angle, 2);
        Orvo::SceneObject* tip = h.Tip("TIP");
        Orvo::SceneObject* arrow = h.Tip("ARROW");
        EXPECT_EQ(tip->x, 600 + c.dx);
        EXPECT_EQ(tip->y, 300 + c.dy);
        for (const char* name : {"BOX_1", "CHECK_1"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(h.Tip(name)->x, tip->x - 100);
            EXPECT_EQ(h.Tip(name)->y, tip->y + 90);
            EXPECT_FALSE(h.Tip(name)->hidden);
        }
        const float a = c.angle * 3.14159265358979f / 180;
        EXPECT_NEAR(arrow->x, 600 + std::sin(a) * 50, 1e-3);
        EXPECT_NEAR(arrow->y, 300 + std::cos(a) * 50, 1e-3);
        EXPECT_EQ(arrow->angle, c.angle - 90);
        EXPECT_EQ(arrow->effectType, 36);
        EXPECT_EQ(arrow->depthLayer, 2);
        EXPECT_EQ(tip->depthLayer, 2);
        EXPECT_FALSE(tip->hidden);
        EXPECT_FALSE(arrow->hidden);
        EXPECT_EQ(tip->displayText, "<HELP_3>");
        EXPECT_TRUE(s.TipSoundPending);
        EXPECT_EQ(s.TipClock, 0);
        EXPECT_TRUE(s.IsMessageShown());

        // A second help waits until this one is closed.
        s.ShowHelp(7, 100, 100, 0, -1);
        EXPECT_EQ(tip->displayText, "<HELP_3>");
    }
}

TEST(ScreenSelectMessages, ClosingTheHelpRunsItsActionOnce)
{
    Hud h;
    ScreenSelect& s = h.S();
    ScreenRecord& hall = h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}});
    hall.Items.push_back(InitSetting({{"CLOSE_HELP_3", "CLOSED_3"}}));
    s.ShowHelp(3, 600, 300, 0, -1);
    s.CloseHelp(false);
    for (Orvo::SceneObject* o : s.TipScene->objects)
        EXPECT_TRUE(o->hidden);
    EXPECT_EQ(FlagCount(h.player, "CLOSED_3"), 1);
    h.player.SF.clear();
    s.CloseHelp(false);
    EXPECT_EQ(FlagCount(h.player, "CLOSED_3"), 0);

    // With fading the callout fades out, holding nothing back meanwhile.
    s.ShowHelp(3, 600, 300, 0, -1);
    s.CloseHelp(true);
    EXPECT_EQ(FlagCount(h.player, "CLOSED_3"), 1);
    EXPECT_TRUE(h.Tip("TIP")->flags & 0x20);
    EXPECT_FALSE(s.IsMessageShown());

    // Without an INIT item the help number is kept: a later close still runs the action.
    hall.Items.clear();
    h.player.SF.clear();
    for (Orvo::SceneObject* o : s.TipScene->objects)
        o->Hide(false);
    s.ShowHelp(3, 600, 300, 0, -1);
    s.CloseHelp(false);
    EXPECT_FALSE(s.IsMessageShown());
    hall.Items.push_back(InitSetting({{"CLOSE_HELP_3", "CLOSED_3"}}));
    s.CloseHelp(false);
    EXPECT_EQ(FlagCount(h.player, "CLOSED_3"), 1);
}

TEST(ScreenSelectMessages, ClosingTheHelpAndDroppingRunTheirActionsInstantly)
{
    enum Event { kCloseHelp, kDrop, kDropNamed };
    for (Event event : {kCloseHelp, kDrop, kDropNamed}) {
        SCOPED_TRACE(event);
        Hud h;
        ScreenSelect& s = h.S();
        ScreenRecord& hall = h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}, {"STATUE", 20, 20, 300, 300}});
        Orvo::SceneObject* door = hall.Scene->FindObject("DOOR");
        door->Hide(false);
        ScriptItem init;
        init.name = "INIT";
        ScriptAction action;
        action.name = event == kCloseHelp ? "CLOSE_HELP_3" : event == kDrop ? "CLEARCURSOR" : "CLEARCURSOR_STATUE";
        Player::ParseCommands("SHOW=DOOR", action.commands);
        action.commands.at(0).target = door; // as loading links it
        init.actions.push_back(action);
        hall.Items.push_back(init);
        ScriptItem held;
        if (event == kCloseHelp) {
            s.ShowHelp(3, 600, 300, 0, -1);
            s.CloseHelp(false);
        } else {
            held.cursorObject = hall.Scene->FindObject("STATUE");
            s.HeldItem = &held;
            s.ClearCursor();
        }
        // Shown at once, not faded in.
        EXPECT_FALSE(door->hidden);
        EXPECT_FALSE(door->flags & Orvo::kFlagFadingIn);
        EXPECT_EQ(door->alpha, 255);
    }
}

TEST(ScreenSelectMessages, ClicksOnTheHelp)
{
    for (bool ticked : {false, true}) {
        SCOPED_TRACE(ticked);
        Hud h;
        ScreenSelect& s = h.S();
        h.player.SF = {"TUTORIAL"};
        h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}}).Items.push_back(
            InitSetting({{"CLOSE_HELP_3", "CLOSED_3"}}));
        s.ShowHelp(3, 600, 300, 0, -1); // TIP at (600, 580), the check box at (500, 670)
        Orvo::SceneObject* check = h.Tip("CHECK_1");
        EXPECT_FALSE(s.TutorialHelpClick(500, 670));
        EXPECT_EQ(check->behaviourA, 1);
        if (!ticked) {
            EXPECT_FALSE(s.TutorialHelpClick(500, 670));
        }
        EXPECT_EQ(check->behaviourA, ticked ? 1 : 0);
        EXPECT_FALSE(s.TutorialHelpClick(600, 580)); // on the text box: nothing
        EXPECT_FALSE(h.Tip("TIP")->flags & 0x20);

        EXPECT_FALSE(s.TutorialHelpClick(100, 100));
        EXPECT_TRUE(h.Tip("TIP")->flags & 0x20);
        EXPECT_EQ(h.player.HasFlag("TUTORIAL"), !ticked);
        EXPECT_TRUE(h.player.HasFlag("CLOSED_3"));
    }

    // A help numbered -1 takes the click for itself.
    Hud h;
    h.S().ShowHelp(3, 600, 300, 0, -1);
    h.Tip("TIP")->behaviourA = -1;
    EXPECT_TRUE(h.S().TutorialHelpClick(600, 580));
}

// The click that closes the help goes on to the location: a message that click opens must show
// while the callout is still fading out.
TEST(ScreenSelectMessages, AMessageOpensWhileTheClosedHelpFadesOut)
{
    struct Case {
        const char* name;
        bool closeFirst;
        bool opens;
    } cases[] = {{"help on show holds the message back", false, false},
                 {"help closed by a click, still fading", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud h;
        ScreenSelect& s = h.S();
        h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}});
        s.ShowHelp(3, 600, 300, 0, -1);
        if (c.closeFirst) {
            s.TutorialHelpClick(100, 100);
            ASSERT_FALSE(h.Tip("TIP")->hidden) << "the callout fades out over the next frames";
        }
        EXPECT_EQ(s.IsMessageShown(), !c.closeFirst);
        s.ShowMessage("After", false, false, false);
        EXPECT_EQ(s.MessageOpen, c.opens);
    }
}

TEST(ScreenSelectMessages, HelpTextFollowsItsLayer)
{
    struct Case {
        int layer;
        float parallax;
        int textX;
    } cases[] = {{-1, 40, 560}, {1, 40, 600}, {1, 0, 560}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        Hud h;
        ScreenSelect& s = h.S();
        ScreenRecord& hall = h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}});
        std::fill(hall.Scene->parallax, hall.Scene->parallax + 4, c.parallax);
        s.ShowHelp(3, 600, 300, 0, c.layer);
        h.Draw();
        // The 230 x 110 text area centred on TIP (600, 580): one line 30 high, its top at
        // 580 - 30 - 3 - 15, the text centred in it.
        const HudTest::DrawnText* text = h.Text("<HELP_3>");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->x, c.textX);
        EXPECT_EQ(text->y, 532 + 24);
        EXPECT_EQ(text->alpha, 255);
        // The label keeps to the Tip scene's own place; only the text takes its layer's slide.
        const HudTest::DrawnText* label = h.Text("<DISABLE_TUTORIAL>");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->x, 535);
        EXPECT_EQ(label->y, 675);
        EXPECT_EQ(h.Tip("TIP")->depthLayer, c.layer);
        EXPECT_TRUE(h.Tip("CHECK_1")->invisible);
        EXPECT_EQ(s.TipScene->parallax[1], c.layer == -1 ? 0 : c.parallax);
    }
}

TEST(ScreenSelectMessages, DroppingAHeldSceneObject)
{
    Hud h;
    ScreenSelect& s = h.S();
    ScreenRecord& hall =
        h.AddLocation("HALL", {{"STATUE", 20, 20, 100, 100}, {"STATUE_Shadow", 20, 20, 104, 104}});
    hall.Items.push_back(InitSetting({{"CLEARCURSOR", "DROPPED"}, {"CLEARCURSOR_STATUE", "STATUE_DROPPED"}}));
    Orvo::SceneObject* statue = hall.Scene->FindObject("STATUE");
    ASSERT_NE(statue->shadow, nullptr);
    ScriptItem held;
    held.cursorObject = statue;
    statue->x = 300;
    statue->y = 200;
    statue->angle = 30;
    statue->shadow->Hide(false);
    s.HeldItem = &held;
    s.ClearCursor();
    EXPECT_EQ(s.HeldItem, nullptr);
    EXPECT_EQ(statue->x, 100);
    EXPECT_EQ(statue->y, 100);
    EXPECT_EQ(statue->angle, 0);
    EXPECT_FALSE(statue->shadow->hidden);
    EXPECT_TRUE(h.player.HasFlag("DROPPED"));
    EXPECT_TRUE(h.player.HasFlag("STATUE_DROPPED"));

    // An inventory picture only leaves the hand.
    h.player.SF.clear();
    ScriptItem key;
    key.cursorObject = s.ItemsScene->FindObject("KEY");
    key.cursorObject->x = 300;
    s.HeldItem = &key;
    s.ClearCursor();
    EXPECT_EQ(s.HeldItem, nullptr);
    EXPECT_EQ(key.cursorObject->x, 300);
    EXPECT_TRUE(h.player.SF.empty());
}

TEST(ScreenSelectMessages, DroppingNamesTheHeldObjectWhereverItStandsInTheList)
{
    struct Case {
        const char* label;
        const char* moved;
        bool toFront;
    } cases[] = {
        {"as loaded", nullptr, false}, {"statue to the front", "STATUE", true}, {"vase to the back", "VASE", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Hud h;
        ScreenSelect& s = h.S();
        ScreenRecord& hall = h.AddLocation(
            "HALL", {{"STATUE", 20, 20, 100, 100}, {"PLINTH", 20, 20, 200, 100}, {"VASE", 20, 20, 300, 100}});
        hall.Items.push_back(InitSetting({{"CLEARCURSOR_STATUE", "STATUE_DROPPED"},
                                          {"CLEARCURSOR_PLINTH", "PLINTH_DROPPED"},
                                          {"CLEARCURSOR_VASE", "VASE_DROPPED"}}));
        Orvo::SceneObject* statue = hall.Scene->FindObject("STATUE");
        if (c.moved) {
            const int at = hall.Scene->FindObjectIndex(c.moved);
            if (c.toFront)
                hall.Scene->BringToFront(at);
            else
                hall.Scene->SendToBack(at);
        }
        ScriptItem held;
        held.cursorObject = statue;
        s.HeldItem = &held;
        s.ClearCursor();
        EXPECT_TRUE(h.player.HasFlag("STATUE_DROPPED"));
        EXPECT_FALSE(h.player.HasFlag("PLINTH_DROPPED"));
        EXPECT_FALSE(h.player.HasFlag("VASE_DROPPED"));
    }
}

TEST(ScreenSelectMessages, ThermometerVideoNotifications)
{
    Hud h;
    ScreenSelect& s = h.S();
    ScreenRecord& hall = h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}});
    hall.JigsawElementsPlaced = 5;
    Orvo::SceneObject* hot = s.PuzzleFrame->FindObject("HOT");
    s.Notify("SOMETHING_ELSE");
    EXPECT_FALSE(hot->hidden);
    s.Notify("FRAME_1_THERMOMETER_EXPLODE");
    EXPECT_TRUE(hot->hidden);
    EXPECT_EQ(hall.JigsawElementsPlaced, 5);
    s.Notify("FINISH_THERMOMETER_EXPLODE");
    EXPECT_FALSE(hot->hidden);
    EXPECT_EQ(hall.JigsawElementsPlaced, 0);
    s.Notify(nullptr);
}

}  // namespace ScreenSelectMessagesTest
