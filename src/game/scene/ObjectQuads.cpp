// Scene objects as textured quads: rotation with scaling, per-corner parallax and shading of
// floor and wall objects, sways, and the light-tool reveal.
#include "game/scene/LightGrid.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace Orvo {

namespace {

// Brightness falls as nearness and rain grow: nearness 0 gives 255, and with rainLevel 1 a
// nearness of 0.5 gives 195 and 1 gives 135. The clamp keeps heavy rain from going below black.
int ShadeLevel(float nearness, float rainLevel)
{
    return std::clamp(255 - int(nearness * 120 * rainLevel), 0, 255);
}

bool IsLightToolType(int type)
{
    return type == Flashlight || type == Uv;
}

} // namespace

// Fills the six vertices of quad and returns the effect type, or 0 when there is no scene, atlas
// table or image. A finished quad is kept, so code that changes position, angle, scale, tint or
// frame must call InvalidateQuad for the change to show.
int SceneObject::BuildQuad(Image* image, QelFile* sc)
{
    if (!sc)
        sc = scene;
    if (quadValid)
        return effectType;
    if (!sc || !sc->HasRectTable() || !image)
        return 0;

    const QuadFrame f = QuadFrameOf(*this, *image, *sc);
    // The minimum of 1 prevents a division by zero. A frame at left 128, 64 wide, in an image 512
    // wide gets u from 0.25 to 0.375.
    const float iw = float(std::max(image->mWidth, 1)), ih = float(std::max(image->mHeight, 1));
    const float uLeft = f.left / iw, uRight = (f.left + f.width) / iw;
    const float vTop = f.top / ih, vBottom = (f.top + f.height) / ih;

    const float w = f.width * scale / 100;
    const float h = f.height * (uniformScale ? scale : verticalScale) / 100;
    // A sceneAlpha of 256 would leave alpha as it is; 128 turns an alpha of 200 into 100.
    const uint32_t uniform = PackArgb(tintR, tintG, tintB, int(alpha) * sc->sceneAlpha / 256);
    uint32_t cornerColor[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};

    // Corners run clockwise from the top left: 0 and 1 are the top, 2 and 3 the bottom. The wall,
    // sway and texture code below relies on this order.
    const float local[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    const double theta = angle * M_PI / 180.0;
    const float cs = float(std::cos(theta)), sn = float(std::sin(theta));
    const bool wall = wallPlane;
    const bool floor = floorPlane && !wallPlane;
    float cx[4], cy[4];
    for (int k = 0; k < 4; ++k) {
        const float lx = local[k][0], ly = local[k][1];
        // With y pointing down, a positive angle turns counterclockwise on screen: at 90 degrees a
        // point to the right of the centre ends up above it.
        const float turnedX = lx * cs + ly * sn;
        cy[k] = y + sc->offsetY + (angle == 0 ? ly : ly * cs - lx * sn);
        if (wall) {
            // The edge nearer the screen's middle lies on the second layer.
            const bool right = lx + x + sc->offsetX > 640;
            // In the right half the left edge (0 and 3) is the near one, in the left half the
            // right edge (1 and 2). Near corners move with secondLayer and are darkened by rain,
            // while far corners follow depthLayer at full brightness.
            const bool nearCorner = right ? (k == 0 || k == 3) : (k == 1 || k == 2);
            const float far = nearCorner ? 0.0f : 1.0f;
            const float second = sc->ParallaxOf(secondLayer);
            cx[k] = x + sc->offsetX + turnedX + second + (sc->ParallaxOf(depthLayer) - second) * far;
            const int p = ShadeLevel(1 - far, sc->rainLevel);
            cornerColor[k] = PackArgb(p, p, p, int(alpha));
        } else if (floor) {
            // n is 0 on the middle row and 1 at y 0 or 768. With parallax[0] 20, parallax[3] 4 and
            // floorFactor 1, a corner at y 576 has n 0.5 and shifts by 12.
            const float n = std::fabs(cy[k] - 384) / 384;
            cx[k] = x + sc->offsetX + turnedX + sc->parallax[3] + (sc->parallax[0] - sc->parallax[3]) * n * sc->floorFactor;
            const int p = ShadeLevel(1 - n, sc->rainLevel);
            cornerColor[k] = PackArgb(p, p, p, int(alpha));
        } else {
            cx[k] = x + sc->offsetX + sc->ParallaxOf(depthLayer) + (angle == 0 ? lx : turnedX);
            if (IsLightToolType(effectType)) {
                // With both lamps off the corners are fully transparent.
                const int a = sc->flashlightOn || sc->uvLampOn ? LightSpotAlpha(*this, *sc, cx[k], cy[k]) : 0;
                cornerColor[k] = PackArgb(tintR, tintG, tintB, a);
            }
        }
    }

    // The object's index shifts the phase, so neighbours do not sway in step.
    const float sway = std::sin(float(index) + sc->sceneClock);
    // Grass moves its top corners by up to 10 pixels and stays rooted; cloth hangs from its top,
    // so its bottom corners move.
    if (effectType == Grass) {
        cx[0] += 10 * sway;
        cx[1] += 10 * sway;
    } else if (effectType == Cloth) {
        cx[2] += 10 * sway;
        cx[3] += 10 * sway;
    } else if (effectType == Character) {
        // The top widens by up to a pixel on each side as it sinks by half a pixel, and narrows as
        // it rises, while the feet stay still.
        cx[0] -= sway;
        cx[1] += sway;
        cy[0] += sway / 2;
        cy[1] += sway / 2;
    }

    // Two triangles that share the diagonal from corner 0 to corner 2.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    const float us[4] = {uLeft, uRight, uRight, uLeft};
    const float vs[4] = {vTop, vTop, vBottom, vBottom};
    const bool perCorner = wall || floor || IsLightToolType(effectType);
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        quad[i] = TexturedVertex{cx[k], cy[k], us[k], vs[k], perCorner ? cornerColor[k] : uniform};
    }
    // Swaying objects move every frame, so their quads are never kept.
    quadValid = effectType != Grass && effectType != Cloth && effectType != Character;
    return effectType;
}

void SceneObject::DrawQuadForm(Graphics* g, Image* image, QelFile* sc)
{
    if (!sc)
        sc = scene;
    if (!g || !image || !sc || !sc->HasRectTable())
        return;
    g->SetLinearFilter(sc->linearFiltering);
    const TexturedVertex(*triangles)[3] = reinterpret_cast<const TexturedVertex(*)[3]>(quad);
    // Light-tool objects are drawn only while their own lamp is on; the other lamp does not reveal
    // them.
    const bool lit = (sc->flashlightOn && effectType == Flashlight) || (sc->uvLampOn && effectType == Uv);
    if (lit) {
        const QuadFrame f = QuadFrameOf(*this, *image, *sc);
        // Alpha is sampled only at the four corners of a quad, which is fine enough up to 64
        // pixels. Larger frames go through the grid.
        if (f.width <= 64 && f.height <= 64) {
            // The corner alphas depend on the light spot, so a kept quad would show the spot where
            // it was before.
            InvalidateQuad();
            BuildQuad(image, sc);
            g->DrawTexturedTriangles(image, triangles, 2);
        } else {
            DrawLightToolGrid(g, *this, image, *sc, f);
        }
        return;
    }
    if (IsLightToolType(effectType))
        return;
    BuildQuad(image, sc);
    // Slanted edges need smoothing even when the scene has filtering off. The scene's setting is
    // put back at the start of the next call.
    if (angle != 0 || effectType == Cloth)
        g->SetLinearFilter(true);
    g->DrawTexturedTriangles(image, triangles, 2);
}

// Stretches the object's current atlas rectangle, cut from variantImage, over the box whose top
// left is x, y. The variant must therefore share the atlas layout. Scale, tint and parallax of the
// object are not applied.
void QelFile::DrawVariantFrame(Graphics* g, int objectIndex, int x, int y, int w, int h)
{
    if (!g || !variantImage || !HasRectTable() || objectIndex < 0 || objectIndex >= int(objects.size()))
        return;
    const auto* r = RectAt(objects[objectIndex]->frame);
    if (!r || variantImage->mWidth <= 0 || variantImage->mHeight <= 0)
        return;
    const float iw = float(variantImage->mWidth), ih = float(variantImage->mHeight);
    const float u0 = r->x1 / iw, v0 = r->y1 / ih, u1 = r->x2 / iw, v1 = r->y2 / ih;
    const uint32_t white = 0xFFFFFFFFu;
    const TexturedVertex c0{float(x), float(y), u0, v0, white};
    const TexturedVertex c1{float(x + w), float(y), u1, v0, white};
    const TexturedVertex c2{float(x + w), float(y + h), u1, v1, white};
    const TexturedVertex c3{float(x), float(y + h), u0, v1, white};
    const TexturedVertex triangles[2][3] = {{c0, c1, c2}, {c0, c2, c3}};
    g->DrawTexturedTriangles(variantImage, triangles, 2);
}

} // namespace Orvo
