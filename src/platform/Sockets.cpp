/*
 * Maps a small Winsock-style interface onto POSIX sockets, for IPv4 TCP. Handles are file
 * descriptors widened to SOCKET, and the calls that take one check its range before narrowing it
 * back. A failed system call passes errno through Fail, which stores the Winsock code for the
 * calling thread and yields SOCKET_ERROR; name look-ups store their code directly. A typical
 * client opens a socket, makes it non-blocking, starts a connect, waits in SelectSocket, then
 * sends and receives.
 */
#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace Orvo::Platform {

namespace {

// Shared by all threads; WSACleanup keeps it from dropping below zero.
std::atomic<int> gStartupCount{0};
// Written on failure and not reset by success, so it means something only right after a call that
// failed.
thread_local int gLastError = 0;

// EINPROGRESS becomes WSAEWOULDBLOCK because that is what Winsock reports for a non-blocking
// connect under way; a repeated connect gives EALREADY, hence WSAEINPROGRESS. Errors without a
// case of their own read as WSAEINVAL.
int ToWinsockError(int err)
{
    switch (err) {
    case 0: return 0;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Compiled only where the two constants differ, since equal case labels would not compile.
    case EWOULDBLOCK:
#endif
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEINPROGRESS;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

// Takes errno as an argument so that it is read before another call can change it, and returns
// SOCKET_ERROR so that callers can fail in one statement.
int Fail(int err)
{
    gLastError = ToWinsockError(err);
    return SOCKET_ERROR;
}

// SOCKET is wider than int; without the upper bound, a large value could be cut down to some other
// open descriptor.
bool ValidSocket(SOCKET s) { return s >= 0 && s <= INT_MAX; }

} // namespace

int WSAStartup(WORD)
{
    gStartupCount.fetch_add(1);
    return 0;
}

int WSACleanup()
{
    int count = gStartupCount.load();
    // A failed exchange reloads count, so the zero test is repeated against the current value and
    // surplus clean-ups leave it at 0.
    while (count > 0 && !gStartupCount.compare_exchange_weak(count, count - 1)) {
    }
    return 0;
}

int WSAGetLastError() { return gLastError; }

SOCKET OpenTcpSocket()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        Fail(errno);
        return INVALID_SOCKET;
    }
    return fd;
}

int SetSocketNonBlocking(SOCKET s, bool nonBlocking)
{
    if (!ValidSocket(s))
        return Fail(EBADF);
    int fd = static_cast<int>(s);
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return Fail(errno);
    // The other status flags are kept, which is why they are fetched first.
    flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (::fcntl(fd, F_SETFL, flags) < 0)
        return Fail(errno);
    return 0;
}

int closesocket(SOCKET s)
{
    if (!ValidSocket(s))
        return Fail(EBADF);
    if (::close(static_cast<int>(s)) < 0)
        return Fail(errno);
    return 0;
}

uint32_t ParseDottedAddress(const std::string& text)
{
    in_addr addr{};
    // inet_aton takes the same forms inet_addr does (a.b.c.d, a.b.c, a.b, a, octal and hex parts).
    if (text.empty() || ::inet_aton(text.c_str(), &addr) == 0)
        return kAddressNone;
    return addr.s_addr;
}

bool LookupHostAddress(const std::string& host, uint32_t* address)
{
    if (!address || host.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (rc != 0 || !list) {
        // getaddrinfo returns its own error codes rather than errno values, so they cannot go
        // through ToWinsockError.
        gLastError = WSAHOST_NOT_FOUND;
        if (list)
            ::freeaddrinfo(list);
        return false;
    }
    bool found = false;
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr && a->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in in{};
            std::memcpy(&in, a->ai_addr, sizeof in);
            *address = in.sin_addr.s_addr;
            found = true;
            break;
        }
    }
    ::freeaddrinfo(list);
    if (!found)
        gLastError = WSAHOST_NOT_FOUND;
    return found;
}

int ConnectSocket(SOCKET s, uint32_t address, uint16_t port)
{
    if (!ValidSocket(s))
        return Fail(EBADF);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = address;
    int rc;
    do {
        rc = ::connect(static_cast<int>(s), reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0)
        return Fail(errno);
    return 0;
}

int SelectSocket(SOCKET s, bool* readable, bool* writable, bool* exception, int timeoutMicroseconds)
{
    // The flags are both input and output: the wishes are saved before clearing, and every early
    // return then leaves them false.
    bool wantRead = readable && *readable;
    bool wantWrite = writable && *writable;
    if (readable)
        *readable = false;
    if (writable)
        *writable = false;
    if (exception)
        *exception = false;
    if (!ValidSocket(s))
        return Fail(EBADF);

    pollfd p{};
    p.fd = static_cast<int>(s);
    p.events = static_cast<short>((wantRead ? POLLIN : 0) | (wantWrite ? POLLOUT : 0) | POLLPRI);
    // poll counts milliseconds, so the time is rounded up: 1 microsecond waits 1 ms and 1500 wait
    // 2 ms, instead of a short wait turning into a busy loop. Zero or less does not wait.
    int timeoutMs = timeoutMicroseconds <= 0 ? 0 : (timeoutMicroseconds + 999) / 1000;
    int rc = ::poll(&p, 1, timeoutMs);
    if (rc < 0) {
        // A signal during the wait looks like a time-out, and the caller simply asks again.
        if (errno == EINTR)
            return 0;
        return Fail(errno);
    }
    if (rc == 0)
        return 0;
    if (p.revents & POLLNVAL)
        return Fail(EBADF);

    bool isRead = (p.revents & POLLIN) != 0;
    bool isWrite = (p.revents & POLLOUT) != 0;
    bool isExcept = (p.revents & POLLPRI) != 0;
    // poll reports these two even when they were not requested.
    if (p.revents & (POLLERR | POLLHUP)) {
        // Winsock tells a failed connect through the exception set; a connected socket that was
        // reset or closed reads as ready, and the following recv or send reports it.
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        // Having a peer address tells an established connection from a connect that failed.
        bool connected = ::getpeername(p.fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0;
        if (connected) {
            isRead = isRead || wantRead;
            isWrite = isWrite || wantWrite;
        } else {
            isExcept = true;
            isWrite = false;
        }
    }
    // Read and write readiness count only if asked for, also in the sum returned below.
    isRead = isRead && wantRead;
    isWrite = isWrite && wantWrite;
    if (readable)
        *readable = isRead;
    if (writable)
        *writable = isWrite;
    if (exception)
        *exception = isExcept;
    return int(isRead) + int(isWrite) + int(isExcept);
}

int SendSocket(SOCKET s, const char* data, int length)
{
    if (!ValidSocket(s))
        return Fail(EBADF);
    if (length <= 0)
        return 0;
    ssize_t n;
    do {
        // One call may take fewer bytes than length; the caller sends the rest. MSG_NOSIGNAL turns
        // SIGPIPE into EPIPE, which is reported as WSAECONNRESET.
        n = ::send(static_cast<int>(s), data, static_cast<size_t>(length), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return Fail(errno);
    return static_cast<int>(n);
}

int RecvSocket(SOCKET s, char* data, int length)
{
    if (!ValidSocket(s))
        return Fail(EBADF);
    // This returns the same 0 as a closed peer, so a caller must not take an empty request for the
    // end of the stream.
    if (length <= 0)
        return 0;
    ssize_t n;
    do {
        n = ::recv(static_cast<int>(s), data, static_cast<size_t>(length), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return Fail(errno);
    return static_cast<int>(n);
}

} // namespace Orvo::Platform
