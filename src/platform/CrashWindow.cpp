#include "platform/CrashWindow.h"

#include "platform/Backend.h"
#include "platform/CrashWindowLink.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "platform/PlatformState.h"
#include "platform/SdlBackend.h"
#include "platform/WinMessages.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Orvo::Platform {

namespace Detail {

void UseCrashReportBackend(Backend* backend);

bool CrashLinkSend(int fd, const CrashLinkHead& head, const void* payload)
{
    auto sendAll = [fd](const char* data, size_t size) {
        while (size > 0) {
            // MSG_NOSIGNAL: a helper that has gone must not end this process with SIGPIPE.
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    };
    if (!sendAll(reinterpret_cast<const char*>(&head), sizeof head))
        return false;
    return head.mLength == 0 || sendAll(static_cast<const char*>(payload), head.mLength);
}

bool CrashLinkReceive(int fd, CrashLinkHead& head, std::string& payload)
{
    auto readAll = [fd](char* data, size_t size) {
        while (size > 0) {
            const ssize_t n = ::recv(fd, data, size, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    };
    if (!readAll(reinterpret_cast<char*>(&head), sizeof head) || head.mLength > kCrashLinkMaxPayload)
        return false;
    payload.resize(head.mLength);
    return head.mLength == 0 || readAll(&payload[0], head.mLength);
}

} // namespace Detail

namespace {

using Detail::CrashLinkHead;
using Detail::CrashLinkKind;

// The crashed process's end of the link to its helper. Only the faulting thread waits on it;
// sends are serialised because the clipboard may be set from elsewhere.
class CrashHelperLink {
public:
    bool Start()
    {
        if (mFd >= 0)
            return true;
        if (mFailed)
            return false;
        mFailed = true;
        // A helper never starts a helper of its own.
        if (std::getenv(Detail::kCrashWindowsFdVariable))
            return false;
        char exe[4096];
        const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (length <= 0)
            return false;
        exe[length] = '\0';
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        // The helper's end lands on a number of its own choosing, without close-on-exec.
        const int target = ends[1] == 3 ? 4 : 3;
        std::vector<std::string> environment;
        const std::string prefix = std::string(Detail::kCrashWindowsFdVariable) + "=";
        for (char** e = environ; e && *e; ++e) {
            if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0)
                environment.push_back(*e);
        }
        environment.push_back(prefix + std::to_string(target));
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);
        char* argv[] = {exe, nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], target);
        // The fault's signal is blocked on this thread and its handlers are the catcher's; the
        // helper starts with neither. Spawning runs no fork handlers, so a lock the fault left
        // held (the heap's) cannot stop it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, exe, &actions, &attributes, argv, envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (rc != 0) {
            close(ends[0]);
            return false;
        }
        mFd = ends[0];
        mFailed = false;
        return true;
    }

    bool Running() const { return mFd >= 0; }

    bool Send(const CrashLinkHead& head, const void* payload = nullptr)
    {
        std::lock_guard<std::mutex> lock(mSendLock);
        if (mFd < 0)
            return false;
        if (!Detail::CrashLinkSend(mFd, head, payload))
            Lost();
        return mFd >= 0;
    }

    // Waits at most waitMs (negative: for ever) for a message of this kind and id, queueing the
    // window events that come first. False when none came or the helper has gone.
    bool WaitFor(CrashLinkKind kind, uint32_t id, CrashLinkHead& reply, int waitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs);
        for (;;) {
            int timeout = -1;
            if (waitMs >= 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                timeout = left.count() > 0 ? int(left.count()) : 0;
            }
            CrashLinkHead head;
            if (!ReceiveOne(head, timeout))
                return false;
            if (head.mKind == kind && head.mId == id) {
                reply = head;
                return true;
            }
        }
    }

    // The next event of window id, waiting at most waitMs.
    bool NextEvent(uint32_t id, CrashWindowEvent& event, int waitMs)
    {
        if (TakeQueued(id, event))
            return true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            CrashLinkHead head;
            if (!ReceiveOne(head, left.count() > 0 ? int(left.count()) : 0))
                return TakeQueued(id, event);
            if (TakeQueued(id, event))
                return true;
        }
    }

    void Forget(uint32_t id) { mEvents.erase(id); }

    uint32_t NewId() { return ++mLastId; }

private:
    // One message, queueing it when it is an event; false on time-out or when the helper went.
    bool ReceiveOne(CrashLinkHead& head, int timeoutMs)
    {
        if (mFd < 0)
            return false;
        pollfd p{mFd, POLLIN, 0};
        int ready;
        do {
            ready = poll(&p, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0)
            return false;
        std::string payload;
        if (!Detail::CrashLinkReceive(mFd, head, payload)) {
            std::lock_guard<std::mutex> lock(mSendLock);
            Lost();
            return false;
        }
        if (head.mKind == CrashLinkKind::Event) {
            CrashWindowEvent e;
            e.mKind = static_cast<CrashWindowEvent::Kind>(head.mValues[0]);
            e.mX = head.mValues[1];
            e.mY = head.mValues[2];
            e.mButton = head.mValues[3];
            e.mClicks = head.mValues[4];
            e.mKey = head.mValues[5];
            e.mChar = static_cast<char>(head.mValues[6]);
            mEvents[head.mId].push_back(e);
        }
        return true;
    }

    bool TakeQueued(uint32_t id, CrashWindowEvent& event)
    {
        auto it = mEvents.find(id);
        if (it != mEvents.end() && !it->second.empty()) {
            event = it->second.front();
            it->second.pop_front();
            return true;
        }
        // Without its helper a window can only be closed.
        if (mFd < 0 && mOpened.count(id) && !mClosedSent.count(id)) {
            mClosedSent.insert({id, true});
            event = CrashWindowEvent();
            event.mKind = CrashWindowEvent::Close;
            return true;
        }
        return false;
    }

    void Lost()
    {
        if (mFd >= 0)
            close(mFd);
        mFd = -1;
    }

public:
    void MarkOpened(uint32_t id) { mOpened.insert({id, true}); }

private:
    int mFd = -1;
    bool mFailed = false;
    uint32_t mLastId = 0;
    std::mutex mSendLock;
    std::map<uint32_t, std::deque<CrashWindowEvent>> mEvents;
    std::map<uint32_t, bool> mOpened;
    std::map<uint32_t, bool> mClosedSent;
};

CrashHelperLink& Link()
{
    // Never destroyed: the crashed process ends without running destructors it can avoid.
    static CrashHelperLink* link = new CrashHelperLink;
    return *link;
}

class HelperCrashWindow : public CrashWindow {
public:
    explicit HelperCrashWindow(uint32_t id) : mId(id) {}
    ~HelperCrashWindow() override
    {
        CrashLinkHead head;
        head.mKind = CrashLinkKind::Close;
        head.mId = mId;
        Link().Send(head);
        Link().Forget(mId);
    }

    void Present(const uint32_t* pixels, int width, int height) override
    {
        CrashLinkHead head;
        head.mKind = CrashLinkKind::Present;
        head.mId = mId;
        head.mValues[0] = width;
        head.mValues[1] = height;
        head.mLength = uint32_t(width) * uint32_t(height) * 4;
        Link().Send(head, pixels);
    }

    void Show(bool visible) override
    {
        CrashLinkHead head;
        head.mKind = CrashLinkKind::Show;
        head.mId = mId;
        head.mValues[0] = visible ? 1 : 0;
        Link().Send(head);
    }

    bool NextEvent(CrashWindowEvent& event, int waitMs) override { return Link().NextEvent(mId, event, waitMs); }

private:
    uint32_t mId;
};

// How long the helper may take to start and open a window before the report goes on without it.
constexpr int kHelperOpenWaitMs = 20000;

// The back end of a process whose report has begun: it opens nothing and draws nothing on the
// display, whose connection the faulting thread may hold; its message boxes and the clipboard go
// to the helper.
class CrashReportBackend : public Detail::Backend {
public:
    bool IsHeadless() const override { return false; }
    bool Start() override { return true; }
    void Stop() override {}
    bool CreateNative(Detail::WindowRecord&) override { return false; }
    void DestroyNative(Detail::WindowRecord&) override {}
    void ShowNative(Detail::WindowRecord& window, int command) override
    {
        // The game hides its window for the report; the helper does it over its own connection.
        const uint64_t desktopId = command == SW_HIDE ? Detail::SdlDesktopWindowId(window) : 0;
        if (desktopId == 0 || !Link().Start())
            return;
        CrashLinkHead head;
        head.mKind = CrashLinkKind::HideDesktopWindow;
        head.mValues[0] = int32_t(uint32_t(desktopId));
        head.mValues[1] = int32_t(uint32_t(desktopId >> 32));
        Link().Send(head);
    }
    void ActivateNative(Detail::WindowRecord&) override {}
    void MoveNative(Detail::WindowRecord&, const RECT&) override {}
    void SetTitleNative(Detail::WindowRecord&) override {}
    void SetIconNative(Detail::WindowRecord&, const Detail::IconPicture*) override {}
    void SetCaptureNative(bool) override {}
    void WarpCursor(Detail::WindowRecord*, int, int) override {}
    void SetCursorNative(Detail::CursorRecord*, bool) override {}
    bool PointerShownOver(Detail::WindowRecord&) override { return false; }
    void DestroyCursorNative(Detail::CursorRecord&) override {}
    void PumpEvents() override {}
    bool WaitForEvents(int ms) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return false;
    }
    RECT DesktopRect() override { return {0, 0, 1920, 1080}; }

    int ShowMessageBox(HWND, const std::string& text, const std::string& caption, UINT flags) override
    {
        CrashHelperLink& link = Link();
        if (!link.Start())
            return 0;
        std::string payload = caption;
        payload += '\0';
        payload += text;
        CrashLinkHead head;
        head.mKind = CrashLinkKind::MessageBox;
        head.mId = link.NewId();
        head.mValues[0] = int32_t(flags);
        head.mLength = uint32_t(payload.size());
        CrashLinkHead reply;
        if (!link.Send(head, payload.data()) || !link.WaitFor(CrashLinkKind::Answer, head.mId, reply, -1))
            return 0;
        return reply.mValues[0];
    }

    bool SetClipboardText(const std::string& utf8) override
    {
        CrashHelperLink& link = Link();
        if (!link.Start())
            return false;
        CrashLinkHead head;
        head.mKind = CrashLinkKind::Clipboard;
        head.mLength = uint32_t(utf8.size());
        return link.Send(head, utf8.data());
    }
    bool GetClipboardText(std::string&) override { return false; }
    bool Inject(HWND, const InputEvent&) override { return false; }
};

// A helper program started with its end of the link serves it and ends before the program's
// own entry runs.
struct HelperEntry {
    HelperEntry()
    {
        const char* fd = std::getenv(Detail::kCrashWindowsFdVariable);
        if (fd && *fd)
            _exit(Detail::RunCrashWindowHelper(std::atoi(fd)));
    }
};

HelperEntry gHelperEntry;

} // namespace

void BeginCrashReport()
{
    static std::atomic<bool> begun{false};
    if (HeadlessRequested() || begun.exchange(true))
        return;
    Link().Start();
    static CrashReportBackend* backend = new CrashReportBackend;
    Detail::UseCrashReportBackend(backend);
}

std::unique_ptr<CrashWindow> OpenCrashWindow(const std::string& title, int x, int y, int width, int height)
{
    if (HeadlessRequested())
        return nullptr;
    CrashHelperLink& link = Link();
    if (!link.Start())
        return nullptr;
    CrashLinkHead head;
    head.mKind = CrashLinkKind::Open;
    head.mId = link.NewId();
    head.mValues[0] = x;
    head.mValues[1] = y;
    head.mValues[2] = width;
    head.mValues[3] = height;
    head.mLength = uint32_t(title.size());
    CrashLinkHead reply;
    if (!link.Send(head, title.data()) || !link.WaitFor(CrashLinkKind::Opened, head.mId, reply, kHelperOpenWaitMs) ||
        reply.mValues[0] != 1)
        return nullptr;
    link.MarkOpened(head.mId);
    return std::make_unique<HelperCrashWindow>(head.mId);
}

} // namespace Orvo::Platform
