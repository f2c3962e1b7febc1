/*
 * Parses an HTTP response step by step out of one growing buffer. Read alternates between
 * receiving a piece and running passes; a pass takes at most one step, such as a header line, a
 * chunk size or a run of body bytes, and moves mPos past what it used. Body bytes go to the Source
 * as soon as they are recognised, and so do failures. The parse state carries over from pass to
 * pass and is not reset, so one reader object serves one response.
 */
#include "diag/HTTPResponseReader.h"

#include "app/Strings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>

namespace Orvo {

namespace {

bool StartsWith(const std::string& text, const char* prefix, size_t length)
{
    return text.size() >= length && text.compare(0, length, prefix) == 0;
}

// A piece of the response for a reason text: short, and only printable bytes.
std::string Quoted(const std::string& text)
{
    constexpr size_t kShown = 60;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out += (c >= 32 && c < 127 && c != '"') ? char(c) : '?';
    }
    if (text.size() > kShown)
        out += "...";
    return out;
}

} // namespace

// Skips white space, takes one optional sign, then reads digits up to the first other character: "
// 12abc" gives 12, and text without digits gives 0.
int HTTPResponseReader::ParseDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Clamped rather than overflowing: a length beyond int is no length this client can take.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding at INT_MAX + 1 still marks the value as too large and keeps the next
        // multiplication far inside 64 bits, however many digits follow.
        if (value > INT_MAX)
            value = int64_t(INT_MAX) + 1;
    }
    if (negative)
        return value > INT_MAX ? INT_MIN : int(-value);
    return value > INT_MAX ? INT_MAX : int(value);
}

// The text before any semicolon is trimmed and read as hexadecimal: "1A;x=1" gives 26. Use size
// only when the result is true.
bool HTTPResponseReader::ParseChunkSize(const std::string& line, int& size)
{
    // A chunk extension carries nothing this client uses.
    std::string digits = Trim(line.substr(0, line.find(';')));
    if (digits.empty())
        return false;
    // Leading zeros do not count against the limit: "0000000010" has two significant digits and
    // passes. All zeros give npos, which is the size 0 of the last chunk.
    size_t first = digits.find_first_not_of('0');
    // More than eight significant digits would wrap in the 32-bit reading below.
    if (first != std::string::npos && digits.size() - first > 8)
        return false;
    if (!StringToInt("0x" + digits, size))
        return false;
    return size >= 0;
}

// On Incomplete the position stays put, so the next call sees the same line from its start with
// more bytes behind it. An empty line is a valid Taken result; it is what ends the headers.
HTTPResponseReader::LineState HTTPResponseReader::TakeLine(std::string& line)
{
    if (mPos > mReceived.size())
        return LineState::Incomplete;
    // The CR of a CR LF split over two pieces was the last byte looked at, so the search resumes
    // one byte back.
    size_t from = std::max(mPos, mLineSearchFrom > 0 ? mLineSearchFrom - 1 : 0);
    // With "HTTP/1.0 200 OK" and its CR received, 16 bytes, the next search begins at index 15 and
    // finds the pair once the LF is there.
    size_t end = mReceived.find("\r\n", from);
    if (end == std::string::npos) {
        mLineSearchFrom = mReceived.size();
        return mReceived.size() - mPos > kMaxLineBytes ? LineState::TooLong : LineState::Incomplete;
    }
    if (end - mPos > kMaxLineBytes)
        return LineState::TooLong;
    line.assign(mReceived, mPos, end - mPos);
    mPos = end + 2;
    mLineSearchFrom = mPos;
    return LineState::Taken;
}

HTTPResponseReader::PassEnd HTTPResponseReader::TakeHeaderLine(Source& source, const std::string& line)
{
    const bool statusLine = StartsWith(line, "HTTP/1.", 7);
    if (mFirstLine && !statusLine) {
        source.OnFailure(HTTPResult::HTTPError, "the response has no status line (it begins \"" + Quoted(line) + "\")");
        return PassEnd::Failed;
    }
    mFirstLine = false;
    if (statusLine) {
        // In "HTTP/1.1 200 OK" the code is the three characters from index 9; a line too short for
        // one leaves it empty and fails as HTTPError.
        std::string code = line.size() > 9 ? line.substr(9, 3) : std::string();
        if (code != "200") {
            source.OnFailure(code == "404" ? HTTPResult::NotFound : HTTPResult::HTTPError,
                             "the server answered \"" + Quoted(line) + "\"");
            return PassEnd::Failed;
        }
    }
    if (StartsWith(line, "Transfer-Encoding: ", 19) && line.compare(19, std::string::npos, "identity") != 0)
        mChunked = true;
    if (StartsWith(line, "Content-Length: ", 16)) {
        const std::string value = Trim(line.substr(16));
        mBodyLeft = ParseDecimal(value);
        mAnnounced = mBodyLeft;
        mAnnouncedText = value;
        source.OnContentLength(mBodyLeft);
        // ParseDecimal takes "12abc" as 12 and an empty value as 0, so the text itself has to be
        // digits throughout.
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
            source.OnFailure(HTTPResult::HTTPError, "the response announces a length of \"" + Quoted(value) + "\"");
            return PassEnd::Failed;
        }
    }
    if (line.empty())
        mHeadersDone = true;
    return PassEnd::Continue;
}

// Does at most one step; Read calls again as long as mPos moved. The order of the tests matters:
// headers first, then the CR LF owed after a chunk before the next size line.
HTTPResponseReader::PassEnd HTTPResponseReader::RunPass(Source& source)
{
    if (!mHeadersDone) {
        std::string line;
        const LineState state = TakeLine(line);
        if (state == LineState::TooLong) {
            source.OnFailure(HTTPResult::HTTPError, "a header line of the response is longer than 64 KB");
            return PassEnd::Failed;
        }
        if (state == LineState::Incomplete)
            return PassEnd::Continue;
        return TakeHeaderLine(source, line);
    }

    size_t available = mReceived.size() > mPos ? mReceived.size() - mPos : 0;
    if (mChunked) {
        if (mChunkTailLeft > 0) {
            // The CR LF after a chunk's data; it may arrive in pieces.
            while (mChunkTailLeft > 0 && mPos < mReceived.size()) {
                // mChunkTailLeft is 2 while the CR is due and 1 while the LF is due, so a pair
                // split over two pieces continues where it stopped.
                const char expected = mChunkTailLeft == 2 ? '\r' : '\n';
                if (mReceived[mPos] != expected) {
                    source.OnFailure(HTTPResult::HTTPError, "a chunk of the body does not end with CR LF");
                    return PassEnd::Failed;
                }
                ++mPos;
                --mChunkTailLeft;
            }
            mLineSearchFrom = mPos;
            return PassEnd::Continue;
        }
        if (mChunkLeft == 0) {
            std::string line;
            const LineState state = TakeLine(line);
            if (state == LineState::TooLong) {
                source.OnFailure(HTTPResult::HTTPError, "a chunk size line of the response is longer than 64 KB");
                return PassEnd::Failed;
            }
            if (state == LineState::Incomplete)
                return PassEnd::Continue;
            int size = 0;
            if (!ParseChunkSize(line, size)) {
                source.OnFailure(HTTPResult::HTTPError,
                                 "a chunk size line of the response reads \"" + Quoted(line) + "\"");
                return PassEnd::Failed;
            }
            // The trailer after the last chunk carries nothing this client uses.
            if (size == 0) {
                mLastChunk = true;
                return PassEnd::BodyEnded;
            }
            mChunkLeft = size;
            return PassEnd::Continue;
        }
        size_t n = std::min(size_t(mChunkLeft), available);
        if (n > 0) {
            source.OnBody(mReceived.data() + mPos, n);
            mPos += n;
            mChunkLeft -= int(n);
            if (mChunkLeft == 0)
                mChunkTailLeft = 2;
        }
        return PassEnd::Continue;
    }
    if (mBodyLeft > 0) {
        size_t n = std::min(size_t(mBodyLeft), available);
        if (n > 0) {
            source.OnBody(mReceived.data() + mPos, n);
            mPos += n;
            mBodyLeft -= int(n);
        }
        return mBodyLeft == 0 ? PassEnd::BodyEnded : PassEnd::Continue;
    }
    // With neither chunks nor a positive length, everything up to the close belongs to the body,
    // so this path does not report BodyEnded.
    if (available > 0) {
        source.OnBody(mReceived.data() + mPos, available);
        mPos += available;
    }
    return PassEnd::Continue;
}

// The tests run from the earliest stage to the latest. With 1000 bytes announced and 400 still
// missing, the text says 600 of the 1000. A body that runs to the close counts as whole, hence the
// empty string.
std::string HTTPResponseReader::CutShortReason() const
{
    if (mReceived.empty())
        return "the server closed the connection without answering";
    if (!mHeadersDone)
        return "the connection closed before the end of the response's headers";
    if (mChunked && !mLastChunk)
        return "the connection closed before the last chunk of the body";
    if (!mChunked && mBodyLeft > 0)
        // The length as the server sent it: the one kept for counting is clamped to int.
        return FormatString("the connection closed after %d of the %s bytes of the body", mAnnounced - mBodyLeft,
                            mAnnouncedText.c_str());
    return std::string();
}

void HTTPResponseReader::Read(Source& source)
{
    bool consumed = false;
    for (;;) {
        if (!consumed) {
            char piece[kReceiveSize];
            int n = source.Receive(piece, kReceiveSize);
            if (n <= 0) {
                const std::string reason = CutShortReason();
                if (!reason.empty())
                    source.OnFailure(HTTPResult::SocketError, reason);
                return;
            }
            n = std::min(n, kReceiveSize);
            // Tested before appending, so mReceived stays within the limit. Bytes already parsed
            // remain in the buffer and count too.
            if (mReceived.size() + size_t(n) > kMaxResponseBytes) {
                source.OnFailure(HTTPResult::HTTPError, "the response is larger than 16 MB");
                return;
            }
            mReceived.append(piece, size_t(n));
        }
        size_t before = mPos;
        const PassEnd end = RunPass(source);
        if (end != PassEnd::Continue)
            return;
        // A pass that moved mPos may have left more to parse, so the next round skips the receive;
        // waiting then could stall on data that has already arrived.
        consumed = mPos != before;
        if (source.IsFinished())
            return;
    }
}

} // namespace Orvo
