// Sound files made from generated sound: a ProTracker module writer, and Ogg Vorbis, MP3 and
// WAV encoders over interleaved 16-bit PCM. Shared by makeaudio and the sound tests, so the
// game's music and the test fixtures are made the same way.
#pragma once

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace AudioEncoders {

// ---- ProTracker module ("M.K.", four channels) ---------------------------------------------

struct ModSample {
    std::string name;
    // The header counts the length in 16-bit words, so 131070 bytes become 65535, the most its
    // field holds; an odd last byte would be written but not counted, and the samples after it
    // would start one byte off.
    std::vector<int8_t> data; // even length, at most 131070 bytes
    int volume = 64;          // 0..64
    int loopStart = 0;        // bytes, even
    int loopLength = 0;       // bytes, even; 0: no loop
};

// One cell of a pattern, packed into four bytes by WriteMod; a zero in sample and period leaves
// the channel playing what it had.
struct ModNote {
    int sample = 0; // 1..31, 0: none
    int period = 0; // Amiga period, 0: none (428 is C in the middle octave)
    int effect = 0;
    int param = 0;
};

struct ModPattern {
    ModNote rows[64][4];
};

struct ModSong {
    std::string title;
    std::vector<ModSample> samples; // up to 31
    std::vector<ModPattern> patterns;
    // An entry indexes patterns, so the same pattern can be played many times but is stored once.
    std::vector<int> orders; // pattern numbers, 1..128 entries
};

// Builds the module in memory: a fixed header of 1084 bytes, then the patterns, then the sample
// data. Apart from the volume, values are not checked against the format's limits, so the caller
// must keep to those given at the fields.
inline std::string WriteMod(const ModSong& song)
{
    std::string out;
    // Cuts or zero-pads the text to exactly width bytes, since readers find the fields after it by
    // fixed offsets.
    auto put = [&out](const std::string& text, size_t width) {
        std::string field = text.substr(0, width);
        field.resize(width, '\0');
        out += field;
    };
    // The format is big-endian: period 428, 0x01AC, goes out as 01 AC.
    auto be16 = [&out](int v) {
        out.push_back(char((v >> 8) & 0xFF));
        out.push_back(char(v & 0xFF));
    };
    put(song.title, 20);
    for (size_t i = 0; i < 31; ++i) {
        // The header has 31 sample entries whatever the song uses; unused ones get a blank name
        // and zero length.
        const ModSample* s = i < song.samples.size() ? &song.samples[i] : nullptr;
        put(s ? s->name : "", 22);
        be16(s ? int(s->data.size() / 2) : 0);
        out.push_back('\0'); // finetune
        out.push_back(char(s ? std::clamp(s->volume, 0, 64) : 0));
        be16(s && s->loopLength > 0 ? s->loopStart / 2 : 0);
        // A loop length of one word is the format's way to say no loop; a 32-byte loop is written
        // as 16.
        be16(s && s->loopLength > 0 ? s->loopLength / 2 : 1);
    }
    out.push_back(char(song.orders.size()));
    out.push_back(char(127));
    for (size_t i = 0; i < 128; ++i)
        out.push_back(char(i < song.orders.size() ? song.orders[i] : 0));
    out += "M.K.";
    // The file holds no pattern count: players take the highest order entry plus one. Patterns
    // must therefore number exactly that, or the sample data is looked for in the wrong place.
    for (const ModPattern& p : song.patterns) {
        for (const auto& row : p.rows) {
            for (const ModNote& n : row) {
                // The sample number is split: its high four bits share a byte with the top of the
                // period, its low four with the effect. Sample 4, period 428, effect 0xC, param 20
                // becomes 01 AC 4C 14.
                out.push_back(char((n.sample & 0xF0) | ((n.period >> 8) & 0x0F)));
                out.push_back(char(n.period & 0xFF));
                out.push_back(char(((n.sample & 0x0F) << 4) | (n.effect & 0x0F)));
                out.push_back(char(n.param & 0xFF));
            }
        }
    }
    // Sample data follows without separators, in header order; a player finds each start by adding
    // up the lengths.
    for (const ModSample& s : song.samples)
        out.append(reinterpret_cast<const char*>(s.data.data()), s.data.size());
    return out;
}

// ---- PCM encoders --------------------------------------------------------------------------

inline void PutLE(std::string& s, uint32_t v, int bytes)
{
    // Lowest byte first: 44100, 0xAC44, in four bytes gives 44 AC 00 00.
    for (int i = 0; i < bytes; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}

// A 44-byte header followed by the samples; empty input gives a valid header with a data size of
// zero.
inline std::string EncodeWav(const std::vector<int16_t>& pcm, int channels, int rate)
{
    const uint32_t bytes = uint32_t(pcm.size() * 2);
    std::string s = "RIFF";
    // The RIFF size leaves out the tag and the size field itself, 8 of the 44 header bytes, hence
    // 36 plus the data.
    PutLE(s, bytes + 36, 4);
    s += "WAVEfmt ";
    PutLE(s, 16, 4);
    PutLE(s, 1, 2);
    PutLE(s, uint32_t(channels), 2);
    PutLE(s, uint32_t(rate), 4);
    // Bytes per second, then bytes per frame: mono at 22050 gives 44100 and 2.
    PutLE(s, uint32_t(rate * channels * 2), 4);
    PutLE(s, uint32_t(channels * 2), 2);
    PutLE(s, 16, 2);
    s += "data";
    PutLE(s, bytes, 4);
    for (int16_t v : pcm)
        PutLE(s, uint16_t(v), 2);
    return s;
}

// Empty on failure. quality -0.1 .. 1.0.
inline std::string EncodeOgg(const std::vector<int16_t>& pcm, int channels, int rate, float quality, int serial = 1)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Refuses combinations of channels, rate and quality it has no mode for. Only the info struct
    // exists by now, so it is all there is to clear.
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return "";
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    std::string out;
    // Moves finished pages to the output. Unforced, it takes only pages libogg considers full;
    // forced, it also closes a partly filled one.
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
    // Vorbis wants the first audio packet to start on a new page, so the headers are forced out
    // before any sound.
    flush(true);
    // Counts whole frames; samples left over from an incomplete last frame are dropped.
    const size_t frames = pcm.size() / size_t(channels);
    for (size_t done = 0;;) {
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            // Splits the interleaved samples into one float array per channel: in stereo, frame 10
            // of channel 1 comes from pcm[21]. Dividing by 32768 maps -32768 to exactly -1.
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = float(pcm[(done + i) * size_t(channels) + size_t(c)]) / 32768.0f;
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        } else {
            // Zero samples tell the encoder that the input has ended, so that it releases what it
            // holds and marks the last packet.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                flush(false);
            }
        }
        // Tested only after the blocks are drained, because the end mark above still yields
        // packets.
        if (n == 0)
            break;
    }
    flush(true);
    // Torn down in reverse order of setup, as the block and the analysis state depend on the info
    // struct.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Constant bit rate in kbit/s; empty on failure.
inline std::string EncodeMp3(const std::vector<int16_t>& pcm, int channels, int rate, int kbps)
{
    lame_global_flags* lame = lame_init();
    if (!lame)
        return "";
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    // Set to the input rate, as LAME may otherwise choose a lower one to suit the bit rate.
    lame_set_out_samplerate(lame, rate);
    lame_set_brate(lame, kbps);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(lame, 5);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return "";
    }
    const int frames = int(pcm.size() / size_t(channels));
    // LAME's stated worst case is 1.25 bytes per frame plus 7200; the rest is spare room. For 1000
    // frames that makes 1250 + 7200 + 16384 = 24834 bytes.
    std::vector<unsigned char> buffer(size_t(frames) * 5 / 4 + 7200 + 16384);
    int n;
    if (channels == 2) {
        n = lame_encode_buffer_interleaved(lame, const_cast<short*>(pcm.data()), frames, buffer.data(),
                                           int(buffer.size()));
    } else {
        n = lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, buffer.data(), int(buffer.size()));
    }
    std::string out;
    if (n >= 0) {
        out.assign(reinterpret_cast<char*>(buffer.data()), size_t(n));
        // LAME keeps back the last frames until flushed. The buffer can be reused because its
        // first contents are already copied to out; a failure here discards those too, so no
        // cut-off file is returned.
        n = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
        if (n >= 0)
            out.append(reinterpret_cast<char*>(buffer.data()), size_t(n));
        else
            out.clear();
    }
    lame_close(lame);
    return out;
}

} // namespace AudioEncoders
