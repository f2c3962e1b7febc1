// TCP sockets in the shape of Winsock 1.1, over the system's sockets. Only what a plain HTTP
// client needs: IPv4 stream sockets, non-blocking connect, send, receive and a one-socket
// select. Error codes come back with the Winsock values, so callers test WSAEWOULDBLOCK as
// they would on Windows.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <string>

namespace Orvo::Platform {

using SOCKET = intptr_t;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;
// inet_addr's "not a dotted address" (also what "255.255.255.255" reads as).
constexpr uint32_t kAddressNone = 0xFFFFFFFFu;

constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAHOST_NOT_FOUND = 11001;

// Counted start-up and clean-up; nothing needs starting here, so both only count.
int WSAStartup(WORD version);
int WSACleanup();
// The calling thread's last socket error, as a Winsock code.
int WSAGetLastError();

// socket(AF_INET, SOCK_STREAM, IPPROTO_TCP); INVALID_SOCKET on failure.
SOCKET OpenTcpSocket();
// ioctlsocket(FIONBIO): 0 or SOCKET_ERROR.
int SetSocketNonBlocking(SOCKET s, bool nonBlocking);
int closesocket(SOCKET s);

// inet_addr: the dotted IPv4 address in network byte order, or kAddressNone.
uint32_t ParseDottedAddress(const std::string& text);
// gethostbyname's first IPv4 address, in network byte order; false when the name does not resolve.
bool LookupHostAddress(const std::string& host, uint32_t* address);

// connect to an IPv4 address (network byte order) and port (host byte order, as htons takes it).
// On a non-blocking socket a connect under way fails with WSAEWOULDBLOCK.
int ConnectSocket(SOCKET s, uint32_t address, uint16_t port);

// select on one socket: each of the three flags asks for that condition and comes back telling
// whether it holds. As with Winsock, a non-blocking connect that failed shows as the exception
// condition; on a connected socket a reset or close shows as readable (recv then reports it).
// Returns the number of conditions that hold, 0 on time-out, SOCKET_ERROR on failure.
int SelectSocket(SOCKET s, bool* readable, bool* writable, bool* exception, int timeoutMicroseconds);

// send / recv: bytes moved, 0 when the peer closed (recv), SOCKET_ERROR on failure. Sending to a
// closed peer reports an error instead of raising a signal.
int SendSocket(SOCKET s, const char* data, int length);
int RecvSocket(SOCKET s, char* data, int length);

} // namespace Orvo::Platform
