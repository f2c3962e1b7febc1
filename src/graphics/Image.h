// The abstract picture: a size, a cel grid, an optional animation and the drawing operations
// through which every draw reaches pixels. In Image itself they do nothing, except the
// outline and span fills built on FillRect.
#pragma once

#include "graphics/Color.h"
#include "graphics/DrawTypes.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <string>

namespace Orvo {

class CelAnimation;
class Graphics;
class Matrix3x3;

// No operation is pure virtual, so a subclass can leave some out. A missing override does not fail
// to compile; the draw just has no effect, unless it is one that is built on FillRect.
class Image {
public:
    bool mDrawn = false;
    std::string mFilePath;
    int mWidth = 0;
    int mHeight = 0;
    // A grid of one by one makes the whole picture cel 0.
    int mNumRows = 1;
    int mNumCols = 1;
    // Owned by this image and null when there is no animation; GetAnimCel then returns 0. Never
    // let two images share one, as both would delete it.
    CelAnimation* mAnimInfo = nullptr;

    Image();
    Image(const Image& other);
    // Memberwise assignment would leave two images owning the same animation. CopyAttributes
    // copies the grid and clones the animation instead.
    Image& operator=(const Image&) = delete;
    // Virtual so that deleting through an Image pointer also runs the subclass's cleanup.
    virtual ~Image();

    // Coordinates arrive translated; where a clip is passed the draw is not yet cut to it.
    virtual bool TryFillPolygonHW(const Point* vertices, int count, const Rect& clip, const Color& color,
                                  int drawMode, int tx, int ty, bool convex);
    virtual void FillRect(const Rect& rect, const Color& color, int drawMode);
    // The base version reaches one pixel beyond the rectangle's width and height, unlike a fill of
    // the same rectangle; an override should keep that extent.
    virtual void DrawRect(const Rect& rect, const Color& color, int drawMode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void FillSpans(const Span* spans, int count, const Color& color, int drawMode);
    virtual void FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                       const uint8_t* coverage, int coverageLeft, int coverageTop,
                                       int coveragePitch, int coverageRows);
    // There is no clip parameter, so position and source rectangle must already be cut by the
    // caller.
    virtual void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    virtual void BltSubpixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                             const Color& color, int drawMode);
    virtual void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                            const Color& color, int drawMode, double angle, float centerX, float centerY);
    // The clip comes separately from destRect so that the scale can be taken from the uncut
    // rectangles: a source 10 wide on a destination 30 wide is enlarged three times, even if the
    // clip shows only 5 columns.
    virtual void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                            const Color& color, int drawMode, bool fast);
    virtual void BltTransformed(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                                const Color& color, int drawMode, const Rect& srcRect, bool linear);
    virtual void DrawTexturedTriangles(Image* texture, const TexturedVertex (*triangles)[3], int count,
                                       const Rect& clip, const Color& color, int drawMode, float tx, float ty,
                                       bool linear);
    virtual void BltMirrored(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    virtual void StretchBltMirrored(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                    const Color& color, int drawMode, bool fast);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // Whole division: a width of 100 with 3 columns gives 33, and the last pixel column belongs to
    // no cel. Zero columns give 0 rather than a division by zero.
    int GetCelWidth() const { return mNumCols != 0 ? mWidth / mNumCols : 0; }
    int GetCelHeight() const { return mNumRows != 0 ? mHeight / mNumRows : 0; }
    Rect GetCelRect(int cel) const;
    // The indices are not checked, so a column or row outside the grid gives a rectangle outside
    // the picture.
    Rect GetCelRect(int col, int row) const;
    int GetAnimCel(int time) const;
    Rect GetAnimCelRect(int time) const;
    void CopyAttributes(const Image& other);
    Graphics* CreateGraphics();
};

} // namespace Orvo
