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

// ---- Puzzle sounds ---------------------------------------------------------------------------
// Families of short sounds with the material or pitch as parameters, so that each puzzle's
// clicks, slides and beeps are one line in the table below.

// What a struck thing rings with: its modes (Hz), how long they ring, how much of the hit is
// noise (the contact) rather than tone.
struct Body {
    std::vector<double> modes;
    double ring;
    double noise;
};

const Body kWood{{620, 1450, 2300}, 0.012, 0.5};
const Body kStone{{380, 950, 2100}, 0.010, 0.8};
const Body kMetal{{2350, 3920, 6100}, 0.030, 0.3};
const Body kMetalBar{{1180, 3250, 6370}, 0.060, 0.2}; // a free bar's 1 : 2.76 : 5.4
const Body kSmallMetal{{2900, 5200}, 0.015, 0.4};
const Body kGlass{{3100, 5400, 8100}, 0.070, 0.15};
const Body kPlastic{{1800, 2900}, 0.008, 0.6};
const Body kCeramic{{1900, 4700, 7200}, 0.080, 0.2};
const Body kBone{{420, 1150}, 0.035, 0.3};
const Body kThud{{150, 330}, 0.030, 0.7};
const Body kHeavy{{110, 240, 900}, 0.050, 0.5};

// A thing struck `hits` times: `gap` seconds apart at first, each gap `shrink` times the one
// before (a bounce settles), each hit `fade` times as loud (a ratchet keeps its level).
Recipe Strike(Body body, int hits, double gap, double shrink, double fade, uint32_t seed)
{
    return [=](Buffer& b) {
        Noise noise(seed);
        // The contact noise is as dull as the body: a low body thuds, a high one ticks.
        const double dull = std::min(1.0, 6 * body.modes[0] / b.rate);
        double low = 0, at = 0, level = 1, step = gap;
        for (int h = 0; h < hits; ++h) {
            b.Add(at, 0.4, 0, [&, level](double t) {
                double tone = 0;
                for (size_t m = 0; m < body.modes.size(); ++m)
                    tone += std::sin(2 * kPi * body.modes[m] * t) * std::exp(-t * double(m + 1) * 0.6 / body.ring) /
                            double(m + 1);
                low += dull * (noise.Next() - low);
                const double contact = low / std::sqrt(dull) * std::exp(-t / 0.003);
                return level * std::min(1.0, t / 0.0005) * ((1 - body.noise) * tone + body.noise * contact);
            });
            at += step;
            step *= shrink;
            level *= fade;
        }
    };
}

// Something dragged over a surface: noise through a resonance that glides from one centre to
// another (`width` Hz wide), its loudness roughened by stick and slip (`grain` 0 smooth .. 1
// juddering) and, for metal, a share of tone ringing at the centre.
Recipe Scrape(double seconds, double from, double to, double width, double grain, double ring, uint32_t seed)
{
    return [=](Buffer& b) {
        Noise noise(seed), slip(seed + 1);
        double y1 = 0, y2 = 0, rough = 1, phase = 0;
        const double dt = 1.0 / b.rate;
        b.Add(0, seconds, 0, [&](double t) {
            const double centre = from + (to - from) * t / seconds;
            const double r = std::exp(-kPi * width / b.rate);
            const double y = 2 * r * std::cos(2 * kPi * centre * dt) * y1 - r * r * y2 + (1 - r) * noise.Next();
            y2 = y1;
            y1 = y;
            if ((slip.Next() + 1) * 0.5 < 0.004)
                rough = 1 - grain * (slip.Next() + 1) * 0.5;
            rough += (1 - rough) * 0.002;
            phase += 2 * kPi * centre * dt;
            const double ends = std::min(1.0, std::min(t / 0.02, (seconds - t) / 0.08));
            return ends * rough * (y * 8 + ring * std::sin(phase));
        });
    };
}

// A friction squeak: a buzzy tone that slides in pitch and wavers as the surfaces catch.
Recipe Squeak(double seconds, double from, double to, double waver, uint32_t seed)
{
    return [=](Buffer& b) {
        Noise noise(seed);
        double phase = 0, drift = 0;
        const double dt = 1.0 / b.rate;
        b.Add(0, seconds, 0, [&](double t) {
            drift += 0.01 * (noise.Next() - drift);
            phase += 2 * kPi * (from + (to - from) * t / seconds) * (1 + waver * drift) * dt;
            const double ends = std::min(1.0, std::min(t / 0.03, (seconds - t) / 0.06));
            return ends * (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase));
        });
    };
}

// Hiss of escaping air or steam: bright noise that swells in and dies away.
Recipe Hiss(double seconds, double brightness, double attack, uint32_t seed)
{
    return [=](Buffer& b) {
        Noise noise(seed);
        double low = 0;
        b.Add(0, seconds, 0, [&](double t) {
            const double n = noise.Next();
            low += (1 - brightness) * (n - low);
            const double env = std::min(1.0, t / attack) * std::min(1.0, (seconds - t) / (seconds * 0.5));
            return env * (n - low);
        });
    };
}

// Tones one after another, `gap` apart (0: a chord), each `length` long: `partials` weighs the
// harmonics (odd ones only: a square-ish electronic beep; all falling off: a struck string) and
// `decay` sets how they die away (a long one: held until the end).
Recipe Tones(std::vector<int> notes, double length, double gap, std::vector<double> partials, double decay)
{
    return [=](Buffer& b) {
        for (size_t i = 0; i < notes.size(); ++i) {
            const double f = Midi(notes[i]);
            b.Add(gap * double(i), length, 0, [=](double t) {
                double v = 0;
                for (size_t k = 0; k < partials.size(); ++k)
                    v += partials[k] * std::sin(2 * kPi * f * double(k + 1) * t) * std::exp(-t * double(k) * 3);
                return Envelope(t, 0.004, decay) * std::min(1.0, (length - t) / 0.01) * v;
            });
        }
    };
}

// Starts a recipe later in the sound.
Recipe Later(double delay, Recipe recipe)
{
    return [=](Buffer& b) {
        Buffer part(b.rate, b.channels, double(b.Frames()) / b.rate - delay);
        recipe(part);
        const size_t offset = size_t(delay * b.rate) * size_t(b.channels);
        for (size_t i = 0; i < part.data.size() && offset + i < b.data.size(); ++i)
            b.data[offset + i] += part.data[i];
    };
}

const std::vector<double> kSquare{1, 0, 0.33, 0, 0.2, 0, 0.14};
const std::vector<double> kString{1, 0.45, 0.25, 0.12, 0.06};
const std::vector<double> kSoft{1, 0.2};

// ---- Effects -------------------------------------------------------------------------------

enum class Kind { Ogg, Wav, Au };

struct Effect {
    std::string name; // the stem under Sounds/
    double seconds;
    Kind kind;
    Recipe recipe;
    bool preload; // listed in the resource manifest
    double peak = 0.7; // noise is set lower: the encoder overshoots on it
};

std::vector<Effect> Effects()
{
    std::vector<Effect> effects = {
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
        // The puzzles' sounds, loaded when first played. Peaks are set so that each sits near
        // -20 dBFS RMS: lower for held tones and noise, higher for the shortest clicks.
        {"wood_click", 0.12, Kind::Ogg, Strike(kWood, 1, 0, 1, 1, 20), false, 0.6},
        {"stone_click", 0.12, Kind::Ogg, Strike(kStone, 1, 0, 1, 1, 21), false, 0.6},
        {"metal_click", 0.15, Kind::Ogg, Strike(kMetal, 1, 0, 1, 1, 22), false, 0.5},
        {"metalbar_click", 0.3, Kind::Ogg, Strike(kMetalBar, 1, 0, 1, 1, 23), false, 0.5},
        {"glass_click", 0.3, Kind::Ogg, Strike(kGlass, 1, 0, 1, 1, 24), false, 0.5},
        {"gear_click", 0.15, Kind::Ogg, Strike(kSmallMetal, 2, 0.035, 1, 0.8, 25), false, 0.5},
        {"GEAR", 0.2, Kind::Ogg, Strike(kSmallMetal, 3, 0.045, 1, 0.9, 26), false, 0.5},
        {"stonegear_click", 0.2, Kind::Ogg, Strike(kStone, 3, 0.05, 1, 0.8, 27), false, 0.6},
        {"BTN_PUSH", 0.1, Kind::Ogg, Strike(kPlastic, 1, 0, 1, 1, 28), false, 0.6},
        {"BTN_POP", 0.1, Kind::Ogg, Strike(Body{{2600, 4100}, 0.006, 0.6}, 1, 0, 1, 1, 29), false, 0.6},
        {"TVCLICK", 0.12, Kind::Ogg, Strike(Body{{2600, 4100}, 0.006, 0.7}, 2, 0.03, 1, 0.6, 30), false, 0.6},
        {"TILE_BTN", 0.12, Kind::Ogg, Strike(Body{{700, 1700}, 0.015, 0.5}, 1, 0, 1, 1, 31), false, 0.6},
        {"SAFE_BUTTON", 0.15, Kind::Ogg, Strike(Body{{3300, 5100}, 0.02, 0.4}, 1, 0, 1, 1, 32), false, 0.5},
        {"SUITCASE_BUTTON", 0.15, Kind::Ogg, Strike(Body{{2200, 3700}, 0.012, 0.5}, 2, 0.025, 1, 0.7, 33), false, 0.5},
        {"plate", 0.4, Kind::Ogg, Strike(kCeramic, 3, 0.07, 0.6, 0.4, 34), false, 0.5},
        {"skull", 0.2, Kind::Ogg, Strike(kBone, 1, 0, 1, 1, 35), false, 0.5},
        {"COLLISION", 0.2, Kind::Ogg, Strike(Body{{180, 420}, 0.04, 0.4}, 1, 0, 1, 1, 36), false, 0.5},
        {"metalbar_fall", 0.8, Kind::Ogg, Strike(kMetalBar, 5, 0.16, 0.7, 0.55, 37), false, 0.5},
        {"lever", 0.45, Kind::Ogg, Both(Strike(kSmallMetal, 3, 0.04, 1, 0.8, 38), Later(0.14, Strike(kHeavy, 1, 0, 1, 1, 39))), false, 0.5},
        {"wood_slide", 0.5, Kind::Ogg, Scrape(0.5, 500, 380, 400, 0.6, 0, 40), false, 0.4},
        {"wood_slide1", 0.35, Kind::Ogg, Scrape(0.35, 650, 520, 400, 0.5, 0, 41), false, 0.5},
        {"slide", 0.4, Kind::Ogg, Scrape(0.4, 800, 600, 600, 0.4, 0, 42), false, 0.5},
        {"metalslide1", 0.4, Kind::Ogg, Scrape(0.4, 2200, 2600, 300, 0.2, 0.3, 43), false, 0.4},
        {"metalslide2", 0.4, Kind::Ogg, Scrape(0.4, 2600, 2000, 300, 0.2, 0.3, 44), false, 0.4},
        {"metalbar_slide", 0.45, Kind::Ogg, Scrape(0.45, 1800, 1500, 300, 0.3, 0.3, 45), false, 0.4},
        {"coin_slide", 0.3, Kind::Ogg, Scrape(0.3, 3200, 2800, 500, 0.2, 0.2, 46), false, 0.4},
        {"telescope", 0.5, Kind::Ogg, Scrape(0.5, 1200, 1800, 250, 0.1, 0.2, 47), false, 0.4},
        {"PAPER_PICKUP", 0.25, Kind::Ogg, Scrape(0.25, 4000, 5000, 3000, 0.9, 0, 48), false, 0.4},
        {"FLOWER", 0.3, Kind::Ogg, Scrape(0.3, 3000, 3500, 2500, 0.8, 0, 49), false, 0.4},
        {"rope", 0.5, Kind::Ogg, Both(Scrape(0.5, 300, 260, 200, 0.9, 0, 50), Squeak(0.4, 180, 150, 0.5, 51)), false, 0.4},
        {"book", 0.4, Kind::Ogg, Both(Scrape(0.25, 900, 700, 600, 0.5, 0, 52), Later(0.22, Strike(kThud, 1, 0, 1, 1, 53))), false, 0.5},
        // The walkers' steps: a soft thud and a shuffle.
        {"WG", 0.15, Kind::Ogg, Both(Strike(Body{{160, 380}, 0.02, 0.9}, 1, 0, 1, 1, 54), Scrape(0.12, 1500, 1200, 2000, 0.8, 0, 55)), false, 0.5},
        {"WW", 0.15, Kind::Ogg, Both(Strike(Body{{220, 520}, 0.02, 0.7}, 1, 0, 1, 1, 56), Scrape(0.1, 900, 800, 1200, 0.6, 0, 57)), false, 0.5},
        {"FISH", 0.45, Kind::Ogg, Both(Strike(Body{{300, 180}, 0.03, 0.5}, 1, 0, 1, 1, 58), Scrape(0.45, 2000, 700, 3000, 0.7, 0, 59)), false, 0.4},
        {"scales_squeak", 0.5, Kind::Ogg, Squeak(0.5, 900, 700, 0.3, 60), false, 0.25},
        {"valve", 0.35, Kind::Ogg, Squeak(0.35, 600, 750, 0.4, 61), false, 0.25},
        {"steam", 0.9, Kind::Ogg, Hiss(0.9, 0.7, 0.05, 62), false, 0.35},
        {"radio_tune", 0.4, Kind::Ogg, Both(Hiss(0.4, 0.4, 0.02, 63), Sweep(0.4, 1400, 900, 0.05)), false, 0.35},
        {"computer_beep", 0.1, Kind::Ogg, Tones({84}, 0.08, 0, kSquare, 0.06), false, 0.25},
        {"computer_ok", 0.25, Kind::Ogg, Tones({79, 86}, 0.09, 0.11, kSquare, 0.06), false, 0.25},
        {"computer_wrong", 0.45, Kind::Ogg, Tones({50, 49}, 0.18, 0.22, kSquare, 0.12), false, 0.25},
        {"radar_button", 0.1, Kind::Ogg, Both(Strike(kPlastic, 1, 0, 1, 1, 64), Tones({91}, 0.05, 0, kSoft, 10)), false, 0.35},
        {"virus", 0.45, Kind::Ogg, Tones({62, 58, 55, 51}, 0.1, 0.09, kSquare, 10), false, 0.25},
        {"ANTIDOT", 0.25, Kind::Ogg, Tones({72, 79}, 0.12, 0.06, kSoft, 0.06), false, 0.5},
        {"ANTIDOT_FINISH", 0.6, Kind::Ogg, Tones({72, 76, 79, 84}, 0.25, 0.08, kSoft, 0.1), false, 0.5},
        {"piano_wrong", 0.8, Kind::Ogg, Tones({59, 60, 66}, 0.8, 0, kString, 0.3), false, 0.5},
        {"put/default", 0.25, Kind::Ogg, Click(350, 0.04, 15), true},
        {"Magic", 1.5, Kind::Ogg, Chime({84, 88, 91, 96, 100}, 0.12, 0.35), true},
        {"Magic2", 1.5, Kind::Ogg, Chime({96, 91, 88, 84, 79}, 0.12, 0.35), true},
        {"Vial", 0.8, Kind::Ogg, Both(Sweep(0.6, 400, 900, 0.05), Chime({88}, 0.3, 0.15)), true},
        {"fire", 2.0, Kind::Ogg, Crackle(2.0, 0.01, 16), true, 0.45},
        {"stucco", 0.9, Kind::Ogg, Crackle(0.9, 0.03, 17), true, 0.45},
        {"zap", 0.5, Kind::Ogg, Sweep(0.5, 1800, 120, 0.3), true},
        {"ICE_WIND", 3.0, Kind::Ogg, Whoosh(3.0, 0.02, 0.08, 18), true},
        {"DRIP", 0.3, Kind::Ogg, Sweep(0.12, 1200, 2200, 0.0), true},
    };
    // The piano puzzle's eight keys, C major up from middle C.
    const int keys[] = {60, 62, 64, 65, 67, 69, 71, 72};
    for (int k = 0; k < 8; ++k)
        effects.push_back({"piano_" + std::to_string(k + 1), 1.0, Kind::Ogg, Tones({keys[k]}, 1.0, 0, kString, 0.35), false, 0.5});
    return effects;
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
        ok &= WriteFile("Sounds/" + e.name + Extension(e.kind), Encode(b, e.kind, e.peak));
        // zap also as MP3, which effects load only with the FMOD flag, before the Ogg file.
        if (e.name == "zap")
            ok &= WriteFile("Sounds/zap.mp3", AudioEncoders::EncodeMp3(b.Pcm(0.7), 1, 22050, 32));
    }
    return ok ? 0 : 1;
}
