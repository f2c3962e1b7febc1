// Software blits on a 1280x800 ARGB destination beside pixman doing the same operation on the
// same pixels (and memcpy for the opaque copy).
#include "BenchRatio.h"

#include "graphics/MemoryImage.h"

#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Orvo;

namespace {

const int kW = 1280, kH = 800;

// Fills a picture with straight (not premultiplied) alpha. When translucent, columns fall into
// repeating bands 64 pixels wide: transparent, opaque, then a ramp, so a blit meets long runs as
// well as pixels that need real blending. Colour is still written under alpha 0.
std::vector<uint32_t> Pattern(int w, int h, bool translucent)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // In the third band the ramp stands: x = 130, y = 0 gives 390 % 256 = 134. In the
            // other two bands it is overwritten below.
            uint32_t a = translucent ? uint32_t((x * 3 + y) % 256) : 255u;
            // Runs of transparent and opaque pixels as sprites have them.
            if (translucent && (x / 64) % 3 == 0)
                a = 0;
            if (translucent && (x / 64) % 3 == 1)
                a = 255;
            px[size_t(y) * size_t(w) + size_t(x)] =
                a << 24 | uint32_t(x * 7 & 255) << 16 | uint32_t(y * 5 & 255) << 8 | uint32_t((x + y) & 255);
        }
    return px;
}

// pixman works on premultiplied pixels.
std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& px)
{
    std::vector<uint32_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        uint32_t p = px[i], a = p >> 24;
        // The division truncates: a channel of 200 under alpha 128 becomes 25600 / 255 = 100.
        // Alpha 0 clears the colour and alpha 255 leaves it as it was.
        out[i] = a << 24 | (((p >> 16 & 255) * a / 255) << 16) | (((p >> 8 & 255) * a / 255) << 8) |
                 ((p & 255) * a / 255);
    }
    return out;
}

// Holds the same pictures twice, as straight-alpha images for our blits and as premultiplied
// buffers for pixman. Each benchmark builds its own, so what one has blended into its destination
// does not reach the next. The pixman images use the vectors' memory without copying it, so those
// vectors must not be resized while the images exist.
struct Fixture {
    std::unique_ptr<MemoryImage> dst, src, small;
    std::vector<uint32_t> dstPeer, srcPeer, smallPeer;
    pixman_image_t* pDst = nullptr;
    pixman_image_t* pSrc = nullptr;
    pixman_image_t* pSmall = nullptr;

    explicit Fixture(bool translucent)
    {
        std::vector<uint32_t> back = Pattern(kW, kH, false);
        dst = std::make_unique<MemoryImage>();
        dst->SetBits(back.data(), kW, kH, true);
        src = std::make_unique<MemoryImage>();
        std::vector<uint32_t> s = Pattern(kW, kH, translucent);
        src->SetBits(s.data(), kW, kH, true);
        small = std::make_unique<MemoryImage>();
        std::vector<uint32_t> sm = Pattern(kW / 2, kH / 2, translucent);
        small->SetBits(sm.data(), kW / 2, kH / 2, true);
        // No premultiplying is needed here: the background's alpha is 255 throughout, which would
        // leave its colours unchanged.
        dstPeer = back;
        srcPeer = Premultiplied(s);
        smallPeer = Premultiplied(sm);
        pDst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, dstPeer.data(), kW * 4);
        pSrc = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, srcPeer.data(), kW * 4);
        // The last argument is the row length in bytes: 640 pixels of 4 bytes are 2560, which is
        // kW * 2.
        pSmall = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW / 2, kH / 2, smallPeer.data(), kW * 2);
    }
    ~Fixture()
    {
        // The destructor's body runs before the members are destroyed, so the images let go of the
        // buffers while these still exist.
        pixman_image_unref(pDst);
        pixman_image_unref(pSrc);
        pixman_image_unref(pSmall);
    }
    // Our blits pick the run path for an opaque destination; keep it opaque between runs.
    void KeepOpaque() { dst->mHasAlpha = dst->mHasTrans = false; }
};

// Serves as the source rectangle in the plain blits, and as destination and clip in the stretch.
const Rect kFull(0, 0, kW, kH);

void BM_OpaqueCopy(benchmark::State& st)
{
    Fixture f(false);
    for (auto _ : st) {
        // Reset inside the loop, since a blit may change the flags and later iterations would then
        // take another path. It costs two stores per 1280x800 frame.
        f.KeepOpaque();
        f.dst->Blt(f.src.get(), 0, 0, kFull, Color::White, DrawMode::Normal);
        benchmark::DoNotOptimize(f.dst->mBits);
    }
}
void BM_OpaqueCopy_memcpy(benchmark::State& st)
{
    Fixture f(false);
    for (auto _ : st) {
        // One call for the whole picture, 4,096,000 bytes, which relies on the rows lying one
        // after another with no padding.
        std::memcpy(f.dst->mBits, f.src->mBits, size_t(kW) * kH * 4);
        benchmark::DoNotOptimize(f.dst->mBits);
    }
}
void BM_OpaqueCopy_pixman(benchmark::State& st)
{
    Fixture f(false);
    // SRC replaces the destination without reading it, so this is a copy as well.
    for (auto _ : st)
        pixman_image_composite32(PIXMAN_OP_SRC, f.pSrc, nullptr, f.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
}

// The same copy one pixel to the right: every row's source and destination sit at different
// places within 16 bytes, as in most blits of a picture onto another.
void BM_OpaqueCopyShifted(benchmark::State& st)
{
    Fixture f(false);
    for (auto _ : st) {
        f.KeepOpaque();
        // The source is one column narrower, so the copy fills columns 1 to 1279 and needs no
        // clipping on the right.
        f.dst->Blt(f.src.get(), 1, 0, Rect(0, 0, kW - 1, kH), Color::White, DrawMode::Normal);
        benchmark::DoNotOptimize(f.dst->mBits);
    }
}
void BM_OpaqueCopyShifted_pixman(benchmark::State& st)
{
    Fixture f(false);
    for (auto _ : st)
        pixman_image_composite32(PIXMAN_OP_SRC, f.pSrc, nullptr, f.pDst, 0, 0, 0, 0, 1, 0, kW - 1, kH);
}

void BM_AlphaBlend(benchmark::State& st)
{
    // The destination is not restored between iterations, here or in the peer; each blend lands on
    // the result of the one before.
    Fixture f(true);
    for (auto _ : st) {
        f.KeepOpaque();
        f.dst->Blt(f.src.get(), 0, 0, kFull, Color::White, DrawMode::Normal);
    }
}
void BM_AlphaBlend_pixman(benchmark::State& st)
{
    Fixture f(true);
    // OVER computes source + destination * (1 - alpha), which is right only for a source already
    // multiplied by its alpha.
    for (auto _ : st)
        pixman_image_composite32(PIXMAN_OP_OVER, f.pSrc, nullptr, f.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
}

void BM_Additive(benchmark::State& st)
{
    Fixture f(true);
    // The sums pile up from iteration to iteration, and in the peer pixman's ADD stops each
    // channel at 255.
    for (auto _ : st)
        f.dst->Blt(f.src.get(), 0, 0, kFull, Color::White, DrawMode::Additive);
}
void BM_Additive_pixman(benchmark::State& st)
{
    Fixture f(true);
    for (auto _ : st)
        pixman_image_composite32(PIXMAN_OP_ADD, f.pSrc, nullptr, f.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
}

void BM_Coloured(benchmark::State& st)
{
    Fixture f(true);
    const Color c(255, 128, 64, 200);
    for (auto _ : st) {
        f.KeepOpaque();
        f.dst->Blt(f.src.get(), 0, 0, kFull, c, DrawMode::Normal);
    }
}
void BM_Coloured_pixman(benchmark::State& st)
{
    Fixture f(true);
    // pixman wants premultiplied 16-bit channels. Green is 128 * 200 / 255 = 100, and times 257
    // that is 25700; the factor 257 spreads 8 bits over 16, as 255 * 257 = 65535. The
    // multiplication has to come before the division, or the integer arithmetic would lose the
    // fraction.
    pixman_color_t pc = {uint16_t(255 * 200 / 255 * 257), uint16_t(128 * 200 / 255 * 257),
                         uint16_t(64 * 200 / 255 * 257), uint16_t(200 * 257)};
    // Made once ahead of the loop, so building the mask is not timed.
    pixman_image_t* mask = pixman_image_create_solid_fill(&pc);
    for (auto _ : st)
        pixman_image_composite32(PIXMAN_OP_OVER, f.pSrc, mask, f.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_unref(mask);
}

void BM_Stretch2x(benchmark::State& st)
{
    Fixture f(true);
    for (auto _ : st)
        f.dst->StretchBlt(f.small.get(), kFull, Rect(0, 0, kW / 2, kH / 2), kFull, Color::White, DrawMode::Normal,
                          false);
}
void BM_Stretch2x_pixman(benchmark::State& st)
{
    Fixture f(true);
    pixman_transform_t t;
    // A pixman transform leads from destination to source, so a factor of 0.5 enlarges twofold:
    // destination column 100 reads around source column 50.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(f.pSmall, &t);
    // Without this pixman would take the nearest pixel, which is far less work than blending four
    // neighbours.
    pixman_image_set_filter(f.pSmall, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : st)
        pixman_image_composite32(PIXMAN_OP_OVER, f.pSmall, nullptr, f.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
}

const double kAngle = 30.0 * 3.14159265358979 / 180.0;

// The 640x400 picture is placed at (320, 200) and turned about its own middle, which lies another
// (320, 200) further on. Its centre therefore falls on (640, 400), the middle of the frame, as in
// the peer.
void BM_Rotate30(benchmark::State& st)
{
    Fixture f(true);
    for (auto _ : st)
        f.dst->BltRotated(f.small.get(), kW / 4.0f, kH / 4.0f, Rect(0, 0, kW / 2, kH / 2), kFull, Color::White,
                          DrawMode::Normal, kAngle, kW / 4.0f, kH / 4.0f);
}
void BM_Rotate30_pixman(benchmark::State& st)
{
    Fixture f(true);
    // Destination to source: move the centre to the origin, turn back, move to the source centre.
    pixman_transform_t t;
    // With the forward matrix passed first, each later call is applied after the earlier ones, so
    // their order matters. The destination centre (640, 400) goes to (0, 0), stays there under the
    // turn and ends at source (320, 200). A point 100 pixels to its right goes to (100, 0), then
    // about (86.6, -50), then (406.6, 150).
    pixman_transform_init_translate(&t, pixman_double_to_fixed(-kW / 2.0), pixman_double_to_fixed(-kH / 2.0));
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(kAngle)),
                            pixman_double_to_fixed(-std::sin(kAngle)));
    pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(kW / 4.0), pixman_double_to_fixed(kH / 4.0));
    pixman_image_set_transform(f.pSmall, &t);
    // Destination pixels that map outside the picture read as transparent, pixman's default, so
    // OVER leaves them alone.
    pixman_image_set_filter(f.pSmall, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : st)
        pixman_image_composite32(PIXMAN_OP_OVER, f.pSmall, nullptr, f.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
}

// Times are recorded in the benchmark's own unit, so both sides of a pair must use the same one or
// the ratio would be off by a factor of a thousand.
BENCHMARK(BM_OpaqueCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpaqueCopy_memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpaqueCopy_pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpaqueCopyShifted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpaqueCopyShifted_pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlend_pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Additive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Additive_pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Coloured)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Coloured_pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch2x)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch2x_pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rotate30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rotate30_pixman)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The opaque copy stands in two pairs, once against the plain memory copy and once against
    // pixman; it is measured once per round and both ratios use the same median.
    return OrvoBench::RunWithRatios(argc, argv,
                                    {
                                        {"opaque copy vs memcpy", "BM_OpaqueCopy", "BM_OpaqueCopy_memcpy"},
                                        {"opaque copy vs pixman SRC", "BM_OpaqueCopy", "BM_OpaqueCopy_pixman"},
                                        {"opaque copy one pixel sideways vs pixman SRC", "BM_OpaqueCopyShifted",
                                         "BM_OpaqueCopyShifted_pixman"},
                                        {"alpha blend vs pixman OVER", "BM_AlphaBlend", "BM_AlphaBlend_pixman"},
                                        {"additive vs pixman ADD", "BM_Additive", "BM_Additive_pixman"},
                                        {"coloured vs pixman OVER with mask", "BM_Coloured", "BM_Coloured_pixman"},
                                        {"filtered stretch 2x vs pixman bilinear", "BM_Stretch2x",
                                         "BM_Stretch2x_pixman"},
                                        {"rotate 30 vs pixman bilinear", "BM_Rotate30", "BM_Rotate30_pixman"},
                                    });
}
