// The drawing context: a destination image plus a copyable state (translation, scale, clip,
// colour, font, draw mode, flags) and a stack of saved states. It never touches pixels: each
// draw translates, clips and calls one operation of the destination image.
#pragma once

#include "graphics/Color.h"
#include "graphics/DrawTypes.h"
#include "graphics/Rect.h"

#include <string>
#include <vector>

namespace Orvo {

class Font;
class Image;
class Matrix3x3;
class Transform2D;

// These fields are copied as one value, and the two pointers are copied as pointers, so copies of
// a state refer to the same image and font.
class GraphicsState {
public:
    // May be null: GetWrappedTextHeight builds a context without an image just to run the layout.
    Image* mDestImage = nullptr;
    // Kept as a float, so fractional translations add up here and are cut to whole pixels only
    // where TX and TY are applied.
    float mTransX = 0;
    float mTransY = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    float mScaleOrigX = 0;
    float mScaleOrigY = 0;
    // Held in destination coordinates, not local ones: DrawWrappedText adds mTransY to a line's
    // position before comparing it with this rectangle.
    Rect mClipRect;
    Color mColor;
    Font* mFont = nullptr;
    int mDrawMode = DrawMode::Normal;
    // Decides what ImageColor returns: the current colour when set, otherwise white.
    bool mColorizeImages = false;
    bool mFastStretch = false;
    // Off by default, and then '^' is an ordinary character that is both measured and drawn.
    // DrawTaggedString and DrawWrappedText both test it, so it must not change between measuring
    // and drawing a text.
    bool mWriteColoredString = false;
    bool mLinearBlend = false;
    bool mIs3D = false;
};

struct PolygonEdge {
    double mX;
    double mDX;
    int mI;
    double mB;
};

// Deriving from the state lets a copied context carry the caller's translation, font and clip.
// DrawNineGrid relies on this: it narrows the clip on temporary copies and leaves the caller's own
// clip alone.
class Graphics : public GraphicsState {
public:
    explicit Graphics(Image* destImage = nullptr);
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    Graphics* Create();
    void PushState();
    void PopState();

    Font* GetFont() const { return mFont; }
    void SetFont(Font* font) { mFont = font; }
    const Color& GetColor() const { return mColor; }
    void SetColor(const Color& color) { mColor = color; }
    int GetDrawMode() const { return mDrawMode; }
    void SetDrawMode(int mode) { mDrawMode = mode; }
    bool GetModulateImages() const { return mColorizeImages; }
    void SetModulateImages(bool on) { mColorizeImages = on; }
    bool GetFastStretch() const { return mFastStretch; }
    void SetFastStretch(bool on) { mFastStretch = on; }
    bool GetLinearFilter() const { return mLinearBlend; }
    void SetLinearFilter(bool on) { mLinearBlend = on; }

    // The argument types pick the overload. One int with one float, or two doubles, is ambiguous
    // and does not compile, so cast both arguments to the same type.
    void Translate(int dx, int dy);
    void Translate(float dx, float dy);
    void SetScale(float sx, float sy, float originX, float originY);
    void ClearClipRect();
    void SetClipRect(int x, int y, int w, int h);
    void SetClipRect(const Rect& r) { SetClipRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    void ClipRect(int x, int y, int w, int h);
    void ClipRect(const Rect& r) { ClipRect(r.mX, r.mY, r.mWidth, r.mHeight); }

    void FillRect(int x, int y, int w, int h);
    void FillRect(const Rect& r) { FillRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    void DrawRect(int x, int y, int w, int h);
    void DrawRect(const Rect& r) { DrawRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    void ClearRect(int x, int y, int w, int h);
    void ClearRect(const Rect& r) { ClearRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawLineAA(int x1, int y1, int x2, int y2);
    // The method is const, so whatever it does to the line can come back only through the four
    // reference arguments and the result; pass copies if the original end points are still needed.
    bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;

    void FillPolygon(const Point* vertices, int count, bool convex = false);
    void FillPolygonAA(const Point* vertices, int count, bool convex = false);

    void DrawImage(Image* img, int x, int y);
    void DrawImage(Image* img, int x, int y, const Rect& src);
    void DrawImage(Image* img, int x, int y, int w, int h);
    void DrawImage(Image* img, const Rect& dest, const Rect& src);
    void DrawImageMirror(Image* img, int x, int y, bool mirror = true);
    void DrawImageMirror(Image* img, int x, int y, const Rect& src, bool mirror = true);
    void DrawImageMirror(Image* img, const Rect& dest, const Rect& src, bool mirror = true);
    void DrawImageF(Image* img, float x, float y);
    void DrawImageF(Image* img, float x, float y, const Rect& src);
    void DrawImageRotated(Image* img, float x, float y, double angle, float centerX, float centerY,
                          const Rect* src = nullptr);
    // The int and float forms differ only in the position types, so x and y must have the same
    // type; an int paired with a float is ambiguous.
    void DrawImageRotated(Image* img, int x, int y, double angle, const Rect* src = nullptr);
    void DrawImageRotated(Image* img, float x, float y, double angle, const Rect* src = nullptr);
    void DrawImageRotated(Image* img, int x, int y, double angle, int centerX, int centerY,
                          const Rect* src = nullptr);
    void DrawImageMatrix(Image* img, const Matrix3x3& m, float x, float y);
    void DrawImageMatrix(Image* img, const Matrix3x3& m, const Rect& src, float x, float y);
    void DrawImageTransform(Image* img, const Transform2D& t, float x, float y);
    void DrawImageTransform(Image* img, const Transform2D& t, const Rect& src, float x, float y);
    void DrawImageTransformF(Image* img, const Transform2D& t, float x, float y);
    void DrawImageTransformF(Image* img, const Transform2D& t, const Rect& src, float x, float y);
    // The last argument has no default, which keeps this form distinct from the five-argument
    // overload above.
    void DrawImageTransform(Image* img, const Transform2D& t, const Rect& src, float x, float y, bool subpixel);
    // The pointer is to arrays of three vertices, so count is in triangles: a count of 2 reads six
    // consecutive vertices.
    void DrawTexturedTriangles(Image* texture, const TexturedVertex (*triangles)[3], int count);
    void DrawTexturedTriangle(Image* texture, const TexturedVertex& v1, const TexturedVertex& v2,
                              const TexturedVertex& v3);
    void DrawImageCel(Image* img, int x, int y, int col, int row);
    void DrawImageCel(Image* img, int x, int y, int cel);
    void DrawImageAnim(Image* img, int x, int y, int time);
    void DrawImageCel(Image* img, const Rect& dest, int col, int row);
    void DrawImageCel(Image* img, const Rect& dest, int cel);

    // y is the baseline rather than the top of the text: the wrapped layout adds the font's
    // ascent, less its padding, to the top of its rectangle before it gets here.
    void DrawString(const std::string& text, int x, int y);
    int StringWidth(const std::string& text);

    // Text layout (GraphicsText.cpp). With mWriteColoredString on, "^RRGGBB^" switches the colour,
    // "^oldclr^" goes back to the previous colour and "^^" is a literal '^'.
    int DrawTaggedString(const std::string& text, int x, int y, int width, int justification, bool draw, int offset,
                         int length, int previousColor);
    // Draws the whole text from x without alignment. Tags leave mColor changed afterwards, so a
    // caller that needs its old colour must restore it.
    void DrawTaggedString(const std::string& text, int x, int y, int previousColor);
    // Returns the height used, or 0 without a font, in which case the output pointers are left
    // untouched. A justification of -1 is left, 0 centred and 1 right. lastLineWidth works both
    // ways: on entry it is the indent of the first line, on return the width of the last line
    // drawn, so a following call can continue on the same line.
    int DrawWrappedText(const Rect& rect, const std::string& text, int lineSpacing = -1, int justification = -1,
                        int* maxWidth = nullptr, int maxChars = -1, int* lastLineWidth = nullptr);
    // Here y is the baseline of the first line, while the overload above takes the top of its
    // rectangle.
    int DrawWrappedText(const std::string& text, int x, int y, int width, int lineSpacing, int justification,
                        int* maxWidth);
    int GetWrappedTextHeight(int width, const std::string& text, int lineSpacing = -1, int* maxWidth = nullptr);
    // Corners once, edges and centre tiled at the source size.
    void DrawNineGrid(const Rect& src, const Rect& dest, Image* img);
    void DrawNineGrid(const Rect& dest, Image* img);

    // Scratch of the polygon fills.
    PolygonEdge* mPFActiveEdgeList = nullptr;
    int mPFNumActiveEdges = 0;
    int mPFNumVertices = 0;
    // Elements are plain GraphicsState values, so an entry can hold neither the polygon scratch
    // nor the stack itself.
    std::vector<GraphicsState> mStateStack;

private:
    // Returns a reference, not a copy: with colouring on, a later change of mColor shows through
    // it.
    const Color& ImageColor() const { return mColorizeImages ? mColor : Color::White; }
    // The conversion cuts toward zero, not down: with a translation of 0.75, x = 3 gives 3.75 and
    // then 3, while x = -3 gives -2.25 and then -2. The sum is a float, so whole coordinates are
    // exact only up to 16777216.
    int TX(int x) const { return int(float(x) + mTransX); }
    int TY(int y) const { return int(float(y) + mTransY); }
    void PolyScan(const Point* vertices, int count, bool convex, bool aa);
};

} // namespace Orvo
