// Destination buffers with guard bands, fixed-point helpers and a few stock textures for the
// rasterizer tests.
#pragma once

#include "raster/RasterTypes.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace RasterTest {

using Orvo::FixedVertex;

constexpr uint8_t kGuardByte = 0xA5;

// A destination of width x height pixels of bpp bytes inside a larger byte buffer. Guard bytes
// lie before the first row, after the last and between rows (the pitch is wider than a row),
// and the first pixel is preceded by a few guard pixels.
class Canvas {
public:
    Canvas(int width, int height, int bytesPerPixel, int extraPitchBytes = 12, int lead = 3)
        : mWidth(width), mHeight(height), mBpp(bytesPerPixel)
    {
        mPitch = width * bytesPerPixel + extraPitchBytes;
        mLead = lead * bytesPerPixel;
        mBytes.assign(size_t(mPitch) * (height + 4) + 64, kGuardByte);
        mOffset = size_t(RowPixels()) * size_t(mBpp) * 2 + size_t(mLead);
        Fill(0);
    }

    void* Bits() { return mBytes.data() + mOffset; }
    int Pitch() const { return mPitch; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Row stride as the fillers compute it from the pitch.
    int RowPixels() const { return mBpp == 4 ? (mPitch >> 2) : (mPitch >> 1); }

    uint32_t Get(int x, int y) const
    {
        const uint8_t* p = mBytes.data() + mOffset + size_t(y) * RowPixels() * mBpp + size_t(x) * mBpp;
        if (mBpp == 4) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    void Set(int x, int y, uint32_t value)
    {
        uint8_t* p = mBytes.data() + mOffset + size_t(y) * RowPixels() * mBpp + size_t(x) * mBpp;
        if (mBpp == 4)
            std::memcpy(p, &value, 4);
        else {
            uint16_t v = uint16_t(value);
            std::memcpy(p, &v, 2);
        }
    }
    void Fill(uint32_t value)
    {
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                Set(x, y, value);
    }

    // True when every byte outside the width x height pixels still holds the guard value.
    bool GuardsIntact() const
    {
        std::vector<bool> inside(mBytes.size(), false);
        for (int y = 0; y < mHeight; ++y)
            for (int b = 0; b < mWidth * mBpp; ++b)
                inside[mOffset + size_t(y) * RowPixels() * mBpp + size_t(b)] = true;
        for (size_t i = 0; i < mBytes.size(); ++i)
            if (!inside[i] && mBytes[i] != kGuardByte)
                return false;
        return true;
    }

    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    int mWidth;
    int mHeight;
    int mBpp;
    int mPitch;
    int mLead;
    size_t mOffset;
    std::vector<uint8_t> mBytes;
};

inline int32_t Fx(double v) { return int32_t(v * 65536.0); }

// A vertex in pixels and texels with a packed ARGB colour, as 16.16 records.
inline FixedVertex Vtx(double x, double y, uint32_t argb = 0xFFFFFFFF, double u = 0, double v = 0)
{
    return FixedVertex{Fx(x),
                       Fx(y),
                       int32_t((argb >> 24) << 16),
                       int32_t(((argb >> 16) & 0xFF) << 16),
                       int32_t(((argb >> 8) & 0xFF) << 16),
                       int32_t((argb & 0xFF) << 16),
                       Fx(u),
                       Fx(v)};
}

inline int BytesPerPixel(int index) { return index < 64 ? 4 : 2; }

inline int FormatCode(int block)
{
    static const int kCodes[4] = {0x8888, 0x888, 0x565, 0x555};
    return kCodes[block];
}

} // namespace RasterTest
