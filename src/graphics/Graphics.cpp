/*
 * Draws shapes, images and text into one destination Image under a current translation, scale,
 * clip, colour, draw mode and font. Coordinates are first moved by the translation; then the code
 * either cuts the shape to mClipRect or passes the clip along, and the destination's own fill and
 * blit methods set the pixels. PushState and PopState save and restore this state around nested
 * drawing. The image overloads funnel into a few blit calls, while polygons are first turned into
 * horizontal spans and, for smooth edges, a coverage map.
 */
#include "graphics/Graphics.h"

#include "graphics/DDImage.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Orvo {

namespace {

// The context's destination when none is given: every operation of a plain Image does nothing.
Image& EmptyImage()
{
    static Image sEmpty;
    return sEmpty;
}

// Spans found after this many are dropped, so a very complex polygon loses its lower part instead
// of growing the list further.
const int kMaxSpans = 8192;

} // namespace

Graphics::Graphics(Image* destImage)
{
    mDestImage = destImage ? destImage : &EmptyImage();
    mClipRect = Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight);
    // The Direct3D screen image is the only destination that reports is-3D; plain images never do.
    mIs3D = DDImage::Check3D(destImage);
}

// Copies the GraphicsState part alone; members that Graphics itself declares start at their
// defaults.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

// The new object draws to the same destination with the current state, and the caller owns it.
// Later changes to either state leave the other as it is.
Graphics* Graphics::Create()
{
    return new Graphics(*this);
}

void Graphics::PushState()
{
    mStateStack.push_back(*this);
}

// A pop without a matching push is ignored. Assigning through the base reference replaces only the
// GraphicsState part and leaves the stack free for the pop that follows.
void Graphics::PopState()
{
    if (mStateStack.empty())
        return;
    static_cast<GraphicsState&>(*this) = mStateStack.back();
    mStateStack.pop_back();
}

void Graphics::Translate(int dx, int dy)
{
    mTransX += dx;
    mTransY += dy;
}

void Graphics::Translate(float dx, float dy)
{
    mTransX += dx;
    mTransY += dy;
}

// The origin is fixed in destination coordinates when this is called: with mTransX 10 and originX
// 5 it becomes 15. A later Translate does not move it, so translate first.
void Graphics::SetScale(float sx, float sy, float originX, float originY)
{
    mScaleX = sx;
    mScaleY = sy;
    mScaleOrigX = mTransX + originX;
    mScaleOrigY = mTransY + originY;
}

void Graphics::ClearClipRect()
{
    mClipRect = Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight);
}

// Replaces the current clip instead of narrowing it, but never reaches beyond the destination. The
// result is in destination coordinates, so a later Translate leaves it in place.
void Graphics::SetClipRect(int x, int y, int w, int h)
{
    mClipRect = Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight).Intersection(Rect(TX(x), TY(y), w, h));
}

// Can only shrink the clip. To widen it again, use SetClipRect, ClearClipRect or a PopState back
// to a wider one.
void Graphics::ClipRect(int x, int y, int w, int h)
{
    mClipRect = mClipRect.Intersection(Rect(TX(x), TY(y), w, h));
}

void Graphics::FillRect(int x, int y, int w, int h)
{
    if (mColor.mAlpha == 0)
        return;
    mDestImage->FillRect(mClipRect.Intersection(Rect(TX(x), TY(y), w, h)), mColor, mDrawMode);
}

// The outline includes both end pixels, so it covers w + 1 by h + 1: a call with w 10 and h 5
// touches 11 columns and 6 rows.
void Graphics::DrawRect(int x, int y, int w, int h)
{
    if (mColor.mAlpha == 0)
        return;
    Rect full(TX(x), TY(y), w + 1, h + 1);
    // Only an outline lying wholly inside the clip may go to the destination in one call, since
    // that call receives no clip. Otherwise four clipped fills build it.
    if (mClipRect.Intersection(full) == full) {
        mDestImage->DrawRect(Rect(full.mX, full.mY, w, h), mColor, mDrawMode);
        return;
    }
    FillRect(x, y, w + 1, 1);
    FillRect(x, y + h, w + 1, 1);
    // The sides skip the top and bottom rows, so a translucent colour is not blended twice at the
    // corners.
    FillRect(x, y + 1, 1, h - 1);
    FillRect(x + w, y + 1, 1, h - 1);
}

void Graphics::ClearRect(int x, int y, int w, int h)
{
    mDestImage->ClearRect(mClipRect.Intersection(Rect(TX(x), TY(y), w, h)));
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    double ax = x1 + mTransX, ay = y1 + mTransY, bx = x2 + mTransX, by = y2 + mTransY;
    if (ClipLine(ax, ay, bx, by))
        mDestImage->DrawLine(ax, ay, bx, by, mColor, mDrawMode);
}

void Graphics::DrawLineAA(int x1, int y1, int x2, int y2)
{
    double ax = x1 + mTransX, ay = y1 + mTransY, bx = x2 + mTransX, by = y2 + mTransY;
    if (ClipLine(ax, ay, bx, by))
        mDestImage->DrawLineAA(ax, ay, bx, by, mColor, mDrawMode);
}

// Cuts the line first to the clip's columns, then to its rows, sliding the cut end along the
// slope. Returns false, with the arguments untouched, when nothing is left. The ends may come back
// swapped, so callers must not rely on their order.
bool Graphics::ClipLine(double& rx1, double& ry1, double& rx2, double& ry2) const
{
    double x1 = rx1, y1 = ry1, x2 = rx2, y2 = ry2;
    double cx = mClipRect.mX, cy = mClipRect.mY, cw = mClipRect.mWidth, ch = mClipRect.mHeight;
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 < cx) {
        if (x2 < cx)
            return false;
        // Here x1 < cx <= x2, so the divisor cannot be zero; the other three cuts are guarded in
        // the same way. With the clip starting at 0, a line from (-10, 0) to (10, 20) now starts
        // at (0, 10).
        y1 += (y2 - y1) / (x2 - x1) * (cx - x1);
        x1 = cx;
    }
    if (x2 >= cx + cw) {
        if (x1 >= cx + cw)
            return false;
        y2 += (y2 - y1) / (x2 - x1) * ((cx + cw - 1) - x2);
        x2 = cx + cw - 1;
    }
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y1 < cy) {
        if (y2 < cy)
            return false;
        x1 += (x2 - x1) / (y2 - y1) * (cy - y1);
        y1 = cy;
    }
    if (y2 >= cy + ch) {
        if (y1 >= cy + ch)
            return false;
        x2 += (x2 - x1) / (y2 - y1) * ((cy + ch - 1) - y2);
        y2 = cy + ch - 1;
    }
    rx1 = x1;
    ry1 = y1;
    rx2 = x2;
    ry2 = y2;
    return true;
}

// ---- Polygon fills ----

namespace {

// The sort comparison reaches the vertices through this; fills are not re-entrant.
const Point* sPolyVertices = nullptr;
// Shared by polygons whose box fits 256 by 256, so the destination must be done with it before the
// next smooth fill clears it.
uint8_t sCoverageMap[256 * 256];

} // namespace

void Graphics::FillPolygon(const Point* vertices, int count, bool convex)
{
    PolyScan(vertices, count, convex, false);
}

void Graphics::FillPolygonAA(const Point* vertices, int count, bool convex)
{
    // This test cannot be left to PolyScan: with no vertices its box limits would stay at 1e300
    // and -1e300, and converting those to int is undefined.
    if (count < 1)
        return;
    PolyScan(vertices, count, convex, true);
}

// Walks the rows from top to bottom with a list of the edges that cross the current row. Sorted by
// x and taken in pairs, these edges bound the filled spans, which gives an even-odd fill for
// concave or self-crossing shapes.
void Graphics::PolyScan(const Point* vertices, int count, bool convex, bool aa)
{
    const double tx = mTransX, ty = mTransY;
    // The coverage box holds every translated vertex; it is cleared before any early return so
    // the hardware path and the span path see the same state.
    int boxLeft = 0, boxTop = 0, pitch = 0, rows = 0;
    uint8_t* map = nullptr;
    std::unique_ptr<uint8_t[]> ownedMap;
    if (aa) {
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (int i = 0; i < count; ++i) {
            minX = std::min(minX, vertices[i].mX + tx);
            maxX = std::max(maxX, vertices[i].mX + tx);
            minY = std::min(minY, vertices[i].mY + ty);
            maxY = std::max(maxY, vertices[i].mY + ty);
        }
        // Rounding outward keeps partly covered pixels in the box: x from 2.3 to 7.6 gives boxLeft
        // 2 and w 7, columns 2 to 8.
        boxLeft = int(std::floor(minX));
        boxTop = int(std::floor(minY));
        int w = int(std::ceil(maxX)) - boxLeft + 1;
        int h = int(std::ceil(maxY)) - boxTop + 1;
        if (w <= 256 && h <= 256) {
            map = sCoverageMap;
            pitch = 256;
            rows = 256;
        } else {
            ownedMap.reset(new uint8_t[size_t(w) * size_t(h)]);
            map = ownedMap.get();
            pitch = w;
            rows = h;
        }
        std::memset(map, 0, size_t(pitch) * size_t(rows));
    }

    // Convex shapes are first offered to the destination. A true result means that the polygon has
    // been handled and no spans are needed.
    if (convex &&
        mDestImage->TryFillPolygonHW(vertices, count, mClipRect, mColor, mDrawMode, int(tx), int(ty), convex))
        return;
    if (count < 1)
        return;

    // Indices are sorted and the vertices stay put, because an edge is found through its
    // neighbours i - 1 and i + 1 in the given order.
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    sPolyVertices = vertices;
    std::sort(order.begin(), order.end(),
              [](int a, int b) { return sPolyVertices[a].mY < sPolyVertices[b].mY; });

    const int left = mClipRect.mX, right = mClipRect.mX + mClipRect.mWidth - 1;
    const int top = mClipRect.mY, bottom = mClipRect.mY + mClipRect.mHeight - 1;
    // A row counts when its centre, y + 0.5, lies within the polygon. Heights 1.2 to 4.0 give rows
    // 1 to 3, with centres 1.5, 2.5 and 3.5.
    int first = std::max(top, int(std::ceil(vertices[order[0]].mY - 0.5 + ty)));
    int last = std::min(bottom, int(std::floor(vertices[order[size_t(count - 1)]].mY - 0.5 + ty)));

    // At most count edges are active at once; the spare entry keeps &mPFActiveEdgeList[j + 1]
    // inside the array when the last edge is removed. The member pointer borrows this local
    // storage, so it is cleared before returning.
    std::vector<PolygonEdge> active(size_t(count) + 1);
    mPFActiveEdgeList = active.data();
    mPFNumActiveEdges = 0;
    mPFNumVertices = count;
    std::vector<Span> spans;
    spans.reserve(64);

    // Edges are matched by the index of their first vertex. An index not in the list is fine: an
    // edge that crosses no visited row centre was never inserted.
    auto removeEdge = [&](int index) {
        for (int j = 0; j < mPFNumActiveEdges; ++j)
            if (mPFActiveEdgeList[j].mI == index) {
                std::memmove(&mPFActiveEdgeList[j], &mPFActiveEdgeList[j + 1],
                             sizeof(PolygonEdge) * size_t(mPFNumActiveEdges - j - 1));
                --mPFNumActiveEdges;
                return;
            }
    };
    auto insertEdge = [&](int index, int y) {
        if (mPFNumActiveEdges >= count)
            return;
        const Point& a = vertices[index];
        const Point& b = vertices[index < count - 1 ? index + 1 : 0];
        const Point& upper = a.mY < b.mY ? a : b;
        const Point& lower = a.mY < b.mY ? b : a;
        PolygonEdge& e = mPFActiveEdgeList[mPFNumActiveEdges++];
        // Callers insert an edge only when one end is at or above the row centre and the other
        // strictly below it, so the height is never zero.
        e.mDX = double(lower.mX - upper.mX) / double(lower.mY - upper.mY);
        // x where the edge meets the row centre, even when the edge began rows above the clip.
        // From (0, 0) to (10, 5), mDX is 2 and row 0 starts at x 1.
        e.mX = e.mDX * (y + 0.5 - upper.mY - ty) + upper.mX + tx;
        e.mI = index;
        // Intercept of the edge written as y = x / mDX + mB. It is read only where the slope is at
        // least 1 in size, so a vertical edge's division by zero never reaches a pixel.
        e.mB = (upper.mY + ty) - (upper.mX + tx) / e.mDX;
    };
    // Positions outside the map are ignored, and sums stop at 255: spans adding 200 and 100 to one
    // pixel leave 255 instead of wrapping to 44.
    auto addCoverage = [&](int x, int y, int value) {
        int cx = x - boxLeft, cy = y - boxTop;
        if (cx < 0 || cy < 0 || cx >= pitch || cy >= rows)
            return;
        uint8_t& m = map[size_t(cy) * size_t(pitch) + size_t(cx)];
        m = uint8_t(std::min(255, m + value));
    };

    int k = 0;
    for (int y = first; y <= last; ++y) {
        // Takes each vertex that the row centre has reached and looks at the far end of its two
        // edges. At row 3, a far end at 2.0 means the edge has ended, and one at 5.0 means it
        // starts. One at 3.0 lies between the centres 2.5 and 3.5, so that edge is skipped.
        while (k < count && vertices[order[size_t(k)]].mY + ty <= y + 0.5) {
            int i = order[size_t(k)];
            int prev = i > 0 ? i - 1 : count - 1;
            double e = vertices[prev].mY + ty;
            if (y - 0.5 >= e)
                removeEdge(prev);
            else if (y + 0.5 < e)
                insertEdge(prev, y);
            int next = i < count - 1 ? i + 1 : 0;
            e = vertices[next].mY + ty;
            if (y - 0.5 >= e)
                removeEdge(i);
            else if (y + 0.5 < e)
                insertEdge(i, y);
            ++k;
        }
        // Sorted again on each row, because edges may cross and new ones are appended at the end.
        std::sort(mPFActiveEdgeList, mPFActiveEdgeList + mPFNumActiveEdges,
                  [](const PolygonEdge& a, const PolygonEdge& b) { return a.mX < b.mX; });
        for (int j = 0; j + 1 < mPFNumActiveEdges; j += 2) {
            PolygonEdge& e1 = mPFActiveEdgeList[j];
            PolygonEdge& e2 = mPFActiveEdgeList[j + 1];
            // A pixel belongs to the span when its centre lies between the edges: 2.3 and 5.7 give
            // pixels 2 to 5. The unclipped ends are kept for the coverage tests below.
            int xl0 = int(std::ceil(e1.mX - 0.5));
            int xr0 = int(std::floor(e2.mX - 0.5));
            int xl = std::max(left, xl0);
            int xr = std::min(right, xr0);
            if (xl <= xr && int(spans.size()) < kMaxSpans) {
                spans.push_back(Span{y, xl, xr - xl + 1});
                if (aa) {
                    // Coverage grows with the distance from the edge to the outermost pixel
                    // centre. An edge at 2.25 has its first centre at 2.5, a distance of 0.25,
                    // giving 63.
                    int cl = int(std::fabs(e1.mX - 0.5 - xl0) * 255);
                    int cr = int(std::fabs(e2.mX - 0.5 - xr0) * 255);
                    // When the clip cuts the span, the true edge lies outside and the first
                    // visible pixel is interior, so it counts as fully covered.
                    if (xl0 < left)
                        cl = 255;
                    if (xr0 > right)
                        cr = 255;
                    if (xl == xr) {
                        // Both edges cross this one pixel, so their coverages are multiplied: 200
                        // and 100 give 78.
                        addCoverage(xl, y, (cl * cr) >> 8);
                    } else {
                        if (std::fabs(e1.mDX) < 1) {
                            addCoverage(xl, y, cl);
                            ++xl;
                        } else {
                            // A shallow edge crosses several pixels within one row, so each gets
                            // its own value from the vertical distance between the edge and the
                            // row centre. With mDX 2.5 the loop handles three pixels, or fewer if
                            // the span ends.
                            double r = std::fabs(e1.mDX);
                            do {
                                int v = int(std::fabs(xl / e1.mDX + e1.mB - y - 0.5) * 255);
                                addCoverage(xl, y, std::min(255, v));
                                ++xl;
                                r -= 1;
                            } while (xl <= xr && r > 0);
                        }
                        if (std::fabs(e2.mDX) <= 1) {
                            addCoverage(xr, y, cr);
                            --xr;
                        } else {
                            // The left walk may already have used up the span, so this loop tests
                            // the range before its first pixel.
                            double r = std::fabs(e2.mDX);
                            while (xr >= xl && r > 0) {
                                int v = int(std::fabs(xr / e2.mDX + e2.mB - y - 0.5) * 255);
                                addCoverage(xr, y, std::min(255, v));
                                --xr;
                                r -= 1;
                            }
                        }
                        for (int x = xl; x <= xr; ++x)
                            addCoverage(x, y, 255);
                    }
                }
            }
            // Both edges advance even when their span was clipped away or dropped, or the next row
            // would start from a stale x.
            e1.mX += e1.mDX;
            e2.mX += e2.mDX;
        }
    }
    mPFActiveEdgeList = nullptr;
    mPFNumActiveEdges = 0;
    if (aa)
        mDestImage->FillSpansWithCoverage(spans.data(), int(spans.size()), mColor, mDrawMode, map, boxLeft, boxTop,
                                          pitch, rows);
    else
        mDestImage->FillSpans(spans.data(), int(spans.size()), mColor, mDrawMode);
}

// ---- Image draws ----

void Graphics::DrawImage(Image* img, int x, int y)
{
    // The overload with a source rectangle does the scaling; below, one pixel maps to one pixel.
    if (mScaleX != 1 || mScaleY != 1) {
        DrawImage(img, x, y, Rect(0, 0, img->mWidth, img->mHeight));
        return;
    }
    int X = TX(x), Y = TY(y);
    Rect r = mClipRect.Intersection(Rect(X, Y, img->mWidth, img->mHeight));
    // The source shifts by what the clip removed: an image 20 wide at X -5, with the clip starting
    // at 0, is drawn at 0 from source column 5, 15 wide.
    if (r.mWidth >= 1 && r.mHeight >= 1)
        mDestImage->Blt(img, r.mX, r.mY, Rect(r.mX - X, r.mY - Y, r.mWidth, r.mHeight), ImageColor(), mDrawMode);
}

namespace {

// Source rectangles are cut to the source image: a negative position or size must not make a
// blit read before or past the pixel array. Returns false when nothing is left.
bool FitSource(const Image* img, Rect& src, int& X, int& Y)
{
    // Source x -3 with width 10 becomes x 0 with width 7, and X moves right by 3 so the remaining
    // pixels keep their place. The arguments may have changed even when the result is false.
    if (src.mX < 0) {
        src.mWidth += src.mX;
        X -= src.mX;
        src.mX = 0;
    }
    if (src.mY < 0) {
        src.mHeight += src.mY;
        Y -= src.mY;
        src.mY = 0;
    }
    return src.mWidth > 0 && src.mHeight > 0 && src.mX + src.mWidth <= img->mWidth &&
           src.mY + src.mHeight <= img->mHeight;
}

} // namespace

void Graphics::DrawImage(Image* img, int x, int y, const Rect& srcIn)
{
    // A source reaching past the right or bottom edge draws nothing at all; it is not cropped.
    if (srcIn.mX + srcIn.mWidth > img->mWidth || srcIn.mY + srcIn.mHeight > img->mHeight)
        return;
    if (mScaleX != 1 || mScaleY != 1) {
        int X = TX(x), Y = TY(y);
        // Sizes round up and positions round down. With the origin at 0 and scale 1.5, a piece 5
        // wide at 10 lands at 15 and is 8 wide.
        float height = std::ceil(mScaleY * float(srcIn.mHeight));
        float width = std::ceil(float(srcIn.mWidth) * mScaleX);
        float leftF = std::floor((float(X) - mScaleOrigX) * mScaleX) + mScaleOrigX;
        float topF = std::floor((float(Y) - mScaleOrigY) * mScaleY) + mScaleOrigY;
        mDestImage->StretchBlt(img, Rect(int(leftF), int(topF), int(width), int(height)), srcIn, mClipRect,
                               ImageColor(), mDrawMode, mFastStretch);
        return;
    }
    Rect src = srcIn;
    int X = TX(x), Y = TY(y);
    if (!FitSource(img, src, X, Y))
        return;
    Rect r = mClipRect.Intersection(Rect(X, Y, src.mWidth, src.mHeight));
    if (r.mWidth <= 0 || r.mHeight <= 0)
        return;
    mDestImage->Blt(img, r.mX, r.mY, Rect(src.mX + r.mX - X, src.mY + r.mY - Y, r.mWidth, r.mHeight), ImageColor(),
                    mDrawMode);
}

void Graphics::DrawImage(Image* img, int x, int y, int w, int h)
{
    // The clip is passed along and the destination is not cut here, since shortening it alone
    // would change the stretch ratio.
    mDestImage->StretchBlt(img, Rect(TX(x), TY(y), w, h), Rect(0, 0, img->mWidth, img->mHeight), mClipRect,
                           ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImage(Image* img, const Rect& dest, const Rect& src)
{
    mDestImage->StretchBlt(img, Rect(TX(dest.mX), TY(dest.mY), dest.mWidth, dest.mHeight), src, mClipRect,
                           ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageMirror(Image* img, int x, int y, bool mirror)
{
    DrawImageMirror(img, x, y, Rect(0, 0, img->mWidth, img->mHeight), mirror);
}

void Graphics::DrawImageMirror(Image* img, int x, int y, const Rect& srcIn, bool mirror)
{
    if (!mirror) {
        DrawImage(img, x, y, srcIn);
        return;
    }
    if (srcIn.mX + srcIn.mWidth > img->mWidth || srcIn.mY + srcIn.mHeight > img->mHeight)
        return;
    Rect src = srcIn;
    int X = TX(x), Y = TY(y);
    // A negative source x cuts the mirrored picture's right end, so move the destination the other way.
    int cutLeft = src.mX < 0 ? -src.mX : 0;
    int cutTop = src.mY < 0 ? -src.mY : 0;
    src.mX += cutLeft;
    src.mWidth -= cutLeft;
    src.mY += cutTop;
    src.mHeight -= cutTop;
    // X stays put, unlike Y: source x -3 and width 10 leave a mirrored picture 7 wide with the
    // same left edge.
    Y += cutTop;
    if (src.mWidth <= 0 || src.mHeight <= 0)
        return;
    Rect r = mClipRect.Intersection(Rect(X, Y, src.mWidth, src.mHeight));
    if (r.mWidth <= 0 || r.mHeight <= 0)
        return;
    // Columns clipped on the left of the screen come from the right end of the source. For width
    // 20 at X -5 and a clip starting at 0, the source starts at column 0 with width 15, dropping
    // columns 15 to 19.
    Rect s(src.mX + src.mWidth + X - r.mX - r.mWidth, src.mY + r.mY - Y, r.mWidth, r.mHeight);
    mDestImage->BltMirrored(img, r.mX, r.mY, s, ImageColor(), mDrawMode);
}

void Graphics::DrawImageMirror(Image* img, const Rect& dest, const Rect& src, bool mirror)
{
    if (!mirror) {
        DrawImage(img, dest, src);
        return;
    }
    mDestImage->StretchBltMirrored(img, Rect(TX(dest.mX), TY(dest.mY), dest.mWidth, dest.mHeight), src, mClipRect,
                                   ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageF(Image* img, float x, float y)
{
    DrawImageF(img, x, y, Rect(0, 0, img->mWidth, img->mHeight));
}

void Graphics::DrawImageF(Image* img, float x, float y, const Rect& src)
{
    // The translation is added in floating point, so the fraction of the position reaches the
    // blit.
    mDestImage->BltSubpixel(img, x + mTransX, y + mTransY, src, mClipRect, ImageColor(), mDrawMode);
}

void Graphics::DrawImageRotated(Image* img, float x, float y, double angle, float centerX, float centerY,
                                const Rect* src)
{
    Rect s = src ? *src : Rect(0, 0, img->mWidth, img->mHeight);
    mDestImage->BltRotated(img, x + mTransX, y + mTransY, s, mClipRect, ImageColor(), mDrawMode, angle, centerX,
                           centerY);
}

void Graphics::DrawImageRotated(Image* img, int x, int y, double angle, const Rect* src)
{
    // Integer halves: a source 5 wide turns about 2 here, but about 2.5 in the float overload.
    int cx = src ? src->mWidth / 2 : img->mWidth / 2;
    int cy = src ? src->mHeight / 2 : img->mHeight / 2;
    DrawImageRotated(img, float(x), float(y), angle, float(cx), float(cy), src);
}

void Graphics::DrawImageRotated(Image* img, float x, float y, double angle, const Rect* src)
{
    float cx = (src ? src->mWidth : img->mWidth) * 0.5f;
    float cy = (src ? src->mHeight : img->mHeight) * 0.5f;
    DrawImageRotated(img, x, y, angle, cx, cy, src);
}

void Graphics::DrawImageRotated(Image* img, int x, int y, double angle, int centerX, int centerY, const Rect* src)
{
    DrawImageRotated(img, float(x), float(y), angle, float(centerX), float(centerY), src);
}

void Graphics::DrawImageMatrix(Image* img, const Matrix3x3& m, float x, float y)
{
    DrawImageMatrix(img, m, Rect(0, 0, img->mWidth, img->mHeight), x, y);
}

void Graphics::DrawImageMatrix(Image* img, const Matrix3x3& m, const Rect& src, float x, float y)
{
    mDestImage->BltTransformed(img, x + mTransX, y + mTransY, m, mClipRect, ImageColor(), mDrawMode, src,
                               mLinearBlend);
}

void Graphics::DrawImageTransform(Image* img, const Transform2D& t, float x, float y)
{
    DrawImageTransform(img, t, Rect(0, 0, img->mWidth, img->mHeight), x, y, false);
}

void Graphics::DrawImageTransform(Image* img, const Transform2D& t, const Rect& src, float x, float y)
{
    DrawImageTransform(img, t, src, x, y, false);
}

void Graphics::DrawImageTransformF(Image* img, const Transform2D& t, float x, float y)
{
    DrawImageTransform(img, t, Rect(0, 0, img->mWidth, img->mHeight), x, y, true);
}

void Graphics::DrawImageTransformF(Image* img, const Transform2D& t, const Rect& src, float x, float y)
{
    DrawImageTransform(img, t, src, x, y, true);
}

// Picks the simplest blit that can express the transform: matrix, rotation, mirror or stretch,
// then plain copy. x and y name the centre of the picture, not its corner, hence the half sizes
// subtracted below.
void Graphics::DrawImageTransform(Image* img, const Transform2D& t, const Rect& src, float x, float y,
                                  bool subpixel)
{
    float hw = src.mWidth * 0.5f, hh = src.mHeight * 0.5f;
    if (t.mComplex || (mIs3D && subpixel)) {
        DrawImageMatrix(img, t.GetMatrix(), src, x, y);
        return;
    }
    if (t.mHaveRot) {
        // The first translation comes before the rotation, so it shifts the pivot within the
        // picture; the second only moves the result. A source 20 wide at x 100 with neither has
        // its pivot at 10 and its left edge at 90.
        float cx = hw - t.mTransX1, cy = hh - t.mTransY1;
        float X = x + t.mTransX2 - cx + 0.5f, Y = y + t.mTransY2 - cy + 0.5f;
        if (subpixel)
            DrawImageRotated(img, X, Y, t.mRot, cx, cy, &src);
        else
            DrawImageRotated(img, int(X), int(Y), t.mRot, int(cx), int(cy), &src);
        return;
    }
    if (t.mHaveScale) {
        float sx = t.mScaleX, sy = t.mScaleY;
        // A pure left-right flip keeps its size, so it avoids the stretching blit.
        if (sx == -1 && sy == 1) {
            float X = x + t.mTransX1 + t.mTransX2 - hw + 0.5f, Y = y + t.mTransY1 + t.mTransY2 - hh + 0.5f;
            DrawImageMirror(img, int(X), int(Y), src, true);
            return;
        }
        bool mirror = sx == -1;
        // Half the scaled size on either side of the centre: a source 20 wide at scale 2 and x 100
        // spans 80 to 120.
        float w2 = std::fabs(sx) * hw, h2 = sy * hh;
        DrawImageMirror(img,
                        Rect(int(x + t.mTransX2 - w2), int(y + t.mTransY2 - h2), int(2 * w2), int(2 * h2)),
                        src, mirror);
        return;
    }
    // The added 0.5 makes the int conversion round instead of truncate for positive positions: 9.7
    // becomes 10.
    float X = x + t.mTransX1 + t.mTransX2 - hw + 0.5f, Y = y + t.mTransY1 + t.mTransY2 - hh + 0.5f;
    if (subpixel)
        DrawImageF(img, X, Y, src);
    else
        DrawImage(img, int(X), int(Y), src);
}

void Graphics::DrawTexturedTriangles(Image* texture, const TexturedVertex (*triangles)[3], int count)
{
    mDestImage->DrawTexturedTriangles(texture, triangles, count, mClipRect, ImageColor(), mDrawMode, mTransX,
                                      mTransY, mLinearBlend);
}

void Graphics::DrawTexturedTriangle(Image* texture, const TexturedVertex& v1, const TexturedVertex& v2,
                                    const TexturedVertex& v3)
{
    TexturedVertex tri[1][3] = {{v1, v2, v3}};
    DrawTexturedTriangles(texture, tri, 1);
}

void Graphics::DrawImageCel(Image* img, int x, int y, int col, int row)
{
    // A column or row outside the sheet draws nothing, which also covers a negative cel number
    // from the overload below.
    if (col < 0 || row < 0 || col >= img->mNumCols || row >= img->mNumRows)
        return;
    int cw = img->GetCelWidth(), ch = img->GetCelHeight();
    DrawImage(img, x, y, Rect(col * cw, row * ch, cw, ch));
}

void Graphics::DrawImageCel(Image* img, int x, int y, int cel)
{
    // Guards the division. Cels count along a row, then down: with 4 columns, cel 6 is column 2 of
    // row 1.
    if (img->mNumCols <= 0)
        return;
    DrawImageCel(img, x, y, cel % img->mNumCols, cel / img->mNumCols);
}

void Graphics::DrawImageAnim(Image* img, int x, int y, int time)
{
    DrawImageCel(img, x, y, img->GetAnimCel(time));
}

void Graphics::DrawImageCel(Image* img, const Rect& dest, int col, int row)
{
    if (col < 0 || row < 0 || col >= img->mNumCols || row >= img->mNumRows)
        return;
    int cw = img->GetCelWidth(), ch = img->GetCelHeight();
    DrawImage(img, dest, Rect(col * cw, row * ch, cw, ch));
}

void Graphics::DrawImageCel(Image* img, const Rect& dest, int cel)
{
    if (img->mNumCols <= 0)
        return;
    DrawImageCel(img, dest, cel % img->mNumCols, cel / img->mNumCols);
}

void Graphics::DrawString(const std::string& text, int x, int y)
{
    // Without a font nothing is drawn, and StringWidth likewise answers 0, so layout code can run
    // before a font is set.
    if (mFont)
        mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

int Graphics::StringWidth(const std::string& text)
{
    return mFont ? mFont->StringWidth(text) : 0;
}

} // namespace Orvo
