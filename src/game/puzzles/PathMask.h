// What the drag puzzles that lead an object through a mask share: the object follows the
// pointer only over the mask's open pixels (alpha above 128) and is pushed away from nearby walls.
#pragma once

namespace Orvo {
class QelFile;
class SceneObject;
} // namespace Orvo

namespace PathMask {

// The alpha 0..255 of the mask's pixel at a scene point (truncated); 0 without a mask.
int Alpha(Orvo::QelFile* scene, Orvo::SceneObject* mask, float x, float y);

// One pointer motion, in scene coordinates; last becomes the pointer whether or not anything is
// carried. The motion is cut to 3 px toward the right and down only, so a fast drag left or up
// is taken whole. The carried object's pin is its centre minus the pin offset.
void Step(Orvo::QelFile* scene, Orvo::SceneObject* mask, Orvo::SceneObject* carried, int x, int y, int& lastX,
          int& lastY, float pinOffsetX, float pinOffsetY);

} // namespace PathMask
