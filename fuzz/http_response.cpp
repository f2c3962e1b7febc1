// Feeds untrusted bytes to the HTTP response reader as a server would send them: the first byte
// sets the size of the pieces the rest arrives in.
#include "diag/HTTPResponseReader.h"

#include <cstdint>
#include <string>

namespace {

class FuzzSource : public Orvo::HTTPResponseReader::Source {
public:
    FuzzSource(const uint8_t* data, size_t size, int piece) : mData(data), mSize(size), mPiece(piece) {}

    int Receive(char* into, int capacity) override
    {
        size_t n = mSize - mPos;
        if (n > size_t(capacity))
            n = size_t(capacity);
        if (n > size_t(mPiece))
            n = size_t(mPiece);
        for (size_t i = 0; i < n; ++i)
            into[i] = char(mData[mPos + i]);
        mPos += n;
        return int(n);
    }
    bool IsFinished() override { return mFinished; }
    void OnContentLength(int length) override { mLength = length; }
    void OnBody(const char* data, size_t length) override
    {
        if (length > mSize)
            __builtin_trap(); // more body than was ever received
        mBody.append(data, length);
    }
    void OnFailure(Orvo::HTTPResult, const std::string&) override { mFinished = true; }

    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    int mPiece;
    bool mFinished = false;
    int mLength = 0;
    std::string mBody;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int piece = 1 + data[0] % 64;
    FuzzSource source(data + 1, size - 1, piece);
    Orvo::HTTPResponseReader reader;
    reader.Read(source);
    if (source.mBody.size() > size)
        __builtin_trap();
    return 0;
}
