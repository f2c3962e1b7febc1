/*
 * Turns three rings in 45-degree steps and runs an action named after the angle whenever they come
 * to agree. The rings are invisible hit areas; CarrySatellites places the pieces around them from
 * each ring's current angle, so it has to run again after a ring has turned. There is no solved
 * state: input stays open and a new agreement reports again.
 */
#include "game/puzzles/CDiskJigsaw1.h"

#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cmath>

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

} // namespace

CDiskJigsaw1::CDiskJigsaw1(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    if (!scene)
        return;
    Puzzles::MarkTurningPieces(scene, "RING", 8, 45, false);
    // The rings are hit areas only; their pieces carry the picture.
    for (int i = 0; i < scene->ObjectCount(); ++i)
        if (Puzzles::NameStartsWith(scene->GetObjectName(i), "RING"))
            scene->objects[size_t(i)]->invisible = true;
    // Places the pieces before the first Update has run.
    CarrySatellites();
}

CDiskJigsaw1::~CDiskJigsaw1() = default;

Orvo::SceneObject* CDiskJigsaw1::Ring(int n) const
{
    return mScene ? mScene->FindObject(Orvo::FormatString("RING_%d", n).c_str()) : nullptr;
}

void CDiskJigsaw1::CarrySatellites()
{
    if (!mScene)
        return;
    Orvo::SceneObject* rings[3] = {Ring(1), Ring(2), Ring(3)};
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        const char* name = mScene->GetObjectName(i);
        if (!name || name[0] < '1' || name[0] > '3')
            continue;
        // The first character of a name picks the ring, so a name starting with 2 follows RING_2.
        const Orvo::SceneObject* ring = rings[name[0] - '1'];
        Orvo::SceneObject* o = mScene->objects[size_t(i)];
        if (!ring || o == ring)
            continue;
        // Worked out from the home positions each time, not the current ones, so rounding errors
        // do not add up. The distance stays fixed and the ring's angle changes just the direction.
        const float dx = o->homeX - ring->homeX;
        const float dy = o->homeY - ring->homeY;
        const float dist = std::sqrt(dx * dx + dy * dy);
        // Taken as written: at angle 0 this puts the piece at its home offset with x and y
        // exchanged, and the scenes are laid out for that.
        const float alpha = Puzzles::Wrap360(-Orvo::AngleOfVector(dx, dy, 0) - ring->angle) * kDegToRad;
        o->x = ring->homeX + dist * std::cos(alpha);
        o->y = ring->homeY + dist * std::sin(alpha);
    }
}

void CDiskJigsaw1::Update(float dt)
{
    CarrySatellites();
    soundTimer -= dt * 0.01f;
    if (grip.held || !mScene)
        return;
    bool agree = true;
    const Orvo::SceneObject* first = Puzzles::PiecesAgree(mScene, agree);
    if (!first)
        return;
    if (agree) {
        // reported holds back repeats while the rings go on agreeing and is cleared below once
        // they differ. Rings resting at 90 run ANG90 once.
        if (!reported) {
            reported = true;
            Puzzles::RunInitAction(Orvo::FormatString("ANG%d", int(first->angle)));
        }
        return;
    }
    reported = false;
    if (Puzzles::GlidePiecesToSteps(mScene, 45, 22, dt, skipRun) && soundTimer < 0) {
        Puzzles::PlaySound("stone_click");
        soundTimer = 1;
    }
}

void CDiskJigsaw1::Draw(Orvo::Graphics* g)
{
    Orvo::SceneObject* separator = mScene ? mScene->FindObject("SEPARATOR") : nullptr;
    if (!separator)
        return;
    for (int n = 1; n <= 3; ++n) {
        const Orvo::SceneObject* ring = Ring(n);
        if (!ring)
            continue;
        const int r = mScene->GetObjectWidth(mScene->PositionOf(ring)) / 2 - 20;
        // One separator object is moved and drawn eight times per ring. The 22.5 puts the lines
        // halfway between steps: with the ring at 0 they lie at -22.5, 22.5, 67.5 and so on up to
        // 292.5.
        for (int i = 0; i < 8; ++i) {
            const float theta = (float(i) * 45 - (ring->angle + 22.5f)) * kDegToRad;
            separator->x = ring->homeX + float(r) * std::cos(theta);
            separator->y = ring->homeY + float(r) * std::sin(theta);
            separator->Draw(g, nullptr, nullptr);
        }
    }
}

void CDiskJigsaw1::MouseDown(int x, int y, int)
{
    if (mScene)
        Puzzles::GripPiece(mScene, grip, x, y);
}

void CDiskJigsaw1::MouseMove(int x, int y)
{
    if (!grip.held)
        return;
    Puzzles::TurnWithPointer(mScene, grip, x, y);
    // Lets the pieces follow the drag at once instead of at the next Update.
    CarrySatellites();
}

void CDiskJigsaw1::MouseUp(int, int, int)
{
    Puzzles::ReleasePiece(grip);
}

bool CDiskJigsaw1::Skip()
{
    // Nothing clears this flag, so later glides run with it too.
    skipRun = true;
    return false;
}

std::string CDiskJigsaw1::GetInstructions()
{
    return Puzzles::GetString("DISKJIGSAW1");
}

ORVO_REGISTER_PUZZLE(DiskJigsaw1, "diskjigsaw1",
                     [](Orvo::QelFile* s) -> CEventListener* { return new CDiskJigsaw1(s); });
