#include "platform/Threads.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<DWORD> gNextThreadId{1};
thread_local DWORD tThreadId = 0;
thread_local int tPriority = THREAD_PRIORITY_NORMAL;

HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

} // namespace

HANDLE GetCurrentThread() { return kCurrentThread; }

DWORD GetCurrentThreadId()
{
    if (tThreadId == 0)
        tThreadId = gNextThreadId.fetch_add(1);
    return tThreadId;
}

bool SetThreadPriority(HANDLE thread, int priority)
{
    if (thread != kCurrentThread || priority < THREAD_PRIORITY_LOWEST || priority > THREAD_PRIORITY_HIGHEST)
        return false;
    tPriority = priority;
    return true;
}

int GetThreadPriority(HANDLE thread) { return thread == kCurrentThread ? tPriority : THREAD_PRIORITY_NORMAL; }

HRESULT CoInitialize(void*) { return S_OK; }

void CoUninitialize() {}

void OutputDebugStringA(const char* text)
{
    if (text)
        std::fputs(text, stderr);
}
