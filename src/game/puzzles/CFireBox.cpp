/*
 * Carries pieces from click to click instead of by dragging. MouseDown picks up a tracked piece
 * and hides it from the scene; Draw then moves it to the pointer and draws it; the next click puts
 * it down and tests how far it is from home. Once every track time is 0, Skip closes the puzzle
 * and SOLVED runs.
 */
#include "game/puzzles/CFireBox.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"

#include <cmath>

ORVO_REGISTER_PUZZLE(FireBox, "FireBox", [](Orvo::QelFile* s) -> CEventListener* { return new CFireBox(s); });

CFireBox::CFireBox(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    if (!scene)
        return;
    for (Orvo::SceneObject* o : scene->objects)
        if (o->track)
            o->track->time = 1.0f;
    for (const char* name : {"COMPLETE", "LEFT", "RIGHT"})
        if (Orvo::SceneObject* o = scene->FindObject(name))
            o->shadowOffset = 5;
}

CFireBox::~CFireBox() = default;

Orvo::SceneObject* CFireBox::Carried() const
{
    if (!mScene || carriedIndex < 0 || carriedIndex >= mScene->ObjectCount())
        return nullptr;
    return mScene->objects[carriedIndex];
}

std::string CFireBox::GetInstructions()
{
    if (solved || !mScene)
        return std::string();
    return Puzzles::GetString(mScene->FindObject("EAGLE") ? "ANIMALBOX_INSTRUCTIONS" : "FIREBOX_INSTRUCTIONS");
}

void CFireBox::LetGo()
{
    // A carried piece is hidden in the scene; it must not stay so.
    if (Orvo::SceneObject* piece = Carried()) {
        piece->Show(false);
        piece->shadowOffset = 0;
    }
    carriedIndex = -1;
}

bool CFireBox::Skip()
{
    // A piece still in hand is put down first, because once solved is set no click can do it.
    LetGo();
    solved = true;
    if (mScene)
        for (Orvo::SceneObject* o : mScene->objects)
            if (o->track)
                o->track->time = 0.0f;
    return false;
}

void CFireBox::MouseMove(int x, int y)
{
    pointerX = x;
    pointerY = y;
}

void CFireBox::Draw(Orvo::Graphics* g)
{
    Orvo::SceneObject* piece = Carried();
    if (!piece)
        return;
    // Set even without a Graphics, because MouseDown judges the drop by this position and not by
    // the click.
    piece->x = float(pointerX - mScene->offsetX);
    piece->y = float(pointerY - mScene->offsetY);
    if (g)
        piece->Draw(g, mScene->atlasImage, mScene);
}

void CFireBox::MouseDown(int x, int y, int)
{
    if (solved || !mScene)
        return;
    Orvo::SceneObject* piece = Carried();
    if (!piece) {
        int hit = Puzzles::HitTest(mScene, x, y);
        if (hit < 0 || hit >= mScene->ObjectCount() || !mScene->objects[hit]->track)
            return;
        carriedIndex = hit;
        piece = mScene->objects[hit];
        // Written directly: the puzzle draws it meanwhile, with its alpha.
        piece->hidden = true;
        piece->shadowOffset = 5;
        return;
    }
    // A click anywhere puts the carried piece down where Draw last put it.
    Puzzles::PlaySound("wood_click");
    carriedIndex = -1;
    piece->Show(false);
    // Each axis is tested alone: 9 px off in both counts as home, though that is about 12.7 px
    // away. The piece is not moved onto its exact home place.
    if (piece->track && std::fabs(piece->x - piece->homeX) < 10.0f && std::fabs(piece->y - piece->homeY) < 10.0f) {
        piece->track->time = 0.0f;
        // The hit test passes over static objects, so a placed piece cannot be picked up again.
        piece->flags |= Orvo::kFlagStatic;
    } else {
        piece->shadowOffset = 0;
    }
    bool all = true;
    for (Orvo::SceneObject* o : mScene->objects)
        if (o->track && o->track->time != 0.0f)
            all = false;
    if (all) {
        // carriedIndex is already -1, so Skip's LetGo leaves the piece just placed as it is.
        Skip();
        Puzzles::RunInitAction("SOLVED");
    }
}
