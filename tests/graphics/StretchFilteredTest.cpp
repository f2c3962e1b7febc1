// The filtered stretch against a plain, slow statement of its arithmetic: whole accumulator
// planes, floating-point weights worked out at every pixel. Every row kernel width the CPU has
// must give exactly its pixels, for enlarging, shrinking and mixed stretches, clipped and not.
#include "ImageFixtures.h"

#include "graphics/BlitKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace StretchFilteredTest {

using namespace Orvo;
using namespace OrvoTestImages;

namespace {

// Source pixels with the word after the last one, as the images keep it.
struct RefSource {
    // Holds every pixel of the image in row order. The extra word after the last pixel is not
    // stored here but supplied by the call operator.
    std::vector<uint32_t> px;
    size_t total;
    // Index total gives the sentinel word and anything beyond it gives 0. The horizontal blend
    // reads the pixel to the right without clamping, so the last pixel of the last row does reach
    // index total.
    uint32_t operator()(size_t i) const { return i < total ? px[i] : i == total ? kPixelSentinel : 0u; }
};

// Works in two passes: source rows are resampled horizontally into H, then H is resampled
// vertically and blended into dst by composeRow. Each axis chooses for itself between spreading
// source pixels (shrinking or equal size) and interpolating between two neighbours (enlarging). r
// is the clipped destination and f the source area that belongs to it. The truncating casts are
// part of the expected result, so rounding them differently changes pixels.
void RefStretchFiltered(std::vector<uint32_t>& dst, int dw, const RefSource& s, int sw, int sh, const Rect& r,
                        const FRect& f)
{
    // Takes in every source pixel the area touches, even partly: mX = 2.5 with width 3 gives c0 =
    // 2 and cols = ceil(3.5) = 4.
    int c0 = int(std::floor(f.mX)), r0 = int(std::floor(f.mY));
    int cols = int(std::ceil(f.mX - c0 + f.mWidth)), rows = int(std::ceil(f.mY - r0 + f.mHeight));
    // Kept from before the clamp, because the enlarging vertical pass measures its start from the
    // unclamped row.
    const int r0Original = r0;
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    cols = std::min(cols, sw - c0);
    rows = std::min(rows, sh - r0);
    if (cols < 1 || rows < 1)
        return;
    const int w = r.mWidth, h = r.mHeight;
    // Destination column j lives in cell j + 1. The spare cells on both sides take weight that
    // falls just outside the visible columns, and composeRow never reads them.
    const size_t cellsPerRow = size_t(w) + 4;
    std::vector<int32_t> H(size_t(rows) * cellsPerRow * 4, 0);
    auto add = [](int32_t* cell, uint32_t p, int32_t weight) {
        cell[0] += int32_t(p & 0xFF) * weight;
        cell[1] += int32_t((p >> 8) & 0xFF) * weight;
        cell[2] += int32_t((p >> 16) & 0xFF) * weight;
        cell[3] += int32_t(p >> 24) * weight;
    };
    for (int n = 0; n < rows; ++n) {
        int32_t* hrow = &H[size_t(n) * cellsPerRow * 4];
        size_t rowBase = size_t(r0 + n) * size_t(sw);
        // Each source pixel covers g destination pixels, at most one, so it touches one cell or
        // two adjacent ones. Shrinking 3 pixels to 2 gives g = 0.667: the first adds weight 171 to
        // cell 1, and the second straddles the border and adds 85 to cell 1 and 85 to cell 2. Cell
        // 1 ends at 256 rather than 257 because each weight is truncated on its own.
        if (w <= f.mWidth) {
            double g = w / f.mWidth;
            for (int k = 0; k < cols; ++k) {
                uint32_t p = s(rowBase + size_t(c0 + k));
                double e = g * (c0 - f.mX) + 1 + g * k;
                int t = int(e), u = int(e + g);
                // Checks t + 1 as well, since a straddling pixel also writes the following cell.
                if (t < 0 || t + 1 >= int(cellsPerRow))
                    continue;
                if (t == u) {
                    add(hrow + size_t(t) * 4, p, int32_t(g * 257));
                } else {
                    add(hrow + size_t(t) * 4, p, int32_t((u - e) * 257));
                    add(hrow + size_t(t + 1) * 4, p, int32_t((g + e - u) * 257));
                }
            }
        } else {
            // Dividing by w - 1 puts the first and last destination pixels exactly on the first
            // and last source pixels: 13 columns enlarged to 61 step by 12 / 60 = 0.2. A single
            // column has no such interval and would divide by zero.
            double step = w == 1 ? f.mWidth / w : (f.mWidth - 1) / (w - 1);
            for (int j = 0; j < w; ++j) {
                double p = f.mX + step * j;
                int q = int(p);
                // The left weight is truncated and the right one takes the remainder, so both add
                // up to exactly 257. At p = 2.2 that is 205 and 52.
                int32_t g = int32_t((1 - (p - q)) * 257);
                // Clamped only after the weight is worked out, so the weight still follows the
                // unclamped position.
                q = std::min(std::max(q, 0), sw - 1);
                int32_t* cell = hrow + size_t(j + 1) * 4;
                add(cell, s(rowBase + size_t(q)), g);
                // At the right edge this neighbour is the first pixel of the next row, or the
                // sentinel after the last row. It is deliberately left unclamped here, unlike the
                // row neighbour in the vertical pass.
                add(cell, s(rowBase + size_t(q) + 1), 257 - g);
            }
        }
    }
    // Blends one finished row of accumulators over row i of the clipped destination.
    auto composeRow = [&](int i, const int32_t* vrow) {
        uint32_t* d = &dst[size_t(r.mY + i) * size_t(dw) + size_t(r.mX)];
        for (int j = 0; j < w; ++j) {
            const int32_t* cell = vrow + size_t(j + 1) * 4;
            // Horizontal weights total up to 257 and vertical ones up to 256, so a full channel
            // reaches 255 * 257 * 256 = 16776960, which still fits in 32 bits and shifts down to
            // 255.
            uint32_t B = uint32_t(cell[0]) >> 16, G = uint32_t(cell[1]) >> 16, R = uint32_t(cell[2]) >> 16,
                     A = uint32_t(cell[3]) >> 16;
            if (A == 0)
                continue;
            uint32_t D = d[j], m = A, da = D >> 24;
            // Both products are truncated separately, so their sum stays within 255 and cannot
            // carry into the next channel. Opaque white over white gives 0 + 254 = 254, not 255.
            uint32_t red = ((((D & 0xFF0000) * (256 - m)) >> 8) & 0xFF0000) + (((m * R) & 0xFFFFFF00u) << 8);
            uint32_t green = ((((D & 0xFF00) * (256 - m)) >> 8) & 0xFF00) + ((m * G) & 0xFFFFFF00u);
            uint32_t blue = ((m * B) >> 8) + ((((D & 0xFF) * (256 - m)) >> 8) & 0xFF);
            // Alpha divides by 255 instead of shifting: 128 under 128 gives 128 + 127 * 128 / 255
            // = 191.
            uint32_t alpha = da + ((255 - da) * m) / 255;
            d[j] = red | green | blue | (alpha << 24);
        }
    };
    // Same spreading as in the horizontal pass, applied to whole rows of H with weights out of
    // 256. Destination row i is collected in V row i + 1.
    if (h <= f.mHeight) {
        std::vector<int32_t> V((size_t(h) + 4) * cellsPerRow * 4, 0);
        // Rows outside either plane are dropped, so the caller may pass a second row without
        // checking it.
        auto addRow = [&](int vRow, int hRow, int32_t weight) {
            if (vRow < 0 || vRow >= h + 4 || hRow < 0 || hRow >= rows)
                return;
            for (size_t i = 0; i < cellsPerRow * 4; ++i)
                V[size_t(vRow) * cellsPerRow * 4 + i] += H[size_t(hRow) * cellsPerRow * 4 + i] * weight;
        };
        double g = h / f.mHeight;
        for (int n = 0; n < rows; ++n) {
            double e = g * (r0 - f.mY) + 1 + g * n;
            int t = int(std::floor(e)), u = int(std::floor(e + g));
            if (t == u) {
                addRow(t, n, int32_t(g * 256));
            } else {
                addRow(t, n, int32_t((u - e) * 256));
                addRow(u, n, int32_t((e + g - u) * 256));
            }
        }
        for (int i = 0; i < h; ++i)
            composeRow(i, &V[size_t(i + 1) * cellsPerRow * 4]);
    } else {
        std::vector<int32_t> vrow(cellsPerRow * 4);
        double step = h == 1 ? f.mHeight / h : (f.mHeight - 1) / (h - 1);
        for (int i = 0; i < h; ++i) {
            double p = (f.mY - r0Original) + step * i;
            int q = int(p);
            int32_t K = int32_t((1 - (p - q)) * 256);
            // Both rows are held inside the loaded ones, so at the bottom the last row is mixed
            // with itself and keeps its full weight.
            q = std::min(std::max(q, 0), rows - 1);
            int q1 = std::min(q + 1, rows - 1);
            for (size_t c = 0; c < cellsPerRow * 4; ++c)
                vrow[c] = H[size_t(q) * cellsPerRow * 4 + c] * K + H[size_t(q1) * cellsPerRow * 4 + c] * (256 - K);
            composeRow(i, vrow.data());
        }
    }
}

// A linear congruential generator that relies on unsigned wraparound. The right shift leaves the
// top byte empty, and the left-shifted copy fills it from the low bits.
uint32_t Next(uint32_t& state)
{
    state = state * 1103515245u + 12345u;
    return (state >> 8) ^ (state << 20);
}

// Pixels with whole transparent and opaque stretches as sprites have them.
std::vector<uint32_t> RandomPixels(uint32_t& state, size_t n, bool opaque)
{
    std::vector<uint32_t> px(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t roll = Next(state) % 4;
        // About a quarter of the pixels are opaque, a quarter clear and the rest have random
        // alpha. Clear pixels keep random colour, which still enters the sums when they are mixed
        // with neighbours.
        uint32_t a = opaque || roll == 0 ? 255u : roll == 1 ? 0u : Next(state) & 255;
        px[i] = a << 24 | (Next(state) & 0xFFFFFF);
    }
    return px;
}

class StretchFiltered : public ::testing::Test {
protected:
    // The level outlives a test body, and a failed assertion leaves that body early, so it is
    // restored here.
    void TearDown() override { BlitKernels::SetSimdLevel(BlitKernels::GetSupportedSimdLevel()); }
};

} // namespace

TEST_F(StretchFiltered, EveryKernelWidthGivesTheReferencePixels)
{
    struct Case {
        const char* name;
        int sw, sh;     // source size
        Rect srcRect;   // as asked
        Rect dest;      // as asked
        Rect clip;
    };
    const Case cases[] = {
        {"enlarge 2x", 40, 30, Rect(0, 0, 40, 30), Rect(0, 0, 80, 60), Rect(0, 0, 90, 70)},
        {"enlarge odd", 17, 13, Rect(2, 1, 13, 11), Rect(3, 2, 61, 47), Rect(0, 0, 90, 70)},
        {"shrink", 90, 70, Rect(0, 0, 90, 70), Rect(5, 4, 31, 23), Rect(0, 0, 90, 70)},
        {"wider, shorter", 20, 60, Rect(0, 0, 20, 60), Rect(1, 1, 77, 19), Rect(0, 0, 90, 70)},
        {"narrower, taller", 60, 20, Rect(0, 0, 60, 20), Rect(1, 1, 19, 66), Rect(0, 0, 90, 70)},
        {"clipped both sides", 30, 30, Rect(0, 0, 30, 30), Rect(-10, -7, 110, 95), Rect(4, 3, 70, 50)},
        {"one pixel wide and high", 9, 9, Rect(3, 3, 1, 1), Rect(10, 10, 1, 1), Rect(0, 0, 90, 70)},
        {"single row enlarged", 12, 1, Rect(0, 0, 12, 1), Rect(0, 0, 85, 9), Rect(0, 0, 90, 70)},
        {"source past its image", 16, 16, Rect(8, 8, 16, 16), Rect(0, 0, 50, 50), Rect(0, 0, 90, 70)},
    };
    uint32_t state = 2024;
    std::vector<BlitKernels::SimdLevel> levels;
    // Comparing levels with <= relies on the enumerators being ordered from narrowest to widest.
    for (auto l : {BlitKernels::SimdLevel::Scalar, BlitKernels::SimdLevel::Sse2, BlitKernels::SimdLevel::Avx2})
        if (l <= BlitKernels::GetSupportedSimdLevel())
            levels.push_back(l);
    const int dw = 90, dh = 70;
    for (const Case& c : cases)
        for (bool opaqueDst : {true, false})
            for (bool palette : {false, true}) {
                SCOPED_TRACE(::testing::Message() << c.name << (opaqueDst ? " onto opaque" : " onto translucent")
                                                  << (palette ? ", palette source" : ""));
                std::vector<uint32_t> srcPx = RandomPixels(state, size_t(c.sw) * size_t(c.sh), false);
                // Leaves two bits per channel, so at most 4 * 4 * 4 * 4 = 256 distinct pixels
                // remain and one byte can index them.
                if (palette)
                    for (uint32_t& p : srcPx)
                        p = ((p >> 24) & 0xC0u) << 24 | ((p >> 4) & 0x00030303u) * 0x40;
                std::vector<uint32_t> dstPx = RandomPixels(state, size_t(dw) * size_t(dh), opaqueDst);
                FRect f;
                Rect d;
                // The reference takes these clipped rectangles as given. A case clipped to nothing
                // fails instead of passing without comparing a pixel.
                if (!StretchBltClip(c.srcRect, c.clip.Intersection(Rect(0, 0, dw, dh)), c.dest, &f, &d) ||
                    d.mWidth <= 0 || d.mHeight <= 0)
                    FAIL() << "case draws nothing";
                RefSource ref{srcPx, srcPx.size()};
                std::vector<uint32_t> expected = dstPx;
                RefStretchFiltered(expected, dw, ref, c.sw, c.sh, d, f);
                // Source and destination are rebuilt for each level, so no level sees what an
                // earlier one drew. All are held to the one expected image.
                for (auto level : levels) {
                    BlitKernels::SetSimdLevel(level);
                    auto src = Make(c.sw, c.sh, srcPx);
                    if (palette) {
                        ASSERT_TRUE(src->Palletize());
                    }
                    auto dst = Make(dw, dh, dstPx);
                    dst->StretchBlt(src.get(), c.dest, c.srcRect, c.clip, Color::White, 0, false);
                    std::vector<uint32_t> got(dst->GetBits(), dst->GetBits() + size_t(dw) * size_t(dh));
                    if (got == expected)
                        continue;
                    // Turns the first differing index into coordinates: index 95 in a 90-pixel row
                    // is (5, 1).
                    size_t i = size_t(std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin());
                    FAIL() << "level " << int(level) << " pixel (" << i % dw << ", " << i / dw << ")" << std::hex
                           << ": got " << got[i] << " want " << expected[i];
                }
            }
}

}  // namespace StretchFilteredTest
