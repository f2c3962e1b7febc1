#include "diag/CrashWindows.h"

#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "diag/CrashReport.h"
#include "diag/CrashUpload.h"
#include "platform/MessageBox.h"

#include <chrono>
#include <thread>

namespace Orvo {

namespace {

constexpr size_t kMaxUserText = 8191;

void StartUploadThread()
{
    // The thread only builds the request and hands it over; the transfer's worker sends it.
    std::thread(UploadCrashReport).detach();
}

} // namespace

void ShowCrashWindow(const std::string& errorTitle, const std::string& reportText)
{
    CrashReportSettings::mNoCustomFonts = !Platform::GetSystemVersion().mIsNT;
    CrashReportSettings::mErrorTitle = errorTitle;
    CrashReportSettings::mErrorText = reportText;

    // Without an application "Send Report" is offered disabled; a box cannot disable a button, so
    // only "Close Now" is asked then.
    const bool offered = CrashReportSettings::mAllowSubmit && !CrashReportSettings::mReportHost.empty();
    const bool canSend = offered && gOrvoAppBase != nullptr;
    const std::string text = WideToNarrow(CrashReportSettings::mHeaderText) + "\r\n\r\n" + reportText;
    const int answer = MessageBoxA(nullptr, text.c_str(), "Fatal Error!", (canSend ? MB_OKCANCEL : MB_OK) | MB_ICONERROR);
    if (canSend && answer == IDOK)
        ShowSubmitInfoWindow();
    CrashReportSettings::mWindowDone = true;
}

void ShowSubmitInfoWindow()
{
    const std::string headline = WideToNarrow(CrashReportSettings::mSubmitInfoText);
    const int answer = MessageBoxA(nullptr, headline.c_str(), "Error Details", MB_OKCANCEL | MB_ICONINFORMATION);
    if (answer != IDOK)
        return;
    if (CrashReportSettings::mUserText.size() > kMaxUserText)
        CrashReportSettings::mUserText.resize(kMaxUserText);
    ShowSubmitProgressWindow();
}

void ShowSubmitProgressWindow()
{
    HTTPTransfer& transfer = CrashReportSettings::mUploadTransfer;
    StartUploadThread();
    // The upload thread may not have handed over its request yet: the transfer then still reads
    // NotStarted, which is waited out like InProgress.
    int polls = 0;
    while (!CrashReportSettings::mWindowDone) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (++polls % 50 == 0)
            ++CrashReportSettings::mTickCount;
        const HTTPResult result = transfer.GetResult();
        if (result == HTTPResult::NotStarted || result == HTTPResult::InProgress)
            continue;
        if (result == HTTPResult::Done || result == HTTPResult::Aborted) {
            CrashReportSettings::mWindowDone = true;
            break;
        }
        transfer.Reset();
        const std::string text = WideToNarrow(CrashReportSettings::mConnectFailedText);
        if (MessageBoxA(nullptr, text.c_str(), "Connection Failed", MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY)
            StartUploadThread();
        else
            CrashReportSettings::mWindowDone = true;
    }
}

} // namespace Orvo
