// Writes the sample game's music and sound effects into a data folder: Ogg Vorbis tracks and
// ambient drones, one MP3 track and one tracker-module track (the stream player knows a file
// by its content, so they keep the playlist's names), and the short effects the shell, the
// in-game screen and the scene effects play by name. Everything is synthesised here from fixed
// recipes, so the files come out the same on every run.
//
// usage: makeaudio <data folder>
#include "AudioEncoders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string gRoot;
constexpr double kPi = 3.14159265358979323846;

bool WriteFile(const std::string& relative, const std::string& bytes)
{
    const std::filesystem::path path = std::filesystem::path(gRoot) / relative;
    std::filesystem::create_directories(path.parent_path());
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "makeaudio: cannot write %s\n", temp.string().c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    if (error) {
        std::fprintf(stderr, "makeaudio: cannot write %s: %s\n", path.string().c_str(), error.message().c_str());
        return false;
    }
    return true;
}

// A fixed random sequence, so that noise is the same on every run.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};

// Mono or stereo sound in floats, -1..1, built up by adding voices.
struct Buffer {
    int rate;
    int channels;
    std::vector<double> data;
    Buffer(int r, int c, double seconds) : rate(r), channels(c), data(size_t(seconds * r) * size_t(c), 0.0) {}
    size_t Frames() const { return data.size() / size_t(channels); }
    // Adds f(t) from `start` seconds for `length` seconds, with a pan -1..1.
    void Add(double start, double length, double pan, const std::function<double(double)>& f)
    {
        const size_t from = size_t(std::max(0.0, start) * rate);
        const size_t to = std::min(Frames(), size_t((start + length) * rate));
        const double left = channels == 2 ? std::min(1.0, 1.0 - pan) : 1.0;
        const double right = std::min(1.0, 1.0 + pan);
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
        double most = 1e-9;
        for (double v : data)
            most = std::max(most, std::abs(v));
        const double scale = peak / most;
        std::vector<int16_t> out(data.size());
        for (size_t i = 0; i < data.size(); ++i)
            out[i] = int16_t(std::lround(std::clamp(data[i] * scale, -1.0, 1.0) * 32767.0));
        return out;
    }
};

double Envelope(double t, double attack, double decay)
{
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

double Midi(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// ---- Music ---------------------------------------------------------------------------------

// A soft pad under a plucked arpeggio, four chords of `bar` seconds each, repeated.
Buffer Song(const std::vector<std::vector<int>>& chords, double bar, int repeats, int pluckOctave, double brightness)
{
    const double length = bar * double(chords.size()) * repeats;
    Buffer b(44100, 2, length);
    int step = 0;
    for (int r = 0; r < repeats; ++r) {
        for (size_t c = 0; c < chords.size(); ++c) {
            const double start = bar * double(r * int(chords.size()) + int(c));
            for (size_t n = 0; n < chords[c].size(); ++n) {
                const double f = Midi(chords[c][n]);
                const double pan = (double(n) - 1.0) * 0.4;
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
Buffer Drone(uint32_t seed, double seconds, double hum, double brightness)
{
    Buffer b(22050, 1, seconds);
    Noise noise(seed);
    double low = 0.0, lower = 0.0;
    b.Add(0, seconds, 0, [&](double t) {
        low += brightness * (noise.Next() - low);
        lower += 0.02 * (low - lower);
        const double swell = 0.6 + 0.4 * std::sin(2 * kPi * t / seconds * 2.0);
        // The ends meet, so the loop has no click.
        const double ends = std::min(1.0, std::min(t, seconds - t) / 0.5);
        return ends * (swell * lower * 3.0 + 0.15 * std::sin(2 * kPi * hum * t) + 0.08 * std::sin(2 * kPi * hum * 1.5 * t));
    });
    return b;
}

// The module track: four channels of single-cycle waves over Am, F, C, G.
std::string ModuleTrack()
{
    using AudioEncoders::ModNote;
    AudioEncoders::ModSong song;
    song.title = "stillreach tide";
    auto cycle = [](const std::string& name, int volume, const std::function<double(double)>& wave) {
        AudioEncoders::ModSample s;
        s.name = name;
        for (int i = 0; i < 32; ++i)
            s.data.push_back(int8_t(std::lround(std::clamp(wave(i / 32.0), -1.0, 1.0) * 100.0)));
        s.volume = volume;
        s.loopStart = 0;
        s.loopLength = 32;
        return s;
    };
    song.samples.push_back(cycle("bass", 48, [](double x) { return std::sin(2 * kPi * x) + 0.3 * std::sin(4 * kPi * x); }));
    song.samples.push_back(cycle("lead", 36, [](double x) { return x < 0.5 ? 0.8 : -0.8; }));
    song.samples.push_back(cycle("pad", 28, [](double x) { return 1.0 - 4.0 * std::abs(x - 0.5); }));
    AudioEncoders::ModSample hat;
    hat.name = "hat";
    Noise noise(77);
    for (int i = 0; i < 600; ++i)
        hat.data.push_back(int8_t(std::lround(noise.Next() * 90.0 * std::exp(-i / 120.0))));
    hat.volume = 30;
    song.samples.push_back(hat);

    // ProTracker periods, C to B, in three octaves.
    static const int kPeriods[3][12] = {
        {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453},
        {428, 404, 381, 360, 340, 321, 303, 286, 270, 254, 240, 226},
        {214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113}};
    // Root, third and fifth as (octave, semitone) for Am, F, C, G.
    const int chords[4][3] = {{9, 0, 4}, {5, 9, 0}, {0, 4, 7}, {7, 11, 2}};
    const int melody[4][8] = {{9, 0, 4, 0, 11, 9, 7, 4}, {5, 9, 0, 9, 7, 5, 4, 2},
                              {0, 4, 7, 4, 2, 0, 11, 7}, {7, 11, 2, 11, 9, 7, 5, 2}};
    for (int c = 0; c < 4; ++c) {
        AudioEncoders::ModPattern p{};
        for (int row = 0; row < 64; row += 8) {
            p.rows[row][0] = {1, kPeriods[0][chords[c][0]], 0, 0};
            p.rows[row][3] = {4, 428, 0, 0};
        }
        for (int row = 4; row < 64; row += 8)
            p.rows[row][3] = {4, 428, 0xC, 20};
        p.rows[0][2] = {3, kPeriods[1][chords[c][1]], 0, 0};
        p.rows[32][2] = {3, kPeriods[1][chords[c][2]], 0, 0};
        for (int n = 0; n < 8; ++n)
            p.rows[n * 8 + 2][1] = {2, kPeriods[2][melody[c][n]], 0, 0};
        song.patterns.push_back(p);
    }
    song.orders = {0, 1, 2, 3, 0, 1, 2, 3};
    return AudioEncoders::WriteMod(song);
}

// ---- Effects -------------------------------------------------------------------------------

using Recipe = std::function<void(Buffer&)>;

Recipe Click(double freq, double decay, uint32_t seed)
{
    return [=](Buffer& b) {
        Noise noise(seed);
        b.Add(0, 0.2, 0, [&](double t) {
            return Envelope(t, 0.001, decay) * (0.6 * std::sin(2 * kPi * freq * t) + 0.4 * noise.Next());
        });
    };
}

Recipe Chime(std::vector<int> notes, double gap, double decay)
{
    return [=](Buffer& b) {
        for (size_t i = 0; i < notes.size(); ++i) {
            const double f = Midi(notes[i]);
            b.Add(gap * double(i), decay * 4, 0, [=](double t) {
                const double env = Envelope(t, 0.003, decay);
                return env * (std::sin(2 * kPi * f * t) + 0.4 * std::sin(2 * kPi * 2.76 * f * t) * std::exp(-t * 6) +
                              0.2 * std::sin(2 * kPi * 5.4 * f * t) * std::exp(-t * 12));
            });
        }
    };
}

Recipe Whoosh(double seconds, double from, double to, uint32_t seed)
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

Recipe Crackle(double seconds, double density, uint32_t seed)
{
    return [=](Buffer& b) {
        Noise noise(seed), pops(seed + 1);
        double level = 0;
        b.Add(0, seconds, 0, [&](double t) {
            if ((pops.Next() + 1.0) * 0.5 < density)
                level = 1.0;
            level *= 0.995;
            return std::min(1.0, std::min(t, seconds - t) * 20) * (level * noise.Next() + 0.1 * noise.Next());
        });
    };
}

Recipe Sweep(double seconds, double from, double to, double wobble)
{
    return [=](Buffer& b) {
        double phase = 0;
        const double dt = 1.0 / b.rate;
        b.Add(0, seconds, 0, [&](double t) {
            const double f = from * std::pow(to / from, t / seconds) * (1.0 + wobble * std::sin(2 * kPi * 30 * t));
            phase += 2 * kPi * f * dt;
            return Envelope(t, 0.005, seconds / 3) * (std::sin(phase) + 0.3 * std::sin(3 * phase));
        });
    };
}

Recipe Both(Recipe a, Recipe b)
{
    return [=](Buffer& buffer) {
        a(buffer);
        b(buffer);
    };
}

enum class Kind { Ogg, Wav, Au };

struct Effect {
    const char* name; // the stem under Sounds/
    double seconds;
    Kind kind;
    Recipe recipe;
    bool preload; // listed in the resource manifest
    double peak = 0.7; // noise is set lower: the encoder overshoots on it
};

std::vector<Effect> Effects()
{
    return {
        {"BUTTON", 0.12, Kind::Wav, Click(1400, 0.02, 1), true},
        {"BTN", 0.12, Kind::Wav, Click(900, 0.025, 2), true},
        {"OK", 0.3, Kind::Ogg, Chime({76, 83}, 0.06, 0.08), true},
        {"PAGETURN", 0.45, Kind::Ogg, Whoosh(0.45, 0.5, 0.15, 3), true},
        {"DIARY_OPEN", 0.6, Kind::Ogg, Both(Whoosh(0.5, 0.2, 0.05, 4), Click(300, 0.05, 5)), true},
        {"DIARY_CLOSE", 0.5, Kind::Ogg, Both(Whoosh(0.4, 0.05, 0.2, 6), Click(220, 0.06, 7)), true},
        {"DIARY_ENTRY", 0.8, Kind::Ogg, Chime({72, 76, 79}, 0.09, 0.15), true},
        {"PANEL", 0.4, Kind::Ogg, Whoosh(0.4, 0.08, 0.3, 8), true},
        {"HINT", 1.2, Kind::Ogg, Chime({79, 84, 88, 91}, 0.1, 0.3), true},
        {"HINT_READY", 0.7, Kind::Ogg, Chime({84, 91}, 0.12, 0.2), true},
        {"TIP", 0.6, Kind::Ogg, Chime({74, 78}, 0.1, 0.15), true},
        {"TIP_NOTICE", 0.5, Kind::Au, Chime({81}, 0.0, 0.15), true},
        {"FOUND", 0.9, Kind::Ogg, Chime({72, 79, 84}, 0.07, 0.25), true},
        {"FOUND_MESSAGE_BOX", 1.0, Kind::Ogg, Chime({67, 72, 76, 79}, 0.08, 0.3), true},
        {"HO", 1.0, Kind::Ogg, Chime({60, 67, 72}, 0.12, 0.3), true},
        {"MISSED", 0.35, Kind::Ogg, Sweep(0.35, 300, 150, 0.0), true},
        {"CLUE", 0.8, Kind::Ogg, Chime({69, 76, 81}, 0.11, 0.2), true},
        {"COIN", 0.6, Kind::Ogg, Chime({88, 93}, 0.07, 0.15), true},
        {"ACH", 1.6, Kind::Ogg, Chime({72, 76, 79, 84, 88}, 0.12, 0.4), true},
        {"ITEM_PICKUP", 0.5, Kind::Ogg, Both(Whoosh(0.3, 0.1, 0.4, 9), Chime({84}, 0.0, 0.1)), true},
        {"ITEM_FLY", 0.7, Kind::Ogg, Whoosh(0.7, 0.05, 0.5, 10), true},
        {"ITEM_APPLY_OK", 0.8, Kind::Ogg, Chime({72, 76, 79, 84}, 0.06, 0.2), true},
        {"ZOOM_IN", 0.5, Kind::Ogg, Whoosh(0.5, 0.05, 0.45, 11), true},
        {"ZOOM_OUT", 0.5, Kind::Ogg, Whoosh(0.5, 0.45, 0.05, 12), true},
        {"FLASHLIGHT", 0.25, Kind::Ogg, Click(2000, 0.03, 13), true},
        {"TALK", 0.3, Kind::Ogg, Chime({67}, 0.0, 0.08), true},
        {"MESSAGE_BOX", 0.4, Kind::Ogg, Chime({71, 74}, 0.08, 0.1), true},
        {"jigsaw_place", 0.2, Kind::Ogg, Click(500, 0.03, 14), true},
        {"jigsaw_complete", 1.4, Kind::Ogg, Chime({72, 76, 79, 84, 79, 84}, 0.1, 0.3), true},
        {"put/default", 0.25, Kind::Ogg, Click(350, 0.04, 15), true},
        {"Magic", 1.5, Kind::Ogg, Chime({84, 88, 91, 96, 100}, 0.12, 0.35), true},
        {"Magic2", 1.5, Kind::Ogg, Chime({96, 91, 88, 84, 79}, 0.12, 0.35), true},
        {"Vial", 0.8, Kind::Ogg, Both(Sweep(0.6, 400, 900, 0.05), Chime({88}, 0.3, 0.15)), true},
        {"fire", 2.0, Kind::Ogg, Crackle(2.0, 0.01, 16), true, 0.45},
        {"stucco", 0.9, Kind::Ogg, Crackle(0.9, 0.03, 17), true, 0.45},
        {"zap", 0.5, Kind::Ogg, Sweep(0.5, 1800, 120, 0.3), true},
        {"ICE_WIND", 3.0, Kind::Ogg, Whoosh(3.0, 0.02, 0.08, 18), true},
        {"DRIP", 0.3, Kind::Ogg, Sweep(0.12, 1200, 2200, 0.0), true},
        // Played when the opening ends and released at once: not kept loaded.
        {"Part_1_final", 3.0, Kind::Ogg, Chime({57, 64, 69, 72, 76, 81}, 0.35, 0.8), false},
    };
}

std::string Encode(const Buffer& b, Kind kind, double peak)
{
    const std::vector<int16_t> pcm = b.Pcm(peak);
    switch (kind) {
    case Kind::Wav: return AudioEncoders::EncodeWav(pcm, b.channels, b.rate);
    case Kind::Au: {
        // 8-bit mu-law, as the effect loader reads it.
        std::string data;
        for (int16_t v : pcm) {
            int sample = v;
            const int sign = sample < 0 ? 0x80 : 0;
            sample = std::min(std::abs(sample), 32635) + 0x84;
            int exponent = 7;
            for (int mask = 0x4000; (sample & mask) == 0 && exponent > 0; mask >>= 1)
                --exponent;
            const int mantissa = (sample >> (exponent + 3)) & 0x0F;
            data.push_back(char(~(sign | (exponent << 4) | mantissa)));
        }
        std::string s = ".snd";
        auto be = [&s](uint32_t v) {
            for (int i = 3; i >= 0; --i)
                s.push_back(char((v >> (8 * i)) & 0xFF));
        };
        be(24);
        be(uint32_t(data.size()));
        be(1);
        be(uint32_t(b.rate));
        be(uint32_t(b.channels));
        return s + data;
    }
    case Kind::Ogg: break;
    }
    return AudioEncoders::EncodeOgg(pcm, b.channels, b.rate, 0.2f, 7);
}

const char* Extension(Kind kind)
{
    return kind == Kind::Wav ? ".wav" : kind == Kind::Au ? ".au" : ".ogg";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeaudio <data folder>\n");
        return 2;
    }
    gRoot = argv[1];
    bool ok = true;

    // Music: A minor, F, C, G and relatives; each track its own tempo and colour.
    const std::vector<std::vector<int>> menu = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    const std::vector<std::vector<int>> dusk = {{50, 53, 57}, {46, 50, 53}, {48, 52, 55}, {45, 49, 52}};
    const std::vector<std::vector<int>> shore = {{52, 55, 59}, {48, 52, 55}, {55, 59, 62}, {50, 54, 57}};
    const std::vector<std::vector<int>> search = {{45, 48, 52}, {41, 45, 48}, {43, 47, 50}, {40, 44, 47}};
    ok &= WriteFile("Sounds/menu.ogg", AudioEncoders::EncodeOgg(Song(menu, 3.0, 2, 1, 0.3).Pcm(0.6), 2, 44100, 0.0f, 101));
    ok &= WriteFile("Sounds/track1.ogg", AudioEncoders::EncodeOgg(Song(dusk, 2.5, 2, 1, 0.5).Pcm(0.6), 2, 44100, 0.0f, 102));
    ok &= WriteFile("Sounds/track2.ogg", AudioEncoders::EncodeMp3(Song(shore, 2.2, 2, 2, 0.2).Pcm(0.6), 2, 44100, 64));
    ok &= WriteFile("Sounds/track3.ogg", AudioEncoders::EncodeOgg(Song(search, 2.8, 2, 1, 0.6).Pcm(0.6), 2, 44100, 0.0f, 103));
    ok &= WriteFile("Sounds/track4.ogg", ModuleTrack());
    ok &= WriteFile("Sounds/track6.ogg", AudioEncoders::EncodeOgg(Song(menu, 2.0, 2, 2, 0.4).Pcm(0.6), 2, 44100, 0.0f, 104));
    const double hums[] = {55.0, 73.4, 41.2};
    const double airs[] = {0.05, 0.12, 0.02};
    for (int d = 0; d < 3; ++d)
        ok &= WriteFile("Sounds/drone" + std::to_string(d) + ".ogg",
                        AudioEncoders::EncodeOgg(Drone(uint32_t(200 + d), 10.0, hums[d], airs[d]).Pcm(0.5), 1, 22050,
                                                 0.0f, 110 + d));

    for (const Effect& e : Effects()) {
        Buffer b(22050, 1, e.seconds);
        e.recipe(b);
        ok &= WriteFile(std::string("Sounds/") + e.name + Extension(e.kind), Encode(b, e.kind, e.peak));
        // zap also as MP3, which effects load only with the FMOD flag, before the Ogg file.
        if (std::string(e.name) == "zap")
            ok &= WriteFile("Sounds/zap.mp3", AudioEncoders::EncodeMp3(b.Pcm(0.7), 1, 22050, 32));
    }
    return ok ? 0 : 1;
}
