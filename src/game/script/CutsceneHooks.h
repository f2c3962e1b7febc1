// Lets the cutscene player reach the running game: its in-game screen, the "INIT" actions of its
// locations and of the game, the scene of the current location and the weather.
#pragma once

void InstallCutsceneHooks();
