// The lane bounds shared by the sliding-block puzzles: other pieces in the dragged piece's lane
// narrow the stretch it may slide along its axis.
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

} // namespace SlidingLanes
