// The vector forms of the blit row kernels against the packed per-pixel formulas, at every
// vector width the CPU has: exhaustive where the inputs are three bytes, randomised otherwise.
#include "graphics/BlitKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

namespace BlitRowKernelTest {

using namespace Orvo;
using namespace Orvo::BlitKernels;

namespace {

uint32_t Clamp(uint32_t v) { return std::min<uint32_t>(v, 255); }

uint32_t RefOntoOpaque(uint32_t d, uint32_t s)
{
    uint32_t a = s >> 24;
    uint32_t rb = ((((d & 0x00FF00FF) * (256 - a)) >> 8) + (((s & 0x00FF00FF) * a) >> 8)) & 0x00FF00FF;
    uint32_t g = ((((d & 0xFF00) * (256 - a)) >> 8) + (((s & 0xFF00) * a) >> 8)) & 0xFF00;
    return 0xFF000000u | rb | g;
}

uint32_t RefAddWithAlpha(uint32_t d, uint32_t s)
{
    uint32_t sa = s >> 24, out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= Clamp(((d >> shift) & 0xFF) + ((((s >> shift) & 0xFF) * sa) >> 8)) << shift;
    return out;
}

uint32_t RefAddPlain(uint32_t d, uint32_t s)
{
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= Clamp(((d >> shift) & 0xFF) + ((s >> shift) & 0xFF)) << shift;
    return out;
}

struct Colour {
    uint32_t r, g, b, a;
};

// Source over destination with a colour whose channels differ; m = 0 leaves the pixel alone.
uint32_t RefColoured(uint32_t d, uint32_t s, const Colour& c)
{
    uint32_t m = ((s >> 24) * c.a) / 255;
    if (m == 0)
        return d;
    uint32_t da = d >> 24;
    uint32_t outA = da + ((255 - da) * m) / 255;
    uint32_t k = (m * 255) / outA;
    uint32_t r = ((((((s & 0xFF0000) * k) >> 8) * c.r) >> 8) + (((d & 0xFF0000) * (256 - k)) >> 8)) & 0xFF0000;
    uint32_t g = ((((s & 0xFF00) * k * c.g) >> 16) + (((d & 0xFF00) * (256 - k)) >> 8)) & 0xFF00;
    uint32_t b = ((((s & 0xFF) * k * c.b) >> 16) + (((d & 0xFF) * (256 - k)) >> 8)) & 0xFF;
    return (outA << 24) | r | g | b;
}

using RowKernel = std::function<void(uint32_t*, const uint32_t*, int)>;
using PixelRef = std::function<uint32_t(uint32_t, uint32_t)>;

std::vector<SimdLevel> Levels()
{
    std::vector<SimdLevel> levels;
    for (SimdLevel l : {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2})
        if (l <= GetSupportedSimdLevel())
            levels.push_back(l);
    return levels;
}

// Restores the CPU's widest level after each test.
class BlitRowKernels : public ::testing::Test {
protected:
    void TearDown() override { SetSimdLevel(GetSupportedSimdLevel()); }

    // Runs the kernel over the row at every level; the first mismatch fails with its pixel.
    static void ExpectRow(const RowKernel& kernel, const PixelRef& ref, const std::vector<uint32_t>& src,
                          const std::vector<uint32_t>& dst, const char* what)
    {
        std::vector<uint32_t> expected(dst.size());
        for (size_t i = 0; i < dst.size(); ++i)
            expected[i] = ref(dst[i], src[i]);
        for (SimdLevel level : Levels()) {
            SetSimdLevel(level);
            std::vector<uint32_t> out = dst;
            kernel(out.data(), src.data(), int(out.size()));
            if (out == expected)
                continue;
            size_t i = size_t(std::mismatch(out.begin(), out.end(), expected.begin()).first - out.begin());
            FAIL() << what << " level " << int(level) << " pixel " << i << std::hex << ": src " << src[i]
                   << " dst " << dst[i] << " got " << out[i] << " want " << expected[i];
        }
    }

    // Every alpha, source byte and destination byte in every colour channel; each channel gets
    // its own pairing so a lane mix-up shows.
    static void Exhaustive(const RowKernel& kernel, const PixelRef& ref, const char* what)
    {
        std::vector<uint32_t> src(256), dst(256);
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t s = 0; s < 256; ++s) {
                for (uint32_t d = 0; d < 256; ++d) {
                    src[d] = a << 24 | s << 16 | (s ^ 0xA5) << 8 | (255 - s);
                    dst[d] = ((d * 37 + a) & 255) << 24 | d << 16 | ((d * 7 + 3) & 255) << 8 | (d ^ 0x3C);
                }
                ExpectRow(kernel, ref, src, dst, what);
                if (HasFatalFailure())
                    return;
            }
    }
};

// A pixel array whose first pixel starts a cache line, sized exactly.
struct AlignedPixels {
    explicit AlignedPixels(size_t n) : mSize(n), mPixels(new (std::align_val_t(64)) uint32_t[n ? n : 1]) {}
    ~AlignedPixels() { ::operator delete[](mPixels, std::align_val_t(64)); }
    AlignedPixels(const AlignedPixels&) = delete;
    AlignedPixels& operator=(const AlignedPixels&) = delete;
    size_t size() const { return mSize; }
    uint32_t* data() { return mPixels; }
    uint32_t& operator[](size_t i) { return mPixels[i]; }
    uint32_t* begin() { return mPixels; }
    uint32_t* end() { return mPixels + mSize; }

    size_t mSize;
    uint32_t* mPixels;
};

uint32_t Next(uint32_t& state)
{
    state = state * 1103515245u + 12345u;
    return (state >> 8) ^ (state << 20);
}

} // namespace

TEST_F(BlitRowKernels, OntoOpaqueMatchesFormulaForEveryInput)
{
    Exhaustive(BlendRowOntoOpaque, RefOntoOpaque, "onto opaque");
}

TEST_F(BlitRowKernels, AdditiveMatchesFormulaForEveryInput)
{
    Exhaustive(AddRowWithAlpha, RefAddWithAlpha, "add with alpha");
    Exhaustive(AddRowPlain, RefAddPlain, "add plain");
}

TEST_F(BlitRowKernels, ColouredMatchesFormula)
{
    const Colour colours[] = {
        {255, 128, 64, 200}, {0, 255, 1, 255}, {255, 255, 254, 1}, {7, 200, 255, 128},
        {255, 0, 255, 255},  {1, 1, 1, 254},   {128, 64, 32, 0},   {254, 255, 255, 255},
    };
    uint32_t state = 99;
    for (const Colour& c : colours) {
        SCOPED_TRACE(::testing::Message() << "colour " << c.r << "," << c.g << "," << c.b << "," << c.a);
        RowKernel kernel = [&c](uint32_t* d, const uint32_t* s, int n) {
            BlendRowColoured(d, s, n, c.r, c.g, c.b, c.a);
        };
        PixelRef ref = [&c](uint32_t d, uint32_t s) { return RefColoured(d, s, c); };
        // Mostly opaque destinations (the wide path), some groups with a translucent or
        // transparent pixel (the per-pixel path), every source alpha.
        std::vector<uint32_t> src(1 << 16), dst(1 << 16);
        for (size_t i = 0; i < src.size(); ++i) {
            src[i] = uint32_t(i & 255) << 24 | (Next(state) & 0xFFFFFF);
            uint32_t roll = Next(state) % 16;
            uint32_t da = roll == 0 ? 0 : roll == 1 ? Next(state) & 255 : 255;
            dst[i] = da << 24 | (Next(state) & 0xFFFFFF);
        }
        ExpectRow(kernel, ref, src, dst, "coloured");
    }
    // The per-pixel m = (sa * ca) / 255 for every pair, over opaque destinations.
    std::vector<uint32_t> src(256), dst(256);
    for (uint32_t ca = 0; ca < 256; ++ca) {
        const Colour c{Next(state) & 255, Next(state) & 255, Next(state) & 255, ca};
        for (uint32_t sa = 0; sa < 256; ++sa) {
            src[sa] = sa << 24 | (Next(state) & 0xFFFFFF);
            dst[sa] = 0xFF000000u | (Next(state) & 0xFFFFFF);
        }
        ExpectRow([&c](uint32_t* d, const uint32_t* s, int n) { BlendRowColoured(d, s, n, c.r, c.g, c.b, c.a); },
                  [&c](uint32_t d, uint32_t s) { return RefColoured(d, s, c); }, src, dst, "coloured alpha");
    }
}

TEST_F(BlitRowKernels, RowsOfEveryLengthAndOffsetStayInside)
{
    const Colour c{255, 128, 64, 200};
    struct Case {
        const char* name;
        RowKernel kernel;
        PixelRef ref;
    };
    const Case cases[] = {
        {"onto opaque", BlendRowOntoOpaque, RefOntoOpaque},
        {"add with alpha", AddRowWithAlpha, RefAddWithAlpha},
        {"add plain", AddRowPlain, RefAddPlain},
        {"coloured", [&c](uint32_t* d, const uint32_t* s, int n) { BlendRowColoured(d, s, n, c.r, c.g, c.b, c.a); },
         [&c](uint32_t d, uint32_t s) { return RefColoured(d, s, c); }},
    };
    uint32_t state = 7;
    // Every length up to past the first whole cache line after a boundary, and some longer, at
    // every position of the row's start in a 64-byte line: the kernels start and end rows
    // differently by where their lines fall.
    std::vector<int> lengths;
    for (int n = 0; n <= 70; ++n)
        lengths.push_back(n);
    for (int n : {79, 80, 81, 95, 96, 97, 131, 1280})
        lengths.push_back(n);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (int n : lengths)
            for (int offset = 0; offset < 16; ++offset)
                for (bool srcGuard : {false, true}) {
                    // Arrays starting on a line boundary. The destination's pixels before the row
                    // and a line of guard pixels after it must stay as they were; the source is sized exactly, so a kernel reading past
                    // its row trips the sanitizer, or has a line of bright opaque guard pixels after
                    // it, so a step reaching past the row changes the destination's guard. The
                    // source sits elsewhere in its line than the destination. Its alpha comes in
                    // runs (transparent, opaque, between) as sprites have it.
                    const int srcOffset = (offset * 5 + 3) % 16;
                    const size_t kGuard = 16;
                    AlignedPixels src(size_t(n + srcOffset) + (srcGuard ? kGuard : 0)),
                        dst(size_t(n + offset) + kGuard);
                    std::fill(src.begin(), src.end(), 0xFF808080u);
                    uint32_t runLeft = 0, alphaKind = 0;
                    for (size_t i = 0; i < size_t(n + srcOffset); ++i) {
                        if (runLeft-- == 0) {
                            runLeft = Next(state) % 20;
                            alphaKind = Next(state) % 3;
                        }
                        uint32_t a = alphaKind == 0 ? 0u : alphaKind == 1 ? 255u : Next(state) >> 24;
                        src[i] = a << 24 | (Next(state) & 0xFFFFFF);
                    }
                    for (size_t i = 0; i < dst.size(); ++i)
                        dst[i] = 0xFF000000u | Next(state);
                    std::vector<uint32_t> s(src.begin() + srcOffset, src.begin() + srcOffset + n),
                        d(dst.begin() + offset, dst.end() - kGuard);
                    RowKernel shifted = [&](uint32_t* out, const uint32_t*, int len) {
                        AlignedPixels full(dst.size());
                        std::copy(dst.begin(), dst.end(), full.begin());
                        std::copy(out, out + len, full.begin() + offset);
                        k.kernel(full.data() + offset, src.data() + srcOffset, len);
                        std::copy(full.begin() + offset, full.begin() + offset + len, out);
                        EXPECT_TRUE(std::equal(full.begin(), full.begin() + offset, dst.begin()) &&
                                    std::equal(full.end() - kGuard, full.end(), dst.end() - kGuard))
                            << "wrote outside the row, length " << len << " offset " << offset;
                    };
                    ExpectRow(shifted, k.ref, s, d, k.name);
                }
    }
}

}  // namespace BlitRowKernelTest
