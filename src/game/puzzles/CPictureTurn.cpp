#include "game/puzzles/CPictureTurn.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

#include <cmath>
#include <string>

CPictureTurn::CPictureTurn(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    if (!scene)
        return;
    for (int i = 0; i < scene->ObjectCount(); ++i) {
        Orvo::SceneObject* o = scene->objects[i];
        const char* name = scene->GetObjectName(i);
        if (!name || !Orvo::StartsWithNoCase(name, "PIC", 3))
            continue;
        o->piece = true;
        if (o->angle == 0)
            o->angle = Puzzles::RandomTurnedAngle();
    }
}

CPictureTurn::~CPictureTurn() = default;

float CPictureTurn::PointerAngle(int x, int y, float fallback) const
{
    return Orvo::AngleOfVector(mScene->offsetX + dragged->x - x, mScene->offsetY + dragged->y - y, fallback);
}

void CPictureTurn::MouseDown(int x, int y, int)
{
    if (solved || !mScene)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount() || !mScene->objects[hit]->piece)
        return;
    dragged = mScene->objects[hit];
    grab = -PointerAngle(x, y, 0) - dragged->angle;
}

void CPictureTurn::MouseMove(int x, int y)
{
    if (solved || !dragged)
        return;
    dragged->angle = -PointerAngle(x, y, dragged->angle) - grab;
}

void CPictureTurn::MouseUp(int, int, int)
{
    if (!dragged)
        return;
    dragged->angle = Puzzles::Wrap360(dragged->angle);
    dragged = nullptr;
}

void CPictureTurn::Update(float dt)
{
    if (!mScene)
        return;
    soundTimer -= dt * 0.01f;
    if (solved) {
        rise = std::fmin(rise + dt, 50.0f);
        if (Orvo::SceneObject* o = mScene->FindObject("PIC_2"))
            o->y = o->homeY - rise;
        return;
    }
    if (dragged)
        return;
    bool allZero = true;
    for (const Orvo::SceneObject* o : mScene->objects)
        allZero = allZero && (!o->piece || o->angle == 0);
    if (allZero) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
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
                a = e + 30;
                while (a >= 360)
                    a -= 360;
                arrived = true;
            }
        }
        o->angle = a;
        if (arrived) {
            if (soundTimer < 0)
                Puzzles::PlaySound("slide");
            soundTimer = 1;
        }
    }
}

ORVO_REGISTER_PUZZLE(PictureTurn, "PictureTurn",
                     [](Orvo::QelFile* s) -> CEventListener* { return new CPictureTurn(s); });
