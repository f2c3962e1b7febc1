/*
 * Runs a puzzle of three coupled levers, from drag input to the win. MouseDown starts a drag,
 * MouseMove asks it for a direction, and MoveLevers tries that step on the selected lever and then
 * on the others. Update slides the levers, sets the lamps and runs the SOLVED action once all
 * three rest in their solutions. Draw also does the picking: it stores the lever under the pointer
 * in drag.selected, so a move relies on an earlier frame having been drawn.
 */
#include "game/puzzles/CLeverBox.h"

#include "game/puzzles/IsoBoard.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

namespace {

struct LeverSetup {
    int baseX, baseY;
    int gate[9];
    // The lock's setting: reachable together from the start under the coupled moves.
    int solutionX, solutionY;
};

const LeverSetup kSetup[CLeverBox::kLevers] = {
    {135, 128, {1, 1, 0, 7, 15, 9, 4, 4, 4}, 1, 2},
    {280, 128, {0, 1, 0, 2, 15, 8, 0, 4, 0}, 2, 1},
    {428, 128, {1, 0, 0, 7, 10, 8, 4, 0, 0}, 2, 0},
};

} // namespace

CLeverBox::CLeverBox(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    for (int i = 0; i < kLevers; ++i) {
        LeverState& l = levers[i];
        l.baseX = kSetup[i].baseX;
        l.baseY = kSetup[i].baseY;
        // Column 1, row 0 matches none of the solutions (1,2), (2,1) and (2,0), so no lever starts
        // solved. Grid and target begin equal, which leaves nothing to slide.
        l.gridX = l.targetX = 1;
        l.gridY = l.targetY = 0;
        l.solutionX = kSetup[i].solutionX;
        l.solutionY = kSetup[i].solutionY;
        for (int c = 0; c < 9; ++c)
            l.gate[c] = kSetup[i].gate[c];
    }
    if (!mScene)
        return;
    const char* handleNames[4] = {"HANDLER0", "HANDLER90", "HANDLER180", "HANDLER270"};
    for (int k = 0; k < 4; ++k)
        handles[k] = mScene->FindObject(handleNames[k]);
    lever = mScene->FindObject("LEVER");
    leverActive = mScene->FindObject("LEVER_ACTIVE");
    targetLever = mScene->FindObject("TARGET_LEVER");
    for (int i = 0; i < kLevers; ++i) {
        lamps[i] = mScene->FindObject(("Lamp_" + std::to_string(i + 1) + "_Glow").c_str());
        if (lamps[i])
            lamps[i]->Hide(false);
    }
}

CLeverBox::~CLeverBox() = default;

bool CLeverBox::Waiting() const
{
    return targetLever && !targetLever->hidden;
}

bool CLeverBox::IsInPlay()
{
    return !Waiting() && !solved;
}

bool CLeverBox::Skip()
{
    // Update returns at once when solved is set, so a skip ends the puzzle without running the
    // SOLVED action.
    solved = true;
    return false;
}

std::string CLeverBox::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "LEVERBOX_INSTRUCTIONS");
}

bool CLeverBox::TryMove(int i, int direction)
{
    bool moved = i >= 0 && i < kLevers && levers[i].TryStep(direction);
    drag.EndMove();
    return moved;
}

void CLeverBox::MoveLevers(int sel, int direction)
{
    // A refused first step stops the whole move: no sound plays and the other levers stay put.
    // After it succeeds, a refusal by another lever undoes nothing.
    if (!TryMove(sel, direction))
        return;
    Puzzles::PlaySound("lever");
    for (int i = 0; i < kLevers; ++i)
        if (i != sel)
            TryMove(i, direction);
}

void CLeverBox::Update(float dt)
{
    if (solved)
        return;
    int count = 0;
    for (int i = 0; i < kLevers; ++i) {
        LeverState& l = levers[i];
        l.Animate(dt);
        // A sliding lever leaves its lamp as it was and adds nothing to the count, so the box
        // cannot be solved in mid-slide.
        if (!l.AtRest())
            continue;
        if (l.InSolution()) {
            ++count;
            if (lamps[i])
                lamps[i]->Show(true);
        } else if (lamps[i]) {
            lamps[i]->Hide(true);
        }
    }
    if (count == kLevers) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
        return;
    }
}

void CLeverBox::Draw(Orvo::Graphics* g)
{
    if (!mScene)
        return;
    // With no drag running, the selection is rebuilt from the pointer on each frame; -1 stands for
    // no lever, and TryMove refuses it.
    if (!drag.dragging)
        drag.selected = -1;
    for (int i = 0; i < kLevers; ++i) {
        if (i == 1 && Waiting())
            continue;
        const LeverState& l = levers[i];
        Orvo::SceneObject* handle = nullptr;
        int a = 0, b = 0;
        if (l.pull > 0) {
            LeverBoxes::DirectionStep(l.lastDirection, a, b);
            int slot = l.lastDirection == kLeverUp ? 0 : l.lastDirection == kLeverRight ? 1
                     : l.lastDirection == kLeverDown ? 2 : l.lastDirection == kLeverLeft ? 3 : -1;
            handle = slot >= 0 ? handles[slot] : nullptr;
        }
        // During a pull the lever is drawn away from its cell, with the handle trailing it. At
        // pull 0.5 and a = 1, the lever is 35 to the right of its cell and the handle 20.
        const float cx = float(l.baseX) + 55 * l.gridX + 70 * l.pull * float(a);
        const float cy = float(l.baseY) + 103 * l.gridY + 70 * l.pull * float(b);
        if (lever) {
            // One scene object serves all three levers, so it must take this lever's position
            // before PixelHit tests it.
            lever->x = cx;
            lever->y = cy;
        }
        if (handle) {
            const bool across = l.lastDirection == kLeverRight || l.lastDirection == kLeverLeft;
            handle->uniformScale = false;
            handle->scale = across ? 100 * l.pull : 99;
            handle->verticalScale = across ? 99 : 100 * l.pull;
            handle->InvalidateQuad();
            IsoBoard::DrawAt(g, mScene, handle, cx - 30 * l.pull * float(a), cy - 30 * l.pull * float(b));
        }
        const bool hover = !Waiting() && IsoBoard::PixelHit(mScene, lever, drag.pointerX - mScene->offsetX,
                                                            drag.pointerY - mScene->offsetY);
        if (hover) {
            IsoBoard::DrawAt(g, mScene, leverActive, cx, cy);
            drag.selected = i;
        } else {
            IsoBoard::DrawAt(g, mScene, lever, cx, cy);
        }
    }
}

void CLeverBox::MouseMove(int x, int y)
{
    if (solved)
        return;
    const int direction = drag.Move(x, y, 50);
    if (!direction)
        return;
    MoveLevers(drag.selected, direction);
}

void CLeverBox::MouseDown(int x, int y, int)
{
    // Presses count only while every lever stands in its cell: none while one slides.
    if (Waiting() || solved || !LeverBoxes::LeverDrag::Settled(levers, kLevers))
        return;
    drag.Press(x, y);
}

void CLeverBox::MouseUp(int, int, int)
{
    if (!solved)
        drag.dragging = false;
}

ORVO_REGISTER_PUZZLE(LeverBox, "LeverBox", [](Orvo::QelFile* s) -> CEventListener* { return new CLeverBox(s); });
