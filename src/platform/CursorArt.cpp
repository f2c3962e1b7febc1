#include "platform/CursorArt.h"

#include <cmath>
#include <functional>

namespace Orvo::Platform::Detail {

namespace {

constexpr int kSize = 32;
constexpr float kCentre = 15.5f;
constexpr float kOutline = 1.6f;
constexpr uint32_t kFill = 0xFFF8E6A8u;    // pale gold
constexpr uint32_t kEdge = 0xFF2A1E12u;    // dark brown
constexpr uint32_t kGlass = 0x80B8DCF0u;   // the lens, half see-through
constexpr uint32_t kHandle = 0xFF7A4A22u;

// What a point of the picture is: 0 nothing, else an ARGB colour of a solid part.
using Shape = std::function<uint32_t(float x, float y)>;

constexpr float kTipY = 3.0f;

// An arrow pointing up with its tip at (15.5, 3): a head 24 wide and 13 long on a shaft 8 wide.
bool UpArrow(float x, float y)
{
    const float dx = std::fabs(x - kCentre);
    if (y >= kTipY && y <= 16.0f && dx <= (y - kTipY) * (12.0f / 13.0f))
        return true;
    return y > 15.5f && y <= 28.5f && dx <= 4.0f;
}

// Everything within kOutline of a solid part, and not in it, is edge.
uint32_t WithEdge(const Shape& solid, float x, float y)
{
    if (uint32_t c = solid(x, y))
        return c;
    for (int k = 0; k < 12; ++k) {
        const float a = float(k) * 6.2831853f / 12.0f;
        if (solid(x + kOutline * std::cos(a), y + kOutline * std::sin(a)) >> 24 == 0xFF)
            return kEdge;
    }
    return 0;
}

void Paint(CursorPicture& picture, const Shape& shape)
{
    picture.width = picture.height = kSize;
    picture.argb.assign(size_t(kSize) * kSize, 0);
    // Four by four samples a pixel: smooth edges at any angle.
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float a = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const uint32_t c = WithEdge(shape, x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
                    const float ca = float(c >> 24) / 255.0f;
                    a += ca;
                    r += ca * float((c >> 16) & 255);
                    g += ca * float((c >> 8) & 255);
                    b += ca * float(c & 255);
                }
            }
            if (a <= 0)
                continue;
            auto channel = [&](float v) { return uint32_t(std::lround(v / a)) & 255; };
            picture.argb[size_t(y) * kSize + x] =
                uint32_t(std::lround(a / 16.0f * 255.0f)) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
}

} // namespace

bool DrawCursorResource(uintptr_t id, CursorPicture& picture)
{
    // Clockwise turn from up, in eighths, for 102..109.
    static const int kTurns[] = {0, 4, 6, 2, 1, 7, 5, 3};
    if (id >= kFirstCursorResource && id < kLastCursorResource) {
        const int turn = kTurns[id - kFirstCursorResource];
        const float angle = float(turn) * 0.78539816f;
        // Diagonal arrows are drawn smaller so that their corners stay on the square picture.
        const float scale = turn % 2 ? 0.8f : 1.0f;
        const float c = std::cos(angle) / scale, s = std::sin(angle) / scale;
        // A point of the picture turned back onto the upright arrow.
        Paint(picture, [c, s](float x, float y) -> uint32_t {
            const float dx = x - kCentre, dy = y - kCentre;
            return UpArrow(kCentre + dx * c + dy * s, kCentre - dx * s + dy * c) ? kFill : 0;
        });
        // The hot spot is the tip of the arrow's outline, turned the same way.
        const float tipX = 0.0f, tipY = (kTipY - kCentre) * scale - kOutline;
        const float fc = c * scale, fs = s * scale;
        const float hx = kCentre + tipX * fc - tipY * fs, hy = kCentre + tipX * fs + tipY * fc;
        picture.hotX = std::min(kSize - 1, std::max(0, int(std::floor(hx))));
        picture.hotY = std::min(kSize - 1, std::max(0, int(std::floor(hy))));
        return true;
    }
    if (id == kLastCursorResource) {
        // The magnifier: a rimmed lens at the top left, the handle to the bottom right.
        Paint(picture, [](float x, float y) -> uint32_t {
            const float d = std::hypot(x - 12.5f, y - 12.5f);
            if (d <= 7.0f)
                return kGlass;
            if (d <= 10.0f)
                return kFill;
            const float t = ((x - 19.0f) + (y - 19.0f)) / 2.0f, off = std::fabs((x - 19.0f) - (y - 19.0f)) * 0.7071f;
            return t >= 0.0f && t <= 10.0f && off <= 2.6f ? kHandle : 0;
        });
        picture.hotX = 12;
        picture.hotY = 12;
        return true;
    }
    return false;
}

} // namespace Orvo::Platform::Detail
