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

} // namespace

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
        if (value > INT_MAX)
            value = int64_t(INT_MAX) + 1;
    }
    if (negative)
        return value > INT_MAX ? INT_MIN : int(-value);
    return value > INT_MAX ? INT_MAX : int(value);
}

bool HTTPResponseReader::ParseChunkSize(const std::string& line, int& size)
{
    std::string digits = Trim(line);
    size_t first = digits.find_first_not_of('0');
    // More than eight significant digits would wrap in the 32-bit reading below.
    if (first != std::string::npos && digits.size() - first > 8)
        return false;
    if (!StringToInt("0x" + digits, size))
        return false;
    return size >= 0;
}

HTTPResponseReader::LineState HTTPResponseReader::TakeLine(std::string& line)
{
    if (mPos > mReceived.size())
        return LineState::Incomplete;
    // The CR of a CR LF split over two pieces was the last byte looked at, so the search resumes
    // one byte back.
    size_t from = std::max(mPos, mLineSearchFrom > 0 ? mLineSearchFrom - 1 : 0);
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

HTTPResponseReader::PassEnd HTTPResponseReader::RunPass(Source& source)
{
    if (!mHeadersDone) {
        std::string line;
        const LineState state = TakeLine(line);
        if (state != LineState::Taken)
            return state == LineState::TooLong ? PassEnd::LineTooLong : PassEnd::Continue;
        if (StartsWith(line, "HTTP/1.", 7)) {
            std::string code = line.size() > 9 ? line.substr(9, 3) : std::string();
            if (code == "404")
                source.OnStatus(HTTPResult::NotFound);
            else if (code != "200")
                source.OnStatus(HTTPResult::HTTPError);
        }
        if (StartsWith(line, "Transfer-Encoding: ", 19) && line.compare(19, std::string::npos, "identity") != 0)
            mChunked = true;
        if (StartsWith(line, "Content-Length: ", 16)) {
            mBodyLeft = ParseDecimal(line.substr(16));
            source.OnContentLength(mBodyLeft);
        }
        if (line.empty())
            mHeadersDone = true;
        return PassEnd::Continue;
    }

    size_t available = mReceived.size() > mPos ? mReceived.size() - mPos : 0;
    if (mChunked) {
        if (mChunkLeft == 0) {
            size_t lineStart = mPos;
            std::string line;
            const LineState state = TakeLine(line);
            if (state != LineState::Taken)
                return state == LineState::TooLong ? PassEnd::LineTooLong : PassEnd::Continue;
            int size = 0;
            if (!ParseChunkSize(line, size) || size == 0) {
                mPos = lineStart;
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
            // The CR LF after the chunk's data; it may not have arrived yet.
            if (mChunkLeft == 0) {
                mPos += 2;
                mLineSearchFrom = mPos;
            }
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
    if (available > 0) {
        source.OnBody(mReceived.data() + mPos, available);
        mPos += available;
    }
    return PassEnd::Continue;
}

void HTTPResponseReader::Read(Source& source)
{
    bool consumed = false;
    for (;;) {
        if (!consumed) {
            char piece[kReceiveSize];
            int n = source.Receive(piece, kReceiveSize);
            if (n <= 0)
                return;
            n = std::min(n, kReceiveSize);
            if (mReceived.size() + size_t(n) > kMaxResponseBytes) {
                source.OnTooLarge();
                return;
            }
            mReceived.append(piece, size_t(n));
        }
        size_t before = mPos;
        PassEnd end = RunPass(source);
        if (end == PassEnd::LineTooLong) {
            source.OnTooLarge();
            return;
        }
        consumed = mPos != before;
        if (end == PassEnd::BodyEnded || source.IsFinished())
            return;
    }
}

} // namespace Orvo
