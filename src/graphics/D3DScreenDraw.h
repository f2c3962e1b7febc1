// The draws of a surface image that is the 3D screen: each goes to the Direct3D renderer (one
// opaque surface-to-surface blit goes to DirectDraw instead). The surface image calls these from
// its draw operations when it is the 3D screen.
#pragma once

#include <cstdint>

#include "graphics/Color.h"
#include "graphics/DrawTypes.h"
#include "graphics/Matrix.h"
#include "graphics/Rect.h"

namespace Orvo {

class D3DInterface;
class DDImage;
class Image;

// The renderer of the screen's display, or null when it has none.
D3DInterface* ScreenRenderer(DDImage* screen);

void D3DScreenFillRect(DDImage* screen, const Rect& rect, const Color& color, int drawMode);
void D3DScreenDrawLine(DDImage* screen, double x1, double y1, double x2, double y2, const Color& color,
                       int drawMode);
// Always true: the screen takes the whole polygon whatever the renderer made of it.
bool D3DScreenFillPolygon(DDImage* screen, const Point* vertices, int count, const Rect& clip, const Color& color,
                          int drawMode, int tx, int ty);
void D3DScreenFillSpansWithCoverage(DDImage* screen, const Span* spans, int count, const Color& color, int drawMode,
                                    const uint8_t* coverage, int coverageLeft, int coverageTop, int coveragePitch,
                                    int coverageRows);
void D3DScreenBlt(DDImage* screen, Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
void D3DScreenBltSubpixel(DDImage* screen, Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                          const Color& color, int drawMode);
void D3DScreenBltRotated(DDImage* screen, Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                         const Color& color, int drawMode, double angle, float centerX, float centerY);
void D3DScreenBltMirrored(DDImage* screen, Image* src, int x, int y, const Rect& srcRect, const Color& color,
                          int drawMode);
void D3DScreenStretchBlt(DDImage* screen, Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                         const Color& color, int drawMode, bool fast, bool mirror);
void D3DScreenBltTransformed(DDImage* screen, Image* src, float x, float y, const Matrix3x3& matrix,
                             const Rect& clip, const Color& color, int drawMode, const Rect& srcRect, bool linear);
void D3DScreenDrawTexturedTriangles(DDImage* screen, Image* texture, const TexturedVertex (*triangles)[3], int count,
                                    const Rect& clip, const Color& color, int drawMode, float tx, float ty,
                                    bool linear);

} // namespace Orvo
