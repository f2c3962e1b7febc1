// Presses on the head-up display and the light tools: the buttons, picking an item from the
// strip, the flashlight and UV lamp switched in every location with their script events and
// flags, the inventory lock and the popups' SHOP button; the lamp spot following the pointer and
// the lamp light drawn over the location.
#include "ScreenFeatureFixture.h"

#include "app/OrvoAppBase.h"
#include "game/scene/ObjectBehaviours.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ScreenSelectToolsTest {

using namespace ScreenFeatureTest;

namespace {

// Puts a global item into the strip at rest at (x, y), as the HUD lays it out.
ScriptItem& InStrip(Game& g, const char* name, float x, float y)
{
    // Equal current and target positions are what make the item count as at rest. The item is
    // returned by reference so that a case can spoil a single condition, such as its visibility or
    // its target.
    ScriptItem& item = g.Global(name);
    item.used = 0;
    item.stripVisible = true;
    item.currentX = item.targetX = x;
    item.currentY = item.targetY = y;
    return item;
}

// A puzzle whose only feature is a non-empty instruction text. Placed in a location's record, it
// makes presses on the strip take no item.
class InstructedPuzzle : public CEventListener {
public:
    InstructedPuzzle() : CEventListener(3, nullptr) {}
    std::string GetInstructions() override { return "Turn the wheels."; }
};

} // namespace

TEST(ScreenSelectTools, ButtonPresses)
{
    // The setup puts the game into a state, one press follows, and the check reads the result.
    // Only the sound is compared outside the check, because each case has to say whether a click
    // is heard.
    struct Case {
        const char* what;
        std::function<void(Game&)> setUp;
        std::function<void(Game&)> check;
        bool clicks; // the press plays "BUTTON"
    };
    // Eight items held: with five visible slots the strip scrolls from 0 to 4, with the wide
    // layout's seven from 0 to 2.
    auto holdEight = [](Game& g) {
        // The scroll limit is one more than the number of items that do not fit: 8 - 5 + 1 = 4 in
        // the normal layout and 8 - 7 + 1 = 2 in the wide one.
        for (const char* name : {"FLASHLIGHT", "UV_LAMP", "KEY", "ROPE", "GEM", "PEARL", "SHELL", "COIN_BAG"})
            g.Global(name).used = 0;
        g.app.mWideScreen = false;
    };
    const Case cases[] = {
        {"menu", [](Game& g) { g.Screen().MenuHover = true; },
         [](Game& g) { EXPECT_TRUE(g.Screen().MenuPressed); }, true},
        {"hint", [](Game& g) { g.Screen().HintHover = true; },
         [](Game& g) { EXPECT_TRUE(g.Screen().HintPressed); }, true},
        {"left arrow stops at the start",
         [](Game& g) { g.Screen().LeftArrowHover = true; },
         [](Game& g) { EXPECT_EQ(g.Screen().InventoryPos, 0); }, true},
        {"left arrow",
         [](Game& g) {
             // A start away from 0 shows the actual step, 2 to 1; the case before it shows that
             // the position does not go below 0.
             g.Screen().LeftArrowHover = true;
             g.Screen().InventoryPos = 2;
         },
         [](Game& g) { EXPECT_EQ(g.Screen().InventoryPos, 1); }, true},
        {"right arrow with room to scroll: one past the end is allowed",
         [&](Game& g) {
             holdEight(g);
             g.Screen().RightArrowHover = true;
             // All eight items are already in view at position 3, which shows items 3 to 7, and
             // the press still moves on to 4.
             g.Screen().InventoryPos = 3;
         },
         [](Game& g) { EXPECT_EQ(g.Screen().InventoryPos, 4); }, true},
        {"right arrow at the limit",
         [&](Game& g) {
             holdEight(g);
             g.Screen().RightArrowHover = true;
             // One more press at the limit changes nothing but is still answered with the button
             // sound.
             g.Screen().InventoryPos = 4;
         },
         [](Game& g) { EXPECT_EQ(g.Screen().InventoryPos, 4); }, true},
        {"right arrow in the wide layout",
         [&](Game& g) {
             holdEight(g);
             // Set after holdEight, which switches the wide layout off; in the other order the
             // case would test the normal limit of 4.
             g.app.mWideScreen = true;
             g.Screen().RightArrowHover = true;
             g.Screen().InventoryPos = 2;
         },
         [](Game& g) { EXPECT_EQ(g.Screen().InventoryPos, 2); }, true},
        {"right arrow with everything in view",
         [](Game& g) {
             // A single held item fits into the visible slots, so the position stays at 0.
             g.Global("KEY").used = 0;
             g.Screen().RightArrowHover = true;
         },
         [](Game& g) { EXPECT_EQ(g.Screen().InventoryPos, 0); }, true},
        {"journal button asks for the journal",
         [](Game& g) { g.Screen().DiaryHover = true; },
         [](Game& g) {
             // The press only raises a request and plays its own sound in place of the usual
             // click, which is why this case expects no BUTTON.
             EXPECT_TRUE(g.Screen().OpenJournalRequest);
             EXPECT_EQ(g.host.Count("DIARY_OPEN"), 1);
         },
         false},
        {"journal button while the entry animation runs",
         [](Game& g) {
             g.Screen().DiaryHover = true;
             // The running animation swallows the press completely: neither the request nor the
             // sound comes through.
             g.Screen().JournalEntryAnim = true;
         },
         [](Game& g) {
             EXPECT_FALSE(g.Screen().OpenJournalRequest);
             EXPECT_EQ(g.host.Count("DIARY_OPEN"), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new game, because hover flags, the strip position and recorded sounds
        // would otherwise carry over.
        Game g;
        c.setUp(g);
        // The same point serves every button. The hover flags set beforehand decide what is
        // pressed, not the coordinates.
        g.Screen().HudPress(5, 5);
        c.check(g);
        EXPECT_EQ(g.host.Count("BUTTON"), c.clicks ? 1 : 0);
    }
}

TEST(ScreenSelectTools, NoPressWithoutTheHudOrBeforeTheTutorialQuestion)
{
    // Each blocker alone must stop a press: the display switched off, or a help value that is
    // still above zero.
    const std::function<void(Game&)> blockers[] = {
        [](Game& g) { g.Screen().GUI = false; },
        [](Game& g) { g.player.fShowHelp = 0.5f; },
    };
    for (const auto& block : blockers) {
        Game g;
        block(g);
        // A hovered button and an item right under the press are both offered, so a block that
        // covered only one of the two paths would show up.
        g.Screen().MenuHover = true;
        InStrip(g, "KEY", 400, 740);
        g.Screen().HudPress(400, 740);
        EXPECT_FALSE(g.Screen().MenuPressed);
        EXPECT_EQ(g.Screen().HeldItem, nullptr);
        // No sound at all may be recorded, which also rules out a press that was half handled and
        // then dropped.
        EXPECT_TRUE(g.host.sounds.empty());
    }
}

TEST(ScreenSelectTools, PickingAnItemFromTheStrip)
{
    struct Case {
        const char* what;
        std::function<void(Game&)> setUp;
        const char* expected; // the item in hand, null for none
    };
    // The press is always at (400, 740). The distance is measured in a straight line: offsets of
    // 35 and 47 give about 58.6 and fit, while exactly 60 is already too far.
    const Case cases[] = {
        {"an item at rest under the press", [](Game& g) { InStrip(g, "KEY", 400, 740); }, "KEY"},
        {"within 60 pixels", [](Game& g) { InStrip(g, "KEY", 400 + 35, 740 + 47); }, "KEY"},
        {"60 pixels away is too far", [](Game& g) { InStrip(g, "KEY", 460, 740); }, nullptr},
        {"not shown in the strip",
         [](Game& g) { InStrip(g, "KEY", 400, 740).stripVisible = false; }, nullptr},
        {"the last fitting item in the list wins",
         [](Game& g) {
             // KEY lies exactly under the press and ROPE is 20 pixels off, yet ROPE is taken: the
             // order in the list decides, not the nearest item.
             InStrip(g, "KEY", 400, 740);
             InStrip(g, "ROPE", 420, 740);
         },
         "ROPE"},
        {"an item still flying in is passed over for one at rest",
         [](Game& g) {
             InStrip(g, "KEY", 420, 740);
             // A target 5 pixels from the current position marks ROPE as still moving. KEY is
             // farther from the press but at rest, so it is taken.
             InStrip(g, "ROPE", 400, 740).targetY = 745;
         },
         "KEY"},
        {"not on a hidden-object screen",
         [](Game& g) {
             InStrip(g, "KEY", 400, 740);
             // The mark on the active location's record is enough to close the strip; the item
             // itself meets every condition.
             g.Record(kHall).HOScene = true;
         },
         nullptr},
        {"not while a puzzle shows its instructions",
         [](Game& g) {
             InStrip(g, "KEY", 400, 740);
             g.Record(kHall).Puzzle = new InstructedPuzzle();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        c.setUp(g);
        // Cleared first so that the check at the end can only pass if this press raised the
        // request.
        g.Screen().TooltipRequest = false;
        g.Screen().HudPress(400, 740);
        ScreenSelect& s = g.Screen();
        // A press that takes nothing must leave no trace: no pickup sound, and NothingAnswerArmed
        // stays off. A successful pick sets it, along with the tooltip request.
        if (!c.expected) {
            EXPECT_EQ(s.HeldItem, nullptr);
            EXPECT_EQ(g.host.Count("ITEM_PICKUP"), 0);
            EXPECT_FALSE(s.NothingAnswerArmed);
            continue;
        }
        ASSERT_NE(s.HeldItem, nullptr);
        EXPECT_EQ(s.HeldItem->name, c.expected);
        EXPECT_EQ(g.host.Count("ITEM_PICKUP"), 1);
        EXPECT_TRUE(s.TooltipRequest);
        EXPECT_TRUE(s.NothingAnswerArmed);
    }
}

TEST(ScreenSelectTools, AnItemInHandGoesBackBeforeAnotherIsTaken)
{
    Game g;
    ScriptItem& key = InStrip(g, "KEY", 400, 740);
    InStrip(g, "ROPE", 600, 740);
    g.Screen().HudPress(400, 740);
    // Compared by address: the hand points to the player's own item, not to a copy of it.
    ASSERT_EQ(g.Screen().HeldItem, &key);
    // Pressed with the key still in hand and 200 pixels from where it lay. The hand has to be
    // emptied first, or ROPE could not be taken by this single press.
    g.Screen().HudPress(600, 740);
    ASSERT_NE(g.Screen().HeldItem, nullptr);
    EXPECT_EQ(g.Screen().HeldItem->name, "ROPE");
}

TEST(ScreenSelectTools, FlashlightSwitchesEveryLocationAndRunsTheEvents)
{
    Game g;
    // Starting with one location lit shows that the press flips each location's own lamp instead
    // of copying the active one's state to all: hall and shop go on while the cellar goes off.
    ScreenSelect& s = g.Screen();
    // The cellar's script had switched its lamp on already.
    g.Scene(kCellar)->flashlightOn = true;
    ScriptItem& lamp = InStrip(g, "FLASHLIGHT", 400, 740);
    // Using the lamp has to clear this mark, which the check after the press confirms.
    lamp.useFlash = 1;
    // The object must start hidden, otherwise finding it visible later would say nothing about the
    // script event.
    ASSERT_TRUE(g.Object(kHall, "SECRET")->hidden);

    s.HudPress(400, 740);
    EXPECT_EQ(s.HeldItem, nullptr); // a tool does not go into the hand
    EXPECT_EQ(lamp.useFlash, 0);
    EXPECT_TRUE(s.NothingAnswerArmed);
    EXPECT_TRUE(g.Scene(kHall)->flashlightOn);
    EXPECT_FALSE(g.Scene(kCellar)->flashlightOn);
    EXPECT_TRUE(g.Scene(kShop)->flashlightOn);
    // The spot image is checked for null before the comparison, because three scenes without an
    // image would match a missing one as well.
    ASSERT_NE(s.FlashlightSpotInvImage, nullptr);
    for (int screen : {kHall, kCellar, kShop})
        EXPECT_EQ(g.Scene(screen)->spotImage, s.FlashlightSpotInvImage);
    // The first flag is the tool's own and follows the lamp of the active location; LIT comes from
    // the script event that the switch runs.
    EXPECT_TRUE(g.Flag("FLASHLIGHT"));
    EXPECT_TRUE(g.Flag("LIT"));
    EXPECT_FALSE(g.Object(kHall, "SECRET")->hidden); // shown at once: the event runs instantly
    EXPECT_EQ(g.host.Count("FLASHLIGHT"), 1);
    EXPECT_EQ(g.host.Count("ITEM_PICKUP"), 1);

    // The second press flips every lamp back, so each location is again in the state it had before
    // the first, the cellar lit and the others dark. Both flags go and the object is hidden again.
    s.HudPress(400, 740);
    EXPECT_FALSE(g.Scene(kHall)->flashlightOn);
    EXPECT_TRUE(g.Scene(kCellar)->flashlightOn);
    EXPECT_FALSE(g.Scene(kShop)->flashlightOn);
    EXPECT_FALSE(g.Flag("FLASHLIGHT"));
    EXPECT_FALSE(g.Flag("LIT"));
    EXPECT_TRUE(g.Object(kHall, "SECRET")->hidden);
}

TEST(ScreenSelectTools, LampFlagsFollowTheActiveLocation)
{
    // The flashlight's flag is cleared before it is set again (it moves to the end of the
    // flags); the UV lamp's is only set or cleared.
    {
        Game g;
        g.Execute(SC_SET, "FLASHLIGHT");
        g.Execute(SC_SET, "OTHER");
        InStrip(g, "FLASHLIGHT", 400, 740);
        g.Screen().HudPress(400, 740);
        // Before the press the flags are FLASHLIGHT, OTHER. Clearing leaves OTHER, setting appends
        // FLASHLIGHT, and the script event then adds LIT, so the order shows each step.
        EXPECT_EQ(g.player.SF, (std::vector<std::string>{"OTHER", "FLASHLIGHT", "LIT"}));
    }
    {
        Game g;
        g.Execute(SC_SET, "UV_LAMP");
        g.Execute(SC_SET, "OTHER");
        InStrip(g, "UV_LAMP", 400, 740);
        g.Screen().HudPress(400, 740);
        // UV_LAMP keeps its first place because a flag that is already present is not added again;
        // only UV_SEEN from the event is new.
        EXPECT_EQ(g.player.SF, (std::vector<std::string>{"UV_LAMP", "OTHER", "UV_SEEN"}));
        EXPECT_TRUE(g.Scene(kCellar)->uvLampOn);
        EXPECT_FALSE(g.Object(kHall, "SIGN")->hidden);
        EXPECT_EQ(g.host.Count("FLASHLIGHT"), 1);

        // The active location decides: with its lamp now off the flag goes.
        g.Scene(kHall)->uvLampOn = true;
        // The two locations are set against each other, so that after the flip the hall is off and
        // the cellar on. The flag then tells which of them was asked.
        g.Scene(kCellar)->uvLampOn = false;
        g.Screen().HudPress(400, 740);
        EXPECT_FALSE(g.Scene(kHall)->uvLampOn);
        EXPECT_TRUE(g.Scene(kCellar)->uvLampOn);
        EXPECT_FALSE(g.Flag("UV_LAMP"));
        EXPECT_TRUE(g.Object(kHall, "SIGN")->hidden);
    }
}

TEST(ScreenSelectTools, LockAndShopButton)
{
    Game g;
    ScreenSelect& s = g.Screen();
    s.HudPress(1000, 700);
    EXPECT_TRUE(s.LockedInventory);
    s.HudPress(1000, 700);
    EXPECT_FALSE(s.LockedInventory);
    // A press 100 pixels to the left of the lock leaves it alone, so the toggle depends on the
    // position and not on any press of the display.
    s.HudPress(900, 700);
    EXPECT_FALSE(s.LockedInventory);

    // The SHOP button where a popup put it: without the hover nothing happens.
    Orvo::SceneObject* shop = s.AchievementsScene->FindObject("SHOP_UNPRESSED");
    // The button is moved to a known spot in the view, so the same press can be tried with and
    // without the hover.
    shop->x = 200;
    shop->y = 400;
    // The press lands right on the button, but without ShopHover it neither sounds nor leaves the
    // hall.
    s.HudPress(200, 400);
    EXPECT_EQ(s.ActiveScreenID, kHall);
    EXPECT_EQ(g.host.Count("BUTTON"), 0);
    s.ShopHover = true;
    s.HudPress(200, 400);
    EXPECT_EQ(g.host.Count("BUTTON"), 1);
    // With the hover set, the same press changes the active location at once, without an Update in
    // between.
    EXPECT_EQ(s.ActiveScreenID, kShop);
}

TEST(ScreenSelectTools, LampSpotFollowsThePointer)
{
    Game g;
    ScreenSelect& s = g.Screen();
    s.MouseX = 321;
    s.MouseY = 123;
    // The pointer reaches the scene during Update, not when MouseX changes. The second round shows
    // that it is copied again on later frames and not only on the first.
    s.Update(1);
    EXPECT_EQ(g.Scene(kHall)->lightX, 321);
    EXPECT_EQ(g.Scene(kHall)->lightY, 123);
    s.MouseX = 700;
    s.Update(1);
    EXPECT_EQ(g.Scene(kHall)->lightX, 700);
}

TEST(ScreenSelectTools, LampLightDrawing)
{
    struct Case {
        const char* what;
        bool flashlight, uv, is3D;
        bool spot, ray;
        Orvo::Color spotColour;
    };
    // The UV lamp takes precedence: with both lamps on, the spot turns violet at the lower alpha
    // and the ray is dropped. The 2D display gives the same results as 3D.
    const Case cases[] = {
        {"flashlight: ray and white spot", true, false, true, true, true, Orvo::Color(255, 255, 255, 100)},
        {"UV lamp: violet spot, no ray", false, true, true, true, false, Orvo::Color(255, 0, 255, 50)},
        {"both: the UV spot, no ray", true, true, true, true, false, Orvo::Color(255, 0, 255, 50)},
        {"lamps off", false, false, true, false, false, Orvo::Color()},
        {"2D display: ray and white spot", true, false, false, true, true, Orvo::Color(255, 255, 255, 100)},
        {"2D display: violet spot", false, true, false, true, false, Orvo::Color(255, 0, 255, 50)},
        {"2D display, lamps off", false, false, false, false, false, Orvo::Color()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        ScreenSelect& s = g.Screen();
        ASSERT_NE(s.FlashlightSpotImage, nullptr);
        ASSERT_NE(s.FlashlightRayImage, nullptr);
        // The lamps are set straight on the scene, without pressing the tools, so no script event
        // or flag plays a part in what is drawn.
        g.Scene(kHall)->flashlightOn = c.flashlight;
        g.Scene(kHall)->uvLampOn = c.uv;
        s.MouseX = 640;
        s.MouseY = 400;
        Canvas canvas(c.is3D);
        s.DrawLampLight(canvas.g.get());
        std::vector<DrawCall>& calls = canvas.Calls();
        // The number of calls is fixed before any of them is read, so the indexing below stays in
        // range and an extra draw is noticed.
        ASSERT_EQ(calls.size(), size_t(c.ray) + size_t(c.spot));
        // Counts through the recorded calls: the ray comes first when there is one, then the spot,
        // so the spot sits at index 1 or 0.
        size_t next = 0;
        if (c.ray) {
            const DrawCall& ray = calls[next++];
            EXPECT_EQ(ray.image, s.FlashlightRayImage);
            EXPECT_EQ(ray.drawMode, Orvo::DrawMode::Additive);
            ASSERT_EQ(ray.vertices.size(), 6u);
            for (const Orvo::TexturedVertex& v : ray.vertices)
                EXPECT_EQ(v.color, Orvo::Color(255, 255, 255, 100).ToInt());
            // Two triangles over a band from the window's corner to 100 pixels past the pointer,
            // 256 pixels to each side: (a, b) at the corner, (c, d) at the far end.
            const Orvo::TexturedVertex& a = ray.vertices[0];
            // The centre of each end is the mean of its two corners. Vertices 3 and 4 are not
            // checked for position.
            const Orvo::TexturedVertex& b = ray.vertices[1];
            const Orvo::TexturedVertex& cc = ray.vertices[2];
            const Orvo::TexturedVertex& d = ray.vertices[5];
            EXPECT_NEAR((a.x + b.x) / 2, 1280, 0.01);
            EXPECT_NEAR((a.y + b.y) / 2, 800, 0.01);
            // The pointer is 640 and 400 away from the corner, about 754.7 in a straight line. A
            // further 100 pixels along that line end the ray near (555.2, 347.0).
            const float len = std::sqrt(640.0f * 640 + 400.0f * 400);
            EXPECT_NEAR((cc.x + d.x) / 2, 640 - 640 / len * 100, 0.01);
            EXPECT_NEAR((cc.y + d.y) / 2, 400 - 400 / len * 100, 0.01);
            // Both ends are equally wide, 256 to each side, so the band is a rectangle turned
            // toward the pointer and not a widening cone.
            EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 512, 0.01);
            EXPECT_NEAR(std::hypot(cc.x - d.x, cc.y - d.y), 512, 0.01);
        }
        if (c.spot) {
            const DrawCall& spot = calls[next++];
            EXPECT_EQ(spot.image, s.FlashlightSpotImage);
            EXPECT_EQ(spot.drawMode, Orvo::DrawMode::Additive);
            // The spot is a square of 512 centred on the pointer, so its corner is at (384, 144).
            EXPECT_EQ(spot.dest, Orvo::Rect(640 - 256, 400 - 256, 512, 512));
            EXPECT_EQ(spot.color, c.spotColour);
        }
        // Colour modulation and additive mode must be put back, also when no lamp is on, or
        // whatever is drawn next would be tinted or added to the picture.
        EXPECT_FALSE(canvas.g->GetModulateImages());
        EXPECT_EQ(canvas.g->GetDrawMode(), Orvo::DrawMode::Normal);
    }
}

// A frame of the hall with the flashlight on, on the 2D display, drawn by the software rasterizer:
// the ray from the window's bottom-right corner and the spot around the pointer over the location.
TEST(ScreenSelectTools, LampLightOnThe2DDisplayGolden)
{
    // White with an alpha falling off from the spot's centre, and from the ray's middle line and
    // toward both its ends.
    auto gradient = [](bool ray) {
        auto* image = new Orvo::MemoryImage();
        image->Create(64, 64);
        uint32_t* bits = image->GetBits();
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Sampled at pixel centres, so the pattern is symmetric: columns 31 and 32 lie
                // equally far from the middle.
                const float u = (x + 0.5f) / 64, v = (y + 0.5f) / 64;
                // The ray's alpha is a ridge along u = 0.5 times a curve that is 1 at v = 0.5 and
                // near 0 at both ends. For the spot the distance exceeds 1 in the corners, and the
                // clamp keeps a negative value out of the unsigned conversion.
                const float a = ray ? (1 - std::fabs(2 * u - 1)) * 4 * v * (1 - v)
                                    : std::max(0.0f, 1 - std::hypot(2 * u - 1, 2 * v - 1));
                // The factor never exceeds 1, so the alpha fits into the top byte; the lower three
                // bytes stay full white and the fall-off lies in the alpha alone.
                bits[y * 64 + x] = uint32_t(a * 255) << 24 | 0xFFFFFFu;
            }
        // The pixels were written directly into the buffer, so the image has to be told that they
        // changed.
        image->NotifyBitsChanged();
        return image;
    };
    Game g;
    ScreenSelect& s = g.Screen();
    // The loaded images are freed before their pointers are overwritten. The generated ones keep
    // the golden picture independent of any image file.
    delete s.FlashlightRayImage;
    delete s.FlashlightSpotImage;
    s.FlashlightRayImage = gradient(true);
    s.FlashlightSpotImage = gradient(false);
    g.Scene(kHall)->flashlightOn = true;
    s.MouseX = 500;
    s.MouseY = 300;

    // The display of a windowed game without 3D acceleration.
    DirectDrawResetConfig();
    // The desktop format must be chosen before Init. It also fixes the 32-bit pixels that the loop
    // at the end reads.
    DirectDrawGetConfig().desktopFormat = DDDesktopFormat::X8R8G8B8;
    Orvo::OrvoAppBase window;
    window.mWidth = 1280;
    window.mHeight = 800;
    auto* display = new Orvo::DDInterface(&window);
    window.mDDInterface = display;
    ASSERT_EQ(display->Init(reinterpret_cast<void*>(uintptr_t(0x7000)), true), 0);
    auto* screen = static_cast<Orvo::DDImage*>(display->GetScreenImage());
    Orvo::Graphics graphics(screen);
    // On a 3D path the picture would come from other drawing code and the comparison would not
    // test the software rasterizer.
    ASSERT_FALSE(graphics.mIs3D);
    // The whole surface gets a known colour first, so no pixel depends on earlier contents. It is
    // dark but not black, so the added light shows and has room before it saturates.
    graphics.SetColor(Orvo::Color(20, 24, 32));
    graphics.FillRect(0, 0, 1280, 800);
    // Draws the complete screen and not just the lamp light, so the picture also covers the order
    // in which the light is laid over the location.
    s.Draw(&graphics);

    std::vector<uint32_t> pixels(1280 * 800);
    // The surface's address and pitch are valid only while it is locked, so a failed lock has to
    // end the test before they are read.
    ASSERT_TRUE(screen->LockSurface());
    for (int y = 0; y < 800; ++y) {
        // The pitch is in bytes and may be larger than 1280 * 4 = 5120, so the row is found with a
        // byte pointer and only then read as 32-bit pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(screen->mLockedDesc.lpSurface) +
                                                            y * screen->mLockedDesc.lPitch);
        // The top byte of an X8R8G8B8 pixel has no defined value. Forcing it to full alpha keeps
        // the comparison to the colours.
        for (int x = 0; x < 1280; ++x)
            pixels[size_t(y * 1280 + x)] = row[x] | 0xFF000000u;
    }
    // The pixels have been copied by now, so the surface can be released before the comparison.
    screen->UnlockSurface();
    EXPECT_MATCHES_GOLDEN("screen_lamp_light_2d", 1280, 800, pixels.data());
    // The configuration is shared beyond this test, so it is put back for the tests that run after
    // it.
    DirectDrawResetConfig();
}

}  // namespace ScreenSelectToolsTest
