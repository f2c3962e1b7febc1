// Faults on purpose, for the crash catcher's tests: "segv" (a write near address 0), "ill",
// "abort", "fpe" (the signal raised), "divide" (an integer division by zero), "stack" (a
// runaway recursion on a second thread), "font-held" (a write near address 0 while holding the
// font matcher, as a fault in the middle of loading a font leaves it), "threads" (prints the
// size of the alternate signal stack of a thread started through the platform and of a bare
// std::thread, and ends) or "-crash" (the game's
// own command-line switch, with an application object). "-crash" takes two more arguments, the
// report host setting and the description the (headless) details window holds, and then answers
// "Send Report" and "Continue".
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <mutex>
#include <thread>

#include <signal.h>

#include "app/OrvoAppBase.h"
#include "diag/CrashReport.h"
#include "diag/CrashWindows.h"
#include "platform/CrashWindowLink.h"
#include "platform/MessageBox.h"
#include "platform/Threads.h"

namespace {

__attribute__((noinline)) void WriteNearNull()
{
    // Read through a volatile so the compiler cannot see (and warn about) the address.
    volatile uintptr_t nearNull = 16;
    *reinterpret_cast<volatile int*>(nearNull) = 1;
}

__attribute__((noinline, no_sanitize("undefined"))) int DivideByZero(volatile int divisor)
{
    return 100 / divisor;
}

// The stop condition never holds (depth only grows), but the compiler cannot know it, so the
// recursion really runs the stack out instead of being flagged or folded away.
volatile int gRecursionLimit = -1;

__attribute__((noinline)) int RecurseForever(int depth)
{
    volatile char room[512];
    room[depth % 512] = static_cast<char>(depth);
    if (depth == gRecursionLimit)
        return 0;
    return RecurseForever(depth + 1) + room[(depth + 1) % 512];
}

// The calling thread's alternate signal stack in bytes, 0 for none.
size_t AlternateStackSize()
{
    stack_t current;
    if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE))
        return 0;
    return current.ss_size;
}

__attribute__((noinline)) void AbortOnPurpose()
{
    std::abort();
}

} // namespace

int main(int argc, char** argv)
{
    Orvo::EnsureCrashHandlerInstalled();
    const char* mode = argc > 1 ? argv[1] : "segv";
    std::fprintf(stderr, "crash_child: %s\n", mode);
    if (std::strcmp(mode, "segv") == 0) {
        WriteNearNull();
    } else if (std::strcmp(mode, "font-held") == 0) {
        // Held by the faulting thread for good.
        Orvo::Platform::Detail::FontconfigLock().lock();
        WriteNearNull();
    } else if (std::strcmp(mode, "ill") == 0) {
        __builtin_trap();
    } else if (std::strcmp(mode, "abort") == 0) {
        AbortOnPurpose();
    } else if (std::strcmp(mode, "fpe") == 0) {
        std::raise(SIGFPE);
    } else if (std::strcmp(mode, "divide") == 0) {
        std::fprintf(stderr, "%d\n", DivideByZero(0));
    } else if (std::strcmp(mode, "stack") == 0) {
        Orvo::Platform::StartThread([] { std::fprintf(stderr, "%d\n", RecurseForever(0)); }).join();
    } else if (std::strcmp(mode, "threads") == 0) {
        Orvo::Platform::StartThread([] { std::fprintf(stderr, "platform thread: %zu\n", AlternateStackSize()); })
            .join();
        std::thread([] { std::fprintf(stderr, "bare thread: %zu\n", AlternateStackSize()); }).join();
        return 0;
    } else if (std::strcmp(mode, "-crash") == 0) {
        Orvo::OrvoAppBase app;
        if (argc > 2) {
            // The game makes its settings folder at start-up; this program starts no game.
            std::filesystem::create_directories(std::filesystem::path(app.GetSettingsPath()).parent_path());
            if (!app.RegistryWriteString(Orvo::kCrashReportHostSetting, argv[2]))
                std::fprintf(stderr, "crash_child: the setting was not written\n");
        }
        if (argc > 3)
            Orvo::CrashReportSettings::mUserText = argv[3];
        Orvo::Platform::ScriptMessageBoxAnswer(IDOK); // Send Report
        Orvo::Platform::ScriptMessageBoxAnswer(IDOK); // Continue
        app.ParseCommandLine("-crash");
    }
    std::fprintf(stderr, "crash_child: still running\n");
    return 0;
}
