#include "game/puzzles/PuzzleHost.h"

namespace {

PuzzleHost gIdleHost;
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
