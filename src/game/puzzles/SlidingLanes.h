// What the sliding-block puzzles (the barn door, the bricks, the metal bars) share: the drag of
// one piece along one axis between lane bounds, and the lane bounds themselves, which other
// pieces in the dragged piece's lane narrow.
#pragma once

namespace Orvo {
class QelFile;
class SceneObject;
} // namespace Orvo

namespace SlidingLanes {

// Half sizes of the object's atlas frame (integer halves); 0 when the frame is unknown.
int HalfWidth(const Orvo::QelFile& scene, const Orvo::SceneObject& o);
int HalfHeight(const Orvo::QelFile& scene, const Orvo::SceneObject& o);

// Narrows low..high by every other piece lying in the dragged piece's lane.
void Narrow(const Orvo::QelFile& scene, const Orvo::SceneObject& dragged, bool horizontal, int& low, int& high);

// Every object of the scene back at its home position.
void PutHome(Orvo::QelFile& scene);

struct AxisDrag {
    enum Clamp { kFree, kLow, kHigh };

    Orvo::SceneObject* dragged = nullptr;
    bool horizontal = true;
    int lastX = 0, lastY = 0, pressX = 0, pressY = 0;
    int low = 0, high = 0;

    // Takes the piece under the screen point (the scene's hit test) and returns its index in the
    // object list; -1, and no drag, when there is none or it is no piece.
    int Start(Orvo::QelFile* scene, int x, int y);
    // The axis of the piece's long side: horizontal when its frame is wider than high.
    void TakeLongAxis(const Orvo::QelFile& scene);
    // Moves the piece by the pointer's motion since the last move along the axis and keeps it
    // within low..high; the pointer becomes the last one. bothEnds: the high end is tested even
    // when the low one applied (it then wins). Returns the end that applied.
    Clamp Move(const Orvo::QelFile& scene, int x, int y, bool bothEnds);
    // Ends the drag; true when it had one and the release lies more than 20 px from the press in
    // x or in y (the slide sound's rule).
    bool End(int x, int y);
};

} // namespace SlidingLanes
