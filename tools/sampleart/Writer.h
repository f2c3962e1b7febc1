// The sample data tools' writers: text files, pictures drawn pixel by pixel or with cairo, and
// scenes (a description for qelpack and an atlas holding every piece). Shared by the data tools
// so that each writes its scenes the same way.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources/ImageLib.h"
#include "sampleart/J2KWriter.h"
#include "sampleart/Objects.h"
#include "sampleart/Paint.h"
#include "sampleart/Pictures.h"

namespace SampleArt {

namespace fs = std::filesystem;
using Orvo::ImageLib::Image;

// The tool writing, named in its messages and in the scene descriptions it writes.
inline std::string gTool = "makesample";
inline fs::path gRoot;
inline bool gOk = true;

inline uint32_t Argb(int a, int r, int g, int b)
{
    auto c = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

inline void WriteText(const std::string& relative, const std::string& text)
{
    fs::path path = gRoot / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        gOk = false;
}

// A picture of w x h whose pixels come from paint(x, y), as PNG, or as JPEG 2000 for a ".jp2" or
// ".j2k" name.
inline void WritePicture(const std::string& relative, int w, int h, const std::function<uint32_t(int, int)>& paint)
{
    std::unique_ptr<Image> image(Orvo::ImageLib::AllocImage(w, h));
    if (!image) {
        gOk = false;
        return;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->mBits[y * w + x] = paint(x, y);
    fs::path path = gRoot / relative;
    fs::create_directories(path.parent_path());
    const std::string ext = path.extension().string();
    const bool written = ext == ".jp2" || ext == ".j2k" ? WriteJ2KPicture(path.string(), *image, ext == ".jp2")
                                                        : Orvo::ImageLib::WritePNGImage(path.string(), image.get());
    if (!written) {
        std::fprintf(stderr, "%s: cannot write %s\n", gTool.c_str(), path.string().c_str());
        gOk = false;
    }
}

// Stores a cairo surface as PNG: the surface's premultiplied pixels back to straight alpha.
inline bool StoreSurface(const std::string& relative, cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::unique_ptr<Image> image(Orvo::ImageLib::AllocImage(w, h));
    if (!image || !data)
        return false;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            auto channel = [&](int shift) { return a ? std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a) : 0; };
            image->mBits[y * w + x] = a ? a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0) : 0;
        }
    }
    fs::path path = gRoot / relative;
    fs::create_directories(path.parent_path());
    if (!Orvo::ImageLib::WritePNGImage(path.string(), image.get())) {
        std::fprintf(stderr, "%s: cannot write %s\n", gTool.c_str(), path.string().c_str());
        return false;
    }
    return true;
}

using Drawing = std::function<void(cairo_t*, int w, int h)>;

// A picture of w x h drawn with cairo.
inline void WriteDrawing(const std::string& relative, int w, int h, const Drawing& draw)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    draw(cr, w, h);
    cairo_destroy(cr);
    if (!StoreSurface(relative, surface))
        gOk = false;
    cairo_surface_destroy(surface);
}
// A rounded-looking button face: a border and a vertical shade.
inline uint32_t ButtonFace(int x, int y, int w, int h, int r, int g, int b)
{
    bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
    if ((x < 3 || x >= w - 3) && (y < 3 || y >= h - 3))
        return 0;
    int shade = 40 - 60 * y / h;
    return edge ? Argb(255, 230, 210, 150) : Argb(255, r + shade, g + shade, b + shade);
}

// One object of a generated scene: a shape of its own atlas rectangle placed at (x, y).
enum class Shape { Box, Round, Ring, Frame };

struct Piece {
    const char* name;
    int w, h;
    int x, y;
    int r, g, b;
    Shape shape = Shape::Box;
    // Drawn with cairo in its own rectangle when set; otherwise the shape above.
    Drawing art = nullptr;
    // Set on a location's way back: WriteScene moves it to the free place nearest its usual one.
    bool findsItsPlace = false;
    // Further frames after `art`, each in a rectangle of its own, and the object's track line
    // ("START END FADE MODE TX TY TFRAME TSCALE TANGLE"), written when set.
    std::vector<Drawing> moreFrames = {};
    std::string track = {};
    // The start angle in degrees (turning puzzles keep a non-zero one).
    int angle = 0;
};

// A piece drawn by `art`.
inline Piece Art(const char* name, int w, int h, int x, int y, Drawing art)
{
    Piece p{name, w, h, x, y, 0, 0, 0};
    p.art = std::move(art);
    return p;
}

// A button face with its label drawn in.
inline Drawing ButtonArt(Rgb base, std::string label, bool lit, bool pressed, double fontSize = 0)
{
    return [=](cairo_t* cr, int w, int h) { Button(cr, w, h, base, label, lit, pressed, fontSize); };
}

inline uint32_t PiecePixel(const Piece& p, int x, int y)
{
    const float cx = (p.w - 1) / 2.0f, cy = (p.h - 1) / 2.0f;
    const float dx = (x - cx) / (p.w / 2.0f), dy = (y - cy) / (p.h / 2.0f);
    const float d = std::sqrt(dx * dx + dy * dy);
    switch (p.shape) {
    case Shape::Round:
        return d <= 1 ? Argb(255, p.r, p.g, p.b) : 0;
    case Shape::Ring:
        return d <= 1 && d >= 0.8f ? Argb(255, p.r, p.g, p.b) : 0;
    case Shape::Frame: {
        const bool edge = x < 6 || y < 6 || x >= p.w - 6 || y >= p.h - 6;
        return edge ? Argb(255, p.r, p.g, p.b) : 0;
    }
    case Shape::Box:
    default:
        return ButtonFace(x, y, p.w, p.h, p.r, p.g, p.b);
    }
}

inline std::vector<std::string> gScenes;

// How long a close-up takes to zoom back out to its location (a little under 0.75 s), with a
// frame to spare: a solved close-up's message waits this long after its NAV, so that it opens
// over the location instead of over the shrinking, still unsolved board. A DELAY holds back only
// the one command after it.
constexpr const char* kZoomOutDelay = "0.8";

// Where a location's way back may stand: wherever it shows whole and clear of the HUD in both
// views, at every position of the 4:3 view, which shows 1024 of the scene's 1280 columns and
// slides its layers up to the whole difference (256 px) as the pointer goes from edge to edge
// (on the 2D display every layer slides that far). There the Menu panel covers x 0..124 from
// y 580, the right-hand panel x 880 and on from y 604, and the raised inventory bar everything
// from y 632; the wide view's HUD starts lower still. So the plaque either ends above the Menu
// panel's top and so stays on the screen even with the view scrolled right (x 288 and on),
// or, lower down, stands right of the panel's reach and left of the right-hand panel.
inline bool WayBackFitsTheViews(int x, int y, int w, int h)
{
    const int left = x - w / 2, right = left + w, top = y - h / 2, bottom = top + h;
    const int slide = 1280 - 1024;
    if (top < 300 || right > 872 || bottom > 631)
        return false;
    return bottom <= 576 ? left - slide >= 0 : left - slide >= 128;
}

// Moves a way back that finds its place to the free spot nearest its usual one (height counting
// thrice, so that it stays low): 4 px clear of every other piece of the scene but the effect
// areas, which take no click. A scene with no such spot is an error of the tool.
inline void PlaceWayBack(const std::string& scene, Piece& back, const std::vector<Piece>& pieces)
{
    auto clear = [&](int x, int y) {
        for (const Piece& p : pieces) {
            if (&p == &back || std::string(p.name).rfind("EFFECT_", 0) == 0)
                continue;
            if (std::abs(p.x - x) * 2 < p.w + back.w + 8 && std::abs(p.y - y) * 2 < p.h + back.h + 8)
                return false;
        }
        return true;
    };
    int best = -1, bestX = 0, bestY = 0;
    for (int y = 300; y <= 600; y += 4)
        for (int x = 288; x <= 840; x += 4) {
            const int cost = std::abs(x - back.x) + 3 * std::abs(y - back.y);
            if ((best < 0 || cost < best) && WayBackFitsTheViews(x, y, back.w, back.h) && clear(x, y)) {
                best = cost;
                bestX = x;
                bestY = y;
            }
        }
    if (best < 0) {
        std::fprintf(stderr, "%s: %s: no free place for %s\n", gTool.c_str(), scene.c_str(), back.name);
        gOk = false;
        return;
    }
    back.x = bestX;
    back.y = bestY;
    back.findsItsPlace = false;
}

// Writes a scene's description and atlas: every piece gets its own rectangle; pieces of one
// name share it. Rows wrap at 2048 pixels so that no atlas grows past what a texture holds.
inline void WriteScene(const std::string& scene, std::vector<Piece> pieces)
{
    for (Piece& p : pieces)
        if (p.findsItsPlace)
            PlaceWayBack(scene, p, pieces);
    std::string text = "; written by " + gTool + "\n";
    struct Place {
        int x, y;
    };
    std::vector<Place> places; // one per rectangle: each piece's own, then its further frames
    std::vector<size_t> firstRect;
    std::vector<std::string> names;
    int x = 0, y = 0, rowHeight = 0, width = 1;
    for (const Piece& p : pieces) {
        firstRect.push_back(places.size());
        for (size_t f = 0; f <= p.moreFrames.size(); ++f) {
            if (x > 0 && x + p.w > 2048) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
            places.push_back({x, y});
            text += "rect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + p.w) + " " +
                    std::to_string(y + p.h) + "\n";
            x += p.w;
            width = std::max(width, x);
            rowHeight = std::max(rowHeight, p.h);
        }
    }
    const int height = std::max(1, y + rowHeight);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (std::find(names.begin(), names.end(), pieces[i].name) != names.end())
            continue;
        names.push_back(pieces[i].name);
        text += std::string("name ") + pieces[i].name;
        for (size_t f = 0; f <= pieces[i].moreFrames.size(); ++f)
            text += " " + std::to_string(firstRect[i] + f);
        text += "\n";
    }
    for (const Piece& p : pieces) {
        text += std::string("object ") + p.name + " " + std::to_string(p.x) + " " + std::to_string(p.y) +
                " 0 100 " + std::to_string(p.angle) + " 0\n";
        if (!p.track.empty())
            text += "track " + p.track + "\n";
    }
    WriteText("Data/" + scene + "/" + scene + ".txt", text);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        for (size_t f = 0; f < p.moreFrames.size(); ++f) {
            const Place& at = places[firstRect[i] + 1 + f];
            cairo_save(cr);
            cairo_translate(cr, at.x, at.y);
            cairo_rectangle(cr, 0, 0, p.w, p.h);
            cairo_clip(cr);
            p.moreFrames[f](cr, p.w, p.h);
            cairo_restore(cr);
        }
        const Place& own = places[firstRect[i]];
        cairo_save(cr);
        cairo_translate(cr, own.x, own.y);
        cairo_rectangle(cr, 0, 0, p.w, p.h);
        cairo_clip(cr);
        if (p.art) {
            p.art(cr, p.w, p.h);
        } else {
            cairo_surface_flush(surface);
            unsigned char* data = cairo_image_surface_get_data(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            for (int py = 0; py < p.h; ++py) {
                uint32_t* row = reinterpret_cast<uint32_t*>(data + (own.y + py) * stride) + own.x;
                for (int px = 0; px < p.w; ++px) {
                    const uint32_t c = PiecePixel(p, px, py);
                    const uint32_t a = c >> 24;
                    auto pre = [&](int shift) { return (((c >> shift) & 0xFF) * a + 127) / 255; };
                    row[px] = a << 24 | pre(16) << 16 | pre(8) << 8 | pre(0);
                }
            }
            cairo_surface_mark_dirty(surface);
        }
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    if (!StoreSurface("Data/" + scene + "/" + scene + ".png", surface))
        gOk = false;
    cairo_surface_destroy(surface);
    gScenes.push_back(scene);
}
// A location's way back: a plaque low on the left, above the Menu panel's reach. WriteScene
// moves it aside where the location's own things stand there, within the places that suit every
// view (WayBackFitsTheViews).
inline Piece BackPlaque()
{
    Piece back = Art("NAV_BACK", 64, 62, 300, 544, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 10);
        FillVertical(cr, 0, h, Hex(0x3A2C20), Hex(0x1A120A), true);
        SetColor(cr, Hex(0xC9A860));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, (w - 36) / 2.0, 2);
        DirectionArrow(cr, 36, 34, M_PI / 2);
        cairo_restore(cr);
        SelectFont(cr, Face::Serif, 14, true);
        Label(cr, "Back", w / 2.0, h - 14, Hex(0xF1E4C0), 1);
    });
    back.findsItsPlace = true;
    return back;
}

// The way back at a place of the tool's own choosing (a close-up that does not scroll, or one
// whose usual place lies under its puzzle).
inline Piece BackPlaqueAt(int x, int y)
{
    Piece back = BackPlaque();
    back.x = x;
    back.y = y;
    back.findsItsPlace = false;
    return back;
}

// A done close-up's small "Solved" plate, centred at (x, y): shown once its puzzle is done and on
// every later entry, as a puzzle not made again (a saved game read back) may draw nothing.
inline Piece DonePlate(int x, int y)
{
    return Art("DONE_PLATE", 150, 40, x, y, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 9);
        FillVertical(cr, 0, h, Hex(0x8A6A3A), Hex(0x4A3418), true);
        SetColor(cr, Hex(0xD8B868));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        SelectFont(cr, Face::Serif, 19, true);
        Label(cr, "Solved", w / 2.0, h / 2.0, Hex(0xF1E4C0));
    });
}

// Adds lines before the closing tag of an XML file another tool wrote (the language table, the
// script list), so that a later tool can extend them. False when the file or the tag is missing.
// The "HINT" action of a puzzle close-up's INIT item. The hint button skips a puzzle only while
// it is in play; before that (or for a puzzle that is never skipped) the hint marks the object
// the puzzle is played on, not the way out of a close-up that has none. A puzzle that wants
// something done in its close-up first (a part to fit, a panel to open) marks that while it shows.
inline std::string CloseUpHint(const std::string& flag, const std::string& object, const std::string& first = "")
{
    if (flag.empty() || object.empty())
        return "";
    const std::string before = first.empty() ? "" : " IFCLEAR=" + flag + " HINT=" + first;
    return "    <action name=\"HINT\" script=\"IFCLEAR=" + flag + " HINT=" + object + before + "\"/>\n";
}

inline bool AppendToXml(const std::string& relative, const std::string& closingTag, const std::string& lines)
{
    const fs::path path = gRoot / relative;
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.rfind(closingTag);
    if (!in.good() && !in.eof())
        return false;
    if (at == std::string::npos) {
        std::fprintf(stderr, "%s: no %s to add to\n", path.string().c_str(), closingTag.c_str());
        gOk = false;
        return false;
    }
    text.insert(at, lines);
    WriteText(relative, text);
    return true;
}

} // namespace SampleArt
