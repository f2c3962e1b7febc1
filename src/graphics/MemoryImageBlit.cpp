// Image-to-image draws of the software image: plain blits in three modes, stretches, and the
// matrix and triangle draws that go through the software rasterizer.
#include "graphics/MemoryImage.h"

#include "graphics/BlitKernels.h"
#include "graphics/ImageRegistry.h"
#include "graphics/ImageTextureData.h"
#include "graphics/Matrix.h"
#include "platform/RowCopy.h"
#include "raster/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace Orvo {

namespace {

// Indexed by a destination channel plus an added one, at most 255 + (255 * 255 >> 8) = 509 in the
// formulas below. The results are shifted into place unmasked, so each entry read has to fit in a
// byte.
const uint8_t* const T = gAddClampTable;

// Reads source words either from the ARGB pixels or through the palette, by absolute index.
struct ArgbSource {
    const uint32_t* bits;
    // No bounds check: the index equal to the pixel count lands on the sentinel word, and nothing
    // beyond that may be asked for.
    uint32_t operator[](size_t i) const { return bits[i]; }
};

struct PaletteSource {
    const uint8_t* indices;
    const uint32_t* palette;
    // Width times height of the source, the limit between real index bytes and the sentinel
    // answer.
    size_t count;
    // One past the last pixel reads as the sentinel, like the word after an ARGB array.
    uint32_t operator[](size_t i) const { return i < count ? palette[indices[i]] : kPixelSentinel; }
};

// Calls f once, with one of two source types, so f must be generic and its pixel loops compile
// separately for each, with no palette test per pixel. The palette serves only while there is no
// pixel array; otherwise GetBits supplies one. The source object only borrows its pointers, so f
// must not free or replace the image's storage.
template <typename F> void WithSource(MemoryImage* src, F f)
{
    if (src->mPalette && src->mPaletteIndices && !src->mBits)
        f(PaletteSource{src->mPaletteIndices, src->mPalette, size_t(src->mWidth) * size_t(src->mHeight)});
    else
        f(ArgbSource{src->GetBits()});
}

inline bool IsWhite(const Color& c)
{
    // Alpha counts too: white at alpha 128 still has to scale the source, so it goes through the
    // modulating branches.
    return c.mRed == 255 && c.mGreen == 255 && c.mBlue == 255 && c.mAlpha == 255;
}

// Walks srcRect of the source and the matching destination rectangle, pixel by pixel.
template <typename Src, typename F>
void ForEachPixel(uint32_t* dst, int dstWidth, int x, int y, const Src& s, int srcWidth, const Rect& sr, F f)
{
    // Nothing is checked here: both rectangles must already lie inside their images. f gets the
    // destination pixel by reference, so returning without assigning leaves that pixel as it was.
    for (int row = 0; row < sr.mHeight; ++row) {
        // Widened to size_t before multiplying, so the offset is not limited to the range of int.
        uint32_t* d = dst + size_t(y + row) * size_t(dstWidth) + size_t(x);
        size_t si = size_t(sr.mY + row) * size_t(srcWidth) + size_t(sr.mX);
        for (int col = 0; col < sr.mWidth; ++col)
            f(d[col], s[si + size_t(col)]);
    }
}

// Source over destination with the source's alpha, result divided back by the new alpha.
inline uint32_t BlendOverWhite(uint32_t d, uint32_t s)
{
    // The source alpha must not be 0: with a destination alpha of 0 as well, outA would be 0 and
    // the division below would fail. Callers skip such pixels first.
    uint32_t sa = s >> 24;
    uint32_t da = d >> 24;
    // Over an opaque pixel the divisions give outA = 255 and k = sa.
    uint32_t outA = 255, k = sa;
    if (da != 255) {
        // With both alphas 128, outA = 128 + 127 * 128 / 255 = 191 and k = 128 * 255 / 191 = 170:
        // the source gets 170/256 of the colour and the destination the other 86/256.
        outA = da + ((255 - da) * sa) / 255;
        k = (sa * 255) / outA;
    }
    // Red and blue share one multiplication: the eight empty bits above each take the product, and
    // even 0x00FF00FF * 256 still fits in 32 bits. The final mask drops the fractions left between
    // them.
    uint32_t rb = (((((d & 0x00FF00FF) * (256 - k)) >> 8) + (((s & 0x00FF00FF) * k) >> 8))) & 0x00FF00FF;
    uint32_t g = (((((d & 0x0000FF00) * (256 - k)) >> 8) + (((s & 0x0000FF00) * k) >> 8))) & 0x0000FF00;
    return (outA << 24) | rb | g;
}

// Walks srcRect of ARGB source pixels row by row, for the row kernels.
template <typename F>
void ForEachRow(uint32_t* dst, int dstWidth, int x, int y, const uint32_t* src, int srcWidth, const Rect& sr, F f)
{
    // The counterpart of ForEachPixel for kernels that take a whole row: f gets the two row starts
    // and the pixel count. It needs a real ARGB array, so palette sources cannot use it, and the
    // rectangle must be clipped already.
    for (int row = 0; row < sr.mHeight; ++row)
        f(dst + size_t(y + row) * size_t(dstWidth) + size_t(x),
          src + size_t(sr.mY + row) * size_t(srcWidth) + size_t(sr.mX), sr.mWidth);
}

// Generic lambdas take the source as const auto&, so decltype gives a const reference; without the
// decay the comparison would be false for both source types.
template <typename Src> constexpr bool IsArgb = std::is_same<std::decay_t<Src>, ArgbSource>::value;

} // namespace

// A software snapshot of a screen draws most pictures of a place, and many keep their pixels in
// their texture only: each draw reads back just the part it draws, instead of the whole picture
// (a 1680x1680 one is 11 MB) kept until the snapshot ends.
bool MemoryImage::BltTexturePart(MemoryImage* src, int x, int y, const Rect& srcRect, const Color& color,
                                 int drawMode)
{
    // The texture stands in for the pixels only when no other form of them is held and its change
    // count equals the image's, meaning it was built from the current contents. In all other cases
    // false sends Blt on to its ordinary path.
    const ImageTextureData* texture = src->mTextureData;
    if (!ImageRegistry::InSoftwareSnapshot() || !ImageRegistry::Is3DAccelerated() || src == this ||
        !src->mDiscardBits || src->mBits || src->mPaletteIndices || src->mNativeAlphaData || src->mBitsInFile ||
        !texture || texture->mFormat == 0 || texture->mChangeCount != src->mChangeCount)
        return false;
    const Rect area = srcRect.Intersection(Rect(0, 0, src->mWidth, src->mHeight));
    // Nothing of the rectangle lies on the picture, so the draw counts as done; returning false
    // would make Blt carry on with the whole picture.
    if (area.mWidth <= 0 || area.mHeight <= 0)
        return true;
    MemoryImage part;
    part.Create(area.mWidth, area.mHeight);
    uint32_t* bits = part.GetBits();
    // When the read fails nothing has been drawn yet, so Blt can still fall back to its ordinary
    // path.
    if (!bits || !ImageRegistry::ReadTextureArea(src, area, bits))
        return false;
    // The pixels were written through the raw pointer, so the part has to be told before anything
    // derived from them is used.
    part.NotifyBitsChanged();
    // Forced flags are a property set on the picture, not found in its pixels, so they are carried
    // over by hand; the blits choose their formulas by them.
    if (src->mAlphaForced)
        part.ForceAlphaFlags(src->mHasTrans, src->mHasAlpha);
    // The destination moves by as much as the rectangle was cut: a srcRect starting at -4 drawn at
    // x = 100 has its area at 0, so the part goes to 104. The call goes back into Blt, which also
    // clips the part against this image.
    Blt(&part, x + area.mX - srcRect.mX, y + area.mY - srcRect.mY, Rect(0, 0, area.mWidth, area.mHeight), color,
        drawMode);
    return true;
}

// Draws srcRectIn of the source with its top left corner at (x, y). The source pointer must not be
// null. A source that is not a MemoryImage is marked as drawn but puts no pixels here.
void MemoryImage::Blt(Image* srcImage, int x, int y, const Rect& srcRectIn, const Color& color, int drawMode)
{
    srcImage->mDrawn = true;
    MemoryImage* src = dynamic_cast<MemoryImage*>(srcImage);
    if (!src)
        return;
    // Comes before the clipping and gets the uncut rectangle, since the part it draws passes
    // through Blt again and is clipped there.
    if (BltTexturePart(src, x, y, srcRectIn, color, drawMode))
        return;
    // Callers clip, but a rectangle reaching outside either pixel array is cut here so no
    // blit reads or writes past one.
    Rect sr = srcRectIn;
    // One cut serves both sides, so source and destination stay aligned. With sr.mX = -3 and x =
    // -5 the cut is 5: the source then starts at 2, the destination at 0, and the width is 5 less.
    int cutX = std::max({0, -sr.mX, -x});
    int cutY = std::max({0, -sr.mY, -y});
    sr.mX += cutX;
    sr.mY += cutY;
    sr.mWidth -= cutX;
    sr.mHeight -= cutY;
    x += cutX;
    y += cutY;
    // Must follow the left and top cuts, as the room left in either image is counted from the
    // moved corners.
    sr.mWidth = std::min({sr.mWidth, src->mWidth - sr.mX, mWidth - x});
    sr.mHeight = std::min({sr.mHeight, src->mHeight - sr.mY, mHeight - y});
    if (sr.mWidth <= 0 || sr.mHeight <= 0)
        return;
    // The three blits each report the change to this image themselves; an unknown mode leaves the
    // pixels untouched and reports nothing.
    switch (drawMode) {
    case DrawMode::Normal: BltNormal(src, x, y, sr, color); break;
    case DrawMode::Additive: BltAdditive(src, x, y, sr, color); break;
    case DrawMode::Multiply: BltMultiply(src, x, y, sr, color); break;
    default: return;
    }
}

// Four ways, from cheapest to most general: opaque destination with white, white on a destination
// with alpha, a grey colour with one multiplier, and a full colour with three. The caller has
// clipped sr.
void MemoryImage::BltNormal(MemoryImage* src, int x, int y, const Rect& sr, const Color& color)
{
    uint32_t* dst = GetBits();
    const int dw = mWidth, sw = src->mWidth;
    // The run data is fetched even for a source that turns out to be opaque, and has to be fetched
    // first: the opaque test below relies on flags refreshed by that call.
    if (!mHasAlpha && !mHasTrans && IsWhite(color)) {
        // Run path: copy opaque runs, skip transparent ones, blend the rest onto an opaque destination.
        const uint8_t* runs = src->GetRLAlphaData();
        // A source whose pixels are all opaque (flags just recomputed from its pixels, not forced)
        // is one copy per row, or one for the whole block when the rows lie back to back.
        if (src->mBits && !src->mAlphaForced && !src->mHasAlpha && !src->mHasTrans) {
            const uint32_t* sb = src->mBits;
            // Only full rows of equally wide images are contiguous in both arrays; with any other
            // offset or width a single copy would run over pixels beside the rectangle.
            if (x == 0 && sr.mX == 0 && sr.mWidth == sw && sw == dw) {
                Platform::CopyRow(dst + size_t(y) * size_t(dw), sb + size_t(sr.mY) * size_t(sw),
                                  size_t(sr.mHeight) * size_t(sw) * 4);
            } else {
                for (int row = 0; row < sr.mHeight; ++row)
                    Platform::CopyRow(dst + size_t(y + row) * size_t(dw) + size_t(x),
                                      sb + size_t(sr.mY + row) * size_t(sw) + size_t(sr.mX), size_t(sr.mWidth) * 4);
            }
            // This path leaves early, so it reports the change itself instead of reaching the call
            // at the end.
            NotifyBitsChanged();
            return;
        }
        WithSource(src, [&](const auto& s) {
            for (int row = 0; row < sr.mHeight; ++row) {
                uint32_t* d = dst + size_t(y + row) * size_t(dw) + size_t(x);
                size_t si = size_t(sr.mY + row) * size_t(sw) + size_t(sr.mX);
                int col = 0;
                while (col < sr.mWidth) {
                    // An entry is read at whatever column the walk stands on, so it must give the
                    // pixels left from there to the end of the run, and at least 1 or the loop
                    // would not advance. The cut keeps a run inside the rectangle: an entry of 40
                    // with 10 columns left gives 10.
                    int len = std::min<int>(runs[si + size_t(col)], sr.mWidth - col);
                    // The first pixel's alpha decides for the whole run, which holds because a run
                    // does not mix transparent, opaque and partly transparent pixels.
                    uint32_t a = s[si + size_t(col)] >> 24;
                    if (a == 255) {
                        // Neighbouring opaque runs (a long run is split every 255 pixels) go in one copy.
                        while (col + len < sr.mWidth && (s[si + size_t(col + len)] >> 24) == 255)
                            len += std::min<int>(runs[si + size_t(col + len)], sr.mWidth - col - len);
                        // Has to be decided at compile time, since PaletteSource has no bits
                        // member and the other branch would not compile for it.
                        if constexpr (IsArgb<decltype(s)>)
                            Platform::CopyRow(d + col, s.bits + si + size_t(col), size_t(len) * 4);
                        else
                            for (int i = 0; i < len; ++i)
                                d[col + i] = s[si + size_t(col + i)];
                    } else if (a != 0) {
                        if constexpr (IsArgb<decltype(s)>)
                            BlitKernels::BlendRowOntoOpaque(d + col, s.bits + si + size_t(col), len);
                        else
                            for (int i = 0; i < len; ++i)
                                d[col + i] = BlitKernels::BlendOntoOpaque(d[col + i], s[si + size_t(col + i)]);
                    }
                    // Transparent runs come straight here, so they cost one step however many
                    // pixels they cover.
                    col += len;
                }
            }
        });
    } else if (IsWhite(color)) {
        // Reached when the destination may have transparent pixels, so the result's alpha has to
        // be worked out as well. Skipping source alpha 0 also keeps BlendOverWhite from dividing
        // by 0.
        WithSource(src, [&](const auto& s) {
            ForEachPixel(dst, dw, x, y, s, sw, sr, [](uint32_t& d, uint32_t sp) {
                if (sp >> 24)
                    d = BlendOverWhite(d, sp);
            });
        });
    } else if (color.mRed == color.mGreen && color.mRed == color.mBlue) {
        const uint32_t cr = uint32_t(color.mRed), ca = uint32_t(color.mAlpha);
        WithSource(src, [&](const auto& s) {
            ForEachPixel(dst, dw, x, y, s, sw, sr, [cr, ca](uint32_t& d, uint32_t sp) {
                // The picture's alpha scaled by the colour's: 128 and 128 give 16384 / 255 = 64.
                // Stopping at 0 also ensures that outA below is not 0.
                uint32_t m = ((sp >> 24) * ca) / 255;
                if (m == 0)
                    return;
                uint32_t da = d >> 24;
                uint32_t outA = 255, k = m;
                if (da != 255) {
                    outA = da + ((255 - da) * m) / 255;
                    k = (m * 255) / outA;
                }
                uint32_t mrb = (((sp & 0x00FF00FF) * cr) >> 8) & 0x00FF00FF;
                uint32_t rb = (((mrb * k) >> 8) + (((d & 0x00FF00FF) * (256 - k)) >> 8)) & 0x00FF00FF;
                // Green is tinted and weighted in one go: 0xFF00 * 255 * 255 = 4,244,832,000 just
                // fits in 32 bits. Red and blue together would overflow, so they are tinted first
                // in mrb and weighted after.
                uint32_t g = ((((sp & 0xFF00) * k * cr) >> 16) + (((d & 0xFF00) * (256 - k)) >> 8)) & 0xFF00;
                d = (outA << 24) | rb | g;
            });
        });
    } else {
        const uint32_t cr = uint32_t(color.mRed), cg = uint32_t(color.mGreen), cb = uint32_t(color.mBlue),
                       ca = uint32_t(color.mAlpha);
        WithSource(src, [&](const auto& s) {
            if constexpr (IsArgb<decltype(s)>) {
                // Whole rows go to the kernel, which gets the colour's alpha and applies it
                // itself; the palette branch works out the combined alpha per pixel before calling
                // its blend.
                ForEachRow(dst, dw, x, y, s.bits, sw, sr, [=](uint32_t* d, const uint32_t* sp, int n) {
                    BlitKernels::BlendRowColoured(d, sp, n, cr, cg, cb, ca);
                });
            } else {
                ForEachPixel(dst, dw, x, y, s, sw, sr, [=](uint32_t& d, uint32_t sp) {
                    uint32_t m = ((sp >> 24) * ca) / 255;
                    if (m != 0)
                        d = BlitKernels::BlendColoured(d, sp, m, cr, cg, cb);
                });
            }
        });
    }
    NotifyBitsChanged();
}

namespace {

// The additive formulas, shared by the multiply blit for modulated colours.
template <typename Src>
void AddModulated(uint32_t* dst, int dw, int x, int y, const Src& s, int sw, const Rect& sr, const Color& color,
                  bool srcHasAlpha)
{
    const uint32_t ca = uint32_t(color.mAlpha);
    // The colour's alpha is folded into its channels once, before the loop: red 200 at alpha 128
    // becomes 200 * 128 / 255 = 100.
    const uint32_t mr = uint32_t(color.mRed) * ca / 255, mg = uint32_t(color.mGreen) * ca / 255,
                   mb = uint32_t(color.mBlue) * ca / 255;
    if (srcHasAlpha) {
        ForEachPixel(dst, dw, x, y, s, sw, sr, [=](uint32_t& d, uint32_t sp) {
            uint32_t sa = sp >> 24;
            // With mr = 100, a source red of 255 at alpha 128 adds 255 * 100 * 128 >> 16 = 49 to
            // the destination's red before the table is applied.
            uint32_t r = T[((d >> 16) & 0xFF) + ((((sp >> 16) & 0xFF) * mr * sa) >> 16)];
            uint32_t g = T[((d >> 8) & 0xFF) + ((((sp >> 8) & 0xFF) * mg * sa) >> 16)];
            // Blue is shifted down in two steps, so it can come out one lower than red or green
            // would for the same inputs.
            uint32_t b = T[(d & 0xFF) + (((((sp & 0xFF) * mb) >> 8) * sa) >> 8)];
            // The destination keeps its own alpha; adding light does not change how opaque it is.
            d = (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
        });
    } else {
        // The source alpha is left out altogether here, so this formula is right only when the
        // flag says the source has no partial alpha.
        ForEachPixel(dst, dw, x, y, s, sw, sr, [=](uint32_t& d, uint32_t sp) {
            uint32_t r = T[((d >> 16) & 0xFF) + ((((sp >> 16) & 0xFF) * mr) >> 8)];
            uint32_t g = T[((d >> 8) & 0xFF) + ((((sp >> 8) & 0xFF) * mg) >> 8)];
            uint32_t b = T[(d & 0xFF) + (((sp & 0xFF) * mb) >> 8)];
            d = (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
        });
    }
}

} // namespace

void MemoryImage::BltAdditive(MemoryImage* src, int x, int y, const Rect& sr, const Color& color)
{
    uint32_t* dst = GetBits();
    // The flag read next picks the formula for the entire blit, so it has to match the source's
    // present pixels.
    src->RecomputeAlphaFlags();
    const bool srcHasAlpha = src->mHasAlpha;
    WithSource(src, [&](const auto& s) {
        if (!IsWhite(color)) {
            AddModulated(dst, mWidth, x, y, s, src->mWidth, sr, color, srcHasAlpha);
        } else if constexpr (IsArgb<decltype(s)>) {
            // The kernel is picked once for the blit, not per pixel; palette sources take the
            // per-pixel forms in the branches below.
            ForEachRow(dst, mWidth, x, y, s.bits, src->mWidth, sr,
                       srcHasAlpha ? BlitKernels::AddRowWithAlpha : BlitKernels::AddRowPlain);
        } else if (srcHasAlpha) {
            ForEachPixel(dst, mWidth, x, y, s, src->mWidth, sr,
                         [](uint32_t& d, uint32_t sp) { d = BlitKernels::AddWithAlpha(d, sp); });
        } else {
            ForEachPixel(dst, mWidth, x, y, s, src->mWidth, sr,
                         [](uint32_t& d, uint32_t sp) { d = BlitKernels::AddPlain(d, sp); });
        }
    });
    NotifyBitsChanged();
}

void MemoryImage::BltMultiply(MemoryImage* src, int x, int y, const Rect& sr, const Color& color)
{
    uint32_t* dst = GetBits();
    src->RecomputeAlphaFlags();
    const bool srcHasAlpha = src->mHasAlpha;
    WithSource(src, [&](const auto& s) {
        if (!IsWhite(color)) {
            AddModulated(dst, mWidth, x, y, s, src->mWidth, sr, color, srcHasAlpha);
        } else if (srcHasAlpha) {
            ForEachPixel(dst, mWidth, x, y, s, src->mWidth, sr, [](uint32_t& d, uint32_t sp) {
                uint32_t sa = sp >> 24;
                // The source is scaled by its alpha, then multiplied in: source 200 at alpha 128
                // gives 100, and over a destination of 100 that is 100 * 100 >> 8 = 39.
                uint32_t r = (((((sp >> 16) & 0xFF) * sa) >> 8) * ((d >> 16) & 0xFF)) >> 8;
                uint32_t g = (((((sp >> 8) & 0xFF) * sa) >> 8) * ((d >> 8) & 0xFF)) >> 8;
                uint32_t b = ((((sp & 0xFF) * sa) >> 8) * (d & 0xFF)) >> 8;
                d = (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
            });
        } else {
            ForEachPixel(dst, mWidth, x, y, s, src->mWidth, sr, [](uint32_t& d, uint32_t sp) {
                // Products are divided by 256, not 255: a source of 255 over a destination of 200
                // gives 51000 >> 8 = 199.
                uint32_t r = (((sp >> 16) & 0xFF) * ((d >> 16) & 0xFF)) >> 8;
                uint32_t g = (((sp >> 8) & 0xFF) * ((d >> 8) & 0xFF)) >> 8;
                uint32_t b = ((sp & 0xFF) * (d & 0xFF)) >> 8;
                d = (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
            });
        }
    });
    NotifyBitsChanged();
}

void MemoryImage::BltSubpixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                              const Color& color, int drawMode)
{
    // A rotation by angle 0 about (0, 0) leaves just the fractional position, so that one path
    // does the clipping and sampling for both.
    BltRotated(src, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

bool StretchBltClip(const Rect& srcRect, const Rect& clip, const Rect& dest, FRect* srcOut, Rect* destOut)
{
    *destOut = dest.Intersection(clip);
    // Source pixels per destination pixel; dest must have a width and a height other than 0.
    double sx = double(srcRect.mWidth) / dest.mWidth;
    double sy = double(srcRect.mHeight) / dest.mHeight;
    srcOut->mX = srcRect.mX + sx * (destOut->mX - dest.mX);
    srcOut->mY = srcRect.mY + sy * (destOut->mY - dest.mY);
    // This comes to sx times the clipped width. A source 100 wide drawn to x = 10 at width 200,
    // with the clip ending at 110, keeps 100 destination pixels and 100 + 0.5 * (100 - 200) = 50
    // source pixels.
    srcOut->mWidth = srcRect.mWidth + sx * (destOut->mWidth - dest.mWidth);
    srcOut->mHeight = srcRect.mHeight + sy * (destOut->mHeight - dest.mHeight);
    return srcOut->mWidth > 0 && srcOut->mHeight > 0;
}

bool StretchBltClipMirrored(const Rect& srcRect, const Rect& clip, const Rect& dest, FRect* srcOut, Rect* destOut)
{
    bool ok = StretchBltClip(srcRect, clip, dest, srcOut, destOut);
    double sx = double(srcRect.mWidth) / dest.mWidth;
    // Mirrored, what is cut off on the right of dest belongs to the left of the source. With a
    // source 100 wide on a dest of 0 to 200 clipped to 0 to 150, the source part starts at 0.5 *
    // 50 = 25 and is 75 wide.
    srcOut->mX = srcRect.mX + sx * (dest.mX + dest.mWidth - destOut->mX - destOut->mWidth);
    return ok;
}

// The draw mode is unnamed because it is not used: both kernels do a normal blend. The colour goes
// to the fast kernel only.
void MemoryImage::StretchBlt(Image* srcImage, const Rect& dest, const Rect& srcRect, const Rect& clip,
                             const Color& color, int, bool fast)
{
    srcImage->mDrawn = true;
    MemoryImage* src = dynamic_cast<MemoryImage*>(srcImage);
    // A zero size would be divided by in StretchBltClip.
    if (!src || dest.mWidth == 0 || dest.mHeight == 0)
        return;
    FRect f;
    Rect d;
    // The clip is kept inside this image so the kernels need no checks of their own.
    if (!StretchBltClip(srcRect, clip.Intersection(Rect(0, 0, mWidth, mHeight)), dest, &f, &d))
        return;
    if (d.mWidth <= 0 || d.mHeight <= 0)
        return;
    if (fast)
        StretchBltFast(src, d, f, color);
    else
        StretchBltFiltered(src, d, f);
}

void MemoryImage::StretchBltFast(MemoryImage* src, const Rect& r, const FRect& f, const Color& color)
{
    if (IsWhite(color)) {
        uint32_t* dst = GetBits();
        // Source distance per destination pixel: 50 source columns over 100 destination columns
        // give 0.5, so the columns read are 0, 0, 1, 1 and so on.
        double stepX = f.mWidth / r.mWidth, stepY = f.mHeight / r.mHeight;
        const int sw = src->mWidth, sh = src->mHeight;
        WithSource(src, [&](const auto& s) {
            for (int i = 0; i < r.mHeight; ++i) {
                int sy = int(f.mY + i * stepY);
                // Samples outside the source (from a source rectangle reaching past it) draw nothing.
                if (sy < 0 || sy >= sh)
                    continue;
                uint32_t* d = dst + size_t(r.mY + i) * size_t(mWidth) + size_t(r.mX);
                size_t rowBase = size_t(sy) * size_t(sw);
                for (int j = 0; j < r.mWidth; ++j) {
                    int sx = int(f.mX + j * stepX);
                    if (sx < 0 || sx >= sw)
                        continue;
                    uint32_t sp = s[rowBase + size_t(sx)];
                    // Skips fully transparent samples, which BlendOverWhite must not be given.
                    if (sp >> 24)
                        d[j] = BlendOverWhite(d[j], sp);
                }
            }
        });
    }
    NotifyBitsChanged();
}

// Filters in two passes, first along each source row into 32-bit accumulators, then down the
// columns. Each axis shrinks or enlarges on its own: shrinking spreads every source pixel over the
// destination cells it covers, enlarging mixes two neighbours per destination pixel. Weights add
// up to about 257 across and 256 down, so a channel reaches at most 255 * 257 * 256 = 16,776,960,
// well inside an int32_t.
void MemoryImage::StretchBltFiltered(MemoryImage* src, const Rect& r, const FRect& f)
{
    const int sw = src->mWidth, sh = src->mHeight;
    int c0 = int(std::floor(f.mX)), r0 = int(std::floor(f.mY));
    // Counts partly covered pixels at both ends: a part from 2.5 with width 3 touches columns 2 to
    // 5, ceil(0.5 + 3) = 4 of them.
    int cols = int(std::ceil(f.mX - c0 + f.mWidth)), rows = int(std::ceil(f.mY - r0 + f.mHeight));
    const int r0Original = r0;
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    cols = std::min(cols, sw - c0);
    rows = std::min(rows, sh - r0);
    // No pixel has been touched at this point, so there is no change to report.
    if (cols < 1 || rows < 1)
        return;
    const int w = r.mWidth, h = r.mHeight;
    // Destination column j is held in cell j + 1; the spare cells take what spills over either
    // edge without a test in the inner loops.
    const size_t cellsPerRow = size_t(w) + 4;
    const size_t rowInts = cellsPerRow * 4;
    const size_t total = size_t(sw) * size_t(sh);

    // A row of H holds, per destination column, cells of four accumulators (blue, green, red,
    // alpha) of the source row filtered horizontally; column 0 is a margin. The horizontal taps
    // depend only on the column, so they are worked out once: two cells and two weights per tap
    // (a tap with one cell has weight 0 on the second, which adds nothing).
    const bool shrinkX = w <= f.mWidth;
    struct Tap {
        int32_t cell, w0, w1;
        int32_t column; // source column, or -1 when the tap falls outside the row
    };
    std::vector<Tap> taps;
    if (shrinkX) {
        taps.resize(size_t(cols));
        // Destination columns per source column, at most 1 here, so one source pixel reaches into
        // two cells at most.
        double g = w / f.mWidth;
        for (int k = 0; k < cols; ++k) {
            // Where the source column's left edge falls, counted in cells; the + 1 steps over the
            // margin. Shrinking 3 columns to 2, column 1 runs from 1.67 to 2.33 and gives weight
            // 85 to cell 1 and 85 to cell 2.
            double e = g * (c0 - f.mX) + 1 + g * k;
            int t = int(e), u = int(e + g);
            // Both t and t + 1 must be inside the row, because filterRow writes the second cell
            // even when its weight is 0.
            if (t < 0 || t + 1 >= int(cellsPerRow))
                taps[size_t(k)] = {0, 0, 0, -1};
            else if (t == u)
                taps[size_t(k)] = {t, int32_t(g * 257), 0, c0 + k};
            else
                taps[size_t(k)] = {t, int32_t((u - e) * 257), int32_t((g + e - u) * 257), c0 + k};
        }
    } else {
        taps.resize(size_t(w));
        // Places the first and last destination columns on the first and last source columns: 3
        // columns stretched to 5 step by 2 / 4 = 0.5, giving 0, 0.5, 1, 1.5, 2. A single column
        // has no gap to divide by, hence the other form.
        double step = w == 1 ? f.mWidth / w : (f.mWidth - 1) / (w - 1);
        for (int j = 0; j < w; ++j) {
            double p = f.mX + step * j;
            int q = int(p);
            // Weight of the left pixel; its right neighbour gets the rest of 257. At p = 0.5 that
            // is 128 and 129. Taken before q is clamped, so the clamp moves the pixel read and not
            // the weight.
            int32_t g = int32_t((1 - (p - q)) * 257);
            q = std::min(std::max(q, 0), sw - 1);
            taps[size_t(j)] = {j + 1, g, 257 - g, q};
        }
    }
    // The enlarging kernel wants plain arrays of columns and left weights. Cells are not passed as
    // they simply run on from 1, nor are right weights, which are 257 less the left one.
    std::vector<int32_t> tapColumns, tapWeights;
    if (!shrinkX) {
        for (const Tap& t : taps) {
            tapColumns.push_back(t.column);
            tapWeights.push_back(t.w0);
        }
    }

    uint32_t* dst = GetBits();
    WithSource(src, [&](const auto& s) {
        // Index total is let through on purpose: it is the right neighbour of the very last pixel
        // and reads the sentinel. Anything beyond gives 0.
        auto fetch = [&](size_t i) -> uint32_t { return i <= total ? s[i] : 0u; };
        auto add = [](int32_t* cell, uint32_t p, int32_t weight) {
            cell[0] += int32_t(p & 0xFF) * weight;
            cell[1] += int32_t((p >> 8) & 0xFF) * weight;
            cell[2] += int32_t((p >> 16) & 0xFF) * weight;
            cell[3] += int32_t(p >> 24) * weight;
        };
        auto filterRow = [&](int n, int32_t* hrow) {
            // The buffers are used again for other rows and the taps add to them, so they must
            // start from zero each time.
            std::fill(hrow, hrow + rowInts, 0);
            const size_t rowBase = size_t(r0 + n) * size_t(sw);
            if (shrinkX) {
                for (const Tap& t : taps) {
                    if (t.column < 0)
                        continue;
                    uint32_t p = fetch(rowBase + size_t(t.column));
                    add(hrow + size_t(t.cell) * 4, p, t.w0);
                    add(hrow + size_t(t.cell + 1) * 4, p, t.w1);
                }
            } else if constexpr (IsArgb<decltype(s)>) {
                // Every index here is at most the pixel count: the word after the pixels is read,
                // as fetch would.
                BlitKernels::FilterRowEnlarged(hrow + 4, s.bits + rowBase, tapColumns.data(), tapWeights.data(), w);
            } else {
                for (const Tap& t : taps) {
                    int32_t* cell = hrow + size_t(t.cell) * 4;
                    add(cell, fetch(rowBase + size_t(t.column)), t.w0);
                    add(cell, fetch(rowBase + size_t(t.column) + 1), t.w1);
                }
            }
        };

        if (h <= f.mHeight) {
            // One accumulator row per destination row plus four spare ones; destination row i is
            // held in row i + 1, as with the columns.
            std::vector<int32_t> V((size_t(h) + 4) * rowInts, 0);
            std::vector<int32_t> hrow(rowInts);
            auto addRow = [&](int vRow, int32_t weight) {
                // Weight that falls outside the accumulator rows is dropped, so the caller may
                // pass either row without checking it.
                if (vRow < 0 || vRow >= h + 4)
                    return;
                int32_t* v = &V[size_t(vRow) * rowInts];
                for (size_t i = 0; i < rowInts; ++i)
                    v[i] += hrow[i] * weight;
            };
            double g = h / f.mHeight;
            for (int n = 0; n < rows; ++n) {
                double e = g * (r0 - f.mY) + 1 + g * n;
                // Rounded down with floor, not by a cast: a position of -0.5 must become row -1
                // and be dropped, where a cast would put it in row 0.
                int t = int(std::floor(e)), u = int(std::floor(e + g));
                bool first = t >= 0 && t < h + 4, second = t != u && u >= 0 && u < h + 4;
                // Filtering a row is the costly part, so it is skipped when neither target row
                // exists.
                if (!first && !second)
                    continue;
                filterRow(n, hrow.data());
                if (t == u) {
                    // The source row lies wholly in one destination row. Halving the height gives
                    // g = 0.5, so two source rows of weight 128 make up the full 256.
                    addRow(t, int32_t(g * 256));
                } else {
                    addRow(t, int32_t((u - e) * 256));
                    addRow(u, int32_t((e + g - u) * 256));
                }
            }
            // Row i + 1 skips the margin row and the + 4 skips the margin cell's four
            // accumulators.
            for (int i = 0; i < h; ++i)
                BlitKernels::ComposeFilteredRow(dst + size_t(r.mY + i) * size_t(mWidth) + size_t(r.mX),
                                                &V[size_t(i + 1) * rowInts + 4], w);
        } else {
            // Enlarging, each destination row mixes exactly two H rows; the two in use are kept
            // and the walk only moves down, so each source row is filtered once.
            std::vector<int32_t> cache(2 * rowInts);
            // Row numbers held in the two halves of the cache; -1 marks a half not filled yet and
            // is also the first to be replaced.
            int cached[2] = {-1, -1};
            auto filtered = [&](int n) -> const int32_t* {
                for (int k = 0; k < 2; ++k)
                    if (cached[k] == n)
                        return &cache[size_t(k) * rowInts];
                // Gives up the lower-numbered row, which a walk going down no longer needs. This
                // also keeps h0 valid while h1 is fetched: with rows 3 and 4 held, asking for 4
                // and 5 overwrites 3.
                int k = cached[0] < cached[1] ? 0 : 1;
                cached[k] = n;
                filterRow(n, &cache[size_t(k) * rowInts]);
                return &cache[size_t(k) * rowInts];
            };
            double step = h == 1 ? f.mHeight / h : (f.mHeight - 1) / (h - 1);
            for (int i = 0; i < h; ++i) {
                double p = (f.mY - r0Original) + step * i;
                int q = int(p);
                // The upper row's share out of 256, taken before q is clamped: p = 1.25 gives 192.
                int32_t K = int32_t((1 - (p - q)) * 256);
                q = std::min(std::max(q, 0), rows - 1);
                // On the last source row there is nothing below, so the row is mixed with itself.
                int q1 = std::min(q + 1, rows - 1);
                const int32_t* h0 = filtered(q);
                const int32_t* h1 = filtered(q1);
                BlitKernels::MixFilteredRow(dst + size_t(r.mY + i) * size_t(mWidth) + size_t(r.mX), h0 + 4, h1 + 4,
                                            K, w);
            }
        }
    });
    NotifyBitsChanged();
}

namespace {

int DestFormat(const MemoryImage* img)
{
    // Only flags forced to opaque select the format without alpha. An image that merely happens to
    // be opaque keeps the ARGB format, since later draws may give it transparency.
    return (img->mAlphaForced && !img->mHasAlpha && !img->mHasTrans) ? kPixelFormatRgb888 : kPixelFormatArgb8888;
}

} // namespace

// Draws srcRect as two triangles into any pixel memory described by bits, pitch and pixelFormat.
// The rectangle is centred on the origin before the matrix is applied, so the matrix turns and
// scales it about its middle, and (x, y) is where that middle goes. The clip must already lie
// inside the target.
void BltTransformedTriangles(Image* srcImage, float x, float y, const Matrix3x3& m, const Rect& clip,
                             const Color& color, int drawMode, const Rect& srcRect, void* bits, int pitch,
                             int pixelFormat, bool linear)
{
    MemoryImage* src = dynamic_cast<MemoryImage*>(srcImage);
    if (!src || src->mWidth <= 0 || src->mHeight <= 0)
        return;
    float hw = srcRect.mWidth * 0.5f, hh = srcRect.mHeight * 0.5f;
    float sw = float(src->mWidth), sh = float(src->mHeight);
    // Texture coordinates are fractions of the whole image: a part from 64 with width 64 in an
    // image 256 wide runs from 0.25 to 0.5.
    float uLeft = srcRect.mX / sw, uRight = (srcRect.mX + srcRect.mWidth) / sw;
    float vTop = srcRect.mY / sh, vBottom = (srcRect.mY + srcRect.mHeight) / sh;
    // The order is that of a strip: top left, top right, bottom left, bottom right, so both
    // triangles share the diagonal. Going round the corners instead would not cover the rectangle.
    TexturedVertex v[4] = {{-hw, -hh, uLeft, vTop, 0xFFFFFFFFu},
                           {hw, -hh, uRight, vTop, 0xFFFFFFFFu},
                           {-hw, hh, uLeft, vBottom, 0xFFFFFFFFu},
                           {hw, hh, uRight, vBottom, 0xFFFFFFFFu}};
    for (TexturedVertex& t : v) {
        // The third component of 1 lets a translation in the matrix take effect. The third output
        // is not used, so there is no perspective division.
        float in[3] = {t.x, t.y, 1.0f}, out[3];
        m.TransformVector(out, in);
        // Shifts by half a pixel so that whole coordinates mean pixel centres: 10 pixels centred
        // at x = 5 span -0.5 to 9.5.
        t.x = out[0] + x - 0.5f;
        t.y = out[1] + y - 0.5f;
    }
    RasterizeTriangleStrip(v, 4, src, color, drawMode, clip, bits, pitch, pixelFormat, linear, false);
}

void DrawTexturedTrianglesSoftware(Image* texture, const TexturedVertex (*triangles)[3], int count,
                                   const Rect& clip, const Color& color, int drawMode, void* bits, int pitch,
                                   int pixelFormat, float tx, float ty, bool linear)
{
    // A null texture is allowed and handed on as null; an image that is not a MemoryImage ends up
    // the same way.
    MemoryImage* tex = texture ? dynamic_cast<MemoryImage*>(texture) : nullptr;
    for (int i = 0; i < count; ++i) {
        // Worked on as a copy, so the offset does not alter the caller's triangles.
        TexturedVertex v[3];
        bool vertexColours = false;
        for (int k = 0; k < 3; ++k) {
            v[k] = triangles[i][k];
            v[k].x += tx;
            v[k].y += ty;
            // Colour 0 on all three corners means the triangle has none of its own; one corner
            // with a colour turns vertex colours on for the whole triangle.
            if (v[k].color != 0)
                vertexColours = true;
        }
        RasterizeTriangleStrip(v, 3, tex, color, drawMode, clip, bits, pitch, pixelFormat, linear, vertexColours);
    }
}

void MemoryImage::BltTransformed(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                                 const Color& color, int drawMode, const Rect& srcRect, bool linear)
{
    src->mDrawn = true;
    // The pointer goes to the rasterizer as raw memory with a pitch in bytes, four per pixel, so
    // the change has to be reported once it is done.
    uint32_t* bits = GetBits();
    // The rasterizer writes only inside its clip, which must lie inside this image.
    Rect c = clip.Intersection(Rect(0, 0, mWidth, mHeight));
    BltTransformedTriangles(src, x, y, matrix, c, color, drawMode, srcRect, bits, mWidth * 4, DestFormat(this),
                            linear);
    NotifyBitsChanged();
}

void MemoryImage::DrawTexturedTriangles(Image* texture, const TexturedVertex (*triangles)[3], int count,
                                        const Rect& clip, const Color& color, int drawMode, float tx, float ty,
                                        bool linear)
{
    // Unlike BltTransformed, which needs a source, this accepts triangles without a texture.
    if (texture)
        texture->mDrawn = true;
    uint32_t* bits = GetBits();
    // Cut to this image because the rasterizer relies on the clip alone to stay inside the pixel
    // array.
    Rect c = clip.Intersection(Rect(0, 0, mWidth, mHeight));
    DrawTexturedTrianglesSoftware(texture, triangles, count, c, color, drawMode, bits, mWidth * 4,
                                  DestFormat(this), tx, ty, linear);
    NotifyBitsChanged();
}

} // namespace Orvo
