#include "diag/CrashReport.h"

#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "diag/CrashStackWalk.h"
#include "platform/CrashSignals.h"

#include <algorithm>
#include <memory>

namespace Orvo {

bool CrashReportSettings::mShowCrashWindow = true;
bool CrashReportSettings::mAllowSubmit = true;
bool CrashReportSettings::mNoCustomFonts = true;
std::string CrashReportSettings::mErrorTitle;
std::string CrashReportSettings::mErrorText;
std::string CrashReportSettings::mUserText;
std::string CrashReportSettings::mDemoFileName;
bool CrashReportSettings::mHasDemoFile = false;
HTTPTransfer CrashReportSettings::mUploadTransfer;
std::wstring CrashReportSettings::mHeaderText = L"An unexpected error has occured!";
std::string CrashReportSettings::mReportHost;
std::wstring CrashReportSettings::mSubmitInfoText =
    L"Please help out by providing as much information as you can about this crash.";
std::wstring CrashReportSettings::mConnectFailedText = L"Failed to connect to server.";
LPTOP_LEVEL_EXCEPTION_FILTER CrashReportSettings::mPreviousFilter = nullptr;
bool CrashReportSettings::mWindowDone = false;
int CrashReportSettings::mTickCount = 0;

const ExceptionName ExceptionNameTable[] = {
    {0x40000005u, "Segment Notification"},
    {0x80000003u, "Breakpoint"},
    {0x80000004u, "Single step"},
    {0x00000000u, "Wait 0"},
    {0x00000080u, "Abandoned Wait 0"},
    {0x000000C0u, "User APC"},
    {0x00000102u, "Timeout"},
    {0x00000103u, "Pending"},
    {0x80000001u, "Guard Page Violation"},
    {0x80000002u, "Data Type Misalignment"},
    {0xC0000005u, "Access Violation"},
    {0xC0000006u, "In Page Error"},
    {0xC0000017u, "No Memory"},
    {0xC000001Du, "Illegal Instruction"},
    {0xC0000025u, "Noncontinuable Exception"},
    {0xC0000026u, "Invalid Disposition"},
    {0xC000008Cu, "Array Bounds Exceeded"},
    {0xC000008Du, "Float Denormal Operand"},
    {0xC000008Eu, "Divide by Zero"},
    {0xC000008Fu, "Float Inexact Result"},
    {0xC0000090u, "Float Invalid Operation"},
    {0xC0000091u, "Float Overflow"},
    {0xC0000092u, "Float Stack Check"},
    {0xC0000093u, "Float Underflow"},
    {0xC0000094u, "Integer Divide by Zero"},
    {0xC0000095u, "Integer Overflow"},
    {0xC0000096u, "Privileged Instruction"},
    {0xC00000FDu, "Stack Overflow"},
    {0xC000013Au, "Ctrl+C Exit"},
    {0xFFFFFFFFu, nullptr},
};

const char* FindExceptionName(uint32_t code)
{
    for (const ExceptionName* entry = ExceptionNameTable; entry->mCode != 0xFFFFFFFFu; ++entry) {
        if (entry->mCode == code)
            return entry->mName;
    }
    return nullptr;
}

namespace {

unsigned long long Wide(uint64_t value)
{
    return static_cast<unsigned long long>(value);
}

} // namespace

std::string GetFileNamePart(const std::string& path)
{
    const size_t back = path.rfind('\\');
    const size_t slash = path.rfind('/');
    size_t cut = std::string::npos;
    if (back != std::string::npos && slash != std::string::npos)
        cut = std::max(back, slash);
    else if (back != std::string::npos)
        cut = back;
    else
        cut = slash;
    if (cut == std::string::npos)
        return path;
    return path.substr(cut + 1);
}

bool GetModuleOfAddress(uintptr_t address, std::string& fileName, size_t size, uint32_t& section,
                        uint32_t& offset)
{
    Platform::AddressImage image;
    if (!Platform::QueryAddressImage(address, image) || size == 0)
        return false;
    fileName = image.mFileName.substr(0, size - 1);
    const uint64_t rva = static_cast<uint64_t>(address - image.mBase);
    for (size_t i = 0; i < image.mSections.size(); ++i) {
        const Platform::ImageSection& s = image.mSections[i];
        const uint64_t start = s.mVirtualAddress;
        const uint64_t end = start + std::max(s.mVirtualSize, s.mRawSize);
        if (start <= rva && rva <= end) {
            section = static_cast<uint32_t>(i + 1);
            offset = static_cast<uint32_t>(rva - start);
            return true;
        }
    }
    return false;
}

std::string GetSystemInfoText()
{
    const Platform::SystemVersion version = Platform::GetSystemVersion();
    std::string text = "Windows Ver: ";
    text += version.mIsNT ? "NT " : "9x ";
    text += FormatString("%d.%d", version.mMajor, version.mMinor);
    text += " ";
    text += version.mServicePack;
    text += " ";
    text += "Build ";
    text += FormatString("%d", version.mBuild);
    text += "\r\n";
    // The DDraw and DSound lines come from the product versions of ddraw.dll and dsound.dll; this
    // system has neither library, so no such line is written.
    return text;
}

namespace {

// How long the stack walk and the list of loaded files may take before the report goes on
// without them.
constexpr int kLoaderWaitMs = 5000;

// The call stack and the loaded files of a fault. Both ask the dynamic loader, whose lock a fault
// in the middle of loading a library leaves held for good: they run on a thread of their own, and
// the report goes on without them when they do not finish in time.
std::string GetFaultStackAndModulesText(const CONTEXT& context)
{
    auto read = [context] {
        return "Call Stack:\r\n" + GetStackWalkText(&context, 0) + "\r\nLoaded Modules:\r\n" +
               GetLoadedModulesText() + "\r\n";
    };
    // Shared: a walk that does not finish in time may still write its text later.
    auto text = std::make_shared<std::string>();
    if (!Platform::RunOnLoaderThread([text, read] { *text = read(); }, kLoaderWaitMs))
        return "Call Stack:\r\n(not read: the loader of libraries did not answer)\r\n\r\n"
               "Loaded Modules:\r\n(not read)\r\n\r\n";
    return *text;
}

} // namespace

std::string FormatCrashReport(const EXCEPTION_POINTERS* pointers, DWORD threadId, std::string& errorTitle)
{
    static const EXCEPTION_RECORD kNoRecord;
    static const CONTEXT kNoContext;
    const EXCEPTION_RECORD& record = pointers && pointers->ExceptionRecord ? *pointers->ExceptionRecord : kNoRecord;
    const CONTEXT& context = pointers && pointers->ContextRecord ? *pointers->ContextRecord : kNoContext;

    std::string report;
    if (const char* name = FindExceptionName(record.ExceptionCode)) {
        report = FormatString("Exception: %s (code 0x%x) at address %016llX in thread %X\r\n", name,
                              record.ExceptionCode, Wide(record.ExceptionAddress), threadId);
    } else {
        report = FormatString("Unknown exception: (code 0x%x) at address %016llX in thread %X\r\n",
                              record.ExceptionCode, Wide(record.ExceptionAddress), threadId);
    }

    // An address in no loaded image shows an empty module and the logical address 0000:00000000.
    std::string moduleFile;
    uint32_t section = 0;
    uint32_t offset = 0;
    if (!GetModuleOfAddress(record.ExceptionAddress, moduleFile, 2048, section, offset)) {
        moduleFile.clear();
        section = 0;
        offset = 0;
    }
    report += "Module: ";
    report += GetFileNamePart(moduleFile);
    report += "\r\n";
    report += FormatString("Logical Address: %04X:%08X\r\n", section, offset);
    report += "\r\n\r\n";
    errorTitle = FormatString("Exception at %04X:%08X", section, offset);

    // The registers are 64 bits wide here: two to a line, so that each line fits the crash
    // window's report box whole instead of wrapping in the middle of a group.
    report += FormatString("RAX:%016llX RBX:%016llX\r\n", Wide(context.Rax), Wide(context.Rbx));
    report += FormatString("RCX:%016llX RDX:%016llX\r\n", Wide(context.Rcx), Wide(context.Rdx));
    report += FormatString("RSI:%016llX RDI:%016llX\r\n", Wide(context.Rsi), Wide(context.Rdi));
    report += FormatString("RIP:%016llX\r\n", Wide(context.Rip));
    report += FormatString("RSP:%016llX  RBP:%016llX\r\n", Wide(context.Rsp), Wide(context.Rbp));
    report += FormatString("CS:%04X SS:%04X DS:%04X ES:%04X FS:%04X GS:%04X\r\n", context.SegCs, context.SegSs,
                           context.SegDs, context.SegEs, context.SegFs, context.SegGs);
    report += FormatString("Flags:%08X\r\n", context.EFlags);
    report += "\r\n";
    LoadImageHelpLibrary();
    if (context.SignalContext) {
        report += GetFaultStackAndModulesText(context);
    } else {
        // Not from a fault: the calling thread's own stack, walked from here.
        report += "Call Stack:\r\n";
        report += GetStackWalkText(&context, 0);
        report += "\r\nLoaded Modules:\r\n";
        report += GetLoadedModulesText();
        report += "\r\n";
    }
    report += GetSystemInfoText();

    if (gOrvoAppBase) {
        const std::string info = gOrvoAppBase->GetCrashReportInfo();
        if (!info.empty()) {
            report += "\r\n";
            report += info;
        }
    }
    return report;
}

} // namespace Orvo
