// One HTTP request at a time over a plain TCP connection, carried out on a worker thread of its
// own while the owner polls for the result and the received body. Results follow demo recording
// and playback: while recording, every change of result is written to the demo stream with the
// body; while playing, no worker runs and the results come back from the stream at the updates
// at which they were recorded.
#pragma once

#include "diag/HTTPResult.h"
#include "platform/Sockets.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace Orvo {

class Buffer;

// What a transfer needs of the application's demo recording and playback. The application
// installs one with SetHTTPDemoStream; with none installed, transfers behave as they do without
// an application object: no demo records, and a worker always runs.
class HTTPDemoStream {
public:
    virtual ~HTTPDemoStream() = default;
    virtual bool IsRecordingDemo() = 0;
    virtual bool IsPlayingDemo() = 0;
    // The demo buffer; records are written at its write position and read at its read position.
    virtual Buffer& GetDemoBuffer() = 0;
    // While recording: the update delta (and filler records) before a record.
    virtual void WriteDemoRecordPrefix() = 0;
    // While playing: reads the next record's header once the previous one was consumed; true
    // when the pending record is due at the current update.
    virtual bool ReadDemoRecordHeader() = 0;
    // The pending record: input (true) or command, and its 5-bit command number.
    virtual bool IsDemoRecordInput() = 0;
    virtual int GetDemoRecordCommand() = 0;
    virtual void SetDemoRecordConsumed() = 0;
};

// Installs the demo stream every transfer uses (null removes it). Not owned.
void SetHTTPDemoStream(HTTPDemoStream* stream);
HTTPDemoStream* GetHTTPDemoStream();

// The demo command number of a transfer's result record.
constexpr int kDemoCommandHTTPResult = 17;

// The absolute URL of relUrl seen from baseUrl.
std::string ResolveURL(const std::string& baseUrl, const std::string& relUrl);

class HTTPTransfer {
public:
    HTTPTransfer();
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    void GetURL(const std::string& url);
    void PostURL(const std::string& url, const std::string& body);
    void GetRelative(const std::string& baseUrl, const std::string& relUrl);
    void PostRelative(const std::string& baseUrl, const std::string& relUrl, const std::string& body);
    // Sends a request text the caller built in full (request line, headers, blank line, body).
    void SendRequestString(const std::string& url, const std::string& request);

    bool Abort();
    void Reset();
    // Limits of a transfer, in milliseconds from the worker's start: finding the host and
    // connecting (ConnectFailed when exceeded), and the whole exchange (SocketError). A server
    // that accepts and never answers must not keep the worker, or a crashed game, waiting.
    void SetTimeouts(int connectMs, int totalMs);
    static constexpr int kDefaultConnectTimeoutMs = 10000;
    static constexpr int kDefaultTotalTimeoutMs = 60000;
    void WaitFor();
    HTTPResult GetResult();
    std::string GetContent();
    // Why the transfer failed, in words for a log; empty while it has not failed.
    std::string GetFailureReason();
    void UpdateStatus();

    // Read-only views for the owner and tests.
    int GetTransferId() const { return mTransferId; }
    const std::string& GetProtocol() const { return mProtocol; }
    const std::string& GetHost() const { return mHost; }
    int GetPort() const { return mPort; }
    const std::string& GetPath() const { return mPath; }
    const std::string& GetURLText() const { return mURL; }
    int GetContentLength() const { return mContentLength.load(); }
    // The request text still to send (the whole request until a worker sends it).
    std::string GetRequest();

private:
    friend class HTTPTransferReceiver;

    void PrepareTransfer(const std::string& url);
    void StartGet(const std::string& url);
    void StartPost(const std::string& url, const std::string& body);
    void StartThread();
    static int ThreadProc(void* transfer);
    int Run();
    void SetResult(HTTPResult result, const std::string& reason);
    bool WaitForSocket(bool forRead, bool forWrite);
    // Records the time-out that has passed, if any; true then.
    bool CheckTimeouts();
    bool FindHostAddress(uint32_t& address);
    void SendRequest();
    void ReceiveResponse();
    int TakeTransferId();

    int mTransferId = 0;
    Platform::SOCKET mSocket = Platform::INVALID_SOCKET;
    std::string mRequest;
    std::string mBaseURL;
    std::string mRelativeURL;
    std::string mURL;
    std::string mProtocol;
    std::string mHost;
    int mPort = 80;
    std::string mPath;
    std::atomic<int> mContentLength{0};
    std::string mContent;
    std::string mFailureReason;
    std::atomic<bool> mBusy{false};
    std::atomic<bool> mThreadRunning{false};
    std::atomic<bool> mFinished{false};
    std::atomic<bool> mAbort{false};
    std::atomic<HTTPResult> mResult{HTTPResult::NotStarted};
    int mLastDemoResult = int(HTTPResult::NotStarted);
    std::atomic<int> mConnectTimeoutMs{kDefaultConnectTimeoutMs};
    std::atomic<int> mTotalTimeoutMs{kDefaultTotalTimeoutMs};
    // Set by the worker only.
    std::chrono::steady_clock::time_point mStartTime;
    bool mConnected = false;
    // The worker may still append a last piece after an error result; the owner's copy of the
    // body and the request must not meet it half-written.
    std::mutex mDataLock;
};

} // namespace Orvo
