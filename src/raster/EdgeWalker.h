// Triangle set-up and edge walking in 16.16 fixed point, shared by every span filler and by
// anything else that wants the same coverage with its own per-pixel stage.
//
// Pixel centres lie at integer coordinates; a centre on a top or left edge is covered, one on
// a bottom or right edge is not. Stepping an edge by whole scanlines lands exactly where the
// pre-step formula would, so triangles sharing an edge meet without gaps or overlap.
#pragma once

#include <array>
#include <cstdint>

namespace Orvo {
namespace Fixed {

// 32-bit arithmetic that wraps like the hardware does, without signed overflow.
inline int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t Shl16(int32_t a) { return int32_t(uint32_t(a) << 16); }

// Smallest integer not below y / 65536.
inline int32_t Ceil16(int32_t y) { return int32_t((int64_t(y) + 0xFFFF) >> 16); }

// 2^48 / d, truncated toward zero: 2^32 over the distance in pixels.
inline int64_t Reciprocal(int32_t d) { return (int64_t(1) << 48) / int64_t(d); }

// Bits 32-63 of a 64-bit product. Only those bits are kept, and they are the same whether the
// product wraps or not, so the multiplication is done unsigned.
inline int32_t MulHigh32(int64_t a, int64_t b)
{
    return int32_t(uint32_t((uint64_t(a) * uint64_t(b)) >> 32));
}

// Slope e / d in 16.16 from a difference e and the reciprocal of d.
inline int32_t Slope(int32_t e, int64_t r) { return MulHigh32(e, r); }

// (s * p) >> 16 with all 64 bits kept, and its low 32 bits.
inline int64_t Mul64(int32_t s, int32_t p) { return (int64_t(s) * int64_t(p)) >> 16; }
inline int32_t Mul(int32_t s, int32_t p) { return int32_t(uint32_t(uint64_t(Mul64(s, p)))); }

} // namespace Fixed

// One vertex as the walker sees it: position and N values to interpolate, all 16.16.
template <int N>
struct WalkVertex {
    int32_t x;
    int32_t y;
    std::array<int32_t, N> c;
};

// Walks the triangle's covered scanlines top to bottom and calls
//   span(int y, int x, int count, std::array<int32_t, N>& start, const std::array<int32_t, N>& step)
// once for each scanline with at least one covered pixel: the count pixels from column x on,
// with the values at the first pixel and their change per pixel (add with wrap).
template <int N, class SpanFn>
inline void WalkTriangle(const WalkVertex<N>& v0, const WalkVertex<N>& v1, const WalkVertex<N>& v2,
                         SpanFn&& span)
{
    using namespace Fixed;
    // Three compare-and-swaps; vertices with equal y keep their order.
    const WalkVertex<N>* top = &v0;
    const WalkVertex<N>* mid = &v1;
    const WalkVertex<N>* bot = &v2;
    if (top->y > mid->y)
        std::swap(top, mid);
    if (mid->y > bot->y)
        std::swap(mid, bot);
    if (top->y > mid->y)
        std::swap(top, mid);

    const int32_t yTop = Ceil16(top->y);
    const int32_t yMid = Ceil16(mid->y);
    const int32_t yBot = Ceil16(bot->y);
    if (yTop == yBot)
        return;

    // The long edge runs from top to bottom and carries all values.
    const int64_t rLong = Reciprocal(Sub(bot->y, top->y));
    const int32_t sx = Slope(Sub(bot->x, top->x), rLong);
    std::array<int32_t, N> sc;
    for (int i = 0; i < N; ++i)
        sc[i] = Slope(Sub(bot->c[i], top->c[i]), rLong);

    const int32_t dyMid = Sub(mid->y, top->y);
    const int32_t xm = Add(top->x, Mul(sx, dyMid));
    if (mid->x == xm)
        return;
    const bool longIsLeft = xm < mid->x;

    // Gradients across the spans, taken where the triangle is widest.
    std::array<int32_t, N> dc;
    if (N > 0) {
        const int64_t rWidth = Reciprocal(Sub(mid->x, xm));
        for (int i = 0; i < N; ++i) {
            const int64_t across = int64_t(mid->c[i]) - int64_t(top->c[i]) - Mul64(sc[i], dyMid);
            dc[i] = MulHigh32(across, rWidth);
        }
    }

    const int32_t p = Sub(Shl16(yTop), top->y);
    int32_t xLong = Add(top->x, Mul(sx, p));
    std::array<int32_t, N> cLong;
    for (int i = 0; i < N; ++i)
        cLong[i] = Add(top->c[i], Mul(sc[i], p));

    auto walk = [&](int32_t y, int32_t lines, int32_t xShort, int32_t sShort) {
        for (; lines > 0; --lines, ++y) {
            const int32_t xL = longIsLeft ? xLong : xShort;
            const int32_t xR = longIsLeft ? xShort : xLong;
            const uint32_t x0 = (uint32_t(xL) + 0xFFFF) & 0xFFFF0000u;
            const uint32_t x1 = (uint32_t(xR) + 0xFFFF) & 0xFFFF0000u;
            const int32_t n = int32_t(x1 - x0) >> 16;
            if (n > 0) {
                const int32_t t = Sub(int32_t(x0), xLong);
                std::array<int32_t, N> start;
                for (int i = 0; i < N; ++i)
                    start[i] = Add(cLong[i], Mul(dc[i], t));
                span(int(y), int(int32_t(x0) >> 16), int(n), start, dc);
            }
            xLong = Add(xLong, sx);
            for (int i = 0; i < N; ++i)
                cLong[i] = Add(cLong[i], sc[i]);
            xShort = Add(xShort, sShort);
        }
    };

    if (yMid > yTop) {
        const int32_t s1 = Slope(Sub(mid->x, top->x), Reciprocal(dyMid));
        walk(yTop, yMid - yTop, Add(top->x, Mul(s1, p)), s1);
    }
    if (yBot > yMid) {
        const int32_t s2 = Slope(Sub(bot->x, mid->x), Reciprocal(Sub(bot->y, mid->y)));
        const int32_t p2 = Sub(Shl16(yMid), mid->y);
        walk(yMid, yBot - yMid, Add(mid->x, Mul(s2, p2)), s2);
    }
}

} // namespace Orvo
