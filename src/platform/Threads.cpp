/*
 * Keeps thread ids and priorities in thread-local variables, and builds waitable events from a
 * mutex, a condition variable and a flag. Events live in one table under numeric handles: each
 * call finds its event under the table's lock, lets that lock go, then works under the event's own
 * lock. A long wait therefore never holds up calls on other events.
 */
#include "platform/Threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace {

std::atomic<DWORD> gNextThreadId{1};
thread_local DWORD tThreadId = 0;
thread_local int tPriority = THREAD_PRIORITY_NORMAL;

HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

} // namespace

HANDLE GetCurrentThread() { return kCurrentThread; }

DWORD GetCurrentThreadId()
{
    // Ids are handed out on first request. Counting starts at 1, so 0 can mean that this thread
    // has none yet.
    if (tThreadId == 0)
        tThreadId = gNextThreadId.fetch_add(1);
    return tThreadId;
}

namespace Orvo::Platform {

void ReportAsThread(DWORD id) { tThreadId = id; }

} // namespace Orvo::Platform

bool SetThreadPriority(HANDLE thread, int priority)
{
    if (thread != kCurrentThread || priority < THREAD_PRIORITY_LOWEST || priority > THREAD_PRIORITY_HIGHEST)
        return false;
    tPriority = priority;
    return true;
}

int GetThreadPriority(HANDLE thread) { return thread == kCurrentThread ? tPriority : THREAD_PRIORITY_NORMAL; }

namespace {

struct Event {
    std::mutex mutex;
    std::condition_variable changed;
    bool manualReset = false;
    bool signalled = false;
};

// Handles are numbers from a range of their own, never addresses, so a stale or foreign handle
// is simply not found.
std::mutex gEventsMutex;
std::map<uintptr_t, std::shared_ptr<Event>> gEvents;
uintptr_t gNextEvent = 0x7E000000;

// Returns a shared reference, so an event closed by another thread stays alive until the call
// using it has finished.
std::shared_ptr<Event> FindEvent(HANDLE handle)
{
    std::lock_guard<std::mutex> lock(gEventsMutex);
    auto it = gEvents.find(reinterpret_cast<uintptr_t>(handle));
    return it == gEvents.end() ? nullptr : it->second;
}

} // namespace

HANDLE CreateEventA(void*, bool manualReset, bool initialState, const char* name)
{
    if (name)
        return nullptr;
    auto event = std::make_shared<Event>();
    event->manualReset = manualReset;
    event->signalled = initialState;
    std::lock_guard<std::mutex> lock(gEventsMutex);
    // The number only moves on, first to 0x7E000004, so a closed handle is not soon given to a new
    // event.
    gNextEvent += 4;
    gEvents[gNextEvent] = event;
    return reinterpret_cast<HANDLE>(gNextEvent);
}

bool SetEvent(HANDLE handle)
{
    std::shared_ptr<Event> event = FindEvent(handle);
    if (!event)
        return false;
    {
        // Changing the flag under the lock keeps a waiter from missing it between its test and its
        // sleep.
        std::lock_guard<std::mutex> lock(event->mutex);
        event->signalled = true;
    }
    event->changed.notify_all();
    return true;
}

bool ResetEvent(HANDLE handle)
{
    std::shared_ptr<Event> event = FindEvent(handle);
    if (!event)
        return false;
    std::lock_guard<std::mutex> lock(event->mutex);
    event->signalled = false;
    return true;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms)
{
    std::shared_ptr<Event> event = FindEvent(handle);
    if (!event)
        return WAIT_FAILED;
    std::unique_lock<std::mutex> lock(event->mutex);
    auto ready = [&] { return event->signalled; };
    // INFINITE needs its own branch, or it would count as about 49.7 days. With ms 0 the flag is
    // merely polled.
    if (ms == INFINITE)
        event->changed.wait(lock, ready);
    else if (!event->changed.wait_for(lock, std::chrono::milliseconds(ms), ready))
        return WAIT_TIMEOUT;
    // Still under the lock, so one waiter takes the signal and the others woken by notify_all
    // sleep on.
    if (!event->manualReset)
        event->signalled = false;
    return WAIT_OBJECT_0;
}

namespace Orvo::Platform::Detail {

bool CloseEventHandle(HANDLE handle)
{
    std::lock_guard<std::mutex> lock(gEventsMutex);
    return gEvents.erase(reinterpret_cast<uintptr_t>(handle)) != 0;
}

} // namespace Orvo::Platform::Detail

HRESULT CoInitialize(void*) { return S_OK; }

void CoUninitialize() {}

void OutputDebugStringA(const char* text)
{
    if (text)
        std::fputs(text, stderr);
}
