/*
 * Draws three effects bound to an owner object, all needing a 3D screen: its picture bent by waves
 * on a triangle grid, textured rays leaving its position, and glints running round its outline.
 * Update advances time and state, which the drawing methods then read. For the waving mesh PreDraw
 * and Draw work as a pair, since the first hides the owner by zeroing its alpha and the second
 * restores it. Filter and draw mode changes are undone after drawing.
 */
#include "game/scene/FxMesh.h"

#include "app/Random.h"
#include "game/scene/FxCommon.h"
#include "game/scene/QelFile.h"
#include "graphics/DrawTypes.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Orvo {

namespace {
constexpr float kPi = 3.14159265358979f;
}

// ---- roots

void CFxRoots::Update(float dt)
{
    t += dt * 0.005f;
    // Fades the waves from full strength to none over 100 units of dt; at 0 the mesh lies flat.
    if (freezing)
        level = std::max(0.0f, level - dt * 0.01f);
}

// The text is not read: any parameter starts the fade, and no method here stops it again.
void CFxRoots::SetParam(const char*) { freezing = true; }

void CFxRoots::PreDraw(Graphics* g)
{
    savedAlpha = owner->alpha;
    if (Fx::On3D(g))
        owner->alpha = 0;
}

void CFxRoots::GridOf(int a, int b, int& columns, int& rows)
{
    // Whole cells only, so the remainder stretches them: 200 x 130 gives 3 x 2 cells of about 67 x
    // 65 pixels.
    columns = a / 64;
    rows = b / 64;
    // Very large frames get larger cells rather than a larger buffer.
    while (columns * rows > kMaxCells) {
        // Trimming the longer count keeps the grid's shape roughly even: 2048 x 2048 starts at 32
        // x 32 and ends at 22 x 22, which is 484 cells.
        if (columns >= rows)
            --columns;
        else
            --rows;
    }
}

void CFxRoots::Draw(Graphics* g)
{
    if (!Fx::On3D(g))
        return;
    // Restored before the checks below, so an early return does not leave the owner hidden.
    owner->alpha = savedAlpha;
    QelFile* sc = owner->scene;
    Image* atlas = Fx::AtlasOf(owner);
    const auto* rect = sc ? sc->RectAt(owner->frame) : nullptr;
    if (!rect || !atlas || atlas->mWidth <= 0 || atlas->mHeight <= 0)
        return;
    g->SetLinearFilter(true);
    const int x1 = std::max(0, int(rect->x1)), y1 = std::max(0, int(rect->y1));
    int a = rect->x2 - x1, b = rect->y2 - y1;
    // A side without extent falls back to the full atlas size.
    if (a <= 0)
        a = atlas->mWidth;
    if (b <= 0)
        b = atlas->mHeight;
    int columns = 0, rows = 0;
    GridOf(a, b, columns, rows);
    if ((a > 64 || b > 64) && columns > 0 && rows > 0) {
        const float u0 = float(x1) / atlas->mWidth, u1 = float(x1 + a) / atlas->mWidth;
        const float v0 = float(y1) / atlas->mHeight, v1 = float(y1 + b) / atlas->mHeight;
        const uint32_t color = Color(owner->tintR, owner->tintG, owner->tintB, int(owner->alpha)).ToInt();
        const float baseX = sc->offsetX + owner->x + sc->ParallaxOf(owner->depthLayer);
        const float baseY = sc->offsetY + owner->y;
        auto corner = [&](int i, int j) {
            TexturedVertex v;
            const float X = baseX - a / 2.0f + float(a) * i / columns;
            const float Y = baseY - b / 2.0f + float(b) * j / rows;
            // The shift depends only on the corner's place and the time, so neighbouring cells
            // compute the same spot for a shared corner and no gaps open. It reaches 5 pixels at
            // full level, and a wave repeats about every 201 pixels.
            v.x = X + std::sin(X / 32 + t) * 5 * level;
            v.y = Y + std::cos(Y / 32 + t) * 5 * level;
            v.u = u0 + (u1 - u0) * i / columns;
            v.v = v0 + (v1 - v0) * j / rows;
            v.color = color;
            return v;
        };
        // Two triangles for each cell, so a 3 x 2 grid needs 12.
        std::unique_ptr<TexturedVertex[][3]> tris(new TexturedVertex[size_t(columns) * rows * 2][3]);
        size_t n = 0;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i) {
                const TexturedVertex tl = corner(i, j), tr = corner(i + 1, j);
                const TexturedVertex br = corner(i + 1, j + 1), bl = corner(i, j + 1);
                tris[n][0] = tl;
                tris[n][1] = tr;
                tris[n][2] = br;
                ++n;
                tris[n][0] = tl;
                tris[n][1] = br;
                tris[n][2] = bl;
                ++n;
            }
        g->DrawTexturedTriangles(atlas, tris.get(), int(n));
    }
    g->SetLinearFilter(false);
}

// ---- warp

CFxWarp::CFxWarp(SceneObject* owner) : QelFx(owner)
{
    Fx::PlaySound("Magic2");
    texture = Fx::LoadImage(owner, "Data/Images/warp");
}

// The texture was loaded for this effect alone, so it is released here.
CFxWarp::~CFxWarp() { delete texture; }

void CFxWarp::Update(float dt)
{
    const int before = int(100 * t);
    t += dt * 0.01f;
    // 100 * t grows by dt, so about one ray appears per unit of time. A long step still adds just
    // one: dt = 3 gives one ray, not three.
    if (int(100 * t) != before) {
        Ray r;
        r.angle = float(CrtRand() % 255) / 255.0f * 2 * kPi;
        // Later rays are wider: the half width starts near 5 and reaches its cap of 50 at t = 4.5.
        r.halfWidth = std::min(10 * t + 5, 50.0f);
        r.red = CrtRand() % 255;
        r.green = CrtRand() % 255;
        r.blue = CrtRand() % 255;
        rays.push_back(r);
    }
    for (Ray& r : rays) {
        // The outer end moves first; once it is past 200 half widths the inner end follows at the
        // same speed, so the length then stays constant. With a half width of 5 that begins at
        // 1000 pixels, after about 100 units, and the ray is removed about 100 units later.
        r.outer += 10 * dt;
        if (r.outer > 200 * r.halfWidth)
            r.inner += 10 * dt;
    }
    rays.erase(std::remove_if(rays.begin(), rays.end(), [](const Ray& r) { return r.inner > 1000; }), rays.end());
}

void CFxWarp::PreDraw(Graphics* g)
{
    if (!Fx::On3D(g))
        return;
    g->SetDrawMode(DrawMode::Additive);
    g->SetLinearFilter(true);
    for (const Ray& r : rays) {
        if (r.outer - r.inner <= 5 || !texture)
            continue;
        const float sa = std::sin(r.angle), ca = std::cos(r.angle);
        const float p1x = owner->x + r.inner * sa, p1y = owner->y + r.inner * ca;
        const float p2x = owner->x + r.outer * sa, p2y = owner->y + r.outer * ca;
        const float dx = p2x - p1x, dy = p2y - p1y;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len <= 0)
            continue;
        // A vector across the ray, one half width long; adding and subtracting it at both ends
        // gives the four corners of the quad.
        const float nx = -dy / len * r.halfWidth, ny = dx / len * r.halfWidth;
        const uint32_t color = Color(r.red, r.green, r.blue, 255).ToInt();
        const TexturedVertex a{p1x + nx, p1y + ny, 0, 0, color};
        const TexturedVertex b{p1x - nx, p1y - ny, 1, 0, color};
        const TexturedVertex c{p2x - nx, p2y - ny, 1, 1, color};
        const TexturedVertex d{p2x + nx, p2y + ny, 0, 1, color};
        // Both triangles share the diagonal from a to c, and the texture is stretched over the
        // whole ray, however long.
        TexturedVertex tris[2][3] = {{a, b, c}, {a, c, d}};
        g->DrawTexturedTriangles(texture, tris, 2);
    }
    g->SetDrawMode(DrawMode::Normal);
    g->SetLinearFilter(false);
}

// ---- glow

CFxGlowContour::CFxGlowContour(SceneObject* owner) : QelFx(owner)
{
    QelFile* sc = owner->scene;
    if (!sc)
        return;
    // The larger side serves as search radius, so the scan below starts at or beyond the edges and
    // works inwards.
    const int R = std::max(sc->GetObjectWidth(sc->PositionOf(owner)), sc->GetObjectHeight(sc->PositionOf(owner)));
    Image* atlas = Fx::AtlasOf(owner);
    // Sixty directions, six degrees apart, give at most 60 points. They are stored in angular
    // order, which is what lets the glint travel round the outline by index.
    for (int e = 0; e < 360; e += 6) {
        const float th = -float(e) * kPi / 180.0f;
        for (int r = R; r >= 1; r -= 2) {
            const int dx = int(r * std::sin(th)), dy = int(r * std::cos(th));
            const uint32_t p = owner->GetPixelAt(int(owner->x) + dx, int(owner->y) + dy, atlas, sc, true);
            const int al = int(p >> 24), red = int((p >> 16) & 0xFF), gr = int((p >> 8) & 0xFF), bl = int(p & 0xFF);
            // The first pixel that is opaque and bright enough wins; dark ones are passed over. A
            // direction without such a pixel adds no point.
            if (al > 60 && (red > 50 || gr > 50 || bl > 50)) {
                points.push_back({dx, dy, red, gr, bl});
                break;
            }
        }
    }
}

void CFxGlowContour::Update(float dt)
{
    c += dt;
    // The extra 10 lets the fading tail run off the last point before the round restarts: with 60
    // points, c goes back to 0 after passing 70.
    if (c > float(points.size() + 10))
        c = 0;
}

void CFxGlowContour::SetParam(const char* text)
{
    // Expects 'C' and a digit, as in "C1"; other text is ignored. Any other second character, or
    // none, gives white. The colours sampled from the picture are overwritten and not kept.
    if (!text || text[0] != 'C')
        return;
    int r = 255, gr = 255, b = 255;
    switch (text[1]) {
    case '0': r = 135; gr = 87; b = 25; break;
    case '1': r = 255; gr = 120; b = 0; break;
    case '2': r = 50; gr = 255; b = 255; break;
    case '3': r = 50; gr = 50; b = 255; break;
    default: break;
    }
    for (Point& p : points) {
        p.red = r;
        p.green = gr;
        p.blue = b;
    }
}

void CFxGlowContour::Draw(Graphics* g)
{
    if (!Fx::On3D(g))
        return;
    g->SetDrawMode(DrawMode::Additive);
    g->SetModulateImages(true);
    const int ox = owner->scene ? owner->scene->offsetX : 0;
    const int oy = owner->scene ? owner->scene->offsetY : 0;
    if (c > 0 && IMAGE_FIREWORKS) {
        for (size_t i = 0; i < points.size(); ++i) {
            const float fi = float(i);
            // Only points up to 10 places behind c are lit, brightest at the front: with c = 25,
            // point 25 has alpha 255, point 20 has 127 and point 15 has 0.
            if (fi < c - 10 || fi > c)
                continue;
            const int alpha = std::min(int(255 * (fi - (c - 10)) / 10), 255);
            const Point& p = points[i];
            g->SetColor(Color(p.red, p.green, p.blue, alpha));
            // Half the picture's size is taken off so that it is centred on the outline point.
            g->DrawImage(IMAGE_FIREWORKS, int(owner->x) + p.dx + ox - IMAGE_FIREWORKS->mWidth / 2,
                         int(owner->y) + p.dy + oy - IMAGE_FIREWORKS->mHeight / 2);
        }
    }
    g->SetModulateImages(false);
    g->SetDrawMode(DrawMode::Normal);
}

} // namespace Orvo
