/*
 * Brings the rings to one common angle, then runs them down to 0. A drag turns the gripped ring
 * and, after a Notify, a partner the opposite way. Update leaves the rings alone while one is
 * held; otherwise it glides them to their steps, or lowers them once they agree. The finishing
 * flag is not cleared again and blocks new grips, so the last run cannot be disturbed.
 */
#include "game/puzzles/CRingPuzzle.h"

#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

#include <cmath>
#include <string>

CRingPuzzle::CRingPuzzle(Orvo::QelFile* scene) : CEventListener(1011, scene)
{
    ringCount = Puzzles::MarkTurningPieces(scene, "RING", 12, 30, true);
}

CRingPuzzle::~CRingPuzzle() = default;

bool CRingPuzzle::SecondRingInvisible() const
{
    // A missing second ring counts as visible, so the puzzle stays in play.
    const Orvo::SceneObject* o = mScene ? mScene->FindObject("RING_2") : nullptr;
    return o && o->invisible;
}

bool CRingPuzzle::IsInPlay()
{
    return !SecondRingInvisible();
}

void CRingPuzzle::Notify(const char*)
{
    linked = true;
}

std::string CRingPuzzle::GetInstructions()
{
    return Puzzles::Instructions(!SecondRingInvisible(), "RING_PUZZLE_INSTRUCTIONS");
}

void CRingPuzzle::MouseDown(int x, int y, int)
{
    if (!mScene || SecondRingInvisible() || finishing || solved)
        return;
    Puzzles::GripPiece(mScene, grip, x, y);
}

void CRingPuzzle::MouseMove(int x, int y)
{
    Orvo::SceneObject* dragged = grip.held;
    if (solved || !dragged)
        return;
    float before = dragged->angle;
    Puzzles::TurnWithPointer(mScene, grip, x, y);
    if (!linked)
        return;
    // The ring's place in the list now, not its load-time index, which a reordered list leaves behind.
    const int position = mScene->PositionOf(dragged);
    if (position <= 0)
        return;
    // With five rings, the one at position 2 turns RING_3.
    const int partnerNumber = ringCount - position;
    Orvo::SceneObject* partner = mScene->FindObject(("RING_" + std::to_string(partnerNumber)).c_str());
    if (!partner)
        return;
    // The change taken the short way round, so a drag across 0/360 turns the partner a little.
    float d = std::remainder(dragged->angle - before, 360.0f);
    // A drag from 350 to 10 gives d = 20, not -340, so the partner goes back by 20.
    partner->angle = Puzzles::Wrap360(partner->angle - d);
}

void CRingPuzzle::MouseUp(int, int, int)
{
    if (!solved)
        Puzzles::ReleasePiece(grip);
}

void CRingPuzzle::Update(float dt)
{
    // The sound timer runs on while a ring is held, so an arrival after a long drag sounds.
    soundTimer -= dt * 0.01f;
    if (solved || grip.held || !mScene)
        return;
    bool allEqual = true;
    const Orvo::SceneObject* first = Puzzles::PiecesAgree(mScene, allEqual);
    // Agreement without a single piece counts as home too.
    const bool allZero = allEqual && (!first || first->angle == 0);
    if (allZero) {
        solved = true;
        finishing = true;
        Puzzles::RunInitAction("SOLVED");
        return;
    }
    if (allEqual || finishing) {
        finishing = true;
        // Stopping at exactly 0 lets the next Update pass the == 0 test above and report the
        // solution.
        for (Orvo::SceneObject* o : mScene->objects)
            if (o->piece && o->angle > 0)
                o->angle = std::fmax(o->angle - dt, 0.0f);
        return;
    }
    if (Puzzles::GlidePiecesToSteps(mScene, 30, 15, dt, false)) {
        if (soundTimer < 0)
            Puzzles::PlaySound("wood_slide");
        // Restarted whether or not the sound played, so a run of close arrivals sounds once.
        soundTimer = 1;
    }
}

ORVO_REGISTER_PUZZLE(Ring, "ring", [](Orvo::QelFile* s) -> CEventListener* { return new CRingPuzzle(s); });
