// The program entry: one game application, started, run to its end and deleted.
#include <cstdlib>

#include "diag/CrashReport.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/ScreenPuzzleHost.h"
#include "game/script/Player.h"
#include "game/shell/GameApp.h"
#include "platform/DirectDraw.h"

int main()
{
    // First of all, so that a fault anywhere after this, on any thread, is reported.
    Orvo::EnsureCrashHandlerInstalled();
    // The menu's Play makes the script engine's game, whose PUZZLE command makes the puzzles;
    // they reach the running game through their host.
    InstallRunningGame();
    SetScriptPuzzleMaker(&MakePuzzle);
    InstallScreenPuzzleHost();
    // A window shows what is presented; only a headless run keeps a copy of each frame to read,
    // and a replay asked for its marker frames, in a window too.
    const char* markerFrames = std::getenv("ORVO_DEMO_FRAMES");
    DirectDrawGetConfig().keepPresentedFrame =
        DirectDrawGetConfig().headless || (markerFrames != nullptr && *markerFrames != '\0');
    GameApp* app = new GameApp();
#ifdef VELMORA_FMOD_MUSIC
    // The test build of the desktop checks: the framework's other music back end, which the game
    // itself leaves off.
    app->mUseFMod = true;
#endif
    app->Init();
    app->Start();
    const bool failed = app->mLoadingFailed;
    delete app;
    return failed ? 1 : 0;
}
