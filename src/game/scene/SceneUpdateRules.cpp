// Until the behaviour types are in, objects have no type steps to run.
#include "game/scene/SceneUpdateRules.h"

namespace Orvo {
namespace SceneUpdateRules {

void UpdateAmbience(QelFile&, float, float) {}
void UpdateEffectAndVideo(QelFile&, SceneObject&, float) {}
void UpdateVisibleTypeRules(QelFile&, SceneObject&, int, float) {}
bool UpdateAnyStateTypeRules(QelFile&, SceneObject&, int, float) { return true; }

} // namespace SceneUpdateRules
} // namespace Orvo
