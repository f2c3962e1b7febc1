// Writes the game's sample data: the resource manifest, the language table, the splash pictures,
// the particle images the loading thread loads, and the cursor scene's picture and description.
// Every picture is drawn here from plain shapes.
//
//   makesample <data folder>
//
// Then: qelpack <data folder>/Data/<scene>/<scene>.txt <data folder> <scene> for the scenes
// cursors, MainMenu, MessageBox, NewGame and Profile.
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
  <string name="WELCOME" val="Welcome, "/>
  <string name="DEFAULT_PLAYER" val="Player"/>
  <string name="OK" val="OK"/>
  <string name="CANCEL" val="Cancel"/>
  <string name="YES" val="Yes"/>
  <string name="NO" val="No"/>
  <string name="QUIT_HEADER" val="Quit"/>
  <string name="QUIT_TEXT" val="Leave the game?"/>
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

// The main menu: six buttons in a column, each with a brighter highlight over it, the profile
// label and the logo. The art is 1280 wide; buttons share one plain and one lit frame.
const char* const kMainMenuScene = R"(; atlas rectangles: button, lit button, profile label, logo
rect 0 0 160 40
rect 160 0 320 40
rect 0 40 200 70
rect 0 70 300 128
name PLAY 0
name OPTIONS 0
name PROFILES 0
name EXIT 0
name HELP 0
name IGLOO 0
name PLAY_HIGHLIGHT 1
name OPTIONS_HIGHLIGHT 1
name PROFILES_HIGHLIGHT 1
name EXIT_HIGHLIGHT 1
name HELP_HIGHLIGHT 1
name IGLOO_HIGHLIGHT 1
name PROFILE 2
name LOGO 3
object LOGO 640 150 0 100 0 0
object PLAY 640 300 0 100 0 0
object OPTIONS 640 360 0 100 0 0
object PROFILES 640 420 0 100 0 0
object EXIT 640 480 0 100 0 0
object HELP 640 540 0 100 0 0
object IGLOO 640 600 0 100 0 0
object PLAY_HIGHLIGHT 640 300 0 100 0 0
object OPTIONS_HIGHLIGHT 640 360 0 100 0 0
object PROFILES_HIGHLIGHT 640 420 0 100 0 0
object EXIT_HIGHLIGHT 640 480 0 100 0 0
object HELP_HIGHLIGHT 640 540 0 100 0 0
object IGLOO_HIGHLIGHT 640 600 0 100 0 0
object PROFILE 640 700 0 100 0 0
)";

// The message box on 1024-wide art: the panel and the OK and second button sets side by side
// below its text. '~' is a blank in the scene's names.
const char* const kMessageBoxScene = R"(; atlas rectangles: panel, idle, pressed, hover button
rect 0 0 400 200
rect 400 0 520 40
rect 400 40 520 80
rect 400 80 520 120
name OPTIONS_BG 0
name OK_Unpressed~copy 1
name OK_Pressed~copy 2
name OK_MouseOn~copy 3
name CREDITS_Unpressed 1
name CREDITS_Pressed 2
name CREDITS_MouseOn 3
object OPTIONS_BG 512 384 0 100 0 0
object OK_Unpressed~copy 440 440 0 100 0 0
object OK_Pressed~copy 440 440 0 100 0 0
object OK_MouseOn~copy 440 440 0 100 0 0
object CREDITS_Unpressed 584 440 0 100 0 0
object CREDITS_Pressed 584 440 0 100 0 0
object CREDITS_MouseOn 584 440 0 100 0 0
)";

// The new-profile and profiles screens on the message box's atlas: the panel, then idle,
// pressed and hover button faces.
const char* const kNewGameScene = R"(rect 0 0 400 200
rect 400 0 520 40
rect 400 40 520 80
rect 400 80 520 120
name NEW_GAME_BG 0
name OK_Unpressed 1
name OK_Pressed 2
name OK_MouseOn 3
name CANCEL_Unpressed 1
name CANCEL_Pressed 2
name CANCEL_MouseOn 3
object NEW_GAME_BG 512 384 0 100 0 0
object OK_Unpressed 440 440 0 100 0 0
object OK_Pressed 440 440 0 100 0 0
object OK_MouseOn 440 440 0 100 0 0
object CANCEL_Unpressed 584 440 0 100 0 0
object CANCEL_Pressed 584 440 0 100 0 0
object CANCEL_MouseOn 584 440 0 100 0 0
)";

const char* const kProfileScene = R"(rect 0 0 400 200
rect 400 0 520 40
rect 400 40 520 80
rect 400 80 520 120
name PROFILE_BG 0
name SELECT 3
name NEW_Unpressed 1
name NEW_Pressed 2
name NEW_MouseOn 3
name DELETE_Unpressed 1
name DELETE_Pressed 2
name DELETE_MouseOn 3
name ACCEPT_Unpressed 1
name ACCEPT_Pressed 2
name ACCEPT_MouseOn 3
name Arrow_UP__Unpressed 1
name Arrow_UP_Pressed 2
name Arrow_UP__MouseOn 3
name Arrow_DOWN__Unpressed 1
name Arrow_DOWN_Pressed 2
name Arrow_DOWN__MouseOn 3
object PROFILE_BG 512 300 0 100 0 0
object SELECT 493 230 0 100 0 0
object NEW_Unpressed 372 440 0 100 0 0
object NEW_Pressed 372 440 0 100 0 0
object NEW_MouseOn 372 440 0 100 0 0
object DELETE_Unpressed 512 440 0 100 0 0
object DELETE_Pressed 512 440 0 100 0 0
object DELETE_MouseOn 512 440 0 100 0 0
object ACCEPT_Unpressed 652 440 0 100 0 0
object ACCEPT_Pressed 652 440 0 100 0 0
object ACCEPT_MouseOn 652 440 0 100 0 0
object Arrow_UP__Unpressed 652 240 0 100 0 0
object Arrow_UP_Pressed 652 240 0 100 0 0
object Arrow_UP__MouseOn 652 240 0 100 0 0
object Arrow_DOWN__Unpressed 652 360 0 100 0 0
object Arrow_DOWN_Pressed 652 360 0 100 0 0
object Arrow_DOWN__MouseOn 652 360 0 100 0 0
)";

// A rounded-looking button face: a border and a vertical shade.
uint32_t ButtonFace(int x, int y, int w, int h, int r, int g, int b)
{
    bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
    if ((x < 3 || x >= w - 3) && (y < 3 || y >= h - 3))
        return 0;
    int shade = 40 - 60 * y / h;
    return edge ? Argb(255, 230, 210, 150) : Argb(255, r + shade, g + shade, b + shade);
}

uint32_t MainMenuAtlas(int x, int y)
{
    if (y < 40)
        return x < 160 ? ButtonFace(x, y, 160, 40, 40, 60, 110) : ButtonFace(x - 160, y, 160, 40, 110, 140, 210);
    if (y < 70)
        return x < 200 ? ButtonFace(x, y - 40, 200, 30, 70, 50, 40) : 0;
    if (x < 300) {
        // The logo: a pale ribbon with a darker band through it.
        int ly = y - 70;
        return ly > 22 && ly < 36 ? Argb(255, 90, 110, 160) : Argb(230, 220, 230, 250);
    }
    return 0;
}

uint32_t MessageBoxAtlas(int x, int y)
{
    if (x < 400)
        return ButtonFace(x, y, 400, 200, 30, 40, 70);
    if (y < 40)
        return ButtonFace(x - 400, y, 120, 40, 60, 80, 60);
    if (y < 80)
        return ButtonFace(x - 400, y - 40, 120, 40, 30, 50, 30);
    if (y < 120)
        return ButtonFace(x - 400, y - 80, 120, 40, 90, 120, 90);
    return 0;
}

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
    WriteText("Data/MainMenu/MainMenu.txt", kMainMenuScene);
    WriteText("Data/MessageBox/MessageBox.txt", kMessageBoxScene);
    WriteText("Data/NewGame/NewGame.txt", kNewGameScene);
    WriteText("Data/Profile/Profile.txt", kProfileScene);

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

    WritePicture("Data/MainMenu/MainMenu.png", 320, 128, MainMenuAtlas);
    WritePicture("Data/MessageBox/MessageBox.png", 520, 200, MessageBoxAtlas);
    WritePicture("Data/NewGame/NewGame.png", 520, 200, MessageBoxAtlas);
    WritePicture("Data/Profile/Profile.png", 520, 200, MessageBoxAtlas);

    if (!gOk)
        return 1;
    std::printf("makesample: wrote %s\n", gRoot.string().c_str());
    return 0;
}
