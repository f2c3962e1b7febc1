#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/ImageRegistry.h"

namespace DDImageTest {

using namespace Orvo;

namespace {

void* const kWindow = reinterpret_cast<void*>(uintptr_t(0x7000));

struct Format {
    const char* name;
    DDDesktopFormat format;
};

class DDImageTest : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override
    {
        DirectDrawResetConfig();
        DirectDrawGetConfig().desktopFormat = GetParam().format;
        DirectDrawGetConfig().extraPitchBytes = 8; // rows never abut, so pitch mistakes show
        mApp = std::make_unique<OrvoAppBase>();
        mApp->mWidth = 64;
        mApp->mHeight = 32;
        mDisplay = new DDInterface(mApp.get());
        mApp->mDDInterface = mDisplay;
        ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
    }
    void TearDown() override
    {
        mApp.reset();
        DirectDrawResetConfig();
    }

    bool Is16() const { return mDisplay->mRGBBits == 16; }

    // Raw surface values of a row of a surface image.
    static std::vector<uint32_t> RawRow(DDImage& image, int y)
    {
        std::vector<uint32_t> out;
        EXPECT_TRUE(image.LockSurface());
        const DDSURFACEDESC& d = image.mLockedDesc;
        const uint8_t* row = static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch;
        for (int x = 0; x < image.mWidth; ++x)
            out.push_back(d.ddpfPixelFormat.dwRGBBitCount == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                                                : reinterpret_cast<const uint32_t*>(row)[x]);
        image.UnlockSurface();
        return out;
    }

    std::unique_ptr<DDImage> OpaqueImage(int w, int h, uint32_t argb)
    {
        auto image = std::make_unique<DDImage>(mDisplay);
        std::vector<uint32_t> bits(size_t(w) * h, argb);
        image->SetBits(bits.data(), w, h);
        return image;
    }

    std::unique_ptr<OrvoAppBase> mApp;
    DDInterface* mDisplay = nullptr;
};

// Expected raw values per format, in the order 565, 555, 32, 32bgr.
struct KernelCase {
    const char* name;
    uint32_t dest;   // ARGB of the opaque destination
    uint32_t source; // ARGB of the one source pixel
    Color color;
    int drawMode;
    uint32_t expected[4];
};

TEST_P(DDImageTest, KernelsGiveTheHandComputedPixels)
{
    const KernelCase cases[] = {
        // Alpha 1 keeps 31 of 32 parts of a 16-bit destination and 255 of 256 of a 32-bit one,
        // and the 32-bit blend adds the whole native word, its alpha byte included.
        {"alpha 1 black on white", 0xFFFFFFFF, 0x01000000, Color::White, 0,
         {0xF7BE, 0x7BDE, 0x01FEFEFE, 0x01FEFEFE}},
        {"opaque copy", 0xFFFFFFFF, 0xFFFF00FF, Color::White, 0, {0xF81F, 0x7C1F, 0xFFFF00FF, 0xFFFF00FF}},
        {"transparent skipped", 0xFFFFFFFF, 0x00FF0000, Color::White, 0, {0xFFFF, 0x7FFF, 0xFFFFFF, 0xFFFFFF}},
        {"coloured red darkens by 255/256", 0xFF000000, 0xFFFFFFFF, Color(255, 0, 0, 255), 0,
         {0xF000, 0x7800, 0xFE0000, 0x0000FE}},
        // A grey colour on partly transparent text: the native word's alpha byte stays out of
        // the 16-bit fields, so white stays grey.
        {"grey-coloured partial alpha", 0xFF000000, 0x85FFFFFF, Color(255, 255, 255, 200), 0,
         {0x632C, 0x318C, 0x676767, 0x676767}},
        {"additive saturates green", 0xFF808080, 0xFF00FF00, Color::White, 1, {0x87F0, 0x43F0, 0x80FF80, 0x80FF80}},
        {"coloured additive at half", 0xFF000000, 0xFF00FF00, Color(255, 255, 255, 128), 1,
         {0x03E0, 0x01E0, 0x007F00, 0x007F00}},
        {"draw mode 2 adds like 1", 0xFF808080, 0xFF00FF00, Color::White, 2, {0x87F0, 0x43F0, 0x80FF80, 0x80FF80}},
        {"draw mode 3 draws nothing", 0xFF000000, 0xFF00FF00, Color::White, 3, {0, 0, 0, 0}},
    };
    const int column = int(GetParam().format == DDDesktopFormat::X1R5G5B5) +
                       2 * int(GetParam().format == DDDesktopFormat::X8R8G8B8) +
                       3 * int(GetParam().format == DDDesktopFormat::X8B8G8R8);
    for (const KernelCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto dest = OpaqueImage(3, 2, c.dest);
        MemoryImage src;
        uint32_t pixels[2] = {c.source, c.source};
        src.SetBits(pixels, 1, 2);
        dest->Blt(&src, 1, 1, Rect(0, 0, 1, 1), c.color, c.drawMode);
        EXPECT_TRUE(src.mDrawn);
        std::vector<uint32_t> row = RawRow(*dest, 1);
        EXPECT_EQ(row[1], c.expected[column]) << std::hex << row[1];
        // Only the one pixel changed.
        EXPECT_EQ(row[0], row[2]);
        EXPECT_EQ(RawRow(*dest, 0)[1], row[0]);
    }
}

TEST_P(DDImageTest, MirroredBlitsRunRightToLeft)
{
    auto dest = OpaqueImage(4, 1, 0xFF000000);
    MemoryImage src;
    uint32_t pixels[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    src.SetBits(pixels, 3, 1);
    dest->BltMirrored(&src, 1, 0, Rect(0, 0, 3, 1), Color::White, 0);
    auto forward = OpaqueImage(4, 1, 0xFF000000);
    forward->Blt(&src, 1, 0, Rect(0, 0, 3, 1), Color::White, 0);
    std::vector<uint32_t> m = RawRow(*dest, 0), f = RawRow(*forward, 0);
    EXPECT_EQ(m[0], f[0]);
    EXPECT_EQ(m[1], f[3]);
    EXPECT_EQ(m[2], f[2]);
    EXPECT_EQ(m[3], f[1]);
    EXPECT_NE(f[1], f[3]);
}

TEST_P(DDImageTest, LongRunsAndOddSizesStayInsideTheSurfaces)
{
    // 300 opaque pixels then partial ones: the run bytes cap at 255 and the last row is short.
    const int w = 301, h = 3;
    std::vector<uint32_t> pixels(size_t(w) * h, 0xFFFFFFFF);
    for (int y = 0; y < h; ++y)
        pixels[size_t(y) * w + w - 1] = 0x80FFFFFF;
    MemoryImage src;
    src.SetBits(pixels.data(), w, h);
    auto dest = OpaqueImage(w, h, 0xFF000000);
    dest->Blt(&src, 0, 0, Rect(0, 0, w, h), Color::White, 0);
    std::vector<uint32_t> row = RawRow(*dest, 2);
    EXPECT_EQ(row[0], row[299]);
    EXPECT_NE(row[300], row[0]);
    EXPECT_NE(row[300], 0u);
}

TEST_P(DDImageTest, TransparentPixelsSurviveASurfaceRoundTrip)
{
    // The 16-bit key candidate collides with an opaque black pixel, forcing a free key.
    uint32_t pixels[4] = {0x00000000, 0xFF000000, 0xFFFF0000, 0x00FFFFFF};
    DDImage image(mDisplay);
    image.SetBits(pixels, 2, 2);
    image.mSurfaceWanted = true;
    image.DiscardBits();
    ASSERT_NE(image.mSurface, nullptr);
    EXPECT_EQ(image.mBits, nullptr);
    DDCOLORKEY key{};
    ASSERT_EQ(image.mSurface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    // No value of the highest block of 32 is in use, so 16-bit takes the lowest of them; 32-bit
    // takes the lowest free value.
    EXPECT_EQ(key.dwColorSpaceLowValue, Is16() ? 0xFFE0u : 1u);

    uint32_t* back = image.GetBits();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back[0] >> 24, 0u);
    EXPECT_EQ(back[3] >> 24, 0u);
    EXPECT_EQ(back[1], 0xFF000000u);
    EXPECT_EQ(back[2], Is16() ? 0xFFF80000u : 0xFFFF0000u); // low bits read back as zeros

    // Released with the display and restored after it: still transparent where it was.
    image.DeleteDisplayData();
    EXPECT_EQ(image.mSurface, nullptr);
    ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
    image.ReapplyStorageOptions();
    ASSERT_NE(image.mSurface, nullptr);
    image.DeleteNonSurfaceData();
    back = image.GetBits();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back[0] >> 24, 0u);
    EXPECT_EQ(back[2] >> 24, 255u);
}

TEST_P(DDImageTest, NoOpaquePixelTakesTheColourKey)
{
    // A transparent pixel and an opaque one whose surface value is the transparent pixel's ARGB
    // value on a BGR surface, or its own surface value on any.
    struct Case {
        const char* name;
        uint32_t opaque;
    };
    const Case cases[] = {
        {"the transparent colour with red and blue swapped", 0xFF332211},
        {"the transparent colour itself", 0xFF112233},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t pixels[2] = {0x00112233, c.opaque};
        DDImage src(mDisplay);
        src.SetBits(pixels, 2, 1);
        ASSERT_NE(src.GetSurface(), nullptr);
        auto dest = OpaqueImage(2, 1, 0xFF00FF00);
        dest->Blt(&src, 0, 0, Rect(0, 0, 2, 1), Color::White, 0);
        std::vector<uint32_t> row = RawRow(*dest, 0);
        EXPECT_EQ(row[0], RawRow(*OpaqueImage(1, 1, 0xFF00FF00), 0)[0]);
        EXPECT_EQ(row[1], RawRow(*OpaqueImage(1, 1, c.opaque), 0)[0]);

        // Read back from the surface alone, the opaque pixel is still opaque.
        src.mSurfaceWanted = true;
        src.DiscardBits();
        ASSERT_EQ(src.mBits, nullptr);
        const uint32_t* back = src.GetBits();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back[0] >> 24, 0u);
        EXPECT_EQ(back[1] >> 24, 255u);
    }
}

TEST_P(DDImageTest, PartialAlphaNeverGetsASurface)
{
    uint32_t pixels[2] = {0x80FFFFFF, 0xFFFFFFFF};
    DDImage image(mDisplay);
    image.SetBits(pixels, 2, 1);
    EXPECT_EQ(image.GetSurface(), nullptr);
    image.mSurfaceWanted = true;
    image.DiscardBits();
    EXPECT_EQ(image.mSurface, nullptr);
    EXPECT_NE(image.GetBits(), nullptr);
}

TEST_P(DDImageTest, LocksNestAndOnlyTheOuterOneReachesTheSurface)
{
    auto image = OpaqueImage(2, 2, 0xFFFFFFFF);
    ASSERT_TRUE(image->LockSurface());
    ASSERT_TRUE(image->LockSurface());
    EXPECT_EQ(image->mLockCount, 2);
    EXPECT_TRUE(image->UnlockSurface());
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    EXPECT_EQ(image->mSurface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_EQ(image->mSurface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    image->mSurface->Unlock(nullptr);
}

TEST_P(DDImageTest, SurfaceToSurfaceDrawsUseTheColourKey)
{
    uint32_t pixels[2] = {0x00000000, 0xFF00FF00};
    DDImage src(mDisplay);
    src.SetBits(pixels, 2, 1);
    ASSERT_NE(src.GetSurface(), nullptr);
    auto dest = OpaqueImage(2, 1, 0xFFFF0000);
    int blits = DirectDrawCallCount("Blt");
    dest->Blt(&src, 0, 0, Rect(0, 0, 2, 1), Color::White, 0);
    EXPECT_EQ(DirectDrawCallCount("Blt"), blits + 1);
    auto reference = OpaqueImage(1, 1, 0xFFFF0000);
    auto green = OpaqueImage(1, 1, 0xFF00FF00);
    std::vector<uint32_t> row = RawRow(*dest, 0);
    EXPECT_EQ(row[0], RawRow(*reference, 0)[0]);
    EXPECT_EQ(row[1], RawRow(*green, 0)[0]);
    EXPECT_EQ(dest->mBits, nullptr); // the surface is the only copy after a draw into it
}

TEST_P(DDImageTest, StretchesStayInsideForOddSizes)
{
    std::vector<uint32_t> pixels(7 * 5);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 0x050505);
    MemoryImage src;
    src.SetBits(pixels.data(), 7, 5);
    auto dest = OpaqueImage(13, 11, 0xFF000000);
    dest->StretchBlt(&src, Rect(0, 0, 13, 11), Rect(0, 0, 7, 5), Rect(0, 0, 13, 11), Color::White, 0, true);
    dest->StretchBltMirrored(&src, Rect(1, 1, 3, 9), Rect(2, 1, 5, 4), Rect(0, 0, 13, 11), Color::White, 1, true);
    dest->StretchBlt(&src, Rect(-3, 2, 17, 3), Rect(0, 0, 7, 5), Rect(0, 0, 13, 11), Color::White, 0, false);
    std::vector<uint32_t> corner = RawRow(*dest, 10);
    auto last = OpaqueImage(1, 1, pixels.back());
    EXPECT_EQ(corner[12], RawRow(*last, 0)[0]);
}

// Every alpha, over many destination colours and in runs of every class, gives exactly the
// uncoloured blend formula of its format.
TEST_P(DDImageTest, UncolouredPartialBlendIsTheFormulaForEveryAlpha)
{
    const int w = 300, h = 6;
    std::vector<uint32_t> srcBits(size_t(w) * h), destBits(size_t(w) * h);
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Row 0 walks every alpha in order; the others mix runs of the three classes.
            uint32_t a = uint32_t(x & 0xFF);
            if (y > 0)
                a = (x / (y + 2)) % 3 == 0 ? 0u : (x % 5 == 0 ? 255u : next() >> 24);
            srcBits[size_t(y) * w + x] = (a << 24) | (next() >> 8);
            destBits[size_t(y) * w + x] = 0xFF000000u | (next() >> 8);
        }
    MemoryImage src;
    src.SetBits(srcBits.data(), w, h);
    DDImage dest(mDisplay);
    dest.SetBits(destBits.data(), w, h);
    std::vector<std::vector<uint32_t>> before;
    for (int y = 0; y < h; ++y)
        before.push_back(RawRow(dest, y));
    dest.Blt(&src, 0, 0, Rect(0, 0, w, h), Color::White, 0);
    const uint32_t* native = src.GetNativeAlphaData(mDisplay);
    ASSERT_NE(native, nullptr);
    const uint32_t packed = mDisplay->mGreenMask == 0x07E0 ? 0x07E0F81Fu : 0x03E07C1Fu;
    for (int y = 0; y < h; ++y) {
        SCOPED_TRACE(y);
        const std::vector<uint32_t> after = RawRow(dest, y);
        for (int x = 0; x < w; ++x) {
            const uint32_t s = native[size_t(y) * w + x], d = before[y][x], a = s >> 24;
            uint32_t expected;
            if (a == 0) {
                expected = d;
            } else if (a == 255) {
                expected = Is16() ? (s & 0xFFFF) : s;
            } else if (Is16()) {
                uint32_t spread = ((d << 16) | d) & packed;
                uint32_t kept = ((spread * ((256 - a) >> 3)) >> 5) & packed;
                expected = ((((kept >> 16) | kept) & 0xFFFF) + s) & 0xFFFF;
            } else {
                expected = ((((d & 0xFF00) * (256 - a)) >> 8) & 0xFF00) +
                           ((((d & 0xFF00FF) * (256 - a)) >> 8) & 0xFF00FF) + s;
            }
            if (after[x] != expected) {
                ADD_FAILURE() << "x " << x << " alpha " << a << ": " << std::hex << after[x] << " not " << expected;
                return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DDImageTest,
                         ::testing::Values(Format{"r5g6b5", DDDesktopFormat::R5G6B5},
                                           Format{"x1r5g5b5", DDDesktopFormat::X1R5G5B5},
                                           Format{"x8r8g8b8", DDDesktopFormat::X8R8G8B8},
                                           Format{"x8b8g8r8", DDDesktopFormat::X8B8G8R8}),
                         [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

} // namespace

}  // namespace DDImageTest
