// Reads an HTTP response as it arrives: the status line and headers, then the body by its
// announced length, in chunks, or up to the close of the connection. One receive buffer holds the
// whole response and a parse position only moves forward through it.
#pragma once

#include "diag/HTTPResult.h"

#include <cstddef>
#include <string>

namespace Orvo {

class HTTPResponseReader {
public:
    // Where the bytes come from and where the findings go.
    class Source {
    public:
        virtual ~Source() = default;
        // Waits for data and receives at most capacity bytes; 0 or less ends the response.
        virtual int Receive(char* into, int capacity) = 0;
        // Checked after every pass; true ends the response.
        virtual bool IsFinished() = 0;
        virtual void OnContentLength(int length) = 0;
        virtual void OnBody(const char* data, size_t length) = 0;
        // The response cannot be taken, and why: a status other than "200" (NotFound or
        // HTTPError), a response that is not HTTP or outgrew the limits (HTTPError), or one the
        // connection cut short (SocketError). Reading stops.
        virtual void OnFailure(HTTPResult result, const std::string& reason) = 0;
    };

    // Bytes received per call.
    static constexpr int kReceiveSize = 256;
    // A response (headers and body) larger than this is refused rather than held in memory.
    static constexpr size_t kMaxResponseBytes = 16u << 20;
    // A header or chunk-size line longer than this is refused: no server sends such lines, and
    // waiting for their end would only hold the connection open.
    static constexpr size_t kMaxLineBytes = 64u << 10;

    // Runs passes until the connection closes, the source is finished, the body is complete or
    // the response fails. A close before the body is complete is a failure.
    void Read(Source& source);

    // Reads the leading decimal number the way the C library's atoi does, clamped to int.
    static int ParseDecimal(const std::string& text);
    // A chunk-size line: hexadecimal digits with white space around them, optionally followed by
    // a chunk extension after ';'. False for anything else, and for sizes that do not fit an int.
    static bool ParseChunkSize(const std::string& line, int& size);

private:
    enum class PassEnd { Continue, BodyEnded, Failed };
    PassEnd RunPass(Source& source);
    PassEnd TakeHeaderLine(Source& source, const std::string& line);
    // Why a response that ends with the connection here is incomplete; empty when it is whole.
    std::string CutShortReason() const;
    enum class LineState { Taken, Incomplete, TooLong };
    // The line from the parse position up to CR LF, moving the position past it.
    LineState TakeLine(std::string& line);

    std::string mReceived;
    size_t mPos = 0;
    // Where the search for the current line's CR LF goes on: each received byte is looked at
    // once, however many pieces a long line arrives in.
    size_t mLineSearchFrom = 0;
    bool mChunked = false;
    bool mHeadersDone = false;
    bool mFirstLine = true;
    // The chunked body's last (empty) chunk has been read.
    bool mLastChunk = false;
    int mChunkLeft = 0;
    // The CR LF bytes still expected after a chunk's data.
    int mChunkTailLeft = 0;
    int mBodyLeft = 0;
    int mAnnounced = 0;
    std::string mAnnouncedText;
};

} // namespace Orvo
