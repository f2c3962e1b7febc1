// The dialog registry, system message boxes over the game and opening web addresses. Dialogs
// are widgets of a higher layer; the application reaches them through its widget tree.
#include "app/OrvoAppBase.h"

#include "app/AppSystem.h"
#include "app/Strings.h"
#include "platform/Clock.h"
#include "platform/Window.h"

namespace Orvo {

Dialog* OrvoAppBase::NewDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                               const std::string& footer, int buttonMode)
{
    return mWidgetManager->NewDialog(id, isModal, header, lines, footer, buttonMode);
}

Dialog* OrvoAppBase::DoDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                              const std::string& footer, int buttonMode)
{
    KillDialog(id);
    Dialog* dialog = NewDialog(id, isModal, header, lines, footer, buttonMode);
    // A factory that makes no dialog (the game's) leaves nothing to add.
    if (dialog)
        AddDialog(id, dialog);
    return dialog;
}

Dialog* OrvoAppBase::GetDialog(int id)
{
    auto it = mDialogMap.find(id);
    return it == mDialogMap.end() ? nullptr : it->second;
}

void OrvoAppBase::AddDialog(Dialog* dialog)
{
    if (dialog)
        AddDialog(mWidgetManager->GetDialogId(dialog), dialog);
}

void OrvoAppBase::AddDialog(int id, Dialog* dialog)
{
    if (!dialog)
        return;
    KillDialog(id);
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
    Widget* widget = mWidgetManager->AsWidget(dialog);
    if (!widget)
        return;
    // Added before it is measured: its fonts come from the tree, and without them the preferred
    // height would hold no text.
    mWidgetManager->AddWidget(widget);
    if (mWidgetManager->GetDialogWidth(dialog) == 0) {
        int width = mWidth / 2;
        int height = mWidgetManager->GetDialogPreferredHeight(dialog, width);
        mWidgetManager->ResizeWidget(widget, (mWidth - width) / 2, mHeight / 5, width, height);
    }
    if (mWidgetManager->IsDialogModal(dialog)) {
        mWidgetManager->PushModalDefault(widget);
        OnModalOpen();
    }
}

bool OrvoAppBase::KillDialog(Dialog* dialog)
{
    for (auto& entry : mDialogMap)
        if (entry.second == dialog)
            return KillDialog(entry.first);
    return false;
}

bool OrvoAppBase::KillDialog(int id)
{
    return KillDialog(id, true, true);
}

bool OrvoAppBase::KillDialog(int id, bool removeWidget, bool deleteWidget)
{
    auto it = mDialogMap.find(id);
    if (it == mDialogMap.end())
        return false;
    Dialog* dialog = it->second;
    if (mWidgetManager->GetDialogResult(dialog) == -1)
        mWidgetManager->SetDialogResult(dialog, 0);
    mDialogList.remove(dialog);
    mDialogMap.erase(it);
    Widget* widget = mWidgetManager->AsWidget(dialog);
    if (!widget)
        return true;
    if (removeWidget || deleteWidget)
        mWidgetManager->RemoveWidget(widget);
    if (mWidgetManager->IsDialogModal(dialog)) {
        OnModalClose();
        mWidgetManager->PopModal(widget);
    }
    if (deleteWidget) {
        // Whoever ran the pump step that killed the dialog may still look at it when the step
        // returns (a dialog waiting for its result does), so the deletion belongs to that
        // caller's level. The main loop's own steps need no such wait, and their deletion stays
        // at their level, or it would wait for the end of the run.
        int depth = mPumpDepth;
        if (depth > 1 || (depth == 1 && !mRunning))
            --mPumpDepth;
        SafeDeleteWidget(widget);
        mPumpDepth = depth;
    }
    return true;
}

void OrvoAppBase::OnDialogButtonDown(int dialogId, int buttonId)
{
    if (buttonId == 1000)
        OnButtonDown(dialogId + 2000);
    else if (buttonId == 1001)
        OnButtonDown(dialogId + 3000);
}

void OrvoAppBase::OnDialogButtonClick(int dialogId, int buttonId)
{
    if (buttonId == 1000)
        OnButtonClick(dialogId + 2000);
    else if (buttonId == 1001)
        OnButtonClick(dialogId + 3000);
}

void OrvoAppBase::BeginPopup()
{
    if (mIsPhysWindowed)
        return;
    if (mDDInterface)
        mPopupActive = true;
}

void OrvoAppBase::EndPopup()
{
    if (!mIsPhysWindowed)
        mPopupActive = false;
    // The time spent in the box is not caught up.
    ResetUpdateTimer(false);
    ClearKeyStates();
    if (mWidgetManager->GetDownButtons() != 0) {
        mWidgetManager->ReleaseHeldButtons();
        ReleaseCapture();
    }
}

int OrvoAppBase::ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    if (mIsScreenSaver) {
        LogScreenSaverError(text);
        return IDOK;
    }
    BeginPopup();
    int result = AppMessageBox(mHWnd, text, caption, flags);
    EndPopup();
    return result;
}

// The wide forms keep every character: narrowing would blank a text with any above U+00FF.
int OrvoAppBase::ShowMessageBoxWide(const std::wstring& text, const std::wstring& caption, unsigned flags)
{
    if (mIsScreenSaver) {
        LogScreenSaverError(WideToNarrow(text));
        return IDOK;
    }
    BeginPopup();
    int result = AppMessageBoxWide(mHWnd, text, caption, flags);
    EndPopup();
    return result;
}

void OrvoAppBase::ShowFatalError(const std::string& text)
{
    if (mIsScreenSaver) {
        LogScreenSaverError(text);
        return;
    }
    BeginPopup();
    if (!mShutdown)
        AppMessageBox(mHWnd, text, GetString("FATAL_ERROR", "FATAL ERROR"), MB_OK | MB_ICONERROR);
    EndPopup();
}

void OrvoAppBase::ShowFatalErrorWide(const std::wstring& text)
{
    if (mIsScreenSaver) {
        LogScreenSaverError(WideToNarrow(text));
        return;
    }
    BeginPopup();
    if (!mShutdown) {
        std::wstring caption;
        for (char c : GetString("FATAL_ERROR", "FATAL ERROR"))
            caption += wchar_t(static_cast<unsigned char>(c));
        AppMessageBoxWide(mHWnd, text, caption, MB_OK | MB_ICONERROR);
    }
    EndPopup();
}

bool OrvoAppBase::OpenURL(const std::string& url, bool shutdownAfter)
{
    if (mOpeningURL && mOpeningURLText == url)
        return true;
    mShutdownAfterURL = shutdownAfter;
    mOpeningURL = true;
    mOpeningURLText = url;
    mURLOpenTick = GetTickCount();
    if (AppOpenDocument(url))
        return true;
    OnOpenURLFailed(url);
    return false;
}

// Both end the pending open, or the timer would report it again on every tick.
void OrvoAppBase::OnOpenURLFailed(const std::string& url)
{
    AppOutputDebugString("Could not open " + url + ": no program (web browser) took it\n");
    mOpeningURL = false;
}

void OrvoAppBase::OnOpenURLSucceeded(const std::string& url)
{
    (void)url;
    mOpeningURL = false;
    if (mShutdownAfterURL)
        Shutdown();
}

} // namespace Orvo
