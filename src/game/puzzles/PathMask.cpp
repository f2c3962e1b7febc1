/*
 * Leads a carried object through a mask by its alpha. Each pointer motion is tried at the object's
 * pin, and the pin is then pushed off nearby walls by probing left, right, up and down in turn.
 */
#include "game/puzzles/PathMask.h"

#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <algorithm>

namespace PathMask {

int Alpha(Orvo::QelFile* scene, Orvo::SceneObject* mask, float x, float y)
{
    if (!scene || !mask)
        return 0;
    Orvo::Image* image = scene->atlasImage ? scene->atlasImage : mask->ownImage;
    return int(mask->GetPixelAt(int(x), int(y), image, scene, false));
}

void Step(Orvo::QelFile* scene, Orvo::SceneObject* mask, Orvo::SceneObject* carried, int x, int y, int& lastX,
          int& lastY, float pinOffsetX, float pinOffsetY)
{
    // From 100, a pointer at 110 gives 3 and one at 90 gives -10. The part cut off is not made up
    // later, since last takes the full pointer position.
    const int dx = std::min(x - lastX, 3), dy = std::min(y - lastY, 3);
    lastX = x;
    lastY = y;
    if (!carried)
        return;
    auto open = [&](float px, float py, int threshold) { return Alpha(scene, mask, px, py) > threshold; };
    float pinX = carried->x - pinOffsetX, pinY = carried->y - pinOffsetY;
    if (open(pinX + float(dx), pinY + float(dy), 128)) {
        carried->x += float(dx);
        carried->y += float(dy);
    } else if (open(pinX + float(dx), pinY, 128)) {
        carried->x += float(dx);
    } else if (open(pinX, pinY + float(dy), 128)) {
        carried->y += float(dy);
    }
    // Counts of open pixels from the pin outward, the pin itself first, at most 7; each taken
    // after the previous correction. In open ground the corrections cancel.
    auto run = [&](int stepX, int stepY) {
        const float px = carried->x - pinOffsetX, py = carried->y - pinOffsetY;
        int n = 0;
        while (n < 7 && open(px + float(stepX * n), py + float(stepY * n), 127))
            ++n;
        return n;
    };
    // With 3 open pixels to the left and 7 to the right, x gains 3, then 1 more, which leaves 7
    // open on the left.
    carried->x += float(6 - run(-1, 0));
    carried->x -= float(6 - run(1, 0));
    carried->y += float(6 - run(0, -1));
    carried->y -= float(6 - run(0, 1));
}

} // namespace PathMask
