/*
 * Lets four levers swap sides within one shared gate, moving one lever per drag. MouseMove turns a
 * drag into a direction, and TryMove steps the selected lever, taking the step back if another
 * lever holds the cell. Update slides the levers and runs the SOLVED action once all four rest at
 * home. The selection comes from Draw, which looks for the lever under the pointer, so input
 * relies on a frame having been drawn.
 */
#include "game/puzzles/CLeverBox1.h"

#include "game/puzzles/IsoBoard.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

namespace {

const int kGate[9] = {1, 1, 0, 7, 15, 8, 4, 4, 0};

struct LeverSetup {
    int startX, startY, homeX, homeY;
};

// Red, green, blue, yellow: each lever's home is on the other side of the gate.
const LeverSetup kSetup[CLeverBox1::kLevers] = {{0, 0, 2, 1}, {0, 1, 2, 0}, {2, 0, 0, 1}, {2, 1, 0, 0}};

} // namespace

CLeverBox1::CLeverBox1(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    for (int i = 0; i < kLevers; ++i) {
        LeverState& l = levers[i];
        l.baseX = 172;
        l.baseY = 112;
        l.gridX = l.targetX = float(kSetup[i].startX);
        l.gridY = l.targetY = float(kSetup[i].startY);
        l.solutionX = kSetup[i].homeX;
        l.solutionY = kSetup[i].homeY;
        // Ties the lever to its picture: Draw uses colour as the index into images, which is
        // filled in the same order.
        l.colour = i;
        for (int c = 0; c < 9; ++c)
            l.gate[c] = kGate[c];
    }
    const char* names[kLevers] = {"LEVER_RED", "LEVER_GREEN", "LEVER_BLUE", "LEVER_YELLOW"};
    for (int i = 0; i < kLevers && mScene; ++i)
        images[i] = mScene->FindObject(names[i]);
}

CLeverBox1::~CLeverBox1() = default;

bool CLeverBox1::TryMove(int i, int direction)
{
    bool moved = false;
    if (i >= 0 && i < kLevers) {
        LeverState& l = levers[i];
        const float oldX = l.targetX, oldY = l.targetY;
        // TryStep knows only the gate, so the step is made first and then checked against the
        // other levers. If red's target went from (0,0) to (0,1) while green stood there, the
        // target would return to (0,0) and the move would count as refused. The others are
        // compared by their present cell, which relies on them standing still.
        moved = l.TryStep(direction);
        for (int k = 0; moved && k < kLevers; ++k) {
            if (k != i && int(levers[k].gridX) == int(l.targetX) && int(levers[k].gridY) == int(l.targetY)) {
                l.targetX = oldX;
                l.targetY = oldY;
                moved = false;
            }
        }
    }
    drag.EndMove();
    return moved;
}

void CLeverBox1::MoveLever(int sel, int direction)
{
    if (TryMove(sel, direction))
        Puzzles::PlaySound("lever");
}

void CLeverBox1::Update(float dt)
{
    if (solved)
        return;
    int count = 0;
    for (LeverState& l : levers) {
        l.Animate(dt);
        if (l.AtRest() && l.InSolution())
            ++count;
    }
    if (count == kLevers) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
        return;
    }
}

void CLeverBox1::Draw(Orvo::Graphics* g)
{
    if (solved || !mScene)
        return;
    if (!drag.dragging)
        drag.selected = -1;
    for (int i = 0; i < kLevers; ++i) {
        const LeverState& l = levers[i];
        Orvo::SceneObject* image = l.colour >= 0 && l.colour < kLevers ? images[l.colour] : nullptr;
        if (!image)
            continue;
        // The position has to be set before the hit test and the draw. Red at home in (2,1) gives
        // x = 172 + 192 = 364 and y = 112 + 164 = 276.
        image->x = 172 + 96 * l.gridX;
        image->y = 112 + 164 * l.gridY;
        const bool hover = IsoBoard::PixelHit(mScene, image, drag.pointerX - mScene->offsetX, drag.pointerY - mScene->offsetY);
        IsoBoard::DrawAt(g, mScene, image, image->x, image->y);
        // Where pictures overlap, the later lever in the array wins, as it is also drawn on top.
        if (hover)
            drag.selected = i;
    }
}

void CLeverBox1::MouseMove(int x, int y)
{
    if (solved)
        return;
    const int direction = drag.Move(x, y, 20);
    if (!direction)
        return;
    MoveLever(drag.selected, direction);
}

void CLeverBox1::MouseDown(int x, int y, int)
{
    // Presses count only while every lever stands in its cell: none while one slides.
    if (solved || !LeverBoxes::LeverDrag::Settled(levers, kLevers))
        return;
    drag.Press(x, y);
}

void CLeverBox1::MouseUp(int, int, int)
{
    if (!solved)
        drag.dragging = false;
}

ORVO_REGISTER_PUZZLE(LeverBox1, "LeverBox1", [](Orvo::QelFile* s) -> CEventListener* { return new CLeverBox1(s); });
