// Thread start, ids, priorities and COM start-up. Threads are std::thread started through
// StartThread; priorities and COM need nothing on this system, so those calls only answer as
// Windows would.
#pragma once

#include "platform/WinTypes.h"

#include <functional>
#include <thread>
#include <type_traits>
#include <utility>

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

// Gives the calling thread what the fault catcher needs to report a fault on it, a stack
// overflow included (an alternate signal stack of its own), while the catcher is installed.
// Cheap when done already or when no catcher is installed. For threads another library starts
// and calls us on (the audio device's); our own get it from StartThread.
void PrepareThreadForFaults();

// Every thread the program itself starts comes through here, so that a fault on it reaches the
// catcher. The C library's pthread_create stays untouched: the sanitizers watch threads there.
template <class Function, class... Args>
std::thread StartThread(Function&& function, Args&&... args)
{
    return std::thread(
        [](std::decay_t<Function> body, std::decay_t<Args>... values) {
            PrepareThreadForFaults();
            std::invoke(std::move(body), std::move(values)...);
        },
        std::forward<Function>(function), std::forward<Args>(args)...);
}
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
