/*
 * Shows a hint picture while two script flags are set, until the puzzle is done. Notify and Skip
 * both set the done flag, which stops the hint and takes the puzzle out of play.
 */
#include "game/puzzles/CMonkeys.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/script/ScriptRecords.h"

CMonkeys::CMonkeys(Orvo::QelFile* scene) : CEventListener(1001, scene) {}

CMonkeys::~CMonkeys() = default;

void CMonkeys::DrawOverlay(Orvo::Graphics* g)
{
    if (done || !Puzzles::ExecuteCommand(SC_IFSET, "MONKEYS") || !Puzzles::ExecuteCommand(SC_IFSET, "MONKEY_HAND"))
        return;
    hint.Draw(g, mScene);
}

void CMonkeys::Notify(const char*)
{
    done = true;
}

bool CMonkeys::IsInPlay()
{
    if (done)
        return false;
    // A missing scene or object counts as open; only an object found invisible keeps the puzzle
    // out of play.
    const Orvo::SceneObject* gate = mScene ? mScene->FindObject("B_1_2") : nullptr;
    return !gate || !gate->invisible;
}

bool CMonkeys::Skip()
{
    done = true;
    return false;
}

std::string CMonkeys::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "MONKEYS_INSTRUCTIONS");
}

ORVO_REGISTER_PUZZLE(Monkeys, "Monkeys", [](Orvo::QelFile* s) -> CEventListener* { return new CMonkeys(s); });
