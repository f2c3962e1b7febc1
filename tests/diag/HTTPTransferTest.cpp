// Transfers against a server the test runs itself on 127.0.0.1.
#include "diag/HTTPTransfer.h"

#include "app/Buffer.h"
#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace HTTPTransferTest {

using namespace Orvo;
using OrvoTest::TestServer;

namespace {

// Polls for up to 1000 x 10 ms, about ten seconds, and then returns whatever the last poll gives,
// so a stuck transfer fails the comparison instead of hanging the test. With a demo stream
// installed, each poll can also write or read a demo record.
HTTPResult WaitForResult(HTTPTransfer& t)
{
    for (int i = 0; i < 1000; ++i) {
        HTTPResult r = t.GetResult();
        if (r != HTTPResult::InProgress)
            return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return t.GetResult();
}

// The part of a GET request after the path; it starts with a blank because the tests put "GET "
// and the path directly before it. The comparisons are exact, so the order of the headers counts
// too.
const std::string kGetHeaders = " HTTP/1.0\r\nUser-Agent: Mozilla/4.0 (compatible; lumora)\r\nHost: 127.0.0.1\r\n"
                                "Connection: close\r\n\r\n";

struct ExchangeCase {
    const char* name;
    std::vector<std::string> response;
    // When false the server keeps the connection open, so the transfer has to find the end of the
    // body by itself, from the length or the last chunk.
    bool closeAfter;
    HTTPResult result;
    std::string content;
};

} // namespace

TEST(HTTPTransfer, GetReadsTheResponseBodies)
{
    // In the chunked case 1a is 26 letters and " 3 " is 3 more, with the CR LF between the chunks
    // arriving alone; the text after the last chunk must not reach the content. The two error
    // answers do carry a body, yet the content stays empty.
    const ExchangeCase cases[] = {
        {"by length, connection left open", {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"}, false,
         HTTPResult::Done, "hello"},
        {"chunked, CR LF in a later piece, left open",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\nabcdefghijklmnopqrstuvwxyz", "\r\n",
          " 3 \r\nxyz\r\n0\r\n\r\nafter the last chunk"},
         false, HTTPResult::Done, "abcdefghijklmnopqrstuvwxyzxyz"},
        {"to the close", {"HTTP/1.0 200 OK\r\nServer: t\r\n\r\nbody ", "until close"}, true, HTTPResult::Done,
         "body until close"},
        {"404", {"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone"}, false, HTTPResult::NotFound, ""},
        {"301", {"HTTP/1.0 301 Moved\r\nContent-Length: 4\r\n\r\nmove"}, false, HTTPResult::HTTPError, ""},
    };
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer server({c.response, c.closeAfter, true});
        HTTPTransfer t;
        t.GetURL(server.Url("/files/x.txt?a=1"));
        EXPECT_EQ(WaitForResult(t), c.result);
        EXPECT_EQ(t.GetContent(), c.content);
        // The query belongs to the request line, and the Host header names the host without the
        // server's port.
        EXPECT_EQ(server.Request(), "GET /files/x.txt?a=1" + kGetHeaders);
        // GetRequest returns what is still to be sent, so it is empty once the request has gone
        // out.
        EXPECT_EQ(t.GetRequest(), "") << "the whole request was sent";
    }
}

TEST(HTTPTransfer, ResponsesCutShortOrMalformedFailWithAReason)
{
    // The server closes after each of these answers, and for the unfinished ones that close is
    // what ends the transfer. In the first case "part" is 4 bytes, which gives "4 of the 50".
    const struct {
        const char* name;
        std::vector<std::string> response;
        HTTPResult result;
        const char* reason;
    } cases[] = {
        {"closed before the announced length", {"HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\npart"},
         HTTPResult::SocketError, "after 4 of the 50 bytes"},
        {"negative length", {"HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\nbody"}, HTTPResult::HTTPError,
         "length of \"-1\""},
        {"bad chunk size", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nbody\r\nq\r\n"},
         HTTPResult::HTTPError, "chunk size line"},
        {"chunked body never finished", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nbody\r\n"},
         HTTPResult::SocketError, "last chunk"},
        {"no status line", {"Content-Length: 4\r\n\r\nbody"}, HTTPResult::HTTPError, "no status line"},
        {"closed without a byte", {}, HTTPResult::SocketError, "without answering"},
        {"closed inside the headers", {"HTTP/1.0 200 OK\r\nContent-"}, HTTPResult::SocketError, "headers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer server({c.response, true, true});
        HTTPTransfer t;
        t.GetURL(server.Url("/report"));
        EXPECT_EQ(WaitForResult(t), c.result);
        EXPECT_NE(t.GetFailureReason().find(c.reason), std::string::npos) << t.GetFailureReason();
        // The reason belongs to one exchange, so a reset has to clear it or the next one would
        // seem to have failed already.
        t.Reset();
        EXPECT_EQ(t.GetFailureReason(), "");
    }
}

TEST(HTTPTransfer, PostSendsAFormRequest)
{
    const struct {
        const char* name;
        std::string body;
    } cases[] = {{"with a body", "name=a+b&x=%26"}, {"empty body", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer server({{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}, false, true});
        HTTPTransfer t;
        t.PostURL(server.Url("/submit"), c.body);
        EXPECT_EQ(WaitForResult(t), HTTPResult::Done);
        EXPECT_EQ(t.GetContent(), "ok");
        EXPECT_EQ(t.GetContentLength(), 2);
        // The body goes out exactly as given, with no encoding added: "name=a+b&x=%26" is
        // announced as 14 bytes. An empty body still gets its "Content-Length: 0" line.
        EXPECT_EQ(server.Request(), "POST /submit HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                    "User-Agent: Mozilla/4.0 (compatible; lumora)\r\nHost: 127.0.0.1\r\n"
                                    "Content-Length: " +
                                        std::to_string(c.body.size()) + "\r\nConnection: close\r\n\r\n" + c.body);
    }
}

TEST(HTTPTransfer, SendRequestStringSendsTheTextUnchanged)
{
    // The answer announces no length, so it is the server's close that completes the body.
    TestServer server({{"HTTP/1.1 200 OK\r\n\r\nthanks"}, true, true});
    const std::string request = "POST /report HTTP/1.1\r\nHost: anything\r\nContent-Length: 3\r\n\r\nabc";
    HTTPTransfer t;
    // The URL only says where to connect. Its path must not show up in what the server receives,
    // as the text given is the whole request.
    t.SendRequestString(server.Url("/ignored"), request);
    EXPECT_EQ(WaitForResult(t), HTTPResult::Done);
    EXPECT_EQ(t.GetContent(), "thanks");
    EXPECT_EQ(server.Request(), request);
}

TEST(HTTPTransfer, ConnectionFailures)
{
    // Bound but not listening: connects are refused, and no other test can take the port meanwhile.
    int bound = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing the address leaves port 0, which asks bind to pick a free port; getsockname then
    // tells which one it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(bound, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // Passed in as the room available and set by getsockname to the size used, so it has to be
    // initialised first.
    socklen_t len = sizeof addr;
    ::getsockname(bound, reinterpret_cast<sockaddr*>(&addr), &len);
    const int freePort = ntohs(addr.sin_port);
    // A label over 63 characters is refused by the resolver itself, so this case asks no name
    // server: on a closed network an ordinary unknown name waits out the resolver's time-outs.
    const std::string unresolvable = "http://" + std::string(70, 'a') + ".invalid/x";
    // The broadcast address is well formed, yet it is expected to count as a host that was not
    // found, not as a connection that failed.
    const struct {
        const char* name;
        std::string url;
        HTTPResult result;
    } cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(freePort) + "/", HTTPResult::ConnectFailed},
        {"host not found", unresolvable, HTTPResult::HostNotFound},
        {"broadcast address", "http://255.255.255.255/x", HTTPResult::HostNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPTransfer t;
        t.GetURL(c.url);
        EXPECT_EQ(WaitForResult(t), c.result);
        EXPECT_EQ(t.GetContent(), "");
    }
    ::close(bound);
}

TEST(HTTPTransfer, AbortEndsAWaitingWorker)
{
    // This server takes the request but neither answers nor closes, so the worker can only end
    // through the abort.
    TestServer server({{}, false, false});
    {
        HTTPTransfer t;
        t.GetURL(server.Url("/slow"));
        // Waits up to five seconds for the request to arrive. By then the worker is past
        // connecting and sending, so the abort below meets it while it waits for an answer.
        for (int i = 0; i < 500 && server.Request().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(t.GetResult(), HTTPResult::InProgress);
        EXPECT_TRUE(t.Abort());
        // Abort returning true does not mean that the worker has stopped, so the result is polled
        // for rather than read once.
        EXPECT_EQ(WaitForResult(t), HTTPResult::Aborted);

        // Reset after the worker ended; a new start clears the abort.
        int before = t.GetTransferId();
        t.Reset();
        EXPECT_EQ(t.GetResult(), HTTPResult::NotStarted);
        // A reset takes a new id. Demo records are matched to transfers by id, so a record of the
        // aborted exchange cannot be taken for one of the next.
        EXPECT_GT(t.GetTransferId(), before);
    }
    // The server notices the close on its own time, so this is polled too. The transfer has been
    // destroyed by now, which must have closed its socket.
    for (int i = 0; i < 500 && !server.SawClientClose(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(server.SawClientClose());
}

TEST(HTTPTransfer, TimeOutsEndASilentServerOrAConnectThatNeverCompletes)
{
    // A listener whose queue is full and that never accepts: further connects get no answer.
    int full = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(full, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(full, 0);
    socklen_t len = sizeof addr;
    ::getsockname(full, reinterpret_cast<sockaddr*>(&addr), &len);
    // Held open until both cases are done. Together they exceed the queue of the listener above,
    // whose backlog is 0, so that later connects get no answer.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise hold up the
        // test itself.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
    }
    // The connects above return before they complete; this gives the kernel time to put them in
    // the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string unanswered = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

    TestServer silent({{}, false, false});
    const struct {
        const char* name;
        std::string url;
        HTTPResult result;
        const char* reason;
    } cases[] = {
        {"server accepts and never answers", silent.Url("/report"), HTTPResult::SocketError, "within 400 ms"},
        {"connect never completes", unanswered, HTTPResult::ConnectFailed, "no connection to 127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPTransfer t;
        // Must come before GetURL, which starts the worker. The second value is the wait for an
        // answer, as the "within 400 ms" of the first case shows.
        t.SetTimeouts(300, 400);
        t.GetURL(c.url);
        EXPECT_EQ(WaitForResult(t), c.result);
        // The receive the time-out ended must not put its own reason over the time-out's.
        t.WaitFor();
        // Read again after WaitFor, when the worker has ended and nothing can change the result
        // any more.
        EXPECT_EQ(t.GetResult(), c.result);
        EXPECT_NE(t.GetFailureReason().find(c.reason), std::string::npos) << t.GetFailureReason();
    }
    for (int fd : fillers)
        ::close(fd);
    ::close(full);
}

TEST(HTTPTransfer, DestroyingARunningTransferWaitsForItsWorker)
{
    TestServer server({{}, false, false});
    // On the heap, so that the test chooses the moment of destruction while the worker is still
    // running.
    auto* t = new HTTPTransfer;
    t->GetURL(server.Url("/slow"));
    // Without this wait the delete could come before the worker has sent anything, and the test
    // would not cover a worker that waits in a receive.
    for (int i = 0; i < 500 && server.Request().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    delete t; // aborts and waits; the sanitizers catch a worker left touching it
    for (int i = 0; i < 500 && !server.SawClientClose(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(server.SawClientClose());
}

TEST(HTTPTransfer, ResolveURL)
{
    const struct {
        const char* base;
        const char* rel;
        const char* expected;
    } cases[] = {
        {"http://a.com/dir/page.html", "http://b.com/x", "http://b.com/x"},
        {"http://a.com/dir/page.html", "HTTP://b.com/x", "http://a.com/dir/HTTP://b.com/x"},
        {"http://a.com/dir/page.html", "/x", "http://a.com/x"},
        {"http://a.com", "/x", "http://a.com/x"},
        {"http://a.com/dir/page.html", "x", "http://a.com/dir/x"},
        {"http://a.com", "x", "http://a.com/x"},
        {"", "x", "/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.rel);
        EXPECT_EQ(ResolveURL(c.base, c.rel), c.expected);
    }
}

namespace {

// A demo stream over a real buffer: records carry a 4-bit delta of 0; playback takes every record
// as due at once.
class FakeDemo : public HTTPDemoStream {
public:
    bool IsRecordingDemo() override { return mRecording; }
    bool IsPlayingDemo() override { return mPlaying; }
    Buffer& GetDemoBuffer() override { return mBuffer; }
    // Writes the delta only. The input flag, the command and the payload that follow come from the
    // transfer.
    void WriteDemoRecordPrefix() override
    {
        mBuffer.WriteNumBits(0, 4);
        ++mPrefixes;
    }
    // Reads a header once and then keeps answering true for it until the record is consumed, so
    // several transfers can look at the same record in turn. The payload stays unread in the
    // buffer for the one it belongs to.
    bool ReadDemoRecordHeader() override
    {
        if (mConsumed) {
            // An empty buffer means that no record is due, not that something failed.
            if (mBuffer.AtEnd())
                return false;
            mBuffer.ReadNumBits(4, false);
            mInput = mBuffer.ReadNumBits(1, false) != 0;
            // Input records carry no command, so reading 5 bits for them would eat into their
            // payload.
            mCommand = mInput ? 0 : mBuffer.ReadNumBits(5, false);
            mConsumed = false;
        }
        return true;
    }
    bool IsDemoRecordInput() override { return mInput; }
    int GetDemoRecordCommand() override { return mCommand; }
    // The caller must have read the whole payload first, as the next header is read from wherever
    // the buffer then stands.
    void SetDemoRecordConsumed() override { mConsumed = true; }

    bool mRecording = false;
    bool mPlaying = false;
    Buffer mBuffer;
    int mPrefixes = 0;
    // Starts as true so that the first call reads a header instead of reporting a record that does
    // not exist.
    bool mConsumed = true;
    bool mInput = false;
    int mCommand = 0;
};

// The installed stream is shared by all transfers, so it is taken out again even when an ASSERT
// leaves the test early. Declare it after the stream and before the transfer: destruction runs
// backwards, so the transfer goes first and the stream outlives its installation.
struct DemoInstall {
    explicit DemoInstall(HTTPDemoStream* s) { SetHTTPDemoStream(s); }
    ~DemoInstall() { SetHTTPDemoStream(nullptr); }
};

struct Record {
    int id;
    // An int for easy comparison, but it is stored as one byte.
    int result;
    std::string content;
};

// Writes a record the way a recording transfer does: 4 bits of delta, a 0 bit for "not input",
// command 17 in 5 bits, then id, result and content. The order and widths must stay equal to the
// reads in the recording test and in FakeDemo, or each later field is misread.
void WriteRecord(Buffer& b, const Record& r)
{
    b.WriteNumBits(0, 4);
    b.WriteNumBits(0, 1);
    b.WriteNumBits(17, 5);
    b.WriteLong(r.id);
    b.WriteByte(uint8_t(r.result));
    b.WriteString(r.content);
}

} // namespace

TEST(HTTPTransfer, RecordingWritesOneRecordPerChangeOfResult)
{
    FakeDemo demo;
    demo.mRecording = true;
    DemoInstall install(&demo);
    // The answer waits for the test, so the first polls surely see the transfer in progress.
    TestServer::Script script{{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nbody"}, false, true};
    // Must be set before the server is built from the script; Release below then lets the answer
    // go.
    script.holdAnswer = true;
    TestServer server(script);

    HTTPTransfer t;
    t.Reset();
    EXPECT_EQ(demo.mPrefixes, 0) << "a reset records nothing";
    t.GetURL(server.Url("/"));
    // Read after GetURL, because a start changes the id and the records carry the new one.
    int id = t.GetTransferId();
    // The first poll writes the InProgress record, the second finds the same result and writes
    // nothing.
    t.GetResult();
    t.GetResult();
    EXPECT_EQ(demo.mPrefixes, 1) << "two polls without a change write one record";
    server.Release();
    ASSERT_EQ(WaitForResult(t), HTTPResult::Done);
    // Another poll after Done must not add a third record, so the count stays at 2: one for
    // InProgress, one for Done.
    t.GetResult();
    EXPECT_EQ(demo.mPrefixes, 2);

    Buffer& b = demo.mBuffer;
    // The content goes with each record and is still empty while the transfer is in progress.
    const Record expected[] = {{id, int(HTTPResult::InProgress), ""}, {id, int(HTTPResult::Done), "body"}};
    for (const Record& r : expected) {
        EXPECT_EQ(b.ReadNumBits(4, false), 0);
        EXPECT_EQ(b.ReadNumBits(1, false), 0);
        EXPECT_EQ(b.ReadNumBits(5, false), 17);
        EXPECT_EQ(b.ReadLong(), r.id);
        EXPECT_EQ(b.ReadByte(), r.result);
        EXPECT_EQ(b.ReadString(), r.content);
    }
    // Nothing may follow the two records, which also catches a field written in excess.
    EXPECT_TRUE(b.AtEnd());
}

TEST(HTTPTransfer, PlaybackTakesResultsFromTheDemoStream)
{
    FakeDemo demo;
    demo.mPlaying = true;
    DemoInstall install(&demo);

    HTTPTransfer t;
    // Playback runs no worker, so the URL needs no server.
    t.GetURL("http://127.0.0.1:1/a");
    int id = t.GetTransferId();
    // An id this transfer does not have, so it must leave the record to its owner.
    WriteRecord(demo.mBuffer, {id + 100, int(HTTPResult::Done), "not mine"});
    EXPECT_EQ(t.GetResult(), HTTPResult::InProgress) << "another transfer's record stays pending";
    EXPECT_EQ(t.GetResult(), HTTPResult::InProgress);
    // The header has been read, but the transfer has put back what it looked at of the payload,
    // which is why the id can be read from the buffer again below.
    EXPECT_FALSE(demo.mConsumed);

    // The other transfer consumes its record; then this one's comes due.
    demo.mBuffer.ReadLong();
    // The fields are read in the order WriteRecord wrote them, which leaves the buffer at its end,
    // where the next record begins.
    demo.mBuffer.ReadByte();
    demo.mBuffer.ReadString();
    demo.mConsumed = true;
    WriteRecord(demo.mBuffer, {id, int(HTTPResult::NotFound), "recorded body"});
    // One poll is enough here: it reads the new header, finds its own id, and takes over both
    // result and content.
    EXPECT_EQ(t.GetResult(), HTTPResult::NotFound);
    EXPECT_EQ(t.GetContent(), "recorded body");
    EXPECT_TRUE(demo.mConsumed);
    t.WaitFor(); // no worker: returns at once
}

TEST(HTTPTransfer, SplitsURLsAndBuildsRequestsWithoutTheNetworkDuringPlayback)
{
    FakeDemo demo;
    demo.mPlaying = true;
    DemoInstall install(&demo);

    // The order of the rows matters, as one transfer runs them all: the third URL has no protocol
    // and keeps the "https" of the second. A URL without a port gets 80 and one without a path
    // gets "/". An empty port reads as 0, and "12ab" reads as 12.
    const struct {
        const char* url;
        const char* protocol;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"http://example.org/a/b?c", "http", "example.org", 80, "/a/b?c"},
        {"https://example.org:8080", "https", "example.org", 8080, "/"},
        {"example.org:81/x", "https", "example.org", 81, "/x"}, // no "//": the protocol stays
        {"http://example.org:/x", "http", "example.org", 0, "/x"},
        {"http://h:12ab/x", "http", "h", 12, "/x"},
    };
    HTTPTransfer t;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        t.GetURL(c.url);
        EXPECT_EQ(t.GetProtocol(), c.protocol);
        EXPECT_EQ(t.GetHost(), c.host);
        EXPECT_EQ(t.GetPort(), c.port);
        EXPECT_EQ(t.GetPath(), c.path);
        // With no worker to send it, the request stays complete in GetRequest and can be compared.
        // The Host header leaves the port out even where the URL names one.
        EXPECT_EQ(t.GetRequest(), std::string("GET ") + c.path +
                                      " HTTP/1.0\r\nUser-Agent: Mozilla/4.0 (compatible; lumora)\r\nHost: " + c.host +
                                      "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(t.GetResult(), HTTPResult::InProgress);
        EXPECT_EQ(t.GetContent(), "");
    }

    // A start takes two ids: one for its reset and one of its own.
    int before = t.GetTransferId();
    t.GetRelative("http://example.org/dir/page", "other");
    EXPECT_EQ(t.GetTransferId(), before + 2);
    // The relative name went through the same rules as ResolveURL: "page" is replaced and "/dir/"
    // stays.
    EXPECT_EQ(t.GetURLText(), "http://example.org/dir/other");
}

}  // namespace HTTPTransferTest
