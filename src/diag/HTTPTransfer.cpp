/*
 * Runs an HTTP request on a detached worker thread while the owner polls for the outcome. The
 * start calls go through PrepareTransfer, which resets the object and splits the URL, then store
 * the request and start the worker; Run looks up the host, connects, sends and receives. mFinished
 * tells the worker to stop, mThreadRunning tells the owner that the worker still uses the object,
 * and mDataLock guards content, request and failure reason. With a demo stream set, polling also
 * records results or, in playback, takes them from the stream instead of a worker.
 */
#include "diag/HTTPTransfer.h"

#include "app/Buffer.h"
#include "app/Strings.h"
#include "diag/HTTPResponseReader.h"
#include "platform/Threads.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>

namespace Orvo {

namespace {

// Demo records name a transfer by its id, so playback has to draw ids in the same order as the
// recording did. The constructor takes one and a start takes two, in Reset and in PrepareTransfer:
// a lone first transfer is made with id 1 and runs its first request as 3.
std::atomic<int> gTransferIdCounter{1};
std::atomic<HTTPDemoStream*> gDemoStream{nullptr};

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; lumora)";
// The most a demo record's signed 16-bit length can carry.
constexpr size_t kMaxDemoContent = 32767;
// A tenth of a second per wait, which bounds how long WaitForSocket can overlook an abort or a
// time-out.
constexpr int kSocketWaitMicroseconds = 100000;

// Waits for the worker are real time: the worker is a real thread doing real network work, so
// the game's clock (virtual in tests) must not be advanced by them.
void SleepRealMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

void SetHTTPDemoStream(HTTPDemoStream* stream) { gDemoStream.store(stream); }

HTTPDemoStream* GetHTTPDemoStream() { return gDemoStream.load(); }

std::string ResolveURL(const std::string& baseUrl, const std::string& relUrl)
{
    if (relUrl.compare(0, 7, "http://") == 0)
        return relUrl;
    if (!relUrl.empty() && relUrl[0] == '/') {
        size_t q = baseUrl.find('/', 7);
        if (q != std::string::npos)
            return baseUrl.substr(0, q) + relUrl;
        return baseUrl + relUrl;
    }
    size_t last = baseUrl.rfind('/');
    if (last != std::string::npos && last >= 7)
        return baseUrl.substr(0, last + 1) + relUrl;
    return baseUrl + "/" + relUrl;
}

// Hands the worker's socket to the response reader and its findings back to the transfer.
class HTTPTransferReceiver : public HTTPResponseReader::Source {
public:
    explicit HTTPTransferReceiver(HTTPTransfer& transfer) : mTransfer(transfer) {}

    int Receive(char* into, int capacity) override
    {
        // The answer is not needed: the socket is non-blocking, so if the wait ended without data
        // the receive fails at once and ends the response.
        mTransfer.WaitForSocket(true, false);
        // The error of a failed receive is fetched and dropped: either way the response ends.
        int n = Platform::RecvSocket(mTransfer.mSocket, into, capacity);
        if (n <= 0)
            Platform::WSAGetLastError();
        return n;
    }
    bool IsFinished() override { return mTransfer.mFinished.load(); }
    void OnFailure(HTTPResult result, const std::string& reason) override
    {
        // An abort or a time-out ends the receive too: what stopped it is the result.
        if (!mTransfer.mFinished.load())
            mTransfer.SetResult(result, reason);
    }
    void OnContentLength(int length) override { mTransfer.mContentLength.store(length); }
    void OnBody(const char* data, size_t length) override
    {
        std::lock_guard<std::mutex> lock(mTransfer.mDataLock);
        mTransfer.mContent.append(data, length);
    }

private:
    HTTPTransfer& mTransfer;
};

HTTPTransfer::HTTPTransfer() : mTransferId(TakeTransferId()) {}

// The worker holds a bare pointer to this object, so destruction waits for it. The loop polls
// mThreadRunning rather than mBusy, because the worker clears mBusy first and touches the object
// once more afterwards.
HTTPTransfer::~HTTPTransfer()
{
    Abort();
    while (mThreadRunning.load())
        SleepRealMs(20);
}

int HTTPTransfer::TakeTransferId() { return gTransferIdCounter.fetch_add(1); }

void HTTPTransfer::GetURL(const std::string& url)
{
    mBaseURL.clear();
    mRelativeURL = url;
    StartGet(url);
}

void HTTPTransfer::PostURL(const std::string& url, const std::string& body)
{
    mBaseURL.clear();
    mRelativeURL = url;
    StartPost(url, body);
}

void HTTPTransfer::GetRelative(const std::string& baseUrl, const std::string& relUrl)
{
    mBaseURL = baseUrl;
    mRelativeURL = relUrl;
    StartGet(ResolveURL(baseUrl, relUrl));
}

void HTTPTransfer::PostRelative(const std::string& baseUrl, const std::string& relUrl, const std::string& body)
{
    mBaseURL = baseUrl;
    mRelativeURL = relUrl;
    StartPost(ResolveURL(baseUrl, relUrl), body);
}

void HTTPTransfer::SendRequestString(const std::string& url, const std::string& request)
{
    mBaseURL.clear();
    mRelativeURL.clear();
    PrepareTransfer(url);
    {
        std::lock_guard<std::mutex> lock(mDataLock);
        mRequest = request;
    }
    StartThread();
}

// Both limits count from the start of Run, name look-up included. They are read afresh at each
// check, so a change also reaches a transfer under way.
void HTTPTransfer::SetTimeouts(int connectMs, int totalMs)
{
    mConnectTimeoutMs.store(connectMs);
    mTotalTimeoutMs.store(totalMs);
}

// Only raises flags and returns at once; the worker stops at its next check. mAbort is set first
// so that a worker stopped by mFinished finds it and reports Aborted.
bool HTTPTransfer::Abort()
{
    mAbort.store(true);
    mFinished.store(true);
    return true;
}

// A running worker is stopped first because it reads mHost, mPort and the request without the
// lock. The two flags are lowered only after that wait; lowering them earlier would take back the
// abort.
void HTTPTransfer::Reset()
{
    if (mThreadRunning.load()) {
        Abort();
        WaitFor();
    }
    mTransferId = TakeTransferId();
    mResult.store(HTTPResult::NotStarted);
    mLastDemoResult = int(HTTPResult::NotStarted);
    {
        std::lock_guard<std::mutex> lock(mDataLock);
        mContent.clear();
        mRequest.clear();
        mFailureReason.clear();
    }
    mURL.clear();
    mPath.clear();
    mFinished.store(false);
    mAbort.store(false);
}

void HTTPTransfer::WaitFor()
{
    // During playback no worker runs and the busy flag stays up; only a running worker is
    // waited for, so this cannot hang.
    while (mBusy.load() && mThreadRunning.load()) {
        UpdateStatus();
        SleepRealMs(20);
    }
}

HTTPResult HTTPTransfer::GetResult()
{
    UpdateStatus();
    return mResult.load();
}

// Partial content is withheld while the transfer runs, but after a failure whatever had arrived is
// returned. In playback GetResult has to fetch the record first, since InProgress returns before
// UpdateStatus.
std::string HTTPTransfer::GetContent()
{
    if (mResult.load() == HTTPResult::InProgress)
        return std::string();
    UpdateStatus();
    std::lock_guard<std::mutex> lock(mDataLock);
    return mContent;
}

std::string HTTPTransfer::GetFailureReason()
{
    std::lock_guard<std::mutex> lock(mDataLock);
    return mFailureReason;
}

std::string HTTPTransfer::GetRequest()
{
    std::lock_guard<std::mutex> lock(mDataLock);
    return mRequest;
}

// Does the demo work for the methods that poll. Playback takes the pending record if it carries
// this transfer's id; recording writes one when the result differs from the last one noted, so
// repeated polls with the same result add nothing.
void HTTPTransfer::UpdateStatus()
{
    HTTPDemoStream* demo = gDemoStream.load();
    if (!demo)
        return;

    if (demo->IsPlayingDemo()) {
        if (demo->ReadDemoRecordHeader() && !demo->IsDemoRecordInput() &&
            demo->GetDemoRecordCommand() == kDemoCommandHTTPResult) {
            Buffer& buffer = demo->GetDemoBuffer();
            int32_t readPos = buffer.mReadBitPos;
            int id = buffer.ReadLong();
            if (id == mTransferId) {
                int result = buffer.ReadByte();
                std::string content = buffer.ReadString();
                mResult.store(static_cast<HTTPResult>(result));
                {
                    std::lock_guard<std::mutex> lock(mDataLock);
                    mContent = std::move(content);
                }
                mLastDemoResult = result;
                demo->SetDemoRecordConsumed();
            } else {
                // Another transfer's record: it stays pending for its owner.
                buffer.mReadBitPos = readPos;
            }
        }
    }

    HTTPResult result = mResult.load();
    if (demo->IsRecordingDemo() && int(result) != mLastDemoResult) {
        std::string content;
        if (result != HTTPResult::InProgress) {
            std::lock_guard<std::mutex> lock(mDataLock);
            // A longer body would not survive the record's signed 16-bit length; the record
            // keeps its first 32767 bytes so the stream stays readable.
            content = mContent.substr(0, kMaxDemoContent);
        }
        demo->WriteDemoRecordPrefix();
        Buffer& buffer = demo->GetDemoBuffer();
        // The order from the id onwards must match the playback branch above: id, result byte,
        // content.
        buffer.WriteNumBits(0, 1);
        buffer.WriteNumBits(kDemoCommandHTTPResult, 5);
        buffer.WriteLong(mTransferId);
        buffer.WriteByte(static_cast<uint8_t>(int(result) & 0xFF));
        buffer.WriteString(content);
        mLastDemoResult = int(result);
    }
}

// Leaves the object marked InProgress with a fresh id and the URL split up: "host:8080/a" gives
// the host, port 8080 and path "/a". Without a port it is 80, without a path "/".
void HTTPTransfer::PrepareTransfer(const std::string& url)
{
    Reset();
    mTransferId = TakeTransferId();
    mURL = url;
    mFinished.store(false);
    mAbort.store(false);
    mResult.store(HTTPResult::InProgress);
    {
        std::lock_guard<std::mutex> lock(mDataLock);
        mContent.clear();
        mFailureReason.clear();
    }
    mContentLength.store(0);
    mPort = 80;

    size_t hostStart = 0;
    size_t slashes = url.find("//");
    if (slashes != std::string::npos) {
        mProtocol = slashes > 0 ? url.substr(0, slashes - 1) : std::string();
        hostStart = slashes + 2;
    }
    size_t pathStart = url.find('/', hostStart);
    if (pathStart != std::string::npos) {
        mHost = url.substr(hostStart, pathStart - hostStart);
        mPath = url.substr(pathStart);
    } else {
        mHost = hostStart <= url.size() ? url.substr(hostStart) : std::string();
        mPath = "/";
    }
    size_t colon = mHost.find(':');
    if (colon != std::string::npos) {
        mPort = HTTPResponseReader::ParseDecimal(mHost.substr(colon + 1));
        mHost.erase(colon);
    }
}

void HTTPTransfer::StartGet(const std::string& url)
{
    PrepareTransfer(url);
    // Connection: close asks the server to close after its answer, which is how the reader learns
    // the end of a body sent without a length. The empty line ends the headers.
    std::string request = "GET " + mPath + " HTTP/1.0\r\nUser-Agent: " + kUserAgent + "\r\nHost: " + mHost +
                          "\r\nConnection: close\r\n" + "\r\n";
    {
        std::lock_guard<std::mutex> lock(mDataLock);
        mRequest = request;
    }
    StartThread();
}

void HTTPTransfer::StartPost(const std::string& url, const std::string& body)
{
    PrepareTransfer(url);
    // The body is sent as given, so the caller has to form-encode it. Content-Length is its byte
    // count: 7 for "a=1&b=2".
    std::string request = "POST " + mPath + " HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
                          "User-Agent: " + kUserAgent + "\r\nHost: " + mHost + "\r\nContent-Length: " +
                          FormatString("%d", int(body.size())) + "\r\n" + "Connection: close\r\n" + "\r\n" + body;
    {
        std::lock_guard<std::mutex> lock(mDataLock);
        mRequest = request;
    }
    StartThread();
}

void HTTPTransfer::StartThread()
{
    mBusy.store(true);
    HTTPDemoStream* demo = gDemoStream.load();
    if (demo && demo->IsPlayingDemo())
        return;
    // Raised before the thread exists: set afterwards, it could overwrite the worker's own
    // clearing and leave the destructor waiting forever.
    mThreadRunning.store(true);
    try {
        Platform::StartThread(&HTTPTransfer::ThreadProc, this).detach();
    } catch (const std::system_error&) {
        // No worker: the transfer must not look as if one were running, or waits never end.
        SetResult(HTTPResult::SocketError, "no thread could be started for the transfer");
        mBusy.store(false);
        mThreadRunning.store(false);
    }
}

int HTTPTransfer::ThreadProc(void* transfer) { return static_cast<HTTPTransfer*>(transfer)->Run(); }

// The reason is stored before the result, so whoever sees the new result finds its reason. A later
// call replaces an earlier one; Run relies on this for failed connections and aborts.
void HTTPTransfer::SetResult(HTTPResult result, const std::string& reason)
{
    {
        std::lock_guard<std::mutex> lock(mDataLock);
        mFailureReason = reason;
    }
    mResult.store(result);
    mFinished.store(true);
}

// The connect limit applies until mConnected is set, the total limit throughout. On true the
// failure has already been recorded.
bool HTTPTransfer::CheckTimeouts()
{
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - mStartTime).count();
    if (!mConnected && elapsed >= mConnectTimeoutMs.load()) {
        SetResult(HTTPResult::ConnectFailed, FormatString("no connection to %s within %d ms", mHost.c_str(),
                                                          mConnectTimeoutMs.load()));
        return true;
    }
    if (elapsed >= mTotalTimeoutMs.load()) {
        SetResult(HTTPResult::SocketError,
                  FormatString("the server did not complete its answer within %d ms", mTotalTimeoutMs.load()));
        return true;
    }
    return false;
}

// A dotted address is taken directly, anything else is looked up. False can also mean an abort or
// a time-out, so Run tests mFinished before it reports the host as not found.
bool HTTPTransfer::FindHostAddress(uint32_t& address)
{
    address = Platform::ParseDottedAddress(mHost);
    if (address != Platform::kAddressNone)
        return true;
    // Name look-up blocks for as long as the resolver likes; it runs on a helper of its own so
    // that an abort or the connect time-out ends the transfer at once. The helper keeps its
    // state alive after the transfer has gone.
    struct Lookup {
        std::string host;
        uint32_t address = Platform::kAddressNone;
        bool found = false;
        std::atomic<bool> done{false};
    };
    auto lookup = std::make_shared<Lookup>();
    lookup->host = mHost;
    try {
        Platform::StartThread([lookup] {
            lookup->found = Platform::LookupHostAddress(lookup->host, &lookup->address);
            // Set last, because the waiting thread reads address and found as soon as it sees
            // done.
            lookup->done.store(true);
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    while (!lookup->done.load()) {
        if (mFinished.load() || CheckTimeouts())
            return false;
        SleepRealMs(10);
    }
    address = lookup->address;
    return lookup->found;
}

// False means a failure that has already been recorded. True means the socket is ready or
// mFinished was raised, so true alone does not prove readiness.
bool HTTPTransfer::WaitForSocket(bool forRead, bool forWrite)
{
    while (!mFinished.load()) {
        if (CheckTimeouts())
            return false;
        bool readable = forRead;
        bool writable = forWrite;
        bool exception = true;
        int rc = Platform::SelectSocket(mSocket, &readable, &writable, &exception, kSocketWaitMicroseconds);
        if (rc == Platform::SOCKET_ERROR || exception) {
            SetResult(HTTPResult::SocketError, mConnected ? "the connection failed" : "the connection was refused");
            return false;
        }
        if (readable || writable)
            return true;
    }
    return true;
}

int HTTPTransfer::Run()
{
    mStartTime = std::chrono::steady_clock::now();
    mConnected = false;
    Platform::WSAStartup(0x0101);
    mSocket = Platform::OpenTcpSocket();
    if (mSocket == Platform::INVALID_SOCKET) {
        SetResult(HTTPResult::SocketError, "no socket could be made");
    } else {
        Platform::SetSocketNonBlocking(mSocket, true);
        if (!mFinished.load()) {
            uint32_t address = Platform::kAddressNone;
            const bool found = FindHostAddress(address);
            if (mFinished.load()) {
                // Aborted or timed out while looking the host up.
            } else if (!found || address == Platform::kAddressNone) {
                SetResult(HTTPResult::HostNotFound, "the host \"" + mHost + "\" was not found");
            } else {
                const std::string refused = FormatString("no connection to %s port %d", mHost.c_str(), mPort);
                if (Platform::ConnectSocket(mSocket, address, static_cast<uint16_t>(mPort)) == Platform::SOCKET_ERROR) {
                    // WSAEWOULDBLOCK is the normal answer of a non-blocking connect still under
                    // way; the socket turning writable shows that it completed. After another
                    // error SetResult has raised mFinished, so the wait below returns at once.
                    if (Platform::WSAGetLastError() != Platform::WSAEWOULDBLOCK)
                        SetResult(HTTPResult::ConnectFailed, refused);
                    // Replaces the failure the wait recorded, so a connection that timed out or
                    // was refused is reported as ConnectFailed.
                    if (!WaitForSocket(false, true))
                        SetResult(HTTPResult::ConnectFailed, refused);
                }
                mConnected = true;
                SendRequest();
                if (!mFinished.load())
                    ReceiveResponse();
            }
        }
        Platform::closesocket(mSocket);
        mSocket = Platform::INVALID_SOCKET;
    }
    Platform::WSACleanup();

    // An abort outranks whatever was recorded before. A result still InProgress means that nothing
    // failed, so it becomes Done.
    if (mAbort.load())
        SetResult(HTTPResult::Aborted, "the transfer was aborted");
    else if (mResult.load() == HTTPResult::InProgress)
        mResult.store(HTTPResult::Done);
    mBusy.store(false);
    // Last touch of the object: the owner may delete it as soon as this flag drops.
    mThreadRunning.store(false);
    return 0;
}

void HTTPTransfer::SendRequest()
{
    // Only this thread changes the request while the worker runs, so it reads it unlocked and
    // locks only to shorten it.
    while (!mRequest.empty() && !mFinished.load()) {
        WaitForSocket(false, true);
        int length = mRequest.size() > size_t(INT32_MAX) ? INT32_MAX : int(mRequest.size());
        // A send may take only part of the data: of 300 bytes with 120 sent, 180 remain for the
        // next round. mRequest therefore empties as it goes out.
        int sent = Platform::SendSocket(mSocket, mRequest.data(), length);
        if (sent <= 0) {
            SetResult(HTTPResult::SendFailed, "the request could not be sent");
            continue;
        }
        std::lock_guard<std::mutex> lock(mDataLock);
        mRequest.erase(0, size_t(sent));
    }
}

// The reader keeps the state of one response, so each call makes a new one. A whole response
// records no result, leaving InProgress for Run to turn into Done.
void HTTPTransfer::ReceiveResponse()
{
    HTTPTransferReceiver receiver(*this);
    HTTPResponseReader reader;
    reader.Read(receiver);
}

} // namespace Orvo
