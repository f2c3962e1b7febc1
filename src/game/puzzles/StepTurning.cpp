/*
 * Turns puzzle pieces by hand and lets them click into angle steps. MarkTurningPieces flags the
 * pieces and scrambles them; GripPiece, TurnWithPointer and ReleasePiece carry one drag through a
 * TurnGrip; after that GlidePiecesToSteps is called once per update until the pieces rest.
 * PiecesAgree compares the resulting angles. The piece flag on the scene objects is what ties
 * these steps together.
 */
#include "game/puzzles/StepTurning.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cctype>
#include <cmath>

namespace Puzzles {

bool NameStartsWith(const char* name, const char* prefix)
{
    if (!name || !prefix)
        return false;
    for (; *prefix; ++name, ++prefix)
        if (!*name || std::toupper(static_cast<unsigned char>(*name)) != std::toupper(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

float RandomStepAngle(int steps, float step)
{
    // With one step the loop below could draw nothing but 0 and would never end. With 12 steps of
    // 30 it yields 30 to 330; step itself must not be 0.
    if (steps < 2)
        return step;
    float angle;
    do
        angle = float(Orvo::CrtRand() % steps) * step;
    while (angle == 0);
    return angle;
}

namespace {

float PointerDirection(const Orvo::QelFile* scene, const Orvo::SceneObject* piece, int x, int y, float fallback)
{
    return Orvo::AngleOfVector(float(scene->offsetX) + piece->x - float(x), float(scene->offsetY) + piece->y - float(y),
                               fallback);
}

} // namespace

int MarkTurningPieces(Orvo::QelFile* scene, const char* prefix, int steps, float step, bool uprightOnly)
{
    if (!scene)
        return 0;
    int count = 0;
    for (int i = 0; i < scene->ObjectCount(); ++i) {
        if (!NameStartsWith(scene->GetObjectName(i), prefix))
            continue;
        Orvo::SceneObject* o = scene->objects[size_t(i)];
        o->piece = true;
        ++count;
        // A piece skipped here keeps the angle from the scene but is still marked and counted.
        if (!uprightOnly || o->angle == 0)
            o->angle = RandomStepAngle(steps, step);
    }
    return count;
}

bool GripPiece(Orvo::QelFile* scene, TurnGrip& grip, int x, int y, bool staticPieces)
{
    if (!scene)
        return false;
    int hit = staticPieces ? HitTestPieces(scene, x, y) : HitTest(scene, x, y);
    if (hit < 0 || hit >= scene->ObjectCount() || !scene->objects[size_t(hit)]->piece)
        return false;
    grip.held = scene->objects[size_t(hit)];
    // The offset is chosen so that TurnWithPointer gives back the present angle for an unmoved
    // pointer. Negated direction 50 and angle 30 store 20; when the negated direction becomes 80,
    // the piece stands at 60.
    grip.grabOffset = -PointerDirection(scene, grip.held, x, y, 0) - grip.held->angle;
    return true;
}

void TurnWithPointer(const Orvo::QelFile* scene, TurnGrip& grip, int x, int y)
{
    if (!scene || !grip.held)
        return;
    grip.held->angle = -PointerDirection(scene, grip.held, x, y, grip.held->angle) - grip.grabOffset;
}

bool ReleasePiece(TurnGrip& grip)
{
    if (!grip.held)
        return false;
    // The wrap matters to GlideToStep, whose truncation toward zero finds the step below only for
    // angles that aren't negative.
    grip.held->angle = Wrap360(grip.held->angle);
    grip.held = nullptr;
    return true;
}

// With step 30, backLimit 10 and dt 2, a piece at 37 goes down to 30, one at 45 goes up to 60, and
// one at 60 stays and returns false. Overshoot is cut to the exact step. With toZero a piece
// already at 0 reports arrival again in every update.
bool GlideToStep(Orvo::SceneObject& piece, float step, float backLimit, float dt, bool toZero)
{
    float a = piece.angle;
    float d = toZero ? 0.0f : std::trunc(a / step) * step;
    // Reaching the step counts as arriving, so a glide that lands on it exactly is wrapped too: a
    // piece left at 360 would never again agree with one at 0.
    if (toZero || (d < a && a <= d + backLimit)) {
        a -= dt;
        if (a <= d) {
            piece.angle = Wrap360(d);
            return true;
        }
        piece.angle = a;
        return false;
    }
    if (d + backLimit < a && a < d + step) {
        a += dt;
        if (a >= d + step) {
            piece.angle = Wrap360(d + step);
            return true;
        }
        piece.angle = a;
    }
    return false;
}

const Orvo::SceneObject* PiecesAgree(const Orvo::QelFile* scene, bool& agree)
{
    agree = true;
    const Orvo::SceneObject* first = nullptr;
    if (scene)
        for (const Orvo::SceneObject* o : scene->objects) {
            if (!o->piece)
                continue;
            if (!first)
                first = o;
            // The comparison is exact, so a piece a fraction of a degree off still counts as
            // different.
            agree = agree && o->angle == first->angle;
        }
    return first;
}

bool GlidePiecesToSteps(Orvo::QelFile* scene, float step, float backLimit, float dt, bool toZero)
{
    bool arrived = false;
    if (scene)
        for (Orvo::SceneObject* o : scene->objects)
            if (o->piece && GlideToStep(*o, step, backLimit, dt, toZero))
                arrived = true;
    return arrived;
}

} // namespace Puzzles
