/*
 * Draws through Graphics onto a DirectDraw screen surface and checks the pixels in four desktop
 * formats. The fixture builds a 160 by 120 app and display for one format per test instance, then
 * either reads raw surface pixels or compares the presented frame with a golden image. The lamp
 * test works apart from the fixture: DrawLampFrame builds its own display, draws one scene and
 * returns it in 8-bit channels, so a 16-bit result can be measured against the X8R8G8B8 one. The
 * desktop format lives in a global DirectDraw configuration, which has to be set before Init and
 * is reset afterwards so that it does not leak into later tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/TestSupport.h"
#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "TestFrame.h"

namespace DDFrameTest {

using namespace Orvo;

namespace {

// A fixed non-null value handed to Init as the window. It is const and not constexpr because
// reinterpret_cast is not allowed in a constant expression.
void* const kWindow = reinterpret_cast<void*>(uintptr_t(0x7000));

struct Format {
    // Becomes both the suffix of the test instance and part of the golden image's name, so
    // renaming a format also changes which golden is looked up. GoogleTest wants it unique and
    // made of letters, digits and underscores.
    const char* name;
    DDDesktopFormat format;
};

class DDFrameTest : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override
    {
        // The reset comes first because it would otherwise wipe the format chosen on the next
        // line, and both must precede Init.
        DirectDrawResetConfig();
        DirectDrawGetConfig().desktopFormat = GetParam().format;
        mApp = std::make_unique<OrvoAppBase>();
        mApp->mWidth = 160;
        mApp->mHeight = 120;
        // The app holds the same pointer through mDDInterface and nothing here deletes it, so
        // mDisplay must not be used once mApp is reset.
        mDisplay = new DDInterface(mApp.get());
        mApp->mDDInterface = mDisplay;
        ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
    }
    void TearDown() override
    {
        mApp.reset();
        DirectDrawResetConfig();
    }

    // Returns the pixel as stored, in the desktop format's own bit layout, so expected values
    // differ by format. Coordinates are not checked and must lie within the 160 by 120 screen.
    uint32_t ScreenRaw(int x, int y)
    {
        auto* screen = static_cast<DDImage*>(mDisplay->GetScreenImage());
        EXPECT_TRUE(screen->LockSurface());
        const DDSURFACEDESC& d = screen->mLockedDesc;
        // lPitch counts bytes and may exceed the visible width, so the row is found with byte
        // arithmetic before the cast to the pixel type.
        const uint8_t* row = static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch;
        uint32_t v = d.ddpfPixelFormat.dwRGBBitCount == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                                            : reinterpret_cast<const uint32_t*>(row)[x];
        screen->UnlockSurface();
        return v;
    }
    // Maps the format to its index in Case::expected: R5G6B5 matches no term and gives 0, X1R5G5B5
    // gives 1, X8R8G8B8 gives 2 and X8B8G8R8 gives 3. A new format would also land on 0 unless a
    // term is added.
    int Column() const
    {
        return int(GetParam().format == DDDesktopFormat::X1R5G5B5) +
               2 * int(GetParam().format == DDDesktopFormat::X8R8G8B8) +
               3 * int(GetParam().format == DDDesktopFormat::X8B8G8R8);
    }

    std::unique_ptr<OrvoAppBase> mApp;
    DDInterface* mDisplay = nullptr;
};

TEST_P(DDFrameTest, RectanglesAndLinesOnTheScreenSurface)
{
    struct Case {
        const char* name;
        Color color;
        int drawMode;
        uint32_t background;
        // Raw pixels in the order Column() gives. For half red, 31 * 128 / 256 floors to 15, which
        // is 0x7800 in R5G6B5 and 0x3C00 in X1R5G5B5; the last two columns hold the same 0x7F at
        // opposite ends of the pixel.
        uint32_t expected[4];
    };
    const Case cases[] = {
        // 32-bit opaque fills store 254 for 255; 16-bit ones the full mask.
        {"opaque white", Color::White, 0, 0, {0xFFFF, 0x7FFF, 0xFEFEFE, 0xFEFEFE}},
        {"half red on black", Color(255, 0, 0, 128), 0, 0, {0x7800, 0x3C00, 0x7F0000, 0x00007F}},
        {"additive grey on black", Color(128, 128, 128, 255), 1, 0, {0x8410, 0x4210, 0x808080, 0x808080}},
        {"draw mode 2 draws nothing", Color::White, 2, 0, {0, 0, 0, 0}},
    };
    Graphics g(mDisplay->GetScreenImage());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to mode 0 before clearing: adding black in mode 1 would change nothing and leave
        // the previous case's pixels on the surface.
        g.SetDrawMode(0);
        g.SetColor(Color::Black);
        g.FillRect(0, 0, 160, 120);
        g.SetDrawMode(c.drawMode);
        g.SetColor(c.color);
        g.FillRect(10, 10, 3, 2);
        // The rectangle covers x 10 to 12 and y 10 to 11, so (11, 11) is inside and (13, 11) is
        // the first pixel past its right edge.
        EXPECT_EQ(ScreenRaw(11, 11), c.expected[Column()]);
        EXPECT_EQ(ScreenRaw(13, 11), 0u);
    }
    // A 45-degree line plots one pixel per row.
    g.SetDrawMode(0);
    g.SetColor(Color::Black);
    g.FillRect(0, 0, 160, 120);
    g.SetColor(Color::White);
    g.DrawLine(20, 20, 24, 24);
    for (int i = 0; i <= 4; ++i) {
        EXPECT_NE(ScreenRaw(20 + i, 20 + i), 0u) << i;
        // The right-hand neighbour must stay black, which catches a line drawn too thick or a step
        // that plots two pixels in a row.
        EXPECT_EQ(ScreenRaw(21 + i, 20 + i), 0u) << i;
    }
}

TEST_P(DDFrameTest, TestFrameLooksTheSameOnEveryFormat)
{
    GraphicsTest::DrawTestFrame(mDisplay->GetScreenImage());

    // The cast gives the null pointer the Rect type that the call is meant to match. The redraw
    // has to come before the presented frame is fetched.
    ASSERT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 120);
    EXPECT_MATCHES_GOLDEN(std::string("ddraw_frame_") + GetParam().name, w, h, frame.data());
}

// One of the draws of a dark location under a lamp, over a background whose channels every
// format holds exactly: the darkness with its hole (a black alpha image, stretched, coloured),
// the spot (stretched, coloured, additive), the flashlight's ray (textured triangles with vertex
// colours) or a translucent glow drawn plainly. The frame comes back in 8-bit channels, each
// field widened by shifting.
enum class LampDraw { Darkness, Spot, Ray, Glow };

// Each call resets the configuration and builds a fresh app and display, so two frames differ only
// through the arguments. An empty result means Init failed, which has already been recorded as a
// test failure.
std::vector<uint32_t> DrawLampFrame(DDDesktopFormat format, LampDraw draw, const Color& color, bool fast)
{
    DirectDrawResetConfig();
    DirectDrawGetConfig().desktopFormat = format;
    auto app = std::make_unique<OrvoAppBase>();
    app->mWidth = 160;
    app->mHeight = 120;
    auto* display = new DDInterface(app.get());
    app->mDDInterface = display;
    std::vector<uint32_t> out;
    if (display->Init(kWindow, true) != 0) {
        ADD_FAILURE() << "no display";
        return out;
    }
    std::vector<uint32_t> px(160 * 120);
    // Masking with 0xF8 leaves multiples of 8, which fit a 5-bit field without loss. Pixel (5, 3),
    // for example, gets red 40, green 24 and blue 192. Differences found later therefore come from
    // the draws and not from the background.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            px[size_t(y) * 160 + x] = 0xFF000000u | (uint32_t((x * 8) & 0xF8) << 16) |
                                      (uint32_t((y * 8) & 0xF8) << 8) | uint32_t(((x + y) * 24) & 0xF8);
    MemoryImage background, hole, glow;
    background.SetBits(px.data(), 160, 120);
    std::vector<uint32_t> glowPx(32 * 32), holePx(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Diamond-shaped falloff from the centre: 0 at (16, 16), 36 four pixels away, and 288
            // capped to 255 at the corner (0, 0). The hole uses it as alpha and the glow uses its
            // inverse, so the darkness is clear where the spot is strongest.
            int d = std::min(255, (std::abs(x - 16) + std::abs(y - 16)) * 9);
            holePx[size_t(y) * 32 + x] = uint32_t(d) << 24;
            glowPx[size_t(y) * 32 + x] = (uint32_t(255 - d) << 24) | 0xFFFADCu;
        }
    hole.SetBits(holePx.data(), 32, 32);
    glow.SetBits(glowPx.data(), 32, 32);

    Graphics g(display->GetScreenImage());
    g.DrawImage(&background, 0, 0);
    g.SetFastStretch(fast);
    switch (draw) {
    case LampDraw::Darkness:
        g.SetModulateImages(true);
        g.SetColor(color);
        // Stretches 32 pixels to 128, four times in each direction. The result reaches y 127, so
        // its last rows fall below the 120-line screen.
        g.DrawImage(&hole, 16, 0, 128, 128);
        break;
    case LampDraw::Spot:
        g.SetModulateImages(true);
        g.SetDrawMode(DrawMode::Additive);
        g.SetColor(color);
        g.DrawImage(&glow, 16, 0, 128, 128);
        break;
    case LampDraw::Glow: {
        // A violet glow of every alpha, drawn plainly (the words the UV lamp shows).
        std::vector<uint32_t> violet(128 * 100);
        // The alpha runs through 0 to 255: row 0 has the even values, row 1 the odd ones up to 127
        // * 2 + 1 = 255, and larger sums wrap round.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 128; ++x)
                violet[size_t(y) * 128 + x] = (uint32_t((x * 2 + y) & 0xFF) << 24) | 0x6020A0u;
        MemoryImage words;
        words.SetBits(violet.data(), 128, 100);
        g.SetColor(color);
        // White needs no modulation, so the image is then drawn with its own colours.
        g.SetModulateImages(color != Color::White);
        g.DrawImage(&words, 16, 10);
        break;
    }
    case LampDraw::Ray: {
        const uint32_t c = color.ToInt();
        // Four corners of a quad, split below into two triangles that share the edge from a to d.
        // The colour travels in the vertices, so SetColor is not used for this draw.
        const TexturedVertex a{160, 120, 0, 0, c}, b{100, 120, 1, 0, c}, d{0, 10, 1, 1, c}, e{110, 0, 0, 1, c};
        const TexturedVertex triangles[2][3] = {{a, b, d}, {a, d, e}};
        g.SetDrawMode(DrawMode::Additive);
        g.DrawTexturedTriangles(&glow, triangles, 2);
        break;
    }
    }
    g.SetModulateImages(false);
    g.SetDrawMode(DrawMode::Normal);

    auto* screen = static_cast<DDImage*>(display->GetScreenImage());
    EXPECT_TRUE(screen->LockSurface());
    const DDSURFACEDESC& desc = screen->mLockedDesc;
    const DDPIXELFORMAT& f = desc.ddpfPixelFormat;
    // Finds a field's position and width from its mask, then widens it to 8 bits. Mask 0x07E0
    // gives shift 5 and 6 bits, so a full green of 63 becomes 252. The mask must not be zero, or
    // the first loop would find no bit to stop at.
    auto field = [](uint32_t v, uint32_t mask) {
        int shift = 0, bits = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        while ((mask >> (shift + bits)) & 1)
            ++bits;
        return ((v & mask) >> shift) << (8 - bits);
    };
    for (int y = 0; y < 120; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(desc.lpSurface) + y * desc.lPitch;
        for (int x = 0; x < 160; ++x) {
            uint32_t v = f.dwRGBBitCount == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                               : reinterpret_cast<const uint32_t*>(row)[x];
            // Pixels are appended row by row, so (x, y) sits at index y * 160 + x, which the
            // comparison relies on to report a position.
            out.push_back((field(v, f.dwRBitMask) << 16) | (field(v, f.dwGBitMask) << 8) | field(v, f.dwBBitMask));
        }
    }
    screen->UnlockSurface();
    app.reset();
    DirectDrawResetConfig();
    return out;
}

// Each of those draws on a 16- or 15-bit screen gives the true-colour frame reduced to the
// screen's fields, give or take the rounding: one step of a field where a draw floors once, more
// where the blend weighs the destination in 32nds (a 6-bit green loses most there). A field
// that took in bits of another (the alpha byte landing in green) is off by far more.
TEST(DDLampLight, SixteenBitDrawsFollowTheTrueColourOnes)
{
    struct Case {
        const char* name;
        LampDraw draw;
        Color color;
        bool fast;  // the fixed-point stretch the game's screens draw with, or the filtered one
        int steps;  // the most a field may be off, in steps of that field
    };
    const Case cases[] = {
        {"UV darkness", LampDraw::Darkness, Color(255, 0, 255, 230), true, 1},
        {"flashlight darkness", LampDraw::Darkness, Color(255, 255, 255, 230), true, 1},
        {"UV spot", LampDraw::Spot, Color(255, 0, 255, 50), true, 1},
        {"flashlight spot", LampDraw::Spot, Color(255, 255, 255, 100), true, 1},
        {"UV darkness filtered", LampDraw::Darkness, Color(255, 0, 255, 230), false, 1},
        {"flashlight darkness filtered", LampDraw::Darkness, Color(255, 255, 255, 230), false, 2},
        {"UV spot filtered", LampDraw::Spot, Color(255, 0, 255, 50), false, 1},
        {"flashlight spot filtered", LampDraw::Spot, Color(255, 255, 255, 100), false, 1},
        {"ray", LampDraw::Ray, Color(255, 255, 255, 100), false, 3},
        {"violet glow", LampDraw::Glow, Color::White, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> reference = DrawLampFrame(DDDesktopFormat::X8R8G8B8, c.draw, c.color, c.fast);
        for (DDDesktopFormat format : {DDDesktopFormat::R5G6B5, DDDesktopFormat::X1R5G5B5}) {
            const bool six = format == DDDesktopFormat::R5G6B5;
            SCOPED_TRACE(six ? "r5g6b5" : "x1r5g5b5");
            const std::vector<uint32_t> frame = DrawLampFrame(format, c.draw, c.color, c.fast);
            ASSERT_EQ(frame.size(), reference.size());
            int worst = 0, wx = 0, wy = 0;
            for (size_t i = 0; i < frame.size(); ++i)
                for (int shift : {16, 8, 0}) {
                    // Dividing by the step turns an 8-bit channel back into field units: 4 for the
                    // 6-bit green, 8 for a 5-bit field. A reference green of 131 gives 32 and a
                    // frame green of 124 gives 31, one step off.
                    const int step = (shift == 8 && six) ? 4 : 8;
                    const int want = int((reference[i] >> shift) & 0xFF) / step;
                    const int got = int((frame[i] >> shift) & 0xFF) / step;
                    // The strict comparison keeps the first pixel with the largest difference, and
                    // that pixel is the one named in the failure message.
                    if (std::abs(want - got) > worst) {
                        worst = std::abs(want - got);
                        wx = int(i % 160);
                        wy = int(i / 160);
                    }
                }
            EXPECT_LE(worst, c.steps) << "at " << wx << "," << wy << std::hex << ": " << frame[size_t(wy) * 160 + wx]
                                << " for " << reference[size_t(wy) * 160 + wx];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DDFrameTest,
                         ::testing::Values(Format{"r5g6b5", DDDesktopFormat::R5G6B5},
                                           Format{"x1r5g5b5", DDDesktopFormat::X1R5G5B5},
                                           Format{"x8r8g8b8", DDDesktopFormat::X8R8G8B8},
                                           Format{"x8b8g8r8", DDDesktopFormat::X8B8G8R8}),
                         [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

} // namespace

}  // namespace DDFrameTest
