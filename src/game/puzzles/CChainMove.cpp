/*
 * Moves the chain a little on each update, in the direction the last script command chose: Notify
 * sets the flag and Update does the moving.
 */
#include "game/puzzles/CChainMove.h"

#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/scene/QelFile.h"

#include <algorithm>

namespace {

const float kRaisedY = -70;

} // namespace

CChainMove::CChainMove(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    // Matches the initial value of raised, so the first Update has nothing to move.
    if (Orvo::SceneObject* chain = Chain())
        chain->y = kRaisedY;
}

CChainMove::~CChainMove() = default;

Orvo::SceneObject* CChainMove::Chain() const
{
    return mScene ? mScene->FindObject("CHAIN") : nullptr;
}

void CChainMove::Update(float dt)
{
    Orvo::SceneObject* chain = Chain();
    if (!chain)
        return;
    // y grows down the screen, so max stops the rise at -70 and min stops the sinking at homeY.
    if (raised)
        chain->y = std::max(chain->y - 2 * dt, kRaisedY);
    else
        chain->y = std::min(chain->y + 2 * dt, chain->homeY);
}

void CChainMove::Notify(const char* text)
{
    std::string command = Orvo::ToUpper(text ? text : "");
    if (command == "DOWN")
        raised = false;
    else if (command == "UP")
        raised = true;
}

ORVO_REGISTER_PUZZLE(ChainMove, "ChainMove", [](Orvo::QelFile* s) -> CEventListener* { return new CChainMove(s); });
