// Dialog buttons drawn from nine-grid frames per state, and the widgets' plain text writers.
#include <gtest/gtest.h>

#include "../graphics/BoxFont.h"
#include "WidgetProbe.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/DialogButton.h"

#include <vector>

namespace DialogButtonTest {

using namespace Orvo;
using namespace OrvoTest;
using OrvoTestFonts::BoxFont;

namespace {

// The values of both enums feed the arithmetic in FrameColor. The first four states also follow
// the order of the frames in the component image, so a pixel's column divided by 9 is its state.
// Blend has no frame of its own and only tells Matches to expect a mixture.
enum Part { Corner, Edge, Centre };
enum State { Face, Hover, Pressed, Disabled, Blend };

const uint32_t kScreen = 0xFF102030;
const uint32_t kWhite = 0xFFFFFFFF;
const uint32_t kYellow = 0xFFFFFF00;

uint32_t FrameColor(int state, Part part)
{
    // Red encodes the state and green the part, so a wrong frame and a wrong piece of the grid
    // both show up. Hover with Edge gives red 0x60 and green 0x80, that is 0xFF608020. The largest
    // values, Disabled and Centre, give 0xC0 each and still fit a byte.
    return 0xFF000000u | uint32_t(0x30 * (state + 1)) << 16 | uint32_t(0x40 * (part + 1)) << 8 | 0x20u;
}

// Hover drawn at strength 127 over the face.
uint32_t BlendColor(Part part)
{
    // Only red differs between the two frames. For Corner it goes from 48 to 96, so the mix is 48
    // + 48 * 127 / 255 = 71 with integer division, giving 0xFF474020.
    uint32_t face = FrameColor(Face, part), hover = FrameColor(Hover, part), out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int f = int((face >> shift) & 0xFF), h = int((hover >> shift) & 0xFF);
        out |= uint32_t(f + (h - f) * 127 / 255) << shift;
    }
    return out;
}

// Frames are copied exactly; the faded hover goes through the integer blend, which may lose a step
// or two per channel.
bool Matches(int state, Part part, uint32_t actual)
{
    uint32_t expected = state == Blend ? BlendColor(part) : FrameColor(state, part);
    int tolerance = state == Blend ? 2 : 0;
    // Runs up to shift 24, so alpha is compared as well as the three colours.
    for (int shift = 0; shift < 32; shift += 8) {
        // Both channels become int before the subtraction, because an unsigned difference below
        // zero would wrap and defeat the lower bound.
        int d = int((expected >> shift) & 0xFF) - int((actual >> shift) & 0xFF);
        if (d < -tolerance || d > tolerance)
            return false;
    }
    return true;
}

// Four 9 x 9 frames side by side (face, hover, pressed, disabled): 3 x 3 corners, edges, centre.
std::unique_ptr<MemoryImage> MakeComponentImage(int frames)
{
    auto img = std::make_unique<MemoryImage>();
    std::vector<uint32_t> px(size_t(9 * frames * 9));
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9 * frames; ++x) {
            int cx = x % 9;
            // The column within a frame picks the part and x / 9 picks the state. For example x =
            // 13, y = 4 has cx = 4, lies in no border and becomes the Centre of frame 1.
            bool edgeX = cx < 3 || cx >= 6, edgeY = y < 3 || y >= 6;
            Part part = edgeX && edgeY ? Corner : edgeX || edgeY ? Edge : Centre;
            px[size_t(y * 9 * frames + x)] = FrameColor(x / 9, part);
        }
    }
    img->SetBits(px.data(), 9 * frames, 9, true);
    return img;
}

// A 30 x 20 button at (5, 5) on a 40 x 30 screen, labelled "ab" in the box font.
struct ButtonStage {
    // The component image is declared before the button because the button's initializer takes its
    // pointer; members are initialized in declaration order and destroyed in reverse, so the image
    // also outlives the button.
    ButtonListener listener;
    WidgetManager manager{nullptr};
    std::unique_ptr<MemoryImage> component;
    DialogButton button;
    MemoryImage screen;

    explicit ButtonStage(int frames) : component(MakeComponentImage(frames)), button(component.get(), 4, &listener)
    {
        button.Resize(5, 5, 30, 20);
        button.mLabel = "ab";
        // This local ends with the constructor, so the recorded draws have to be read from
        // button.mFont, as LabelDraws does.
        BoxFont font;
        button.SetFont(&font);
        button.mColors[ButtonWidget::COLOR_LABEL_HILITE] = Color(255, 255, 0);
        if (frames == 4) {
            // The rectangles follow the State order, 9 pixels apart. With any other frame count
            // they keep their defaults, which is how the one-frame test gets the whole image as
            // its frame.
            button.mFaceRect = Rect(0, 0, 9, 9);
            button.mHoverRect = Rect(9, 0, 9, 9);
            button.mPressedRect = Rect(18, 0, 9, 9);
            button.mDisabledRect = Rect(27, 0, 9, 9);
        }
        manager.AddWidget(&button);
        screen.Create(40, 30);
    }
    ~ButtonStage() { manager.RemoveAllWidgets(false, true); }

    void Draw()
    {
        // The background is painted again on each call, so a translucent hover never mixes with
        // what an earlier draw left behind.
        Graphics g(&screen);
        g.SetColor(Color(int(kScreen)));
        g.FillRect(0, 0, 40, 30);
        // An opaque screen takes opaque frames as plain copies.
        screen.RecomputeAlphaFlags();
        manager.DrawAllTo(&g);
    }
    // Takes button-local coordinates and adds the button's position (5, 5): At(0, 0) reads index 5
    // * 40 + 5 = 205.
    uint32_t At(int x, int y) { return screen.GetBits()[(y + 5) * 40 + x + 5]; }
    std::vector<std::string>& LabelDraws() { return static_cast<BoxFont*>(button.mFont)->mDraws; }
};

struct Probe {
    int x, y;
    Part part;
};
// Button-local points away from the label.
const Probe kFrameProbes[] = {{0, 0, Corner}, {29, 19, Corner}, {2, 17, Corner}, {15, 0, Edge},
                              {0, 10, Edge},  {29, 10, Edge},   {24, 14, Centre}, {4, 16, Centre}};

TEST(DialogButton, StateFramesFromPartsOfTheComponentImage)
{
    // The flags are set on the button directly, without input. The pressed frame needs both
    // pressed and hovered. The label colour follows the hovered flag and not the fade strength, so
    // the fading row keeps a white label.
    struct Case {
        const char* name;
        bool pressed, hovered, disabled, disabledPart;
        double hoverAlpha;
        int state;
        bool shifted;
        uint32_t label;
    } cases[] = {
        {"normal", false, false, false, true, 0, Face, false, kWhite},
        {"hovered", false, true, false, true, 0, Hover, false, kYellow},
        {"held over the button", true, true, false, true, 0, Pressed, true, kYellow},
        {"held but dragged off", true, false, false, true, 0, Face, false, kWhite},
        {"disabled", false, false, true, true, 0, Disabled, false, kWhite},
        {"disabled without a disabled part", false, false, true, false, 0, Face, false, kWhite},
        {"hover fading", false, false, false, true, 0.5, Blend, false, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonStage s(4);
        s.button.mPressed = c.pressed;
        s.button.mHovered = c.hovered;
        s.button.mDisabled = c.disabled;
        s.button.mHoverAlpha = c.hoverAlpha;
        // An empty rectangle stands for a missing part; the disabled button then falls back to its
        // face.
        if (!c.disabledPart)
            s.button.mDisabledRect = Rect();
        s.Draw();
        for (const Probe& p : kFrameProbes)
            EXPECT_TRUE(Matches(c.state, p.part, s.At(p.x, p.y)))
                << p.x << "," << p.y << ": got " << std::hex << s.At(p.x, p.y);
        // "ab" centred at (9, 12): glyph boxes 5 wide from row 4 to row 11, one pixel lower and
        // further right while held.
        int dx = c.shifted ? 1 : 0;
        // The first and last pixel of the "a" box must have the label colour. The two checks after
        // them look one column right, in the gap before "b", and one row below, where the frame
        // must show again.
        EXPECT_EQ(c.label, s.At(9 + dx, 4 + dx));
        EXPECT_EQ(c.label, s.At(13 + dx, 11 + dx));
        EXPECT_NE(c.label, s.At(14 + dx, 4 + dx));
        EXPECT_NE(c.label, s.At(9 + dx, 12 + dx));
        ASSERT_EQ(1u, s.LabelDraws().size());
        // The recorded position stays 9,12 even while held, since the one-pixel shift comes from
        // the context's translation and not from the label's coordinates. The cut to seven
        // characters drops the colour, which differs between rows.
        EXPECT_EQ("ab@9,12", s.LabelDraws()[0].substr(0, 7));
        // Outside the button the screen is untouched.
        EXPECT_EQ(kScreen, s.screen.GetBits()[0]);
        // Pixel (35, 25) lies diagonally just past the button's last one at (34, 24).
        EXPECT_EQ(kScreen, s.screen.GetBits()[25 * 40 + 35]);
    }
}

TEST(DialogButton, WholeImageFrameMovesWithThePress)
{
    // With a single frame there is no separate hover or pressed picture, so the press shows only
    // as a shift and a highlighted label.
    ButtonStage s(1);
    s.button.mLabelOffsetX = 3;
    s.button.mLabelOffsetY = -2;
    s.Draw();
    for (const Probe& p : kFrameProbes)
        EXPECT_EQ(FrameColor(Face, p.part), s.At(p.x, p.y)) << p.x << "," << p.y;
    // The offsets are added to the centred position: 9 + 3 = 12 and 12 - 2 = 10.
    EXPECT_EQ("ab@12,10#FFFFFFFF", s.LabelDraws().back());

    s.button.mPressed = true;
    s.button.mHovered = true;
    s.Draw();
    // Shifted by (1, 1) and clipped to the button: the first row and column show the screen.
    EXPECT_EQ(kScreen, s.At(0, 0));
    EXPECT_EQ(kScreen, s.At(15, 0));
    EXPECT_EQ(FrameColor(Face, Corner), s.At(1, 1));
    // Reads what stood at (15, 0) before the shift, which was an edge; each probe here is one
    // pixel right of and below its source.
    EXPECT_EQ(FrameColor(Face, Edge), s.At(16, 1));
    EXPECT_EQ(FrameColor(Face, Corner), s.At(29, 19));
    EXPECT_EQ(FrameColor(Face, Edge), s.At(1, 11));
    EXPECT_EQ(kScreen, s.screen.GetBits()[25 * 40 + 35]);
    // The label box now starts at 12 + 1 across and at row 4 - 2 + 1 = 3.
    EXPECT_EQ(kYellow, s.At(13, 3));
    EXPECT_EQ("ab@12,10#FFFFFF00", s.LabelDraws().back());

    // The pressed offset is given back to the caller's context.
    Graphics g(&s.screen);
    s.button.Draw(&g);
    EXPECT_EQ(0.0f, g.mTransX);
    EXPECT_EQ(0.0f, g.mTransY);
}

TEST(DialogButton, HoverFadesInAndOutTickByTick)
{
    ButtonStage s(4);
    s.button.mHoverFadeInStep = 0.5;
    s.button.mHoverFadeOutStep = 0.5;
    struct Step {
        bool hovered;
        double alpha;
        int state;
    } steps[] = {{true, 0.5, Blend}, {true, 1, Hover}, {false, 0.5, Blend}, {false, 0, Face}};
    // One stage runs through all the steps, so each strength builds on the one before. Strengths 1
    // and 0 must give the exact Hover and Face colours; only the halves are compared with a
    // tolerance.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.alpha);
        s.button.mHovered = step.hovered;
        s.manager.UpdateTick();
        EXPECT_DOUBLE_EQ(step.alpha, s.button.mHoverAlpha);
        s.Draw();
        for (const Probe& p : kFrameProbes)
            EXPECT_TRUE(Matches(step.state, p.part, s.At(p.x, p.y)))
                << p.x << "," << p.y << ": got " << std::hex << s.At(p.x, p.y);
    }
}

TEST(DialogButton, WithoutAComponentImageItIsABevelledButton)
{
    ButtonListener listener;
    WidgetManager manager(nullptr);
    DialogButton button(nullptr, 1, &listener);
    EXPECT_TRUE(button.mHandCursor);
    button.Resize(0, 0, 20, 10);
    manager.AddWidget(&button);
    MemoryImage image;
    image.Create(20, 10);
    Graphics g(&image);
    manager.DrawAllTo(&g);
    // Light at the top left, black at the bottom right and grey in the middle make the raised
    // look.
    EXPECT_EQ(0xFFFFFFFFu, image.GetBits()[0]);
    EXPECT_EQ(0xFF000000u, image.GetBits()[9 * 20 + 19]);
    EXPECT_EQ(0xFFD4D4D4u, image.GetBits()[5 * 20 + 10]);
    // The button is declared after the manager and dies first, so it must be taken out before the
    // scope ends.
    manager.RemoveWidget(&button);
}

TEST(WidgetText, WritersIgnoreColourTagsAndRestoreTheSwitch)
{
    MemoryImage image;
    image.Create(100, 60);
    BoxFont font;
    Graphics g(&image);
    g.SetFont(&font);
    g.SetColor(Color(0, 0, 255));
    Widget w;
    for (bool tags : {true, false}) {
        SCOPED_TRACE(tags);
        // The font outlives the loop, so its record is emptied to compare each round on its own.
        font.mDraws.clear();
        g.mWriteColoredString = tags;
        // All ten characters count at 6 pixels each, tag included. Justification 1 aligns right:
        // 10 + 100 - 60 = 50, the x recorded below.
        EXPECT_EQ(6 * 10, w.WriteString(&g, "a^FF0000^b", 10, 20, 100, 1, true, 0, -1));
        // Measures three characters from offset 1 without drawing, so it adds nothing to the
        // recorded draws.
        EXPECT_EQ(6 * 3, w.WriteString(&g, "a^FF0000^b", 0, 0, 0, -1, false, 1, 3));
        // Two lines with baselines at 7 and 7 + 13 = 20, plus 3 below the last one, make 23.
        EXPECT_EQ(3 + 7 + 13, w.WriteWordWrapped(&g, Rect(0, 0, 40, 0), "^FF0000^ b", -1, -1));
        EXPECT_EQ(tags, g.mWriteColoredString);
        EXPECT_EQ(Color(0, 0, 255), g.GetColor());
        // Six characters fit in 40; the tag is cut like any word.
        const std::vector<std::string> expected = {"a^FF0000^b@50,20#FF0000FF", "^FF000@0,7#FF0000FF",
                                                   "0^ b@0,20#FF0000FF"};
        EXPECT_EQ(expected, font.mDraws);
        // At 6 pixels a character only one word of 18 fits in 20, so three lines give 7 + 2 * 13 +
        // 3 = 36.
        EXPECT_EQ(3 + 7 + 26, w.GetWordWrappedHeight(&g, 20, "aaa bbb ccc", -1));
    }
}

} // namespace

}  // namespace DialogButtonTest
