// The colour of every draw: four channels meant to lie in 0..255, packed as 0xAARRGGBB.
#pragma once

#include <cstdint>

namespace Orvo {

class Color {
public:
    int mRed;
    int mGreen;
    int mBlue;
    int mAlpha;

    static const Color Black;
    static const Color White;

    Color() : mRed(0), mGreen(0), mBlue(0), mAlpha(255) {}
    // The top byte is taken as alpha, so 0x00FF8000 gives red 255, green 128, blue 0 and a fully
    // transparent alpha of 0.
    explicit Color(int argb)
        : mRed((argb >> 16) & 0xFF), mGreen((argb >> 8) & 0xFF), mBlue(argb & 0xFF),
          mAlpha((uint32_t(argb) >> 24) & 0xFF)
    {
    }
    // The top byte of rgb is ignored, and alpha is stored as given, without a mask.
    Color(int rgb, int alpha)
        : mRed((rgb >> 16) & 0xFF), mGreen((rgb >> 8) & 0xFF), mBlue(rgb & 0xFF), mAlpha(alpha)
    {
    }
    Color(int r, int g, int b) : mRed(r), mGreen(g), mBlue(b), mAlpha(255) {}
    Color(int r, int g, int b, int a) : mRed(r), mGreen(g), mBlue(b), mAlpha(a) {}
    explicit Color(const int rgb[3]) : mRed(rgb[0]), mGreen(rgb[1]), mBlue(rgb[2]), mAlpha(255) {}

    // Memory order of a little-endian ARGB pixel: blue, green, red, alpha.
    static Color FromBGRABytes(const unsigned char bytes[4])
    {
        return Color(bytes[2], bytes[1], bytes[0], bytes[3]);
    }
    static Color FromRGBBytes(const unsigned char bytes[3]) { return Color(bytes[0], bytes[1], bytes[2]); }

    int GetRed() const { return mRed; }
    int GetGreen() const { return mGreen; }
    int GetBlue() const { return mBlue; }
    int GetAlpha() const { return mAlpha; }

    int& operator[](int index);
    int operator[](int index) const;

    // Channels are shifted without a mask, so each has to lie in 0..255: a blue of 256 would set
    // the lowest bit of green. Red 1, green 2, blue 3 and alpha 255 give 0xFF010203.
    uint32_t ToInt() const
    {
        return (uint32_t(mAlpha) << 24) | (uint32_t(mRed) << 16) | (uint32_t(mGreen) << 8) | uint32_t(mBlue);
    }
    // Writes into the caller's four bytes and returns the same pointer, so the call can serve as
    // an argument. The casts keep the low eight bits of each channel.
    unsigned char* ToBGRABytes(unsigned char bytes[4]) const
    {
        bytes[0] = (unsigned char)mBlue;
        bytes[1] = (unsigned char)mGreen;
        bytes[2] = (unsigned char)mRed;
        bytes[3] = (unsigned char)mAlpha;
        return bytes;
    }

    bool operator==(const Color& o) const
    {
        return mRed == o.mRed && mGreen == o.mGreen && mBlue == o.mBlue && mAlpha == o.mAlpha;
    }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

} // namespace Orvo
