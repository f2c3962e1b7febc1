#include "game/scene/QelFile.h"

namespace Orvo {

// The profiles are not wired to scenes yet; texts that name the player show an empty name.
std::string CurrentPlayerName() { return std::string(); }

} // namespace Orvo
