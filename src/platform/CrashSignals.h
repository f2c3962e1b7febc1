// Fatal faults as Windows-shaped unhandled exceptions.
//
// The crash catcher is written against a top-level exception filter. Here the filter is called
// from handlers of the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), run on an
// alternate stack so that a stack overflow can still be reported: the installing thread and every
// thread the program starts after it (Orvo::Platform::StartThread) gets one of its own. The
// signal is turned into an exception record with the system's exception code and the faulting
// thread's registers; when the filter returns, the signal's default action ends the
// process.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
constexpr DWORD EXCEPTION_IN_PAGE_ERROR = 0xC0000006;
constexpr DWORD EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002;
constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D;
constexpr DWORD EXCEPTION_PRIV_INSTRUCTION = 0xC0000096;
constexpr DWORD EXCEPTION_FLT_DENORMAL_OPERAND = 0xC000008D;
constexpr DWORD EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E;
constexpr DWORD EXCEPTION_FLT_INEXACT_RESULT = 0xC000008F;
constexpr DWORD EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090;
constexpr DWORD EXCEPTION_FLT_OVERFLOW = 0xC0000091;
constexpr DWORD EXCEPTION_FLT_UNDERFLOW = 0xC0000093;
constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;
constexpr DWORD EXCEPTION_INT_OVERFLOW = 0xC0000095;
constexpr DWORD EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008C;
constexpr DWORD EXCEPTION_STACK_OVERFLOW = 0xC00000FD;
// abort() has no exception of its own; Windows ends such a process with this status.
constexpr DWORD STATUS_FATAL_APP_EXIT = 0x40000015;

constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;

struct EXCEPTION_RECORD {
    DWORD ExceptionCode = 0;
    DWORD ExceptionFlags = 0;
    // The instruction that faulted.
    uintptr_t ExceptionAddress = 0;
    DWORD NumberParameters = 0;
    // Access violations: [0] 0 read / 1 write, [1] the data address that could not be reached.
    uintptr_t ExceptionInformation[2] = {};
};

// The faulting thread's registers, x86-64 names. DS and ES are not in the signal context; the
// kernel leaves them alone when it delivers a signal, so they are read in the handler.
struct CONTEXT {
    uint64_t Rax = 0, Rbx = 0, Rcx = 0, Rdx = 0, Rsi = 0, Rdi = 0;
    uint64_t Rip = 0, Rsp = 0, Rbp = 0;
    WORD SegCs = 0, SegSs = 0, SegDs = 0, SegEs = 0, SegFs = 0, SegGs = 0;
    DWORD EFlags = 0;
    // The signal's own context (a ucontext), for walking the faulting stack; null for a context
    // that did not come from a fault.
    const void* SignalContext = nullptr;
};

struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord = nullptr;
    CONTEXT* ContextRecord = nullptr;
};

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS* pointers);

// Installs the filter (the signal handlers with it, on the first non-null filter) and returns the
// one installed before. A null filter takes the handlers away again and puts back what the
// signals had before.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
// SEM_NOGPFAULTERRORBOX: a fatal fault leaves no core dump behind. Returns the previous mode.
UINT SetErrorMode(UINT mode);

namespace Orvo::Platform {

// One loaded image's mapped segments, numbered from 1 in the order the image lists them.
struct ImageSection {
    uint32_t mVirtualAddress = 0;
    uint32_t mVirtualSize = 0;
    uint32_t mRawSize = 0;
};

struct AddressImage {
    uintptr_t mBase = 0;
    std::string mFileName;
    std::vector<ImageSection> mSections;
};

// The loaded image that holds the address; false when it lies in none.
bool QueryAddressImage(uintptr_t address, AddressImage& image);

struct SystemVersion {
    bool mIsNT = true;
    int mMajor = 0;
    int mMinor = 0;
    int mBuild = 0;
    std::string mServicePack;
};

// The running kernel's version: "6.1.0-18-amd64" reads as 6.1 build 0.
SystemVersion GetSystemVersion();

// The fatal-fault catcher is wanted in this process: always, except in test programs (the
// environment has ORVO_TEST_OUTPUT) that do not ask for it with ORVO_CRASH_HANDLER=1.
bool CrashHandlerWanted();

// Runs the job on a thread that stands ready from the moment the handlers are installed,
// waiting at most timeoutMs; false when it did not finish (it may never). For the parts of a
// report that ask the dynamic loader, whose lock a fault may have left held. Without the
// handlers the job runs here.
bool RunOnLoaderThread(const std::function<void()>& job, int timeoutMs);

// A fault at this data address with this stack pointer ran off the end of the thread's stack.
bool LooksLikeStackOverflow(uintptr_t dataAddress, uintptr_t stackPointer);

// The report is built and its windows are about to wait for the user: the watchdog that ends a
// report stuck on a lock the fault left held is no longer needed.
void DisarmCrashWatchdog();

// Turns a signal into the exception record it stands for (code and parameters only).
EXCEPTION_RECORD ExceptionRecordFromSignal(int signal, int code, uintptr_t dataAddress);

} // namespace Orvo::Platform
