// Music files for the tests: a small tracker module whose orders can be told apart, a sine as
// PCM, and the decodes the libraries themselves make of a file, as references for the mix.
#pragma once

#include "AudioEncoders.h"

#include <libopenmpt/libopenmpt.hpp>
#include <mpg123.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace MusicFixtures {

// One row lasts 882 frames at speed 1 and 125 BPM, so each 64-row order lasts this long.
constexpr int kFramesPerOrder = 64 * 882;

// `orders` orders, each its own pattern: a looped square wave started at row 0 at a pitch of
// its own, at half volume so that an amplified mix does not clip.
inline std::string TestModule(int orders)
{
    AudioEncoders::ModSong song;
    song.title = "test";
    AudioEncoders::ModSample square;
    square.name = "square";
    for (int i = 0; i < 64; ++i)
        square.data.push_back(int8_t(i < 32 ? 40 : -40));
    square.volume = 32;
    square.loopStart = 0;
    square.loopLength = 64;
    song.samples.push_back(square);
    static const int kPeriods[] = {428, 214, 856, 285, 570, 320};
    for (int o = 0; o < orders; ++o) {
        AudioEncoders::ModPattern p{};
        p.rows[0][0] = {1, kPeriods[o % 6], 0xF, 1}; // speed 1: one tick per row
        p.rows[0][1] = {1, kPeriods[(o + 2) % 6], 0, 0};
        song.patterns.push_back(p);
        song.orders.push_back(o);
    }
    return AudioEncoders::WriteMod(song);
}

// A sine of `frames` frames, a different pitch on each side.
inline std::vector<int16_t> Sine(int channels, int rate, int frames, double amplitude = 8000.0)
{
    std::vector<int16_t> pcm;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm.push_back(int16_t(amplitude * std::sin(2.0 * M_PI * (330.0 + 110.0 * c) * i / rate)));
    return pcm;
}

// libopenmpt's own rendering of a module from its start, at 44100 Hz stereo.
inline std::vector<int16_t> ModuleReference(const std::string& bytes, int frames)
{
    std::ostringstream log;
    openmpt::module module(bytes.data(), bytes.size(), log);
    std::vector<int16_t> out(size_t(frames) * 2);
    size_t done = 0;
    while (done < size_t(frames)) {
        size_t n = module.read_interleaved_stereo(44100, size_t(frames) - done, out.data() + done * 2);
        if (n == 0)
            break;
        done += n;
    }
    out.resize(done * 2);
    return out;
}

// libmpg123's own decode of a whole file.
inline std::vector<int16_t> Mp3Reference(const std::string& path, int* channels = nullptr)
{
    std::vector<int16_t> out;
    mpg123_init();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h || mpg123_open(h, path.c_str()) != MPG123_OK)
        return out;
    long rate = 0;
    int ch = 0, encoding = 0;
    mpg123_getformat(h, &rate, &ch, &encoding);
    mpg123_format_none(h);
    mpg123_format(h, rate, ch, MPG123_ENC_SIGNED_16);
    unsigned char buffer[8192];
    for (;;) {
        size_t got = 0;
        int r = mpg123_read(h, buffer, sizeof buffer, &got);
        const auto* s = reinterpret_cast<const int16_t*>(buffer);
        out.insert(out.end(), s, s + got / 2);
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_close(h);
    mpg123_delete(h);
    if (channels)
        *channels = ch;
    return out;
}

} // namespace MusicFixtures
