/*
 * Gives widgets their default behaviour: state setters, largely empty handlers for controls to
 * override, and Layout, which places a widget relative to another. SetVisible, SetDisabled and
 * Resize return early when nothing changes; otherwise they mark the affected area for redrawing
 * and tell the manager if there is one. ResizeTo, Move and Layout end in the virtual Resize, so an
 * override of it sees their changes too.
 */
#include "widgets/Widget.h"

#include "platform/VirtualKeys.h"
#include "widgets/WidgetManager.h"

namespace Orvo {

namespace {
const Color kDefaultColor;
}

Widget::Widget() = default;

Widget::~Widget() = default;

void Widget::Update()
{
    WidgetContainer::Update();
}

void Widget::UpdateF(float) {}

void Widget::Draw(Graphics*) {}

void Widget::ZOrderChanged() {}

void Widget::SetVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    // A hidden widget leaves a gap, so what lies beneath must be repainted instead of the widget
    // itself.
    if (visible)
        Invalidate();
    else
        InvalidateUnderlying();
    if (mManager != nullptr)
        mManager->RefreshMouseOver();
}

void Widget::SetColorsRGBA(const int colors[][4], int count)
{
    mColors.clear();
    for (int i = 0; i < count; i++)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], colors[i][3]));
    Invalidate();
}

void Widget::SetColorsRGB(const int colors[][3], int count)
{
    mColors.clear();
    for (int i = 0; i < count; i++)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2]));
    Invalidate();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0)
        return;
    if ((int)mColors.size() < index + 1)
        mColors.resize(index + 1, Color());
    mColors[index] = color;
    Invalidate();
}

Color Widget::GetColorOr(int index, const Color& fallback) const
{
    if (index < 0 || index >= (int)mColors.size())
        return fallback;
    return mColors[index];
}

// Returns a reference into mColors, which a later SetColor can invalidate by growing the list;
// GetColorOr copies instead.
const Color& Widget::GetColor(int index) const
{
    if (index < 0 || index >= (int)mColors.size())
        return kDefaultColor;
    return mColors[index];
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    if (disabled && mManager != nullptr)
        mManager->ForgetWidget(this);
    Invalidate();
    // Sends the last known mouse position again, so the widget can react without waiting for the
    // mouse to move.
    if (!disabled && mManager != nullptr && Contains(mManager->mLastMouseX, mManager->mLastMouseY))
        mManager->BroadcastMouseMove(mManager->mLastMouseX, mManager->mLastMouseY);
}

void Widget::ShowHandCursor(bool show)
{
    if (mManager != nullptr && mManager->mApp != nullptr)
        mManager->mApp->SetCursor(show ? 1 : 0);
}

void Widget::ResizeTo(const Rect& r)
{
    Resize(r.mX, r.mY, r.mWidth, r.mHeight);
}

void Widget::Resize(int x, int y, int width, int height)
{
    if (mX == x && mY == y && mWidth == width && mHeight == height)
        return;
    // Called while the old bounds still hold, so the area being left is redrawn; the call after
    // the change covers the new one.
    InvalidateUnderlying();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    Invalidate();
    if (mManager != nullptr)
        mManager->RefreshMouseOver();
}

void Widget::Move(int x, int y)
{
    Resize(x, y, mWidth, mHeight);
}

bool Widget::WantsFocus()
{
    return mWantsFocus;
}

void Widget::DrawOverlayAt(Graphics* g, int)
{
    DrawOverlay(g);
}

void Widget::DrawOverlay(Graphics*) {}

void Widget::GotFocus()
{
    mHasFocus = true;
}

void Widget::LostFocus()
{
    mHasFocus = false;
}

void Widget::KeyChar(char) {}

void Widget::KeyDown(int keyCode)
{
    if (keyCode != VK_TAB || mManager == nullptr)
        return;
    Widget* target = mManager->mKeyDown[VK_SHIFT] ? mTabPrev : mTabNext;
    if (target != nullptr)
        mManager->SetFocus(target);
}

void Widget::KeyUp(int) {}

void Widget::MouseEnter() {}

void Widget::MouseLeave() {}

void Widget::MouseMove(int, int) {}

void Widget::MouseDownButton(int, int, int, int) {}

// Signed click counts: negative for the right button, 3 for the middle one.
void Widget::MouseDown(int x, int y, int clickCount)
{
    // A count of -2 becomes button 1 with two clicks; a count of 3 is button 2 with one click.
    if (clickCount == 3)
        MouseDownButton(x, y, 2, 1);
    else if (clickCount < 0)
        MouseDownButton(x, y, 1, -clickCount);
    else
        MouseDownButton(x, y, 0, clickCount);
}

void Widget::MouseUpButton(int, int, int, int) {}

void Widget::MouseUp(int x, int y, int clickCount)
{
    MouseUpAt(x, y);
    if (clickCount == 3)
        MouseUpButton(x, y, 2, 1);
    else if (clickCount < 0)
        MouseUpButton(x, y, 1, -clickCount);
    else
        MouseUpButton(x, y, 0, clickCount);
}

void Widget::MouseUpAt(int, int) {}

void Widget::MouseDrag(int, int) {}

void Widget::MouseWheel(int) {}

// Asked by the hit test after the rectangle check, in the widget's own coordinates; returning
// false lets the search go on to what lies below.
bool Widget::IsPointVisible(int, int)
{
    return true;
}

int Widget::GetNumDigits(int n)
{
    // Values below 10, negative ones included, give 1; 1000 passes 10, 100 and 1000 and gives 4.
    int digits = 1;
    // Counted in 64 bits so that the last power of ten does not overflow.
    for (long long p = 10; p <= n; p *= 10)
        digits++;
    return digits;
}

bool Widget::Contains(int x, int y)
{
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

Rect Widget::GetInsetRect()
{
    return Rect(mX + mMouseInsets.mLeft, mY + mMouseInsets.mTop, mWidth - mMouseInsets.mLeft - mMouseInsets.mRight,
                mHeight - mMouseInsets.mTop - mMouseInsets.mBottom);
}

void Widget::Layout(int flags, Widget* reference, int left, int top, int width, int height)
{
    int rx = 0;
    int ry = 0;
    // Children's positions are relative to their parent, so a parent used as reference has its
    // origin at 0, 0.
    if (reference != nullptr && reference != mParent) {
        rx = reference->mX;
        ry = reference->mY;
    }
    int rw = reference != nullptr ? reference->mWidth : 0;
    int rh = reference != nullptr ? reference->mHeight : 0;
    int x = mX, y = mY, w = mWidth, h = mHeight;

    if (flags & LayoutSameWidth)
        w = width + rw;
    if (flags & LayoutSameHeight)
        h = height + rh;
    if (flags & LayoutSetLeft)
        x = left;
    if (flags & LayoutSetTop)
        y = top;
    if (flags & LayoutSetWidth)
        w = width;
    if (flags & LayoutSetHeight)
        h = height;
    // Later steps use the results of earlier ones, here h: with ry = 100, top = -5 and h = 20, y
    // becomes 75 and the bottom edge lies 5 above the reference.
    if (flags & LayoutAbove)
        y = ry + top - h;
    if (flags & LayoutBelow)
        y = ry + rh + top;
    if (flags & LayoutRightOf)
        x = rx + rw + left;
    if (flags & LayoutLeftOf)
        x = rx + left - w;
    if (flags & LayoutSameLeft)
        x = rx + left;
    if (flags & LayoutSameRight)
        x = rx + rw + left - w;
    if (flags & LayoutSameTop)
        y = ry + top;
    if (flags & LayoutSameBottom)
        y = ry + rh + top - h;
    // Moves the right edge and keeps x: rx = 50, rw = 100, width = 0 and x = 70 give w = 80, so
    // both end at 150.
    if (flags & LayoutGrowToRight)
        w = rx + rw + width - x;
    if (flags & LayoutGrowToLeft)
        w = rx + width - x;
    if (flags & LayoutGrowToTop)
        h = ry + height - y;
    if (flags & LayoutGrowToBottom)
        h = ry + rh + height - y;
    if (flags & LayoutCenterHorizontally)
        x = rx + left + (rw - w) / 2;
    if (flags & LayoutCenterVertically)
        y = ry + top + (rh - h) / 2;
    Resize(x, y, w, h);
}

void Widget::DeferOverlay(int priority)
{
    if (mManager != nullptr)
        mManager->DeferOverlay(this, priority);
}

void Widget::DetachFromManager()
{
    WidgetManager* manager = mManager;
    if (manager == nullptr)
        return;
    for (Widget* c : mChildren)
        c->DetachFromManager();
    manager->ForgetWidget(this);
    // Entries that remember this widget as the earlier modal or focus are emptied, so they no
    // longer point to a widget that has left.
    for (ModalStackEntry& e : manager->mModalStack) {
        if (e.mPreviousModal == this)
            e.mPreviousModal = nullptr;
        if (e.mPreviousFocus == this)
            e.mPreviousFocus = nullptr;
    }
    // This visits the children again after their own detachment, so overrides of
    // RemovedFromManager must tolerate repeated calls.
    RemovedFromManager(manager);
    // mParent is still set here, which lets the redraw request reach the parent; RemoveWidget
    // clears it later.
    InvalidateUnderlying();
    mDirty = true;
    mManager = nullptr;
}

} // namespace Orvo
