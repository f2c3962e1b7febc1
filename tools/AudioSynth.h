// Sound synthesis shared by the data tools: a float buffer voices are added to, a fixed noise
// sequence, and the recipes the sample game's music, effects and cutscene tracks are built from.
// Everything is deterministic, so the tools write the same files on every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace AudioSynth {

constexpr double kPi = 3.14159265358979323846;

// A fixed random sequence, so that noise is the same on every run.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    double Next()
    {
        // A linear congruential step; the unsigned arithmetic wraps at 32 bits by definition,
        // which keeps the sequence equal on every platform.
        state = state * 1664525u + 1013904223u;
        // Uses the upper 24 bits, as the low bits of such a generator repeat quickly. The result
        // runs from -1 to just under 1: an upper part of 0 gives -1, one of 2^23 gives 0.
        return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};

// Mono or stereo sound in floats, -1..1, built up by adding voices.
struct Buffer {
    int rate;
    int channels;
    // Interleaved by frame. Sums may go beyond 1 while voices are added; Pcm scales them at the
    // end.
    std::vector<double> data;
    // The frame count is truncated before multiplying by the channels, so there is never half a
    // frame: 0.5 s at 22050 in stereo is 11025 frames, 22050 values.
    Buffer(int r, int c, double seconds) : rate(r), channels(c), data(size_t(seconds * r) * size_t(c), 0.0) {}
    size_t Frames() const { return data.size() / size_t(channels); }
    // Adds f(t) from `start` seconds for `length` seconds, with a pan -1..1.
    void Add(double start, double length, double pan, const std::function<double(double)>& f)
    {
        const size_t from = size_t(std::max(0.0, start) * rate);
        // Whatever runs past the end is cut off, so a voice may be given a longer tail than the
        // buffer has room for.
        const size_t to = std::min(Frames(), size_t((start + length) * rate));
        // The near side stays at full level and the far side drops: pan 0.4 gives left 0.6 and
        // right 1. Mono ignores the pan.
        const double left = channels == 2 ? std::min(1.0, 1.0 - pan) : 1.0;
        const double right = std::min(1.0, 1.0 + pan);
        // Calls f once per frame in rising time, starting from 0 at the voice's own start.
        // Filters, noise and phases kept by the callers' lambdas rely on this order.
        for (size_t i = from; i < to; ++i) {
            const double v = f(double(i - from) / rate);
            if (channels == 2) {
                data[2 * i] += v * left;
                data[2 * i + 1] += v * right;
            } else {
                data[i] += v;
            }
        }
    }
    std::vector<int16_t> Pcm(double peak = 0.8) const
    {
        // The tiny floor keeps silence from dividing by zero.
        double most = 1e-9;
        for (double v : data)
            most = std::max(most, std::abs(v));
        // The loudest sample lands on peak, so quiet recipes are raised as well as loud ones
        // lowered; absolute gains inside a recipe matter only relative to each other.
        const double scale = peak / most;
        std::vector<int16_t> out(data.size());
        for (size_t i = 0; i < data.size(); ++i)
            out[i] = int16_t(std::lround(std::clamp(data[i] * scale, -1.0, 1.0) * 32767.0));
        return out;
    }
};

inline double Envelope(double t, double attack, double decay)
{
    // A straight rise to 1, then a fall to about 0.37 for every decay seconds. An attack of 0
    // skips the division, as t is not below it.
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

inline double Midi(int note)
{
    // Note 69 is A at 440 Hz and 12 notes double the pitch, so 57 gives 220.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A soft pad under a plucked arpeggio, four chords of `bar` seconds each, repeated.
inline Buffer Song(const std::vector<std::vector<int>>& chords, double bar, int repeats, int pluckOctave, double brightness)
{
    const double length = bar * double(chords.size()) * repeats;
    Buffer b(44100, 2, length);
    // Runs on across bars: with three-note chords, eight plucks leave the next bar starting on
    // index 8 % 3 = 2, so the figure varies. The remainder needs every chord to have a note.
    int step = 0;
    for (int r = 0; r < repeats; ++r) {
        for (size_t c = 0; c < chords.size(); ++c) {
            const double start = bar * double(r * int(chords.size()) + int(c));
            for (size_t n = 0; n < chords[c].size(); ++n) {
                const double f = Midi(chords[c][n]);
                const double pan = (double(n) - 1.0) * 0.4;
                // Each pad note lasts 0.3 s into the next bar. Its 0.6 s fade-out begins 0.3 s
                // before the bar line and overlaps the next chord's fade-in.
                b.Add(start, bar + 0.3, pan, [=](double t) {
                    const double env = std::min(1.0, t / 0.6) * std::min(1.0, std::max(0.0, (bar + 0.3 - t) / 0.6));
                    return 0.12 * env * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * 2.003 * f * t));
                });
            }
            // Eight plucks per bar over the chord.
            for (int p = 0; p < 8; ++p, ++step) {
                const int note = chords[c][size_t(step % int(chords[c].size()))] + 12 * pluckOctave;
                const double f = Midi(note);
                const double pan = std::sin(step * 0.7) * 0.6;
                b.Add(start + bar * p / 8.0, 1.2, pan, [=](double t) {
                    const double env = Envelope(t, 0.005, 0.25);
                    return 0.2 * env *
                           (std::sin(2 * kPi * f * t) + brightness * std::sin(2 * kPi * 3 * f * t) * std::exp(-t * 8));
                });
            }
        }
    }
    return b;
}

// A slow, filtered noise bed with a low hum: the ambience of a place.
inline Buffer Drone(uint32_t seed, double seconds, double hum, double brightness)
{
    Buffer b(22050, 1, seconds);
    Noise noise(seed);
    double low = 0.0, lower = 0.0;
    // Captured by reference, because the noise and both filter states must carry over from one
    // sample to the next.
    b.Add(0, seconds, 0, [&](double t) {
        // A one-pole low-pass: brightness 1 would pass the noise unchanged, smaller values dull
        // it. The next line smooths the result again.
        low += brightness * (noise.Next() - low);
        lower += 0.02 * (low - lower);
        // Makes two full cycles over the sound, between 0.2 and 1, so it has the same value at
        // both ends.
        const double swell = 0.6 + 0.4 * std::sin(2 * kPi * t / seconds * 2.0);
        // The ends meet, so the loop has no click.
        const double ends = std::min(1.0, std::min(t, seconds - t) / 0.5);
        return ends * (swell * lower * 3.0 + 0.15 * std::sin(2 * kPi * hum * t) + 0.08 * std::sin(2 * kPi * hum * 1.5 * t));
    });
    return b;
}


using Recipe = std::function<void(Buffer&)>;

inline Recipe Click(double freq, double decay, uint32_t seed)
{
    return [=](Buffer& b) {
        // Created when the recipe runs, not when it is made, so running it twice gives the same
        // noise.
        Noise noise(seed);
        b.Add(0, 0.2, 0, [&](double t) {
            return Envelope(t, 0.001, decay) * (0.6 * std::sin(2 * kPi * freq * t) + 0.4 * noise.Next());
        });
    };
}

inline Recipe Chime(std::vector<int> notes, double gap, double decay)
{
    return [=](Buffer& b) {
        for (size_t i = 0; i < notes.size(); ++i) {
            const double f = Midi(notes[i]);
            // After four decay times a note is down to about 2 percent, so cutting it there is
            // barely heard. Notes overlap when gap is shorter than that.
            b.Add(gap * double(i), decay * 4, 0, [=](double t) {
                const double env = Envelope(t, 0.003, decay);
                return env * (std::sin(2 * kPi * f * t) + 0.4 * std::sin(2 * kPi * 2.76 * f * t) * std::exp(-t * 6) +
                              0.2 * std::sin(2 * kPi * 5.4 * f * t) * std::exp(-t * 12));
            });
        }
    };
}

// Here from and to are low-pass coefficients between 0 and 1, not frequencies: higher is brighter.
inline Recipe Whoosh(double seconds, double from, double to, uint32_t seed)
{
    return [=](Buffer& b) {
        Noise noise(seed);
        double low = 0;
        b.Add(0, seconds, 0, [&](double t) {
            const double k = from + (to - from) * t / seconds;
            low += k * (noise.Next() - low);
            return std::sin(kPi * t / seconds) * low;
        });
    };
}

inline Recipe Crackle(double seconds, double density, uint32_t seed)
{
    return [=](Buffer& b) {
        Noise noise(seed), pops(seed + 1);
        double level = 0;
        b.Add(0, seconds, 0, [&](double t) {
            // The chance is taken per sample, so the pops per second depend on the rate: density
            // 0.01 at 22050 makes about 220.
            if ((pops.Next() + 1.0) * 0.5 < density)
                level = 1.0;
            // Falls by half in about 138 samples, roughly 6 ms at 22050.
            level *= 0.995;
            return std::min(1.0, std::min(t, seconds - t) * 20) * (level * noise.Next() + 0.1 * noise.Next());
        });
    };
}

inline Recipe Sweep(double seconds, double from, double to, double wobble)
{
    return [=](Buffer& b) {
        double phase = 0;
        const double dt = 1.0 / b.rate;
        b.Add(0, seconds, 0, [&](double t) {
            // Glides by equal ratios, as pitch is heard: 400 to 900 passes 600 halfway. Both ends
            // must be above zero.
            const double f = from * std::pow(to / from, t / seconds) * (1.0 + wobble * std::sin(2 * kPi * 30 * t));
            // The phase is summed step by step, because multiplying a changing frequency by t
            // would give the wrong pitch.
            phase += 2 * kPi * f * dt;
            return Envelope(t, 0.005, seconds / 3) * (std::sin(phase) + 0.3 * std::sin(3 * phase));
        });
    };
}

inline Recipe Both(Recipe a, Recipe b)
{
    // Both recipes add into the same buffer from time 0, so their relative levels survive the
    // later scaling.
    return [=](Buffer& buffer) {
        a(buffer);
        b(buffer);
    };
}

} // namespace AudioSynth
