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
// Remembered for GetThreadPriority on the calling thread; scheduling is left alone.
bool SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// Debugger output: goes to standard error unchanged.
void OutputDebugStringA(const char* text);
