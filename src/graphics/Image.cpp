/*
 * Gives pictures their default behaviour and works out which part of a sheet a cel occupies. Most
 * drawing operations are empty, while outlines and spans are broken into FillRect calls that go
 * through the virtual function, so a subclass that overrides FillRect gets both. Cel rectangles
 * come from dividing the size by the grid; for an animation, a time is first turned into a cel
 * index. Each image owns its animation, so copying clones it and destruction deletes it.
 */
#include "graphics/Image.h"

#include "graphics/CelAnimation.h"
#include "graphics/Graphics.h"

namespace Orvo {

Image::Image() = default;

// mDrawn and mFilePath are not copied and start at their defaults. The animation is cloned because
// both destructors will delete their own.
Image::Image(const Image& other)
    : mWidth(other.mWidth), mHeight(other.mHeight), mNumRows(other.mNumRows), mNumCols(other.mNumCols),
      mAnimInfo(other.mAnimInfo ? new CelAnimation(*other.mAnimInfo) : nullptr)
{
}

Image::~Image()
{
    delete mAnimInfo;
}

bool Image::TryFillPolygonHW(const Point*, int, const Rect&, const Color&, int, int, int, bool)
{
    // Tells the caller that nothing was filled.
    return false;
}

void Image::FillRect(const Rect&, const Color&, int) {}

void Image::DrawRect(const Rect& r, const Color& color, int drawMode)
{
    // Covers columns x..x+w and rows y..y+h; no pixel is filled twice.
    FillRect(Rect(r.mX, r.mY, r.mWidth + 1, 1), color, drawMode);
    FillRect(Rect(r.mX, r.mY + r.mHeight, r.mWidth + 1, 1), color, drawMode);
    // The sides skip the corner rows, which the two horizontal strips already cover. For w = 4 and
    // h = 3 that is 5 + 5 + 2 + 2 = 14 pixels.
    FillRect(Rect(r.mX, r.mY + 1, 1, r.mHeight - 1), color, drawMode);
    FillRect(Rect(r.mX + r.mWidth, r.mY + 1, 1, r.mHeight - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}
void Image::DrawLine(double, double, double, double, const Color&, int) {}
void Image::DrawLineAA(double, double, double, double, const Color&, int) {}

void Image::FillSpans(const Span* spans, int count, const Color& color, int drawMode)
{
    for (int i = 0; i < count; ++i)
        FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), color, drawMode);
}

void Image::FillSpansWithCoverage(const Span*, int, const Color&, int, const uint8_t*, int, int, int, int) {}
void Image::Blt(Image*, int, int, const Rect&, const Color&, int) {}
void Image::BltSubpixel(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}
void Image::BltRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float, float) {}
void Image::StretchBlt(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}
void Image::BltTransformed(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, int, const Rect&,
                           bool)
{
}
void Image::DrawTexturedTriangles(Image*, const TexturedVertex (*)[3], int, const Rect&, const Color&, int, float,
                                  float, bool)
{
}
void Image::BltMirrored(Image*, int, int, const Rect&, const Color&, int) {}
void Image::StretchBltMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

Rect Image::GetCelRect(int cel) const
{
    int cw = GetCelWidth(), ch = GetCelHeight();
    // Avoids a division by zero. Cels count along each row: with 4 columns, cel 6 is column 2 of
    // row 1.
    int cols = mNumCols != 0 ? mNumCols : 1;
    return Rect(cw * (cel % cols), ch * (cel / cols), cw, ch);
}

Rect Image::GetCelRect(int col, int row) const
{
    int cw = GetCelWidth(), ch = GetCelHeight();
    return Rect(col * cw, row * ch, cw, ch);
}

int Image::GetAnimCel(int time) const
{
    return mAnimInfo ? mAnimInfo->GetCel(time) : 0;
}

Rect Image::GetAnimCelRect(int time) const
{
    int c = GetAnimCel(time);
    // With fewer than two columns the frames run downwards, so cel 2 of four in a height of 128
    // starts at y = 64. Otherwise they run across, each as tall as the whole image.
    if (mNumCols < 2) {
        int ch = GetCelHeight();
        return Rect(0, c * ch, mWidth, ch);
    }
    int cw = GetCelWidth();
    return Rect(c * cw, 0, cw, mHeight);
}

void Image::CopyAttributes(const Image& other)
{
    mNumCols = other.mNumCols;
    mNumRows = other.mNumRows;
    // The pointers match when an image is copied onto itself; deleting first would then destroy
    // the source of the clone.
    if (mAnimInfo != other.mAnimInfo) {
        delete mAnimInfo;
        mAnimInfo = other.mAnimInfo ? new CelAnimation(*other.mAnimInfo) : nullptr;
    }
}

Graphics* Image::CreateGraphics()
{
    // The image keeps no pointer to the new context, so the caller has to delete it.
    return new Graphics(this);
}

} // namespace Orvo
