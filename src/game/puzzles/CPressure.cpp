/*
 * Turns wheel drags into needle angles and rates how far the needles stand from their targets. The
 * mouse handlers change just the held wheel's angle; Update compares it with lastAngles, passes
 * the difference to the needles and a partner wheel, and moves the float. The solve test passes
 * only while no wheel is held. PreDraw adds the quiver to the needle angles and Draw takes it out,
 * so the two must run as a pair around the scene's drawing.
 */
#include "game/puzzles/CPressure.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneTypes.h"
#include "game/script/ScriptRecords.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

const int CPressure::kTargetReadings[4] = {-60, -200, -135, -25};

namespace {

// A whole number as atoi reads it, with an overlong number held at the int range.
int LeadingInt(const char* text)
{
    // Null counts as 0, like text without a leading number, so both switch the input off in
    // Notify.
    if (!text)
        return 0;
    long v = std::strtol(text, nullptr, 10);
    return int(std::clamp<long>(v, INT_MIN, INT_MAX));
}

bool FlagSet(const char* flag)
{
    return Puzzles::ExecuteCommand(SC_IFSET, flag);
}

} // namespace

CPressure::CPressure(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    if (!mScene)
        return;
    // One draw per needle in scene order: the factory's seed makes the start the same each time.
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        if (!Orvo::StartsWithNoCase(mScene->GetObjectName(i), "ARRO", 4))
            continue;
        Orvo::SceneObject* o = mScene->objects[i];
        o->piece = true;
        o->flags |= Orvo::kFlagStatic;
        // Starts between 0 and -269, inside the range -270 to 0 that TurnNeedle keeps.
        o->angle = float(-(Orvo::CrtRand() % 270));
        needles.push_back({o, 0, 0});
    }
    for (int i = 0; i < 4; ++i) {
        wheels[i] = mScene->FindObject(Orvo::FormatString("WHEEL_%d", i + 1).c_str());
        if (wheels[i]) {
            wheels[i]->piece = true;
            // Starting from the wheel's own angle makes the first Update see no turn.
            lastAngles[i] = wheels[i]->angle;
        }
    }
}

CPressure::~CPressure() = default;

Orvo::SceneObject* CPressure::Arrow(int i) const
{
    return mScene ? mScene->FindObject(Orvo::FormatString("ARROW_%d", i + 1).c_str()) : nullptr;
}

bool CPressure::Off() const
{
    return !mScene || (wheels[2] && wheels[2]->invisible);
}

bool CPressure::IsInPlay()
{
    return !solved && !Off();
}

// Sets only the flag: Update then runs the needles to 0 and the float to 400, and the SOLVED
// action is not started.
bool CPressure::Skip()
{
    solved = true;
    return false;
}

std::string CPressure::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "PRESSURE_INSTRUCTIONS");
}

void CPressure::Notify(const char* text)
{
    inputEnabled = LeadingInt(text);
}

float CPressure::PointerAngle(int x, int y, float fallback) const
{
    return Orvo::AngleOfVector(mScene->offsetX + held->x - x, mScene->offsetY + held->y - y, fallback);
}

void CPressure::MouseDown(int x, int y, int)
{
    if (solved || inputEnabled == 0 || Off())
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount() || !mScene->objects[hit]->piece)
        return;
    held = mScene->objects[hit];
    // Keeps the wheel from jumping to the pointer: with the pointer at 30 and the wheel at 10 the
    // offset is -40, and MouseMove at 30 gives -30 + 40 = 10 again.
    grabOffset = -PointerAngle(x, y, 0) - held->angle;
    // Without the pressure the wheels turn all the same; the tip only says why nothing happens.
    if (!FlagSet("16_HOLD_ZI_4"))
        Puzzles::ExecuteCommand(SC_TIP, "NEED_PRESSURE");
}

void CPressure::MouseMove(int x, int y)
{
    if (solved || !held)
        return;
    held->angle = -PointerAngle(x, y, held->angle) - grabOffset;
    if (valveCooldown <= 0) {
        Puzzles::PlaySound("valve");
        // Update lowers this by dt * 0.01, so a long drag sounds about once per 100 units of dt.
        valveCooldown = 1;
    }
}

void CPressure::MouseUp(int, int, int)
{
    if (!held)
        return;
    Puzzles::PlaySound("steam");
    held = nullptr;
}

float CPressure::Pressure() const
{
    // This is the summed error of the needles divided by 480: errors of 24 on all four give 0.2
    // and a pressure of 0.8. More than 0.9 needs a sum under 48, and a missing needle adds no
    // error.
    float d = 0;
    for (int i = 0; i < 4; ++i)
        if (const Orvo::SceneObject* arrow = Arrow(i))
            d += std::fabs(arrow->angle - kTargetReadings[i]) / 120 * 0.25f;
    return 1 - std::clamp(d, 0.05f, 0.9f);
}

void CPressure::TurnNeedle(Orvo::SceneObject* arrow, float by)
{
    if (arrow)
        arrow->angle = std::clamp(arrow->angle + by, -270.0f, 0.0f);
}

void CPressure::Update(float dt)
{
    if (!mScene)
        return;
    valveCooldown -= dt * 0.01f;
    for (Needle& n : needles) {
        int r = Orvo::CrtRand() % 100 - 50;
        n.quiver += dt * (r - n.quiver) * 0.01f;
    }
    int r = Orvo::CrtRand() % 100 - 50;
    floaterQuiver += dt * (r - floaterQuiver) * 0.01f;

    // Read before the loop below passes on new wheel turns, so it rates the needles as the
    // previous Update left them.
    const float p = Pressure();
    if (Orvo::SceneObject* floater = mScene->FindObject("FLOATER")) {
        if (!solved)
            floater->x = std::max(250 + 150 * p + floaterQuiver, 260.0f);
        else
            floater->x = std::min(floater->x + dt * 0.5f, 400.0f);
    }
    if (!solved && !held && p > 0.9f) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }

    // Wheel 1 also turns wheel 3, wheel 3 turns wheel 2, wheel 4 turns wheel 1. A partner's last
    // angle follows its turn, so a coupled turn never passes on to a third wheel.
    static const int kPartner[4] = {2, -1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        Orvo::SceneObject* wheel = Wheel(i);
        if (!wheel)
            continue;
        const float now = wheel->angle;
        const float diff = now - lastAngles[i];
        // A difference of 90 or more, such as a wrap past 360, turns nothing, yet still becomes
        // the new last angle.
        if (0 < std::fabs(diff) && std::fabs(diff) < 90) {
            if (Orvo::SceneObject* arrow = Arrow(i))
                arrow->angle += diff;
            int k = kPartner[i];
            if (k >= 0 && Wheel(k)) {
                Wheel(k)->angle += diff;
                TurnNeedle(Arrow(k), diff);
                lastAngles[k] = Wheel(k)->angle;
            }
        }
        lastAngles[i] = now;
        // A turn by 0 still clamps the needle, which diff may have pushed past its ends; once
        // solved, the needles climb to 0.
        TurnNeedle(Arrow(i), solved ? dt : 0);
    }
}

void CPressure::PreDraw(Orvo::Graphics*)
{
    // A second PreDraw before Draw would save the quivered angle as the true one.
    for (Needle& n : needles) {
        n.setAside = n.object->angle;
        n.object->angle += n.quiver;
        n.object->InvalidateQuad();
    }
    setAside = true;
}

void CPressure::Draw(Orvo::Graphics*)
{
    // Only the drawing shows the quiver: the angles go back once the scene has been drawn.
    if (!setAside)
        return;
    for (Needle& n : needles) {
        n.object->angle = n.setAside;
        n.object->InvalidateQuad();
    }
    setAside = false;
}

void CPressure::DrawOverlay(Orvo::Graphics* g)
{
    if (Off() || !FlagSet("16_HOLD_ZI_4"))
        return;
    hint.Draw(g, mScene);
}

ORVO_REGISTER_PUZZLE(Pressure, "Pressure", [](Orvo::QelFile* s) -> CEventListener* { return new CPressure(s); });
