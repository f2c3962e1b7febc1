/*
 * Connects a pair-matching puzzle to the listener calls. The Puzzles::Pair functions do the
 * drawing, clicking and solving, and all work on the one state object kept here, whose clock
 * Update advances. Whether the instructions are offered as in play depends on that state's solved
 * flag and on the NORASP object.
 */
#include "game/puzzles/CStonesPair.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

namespace {
const Puzzles::PairSet kSet = {"Stone_%d", 17, 'S', "stone_click", false};
}

ORVO_REGISTER_PUZZLE(StonesPair, "StonesPair", [](Orvo::QelFile* s) -> CEventListener* { return new CStonesPair(s); });

CStonesPair::CStonesPair(Orvo::QelFile* scene) : CEventListener(1001, scene) {}

CStonesPair::~CStonesPair() = default;

void CStonesPair::Update(float dt)
{
    state.clock += dt * 0.01f;
}

void CStonesPair::Draw(Orvo::Graphics* g)
{
    Puzzles::PairDraw(mScene, g, state);
}

void CStonesPair::MouseDown(int x, int y, int)
{
    Puzzles::PairClick(mScene, kSet, state, x, y);
}

bool CStonesPair::IsInPlay()
{
    return !state.solved && NoraspShown();
}

bool CStonesPair::Skip()
{
    Puzzles::PairSolveAll(mScene, kSet, state);
    return false;
}

std::string CStonesPair::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "STONESPAIR_INSTRUCTIONS");
}

bool CStonesPair::NoraspShown() const
{
    // Without a scene or this object the puzzle counts as not in play.
    Orvo::SceneObject* o = mScene ? mScene->FindObject("NORASP") : nullptr;
    return o && !o->hidden;
}
