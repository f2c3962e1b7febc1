/*
 * Turns track clicks, thumb drags and arrow presses into a value between 0 and mMaxValue -
 * mPageSize and reports it to the listener. Changes of the value, maximum or page size go through
 * ClampValue, which also enables, disables or hides the bar. While the track is held, Update
 * repeats the step; for a held arrow OnButtonHeld does. Drawing, hit testing and dragging share
 * the same track and thumb measurements, so the thumb is hit where it is drawn.
 */
#include "widgets/ScrollbarWidget.h"

#include <algorithm>

#include "graphics/Graphics.h"
#include "widgets/ScrollbuttonWidget.h"

namespace Orvo {

namespace {

Color Grey(int level)
{
    return Color(level, level, level);
}

// Steps that repeat while the track or an arrow is held: the first after 25 ticks, then the
// track every 5th tick and the arrows every tick.
constexpr int kRepeatDelay = 25;
constexpr int kPageRepeatRestart = 20;
constexpr int kArrowRepeatRestart = 24;
constexpr int kMinThumbSize = 8;

} // namespace

// The ids 0 and 1 given to the buttons decide the direction in OnButtonDown and OnButtonHeld. All
// three widgets start disabled, as a maximum of 0 leaves nothing to scroll.
ScrollbarWidget::ScrollbarWidget(int id, ScrollListener* listener) : mId(id), mListener(listener)
{
    mPrevButton = new ScrollbuttonWidget(0, this, 0);
    mPrevButton->SetDisabled(true);
    AddWidget(mPrevButton);
    mNextButton = new ScrollbuttonWidget(1, this, 0);
    mNextButton->SetDisabled(true);
    AddWidget(mNextButton);
    mDisabled = true;
}

ScrollbarWidget::~ScrollbarWidget()
{
    RemoveAllWidgets(true, false);
}

// Hides at once; the next ClampValue that finds content longer than the page shows the bar again.
// Passing false leaves the visibility as it is.
void ScrollbarWidget::SetHideIfNoScroll(bool hide)
{
    mHideIfNoScroll = hide;
    if (hide) {
        SetVisible(false);
        mPrevButton->SetVisible(false);
        mNextButton->SetVisible(false);
    }
}

void ScrollbarWidget::SetMaxValue(double maxValue)
{
    mMaxValue = maxValue;
    ClampValue();
    Invalidate();
}

void ScrollbarWidget::SetPageSize(double pageSize)
{
    mPageSize = pageSize;
    ClampValue();
    Invalidate();
}

// The listener must accept repeats: with a maximum of 100 and a page of 10, SetValue(200) reports
// 90 twice.
void ScrollbarWidget::SetValue(double value)
{
    mValue = value;
    ClampValue();
    // Reported even when clamping already reported the change.
    mListener->ScrollPositionChanged(mId, mValue);
    Invalidate();
}

// Call this before ResizeWithButtons, which places the buttons by this flag.
void ScrollbarWidget::SetHorizontal(bool horizontal)
{
    mHorizontal = horizontal;
    mPrevButton->mHorizontal = horizontal;
    mNextButton->mHorizontal = horizontal;
}

// The buttons are squares as thick as the bar: a horizontal bar of 100 by 16 has them at 0 and 84,
// with a track of 68 between them.
void ScrollbarWidget::ResizeWithButtons(int x, int y, int w, int h)
{
    Resize(x, y, w, h);
    if (mHorizontal) {
        mPrevButton->Resize(0, 0, h, h);
        mNextButton->Resize(w - h, 0, h, h);
    } else {
        mPrevButton->Resize(0, 0, w, w);
        mNextButton->Resize(0, h - w, w, w);
    }
}

// Allows one unit of slack, and content shorter than the page counts as being at the bottom.
bool ScrollbarWidget::AtBottom()
{
    return mMaxValue - mPageSize - mValue <= 1;
}

void ScrollbarWidget::GoToBottom()
{
    mValue = mMaxValue - mPageSize;
    ClampValue();
    SetValue(mValue);
}

void ScrollbarWidget::DrawRaisedBox(Graphics* g, int x, int y, int w, int h)
{
    g->SetColor(Grey(212));
    g->FillRect(x, y, w, h);
    g->SetColor(Color(255, 255, 255));
    g->FillRect(x + 1, y + 1, w - 2, 1);
    g->FillRect(x + 1, y + 1, 1, h - 2);
    g->SetColor(Color(0, 0, 0));
    g->FillRect(x, y + h - 1, w, 1);
    g->FillRect(x + w - 1, y, 1, h);
    g->SetColor(Grey(132));
    g->FillRect(x + 1, y + h - 2, w - 2, 1);
    g->FillRect(x + w - 2, y + 1, 1, h - 2);
}

void ScrollbarWidget::DrawThumb(Graphics* g, int x, int y, int w, int h)
{
    DrawRaisedBox(g, x, y, w, h);
}

int ScrollbarWidget::GetTrackSize()
{
    int length = mHorizontal ? mWidth : mHeight;
    return length - 2 * mPrevButton->mWidth;
}

int ScrollbarWidget::GetThumbSize()
{
    // An empty content (maximum 0) has no share to show; this also keeps 0 / 0 out.
    if (mMaxValue < mPageSize || mMaxValue <= 0)
        return 0;
    // A track of 68 with a page of 10 and a maximum of 40 gives 17; a maximum of 400 would give 2
    // and is raised to 8 so the thumb can still be grabbed.
    int size = static_cast<int>(GetTrackSize() * mPageSize / mMaxValue + 0.5);
    return std::max(size, kMinThumbSize);
}

int ScrollbarWidget::GetThumbPosition()
{
    // With nothing to scroll (maximum not above the page) the thumb rests at the start.
    if (mMaxValue <= mPageSize)
        return mPrevButton->mWidth;
    // Continuing with that track of 68 and thumb of 17, a value of 15 gives 51 * 15 / 30 = 25.5,
    // rounded to 26, plus 16 for the first button: 42.
    return static_cast<int>((GetTrackSize() - GetThumbSize()) * mValue / (mMaxValue - mPageSize) + 0.5) +
           mPrevButton->mWidth;
}

void ScrollbarWidget::ClampValue()
{
    double old = mValue;
    // The lower bound comes second, because content shorter than the page makes the upper bound
    // negative and the value must then end at 0.
    mValue = std::min(mValue, mMaxValue - mPageSize);
    mValue = std::max(mValue, 0.0);

    bool disabled = !(mMaxValue > mPageSize);
    SetDisabled(disabled);
    mPrevButton->SetDisabled(disabled);
    mNextButton->SetDisabled(disabled);
    if (mHideIfNoScroll) {
        SetVisible(!disabled);
        mPrevButton->SetVisible(!disabled);
        mNextButton->SetVisible(!disabled);
    }
    if (mValue != old)
        mListener->ScrollPositionChanged(mId, mValue);
}

void ScrollbarWidget::SetThumbPosition(int position)
{
    // A thumb that fills the whole track cannot move.
    int travel = GetTrackSize() - GetThumbSize();
    if (travel <= 0)
        return;
    // The reverse of GetThumbPosition; a position beyond either end of the track is left for
    // SetValue to clamp.
    SetValue((mMaxValue - mPageSize) * (position - mPrevButton->mWidth) / travel);
}

int ScrollbarWidget::HitTestThumb(int x, int y)
{
    int pos = mHorizontal ? x : y;
    int thumbPos = GetThumbPosition();
    if (pos < thumbPos)
        return -1;
    if (pos >= thumbPos + GetThumbSize())
        return 1;
    return 0;
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    if (mPressedOn == 0)
        return;
    // Translates mPressedOn into the result HitTestThumb gives for that side. Paging goes on only
    // while the thumb has not reached the held point, so it does not run past the pointer.
    int wanted = mPressedOn == 1 ? -1 : 1;
    if (HitTestThumb(mLastX, mLastY) == wanted) {
        if (++mPageRepeat >= kRepeatDelay) {
            SetValue(mValue + wanted * mPageSize);
            mPageRepeat = kPageRepeatRestart;
        }
    } else {
        // The thumb has reached the held point.
        mPressedOn = 0;
        Invalidate();
    }
}

void ScrollbarWidget::Draw(Graphics* g)
{
    const int thumbSize = GetThumbSize();
    const int thumbPos = GetThumbPosition();
    const Color before = Grey(mPressedOn == 1 ? 48 : 232);
    const Color after = Grey(mPressedOn == 2 ? 48 : 232);
    if (mHorizontal) {
        g->SetColor(before);
        g->FillRect(0, 0, thumbPos, mHeight);
        if (thumbSize > 0)
            DrawThumb(g, thumbPos, 0, thumbSize, mHeight);
        g->SetColor(after);
        g->FillRect(thumbSize + thumbPos, 0, mWidth - thumbPos - thumbSize, mHeight);
    } else {
        g->SetColor(before);
        g->FillRect(0, 0, mWidth, thumbPos);
        if (thumbSize > 0)
            DrawThumb(g, 0, thumbPos, mWidth, thumbSize);
        g->SetColor(after);
        g->FillRect(0, thumbSize + thumbPos, mWidth, mHeight - thumbPos - thumbSize);
    }
}

void ScrollbarWidget::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
}

void ScrollbarWidget::MouseDownButton(int x, int y, int, int)
{
    if (mDisabled)
        return;
    switch (HitTestThumb(x, y)) {
    case -1:
        // The first page step happens at the press itself; the counter set to 0 below makes the
        // repeats wait the full delay.
        SetValue(mValue - mPageSize);
        mPressedOn = 1;
        mPageRepeat = 0;
        break;
    case 1:
        SetValue(mValue + mPageSize);
        mPressedOn = 2;
        mPageRepeat = 0;
        break;
    default:
        mDragging = true;
        // A drag is measured from the thumb's place at the press, so rounding does not add up from
        // move to move.
        mDragThumbStart = GetThumbPosition();
        mDownX = x;
        mDownY = y;
        break;
    }
    mLastX = x;
    mLastY = y;
}

void ScrollbarWidget::MouseUpButton(int, int, int, int)
{
    mPressedOn = 0;
    mDragging = false;
    Invalidate();
}

void ScrollbarWidget::MouseUpAt(int, int) {}

void ScrollbarWidget::MouseDrag(int x, int y)
{
    if (mDragging)
        SetThumbPosition(mDragThumbStart + (mHorizontal ? x - mDownX : y - mDownY));
    // Update tests this point, so moving the held pointer also changes where paging stops.
    mLastX = x;
    mLastY = y;
}

void ScrollbarWidget::OnButtonDown(int id)
{
    mArrowRepeat = 0;
    SetValue(mValue + (id == 0 ? -1 : 1));
}

void ScrollbarWidget::OnButtonClick(int) {}

void ScrollbarWidget::OnButtonHeld(int id)
{
    if (++mArrowRepeat >= kRepeatDelay) {
        SetValue(mValue + (id == 0 ? -1 : 1));
        mArrowRepeat = kArrowRepeatRestart;
    }
}

} // namespace Orvo
