// What the scene effects ask of the running game: its script flags, actions of global items, the
// pointer, the active location and sounds.
#pragma once

#include "game/scene/FxCommon.h"

#include <functional>

class Player;

// The effect host answering for whichever game `running` returns (null: no game, every answer
// empty).
Orvo::EffectHost MakeEffectHost(std::function<Player*()> running);
// Installs it for the game the main menu runs.
void InstallEffectHooks();
// Scene sounds ("put/KEY", "SPARK", the wind) play through the game's sound effects.
void InstallSceneSounds();
