/*
 * Forwards draws on the 3D screen image to the Direct3D renderer, which it looks up through the
 * image's display on each call. Without a renderer the forwarded draws do nothing, and image draws
 * also need a source that is a MemoryImage. Two draws take another path: a plain opaque blit may
 * go from surface to surface through DirectDraw, and spans with coverage are painted into a
 * temporary picture that goes back through the screen's own Blt. Image draws mark their source as
 * drawn before any of these checks, so the mark is set even when nothing reaches the screen.
 */
#include "graphics/D3DScreenDraw.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "graphics/D3DInterface.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/MemoryImage.h"

namespace Orvo {

D3DInterface* ScreenRenderer(DDImage* screen)
{
    if (!screen || !screen->mDisplay)
        return nullptr;
    // The cast also yields null when the display holds no renderer or one of another type, so
    // callers need just one null test.
    return dynamic_cast<D3DInterface*>(screen->mDisplay->mD3DInterface);
}

void D3DScreenFillRect(DDImage* screen, const Rect& rect, const Color& color, int drawMode)
{
    if (D3DInterface* r = ScreenRenderer(screen))
        r->FillRect(rect, color, drawMode);
}

void D3DScreenDrawLine(DDImage* screen, double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (D3DInterface* r = ScreenRenderer(screen))
        r->DrawLine(x1, y1, x2, y2, color, drawMode);
}

bool D3DScreenFillPolygon(DDImage* screen, const Point* vertices, int count, const Rect& clip, const Color& color,
                          int drawMode, int tx, int ty)
{
    if (D3DInterface* r = ScreenRenderer(screen))
        r->FillPolygon(vertices, count, &clip, color, drawMode, tx, ty);
    return true;
}

// Finds the box around all spans, paints them into a memory image of that size and blits the image
// once, so the renderer gets one textured draw instead of one per span.
void D3DScreenFillSpansWithCoverage(DDImage* screen, const Span* spans, int count, const Color& color, int drawMode,
                                    const uint8_t* coverage, int coverageLeft, int coverageTop, int coveragePitch,
                                    int coverageRows)
{
    if (!spans || count <= 0)
        return;
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (int i = 0; i < count; ++i) {
        left = std::min(left, spans[i].x);
        // Right and bottom are inclusive: a span at x 5 with width 3 ends at 7, hence the + 1 when
        // the box is created.
        right = std::max(right, spans[i].x + spans[i].width - 1);
        top = std::min(top, spans[i].y);
        bottom = std::max(bottom, spans[i].y);
    }
    // Spans of zero width give a right edge one below their left; if no span has width, the box is
    // empty and nothing is drawn.
    if (right < left || bottom < top)
        return;
    // The caller's spans stay as they are; the moved copy fills a picture of the box, which then
    // goes to the screen as one image.
    std::vector<Span> moved(spans, spans + count);
    for (Span& s : moved) {
        s.x -= left;
        s.y -= top;
    }
    MemoryImage box;
    box.Create(right - left + 1, bottom - top + 1);
    // The coverage origin moves by the same offset as the spans, so each pixel still meets its own
    // coverage value: with left 20, a coverageLeft of 18 becomes -2.
    box.FillSpansWithCoverage(moved.data(), count, color, drawMode, coverage, coverageLeft - left, coverageTop - top,
                              coveragePitch, coverageRows);
    // The colour is already in the box's pixels; white keeps the blit from tinting them a second
    // time.
    screen->Blt(&box, left, top, Rect(0, 0, box.mWidth, box.mHeight), Color::White, drawMode);
}

void D3DScreenBlt(DDImage* screen, Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    src->mDrawn = true;
    D3DInterface* r = ScreenRenderer(screen);
    auto* memory = dynamic_cast<MemoryImage*>(src);
    if (!r || !memory)
        return;
    auto* surfaceImage = dynamic_cast<DDImage*>(src);
    // The direct copy can't transform, blend, tint or use per-pixel alpha, so one pushed
    // transform, another draw mode, a colour other than white or an alpha channel sends the image
    // through the renderer.
    if (surfaceImage && surfaceImage->mSurface && r->mTransformStack.empty() && drawMode == DrawMode::Normal &&
        color == Color::White && !surfaceImage->mHasAlpha && screen->mSurface) {
        // An opaque (or colour-keyed) surface goes straight across.
        DDRECT dest = {x, y, x + srcRect.mWidth, y + srcRect.mHeight};
        // DirectDraw rectangles hold edges, not sizes, with right and bottom exclusive: x 10 and
        // width 32 give 10 to 42.
        DDRECT from = {srcRect.mX, srcRect.mY, srcRect.mX + srcRect.mWidth, srcRect.mY + srcRect.mHeight};
        const uint32_t flags = DDBLT_WAIT | (surfaceImage->mHasTrans ? DDBLT_KEYSRC : 0u);
        screen->mSurface->Blt(&dest, surfaceImage->mSurface, &from, flags, nullptr);
        return;
    }
    r->Blt(memory, float(x), float(y), srcRect, color, drawMode, false);
}

void D3DScreenBltSubpixel(DDImage* screen, Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                          const Color& color, int drawMode)
{
    src->mDrawn = true;
    D3DInterface* r = ScreenRenderer(screen);
    auto* memory = dynamic_cast<MemoryImage*>(src);
    if (!r || !memory)
        return;
    // The intersection is worked out in double because x plus a whole width could round in float,
    // and the equality test below would then take an unclipped image for a clipped one.
    const double l = std::max(double(x), double(clip.mX));
    const double t = std::max(double(y), double(clip.mY));
    const double rr = std::min(double(x) + srcRect.mWidth, double(clip.mX) + clip.mWidth);
    const double b = std::min(double(y) + srcRect.mHeight, double(clip.mY) + clip.mHeight);
    if (rr - l <= 0.0 || b - t <= 0.0)
        return;
    // An image that keeps its full size needs no clipping and takes the plain filtered blit. At x
    // -4 with width 32 and a clip starting at 0, only 28 columns remain, so the clipped blit is
    // used.
    if (rr - l == double(srcRect.mWidth) && b - t == double(srcRect.mHeight))
        r->Blt(memory, x, y, srcRect, color, drawMode, true);
    else
        r->BltClipped(memory, x, y, srcRect, &clip, color, drawMode);
}

void D3DScreenBltRotated(DDImage* screen, Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                         const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    src->mDrawn = true;
    D3DInterface* r = ScreenRenderer(screen);
    if (auto* memory = dynamic_cast<MemoryImage*>(src); r && memory)
        r->BltRotated(memory, x, y, srcRect, &clip, color, drawMode, angle, centerX, centerY);
}

void D3DScreenBltMirrored(DDImage* screen, Image* src, int x, int y, const Rect& srcRect, const Color& color,
                          int drawMode)
{
    src->mDrawn = true;
    D3DInterface* r = ScreenRenderer(screen);
    if (auto* memory = dynamic_cast<MemoryImage*>(src); r && memory)
        r->BltMirror(memory, float(x), float(y), srcRect, color, drawMode, false);
}

void D3DScreenStretchBlt(DDImage* screen, Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                         const Color& color, int drawMode, bool fast, bool mirror)
{
    src->mDrawn = true;
    D3DInterface* r = ScreenRenderer(screen);
    if (auto* memory = dynamic_cast<MemoryImage*>(src); r && memory)
        r->StretchBlt(memory, destRect, srcRect, &clip, color, drawMode, fast, mirror);
}

void D3DScreenBltTransformed(DDImage* screen, Image* src, float x, float y, const Matrix3x3& matrix,
                             const Rect& clip, const Color& color, int drawMode, const Rect& srcRect, bool linear)
{
    src->mDrawn = true;
    D3DInterface* r = ScreenRenderer(screen);
    // The position is handed over as the renderer's tx and ty, with its center flag set.
    if (auto* memory = dynamic_cast<MemoryImage*>(src); r && memory)
        r->BltTransformed(memory, &clip, color, drawMode, srcRect, matrix, linear, x, y, true);
}

void D3DScreenDrawTexturedTriangles(DDImage* screen, Image* texture, const TexturedVertex (*triangles)[3], int count,
                                    const Rect&, const Color& color, int drawMode, float tx, float ty, bool linear)
{
    texture->mDrawn = true;
    D3DInterface* r = ScreenRenderer(screen);
    if (auto* memory = dynamic_cast<MemoryImage*>(texture); r && memory)
        r->DrawTexturedTriangles(triangles, count, color, drawMode, memory, tx, ty, linear);
}

} // namespace Orvo
