/*
 * Holds the one installed sound player and passes effect names to it, answering false for a null
 * name or while no player is set.
 */
#include "game/scene/SceneSound.h"

#include <utility>

namespace Orvo {

namespace {

SceneSoundPlayer& Player()
{
    static SceneSoundPlayer player;
    return player;
}

} // namespace

void SetSceneSoundPlayer(SceneSoundPlayer player)
{
    Player() = std::move(player);
}

bool PlaySceneSound(const char* name)
{
    return name && Player() ? Player()(name) : false;
}

} // namespace Orvo
