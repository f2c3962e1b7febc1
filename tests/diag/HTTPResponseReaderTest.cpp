/*
 * Drives the response reader with scripted bytes instead of a socket. Read pulls pieces through
 * Receive, then hands the source the announced length, the body bytes and, if something is wrong,
 * one failure with its reason. The source answers a failure by reporting itself finished, as a
 * transfer would. The tests compare what the source collected, and they vary where the pieces are
 * split, because the reader must join lines and chunks across receives. The last test calls the
 * two number parsers directly.
 */
#include "diag/HTTPResponseReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace HTTPResponseReaderTest {

using namespace Orvo;

namespace {

// Hands out scripted pieces the way recv would, and finishes on an error status the way the
// transfer does.
class ScriptedSource : public HTTPResponseReader::Source {
public:
    explicit ScriptedSource(std::vector<std::string> pieces) : mPieces(std::move(pieces)) {}

    // Gives bytes from one piece per call and never joins two, so the piece borders in a test are
    // the borders the reader sees. A piece larger than the capacity is spread over several calls.
    // An empty piece would return 0, which the reader takes for a close.
    int Receive(char* into, int capacity) override
    {
        // Counted before the check for the end, so the call that reports the close is included.
        ++mReceives;
        // As with recv, 0 means that the other side has closed the connection.
        if (mNext >= mPieces.size())
            return 0;
        const std::string& piece = mPieces[mNext];
        int n = int(std::min<size_t>(piece.size() - mOffset, size_t(capacity)));
        piece.copy(into, size_t(n), mOffset);
        mOffset += size_t(n);
        if (mOffset == piece.size()) {
            ++mNext;
            mOffset = 0;
        }
        return n;
    }
    bool IsFinished() override { return mFinished; }
    // Keeps the last value told. A 0 can mean a length of 0 or that no length was told.
    void OnContentLength(int length) override { mContentLength = length; }
    void OnBody(const char* data, size_t length) override { mBody.append(data, length); }
    void OnFailure(HTTPResult result, const std::string& reason) override
    {
        // Results are collected rather than overwritten, so a failure reported twice shows up as a
        // second element.
        mStatus.push_back(result);
        mReasons.push_back(reason);
        // From here IsFinished returns true, which tells the reader that the exchange is over.
        mFinished = true;
    }

    std::vector<std::string> mPieces;
    size_t mNext = 0;
    size_t mOffset = 0;
    int mReceives = 0;
    bool mFinished = false;
    std::vector<HTTPResult> mStatus;
    std::vector<std::string> mReasons;
    int mContentLength = 0;
    std::string mBody;

    // Asks for exactly one failure as well as for the text in its reason.
    bool Failed(const char* reasonPart) const
    {
        return mReasons.size() == 1 && mReasons[0].find(reasonPart) != std::string::npos;
    }

    // A piece taken only in part counts as not sent, because mNext moves on when the last byte of
    // a piece is handed out.
    bool AllSent() const { return mNext >= mPieces.size(); }
};

struct ReadCase {
    const char* name;
    std::vector<std::string> pieces;
    std::string body;
    // Empty for a response that is whole: the source hears of failures only, not of success.
    std::vector<HTTPResult> status;
    int contentLength;
    // A part of the failure's reason; empty for a response that is whole.
    std::string reason;
};

} // namespace

TEST(HTTPResponseReader, ReadsBodiesByLengthChunksAndClose)
{
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    // SocketError stands for a connection that closed too early, HTTPError for an answer that
    // arrived but is malformed or carries an error status. A 404 has a result of its own.
    const HTTPResult cut = HTTPResult::SocketError;
    const HTTPResult bad = HTTPResult::HTTPError;
    // In the bare LF case everything up to "x" is one status line, as only CR LF ends a line; its
    // Content-Length is never seen and "yz" is read to the close. In the split size line "1" and
    // "0" join to hex 10, so 16 bytes follow. The 404's length of 3 is never told to the source,
    // hence 0. Bytes that came before a failure are still delivered, so "ab" stays in the body
    // when a later chunk is bad.
    const ReadCase cases[] = {
        {"by length, rest not read", {ok + "Content-Length: 5\r\n\r\nhelloEXTRA"}, "hello", {}, 5, ""},
        {"by length across pieces", {ok + "Content-Length: 10\r\n\r\n01234", "56", "789"}, "0123456789", {}, 10, ""},
        {"the last Content-Length counts", {ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabcdef"}, "abc", {}, 3, ""},
        {"length 0 reads to the close", {ok + "Content-Length: 0\r\n\r\nall", " of it"}, "all of it", {}, 0, ""},
        {"no length reads to the close", {ok + "\r\nfirst ", "second"}, "first second", {}, 0, ""},
        {"chunk sizes in either case and with blanks",
         {chunked + "1A\r\nabcdefghijklmnopqrstuvwxyz\r\n 1a \r\nABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"
                    "3\r\n123\r\n0\r\n\r\nnot read"},
         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ123",
         {}, 0, ""},
        {"a chunk extension is passed over", {chunked + "2\r\nab\r\n3;name=v\r\nxyz\r\n0\r\n\r\n"}, "abxyz", {}, 0, ""},
        {"chunk CR LF in later pieces", {chunked + "3\r\nabc", "\r", "\n4\r\ndefg\r\n0\r\n\r\n"}, "abcdefg", {}, 0, ""},
        {"chunk size line split across pieces", {chunked + "1", "0\r\n0123456789ABCDEF\r\n0\r\n"},
         "0123456789ABCDEF",
         {}, 0, ""},
        {"any coding but identity is chunked", {ok + "Transfer-Encoding: gzip\r\n\r\n2\r\nzz\r\n0\r\n"}, "zz", {}, 0, ""},
        {"identity is not chunked", {ok + "Transfer-Encoding: identity\r\n\r\n2\r\nzz"}, "2\r\nzz", {}, 0, ""},
        {"lower-case header name is not recognised", {ok + "transfer-encoding: chunked\r\n\r\n2\r\nzz"}, "2\r\nzz", {}, 0, ""},
        {"leading zeros are fine", {chunked + "0000000000002\r\nab\r\n0\r\n"}, "ab", {}, 0, ""},
        {"a bare LF ends no line", {"HTTP/1.0 200 OK\nContent-Length: 1\n\nx", "\r\n\r\nyz"}, "yz", {}, 0, ""},
        {"header CR LF split across pieces", {ok + "Content-Length: 3\r", "\n\r", "\nabc"}, "abc", {}, 3, ""},
        {"404 ends without the body", {"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc"}, "", {HTTPResult::NotFound}, 0,
         "\"HTTP/1.1 404 Not Found\""},
        {"301 is an error", {"HTTP/1.0 301 Moved\r\n\r\nabc"}, "", {bad}, 0, "301 Moved"},
        {"a status line too short for a code", {"HTTP/1.0 \r\n\r\nabc"}, "", {bad}, 0, "answered"},
        // Responses cut short or malformed fail, with the bytes that came kept apart.
        {"short of the length at close", {ok + "Content-Length: 10\r\n\r\nabc"}, "abc", {cut}, 10, "3 of the 10 bytes"},
        // The length in the reason is the one the server sent, not the clamped count.
        {"huge length never arrives", {ok + "Content-Length: 99999999999999999999\r\n\r\nab"}, "ab", {cut}, INT_MAX,
         "2 of the 99999999999999999999 bytes"},
        {"length of 2^31 never arrives", {ok + "Content-Length: 2147483648\r\n\r\nab"}, "ab", {cut}, INT_MAX,
         "2 of the 2147483648 bytes"},
        {"negative length", {ok + "Content-Length: -4\r\n\r\nxyz"}, "", {bad}, -4, "length of \"-4\""},
        {"length that is no number", {ok + "Content-Length: ten\r\n\r\nxyz"}, "", {bad}, 0, "length of \"ten\""},
        {"no status line at all", {"\r\nbody"}, "", {bad}, 0, "no status line"},
        {"a header before the status line", {"Content-Length: 2\r\nHTTP/1.0 200 OK\r\n\r\nab"}, "", {bad}, 0,
         "no status line"},
        {"closed without a byte", {}, "", {cut}, 0, "without answering"},
        {"closed inside the headers", {ok + "Content-Len"}, "", {cut}, 0, "headers"},
        {"chunked body without its last chunk", {chunked + "2\r\nab\r\n"}, "ab", {cut}, 0, "last chunk"},
        {"closed inside a chunk", {chunked + "5\r\nab"}, "ab", {cut}, 0, "last chunk"},
        {"chunk size that is no number", {chunked + "2\r\nab\r\nzz\r\nxyz"}, "ab", {bad}, 0, "reads \"zz\""},
        {"empty chunk size line", {chunked + "\r\nab"}, "", {bad}, 0, "reads \"\""},
        {"chunk size too large for an int", {chunked + "FFFFFFFF\r\nabc"}, "", {bad}, 0, "FFFFFFFF"},
        {"nine significant digits", {chunked + "100000001\r\nabc"}, "", {bad}, 0, "100000001"},
        {"chunk data longer than its size", {chunked + "2\r\nabc\r\n0\r\n\r\n"}, "ab", {bad}, 0, "CR LF"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSource source(c.pieces);
        HTTPResponseReader reader;
        reader.Read(source);
        EXPECT_EQ(source.mBody, c.body);
        // Compared for the whole responses too, where the list must be empty.
        EXPECT_EQ(source.mStatus, c.status);
        EXPECT_EQ(source.mContentLength, c.contentLength);
        if (!c.reason.empty()) {
            EXPECT_TRUE(source.Failed(c.reason.c_str())) << testing::PrintToString(source.mReasons);
        }
    }
}

TEST(HTTPResponseReader, StopsAtTheEndOfTheBodyWithoutAnotherReceive)
{
    // The body is complete within the first piece. On a connection the server keeps open, one more
    // receive would wait for bytes that never come.
    ScriptedSource source({"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nab", "never asked for"});
    HTTPResponseReader reader;
    reader.Read(source);
    EXPECT_EQ(source.mBody, "ab");
    EXPECT_FALSE(source.AllSent());
}

TEST(HTTPResponseReader, RefusesResponsesBeyondTheLimit)
{
    std::vector<std::string> pieces{"HTTP/1.0 200 OK\r\n\r\n"};
    std::string block(1 << 20, 'x');
    // The <= adds the block that goes past the limit: total counts the bytes before the current
    // block, so the last one starts at or below the limit and ends above it.
    for (size_t total = 0; total <= HTTPResponseReader::kMaxResponseBytes; total += block.size())
        pieces.push_back(block);
    ScriptedSource source(pieces);
    HTTPResponseReader reader;
    reader.Read(source);
    EXPECT_TRUE(source.Failed("larger than 16 MB"));
    // The check comes before the delivery: the body bytes handed on never exceed the limit, even
    // though more were offered.
    EXPECT_LE(source.mBody.size(), HTTPResponseReader::kMaxResponseBytes);
}

TEST(HTTPResponseReader, RefusesEndlessLinesOnceTheyPassTheLimit)
{
    // Eight megabytes of one line, given in receive-sized pieces: the reader must give up soon
    // after the limit instead of taking (and searching) everything the server sends.
    const struct {
        const char* name;
        std::string head;
    } cases[] = {{"header line", "HTTP/1.0 200 OK\r\nX-Endless: "},
                 {"chunk-size line", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> pieces{c.head};
        // The digit 7 is valid in a header value and in a chunk size alike, and no CR LF ever
        // comes, so only the length of the line can end the reading.
        const std::string piece(HTTPResponseReader::kReceiveSize, '7');
        for (size_t total = 0; total < (8u << 20); total += piece.size())
            pieces.push_back(piece);
        ScriptedSource source(pieces);
        HTTPResponseReader reader;
        reader.Read(source);
        EXPECT_TRUE(source.Failed("longer than 64 KB"));
        // Counts each call as a full receive, so this is no less than what was handed out.
        const size_t taken = size_t(source.mReceives) * HTTPResponseReader::kReceiveSize;
        // One of the two spare receives covers the short head, which is counted as a full one; the
        // other covers the piece that crosses the limit.
        EXPECT_LE(taken, HTTPResponseReader::kMaxLineBytes + c.head.size() + 2 * HTTPResponseReader::kReceiveSize);
    }
}

// ParseDecimal skips leading blanks, takes a sign and stops at the first character that is no
// digit, so "  7x" gives 7. Text without a number gives 0, which callers can't tell from a real 0,
// and values outside int are clamped to its ends.
TEST(HTTPResponseReader, NumberReading)
{
    const struct {
        const char* text;
        int value;
    } decimals[] = {{"42", 42},   {"  7x", 7},     {"+3", 3},          {"-12", -12},
                    {"abc", 0},   {"", 0},         {"2147483647", INT_MAX}, {"2147483648", INT_MAX},
                    {"-99999999999", INT_MIN}};
    for (const auto& d : decimals) {
        SCOPED_TRACE(d.text);
        EXPECT_EQ(HTTPResponseReader::ParseDecimal(d.text), d.value);
    }
    // Chunk sizes are read more strictly than decimals: blanks around the digits and an extension
    // after ';' are accepted, but a sign, an "0x" or an empty line is refused. 7FFFFFFF is
    // INT_MAX, the largest size accepted; 80000000 is one more and is refused instead of clamped.
    const struct {
        const char* line;
        bool ok;
        int size;
    } chunks[] = {{"1A", true, 26},  {"1a", true, 26},       {"  1a\t", true, 26}, {"", false, 0},
                  {"1a;x", true, 26}, {"0x1a", false, 0},    {"-1", false, 0},     {"7FFFFFFF", true, INT_MAX},
                  {"80000000", false, 0}, {"123456789", false, 0}, {"g", false, 0}};
    for (const auto& c : chunks) {
        SCOPED_TRACE(c.line);
        // No accepted line can give -5, so a parser that returns true without setting the size is
        // caught.
        int size = -5;
        EXPECT_EQ(HTTPResponseReader::ParseChunkSize(c.line, size), c.ok);
        // After a refusal the size is left unchecked; callers should go by the return value alone.
        if (c.ok) {
            EXPECT_EQ(size, c.size);
        }
    }
}

}  // namespace HTTPResponseReaderTest
