/*
 * Checks the cache of shared images, and the pixel routines beside it, against a display set up
 * anew for each fixture test. A decoder installed in the library builds a tiny picture for a path
 * and counts the call, which lets tests tell a cached lookup from a real read. Handles raise and
 * lower the count of a cache entry, and an entry without handles stays in the map until the
 * clean-up is run. The later tests put small memory images through the pixel functions and compare
 * the results.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/ImageRegistry.h"
#include "graphics/SharedImages.h"

namespace DDSharedImagesTest {

using namespace Orvo;

namespace {

// The tests only hand this value to Init and do not dereference it, so it need not point to real
// memory.
void* const kWindow = reinterpret_cast<void*>(uintptr_t(0x7000));

// The library is built last, on a display that is already initialised, and TearDown drops it
// first, while the app and its display pointer still exist. The configuration is reset at both
// ends so that no setting passes from one test to the next.
class SharedImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectDrawResetConfig();
        mApp = std::make_unique<OrvoAppBase>();
        mApp->mWidth = 64;
        mApp->mHeight = 32;
        mDisplay = new DDInterface(mApp.get());
        mApp->mDDInterface = mDisplay;
        ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
        mLibrary = std::make_unique<ImageLibrary>(mDisplay);
        // Files are images built in code; every read is counted.
        mLibrary->SetDecoder([this](const std::string& path, std::vector<uint32_t>& argb, int& w, int& h) {
            // Counted before the path is judged, so a file that fails to decode still shows up as
            // one read.
            mReads[path]++;
            if (path.find("broken") != std::string::npos)
                return false;
            w = 2;
            h = 1;
            argb = {0x00000000, 0xFF336699};
            return true;
        });
    }
    void TearDown() override
    {
        mLibrary.reset();
        mApp.reset();
        DirectDrawResetConfig();
    }

    std::unique_ptr<OrvoAppBase> mApp;
    DDInterface* mDisplay = nullptr;
    std::unique_ptr<ImageLibrary> mLibrary;
    std::map<std::string, int> mReads;
};

TEST_F(SharedImagesTest, CaseVariantsOfOneFileShareAnImage)
{
    bool isNew = false;
    SharedImageHandle a = mLibrary->GetSharedImage("images/Door.png", "", &isNew);
    EXPECT_TRUE(isNew);
    SharedImageHandle b = mLibrary->GetSharedImage("IMAGES/door.PNG", "", &isNew);
    EXPECT_FALSE(isNew);
    // The variant is part of the key: the same path with "red" gets its own entry and image, at
    // the cost of a second read.
    SharedImageHandle c = mLibrary->GetSharedImage("images/Door.png", "red", &isNew);
    EXPECT_TRUE(isNew);
    ASSERT_NE(a.GetDDImage(), nullptr);
    EXPECT_EQ(a.GetDDImage(), b.GetDDImage());
    EXPECT_NE(a.GetDDImage(), c.GetDDImage());
    EXPECT_EQ(a.mEntry->mRefCount, 2);
    EXPECT_EQ(mReads["images/Door.png"], 2); // once per variant, under the first spelling
    EXPECT_EQ(a.GetDDImage()->mFilePath, "images/Door.png");
}

TEST_F(SharedImagesTest, BangGivesABlankImageWithoutReading)
{
    SharedImageHandle blank = mLibrary->GetSharedImage("!scratch", "", nullptr);
    ASSERT_NE(blank.GetDDImage(), nullptr);
    EXPECT_EQ(blank.GetDDImage()->mWidth, 0);
    EXPECT_TRUE(mReads.empty());
}

TEST_F(SharedImagesTest, ReleasedImagesLiveUntilTheCleanUp)
{
    DDImage* first;
    {
        // The handle ends with this block, which sets the app's clean-up flag but leaves the entry
        // in the map.
        SharedImageHandle h = mLibrary->GetSharedImage("a.png", "", nullptr);
        first = h.GetDDImage();
    }
    EXPECT_TRUE(mApp->mCleanSharedImages);
    bool isNew = true;
    SharedImageHandle again = mLibrary->GetSharedImage("A.PNG", "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(again.GetDDImage(), first);
    EXPECT_EQ(mReads["a.png"], 1);
    // The last handle has to let go before the clean-up, since the map is expected to be empty
    // afterwards.
    again.Release();
    mLibrary->CleanSharedImages();
    EXPECT_TRUE(mLibrary->mSharedImageMap.empty());
    EXPECT_FALSE(mApp->mCleanSharedImages);
    SharedImageHandle third = mLibrary->GetSharedImage("a.png", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(mReads["a.png"], 2);
}

TEST_F(SharedImagesTest, AnUndecodableFileLeavesAnEntryWithoutImage)
{
    bool isNew = false;
    SharedImageHandle a = mLibrary->GetSharedImage("broken.png", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(a.GetImage(), nullptr);
    // The failure is cached too: the entry exists, so this lookup is not new and the decoder is
    // not tried again.
    SharedImageHandle b = mLibrary->GetSharedImage("broken.png", "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(mReads["broken.png"], 1);
}

TEST_F(SharedImagesTest, ImagesAreReleasedAndRestoredWithTheDisplay)
{
    DDImage* image = mLibrary->LoadImageFile("pic.png", true);
    ASSERT_NE(image, nullptr);
    image->mSurfaceWanted = true;
    // From here the surface holds the pixels alone, so releasing the display data has to bring
    // them back into mBits first.
    image->DiscardBits();
    ASSERT_NE(image->mSurface, nullptr);
    ASSERT_EQ(image->mBits, nullptr);

    mLibrary->ReleaseAllImageDisplayData();
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mBits, nullptr);
    ASSERT_EQ(mDisplay->Init(kWindow, false), 0); // a switch to full screen
    mLibrary->RestoreAllImages();
    ASSERT_NE(image->mSurface, nullptr);
    image->DeleteNonSurfaceData();
    const uint32_t* bits = image->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0] >> 24, 0u); // still transparent
    // The mask keeps the top four bits of each colour, so 0x336699 is compared as 0x306090 and a
    // surface with fewer colour bits still passes.
    EXPECT_EQ(bits[1] & 0xFFF0F0F0, 0xFF306090u);
    // The test owns what LoadImageFile returned and deletes it before TearDown drops the library
    // and the display.
    delete image;
}

TEST_F(SharedImagesTest, CrossfadeFollowsItsFormula)
{
    MemoryImage a, b;
    uint32_t pa[2] = {0x80FF0000, 0xFF000000};
    uint32_t pb[3] = {0x12345678, 0x0000FF00, 0xFFFFFFFF};
    a.SetBits(pa, 2, 1);
    b.SetBits(pb, 3, 1);
    // Each channel, alpha included, is mixed on its own and truncated: at 0.5, 0x80FF0000 and
    // 0x0000FF00 give alpha 0x40, and red and green of 127.5 stored as 0x7F.
    const struct {
        double fraction;
        uint32_t first, second;
    } cases[] = {
        {0.0, 0x80FF0000, 0xFF000000},
        {1.0, 0x0000FF00, 0xFFFFFFFF},
        {0.5, 0x407F7F00, 0xFF7F7F7F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        std::unique_ptr<DDImage> fade(mLibrary->CreateCrossfadeImage(&a, Rect(0, 0, 2, 1), &b, Rect(1, 0, 2, 1),
                                                                     c.fraction));
        ASSERT_NE(fade, nullptr);
        const uint32_t* bits = fade->GetBits();
        EXPECT_EQ(bits[0], c.first);
        EXPECT_EQ(bits[1], c.second);
    }
    // Rectangles outside their images, or a second one smaller than the first, give nothing.
    EXPECT_EQ(mLibrary->CreateCrossfadeImage(&a, Rect(1, 0, 2, 1), &b, Rect(0, 0, 2, 1), 0.5), nullptr);
    // This rectangle lies inside b, as 2 + 1 = 3, but is one pixel wide against two in the first,
    // so its size alone rules it out.
    EXPECT_EQ(mLibrary->CreateCrossfadeImage(&a, Rect(0, 0, 2, 1), &b, Rect(2, 0, 1, 1), 0.5), nullptr);
}

TEST_F(SharedImagesTest, ColouriseAndHueRotation)
{
    MemoryImage image;
    uint32_t pixels[2] = {0xFFFF8040, 0x80FFFFFF};
    image.SetBits(pixels, 2, 1);
    ImageLibrary::ColorizeImage(&image, Color(128, 255, 0, 255));
    const uint32_t* bits = image.GetBits();
    EXPECT_EQ(bits[0], 0xFE7F7F00u); // (c x k) / 256
    EXPECT_EQ(bits[1], 0x7F7FFE00u);
    // Works on the result of the first call: red 0x7F becomes 127 * 510 / 255 = 254, and a factor
    // of 255 now leaves its channel unchanged.
    ImageLibrary::ColorizeImage(&image, Color(510, 255, 255, 255)); // above 255: min(c x k / 255, 255)
    EXPECT_EQ(image.GetBits()[0], 0xFEFE7F00u);

    // Hue runs round a circle of 256 steps, so 85 is about a third of it. Green moved by 256 + 86
    // wraps to a move of 86 and lands near blue; grey has no saturation, so turning its hue
    // changes nothing.
    const struct {
        uint32_t rgb;
        int delta;
        uint32_t expected;
    } hues[] = {
        {0xFF0000, 0, 0xFF0000},
        {0xFF0000, 85, 0x00FF00},
        {0xFF0000, -85, 0x0000FF},
        {0x00FF00, 256 + 86, 0x0000FF},
        {0x808080, 40, 0x808080},
    };
    for (const auto& h : hues) {
        SCOPED_TRACE(h.delta);
        MemoryImage one;
        uint32_t p = 0x7F000000 | h.rgb;
        one.SetBits(&p, 1, 1);
        ImageLibrary::RotateImageHue(&one, h.delta);
        uint32_t got = one.GetBits()[0];
        EXPECT_EQ(got >> 24, 0x7Fu);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((h.expected >> shift) & 0xFF), 8) << std::hex << got;
    }
    // Hue is in the low byte, saturation above it and lightness on top: red is hue 0, saturation
    // 0xFF, lightness 0x80.
    EXPECT_EQ(ImageLibrary::RGBToHSL(255, 0, 0), 0x80FF00u);
}

TEST_F(SharedImagesTest, MirrorFlipAndCopy)
{
    MemoryImage image;
    uint32_t pixels[4] = {1, 2, 3, 4};
    image.SetBits(pixels, 2, 2);
    // The rows {1, 2} {3, 4} become {2, 1} {4, 3} here and {4, 3} {2, 1} after the flip.
    ImageLibrary::MirrorImage(&image);
    EXPECT_EQ(image.GetBits()[0], 2u);
    ImageLibrary::FlipImage(&image);
    EXPECT_EQ(image.GetBits()[0], 4u);
    EXPECT_EQ(image.GetBits()[3], 1u);
    EXPECT_TRUE(ImageRegistry::Contains(&image));
}

} // namespace

TEST(SharedImageHandleTest, AssignmentKeepsAPlainImage)
{
    MemoryImage image;
    SharedImageHandle plain;
    plain = &image;
    SharedImageHandle copied(plain);
    SharedImageHandle assigned;
    assigned = plain;
    EXPECT_EQ(copied.GetImage(), &image);
    EXPECT_EQ(assigned.GetImage(), &image);
    const SharedImageHandle& alias = assigned;
    // The alias refers to the same handle, so this is a self-assignment; dropping the old image
    // before reading the new one would lose the pointer.
    assigned = alias;
    EXPECT_EQ(assigned.GetImage(), &image);
}

}  // namespace DDSharedImagesTest
