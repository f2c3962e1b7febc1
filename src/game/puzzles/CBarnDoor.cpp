#include "game/puzzles/CBarnDoor.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/puzzles/SlidingLanes.h"
#include "game/puzzles/StepTurning.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneTypes.h"


CBarnDoor::CBarnDoor(Orvo::QelFile* scene) : CEventListener(1010, scene)
{
    ResetLayout();
}

CBarnDoor::~CBarnDoor() = default;

void CBarnDoor::ResetLayout()
{
    if (!mScene)
        return;
    SlidingLanes::PutHome(*mScene);
    for (int i = 0; i < mScene->ObjectCount(); ++i)
        mScene->objects[size_t(i)]->piece = Puzzles::NameStartsWith(mScene->GetObjectName(i), "BLOCK");
    reset.Find(mScene);
    // Hidden from the scene's own drawing, yet at full alpha: the puzzle draws the button itself,
    // and a draw at the alpha 0 of an instant hide would show nothing.
    for (Orvo::SceneObject* o : {reset.highlight, reset.pressedLook, reset.ok})
        if (o) {
            o->Hide(false);
            o->alpha = 255;
        }
    target = mScene->FindObject("BLOCK_1");
}

bool CBarnDoor::Off() const
{
    return !target || (target->flags & Orvo::kFlagStatic);
}

bool CBarnDoor::IsInPlay()
{
    return !Off();
}

std::string CBarnDoor::GetInstructions()
{
    return Puzzles::Instructions(!Off(), "BARN_PUZZLE_INSTRUCTIONS");
}

void CBarnDoor::DrawOverlay(Orvo::Graphics* g)
{
    if (Off() || !g)
        return;
    reset.Draw(g, mScene, true);
}

void CBarnDoor::MouseMove(int x, int y)
{
    if (Off())
        return;
    if (!drag.dragged) {
        reset.UpdateHover(mScene, x, y);
        return;
    }
    // Reaching the frame's right edge on an open lane is the way out; no solved mark is kept.
    if (drag.Move(*mScene, x, y, true) == SlidingLanes::AxisDrag::kHigh && drag.horizontal &&
        drag.dragged == target && drag.high == 497)
        Puzzles::RunInitAction("SOLVED");
}

void CBarnDoor::MouseDown(int x, int y, int)
{
    if (Off())
        return;
    if (reset.hover) {
        reset.Press();
        return;
    }
    if (drag.Start(mScene, x, y) < 0)
        return;
    drag.TakeLongAxis(*mScene);
    drag.low = drag.horizontal ? 152 : 67;
    drag.high = drag.horizontal ? 497 : 399;
    SlidingLanes::Narrow(*mScene, *drag.dragged, drag.horizontal, drag.low, drag.high);
}

void CBarnDoor::MouseUp(int x, int y, int)
{
    if (Off())
        return;
    // Unlike the button's own release the hover stays: the pointer has not moved.
    if (reset.pressed && reset.hover)
        ResetLayout();
    else if (drag.End(x, y))
        Puzzles::PlaySound("slide");
    reset.pressed = false;
}

ORVO_REGISTER_PUZZLE(BarnDoor, "barndoor", [](Orvo::QelFile* s) -> CEventListener* { return new CBarnDoor(s); });
