// The crash catcher: every fatal fault of the process becomes a plain-text report ("\r\n" line
// ends) that is copied to the clipboard, annotated from a linker map file, shown to the user and,
// when a report server is configured, sent to it.
#pragma once

#include "diag/HTTPTransfer.h"
#include "platform/CrashSignals.h"

#include <cstdint>
#include <string>

namespace Orvo {

// The crash catcher's one record of switches, texts and report state.
struct CrashReportSettings {
    static bool mShowCrashWindow;
    static bool mAllowSubmit;
    static bool mNoCustomFonts;
    static std::string mErrorTitle;
    static std::string mErrorText;
    static std::string mUserText;
    static std::string mDemoFileName;
    static bool mHasDemoFile;
    // The one transfer that sends reports; destroyed at exit, aborting and awaiting its worker.
    static HTTPTransfer mUploadTransfer;
    static std::wstring mHeaderText;
    // Host of the report server with an optional ":port"; empty (the default) sends nothing.
    static std::string mReportHost;
    static std::wstring mSubmitInfoText;
    static std::wstring mConnectFailedText;
    static LPTOP_LEVEL_EXCEPTION_FILTER mPreviousFilter;

    // Used by the crash windows only.
    static bool mWindowDone;
    static int mTickCount;
};

struct ExceptionName {
    uint32_t mCode;
    const char* mName;
};

// Ends with the code 0xFFFFFFFF, which is never matched.
extern const ExceptionName ExceptionNameTable[];

// The name of a system exception code; null when the table does not have it.
const char* FindExceptionName(uint32_t code);

void InstallCrashHandler();
// Installs the catcher when the static installer has not (the program entry calls it first
// thing, which also keeps the catcher linked into the program).
void EnsureCrashHandlerInstalled();
void RestorePreviousExceptionFilter();
LONG CrashExceptionFilter(EXCEPTION_POINTERS* pointers);
void BuildCrashReportText(EXCEPTION_POINTERS* pointers);
std::string GetSystemInfoText();
// The file name of the loaded image holding the address (cut to size - 1 characters) and the
// address as section number (from 1) and offset.
bool GetModuleOfAddress(uintptr_t address, std::string& fileName, size_t size, uint32_t& section,
                        uint32_t& offset);
std::string GetFileNamePart(const std::string& path);

// The report as far as the application's own lines, before clipboard and annotation; the title
// comes back through errorTitle. threadId is the faulting thread's.
std::string FormatCrashReport(const EXCEPTION_POINTERS* pointers, DWORD threadId, std::string& errorTitle);

} // namespace Orvo
