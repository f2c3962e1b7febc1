/*
 * Follows an image's pixels through the forms it can hold them in: the plain array, a palette with
 * indices, premultiplied native data and run-length tables. The central rule is that GetBits
 * brings the pixel array back whichever form is left, while SetBits, Palletize and DiscardBits
 * change which one that is. The tests look directly at the public fields to see which arrays exist
 * after each step. The remaining tests cover alpha flags, copying, and how images register with
 * their application and the process-wide registry.
 */
#include "ImageFixtures.h"

#include "app/AppImages.h"
#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/ImageRegistry.h"
#include "graphics/NativeDisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace MemoryImageStorageTest {

using namespace Orvo;
using namespace OrvoTestImages;

TEST(MemoryImageStorage, EveryPixelArrayEndsWithTheSentinel)
{
    auto img = Filled(3, 2, 0xFF112233);
    // The array has one entry more than the image has pixels, so for 3 x 2 the sentinel sits at
    // index 6.
    EXPECT_EQ(img->mBits[6], kPixelSentinel);
    uint32_t* before = img->mBits;
    std::vector<uint32_t> same(6, 0xFF000000);
    img->SetBits(same.data(), 3, 2, true);
    EXPECT_EQ(img->mBits, before); // same size reuses the array
    EXPECT_EQ(img->mBits[6], kPixelSentinel);
    std::vector<uint32_t> bigger(12, 0xFF000000);
    img->SetBits(bigger.data(), 4, 3, true);
    EXPECT_EQ(img->mWidth, 4);
    EXPECT_EQ(img->mBits[12], kPixelSentinel);
    int changes = img->mChangeCount;
    img->SetBits(img->mBits, 4, 3, true); // its own array: no change
    EXPECT_EQ(img->mChangeCount, changes);

    MemoryImage empty;
    // Create sets the size only. The array appears, zeroed and with its sentinel, at the first
    // GetBits.
    empty.Create(2, 2);
    EXPECT_EQ(empty.mBits, nullptr);
    uint32_t* zeros = empty.GetBits();
    EXPECT_EQ(zeros[0], 0u);
    EXPECT_EQ(zeros[4], kPixelSentinel);
}

// Each case leaves a 2 x 2 image without a pixel array. SetBits must not take the unchanged size
// as proof that there is an array to reuse.
TEST(MemoryImageStorage, SetBitsAtUnchangedSizeAfterArrayWasDropped)
{
    const std::vector<uint32_t> px = {0xFF010203, 0xFF040506, 0x80070809, 0x00000000};
    struct Case {
        const char* name;
        void (*drop)(MemoryImage&);
    } cases[] = {
        {"create", [](MemoryImage& m) { m.Create(2, 2); }},
        {"palletize", [](MemoryImage& m) { ASSERT_TRUE(m.Palletize()); }},
        {"discard", [](MemoryImage& m) { m.DiscardBits(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = Make(2, 2, {1, 2, 3, 4});
        c.drop(*img);
        // An ASSERT that fails inside a drop function returns from that function only, so the
        // precondition is checked again here.
        ASSERT_EQ(img->mBits, nullptr);
        img->SetBits(px.data(), 2, 2, true);
        ASSERT_NE(img->mBits, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(img->mBits, img->mBits + 4), px);
        EXPECT_EQ(img->mBits[4], kPixelSentinel);
        // A palette left over from before would describe the old pixels.
        EXPECT_EQ(img->mPalette, nullptr);
        // Both flags come from the new data: the third pixel has alpha 0x80 and the fourth has
        // alpha 0.
        EXPECT_TRUE(img->mHasAlpha);
        EXPECT_TRUE(img->mHasTrans);
    }
}

TEST(MemoryImageStorage, PalletizeRoundTrips)
{
    std::vector<uint32_t> px;
    // Red takes five values and blue three, which gives 15 colours, far below the palette limit.
    for (int i = 0; i < 64; ++i)
        px.push_back(0xFF000000u | uint32_t((i * 37) % 5) << 16 | uint32_t(i % 3));
    auto img = Make(8, 8, px);
    ASSERT_TRUE(img->Palletize());
    EXPECT_EQ(img->mBits, nullptr);
    EXPECT_TRUE(img->mWantPalette);
    // Palette entries in order of first appearance.
    EXPECT_EQ(img->mPalette[0], px[0]);
    EXPECT_EQ(img->mPalette[1], px[1]);
    uint32_t* bits = img->GetBits();
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + 64), px);
    // Reading the pixels turns the image back into a plain array and releases the palette and its
    // indices.
    EXPECT_EQ(img->mPalette, nullptr);
    EXPECT_EQ(img->mPaletteIndices, nullptr);

    // Palettize, derive display data, discard, and read back again.
    ASSERT_TRUE(img->Palletize());
    // Neither of these calls may cost the image its last copy of the pixels.
    img->DiscardBits();
    img->DeleteDisplayData();
    bits = img->GetBits();
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + 64), px);
}

// With 300 pixels each of the 256 or 257 colours really occurs. One colour too many makes
// Palletize return false and leaves the pixels as they were.
TEST(MemoryImageStorage, PaletteLimitIs256Colours)
{
    for (int colours : {256, 257}) {
        SCOPED_TRACE(colours);
        std::vector<uint32_t> px(300);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = 0xFF000000u | uint32_t(i % size_t(colours));
        auto img = Make(30, 10, px);
        bool ok = img->Palletize();
        EXPECT_EQ(ok, colours == 256);
        EXPECT_EQ(img->mWantPalette, ok);
        uint32_t* bits = img->GetBits();
        EXPECT_EQ(std::vector<uint32_t>(bits, bits + 300), px);
    }
}

// Native data is premultiplied, so only alpha 255 is sure to keep its colour exactly. At alpha 0
// the colour is multiplied away, which is why the second pixel loses its white.
TEST(MemoryImageStorage, DiscardKeepsOpaqueAndTransparentPixelsThroughNativeData)
{
    auto img = Make(2, 2, {0xFF804020, 0x00FFFFFF, 0xFF000000, 0xFFFFFFFF});
    img->DiscardBits();
    EXPECT_TRUE(img->mDiscardBits);
    EXPECT_EQ(img->mBits, nullptr);
    ASSERT_NE(img->mNativeAlphaData, nullptr);
    uint32_t* bits = img->GetBits();
    EXPECT_EQ(bits[0], 0xFF804020u);
    EXPECT_EQ(bits[1], 0x00000000u); // fully transparent becomes transparent black
    EXPECT_EQ(bits[3], 0xFFFFFFFFu);
}

TEST(MemoryImageStorage, NativeAlphaDataPremultipliesInTheDisplayLayout)
{
    auto img = Make(2, 1, {0x80FF4020, 0xFFFFFFFF});
    NativeDisplay argb;
    uint32_t* n = img->GetNativeAlphaData(&argb);
    // The factor is alpha 0x80 plus one: 0xFF gives 0x80, 0x40 gives 0x20 and 0x20 gives 0x10.
    EXPECT_EQ(n[0], 0x80802010u); // each channel (c * 129) >> 8
    EXPECT_EQ(n[1], 0xFFFFFFFFu);
    // Native data is cached in the layout it was built for, so it has to be dropped before another
    // display asks for it.
    img->NotifyBitsChanged();
    EXPECT_EQ(img->mNativeAlphaData, nullptr);
    NativeDisplay rgb565;
    rgb565.SetMasks(0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(rgb565.mGreenBits, 6);
    EXPECT_EQ(rgb565.mGreenShift, 5);
    n = img->GetNativeAlphaData(&rgb565);
    // Alpha stays in the top byte and the 565 colour fills the low half: red 0x80 becomes 0x8000,
    // green 0x20 becomes 0x0100 and blue 0x10 becomes 0x0002.
    EXPECT_EQ(n[0], 0x80008102u);
    EXPECT_EQ(n[1], 0xFF00FFFFu);
}

// Each entry counts the pixels from its own position to the end of its run, itself included. Runs
// are split by alpha class (opaque, transparent, translucent) and not by colour.
TEST(MemoryImageStorage, RunLengthTables)
{
    std::vector<uint32_t> row(310, 0xFF123456);
    for (int i = 300; i < 305; ++i)
        row[size_t(i)] = 0x00000000;
    row[305] = 0x80FFFFFF;
    row[306] = 0x01000000;
    auto img = Make(310, 1, row);
    uint8_t* rl = img->GetRLAlphaData();
    // A count fits one byte and stops at 255. Pixel 45 has exactly 255 left in the run of 300, and
    // pixel 46 is the first with fewer.
    for (int i = 0; i < 46; ++i)
        ASSERT_EQ(rl[i], 255) << i;
    for (int i = 46; i < 300; ++i)
        ASSERT_EQ(rl[i], 300 - i) << i;
    EXPECT_EQ(rl[300], 5);
    EXPECT_EQ(rl[304], 1);
    EXPECT_EQ(rl[305], 2); // translucent run of two
    EXPECT_EQ(rl[307], 3);

    auto column = Make(1, 4, {0xFF000000, 0xFF000000, 0, 0});
    uint8_t* c = column->GetRLAlphaData();
    // Runs end with the row, so in an image one pixel wide every count is 1.
    EXPECT_EQ(std::vector<uint8_t>(c, c + 4), (std::vector<uint8_t>{1, 1, 1, 1}));

    // Black and fully transparent pixels form the skippable additive class.
    auto add = Make(6, 1, {0xFF000000, 0x00FFFFFF, 0xFF010000, 0x80FFFFFF, 0xFF000000, 0x02000000});
    NativeDisplay d;
    uint8_t* a = add->GetRLAdditiveData(&d);
    // Black counts as skippable at any alpha, as the last two pixels show, and so does white at
    // alpha 0. The middle pair has colour to add and forms its own run.
    EXPECT_EQ(std::vector<uint8_t>(a, a + 6), (std::vector<uint8_t>{2, 1, 2, 1, 2, 1}));
}

TEST(MemoryImageStorage, AlphaFlags)
{
    MemoryImage none;
    none.Create(2, 2);
    // Set by hand so that the check below proves the flag is cleared. An image without pixels
    // counts as transparent but not translucent.
    none.mHasAlpha = true;
    none.RecomputeAlphaFlags();
    EXPECT_TRUE(none.mHasTrans);
    EXPECT_FALSE(none.mHasAlpha);

    auto img = Make(2, 1, {0xFF000000, 0x80000000});
    // mHasAlpha stands for partly transparent pixels and mHasTrans for fully transparent ones, so
    // alpha 0x80 sets only the first.
    EXPECT_TRUE(img->mHasAlpha);
    EXPECT_FALSE(img->mHasTrans);
    // Forced flags outlast a later recompute, although the second pixel is still translucent.
    img->ForceAlphaFlags(false, false);
    img->NotifyBitsChanged();
    img->RecomputeAlphaFlags();
    EXPECT_FALSE(img->mHasAlpha);
    EXPECT_FALSE(img->mHasTrans);
}

// The scan may stop early only once both flags are found, so the last cases put the two kinds of
// pixel at opposite ends. Indices 4095 and 4096 lie on either side of a block boundary.
TEST(MemoryImageStorage, AlphaFlagsSeeAPixelAnywhereInTheImage)
{
    // An opaque 101x99 image (more than two blocks of the scan) with a few pixels set.
    struct Case {
        const char* name;
        std::vector<std::pair<size_t, uint32_t>> pixels; // index, alpha
        bool trans, translucent;
    };
    // 101 x 99 is 9999 pixels, so the last index is 9998, in the third block of 4096.
    const size_t last = 101 * 99 - 1;
    const Case cases[] = {
        {"all opaque", {}, false, false},
        {"transparent first", {{0, 0}}, true, false},
        {"transparent last", {{last, 0}}, true, false},
        {"alpha 1 at a block's end", {{4095, 1}}, false, true},
        {"alpha 254 at a block's start", {{4096, 254}}, false, true},
        {"both in the first block", {{3, 0}, {7, 128}}, true, true},
        {"transparent early, translucent last", {{1, 0}, {last, 200}}, true, true},
        {"translucent early, transparent last", {{2, 77}, {last, 0}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> px(last + 1, 0xFF336699u);
        for (const auto& p : c.pixels)
            px[p.first] = p.second << 24 | 0x336699u;
        MemoryImage img;
        img.SetBits(px.data(), 101, 99, true);
        EXPECT_EQ(img.mHasTrans, c.trans);
        EXPECT_EQ(img.mHasAlpha, c.translucent);
    }
}

namespace {

// The image set of an application's image library, as the images report to it.
class ImageSetLibrary : public AppImages {
public:
    // The loading and releasing calls do nothing here. Only adding and removing images has an
    // effect.
    Image* LoadImageFile(const std::string&, bool) override { return nullptr; }
    SharedImageEntry* GetSharedImage(const std::string&, const std::string&, bool*) override { return nullptr; }
    void CleanSharedImages() override {}
    void RestoreAllImages() override {}
    void ReleaseAllImageDisplayData() override {}
    void ReleaseAllDerivedImageData() override {}
    // The set holds plain pointers and owns none of the images.
    void AddMemoryImage(MemoryImage* image) override { mImages.insert(image); }
    void RemoveMemoryImage(MemoryImage* image) override { mImages.erase(image); }
    std::set<MemoryImage*> mImages;
};

} // namespace

TEST(MemoryImageStorage, ImagesBelongToTheirApplicationFromConstructionToDestruction)
{
    OrvoAppBase app;
    auto* library = new ImageSetLibrary;
    // The library has to be in place before any image is made, because images report to it while
    // they are being constructed.
    app.SetImageLibrary(library);
    DDInterface* display = new DDInterface(&app);
    app.mDDInterface = display;

    const struct {
        const char* name;
        std::function<std::unique_ptr<MemoryImage>(MemoryImage& first)> make;
    } cases[] = {
        {"the running application's", [](MemoryImage&) { return std::make_unique<MemoryImage>(); }},
        {"a given application's", [&](MemoryImage&) { return std::make_unique<MemoryImage>(&app); }},
        {"a copy's", [](MemoryImage& first) { return std::make_unique<MemoryImage>(first); }},
        {"a display image's", [&](MemoryImage&) { return std::make_unique<DDImage>(display); }},
    };
    // Declared after the application, so it is destroyed first and can still report its removal.
    MemoryImage first(&app);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MemoryImage> image = c.make(first);
        EXPECT_EQ(image->mApp, &app);
        EXPECT_EQ(library->mImages.count(image.get()), 1u);
        EXPECT_TRUE(ImageRegistry::Contains(image.get()));
        // The address is kept only as a key for the lookups below and is not dereferenced after
        // the image is gone.
        MemoryImage* gone = image.get();
        image.reset();
        EXPECT_EQ(library->mImages.count(gone), 0u);
        EXPECT_FALSE(ImageRegistry::Contains(gone));
    }

    // Without an application an image still joins the process-wide set, and one made with no
    // application is never handed to the one that comes later.
    MemoryImage orphan(nullptr);
    // An explicit null means no application, unlike the default constructor, which picks the
    // running one.
    EXPECT_EQ(orphan.mApp, nullptr);
    EXPECT_TRUE(ImageRegistry::Contains(&orphan));
    EXPECT_EQ(library->mImages.count(&orphan), 0u);
}

TEST(MemoryImageStorage, CopiesOwnTheirArraysAndRegister)
{
    // Counts are compared with this starting value, since other images may already be registered.
    size_t before = ImageRegistry::Count();
    auto img = Make(2, 2, {1, 2, 3, 0xFF000004});
    // Builds the table first, so that the copy has one to duplicate and the pointers below can
    // differ.
    img->GetRLAlphaData();
    {
        MemoryImage copy(*img);
        EXPECT_EQ(ImageRegistry::Count(), before + 2);
        EXPECT_NE(copy.mBits, img->mBits);
        EXPECT_NE(copy.mRLAlphaData, img->mRLAlphaData);
        EXPECT_EQ(copy.mTextureData, nullptr);
        copy.GetBits()[0] = 99;
        EXPECT_EQ(img->GetBits()[0], 1u);
        EXPECT_EQ(copy.mBits[4], kPixelSentinel);
    }
    // The copy's destructor has taken it out of the registry again.
    EXPECT_EQ(ImageRegistry::Count(), before + 1);

    // A source whose pixels live only in display data is rebuilt for the copy and dropped again.
    img->DiscardBits();
    MemoryImage fromDisplay(*img);
    EXPECT_EQ(img->mBits, nullptr);
    ASSERT_NE(fromDisplay.mBits, nullptr);
    // Only the fourth pixel is compared: the others have alpha 0 and lose their colour in the
    // display data.
    EXPECT_EQ(fromDisplay.mBits[3], 0xFF000004u);
    // The table is indexed by the sum of two channels: sums up to 255 stay as they are and larger
    // ones, such as 300, become 255.
    EXPECT_EQ(gAddClampTable[255], 255);
    EXPECT_EQ(gAddClampTable[300], 255);
    EXPECT_EQ(gAddClampTable[17], 17);
}

}  // namespace MemoryImageStorageTest
