// Low-level reading of the scene files (".scr" atlas and ".dat" objects): fixed-width
// little-endian values. The files are untrusted, so parsing goes through SceneFileReader, which
// knows the file's length and reports reads past the end instead of inventing zeros.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PakFileHandle;

namespace Orvo {

// Each reads with one PakRead; bytes past the end of the file read as 0.
uint32_t ReadUInt32(PakFileHandle* file);
uint16_t ReadUInt16(PakFileHandle* file);
uint8_t ReadUInt8(PakFileHandle* file);

// The whole file read through the archive layer into memory; false for a missing file (error
// empty) or one too large to be a scene file (error says so).
bool ReadSceneFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string* error = nullptr);

class SceneFileReader {
public:
    explicit SceneFileReader(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}

    uint32_t U32();
    uint16_t U16();
    int16_t S16() { return static_cast<int16_t>(U16()); }
    uint8_t U8();
    // n raw bytes; fails (and reads nothing) when fewer remain.
    bool Bytes(size_t n, std::string& out);

    size_t Remaining() const { return mPos <= mBytes.size() ? mBytes.size() - mPos : 0; }
    size_t Position() const { return mPos; }
    bool Failed() const { return mFailed; }

private:
    bool Need(size_t n);

    const std::vector<uint8_t>& mBytes;
    size_t mPos = 0;
    bool mFailed = false;
};

// The tables of an atlas file.
struct AtlasTables {
    struct AtlasRect {
        int16_t x1, y1, x2, y2;
    };
    std::vector<AtlasRect> rects;
    std::vector<uint16_t> frames;
    std::vector<std::string> names;
    std::vector<uint16_t> firstFrames;
};

// Parses an atlas file; on failure returns false with a message naming what was wrong.
bool ParseAtlas(const std::vector<uint8_t>& bytes, AtlasTables& out, std::string& error);

} // namespace Orvo
