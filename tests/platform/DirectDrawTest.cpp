/*
 * Checks a DirectDraw implementation through its public calls: object creation, surfaces, locks,
 * blits, flips, gamma, palettes, lost surfaces and forced failures. The tests share one fixture,
 * which resets the global configuration around each test, creates its DirectDraw objects on first
 * use and compares the live object count at the end. A test therefore sets the configuration it
 * needs before it first asks for an object, draws with raw pixel values, and reads the result back
 * through a lock or from the kept presented frame. Surfaces, clippers and palettes a test obtains
 * are its own to release; the DirectDraw objects the fixture's accessors hand out are not.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/DirectDraw.h"
#include "support/DDSurfaces.h"

namespace DirectDrawTest {

namespace {

// Owns at most one DirectDraw object of each version for a test, and the helpers that make
// surfaces and touch their pixels. An ASSERT that leaves a test early skips its releases, so the
// leak message in TearDown may then only echo the first failure.
class DirectDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The configuration is global, so it is reset before anything is created. The count taken
        // next is a baseline rather than an assumed zero, since objects may outlive other tests in
        // the same process.
        DirectDrawResetConfig();
        mLiveBefore = DirectDrawLiveObjectCount();
    }
    void TearDown() override
    {
        // The fixture's own objects have to go before the count is compared, or they would be
        // reported as leaks themselves.
        if (mDD7)
            mDD7->Release();
        if (mDD)
            mDD->Release();
        EXPECT_EQ(DirectDrawLiveObjectCount(), mLiveBefore) << "objects leaked";
        DirectDrawResetConfig();
    }

    // Creates the object on the first call and returns the same pointer afterwards. The fixture
    // keeps the reference, so callers must not release it.
    IDirectDraw7* DD7()
    {
        if (!mDD7) {
            void* out = nullptr;
            EXPECT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DD_OK);
            mDD7 = static_cast<IDirectDraw7*>(out);
        }
        return mDD7;
    }
    // Works like DD7() for the first version. The two are created separately, so a test that calls
    // both holds two DirectDraw objects. A test that releases mDD itself must also null it, as the
    // check here is the only thing that leads to a new one.
    IDirectDraw* DD()
    {
        if (!mDD) {
            EXPECT_EQ(DirectDrawCreate(nullptr, &mDD, nullptr), DD_OK);
        }
        return mDD;
    }

    // Makes a system-memory surface the caller must release. With no format given it takes the
    // display's, so the configured desktop format decides how many bytes a pixel has.
    IDirectDrawSurface* Offscreen(uint32_t w, uint32_t h, const DDPIXELFORMAT* format = nullptr)
    {
        return OrvoTest::CreateSurface(DD(), w, h, format, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    }

    // The description carries only the caps, with no width or height: a windowed primary gets its
    // size and format from the configured desktop. The caller releases it.
    IDirectDrawSurface* WindowedPrimary()
    {
        EXPECT_EQ(DD()->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        IDirectDrawSurface* s = nullptr;
        EXPECT_EQ(DD()->CreateSurface(&desc, &s, nullptr), DD_OK);
        return s;
    }

    // Locks, reads the pixel at (x, y) as a raw value, unlocks.
    static uint32_t Pixel(IDirectDrawSurface* s, int x, int y)
    {
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        // Rows are stepped by the pitch and not by the width, because rows may be padded. At 16
        // bits, pixel (3, 1) lies at one pitch plus 6 bytes.
        const uint8_t* p = static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch +
                           x * int(d.ddpfPixelFormat.dwRGBBitCount / 8);
        // Starts at zero because only the pixel's own 2, 3 or 4 bytes are copied in; on a
        // little-endian machine the upper bits then stay zero and the value compares directly with
        // a mask or constant.
        uint32_t v = 0;
        std::memcpy(&v, p, d.ddpfPixelFormat.dwRGBBitCount / 8);
        s->Unlock(nullptr);
        return v;
    }
    // Writes f(x, y) into each pixel as a raw value in the surface's own format, with no
    // conversion. A failed lock ends only this helper, not the calling test, since ASSERT returns
    // from the function it stands in.
    static void Fill(IDirectDrawSurface* s, uint32_t (*f)(int x, int y))
    {
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        int bytes = int(d.ddpfPixelFormat.dwRGBBitCount / 8);
        for (uint32_t y = 0; y < d.dwHeight; ++y)
            for (uint32_t x = 0; x < d.dwWidth; ++x) {
                uint32_t v = f(int(x), int(y));
                // Copies just the low bytes of the value, so at 16 bits anything above 0xFFFF is
                // cut off.
                std::memcpy(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes, &v, bytes);
            }
        s->Unlock(nullptr);
    }

    IDirectDraw* mDD = nullptr;
    IDirectDraw7* mDD7 = nullptr;
    // Live object count at the start of the test, which TearDown expects to find again.
    int mLiveBefore = 0;
};

TEST_F(DirectDrawTest, EntryPointsAreFoundByNameAndTheSecondCanBeRemoved)
{
    // The lookup must give the very address of the function, so that a caller going through the
    // name reaches the same code as one linked to it. A name it does not offer gives null.
    EXPECT_EQ(DirectDrawGetProcAddress("DirectDrawCreate"), reinterpret_cast<void*>(&DirectDrawCreate));
    EXPECT_EQ(DirectDrawGetProcAddress("DirectDrawCreateEx"), reinterpret_cast<void*>(&DirectDrawCreateEx));
    EXPECT_EQ(DirectDrawGetProcAddress("DirectDrawEnumerateA"), nullptr);
    // Mimics a system that has only the older entry point. The lookup reads the setting at each
    // call, and the first function stays available.
    DirectDrawGetConfig().createExAvailable = false;
    EXPECT_EQ(DirectDrawGetProcAddress("DirectDrawCreateEx"), nullptr);
    EXPECT_NE(DirectDrawGetProcAddress("DirectDrawCreate"), nullptr);
}

TEST_F(DirectDrawTest, VersionSevenObjectAnswersForTheFirstVersionAndBack)
{
    IDirectDraw* first = nullptr;
    // Each successful QueryInterface adds a reference, so both pointers are released at the end
    // while the fixture keeps its own.
    ASSERT_EQ(DD7()->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&first)), DD_OK);
    IDirectDraw7* again = nullptr;
    ASSERT_EQ(first->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&again)), DD_OK);
    // Going to the first version and back must end at the same pointer, not at a new wrapper.
    EXPECT_EQ(again, DD7());
    void* other = nullptr;
    // A surface interface is not something a DirectDraw object can answer for: the call fails and
    // the out pointer is null afterwards.
    EXPECT_EQ(first->QueryInterface(IID_IDirectDrawSurface, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    again->Release();
    first->Release();
}

TEST_F(DirectDrawTest, PrimaryTakesTheDesktopFormat)
{
    struct Case {
        const char* name;
        DDDesktopFormat format;
        uint32_t bits, r, g, b;
    };
    // The masks tell the formats apart where the depth cannot: both 32-bit cases have the same bit
    // count with red and blue swapped, and 565 and 555 differ in the green and red masks alone.
    const Case cases[] = {
        {"32", DDDesktopFormat::X8R8G8B8, 32, 0xFF0000, 0x00FF00, 0x0000FF},
        {"32bgr", DDDesktopFormat::X8B8G8R8, 32, 0x0000FF, 0x00FF00, 0xFF0000},
        {"565", DDDesktopFormat::R5G6B5, 16, 0xF800, 0x07E0, 0x001F},
        {"555", DDDesktopFormat::X1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F},
        {"24", DDDesktopFormat::R8G8B8, 24, 0xFF0000, 0x00FF00, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before WindowedPrimary(), which creates this round's DirectDraw object through DD().
        DirectDrawGetConfig().desktopFormat = c.format;
        DirectDrawGetConfig().desktopWidth = 800;
        DirectDrawGetConfig().desktopHeight = 600;
        IDirectDrawSurface* primary = WindowedPrimary();
        ASSERT_NE(primary, nullptr);
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        ASSERT_EQ(primary->GetSurfaceDesc(&d), DD_OK);
        EXPECT_EQ(d.dwWidth, 800u);
        EXPECT_EQ(d.dwHeight, 600u);
        EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, c.bits);
        EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, c.r);
        EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, c.g);
        EXPECT_EQ(d.ddpfPixelFormat.dwBBitMask, c.b);
        // Off-screen surfaces without a format follow the display.
        IDirectDrawSurface* off = Offscreen(3, 3);
        DDPIXELFORMAT pf{};
        ASSERT_EQ(off->GetPixelFormat(&pf), DD_OK);
        EXPECT_EQ(pf.dwRGBBitCount, c.bits);
        EXPECT_EQ(pf.dwRBitMask, c.r);
        off->Release();
        primary->Release();
        // Each format gets a fresh DirectDraw object. Without the null, DD() would hand the
        // released pointer to the next round and TearDown would release it again.
        mDD->Release();
        mDD = nullptr;
    }
}

TEST_F(DirectDrawTest, LockGivesPitchPointerAndMasksAndNestsNot)
{
    DirectDrawGetConfig().desktopFormat = DDDesktopFormat::R5G6B5;
    // Padding added to each row, so that code which takes the pitch for width times pixel size
    // shows itself.
    DirectDrawGetConfig().extraPitchBytes = 12;
    IDirectDrawSurface* s = Offscreen(5, 3);
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_NE(d.lpSurface, nullptr);
    EXPECT_EQ(d.lPitch, 12 + 12); // 10 bytes rounded to 12, plus the padding
    EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, 0x07E0u);
    // A second lock while the first is held is refused and does not add a level: one Unlock ends
    // the lock, and the next one finds nothing locked.
    DDSURFACEDESC again{};
    again.dwSize = sizeof(again);
    EXPECT_EQ(s->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    DDSURFACEDESC wrongSize{};
    // dwSize tells the call which structure it was given. The size of the later structure is
    // refused by a first-version surface, and as the surface is unlocked by now, the size is the
    // only reason left.
    wrongSize.dwSize = sizeof(DDSURFACEDESC2);
    EXPECT_EQ(s->Lock(nullptr, &wrongSize, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    s->Release();
}

TEST_F(DirectDrawTest, BltCopiesStretchesKeysAndFills)
{
    DirectDrawGetConfig().desktopFormat = DDDesktopFormat::X8R8G8B8;
    IDirectDrawSurface* src = Offscreen(4, 2);
    // Puts the row into the high digits and the column into the low ones, so a value names its
    // origin: 0x200002 is column 2 of row 1.
    Fill(src, [](int x, int y) { return uint32_t(0x100000 * (y + 1) + x); });
    IDirectDrawSurface* dst = Offscreen(8, 4);

    // Plain copy at an offset.
    DDRECT from{1, 0, 3, 2};
    // Same size as the source rectangle, so nothing is stretched. The shift is (4, 1): source (1,
    // 0) lands on (5, 1) and source (2, 1) on (6, 2), while (4, 1), just left of the rectangle,
    // keeps its zero.
    DDRECT to{5, 1, 7, 3};
    ASSERT_EQ(dst->Blt(&to, src, &from, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Pixel(dst, 5, 1), 0x100001u);
    EXPECT_EQ(Pixel(dst, 6, 2), 0x200002u);
    EXPECT_EQ(Pixel(dst, 4, 1), 0u);

    // Nearest-neighbour stretch of the whole source onto the whole destination (2x each way).
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // Going from 4x2 to 8x4, a destination pixel takes the source at half its coordinates, rounded
    // down: (7, 3) and (6, 2) both read source (3, 1), which is 0x200003.
    const struct {
        int x, y;
        uint32_t v;
    } stretched[] = {{0, 0, 0x100000}, {1, 0, 0x100000}, {2, 1, 0x100001}, {7, 3, 0x200003}, {6, 2, 0x200003}};
    for (const auto& c : stretched) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(Pixel(dst, c.x, c.y), c.v);
    }

    // Colour fill, then a keyed copy that leaves the key pixels alone.
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = 0x00ABCDEF;
    ASSERT_EQ(dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    // Low and high ends are equal, so the key matches one colour, the one at source (1, 0). The
    // keyed copy therefore skips column 1, where the fill 0x00ABCDEF stays.
    DDCOLORKEY key{0x100001, 0x100001};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    // Serves as source and destination rectangle alike; it covers the top row of the source and
    // the left half of the destination's.
    DDRECT row{0, 0, 4, 1};
    ASSERT_EQ(dst->Blt(&row, src, &row, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(Pixel(dst, 0, 0), 0x100000u);
    EXPECT_EQ(Pixel(dst, 1, 0), 0x00ABCDEFu);
    EXPECT_EQ(Pixel(dst, 2, 0), 0x100002u);
    // Without the flag the key is ignored.
    ASSERT_EQ(dst->Blt(&row, src, &row, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Pixel(dst, 1, 0), 0x100001u);

    src->Release();
    dst->Release();
}

TEST_F(DirectDrawTest, BltRefusesRectanglesOutsideUnlessClipped)
{
    IDirectDrawSurface* src = Offscreen(4, 4);
    IDirectDrawSurface* dst = Offscreen(4, 4);
    struct Case {
        const char* name;
        DDRECT to, from;
    };
    // Each case has one bad rectangle and one good one, so the refusal can come only from the
    // named side. Right and bottom are exclusive: {2, 0, 6, 4} reaches column 5 of a surface 4
    // wide. Empty and inverted rectangles are refused too.
    const Case cases[] = {
        {"dest past right", {2, 0, 6, 4}, {0, 0, 4, 4}},
        {"dest negative", {-1, 0, 3, 4}, {0, 0, 4, 4}},
        {"source past bottom", {0, 0, 4, 4}, {0, 1, 4, 5}},
        {"empty source", {0, 0, 4, 4}, {2, 0, 2, 4}},
        {"inverted dest", {3, 0, 1, 4}, {0, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DDRECT to = c.to, from = c.from;
        EXPECT_EQ(dst->Blt(&to, src, &from, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    }
    // A clipper cuts the destination to the surface instead.
    Fill(src, [](int x, int y) { return uint32_t(x + 10 * y); });
    // Comes after the refusals, because once attached the clipper changes the outcome of the same
    // call.
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(DD()->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(dst->SetClipper(clipper), DD_OK);
    clipper->Release();
    // The same rectangle that was refused above. Columns 4 and 5 are cut off, and the rest keeps
    // its place instead of being squeezed: destination (3, 2) takes source (1, 2), which is 1 + 10
    // * 2 = 21.
    DDRECT to{2, 0, 6, 4}, from{0, 0, 4, 4};
    EXPECT_EQ(dst->Blt(&to, src, &from, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Pixel(dst, 3, 2), 21u);
    src->Release();
    dst->Release();
}

// Unstretched copies of whole and part rows (a frame into the rows of a taller back buffer,
// clipped, between padded rows): every pixel lands where it belongs, and none outside.
TEST_F(DirectDrawTest, BltOfWholeRowsCopiesEveryPixelInPlace)
{
    // One copy to try: the desktop format and row padding to configure, both surface sizes, the
    // two rectangles, and whether a clipper may cut the destination. The rectangles in a case are
    // equal in size, which the expected values below rely on.
    struct Case {
        const char* name;
        DDDesktopFormat format;
        int extraPitch;
        uint32_t srcW, srcH, dstW, dstH;
        DDRECT to, from;
        bool clipped;
    };
    // The cases vary what decides whether rows can be copied as one block: full or part width,
    // padding between rows, and cuts at an edge. An odd 16-bit width pads by itself, 5 pixels
    // being 10 bytes in a 12-byte row.
    const Case cases[] = {
        {"frame into the middle rows", DDDesktopFormat::X8R8G8B8, 0, 6, 3, 6, 7, {0, 2, 6, 5}, {0, 0, 6, 3}, false},
        {"some source rows", DDDesktopFormat::X8R8G8B8, 0, 6, 5, 6, 7, {0, 4, 6, 6}, {0, 1, 6, 3}, false},
        {"cut at the bottom", DDDesktopFormat::X8R8G8B8, 0, 6, 5, 6, 4, {0, 1, 6, 6}, {0, 0, 6, 5}, true},
        {"cut at the top", DDDesktopFormat::X8R8G8B8, 0, 6, 5, 6, 4, {0, -2, 6, 3}, {0, 0, 6, 5}, true},
        {"16-bit, even width", DDDesktopFormat::R5G6B5, 0, 4, 3, 4, 6, {0, 1, 4, 4}, {0, 0, 4, 3}, false},
        {"16-bit, odd width (rows padded)", DDDesktopFormat::R5G6B5, 0, 5, 3, 5, 6, {0, 1, 5, 4}, {0, 0, 5, 3}, false},
        {"rows with gaps", DDDesktopFormat::X8R8G8B8, 12, 6, 3, 6, 7, {0, 2, 6, 5}, {0, 0, 6, 3}, false},
        {"narrower source", DDDesktopFormat::X8R8G8B8, 0, 4, 3, 6, 7, {1, 2, 5, 5}, {0, 0, 4, 3}, false},
        {"wider source cut at the right", DDDesktopFormat::X8R8G8B8, 0, 8, 3, 6, 7, {0, 2, 8, 5}, {0, 0, 8, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectDrawGetConfig().desktopFormat = c.format;
        DirectDrawGetConfig().extraPitchBytes = c.extraPitch;
        // A DirectDraw object of the case's own, created after the format and padding are set and
        // released at the end of the round, so the fixture's is not involved.
        IDirectDraw* dd = nullptr;
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        IDirectDrawSurface* src =
            OrvoTest::CreateSurface(dd, c.srcW, c.srcH, nullptr, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        IDirectDrawSurface* dst =
            OrvoTest::CreateSurface(dd, c.dstW, c.dstH, nullptr, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        ASSERT_TRUE(src && dst);
        // Source values start at 0x1000 and destination values at 0x8000, so a copied pixel cannot
        // pass for an untouched one. Both carry row and column and fit into 16 bits, which the 565
        // cases need.
        Fill(src, [](int x, int y) { return uint32_t(0x1000 + 0x100 * y + x); });
        Fill(dst, [](int x, int y) { return uint32_t(0x8000 + 0x100 * y + x); });
        if (c.clipped) {
            IDirectDrawClipper* clipper = nullptr;
            ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
            ASSERT_EQ(dst->SetClipper(clipper), DD_OK);
            clipper->Release();
        }
        DDRECT to = c.to, from = c.from;
        EXPECT_EQ(dst->Blt(&to, src, &from, DDBLT_WAIT, nullptr), DD_OK);
        int wrong = 0;
        for (int y = 0; y < int(c.dstH); ++y)
            for (int x = 0; x < int(c.dstW); ++x) {
                // Tests against the rectangle before clipping. The loop visits only pixels on the
                // surface, so the parts cut off drop out by themselves.
                const bool inside = x >= to.left && x < to.right && y >= to.top && y < to.bottom;
                // Maps a destination pixel back to its source. In the case cut at the top, to.top
                // is -2, so destination row 0 expects source row 0 + 2 + 0 = 2.
                const int sx = x - to.left + from.left, sy = y - to.top + from.top;
                const uint32_t want = inside ? 0x1000u + 0x100u * uint32_t(sy) + uint32_t(sx)
                                             : 0x8000u + 0x100u * uint32_t(y) + uint32_t(x);
                const uint32_t got = Pixel(dst, x, y);
                // Counts all wrong pixels but describes only the first, to keep a broken copy from
                // flooding the log.
                if (got != want && wrong++ == 0)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << got << " for " << want;
            }
        EXPECT_EQ(wrong, 0) << "pixels wrong";
        src->Release();
        dst->Release();
        dd->Release();
    }
}

TEST_F(DirectDrawTest, BltConvertsBetweenFormatsAndOverlapsSafely)
{
    DirectDrawGetConfig().desktopFormat = DDDesktopFormat::R5G6B5;
    // A 32-bit format with alpha, given explicitly because a surface without one would follow the
    // 565 desktop.
    DDPIXELFORMAT argb{};
    argb.dwSize = sizeof(argb);
    argb.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
    argb.dwRGBBitCount = 32;
    argb.dwRBitMask = 0xFF0000;
    argb.dwGBitMask = 0xFF00;
    argb.dwBBitMask = 0xFF;
    argb.dwRGBAlphaBitMask = 0xFF000000;
    IDirectDrawSurface* src = Offscreen(2, 1, &argb);
    // Opaque red, then opaque green. In 565 they become 0xF800 and 0x07E0, the alpha being
    // dropped.
    Fill(src, [](int x, int) { return x ? 0xFF00FF00u : 0xFFFF0000u; });
    IDirectDrawSurface* dst = Offscreen(2, 1);
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Pixel(dst, 0, 0), 0xF800u);
    EXPECT_EQ(Pixel(dst, 1, 0), 0x07E0u);

    IDirectDrawSurface* same = Offscreen(4, 1);
    Fill(same, [](int x, int) { return uint32_t(x + 1); });
    // Shifts three pixels right by one within the same surface. A plain left-to-right copy would
    // read pixels it had just overwritten and give 1, 1, 1, 1; the right result is 1, 1, 2, 3.
    DDRECT from{0, 0, 3, 1}, to{1, 0, 4, 1};
    ASSERT_EQ(same->Blt(&to, same, &from, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Pixel(same, 1, 0), 1u);
    EXPECT_EQ(Pixel(same, 2, 0), 2u);
    EXPECT_EQ(Pixel(same, 3, 0), 3u);
    same->Release();
    src->Release();
    dst->Release();
}

TEST_F(DirectDrawTest, WindowedBltToThePrimaryPresentsTheRectangle)
{
    DirectDrawGetConfig().desktopFormat = DDDesktopFormat::R5G6B5;
    DirectDrawGetConfig().desktopWidth = 64;
    DirectDrawGetConfig().desktopHeight = 48;
    IDirectDrawSurface* primary = WindowedPrimary();
    IDirectDrawSurface* draw = Offscreen(4, 2);
    Fill(draw, [](int x, int) { return x == 0 ? 0xF800u : 0x001Fu; });
    // A small part of the 64x48 desktop. The kept frame has the size of this rectangle and not of
    // the primary, so frame[0] is the pixel shown at (10, 20).
    DDRECT to{10, 20, 14, 22};
    ASSERT_EQ(primary->Blt(&to, draw, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(frame[0], 0xFFFF0000u); // 5-bit full scale reads as 255
    EXPECT_EQ(frame[1], 0xFF0000FFu);
    EXPECT_EQ(DirectDrawPresentCount(), 1);
    draw->Release();
    primary->Release();
}

// The kept frame is what the present showed, whatever happens to the primary afterwards until
// the next present.
TEST_F(DirectDrawTest, KeptFrameOutlivesLaterChangesOfThePrimary)
{
    // A way to disturb the primary after a present. The return value tells the loop whether it may
    // still use and release the primary.
    struct Case {
        const char* name;
        // Changes the primary without presenting; returns false when it released the primary.
        bool (*change)(IDirectDrawSurface* primary, IDirectDrawSurface* draw);
    };
    const Case cases[] = {
        {"locked and written",
         [](IDirectDrawSurface* primary, IDirectDrawSurface*) {
             Fill(primary, [](int, int) { return 0x00FF00FFu; });
             return true;
         }},
        {"written through its device context",
         [](IDirectDrawSurface* primary, IDirectDrawSurface*) {
             DDSurfaceDC* dc = nullptr;
             EXPECT_EQ(primary->GetDC(&dc), DD_OK);
             if (dc) {
                 std::memset(dc->bits, 0x7F, size_t(dc->pitch) * dc->height);
                 primary->ReleaseDC(dc);
             }
             return true;
         }},
        {"a refused blit",
         [](IDirectDrawSurface* primary, IDirectDrawSurface* draw) {
             // Larger than the 8x4 draw surface, so the blit fails; a failed blit must leave the
             // kept frame as it was.
             DDRECT outside{0, 0, 9, 9};
             EXPECT_EQ(primary->Blt(nullptr, draw, &outside, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
             return true;
         }},
        {"released",
         [](IDirectDrawSurface* primary, IDirectDrawSurface*) {
             primary->Release();
             return false;
         }},
        {"its gamma ramp changed", // last: the ramp belongs to the DirectDraw object
         [](IDirectDrawSurface* primary, IDirectDrawSurface*) {
             IDirectDrawGammaControl* gamma = nullptr;
             EXPECT_EQ(primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)),
                       DD_OK);
             if (gamma) {
                 // An all-zero ramp turns each colour black, so a frame converted only when it is
                 // asked for, rather than at the present, would give itself away.
                 DDGAMMARAMP ramp{};
                 gamma->SetGammaRamp(0, &ramp);
                 gamma->Release();
             }
             return true;
         }},
    };
    DirectDrawGetConfig().desktopWidth = 8;
    DirectDrawGetConfig().desktopHeight = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirectDrawSurface* primary = WindowedPrimary();
        IDirectDrawSurface* draw = Offscreen(8, 4);
        Fill(draw, [](int x, int y) { return 0x00102030u + uint32_t(x + 4 * y); });
        ASSERT_EQ(primary->Blt(nullptr, draw, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        Fill(draw, [](int, int) { return 0u; }); // the draw surface moves on as well
        // The pixels checked below are the ones drawn before this change: index 1 + 8 is (1, 1) in
        // a frame 8 wide, 0x102030 + 1 + 4 = 0x102035, with alpha set to 0xFF.
        const bool alive = c.change(primary, draw);
        std::vector<uint32_t> frame;
        int w = 0, h = 0;
        ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
        ASSERT_EQ(w, 8);
        ASSERT_EQ(h, 4);
        EXPECT_EQ(frame[0], 0xFF102030u);
        EXPECT_EQ(frame[1 + 8], 0xFF102035u);
        if (alive) {
            // The next present replaces it.
            ASSERT_EQ(primary->Blt(nullptr, draw, nullptr, DDBLT_WAIT, nullptr), DD_OK);
            ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
            EXPECT_EQ(frame[0] & 0xFFFFFF, 0u);
            primary->Release();
        }
        draw->Release();
    }
}

TEST_F(DirectDrawTest, FullScreenFlipSwapsAndPresentsWithGamma)
{
    IDirectDraw* dd = DD();
    int window = 0;
    // Changing the mode needs the exclusive level, so this first attempt is refused and the same
    // call is accepted once the level is set.
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 32), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(dd->SetCooperativeLevel(&window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(8, 4, 32), DD_OK);
    // No size is given: the primary and its one back buffer both take the 8x4 of the display mode.
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface* primary = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* back = nullptr;
    // The back buffer comes with a reference of its own, which is why it is released separately
    // from the primary.
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    ASSERT_EQ(back->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, 8u);
    EXPECT_EQ(d.dwHeight, 4u);

    IDirectDrawGammaControl* gamma = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)), DD_OK);
    DDGAMMARAMP ramp{};
    ASSERT_EQ(gamma->GetGammaRamp(0, &ramp), DD_OK);
    // The ramp starts as the identity, where entry i is i * 256: 256 at 1 and 65280 at 255.
    EXPECT_EQ(ramp.red[1], 256);
    EXPECT_EQ(ramp.blue[255], 65280);
    for (int i = 0; i < 256; ++i) {
        ramp.red[i] = uint16_t((255 - i) * 256); // inverted red
        ramp.green[i] = uint16_t(i * 256);
        ramp.blue[i] = uint16_t((i / 2) * 256);
    }
    ASSERT_EQ(gamma->SetGammaRamp(0, &ramp), DD_OK);

    Fill(back, [](int, int) { return 0x00204080u; });
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    // The surfaces hold unramped colours, as the ramp touches only what is shown. After the flip
    // the primary has the drawn picture and the back buffer the primary's former contents, still
    // black.
    EXPECT_EQ(Pixel(primary, 3, 3), 0x00204080u);
    EXPECT_EQ(Pixel(back, 3, 3), 0u);
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    // Red 0x20 is 32, inverted 223 or 0xDF; green 0x40 stays; blue 0x80 is halved to 0x40.
    EXPECT_EQ(frame[0], 0xFFDF4040u);

    gamma->Release();
    back->Release();
    primary->Release();
}

// Every pixel of a presented frame goes through the ramp, channel by channel, at both depths;
// the frame presented with the plain ramp is the reference the ramped one is checked against.
TEST_F(DirectDrawTest, GammaRampReachesEveryPresentedPixel)
{
    // Both depths run on the same DirectDraw object, since DD() returns the existing one, so
    // settings of the first round carry over unless they are set again.
    for (uint32_t depth : {32u, 16u}) {
        SCOPED_TRACE(depth);
        IDirectDraw* dd = DD();
        int window = 0;
        ASSERT_EQ(dd->SetCooperativeLevel(&window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        ASSERT_EQ(dd->SetDisplayMode(37, 5, depth), DD_OK); // a width no vector step divides
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        IDirectDrawSurface* primary = nullptr;
        ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        IDirectDrawSurface* back = nullptr;
        ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
        IDirectDrawGammaControl* gamma = nullptr;
        ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)), DD_OK);

        // Draws, flips and fetches the kept frame. The back buffer is filled each time because the
        // flip swaps the buffers. A failed ASSERT in here leaves only the lambda.
        auto present = [&](std::vector<uint32_t>& frame) {
            // The same pseudo-random picture (alpha bits set too) every time.
            Fill(back, [](int x, int y) { return (uint32_t(x * 37 + y * 101) * 2654435761u) ^ 0x5A000000u; });
            ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
            int w = 0, h = 0;
            ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
            ASSERT_EQ(w, 37);
            ASSERT_EQ(h, 5);
        };
        DDGAMMARAMP ramp{};
        for (int i = 0; i < 256; ++i)
            ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(i * 256); // kept by the DirectDraw object
        ASSERT_EQ(gamma->SetGammaRamp(0, &ramp), DD_OK);
        std::vector<uint32_t> plain, ramped;
        present(plain);
        for (int i = 0; i < 256; ++i) {
            ramp.red[i] = uint16_t((255 - i) * 256 + 0xFF); // the low byte must not count
            ramp.green[i] = uint16_t(((i * 7) & 0xFF) * 256);
            ramp.blue[i] = uint16_t((i / 3) * 256 + 0x80);
        }
        ASSERT_EQ(gamma->SetGammaRamp(0, &ramp), DD_OK);
        present(ramped);
        ASSERT_EQ(ramped.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            const uint32_t p = plain[i];
            // Looks up each channel of the plain frame and keeps the high byte of the entry: red
            // 0x20 gives (255 - 32) * 256 + 255 = 57343, whose high byte is 223. Starting from the
            // plain frame spares the test from knowing how 16-bit colours are widened to 8 bits a
            // channel.
            const uint32_t expected = 0xFF000000u | (uint32_t(ramp.red[(p >> 16) & 0xFF] >> 8) << 16) |
                                      (uint32_t(ramp.green[(p >> 8) & 0xFF] >> 8) << 8) |
                                      uint32_t(ramp.blue[p & 0xFF] >> 8);
            ASSERT_EQ(ramped[i], expected) << "pixel " << i << " from " << std::hex << p;
            ASSERT_EQ(p >> 24, 0xFFu) << "pixel " << i;
        }
        gamma->Release();
        back->Release();
        primary->Release();
    }
}

TEST_F(DirectDrawTest, CallsFailOnRequestAfterSkipping)
{
    // Skip one call, then fail two: the surface made by Offscreen succeeds, the next two calls
    // fail and the fourth succeeds. Failed calls are counted too, hence the 4 below.
    DirectDrawFailCall("CreateSurface", DDERR_OUTOFMEMORY, 1, 2);
    IDirectDrawSurface* a = Offscreen(2, 2);
    EXPECT_NE(a, nullptr);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = desc.dwHeight = 2;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface* s = nullptr;
    EXPECT_EQ(DD()->CreateSurface(&desc, &s, nullptr), DDERR_OUTOFMEMORY);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(DD()->CreateSurface(&desc, &s, nullptr), DDERR_OUTOFMEMORY);
    EXPECT_EQ(DD()->CreateSurface(&desc, &s, nullptr), DD_OK);
    EXPECT_EQ(DirectDrawCallCount("CreateSurface"), 4);
    s->Release();

    // With a count of -1 the failure does not run out; it lasts until the failures are cleared.
    DirectDrawFailCall("DirectDrawCreateEx", DDERR_NODIRECTDRAWHW, 0, -1);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DDERR_NODIRECTDRAWHW);
    DirectDrawClearFailures();
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DD_OK);
    // Created directly and not through DD7(), so TearDown does not know of it.
    static_cast<IDirectDraw7*>(out)->Release();
    a->Release();
}

TEST_F(DirectDrawTest, LostSurfacesFailUntilRestored)
{
    IDirectDrawSurface* a = Offscreen(2, 2);
    IDirectDrawSurface* b = Offscreen(2, 2);
    // Hits surfaces that already exist. Afterwards blits and locks on them report the loss, and
    // both the source and the destination are restored before the blit is expected to work again.
    DirectDrawLoseAllSurfaces();
    EXPECT_EQ(a->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(a->Blt(nullptr, b, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    EXPECT_EQ(a->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(a->Restore(), DD_OK);
    EXPECT_EQ(b->Restore(), DD_OK);
    EXPECT_EQ(a->Blt(nullptr, b, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    a->Release();
    b->Release();
}

TEST_F(DirectDrawTest, ReferencesKeepObjectsAliveUntilTheLastRelease)
{
    // Taken before the first DD() call, so the DirectDraw object made on the way accounts for the
    // one extra at the end. The variable's address also serves as the window handed to the
    // clipper.
    int base = DirectDrawLiveObjectCount();
    IDirectDrawSurface* s = Offscreen(2, 2);
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(DD()->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, &base), DD_OK);
    ASSERT_EQ(s->SetClipper(clipper), DD_OK);
    // Release returns the references left, so 1 means that SetClipper took one of its own.
    EXPECT_EQ(clipper->Release(), 1u); // the surface still holds it
    IDirectDrawSurface7* s7 = nullptr;
    ASSERT_EQ(s->QueryInterface(IID_IDirectDrawSurface7, reinterpret_cast<void**>(&s7)), DD_OK);
    // Both interface versions share one count: dropping the first leaves the reference held
    // through s7, and the surface lives on.
    EXPECT_EQ(s->Release(), 1u);
    IDirectDrawClipper* got = nullptr;
    ASSERT_EQ(s7->GetClipper(&got), DD_OK);
    void* window = nullptr;
    got->GetHWnd(&window);
    EXPECT_EQ(window, &base);
    got->Release();
    // The last reference goes, and the surface gives up its clipper with it; otherwise the count
    // below would be one higher.
    EXPECT_EQ(s7->Release(), 0u);
    EXPECT_EQ(DirectDrawLiveObjectCount(), base + 1); // only the DirectDraw object
}

TEST_F(DirectDrawTest, GetDCHandsOutThePixelsUntilReleased)
{
    IDirectDrawSurface* s = Offscreen(3, 2);
    DDSurfaceDC* dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->width, 3u);
    EXPECT_EQ(dc->height, 2u);
    // Writes the second pixel of the top row straight through the context. It is read back after
    // the release, which shows that the context gives access to the surface's pixels.
    static_cast<uint32_t*>(dc->bits)[1] = 0x123456;
    DDSurfaceDC* second = nullptr;
    // While the context is out, a second one is refused, and so is a lock, each with its own error
    // code.
    EXPECT_EQ(s->GetDC(&second), DDERR_DCALREADYCREATED);
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(Pixel(s, 1, 0), 0x123456u);
    s->Release();
}

TEST_F(DirectDrawTest, IdentifierAndVideoMemoryAreConfigurable)
{
    // A reference to the live settings, so changes made below after the object exists, such as the
    // monitor frequency, still take effect.
    DirectDrawConfig& config = DirectDrawGetConfig();
    config.identifier.dwVendorId = 0x1234;
    std::strcpy(config.identifier.szDescription, "Test Card");
    config.totalVideoMemory = 64u << 20;
    config.freeVideoMemory = 1000;
    DDDEVICEIDENTIFIER2 id{};
    ASSERT_EQ(DD7()->GetDeviceIdentifier(&id, 0), DD_OK);
    EXPECT_EQ(id.dwVendorId, 0x1234u);
    EXPECT_STREQ(id.szDescription, "Test Card");
    uint32_t total = 0, free = 0;
    DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY, 0, 0, 0};
    ASSERT_EQ(DD7()->GetAvailableVidMem(&caps, &total, &free), DD_OK);
    EXPECT_EQ(total, 64u << 20);
    EXPECT_EQ(free, 1000u);

    // Video-memory surfaces draw from the free amount.
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = 12;
    desc.dwHeight = 12;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
    IDirectDrawSurface7* s = nullptr;
    ASSERT_EQ(DD7()->CreateSurface(&desc, &s, nullptr), DD_OK);
    ASSERT_EQ(DD7()->GetAvailableVidMem(&caps, &total, &free), DD_OK);
    // A 12x12 surface at 4 bytes a pixel takes 576 of the 1000 bytes. The 424 left are too few for
    // a second one until the first is released and gives its share back.
    EXPECT_EQ(free, 1000u - 12 * 12 * 4);
    IDirectDrawSurface7* t = nullptr;
    EXPECT_EQ(DD7()->CreateSurface(&desc, &t, nullptr), DDERR_OUTOFVIDEOMEMORY);
    s->Release();
    ASSERT_EQ(DD7()->CreateSurface(&desc, &t, nullptr), DD_OK);
    t->Release();

    // Zero stands for a driver that cannot tell its refresh rate, so the call fails instead of
    // returning 0.
    config.monitorFrequency = 0;
    uint32_t hz = 0;
    EXPECT_EQ(DD7()->GetMonitorFrequency(&hz), DDERR_UNSUPPORTED);
    config.monitorFrequency = 85;
    ASSERT_EQ(DD7()->GetMonitorFrequency(&hz), DD_OK);
    EXPECT_EQ(hz, 85u);
}

TEST_F(DirectDrawTest, PalettedSurfacesBlitThroughTheirPalette)
{
    PALETTEENTRY entries[256]{};
    // Red, green, blue and flags. Only entry 3 is set, so a pixel looked up through any other
    // index would come out black.
    entries[3] = {0x10, 0x20, 0x30, 0x80};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(DD()->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
    DDPIXELFORMAT pal{};
    pal.dwSize = sizeof(pal);
    pal.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
    pal.dwRGBBitCount = 8;
    IDirectDrawSurface* src = Offscreen(1, 1, &pal);
    ASSERT_EQ(src->SetPalette(palette), DD_OK);
    // The surface holds its own reference, so the palette stays usable for the blit and for
    // GetPalette below.
    palette->Release();
    // The raw pixel is an index, not a colour: 3 picks the entry set above and becomes 0x102030 in
    // the destination.
    Fill(src, [](int, int) { return 3u; });
    IDirectDrawSurface* dst = Offscreen(1, 1);
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Pixel(dst, 0, 0) & 0xFFFFFF, 0x102030u);
    PALETTEENTRY back[1]{};
    IDirectDrawPalette* got = nullptr;
    ASSERT_EQ(src->GetPalette(&got), DD_OK);
    // Reads one entry starting at 3, so it lands in back[0]. The flags byte must come back as it
    // was given, though it plays no part in the colour.
    ASSERT_EQ(got->GetEntries(0, 3, 1, back), DD_OK);
    EXPECT_EQ(back[0].peFlags, 0x80);
    // 250 + 10 runs past the 256 entries, and the whole request is refused rather than shortened.
    EXPECT_EQ(got->GetEntries(0, 250, 10, back), DDERR_INVALIDPARAMS);
    got->Release();
    src->Release();
    dst->Release();
}

} // namespace

}  // namespace DirectDrawTest
