/*
 * Lets the player pick up a piece with one click and put it down with the next, snapping it to a
 * spot when the pointer is over that spot's mask. MouseDown alternates between the two by whether
 * carried is set, and MouseMove drags the piece in between. The solution is tested after a
 * put-down, from the placed mark and the side each piece lies on.
 */
#include "game/puzzles/CGooPuzzle.h"

#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"

#include <algorithm>

ORVO_REGISTER_PUZZLE(Goo, "Goo", [](Orvo::QelFile* s) -> CEventListener* { return new CGooPuzzle(s); });

CGooPuzzle::CGooPuzzle(Orvo::QelFile* scene) : CEventListener(1201, scene)
{
    for (int n = 0; n < 12; ++n) {
        pieces[n] = scene ? scene->FindObject(Orvo::FormatString("F%d", n + 1).c_str()) : nullptr;
        spots[n] = scene ? scene->FindObject(Orvo::FormatString("STATIC_T%d", n + 1).c_str()) : nullptr;
        // The spots are pixel masks only.
        if (spots[n])
            spots[n]->Hide(false);
    }
}

CGooPuzzle::~CGooPuzzle() = default;

void CGooPuzzle::MouseDown(int x, int y, int)
{
    if (!mScene)
        return;
    if (carried) {
        PutDown(x, y);
        SolvedTest();
        return;
    }
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    const char* name = mScene->GetObjectName(hit);
    if (!name || name[0] == '_')
        return;
    Puzzles::PlaySound("wood_slide");
    carried = mScene->objects[hit];
    startX = int(carried->x);
    startY = int(carried->y);
    // A piece in the hand no longer counts as placed; only PutDown on a spot sets the mark again.
    carried->piece = false;
}

void CGooPuzzle::PutDown(int x, int y)
{
    // Out of the way of its own hit test for the moment; written directly so its alpha stays.
    carried->hidden = true;
    if (Puzzles::HitTest(mScene, x, y) >= 0) {
        // Dropped onto another piece: back to where it was picked up.
        carried->x = float(startX);
        carried->y = float(startY);
    } else {
        const int sx = x - mScene->offsetX, sy = y - mScene->offsetY;
        for (Orvo::SceneObject* spot : spots) {
            Orvo::Image* image = mScene->atlasImage ? mScene->atlasImage : spot ? spot->ownImage : nullptr;
            // It is the pointer that must be over the mask, not the piece. The first matching spot
            // wins, and with no match the piece stays where it was let go, unplaced.
            if (spot && spot->GetPixelAt(sx, sy, image, mScene, false) > 0) {
                carried->x = spot->x;
                carried->y = spot->y;
                carried->piece = true;
                break;
            }
        }
    }
    Puzzles::PlaySound("wood_slide");
    carried->hidden = false;
    carried = nullptr;
}

void CGooPuzzle::SolvedTest()
{
    // F7 is looked at in both loops but can pass only one of them, so 12 means every piece fits. A
    // piece at exactly 225 passes neither, and a missing piece keeps the total below 12.
    int count = 0;
    for (int n = 0; n < 7; ++n)
        count += pieces[n] && pieces[n]->piece && pieces[n]->x > 225.0f;
    for (int n = 6; n < 12; ++n)
        count += pieces[n] && pieces[n]->piece && pieces[n]->x < 225.0f;
    if (count != 12)
        return;
    for (Orvo::SceneObject* p : pieces)
        if (p)
            p->flags |= Orvo::kFlagStatic;
    Puzzles::RunInitAction("SOLVED");
}

void CGooPuzzle::MouseMove(int x, int y)
{
    if (!carried || !mScene)
        return;
    // The limits hold the piece inside the playing area even when the pointer leaves it.
    carried->x = std::clamp(float(x - mScene->offsetX), 93.0f, 453.0f);
    carried->y = std::clamp(float(y - mScene->offsetY), 81.0f, 460.0f);
    // The script hiding the piece ends the carry.
    if (carried->alpha < 255.0f)
        carried = nullptr;
}

void CGooPuzzle::Draw(Orvo::Graphics* g)
{
    if (carried && g && mScene)
        carried->Draw(g, mScene->atlasImage, mScene);
}
