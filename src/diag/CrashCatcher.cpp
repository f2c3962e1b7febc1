#include "diag/CrashReport.h"

#include "app/OrvoAppBase.h"
#include "diag/CrashAppHooks.h"
#include "diag/CrashMapFile.h"
#include "diag/CrashStackWalk.h"
#include "diag/CrashWindows.h"
#include "platform/CrashWindow.h"
#include "platform/Threads.h"

namespace Orvo {

namespace {

bool gInstalled = false;

// Installs the catcher during static initialisation, before the program entry runs; test
// programs go without it unless they ask for it.
struct CrashHandlerInstaller {
    CrashHandlerInstaller()
    {
        if (Platform::CrashHandlerWanted())
            InstallCrashHandler();
    }
    ~CrashHandlerInstaller()
    {
        if (gInstalled)
            RestorePreviousExceptionFilter();
    }
};

CrashHandlerInstaller gCrashHandlerInstaller;

} // namespace

void EnsureCrashHandlerInstalled()
{
    if (!gInstalled && Platform::CrashHandlerWanted())
        InstallCrashHandler();
}

void InstallCrashHandler()
{
    CrashReportSettings::mPreviousFilter = SetUnhandledExceptionFilter(CrashExceptionFilter);
    gInstalled = true;
}

void RestorePreviousExceptionFilter()
{
    SetUnhandledExceptionFilter(CrashReportSettings::mPreviousFilter);
    gInstalled = false;
}

LONG CrashExceptionFilter(EXCEPTION_POINTERS* pointers)
{
    // Before anything asks the display for something: the fault may have come in the middle of
    // a call on its connection.
    Platform::BeginCrashReport();
    if (gOrvoAppBase)
        gOrvoAppBase->PrepareForCrashReport();
    BuildCrashReportText(pointers);
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    return EXCEPTION_CONTINUE_SEARCH;
}

void BuildCrashReportText(EXCEPTION_POINTERS* pointers)
{
    std::string title;
    std::string report = FormatCrashReport(pointers, GetCurrentThreadId(), title);
    if (gOrvoAppBase)
        CrashHooks::CopyToClipboard(gOrvoAppBase, report, 0);

    AnnotateWithMapFile(report);

    if (OrvoAppBase* app = gOrvoAppBase) {
        if (app->mRecordingDemo) {
            CrashHooks::CloseDemoRecording(app, 0);
            CrashReportSettings::mDemoFileName = app->mDemoFileName;
        }
        CrashReportSettings::mHasDemoFile = app->mRecordingDemo;
        const std::string demoFile = CrashHooks::GetCrashReportDemoFile(app, 0);
        if (!demoFile.empty()) {
            CrashReportSettings::mDemoFileName = demoFile;
            CrashReportSettings::mHasDemoFile = true;
        }
        // The report's own transfer must neither record nor replay.
        app->mRecordingDemo = false;
        app->mPlayingDemo = false;
    }

    // From here on the windows wait for the user; the upload has time-outs of its own.
    Platform::DisarmCrashWatchdog();
    if (CrashReportSettings::mShowCrashWindow)
        ShowCrashWindow(title, report);
    FreeImageHelpLibrary();
}

} // namespace Orvo
