/*
 * Builds the lit part of an object as a grid of textured triangles and draws it. The frame from
 * QuadFrameOf is cut into cells, each corner gets its alpha from LightSpotAlpha, and each lit cell
 * adds two triangles to SceneTriangleBatch. DrawLightToolGrid draws straight after filling,
 * because the next fill overwrites the table.
 */
#include "game/scene/LightGrid.h"

#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace Orvo {

TexturedVertex SceneTriangleBatch[kSceneBatchTriangles][3];

QuadFrame QuadFrameOf(const SceneObject& o, const Image& image, const QelFile& sc)
{
    QuadFrame f;
    if (&image == o.ownImage) {
        f.width = image.mWidth;
        f.height = image.mHeight;
        return f;
    }
    int right = 0, bottom = 0;
    if (const auto* r = sc.RectAt(o.frame)) {
        f.left = std::max<int>(r->x1, 0);
        f.top = std::max<int>(r->y1, 0);
        right = r->x2;
        bottom = r->y2;
    }
    // Measured from the raised edge, so x1 = -4 and x2 = 60 give 60, not 64.
    f.width = right - f.left;
    f.height = bottom - f.top;
    if (f.width <= 0)
        f.width = image.mWidth;
    if (f.height <= 0)
        f.height = image.mHeight;
    return f;
}

int LightSpotAlpha(const SceneObject& o, const QelFile& sc, float x, float y)
{
    const float dx = x - sc.lightX, dy = y - sc.lightY;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Kept as the reveal always behaved: a corner right on the spot is dark.
    if (d == 0)
        return 0;
    // Fades in a straight line with distance: both alphas at 255 give 254, and 150 pixels away
    // half of that, 127.
    return int((o.alpha * sc.sceneAlpha / 256) * (1 - std::min(d / 300, 1.0f)));
}

int FillLightToolGrid(const SceneObject& o, const Image& image, const QelFile& sc, const QuadFrame& f)
{
    if (image.mWidth <= 0 || image.mHeight <= 0)
        return 0;
    const float uLeft = float(f.left) / image.mWidth, vTop = float(f.top) / image.mHeight;
    const float uRight = float(f.left + f.width) / image.mWidth;
    const float vBottom = float(f.top + f.height) / image.mHeight;
    const float sw = f.width * o.scale / 100, sh = f.height * o.scale / 100;
    // Rounding down makes the cells 64 pixels or larger: a width of 200 gives 3 columns of about
    // 67. A side under 64 gets no grid, which also keeps zero out of the divisions in corner.
    const int columns = int(sw) / 64, rows = int(sh) / 64;
    if (columns <= 0 || rows <= 0)
        return 0;
    const float baseX = o.x + sc.offsetX + sc.ParallaxOf(o.depthLayer);
    const float baseY = o.y + sc.offsetY;

    // Neighbouring cells compute a shared corner by the same formula, so they meet without a gap
    // or a jump in alpha.
    auto corner = [&](int c, int r) {
        TexturedVertex v;
        v.x = c * sw / columns - sw / 2 + baseX;
        v.y = r * sh / rows - sh / 2 + baseY;
        v.u = uLeft + (uRight - uLeft) * c / columns;
        v.v = vTop + (vBottom - vTop) * r / rows;
        v.color = PackArgb(o.tintR, o.tintG, o.tintB, LightSpotAlpha(o, sc, v.x, v.y));
        return v;
    };

    int count = 0;
    // A grid larger than the table stops at its end.
    for (int r = 0; r < rows && count + 2 <= kSceneBatchTriangles; ++r) {
        for (int c = 0; c < columns && count + 2 <= kSceneBatchTriangles; ++c) {
            const TexturedVertex tl = corner(c, r), tr = corner(c + 1, r);
            const TexturedVertex br = corner(c + 1, r + 1), bl = corner(c, r + 1);
            // Alpha is the top byte. A cell dark at all four corners would show nothing, so it
            // takes no room in the table.
            if ((tl.color >> 24) + (tr.color >> 24) + (br.color >> 24) + (bl.color >> 24) == 0)
                continue;
            SceneTriangleBatch[count][0] = tl;
            SceneTriangleBatch[count][1] = tr;
            SceneTriangleBatch[count][2] = br;
            SceneTriangleBatch[count + 1][0] = tl;
            SceneTriangleBatch[count + 1][1] = br;
            SceneTriangleBatch[count + 1][2] = bl;
            count += 2;
        }
    }
    return count;
}

void DrawLightToolGrid(Graphics* g, const SceneObject& o, Image* image, const QelFile& sc, const QuadFrame& f)
{
    if (!g || !image)
        return;
    const int count = FillLightToolGrid(o, *image, sc, f);
    if (count > 0)
        g->DrawTexturedTriangles(image, SceneTriangleBatch, count);
}

} // namespace Orvo
