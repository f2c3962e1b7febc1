/*
 * Measures and draws text with a platform font, and can bake that font into an image font.
 * DrawString blends glyph coverage straight into the surface of a display image, while for other
 * memory images it builds a picture with alpha and draws that through the graphics context.
 * Character advances and recent coverage buffers are cached, each under its own mutex. Measuring
 * and drawing depend on the font handle created by Init: without it, widths are zero and nothing
 * is drawn.
 */
#include "graphics/SysFont.h"

#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/FontData.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/ImageRegistry.h"
#include "graphics/MemoryImage.h"
#include "platform/DXResult.h"
#include "platform/SystemFont.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace Orvo {

namespace {

// The screen's logical resolution: the program has no other notion of dots per inch.
constexpr int kResolution = 96;

// Rounds to nearest, halves away from zero, with a 64-bit product against overflow. For 11 points
// at 96 dots, 1056 / 72 is 14.67 and gives 15 pixels.
int MulDivRound(int value, int mul, int div)
{
    long long product = static_cast<long long>(value) * mul;
    long long half = div / 2;
    return static_cast<int>(product >= 0 ? (product + half) / div : (product - half) / div);
}

struct TextPass {
    int dx;
    int dy;
    bool shadow;
};

// Shadow first (black, +1/+1), then the text; simulated bold repeats each one pixel right.
std::vector<TextPass> Passes(bool shadow, bool bold)
{
    std::vector<TextPass> passes;
    if (shadow) {
        passes.push_back({1, 1, true});
        if (bold)
            passes.push_back({2, 1, true});
    }
    // Order matters because each pass blends over the previous ones. With shadow and bold the
    // offsets run (1,1), (2,1), (0,0), (1,0).
    passes.push_back({0, 0, false});
    if (bold)
        passes.push_back({1, 0, false});
    return passes;
}

// Adding 127 rounds the division; coverage 0 returns dst and 255 returns src exactly. For example
// 200 over 100 at coverage 128 gives 38427 / 255 = 150.
int BlendChannel(int src, int dst, int coverage)
{
    return (src * coverage + dst * (255 - coverage) + 127) / 255;
}

// One colour channel of a surface pixel, described by its mask.
struct ChannelMask {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // Expects the mask's bits to be contiguous. 0xF800 gives shift 11 and max 31, so Put stores
    // 128 as 16 and Get reads that back as 131. A zero mask must return early, as the loop would
    // find no set bit; max then stays 0, and Get yields 0 while Put changes nothing.
    explicit ChannelMask(uint32_t m) : mask(m)
    {
        if (!mask)
            return;
        while (!((mask >> shift) & 1))
            shift++;
        max = mask >> shift;
    }
    // An 8-bit channel scales by 255/255 both ways: the division is left out.
    int Get(uint32_t pixel) const
    {
        if (max == 255)
            return int((pixel & mask) >> shift);
        return max ? int(((pixel & mask) >> shift) * 255 / max) : 0;
    }
    // value is 0..255.
    uint32_t Put(uint32_t pixel, int value) const
    {
        if (!max)
            return pixel;
        uint32_t v = max == 255 ? uint32_t(value) : (uint32_t(value) * max + 127) / 255;
        return (pixel & ~mask) | ((v << shift) & mask);
    }
};

} // namespace

SysFont::SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline)
    : mApp(gOrvoAppBase)
{
    ForgetAdvances();
    Init(face, pointSize, kResolution, bold, italic, underline);
}

SysFont::SysFont(OrvoAppBase* app, const std::string& face, int pointSize, int charset, bool bold, bool italic,
                 bool underline)
    : mApp(app)
{
    (void)charset;
    ForgetAdvances();
    Init(face, pointSize, kResolution, bold, italic, underline);
}

// The copy gets its own cloned handle and starts with unmeasured advances and no kept renderings,
// so the two fonts share no cache or lock.
SysFont::SysFont(const SysFont& other) : Font(), mApp(other.mApp)
{
    ForgetAdvances();
    if (other.mFontHandle)
        mFontHandle.reset(other.mFontHandle->Clone());
    mHeight = other.mHeight;
    mAscent = other.mAscent;
}

SysFont::~SysFont() = default;

void SysFont::Init(const std::string& face, int pointSize, int resolution, bool bold, bool italic, bool underline)
{
    // A negative height asks for the character height, not the cell height.
    int pixels = std::abs(MulDivRound(pointSize, resolution, 72));
    mFontHandle.reset(SystemFont::Create(face, pixels, bold, italic, underline));
    if (mFontHandle) {
        mAscent = mFontHandle->GetAscent();
        mHeight = mFontHandle->GetHeight();
    }
}

// Marks every advance as unmeasured with -1, since 0 is a possible width.
void SysFont::ForgetAdvances()
{
    std::fill(std::begin(mAdvances), std::end(mAdvances), -1);
}

// Adds up one cached advance per byte, so pairs of characters are not adjusted to each other. The
// cast to unsigned char keeps bytes above 127 from indexing below the array.
int SysFont::StringWidth(const std::string& text)
{
    if (!mFontHandle)
        return 0;
    std::lock_guard<std::mutex> lock(mAdvancesLock);
    int width = 0;
    for (char c : text) {
        int& advance = mAdvances[static_cast<unsigned char>(c)];
        if (advance < 0)
            advance = mFontHandle->MeasureText(std::string(1, c));
        width += advance;
    }
    return width;
}

Font* SysFont::Duplicate()
{
    return new SysFont(*this);
}

// The caller must hold mRenderedLock for as long as it uses the result, because a later call may
// erase or move the entry. The list holds at most 16 texts and drops the one added first; a hit
// does not renew an entry's place.
const SysFont::RenderedText& SysFont::TextCoverage(const std::string& text, int pad, int width, int height)
{
    constexpr size_t kKept = 16;
    const size_t size = size_t(width) * size_t(height);
    for (const RenderedText& kept : mRendered)
        if (kept.text == text && kept.coverage.size() == size)
            return kept;
    if (mRendered.size() >= kKept)
        mRendered.erase(mRendered.begin());
    mRendered.push_back(RenderedText{text, std::vector<uint8_t>(size)});
    RenderedText& kept = mRendered.back();
    mFontHandle->RenderText(text, pad, pad + mAscent, kept.coverage.data(), width, height, width);
    // The covered box: the padding around the text is mostly empty and need not be walked.
    kept.left = width;
    kept.top = height;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = kept.coverage.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            if (!row[x])
                continue;
            // Left and top are inclusive, right and bottom one past the end: covered columns 5 to
            // 9 give left 5 and right 10.
            kept.left = std::min(kept.left, x);
            kept.right = std::max(kept.right, x + 1);
            kept.top = std::min(kept.top, y);
            kept.bottom = y + 1;
        }
    }
    return kept;
}

size_t SysFont::KeptTextBytes()
{
    std::lock_guard<std::mutex> lock(mRenderedLock);
    size_t bytes = 0;
    for (const RenderedText& kept : mRendered)
        bytes += kept.text.capacity() + kept.coverage.capacity();
    return bytes;
}

// y is the baseline, not the top of the text. Display images are written directly, limited to clip
// and the surface; other memory images receive a finished picture through g, and this method does
// not apply clip itself there.
void SysFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect& clip)
{
    if (!mFontHandle || text.empty())
        return;
    Image* dest = g->mDestImage;

    if (DDImage* image = dynamic_cast<DDImage*>(dest)) {
        // Straight onto the surface, blended by coverage; the colour's alpha is not used.
        IDirectDrawSurface* surface = image->GetSurface();
        if (!surface)
            return;
        bool wasLocked = image->mLockCount > 0;
        // DirectDraw gives no device context for a locked surface, so an existing lock is lifted
        // here and taken again at the end. That refills mLockedDesc, and the pixel address in it
        // may differ from before.
        if (wasLocked)
            surface->Unlock(nullptr);
        DDInterface* display = image->mDisplay;
        if (display && image == display->mScreenImage && ImageRegistry::Is3DAccelerated() && display->mD3DInterface)
            display->mD3DInterface->EndScene();

        DDSurfaceDC* dc = nullptr;
        if (surface->GetDC(&dc) == DD_OK && dc) {
            int bytes = int(dc->format.dwRGBBitCount / 8);
            ChannelMask red(dc->format.dwRBitMask);
            ChannelMask green(dc->format.dwGBitMask);
            ChannelMask blue(dc->format.dwBBitMask);
            int clipLeft = std::max(clip.mX, 0);
            int clipTop = std::max(clip.mY, 0);
            // The sum is formed in 64 bits, so a clip rectangle reaching past the int range is cut
            // to the surface instead of wrapping negative.
            int clipRight = std::min<long long>(static_cast<long long>(clip.mX) + clip.mWidth, dc->width);
            int clipBottom = std::min<long long>(static_cast<long long>(clip.mY) + clip.mHeight, dc->height);

            int width = StringWidth(text);
            // The padding gives room to glyph parts that reach outside their advance or line
            // height. Text 50 wide in a font 16 high gets pad 18 and a buffer of 86 by 52.
            int pad = mHeight + 2;
            int bufferWidth = width + 2 * pad;
            int bufferHeight = mHeight + 2 * pad;
            // Held until the blending is done, since the coverage read below lives inside the
            // shared list.
            std::lock_guard<std::mutex> rendered(mRenderedLock);
            const RenderedText& kept = TextCoverage(text, pad, bufferWidth, bufferHeight);
            const std::vector<uint8_t>& coverage = kept.coverage;
            // The translation is added before truncating to whole pixels. Without one, baseline
            // 100 and ascent 12 put the top row at 89.
            int penX = int(float(x) + g->mTransX);
            int top = int(float(y - mAscent + 1) + g->mTransY);

            if (bytes >= 2 && bytes <= 4 && clipLeft < clipRight && clipTop < clipBottom) {
                for (const TextPass& pass : Passes(mDrawShadow, mSimulateBold)) {
                    // Surface position of the buffer's first column: with the pen at 100 and pad
                    // 18 it is 82, so buffer column 18 falls on the pen.
                    int originX = penX + pass.dx - pad;
                    int originY = top + pass.dy - pad;
                    Color c = pass.shadow ? Color(0, 0, 0) : color;
                    int x0 = std::max(originX + kept.left, clipLeft);
                    int x1 = std::min(originX + kept.right, clipRight);
                    int y0 = std::max(originY + kept.top, clipTop);
                    int y1 = std::min(originY + kept.bottom, clipBottom);
                    for (int py = y0; py < y1; ++py) {
                        const uint8_t* row = coverage.data() + size_t(py - originY) * size_t(bufferWidth);
                        uint8_t* line = static_cast<uint8_t*>(dc->bits) + ptrdiff_t(py) * dc->pitch;
                        for (int px = x0; px < x1; ++px) {
                            int a = row[px - originX];
                            if (!a)
                                continue;
                            uint8_t* at = line + ptrdiff_t(px) * bytes;
                            // The pixel is put together byte by byte, lowest first, so a 3-byte
                            // format works without touching its neighbour. Put keeps bits outside
                            // the three masks as they were.
                            uint32_t pixel = 0;
                            for (int b = 0; b < bytes; ++b)
                                pixel |= uint32_t(at[b]) << (8 * b);
                            pixel = red.Put(pixel, BlendChannel(c.mRed, red.Get(pixel), a));
                            pixel = green.Put(pixel, BlendChannel(c.mGreen, green.Get(pixel), a));
                            pixel = blue.Put(pixel, BlendChannel(c.mBlue, blue.Get(pixel), a));
                            for (int b = 0; b < bytes; ++b)
                                at[b] = uint8_t(pixel >> (8 * b));
                        }
                    }
                }
            }
            surface->ReleaseDC(dc);
            // The surface changed behind the copies kept in memory.
            image->DeleteNonSurfaceData();
        }
        if (wasLocked)
            surface->Lock(nullptr, &image->mLockedDesc, DDLOCK_WAIT, nullptr);
        return;
    }

    // Plain images (the context's empty one) take no text.
    if (!dynamic_cast<MemoryImage*>(dest))
        return;

    // The text laid over white and over black; the two renderings give colour and coverage.
    int w = StringWidth(text);
    int h = mHeight;
    if (w <= 0 || h <= 0)
        return;
    size_t count = size_t(w) * size_t(h);
    std::vector<uint32_t> white(count, 0xFFFFFF);
    std::vector<uint32_t> black(count, 0);
    std::vector<uint8_t> coverage(count);
    for (const TextPass& pass : Passes(mDrawShadow, mSimulateBold)) {
        // The passes share this buffer, so the shadow's coverage must be cleared before the text
        // is rendered.
        std::fill(coverage.begin(), coverage.end(), 0);
        mFontHandle->RenderText(text, pass.dx, mAscent + pass.dy, coverage.data(), w, h, w);
        Color c = pass.shadow ? Color(0, 0, 0) : color;
        for (size_t i = 0; i < count; ++i) {
            int a = coverage[i];
            if (!a)
                continue;
            for (uint32_t* word : {&white[i], &black[i]}) {
                int r = BlendChannel(c.mRed, int((*word >> 16) & 0xFF), a);
                int gr = BlendChannel(c.mGreen, int((*word >> 8) & 0xFF), a);
                int b = BlendChannel(c.mBlue, int(*word & 0xFF), a);
                *word = uint32_t(r << 16 | gr << 8 | b);
            }
        }
    }

    MemoryImage picture;
    picture.Create(w, h);
    uint32_t* bits = picture.GetBits();
    if (!bits)
        return;
    for (size_t i = 0; i < count; ++i) {
        uint32_t wp = white[i];
        uint32_t kp = black[i];
        // Equal results mean the background is fully hidden, so the pixel is opaque. Both
        // backgrounds left as they were means no text, so it is transparent. Anything else is
        // partly covered.
        if (wp == kp) {
            bits[i] = 0xFF000000 | wp;
        } else if (wp == 0xFFFFFF && kp == 0) {
            bits[i] = 0;
        } else {
            int alpha = 255;
            uint32_t out = 0;
            for (int shift : {16, 8, 0}) {
                int wc = int((wp >> shift) & 0xFF);
                int kc = int((kp >> shift) & 0xFF);
                // White shows through in proportion to what is not covered, so the gap between the
                // renderings gives the coverage. Colour 200 at coverage 128 leaves 227 on white
                // and 100 on black: ac is 128, and 100 * 255 / 128 recovers 199. The smallest ac
                // of the three channels becomes the alpha.
                int ac = kc - wc + 255;
                // A channel without coverage of its own has no colour to recover.
                int value = ac > 0 ? std::min(255, kc * 255 / ac) : 0;
                alpha = std::min(alpha, ac);
                out |= uint32_t(value) << shift;
            }
            bits[i] = uint32_t(std::max(alpha, 0)) << 24 | out;
        }
    }
    picture.NotifyBitsChanged();
    g->DrawImage(&picture, x, y - mAscent);
}

// Lays all 256 byte values side by side in one strip, each in a cell twice the width of 'W'. If
// 'W' is 10 wide, cells are 20 and byte 65 starts its pen at 5 + 65 * 20 = 1305, a quarter cell
// in, leaving room for overhang. The caller owns the font returned.
ImageFont* SysFont::CreateImageFont()
{
    int charWidth = CharWidth('W');
    int cell = 2 * charWidth;
    int width = 514 * charWidth;
    int height = 2 * mHeight;
    MemoryImage* image = new MemoryImage;
    image->Create(std::max(width, 0), std::max(height, 0));
    uint32_t* bits = image->GetBits();
    if (mFontHandle && bits && width > 0 && height > 0) {
        std::vector<uint8_t> coverage(size_t(width) * size_t(height));
        for (int i = 0; i < 256; ++i)
            mFontHandle->RenderText(std::string(1, char(i)), cell / 4 + i * cell, mHeight / 2 + mAscent,
                                    coverage.data(), width, height, width);
        // Colour is white throughout and coverage becomes alpha: 128 gives 0x80FFFFFF.
        for (size_t i = 0; i < coverage.size(); ++i)
            bits[i] = uint32_t(coverage[i]) << 24 | 0xFFFFFF;
        image->NotifyBitsChanged();
    }

    ImageFont* font = new ImageFont(image);
    FontLayer& layer = font->mFontData->mFontLayerList.front();
    // The layer keeps the picture alive for as long as the font data lives.
    layer.mImage.mOwnsImage = true;
    layer.mAscent = mAscent;
    layer.mHeight = mHeight;
    for (int i = 0; i < 256; ++i) {
        FontLayerChar& ch = layer.mCharData[i];
        ch.mImageRect = Rect(i * cell, 0, cell, image->mHeight);
        // Takes back the margins added when rendering, so the glyph's pen position falls where the
        // text is drawn. Both divisions truncate toward zero, so odd sizes match too.
        ch.mOffset = Point(-cell / 4, -mHeight / 2);
        ch.mWidth = CharWidth(char(i));
    }
    font->BuildActiveLayers();
    font->mActiveListValid = true;
    return font;
}

} // namespace Orvo
