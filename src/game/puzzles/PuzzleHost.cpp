#include "game/puzzles/PuzzleHost.h"

#include "game/puzzles/ScreenPuzzleHost.h"

namespace {

// Finds no game: every request does nothing.
ScreenPuzzleHost gIdleHost([]() -> ScreenSelect* { return nullptr; });
PuzzleHost* gHost = nullptr;

} // namespace

void SetPuzzleHost(PuzzleHost* host)
{
    gHost = host;
}

PuzzleHost& GetPuzzleHost()
{
    return gHost ? *gHost : gIdleHost;
}
