// A display mode shown on a screen of another size: the mode's picture is scaled to the largest
// rectangle of its shape inside the screen and centred there, as a monitor shows a mode of
// another aspect. Internal to the platform layer.
#pragma once

#include <algorithm>
#include <cstdint>

namespace Orvo::Platform::Detail {

struct ModePlace {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where a picture of width x height lies inside an area of areaWidth x areaHeight.
inline ModePlace FitPicture(int width, int height, int areaWidth, int areaHeight)
{
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return ModePlace{0, 0, std::max(areaWidth, 0), std::max(areaHeight, 0)};
    // The narrower of the two scales wins and fills its side; the other side gets two equal bars,
    // each rounded to the nearest pixel. Shapes that differ by less than a pixel leave no bar: a
    // bar of a fraction of a pixel would be a black row at one edge only.
    if (int64_t(areaWidth) * height <= int64_t(areaHeight) * width) {
        const int64_t slack = int64_t(areaHeight) * width - int64_t(height) * areaWidth; // in 1/width px
        const int bar = std::min(int((slack + width) / (int64_t(width) * 2)), (areaHeight - 1) / 2);
        return ModePlace{0, bar, areaWidth, areaHeight - 2 * bar};
    }
    const int64_t slack = int64_t(areaWidth) * height - int64_t(width) * areaHeight; // in 1/height px
    const int bar = std::min(int((slack + height) / (int64_t(height) * 2)), (areaWidth - 1) / 2);
    return ModePlace{bar, 0, areaWidth - 2 * bar, areaHeight};
}

// A point of the area to the mode's pixel under its middle; the bars beside the picture count as
// its nearest edge, as no pointer leaves a real screen. Taken at the middle, the area's first and
// last pixels reach the mode's first and last also where the area has fewer pixels.
inline void AreaToMode(const ModePlace& place, int modeWidth, int modeHeight, int& x, int& y)
{
    if (place.width <= 0 || place.height <= 0 || modeWidth <= 0 || modeHeight <= 0)
        return;
    const int64_t mx = ((int64_t(x) - place.x) * 2 + 1) * modeWidth;
    const int64_t my = ((int64_t(y) - place.y) * 2 + 1) * modeHeight;
    x = int(std::clamp<int64_t>(mx >= 0 ? mx / (int64_t(place.width) * 2) : -1, 0, modeWidth - 1));
    y = int(std::clamp<int64_t>(my >= 0 ? my / (int64_t(place.height) * 2) : -1, 0, modeHeight - 1));
}

// One axis of ModeToArea: the middle of the area's pixels whose middles lie on mode pixel v, or the
// nearest pixel where the area is too small to have one for every mode pixel.
inline int ModeToAreaAxis(int v, int mode, int area)
{
    const auto ceilDiv = [](int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -(-n / d); };
    const int64_t first = std::max<int64_t>(ceilDiv(int64_t(v) * 2 * area - mode, int64_t(mode) * 2), 0);
    const int64_t next = std::min<int64_t>(ceilDiv((int64_t(v) + 1) * 2 * area - mode, int64_t(mode) * 2), area);
    return int(std::clamp<int64_t>(next > first ? (first + next - 1) / 2 : first, 0, area - 1));
}

// The mode's pixel to the middle of the area's pixels that show it.
inline void ModeToArea(const ModePlace& place, int modeWidth, int modeHeight, int& x, int& y)
{
    if (place.width <= 0 || place.height <= 0 || modeWidth <= 0 || modeHeight <= 0)
        return;
    x = place.x + ModeToAreaAxis(x, modeWidth, place.width);
    y = place.y + ModeToAreaAxis(y, modeHeight, place.height);
}

} // namespace Orvo::Platform::Detail
