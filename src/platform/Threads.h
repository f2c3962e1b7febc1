// Thread ids, priorities and COM start-up. Threads themselves are std::thread; priorities and
// COM need nothing on this system, so those calls only answer as Windows would.
#pragma once

#include "platform/WinTypes.h"

constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;

constexpr HRESULT S_OK = 0;

// A handle that stands for the calling thread.
HANDLE GetCurrentThread();
// A small number, unique to the thread for the life of the process (never 0).
DWORD GetCurrentThreadId();
namespace Orvo::Platform {
// The calling thread reports a fault for the thread with this id: from now on
// GetCurrentThreadId gives that id on it.
void ReportAsThread(DWORD id);
} // namespace Orvo::Platform

// Remembered for GetThreadPriority on the calling thread; scheduling is left alone.
bool SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

// Events: waitable handles that another thread (or the same) signals. Closed with CloseHandle.
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Unnamed events only; a name gives null.
HANDLE CreateEventA(void* security, bool manualReset, bool initialState, const char* name);
bool SetEvent(HANDLE event);
bool ResetEvent(HANDLE event);
// WAIT_OBJECT_0 once signalled (an auto-reset event is reset by the wait), WAIT_TIMEOUT after
// ms (real time), WAIT_FAILED for a handle that is no event.
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);

namespace Orvo::Platform::Detail {
// CloseHandle's part for events: false when the handle is no event.
bool CloseEventHandle(HANDLE handle);
} // namespace Orvo::Platform::Detail

HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// Debugger output: goes to standard error unchanged.
void OutputDebugStringA(const char* text);
