// Writes the game's sample data: the resource manifest, the language table, the splash pictures,
// the particle images the loading thread loads, and the cursor scene's picture and description.
// Every picture is drawn here from plain shapes.
//
//   makesample <data folder>
//
// Then: qelpack <data folder>/Data/cursors/cursors.txt <data folder> cursors
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "resources/ImageLib.h"

namespace fs = std::filesystem;
using Orvo::ImageLib::Image;

namespace {

fs::path gRoot;
bool gOk = true;

uint32_t Argb(int a, int r, int g, int b)
{
    auto c = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

void WriteText(const std::string& relative, const std::string& text)
{
    fs::path path = gRoot / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        gOk = false;
}

// A picture of w x h whose pixels come from paint(x, y).
void WritePicture(const std::string& relative, int w, int h, const std::function<uint32_t(int, int)>& paint)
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
    if (!Orvo::ImageLib::WritePNGImage(path.string(), image.get())) {
        std::fprintf(stderr, "makesample: cannot write %s\n", path.string().c_str());
        gOk = false;
    }
}

// Dusk sky over a still lake with a low sun: the title picture, in tone steps by `shade`.
uint32_t Splash(int x, int y, int w, int h, int shade)
{
    float fx = float(x) / w, fy = float(y) / h;
    float horizon = 0.62f;
    float sunX = 0.5f, sunY = 0.55f;
    float dx = (fx - sunX) * w / h, dy = fy - sunY;
    float sun = std::sqrt(dx * dx + dy * dy);
    int r, g, b;
    if (fy < horizon) {
        float t = fy / horizon;
        r = int(40 + 180 * t);
        g = int(30 + 90 * t);
        b = int(90 + 30 * (1 - t));
        if (sun < 0.08f) {
            r = 255, g = 220, b = 150;
        } else if (sun < 0.2f) {
            float glow = (0.2f - sun) / 0.12f;
            r += int(60 * glow), g += int(50 * glow), b += int(20 * glow);
        }
    } else {
        float t = (fy - horizon) / (1 - horizon);
        r = int(120 - 90 * t);
        g = int(70 - 50 * t);
        b = int(100 - 40 * t);
        // The sun's reflection, broken by ripples.
        if (std::fabs(fx - sunX) < 0.05f * (1 - t) + 0.01f && int(y / 3) % 2 == 0)
            r += 90, g += 70, b += 30;
    }
    // Distant hills along the horizon.
    float hill = horizon - 0.04f - 0.03f * std::sin(fx * 9.0f) - 0.02f * std::sin(fx * 23.0f + 1.0f);
    if (fy > hill && fy < horizon)
        r = 25 + shade, g = 20 + shade, b = 45 + shade;
    return Argb(255, r + shade, g + shade, b + shade);
}

// A soft round particle: colour with alpha falling off from the centre.
void Particle(const std::string& relative, int size, int r, int g, int b)
{
    WritePicture(relative, size, size, [=](int x, int y) {
        float c = (size - 1) / 2.0f;
        float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / (c + 0.5f);
        int a = d >= 1 ? 0 : int(255 * (1 - d) * (1 - d));
        return Argb(a, r, g, b);
    });
}

// An arrow pointing up-left with its tip at the top-left corner, black outline, white fill.
uint32_t ArrowCursor(int x, int y)
{
    if (y >= 22 || x > y)
        return 0;
    if (y >= 16 && x > 22 - y)
        return 0;
    bool edge = x == 0 || x == y || y == 21 || (y >= 16 && x == 22 - y);
    return edge ? Argb(255, 0, 0, 0) : Argb(255, 255, 255, 255);
}

// A pointing hand: a raised finger over a fist, tip at the top middle.
uint32_t HandCursor(int x, int y)
{
    auto inFinger = [](int px, int py) { return px >= 12 && px <= 17 && py >= 1 && py <= 14; };
    auto inFist = [](int px, int py) { return px >= 6 && px <= 25 && py >= 12 && py <= 28; };
    auto inside = [&](int px, int py) { return inFinger(px, py) || inFist(px, py); };
    if (x >= 32 || !inside(x, y))
        return 0;
    bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
    return edge ? Argb(255, 40, 25, 10) : Argb(255, 240, 205, 170);
}

const char* const kResources = R"(<?xml version="1.0"?>
<ResourceManifest>
  <Resources id="Init">
    <SetDefaults path="fonts" idprefix="FONT_"/>
    <Font id="OSPRAVEN" path="!sys:DejaVu Serif" size="28" bold="true"/>
    <Font id="OSPRAVENMEDIUM" path="!sys:DejaVu Serif" size="18"/>
    <Font id="OSPRAVENSMALL" path="!sys:DejaVu Sans" size="12"/>
    <Font id="OSPRAVENDIARY" path="!sys:DejaVu Serif" size="16" italic="true"/>
    <Font id="OSPRAVENDIARYSMALL" path="!sys:DejaVu Serif" size="12" italic="true"/>
    <Font id="OSPRAVENCREDITS" path="!sys:DejaVu Sans" size="16"/>
  </Resources>
  <Resources id="TitleScreen">
    <SetDefaults path="Data/images" idprefix="IMAGE_"/>
    <Image id="SPLASH" path="splash" a8r8g8b8="true"/>
    <Image id="SPLASH1280" path="splash1280" a8r8g8b8="true"/>
  </Resources>
  <Resources id="OSPRAVEN">
    <SetDefaults path="Data/images/particles" idprefix="IMAGE_"/>
    <Image id="FIREWORKS" path="fireworks"/>
    <Image id="LEAF" path="leaf"/>
    <Image id="FLAME" path="flame"/>
    <Image id="SMOKE" path="smoke"/>
    <Image id="SMOKESMALL" path="smokesmall"/>
    <Image id="ARROW" path="arrow"/>
    <Image id="FLARE" path="flare"/>
    <Image id="LENS_FLARE" path="lens_flare"/>
  </Resources>
  <Resources id="Game">
  </Resources>
</ResourceManifest>
)";

const char* const kLanguageTable = R"(<?xml version="1.0" encoding="windows-1252"?>
<variables>
  <string name="GAME_TITLE" val="Velmora - Stillreach"/>
  <string name="PAUSED" val="Paused"/>
</variables>
)";

// The cursor scene: the arrow and the hand side by side in one atlas; each object's placement
// is its hot-spot offset from the pointer (positions are object centres).
const char* const kCursorScene = R"(; atlas rectangles: arrow, hand
rect 0 0 32 32
rect 32 0 64 32
name cursor 0
name hand 1
object cursor 16 16 0 100 0 0
object hand 2 15 0 100 0 0
)";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesample <data folder>\n");
        return 2;
    }
    gRoot = argv[1];

    WriteText("properties/resources.xml", kResources);
    WriteText("Data/Lang/Eng/lang.xml", kLanguageTable);
    WriteText("Data/cursors/cursors.txt", kCursorScene);

    // The manifest's title pictures, a numbered splash in a lighter tone and the final picture.
    struct Size {
        int w, h;
        const char* suffix;
    };
    for (Size size : {Size{320, 240, ""}, Size{320, 200, "1280"}}) {
        std::string s = size.suffix;
        WritePicture("Data/images/splash" + s + ".png", size.w, size.h,
                     [&](int x, int y) { return Splash(x, y, size.w, size.h, 0); });
        WritePicture("Data/images/splash1" + s + ".png", size.w, size.h,
                     [&](int x, int y) { return Splash(size.w - 1 - x, y, size.w, size.h, 20); });
        WritePicture("Data/images/splash_final" + s + ".png", size.w, size.h,
                     [&](int x, int y) { return Splash(x, y, size.w, size.h, -20); });
    }

    Particle("Data/images/particles/fireworks.png", 16, 255, 230, 140);
    Particle("Data/images/particles/leaf.png", 16, 90, 150, 50);
    Particle("Data/images/particles/flame.png", 32, 255, 140, 30);
    Particle("Data/images/particles/smoke.png", 32, 150, 150, 150);
    Particle("Data/images/particles/smokesmall.png", 16, 150, 150, 150);
    Particle("Data/images/particles/arrow.png", 16, 255, 255, 255);
    Particle("Data/images/particles/flare.png", 32, 255, 250, 220);
    Particle("Data/images/particles/lens_flare.png", 64, 200, 220, 255);

    WritePicture("Data/cursors/cursors.png", 64, 32,
                 [](int x, int y) { return x < 32 ? ArrowCursor(x, y) : HandCursor(x - 32, y); });

    if (!gOk)
        return 1;
    std::printf("makesample: wrote %s\n", gRoot.string().c_str());
    return 0;
}
