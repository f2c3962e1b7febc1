/*
 * Connects a pair-matching board to the shared Puzzles pair functions. Clicks, drawing and
 * skipping work on one PairState, whose solved mark ends play, while Update only advances its
 * clock.
 */
#include "game/puzzles/CHooksPair.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

namespace {
// Clicking and skipping must be given the same set, so it is kept in one place.
const Puzzles::PairSet kSet = {"Fish_%d", 9, 'F', "wood_click", true};
}

ORVO_REGISTER_PUZZLE(HooksPair, "HooksPair", [](Orvo::QelFile* s) -> CEventListener* { return new CHooksPair(s); });

CHooksPair::CHooksPair(Orvo::QelFile* scene) : CEventListener(1001, scene) {}

CHooksPair::~CHooksPair() = default;

void CHooksPair::Update(float dt)
{
    state.clock += dt * 0.01f;
}

void CHooksPair::Draw(Orvo::Graphics* g)
{
    Puzzles::PairDraw(mScene, g, state);
}

void CHooksPair::MouseDown(int x, int y, int)
{
    Puzzles::PairClick(mScene, kSet, state, x, y);
}

bool CHooksPair::IsInPlay()
{
    return !state.solved;
}

bool CHooksPair::Skip()
{
    Puzzles::PairSolveAll(mScene, kSet, state);
    return false;
}

std::string CHooksPair::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "FISHPAIR_INSTRUCTIONS");
}
