#include "platform/IconArt.h"

#include <algorithm>
#include <cmath>

namespace Orvo::Platform::Detail {

namespace {

constexpr int kIconSize = 64;
constexpr int kSamples = 4; // per side, for smooth edges

struct Rgba {
    float r, g, b, a;
};

Rgba Hex(uint32_t rgb, float a = 1.0f)
{
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, a};
}

Rgba Scaled(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Paints `top` over `under`, both with straight alpha.
Rgba Over(Rgba under, Rgba top)
{
    const float a = top.a + under.a * (1.0f - top.a);
    if (a <= 0.0f)
        return {0, 0, 0, 0};
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1.0f - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

bool InRoundedSquare(float x, float y, float radius)
{
    const float cx = std::clamp(x, radius, 1.0f - radius);
    const float cy = std::clamp(y, radius, 1.0f - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// The tower tapers from its foot to the gallery in five bands, white and red, lit from the left.
constexpr float kFootY = 0.86f, kGalleryY = 0.38f;
constexpr float kFootHalf = 0.13f, kTopHalf = 0.085f;
constexpr float kLampX = 0.5f, kLampY = 0.285f;

// The colour at one point of the picture, in unit coordinates (0..1 across and down).
Rgba PointColour(float x, float y)
{
    if (!InRoundedSquare(x, y, 0.17f))
        return {0, 0, 0, 0};
    // Night sky, lighter towards the horizon.
    const float t = std::clamp((y - 0.05f) / 0.8f, 0.0f, 1.0f);
    const Rgba high = Hex(0x142440), low = Hex(0x3E5F86);
    Rgba c = {high.r + (low.r - high.r) * t, high.g + (low.g - high.g) * t, high.b + (low.b - high.b) * t, 1.0f};
    // The beam sweeping out to the left, fading with distance.
    if (x < kLampX) {
        const float spread = (kLampX - x) * 0.42f;
        if (std::fabs(y - kLampY + (kLampX - x) * 0.08f) <= spread)
            c = Over(c, Hex(0xFFF1B8, 0.55f * (0.35f + 0.65f * x / kLampX)));
    }
    // Glow around the lamp.
    const float glow = std::hypot(x - kLampX, (y - kLampY) * 1.2f);
    if (glow < 0.22f)
        c = Over(c, Hex(0xFFE9A0, 0.6f * (1.0f - glow / 0.22f)));
    // The sea, and the rocks the tower stands on.
    if (y > 0.84f)
        c = Hex(0x1D4262);
    if (std::hypot((x - 0.5f) / 0.34f, (y - 0.92f) / 0.1f) <= 1.0f)
        c = Hex(0x3A3834);
    // Tower bands.
    if (y <= kFootY && y >= kGalleryY) {
        const float along = (kFootY - y) / (kFootY - kGalleryY);
        const float half = kFootHalf + (kTopHalf - kFootHalf) * along;
        const float dx = x - 0.5f;
        if (std::fabs(dx) <= half) {
            const int band = std::min(4, int(along * 5.0f));
            const Rgba base = band % 2 ? Hex(0xB83A32) : Hex(0xEDE6DA);
            c = Scaled(base, 0.62f + 0.38f * std::clamp(1.0f - (dx + 0.35f * half) / (1.3f * half), 0.0f, 1.0f));
        }
    }
    // Gallery rail, the lamp room and the cap.
    if (y >= 0.345f && y < kGalleryY && std::fabs(x - 0.5f) <= 0.125f)
        c = Hex(0x2B2B30);
    if (y >= 0.225f && y < 0.345f && std::fabs(x - 0.5f) <= 0.07f)
        c = std::fabs(x - 0.5f) > 0.055f ? Hex(0x2B2B30) : Hex(0xFFE27A);
    if (y >= 0.12f && y < 0.225f && std::fabs(x - 0.5f) <= (y - 0.12f) / 0.105f * 0.1f)
        c = Hex(0x8E2A24);
    return c;
}

IconPicture DrawLighthouse()
{
    IconPicture p;
    p.width = p.height = kIconSize;
    p.argb.resize(size_t(kIconSize) * kIconSize);
    for (int py = 0; py < kIconSize; ++py) {
        for (int px = 0; px < kIconSize; ++px) {
            // Average the samples with their alpha, so edges against nothing stay clean.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba c = PointColour((px + (sx + 0.5f) / kSamples) / kIconSize,
                                               (py + (sy + 0.5f) / kSamples) / kIconSize);
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            uint32_t value = 0;
            if (a > 0.0f) {
                auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
                value = byte(a / (kSamples * kSamples)) << 24 | byte(r / a) << 16 | byte(g / a) << 8 | byte(b / a);
            }
            p.argb[size_t(py) * kIconSize + px] = value;
        }
    }
    return p;
}

} // namespace

const IconPicture* IconResource(uintptr_t id)
{
    if (id != kAppIconResource)
        return nullptr;
    static const IconPicture lighthouse = DrawLighthouse();
    return &lighthouse;
}

} // namespace Orvo::Platform::Detail
