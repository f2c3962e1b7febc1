// The Direct3D renderer on the display's draw surface, its texture data and the capability test,
// all on the software device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "support/TestSupport.h"
#include "app/OrvoAppBase.h"
#include "app/SettingsStore.h"
#include "graphics/D3DInterface.h"
#include "graphics/D3DTester.h"
#include "app/Buffer.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/ImageRegistry.h"
#include "graphics/ImageTextureData.h"
#include "graphics/MemoryImage.h"
#include "graphics/SharedImages.h"
#include "platform/PixelMemory.h"

namespace D3DRendererTest {

using namespace Orvo;

namespace {

// A made-up, non-null handle. The tests never look behind it; they just pass it to Init and Run.
void* const kWindow = reinterpret_cast<void*>(uintptr_t(0x7000));

// The base fixture gives each test a fresh app and freshly reset device settings, but starts no
// display. A test calls Start3D itself, so it can first change the settings that are read while
// the display starts.
class D3DRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are reached through global getters and outlive a test, so they are reset
        // before use. The desktop size has to come after the reset, which would otherwise wipe it.
        DirectDrawResetConfig();
        Direct3DResetConfig();
        DirectDrawGetConfig().desktopWidth = 1920;
        DirectDrawGetConfig().desktopHeight = 1080;
        mApp = std::make_unique<OrvoAppBase>();
        mApp->mWidth = 64;
        mApp->mHeight = 48;
    }
    void TearDown() override
    {
        // The app goes first, while the device settings it ran with are still in place. mDisplay
        // is not deleted here, because Start3D handed the pointer to the app.
        mApp.reset();
        Direct3DResetConfig();
        DirectDrawResetConfig();
    }

    // Builds the display, hands it to the app and starts it on the 3D path. The ASSERT macros need
    // a function that returns void, and a failure in one leaves this helper, not the calling test.
    void Start3D()
    {
        mDisplay = new DDInterface(mApp.get());
        mApp->mDDInterface = mDisplay;
        // The flag has to be set before Init, which decides by it how to start. The renderer
        // already exists after the display's constructor, so it can be fetched and checked before
        // Init too.
        mDisplay->mIs3D = true;
        mRenderer = dynamic_cast<D3DInterface*>(mDisplay->mD3DInterface);
        ASSERT_NE(mRenderer, nullptr);
        ASSERT_EQ(mDisplay->Init(kWindow, true), DDInterface::RESULT_OK) << mDisplay->GetErrorText();
    }

    // Textures of at most 64 x 64 at any aspect: a picture of a few dozen pixels spans cells.
    static void UseSmallTextureCells()
    {
        // Starting the display overwrites these global limits with the device's own, so call this
        // after Start3D. It must also come before the first PrepareTexture, since a texture is cut
        // into cells when it is built.
        gMaxTextureWidth = gMaxTextureHeight = 64;
        gMinTextureWidth = gMinTextureHeight = 1;
        gMaxTextureAspectRatio = 65536;
    }

    // Reads one pixel straight from the display's draw surface. The format comes from the locked
    // surface's description, so the same helper serves 32-bit and 16-bit screens. Alpha is masked
    // off, so expected values are plain 0xRRGGBB. The tests call EndScene first, so that the
    // drawing has reached the surface.
    uint32_t ScreenPixel(int x, int y)
    {
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        EXPECT_EQ(mDisplay->mDrawSurface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        // Rows are found by the surface's pitch, not by its width, because a locked surface may
        // have padding after each row.
        const uint8_t* row = static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch;
        const uint32_t v = Direct3DReadPixel(Direct3DClassifyFormat(d.ddpfPixelFormat),
                                             row + x * int(d.ddpfPixelFormat.dwRGBBitCount / 8), nullptr);
        mDisplay->mDrawSurface->Unlock(nullptr);
        return v & 0xFFFFFF;
    }

    // Builds an image in memory by asking f for the colour of each pixel. f is a plain function
    // pointer, so a lambda passed here must not capture anything.
    static std::unique_ptr<MemoryImage> Image(int w, int h, uint32_t (*f)(int x, int y))
    {
        auto image = std::make_unique<MemoryImage>();
        image->Create(w, h);
        uint32_t* bits = image->GetBits();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bits[y * w + x] = f(x, y);
        // Writing through GetBits does not tell the image that it changed. This call does, and the
        // code that decides whether textures are current depends on it.
        image->NotifyBitsChanged();
        return image;
    }

    // Works like ScreenPixel on one texture cell, with x and y counted inside that cell. It keeps
    // the alpha byte, so results compare with whole ARGB values.
    static uint32_t Texel(IDirectDrawSurface7* texture, int x, int y)
    {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof(d);
        EXPECT_EQ(texture->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        const uint8_t* row = static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch;
        const uint32_t v = Direct3DReadPixel(Direct3DClassifyFormat(d.ddpfPixelFormat),
                                             row + x * int(d.ddpfPixelFormat.dwRGBBitCount / 8), nullptr);
        texture->Unlock(nullptr);
        return v;
    }

    std::unique_ptr<OrvoAppBase> mApp;
    DDInterface* mDisplay = nullptr;
    D3DInterface* mRenderer = nullptr;
};

// Red carries x, green carries y and blue their sum, so a picture shifted by one pixel or a
// swapped cell shows up at once. For example, (13, 7) gives 0xFF0D0714. Each channel wraps at 256,
// so a 700 wide image repeats its red values while the expected values wrap in the same way.
uint32_t Gradient(int x, int y)
{
    return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x + y) & 0xFF);
}

// A decoded w x h gradient as the picture decoder hands it over; "glass.png" takes the alpha
// `glassAlpha` gives each pixel.
uint32_t* GradientPicture(const std::string& path, int w, int h, uint32_t (*glassAlpha)(int x, int y))
{
    // The size is computed in size_t and has room for one pixel more than the picture. The buffer
    // is not freed here: the decoder callbacks return it to the image library.
    auto* bits = static_cast<uint32_t*>(Platform::AllocatePicturePixels((size_t(w) * h + 1) * 4));
    // For "glass.png" the gradient's own alpha is cleared before the new one is shifted into the
    // top byte. Alpha above 255 loses its high bits in the shift: 40 + 149 + 69 = 258 ends up as
    // 2.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[y * w + x] =
                path == "glass.png" ? (Gradient(x, y) & 0xFFFFFF) | glassAlpha(x, y) << 24 : Gradient(x, y);
    // The caller receives the raw pointer, together with the width and height that its callback
    // sets on its own.
    return bits;
}

TEST_F(D3DRendererTest, DeviceLimitsAreTakenAndBounded)
{
    // The first row shows the upper bound: 2048 is cut to 1024, and an aspect of 0 means no limit,
    // stored as 65536. In the second row the device gives no maximum width, so all limits fall
    // back to 64 x 64 squares, even though a height of 512 was reported. In the third row usable
    // values pass unchanged, except that a minimum of 0 becomes 1.
    const struct {
        uint32_t maxW, maxH, minW, aspect;
        int expectMaxW, expectMaxH, expectMinW, expectAspect;
    } cases[] = {
        {2048, 2048, 1, 0, 1024, 1024, 1, 65536},
        {0, 512, 1, 4, 64, 64, 64, 1},
        {256, 128, 0, 8, 256, 128, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxW);
        Direct3DConfig& config = Direct3DGetConfig();
        // The limits are taken over while the display starts, so the settings have to be in place
        // before Start3D.
        config.maxTextureWidth = c.maxW;
        config.maxTextureHeight = c.maxH;
        config.minTextureWidth = c.minW;
        config.maxTextureAspectRatio = c.aspect;
        Start3D();
        EXPECT_EQ(gMaxTextureWidth, c.expectMaxW);
        EXPECT_EQ(gMaxTextureHeight, c.expectMaxH);
        EXPECT_EQ(gMinTextureWidth, c.expectMinW);
        EXPECT_EQ(gMaxTextureAspectRatio, c.expectAspect);
        EXPECT_EQ(gSupportedTextureFormats, 15u);
        // The app's pointer is cleared before the display is deleted, so that the app is not left
        // with a dangling one. The next pass through the loop creates a new display for the same
        // app.
        mApp->mDDInterface = nullptr;
        delete mDisplay;
        mDisplay = nullptr;
    }
    // Without alpha palettes the palette format is not offered.
    Direct3DGetConfig() = Direct3DConfig();
    // With these capabilities at zero the supported formats drop from 15 to 7, so bit 8 is the one
    // that stands for the palette format.
    Direct3DGetConfig().triTextureCaps = 0;
    Start3D();
    EXPECT_EQ(gSupportedTextureFormats, 7u);
}

TEST_F(D3DRendererTest, ImagesAreCutIntoPowerOfTwoCellsWithRepeatedEdges)
{
    Start3D();
    // 700 x 200 becomes six cells of 128 x 256: five full ones cover 640 pixels, and the remaining
    // 60 fit a cell 64 wide. 100 x 30 would fit 128 x 32, but an aspect limit of 1 demands
    // squares, so it becomes 128 x 128.
    const struct {
        int w, h, maxSide, aspect;
        int pieceW, pieceH, across, down;
        int lastW, lastH;
    } cases[] = {
        {700, 200, 1024, 65536, 128, 256, 6, 1, 64, 256},
        {64, 64, 1024, 65536, 64, 64, 1, 1, 64, 64},
        {100, 30, 256, 1, 128, 128, 1, 1, 128, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        // Each row sets its own limits after the display has started. They take effect for the
        // image prepared next.
        gMaxTextureWidth = gMaxTextureHeight = c.maxSide;
        gMinTextureWidth = gMinTextureHeight = 1;
        gMaxTextureAspectRatio = c.aspect;
        auto image = Image(c.w, c.h, Gradient);
        image->ForceAlphaFlags(false, true); // keeps the 32-bit format so texels compare exactly
        ASSERT_TRUE(mRenderer->PrepareTexture(image.get()));
        const ImageTextureData& t = *image->mTextureData;
        EXPECT_EQ(t.mPieceWidth, c.pieceW);
        EXPECT_EQ(t.mPieceHeight, c.pieceH);
        EXPECT_EQ(t.mPiecesAcross, c.across);
        EXPECT_EQ(t.mPiecesDown, c.down);
        EXPECT_EQ(t.mPieces.back().mWidth, c.lastW);
        EXPECT_EQ(t.mPieces.back().mHeight, c.lastH);
        // The largest U is counted in cells and not scaled to 1: 700 pixels over cells of 128 give
        // 5.46875.
        EXPECT_FLOAT_EQ(t.mMaxTotalU, float(c.w) / float(c.pieceW));
        EXPECT_EQ(t.mFormat, uint32_t(TextureFormat_A8R8G8B8));
        // Every texel inside the image is its pixel; one column and one row past it repeat the edge.
        for (int p = 0; p < int(t.mPieces.size()); ++p) {
            const TexturePiece& piece = t.mPieces[size_t(p)];
            // Cells are stored row by row, so the remainder gives the column and the quotient
            // gives the row. All cells but the last in a row or column have the full piece size,
            // which makes the origin a plain product.
            const int x0 = (p % t.mPiecesAcross) * t.mPieceWidth, y0 = (p / t.mPiecesAcross) * t.mPieceHeight;
            // This is the part of the cell that the image really covers. In the last cell of the
            // 700 wide image x0 is 640 and cw is min(64, 60) = 60.
            const int cw = std::min(piece.mWidth, c.w - x0), ch = std::min(piece.mHeight, c.h - y0);
            EXPECT_EQ(Texel(piece.mTexture, 0, 0), Gradient(x0, y0));
            EXPECT_EQ(Texel(piece.mTexture, cw - 1, ch - 1), Gradient(x0 + cw - 1, y0 + ch - 1));
            // The check runs only where the cell is larger than its part of the image. In a full
            // cell, column cw would lie outside the texture. In the example above, column 60 must
            // repeat image column 699.
            if (cw < piece.mWidth) {
                EXPECT_EQ(Texel(piece.mTexture, cw, 0), Gradient(x0 + cw - 1, y0));
            }
            if (ch < piece.mHeight) {
                EXPECT_EQ(Texel(piece.mTexture, 0, ch), Gradient(x0, y0 + ch - 1));
            }
        }
        // Read back, the textures give the image again.
        std::vector<uint32_t> back(size_t(c.w * c.h));
        // The read-back has to join the cells again and leave out the repeated edge texels, so the
        // result has exactly w * h pixels.
        ASSERT_TRUE(mRenderer->ReadTextureBits(image.get(), back.data()));
        for (int i = 0; i < c.w * c.h; ++i)
            ASSERT_EQ(back[size_t(i)], Gradient(i % c.w, i / c.w)) << i;
    }
}

TEST_F(D3DRendererTest, FormatFollowsOpacityHintsAndPalette)
{
    Start3D();
    // The colours are chosen to survive their formats. 0x80, 0x40 and 0xC0 have zero low bits and
    // fit 5-6-5 without loss, and each channel of 0x80F0A050 has a zero low half, as 4-4-4-4
    // needs. Hint 8 asks for 32 bits and hint 4 for 16 bits, and the palette row gets its format
    // by way of Palletize.
    const struct {
        const char* name;
        uint32_t pixel;
        uint32_t hints;
        bool palette;
        uint32_t format;
        uint32_t readBack;
    } cases[] = {
        {"opaque", 0xFF8040C0u, 0, false, TextureFormat_R5G6B5, 0xFF8040C0u},
        {"opaque, 32-bit hint", 0xFF8040C0u, 8, false, TextureFormat_A8R8G8B8, 0xFF8040C0u},
        {"translucent", 0x80FF0000u, 0, false, TextureFormat_A8R8G8B8, 0x80FF0000u},
        // Alpha survives the read-back of a 4-4-4-4 texture.
        {"translucent, 16-bit hint", 0x80F0A050u, 4, false, TextureFormat_A4R4G4B4, 0x80F0A050u},
        {"palette", 0x80102030u, 0, true, TextureFormat_Palette8, 0x80102030u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t pixel = c.pixel;
        auto image = std::make_unique<MemoryImage>();
        image->Create(3, 2);
        std::fill(image->GetBits(), image->GetBits() + 6, pixel);
        // The last pixel has the same colour but is opaque, so the translucent rows hold two
        // different alphas, and the palette row two entries. The read-back check below looks at
        // pixel 0.
        image->GetBits()[5] = 0xFF000000u | (pixel & 0xFFFFFF);
        image->NotifyBitsChanged();
        image->mTextureHints = c.hints;
        // The image has to be palletized before the texture is prepared, because the format is
        // chosen during PrepareTexture.
        if (c.palette) {
            ASSERT_TRUE(image->Palletize());
        }
        ASSERT_TRUE(mRenderer->PrepareTexture(image.get()));
        EXPECT_EQ(image->mTextureData->mFormat, c.format);
        std::vector<uint32_t> back(6);
        ASSERT_TRUE(mRenderer->ReadTextureBits(image.get(), back.data()));
        EXPECT_EQ(back[0], c.readBack) << std::hex << back[0];
    }
}

// Recolouring a palette picture keeps its size and format, so its textures are reused: they take
// the new palette, and the screen shows the new colours.
TEST_F(D3DRendererTest, KeptPaletteTexturesTakeTheNewPalette)
{
    Start3D();
    auto image = Image(8, 8, [](int x, int) { return x < 4 ? 0xFF2040C0u : 0xFFC08020u; });
    ASSERT_TRUE(image->Palletize());
    // The first draw builds the texture and its palette. EndScene has to follow before ScreenPixel
    // can see the result.
    mRenderer->Blt(image.get(), 0, 0, Rect(0, 0, 8, 8), Color(255, 255, 255), DrawMode::Normal, false);
    mRenderer->EndScene();
    ASSERT_NE(image->mTextureData, nullptr);
    ASSERT_EQ(image->mTextureData->mFormat, TextureFormat_Palette8);
    EXPECT_EQ(ScreenPixel(1, 1), 0x2040C0u);
    // The address is kept for comparison only. If the second draw still uses this surface, the
    // texture was kept and only its palette was filled again.
    const IDirectDrawSurface7* texture = image->mTextureData->mPieces[0].mTexture;
    const int textureBytes = image->mTextureData->mTextureBytes;

    // Doubles red, keeps green, drops blue: 0x2040C0 becomes 0x404000, 0xC08020 becomes 0xFF8000.
    ImageLibrary::ColorizeImage(image.get(), Color(510, 255, 0));
    mRenderer->Blt(image.get(), 0, 0, Rect(0, 0, 8, 8), Color(255, 255, 255), DrawMode::Normal, false);
    mRenderer->EndScene();
    EXPECT_EQ(image->mTextureData->mPieces[0].mTexture, texture) << "the texture was made again";
    EXPECT_EQ(image->mTextureData->mTextureBytes, textureBytes) << "the one palette is counted once";
    EXPECT_EQ(ScreenPixel(1, 1), 0x404000u);
    // Red 0xC0 doubled would be 384, so it is held at 0xFF. Pixel 6 lies in the right half of the
    // picture, where x is 4 or more.
    EXPECT_EQ(ScreenPixel(6, 1), 0xFF8000u);
}

// An image that wants its memory copy dropped may lose it only after a successful upload.
// Otherwise a failed upload would destroy the only copy of the picture.
TEST_F(D3DRendererTest, FailedUploadKeepsThePixels)
{
    Start3D();
    auto image = Image(8, 8, Gradient);
    image->mDiscardBits = true;
    // Arms a single failure: the next CreateSurface reports that video memory has run out, and the
    // call after it works again. That is why the second PrepareTexture can succeed without any
    // reset.
    DirectDrawFailCall("CreateSurface", DDERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(mRenderer->PrepareTexture(image.get()));
    ASSERT_NE(image->mBits, nullptr);
    // Index 9 in an image 8 wide is the pixel at (1, 1).
    EXPECT_EQ(image->GetBits()[9], Gradient(1, 1));
    // The next try succeeds, and only then does the texture keep the only copy.
    EXPECT_TRUE(mRenderer->PrepareTexture(image.get()));
}

// Dropping the memory copy in 3D waits for a texture that holds the current pixels: one built
// before the pixels changed, or one whose upload failed, would give back stale pixels or none.
TEST_F(D3DRendererTest, DiscardKeepsPixelsTheTextureDoesNotHold)
{
    Start3D();
    // Translucent, so the texture is 32-bit and gives the pixels back exactly.
    auto translucent = [](int x, int y) { return (Gradient(x, y) & 0xFFFFFF) | uint32_t(40 + x + y) << 24; };
    // Both rows end with a texture object that does not hold the current pixels. In the first it
    // holds older ones, in the second its upload failed.
    const struct {
        const char* name;
        bool failUpload;
    } cases[] = {{"changed since the upload", false}, {"upload failed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image(8, 8, translucent);
        if (c.failUpload) {
            DirectDrawFailCall("CreateSurface", DDERR_OUTOFVIDEOMEMORY);
            ASSERT_FALSE(mRenderer->PrepareTexture(image.get()));
        } else {
            ASSERT_TRUE(mRenderer->PrepareTexture(image.get()));
            // The colour bits of one pixel are inverted and its alpha is kept, so the image stays
            // translucent while the uploaded texture is now out of date.
            image->GetBits()[9] ^= 0x00FFFFFF;
            image->NotifyBitsChanged();
        }
        // A failed upload leaves a texture data object behind as well. Its existence alone
        // therefore does not prove that the texture holds the pixels.
        ASSERT_NE(image->mTextureData, nullptr);
        const std::vector<uint32_t> pixels(image->GetBits(), image->GetBits() + 64);
        // Here the call only records the wish in mDiscardBits. The pixels stay in memory and
        // unchanged, because nothing else could give them back.
        image->DiscardBits();
        EXPECT_TRUE(image->mDiscardBits);
        ASSERT_NE(image->mBits, nullptr);
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), image->GetBits()));
        // Once the texture holds these pixels the copy goes, and they come back from it.
        ASSERT_TRUE(mRenderer->PrepareTexture(image.get()));
        image->DiscardBits();
        EXPECT_EQ(image->mBits, nullptr);
        // GetBits finds no memory copy and reads the pixels back from the texture. They must equal
        // the ones saved before, the inverted pixel included.
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), image->GetBits()));
    }
}

// A picture whose texture holds its only copy: single pixels are read from the texture (across
// cells, in every format) without bringing the array back; a whole read-back is dropped again
// while the texture is current, and kept once the pixels changed.
TEST_F(D3DRendererTest, PixelsKeptInTheTextureOnlyAreReadFromIt)
{
    Start3D();
    UseSmallTextureCells();
    auto translucent = [](int x, int y) { return (Gradient(x, y) & 0xFFFFFF) | uint32_t(40 + x + y) << 24; };
    // The palette row uses (x / 16 + y / 16) & 7, which gives at most eight colours, so the
    // picture fits a palette. In the translucent row alpha is 40 + x + y and wraps past 255 near
    // the lower right corner.
    const struct {
        const char* name;
        uint32_t (*pixel)(int x, int y);
        bool palette;
        uint32_t format;
    } cases[] = {
        {"translucent", translucent, false, TextureFormat_A8R8G8B8},
        // A 16-bit texture gives back what GetBits would read back, not the picture.
        {"opaque", Gradient, false, TextureFormat_R5G6B5},
        {"palette", [](int x, int y) { return 0x80000000u | uint32_t((x / 16 + y / 16) & 7); }, true,
         TextureFormat_Palette8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = 150, h = 70; // three cells across, two down
        auto image = Image(w, h, c.pixel);
        // The expected pixels come from a twin that is uploaded, dropped and read back whole.
        // Comparing with the source picture would fail for the 16-bit format, which loses low
        // bits.
        std::vector<uint32_t> expected;
        {
            auto twin = Image(w, h, c.pixel);
            if (c.palette) {
                ASSERT_TRUE(twin->Palletize());
            }
            ASSERT_TRUE(mRenderer->PrepareTexture(twin.get()));
            twin->DiscardBits();
            ASSERT_EQ(twin->mBits, nullptr);
            expected.assign(twin->GetBits(), twin->GetBits() + w * h);
        }
        if (c.palette) {
            ASSERT_TRUE(image->Palletize());
        }
        // Set before the upload, this makes PrepareTexture drop the memory copy as soon as the
        // texture holds it. The twin above got to the same state by calling DiscardBits after its
        // upload.
        image->mDiscardBits = true;
        ASSERT_TRUE(mRenderer->PrepareTexture(image.get()));
        ASSERT_EQ(image->mTextureData->mFormat, c.format);
        ASSERT_GT(image->mTextureData->mPieces.size(), 1u);
        ASSERT_EQ(image->mBits, nullptr);
        ASSERT_EQ(image->mPaletteIndices, nullptr);
        // The points lie on both sides of the cell borders at x = 64 and y = 64 and in the
        // picture's corners. (63, 63) is the last texel of the first cell, (64, 64) the first
        // texel of the middle cell in the second row, and (149, 69) lies in the last, partly
        // filled cell.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{
                 {0, 0}, {63, 63}, {64, 63}, {63, 64}, {64, 64}, {149, 0}, {0, 69}, {149, 69}, {100, 30}}) {
            EXPECT_EQ(image->ReadPixel(x, y), expected[size_t(y * w + x)]) << x << "," << y;
        }
        // Coordinates outside the picture give 0 on either side, and they do not trigger a
        // read-back.
        EXPECT_EQ(image->ReadPixel(w, 0), 0u);
        EXPECT_EQ(image->ReadPixel(0, -1), 0u);
        EXPECT_EQ(image->mBits, nullptr) << "a single pixel brought the whole array back";

        // A software draw reads the whole picture back and builds its run tables from it; the
        // copy goes again, and the tables with it (the texture keeps the picture).
        ASSERT_NE(image->GetBits(), nullptr);
        // mBits is read directly from here on, so the comparison sees the array that GetBits just
        // restored and cannot start a read-back of its own.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image->mBits));
        ASSERT_NE(image->GetRLAlphaData(), nullptr);
        // This drops the copies that were read back from a texture that is still current. The run
        // tables were built from those pixels and go with them.
        ImageRegistry::DropReadBackBits();
        EXPECT_EQ(image->mBits, nullptr);
        EXPECT_EQ(image->mRLAlphaData, nullptr);
        // Built again from the texture's pixels when the next software draw wants them.
        ASSERT_NE(image->GetRLAlphaData(), nullptr);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image->mBits));
        ImageRegistry::DropReadBackBits();
        // Changed pixels are not in the texture yet: they stay.
        image->GetBits()[0] ^= 1;
        // After this notification the texture no longer matches the pixels. The next drop must
        // leave the array alone, or the change would be lost.
        image->NotifyBitsChanged();
        ImageRegistry::DropReadBackBits();
        EXPECT_NE(image->mBits, nullptr);
    }
}

// An opaque picture loaded from a file gets a 16-bit texture, which cannot give its pixels back:
// its memory copy goes all the same, and the file gives the exact pixels back when they are wanted
// (a software draw, a hit test), counted by the decodes. A picture with transparency, one whose
// pixels changed after loading, and one that was not decoded keep their copies; after a software
// draw read the pixels, the copy goes again.
TEST_F(D3DRendererTest, OpaquePicturesLeaveTheirPixelsInTheirFile)
{
    Start3D();
    const int w = 40, h = 30;
    // The counter is static so that the decoder lambda can reach it without a capture. It is set
    // to 0 again because a static keeps its value if the test is repeated in one process.
    static int decodes;
    decodes = 0;
    ImageLibrary library(mDisplay);
    library.SetArrayDecoder([](const std::string& path, int& width, int& height) -> uint32_t* {
        ++decodes;
        width = w, height = h;
        return GradientPicture(path, w, h, [](int, int) { return 0x80u; });
    });
    std::vector<uint32_t> expected;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            expected.push_back(Gradient(x, y));
    // None of these images asks for its pixels to be dropped. The opaque row shows that a decoded,
    // unchanged picture loses its copy anyway, because its file can be decoded again.
    const struct {
        const char* name;
        const char* file;
        bool changed; // a pixel changed after loading
        bool keeps;
    } cases[] = {
        {"opaque", "stone.png", false, false},
        {"translucent", "glass.png", false, true},
        {"changed after loading", "stone.png", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DDImage> image(library.LoadImageFile(c.file, true));
        ASSERT_NE(image, nullptr);
        if (c.changed) {
            // Gradient(0, 0) is 0xFF000000 too, so the value stays the same. It is the
            // notification that marks the picture as changed, and from then on its file no longer
            // counts as a source for its pixels.
            image->GetBits()[0] = 0xFF000000u;
            image->NotifyBitsChanged();
        }
        // The count is taken after loading, so the checks below measure only the decodes needed to
        // bring pixels back.
        const int before = decodes;
        ASSERT_TRUE(mRenderer->PrepareTexture(image.get()));
        EXPECT_EQ(image->mBits != nullptr, c.keeps);
        if (c.keeps)
            continue;
        ASSERT_EQ(image->mTextureData->mFormat, TextureFormat_R5G6B5);
        // The texture alone would give 16-bit colours back: the file gives the picture.
        EXPECT_EQ(image->ReadPixel(13, 7), Gradient(13, 7));
        EXPECT_EQ(std::vector<uint32_t>(image->GetBits(), image->GetBits() + w * h), expected);
        // ReadPixel and GetBits together cost a single decode, since the pixels decoded for one
        // serve the other as well.
        EXPECT_EQ(decodes, before + 1);
        ASSERT_NE(image->GetRLAlphaData(), nullptr);
        ImageRegistry::DropReadBackBits();
        EXPECT_EQ(image->mBits, nullptr);
        EXPECT_EQ(image->mRLAlphaData, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(image->GetBits(), image->GetBits() + w * h), expected);
        // After the drop, the second GetBits costs one more decode. Building the run tables before
        // it cost none, because the pixels were still in memory.
        EXPECT_EQ(decodes, before + 2);
    }
    // Made in memory, not decoded: nothing gives the pixels back.
    auto made = Image(w, h, Gradient);
    ASSERT_TRUE(mRenderer->PrepareTexture(made.get()));
    EXPECT_NE(made->mBits, nullptr);
    // These pixels never came from a texture or a file, so they do not count as read back and the
    // drop leaves them alone.
    ImageRegistry::DropReadBackBits();
    EXPECT_NE(made->mBits, nullptr);
}

// A software draw of a whole screen draws most pictures of a place. Inside a snapshot a picture
// kept in its texture only is read back just where it is drawn, never whole, and the drawn picture
// is the same as from a whole copy: parts cut at the picture's and the target's edges, colours,
// draw modes and forced alpha flags. Outside a snapshot a draw reads the whole picture back.
TEST_F(D3DRendererTest, SoftwareSnapshotsReadBackOnlyTheDrawnPartOfTexturePictures)
{
    Start3D();
    UseSmallTextureCells();
    const int w = 150, h = 70; // three cells across, two down
    auto translucent = [](int x, int y) { return (Gradient(x, y) & 0xFFFFFF) | uint32_t((x * 3 + y) & 0xFF) << 24; };
    auto opaque = [](int x, int y) { return Gradient(x + 7, y + 3); };
    std::vector<std::unique_ptr<MemoryImage>> textureOnly;
    // Each lambda has its own type, and the unary plus turns them into function pointers of one
    // common type, which the list needs. The first and the last picture share their pixels but
    // differ in the alpha flags forced below.
    for (auto* pixel : {+translucent, +opaque, +translucent}) {
        auto image = Image(w, h, pixel);
        image->mDiscardBits = true;
        textureOnly.push_back(std::move(image));
    }
    // Claimed opaque: the blit copies its alpha as it is, from a whole copy or a part.
    textureOnly[2]->ForceAlphaFlags(false, false);
    for (auto& image : textureOnly) {
        ASSERT_TRUE(mRenderer->PrepareTexture(image.get()));
        ASSERT_NE(image->mTextureData->mFormat, 0u);
        ASSERT_EQ(image->mBits, nullptr);
    }
    // This picture has never been uploaded and keeps its memory copy. Drawing it along with the
    // others shows that a snapshot leaves ordinary pictures as they are.
    auto kept = Image(40, 30, Gradient);

    // The target is 170 x 80. The second draw starts left of the target, and its part runs past
    // the picture's left and bottom edges (60 + 30 = 90 of 70 rows). The third reaches row 100 and
    // is cut at the target's bottom. The fourth takes columns 60 to 129 and so touches all three
    // columns of cells.
    const struct {
        int image, x, y;
        Rect part;
        Color color;
        int mode;
    } draws[] = {
        {0, 5, 4, Rect(10, 20, 100, 40), Color(255, 255, 255, 255), DrawMode::Normal},
        {1, -20, 5, Rect(-5, 60, 90, 30), Color(255, 255, 255, 255), DrawMode::Normal},
        {0, 60, 30, Rect(100, 0, 80, 70), Color(200, 120, 90, 180), DrawMode::Normal},
        {1, 30, 10, Rect(60, 10, 70, 50), Color(255, 255, 255, 128), DrawMode::Additive},
        {0, 0, 0, Rect(0, 0, w, h), Color(255, 255, 255, 255), DrawMode::Multiply},
        {2, 90, 40, Rect(64, 32, 64, 38), Color(255, 255, 255, 255), DrawMode::Normal},
    };
    // The same series is drawn inside and outside a snapshot. The target is created anew and
    // cleared first, so the two results differ only in how the pixels were fetched.
    auto draw = [&](MemoryImage& target) {
        target.Create(w + 20, h + 10);
        target.ClearPixels();
        target.Blt(kept.get(), 3, 3, Rect(0, 0, 40, 30), Color(255, 255, 255, 255), DrawMode::Normal);
        for (const auto& d : draws) {
            target.Blt(textureOnly[size_t(d.image)].get(), d.x, d.y, d.part, d.color, d.mode);
            // Inside a snapshot the whole array must stay away after each draw, even after the one
            // that draws the entire 150 x 70 picture.
            if (ImageRegistry::InSoftwareSnapshot()) {
                EXPECT_EQ(textureOnly[size_t(d.image)]->mBits, nullptr) << "picture " << d.image << " read back whole";
            }
        }
    };

    MemoryImage plain;
    draw(plain);
    EXPECT_NE(textureOnly[0]->mBits, nullptr) << "a draw outside a snapshot reads the whole picture";
    // The first drawing restored the whole arrays. They must go before the second, or the snapshot
    // would draw from them and its partial read-back would go untested.
    ImageRegistry::DropReadBackBits();
    for (const auto& image : textureOnly)
        ASSERT_EQ(image->mBits, nullptr);

    MemoryImage snapshot;
    {
        // The object's lifetime is the snapshot: it begins here and ends with the enclosing block,
        // so every draw that belongs to it has to happen inside these braces.
        const ImageRegistry::SoftwareSnapshot readBack;
        draw(snapshot);
    }
    EXPECT_FALSE(ImageRegistry::InSoftwareSnapshot());
    EXPECT_NE(kept->mBits, nullptr);
    const size_t count = size_t(plain.GetWidth()) * size_t(plain.GetHeight());
    // Both drawings take the texture pictures' colours from their textures, so the loss of a
    // 16-bit format is the same on both sides and the results can be compared exactly.
    EXPECT_TRUE(std::equal(plain.GetBits(), plain.GetBits() + count, snapshot.GetBits()));
}

// Pictures of places the player left long ago give their textures and pixels back to their
// files: drawn neither at the place just left nor at the one before it, a decoded picture lets
// every copy go, and its next draw decodes the file once and builds the same textures. One drawn
// since, one changed after loading and one made in memory keep theirs.
TEST_F(D3DRendererTest, PicturesOfPlacesLongLeftLeaveTheirTexturesInTheirFiles)
{
    Start3D();
    UseSmallTextureCells();
    const int w = 150, h = 70; // three cells across, two down
    static int decodes;
    decodes = 0;
    ImageLibrary library(mDisplay);
    library.SetArrayDecoder([](const std::string& path, int& width, int& height) -> uint32_t* {
        ++decodes;
        width = w, height = h;
        return GradientPicture(path, w, h, [](int x, int y) { return uint32_t(40 + x + y); });
    });
    // Collects the texels of all cells, the repeated edges included. Two builds of the same
    // picture can then be compared as whole textures, not just where the image shows.
    auto texels = [](MemoryImage* image) {
        std::vector<uint32_t> all;
        for (const TexturePiece& piece : image->mTextureData->mPieces)
            for (int y = 0; y < piece.mHeight; ++y)
                for (int x = 0; x < piece.mWidth; ++x)
                    all.push_back(Texel(piece.mTexture, x, y));
        return all;
    };
    const struct {
        const char* name;
        const char* file; // null: made in memory
        bool changed;     // a pixel changed after loading
        bool drawnSince;  // drawn at the place just left
        bool leaves;
    } cases[] = {
        {"opaque", "stone.png", false, false, true},
        {"translucent", "glass.png", false, false, true},
        {"drawn at the place just left", "glass.png", false, true, false},
        {"changed after loading", "stone.png", true, false, false},
        {"made in memory", nullptr, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MemoryImage> image;
        if (c.file) {
            image.reset(library.LoadImageFile(c.file, true));
            // Only the glass picture asks for its copy to be dropped after the upload. The stone
            // picture is opaque and gives up its copy without being asked.
            image->mDiscardBits = std::string(c.file) == "glass.png"; // as a scene's picture is
        } else {
            image = Image(w, h, Gradient);
        }
        ASSERT_NE(image, nullptr);
        if (c.changed) {
            image->GetBits()[0] = 0xFF000000u;
            image->NotifyBitsChanged();
        }
        ASSERT_TRUE(mRenderer->PrepareTexture(image.get()));
        const uint32_t format = image->mTextureData->mFormat;
        const std::vector<uint32_t> first = texels(image.get());
        // The picture was drawn at the first place, which this call leaves. The second call leaves
        // another place, so the first is still the one before it and the textures stay. At the
        // third call the first place is neither of the last two, and the picture may let go.
        ImageRegistry::PlaceChanged();
        // Preparing the texture counts as a draw. This one falls at the second place, which is
        // still one of the last two at the third change, so the picture keeps its texture.
        if (c.drawnSince) {
            ASSERT_TRUE(mRenderer->PrepareTexture(image.get()));
        }
        ImageRegistry::PlaceChanged();
        ASSERT_NE(image->mTextureData, nullptr) << "the place before the one just left keeps its textures";
        // Taken just before the last change, so it can be shown that letting go decodes nothing
        // and that the next draw decodes once.
        const int before = decodes;
        ImageRegistry::PlaceChanged();
        EXPECT_EQ(image->mTextureData == nullptr, c.leaves);
        if (!c.leaves) {
            // A picture that does not leave must still have its pixels in at least one place, in
            // memory or in its texture.
            EXPECT_TRUE(image->mBits || image->mTextureData);
            continue;
        }
        EXPECT_EQ(image->mBits, nullptr);
        EXPECT_EQ(decodes, before);
        ASSERT_TRUE(mRenderer->PrepareTexture(image.get()));
        EXPECT_EQ(decodes, before + 1);
        EXPECT_EQ(image->mTextureData->mFormat, format);
        EXPECT_EQ(texels(image.get()), first);
        EXPECT_EQ(image->mBits, nullptr) << "the copy went again once the texture held it";
        // Alpha is left out of the comparison, because the glass picture has 40 + 13 + 7 = 60 at
        // this pixel, while Gradient is opaque.
        EXPECT_EQ(image->ReadPixel(13, 7) & 0xFFFFFF, Gradient(13, 7) & 0xFFFFFF);
    }
}

TEST_F(D3DRendererTest, DrawModesBlendAsNormalAdditiveAndMultiply)
{
    Start3D();
    // The first rectangle is the background for the three 2 x 2 squares that follow, which lie
    // side by side and do not overlap. Pixel (6, 1) stays plain background.
    mRenderer->FillRect(Rect(0, 0, 8, 8), Color(0x40, 0x80, 0xC0), DrawMode::Normal);
    mRenderer->FillRect(Rect(0, 0, 2, 2), Color(0xFF, 0xFF, 0xFF, 0x80), DrawMode::Normal);
    mRenderer->FillRect(Rect(2, 0, 2, 2), Color(0x40, 0x40, 0x40, 0xFF), DrawMode::Additive);
    mRenderer->FillRect(Rect(4, 0, 2, 2), Color(0x80, 0x80, 0x80, 0xFF), DrawMode::Multiply);
    mRenderer->DrawLine(0, 4, 7, 4, Color(0xFF, 0, 0), DrawMode::Normal);
    mRenderer->EndScene();
    // White at alpha 0x80 moves each channel about halfway to 255: 64 + 191 * 128 / 255 is about
    // 160, or 0xA0.
    EXPECT_EQ(ScreenPixel(1, 1), 0xA0C0E0u);
    // Adding 0x40 gives 0x80 and 0xC0, and blue stops at 0xFF, because 0xC0 + 0x40 would be 0x100.
    EXPECT_EQ(ScreenPixel(3, 1), 0x80C0FFu);
    // Multiplying by 0x80 / 0xFF roughly halves each channel: 0x40, 0x80 and 0xC0 become 0x20,
    // 0x40 and 0x60.
    EXPECT_EQ(ScreenPixel(5, 1), 0x204060u);
    EXPECT_EQ(ScreenPixel(6, 1), 0x4080C0u);
    // Both end points of the line belong to it. The row below keeps the background, so the line is
    // one pixel thick.
    EXPECT_EQ(ScreenPixel(0, 4), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(7, 4), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(7, 5), 0x4080C0u);
}

TEST_F(D3DRendererTest, BlitsPlaceTexelsOnPixels)
{
    Start3D();
    // With cells of 16, the 40 x 20 image spans three columns and two rows, so the blits have to
    // join cells without a gap or a shifted texel.
    gMaxTextureWidth = gMaxTextureHeight = 16; // several cells
    gMinTextureWidth = gMinTextureHeight = 1;
    auto image = Image(40, 20, Gradient);
    image->mTextureHints = 8; // 32-bit texels, so pixels compare exactly
    mRenderer->Blt(image.get(), 3.0f, 2.0f, Rect(0, 0, 40, 20), Color::White, DrawMode::Normal, false);
    // The second draw halves the picture and lands below the first, which ends at row 21, so the
    // two can be checked independently.
    mRenderer->StretchBlt(image.get(), Rect(0, 30, 20, 10), Rect(0, 0, 40, 20), nullptr, Color::White,
                          DrawMode::Normal, true, false);
    mRenderer->EndScene();
    for (int y = 0; y < 20; y += 3)
        for (int x = 0; x < 40; x += 7) {
            ASSERT_EQ(ScreenPixel(3 + x, 2 + y), Gradient(x, y) & 0xFFFFFF) << x << "," << y;
        }
    // Pixel centres sample the source halfway into each pair of texels.
    EXPECT_EQ(ScreenPixel(5, 35), Gradient(11, 11) & 0xFFFFFF);
}

TEST_F(D3DRendererTest, TrianglesAcrossCellsAreClippedPerCell)
{
    Start3D();
    gMaxTextureWidth = gMaxTextureHeight = 16;
    gMinTextureWidth = gMinTextureHeight = 1;
    auto image = Image(32, 16, Gradient);
    image->mTextureHints = 8;
    const uint32_t white = 0xFFFFFFFFu;
    // Pixel centres lie on whole coordinates in this version of Direct3D, so a square from -0.5 to
    // 31.5 covers pixels 0 to 31 exactly. U and V run from 0 to 1 over the whole image, not over
    // one cell.
    const TexturedVertex tris[2][3] = {{{-0.5f, -0.5f, 0, 0, white}, {31.5f, -0.5f, 1, 0, white}, {-0.5f, 15.5f, 0, 1, white}},
                                       {{31.5f, -0.5f, 1, 0, white}, {31.5f, 15.5f, 1, 1, white}, {-0.5f, 15.5f, 0, 1, white}}};
    // The counter runs on from earlier draws, so only the difference belongs to this call. Both
    // triangles cross the border between the two cells, and each piece needs its own texture and
    // its own draw.
    const int before = Direct3DCallCount("DrawPrimitive");
    mRenderer->DrawTexturedTriangles(tris, 2, Color::White, DrawMode::Normal, image.get(), 0, 0, false);
    EXPECT_EQ(Direct3DCallCount("DrawPrimitive") - before, 4); // two cells, two triangles
    mRenderer->EndScene();
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 32; x += 3) {
            ASSERT_EQ(ScreenPixel(x, y), Gradient(x, y) & 0xFFFFFF) << x << "," << y;
        }
}

// GetPieceTexture takes a position and the size still wanted, and returns the cell's texture. It
// cuts the size down to what that cell can supply and gives the matching texture coordinates.
TEST_F(D3DRendererTest, PieceTexturesFindTheCellInIntegerAndFractionalCoordinates)
{
    Start3D();
    gMaxTextureWidth = gMaxTextureHeight = 16;
    gMinTextureWidth = gMinTextureHeight = 1;
    auto image = Image(40, 20, Gradient); // cells 16 x 16; the last column 8 wide, the last row 4 high
    image->mTextureHints = 8;
    ASSERT_TRUE(mRenderer->PrepareTexture(image.get()));
    ImageTextureData& t = *image->mTextureData;
    ASSERT_EQ(t.mPiecesAcross, 3);
    ASSERT_EQ(t.mPiecesDown, 2);
    // The fourth row starts in column 2 and row 1, which is cell 1 * 3 + 2 = 5. That cell covers
    // 32 to 40 and 16 to 20, so 40 - 35.5 = 4.5 and 20 - 17.5 = 2.5 remain. Its coordinates are
    // divided by its own size of 8 x 4, not by 16.
    const struct {
        float x, y, w, h;
        int cell;
        float partW, partH, uLeft, vTop, uRight, vBottom;
    } cases[] = {
        {0, 0, 40, 20, 0, 16, 16, 0, 0, 1, 1},
        {4.5f, 2.25f, 40, 20, 0, 11.5f, 13.75f, 4.5f / 16, 2.25f / 16, 1, 1},
        {16, 0, 3.5f, 2, 1, 3.5f, 2, 0, 0, 3.5f / 16, 2.0f / 16},
        {35.5f, 17.5f, 10, 10, 5, 4.5f, 2.5f, 3.5f / 8, 1.5f / 4, 1, 1},
        {48, 0, 1, 1, -1, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Width and height go in as the wanted size and come back as the size found. The -1 values
        // are none of the expected results, so an output that was never written shows up.
        float w = c.w, h = c.h, u0 = -1, v0 = -1, u1 = -1, v1 = -1;
        IDirectDrawSurface7* texture = t.GetPieceTexture(c.x, c.y, w, h, u0, v0, u1, v1);
        // Column 48 / 16 = 3 is past the last one. The answer is a null texture and a size of 0,
        // and the coordinates are not checked.
        if (c.cell < 0) {
            EXPECT_EQ(texture, nullptr);
            EXPECT_EQ(w, 0.0f);
            EXPECT_EQ(h, 0.0f);
            continue;
        }
        EXPECT_EQ(texture, t.mPieces[size_t(c.cell)].mTexture);
        EXPECT_FLOAT_EQ(w, c.partW);
        EXPECT_FLOAT_EQ(h, c.partH);
        EXPECT_FLOAT_EQ(u0, c.uLeft);
        EXPECT_FLOAT_EQ(v0, c.vTop);
        EXPECT_FLOAT_EQ(u1, c.uRight);
        EXPECT_FLOAT_EQ(v1, c.vBottom);
        // At whole coordinates the integer form gives the same part.
        if (c.x == float(int(c.x)) && c.y == float(int(c.y)) && c.w == float(int(c.w)) && c.h == float(int(c.h))) {
            // The int variables select the integer overload. Of the rows above, only the first has
            // whole values throughout, so this branch runs for that one.
            int iw = int(c.w), ih = int(c.h);
            float iu0, iv0, iu1, iv1;
            EXPECT_EQ(t.GetPieceTexture(int(c.x), int(c.y), iw, ih, iu0, iv0, iu1, iv1), texture);
            EXPECT_EQ(float(iw), w);
            EXPECT_EQ(float(ih), h);
            EXPECT_EQ(iu1, u1);
            EXPECT_EQ(iv1, v1);
        }
    }
}

TEST_F(D3DRendererTest, FlatTriangleListsDrawAsTheTriangleArrayDoes)
{
    // A strip of 250 thin triangles over the 64 x 48 screen, each a separate list entry, drawn
    // by the array form, the one-at-a-time form and the batching form: the same pixels, and the
    // draw calls each form promises.
    Start3D();
    gMaxTextureWidth = gMaxTextureHeight = 64;
    gMinTextureWidth = gMinTextureHeight = 1;
    auto image = Image(64, 48, Gradient);
    image->mTextureHints = 8;
    const int kTriangles = 250;
    std::vector<TexturedVertex> flat;
    // Two triangles share each column, so i / 2 runs from 0 to 124 and a column is 64 / 125 =
    // 0.512 pixels wide. The last column ends at -0.5 + 64 = 63.5, the right edge of the screen.
    for (int i = 0; i < kTriangles; ++i) {
        const float x0 = -0.5f + 64.0f * float(i / 2) / float(kTriangles / 2);
        const float x1 = -0.5f + 64.0f * float(i / 2 + 1) / float(kTriangles / 2);
        const float u0 = (x0 + 0.5f) / 64.0f, u1 = (x1 + 0.5f) / 64.0f;
        const uint32_t white = 0xFFFFFFFFu;
        if (i % 2 == 0) {
            flat.push_back({x0, -0.5f, u0, 0, white});
            flat.push_back({x1, -0.5f, u1, 0, white});
            flat.push_back({x0, 47.5f, u0, 1, white});
        } else {
            flat.push_back({x1, -0.5f, u1, 0, white});
            flat.push_back({x1, 47.5f, u1, 1, white});
            flat.push_back({x0, 47.5f, u0, 1, white});
        }
    }
    // Three vertices in a row have the same layout as one TexturedVertex[3], so this copy can be
    // handed to the array form by a cast.
    std::vector<TexturedVertex> array3(flat);
    enum Form { Array, OneAtATime, Batches };
    // The image fits a single cell, so nothing is added for cell borders. 250 triangles take three
    // calls in the batched forms, the last one shorter than the others, and one call each when
    // drawn singly.
    const struct {
        Form form;
        const char* name;
        int draws;
    } cases[] = {{Array, "array", 3}, {OneAtATime, "one at a time", kTriangles}, {Batches, "batches", 3}};
    std::vector<uint32_t> reference;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Black covers what the previous form drew, so missing triangles cannot hide behind older
        // pixels. The fill comes before the counter is read, because it issues draw calls too.
        mRenderer->FillRect(Rect(0, 0, 64, 48), Color(0, 0, 0), DrawMode::Normal);
        const int before = Direct3DCallCount("DrawPrimitive");
        switch (c.form) {
        case Array:
            mRenderer->DrawTexturedTriangles(reinterpret_cast<const TexturedVertex(*)[3]>(array3.data()), kTriangles,
                                             Color::White, DrawMode::Normal, image.get(), 0, 0, false);
            break;
        case OneAtATime:
            mRenderer->DrawTexturedTriangles(flat.data(), kTriangles, Color::White, DrawMode::Normal, image.get(), 0,
                                             0, false);
            break;
        case Batches:
            mRenderer->DrawTexturedTriangles(flat, Color::White, DrawMode::Normal, image.get(), 0, 0, false);
            break;
        }
        EXPECT_EQ(Direct3DCallCount("DrawPrimitive") - before, c.draws);
        mRenderer->EndScene();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                pixels.push_back(ScreenPixel(x, y));
        // The first form supplies the reference and is itself checked against the gradient. The
        // other forms then have to match it pixel for pixel.
        if (reference.empty()) {
            reference = pixels;
            // The whole screen is covered: no triangle of the last, short batch is lost.
            for (int y = 0; y < 48; y += 7)
                for (int x = 0; x < 64; x += 5)
                    ASSERT_EQ(ScreenPixel(x, y), Gradient(x, y) & 0xFFFFFF) << x << "," << y;
        } else {
            EXPECT_EQ(pixels, reference);
        }
    }
}

TEST_F(D3DRendererTest, FailedDrawDropsTheNextFrameAndIsRecorded)
{
    Start3D();
    // Fails the next DrawPrimitive only. The renderer notes the call, the kind of shape and the
    // error in gD3DErrorText, and stores the same text in the settings.
    Direct3DFailCall("DrawPrimitive", D3DERR_TOOMANYPRIMITIVES);
    mRenderer->FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), DrawMode::Normal);
    EXPECT_EQ(gD3DErrorText, "DrawPrimitive (Rect): D3DERR_TOOMANYPRIMITIVES");
    EXPECT_EQ(SettingsStore::Instance().Get("Test3D\\RuntimeError"), "DrawPrimitive (Rect): D3DERR_TOOMANYPRIMITIVES");
    // Redraw refuses the frame in which a draw failed and clears the error, so one failure costs
    // one frame and the next goes through. The cast on the null pointer picks the overload that
    // takes a rectangle.
    EXPECT_FALSE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
    EXPECT_TRUE(gD3DErrorText.empty());
    mRenderer->FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), DrawMode::Normal);
    EXPECT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
}

TEST_F(D3DRendererTest, SixteenBitScreensAndMinimisedWindows)
{
    // The desktop format has to be set before Start3D, because the display takes its surfaces'
    // format from it at the start.
    DirectDrawGetConfig().desktopFormat = DDDesktopFormat::R5G6B5;
    Start3D();
    mRenderer->FillRect(Rect(0, 0, 4, 4), Color(0xFF, 0x80, 0x00), DrawMode::Normal);
    // While the app is minimised, drawing does nothing, so the blue square never appears. The flag
    // is cleared before EndScene so that the first rectangle can be read normally.
    mApp->mPhysMinimized = true;
    mRenderer->FillRect(Rect(0, 0, 2, 2), Color(0, 0, 0xFF), DrawMode::Normal);
    mApp->mPhysMinimized = false;
    mRenderer->EndScene();
    // Green 0x80 keeps six bits, 100000. Widened to eight by repeating its top bits it becomes
    // 10000010, or 0x82. Full red and zero blue come back unchanged.
    EXPECT_EQ(ScreenPixel(0, 0), 0xFF8200u);
    EXPECT_EQ(ScreenPixel(4, 4), 0u);
}

TEST_F(D3DRendererTest, PolygonsAreClippedAndPushedTransformsApply)
{
    Start3D();
    const Point square[4] = {Point(-10, -10), Point(20, -10), Point(20, 20), Point(-10, 20)};
    // The clip covers pixels 2 to 4 in both directions and lies well inside the polygon, so the
    // visible edges are all the clip's.
    const Rect clip(2, 2, 3, 3);
    mRenderer->FillPolygon(square, 2, &clip, Color(255, 0, 0), DrawMode::Normal, 0, 0); // too few points
    mRenderer->FillPolygon(square, 4, &clip, Color(255, 255, 255), DrawMode::Normal, 0, 0);
    Matrix3x3 shift;
    shift.Translate(10.0f, 0.0f);
    // The shift applies to everything drawn until PopTransform. The rectangle given at x = 0
    // appears at x = 10, and its untransformed place stays empty.
    mRenderer->PushTransform(shift, false);
    mRenderer->FillRect(Rect(0, 10, 2, 2), Color(0, 255, 0), DrawMode::Normal);
    mRenderer->PopTransform();
    mRenderer->EndScene();
    EXPECT_EQ(ScreenPixel(1, 1), 0u);
    EXPECT_EQ(ScreenPixel(2, 2), 0xFFFFFFu);
    EXPECT_EQ(ScreenPixel(4, 4), 0xFFFFFFu);
    EXPECT_EQ(ScreenPixel(5, 5), 0u);
    EXPECT_EQ(ScreenPixel(0, 10), 0u);
    EXPECT_EQ(ScreenPixel(10, 10), 0x00FF00u);
    EXPECT_EQ(ScreenPixel(11, 11), 0x00FF00u);
}

TEST_F(D3DRendererTest, PolygonsClipToTheRectangleWithColoursAlongTheCut)
{
    TLVertexList tri, out;
    tri.Push({0, 0, 0, 1, 0xFF000000u, 0, 0, 0});
    tri.Push({10, 0, 0, 1, 0xFFFF0000u, 0, 1, 0});
    tri.Push({0, 10, 0, 1, 0xFF000000u, 0, 0, 1});
    // Cuts along x at 5 and keeps the smaller side. The triangle loses its right corner and
    // becomes (0, 0), (5, 0), (5, 5), (0, 10), hence four vertices.
    ClipPolygon(0, 5.0f, false, tri, out);
    ASSERT_EQ(out.Count(), 4);
    bool cut = false;
    for (int i = 0; i < out.Count(); ++i)
        if (out[i].sx == 5.0f && out[i].sy == 0.0f) {
            cut = true;
            // The new vertex lies halfway along the edge from black to red: 255 / 2 is 127.5, cut
            // to 0x7F. The texture coordinate is interpolated by the same half.
            EXPECT_EQ(out[i].color, 0xFF7F0000u);
            EXPECT_FLOAT_EQ(out[i].tu, 0.5f);
        }
    EXPECT_TRUE(cut);
    // With true the larger side is kept. No vertex reaches x = 20, so the output must be emptied,
    // not left with the four vertices of the previous cut.
    ClipPolygon(0, 20.0f, true, tri, out);
    EXPECT_EQ(out.Count(), 0);
    TLVertexList big;
    for (int i = 0; i < 250; ++i)
        big.Push({float(i), 0, 0, 1, 0, 0, 0, 0});
    TLVertexList copy = big;
    EXPECT_EQ(copy.Count(), 250);
    EXPECT_EQ(copy[249].sx, 249.0f);
}

// ---- Capability test -------------------------------------------------------------------------

class D3DTesterTest : public D3DRendererTest {
protected:
    // Makes a new tester for every run, so no verdict carries over. The app and the memory
    // thresholds have to be set before Run. The tester stays in mTester, where the test reads the
    // verdict.
    void RunTester()
    {
        mTester = std::make_unique<D3DTester>();
        mTester->mApp = mApp.get();
        mTester->SetVideoMemoryThresholds(6, 14);
        mTester->Run(kWindow, nullptr);
    }
    std::unique_ptr<D3DTester> mTester;
};

TEST_F(D3DTesterTest, AcceptsTheSoftwareDevice)
{
    RunTester();
    EXPECT_EQ(mTester->mFailureReason, "");
    EXPECT_EQ(mTester->mWarning, "");
    EXPECT_FALSE(mTester->mReportFailure);
    EXPECT_GE(mTester->mDriverYear, 2002);
    // The tester object still exists at this point, so Run itself must have released all the
    // Direct3D objects it made.
    EXPECT_EQ(Direct3DLiveObjectCount(), 0);
}

TEST_F(D3DTesterTest, RatesMisbehavingDevices)
{
    // A failure rules the device out, while a warning lets it pass with reservations. Having only
    // 4-4-4-4 textures is a warning, and having neither that format nor 8-8-8-8 is a failure that
    // keeps the warning as well. Of these rows, only too little memory is marked to be reported.
    const struct {
        const char* name;
        void (*configure)();
        const char* failure;
        const char* warning;
        bool reportFailure;
    } cases[] = {
        {"ignores blending", [] { Direct3DGetConfig().faultIgnoreBlend = true; }, "Alpha blend Not Supported", "",
         false},
        {"clips off by one", [] { Direct3DGetConfig().faultClipShift = 1; }, "", "Clip problem detected.", false},
        {"only 4-4-4-4 textures", [] { Direct3DGetConfig().textureFormats = kD3DFormatA4R4G4B4; }, "",
         "A8R8G8B8 texture format not supported.", false},
        {"no usable textures", [] { Direct3DGetConfig().textureFormats = kD3DFormatR5G6B5; },
         "A4R4G4B4 and A8R8G8B8 texture formats not supported.", "A8R8G8B8 texture format not supported.", false},
        {"little memory",
         [] {
             DirectDrawGetConfig().totalVideoMemory = 4u << 20;
             DirectDrawGetConfig().desktopWidth = 1024;
             DirectDrawGetConfig().desktopHeight = 768;
         },
         "", "Low video memory.", false},
        {"too little memory", [] { DirectDrawGetConfig().desktopWidth = 16, DirectDrawGetConfig().totalVideoMemory = 0; },
         "Not enough video memory.", "", true},
        {"no device", [] { Direct3DFailCall("CreateDevice", DDERR_NO3D); }, "DXError - CreateDevice: DDERR_NO3D", "",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset removes the previous row's fault and also the desktop size from SetUp, so a
        // row that depends on the desktop size sets its own.
        DirectDrawResetConfig();
        Direct3DResetConfig();
        c.configure();
        RunTester();
        EXPECT_EQ(mTester->mFailureReason, c.failure);
        EXPECT_EQ(mTester->mWarning, c.warning);
        EXPECT_EQ(mTester->mReportFailure, c.reportFailure);
    }
}

TEST_F(D3DTesterTest, ADemoReplaysTheRecordedVerdictInsteadOfTesting)
{
    // Recorded on a machine whose device ignores blending.
    Direct3DGetConfig().faultIgnoreBlend = true;
    // While a demo is recorded, the tester writes its verdict into the app's demo buffer, which is
    // then copied for the replay.
    mApp->mRecordingDemo = true;
    RunTester();
    ASSERT_EQ(mTester->mFailureReason, "Alpha blend Not Supported");
    Buffer recorded = mApp->mDemoBuffer;
    mApp->mRecordingDemo = false;

    // Replayed on a machine whose device is fine: the verdict is the recorded one, and the
    // device is not even asked.
    Direct3DResetConfig();
    OrvoAppBase player;
    player.mPlayingDemo = true;
    player.mDemoBuffer = recorded;
    // The copied buffer brings its read position along, so it is set back to the start before the
    // replay reads it.
    player.mDemoBuffer.mReadBitPos = 0;
    // The count is taken just before the replay. If it is unchanged afterwards, no device was
    // created. With the reset settings a real test would find no fault, so the failure text can
    // come only from the buffer.
    const int devicesBefore = Direct3DCallCount("CreateDevice");
    mTester = std::make_unique<D3DTester>();
    mTester->mApp = &player;
    mTester->Run(kWindow, nullptr);
    EXPECT_EQ(mTester->mFailureReason, "Alpha blend Not Supported");
    EXPECT_EQ(mTester->mWarning, "");
    EXPECT_FALSE(mTester->mReportFailure);
    EXPECT_EQ(Direct3DCallCount("CreateDevice"), devicesBefore);
    // The tester must read exactly what was recorded. Leftover data would shift everything that is
    // read from the demo afterwards.
    EXPECT_TRUE(player.DemoStreamAtEnd());
}

TEST_F(D3DTesterTest, CardListsDecideOverTheDriverDate)
{
    OrvoTest::TempDir dir;
    const std::filesystem::path old = std::filesystem::current_path();
    // The card lists are looked up in the current directory, so the test works in an empty
    // temporary one and is not affected by files lying around.
    std::filesystem::current_path(dir.Path());
    D3DTester tester;
    // Without lists, a driver from 2001 is accepted for NVIDIA and ATI cards but not for an
    // unknown name. With 2004 the unknown card passes as well.
    tester.mDriverYear = 2001;
    EXPECT_TRUE(tester.IsCardAccepted("GeForce by NVIDIA"));
    EXPECT_TRUE(tester.IsCardAccepted("ATI Rage"));
    EXPECT_FALSE(tester.IsCardAccepted("Orvo Software Display"));
    tester.mDriverYear = 2004;
    EXPECT_TRUE(tester.IsCardAccepted("Orvo Software Display"));

    // Once this list exists, only cards that contain one of its entries pass, whatever the
    // driver's year. Case does not matter, and blank lines are skipped; an empty entry would
    // otherwise match every name.
    dir.Write("vhw.dat", "\n   \nsoftware\n");
    EXPECT_TRUE(tester.IsCardAccepted("Orvo SOFTWARE Display"));
    EXPECT_FALSE(tester.IsCardAccepted("GeForce by NVIDIA"));
    // The second list refuses cards and wins over the first, which still matches this name. Blanks
    // around an entry are trimmed. The files are read again on each call, so the new list works on
    // the same tester.
    dir.Write("vhwb.dat", "  orvo  \n");
    EXPECT_FALSE(tester.IsCardAccepted("Orvo Software Display"));
    // Goes back before the temporary directory is removed at the end of the test. Otherwise the
    // process would stay in a directory that is being deleted.
    std::filesystem::current_path(old);
}

TEST_F(D3DTesterTest, ColourDistanceAndRegions)
{
    // The distance is the sum of the squared channel differences, without alpha: 5 * 5 + 5 * 5 + 6
    // * 6 = 86.
    EXPECT_EQ(ColorDistance(0xFF7A0585u, 0x007F007Fu), 86);
    D3DTestImage image;
    image.Create(4, 4);
    image.MakeStripes();
    EXPECT_EQ(image.CountStripeErrors(4, 4, 0, 0), 0);
    // Moved one column over, each of the 3 x 4 = 12 pixels is compared with the wrong stripe. The
    // width is 3 so that the region stays inside the image.
    EXPECT_EQ(image.CountStripeErrors(3, 4, 1, 0), 12);
    bool uniform = false;
    image.FillRect(0, 0, 4, 4, 0xFF7F007Fu);
    // One pixel is off by the distance of 86 computed above. That is close enough not to count as
    // an error, but the area is no longer uniform.
    image.mBits[5] = 0xFF7A0585u;
    EXPECT_EQ(image.CheckUniform(0x7F007Fu, 4, 4, uniform), 0);
    EXPECT_FALSE(uniform);
    D3DTestImage copy = image;
    EXPECT_TRUE(copy == image);
}


// ---- The display's own capability test ---------------------------------------------------------

class CountingApp : public OrvoAppBase {
public:
    // Counts the calls instead of acting on them, so the test can tell whether and how often the
    // display reported a finished test.
    void On3DTestDone() override { ++mTestDoneCalls; }
    int mTestDoneCalls = 0;
};

TEST_F(D3DRendererTest, TheDisplayRunsTheCapabilityTestOnceWhenAsked)
{
    // Passing the test does not switch 3D on by itself, as the second row shows, while forcing
    // keeps it on even after a failure. On3DTestDone is called just in the row with too little
    // memory, the same failure that RatesMisbehavingDevices expects to be marked for reporting.
    const struct {
        const char* name;
        bool test3D, force3D;
        void (*configure)();
        bool tested;
        const char* failure;
        const char* warning;
        bool is3D;
        int testDoneCalls;
    } cases[] = {
        {"not asked", false, false, [] {}, false, "", "", false, 0},
        {"asked, our device", true, false, [] {}, true, "", "", false, 0},
        {"asked, little memory", true, false,
         [] {
             DirectDrawGetConfig().totalVideoMemory = 4u << 20;
             DirectDrawGetConfig().desktopWidth = 1024;
             DirectDrawGetConfig().desktopHeight = 768;
         },
         true, "", "Low video memory.", false, 0},
        {"forced, blending broken", false, true, [] { Direct3DGetConfig().faultIgnoreBlend = true; }, true,
         "Alpha blend Not Supported", "", true, 0},
        {"asked, too little memory", true, false,
         [] { DirectDrawGetConfig().desktopWidth = 16, DirectDrawGetConfig().totalVideoMemory = 0; }, true,
         "Not enough video memory.", "", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DirectDrawResetConfig();
        Direct3DResetConfig();
        c.configure();
        auto app = std::make_unique<CountingApp>();
        app->mWidth = 64;
        app->mHeight = 48;
        // These flags are read during Init, and either of them is enough to make the display run
        // the test.
        app->mTest3D = c.test3D;
        app->mForce3D = c.force3D;
        auto* display = new DDInterface(app.get());
        app->mDDInterface = display;
        ASSERT_EQ(display->Init(kWindow, true), DDInterface::RESULT_OK) << display->GetErrorText();
        ASSERT_EQ(display->mTester != nullptr, c.tested);
        EXPECT_EQ(display->mIs3D, c.is3D);
        EXPECT_EQ(app->mTestDoneCalls, c.testDoneCalls);
        // Without a test there is no verdict, and the display then claims neither support nor a
        // recommendation.
        if (!c.tested) {
            EXPECT_FALSE(display->Is3DSupported());
            EXPECT_FALSE(display->Is3DRecommended());
            continue;
        }
        EXPECT_EQ(display->mTester->mFailureReason, c.failure);
        EXPECT_EQ(display->mTester->mWarning, c.warning);
        // Supported means that there is no failure text. Recommended also requires that there is
        // no warning, so the row with little memory is supported but not recommended.
        EXPECT_EQ(display->Is3DSupported(), std::string(c.failure).empty());
        EXPECT_EQ(display->Is3DRecommended(), std::string(c.failure).empty() && std::string(c.warning).empty());
        // A second start keeps the first answers and does not test again.
        D3DTester* first = display->mTester;
        // The faults are removed before the second start. In the rows that had one, a new test
        // would give a different verdict, so an unchanged text shows that the old answer was kept.
        DirectDrawResetConfig();
        Direct3DResetConfig();
        ASSERT_EQ(display->Init(kWindow, true), DDInterface::RESULT_OK) << display->GetErrorText();
        EXPECT_EQ(display->mTester, first);
        EXPECT_EQ(display->mTester->mFailureReason, c.failure);
        // The second Init must not report again, so the number of calls stays what it was after
        // the first.
        EXPECT_EQ(app->mTestDoneCalls, c.testDoneCalls);
    }
}

} // namespace

}  // namespace D3DRendererTest
