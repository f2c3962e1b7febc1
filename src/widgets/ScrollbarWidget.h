// A vertical or horizontal scroll bar: two arrow buttons, a track and a thumb whose length is
// the visible share of the content. Every change of the position goes to its ScrollListener.
#pragma once

#include "widgets/ButtonListener.h"
#include "widgets/ScrollListener.h"
#include "widgets/Widget.h"

namespace Orvo {

class ScrollbuttonWidget;

class ScrollbarWidget : public Widget, public ButtonListener {
public:
    ScrollbuttonWidget* mPrevButton;
    ScrollbuttonWidget* mNextButton;
    bool mHideIfNoScroll = false;
    int mId;
    double mValue = 0;
    double mMaxValue = 0;
    double mPageSize = 0;
    bool mHorizontal = false;
    bool mDragging = false;
    int mDragThumbStart = 0;
    int mDownX = 0;
    int mDownY = 0;
    int mPressedOn = 0; // 0 nothing, 1 the track before the thumb, 2 the track after it
    int mPageRepeat = 0;
    int mArrowRepeat = 0;
    int mLastX = 0;
    int mLastY = 0;
    ScrollListener* mListener; // required

    ScrollbarWidget(int id, ScrollListener* listener);
    // Removes and deletes its two buttons.
    ~ScrollbarWidget() override;

    virtual void SetHideIfNoScroll(bool hide);
    virtual void SetMaxValue(double maxValue);
    virtual void SetPageSize(double pageSize);
    virtual void SetValue(double value);
    virtual void SetHorizontal(bool horizontal);
    virtual void ResizeWithButtons(int x, int y, int w, int h);
    virtual bool AtBottom();
    virtual void GoToBottom();
    virtual void DrawThumb(Graphics* g, int x, int y, int w, int h);
    virtual int GetTrackSize();
    virtual int GetThumbSize();
    virtual int GetThumbPosition();
    virtual void ClampValue();
    virtual void SetThumbPosition(int position);
    virtual int HitTestThumb(int x, int y);

    // The raised grey box of the thumb, which the arrow buttons share.
    static void DrawRaisedBox(Graphics* g, int x, int y, int w, int h);

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDownButton(int x, int y, int button, int clickCount) override;
    void MouseUpButton(int x, int y, int button, int clickCount) override;
    void MouseUpAt(int x, int y) override;
    void MouseDrag(int x, int y) override;

    using ButtonListener::OnButtonDown;
    void OnButtonDown(int id) override;
    void OnButtonClick(int id) override;
    void OnButtonHeld(int id) override;
};

} // namespace Orvo
