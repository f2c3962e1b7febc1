// Writes the sample game's extras: the help window's scene "extra" (description and picture),
// the strategy guide "Data/SG/guide.xml" with its thumbnails in "Data/SG/screens/", and the four
// desktop wallpapers in their four sizes in "Wallpapers/". Every picture is drawn here from
// plain shapes.
//
//   makeextras <data folder>
//
// Then: qelpack <data folder>/Data/extra/extra.txt <data folder> extra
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

// Root of the output tree. main sets it before it calls a writer, since WriteText and WritePicture
// join their relative paths to it.
fs::path gRoot;
// Cleared by a failed write or a missing sprite and never set back to true. The later writers
// still run after a failure, so one run can report several bad files before main turns the flag
// into exit status 1.
bool gOk = true;

using Paint = std::function<uint32_t(int, int)>;

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Packs alpha, red, green and blue from the top byte down. Clamping comes before the shifts
// because a channel of 260 or -5 would otherwise spill into the bits of its neighbours.
uint32_t Argb(int a, int r, int g, int b)
{
    return uint32_t(Clamp255(a)) << 24 | uint32_t(Clamp255(r)) << 16 | uint32_t(Clamp255(g)) << 8 |
           uint32_t(Clamp255(b));
}

// Blends channel by channel, alpha included: t = 0 gives a and t = 1 gives b. t is not clamped
// here; a value outside 0 to 1 runs past the end colours until Argb stops it at 0 or 255.
uint32_t Mix(uint32_t a, uint32_t b, float t)
{
    auto ch = [&](int shift) {
        // The added 0.5 rounds to nearest, as the cast cuts off the fraction: 10 and 21 mixed at
        // 0.5 give 15.5, stored as 16.
        return int(float((a >> shift) & 255) * (1 - t) + float((b >> shift) & 255) * t + 0.5f);
    };
    return Argb(ch(24), ch(16), ch(8), ch(0));
}

void WriteText(const std::string& relative, const std::string& text)
{
    fs::path path = gRoot / relative;
    fs::create_directories(path.parent_path());
    // Binary mode keeps the line ends as they are in the string, on Windows too.
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A stream that did not open stays failed through the write, so this one test also catches an
    // open that went wrong.
    if (!out) {
        std::fprintf(stderr, "makeextras: cannot write %s\n", path.string().c_str());
        gOk = false;
    }
}

// Calls paint once per pixel, row by row from the top left, so a Paint has to work out its colour
// from the position alone. The caller owns the image; null means it could not be allocated, which
// WritePicture reports as a failed write.
std::unique_ptr<Image> Render(int w, int h, const Paint& paint)
{
    std::unique_ptr<Image> image(Orvo::ImageLib::AllocImage(w, h));
    if (!image)
        return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->mBits[y * w + x] = paint(x, y);
    return image;
}

// A picture of at most 256 opaque colours as GIF: the palette in the order the colours first
// appear, the pixels LZW-coded (codes up to 12 bits, a clear code when the table is full).
bool WriteGif(const std::string& path, const Image& image)
{
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices(size_t(image.mWidth) * image.mHeight);
    for (size_t i = 0; i < indices.size(); ++i) {
        // Alpha is dropped before the comparison, so two pixels that differ in alpha alone share
        // one palette entry.
        const uint32_t c = image.mBits[i] & 0xFFFFFF;
        auto at = std::find(palette.begin(), palette.end(), c);
        if (at == palette.end()) {
            // Tested before the insertion: with 256 entries present, a new colour would get index
            // 256, which does not fit the one-byte indices. The false return makes WritePicture
            // report the file too and clear gOk.
            if (palette.size() == 256) {
                std::fprintf(stderr, "makeextras: %s has more than 256 colours\n", path.c_str());
                return false;
            }
            // The iterator is taken anew from insert because growing the vector may move its
            // storage. Below, it points at the colour's entry whether that was found or just
            // added.
            at = palette.insert(palette.end(), c);
        }
        indices[i] = uint8_t(at - palette.begin());
    }
    // The header written below promises a table of 256 colours, so all 768 bytes must be there
    // even for a picture of six colours. The spare entries are black.
    palette.resize(256, 0);
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    // GIF stores its 16-bit numbers low byte first: a width of 320 becomes 64, 1.
    auto u16 = [&](int v) {
        out.push_back(uint8_t(v & 0xFF));
        out.push_back(uint8_t(v >> 8));
    };
    u16(image.mWidth);
    u16(image.mHeight);
    // In 0xF7 the top bit says that a global table follows, and the low three bits, 7, give its
    // size as 2 to the power 7 + 1 = 256. The two zeros are the background index and an unstated
    // pixel aspect.
    out.insert(out.end(), {0xF7, 0, 0}); // a global table of 256 colours
    for (uint32_t c : palette)
        out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    // The image descriptor: a picture at 0, 0 that fills the whole screen area. The zero byte
    // after its size means no local colour table and no interlacing.
    out.push_back(',');
    u16(0);
    u16(0);
    u16(image.mWidth);
    u16(image.mHeight);
    out.push_back(0);
    // Codes 0 to 255 stand for single pixels, 256 clears the table and 257 ends the data, so the
    // first code free for a longer string is 258 and codes start 9 bits wide.
    const int minCodeSize = 8, clear = 1 << minCodeSize, end = clear + 1;
    out.push_back(uint8_t(minCodeSize));
    std::vector<uint8_t> coded;
    uint32_t bits = 0;
    int bitCount = 0, width = minCodeSize + 1, next = end + 1;
    // Packs codes from the lowest bit up and passes on whole bytes. The clear code 256 in 9 bits
    // gives the byte 0 and leaves one set bit; a following code 5 lands above it, making the byte
    // 1 + 5 * 2 = 11. At most 7 bits wait between calls, so with a 12-bit code 19 bits are in use
    // and uint32_t is wide enough.
    auto emit = [&](int code) {
        bits |= uint32_t(code) << bitCount;
        for (bitCount += width; bitCount >= 8; bitCount -= 8, bits >>= 8)
            coded.push_back(uint8_t(bits));
    };
    // A flat array in place of a map: the key is prefix * 256 + index, so prefix 258 followed by
    // colour 3 is found at 66051. A value of -1 marks a string not seen since the last clear.
    std::vector<int> table(size_t(4096) * 256, -1); // (prefix code, next index) -> code
    emit(clear);
    // The string matched so far, held as its code; a single pixel is its own code. The -1 of an
    // empty picture keeps the emit after the loop from running.
    int prefix = indices.empty() ? -1 : indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const size_t key = size_t(prefix) * 256 + indices[i];
        // The string with this pixel added is already known, so it goes on growing and nothing is
        // written yet.
        if (table[key] >= 0) {
            prefix = table[key];
            continue;
        }
        // The longest known string ends here. Its code goes out, the string plus this pixel gets
        // the next free code, and matching starts again from this pixel.
        emit(prefix);
        if (next < 4096) {
            // The width grows after code 512 has been given out, not after 511, because a decoder
            // builds each entry one code later than the encoder. Testing with >= would widen one
            // code too early, and the reader would lose its place in the bits.
            table[key] = next++;
            if (next > (1 << width) && width < 12)
                ++width;
        } else {
            // The clear code must go out before the width is reset: the decoder still reads 12
            // bits at this point and returns to 9 after it has seen the clear. The table and the
            // next free code restart with it, so both sides begin again from the same state.
            emit(clear);
            std::fill(table.begin(), table.end(), -1);
            next = end + 1;
            width = minCodeSize + 1;
        }
        prefix = indices[i];
    }
    if (prefix >= 0)
        emit(prefix);
    emit(end);
    // The last bits that do not fill a byte go out with zeros above them.
    if (bitCount > 0)
        coded.push_back(uint8_t(bits));
    // GIF carries coded data in blocks of at most 255 bytes, each led by its length: 600 bytes
    // become blocks of 255, 255 and 90. The zero written after the loop is the empty block that
    // ends the data, and the semicolon ends the file.
    for (size_t at = 0; at < coded.size(); at += 255) {
        const size_t n = std::min<size_t>(255, coded.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), coded.begin() + long(at), coded.begin() + long(at + n));
    }
    out.push_back(0);
    out.push_back(';');
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(file);
}

// Renders and encodes one picture. The jpeg flag is needed for the wallpapers: the extension is
// compared as written, so ".JPG" does not match ".jpg" and without the flag would fall through to
// the PNG writer.
void WritePicture(const std::string& relative, int w, int h, const Paint& paint, bool jpeg = false)
{
    std::unique_ptr<Image> image = Render(w, h, paint);
    fs::path path = gRoot / relative;
    fs::create_directories(path.parent_path());
    const std::string ext = path.extension().string();
    // The null test comes first because the GIF branch dereferences the image. An extension other
    // than .jpg or .gif is written as PNG.
    const bool written = image && (jpeg || ext == ".jpg" ? Orvo::ImageLib::WriteJPEGImage(path.string(), image.get())
                                   : ext == ".gif"       ? WriteGif(path.string(), *image)
                                                         : Orvo::ImageLib::WritePNGImage(path.string(), image.get()));
    if (!written) {
        std::fprintf(stderr, "makeextras: cannot write %s\n", path.string().c_str());
        gOk = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Shapes

// Coverage of a rounded rectangle of w x h with corner radius r at pixel (x, y), 0 to 1.
float RoundedRect(int x, int y, int w, int h, float r)
{
    // Measured at the pixel's centre, half a pixel in from its corner.
    const float px = x + 0.5f, py = y + 0.5f;
    // The nearest point of the rectangle shrunk by r on every side; the shape is what lies within
    // r of it. In a 100 x 40 shape with r = 8, pixel (0, 20) is 7.5 away and gets 1, while pixel
    // (0, 0) is about 10.6 away and gets 0. std::clamp needs its bounds in order, so w and h must
    // be at least 2 * r.
    const float cx = std::clamp(px, r, w - r), cy = std::clamp(py, r, h - r);
    const float d = std::hypot(px - cx, py - cy);
    return std::clamp(r - d + 0.5f, 0.0f, 1.0f);
}

// Distance from the rounded rectangle's edge inwards, in pixels (negative outside).
float InsetOf(int x, int y, int w, int h, float r)
{
    const float px = x + 0.5f, py = y + 0.5f;
    const float cx = std::clamp(px, r, w - r), cy = std::clamp(py, r, h - r);
    const float corner = r - std::hypot(px - cx, py - cy);
    const float edge = std::min(std::min(px, w - px), std::min(py, h - py));
    // The arc counts only in the four corner squares; elsewhere the nearest straight side decides.
    // With r = 0, as the video picture uses it, no pixel lies in a corner square and the result is
    // the plain distance to the edge.
    return (px < r || px > w - r) && (py < r || py > h - r) ? corner : edge;
}

// Coverage that falls from 1 to 0 over one unit around the edge. In pixel units that smooths the
// rim. The views call it in units of the whole picture, where that ramp would be huge, so they
// compare with 0.5, which is true exactly where the distance is below the radius.
float Disc(float x, float y, float cx, float cy, float radius)
{
    return std::clamp(radius - std::hypot(x - cx, y - cy) + 0.5f, 0.0f, 1.0f);
}

// The width is centred on the radius: radius 12 with width 5 covers the distances from 9.5 to
// 14.5.
float Ring(float x, float y, float cx, float cy, float radius, float width)
{
    const float d = std::fabs(std::hypot(x - cx, y - cy) - radius);
    return std::clamp(width / 2 - d + 0.5f, 0.0f, 1.0f);
}

float Segment(float x, float y, float ax, float ay, float bx, float by, float width)
{
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // The place along the line nearest to the point, held between the two ends, which gives the
    // stroke round caps. A line of zero length takes t = 0 and becomes a dot instead of dividing
    // by zero.
    const float t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    const float d = std::hypot(x - (ax + t * dx), y - (ay + t * dy));
    return std::clamp(width / 2 - d + 0.5f, 0.0f, 1.0f);
}

// Inside the triangle a, b, c (any winding).
bool InTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy)
{
    auto side = [](float px, float py, float qx, float qy, float rx, float ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    const float d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y), d3 = side(cx, cy, ax, ay, x, y);
    // Each value tells on which side of an edge the point lies. Inside, the three signs agree, all
    // plus or all minus depending on the winding; a zero, on an edge, conflicts with neither and
    // counts as inside.
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// A panel: rounded, a gold rim inside the edge, the fill darkening downwards.
uint32_t Panel(int x, int y, int w, int h, float radius, uint32_t top, uint32_t bottom, int alpha)
{
    const float cover = RoundedRect(x, y, w, h, radius);
    if (cover <= 0)
        return 0;
    uint32_t c = Mix(top, bottom, float(y) / float(h));
    const float inset = InsetOf(x, y, w, h, radius);
    // From the edge inwards: a dark band 3 pixels wide, fill up to 7, a gold line from 7 to 9,
    // then fill again.
    if (inset < 3)
        c = Argb(255, 120, 96, 52);
    else if (inset > 7 && inset < 9)
        c = Argb(255, 200, 168, 96);
    // Coverage scales the alpha alone and the colour stays at full strength, so the rounded rim
    // fades out without darkening.
    return (uint32_t(alpha * cover) << 24) | (c & 0xFFFFFF);
}

// ---------------------------------------------------------------------------------------------
// Landscapes shared by the wallpapers, the guide's thumbnails and the window's pictures.
// u and v run 0..1 over the picture.

uint32_t Sky(float v, uint32_t zenith, uint32_t horizon) { return Mix(zenith, horizon, std::clamp(v, 0.0f, 1.0f)); }

// Painted back to front: each later test overwrites the colour before it, so moving a block
// changes what hides what. Round shapes scale u by 1.6, the ratio of a 1280 x 800 picture; at 800
// x 600 the sun is 25 pixels in radius across and 30 down, slightly tall.
uint32_t ShoreView(float u, float v, bool dusk)
{
    const float sea = 0.58f;
    uint32_t c = v < sea ? Sky(v / sea, dusk ? Argb(255, 52, 40, 96) : Argb(255, 90, 140, 200),
                               dusk ? Argb(255, 240, 150, 90) : Argb(255, 200, 220, 235))
                         : Mix(Argb(255, 50, 80, 110), Argb(255, 20, 40, 60), (v - sea) / (1 - sea));
    // Sun low over the water and its broken reflection.
    if (Disc(u * 1.6f, v, 1.6f * 0.7f, sea - 0.08f, 0.05f) > 0.5f)
        c = Argb(255, 255, 225, 160);
    // The strip under the sun narrows from 0.04 each side at the horizon to about 0.023 at the
    // bottom, and every other band of 1/90 of the height is left as plain water.
    if (v > sea && std::fabs(u - 0.7f) < 0.04f * (1 - (v - sea)) && int(v * 90) % 2 == 0)
        c = Mix(c, Argb(255, 255, 210, 150), 0.6f);
    // The beach sweeping in from the left.
    const float beach = 0.72f + 0.18f * u + 0.04f * std::sin(u * 11);
    if (v > beach)
        c = Mix(Argb(255, 210, 190, 140), Argb(255, 160, 140, 100), (v - beach) * 3);
    // The lighthouse on its headland at the right.
    if (u > 0.82f && v > 0.5f - 0.2f * (u - 0.82f) && v < sea)
        c = Argb(255, 40, 45, 40);
    if (u > 0.86f && u < 0.89f && v > 0.3f && v < 0.5f)
        c = int(v * 40) % 2 ? Argb(255, 230, 230, 220) : Argb(255, 170, 40, 40);
    if (u > 0.855f && u < 0.895f && v > 0.27f && v < 0.3f)
        c = Argb(255, 255, 240, 170);
    return c;
}

uint32_t CabinView(float u, float v, bool snow)
{
    uint32_t c = Sky(v / 0.6f, snow ? Argb(255, 120, 130, 150) : Argb(255, 40, 60, 90),
                     snow ? Argb(255, 210, 215, 225) : Argb(255, 120, 110, 130));
    const float ground = 0.62f + 0.03f * std::sin(u * 7);
    if (v > ground)
        c = snow ? Mix(Argb(255, 235, 240, 248), Argb(255, 190, 200, 215), (v - ground) * 2)
                 : Mix(Argb(255, 60, 80, 50), Argb(255, 30, 40, 25), (v - ground) * 2);
    // Pines behind the cabin.
    for (int i = 0; i < 7; ++i) {
        // The seven trees stand 0.14 apart, with tops cycling through 0.3, 0.35 and 0.4. A tree
        // widens by 0.22 of its height on each side, so the tallest reaches 0.36 * 0.22, about
        // 0.08, to either side at its base.
        const float px = 0.08f + i * 0.14f, base = 0.66f, top = 0.3f + 0.05f * float(i % 3);
        if (v > top && v < base && std::fabs(u - px) < (v - top) * 0.22f)
            c = Argb(255, 25, 55, 40);
    }
    // The cabin: walls, roof, a lit window and a door.
    if (u > 0.35f && u < 0.65f && v > 0.5f && v < 0.72f)
        c = Argb(255, 110, 70, 40);
    // The roof reaches 0.03 past the walls on both sides and starts at 0.51, just below the top of
    // the walls at 0.5, so no sky shows between them. It has to be painted after the walls.
    if (InTriangle(u, v, 0.32f, 0.51f, 0.68f, 0.51f, 0.5f, 0.36f))
        c = snow ? Argb(255, 240, 240, 245) : Argb(255, 80, 40, 30);
    if (u > 0.39f && u < 0.46f && v > 0.55f && v < 0.62f)
        c = Argb(255, 255, 200, 100);
    if (u > 0.53f && u < 0.59f && v > 0.58f && v < 0.72f)
        c = Argb(255, 60, 35, 20);
    return c;
}

uint32_t LighthouseView(float u, float v, bool night)
{
    uint32_t c = Sky(v / 0.7f, night ? Argb(255, 8, 12, 35) : Argb(255, 60, 100, 150),
                     night ? Argb(255, 40, 50, 90) : Argb(255, 170, 190, 210));
    if (night && int(u * 997 + v * 613) % 211 == 0 && v < 0.5f)
        c = Argb(255, 240, 240, 255);
    // The beam sweeping left from the lamp.
    if (night && v < 0.7f && u < 0.5f && std::fabs((v - 0.22f) - (u - 0.5f) * 0.25f) < (0.5f - u) * 0.12f)
        c = Mix(c, Argb(255, 255, 240, 180), 0.35f);
    // The sines move the rock's edge between 0.62 and 0.78. The water from 0.82 down is painted
    // after the rock, so a band of rock is left above it at every u.
    const float rock = 0.7f + 0.05f * std::sin(u * 9) + 0.03f * std::sin(u * 23);
    if (v > rock)
        c = Argb(255, 45, 45, 50);
    if (v > 0.82f)
        c = Mix(Argb(255, 30, 50, 80), Argb(255, 10, 20, 40), (v - 0.82f) * 5);
    // Tower tapering upwards, striped; gallery and lamp.
    const float half = 0.045f + (v - 0.25f) * 0.05f;
    if (v > 0.25f && v < rock && std::fabs(u - 0.5f) < half)
        c = int(v * 12) % 2 ? Argb(255, 235, 235, 225) : Argb(255, 180, 45, 45);
    if (v > 0.22f && v < 0.25f && std::fabs(u - 0.5f) < 0.06f)
        c = Argb(255, 40, 40, 40);
    if (v > 0.15f && v < 0.22f && std::fabs(u - 0.5f) < 0.035f)
        c = night ? Argb(255, 255, 245, 190) : Argb(255, 200, 220, 230);
    if (InTriangle(u, v, 0.46f, 0.15f, 0.54f, 0.15f, 0.5f, 0.1f))
        c = Argb(255, 50, 50, 55);
    return c;
}

// The shell in the sand with the key under it, in a few flat colours (a small palette).
uint32_t ShellView(float u, float v)
{
    // Six flat colours in all and no Mix: this view is saved through WriteGif, which refuses more
    // than 256 colours, and a smooth blend could pass that limit.
    uint32_t c = int(u * 37 + v * 23) % 5 == 0 ? Argb(255, 196, 176, 128) : Argb(255, 214, 194, 146);
    // The key's bow and shaft showing from under the shell's lower edge.
    if (Ring(u * 1.6f, v, 0.62f * 1.6f, 0.78f, 0.05f, 0.025f) > 0.5f ||
        (u > 0.62f && u < 0.8f && std::fabs(v - 0.78f) < 0.015f) || (u > 0.74f && u < 0.76f && v > 0.78f && v < 0.83f))
        c = Argb(255, 150, 120, 50);
    // A fan of ribs spreading up from its hinge.
    const float dx = (u - 0.45f) * 1.6f, dy = 0.75f - v;
    // The arguments of atan2 are swapped on purpose: the angle is 0 straight up from the hinge and
    // grows to the right, so the fan is simply the range from -1.1 to 1.1.
    const float r = std::hypot(dx, dy), angle = std::atan2(dx, dy);
    if (dy > -0.04f && r < 0.42f && std::fabs(angle) < 1.1f) {
        // Splits the fan into nine ribs, 0 to 8, coloured by turns. Straight up, the angle 0 gives
        // 1.1 / 2.2 * 9 = 4.5, which is rib 4, a darker one.
        const int rib = int((angle + 1.1f) / 2.2f * 9);
        c = rib % 2 ? Argb(255, 236, 200, 180) : Argb(255, 220, 150, 130);
        if (r > 0.39f)
            c = Argb(255, 150, 90, 80);
    }
    if (Disc(dx, dy, 0, 0, 0.05f) > 0.5f)
        c = Argb(255, 150, 90, 80);
    return c;
}

uint32_t ShelfView(float u, float v)
{
    uint32_t c = Mix(Argb(255, 90, 60, 35), Argb(255, 60, 38, 22), v);
    if (int(u * 40) % 7 == 0)
        c = Argb(255, 70, 45, 26);
    // Three boards.
    for (float board : {0.3f, 0.6f, 0.9f})
        if (v > board && v < board + 0.05f)
            c = Argb(255, 130, 90, 50);
    // Things on the boards: a bottle, a kettle, a candle, the compass.
    if (std::fabs(u - 0.2f) < 0.04f && v > 0.12f && v < 0.3f)
        c = Argb(255, 60, 120, 80);
    if (Disc(u * 1.6f, v, 0.55f * 1.6f, 0.22f, 0.09f) > 0.5f)
        c = Argb(255, 80, 80, 90);
    if (std::fabs(u - 0.8f) < 0.02f && v > 0.45f && v < 0.6f)
        c = Argb(255, 240, 230, 200);
    // The disc selects the compass and the ring inside it picks the colour: distances from 0.07 to
    // 0.09 are the brass rim, nearer ones the pale face.
    if (Disc(u * 1.6f, v, 0.35f * 1.6f, 0.8f, 0.09f) > 0.5f)
        c = Ring(u * 1.6f, v, 0.35f * 1.6f, 0.8f, 0.08f, 0.02f) > 0.5f ? Argb(255, 200, 160, 60)
                                                                      : Argb(255, 230, 225, 210);
    return c;
}

uint32_t AuroraView(float u, float v)
{
    uint32_t c = Sky(v / 0.75f, Argb(255, 5, 10, 25), Argb(255, 20, 40, 60));
    // The middle of the light wanders between 0.18 and 0.42 of the height. The glow fades out 0.12
    // to either side, so it stays clear of the water at 0.75.
    const float band = 0.3f + 0.08f * std::sin(u * 7 + 1) + 0.04f * std::sin(u * 19);
    const float d = std::fabs(v - band);
    if (d < 0.12f)
        c = Mix(c, Argb(255, 80, 240, 160), (0.12f - d) / 0.12f * 0.8f);
    if (v > 0.75f)
        c = Mix(Argb(255, 20, 40, 50), Argb(255, 5, 15, 20), (v - 0.75f) * 4);
    // The reflection follows the same curve flattened to 0.3 of its swing around the water line;
    // the first test cuts off whatever would rise above the water.
    if (v > 0.75f && std::fabs(v - 0.75f - (band - 0.3f) * 0.3f) < 0.02f)
        c = Mix(c, Argb(255, 60, 180, 120), 0.4f);
    return c;
}

// The four wallpapers, by number.
uint32_t WallpaperView(int number, float u, float v)
{
    // The window's thumbnails and the full-size files both choose their view here, which keeps
    // them showing the same picture for the same number. A number outside 1 to 3 gives the aurora.
    switch (number) {
    case 1: return ShoreView(u, v, true);
    case 2: return CabinView(u, v, true);
    case 3: return LighthouseView(u, v, true);
    default: return AuroraView(u, v);
    }
}

// ---------------------------------------------------------------------------------------------
// The scene "extra": sprites packed on one sheet, placed on a 1280 x 800 board.

struct Sprite {
    // The name that Placed::sprite refers to. Keys should be unique, since the lookup takes the
    // first match.
    std::string key;
    int w, h;
    // Called with positions counted from the sprite's own top left corner, not from the sheet's.
    Paint paint;
    int x = 0, y = 0; // place on the sheet
};

// shade moves the three channels of the face together: -25 for the pressed button, 30 for the lit
// one. The gold rim ignores it, so the outline looks the same in every state.
uint32_t ButtonFace(int x, int y, int w, int h, int shade)
{
    const float cover = RoundedRect(x, y, w, h, 14);
    if (cover <= 0)
        return 0;
    uint32_t c = Mix(Argb(255, 110 + shade, 90 + shade, 60 + shade), Argb(255, 60 + shade, 45 + shade, 30 + shade),
                     float(y) / h);
    if (InsetOf(x, y, w, h, 14) < 2.5f)
        c = Argb(255, 210, 180, 110);
    return (uint32_t(255 * cover) << 24) | (c & 0xFFFFFF);
}

uint32_t ArrowFace(int x, int y, int size, bool right)
{
    // The left arrow is the right one with x mirrored: at size 40, column 0 is drawn as if it were
    // at 39.5. The ring and the triangle below need no second version.
    const float px = right ? x + 0.5f : size - x - 0.5f, py = y + 0.5f;
    const float disc = Disc(px, py, size / 2.0f, size / 2.0f, size / 2.0f - 1);
    if (disc <= 0)
        return 0;
    uint32_t c = Argb(255, 90, 70, 45);
    if (Ring(px, py, size / 2.0f, size / 2.0f, size / 2.0f - 2.5f, 2.5f) > 0.5f)
        c = Argb(255, 210, 180, 110);
    if (InTriangle(px, py, size * 0.38f, size * 0.25f, size * 0.38f, size * 0.75f, size * 0.75f, size * 0.5f))
        c = Argb(255, 245, 235, 210);
    return (uint32_t(255 * disc) << 24) | (c & 0xFFFFFF);
}

// A small round emblem for the achievements and the extras plates, by kind.
uint32_t Emblem(float x, float y, float r, int kind)
{
    // x and y are measured from the emblem's centre, so the caller subtracts the place where it
    // wants it.
    const float disc = Disc(x, y, 0, 0, r);
    if (disc <= 0)
        return 0;
    uint32_t c = Mix(Argb(255, 230, 200, 120), Argb(255, 150, 110, 50), (y + r) / (2 * r));
    if (Ring(x, y, 0, 0, r - 2, 2) > 0.5f)
        c = Argb(255, 110, 80, 30);
    // The marks are laid out for a radius of 24 and scaled from there; Plate's radius of 26 makes
    // them about 8 percent larger.
    const float s = r / 24;
    bool mark = false;
    switch (kind % 6) {
    case 0: // star
        for (int i = 0; i < 5; ++i) {
            // Five arms from the centre, a fifth of a turn apart. The first angle is a quarter
            // turn back, which points up because y grows downwards.
            const float a = -1.5708f + i * 1.2566f;
            mark = mark || Segment(x, y, 0, 0, std::cos(a) * 14 * s, std::sin(a) * 14 * s, 5 * s) > 0.5f;
        }
        break;
    case 1: mark = Ring(x, y, 0, 0, 10 * s, 4 * s) > 0.5f; break; // ring
    case 2: mark = InTriangle(x, y, -12 * s, 10 * s, 12 * s, 10 * s, 0, -13 * s); break; // peak
    case 3: // compass needle
        mark = InTriangle(x, y, -4 * s, 0, 4 * s, 0, 0, -14 * s) || Disc(x, y, 0, 0, 4 * s) > 0.5f;
        break;
    case 4: // wave
        mark = std::fabs(y - 4 * s * std::sin(x / (3 * s))) < 2.5f * s && std::fabs(x) < 14 * s;
        break;
    default: // key
        mark = Ring(x, y, -7 * s, 0, 5 * s, 3 * s) > 0.5f || Segment(x, y, -2 * s, 0, 13 * s, 0, 3 * s) > 0.5f ||
               Segment(x, y, 10 * s, 0, 10 * s, 6 * s, 3 * s) > 0.5f;
        break;
    }
    if (mark)
        c = Argb(255, 80, 50, 20);
    return (uint32_t(255 * disc) << 24) | (c & 0xFFFFFF);
}

// A plate with an emblem at its left; the window writes its caption on the right part.
uint32_t Plate(int x, int y, int w, int h, int kind)
{
    uint32_t c = Panel(x, y, w, h, 16, Argb(255, 60, 70, 95), Argb(255, 30, 35, 55), 230);
    // Centred 34 pixels from the left with radius 26, the emblem covers about 8 to 60 and leaves
    // the rest of the width to the caption.
    const uint32_t e = Emblem(x + 0.5f - 34, y + 0.5f - h / 2.0f, 26, kind);
    // The emblem's alpha becomes the blend weight and its colour is made opaque first; mixing in
    // the alpha as it stands would count it twice and thin the plate at the emblem's smooth rim.
    return (e >> 24) > 0 ? Mix(c, e | 0xFF000000, float(e >> 24) / 255) : c;
}

// The help page's board: a dark inset with four pale pictograms down its left side, one for
// each line of help text the scene writes beside it: the pointer, the hand that leads
// elsewhere, the magnifier of a close-up, and the journal with the hint bulb.
uint32_t HelpBoard(int x, int y)
{
    // Must match the size given to add("board", ...), which passes this function on as it is. The
    // rows lie 100 pixels apart, the same step as the HELP_PAGE objects in the placement table, so
    // a change to one needs the same change in the other.
    const int w = 780, h = 440;
    const float cover = RoundedRect(x, y, w, h, 12);
    if (cover <= 0)
        return 0;
    uint32_t c = Mix(Argb(255, 46, 56, 84), Argb(255, 30, 36, 58), float(y) / h);
    const float inset = InsetOf(x, y, w, h, 12);
    if (inset > 3 && inset < 5)
        c = Argb(255, 170, 140, 80);
    const float px = x + 0.5f, py = y + 0.5f;
    // The pictograms share one colour, so their shapes are gathered in one flag and painted
    // together. The bulb comes after them because it has a colour of its own.
    bool ink = false;
    // Row 0 (centre 70, 55): the arrow pointer.
    ink = ink || InTriangle(px, py, 52, 20, 52, 82, 90, 68) || Segment(px, py, 66, 66, 80, 92, 9) > 0.5f;
    // Row 1 (centre 70, 155): a hand, palm and raised finger.
    ink = ink || RoundedRect(int(px - 48), int(py - 150), 44, 44, 12) > 0.5f || Segment(px, py, 58, 150, 58, 118, 11) > 0.5f;
    // Row 2 (centre 70, 255): the magnifier.
    ink = ink || Ring(px, py, 62, 246, 22, 7) > 0.5f || Segment(px, py, 78, 262, 100, 286, 11) > 0.5f;
    // Row 3 (centre 70, 355): an open book and the hint bulb beside it.
    ink = ink || InTriangle(px, py, 22, 330, 62, 338, 62, 385) || InTriangle(px, py, 22, 330, 22, 377, 62, 385);
    ink = ink || InTriangle(px, py, 102, 330, 62, 338, 62, 385) || InTriangle(px, py, 102, 330, 102, 377, 62, 385);
    if (ink)
        c = Argb(255, 236, 214, 160);
    if (Disc(px, py, 128, 345, 13) > 0.5f || (px > 122 && px < 134 && py > 355 && py < 370))
        c = Argb(255, 255, 230, 120);
    return (uint32_t(255 * cover) << 24) | (c & 0xFFFFFF);
}

// Flag of a static object: a backdrop that takes no hover or click and hides what lies under it
// from the pointer.
constexpr int kStatic = 2;

// One object of the scene: its name, the key of the Sprite it shows, its place on the board and
// its flags. Several objects may share a sprite, as WP_L and LARROW do.
struct Placed {
    const char* name;
    const char* sprite;
    int x, y;
    int flags = 0;
};

// Collects the sprites, packs them on a sheet, paints the sheet, then writes the description that
// ties objects to rectangles. Rectangles are known by their number in the sprites list, so that
// order must stay the same from the first add to the last line written.
void WriteExtraScene()
{
    std::vector<Sprite> sprites;
    auto add = [&](const std::string& key, int w, int h, Paint paint) { sprites.push_back({key, w, h, std::move(paint)}); };
    add("frame", 900, 640, [](int x, int y) {
        return Panel(x, y, 900, 640, 28, Argb(255, 34, 40, 62), Argb(255, 16, 18, 30), 255);
    });
    add("board", 780, 440, HelpBoard);
    // Room for a text object: the scene writes the language text of the object's name into it.
    add("text", 560, 90, [](int, int) { return 0u; });
    add("button", 170, 46, [](int x, int y) { return ButtonFace(x, y, 170, 46, 0); });
    add("button_pressed", 170, 46, [](int x, int y) { return ButtonFace(x, y, 170, 46, -25); });
    add("button_lit", 170, 46, [](int x, int y) { return ButtonFace(x, y, 170, 46, 30); });
    add("close", 36, 36, [](int x, int y) {
        // The returns of a lambda with no stated type must agree, which is why the plain constants
        // here and in the sprites below carry the u suffix.
        const float px = x + 0.5f, py = y + 0.5f, disc = Disc(px, py, 18, 18, 17);
        if (disc <= 0)
            return 0u;
        const bool cross = Segment(px, py, 11, 11, 25, 25, 4) > 0.5f || Segment(px, py, 25, 11, 11, 25, 4) > 0.5f;
        return (uint32_t(255 * disc) << 24) | (cross ? 0xF5EBD2u : 0x8C2828u);
    });
    add("slot", 64, 40, [](int x, int y) {
        const float cover = RoundedRect(x, y, 64, 40, 8);
        return (uint32_t(220 * cover) << 24) | (InsetOf(x, y, 64, 40, 8) < 2 ? 0xC8A860u : 0x101420u);
    });
    add("left", 40, 40, [](int x, int y) { return ArrowFace(x, y, 40, false); });
    add("right", 40, 40, [](int x, int y) { return ArrowFace(x, y, 40, true); });
    add("plate", 296, 80, [](int x, int y) { return Plate(x, y, 296, 80, 0); });
    add("lock", 40, 50, [](int x, int y) {
        const float px = x + 0.5f, py = y + 0.5f;
        // The ring is cut off at 24, and the body starts at 22 and is tested first, so the shackle
        // runs in behind the body without a gap.
        const bool shackle = Ring(px, py, 20, 20, 12, 5) > 0.5f && py < 24;
        const bool body = px > 4 && px < 36 && py > 22 && py < 48;
        const bool hole = Disc(px, py, 20, 33, 4) > 0.5f || (std::fabs(px - 20) < 1.5f && py > 33 && py < 42);
        if (body)
            return hole ? 0xFF302010u : 0xFFC8A040u;
        return shackle ? 0xFFA0A0A8u : 0u;
    });
    // n is captured by value because the paint function runs much later, when the sheet is drawn
    // and this loop variable is gone.
    for (int n = 1; n <= 4; ++n)
        add("wp" + std::to_string(n), 160, 100, [n](int x, int y) {
            return WallpaperView(n, (x + 0.5f) / 160, (y + 0.5f) / 100);
        });
    // Larger than a thumbnail by 8 pixels on each side. The frame is 5 wide, which leaves 3 clear
    // pixels between it and the picture; the middle is transparent.
    add("wp_mark", 176, 116, [](int x, int y) {
        const float inset = InsetOf(x, y, 176, 116, 8);
        return RoundedRect(x, y, 176, 116, 8) > 0.5f && inset < 5 ? 0xFFFFD870u : 0u;
    });
    add("wp_slot", 150, 36, [](int x, int y) {
        const float cover = RoundedRect(x, y, 150, 36, 8);
        return (uint32_t(220 * cover) << 24) | (InsetOf(x, y, 150, 36, 8) < 2 ? 0xC8A860u : 0x101420u);
    });
    // A frame 10 pixels wide around a view of 540 x 320. The view's own coordinates start after
    // the frame, so it is shown whole and not cropped.
    add("video", 560, 340, [](int x, int y) {
        if (InsetOf(x, y, 560, 340, 0) < 10)
            return Argb(255, 120, 96, 52);
        return LighthouseView((x - 10 + 0.5f) / 540, (y - 10 + 0.5f) / 320, true);
    });
    for (int k = 0; k < 6; ++k)
        add("ach" + std::to_string(k), 300, 84, [k](int x, int y) { return Plate(x, y, 300, 84, k); });

    // Shelf packing, tallest first, on a sheet 2048 wide.
    const int sheetWidth = 2048;
    // Sorting pointers leaves the sprites themselves in the order they were added, which the
    // rectangle numbers depend on. No sprite may be added from here on, as a growing vector would
    // leave these pointers dangling.
    std::vector<Sprite*> order;
    for (Sprite& s : sprites)
        order.push_back(&s);
    // Tallest first, so the first sprite of a row sets its height. The stable sort keeps equal
    // heights in the order of adding, which makes the layout the same on every run.
    std::stable_sort(order.begin(), order.end(), [](const Sprite* a, const Sprite* b) { return a->h > b->h; });
    int cx = 0, cy = 0, rowHeight = 0;
    for (Sprite* s : order) {
        // A sprite that does not fit starts a new row below the tallest of the last one. The frame
        // and the board take 900 + 780 = 1680 of the first row; the video's 560 would reach 2240,
        // so it opens the next row at y = 640. A sprite must not be wider than the sheet.
        if (cx + s->w > sheetWidth) {
            cx = 0;
            cy += rowHeight;
            rowHeight = 0;
        }
        s->x = cx;
        s->y = cy;
        cx += s->w;
        rowHeight = std::max(rowHeight, s->h);
    }
    // cy advances when a row is closed, so the open last row is added here. The present sprites
    // end with a row at 1064 that is 80 high, giving a sheet 1144 high.
    const int sheetHeight = cy + rowHeight;
    WritePicture("Data/extra/extra.png", sheetWidth, sheetHeight, [&](int x, int y) {
        // The packed rectangles do not overlap, so the first hit is the right one. Space that
        // belongs to no sprite stays transparent.
        for (const Sprite& s : sprites)
            if (x >= s.x && x < s.x + s.w && y >= s.y && y < s.y + s.h)
                return s.paint(x - s.x, y - s.y);
        return 0u;
    });

    // Board positions (the art is 1280 wide, centred on the screen). FRAME's rectangle sets the
    // guide's text box and the title line.
    const Placed placed[] = {
        {"FRAME", "frame", 640, 400, kStatic},
        {"HINT_BG", "board", 640, 400, kStatic},
        {"!1HELP_PAGE_1", "text", 700, 235},
        {"!1HELP_PAGE_2", "text", 700, 335},
        {"!1HELP_PAGE_3", "text", 700, 435},
        {"!1HELP_PAGE_4", "text", 700, 535},
        {"SLOT", "slot", 640, 672, kStatic},
        {"LARROW", "left", 570, 672},
        {"RARROW", "right", 710, 672},
        {"E1", "plate", 450, 300},
        {"E2", "plate", 640, 600},
        {"E3", "plate", 830, 300},
        {"E4", "plate", 450, 460},
        {"E5", "plate", 830, 460},
        {"LOCKED", "lock", 450, 300},
        // The selection marks lie under the pictures they frame, so the pictures take the clicks.
        {"WP1S", "wp_mark", 340, 320},
        {"WP2S", "wp_mark", 540, 320},
        {"WP3S", "wp_mark", 740, 320},
        {"WP4S", "wp_mark", 940, 320},
        {"WP1", "wp1", 340, 320},
        {"WP2", "wp2", 540, 320},
        {"WP3", "wp3", 740, 320},
        {"WP4", "wp4", 940, 320},
        {"WP_L", "left", 540, 470},
        {"WP_SLOT", "wp_slot", 640, 470, kStatic},
        {"WP_R", "right", 740, 470},
        {"WP_SET", "button", 640, 560},
        {"TAVRIN", "video", 640, 400, kStatic},
        {"A1", "ach0", 450, 250},
        {"A2", "ach1", 830, 250},
        {"A3", "ach2", 450, 370},
        {"A4", "ach3", 830, 370},
        {"A5", "ach4", 450, 490},
        {"A6", "ach5", 830, 490},
        {"OK", "button", 960, 672},
        {"OK_Pressed", "button_pressed", 960, 673},
        {"Ok_HIGHLIGHT", "button_lit", 960, 672},
        {"CLOSE_PUSHED", "close", 1056, 114},
    };

    std::string text = "; written by makeextras\n";
    std::vector<std::string> keys;
    for (const Sprite& s : sprites) {
        // Right and bottom are one past the last pixel: the frame, at 0, 0, is written as 0 0 900
        // 640.
        text += "rect " + std::to_string(s.x) + " " + std::to_string(s.y) + " " + std::to_string(s.x + s.w) + " " +
                std::to_string(s.y + s.h) + " ; " + s.key + "\n";
        keys.push_back(s.key);
    }
    for (const Placed& p : placed) {
        // The position of the key is the number of its rect line, as both were made in the same
        // pass over sprites. A key that is not found gives keys.size(), which the next test
        // catches.
        const size_t rect = size_t(std::find(keys.begin(), keys.end(), p.sprite) - keys.begin());
        if (rect == keys.size()) {
            std::fprintf(stderr, "makeextras: no picture %s for %s\n", p.sprite, p.name);
            gOk = false;
            // Leaves before the description is written, so no line refers to a rectangle that does
            // not exist. The sheet has been written by then, and gOk makes the run fail.
            return;
        }
        text += std::string("name ") + p.name + " " + std::to_string(rect) + "\n";
    }
    // A second pass over the same table, so that the name lines stand together ahead of the object
    // lines.
    for (const Placed& p : placed)
        text += std::string("object ") + p.name + " " + std::to_string(p.x) + " " + std::to_string(p.y) + " 0 100 0 " +
                std::to_string(p.flags) + "\n";
    WriteText("Data/extra/extra.txt", text);
}

// ---------------------------------------------------------------------------------------------
// The strategy guide

const char* const kGuide = R"(<?xml version="1.0" encoding="windows-1252"?>
<xml>
  <toc>
    <h2>Contents</h2>
    <ul>
      <li>The shore and the cabin</li>
      <li>The pier and the cove</li>
      <li>The shelf and the lamp</li>
      <li>The gallery and the beacon</li>
      <li>The workshop and the radio room</li>
      <li>The study, the garden and the end</li>
    </ul>
  </toc>
  <guide>
    <chapter>
      <h2>The shore</h2>
      <page>
        <img src="shore" position="0"/>
        <img src="shell" position="1"/>
        <ul>
          <li>The walk begins on the shore at dusk. The path on the left leads to the cabin, the tower on the headland is the lighthouse; the pier and the cove lie along the water.</li>
          <li>A small key lies half buried in the sand. Click it: it goes into your inventory. The shell beside it tells you where you are.</li>
        </ul>
      </page>
      <page>
        <ul>
          <li>The pointer turns into a hand over every way you can go, into a magnifier over what can be looked at closely.</li>
          <li>When you do not know what to do next, press the hint button on the panel: it marks the next thing to do here, or the way towards it. Inside a puzzle the same button skips the puzzle once it has filled.</li>
        </ul>
      </page>
      <page>
        <img src="cabin" position="0"/>
        <ul>
          <li>The keeper's journal lies in the cabin. Read it: his story begins in your journal.</li>
          <li>Click the desk to look at it closely. The box on it is locked.</li>
          <li>Take the key from the inventory strip and click the box with it: the box opens and gives you a box of matches.</li>
        </ul>
      </page>
    </chapter>
    <chapter>
      <h2>The pier and the cove</h2>
      <page>
        <ul>
          <li>On the pier, look into the keeper's boat: five coins lie in it, and a tag hangs on the net.</li>
          <li>Ewan the fisherman sits at the end of the pier. Talk to him: he knows what the lamp wants.</li>
          <li>The shop on the pier sells lamp oil for five coins. Buy it and leave by the close button; the shopkeeper hands you the can at the door.</li>
          <li>Ewan's crate holds a lock of nine lamps; the story does not need it, but it pays three coins.</li>
        </ul>
      </page>
      <page>
        <ul>
          <li>In the cove, a flashlight lies by the rocks. Take it: it joins the tools on the panel.</li>
          <li>The sea cave is dark. Switch the flashlight on to find the keeper's chest; it holds an ultraviolet lamp.</li>
          <li>Sweep the ultraviolet lamp over the scratches on the wall: the keeper's words appear.</li>
          <li>The path up from the cove leads to the garden, one of the keeper's three unfinished works.</li>
        </ul>
      </page>
    </chapter>
    <chapter>
      <h2>The shelf and the lamp</h2>
      <page>
        <img src="shelf" position="0"/>
        <ul>
          <li>Eight things are hidden on the lighthouse shelf: an anchor, a bottle, a compass, a candle, a feather, a hook, a kettle and a rope.</li>
          <li>The list at the bottom names what is still missing. Clicking at random costs you time.</li>
        </ul>
      </page>
      <page>
        <ul>
          <li>Prefer a jigsaw? Switch to the jigsaw mode and drag the loose pieces of the lighthouse picture into place. Every four pieces placed fill the thermometer; when it bursts it finds one of the objects for you.</li>
          <li>Once everything is found, the compass is yours.</li>
        </ul>
      </page>
      <page>
        <img src="lighthouse" position="0"/>
        <ul>
          <li>The lamp in the lighthouse has been dark for years: its tank is dry. It needs oil, and then a flame.</li>
          <li>Take the lamp oil from the inventory strip and click the lamp with it: the tank fills.</li>
          <li>Then take the matches and click the lamp with them: the light returns to Stillreach.</li>
        </ul>
      </page>
    </chapter>
    <chapter>
      <h2>The gallery and the beacon</h2>
      <page>
        <ul>
          <li>Up the stairs, the gallery looks out to sea. Through the spyglass a ship waits in the dark.</li>
          <li>Above the gallery stands the beacon deck. Its lens lies in pieces: slide the prism panels back into their places.</li>
          <li>With the lens set, click the vial on the bench: it shows the recipe of the keeper's polish. Add the rain water, the salt and the ember to the vial, one after another.</li>
          <li>When the polish is mixed, polish the lens with it. The beam sweeps the sea again; click the ship to guide it in.</li>
        </ul>
      </page>
    </chapter>
    <chapter>
      <h2>The workshop and the radio room</h2>
      <page>
        <ul>
          <li>The workshop lies behind the lighthouse. Each magnifier on the walls and benches opens a puzzle; the tally board over the door lights one lamp for each one solved.</li>
          <li>Some puzzles want a note first: the blueprint on the wall shows how the wheel must stand.</li>
        </ul>
      </page>
      <page>
        <ul>
          <li>The stairs lead up to the radio room and its six puzzles.</li>
          <li>Read the notes pinned around the set: the card over it gives the panel's dials, the telegram the ship's band and channel, the calendar the lock's calling days.</li>
          <li>When both tally boards are lit, the keeper's workshop is done.</li>
        </ul>
      </page>
    </chapter>
    <chapter>
      <h2>The study, the garden and the end</h2>
      <page>
        <ul>
          <li>A door in the cabin leads to the keeper's study. Its puzzles hide behind the magnifiers; the hint button marks the next one.</li>
          <li>The study's notes are the keys: the safe's combination is written on one, and the old mirror reads the tiles' letters the right way round.</li>
        </ul>
      </page>
      <page>
        <ul>
          <li>The chest in the study opens the way down to the cellar and its twelve puzzles.</li>
          <li>Chalk on the beams, cards by the boiler and the ultraviolet lamp on the wall give what the chest, the gauges and the tide clock want.</li>
        </ul>
      </page>
      <page>
        <ul>
          <li>The garden above the cove holds fourteen puzzles: spiders, fish, stones, monkeys, a maze and more. Read the sketches and sayings pinned around it.</li>
          <li>The ladder leads up to the barn loft and its ten puzzles; the luggage tag, the sampler and the keeper's note there hold their answers.</li>
        </ul>
      </page>
      <page>
        <ul>
          <li>When the lamp burns and the workshop, the radio room, the study, the cellar, the garden and the loft are all done, come back out into the open: the keeper's story comes to its end.</li>
        </ul>
      </page>
    </chapter>
  </guide>
</xml>
)";

// The guide names its pictures without folder or extension, so each img src in kGuide needs an
// entry of that base name in the table below.
void WriteGuide()
{
    WriteText("Data/SG/guide.xml", kGuide);
    // The ratio 1.6 is the one the views assume, so the sun, the kettle and the compass come out
    // round.
    const int w = 320, h = 200;
    struct Thumb {
        const char* name;
        std::function<uint32_t(float, float)> view;
    } thumbs[] = {
        // A view as JPEG, a drawing of few colours as GIF, as a guide's pictures often come.
        {"shore.jpg", [](float u, float v) { return ShoreView(u, v, true); }},
        {"shell.gif", ShellView},
        {"cabin.png", [](float u, float v) { return CabinView(u, v, false); }},
        {"lighthouse.png", [](float u, float v) { return LighthouseView(u, v, false); }},
        {"shelf.png", ShelfView},
    };
    // Capturing by reference is fine here, unlike for the sprites: WritePicture calls the function
    // and is done with it before t moves on.
    for (const Thumb& t : thumbs)
        WritePicture(std::string("Data/SG/screens/") + t.name, w, h,
                     [&](int x, int y) { return t.view((x + 0.5f) / w, (y + 0.5f) / h); });
}

void WriteWallpapers()
{
    struct Size {
        int w, h;
        // Goes into the file name, so it has to agree with w and h beside it.
        const char* name;
    } sizes[] = {{800, 600, "800x600"}, {1024, 768, "1024x768"}, {1280, 800, "1280x800"}, {1280, 960, "1280x960"}};
    // Four views in four sizes, 16 files. Each size is painted afresh from the view's 0 to 1
    // coordinates instead of being scaled, so the 4:3 sizes show the same scene slightly stretched
    // in height, not cropped.
    for (int n = 1; n <= 4; ++n)
        for (const Size& s : sizes)
            WritePicture("Wallpapers/Tavrin_WP_" + std::to_string(n) + "_" + s.name + ".JPG", s.w, s.h,
                         [&](int x, int y) { return WallpaperView(n, (x + 0.5f) / s.w, (y + 0.5f) / s.h); }, true);
}

} // namespace

// Exit status 2 means a wrong call, 1 that something could not be written, 0 that the whole set is
// there. The three writers do not depend on each other's output, but they need gRoot set first.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeextras <data folder>\n");
        return 2;
    }
    gRoot = argv[1];
    WriteExtraScene();
    WriteGuide();
    WriteWallpapers();
    // The success lines, including the list of scenes to pack, are printed after this test, so a
    // failed run does not announce a scene.
    if (!gOk)
        return 1;
    std::printf("makeextras: wrote %s\n", gRoot.string().c_str());
    std::printf("makeextras: scenes to pack: extra\n");
    return 0;
}
