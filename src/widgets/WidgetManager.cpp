/*
 * Acts as the root of the widget tree and turns the application's input, focus changes and ticks
 * into calls on widgets. A press captures its target, which then receives the drags and releases
 * until its last button comes up, while keys and the wheel go to the focus widget. Update and draw
 * walks start from flag words built out of the application focus and the modal barrier. Handlers
 * may call back into the manager, so shared pointers are usually cleared before a widget is
 * notified. Redraws visit only dirty top-level widgets and finish with the overlays deferred along
 * the way.
 */
#include "widgets/WidgetManager.h"

#include <vector>

#include "graphics/DDImage.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/VirtualKeys.h"

namespace Orvo {

WidgetManager::WidgetManager(WidgetHost* app) : mApp(app)
{
    mManager = this;
}

WidgetManager::~WidgetManager() = default;

// Any negative count gives 2 and exactly 3 gives 4. Everything else, including 0 and a count of 2,
// gives 1. The results are combined as a mask in mDownButtons and mHeldButtons.
int WidgetManager::ClickCountToButtonBit(int clickCount)
{
    if (clickCount < 0)
        return 2;
    if (clickCount == 3)
        return 4;
    return 1;
}

void WidgetManager::SetMouseMapping(const Rect& dest, const Rect& source)
{
    mMouseDestRect = dest;
    mMouseSourceRect = source;
    // The offset is counted on both sides, so the root also covers the margins: a dest 800 wide at
    // x 80 gives a width of 960.
    mWidth = dest.mWidth + 2 * dest.mX;
    mHeight = dest.mHeight + 2 * dest.mY;
}

void WidgetManager::MapMousePoint(int& x, int& y)
{
    int w = mMouseSourceRect.mWidth;
    int h = mMouseSourceRect.mHeight;
    int cw = 0, ch = 0;
    // The client size replaces only the divisor; the source origin is still subtracted below. An
    // empty client area falls back to the source size, which avoids a division by zero.
    if (mApp != nullptr && mApp->GetWindowedClientSize(cw, ch) && cw != 0 && ch != 0) {
        w = cw;
        h = ch;
    }
    // A zero-size mapping (before the display exists) leaves the point alone.
    if (w == 0 || h == 0)
        return;
    // Multiplying before dividing keeps the precision of the integer arithmetic. With source x 0,
    // a width of 400, and a dest at 80 that is 800 wide, x 100 becomes 100 * 800 / 400 + 80 = 280.
    x = (x - mMouseSourceRect.mX) * mMouseDestRect.mWidth / w + mMouseDestRect.mX;
    y = (y - mMouseSourceRect.mY) * mMouseDestRect.mHeight / h + mMouseDestRect.mY;
}

int WidgetManager::GetBaseFlags() const
{
    return mAppHasFocus ? mBaseFlags : mNoFocusFlagChange.Apply(mBaseFlags);
}

TraversalFlags WidgetManager::GetTraversalFlags() const
{
    TraversalFlags tf;
    tf.mFlagsAtOrAboveModal = GetBaseFlags();
    tf.mFlagsBelowModal = mBelowModalFlagChange.Apply(GetBaseFlags());
    // With a modal widget the walk starts below the barrier and switches when it reaches that
    // widget. Without one the switch is on from the start, so the below-modal word is not used.
    tf.mAtOrAboveModal = mModalWidget == nullptr;
    return tf;
}

Widget* WidgetManager::GetWidgetAt(int x, int y, int* localX, int* localY)
{
    int lx = 0, ly = 0;
    Widget* w = FindWidgetAt(x, y, GetBaseFlags(), &lx, &ly);
    if (localX != nullptr)
        *localX = lx;
    if (localY != nullptr)
        *localY = ly;
    return w;
}

// A disabled widget hides what lies under it: the result is null, not the next widget down. The
// local coordinates are written even then.
Widget* WidgetManager::GetEnabledWidgetAt(int x, int y, int* localX, int* localY)
{
    Widget* w = GetWidgetAt(x, y, localX, localY);
    if (w != nullptr && w->mDisabled)
        return nullptr;
    return w;
}

// Plain moves go to every top-level widget, topmost first, with no hit test.
void WidgetManager::BroadcastMouseMove(int x, int y)
{
    // A handler may change the tree; walk a snapshot and skip widgets that have left it. Each
    // child reads the point in its own coordinates, as presses, drags and releases arrive.
    std::vector<Widget*> targets(mChildren.rbegin(), mChildren.rend());
    for (Widget* w : targets) {
        if (!HasWidget(w))
            continue;
        Point p = w->GetAbsPos();
        w->MouseMove(x - p.mX, y - p.mY);
    }
}

// Brings hovering up to date when the tree may have changed under a resting pointer. During a
// press it can only end the hover; otherwise it repeats the stored position as a plain move,
// provided the pointer is in the window.
void WidgetManager::RefreshMouseOver()
{
    if (mPressedWidget != nullptr && mHoveredWidget != nullptr &&
        GetEnabledWidgetAt(mLastMouseX, mLastMouseY) != mPressedWidget)
        LeaveHovered();
    if (mPressedWidget == nullptr && mMouseInWindow)
        BroadcastMouseMove(mLastMouseX, mLastMouseY);
}

void WidgetManager::EnterWidget(Widget* w)
{
    w->mHovered = true;
    w->MouseEnter();
    if (w->mHandCursor)
        w->ShowHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* w)
{
    w->mHovered = false;
    w->MouseLeave();
    if (w->mHandCursor)
        w->ShowHandCursor(false);
}

void WidgetManager::LeaveHovered()
{
    Widget* w = mHoveredWidget;
    // Cleared before the callbacks, so a MouseLeave handler that comes back here finds nothing
    // hovered and the widget is not left twice.
    mHoveredWidget = nullptr;
    if (w != nullptr)
        LeaveWidget(w);
}

// Releases are delivered in the widget's own coordinates, as presses and drags are.
void WidgetManager::ReleaseButtons(Widget* w, int mask)
{
    // The two tables reverse ClickCountToButtonBit. A mask of 6 sends MouseUp twice, first with
    // count -1 and then with 3.
    static const int kBits[3] = {1, 2, 4};
    static const int kCounts[3] = {1, -1, 3};
    for (int i = 0; i < 3; i++) {
        if (mask & kBits[i]) {
            w->mPressed = false;
            Point p = w->GetAbsPos();
            w->MouseUp(mLastMouseX - p.mX, mLastMouseY - p.mY, kCounts[i]);
        }
    }
}

bool WidgetManager::MouseMove(int x, int y)
{
    mLastInputTick = mUpdateCount;
    if (mDownButtons != 0)
        return MouseDrag(x, y);
    mMouseInWindow = true;
    BroadcastMouseMove(x, y);
    return true;
}

bool WidgetManager::MouseDrag(int x, int y)
{
    mLastInputTick = mUpdateCount;
    mMouseInWindow = true;
    mLastMouseX = x;
    mLastMouseY = y;
    // While a button is down only the pressed widget may be hovered, so hover on another widget
    // ends before the drag is delivered.
    if (mHoveredWidget != nullptr && mHoveredWidget != mPressedWidget)
        LeaveHovered();
    Widget* pressed = mPressedWidget;
    if (pressed == nullptr)
        return true;
    Point p = pressed->GetAbsPos();
    pressed->MouseDrag(x - p.mX, y - p.mY);

    // The hit test follows the handler, which may have moved widgets or ended the press. The
    // member is therefore compared again rather than the local copy, and the null check keeps an
    // ended press from matching empty space.
    Widget* over = GetEnabledWidgetAt(x, y);
    if (over != nullptr && over == mPressedWidget) {
        if (mHoveredWidget == nullptr) {
            mHoveredWidget = over;
            EnterWidget(over);
        }
    } else if (mHoveredWidget != nullptr) {
        LeaveHovered();
    }
    return true;
}

bool WidgetManager::MouseDown(int x, int y, int clickCount)
{
    mLastInputTick = mUpdateCount;
    int bit = ClickCountToButtonBit(clickCount);
    // mHeldButtons follows the reported presses and releases, whereas mDownButtons is also cleared
    // when a press is ended early, as in ForgetWidget or SetModal.
    mHeldButtons |= bit;

    // The popup goes before the target is looked up, so a press outside it both closes it and
    // carries on to the normal target search.
    if (mPopupWidget != nullptr && !mPopupWidget->Contains(x, y))
        RemovePopupWidget();

    int localX = 0, localY = 0;
    Widget* target;
    // A further button pressed during a capture goes to the captured widget wherever the pointer
    // is, with no new hit test.
    if (mPressedWidget != nullptr) {
        target = mPressedWidget;
        Point p = target->GetAbsPos();
        localX = x - p.mX;
        localY = y - p.mY;
    } else {
        target = GetEnabledWidgetAt(x, y, &localX, &localY);
    }

    // Recorded before any handler runs, so a handler that makes the manager forget the target also
    // ends its press. The bit is set even when nothing was hit; later moves then count as drags
    // and reach no widget until the release.
    mDownButtons |= bit;
    mPressedWidget = target;
    if (target != nullptr) {
        if (target->WantsFocus())
            SetFocus(target);
        target->mPressed = true;
        target->MouseDown(localX, localY, clickCount);
    }
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int clickCount)
{
    mLastInputTick = mUpdateCount;
    int bit = ClickCountToButtonBit(clickCount);
    mHeldButtons &= ~bit;
    // A release whose press has already been ended elsewhere is not delivered a second time.
    if (mPressedWidget != nullptr && (mDownButtons & bit)) {
        mDownButtons &= ~bit;
        Widget* w = mPressedWidget;
        // Capture lasts until the last button is up: with mDownButtons at 5, releasing bit 4
        // leaves 1 and the widget stays captured.
        if (mDownButtons == 0)
            mPressedWidget = nullptr;
        w->mPressed = false;
        // The parent offset alone would give a nested widget a point in its parent's coordinates.
        Point p = w->GetAbsPos();
        w->MouseUp(x - p.mX, y - p.mY, clickCount);
    } else {
        mDownButtons &= ~bit;
    }
    return true;
}

// Ends the hover but keeps the capture, so a drag can continue outside. RefreshMouseOver sends no
// moves until the next move or drag sets mMouseInWindow again.
bool WidgetManager::MouseLeftWindow(int, int)
{
    mLastInputTick = mUpdateCount;
    mMouseInWindow = false;
    LeaveHovered();
    return true;
}

void WidgetManager::MouseWheel(int delta)
{
    mLastInputTick = mUpdateCount;
    if (mFocusWidget != nullptr)
        mFocusWidget->MouseWheel(delta);
}

bool WidgetManager::KeyChar(char c)
{
    mLastInputTick = mUpdateCount;
    if (c == '\t' && mKeyDown[VK_CONTROL])
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyChar(c);
    return true;
}

bool WidgetManager::KeyDown(int keyCode)
{
    mLastInputTick = mUpdateCount;
    // Codes outside the table are not tracked, but they still reach the focus widget.
    if (keyCode >= 0 && keyCode < KeyTableSize)
        mKeyDown[keyCode] = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyDown(keyCode);
    return true;
}

bool WidgetManager::KeyUp(int keyCode)
{
    mLastInputTick = mUpdateCount;
    if (keyCode >= 0 && keyCode < KeyTableSize)
        mKeyDown[keyCode] = false;
    // Ctrl+Tab belongs to the application, not to the focus widget.
    if (keyCode == VK_TAB && mKeyDown[VK_CONTROL])
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyUp(keyCode);
    return true;
}

void WidgetManager::AppGainedFocus()
{
    if (mAppHasFocus)
        return;
    mAppHasFocus = true;
    // Delivers the notice that SetFocus holds back while the application is inactive.
    if (mFocusWidget != nullptr)
        mFocusWidget->GotFocus();
}

void WidgetManager::AppLostFocus()
{
    if (!mAppHasFocus)
        return;
    mHeldButtons = 0;
    // Held keys are released while the focus widget is still set, since their real releases may go
    // to another application. Ascending order releases VK_TAB before VK_CONTROL, so a held
    // Ctrl+Tab is still recognised and withheld by KeyUp.
    for (int code = 0; code < KeyTableSize; code++)
        if (mKeyDown[code])
            KeyUp(code);
    mAppHasFocus = false;
    // The pointer is kept, so AppGainedFocus can hand the focus back to the same widget.
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
}

// Returns the mask of buttons it released, or 0 when there was no captured widget or no button
// down.
int WidgetManager::ReleaseHeldButtons()
{
    int held = mDownButtons;
    if (mPressedWidget == nullptr || mDownButtons == 0)
        return 0;
    ReleaseButtons(mPressedWidget, mDownButtons);
    mDownButtons = 0;
    mPressedWidget = nullptr;
    return held;
}

void WidgetManager::SetFocus(Widget* w)
{
    if (w == mFocusWidget)
        return;
    Widget* old = mFocusWidget;
    mFocusWidget = nullptr;
    if (old != nullptr)
        old->LostFocus();
    // A widget that is not attached to this manager cannot take the focus; asking for one, or for
    // null, leaves no focus widget.
    if (w != nullptr && w->mManager == this) {
        mFocusWidget = w;
        if (mAppHasFocus)
            w->GotFocus();
    }
}

void WidgetManager::ForgetWidget(Widget* w)
{
    if (w == nullptr)
        return;
    if (w == mHoveredWidget)
        LeaveHovered();
    if (w == mPressedWidget) {
        mPressedWidget = nullptr;
        int down = mDownButtons;
        mDownButtons = 0;
        ReleaseButtons(w, down);
    }
    if (w == mFocusWidget) {
        mFocusWidget = nullptr;
        w->LostFocus();
    }
    // The stack entry stays. PopModal compares against that entry, not this pointer, so popping
    // the widget still restores the earlier state.
    if (w == mModalWidget)
        mModalWidget = nullptr;
}

void WidgetManager::SetModal(Widget* w, const FlagChange& belowModalChange)
{
    mModalWidget = w;
    mBelowModalFlagChange = belowModalChange;
    // Without a modal widget nothing lies below a barrier.
    if (w == nullptr)
        return;
    // Widgets below the barrier lose hover and press only if the change really takes the mouse
    // away from them. Those at or above it keep both.
    if (belowModalChange.Clears(WidgetFlag::Mouse)) {
        if (mHoveredWidget != nullptr && IsBelow(mHoveredWidget, w))
            LeaveHovered();
        if (mPressedWidget != nullptr && IsBelow(mPressedWidget, w)) {
            Widget* pressed = mPressedWidget;
            int down = mDownButtons;
            mDownButtons = 0;
            mPressedWidget = nullptr;
            ReleaseButtons(pressed, down);
        }
    }
    if (belowModalChange.Clears(WidgetFlag::Keyboard) && mFocusWidget != nullptr && IsBelow(mFocusWidget, w)) {
        Widget* focus = mFocusWidget;
        mFocusWidget = nullptr;
        focus->LostFocus();
    }
}

void WidgetManager::PushModal(Widget* w, const FlagChange& belowModalChange)
{
    // The state must be saved before SetModal, which overwrites the modal widget and its change
    // and may drop the focus.
    ModalStackEntry e;
    e.mModalWidget = w;
    e.mPreviousModal = mModalWidget;
    e.mPreviousFocus = mFocusWidget;
    e.mPreviousBelowModalChange = mBelowModalFlagChange;
    mModalStack.push_back(e);
    SetModal(w, belowModalChange);
}

void WidgetManager::PushModalDefault(Widget* w)
{
    PushModal(w, mDefaultModalFlagChange);
}

void WidgetManager::PopModal(Widget* w)
{
    if (mModalStack.empty() || mModalStack.back().mModalWidget != w)
        return;
    // Entries whose previous modal widget has left the tree are unwound together.
    do {
        ModalStackEntry e = mModalStack.back();
        SetModal(e.mPreviousModal, e.mPreviousBelowModalChange);
        // The saved focus returns only if no widget holds the focus now, so one focused in the
        // meantime keeps it.
        if (mFocusWidget == nullptr && e.mPreviousFocus != nullptr) {
            mFocusWidget = e.mPreviousFocus;
            e.mPreviousFocus->GotFocus();
        }
        mModalStack.pop_back();
    } while (mModalWidget == nullptr && !mModalStack.empty());
}

void WidgetManager::SetPopupWidget(Widget* w)
{
    mPopupWidget = w;
    AddWidget(w);
}

void WidgetManager::RemovePopupWidget()
{
    Widget* w = mPopupWidget;
    mPopupWidget = nullptr;
    if (w != nullptr)
        RemoveWidget(w);
}

bool WidgetManager::UpdateTick()
{
    TraversalFlags tf = GetTraversalFlags();
    mUpdateCount++;
    mLastTick = mUpdateCount;
    UpdateAll(&tf);
    return mDirty;
}

// Leaves mUpdateCount alone, so fractional updates do not advance the tick that input is stamped
// with.
bool WidgetManager::UpdateTickF(float fraction)
{
    TraversalFlags tf = GetTraversalFlags();
    UpdateFAll(&tf, fraction);
    return mDirty;
}

void WidgetManager::InvalidateAll()
{
    ++mScreenResets;
    WidgetContainer::InvalidateAll();
}

bool WidgetManager::RedrawDirty()
{
    TraversalFlags tf = GetTraversalFlags();
    int dirtyCount = 0;
    // Hidden widgets count too, so the loop below may run without drawing anything.
    for (Widget* w : mChildren)
        if (w->mDirty)
            dirtyCount++;
    mDeferredOverlays.clear();
    mMinOverlayPriority = INT_MAX;

    Graphics g(mScreenImage);
    mCurrentGraphics = &g;
    // A surface-backed screen is locked once around the whole redraw.
    DDImage* surface = dynamic_cast<DDImage*>(mScreenImage);
    bool locked = surface != nullptr && surface->LockSurface();

    bool drew = false;
    if (dirtyCount > 0) {
        Graphics screen(g);
        // The screen image starts at the dest rectangle's corner: with a dest x of 80, a widget at
        // x 100 is drawn at 20.
        screen.Translate(-mMouseDestRect.mX, -mMouseDestRect.mY);
        bool accelerated = mApp != nullptr && mApp->Is3DAccelerated();
        for (Widget* w : mChildren) {
            // Tested before the skip below, so a clean or hidden modal widget still switches the
            // flags for the widgets above it.
            if (w == mModalWidget)
                tf.mAtOrAboveModal = true;
            if (!w->mDirty || !w->mVisible)
                continue;
            Graphics child(screen);
            child.SetFastStretch(!accelerated);
            child.SetLinearFilter(accelerated);
            child.Translate(w->mX, w->mY);
            // Reset for each widget. One that sets it while drawing reports that the screen was
            // left as it was, and does not make the result true.
            mScreenKept = false;
            w->DrawAll(&tf, &child);
            w->mDirty = false;
            drew = drew || !mScreenKept;
            mScreenKept = false;
        }
    }

    // Runs after all widgets, so the remaining overlays land on top, and before the unlock,
    // because they draw on the same surface.
    FlushOverlays(INT_MAX);
    if (locked)
        surface->UnlockSurface();
    // It points at a local object and must not outlive this call.
    mCurrentGraphics = nullptr;
    return drew;
}

void WidgetManager::DeferOverlay(Widget* w, int priority)
{
    DeferredOverlay o;
    o.mWidget = w;
    o.mPriority = priority;
    mDeferredOverlays.push_back(o);
    if (priority < mMinOverlayPriority)
        mMinOverlayPriority = priority;
}

// Draws one priority per round, lowest first, in queue order within a round. With priorities 5, 2,
// 5 and a limit of 5, the first round draws 2; the next lowest, 5, is not under the limit, so both
// stay queued. An empty queue returns after one idle round.
void WidgetManager::FlushOverlays(int limit)
{
    for (;;) {
        // Copied because DeferOverlay may lower the member during the round. An overlay added with
        // this same priority still joins the round; a lower one waits for the next.
        int current = mMinOverlayPriority;
        // Indexed: an overlay may defer further overlays while it draws.
        for (size_t i = 0; i < mDeferredOverlays.size(); i++) {
            if (mDeferredOverlays[i].mDone || mDeferredOverlays[i].mPriority != current)
                continue;
            // Marked before drawing, so a nested flush does not draw it again. Without a current
            // graphics the entry is dropped undrawn.
            mDeferredOverlays[i].mDone = true;
            Widget* w = mDeferredOverlays[i].mWidget;
            if (mCurrentGraphics == nullptr)
                continue;
            Graphics g(*mCurrentGraphics);
            g.Translate(-mMouseDestRect.mX, -mMouseDestRect.mY);
            g.Translate(w->mX, w->mY);
            g.SetFastStretch(!g.mIs3D);
            g.SetLinearFilter(g.mIs3D);
            w->DrawOverlayAt(&g, current);
        }
        int lowest = INT_MAX;
        for (const DeferredOverlay& o : mDeferredOverlays)
            if (!o.mDone && o.mPriority < lowest)
                lowest = o.mPriority;
        mMinOverlayPriority = lowest;
        if (lowest == INT_MAX) {
            mDeferredOverlays.clear();
            return;
        }
        if (!(lowest < limit))
            return;
    }
}

// Draws every visible top-level widget onto g whether dirty or not, without the dest rectangle's
// offset, and leaves their dirty marks for RedrawDirty.
void WidgetManager::DrawAllTo(Graphics* g)
{
    TraversalFlags tf = GetTraversalFlags();
    mCurrentGraphics = g;
    for (Widget* w : mChildren) {
        if (w == mModalWidget)
            tf.mAtOrAboveModal = true;
        if (!w->mVisible)
            continue;
        Graphics child(*g);
        child.SetFastStretch(true);
        child.Translate(w->mX, w->mY);
        w->DrawAll(&tf, &child);
    }
    mCurrentGraphics = nullptr;
}

} // namespace Orvo
