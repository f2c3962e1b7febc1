#include "game/puzzles/CRingPuzzle.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

#include <cmath>
#include <string>

CRingPuzzle::CRingPuzzle(Orvo::QelFile* scene) : CEventListener(1011, scene)
{
    if (!scene)
        return;
    for (int i = 0; i < scene->ObjectCount(); ++i) {
        Orvo::SceneObject* o = scene->objects[i];
        const char* name = scene->GetObjectName(i);
        if (!name || !Orvo::StartsWithNoCase(name, "RING", 4))
            continue;
        o->piece = true;
        ++ringCount;
        if (o->angle == 0)
            o->angle = Puzzles::RandomTurnedAngle();
    }
}

CRingPuzzle::~CRingPuzzle() = default;

bool CRingPuzzle::SecondRingInvisible() const
{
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

float CRingPuzzle::PointerAngle(int x, int y, float fallback) const
{
    return Orvo::AngleOfVector(mScene->offsetX + dragged->x - x, mScene->offsetY + dragged->y - y, fallback);
}

void CRingPuzzle::MouseDown(int x, int y, int)
{
    if (!mScene || SecondRingInvisible() || finishing || solved)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount() || !mScene->objects[hit]->piece)
        return;
    dragged = mScene->objects[hit];
    grab = -PointerAngle(x, y, 0) - dragged->angle;
}

void CRingPuzzle::MouseMove(int x, int y)
{
    if (solved || !dragged)
        return;
    float before = dragged->angle;
    dragged->angle = -PointerAngle(x, y, dragged->angle) - grab;
    if (!linked)
        return;
    int partnerNumber = ringCount - dragged->index;
    if (dragged->index == 0)
        return;
    Orvo::SceneObject* partner = mScene->FindObject(("RING_" + std::to_string(partnerNumber)).c_str());
    if (!partner)
        return;
    // The change taken the short way round, so a drag across 0/360 turns the partner a little.
    float d = std::remainder(dragged->angle - before, 360.0f);
    partner->angle = Puzzles::Wrap360(partner->angle - d);
}

void CRingPuzzle::MouseUp(int, int, int)
{
    if (solved || !dragged)
        return;
    dragged->angle = Puzzles::Wrap360(dragged->angle);
    dragged = nullptr;
}

void CRingPuzzle::Update(float dt)
{
    if (solved || dragged || !mScene)
        return;
    soundTimer -= dt * 0.01f;
    bool allEqual = true, allZero = true;
    const Orvo::SceneObject* first = nullptr;
    for (const Orvo::SceneObject* o : mScene->objects) {
        if (!o->piece)
            continue;
        if (!first)
            first = o;
        allEqual = allEqual && o->angle == first->angle;
        allZero = allZero && o->angle == 0;
    }
    if (allZero) {
        solved = true;
        finishing = true;
        Puzzles::RunInitAction("SOLVED");
        return;
    }
    if (allEqual || finishing) {
        finishing = true;
        for (Orvo::SceneObject* o : mScene->objects)
            if (o->piece && o->angle > 0)
                o->angle = std::fmax(o->angle - dt, 0.0f);
        return;
    }
    for (Orvo::SceneObject* o : mScene->objects) {
        if (!o->piece)
            continue;
        float a = o->angle;
        float e = std::trunc(a / 30) * 30;
        bool arrived = false;
        if (e < a && a <= e + 15) {
            a = std::fmax(a - dt, e);
            arrived = a == e;
        } else if (e + 15 < a && a < e + 30) {
            a += dt;
            if (a >= e + 30) {
                a = Puzzles::Wrap360(e + 30);
                arrived = true;
            }
        }
        o->angle = a;
        if (arrived) {
            if (soundTimer < 0)
                Puzzles::PlaySound("wood_slide");
            soundTimer = 1;
        }
    }
}

ORVO_REGISTER_PUZZLE(Ring, "ring", [](Orvo::QelFile* s) -> CEventListener* { return new CRingPuzzle(s); });
