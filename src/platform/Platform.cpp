/*
 * Runs the life of the back end kept in the shared State: one is chosen and started, serves the
 * later calls and is torn down again. GetBackend starts one by itself when none runs, so callers
 * need no explicit Startup. The State mutex guards these changes; the crash-report pointer and the
 * terminate flag live outside it and can be read while another thread holds the lock.
 */
#include "platform/Platform.h"

#include "platform/PlatformState.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Orvo::Platform {

namespace Detail {

void SetClockVirtual(bool isVirtual);

State& GetState()
{
    // Never destroyed: threads may still post while the process exits.
    static State* state = new State;
    return *state;
}

namespace {
// Once a crash report has begun, every caller gets its back end, whatever thread it is on.
std::atomic<Backend*> gCrashReportBackend{nullptr};
} // namespace

// The pointer is not owned, so the back end must live as long as it is set here. Null goes back to
// the normal one.
void UseCrashReportBackend(Backend* backend) { gCrashReportBackend.store(backend); }

Backend* LiveBackend(State& s)
{
    if (!s.backend)
        return nullptr;
    if (Backend* crash = gCrashReportBackend.load())
        return crash;
    return s.backend.get();
}

Backend& GetBackend()
{
    // Looked at before the lock is taken, so a crash report does not wait for a thread that holds
    // the mutex.
    if (Backend* crash = gCrashReportBackend.load())
        return *crash;
    State& s = GetState();
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (s.backend)
            return *s.backend;
    }
    // Startup looks at s.backend again under its own lock, so two threads arriving here start only
    // one. Auto falls back to headless, so the pointer is set afterwards.
    Startup(BackendKind::Auto);
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return *s.backend;
}

namespace {
volatile std::sig_atomic_t gTerminateRequested = 0;
bool gHandlerInstalled = false;

extern "C" void OnTerminateSignal(int) { gTerminateRequested = 1; }
} // namespace

bool TakeTerminateRequest()
{
    // Several signals before this call count as one request, and reading it clears it.
    if (!gTerminateRequested)
        return false;
    gTerminateRequested = 0;
    return true;
}

void InstallTerminateHandler()
{
    if (gHandlerInstalled)
        return;
    gHandlerInstalled = true;
    std::signal(SIGTERM, OnTerminateSignal);
}

} // namespace Detail

bool CrashReportBegun() { return Detail::gCrashReportBackend.load() != nullptr; }

bool Startup(BackendKind kind)
{
    using namespace Detail;
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.backend) {
        if (kind == BackendKind::Auto)
            return true;
        return s.backend->IsHeadless() == (kind == BackendKind::Headless);
    }
    s.displayError.clear();
    if (kind == BackendKind::Auto) {
        kind = HeadlessRequested() ? BackendKind::Headless : BackendKind::Sdl;
        if (kind == BackendKind::Sdl) {
            std::unique_ptr<Backend> sdl = MakeSdlBackend();
            if (sdl->Start()) {
                s.backend = std::move(sdl);
            } else {
                // Running on without a window would leave a game nobody can see or end; the
                // display refuses to start instead, and the program reports why.
                const std::string why = sdl->StartError();
                s.displayError = "no display (" + (why.empty() ? std::string("the video system did not start") : why) + ")";
                std::fprintf(stderr, "No display to show the window on: %s. Set ORVO_HEADLESS=1 to run without one.\n",
                             why.empty() ? "the video system did not start" : why.c_str());
            }
        }
    } else if (kind == BackendKind::Sdl) {
        std::unique_ptr<Backend> sdl = MakeSdlBackend();
        if (!sdl->Start())
            return false;
        s.backend = std::move(sdl);
    }
    // Reached without a back end when headless was chosen or when Auto could not start SDL; an
    // explicit Sdl request has returned false by then.
    if (!s.backend) {
        s.backend = MakeHeadlessBackend();
        s.backend->Start();
    }
    s.backendThread = std::this_thread::get_id();
    SetClockVirtual(s.backend->IsHeadless());
    return true;
}

void Shutdown()
{
    using namespace Detail;
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.backend) {
        // Native objects go first, while the back end still runs and the records still hold their
        // pointers; ResetWindowState then drops the records.
        for (auto& [id, w] : s.windows) {
            if (w.native)
                s.backend->DestroyNative(w);
        }
        for (auto& [id, c] : s.cursors)
            s.backend->DestroyCursorNative(*c);
        s.backend->Stop();
        s.backend.reset();
    }
    ResetWindowState();
}

bool IsHeadless() { return Detail::GetBackend().IsHeadless(); }

bool HeadlessRequested()
{
    const char* env = std::getenv("ORVO_HEADLESS");
    return env && *env && std::strcmp(env, "0") != 0;
}

bool DesktopPixelFormat(int& bits, uint32_t& red, uint32_t& green, uint32_t& blue)
{
    return Detail::GetBackend().DesktopPixelFormat(bits, red, green, blue);
}

std::string NoDisplayReason()
{
    // Makes sure a start has been tried; before that, displayError would be empty and read as a
    // working display.
    Detail::GetBackend();
    Detail::State& s = Detail::GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.displayError;
}

} // namespace Orvo::Platform
