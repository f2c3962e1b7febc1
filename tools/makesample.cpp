// Writes the game's sample data: the resource manifest, the language table, the splash pictures,
// the particle images the loading thread loads, the cursor scene's picture and description, the
// in-game screen's own scenes and pictures, and a small game of a few locations and a close-up
// with their scripts. Every picture is drawn here from plain shapes.
//
//   makesample <data folder>
//
// Then: qelpack <data folder>/Data/<scene>/<scene>.txt <data folder> <scene> for every scene it
// lists on its last output line.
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
    <!-- Sounds and music: the effects the game plays by name, loaded ahead (written by makeaudio). -->
    <SetDefaults path="Sounds" idprefix="SOUND_"/>
    <Sound id="BUTTON" path="BUTTON"/>
    <Sound id="BTN" path="BTN"/>
    <Sound id="OK" path="OK"/>
    <Sound id="PAGETURN" path="PAGETURN"/>
    <Sound id="DIARY_OPEN" path="DIARY_OPEN"/>
    <Sound id="DIARY_CLOSE" path="DIARY_CLOSE"/>
    <Sound id="DIARY_ENTRY" path="DIARY_ENTRY"/>
    <Sound id="PANEL" path="PANEL"/>
    <Sound id="HINT" path="HINT"/>
    <Sound id="HINT_READY" path="HINT_READY"/>
    <Sound id="TIP" path="TIP"/>
    <Sound id="TIP_NOTICE" path="TIP_NOTICE"/>
    <Sound id="FOUND" path="FOUND"/>
    <Sound id="FOUND_MESSAGE_BOX" path="FOUND_MESSAGE_BOX"/>
    <Sound id="HO" path="HO"/>
    <Sound id="MISSED" path="MISSED"/>
    <Sound id="CLUE" path="CLUE"/>
    <Sound id="COIN" path="COIN"/>
    <Sound id="ACH" path="ACH"/>
    <Sound id="ITEM_PICKUP" path="ITEM_PICKUP"/>
    <Sound id="ITEM_FLY" path="ITEM_FLY"/>
    <Sound id="ITEM_APPLY_OK" path="ITEM_APPLY_OK"/>
    <Sound id="ZOOM_IN" path="ZOOM_IN"/>
    <Sound id="ZOOM_OUT" path="ZOOM_OUT"/>
    <Sound id="FLASHLIGHT" path="FLASHLIGHT"/>
    <Sound id="TALK" path="TALK"/>
    <Sound id="MESSAGE_BOX" path="MESSAGE_BOX"/>
    <Sound id="JIGSAW_PLACE" path="jigsaw_place"/>
    <Sound id="JIGSAW_COMPLETE" path="jigsaw_complete"/>
    <Sound id="PUT_DEFAULT" path="put/default"/>
    <Sound id="MAGIC" path="Magic"/>
    <Sound id="MAGIC2" path="Magic2"/>
    <Sound id="VIAL" path="Vial"/>
    <Sound id="FIRE" path="fire"/>
    <Sound id="STUCCO" path="stucco"/>
    <Sound id="ZAP" path="zap"/>
    <Sound id="ICE_WIND" path="ICE_WIND"/>
    <Sound id="DRIP" path="DRIP"/>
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
  <string name="HELP" val="Help"/>
  <string name="HELP_TEXT" val="Would you like the tutorial to show you around?"/>
  <string name="RESTART" val="Restart"/>
  <string name="RESTART_QUESTION" val="Start this puzzle again?"/>
  <string name="HINT" val="Hint"/>
  <string name="SKIP" val="Skip"/>
  <string name="MENU" val="Menu"/>
  <string name="SHORE_SHELL" val="A shell, worn smooth by the tide."/>
  <string name="CABIN_DESK_BOX" val="The box is locked tight."/>
  <string name="LIGHTHOUSE_LAMP" val="The lamp has been dark for years."/>
  <string name="LIGHTHOUSE_SHELF_DONE" val="Everything on the shelf is found."/>
  <string name="JIGSAW" val="Jigsaw"/>
  <string name="BACK" val="Back"/>
  <string name="CONTINUE" val="Continue"/>
  <string name="JIGSAW_HEADER" val="Jigsaw"/>
  <string name="JIGSAW_TEXT" val="Drag the loose pieces into the picture. Four pieces placed by hand fill the thermometer; when it bursts it finds one of the objects for you."/>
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

// One object of a generated scene: a shape of its own atlas rectangle placed at (x, y).
enum class Shape { Box, Round, Ring, Frame };

struct Piece {
    const char* name;
    int w, h;
    int x, y;
    int r, g, b;
    Shape shape = Shape::Box;
};

uint32_t PiecePixel(const Piece& p, int x, int y)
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

std::vector<std::string> gScenes;

// Writes a scene's description and atlas: every piece gets its own rectangle in one row.
void WriteScene(const std::string& scene, const std::vector<Piece>& pieces)
{
    std::string text = "; written by makesample\n";
    int width = 0, height = 1;
    for (const Piece& p : pieces) {
        text += "rect " + std::to_string(width) + " 0 " + std::to_string(width + p.w) + " " + std::to_string(p.h) +
                "\n";
        width += p.w;
        height = std::max(height, p.h);
    }
    for (size_t i = 0; i < pieces.size(); ++i)
        text += std::string("name ") + pieces[i].name + " " + std::to_string(i) + "\n";
    for (const Piece& p : pieces)
        text += std::string("object ") + p.name + " " + std::to_string(p.x) + " " + std::to_string(p.y) +
                " 0 100 0 0\n";
    WriteText("Data/" + scene + "/" + scene + ".txt", text);
    WritePicture("Data/" + scene + "/" + scene + ".png", std::max(width, 1), height, [&](int x, int y) {
        int left = 0;
        for (const Piece& p : pieces) {
            if (x < left + p.w)
                return y < p.h ? PiecePixel(p, x - left, y) : 0u;
            left += p.w;
        }
        return 0u;
    });
    gScenes.push_back(scene);
}

// A location's backdrop: flat bands of sky, far land and ground, so the picture packs small.
void WriteBackdrop(const std::string& scene, int w, int h, int sky, int land, int ground, bool round)
{
    WritePicture("Data/" + scene + "/" + scene + "_bg.png", w, h, [=](int x, int y) {
        if (round) {
            const float dx = x - w / 2.0f, dy = y - h / 2.0f;
            if (dx * dx + dy * dy > (w / 2.0f) * (w / 2.0f))
                return 0u;
        }
        const int band = y < h * 5 / 10 ? sky : y < h * 6 / 10 ? land : ground;
        return Argb(255, (band >> 16) & 0xFF, (band >> 8) & 0xFF, band & 0xFF);
    });
}

// The in-game screen's own scenes: HUD panel, popups, close-up frames, help and mode buttons.
void WriteScreenScenes()
{
    std::vector<Piece> gui = {
        {"PANEL", 640, 100, 640, 740, 60, 50, 40},
        {"PANEL_1024", 512, 100, 512, 740, 60, 50, 40},
        {"PANEL_LEFT", 120, 100, 60, 740, 70, 55, 45},
        {"PANEL_RIGHT", 120, 100, 1220, 740, 70, 55, 45},
        {"SLOT", 90, 90, 400, 740, 40, 35, 30},
        {"LARROW", 30, 40, 340, 740, 150, 130, 90},
        {"ARROW_RIGHT", 30, 40, 940, 740, 150, 130, 90},
        {"HINTBUTTON", 80, 80, 1220, 720, 60, 90, 140, Shape::Round},
        {"HINTBUTTON_HIGHLIGHT", 80, 80, 1220, 720, 100, 140, 200, Shape::Round},
        {"HINTBUTTON_PRESSED", 80, 80, 1220, 720, 40, 60, 100, Shape::Round},
        {"QEL_COMPASS_OPEN", 80, 80, 1220, 720, 200, 180, 120, Shape::Ring},
        {"QEL_COMPASS_RELOAD", 80, 80, 1220, 720, 230, 210, 150, Shape::Ring},
        {"ARROW", 8, 36, 1220, 720, 200, 40, 40},
        {"LENS_FLARE", 64, 64, 1220, 720, 255, 250, 220, Shape::Round},
        {"MAP", 60, 60, 1160, 760, 120, 140, 90},
        {"MENU", 90, 36, 60, 770, 60, 80, 120},
        {"MENU_HIGHLIGHT", 90, 36, 60, 770, 100, 130, 190},
        {"MENU_PRESSED", 90, 36, 60, 770, 40, 50, 80},
        {"DIARY", 70, 70, 60, 710, 120, 80, 50},
        {"QEL_DIARY_ANIM", 70, 70, 60, 710, 140, 100, 60},
        {"QEL_PENCIL_ANIM", 12, 50, 90, 700, 220, 200, 60},
        {"LOCK", 24, 24, 1000, 700, 200, 170, 60},
        {"UNLOCK", 24, 24, 1000, 700, 140, 140, 140},
        {"OK", 100, 36, 640, 560, 60, 100, 60},
        {"OK_HIGHLIGHT", 100, 36, 640, 560, 90, 150, 90},
        {"OK_PRESSED", 100, 36, 640, 560, 30, 60, 30},
        {"CLOSE", 36, 36, 860, 240, 150, 50, 40, Shape::Round},
    };
    WriteScene("gui_panel", gui);

    std::vector<Piece> achievements = {
        {"A1", 80, 80, 0, 0, 200, 170, 60, Shape::Round}, {"A2", 80, 80, 0, 0, 170, 170, 190, Shape::Round},
        {"A3", 80, 80, 0, 0, 170, 110, 60, Shape::Round}, {"A4", 80, 80, 0, 0, 230, 200, 80, Shape::Round},
        {"A5", 80, 80, 0, 0, 110, 170, 210, Shape::Round}, {"A6", 80, 80, 0, 0, 150, 210, 120, Shape::Round},
        {"PANEL", 330, 190, 0, 0, 40, 40, 60},           {"PANEL1", 330, 190, 0, 0, 40, 40, 60},
        {"SHOP_Unpressed", 110, 34, 0, 0, 60, 90, 60},   {"SHOP_MouseOn", 110, 34, 0, 0, 90, 140, 90},
    };
    WriteScene("Achievements", achievements);

    WriteScene("AnimFrost", {{"FROST_1", 64, 64, 640, 400, 200, 230, 255, Shape::Ring},
                             {"FROST_2", 64, 64, 640, 400, 220, 240, 255, Shape::Ring},
                             {"FROST_3", 64, 64, 640, 400, 240, 250, 255, Shape::Ring}});

    WriteScene("PuzzleFrame", {{"PUZZLE_MODE", 70, 36, 1100, 60, 60, 80, 120},
                               {"PUZZLE_MODE_PRESSED", 70, 36, 1100, 60, 40, 50, 80},
                               {"HO_MODE", 70, 36, 1180, 60, 80, 60, 120},
                               {"HO_MODE_PRESSED", 70, 36, 1180, 60, 50, 40, 80},
                               {"HELP", 36, 36, 1240, 60, 120, 120, 60, Shape::Round},
                               {"HELP_PRESSED", 36, 36, 1240, 60, 80, 80, 40, Shape::Round},
                               {"HOT", 20, 120, 40, 300, 200, 60, 40},
                               {"FRAME_EXTRA_1", 40, 40, 40, 40, 120, 100, 80},
                               {"FRAME_EXTRA_2", 40, 40, 1240, 40, 120, 100, 80},
                               {"FRAME_EXTRA_3", 40, 40, 40, 760, 120, 100, 80},
                               {"FRAME_EXTRA_4", 40, 40, 1240, 760, 120, 100, 80}});

    WriteScene("Tip", {{"TIP", 300, 120, 640, 300, 50, 50, 70},
                       {"ARROW", 30, 30, 640, 380, 200, 200, 120, Shape::Round},
                       {"BOX_1", 20, 20, 520, 340, 150, 150, 150},
                       {"CHECK_1", 14, 14, 520, 340, 60, 160, 60}});

    // The received-items frame; its OK button serves every message box.
    WriteScene("gui_found", {{"FOUND", 200, 40, 640, 100, 80, 70, 40},
                             {"BOX", 560, 340, 640, 400, 120, 100, 70, Shape::Frame},
                             {"OK", 100, 36, 640, 545, 60, 100, 60},
                             {"OK_HIGHLIGHT", 100, 36, 640, 545, 90, 150, 90},
                             {"OK_PRESSED", 100, 36, 640, 545, 30, 60, 30}});
    // The pictures inside the HUD's journal button and compass, drawn where those sit.
    WriteScene("DIARY_ANIM", {{"BOOK", 56, 66, 0, 0, 140, 100, 60}});
    WriteScene("COMPASS_OPEN", {{"DIAL", 76, 76, 0, 0, 200, 180, 120, Shape::Ring}});
    WriteScene("frame_big", {{"FRAME", 1024, 640, 512, 320, 120, 100, 70, Shape::Frame},
                             {"CLOSE", 40, 40, 1000, 30, 150, 50, 40, Shape::Round},
                             {"CLOSE_PUSHED", 40, 40, 1000, 30, 100, 30, 20, Shape::Round},
                             {"OK", 110, 36, 512, 610, 60, 100, 60},
                             {"OK_PRESSED", 110, 36, 512, 610, 30, 60, 30}});
    for (int round : {1, 2}) {
        const int size = round == 1 ? 270 : 570;
        const int c = size / 2;
        WriteScene("frame_round_" + std::to_string(round),
                   {{"FRAME", size, size, 512, 320, 120, 100, 70, Shape::Ring},
                    {"CLOSE", 40, 40, 512 + c - 20, 320 - c + 20, 150, 50, 40, Shape::Round},
                    {"CLOSE_PUSHED", 40, 40, 512 + c - 20, 320 - c + 20, 100, 30, 20, Shape::Round},
                    {"OK", 110, 36, 512, 320 + c - 10, 60, 100, 60},
                    {"OK_PRESSED", 110, 36, 512, 320 + c - 10, 30, 60, 30}});
    }

    // The inventory pictures: the global items' images, named like the items.
    WriteScene("Items", {{"KEY", 60, 30, 0, -200, 210, 180, 70},
                         {"_KEY", 60, 30, 0, -200, 210, 180, 70},
                         {"COMPASS", 50, 50, 0, -200, 200, 180, 120, Shape::Ring},
                         {"_COMPASS", 50, 50, 0, -200, 200, 180, 120, Shape::Ring}});

    // The journal on 1280 x 800 art. The film strip rests under the book's left half (the
    // journal holds it between x 232 and STATIC_JOURNAL's x - 40) and slides out to the left, so
    // it and STATIC_JOURNAL come before the book; the page text runs on the left-hand page from
    // x 328, the location markers sit on the right-hand one.
    WriteScene("diary", {{"STATIC_JOURNAL", 60, 500, 450, 400, 140, 110, 70},
                         {"FILMSTRIP_BG", 120, 460, 406, 400, 20, 20, 20},
                         {"FILMSTRIP", 120, 454, 410, 400, 30, 30, 30},
                         {"PLAY", 40, 40, 410, 300, 80, 160, 80, Shape::Round},
                         {"FILMSTRIP_UP", 40, 30, 410, 200, 150, 150, 150},
                         {"FILMSTRIP_DOWN", 40, 30, 410, 600, 150, 150, 150},
                         {"JOURNAL", 700, 560, 700, 400, 150, 120, 80},
                         {"PAGE_LEFT", 50, 50, 420, 640, 120, 90, 60, Shape::Round},
                         {"PAGE_RIGHT", 50, 50, 980, 640, 120, 90, 60, Shape::Round},
                         {"SELECTION", 30, 30, 800, 330, 200, 40, 40, Shape::Ring},
                         {"STATIC_LEGEND_1", 60, 60, 980, 200, 120, 100, 60, Shape::Ring},
                         {"shore_location", 24, 24, 800, 330, 90, 140, 200, Shape::Round},
                         {"cabin_location", 24, 24, 880, 300, 160, 110, 70, Shape::Round},
                         {"lighthouse_location", 24, 24, 840, 230, 230, 220, 150, Shape::Round},
                         {"CLOSE_BUTTON_BG", 100, 40, 980, 650, 60, 50, 40},
                         {"OK", 90, 34, 980, 650, 60, 100, 60},
                         {"OK_HIGHLIGHT", 90, 34, 980, 650, 90, 150, 90},
                         {"OK_PRESSED", 90, 34, 980, 650, 30, 60, 30}});

    // The pictures the screen loads at construction.
    WritePicture("Data/images/smalltip.png", 64, 32,
                 [](int x, int y) { return ButtonFace(x, y, 64, 32, 40, 40, 60); });
    Particle("Data/images/flare.png", 32, 255, 250, 220);
    WritePicture("Data/images/gear.png", 32, 32, [](int x, int y) {
        const float dx = x - 15.5f, dy = y - 15.5f;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float teeth = 12 + 3 * (std::sin(std::atan2(dy, dx) * 8) > 0 ? 1 : 0);
        return d <= teeth && d >= 5 ? Argb(255, 170, 160, 140) : 0u;
    });
    Particle("Data/images/focus.png", 64, 0, 0, 0);
    Particle("Data/images/flashlight_ray.png", 32, 255, 250, 220);
    Particle("Data/images/flashlight_spot.png", 64, 255, 250, 220);
    WritePicture("Data/images/flashlight_spot_inv.png", 64, 64, [](int x, int y) {
        const float d = std::sqrt((x - 31.5f) * (x - 31.5f) + (y - 31.5f) * (y - 31.5f)) / 32;
        return Argb(d >= 1 ? 255 : int(255 * d * d), 0, 0, 0);
    });
}

// The lighthouse at dusk, the picture the shelf's jigsaw is cut from.
uint32_t JigsawPicture(int x, int y)
{
    const bool tower = x >= 280 && x < 360 && y >= 90 && y < 330;
    if (tower)
        return (y / 40) % 2 ? Argb(255, 200, 60, 50) : Argb(255, 235, 230, 220);
    if (x >= 270 && x < 370 && y >= 60 && y < 90)
        return Argb(255, 250, 230, 140);
    if (y < 110)
        return Argb(255, 40, 50, 100);
    if (y < 220)
        return Argb(255, 90, 80, 130);
    if (y < 330)
        return Argb(255, 200, 120, 90);
    return (y / 24) % 2 ? Argb(255, 40, 70, 100) : Argb(255, 50, 85, 120);
}

// A jigsaw scene: the empty picture as object 0, then 48 pieces of 80 x 80 that cut a 640 x 480
// picture in eight columns and six rows, each placed at home. The atlas holds the picture on
// the left and the empty picture's frame on the right.
void WriteJigsawScene(const std::string& scene, uint32_t (*picture)(int, int))
{
    std::string text = "; written by makesample\n";
    for (int i = 0; i < 48; ++i) {
        const int x = 80 * (i % 8), y = 80 * (i / 8);
        text += "rect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 80) + " " +
                std::to_string(y + 80) + "\n";
    }
    text += "rect 640 0 1280 480\n";
    text += "name EMPTY 48\n";
    for (int i = 0; i < 48; ++i)
        text += "name PIECE_" + std::to_string(i + 1) + " " + std::to_string(i) + "\n";
    text += "object EMPTY 320 240 0 100 0 0\n";
    for (int i = 0; i < 48; ++i)
        text += "object PIECE_" + std::to_string(i + 1) + " " + std::to_string(40 + 80 * (i % 8)) + " " +
                std::to_string(40 + 80 * (i / 8)) + " 0 100 0 0\n";
    WriteText("Data/" + scene + "/" + scene + ".txt", text);
    WritePicture("Data/" + scene + "/" + scene + ".png", 1280, 480, [&](int x, int y) {
        if (x < 640)
            return picture(x, y);
        const int fx = x - 640;
        const bool edge = fx < 4 || y < 4 || fx >= 636 || y >= 476;
        return edge ? Argb(255, 120, 100, 70) : Argb(160, 20, 20, 30);
    });
    gScenes.push_back(scene);
}

// A small game: a shore, a cabin with a desk close-up and a lighthouse with a shelf to search,
// joined by hotspots.
void WriteSampleGame()
{
    WriteScene("Shore", {{"TO_CABIN", 90, 140, 300, 500, 110, 80, 50},
                         {"TO_LIGHTHOUSE", 60, 200, 1000, 420, 220, 220, 210},
                         {"SHELL", 40, 30, 640, 650, 240, 200, 180, Shape::Round}});
    WriteBackdrop("Shore", 1280, 800, 0x7FA8D0, 0x4F6F8F, 0xD8C8A0, false);

    WriteScene("Cabin", {{"NAV_BACK", 1280, 60, 640, 770, 50, 40, 30},
                         {"TO_DESK", 200, 100, 700, 520, 120, 80, 40}});
    WriteBackdrop("Cabin", 1280, 800, 0x6A5040, 0x5A4030, 0x3A2A20, false);

    WriteScene("Cabin_Desk", {{"BOX", 120, 80, 275, 300, 140, 90, 50}});
    WriteBackdrop("Cabin_Desk", 550, 550, 0x8A6A4A, 0x7A5A3A, 0x5A4028, true);

    WriteScene("Lighthouse", {{"NAV_BACK", 1280, 60, 640, 770, 60, 60, 70},
                              {"LAMP", 80, 80, 640, 200, 250, 240, 170, Shape::Round},
                              {"TO_SHELF", 120, 80, 900, 450, 110, 80, 50}});
    WriteBackdrop("Lighthouse", 1280, 800, 0x2A3A5A, 0x3A4A5A, 0x6A6A6A, false);

    // The shelf close-up is searched for the compass; its jigsaw is the lighthouse picture.
    WriteScene("Lighthouse_Shelf", {{"ANCHOR", 60, 70, 150, 200, 90, 90, 100},
                                    {"BOTTLE", 30, 70, 300, 420, 60, 120, 60},
                                    {"COMPASS", 50, 50, 520, 300, 200, 180, 120, Shape::Ring},
                                    {"CANDLE", 20, 60, 700, 180, 240, 230, 200},
                                    {"FEATHER", 60, 20, 850, 450, 230, 230, 240, Shape::Round},
                                    {"HOOK", 30, 40, 420, 150, 160, 160, 170, Shape::Ring},
                                    {"KETTLE", 70, 60, 620, 500, 80, 70, 60, Shape::Round},
                                    {"ROPE", 80, 30, 200, 520, 180, 150, 90, Shape::Ring}});
    WriteBackdrop("Lighthouse_Shelf", 1024, 640, 0x5A4A3A, 0x4A3A2A, 0x3A2A1A, false);
    WriteJigsawScene("Lighthouse_Shelf_puzzle", JigsawPicture);

    WriteText("Data/Scripts/all.xml", R"(<?xml version="1.0"?>
<scripts>
  <script name="main"/>
  <script name="Shore"/>
  <script name="Cabin"/>
  <script name="Cabin_Desk"/>
  <script name="Lighthouse"/>
  <script name="Lighthouse_Shelf"/>
</scripts>
)");
    WriteText("Data/Scripts/main.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT"/>
  <item name="KEY"/>
  <item name="COMPASS"/>
</items>
)");
    WriteText("Data/Scripts/Shore.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="OUTDOOR"/>
  <item name="TO_CABIN" script="CURSOR=hand"><action name="CLICK" script="NAV=CABIN"/></item>
  <item name="TO_LIGHTHOUSE" script="CURSOR=hand"><action name="CLICK" script="NAV=LIGHTHOUSE"/></item>
  <item name="SHELL"><action name="CLICK" script="TIP=SHORE_SHELL HIDE=SHELL ADD=KEY"/></item>
</items>
)");
    WriteText("Data/Scripts/Cabin.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="INDOOR"/>
  <item name="NAV_BACK" script="CURSOR=hand"><action name="CLICK" script="NAV=SHORE"/></item>
  <item name="TO_DESK" script="CURSOR=hand"><action name="CLICK" script="NAV=CABIN_DESK"/></item>
</items>
)");
    WriteText("Data/Scripts/Cabin_Desk.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="PARENT=CABIN"/>
  <item name="BOX"><action name="CLICK" script="TIP=CABIN_DESK_BOX"/></item>
</items>
)");
    WriteText("Data/Scripts/Lighthouse.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="OUTDOOR"/>
  <item name="NAV_BACK" script="CURSOR=hand"><action name="CLICK" script="NAV=SHORE"/></item>
  <item name="LAMP"><action name="CLICK" script="TIP=LIGHTHOUSE_LAMP"/></item>
  <item name="TO_SHELF" script="CURSOR=hand"><action name="CLICK" script="NAV=LIGHTHOUSE_SHELF"/></item>
</items>
)");
    WriteText("Data/Scripts/Lighthouse_Shelf.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="PARENT=LIGHTHOUSE HOSCENE=COMPASS">
    <action name="ALLFOUND" script="TIP=LIGHTHOUSE_SHELF_DONE"/>
  </item>
</items>
)");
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

    WriteScreenScenes();
    WriteSampleGame();

    if (!gOk)
        return 1;
    std::printf("makesample: wrote %s\n", gRoot.string().c_str());
    std::string scenes;
    for (const std::string& scene : gScenes)
        scenes += " " + scene;
    std::printf("makesample: scenes to pack:%s\n", scenes.c_str());
    return 0;
}
