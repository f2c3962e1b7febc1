// Sound files built in code for the tests: WAV with any chunks, Sun AU, and Ogg Vorbis encoded
// with libvorbisenc.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

namespace SoundFixtures {

// Lowest byte first, as RIFF files store numbers: 44100 is 0xAC44, so four bytes give 44 AC 00 00.
// Higher bits that do not fit are dropped. Keep `bytes` at 4 or less, since shifting a 32-bit
// value by 32 is undefined.
inline void PutLE(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}
// AU headers store their numbers highest byte first, always in four bytes.
inline void PutBE(std::string& s, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}

// One chunk; the stated length may differ from the content to build broken files.
inline std::string Chunk(const std::string& tag, const std::string& content, int64_t statedLength = -1)
{
    std::string s = tag;
    // A negative length means the real size. The parameter is 64 bits wide so that a false length
    // such as 0xFFFFFFF0 stays positive and reaches the file as given. Content of odd length gets
    // no pad byte.
    PutLE(s, uint32_t(statedLength < 0 ? content.size() : uint64_t(statedLength)), 4);
    return s + content;
}

inline std::string Fmt(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    std::string s;
    PutLE(s, formatTag, 2);
    PutLE(s, channels, 2);
    PutLE(s, rate, 4);
    // Bytes per second, then bytes per frame, both derived: 44100 Hz, 2 channels and 8 bits give
    // 88200 and 2. Integer division rounds down, so 12-bit mono states 1 byte per frame.
    PutLE(s, rate * channels * bits / 8, 4);
    PutLE(s, channels * bits / 8, 2);
    PutLE(s, bits, 2);
    return Chunk("fmt ", s);
}

inline std::string Dep(const std::string& name, uint64_t fileTime)
{
    std::string s;
    // The name has a two-byte length and no terminator. The 64-bit file time follows as two
    // halves, the low one first.
    PutLE(s, uint32_t(name.size()), 2);
    s += name;
    PutLE(s, uint32_t(fileTime), 4);
    PutLE(s, uint32_t(fileTime >> 32), 4);
    return Chunk("dep ", s);
}

inline std::string Wav(const std::string& chunks)
{
    std::string s = "RIFF";
    // The RIFF size also counts the four letters of "WAVE", but not the eight bytes before them.
    PutLE(s, uint32_t(chunks.size() + 4), 4);
    return s + "WAVE" + chunks;
}

inline std::string Au(uint32_t offset, uint32_t length, uint32_t encoding, uint32_t rate, uint32_t channels,
                      const std::string& data)
{
    std::string s = ".snd";
    PutBE(s, offset);
    PutBE(s, length);
    PutBE(s, encoding);
    PutBE(s, rate);
    PutBE(s, channels);
    // The six fields take 24 bytes. An offset of 32 adds 8 zero bytes before the data; one of 24
    // or less adds none.
    while (s.size() < offset)
        s.push_back('\0');
    return s + data;
}

// An Ogg Vorbis file of a quiet sine, `frames` frames long.
inline std::string Ogg(int channels, long rate, int frames)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0)
        return "";
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    std::string out;
    // Without force, a page is written only once libogg considers it full enough; with force,
    // whatever is waiting goes out.
    auto flush = [&](bool force) {
        ogg_page page;
        while (force ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            out.append(reinterpret_cast<char*>(page.header), size_t(page.header_len));
            out.append(reinterpret_cast<char*>(page.body), size_t(page.body_len));
        }
    };
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    // Vorbis requires the audio to begin on a fresh page, so the three header packets are flushed
    // out first.
    flush(true);
    // The `<=` allows one extra pass after the last samples. For 3000 frames n is 1024, 1024, 952
    // and then 0; that last pass writes zero samples, which tells the encoder the stream has
    // ended, and sets done past frames to leave the loop.
    for (int done = 0; done <= frames;) {
        int n = std::min(1024, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = 0.25f * float(std::sin((done + i) * 0.05 * (c + 1)));
            vorbis_analysis_wrote(&vd, n);
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
            done = frames + 1;
        }
        // One write may complete no block or several, so blocks and their packets are drained
        // until none is left.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                flush(false);
            }
        }
    }
    flush(true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

} // namespace SoundFixtures
