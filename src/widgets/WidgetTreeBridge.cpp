/*
 * Passes calls in both directions between the application and the widget tree. Input, ticks,
 * redraws and dialog requests from the application go to the manager held here by value, or
 * straight to the dialog or widget named in the call. In the other direction the manager has this
 * object as its host, and requests for the cursor, fonts, clipboard and caret end at the
 * application or the platform. The application pointer may be null on that side, and each host
 * method that reads through it checks first and has an answer for that case.
 */
#include "widgets/WidgetTreeBridge.h"

#include <algorithm>

#include "app/AppDisplay.h"
#include "app/OrvoAppBase.h"
#include "graphics/SysFont.h"
#include "platform/Caret.h"
#include "platform/MessageBox.h"
#include "widgets/DemoDialogs.h"
#include "widgets/Dialog.h"

namespace Orvo {

// The manager receives this object as its host while the bridge is still being built. The host
// base class and mApp are ready by then, since bases come first and mApp is declared before
// mManager; keep that order.
WidgetTreeBridge::WidgetTreeBridge(OrvoAppBase* app) : mApp(app), mManager(this) {}

// The tree's widgets belong to their creators; only the manager's own state goes here.
WidgetTreeBridge::~WidgetTreeBridge() = default;

bool WidgetTreeBridge::UpdateTick()
{
    return mManager.UpdateTick();
}

bool WidgetTreeBridge::UpdateTickF(float fraction)
{
    return mManager.UpdateTickF(fraction);
}

bool WidgetTreeBridge::RedrawDirty()
{
    return mManager.RedrawDirty();
}

// Swapping the image counts as a screen reset, so a widget that relies on its last frame still
// being there can notice the change. Nothing is marked for redraw here; that takes InvalidateAll.
void WidgetTreeBridge::SetScreenImage(Image* image)
{
    mManager.mScreenImage = image;
    ++mManager.mScreenResets;
}

// The application's layer has a rectangle type of its own, so both are rebuilt field by field as
// the widgets' Rect.
void WidgetTreeBridge::SetMouseMapping(const AppRect& dest, const AppRect& src)
{
    mManager.SetMouseMapping(Rect(dest.x, dest.y, dest.width, dest.height), Rect(src.x, src.y, src.width, src.height));
}

void WidgetTreeBridge::MapMousePoint(int& x, int& y)
{
    mManager.MapMousePoint(x, y);
}

// The manager's bool answer is dropped, as it is for the other mouse and key calls, because the
// application's interface returns nothing for them.
void WidgetTreeBridge::MouseMove(int x, int y)
{
    mManager.MouseMove(x, y);
}

void WidgetTreeBridge::MouseDown(int x, int y, int clickCount)
{
    mManager.MouseDown(x, y, clickCount);
}

void WidgetTreeBridge::MouseUp(int x, int y, int clickCount)
{
    mManager.MouseUp(x, y, clickCount);
}

void WidgetTreeBridge::MouseWheel(int delta)
{
    mManager.MouseWheel(delta);
}

void WidgetTreeBridge::MouseLeftWindow(int x, int y)
{
    mManager.MouseLeftWindow(x, y);
}

void WidgetTreeBridge::KeyDown(int key)
{
    mManager.KeyDown(key);
}

void WidgetTreeBridge::KeyUp(int key)
{
    mManager.KeyUp(key);
}

void WidgetTreeBridge::KeyChar(char c)
{
    mManager.KeyChar(c);
}

void WidgetTreeBridge::AppGainedFocus()
{
    mManager.AppGainedFocus();
}

void WidgetTreeBridge::AppLostFocus()
{
    mManager.AppLostFocus();
}

int WidgetTreeBridge::ReleaseHeldButtons()
{
    return mManager.ReleaseHeldButtons();
}

// Reads mDownButtons, which the manager keeps apart from the mHeldButtons mask behind its
// IsLeftButtonDown family.
int WidgetTreeBridge::GetDownButtons()
{
    return mManager.mDownButtons;
}

// Only the table is wiped: no KeyUp reaches any widget for the keys that were marked down.
void WidgetTreeBridge::ClearKeyStates()
{
    std::fill(std::begin(mManager.mKeyDown), std::end(mManager.mKeyDown), false);
}

void WidgetTreeBridge::DeleteWidget(Widget* widget)
{
    delete widget;
}

// The conversion to the base class needs the full definition of Dialog, which this file includes;
// a caller with only forward declarations cannot do it.
Widget* WidgetTreeBridge::AsWidget(Dialog* dialog)
{
    return dialog;
}

// No frame or button image: the built-in look.
Dialog* WidgetTreeBridge::NewDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                                    const std::string& footer, int buttonMode)
{
    return new Dialog(nullptr, nullptr, id, isModal, header, lines, footer, buttonMode);
}

Dialog* WidgetTreeBridge::NewDemoJumpDialog(int id, const std::string& text)
{
    return new DemoJumpDialog(mApp, id, text);
}

Dialog* WidgetTreeBridge::NewDemoMarkerDialog(int id, const std::vector<std::pair<std::string, int>>& markers)
{
    return new DemoMarkerDialog(mApp, id, markers);
}

int WidgetTreeBridge::GetDialogId(Dialog* dialog)
{
    return dialog->mId;
}

bool WidgetTreeBridge::IsDialogModal(Dialog* dialog)
{
    return dialog->IsModal();
}

int WidgetTreeBridge::GetDialogWidth(Dialog* dialog)
{
    return dialog->mWidth;
}

int WidgetTreeBridge::GetDialogPreferredHeight(Dialog* dialog, int width)
{
    return dialog->GetPreferredHeight(width);
}

int WidgetTreeBridge::GetDialogResult(Dialog* dialog)
{
    return dialog->mResult;
}

// Stores the value and nothing more; the dialog gets no call that tells it of the change.
void WidgetTreeBridge::SetDialogResult(Dialog* dialog, int result)
{
    dialog->mResult = result;
}

void WidgetTreeBridge::ResizeWidget(Widget* widget, int x, int y, int width, int height)
{
    widget->Resize(x, y, width, height);
}

void WidgetTreeBridge::AddWidget(Widget* widget)
{
    mManager.AddWidget(widget);
}

void WidgetTreeBridge::RemoveWidget(Widget* widget)
{
    mManager.RemoveWidget(widget);
}

void WidgetTreeBridge::PushModalDefault(Widget* widget)
{
    mManager.PushModalDefault(widget);
}

void WidgetTreeBridge::PopModal(Widget* widget)
{
    mManager.PopModal(widget);
}

void WidgetTreeBridge::InvalidateAll()
{
    mManager.InvalidateAll();
}

void WidgetTreeBridge::SysColorChangedAll()
{
    mManager.SysColorChangedAll();
}

void WidgetTreeBridge::SetCursor(int cursorId)
{
    if (mApp != nullptr)
        mApp->SetCursor(cursorId);
}

// Without an application the widgets count as focused, whereas the acceleration and tablet
// questions below answer no in that case.
bool WidgetTreeBridge::HasAppFocus()
{
    return mApp == nullptr || mApp->mHasFocus;
}

bool WidgetTreeBridge::Is3DAccelerated()
{
    return mApp != nullptr && mApp->Is3DAccelerated();
}

// The caller owns the font it gets. A font that could not be made is deleted here and reported as
// null, so callers need to test only the pointer and not IsValid.
Font* WidgetTreeBridge::CreateSysFont(const std::string& face, int pointSize, int charset, bool bold, bool italic,
                                      bool underline)
{
    SysFont* font = new SysFont(mApp, face, pointSize, charset, bold, italic, underline);
    if (!font->IsValid()) {
        delete font;
        return nullptr;
    }
    return font;
}

// Through the application, so that a demo records and replays what was pasted.
void WidgetTreeBridge::CopyToClipboard(const std::string& text)
{
    if (mApp != nullptr)
        mApp->CopyToClipboard(text);
    else
        Platform::SetClipboardText(text);
}

// Chooses its source by the same test as CopyToClipboard, so a copy and a later paste use the same
// route with or without an application.
std::string WidgetTreeBridge::GetClipboardText()
{
    return mApp != nullptr ? mApp->GetClipboardText() : Platform::GetClipboardText();
}

// With no application both arguments keep the values they came with, so a caller should set them
// beforehand.
void WidgetTreeBridge::GetAppSize(int& width, int& height)
{
    if (mApp == nullptr)
        return;
    width = mApp->mWidth;
    height = mApp->mHeight;
}

bool WidgetTreeBridge::IsTabletPC()
{
    return mApp != nullptr && mApp->mTabletPC;
}

void WidgetTreeBridge::CreateSystemCaret()
{
    if (mApp != nullptr)
        CreateCaret(mApp->mHWnd, nullptr, 0, 0);
}

// The call itself takes no window, but without an application CreateSystemCaret made no caret, so
// there is none to remove.
void WidgetTreeBridge::DestroySystemCaret()
{
    if (mApp != nullptr)
        DestroyCaret();
}

void WidgetTreeBridge::ShowSystemCaret(bool show)
{
    if (mApp == nullptr)
        return;
    if (show)
        ShowCaret(mApp->mHWnd);
    else
        HideCaret(mApp->mHWnd);
}

void WidgetTreeBridge::SetSystemCaretPos(int x, int y)
{
    if (mApp != nullptr)
        SetCaretPos(x, y);
}

} // namespace Orvo
