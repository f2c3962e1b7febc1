/*
 * Runs a movie through a player control that has no window of its own. The control's repaint
 * requests reach ControlSite, which gathers them in mDirtyRect and mDirty; Update passes them on
 * as Invalidate, and Draw has the control paint into mSurfaceImage before copying that to the
 * screen. Resize creates this image, so nothing is drawn before the first call. Pauses are
 * counted, and Update adds one of its own while the application lacks focus. Pointer events go to
 * the control as window messages, after which the cursor it chose is read back.
 */
#include "widgets/FlashWidget.h"

#include <algorithm>

#include "app/OrvoAppBase.h"
#include "app/Paths.h"
#include "graphics/DDImage.h"
#include "graphics/Graphics.h"
#include "platform/Cursor.h"
#include "platform/FlashControl.h"
#include "platform/WinMessages.h"
#include "widgets/WidgetManager.h"

namespace Orvo {

namespace {

// The smallest rectangle around both: (0, 0, 10, 10) and (20, 5, 10, 10) give (0, 0, 30, 15). The
// corner of an empty rectangle counts as well.
Rect Union(const Rect& a, const Rect& b)
{
    int left = std::min(a.mX, b.mX);
    int top = std::min(a.mY, b.mY);
    int right = std::max(a.mX + a.mWidth, b.mX + b.mWidth);
    int bottom = std::max(a.mY + a.mHeight, b.mY + b.mHeight);
    return Rect(left, top, right - left, bottom - top);
}

// RECT stores edges instead of sizes: x = 5 with a width of 10 gives a right edge of 15, just past
// the last column.
RECT ToRECT(const Rect& r)
{
    RECT out;
    out.left = r.mX;
    out.top = r.mY;
    out.right = r.mX + r.mWidth;
    out.bottom = r.mY + r.mHeight;
    return out;
}

} // namespace

// The place the control lives in: its repaint requests become the widget's dirty rectangle.
class ControlSite : public FlashControlSite {
public:
    explicit ControlSite(FlashWidget* widget) : mWidget(widget) {}

    // Only records what is due; Update later asks the widget tree for the redraw. A null rectangle
    // stands for the whole widget.
    void InvalidateRect(const RECT* rect, bool) override
    {
        if (rect != nullptr) {
            Rect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
            // Draw clears mDirty but leaves the old rectangle behind, so it is merged only while
            // the mark is set.
            mWidget->mDirtyRect = mWidget->mDirty ? Union(mWidget->mDirtyRect, r) : r;
        } else {
            mWidget->mDirtyRect = mWidget->GetRect();
        }
        mWidget->mDirty = true;
    }

    // The call brings no region, so the whole widget becomes due.
    void InvalidateRgn() override
    {
        mWidget->mDirtyRect = mWidget->GetRect();
        mWidget->mDirty = true;
    }

private:
    // The widget owns this object and destroys it in its own destructor, so the pointer stays
    // valid.
    FlashWidget* mWidget;
};

// Hears the control's events and passes the movie's commands to the listener.
class FlashSink : public FlashControlEvents {
public:
    explicit FlashSink(FlashWidget* widget) : mWidget(widget) {}

    // Known events are answered with S_OK even when nothing is done with them, including a command
    // whose arguments are not two strings. Other ids get DISP_E_MEMBERNOTFOUND.
    HRESULT Invoke(int dispId, const std::vector<FlashEventArg>& args) override
    {
        switch (dispId) {
        case FlashEventFSCommand:
            // The command is the event's first argument, which a dispatch call carries last.
            if (args.size() == 2 && args[0].mKind == FlashEventArg::String &&
                args[1].mKind == FlashEventArg::String && mWidget->mListener != nullptr)
                mWidget->mListener->OnFlashCommand(mWidget->mId, args[1].mText, args[0].mText);
            return S_OK;
        case FlashEventOnProgress:
        case FlashEventOnReadyStateChange:
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    FlashWidget* mWidget;
};

FlashWidget::FlashWidget(int id, FlashListener* listener) : mId(id), mListener(listener)
{
    // Marks a start without focus but takes no pause; mInactivePauseHeld stays false, so Update
    // knows there is none to release.
    mPausedInactive = !AppHasFocus();
    mControlSite = std::make_unique<ControlSite>(this);
    mFlashSink = std::make_unique<FlashSink>(this);
    // The site and sink must exist by now, since the control receives plain pointers to them. The
    // result may be null, which is why the other methods test it.
    mFlashInterface = CreateFlashControl(mControlSite.get(), mFlashSink.get());
}

// The control goes first: it may call its site and sink until it is closed.
FlashWidget::~FlashWidget()
{
    delete mSurfaceImage;
    mSurfaceImage = nullptr;
    mFlashInterface.reset();
    mFlashSink.reset();
    mControlSite.reset();
}

// On failure mState keeps its earlier value, so Update does not take a movie that failed to start
// for a playing one.
bool FlashWidget::StartAnimation(const std::string& fileName)
{
    if (!mFlashInterface)
        return false;
    if (!mFlashInterface->LoadMovie(GetFullPath(fileName)))
        return false;
    if (mPauseCount == 0 && !mFlashInterface->Play())
        return false;
    // A pointer at rest sends no move, so a movie that starts beneath it is told the last known
    // position.
    if (mManager != nullptr && mHovered)
        MouseMove(mManager->mLastMouseX - mX, mManager->mLastMouseY - mY);
    // A movie started while paused waits for the last Unpause, which plays it.
    mState = mPauseCount == 0 ? 1 : 0;
    return true;
}

// Pauses nest: after two calls and one Unpause the movie is still stopped. An ended movie keeps
// state 2, so that the last Unpause does not start it again.
void FlashWidget::Pause()
{
    bool first = mPauseCount == 0;
    mPauseCount++;
    if (mState != 2)
        mState = 0;
    if (first && mFlashInterface && mState != 2)
        mFlashInterface->StopPlay();
}

// Each call must answer an earlier Pause, because play resumes only when the count arrives at
// exactly 0.
void FlashWidget::Unpause()
{
    mPauseCount--;
    if (mPauseCount == 0 && mFlashInterface && mState != 2) {
        mState = 1;
        mFlashInterface->Play();
    }
}

// Rewind, Back, Forward and GotoFrame share one pattern: they move, then call Play, and leave
// mState and mPauseCount as they are.
void FlashWidget::Rewind()
{
    if (!mFlashInterface)
        return;
    mFlashInterface->Rewind();
    mFlashInterface->Play();
}

void FlashWidget::Back()
{
    if (!mFlashInterface)
        return;
    mFlashInterface->Back();
    mFlashInterface->Play();
}

void FlashWidget::Forward()
{
    if (!mFlashInterface)
        return;
    mFlashInterface->Forward();
    mFlashInterface->Play();
}

void FlashWidget::GotoFrame(int frame)
{
    if (!mFlashInterface)
        return;
    mFlashInterface->GotoFrame(frame);
    mFlashInterface->Play();
}

bool FlashWidget::IsPlaying()
{
    return mFlashInterface && mFlashInterface->IsPlaying();
}

int FlashWidget::GetCurrentFrame()
{
    // Without a player the answer is -1, which cannot be mistaken for a real frame.
    return mFlashInterface ? mFlashInterface->CurrentFrame() : -1;
}

void FlashWidget::SetQuality(int quality)
{
    static const char* const kQualities[] = {"Low", "Medium", "High"};
    // The range test protects the table; other values leave the quality unchanged.
    if (mFlashInterface && quality >= 0 && quality <= 2)
        mFlashInterface->SetQuality(kQualities[quality]);
}

void FlashWidget::CallFrame(const std::string& target, int frame)
{
    if (mFlashInterface)
        mFlashInterface->CallFrame(target, frame);
}

void FlashWidget::CallLabel(const std::string& target, const std::string& label)
{
    if (mFlashInterface)
        mFlashInterface->CallLabel(target, label);
}

void FlashWidget::SetVariable(const std::string& name, const std::string& value)
{
    if (mFlashInterface)
        mFlashInterface->SetVariable(name, value);
}

std::string FlashWidget::GetVariable(const std::string& name)
{
    return mFlashInterface ? mFlashInterface->GetVariable(name) : std::string();
}

std::string FlashWidget::GetCurrentLabel(const std::string& target)
{
    return mFlashInterface ? mFlashInterface->CurrentLabel(target) : std::string();
}

double FlashWidget::GetFlashVersion()
{
    // This method is static, so it makes a control just for the question, without site or sink,
    // and releases it on return.
    std::unique_ptr<FlashControl> control = CreateFlashControl(nullptr, nullptr);
    if (!control)
        return 0;
    // The major version sits above the low 16 bits: 655360 / 65536 gives 10.0.
    return double(control->FlashVersion()) / 65536.0;
}

void FlashWidget::DrawBackground(Graphics* g)
{
    // The colour goes under the image, and an alpha of 0 leaves it out. Draw calls this before the
    // control paints, so the movie comes out on top.
    if (mBackgroundColor.mAlpha != 0) {
        g->SetColor(mBackgroundColor);
        g->FillRect(0, 0, mWidth, mHeight);
    }
    if (mBackgroundImage != nullptr) {
        if (mBackgroundSrcRect.mWidth != 0 && mBackgroundSrcRect.mHeight != 0)
            g->DrawImage(mBackgroundImage, 0, 0, mBackgroundSrcRect);
        else
            g->DrawImage(mBackgroundImage, 0, 0);
    }
}

void FlashWidget::Update()
{
    if (mAutoPause) {
        if (!AppHasFocus()) {
            // Update runs again and again while the focus is away, but one pause must be taken for
            // the whole absence.
            if (!mInactivePauseHeld) {
                Pause();
                mPausedInactive = true;
                mInactivePauseHeld = true;
            }
            // Without focus neither the end of the movie nor a repaint is looked at; mDirty stays
            // set until the focus returns.
            return;
        }
        if (mPausedInactive) {
            // A widget made while the application had no focus holds no pause to give back.
            if (mInactivePauseHeld)
                Unpause();
            mPausedInactive = false;
            mInactivePauseHeld = false;
        }
    }

    // A movie that should play but does not has reached its end. The state changes before the
    // listener is called, so a listener that starts another movie from the callback keeps its new
    // state 1.
    if (mState == 1 && !IsPlaying()) {
        mState = 2;
        if (mListener != nullptr && mPauseCount == 0)
            mListener->OnFlashAnimEnded(mId);
    }

    if (mDirty)
        Invalidate();
}

void FlashWidget::Draw(Graphics* g)
{
    if (mSurfaceImage == nullptr)
        return;
    if (mDirty) {
        Graphics surfaceGraphics(mSurfaceImage);
        DrawBackground(&surfaceGraphics);

        // Without a surface or its pixels the repaint stays due for a later frame.
        IDirectDrawSurface* surface = mSurfaceImage->GetSurface();
        if (surface == nullptr)
            return;
        // DirectDraw gives no device context for a locked surface, so a lock held by the image is
        // released first and taken again on both ways out. Locking again also refreshes
        // mLockedDesc.
        bool wasLocked = mSurfaceImage->mLockCount > 0;
        if (wasLocked)
            surface->Unlock(nullptr);
        DDSurfaceDC* dc = nullptr;
        if (FAILED(surface->GetDC(&dc)) || dc == nullptr) {
            if (wasLocked)
                surface->Lock(nullptr, &mSurfaceImage->mLockedDesc, DDLOCK_WAIT, nullptr);
            return;
        }
        if (mFlashInterface) {
            Point abs = GetAbsPos();
            Rect clip(mDirtyRect.mX - abs.mX, mDirtyRect.mY - abs.mY, mDirtyRect.mWidth, mDirtyRect.mHeight);
            mFlashInterface->Draw(dc, ToRECT(Rect(0, 0, mWidth, mHeight)), ToRECT(clip));
        }
        // The context must be given back before the lock, as the surface counts as locked while it
        // is out.
        surface->ReleaseDC(dc);
        if (wasLocked)
            surface->Lock(nullptr, &mSurfaceImage->mLockedDesc, DDLOCK_WAIT, nullptr);
        if (mFlashInterface) {
            // The control painted behind the copies kept in memory.
            mSurfaceImage->DeleteNonSurfaceData();
        }
        mDirty = false;
    }
    // When nothing is due, the last painted picture is copied again without asking the control.
    g->DrawImage(mSurfaceImage, 0, 0);
}

void FlashWidget::SysColorChanged()
{
    // Without the mark Draw would only copy the old picture from the surface.
    mDirty = true;
    mDirtyRect = GetRect();
    Invalidate();
}

void FlashWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    mDirtyRect = Rect(x, y, width, height);
    // The new image starts blank, so all of it is painted again.
    mDirty = true;
    // The image is made anew at each call, even for a mere move, so its size matches the widget's.
    delete mSurfaceImage;
    mSurfaceImage = new DDImage();
    mSurfaceImage->Create(width, height);
    mSurfaceImage->ForceAlphaFlags(false, false);
    if (mFlashInterface) {
        RECT rect = ToRECT(Rect(x, y, width, height));
        // The first rectangle places the movie and the second clips it; both are the whole widget.
        mFlashInterface->SetObjectRects(rect, rect);
    }
}

void FlashWidget::MouseLeave()
{
    if (!mFlashInterface)
        return;
    // A point outside the widget lets the movie end its hover effects. It goes first because
    // MouseMove may set a cursor, which the lines below take back.
    MouseMove(-1, -1);
    if (gOrvoAppBase != nullptr)
        gOrvoAppBase->mOverrideCursor = nullptr;
    if (mManager != nullptr && mManager->mApp != nullptr)
        mManager->mApp->SetCursor(0);
}

void FlashWidget::MouseMove(int x, int y)
{
    if (!mFlashInterface)
        return;
    SendMouseMessage(WM_MOUSEMOVE, 0, x, y);
    // MouseMove is also called by StartAnimation and MouseLeave, so the cursor is touched only
    // while the pointer is over the widget.
    if (mHovered)
        UpdateCursor();
}

void FlashWidget::MouseDownButton(int x, int y, int button, int)
{
    if (!mFlashInterface || button != 0)
        return;
    SendMouseMessage(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    UpdateCursor();
}

void FlashWidget::MouseUpButton(int x, int y, int button, int)
{
    if (!mFlashInterface || button != 0)
        return;
    SendMouseMessage(WM_LBUTTONUP, 0, x, y);
    UpdateCursor();
}

void FlashWidget::MouseDrag(int x, int y)
{
    // The forwarded move claims a held left button, so a drag with another button is not passed
    // on.
    if (!mFlashInterface || mManager == nullptr || !mManager->IsLeftButtonDown())
        return;
    SendMouseMessage(WM_MOUSEMOVE, MK_LBUTTON, x, y);
    UpdateCursor();
}

// The control takes points in window coordinates.
void FlashWidget::SendMouseMessage(unsigned message, unsigned wParam, int x, int y)
{
    Point abs = GetAbsPos();
    // For a widget at (100, 50) the point (5, 7) is sent as (105, 57). Callers have already tested
    // mFlashInterface.
    mFlashInterface->OnWindowMessage(message, wParam, MAKELPARAM(x + abs.mX, y + abs.mY));
}

// Asks the closest source first: the manager's application, then the manager's own flag, then the
// global application. With none of them the focus counts as present, so Update does not pause the
// movie.
bool FlashWidget::AppHasFocus() const
{
    if (mManager != nullptr)
        return mManager->mApp != nullptr ? mManager->mApp->HasAppFocus() : mManager->mAppHasFocus;
    return gOrvoAppBase == nullptr || gOrvoAppBase->mHasFocus;
}

// The control sets the system cursor while it handles a pointer message; the application is
// told which one it chose.
void FlashWidget::UpdateCursor()
{
    HCURSOR cursor = ::GetCursor();
    // No cursor is set at the moment, so the application's choice stays as it was.
    if (cursor == nullptr)
        return;
    int cursorId;
    // For a system cursor LoadCursorA returns a shared handle, so comparing handles is enough. The
    // arrow counts as no special wish and clears the override.
    if (cursor == ::LoadCursorA(nullptr, IDC_ARROW)) {
        mFlashCursor = false;
        cursor = nullptr;
        cursorId = 0;
    } else {
        mFlashCursor = true;
        cursorId = 1;
    }
    if (gOrvoAppBase != nullptr)
        gOrvoAppBase->mOverrideCursor = cursor;
    if (mManager != nullptr && mManager->mApp != nullptr)
        mManager->mApp->SetCursor(cursorId);
}

} // namespace Orvo
