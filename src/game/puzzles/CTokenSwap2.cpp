/*
 * Shuffles eleven numbered tokens and hands updating, clicks and glow to the shared Puzzles
 * functions through one TokenState.
 */
#include "game/puzzles/CTokenSwap2.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/scene/QelFile.h"

namespace {
const Puzzles::TokenSet kSet = {11, '9', "wood_click"};
}

ORVO_REGISTER_PUZZLE(TokenSwap2, "TokenSwap2", [](Orvo::QelFile* s) -> CEventListener* { return new CTokenSwap2(s); });

CTokenSwap2::CTokenSwap2(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    Puzzles::TokenStartTargets(scene, kSet);
    // The shuffle must stay between TokenStartTargets and TokenSettle. Tokens are numbered from 1,
    // hence the + 1, which gives 1 to 11; both picks may name the same token.
    for (int i = 0; i < 11; ++i) {
        int a = Orvo::CrtRand() % 11 + 1;
        int b = Orvo::CrtRand() % 11 + 1;
        Puzzles::SwapTargets(Puzzles::Token(scene, a), Puzzles::Token(scene, b));
    }
    Puzzles::TokenSettle(scene, kSet);
}

CTokenSwap2::~CTokenSwap2() = default;

void CTokenSwap2::Update(float dt)
{
    Puzzles::TokenUpdate(mScene, kSet, state, dt);
}

void CTokenSwap2::Draw(Orvo::Graphics* g)
{
    Puzzles::DrawGlow(mScene, g, state.selection, state.clock);
}

void CTokenSwap2::MouseDown(int x, int y, int)
{
    Puzzles::TokenClick(mScene, kSet, state, x, y);
}
