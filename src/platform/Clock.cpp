/*
 * Serves all time queries from either the steady clock or a settable counter, chosen by one atomic
 * mode. Virtual() reads that mode and, if it is still unset, asks for the back end first, so the
 * first time query can trigger that choice. The millisecond functions go through ClockMs, and
 * Sleep moves the counter only for the main thread.
 */
#include "platform/Clock.h"

#include "platform/PlatformState.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace Orvo::Platform {

namespace {

// The thread running static initialisation is the one that started the process.
const std::thread::id gMainThread = std::this_thread::get_id();

// -1 until a back end is chosen; then 0 real, 1 virtual.
std::atomic<int> gClockMode{-1};
// Virtual time starts away from 0, which callers use to mean "not yet".
constexpr uint64_t kVirtualStartMs = 10000;
std::atomic<uint64_t> gVirtualMs{kVirtualStartMs};

uint64_t RealMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool Virtual()
{
    int mode = gClockMode.load(std::memory_order_acquire);
    // Asking for the back end is what gets the mode set, so it must be read again afterwards. A
    // mode still negative then counts as real.
    if (mode < 0) {
        Detail::GetBackend();
        mode = gClockMode.load(std::memory_order_acquire);
    }
    return mode == 1;
}

} // namespace

namespace Detail {
// Called by Startup when it picks the back end.
void SetClockVirtual(bool isVirtual)
{
    // The start time is stored before the mode is released, so a thread that sees mode 1 also sees
    // the reset time.
    if (isVirtual)
        gVirtualMs.store(kVirtualStartMs);
    gClockMode.store(isVirtual ? 1 : 0, std::memory_order_release);
}
} // namespace Detail

uint64_t ClockMs()
{
    return Virtual() ? gVirtualMs.load() : RealMs();
}

bool IsVirtualClock() { return Virtual(); }

void AdvanceVirtualClock(uint64_t ms)
{
    if (Virtual())
        gVirtualMs.fetch_add(ms);
}

void SetVirtualClock(uint64_t ms)
{
    if (Virtual())
        gVirtualMs.store(ms);
}

bool IsMainThread() { return std::this_thread::get_id() == gMainThread; }

} // namespace Orvo::Platform

// The cast keeps the low 32 bits: 4294967301 ms reads as 5. Unsigned subtraction of two readings
// still gives the right interval across one wrap.
DWORD timeGetTime() { return static_cast<DWORD>(Orvo::Platform::ClockMs()); }

DWORD GetTickCount() { return static_cast<DWORD>(Orvo::Platform::ClockMs()); }

UINT timeBeginPeriod(UINT) { return 0; }

UINT timeEndPeriod(UINT) { return 0; }

bool QueryPerformanceCounter(int64_t* count)
{
    if (!count)
        return false;
    if (Orvo::Platform::IsVirtualClock()) {
        *count = static_cast<int64_t>(Orvo::Platform::ClockMs() * 1000);
    } else {
        using namespace std::chrono;
        *count = static_cast<int64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    }
    return true;
}

bool QueryPerformanceFrequency(int64_t* frequency)
{
    if (!frequency)
        return false;
    *frequency = 1000000;
    return true;
}

void Sleep(DWORD ms)
{
    // Other threads really wait, even with the virtual clock, and do not move it.
    if (Orvo::Platform::IsVirtualClock() && Orvo::Platform::IsMainThread()) {
        Orvo::Platform::AdvanceVirtualClock(ms);
        std::this_thread::yield();
        return;
    }
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
