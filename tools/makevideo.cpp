// Writes the sample game's cutscenes into a data folder: three short Theora videos drawn with
// cairo in the sample art style, each with its subtitles (the cutscene's settings file) and its
// synthesised sound track, and the lamp room at the top of the lighthouse, a location with a
// video in its window, a sparking storm lantern and the keeper's log naming the player.
// Everything is drawn and synthesised from fixed recipes, so the files come out the same on
// every run.
//
// usage: makevideo <data folder>   (after makesample: it adds to the files makesample wrote)
#include "AudioEncoders.h"
#include "AudioSynth.h"
#include "TheoraEncoder.h"
#include "sampleart/Objects.h"
#include "sampleart/Writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace SampleArt;

// Cutscene pictures: small, since the player stretches them over the screen, and the frames
// change little, which keeps the files small. The letterbox bars cover kBorder screen rows (half
// as many picture rows) at the top and the bottom, so nothing that matters is drawn there. The
// bottom bar holds a subtitle line (placed a line and a half above the bar's middle) above the
// 44 px skip button, so it is 104 rows high: the line then stands 12 rows below the picture's
// edge, not on it.
constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kFps = 12;
constexpr int kBorder = 104;
// Where a cutscene's moon stands, as a share of the way down to its horizon (at half the
// picture's height or lower): low enough that the top bar leaves it whole.
constexpr double kMoonBelowBar = 0.36;

using Shot = std::function<void(cairo_t*, int w, int h, double t)>;

struct Subtitle {
    const char* id;
    const char* text;
    double start, end;
};

// The videos are loose files beside the program, the settings go into the archive with the rest.
void WriteClip(const std::string& name, int width, int height, double seconds, int quality, const Shot& shot)
{
    TheoraEncoder::ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = int(seconds * kFps + 0.5);
    spec.fpsNum = kFps;
    spec.quality = quality;
    spec.fullChroma = false;
    spec.serial = 0x5600 + int(name.size());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    const std::vector<uint8_t> clip = TheoraEncoder::EncodeClip(spec, [&](int f, std::vector<uint8_t>& rgb) {
        cairo_t* cr = cairo_create(surface);
        shot(cr, width, height, double(f) / kFps);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
                p[0] = uint8_t(row[x] >> 16), p[1] = uint8_t(row[x] >> 8), p[2] = uint8_t(row[x]);
            }
        }
    });
    cairo_surface_destroy(surface);
    if (clip.empty()) {
        std::fprintf(stderr, "%s: cannot encode Video/%s.ogv\n", gTool.c_str(), name.c_str());
        gOk = false;
        return;
    }
    WriteText("Video/" + name + ".ogv", std::string(clip.begin(), clip.end()));
}

void WriteSettings(const std::string& name, const std::string& settings, const std::vector<Subtitle>& subtitles)
{
    std::string text = "<?xml version=\"1.0\"?>\n<settings>" + settings + "</settings>\n<subtitles>\n";
    char line[256];
    for (const Subtitle& s : subtitles) {
        std::snprintf(line, sizeof line, "  <line name=\"%s\" start=\"%.1f\" end=\"%.1f\" fade=\"0.8\" pos=\"bottom\"/>\n",
                      s.id, s.start, s.end);
        text += line;
    }
    WriteText("Video/" + name + ".xml", text + "</subtitles>\n");
}

std::string LanguageLines(const std::vector<Subtitle>& subtitles)
{
    std::string lines;
    for (const Subtitle& s : subtitles)
        lines += std::string("  <string name=\"") + s.id + "\" val=\"" + s.text + "\"/>\n";
    return lines;
}

void WriteSound(const std::string& relative, const AudioSynth::Buffer& b, double peak, int serial)
{
    WriteText(relative, AudioEncoders::EncodeOgg(b.Pcm(peak), b.channels, b.rate, 0.1f, serial));
}

// ---- Drawing --------------------------------------------------------------------------------

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
double Smooth(double v)
{
    v = Clamp01(v);
    return v * v * (3 - 2 * v);
}

// Glints drifting on the sea below the horizon, so the water moves.
void MovingGlints(cairo_t* cr, int w, int h, double horizon, double t, double brightness)
{
    for (int i = 0; i < 70; ++i) {
        const double depth = Hash(i * 13 + 7);
        const double y = horizon + (h - horizon) * depth * depth + 2;
        const double speed = 6 + 30 * depth;
        double x = std::fmod(Hash(i * 13 + 8) * w + t * speed, w + 60) - 30;
        const double len = 6 + 26 * depth;
        const double a = brightness * (0.1 + 0.25 * (1 - depth)) * (0.6 + 0.4 * std::sin(t * 2 + i));
        cairo_move_to(cr, x, y + std::sin(t * 1.7 + i) * 1.5);
        cairo_line_to(cr, x + len, y + std::sin(t * 1.7 + i) * 1.5);
        cairo_set_source_rgba(cr, 1, 0.92, 0.8, a);
        cairo_set_line_width(cr, 0.8 + depth * 1.2);
        cairo_stroke(cr);
    }
}

// The headland the lighthouse stands on, its crest at (x, y): rock from the crest down to the
// waterline, rocks at its foot, the sea in front of it.
void Headland(cairo_t* cr, int w, int h, double x, double y, double horizon)
{
    const double foot = horizon + (h - horizon) * 0.3;
    cairo_move_to(cr, x - w * 0.22, horizon + 4);
    cairo_curve_to(cr, x - w * 0.12, y + 4, x - w * 0.06, y, x, y);
    cairo_curve_to(cr, x + w * 0.08, y, x + w * 0.14, y + 6, w, y + 12);
    cairo_line_to(cr, w, foot);
    cairo_curve_to(cr, x + w * 0.05, foot + 4, x - w * 0.1, foot - 6, x - w * 0.22, horizon + 4);
    cairo_close_path(cr);
    FillVertical(cr, y, foot, Hex(0x4A4A54), Hex(0x16161C));
    Rocks(cr, x - w * 0.12, w, foot, h * 0.03, int(x) % 97);
}

// The lamp's beam from (x, y): it turns about the tower, so seen from the side it swings across
// and narrows as it points at or away from the viewer. Returns where it lights the sea.
double Beam(cairo_t* cr, int w, int h, double x, double y, double horizon, double phase, double strength)
{
    const double reach = std::cos(phase);
    const double towardViewer = std::sin(phase);
    const double length = w * 1.1 * reach;
    const double spread = h * (0.05 + 0.12 * (1 - std::fabs(reach)));
    const double a = strength * (0.35 + 0.35 * std::max(0.0, towardViewer) + 0.2 * std::fabs(reach));
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + length, y - spread * 0.6);
    cairo_line_to(cr, x + length, y + spread * 0.9);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + length, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.72, a);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.95, 0.72, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    Glow(cr, x, y, h * (0.06 + 0.06 * std::max(0.0, towardViewer)), Hex(0xFFF0B0), strength * 0.95);
    // The patch of sea under the beam.
    const double seaX = x + length * 0.55;
    cairo_save(cr);
    cairo_translate(cr, seaX, horizon + (h - horizon) * 0.35);
    cairo_scale(cr, 3.5, 0.5);
    cairo_arc(cr, 0, 0, h * 0.12, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_pattern_t* s = cairo_pattern_create_radial(seaX, horizon + (h - horizon) * 0.35, 0, seaX,
                                                     horizon + (h - horizon) * 0.35, h * 0.42);
    cairo_pattern_add_color_stop_rgba(s, 0, 1, 0.93, 0.7, strength * 0.35 * std::fabs(reach));
    cairo_pattern_add_color_stop_rgba(s, 1, 1, 0.93, 0.7, 0);
    cairo_set_source(cr, s);
    cairo_fill(cr);
    cairo_pattern_destroy(s);
    return seaX;
}

// A hooded figure sitting in a boat, rowing: the keeper's niece.
void Rower(cairo_t* cr, double x, double y, double scale, double stroke)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    // Oar, swinging with the stroke.
    cairo_move_to(cr, 0, -8);
    cairo_line_to(cr, -30 + 18 * stroke, 18);
    SetColor(cr, Hex(0x8A6A40));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Cloak and hood.
    cairo_move_to(cr, -11, 0);
    cairo_curve_to(cr, -10, -18, -4 + 3 * stroke, -28, 2 + 3 * stroke, -28);
    cairo_curve_to(cr, 8 + 3 * stroke, -28, 11, -16, 11, 0);
    cairo_close_path(cr);
    FillVertical(cr, -28, 0, Hex(0xA0403A), Hex(0x4A1A18));
    cairo_arc(cr, 2 + 3 * stroke, -24, 5, 0, 2 * M_PI);
    SetColor(cr, Hex(0xE8C8A8));
    cairo_fill(cr);
    cairo_arc(cr, 2 + 3 * stroke, -25, 7, M_PI * 1.05, M_PI * 1.95);
    cairo_set_line_width(cr, 3);
    SetColor(cr, Hex(0x5A1E1A));
    cairo_stroke(cr);
    // Her scarf, the one bright thing at dusk.
    cairo_move_to(cr, -3 + 3 * stroke, -18);
    cairo_line_to(cr, 8 + 3 * stroke, -18);
    SetColor(cr, Hex(0xF0D060));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The arrival: the keeper's niece rows in at dusk towards the pier under the dark lighthouse.
void Arrival(cairo_t* cr, int w, int h, double t)
{
    const double horizon = h * 0.5;
    DuskSeaAndSky(cr, w, h, horizon, false, 0.22, kMoonBelowBar);
    MovingGlints(cr, w, h, horizon, t, 1.0);
    Headland(cr, w, h, w * 0.82, h * 0.49, horizon);
    Lighthouse(cr, w * 0.82, h * 0.5, h * 0.34, false);
    // The pier's end, its posts standing in the water.
    cairo_rectangle(cr, w * 0.6, h * 0.66, w * 0.4, 7);
    FillVertical(cr, h * 0.66, h * 0.66 + 7, Hex(0x6A5238), Hex(0x3A2A1A));
    for (int i = 0; i < 6; ++i) {
        cairo_rectangle(cr, w * 0.61 + i * w * 0.07, h * 0.66, 6, h * 0.12);
        SetColor(cr, Hex(0x2A1E14));
        cairo_fill(cr);
    }
    // The boat: in from the left, slowing as it comes alongside.
    const double arrive = Smooth(t / 7.5);
    const double bx = -w * 0.2 + arrive * w * 0.72, by = h * 0.74 + 3 * std::sin(t * 2.3);
    const double stroke = std::sin(t * 3.2) * (1 - arrive * 0.8);
    // Its wake.
    for (int i = 1; i < 5; ++i) {
        cairo_move_to(cr, bx - i * 26, by + 14);
        cairo_line_to(cr, bx - i * 26 - 16, by + 14 + i);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.28 / i * (1 - arrive * 0.7));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    Rower(cr, bx + 50, by + 6, 1.0, stroke);
    cairo_save(cr);
    cairo_translate(cr, bx, by - 8);
    RowingBoat(cr, 120, 44);
    cairo_restore(cr);
    // Dusk deepens as she comes in.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source_rgba(cr, 0.02, 0.03, 0.1, 0.3 * t / 8);
    cairo_fill(cr);
}

// The opening the main menu plays at every start, drawn at the game's own size: the story
// before the game. The light keeps the coast for years; a storm puts it out; the dark tower
// stands through the winters; a letter calls the keeper's niece home; the title rises. The
// letterbox bars (kBorder rows) keep the subtitles below the picture.
constexpr int kOpeningW = 1280;
constexpr int kOpeningH = 800;
constexpr double kOpeningSeconds = 22.0;

// The storm's clouds rolling in over the sky, as dark as `cover` (0..1).
void StormClouds(cairo_t* cr, int w, double horizon, double t, double cover)
{
    cairo_rectangle(cr, 0, 0, w, horizon);
    cairo_set_source_rgba(cr, 0.03, 0.04, 0.08, 0.55 * cover);
    cairo_fill(cr);
    for (int i = 0; i < 14; ++i) {
        const double x = std::fmod(Hash(i * 11 + 3) * w * 1.4 + t * (30 + 25 * Hash(i * 11 + 4)), w * 1.4) - w * 0.2;
        const double y = horizon * (0.08 + 0.55 * Hash(i * 11 + 5));
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 2.6, 1.0);
        cairo_arc(cr, 0, 0, 40 + 50 * Hash(i * 11 + 6), 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 0.12, 0.13, 0.18, 0.85 * cover);
        cairo_fill(cr);
    }
}

// Slanting rain, or slow snow, over the whole picture.
void Falling(cairo_t* cr, int w, int h, double t, double rain, double snow)
{
    for (int i = 0; i < 120 && rain > 0; ++i) {
        const double speed = 900 + 300 * Hash(i * 5 + 1);
        const double y = std::fmod(Hash(i * 5 + 2) * h + t * speed, h + 40) - 40;
        const double x = std::fmod(Hash(i * 5 + 3) * w - y * 0.35 + w, w);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 10, y + 30);
        cairo_set_source_rgba(cr, 0.75, 0.8, 0.9, 0.35 * rain);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 90 && snow > 0; ++i) {
        const double y = std::fmod(Hash(i * 7 + 1) * h + t * (30 + 30 * Hash(i * 7 + 2)), h + 20) - 10;
        const double x = Hash(i * 7 + 3) * w + 14 * std::sin(t * 0.9 + i);
        cairo_arc(cr, x, y, 1.5 + 2 * Hash(i * 7 + 4), 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.7 * snow);
        cairo_fill(cr);
    }
}

// The letter that calls her home, lying on the picture's lower left.
void Letter(cairo_t* cr, int h, double x, double y, double alpha)
{
    const double lw = h * 0.66, lh = h * 0.32;
    cairo_push_group(cr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -0.05);
    RoundedRect(cr, 0, 0, lw, lh, 6);
    FillVertical(cr, 0, lh, Hex(0xF2E6C8), Hex(0xD2BE92), true);
    SetColor(cr, Hex(0x6A5030));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    const char* lines[] = {"The Stillreach light has been dark", "three winters. Your aunt's lamp",
                           "waits for a keeper. Come home.", "\u2014 the harbour of Stillreach"};
    SelectFont(cr, Face::Serif, lh * 0.095, false, true);
    for (int i = 0; i < 4; ++i)
        Label(cr, lines[i], lw * 0.47, lh * (0.2 + 0.19 * i), Hex(0x3A2A18), 0);
    // The wax seal.
    cairo_arc(cr, lw * 0.86, lh * 0.86, lh * 0.09, 0, 2 * M_PI);
    SetColor(cr, Hex(0xA02A20));
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

void Opening(cairo_t* cr, int w, int h, double t)
{
    const double horizon = h * 0.56;
    // The moon low enough to stand clear of the top letterbox bar.
    DuskSeaAndSky(cr, w, h, horizon, true, 0.22, 0.34);
    const double storm = Smooth((t - 5.5) / 2.0) * (1 - Smooth((t - 10.5) / 1.5));
    StormClouds(cr, w, horizon, t, storm);
    MovingGlints(cr, w, h, horizon, t, 0.5 + storm);
    const double lx = w * 0.72, top = h * 0.6, tall = h * 0.34;
    Headland(cr, w, h, lx, top - 4, horizon);
    Lighthouse(cr, lx, top, tall, false);
    // The light: steady for years, then it gutters in the storm and goes out.
    double light = 1;
    if (t > 8.4)
        light = t > 9.8 ? 0 : (std::sin(t * 37) > -0.2 ? 1 - (t - 8.4) / 1.4 : 0.15);
    if (light > 0) {
        Glow(cr, lx, top - tall * 0.86, h * 0.1, Hex(0xFFE9A0), 0.8 * light);
        Beam(cr, w, h, lx, top - tall * 0.86, horizon, M_PI * 0.6 + t * 1.1, light);
    }
    // A flash of lightning as the storm breaks.
    if (t > 7.6 && t < 8.1) {
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source_rgba(cr, 0.9, 0.92, 1, 0.45 * (1 - (t - 7.6) / 0.5));
        cairo_fill(cr);
    }
    Falling(cr, w, h, t, storm, Smooth((t - 11.0) / 1.5));
    // The letter slides up over the winter coast, then gives way to the title.
    const double letterIn = Smooth((t - 12.0) / 1.2), letterOut = Smooth((t - 16.2) / 0.8);
    // Right of the 128 columns the 4:3 view leaves off each side, so it is read whole there too.
    if (letterIn > 0 && letterOut < 1)
        Letter(cr, h, w * 0.14, h * 0.48 + (1 - letterIn) * h * 0.25, letterIn * (1 - letterOut));
    cairo_push_group(cr);
    SelectFont(cr, Face::Serif, h * 0.12, true);
    Label(cr, "Velmora", w * 0.36, h * 0.3 + 20 * (1 - Smooth((t - 16.6) / 2.0)), Rgb{0.95, 0.88, 0.7}, 3.0);
    SelectFont(cr, Face::Serif, h * 0.06, false, true);
    Label(cr, "Stillreach", w * 0.36, h * 0.42, Rgb{0.8, 0.85, 0.95}, 2.0);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, Smooth((t - 16.6) / 1.5));
    // In from black, and back to black before the menu.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source_rgba(cr, 0, 0, 0, Smooth(1 - t / 1.0) + Smooth((t - (kOpeningSeconds - 1.0)) / 1.0));
    cairo_fill(cr);
}

// The light returns: the lamp catches, then its beam sweeps the night sea.
void LightReturns(cairo_t* cr, int w, int h, double t)
{
    const double horizon = h * 0.55;
    DuskSeaAndSky(cr, w, h, horizon, true, 0.22, kMoonBelowBar);
    MovingGlints(cr, w, h, horizon, t, 0.7);
    const double lx = w * 0.45, top = h * 0.56, tall = h * 0.34;
    Headland(cr, w, h, lx, top - 4, horizon);
    Lighthouse(cr, lx, top, tall, false);
    const double lampY = top - tall * 0.86;
    const double catchUp = Smooth(t / 1.5);
    Glow(cr, lx, lampY, h * 0.05 + h * 0.1 * catchUp, Hex(0xFFE9A0), 0.3 + 0.6 * catchUp);
    if (t > 0.8)
        Beam(cr, w, h, lx, lampY, horizon, 0.4 + (t - 0.8) * 1.25, Smooth((t - 0.8) / 1.2));
}

// The beacon deck's overlay: an overlay is shown unscaled over the game, so this one is as big as
// the window. The restored beam swings out over the sea from the lantern above and finds the
// ship waiting beyond the rocks.
void BeaconSweep(cairo_t* cr, int w, int h, double t)
{
    const double horizon = h * 0.48;
    DuskSeaAndSky(cr, w, h, horizon, true, 0.22, kMoonBelowBar);
    MovingGlints(cr, w, h, horizon, t, 0.8);
    cairo_save(cr);
    cairo_translate(cr, w * 0.16, horizon - h * 0.09);
    Ship(cr, 150, 100);
    cairo_restore(cr);
    const double lx = w * 0.62, ly = h * 0.12;
    Beam(cr, w, h, lx, ly, horizon, M_PI * (0.55 + 0.4 * Smooth(t / 2.6)), Smooth(t / 0.6));
    // Seen from the deck: the lantern's copper eave over the lamp, the railing in front.
    cairo_move_to(cr, w * 0.4, 0);
    cairo_curve_to(cr, w * 0.48, h * 0.07, w * 0.76, h * 0.07, w * 0.84, 0);
    cairo_close_path(cr);
    FillVertical(cr, 0, h * 0.07, Hex(0x2A4A40), Hex(0x10201C));
    for (double x = 8; x < w; x += w / 28.0) {
        cairo_rectangle(cr, x, h * 0.8, 9, h * 0.2);
        SetColor(cr, Hex(0x101016));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, h * 0.8 - 7, w, 14);
    FillVertical(cr, h * 0.8 - 7, h * 0.8 + 7, Hex(0x3A3A46), Hex(0x101016));
}

// The finale: the ship comes in under the light and the picture fades to night.
void Finale(cairo_t* cr, int w, int h, double t)
{
    const double horizon = h * 0.5;
    DuskSeaAndSky(cr, w, h, horizon, true, 0.22, kMoonBelowBar);
    MovingGlints(cr, w, h, horizon, t, 0.8);
    const double lx = w * 0.8, top = h * 0.54, tall = h * 0.36;
    Headland(cr, w, h, lx, top - 4, horizon);
    Lighthouse(cr, lx, top, tall, false);
    Glow(cr, lx, top - tall * 0.86, h * 0.12, Hex(0xFFE9A0), 0.85);
    Beam(cr, w, h, lx, top - tall * 0.86, horizon, M_PI * 0.9 + t * 0.9, 1.0);
    // The ship grows from a speck on the horizon to a vessel near the harbour mouth.
    const double come = Smooth(t / 9.5);
    const double scale = 0.25 + 1.25 * come;
    const double sx = w * 0.1 + come * w * 0.48, sy = horizon + 4 + come * h * 0.3 + 2 * std::sin(t * 1.6);
    for (int i = 1; i < 6; ++i) {
        cairo_move_to(cr, sx - i * 22 * scale, sy + 2);
        cairo_line_to(cr, sx - i * 22 * scale - 18 * scale, sy + 2 + i * scale);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25 / i);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, sx - 80 * scale, sy - 108 * scale);
    cairo_scale(cr, scale, scale);
    Ship(cr, 160, 120);
    cairo_restore(cr);
    // The last second goes to black for the credits.
    if (t > 9) {
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source_rgba(cr, 0, 0, 0, Clamp01(t - 9));
        cairo_fill(cr);
    }
}

// The lamp room's glazing: mullions at every sixth of the width, a bar across, the panes down
// to the low wall.
constexpr int kRoomW = 1280, kRoomH = 800;
constexpr double kMullionHalf = 9, kBarTop = kRoomH * 0.34, kBarHeight = 8, kGlazingBottom = kRoomH * 0.62;

// The beam seen through the panes right of the lamp: light only, laid over the room's own sky
// and sea, so that nothing of the view can disagree with the room's. Its clip carries colour
// above and opacity below; the bars stand in front of the light and its edges fade out, so it
// shows no frame of its own. One sweep, left to right, per loop.
constexpr int kBeamW = 480, kBeamH = 320, kBeamX = 900, kBeamY = 300;
constexpr double kBeamLoop = 4.0;

// How much of the beam shows at (x, y) of the clip: 0 on a bar or beyond the glass, fading in
// from the clip's edges.
double BeamMask(double x, double y)
{
    const double roomX = x + kBeamX - kBeamW / 2.0, roomY = y + kBeamY - kBeamH / 2.0;
    double m = Clamp01(std::min(std::min(x, kBeamW - x), std::min(y, kBeamH - y)) / 40.0);
    for (int i = 0; i <= 6; ++i)
        m *= Clamp01((std::fabs(roomX - kRoomW * i / 6.0) - kMullionHalf) / 1.5);
    m *= Clamp01(std::max(kBarTop - roomY, roomY - (kBarTop + kBarHeight)) / 1.5);
    m *= Clamp01((kGlazingBottom - roomY) / 1.5);
    return m;
}

// The beam's strength at (x, y) of the clip at time t: a soft band, narrow high up and wide
// over the water, brighter where it lies on the sea below the horizon.
double BeamLight(double x, double y, double t)
{
    const double centre = -kBeamW * 0.3 + (t / kBeamLoop) * kBeamW * 1.6;
    const double half = 30 + 60 * y / kBeamH;
    const double d = (x - centre) / half;
    const double horizon = kRoomH * 0.5 - (kBeamY - kBeamH / 2.0);
    const double strength = y > horizon ? 0.6 : 0.4;
    return strength * std::exp(-d * d * 2) * BeamMask(x, y);
}

// A frame of the beam's clip: the colour in the upper half, its opacity as grey in the lower.
void BeamFrame(cairo_t* cr, int w, int h, double t)
{
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const int picture = h / 2;
    for (int y = 0; y < picture; ++y) {
        uint32_t* colour = reinterpret_cast<uint32_t*>(data + y * stride);
        uint32_t* opacity = reinterpret_cast<uint32_t*>(data + (y + picture) * stride);
        for (int x = 0; x < w; ++x) {
            const int a = int(Clamp01(BeamLight(x + 0.5, y + 0.5, t)) * 255 + 0.5);
            colour[x] = 0xFFF2BEu;
            opacity[x] = uint32_t(a) << 16 | uint32_t(a) << 8 | uint32_t(a);
        }
    }
    cairo_surface_mark_dirty(target);
}

// ---- Sound tracks -----------------------------------------------------------------------------

using AudioSynth::Buffer;
using AudioSynth::kPi;

// Waves washing in and out: filtered noise swelling every few seconds.
void Sea(Buffer& b, uint32_t seed, double level, double period)
{
    AudioSynth::Noise noise(seed);
    double low = 0, lower = 0;
    const double seconds = double(b.Frames()) / b.rate;
    b.Add(0, seconds, 0, [&](double t) {
        low += 0.08 * (noise.Next() - low);
        lower += 0.3 * (low - lower);
        const double swell = 0.35 + 0.65 * std::pow(0.5 + 0.5 * std::sin(2 * kPi * t / period), 2);
        const double ends = std::min(1.0, std::min(t, seconds - t) / 0.4);
        return level * ends * swell * lower * 4;
    });
}

// A slow pad of held chords, `bar` seconds each.
void Pad(Buffer& b, const std::vector<std::vector<int>>& chords, double bar, double level)
{
    for (size_t c = 0; c < chords.size(); ++c)
        for (int note : chords[c]) {
            const double f = AudioSynth::Midi(note);
            b.Add(bar * double(c), bar + 0.5, 0, [=](double t) {
                const double env = std::min(1.0, t / 0.8) * std::min(1.0, std::max(0.0, (bar + 0.5 - t) / 0.8));
                return level * env * (std::sin(2 * kPi * f * t) + 0.25 * std::sin(2 * kPi * 2.001 * f * t));
            });
        }
}

// A bell-like note struck at `start`.
void Bell(Buffer& b, double start, int note, double level)
{
    const double f = AudioSynth::Midi(note);
    b.Add(start, 3.0, 0, [=](double t) {
        return level * AudioSynth::Envelope(t, 0.004, 0.9) *
               (std::sin(2 * kPi * f * t) + 0.35 * std::sin(2 * kPi * 2.76 * f * t) * std::exp(-t * 4));
    });
}

// A ship's horn: a low, reedy tone.
void Horn(Buffer& b, double start, double length, double f)
{
    b.Add(start, length, 0, [=](double t) {
        const double env = std::min(1.0, t / 0.25) * std::min(1.0, std::max(0.0, (length - t) / 0.5));
        double v = 0;
        for (int k = 1; k <= 6; ++k)
            v += std::sin(2 * kPi * f * k * t) / k;
        return 0.35 * env * v;
    });
}

// Thunder at `start`: a crack, then a long low roll.
void Thunder(Buffer& b, double start, uint32_t seed)
{
    AudioSynth::Noise noise(seed);
    double low = 0;
    b.Add(start, 3.5, 0, [&](double t) {
        low += (0.02 + 0.3 * std::exp(-t * 6)) * (noise.Next() - low);
        return 1.6 * low * std::min(1.0, t / 0.02) * std::exp(-t * 0.9) * (0.7 + 0.3 * std::sin(t * 9));
    });
}

// The storm lantern's spark: a short crackle over a fizz.
Buffer Spark()
{
    Buffer b(22050, 1, 0.45);
    AudioSynth::Crackle(0.45, 0.04, 301)(b);
    AudioSynth::Sweep(0.2, 2600, 900, 0.2)(b);
    return b;
}

// ---- The lamp room -----------------------------------------------------------------------------

// The keeper's storm lantern hanging from the ceiling on its chain.
void StormLantern(cairo_t* cr, int w, int h)
{
    cairo_move_to(cr, w / 2.0, 0);
    cairo_line_to(cr, w / 2.0, h * 0.3);
    SetColor(cr, Hex(0x3A3A40));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    Glow(cr, w / 2.0, h * 0.62, w * 0.5, Hex(0xFFD070), 0.7);
    RoundedRect(cr, w * 0.25, h * 0.4, w * 0.5, h * 0.45, 6);
    FillVertical(cr, h * 0.4, h * 0.85, Hex(0xFFF0B0), Hex(0xE09830), true);
    Outline(cr, 3, {0.15, 0.15, 0.17});
    for (double x : {0.38, 0.62}) {
        cairo_move_to(cr, w * x, h * 0.4);
        cairo_line_to(cr, w * x, h * 0.85);
    }
    Outline(cr, 2, {0.15, 0.15, 0.17});
    cairo_move_to(cr, w * 0.2, h * 0.4);
    cairo_line_to(cr, w / 2.0, h * 0.3);
    cairo_line_to(cr, w * 0.8, h * 0.4);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x2A2A30));
    cairo_fill(cr);
    cairo_rectangle(cr, w * 0.22, h * 0.85, w * 0.56, h * 0.08);
    SetColor(cr, Hex(0x2A2A30));
    cairo_fill(cr);
}

// The keeper's log lying open on its lectern: the player's name is written on the right page.
void OpenLog(cairo_t* cr, int w, int h)
{
    for (int side = 0; side < 2; ++side) {
        RoundedRect(cr, side ? w / 2.0 : 6, 6, w / 2.0 - 6, h - 12, 8);
        FillVertical(cr, 0, h, Hex(0xF2E6C8), Hex(0xCDB88C), true);
        Outline(cr, 2, {0.35, 0.25, 0.12});
    }
    cairo_move_to(cr, w / 2.0, 8);
    cairo_line_to(cr, w / 2.0, h - 8);
    cairo_set_source_rgba(cr, 0.3, 0.2, 0.1, 0.5);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Old entries on the left page: ruled lines of faded ink.
    for (int i = 0; i < 6; ++i) {
        cairo_move_to(cr, 22, 24 + i * (h - 40) / 6.0);
        cairo_line_to(cr, w / 2.0 - 22 - 30 * Hash(i + 40), 24 + i * (h - 40) / 6.0);
    }
    cairo_set_source_rgba(cr, 0.3, 0.25, 0.35, 0.45);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void WriteLampRoom()
{
    WriteDrawing("Data/Lamproom/Lamproom_bg.png", kRoomW, kRoomH, [](cairo_t* cr, int w, int h) {
        // Night through the glazing that rings the room, iron mullions between the panes.
        DuskSeaAndSky(cr, w, h, h * 0.5, true);
        cairo_rectangle(cr, 0, 0, w, h * 0.1);
        FillVertical(cr, 0, h * 0.1, Hex(0x1A1A20), Hex(0x2E2E36));
        for (int i = 0; i <= 6; ++i) {
            const double x = w * i / 6.0;
            cairo_rectangle(cr, x - kMullionHalf, 0, 2 * kMullionHalf, kGlazingBottom);
            FillVertical(cr, 0, kGlazingBottom, Hex(0x2A2A32), Hex(0x15151A));
        }
        cairo_rectangle(cr, 0, kBarTop, w, kBarHeight);
        SetColor(cr, Hex(0x22222A));
        cairo_fill(cr);
        // The floor and the low wall under the glazing.
        cairo_rectangle(cr, 0, h * 0.62, w, h * 0.38);
        FillVertical(cr, h * 0.62, h, Hex(0x4A3A30), Hex(0x1E1612));
        for (int i = -8; i <= 8; ++i) {
            cairo_move_to(cr, w / 2.0 + i * w * 0.05, h * 0.62);
            cairo_line_to(cr, w / 2.0 + i * w * 0.14, h);
        }
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // The great lens on its pedestal in the middle of the room.
        cairo_rectangle(cr, w * 0.44, h * 0.5, w * 0.12, h * 0.26);
        FillVertical(cr, h * 0.5, h * 0.76, Hex(0x5A5A66), Hex(0x24242C));
        cairo_save(cr);
        cairo_translate(cr, w * 0.5 - 130, h * 0.14);
        Lamp(cr, 260, 260, false);
        cairo_restore(cr);
        // The shadows gather in the corners.
        cairo_pattern_t* v = cairo_pattern_create_radial(w * 0.5, h * 0.4, h * 0.25, w * 0.5, h * 0.5, w * 0.7);
        cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.6);
        cairo_set_source(cr, v);
        cairo_paint(cr);
        cairo_pattern_destroy(v);
    });
    WriteScene("Lamproom",
               {BackPlaque(),
                // The beam's clip over the panes; until its first frame nothing of it shows.
                // Where the 4:3 view shows the clip whole: the clip does not slide with the room.
                Art("VIDEO_LAMPBEAM", kBeamW, kBeamH, kBeamX, kBeamY, [](cairo_t*, int, int) {}),
                // The great lens burns only once the lamp below is lit; until then it stands cold,
                // and the cold one answers a click or an item with where its flame comes from.
                Art("LAMP", 260, 260, 640, 242, [](cairo_t* cr, int w, int h) { Lamp(cr, w, h, false); }),
                Art("STATIC_LENS_LIT", 260, 260, 640, 242, [](cairo_t* cr, int w, int h) { Lamp(cr, w, h, true); }),
                Art("EFFECT_HANG_LIGHT", 90, 180, 330, 190, [](cairo_t* cr, int w, int h) { StormLantern(cr, w, h); }),
                // Its bottom above the raised inventory bar (y 632 in the 4:3 view): a click where
                // a slot stood after the bar shut fell on the book.
                Art("LOGBOOK", 520, 130, 640, 560, [](cairo_t* cr, int w, int h) { OpenLog(cr, w, h); }),
                // The text object draws the language text in place of its picture.
                Art("!1LAMPROOM_LOG", 220, 100, 770, 560, [](cairo_t*, int, int) {})});
    // The room does not slide with the pointer in the 4:3 view (PARALLAX): the logbook's text,
    // drawn where the scene stands without a layer's slide, would part from its book.
    // The window plays however the player comes in: walking in (ENTER) or resuming a game saved
    // in the room (INIT). Before the lamp is lit the lens stands cold, no beam sweeps the sea and
    // the log has no watch written for tonight.
    WriteText("Data/Scripts/Lamproom.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="INDOOR DRONE=0 PARALLAX=1 IFCLEAR=LIGHT_ON ACTION=LAMP_COLD IFSET=LIGHT_ON HIDENOW=LAMP IFSET=LIGHT_ON PLAY=VIDEO_LAMPBEAM">
    <action name="ENTER" script="IFCLEAR=LIGHT_ON ACTION=LAMP_COLD IFCLEAR=LIGHT_ON BREAK HIDENOW=LAMP SHOWNOW=STATIC_LENS_LIT SHOWNOW=VIDEO_LAMPBEAM SHOWNOW=!1LAMPROOM_LOG PLAY=VIDEO_LAMPBEAM"/>
    <action name="LAMP_COLD" script="HIDENOW=STATIC_LENS_LIT HIDENOW=VIDEO_LAMPBEAM HIDENOW=!1LAMPROOM_LOG"/>
  </item>
  <item name="NAV_BACK" script="CURSOR=down"><action name="CLICK" script="NAV=GALLERY"/></item>
  <item name="LOGBOOK"><action name="CLICK" script="IFCLEAR=LIGHT_ON DIALOG=LAMPROOM_LOGBOOK_COLD IFSET=LIGHT_ON DIALOG=LAMPROOM_LOGBOOK"/></item>
  <item name="LAMP" script="CURSOR=magnify"><action name="CLICK" script="TIP=LAMPROOM_LAMP_COLD"/></item>
  <item name="OIL"><action name="APPLY" target="LAMP" script="TIP=LAMPROOM_LAMP_FIRST FREEZE"/></item>
  <item name="MATCHES"><action name="APPLY" target="LAMP" script="TIP=LAMPROOM_LAMP_FIRST FREEZE"/></item>
</items>
)");
    AppendToXml("Data/Scripts/all.xml", "</scripts>", "  <script name=\"Lamproom\"/>\n");
    // Only the clip with its opacity: the room plays "LAMPBEAM" from it when no plain clip is there.
    WriteClip("LAMPBEAM_", kBeamW, 2 * kBeamH, kBeamLoop, 32, BeamFrame);
    WriteText("Video/LAMPBEAM.xml", "<?xml version=\"1.0\"?>\n<settings><int name=\"LOOP\" val=\"1\"/></settings>\n");
    WriteSound("Sounds/SPARK.ogg", Spark(), 0.45, 401);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makevideo <data folder>\n");
        return 2;
    }
    gRoot = argv[1];
    gTool = "makevideo";

    const std::vector<Subtitle> arrival = {
        {"ARRIVAL_1", "Dusk on the Stillreach coast. A small boat brings the keeper's niece home.", 0.5, 3.9},
        {"ARRIVAL_2", "Above the pier the lighthouse stands dark. No lamp has burned since her aunt went away.",
         4.1, 7.7},
    };
    const std::vector<Subtitle> lightReturns = {
        {"LIGHTRETURNS_1", "The old wick catches, and the great lens fills with light.", 0.4, 2.9},
        {"LIGHTRETURNS_2", "Its beam sweeps the sea once more.", 3.1, 5.8},
    };
    const std::vector<Subtitle> finale = {
        {"FINALE_1", "Out of the dark, a ship answers the light.", 0.5, 3.4},
        {"FINALE_2", "She comes in safe under the beam, as ships did in the keeper's day.", 3.6, 6.9},
        {"FINALE_3", "The Stillreach light burns again.", 7.1, 9.6},
    };

    const std::vector<Subtitle> opening = {
        {"OPENING_1", "For forty years the Stillreach light kept the ships off the rocks.", 1.0, 5.6},
        {"OPENING_2", "Then, three winters ago, a storm came in off the sea, and the light went out.", 6.0, 11.0},
        {"OPENING_3", "Its keeper went away. No lamp has burned since, and the ships keep clear of the coast.",
         11.4, 16.2},
        {"OPENING_4", "Now a letter calls the keeper's niece home, to light it again.", 16.6, 21.0},
    };

    // The main menu opens with this one (its name is the menu's).
    WriteClip("Part_1_final", kOpeningW, kOpeningH, kOpeningSeconds, 32, Opening);
    WriteSettings("Part_1_final", "<int name=\"BORDER\" val=\"" + std::to_string(kBorder) + "\"/>", opening);
    // The story's scripts name them by these paths (INTRO=Data/video/arrival).
    WriteClip("Data/video/arrival", kWidth, kHeight, 8.0, 32, Arrival);
    const std::string bars = "<int name=\"BORDER\" val=\"" + std::to_string(kBorder) + "\"/>";
    WriteSettings("Data/video/arrival", bars, arrival);
    WriteClip("Data/video/lightreturns", kWidth, kHeight, 6.0, 32, LightReturns);
    WriteSettings("Data/video/lightreturns", bars, lightReturns);
    WriteClip("Data/video/finale", kWidth, kHeight, 10.0, 32, Finale);
    WriteClip("Data/video/beacon", 1280, 800, 3.0, 32, BeaconSweep);
    WriteSettings("Data/video/finale", bars, finale);

    // The sound tracks, played with each cutscene under its own name. The opening's is the
    // sound effect the menu plays with it: the sea, a horn from a passing ship while the light
    // burns, the storm's thunder, a winter chord and a bell as the title rises.
    {
        Buffer b(22050, 2, kOpeningSeconds);
        Sea(b, 531, 0.45, 4.0);
        Horn(b, 2.5, 1.6, 98.0);
        Thunder(b, 7.6, 533);
        Pad(b, {{50, 57, 62}, {50, 57, 62}, {45, 52, 57}, {46, 53, 58}, {43, 50, 55}, {45, 52, 57}, {46, 53, 58},
                {48, 55, 60}, {50, 57, 62}, {50, 57, 62}},
            2.2, 0.045);
        Bell(b, 16.6, 74, 0.2);
        Bell(b, 17.1, 81, 0.15);
        WriteSound("Sounds/Part_1_final.ogg", b, 0.6, 534);
    }
    {
        Buffer b(22050, 2, 8.0);
        Sea(b, 501, 0.5, 4.0);
        Pad(b, {{50, 57, 62}, {46, 53, 58}, {48, 55, 60}, {45, 52, 57}}, 2.0, 0.05);
        WriteSound("Sounds/Data/video/arrival.ogg", b, 0.6, 502);
    }
    {
        Buffer b(22050, 2, 6.0);
        Sea(b, 511, 0.35, 3.0);
        Bell(b, 0.8, 69, 0.25);
        Bell(b, 1.2, 76, 0.2);
        Pad(b, {{57, 64, 69}, {53, 60, 65}, {55, 62, 67}}, 2.0, 0.05);
        WriteSound("Sounds/Data/video/lightreturns.ogg", b, 0.6, 512);
    }
    {
        Buffer b(22050, 2, 10.0);
        Sea(b, 521, 0.4, 4.5);
        Horn(b, 2.0, 1.8, 98.0);
        Horn(b, 4.6, 1.2, 98.0);
        Pad(b, {{48, 55, 64}, {53, 57, 65}, {55, 59, 67}, {48, 55, 64}, {48, 52, 60}}, 2.0, 0.05);
        Bell(b, 7.1, 72, 0.2);
        Bell(b, 7.5, 79, 0.15);
        WriteSound("Sounds/Data/video/finale.ogg", b, 0.6, 522);
    }

    WriteLampRoom();

    std::string lines = LanguageLines(opening) + LanguageLines(arrival) + LanguageLines(lightReturns) + LanguageLines(finale);
    lines += "  <string name=\"LAMPROOM_LAMP_COLD\" val=\"The great lamp stands cold. Its flame comes from the keeper's lamp "
             "below.\"/>\n";
    lines += "  <string name=\"LAMPROOM_LAMP_FIRST\" val=\"This lamp burns from the keeper's lamp below: fill and light that one "
             "first.\"/>\n";
    lines += "  <string name=\"LAMPROOM_LOG\" val=\"Tonight's watch: %s. The light is in good hands.\"/>\n";
    lines += "  <string name=\"LAMPROOM_LOGBOOK\" val=\"The keeper's log. Every night of forty years is written here, "
             "and tonight's line bears your name.\"/>\n";
    lines += "  <string name=\"LAMPROOM_LOGBOOK_COLD\" val=\"The keeper's log. Forty years of nights, and then three winters of "
             "empty lines. Tonight's watch waits for a name: the lamp below must burn first.\"/>\n";
    AppendToXml("Data/Lang/Eng/lang.xml", "</variables>", lines);

    if (!gOk)
        return 1;
    std::printf("makevideo: wrote %s\n", gRoot.string().c_str());
    std::string scenes;
    for (const std::string& scene : gScenes)
        scenes += " " + scene;
    std::printf("makevideo: scenes to pack:%s\n", scenes.c_str());
    return 0;
}
