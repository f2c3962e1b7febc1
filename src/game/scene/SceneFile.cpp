/*
 * Turns bytes from the archive layer into little-endian numbers and, for atlas files, into checked
 * tables. ReadSceneFileBytes loads a whole file, SceneFileReader walks that buffer, and ParseAtlas
 * fills rectangles, then frames, then names, each table checked against the one before it where it
 * refers to it. A failed read is remembered: later reads give zero or false, so a caller can read
 * several fields and test Failed() once. The reader only refers to the byte vector, which must
 * outlive it.
 */
#include "game/scene/SceneFile.h"

#include "app/PakInterface.h"
#include "app/Strings.h"

namespace Orvo {

uint32_t ReadUInt32(PakFileHandle* file)
{
    uint8_t b[4] = {0, 0, 0, 0};
    PakRead(b, 4, 1, file);
    // Shifting the bytes together gives the same value on any host: the hex bytes 10 27 00 00 give
    // 10000.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint16_t ReadUInt16(PakFileHandle* file)
{
    uint8_t b[2] = {0, 0};
    PakRead(b, 2, 1, file);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint8_t ReadUInt8(PakFileHandle* file)
{
    uint8_t b = 0;
    PakRead(&b, 1, 1, file);
    return b;
}

bool ReadSceneFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string* error)
{
    out.clear();
    if (error)
        error->clear();
    PakFileHandle* file = PakOpen(path.c_str(), "rb");
    if (!file)
        return false;
    uint8_t chunk[4096];
    for (;;) {
        int got = PakRead(chunk, 1, sizeof(chunk), file);
        if (got <= 0)
            break;
        out.insert(out.end(), chunk, chunk + got);
        // Scene files are small; anything this large is not one.
        if (out.size() > (64u << 20)) {
            PakClose(file);
            out.clear();
            if (error)
                *error = "file is too large";
            return false;
        }
    }
    PakClose(file);
    return true;
}

bool SceneFileReader::Need(size_t n)
{
    // Comparing n with what remains, instead of adding it to mPos, cannot overflow when a length
    // taken from the file is huge.
    if (mFailed || Remaining() < n) {
        mFailed = true;
        return false;
    }
    return true;
}

uint32_t SceneFileReader::U32()
{
    if (!Need(4))
        return 0;
    const uint8_t* b = &mBytes[mPos];
    mPos += 4;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint16_t SceneFileReader::U16()
{
    if (!Need(2))
        return 0;
    const uint8_t* b = &mBytes[mPos];
    mPos += 2;
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint8_t SceneFileReader::U8()
{
    if (!Need(1))
        return 0;
    return mBytes[mPos++];
}

bool SceneFileReader::Bytes(size_t n, std::string& out)
{
    if (!Need(n))
        return false;
    out.assign(reinterpret_cast<const char*>(&mBytes[mPos]), n);
    mPos += n;
    return true;
}

bool ParseAtlas(const std::vector<uint8_t>& bytes, AtlasTables& out, std::string& error)
{
    out = AtlasTables();
    SceneFileReader r(bytes);

    int rectCount = r.S16();
    // A rectangle is four 16-bit values, 8 bytes, so a count of 3 needs 24 bytes left. The test
    // precedes the resize, which a negative count would break.
    if (r.Failed() || rectCount < 0 || r.Remaining() < size_t(rectCount) * 8) {
        error = FormatString("atlas rectangle count %d does not fit the file", rectCount);
        return false;
    }
    out.rects.resize(rectCount);
    for (auto& rc : out.rects) {
        rc.x1 = r.S16();
        rc.y1 = r.S16();
        rc.x2 = r.S16();
        rc.y2 = r.S16();
    }

    int frameCount = r.S16();
    if (r.Failed() || frameCount < 0 || r.Remaining() < size_t(frameCount) * 2) {
        error = FormatString("frame count %d does not fit the file", frameCount);
        return false;
    }
    out.frames.resize(frameCount);
    for (int i = 0; i < frameCount; ++i) {
        uint16_t rect = r.U16();
        if (rect >= out.rects.size()) {
            error = FormatString("frame %d names rectangle %u of %d", i, rect, rectCount);
            return false;
        }
        out.frames[i] = rect;
    }

    int nameCount = r.S16();
    // An entry takes 34 bytes: a 32-byte name field and the 16-bit index of its first frame.
    if (r.Failed() || nameCount < 0 || r.Remaining() < size_t(nameCount) * 34) {
        error = FormatString("name count %d does not fit the file", nameCount);
        return false;
    }
    out.names.resize(nameCount);
    out.firstFrames.resize(nameCount);
    for (int i = 0; i < nameCount; ++i) {
        std::string raw;
        r.Bytes(32, raw);
        size_t zero = raw.find('\0');
        // A name filling all 32 bytes has no terminator; find then gives npos and substr keeps the
        // whole field.
        out.names[i] = raw.substr(0, zero);
        // A start equal to frameCount is accepted and means an empty run: with 10 frames, starts
        // 0, 4 and 10 give frames 0 to 3, 4 to 9 and none.
        uint16_t first = r.U16();
        // Frame lists are consecutive runs of the frame table, in order.
        if (first > frameCount || (i > 0 && first < out.firstFrames[i - 1])) {
            error = FormatString("name %d starts at frame %u of %d", i, first, frameCount);
            return false;
        }
        out.firstFrames[i] = first;
    }
    return true;
}

} // namespace Orvo
