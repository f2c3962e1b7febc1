/*
 * Sets up eight numbered tokens in reversed order and leaves their movement, clicks and glow to
 * the shared Puzzles functions, which work on one TokenState. Clicks get through only while the
 * scene has a "No_Circle" object and it is hidden; Update and Draw run regardless.
 */
#include "game/puzzles/CTokenSwap.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

namespace {
const Puzzles::TokenSet kSet = {8, '8', "metalbar_click"};
}

ORVO_REGISTER_PUZZLE(TokenSwap, "TokenSwap", [](Orvo::QelFile* s) -> CEventListener* { return new CTokenSwap(s); });

CTokenSwap::CTokenSwap(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    Puzzles::TokenStartTargets(scene, kSet);
    // Swaps 1 with 8, 2 with 7, 3 with 6 and 4 with 5. This has to come between TokenStartTargets
    // and TokenSettle.
    for (int n = 1; n <= 4; ++n)
        Puzzles::SwapTargets(Puzzles::Token(scene, n), Puzzles::Token(scene, 9 - n));
    Puzzles::TokenSettle(scene, kSet);
}

CTokenSwap::~CTokenSwap() = default;

bool CTokenSwap::CircleHidden() const
{
    Orvo::SceneObject* o = mScene ? mScene->FindObject("No_Circle") : nullptr;
    // A missing object counts as not hidden, which keeps the puzzle out of play.
    return o && o->hidden;
}

void CTokenSwap::Update(float dt)
{
    Puzzles::TokenUpdate(mScene, kSet, state, dt);
}

void CTokenSwap::Draw(Orvo::Graphics* g)
{
    Puzzles::DrawGlow(mScene, g, state.selection, state.clock);
}

void CTokenSwap::MouseDown(int x, int y, int)
{
    if (!CircleHidden())
        return;
    Puzzles::TokenClick(mScene, kSet, state, x, y);
}

bool CTokenSwap::IsInPlay()
{
    return !state.solved && CircleHidden();
}

bool CTokenSwap::Skip()
{
    state.solved = true;
    return false;
}

std::string CTokenSwap::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "CIRCLESWAP_INSTRUCTIONS");
}
