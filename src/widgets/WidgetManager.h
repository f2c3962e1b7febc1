// The root of the widget tree: input routing, focus, the modal barrier, dirty redraws and overlays.
#pragma once

#include <climits>
#include <list>
#include <vector>

#include "widgets/Widget.h"
#include "widgets/WidgetContainer.h"
#include "widgets/WidgetHost.h"

namespace Orvo {

class Image;

struct ModalStackEntry {
    Widget* mModalWidget = nullptr;
    Widget* mPreviousModal = nullptr;
    Widget* mPreviousFocus = nullptr;
    FlagChange mPreviousBelowModalChange;
};

struct DeferredOverlay {
    Widget* mWidget = nullptr;
    int mPriority = 0;
    bool mDone = false;
};

class WidgetManager : public WidgetContainer {
public:
    enum { KeyTableSize = 255 };

    Graphics* mCurrentGraphics = nullptr;
    WidgetHost* mApp = nullptr;
    Image* mScreenImage = nullptr;
    Widget* mPopupWidget = nullptr;
    std::vector<DeferredOverlay> mDeferredOverlays;
    int mMinOverlayPriority = INT_MAX;
    bool mAppHasFocus = true;
    Widget* mFocusWidget = nullptr;
    Widget* mPressedWidget = nullptr;
    Widget* mHoveredWidget = nullptr;
    Widget* mModalWidget = nullptr;
    FlagChange mNoFocusFlagChange;
    FlagChange mBelowModalFlagChange;
    FlagChange mDefaultModalFlagChange{0, WidgetFlag::Mouse | WidgetFlag::Keyboard};
    std::list<ModalStackEntry> mModalStack;
    Rect mMouseDestRect;
    Rect mMouseSourceRect;
    bool mMouseInWindow = false;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    int mDownButtons = 0;
    int mHeldButtons = 0;
    int mLastInputTick = 0;
    bool mKeyDown[KeyTableSize] = {};
    int mBaseFlags = WidgetFlag::Update | WidgetFlag::Draw | WidgetFlag::Clip | WidgetFlag::Mouse |
                     WidgetFlag::Keyboard;

    explicit WidgetManager(WidgetHost* app);
    ~WidgetManager() override;

    void ForgetWidget(Widget* w) override;
    void SetFocus(Widget* w) override;

    void SetMouseMapping(const Rect& dest, const Rect& source);
    void MapMousePoint(int& x, int& y);
    bool MouseMove(int x, int y);
    bool MouseDrag(int x, int y);
    bool MouseDown(int x, int y, int clickCount);
    bool MouseUp(int x, int y, int clickCount);
    bool MouseLeftWindow(int x, int y);
    void MouseWheel(int delta);
    bool KeyChar(char c);
    bool KeyDown(int keyCode);
    bool KeyUp(int keyCode);
    void AppGainedFocus();
    void AppLostFocus();
    int ReleaseHeldButtons();
    void PushModalDefault(Widget* w);
    void PopModal(Widget* w);
    bool UpdateTick();
    bool UpdateTickF(float fraction);
    bool RedrawDirty();
    // Called by a widget from its draw: the screen already shows what it would draw, so the
    // frame counts as not drawn (and is not presented for it).
    void KeepScreen() { mScreenKept = true; }
    // Everything is to be drawn again (a new or restored screen, a mode switch): counted, so that
    // a widget leaving the screen as it was knows when the screen may no longer hold its frame.
    void InvalidateAll() override;
    unsigned mScreenResets = 0;

    int GetBaseFlags() const;
    TraversalFlags GetTraversalFlags() const;
    Widget* GetWidgetAt(int x, int y, int* localX = nullptr, int* localY = nullptr);
    Widget* GetEnabledWidgetAt(int x, int y, int* localX = nullptr, int* localY = nullptr);
    void BroadcastMouseMove(int x, int y);
    void RefreshMouseOver();
    void EnterWidget(Widget* w);
    void LeaveWidget(Widget* w);
    void ReleaseButtons(Widget* w, int mask);
    void SetModal(Widget* w, const FlagChange& belowModalChange);
    void PushModal(Widget* w, const FlagChange& belowModalChange);
    void SetPopupWidget(Widget* w);
    void RemovePopupWidget();
    void DeferOverlay(Widget* w, int priority);
    void FlushOverlays(int limit);
    void DrawAllTo(Graphics* g);

    bool IsLeftButtonDown() const { return (mHeldButtons & 1) != 0; }
    bool IsRightButtonDown() const { return (mHeldButtons & 2) != 0; }
    bool IsMiddleButtonDown() const { return (mHeldButtons & 4) != 0; }

    // Button mask bit of a signed click count: right for negative, middle for 3, else left.
    static int ClickCountToButtonBit(int clickCount);

private:
    void LeaveHovered();

    bool mScreenKept = false;
};

} // namespace Orvo
