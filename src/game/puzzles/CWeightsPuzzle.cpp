/*
 * Lets the mouse drag objects up and down, with the scene objects' own y as the record of the
 * puzzle's state. The constructor scatters three heights and links the partners, MouseDown picks
 * an object, MouseMove shifts it and its partner, and MouseUp drops it and tests the four heights.
 * Update just runs down the timer that spaces out the click sound.
 */
#include "game/puzzles/CWeightsPuzzle.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <algorithm>

ORVO_REGISTER_PUZZLE(Weights, "Weights",
                     [](Orvo::QelFile* s) -> CEventListener* { return new CWeightsPuzzle(s); });

CWeightsPuzzle::CWeightsPuzzle(Orvo::QelFile* scene) : CEventListener(1201, scene)
{
    // Drawn in this order whether or not the weights exist, so that the heights stay the same.
    for (const char* name : {"28", "23", "31"}) {
        // Gives -85 to 236, which lies within kTop and kBottom.
        const int y = Orvo::CrtRand() % 322 - 85;
        if (Orvo::SceneObject* o = Find(name))
            o->y = float(y);
    }
    // Partners go in the linked-object pointer: "23" pulls "31", "31" pulls "28", "28" pulls "14".
    const char* const links[3][2] = {{"23", "31"}, {"31", "28"}, {"28", "14"}};
    // MouseMove follows a single link, so dragging "23" shifts "31" but leaves "28" alone.
    for (const auto& link : links)
        if (Orvo::SceneObject* o = Find(link[0]))
            o->shadow = Find(link[1]);
}

CWeightsPuzzle::~CWeightsPuzzle() = default;

Orvo::SceneObject* CWeightsPuzzle::Find(const char* name) const
{
    return mScene ? mScene->FindObject(name) : nullptr;
}

bool CWeightsPuzzle::IsInPlay()
{
    const Orvo::SceneObject* t14 = Find("T14");
    return t14 && t14->hidden;
}

std::string CWeightsPuzzle::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "WEIGHTS_INSTRUCTIONS");
}

void CWeightsPuzzle::Update(float dt)
{
    soundCooldown -= dt * 0.01f;
}

void CWeightsPuzzle::MouseDown(int x, int y, int)
{
    if (carried) {
        carried = nullptr;
        return;
    }
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    carried = mScene->objects[hit];
    // Starting point for the first dy in MouseMove, so the weight doesn't jump when it is picked
    // up.
    lastY = y - mScene->offsetY;
}

void CWeightsPuzzle::MouseMove(int x, int y)
{
    if (!mScene)
        return;
    lastX = x - mScene->offsetX;
    const int sy = y - mScene->offsetY;
    const int dy = sy - lastY;
    lastY = sy;
    if (!carried)
        return;
    // The two heights are clamped separately: with the partner already at -85, dragging down by 10
    // still moves the carried weight, so their sum isn't fixed.
    carried->y = std::clamp(carried->y + float(dy), kTop, kBottom);
    if (Orvo::SceneObject* partner = carried->shadow)
        partner->y = std::clamp(partner->y - float(dy), kTop, kBottom);
    if (soundCooldown < 0.0f) {
        Puzzles::PlaySound("gear_click");
        soundCooldown = 1.0f;
    }
}

void CWeightsPuzzle::MouseUp(int, int, int)
{
    // Cleared ahead of the checks so that a release ends the drag even when a weight is missing.
    carried = nullptr;
    const Orvo::SceneObject* w14 = Find("14");
    const Orvo::SceneObject* w23 = Find("23");
    const Orvo::SceneObject* w28 = Find("28");
    const Orvo::SceneObject* w31 = Find("31");
    if (!w14 || !w23 || !w28 || !w31)
        return;
    auto between = [](float v, float lo, float hi) { return v > lo && v < hi; };
    if (between(w14->y, -100.0f, -55.0f) && between(w31->y, -100.0f, -55.0f) && between(w28->y, -10.0f, 50.0f) &&
        between(w23->y, -10.0f, 50.0f))
        Puzzles::RunInitAction("SOLVED");
}
