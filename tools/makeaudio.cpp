// Writes the sample game's music and sound effects into a data folder: Ogg Vorbis tracks and
// ambient drones, one MP3 track and one tracker-module track (the stream player knows a file
// by its content, so they keep the playlist's names), and the short effects the shell, the
// in-game screen and the scene effects play by name. Everything is synthesised here from fixed
// recipes, so the files come out the same on every run.
//
// usage: makeaudio <data folder>
#include "AudioEncoders.h"
#include "AudioSynth.h"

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
using namespace AudioSynth;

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


// ---- Music ---------------------------------------------------------------------------------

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
        // The tiles puzzle's slide: loaded when first played, as it is not in the manifest.
        {"tile_click", 0.15, Kind::Ogg, Click(650, 0.02, 19), false},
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
