// Drawing of the weather layer: snow and glints over the whole screen, and the ripples, dust motes
// and drips of one scene object at a time, so that they are layered with that object.
#include "game/script/WeatherLayer.h"

#include "game/shell/GameApp.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kPi = 3.14159265358979f;

// A missing array or a layer outside 0 to 3 gives 0, so the object is drawn unshifted instead of
// reading past the four offsets.
float LayerOffset(const float* offsets, int layer)
{
    return offsets && layer >= 0 && layer < 4 ? offsets[layer] : 0.0f;
}

// Fades in over the first fifth of a mote's age and out over the rest.
float MoteFade(float age)
{
    // Both branches meet at 1 for age 0.2. Age 0.1 gives 0.5 on the way in, 0.6 gives 0.5 on the
    // way out, and age 1 gives 0.
    return age < 0.2f ? age / 0.2f : (1 - age) / 0.8f;
}

Orvo::TexturedVertex Vertex(float x, float y, float u, float v, uint32_t colour)
{
    return Orvo::TexturedVertex{x, y, u, v, colour};
}

} // namespace

void WeatherLayer::DrawTriangles(Orvo::Graphics* g, Orvo::Image* texture, int count)
{
    if (!(count > 0 && texture))
        return;
    // Each triangle carries its own colour: the colour left by whatever was drawn before (a black
    // text, a tinted object) must not darken the flakes and motes as well.
    const Orvo::Color before = g->GetColor();
    g->SetColor(Orvo::Color::White);
    g->DrawTexturedTriangles(texture, mTriangles.get(), count);
    g->SetColor(before);
}

void WeatherLayer::DrawSnow(Orvo::Graphics* g, float, float amount, float, bool glints)
{
    if (!g)
        return;
    const bool on3D = g->mIs3D;

    if (on3D && glints) {
        g->SetModulateImages(true);
        g->SetDrawMode(Orvo::DrawMode::Additive);
        // The gust pulls only the lower right corner of a glint outward: 5 pixels at phase 0, none
        // at phase 1 or in the calm.
        const float shift = GustPhase < 1 ? 5 * std::cos(GustPhase * kPi / 2) : 0.0f;
        int count = 0;
        for (const WeatherMote& m : SnowDust) {
            if (m.Age >= 1)
                continue;
            // The same curve as MoteFade, scaled to a peak alpha of 100: age 0.6 gives 0.5 and so
            // alpha 50.
            const float f = m.Age < 0.2f ? m.Age / 0.2f : 1 - (m.Age - 0.2f) / 0.8f;
            const int alpha = int(f * 100);
            // A colour word of 0 reads as "no vertex colour" to the renderer, which would then
            // draw the triangle opaque; an invisible glint is left out instead.
            if (alpha <= 0)
                continue;
            const uint32_t c = Orvo::Color(m.Red, m.Green, m.Blue, alpha).ToInt();
            Orvo::TexturedVertex* t = mTriangles[count++];
            t[0] = Vertex(m.X + 2, m.Y - 2, 0.5f, 0, c);
            t[1] = Vertex(m.X + 12 + shift, m.Y + 2, 1, 1, c);
            t[2] = Vertex(m.X - 2, m.Y + 2, 0, 1, c);
        }
        // The batch must be drawn before the snowflakes below, which refill mTriangles from its
        // start.
        DrawTriangles(g, SnowImage, count);
        g->SetModulateImages(false);
        g->SetDrawMode(Orvo::DrawMode::Normal);
    }

    // Written as a negated test so that a NaN amount also leaves here, before it is converted to a
    // flake count.
    if (!SmokeImage || !(amount > 0))
        return;
    // The amount thins the snow twice: 0.5 draws only the first 1500 flakes, and the alpha below
    // is halved too.
    const int n = std::min(int(amount * kSnowflakeCount), kSnowflakeCount);
    g->SetModulateImages(true);
    Orvo::Image* texture = on3D ? SnowImage : SnowLowImage;
    // On the 3D path the size is half the triangle's width, on the other path the image's full
    // width, so the nearly doubled base gives flakes of similar size: 5.5 and 5 pixels at depth
    // 1000.
    const float base = on3D ? 2.75f : 5.0f;
    const int W = mApp ? mApp->mWidth : (g->mDestImage ? g->mDestImage->mWidth : 0);
    const int H = mApp ? mApp->mHeight : (g->mDestImage ? g->mDestImage->mHeight : 0);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const WeatherParticle& f = Snowflakes[size_t(i)];
        // Update puts a flake that falls below depth 150 back to 1000, so d stays between 0.15 and
        // 1 and the divisions by it are bounded.
        const float d = f.Z / 1000;
        const float size = base / d;
        int m;
        // Alpha falls to 0 at the ends of the depth range and at the field's edges, which hides
        // the jump when Update wraps a flake. The first matching case decides, depth before X
        // before Y: depth 200 gives 75 wherever the flake is. The ramps reach 150 where the plain
        // case takes over.
        if (f.Z < 250)
            m = int((f.Z - 150) * 1.5f);
        else if (f.Z > 950)
            m = int((1000 - f.Z) * 3);
        else if (f.X < 50)
            m = int(f.X * 3);
        else if (f.X > 950)
            m = int((1000 - f.X) * 3);
        else if (f.Y < 50)
            m = int(f.Y * 3);
        else if (f.Y > 950)
            m = int((1000 - f.Y) * 3);
        else
            m = 150;
        const int alpha = int(m * amount);
        // Perspective about the middle column and the row a quarter down the screen. With W 1024
        // and d 1, X 0 lands at 128 and X 1000 at 896; at d 0.5 the same flakes spread to -256 and
        // 1280, off the screen.
        const float sx = (f.X - 500) / d * 0.25f * 3 * W / 1000 + W / 2;
        const float sy = (f.Y - 500) / d * 0.25f * 1.5f * H / 1000 + H / 4;
        if (FrameMode) {
            if (FrameCircle) {
                // For a circle FrameX and FrameY are the centre and FrameWidth the radius;
                // comparing squares avoids a root for each flake.
                const float dx = FrameX - sx, dy = FrameY - sy;
                if (dx * dx + dy * dy > float(FrameWidth) * float(FrameWidth))
                    continue;
            } else if (sx < FrameX || sx > FrameX + FrameWidth || sy < FrameY || sy > FrameY + FrameHeight) {
                continue;
            }
        }
        if (alpha <= 0)
            continue; // invisible; and a colour word of 0 would draw opaque on the 3D path
        const Orvo::Color colour(255, 255, 255, alpha);
        if (on3D) {
            const uint32_t c = colour.ToInt();
            Orvo::TexturedVertex* t = mTriangles[count++];
            t[0] = Vertex(sx, sy - size, 0.5f, 0, c);
            t[1] = Vertex(sx + size, sy + size, 1, 1, c);
            t[2] = Vertex(sx - size, sy + size, 0, 1, c);
        } else if (texture) {
            g->SetColor(colour);
            g->DrawImage(texture, int(sx - size / 2), int(sy - size / 2), int(size), int(size));
        }
    }
    if (on3D)
        DrawTriangles(g, texture, count);
    g->SetModulateImages(false);
}

void WeatherLayer::DrawRipples(Orvo::Graphics* g, int key, const float* layerOffsets, float depthBlend, float)
{
    if (!g)
        return;
    g->SetModulateImages(true);
    const int n = ActiveRipples();
    // Update ages the same ActiveRipples() slots. The two bounds have to agree, or a ripple that
    // is drawn but never aged would stay on the screen.
    for (int i = 0; i < n; ++i) {
        const WeatherParticle& r = Ripples[size_t(i)];
        if (!(r.Life > 0) || int(r.Key) != key)
            continue;
        // Life 1 shows the first stage, below 0.2 the last.
        const int stage = std::clamp(5 - int(r.Life * 5), 0, kRippleStages - 1);
        Orvo::Image* image = RippleImages[stage];
        if (!image)
            continue;
        // f is 0 at row 384 and 1 at rows 0 and 768. The ripple moves with layer 3 at the middle
        // row and nearer to layer 0 away from it. With offsets 20 and 4, a blend of 1 and Y 576, f
        // is 0.5, the shift 12 and the scale 1.25.
        const float f = std::fabs(r.Y - 384) / 384;
        const float shift =
            (LayerOffset(layerOffsets, 0) - LayerOffset(layerOffsets, 3)) * f * depthBlend + LayerOffset(layerOffsets, 3);
        const float scale = f * 0.5f + 1;
        const int w = int(image->mWidth * scale), h = int(image->mHeight * scale);
        g->SetColor(Orvo::Color(int(r.Colour)));
        g->DrawImage(image, int(r.X + shift - w / 2), int(r.Y - h / 2), w, h);
    }
    g->SetModulateImages(false);
}

void WeatherLayer::DrawStucco(Orvo::Graphics* g, int key, int layer, const float* layerOffsets)
{
    if (!g || !g->mIs3D)
        return;
    g->SetModulateImages(true);
    const float o = LayerOffset(layerOffsets, layer);
    int count = 0;
    for (const WeatherMote& m : StuccoMotes) {
        if (m.Key != key || m.Age > 1)
            continue;
        const int alpha = int(m.Alpha * MoteFade(m.Age));
        // Free records have alpha 0; see the glints for why such triangles stay out.
        if (alpha <= 0)
            continue;
        const uint32_t c = Orvo::Color(m.Red, m.Green, m.Blue, alpha).ToInt();
        Orvo::TexturedVertex* t = mTriangles[count++];
        t[0] = Vertex(m.X + o, m.Y - 4, 0.5f, 0, c);
        t[1] = Vertex(m.X + 4 + o, m.Y + 4, 1, 1, c);
        t[2] = Vertex(m.X - 4 + o, m.Y + 4, 0, 1, c);
    }
    DrawTriangles(g, SmokeImage, count);
    g->SetModulateImages(false);
}

void WeatherLayer::DrawDrips(Orvo::Graphics* g, int key, const float* layerOffsets)
{
    if (!g)
        return;
    // AddDrip refuses a key that already has a drip, so the first match is the only one.
    const Drip* d = nullptr;
    for (const Drip& each : Drips)
        if (each.Key == key) {
            d = &each;
            break;
        }
    g->SetModulateImages(true);
    g->SetDrawMode(Orvo::DrawMode::Normal);
    g->SetColor(Orvo::Color(255, 255, 255, 255));
    if (d) {
        const float o = LayerOffset(layerOffsets, d->Layer);
        // Phase has three meanings, told apart by its value and by Y: up to 1 above the end the
        // drop swells, beyond 1 it is the fall speed, and at the end it is the splash's progress.
        if (d->Y < d->EndY && d->Phase > 1) {
            if (DropImage)
                g->DrawImage(DropImage, int(o + d->X - 2), int(d->Y - 4), 4, 8);
        } else if (d->Y < d->EndY) {
            if (Orvo::Image* image = DropStartImage) {
                const int w = image->mWidth, h = image->mHeight;
                // Three cells show the swelling: phase 0.5 picks cell 1, and phase 1, which would
                // give 3, is held to the last cell, 2.
                const int cell = std::min(int(d->Phase * 3), 2);
                g->DrawImage(image, Orvo::Rect(int(o + d->X - w / 6), int(d->Y - h / 2), w / 3, h),
                             Orvo::Rect(w / 3 * cell, 0, w / 3, h));
            }
        } else if (Orvo::Image* image = DropSplashImage) {
            const int c = image->mWidth / 12, h = image->mHeight;
            // Update holds the splash phase at 0.99 or less, so the cell ends at 10, inside the
            // strip of twelve, while the picture grows to nearly twice its size and its alpha
            // falls to 3.
            const int cell = int(d->Phase * 11);
            const float s = d->Phase + 1;
            g->SetColor(Orvo::Color(255, 255, 255, 255 - int(d->Phase * 255)));
            g->DrawImage(image,
                         Orvo::Rect(int(o + d->X - c * s / 2), int(d->Y - h * s / 2), int(c * s), int(h * s)),
                         Orvo::Rect(c * cell, 0, c, h));
        }
    }
    g->SetModulateImages(false);
}
