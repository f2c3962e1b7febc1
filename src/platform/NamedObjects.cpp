/*
 * Lets processes of one user find each other by name through files in one folder: locked files
 * stand for mutexes, and sockets carry registered messages. Registering a new name hands out an id
 * and tries to bind the name's socket; the process that gets it is the first instance. Others send
 * it the name, and PollNotifyListeners, which must be called regularly, checks the sender and
 * posts the message to the top-level windows. gMutex guards the tables linking names, ids,
 * listeners and handles.
 */
#include "platform/NamedObjects.h"

#include "platform/PlatformState.h"
#include "platform/Threads.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

thread_local DWORD tLastError = 0;

struct MutexHandle {
    int fd = -1;
};

struct Listener {
    int fd = -1;
    std::string name; // as first registered
};

// Guards the maps, the two counters and the uid override. It is not recursive, so RuntimeFolder
// and TryListen, which run while it is held, must not take it.
std::mutex gMutex;
std::map<std::string, UINT> gRegisteredIds; // lower-case name -> id
std::map<UINT, std::string> gRegisteredNames;
std::map<UINT, Listener> gListeners;
std::map<uintptr_t, MutexHandle> gHandles;
uintptr_t gNextHandle = 0x2000;
UINT gNextRegistered = WM_REGISTERED_FIRST;
long gExpectedUidOverride = -1;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A file name for an object name: safe characters kept, the rest replaced, and a hash of the
// whole name added so that different names never share a file.
std::string FileNameFor(const std::string& name)
{
    uint32_t hash = 2166136261u;
    std::string safe;
    for (unsigned char c : name) {
        hash = (hash ^ c) * 16777619u;
        // With 48 characters kept, a dash and eight digits, the result has at most 57 characters:
        // "My App" becomes "My_App-" and the digits.
        if (safe.size() < 48)
            safe += (std::isalnum(c) || c == '.' || c == '-') ? static_cast<char>(c) : '_';
    }
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%08x", hash);
    return safe + suffix;
}

// Usable only when it is a real folder of ours that nobody else can enter.
bool SafeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link fails the folder test even when it
    // points to a folder.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    // A folder of ours that is too open is narrowed, not refused: 0755 & 077 leaves 055, so it
    // becomes 0700.
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

uid_t ExpectedPeerUid() { return gExpectedUidOverride >= 0 ? static_cast<uid_t>(gExpectedUidOverride) : getuid(); }

// Each process must arrive at the same path for a name, so case is dropped first, as in the keys
// of gRegisteredIds.
bool SocketAddress(const std::string& name, sockaddr_un& address)
{
    const std::string folder = Orvo::Platform::RuntimeFolder();
    if (folder.empty())
        return false;
    // Socket paths are short (108 bytes): a deep runtime folder gets the bare hash, and one too
    // deep even for that falls back to the shared per-user folder under /tmp.
    const std::string file = FileNameFor(Lower(name));
    const std::string hashOnly = file.substr(file.size() - 8);
    std::string path = folder + "/" + file + ".sock";
    // The terminator needs a byte too, so 107 characters fit and 108 do not. Slash, longest file
    // name and ending take 63, which leaves 44 for the folder; with the bare hash they take 14 and
    // leave 93.
    if (path.size() >= sizeof address.sun_path)
        path = folder + "/" + hashOnly + ".sock";
    if (path.size() >= sizeof address.sun_path) {
        const std::string shared = "/tmp/orvo-" + std::to_string(getuid());
        if (!SafeFolder(shared))
            return false;
        path = shared + "/" + hashOnly + ".sock";
    }
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int ConnectTo(const sockaddr_un& address)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Becomes the first instance for the name unless a live one answers already.
void TryListen(UINT id, const std::string& name)
{
    // Failures here are silent: the id stays valid in this process, which merely does not become
    // the listener.
    sockaddr_un address;
    if (!SocketAddress(name, address))
        return;
    // Non-blocking, so that the accept loop in PollNotifyListeners ends on an empty queue instead
    // of hanging.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    // bind reports EADDRINUSE whenever the socket file exists, even if its process is gone, so a
    // trial connection has to tell. A live instance reads an empty message from it and drops it.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EADDRINUSE) {
            close(fd);
            return;
        }
        const int probe = ConnectTo(address);
        if (probe >= 0) {
            close(probe); // a first instance is alive
            close(fd);
            return;
        }
        // Left behind by an instance that ended.
        unlink(address.sun_path);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return;
        }
    }
    if (listen(fd, 8) != 0) {
        close(fd);
        return;
    }
    // Entries stay and their descriptors remain open until the process ends; PollNotifyListeners
    // relies on that when it uses copies without the lock.
    gListeners[id] = {fd, name};
}

// Reads what the peer sends, up to a small limit and a short wait; false when it sends more.
bool ReadMessage(int fd, std::string& out, size_t limit)
{
    char buffer[128];
    // Only polls that bring nothing count, four of 25 ms, so a silent peer holds the caller for
    // about 100 ms. Arriving data does not reset the count.
    for (int waits = 0; waits < 4;) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, 25);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            ++waits;
            continue;
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > limit)
            return false;
    }
    return true;
}

} // namespace

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD error) { tLastError = error; }

UINT RegisterWindowMessageA(const char* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(gMutex);
    const std::string key = Lower(name);
    auto it = gRegisteredIds.find(key);
    if (it != gRegisteredIds.end())
        return it->second;
    // Ids end at 0xFFFF; after that new names get 0, while known names keep theirs.
    if (gNextRegistered > 0xFFFF)
        return 0;
    const UINT id = gNextRegistered++;
    gRegisteredIds[key] = id;
    gRegisteredNames[id] = name;
    TryListen(id, name);
    return id;
}

UINT RegisterClipboardFormatA(const char* name) { return RegisterWindowMessageA(name); }

HANDLE CreateMutexA(void*, bool, const char* name)
{
    std::lock_guard<std::mutex> lock(gMutex);
    MutexHandle handle;
    DWORD error = 0;
    if (name && *name) {
        const std::string folder = Orvo::Platform::RuntimeFolder();
        if (folder.empty()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // The name keeps its case here, unlike for sockets, so "App" and "app" are two mutexes.
        const std::string path = folder + "/" + FileNameFor(name) + ".lock";
        // Without O_CLOEXEC a program started from here would inherit the descriptor and keep the
        // lock alive after this process closed its own.
        handle.fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (handle.fd < 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // Held for as long as the handle is open; another holder means the object exists.
        if (flock(handle.fd, LOCK_EX | LOCK_NB) != 0) {
            // flock belongs to the open file, not the process, so a second create of the name in
            // this process also ends here.
            if (errno != EWOULDBLOCK) {
                close(handle.fd);
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            error = ERROR_ALREADY_EXISTS;
        }
    }
    const uintptr_t id = gNextHandle;
    gNextHandle += 4;
    gHandles[id] = handle;
    // Set on success too: the 0 wipes out an older error, so the caller can tell a new mutex from
    // an existing one.
    SetLastError(error);
    return reinterpret_cast<HANDLE>(id);
}

// Only tells whether the handle is known; the file lock stays until CloseHandle.
bool ReleaseMutex(HANDLE mutex)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gHandles.count(reinterpret_cast<uintptr_t>(mutex)) != 0;
}

bool CloseHandle(HANDLE handle)
{
    if (Orvo::Platform::Detail::CloseEventHandle(handle))
        return true;
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gHandles.find(reinterpret_cast<uintptr_t>(handle));
    if (it == gHandles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Closing the descriptor drops the lock. The file itself stays in the folder for the next
    // holder.
    if (it->second.fd >= 0)
        close(it->second.fd);
    gHandles.erase(it);
    return true;
}

namespace Orvo::Platform {

std::string RuntimeFolder()
{
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && run[0] == '/') {
        const std::string path = std::string(run) + "/orvo";
        if (SafeFolder(path))
            return path;
    }
    const std::string path = "/tmp/orvo-" + std::to_string(getuid());
    return SafeFolder(path) ? path : std::string();
}

bool SendRegisteredMessageToFirstInstance(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (wParam != 0 || lParam != 0)
        return false;
    std::string name;
    {
        // The name is copied and the lock released before connecting, so a slow peer does not hold
        // up other users of the tables.
        std::lock_guard<std::mutex> lock(gMutex);
        auto it = gRegisteredNames.find(message);
        if (it == gRegisteredNames.end() || gListeners.count(message))
            return false; // unknown, or we are the first instance ourselves
        name = it->second;
    }
    // "Ping" goes out as five bytes, the name and a zero, and the listener accepts exactly that
    // length. True means the bytes were written, not that the peer took them.
    return Testing::SendRawToFirstInstance(name, name + std::string(1, '\0'));
}

namespace Detail {

void PollNotifyListeners()
{
    std::vector<std::pair<UINT, Listener>> listeners;
    uid_t expectedUid = 0;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gListeners.empty())
            return;
        listeners.assign(gListeners.begin(), gListeners.end());
        expectedUid = ExpectedPeerUid();
    }
    // Called several times a frame: a failing accept costs a socket's creation and release in the
    // kernel, a poll only a look at the queue.
    std::vector<pollfd> waiting(listeners.size());
    for (size_t i = 0; i < listeners.size(); ++i)
        waiting[i] = pollfd{listeners[i].second.fd, POLLIN, 0};
    if (poll(waiting.data(), waiting.size(), 0) <= 0)
        return;
    for (size_t n = 0; n < listeners.size(); ++n) {
        if (!(waiting[n].revents & (POLLIN | POLLERR | POLLHUP)))
            continue;
        const auto& [id, listener] = listeners[n];
        // At most eight connections per listener in one call, so a stream of peers cannot keep the
        // caller here.
        for (int i = 0; i < 8; ++i) {
            const int conn = accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0)
                break;
            ucred cred;
            socklen_t len = sizeof cred;
            bool accepted = false;
            if (getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
                cred.uid == expectedUid) {
                std::string bytes;
                // Case is ignored because the sender may have registered the name in another
                // spelling.
                if (ReadMessage(conn, bytes, listener.name.size() + 1) && bytes.size() == listener.name.size() + 1 &&
                    bytes.back() == '\0' && Lower(bytes.substr(0, bytes.size() - 1)) == Lower(listener.name))
                    accepted = true;
            }
            close(conn);
            if (!accepted)
                continue;
            // The message is posted under this process's own id. Ids follow the order of
            // registration in each process, so the sender's number may differ, which is why the
            // name crosses the socket.
            std::vector<HWND> tops;
            {
                State& s = GetState();
                std::lock_guard<std::recursive_mutex> lock(s.mutex);
                for (auto& [wid, w] : s.windows) {
                    if (!w.parent)
                        tops.push_back(w.Handle());
                }
            }
            for (HWND h : tops)
                PostToWindow(h, id, 0, 0);
        }
    }
}

} // namespace Detail

namespace Testing {

bool SendRawToFirstInstance(const std::string& name, const std::string& bytes)
{
    sockaddr_un address;
    if (!SocketAddress(name, address))
        return false;
    const int fd = ConnectTo(address);
    if (fd < 0)
        return false;
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a vanished peer an
    // error return instead of a SIGPIPE, which by default ends the process.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    return done == bytes.size();
}

void OverrideExpectedPeerUid(long uid)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gExpectedUidOverride = uid;
}

// False also for a registered name whose socket another process holds.
bool IsFirstInstanceListener(const std::string& name)
{
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gRegisteredIds.find(Lower(name));
    return it != gRegisteredIds.end() && gListeners.count(it->second) != 0;
}

} // namespace Testing

} // namespace Orvo::Platform
