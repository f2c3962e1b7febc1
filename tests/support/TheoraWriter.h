// Small Ogg Theora clips for the video tests, made with the data tools' encoder, so the tests
// make their own input. Header-only: only test programs that include it link theoraenc.
#pragma once

#include "TheoraEncoder.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace OrvoTest {

struct Rgb {
    int r, g, b;
};

struct TheoraClipSpec {
    int width = 32;   // picture size; the coded frame is rounded up to 16
    int height = 32;
    int frames = 5;
    int fpsNum = 10;
    int fpsDen = 1;
    bool fullChroma = true; // 4:4:4; false for 4:2:0
    // Colour of pixel (x, y) of the picture in frame f.
    std::function<Rgb(int f, int x, int y)> pixel;
};

// Grey level that identifies frame f in clips made with GreyFrames; far enough apart to survive
// the codec.
inline int FrameGrey(int f)
{
    return 30 + 20 * f;
}

inline std::function<Rgb(int, int, int)> GreyFrames()
{
    return [](int f, int, int) { return Rgb{FrameGrey(f), FrameGrey(f), FrameGrey(f)}; };
}

inline std::vector<uint8_t> WriteTheoraClip(const TheoraClipSpec& spec)
{
    TheoraEncoder::ClipSpec clip;
    clip.width = spec.width;
    clip.height = spec.height;
    clip.frames = spec.frames;
    clip.fpsNum = spec.fpsNum;
    clip.fpsDen = spec.fpsDen;
    clip.fullChroma = spec.fullChroma;
    return TheoraEncoder::EncodeClip(clip, [&spec](int f, std::vector<uint8_t>& rgb) {
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x) {
                const Rgb c = spec.pixel(f, x, y);
                uint8_t* p = &rgb[(static_cast<size_t>(y) * spec.width + x) * 3];
                p[0] = static_cast<uint8_t>(c.r), p[1] = static_cast<uint8_t>(c.g), p[2] = static_cast<uint8_t>(c.b);
            }
    });
}

} // namespace OrvoTest
