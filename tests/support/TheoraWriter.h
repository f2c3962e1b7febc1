// Writes small Ogg Theora clips with libtheora's encoder, so video tests make their own input.
// Header-only: only test programs that include it link theoraenc.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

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
    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<ogg_uint32_t>((spec.width + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((spec.height + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(spec.width);
    info.pic_height = static_cast<ogg_uint32_t>(spec.height);
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = static_cast<ogg_uint32_t>(spec.fpsNum);
    info.fps_denominator = static_cast<ogg_uint32_t>(spec.fpsDen);
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_444;
    info.target_bitrate = 0;
    info.quality = 63;
    th_enc_ctx* enc = th_encode_alloc(&info);
    std::vector<uint8_t> out;
    ogg_stream_state os;
    ogg_stream_init(&os, 0x1234);
    ogg_page page;
    auto drain = [&](bool flush) {
        while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    while (th_encode_flushheader(enc, &comment, &packet) > 0) {
        ogg_stream_packetin(&os, &packet);
        if (first)
            drain(true); // the identification header has a page of its own
        first = false;
    }
    drain(true);
    int w = static_cast<int>(info.frame_width), h = static_cast<int>(info.frame_height);
    std::vector<unsigned char> planes[3];
    for (auto& p : planes)
        p.assign(static_cast<size_t>(w) * h, 0);
    for (int f = 0; f < spec.frames; ++f) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgb c = spec.pixel(f, x < spec.width ? x : spec.width - 1, y < spec.height ? y : spec.height - 1);
                size_t i = static_cast<size_t>(y) * w + x;
                planes[0][i] = static_cast<unsigned char>(16 + ((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8));
                planes[1][i] = static_cast<unsigned char>(128 + ((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8));
                planes[2][i] = static_cast<unsigned char>(128 + ((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8));
            }
        th_ycbcr_buffer buf;
        for (int p = 0; p < 3; ++p) {
            buf[p].width = w;
            buf[p].height = h;
            buf[p].stride = w;
            buf[p].data = planes[p].data();
        }
        th_encode_ycbcr_in(enc, buf);
        while (th_encode_packetout(enc, f == spec.frames - 1, &packet) > 0) {
            ogg_stream_packetin(&os, &packet);
            drain(false);
        }
    }
    drain(true);
    ogg_stream_clear(&os);
    th_comment_clear(&comment);
    th_encode_free(enc);
    th_info_clear(&info);
    return out;
}

} // namespace OrvoTest
