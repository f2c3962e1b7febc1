#include <gtest/gtest.h>

#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/FontData.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "graphics/SysFont.h"
#include "platform/SystemFont.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace SysFontTest {

using namespace Orvo;

namespace {

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, covered = 0;
};

// Bounds of the pixels whose test holds.
template <class Test> Box Bounds(const uint32_t* bits, int w, int h, int pitch, Test test)
{
    Box box;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (test(bits[y * pitch + x])) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                box.covered++;
            }
    return box;
}

TEST(SysFont, MetricsAreSane)
{
    SysFont font("DejaVu Sans", 12);
    ASSERT_TRUE(font.IsValid());
    // 12 points at 96 dpi is a 16-pixel em.
    EXPECT_GE(font.GetAscent(), 12);
    EXPECT_LE(font.GetAscent(), 17);
    EXPECT_GT(font.GetDescent(), 1);
    EXPECT_LT(font.GetDescent(), 8);
    EXPECT_EQ(font.GetLineSpacing(), font.GetHeight());
    EXPECT_EQ(font.GetAscentPadding(), 0);
    EXPECT_EQ(font.StringWidth(""), 0);
    EXPECT_GT(font.CharWidth('W'), font.CharWidth('i'));
    EXPECT_GT(font.CharWidth('&'), 0);
    EXPECT_EQ(font.StringWidth("Wi"), font.CharWidth('W') + font.CharWidth('i'));
    for (char previous : {'\0', 'A', 'V', '&'})
        EXPECT_EQ(font.CharWidthKern('V', previous), font.CharWidth('V'));

    SysFont bigger("DejaVu Sans", 24, true);
    EXPECT_GT(bigger.GetHeight(), font.GetHeight() * 3 / 2);
    EXPECT_GT(bigger.StringWidth("Hello"), font.StringWidth("Hello") * 3 / 2);
    // An unknown face falls back to a default one rather than to nothing.
    SysFont substitute("Arial Unicode MS", 10);
    EXPECT_TRUE(substitute.IsValid());
    EXPECT_GT(substitute.StringWidth("Play"), 0);
}

TEST(SysFont, DuplicateDropsShadowAndBold)
{
    SysFont font("DejaVu Sans", 10);
    font.mDrawShadow = true;
    font.mSimulateBold = true;
    std::unique_ptr<Font> copy(font.Duplicate());
    SysFont* sys = dynamic_cast<SysFont*>(copy.get());
    ASSERT_NE(sys, nullptr);
    EXPECT_FALSE(sys->mDrawShadow);
    EXPECT_FALSE(sys->mSimulateBold);
    EXPECT_EQ(sys->GetAscent(), font.GetAscent());
    EXPECT_EQ(sys->StringWidth("copy"), font.StringWidth("copy"));
}

TEST(SysFont, DrawsOnAMemoryImage)
{
    SysFont font("DejaVu Sans", 12);
    MemoryImage canvas;
    canvas.Create(120, 40);
    Graphics g(&canvas);
    g.Translate(5, 0);
    g.SetFont(&font);
    g.SetColor(Color(200, 30, 10));
    g.DrawString("Hello", 10, 25);
    Box box = Bounds(canvas.GetBits(), 120, 40, 120, [](uint32_t p) { return (p >> 24) != 0; });
    ASSERT_GT(box.covered, 20);
    EXPECT_GE(box.left, 15);
    EXPECT_LE(box.right, 15 + font.StringWidth("Hello"));
    EXPECT_GE(box.top, 25 - font.GetAscent());
    EXPECT_LE(box.bottom, 25); // "Hello" has no descender
    // Fully covered pixels carry the text colour (the blit over a clear image may lose a step).
    Box solid = Bounds(canvas.GetBits(), 120, 40, 120, [](uint32_t p) {
        return (p >> 24) == 0xFF && std::abs(int((p >> 16) & 0xFF) - 200) <= 2 &&
               std::abs(int((p >> 8) & 0xFF) - 30) <= 2 && std::abs(int(p & 0xFF) - 10) <= 2;
    });
    EXPECT_GT(solid.covered, 5);

    // The shadow adds black one pixel right and down, beneath the text.
    MemoryImage shadowed;
    shadowed.Create(120, 40);
    Graphics g2(&shadowed);
    font.mDrawShadow = true;
    font.DrawString(&g2, 15, 25, "Hello", Color(200, 30, 10), g2.mClipRect);
    Box dark = Bounds(shadowed.GetBits(), 120, 40, 120, [](uint32_t p) {
        return (p >> 24) == 0xFF && ((p >> 16) & 0xFF) < 40 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40;
    });
    EXPECT_GT(dark.covered, 5);
    Box all = Bounds(shadowed.GetBits(), 120, 40, 120, [](uint32_t p) { return (p >> 24) != 0; });
    EXPECT_EQ(all.left, box.left);
    EXPECT_EQ(all.right, box.right + 1);
    EXPECT_EQ(all.bottom, box.bottom + 1);

    // Nothing for an empty text, or on the context's empty image.
    MemoryImage untouched;
    untouched.Create(8, 8);
    Graphics g3(&untouched);
    font.DrawString(&g3, 0, 6, "", Color::White, g3.mClipRect);
    EXPECT_EQ(Bounds(untouched.GetBits(), 8, 8, 8, [](uint32_t p) { return p != 0; }).covered, 0);
    Graphics empty;
    font.DrawString(&empty, 0, 6, "x", Color::White, empty.mClipRect);
}

// A 2D display and an image on it of the same size, as the surface path draws text; the
// display's configuration is reset before and after.
struct ResetDisplayConfig {
    ResetDisplayConfig() { DirectDrawResetConfig(); }
    ~ResetDisplayConfig() { DirectDrawResetConfig(); }
};
struct DisplayImage : ResetDisplayConfig {
    OrvoAppBase app;
    std::unique_ptr<DDImage> image;
    DisplayImage(int width, int height)
    {
        app.mWidth = width;
        app.mHeight = height;
        DDInterface* display = new DDInterface(&app);
        app.mDDInterface = display;
        if (display->Init(reinterpret_cast<void*>(uintptr_t(0x7000)), true) != 0)
            return;
        image = std::make_unique<DDImage>(display);
        image->Create(width, height);
        image->GetBits();
        image->ForceAlphaFlags(false, false);
    }
    ~DisplayImage() { image.reset(); }
};

TEST(SysFont, DrawsOntoADisplaySurface)
{
    DirectDrawResetConfig();
    {
        OrvoAppBase app;
        app.mWidth = 64;
        app.mHeight = 32;
        DDInterface* display = new DDInterface(&app);
        app.mDDInterface = display;
        ASSERT_EQ(display->Init(reinterpret_cast<void*>(uintptr_t(0x7000)), true), 0);
        {
            DDImage image(display);
            image.Create(64, 32);
            image.GetBits();
            image.ClearPixels();
            image.ForceAlphaFlags(false, false);
            image.NotifyBitsChanged();
            ASSERT_NE(image.GetSurface(), nullptr);
            SysFont font("DejaVu Sans", 12);
            Graphics g(&image);
            g.ClipRect(0, 0, 30, 32);
            font.DrawString(&g, 2, 20, "WWWWWW", Color(255, 255, 255), g.mClipRect);
            // The surface is the only copy now; reading it back shows the text, cut at the clip.
            const uint32_t* bits = image.GetBits();
            ASSERT_NE(bits, nullptr);
            Box box = Bounds(bits, 64, 32, 64, [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
            EXPECT_GT(box.covered, 20);
            EXPECT_LT(box.right, 30);
            EXPECT_GE(box.left, 2);
        }
    }
    DirectDrawResetConfig();
}

// A font that drew other texts before (more than it keeps rendered) draws each one as a
// fresh font does.
TEST(SysFont, TextsDrawnBeforeLeaveTheNextTextAsAFreshFontDrawsIt)
{
    DisplayImage surface(64, 32);
    ASSERT_NE(surface.image, nullptr);
    DDImage& image = *surface.image;
    auto draw = [&](SysFont& font, const std::string& text) {
        image.ClearPixels();
        image.NotifyBitsChanged();
        Graphics g(&image);
        font.DrawString(&g, 2, 20, text, Color(255, 200, 100), g.mClipRect);
        const uint32_t* bits = image.GetBits();
        return std::vector<uint32_t>(bits, bits + 64 * 32);
    };
    std::vector<std::string> texts = {"WWWWWW", "Hello", "WWWWWW", "iii", "Hello", "Hellp"};
    for (int i = 0; i < 20; ++i)
        texts.push_back("t" + std::to_string(i));
    texts.push_back("Hello");
    texts.push_back("iii");
    SysFont used("DejaVu Sans", 12);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        SysFont fresh("DejaVu Sans", 12);
        const std::vector<uint32_t> expected = draw(fresh, text);
        EXPECT_EQ(draw(used, text), expected);
    }
}

// Widths come from advances measured once per byte; they must add up as the face measures the
// whole text, for every byte and every style, the first time and every time after.
TEST(SysFont, WidthsKeptPerByteMatchTheFaceMeasuringTheText)
{
    struct Case {
        const char* face;
        int size;
        bool bold, italic;
    };
    const Case cases[] = {{"DejaVu Serif", 18, false, false}, {"DejaVu Sans", 12, true, false},
                          {"DejaVu Serif", 16, false, true}, {"DejaVu Sans", 7, true, true}};
    std::vector<std::string> texts = {"Welcome, Tester", "WAVE iii", "caf\xE9 \x80\x85\x99", std::string(1, '\0')};
    std::string every;
    for (int c = 0; c < 256; ++c)
        every += char(c);
    texts.push_back(every);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.size));
        SysFont font(c.face, c.size, c.bold, c.italic);
        ASSERT_TRUE(font.IsValid());
        for (int round = 0; round < 2; ++round)
            for (const std::string& text : texts)
                EXPECT_EQ(font.StringWidth(text), font.mFontHandle->MeasureText(text)) << text;
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(font.CharWidth(char(b)), font.mFontHandle->MeasureText(std::string(1, char(b)))) << b;
        std::unique_ptr<Font> copy(font.Duplicate());
        EXPECT_EQ(copy->StringWidth(every), font.mFontHandle->MeasureText(every));
    }
}

// A text drawn onto a surface, again and again with other colours, passes and clips in between,
// gives each time exactly the coverage blend of the text rendered afresh: what is kept from an
// earlier draw (its coverage, its covered box, the widths) changes no pixel.
TEST(SysFont, KeptTextsDrawTheSamePixelsAsAFreshRendering)
{
    DisplayImage surface(96, 40);
    ASSERT_NE(surface.image, nullptr);
    DDImage& image = *surface.image;
    const uint32_t background = 0x00406080;

    struct Draw {
        const char* text;
        Color color;
        bool shadow, bold;
        Rect clip;
    };
    const Rect all(0, 0, 96, 40);
    const Draw draws[] = {
        {"Welcome, Tester", Color(150, 150, 100), false, false, all},
        {"Welcome, Tester", Color(150, 150, 100), false, false, all},
        {"Welcome, Tester", Color(200, 200, 200), false, false, all},
        {"Welcome, Tester", Color(200, 200, 200), true, true, all},
        {"Welcome, Tester", Color(200, 200, 200), false, false, Rect(9, 14, 30, 9)},
        {"gjpqy|", Color(255, 0, 40), true, false, Rect(0, 0, 96, 23)},
        {"Welcome, Tester", Color(150, 150, 100), false, true, all},
    };
    for (const int size : {18, 9}) {
        SysFont font("DejaVu Serif", size);
        ASSERT_TRUE(font.IsValid());
        for (const Draw& d : draws) {
            SCOPED_TRACE(std::string(d.text) + " at " + std::to_string(size));
            uint32_t* bits = image.GetBits();
            std::fill(bits, bits + 96 * 40, background);
            image.NotifyBitsChanged();
            font.mDrawShadow = d.shadow;
            font.mSimulateBold = d.bold;
            Graphics g(&image);
            g.Translate(1, 0);
            font.DrawString(&g, 2, 26, d.text, d.color, d.clip);
            bits = image.GetBits();

            // The same text rendered afresh, blended pass by pass within the clip.
            std::vector<uint32_t> expected(96 * 40, background);
            struct Pass {
                int dx, dy;
                bool shadow;
            };
            std::vector<Pass> passes;
            if (d.shadow)
                passes.push_back({1, 1, true});
            if (d.shadow && d.bold)
                passes.push_back({2, 1, true});
            passes.push_back({0, 0, false});
            if (d.bold)
                passes.push_back({1, 0, false});
            for (const Pass& pass : passes) {
                std::vector<uint8_t> coverage(96 * 40, 0);
                font.mFontHandle->RenderText(d.text, 3 + pass.dx, 26 + 1 + pass.dy, coverage.data(), 96, 40,
                                             96);
                const Color c = pass.shadow ? Color(0, 0, 0) : d.color;
                for (int y = d.clip.mY; y < d.clip.mY + d.clip.mHeight; ++y)
                    for (int x = d.clip.mX; x < d.clip.mX + d.clip.mWidth; ++x) {
                        const int a = coverage[y * 96 + x];
                        uint32_t& p = expected[y * 96 + x];
                        uint32_t out = 0;
                        for (const auto& [shift, value] :
                             {std::pair{16, c.mRed}, std::pair{8, c.mGreen}, std::pair{0, c.mBlue}}) {
                            const int dst = int((p >> shift) & 0xFF);
                            out |= uint32_t((value * a + dst * (255 - a) + 127) / 255) << shift;
                        }
                        p = (p & 0xFF000000) | out;
                    }
            }
            int differ = 0;
            for (int i = 0; i < 96 * 40; ++i)
                differ += (bits[i] & 0xFFFFFF) != (expected[i] & 0xFFFFFF);
            EXPECT_EQ(differ, 0);
            EXPECT_NE(std::count(expected.begin(), expected.end(), background), 96 * 40);
        }
    }
}

// A long session draws many texts (a name typed letter by letter, the clock of a timer): what is
// kept of them stays within a few screens' worth of labels, however many were drawn.
TEST(SysFont, TextsKeptRenderedStayBounded)
{
    DisplayImage surface(64, 32);
    ASSERT_NE(surface.image, nullptr);
    DDImage& image = *surface.image;
    SysFont font("DejaVu Serif", 18);
    Graphics g(&image);
    font.DrawString(&g, 2, 20, "Welcome, Tester", Color::White, g.mClipRect);
    const size_t one = font.KeptTextBytes();
    EXPECT_GT(one, 0u);
    font.DrawString(&g, 2, 20, "Welcome, Tester", Color::White, g.mClipRect);
    EXPECT_EQ(font.KeptTextBytes(), one);
    size_t most = 0;
    for (int i = 0; i < 2000; ++i) {
        font.DrawString(&g, 2, 20, "Welcome, " + std::to_string(i % 1000 + 1000), Color::White, g.mClipRect);
        most = std::max(most, font.KeptTextBytes());
    }
    EXPECT_LE(most, 20 * one);
}

TEST(SysFont, CreateImageFontMeasuresLikeTheFont)
{
    SysFont font("DejaVu Sans", 10);
    std::unique_ptr<ImageFont> bitmap(font.CreateImageFont());
    ASSERT_TRUE(bitmap->IsLoaded());
    EXPECT_EQ(bitmap->GetAscent(), font.GetAscent());
    EXPECT_EQ(bitmap->GetHeight(), font.GetHeight());
    EXPECT_EQ(bitmap->StringWidth("Mixed text"), font.StringWidth("Mixed text"));
    MemoryImage canvas;
    canvas.Create(60, 20);
    Graphics g(&canvas);
    bitmap->DrawString(&g, 2, 14, "Hi", Color::White, g.mClipRect);
    EXPECT_GT(Bounds(canvas.GetBits(), 60, 20, 60, [](uint32_t p) { return (p >> 24) > 128; }).covered, 10);
}

} // namespace

}  // namespace SysFontTest
