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
    // The narrower of the two scales wins; the other side is rounded to the nearest pixel.
    int w = areaWidth, h = areaHeight;
    if (int64_t(areaWidth) * height <= int64_t(areaHeight) * width)
        h = int((int64_t(height) * areaWidth * 2 + width) / (int64_t(width) * 2));
    else
        w = int((int64_t(width) * areaHeight * 2 + height) / (int64_t(height) * 2));
    return ModePlace{(areaWidth - w) / 2, (areaHeight - h) / 2, w, h};
}

// A point of the area to the mode's pixel under it; the bars beside the picture count as its
// nearest edge, as no pointer leaves a real screen.
inline void AreaToMode(const ModePlace& place, int modeWidth, int modeHeight, int& x, int& y)
{
    if (place.width <= 0 || place.height <= 0 || modeWidth <= 0 || modeHeight <= 0)
        return;
    const int64_t mx = (int64_t(x) - place.x) * modeWidth;
    const int64_t my = (int64_t(y) - place.y) * modeHeight;
    x = int(std::clamp<int64_t>(mx >= 0 ? mx / place.width : -1, 0, modeWidth - 1));
    y = int(std::clamp<int64_t>(my >= 0 ? my / place.height : -1, 0, modeHeight - 1));
}

// The mode's pixel to the middle of the area's pixels that show it.
inline void ModeToArea(const ModePlace& place, int modeWidth, int modeHeight, int& x, int& y)
{
    if (place.width <= 0 || place.height <= 0 || modeWidth <= 0 || modeHeight <= 0)
        return;
    x = place.x + int((int64_t(x) * 2 + 1) * place.width / (int64_t(modeWidth) * 2));
    y = place.y + int((int64_t(y) * 2 + 1) * place.height / (int64_t(modeHeight) * 2));
}

} // namespace Orvo::Platform::Detail
