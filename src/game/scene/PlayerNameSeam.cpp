// Until the behaviour table is in, every object is a plain object.
#include "game/scene/QelFile.h"

namespace Orvo {

int AssignEffectType(SceneObject*, const char*) { return None; }

} // namespace Orvo

namespace Orvo {

// The profiles are not wired to scenes yet; texts that name the player show an empty name.
std::string CurrentPlayerName() { return std::string(); }

} // namespace Orvo
