/*
 * Lets the user pick a value from 0 to 1 by dragging a thumb or clicking beside it, horizontally
 * or vertically. The value is the only position kept: ThumbOffset derives the thumb's pixels from
 * it for drawing and hit testing, and MouseDrag turns pixels back into a value. MouseDown decides
 * between a drag and a jump, and MouseUpAt ends either one and reports the value.
 */
#include "widgets/Slider.h"

#include <algorithm>

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/WidgetManager.h"

namespace Orvo {

namespace {

constexpr int kArrowCursor = 0;
constexpr int kThumbCursor = 2;

} // namespace

Slider::Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(trackImage), mThumbImage(thumbImage)
{
}

// The images are borrowed.
Slider::~Slider() = default;

// A slider without a thumb image measures its thumb as empty rather than failing.
int Slider::ThumbWidth() const
{
    return mThumbImage != nullptr ? mThumbImage->GetWidth() : 0;
}

int Slider::ThumbHeight() const
{
    return mThumbImage != nullptr ? mThumbImage->GetHeight() : 0;
}

// The value scales the room left beside the thumb, not the whole length: a width of 110 with a
// thumb of 10 at 0.25 gives 25, and at 1.0 the thumb ends flush with the edge.
int Slider::ThumbOffset() const
{
    if (mHorizontal)
        return static_cast<int>((mWidth - ThumbWidth()) * mValue);
    return static_cast<int>((mHeight - ThumbHeight()) * mValue);
}

void Slider::SetAppCursor(int cursorId)
{
    if (mManager != nullptr && mManager->mApp != nullptr)
        mManager->mApp->SetCursor(cursorId);
}

// Does not call the listener, so an owner can set the value without hearing its own change.
void Slider::SetValue(double value)
{
    mValue = std::clamp(value, 0.0, 1.0);
    InvalidateUnderlying();
}

bool Slider::HasTransparentParts()
{
    return true;
}

void Slider::Draw(Graphics* g)
{
    if (mTrackImage != nullptr) {
        const int imageW = mTrackImage->GetWidth();
        const int imageH = mTrackImage->GetHeight();
        if (mHorizontal) {
            // The track image holds three equal cells: start cap, repeated middle and end cap.
            const int cw = imageW / 3;
            const int ch = imageH;
            // A track image narrower than its three cells has nothing to tile.
            if (cw > 0 && ch > 0) {
                const int y0 = (mHeight - ch) / 2;
                g->DrawImage(mTrackImage, 0, y0, Rect(0, 0, cw, ch));
                Graphics middle(*g);
                middle.ClipRect(cw, y0, mWidth - 2 * cw, ch);
                // Enough middle cells to reach the end cap: a width of 45 with cells of 10 gives
                // 34 / 10 = 3, at 10, 20 and 30. The clip cuts the last one at 35, where the end
                // cap starts, so the two do not overlap.
                const int n = (mWidth - cw - 1) / cw;
                for (int i = 1; i <= n; ++i)
                    middle.DrawImage(mTrackImage, i * cw, y0, Rect(cw, 0, cw, ch));
                g->DrawImage(mTrackImage, mWidth - cw, y0, Rect(2 * cw, 0, cw, ch));
            }
        } else {
            const int cw = imageW;
            const int ch = imageH / 3;
            if (cw > 0 && ch > 0) {
                g->DrawImage(mTrackImage, 0, 0, Rect(0, 0, cw, ch));
                Graphics middle(*g);
                middle.ClipRect(0, ch, cw, mHeight - 2 * ch);
                const int n = (mHeight - ch - 1) / ch;
                for (int i = 1; i <= n; ++i)
                    middle.DrawImage(mTrackImage, 0, i * ch, Rect(0, ch, cw, ch));
                g->DrawImage(mTrackImage, 0, mHeight - ch, Rect(0, 2 * ch, cw, ch));
            }
        }
    }

    if (mThumbImage != nullptr) {
        if (mHorizontal)
            g->DrawImage(mThumbImage, ThumbOffset(), (mHeight - ThumbHeight()) / 2);
        else
            g->DrawImage(mThumbImage, (mWidth - ThumbWidth()) / 2, ThumbOffset());
    }
}

void Slider::MouseLeave()
{
    if (!mDragging)
        SetAppCursor(kArrowCursor);
}

void Slider::MouseMove(int x, int y)
{
    const int pos = mHorizontal ? x : y;
    const int offset = ThumbOffset();
    const int length = mHorizontal ? ThumbWidth() : ThumbHeight();
    SetAppCursor(pos >= offset && pos < offset + length ? kThumbCursor : kArrowCursor);
}

void Slider::MouseDown(int x, int y, int)
{
    const int pos = mHorizontal ? x : y;
    const int offset = ThumbOffset();
    const int length = mHorizontal ? ThumbWidth() : ThumbHeight();
    if (pos >= offset && pos < offset + length) {
        // The grab point within the thumb is kept, so the thumb does not jump to the pointer when
        // the drag begins.
        SetAppCursor(kThumbCursor);
        if (mHorizontal)
            mDragOffsetX = x - offset;
        else
            mDragOffsetY = y - offset;
        mDragging = true;
    } else {
        // The listener hears of the jump at the release.
        const int size = mHorizontal ? mWidth : mHeight;
        if (size > 0)
            SetValue(static_cast<double>(pos) / size);
    }
}

void Slider::MouseUpAt(int, int)
{
    mDragging = false;
    SetAppCursor(kArrowCursor);
    // Reported at each release, even when a drag has already sent the same value; the listener
    // must not be null.
    mListener->OnSliderValue(mId, mValue);
}

void Slider::MouseDrag(int x, int y)
{
    if (!mDragging)
        return;
    // A thumb as long as the slider has no room to travel.
    const int travel = mHorizontal ? mWidth - ThumbWidth() : mHeight - ThumbHeight();
    if (travel <= 0)
        return;
    const int grabbed = mHorizontal ? x - mDragOffsetX : y - mDragOffsetY;
    double value = std::clamp(static_cast<double>(grabbed) / travel, 0.0, 1.0);
    // Pulling on past an end keeps the clamped value, so the listener is not called again and
    // nothing is repainted.
    if (value != mValue) {
        mValue = value;
        mListener->OnSliderValue(mId, mValue);
        InvalidateUnderlying();
    }
}

} // namespace Orvo
