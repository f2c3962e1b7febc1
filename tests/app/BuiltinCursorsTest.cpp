/*
 * Checks the cursors drawn as text art, first as pairs of bit masks and then as platform cursors
 * owned by the application. The mask tests need no platform: they decode single pixels and judge
 * the shape of the hands. The application test starts a headless platform, lets Init create the
 * cursors, compares the platform's records with the same masks, and then checks that destroying
 * the application removes both.
 */
#include "app/BuiltinCursors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "support/TestSupport.h"
#include "platform/Cursor.h"
#include "platform/PlatformState.h"

namespace BuiltinCursorsTest {

namespace {

enum class Pixel { Transparent, Black, White, Inverted };

// A pixel is the combination of its two mask bits: AND set keeps the ground, AND clear replaces
// it, and XOR then chooses white or inversion. The coordinates must lie inside the picture, since
// nothing here checks them.
Pixel PixelAt(const Orvo::CursorMasks& masks, int x, int y)
{
    // Rows are padded to whole 16-bit units: 20 pixels give 35 / 16 = 2 units, so 4 bytes.
    const int rowBytes = (masks.mWidth + 15) / 16 * 2;
    const size_t index = static_cast<size_t>(y) * rowBytes + x / 8;
    // The leftmost pixel is the highest bit, so x = 1 tests 0x40.
    const int bit = 0x80 >> (x % 8);
    const bool andBit = (masks.mAndMask[index] & bit) != 0;
    const bool xorBit = (masks.mXorMask[index] & bit) != 0;
    if (andBit)
        return xorBit ? Pixel::Inverted : Pixel::Transparent;
    return xorBit ? Pixel::White : Pixel::Black;
}

void WritePicture(const Orvo::CursorMasks& masks, const std::string& name)
{
    // Enlarged 8 times on green so the transparent ground shows; the hot spot in red.
    constexpr int kScale = 8;
    const int width = masks.mWidth * kScale;
    const int height = masks.mHeight * kScale;
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int cx = x / kScale;
            const int cy = y / kScale;
            uint32_t colour = 0xFFA0C8A0;
            switch (PixelAt(masks, cx, cy)) {
            case Pixel::Black: colour = 0xFF000000; break;
            case Pixel::White: colour = 0xFFFFFFFF; break;
            case Pixel::Inverted: colour = 0xFFFF00FF; break;
            case Pixel::Transparent: break;
            }
            // Checked after the pixel's own colour so that the hot spot shows whatever lies under
            // it.
            if (cx == masks.mHotX && cy == masks.mHotY)
                colour = 0xFFFF0000;
            argb[static_cast<size_t>(y) * width + x] = colour;
        }
    // A fatal assertion needs a function returning void. It ends only this helper, and the calling
    // test carries on with its checks.
    ASSERT_TRUE(OrvoTest::WritePngArgb(OrvoTest::OutputDir() + "/" + name + ".png", width, height, argb.data()));
}

} // namespace

TEST(BuiltinCursors, ArtBecomesPaddedMostSignificantBitFirstMasks)
{
    // 20 pixels wide: rows pad to 32 bits. A short row and an unknown character are transparent.
    const char* rows[] = {"#o.................#", "o", "x#"};
    // In the first row black at 0 and white at 1 clear the top two AND bits, giving 0x3F, and
    // white alone sets XOR bit 0x40. Black at 19 clears 0x10 in the third byte, giving 0xEF.
    // Padding bits stay transparent, with AND set and XOR clear.
    Orvo::CursorMasks masks = Orvo::CursorMasksFromArt(rows, 20, 3, 1, 2);
    EXPECT_EQ(masks.mWidth, 20);
    EXPECT_EQ(masks.mHeight, 3);
    EXPECT_EQ(masks.mHotX, 1);
    EXPECT_EQ(masks.mHotY, 2);
    EXPECT_EQ(masks.mAndMask, (std::vector<uint8_t>{0x3F, 0xFF, 0xEF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xBF, 0xFF,
                                                     0xFF, 0xFF}));
    EXPECT_EQ(masks.mXorMask, (std::vector<uint8_t>{0x40, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(BuiltinCursors, HandsAreOutlinedAndHotAtTheFingertip)
{
    struct Case {
        const char* name;
        Orvo::CursorMasks masks;
        int hotX;
        int hotY;
    };
    const Case cases[] = {
        {"builtin_cursor_hand", Orvo::HandCursorMasks(), 11, 4},
        {"builtin_cursor_dragging", Orvo::DraggingCursorMasks(), 15, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Orvo::CursorMasks& m = c.masks;
        // The sizes are fatal checks because PixelAt indexes the masks without bounds: 32 pixels
        // take 4 bytes a row, and 32 rows make 128.
        ASSERT_EQ(m.mWidth, 32);
        ASSERT_EQ(m.mHeight, 32);
        ASSERT_EQ(m.mAndMask.size(), 128u);
        ASSERT_EQ(m.mXorMask.size(), 128u);
        EXPECT_EQ(m.mHotX, c.hotX);
        EXPECT_EQ(m.mHotY, c.hotY);
        WritePicture(m, c.name);

        // The limits start inverted, so the first pixel that is not transparent sets all four.
        int top = 32, bottom = -1, left = 32, right = -1;
        int whites = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const Pixel p = PixelAt(m, x, y);
                EXPECT_NE(p, Pixel::Inverted) << x << "," << y;
                if (p == Pixel::Transparent)
                    continue;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
                if (p != Pixel::White)
                    continue;
                ++whites;
                // The outline closes the fill: no white pixel touches the ground, nor the edge.
                const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                // Only the four direct neighbours count, so an outline may step diagonally. The
                // bounds test comes first and keeps PixelAt from being called outside the picture.
                for (const auto& n : around) {
                    const bool inside = n[0] >= 0 && n[0] < 32 && n[1] >= 0 && n[1] < 32;
                    EXPECT_TRUE(inside && PixelAt(m, n[0], n[1]) != Pixel::Transparent)
                        << "white " << x << "," << y << " meets the ground at " << n[0] << "," << n[1];
                }
            }
        EXPECT_GT(whites, 100) << "a filled hand, not an outline alone";

        // Upper middle of the square.
        EXPECT_LE(top, 6);
        EXPECT_LE(bottom, 27);
        // 15.5 is the middle of columns 0 to 31, so the drawn part may sit up to three pixels to
        // either side.
        EXPECT_NEAR((left + right) / 2.0, 15.5, 3.0);

        // The hot spot lies in the finger that reaches the top of the picture, the outline above it.
        EXPECT_NE(PixelAt(m, m.mHotX, m.mHotY), Pixel::Transparent);
        EXPECT_EQ(PixelAt(m, m.mHotX, top), Pixel::Black);
        // Walking the column without a gap proves that the hot spot and the topmost pixel belong
        // to the same finger.
        for (int y = top; y <= m.mHotY; ++y)
            EXPECT_NE(PixelAt(m, m.mHotX, y), Pixel::Transparent) << "row " << y;
    }
}

// Starts and shuts down the platform around each test, so cursors left by one test cannot appear
// in another.
class BuiltinCursorsApp : public ::testing::Test {
protected:
    void SetUp() override { AppTest::StartHeadless(); }
    void TearDown() override { Orvo::Platform::Shutdown(); }

    // The platform's copy of a cursor, or a record with width 0 when the handle is unknown.
    static Orvo::Platform::Detail::CursorRecord Record(HCURSOR cursor)
    {
        auto& state = Orvo::Platform::Detail::GetState();
        // Held until the record has been copied for the return, so the caller gets a value that
        // does not depend on the table any more.
        std::lock_guard<std::recursive_mutex> lock(state.mutex);
        auto it = state.cursors.find(reinterpret_cast<uintptr_t>(cursor));
        if (it == state.cursors.end())
            return {};
        return *it->second;
    }
};

TEST_F(BuiltinCursorsApp, InitCreatesBothAndTheDestructorDestroysThem)
{
    // Declared outside the block so that the handles can still be looked up after the application
    // is gone.
    HCURSOR hand = nullptr;
    HCURSOR dragging = nullptr;
    {
        AppTest::TestApp app;
        app.mProductName = "BuiltinCursors";
        app.mRegistryKey = "Quorvane\\BuiltinCursors";
        app.mSkipCommandLine = true;
        std::filesystem::create_directories(std::filesystem::path(app.GetSettingsPath()).parent_path());
        app.mDisplayFactory = [](Orvo::OrvoAppBase*) { return new AppTest::ScriptedDisplay(); };
        // Creation belongs to Init: the constructor leaves both handles null.
        EXPECT_EQ(app.mHandCursor, nullptr);
        EXPECT_EQ(app.mDraggingCursor, nullptr);

        app.Init();
        hand = app.mHandCursor;
        dragging = app.mDraggingCursor;
        ASSERT_NE(hand, nullptr);
        ASSERT_NE(dragging, nullptr);
        EXPECT_NE(hand, dragging);

        struct Case {
            const char* name;
            HCURSOR cursor;
            Orvo::CursorMasks masks;
        };
        // The expected masks are built afresh, so the comparison covers the whole way from the art
        // to the platform's copy.
        const Case cases[] = {{"hand", hand, Orvo::HandCursorMasks()},
                              {"dragging", dragging, Orvo::DraggingCursorMasks()}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const auto record = Record(c.cursor);
            EXPECT_EQ(record.width, 32);
            EXPECT_EQ(record.height, 32);
            EXPECT_EQ(record.hotX, c.masks.mHotX);
            EXPECT_EQ(record.hotY, c.masks.mHotY);
            EXPECT_EQ(record.andMask, c.masks.mAndMask);
            EXPECT_EQ(record.xorMask, c.masks.mXorMask);
        }
        // Makes one of the cursors the current one, so that destroying it also has to clear what
        // is shown.
        SetCursor(dragging);
        EXPECT_EQ(GetCursor(), dragging);
    }
    EXPECT_EQ(Record(hand).width, 0);
    EXPECT_EQ(Record(dragging).width, 0);
    EXPECT_EQ(GetCursor(), nullptr) << "the shown cursor went with it";
    EXPECT_FALSE(DestroyCursor(hand)) << "already destroyed";
    EXPECT_FALSE(DestroyCursor(dragging));
}

}  // namespace BuiltinCursorsTest
