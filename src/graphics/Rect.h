// Geometry records of the drawing code: rectangles, points and scan-line spans.
#pragma once

#include <algorithm>

namespace Orvo {

// Covers x <= px < x + width, y <= py < y + height; sizes are never normalised.
class Rect {
public:
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;

    Rect() = default;
    Rect(int x, int y, int width, int height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    // A zero-size overlap (touching rectangles) keeps its position.
    Rect Intersection(const Rect& o) const
    {
        int left = std::max(mX, o.mX);
        int w = std::min(mX + mWidth, o.mX + o.mWidth) - left;
        if (w < 0)
            return Rect(0, 0, 0, 0);
        int top = std::max(mY, o.mY);
        int h = std::min(mY + mHeight, o.mY + o.mHeight) - top;
        if (h < 0)
            return Rect(0, 0, 0, 0);
        return Rect(left, top, w, h);
    }
    bool Contains(int px, int py) const
    {
        return px >= mX && px < mX + mWidth && py >= mY && py < mY + mHeight;
    }
    bool operator==(const Rect& o) const
    {
        return mX == o.mX && mY == o.mY && mWidth == o.mWidth && mHeight == o.mHeight;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
    // Left, top, right, bottom carried in the four fields.
    Rect ToEdges() const { return Rect(mX, mY, mX + mWidth, mY + mHeight); }
};

class FRect {
public:
    double mX = 0;
    double mY = 0;
    double mWidth = 0;
    double mHeight = 0;

    FRect() = default;
    FRect(double x, double y, double width, double height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    FRect Intersection(const FRect& o) const
    {
        double left = std::max(mX, o.mX);
        double w = std::min(mX + mWidth, o.mX + o.mWidth) - left;
        if (w < 0)
            return FRect();
        double top = std::max(mY, o.mY);
        double h = std::min(mY + mHeight, o.mY + o.mHeight) - top;
        if (h < 0)
            return FRect();
        return FRect(left, top, w, h);
    }
};

class Point {
public:
    int mX = 0;
    int mY = 0;

    Point() = default;
    Point(int x, int y) : mX(x), mY(y) {}
    void Offset(int dx, int dy)
    {
        mX += dx;
        mY += dy;
    }
    bool operator==(const Point& o) const { return mX == o.mX && mY == o.mY; }
};

// One horizontal run on one scan line; y comes first.
struct Span {
    int y;
    int x;
    int width;
};

} // namespace Orvo
