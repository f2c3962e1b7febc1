/*
 * Lets the player turn picture pieces by dragging, through the shared turning helpers. The mouse
 * methods grip, turn and release one piece. Update glides the loose pieces to their steps, detects
 * the solved picture and then lifts one object.
 */
#include "game/puzzles/CPictureTurn.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

#include <cmath>
#include <string>

CPictureTurn::CPictureTurn(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    Puzzles::MarkTurningPieces(scene, "PIC", 12, 30, true);
}

CPictureTurn::~CPictureTurn() = default;

void CPictureTurn::MouseDown(int x, int y, int)
{
    if (solved || !mScene)
        return;
    Puzzles::GripPiece(mScene, grip, x, y);
}

void CPictureTurn::MouseMove(int x, int y)
{
    if (!solved)
        Puzzles::TurnWithPointer(mScene, grip, x, y);
}

void CPictureTurn::MouseUp(int, int, int)
{
    Puzzles::ReleasePiece(grip);
}

void CPictureTurn::Update(float dt)
{
    if (!mScene)
        return;
    soundTimer -= dt * 0.01f;
    if (solved) {
        // The object rises one pixel per unit of dt and stops 50 above its home.
        rise = std::fmin(rise + dt, 50.0f);
        if (Orvo::SceneObject* o = mScene->FindObject("PIC_2"))
            o->y = o->homeY - rise;
        return;
    }
    // A piece merely dragged through upright does not solve the puzzle.
    if (grip.held)
        return;
    bool allZero = true;
    for (const Orvo::SceneObject* o : mScene->objects)
        allZero = allZero && (!o->piece || o->angle == 0);
    if (allZero) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
        return;
    }
    if (Puzzles::GlidePiecesToSteps(mScene, 30, 15, dt, false)) {
        if (soundTimer < 0)
            Puzzles::PlaySound("slide");
        // Renewed while pieces glide, so the sound plays once per glide and again only after a
        // pause of over 100 units.
        soundTimer = 1;
    }
}

ORVO_REGISTER_PUZZLE(PictureTurn, "PictureTurn",
                     [](Orvo::QelFile* s) -> CEventListener* { return new CPictureTurn(s); });
