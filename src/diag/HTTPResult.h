// The outcome of an HTTP transfer. The values are stored as one byte in demo records.
#pragma once

namespace Orvo {

enum class HTTPResult : int {
    Done = 0,
    NotStarted = 1,
    InProgress = 2,
    NotFound = 3,
    HTTPError = 4,
    Aborted = 5,
    SocketError = 6,
    HostNotFound = 7,
    ConnectFailed = 8,
    SendFailed = 9,
};

} // namespace Orvo
