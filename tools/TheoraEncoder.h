// Writes Ogg Theora clips with libtheora's encoder: the sample data tool's cutscenes and the
// video tests' own clips. Header-only: only programs that include it link theoraenc.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace TheoraEncoder {

struct ClipSpec {
    int width = 32; // picture size; the coded frame is rounded up to 16
    int height = 32;
    int frames = 5;
    int fpsNum = 10;
    int fpsDen = 1;
    int quality = 63;      // 0..63
    bool fullChroma = true; // 4:4:4; else 4:2:0, a third of the size
    int serial = 0x1234;
};

// Fills `rgb` (picture width x height x 3 bytes, rows from the top) with frame f.
using FramePainter = std::function<void(int f, std::vector<uint8_t>& rgb)>;

// Returns the whole file in memory, or an empty vector when the encoder rejects the settings. The
// painter is called once per frame, in order.
inline std::vector<uint8_t> EncodeClip(const ClipSpec& spec, const FramePainter& paint)
{
    th_info info;
    th_info_init(&info);
    // Theora codes whole 16-pixel blocks: a width of 33 becomes 48, while 32 stays 32. The picture
    // size below tells players what to show.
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
    info.pixel_fmt = spec.fullChroma ? TH_PF_444 : TH_PF_420;
    // A target of 0 leaves the rate open, so the quality setting decides the size.
    info.target_bitrate = 0;
    info.quality = spec.quality;
    th_enc_ctx* enc = th_encode_alloc(&info);
    std::vector<uint8_t> out;
    if (!enc) {
        th_info_clear(&info);
        return out;
    }
    ogg_stream_state os;
    ogg_stream_init(&os, spec.serial);
    ogg_page page;
    // Appends finished pages to out; with flush it also closes a page that is not yet full.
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
    // Yields one header packet per call and 0 when done. The encoder needs all of them taken
    // before it accepts a frame.
    while (th_encode_flushheader(enc, &comment, &packet) > 0) {
        ogg_stream_packetin(&os, &packet);
        if (first)
            drain(true); // the identification header has a page of its own
        first = false;
    }
    // Closes the remaining headers' page, since video data must begin on a fresh one.
    drain(true);
    const int w = static_cast<int>(info.frame_width), h = static_cast<int>(info.frame_height);
    // The coded size is a multiple of 16, so halving it for 4:2:0 leaves no remainder.
    const int cw = spec.fullChroma ? w : w / 2, ch = spec.fullChroma ? h : h / 2;
    std::vector<unsigned char> planes[3];
    planes[0].assign(static_cast<size_t>(w) * h, 0);
    planes[1].assign(static_cast<size_t>(cw) * ch, 128);
    planes[2].assign(static_cast<size_t>(cw) * ch, 128);
    std::vector<uint8_t> rgb(static_cast<size_t>(spec.width) * spec.height * 3);
    // The picture's edge pixels repeat into the coded frame's padding.
    auto at = [&](int x, int y) {
        // With a width of 33, columns 33 to 47 read column 32; repeated edges compress better than
        // a hard border.
        x = x < spec.width ? x : spec.width - 1;
        y = y < spec.height ? y : spec.height - 1;
        return &rgb[(static_cast<size_t>(y) * spec.width + x) * 3];
    };
    for (int f = 0; f < spec.frames; ++f) {
        // The buffer is not cleared in between, so the painter finds the previous frame in it and
        // must overwrite what changes, keeping the size.
        paint(f, rgb);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* c = at(x, y);
                // Integer BT.601 luma in the limited range: black gives 16, and white gives 16 +
                // (56228 >> 8) = 235.
                planes[0][static_cast<size_t>(y) * w + x] =
                    static_cast<unsigned char>(16 + ((66 * c[0] + 129 * c[1] + 25 * c[2] + 128) >> 8));
            }
        const int step = spec.fullChroma ? 1 : 2;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                // 4:2:0 takes the mean of the two-by-two block.
                int r = 0, g = 0, b = 0;
                // With full chroma step is 1 and this reads a single pixel.
                for (int dy = 0; dy < step; ++dy)
                    for (int dx = 0; dx < step; ++dx) {
                        const uint8_t* c = at(x * step + dx, y * step + dy);
                        r += c[0], g += c[1], b += c[2];
                    }
                const int n = step * step;
                r /= n, g /= n, b /= n;
                const size_t i = static_cast<size_t>(y) * cw + x;
                // The weights in each formula sum to zero, so greys give exactly 128. Pure red
                // gives 90 here and 240 in the next plane. Negative sums rely on the shift
                // rounding down.
                planes[1][i] = static_cast<unsigned char>(128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8));
                planes[2][i] = static_cast<unsigned char>(128 + ((112 * r - 94 * g - 18 * b + 128) >> 8));
            }
        th_ycbcr_buffer buf;
        // The descriptors only point at the planes, which have no gaps between rows, so stride
        // equals width.
        for (int p = 0; p < 3; ++p) {
            buf[p].width = p ? cw : w;
            buf[p].height = p ? ch : h;
            buf[p].stride = p ? cw : w;
            buf[p].data = planes[p].data();
        }
        th_encode_ycbcr_in(enc, buf);
        // The flag on the last frame makes the encoder mark its packet as the end of the stream.
        // Packets must be taken out before the next frame goes in.
        while (th_encode_packetout(enc, f == spec.frames - 1, &packet) > 0) {
            ogg_stream_packetin(&os, &packet);
            drain(false);
        }
    }
    // Writes out the last, partly filled page, which would otherwise be lost when the stream is
    // cleared.
    drain(true);
    ogg_stream_clear(&os);
    th_comment_clear(&comment);
    th_encode_free(enc);
    th_info_clear(&info);
    return out;
}

} // namespace TheoraEncoder
