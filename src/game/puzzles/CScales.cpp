/*
 * Weighs pieces against each other on two pans and waits for them to stand in order on the
 * targets. The slots hold the state: a position and a weight index, or -1 for empty. MouseDown
 * moves a weight between a slot and carried, and putting it down starts checkTimer; Update tests
 * the order when that runs out and tilts the bar by what the pans hold. Draw copies the slot
 * positions into the weights.
 */
#include "game/puzzles/CScales.h"

#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cmath>

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

} // namespace

CScales::CScales(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    // Weight k starts in slot k. The S objects are hidden because Draw places and draws them
    // itself; the T objects give positions only.
    for (int k = 0; k < kWeights; ++k) {
        weights[k] = Find(Orvo::FormatString("S%d", k + 1).c_str());
        if (Orvo::SceneObject* s = weights[k]) {
            slots[k] = {k, int(s->x), int(s->y)};
            s->hidden = true;
        }
        if (Orvo::SceneObject* t = Find(Orvo::FormatString("T%d", k + 1).c_str())) {
            slots[kFirstTarget + k] = {-1, int(t->x), int(t->y)};
            t->hidden = true;
        }
    }
    if (const Orvo::SceneObject* o = Find("LEFT"))
        slots[kLeftPan] = {-1, int(o->x), int(o->y)};
    if (const Orvo::SceneObject* o = Find("RIGHT"))
        slots[kRightPan] = {-1, int(o->x), int(o->y)};
}

CScales::~CScales() = default;

Orvo::SceneObject* CScales::Find(const char* name) const
{
    return mScene ? mScene->FindObject(name) : nullptr;
}

// A scene without the magnet counts as open.
bool CScales::Open() const
{
    const Orvo::SceneObject* magnet = Find("TARGET_MAGNET");
    return !magnet || magnet->hidden;
}

bool CScales::InSolvedOrder() const
{
    // The heaviest comes first: target 0 needs mass kWeights - 1, the last target mass 0.
    for (int i = 0; i < kWeights; ++i) {
        int w = slots[kFirstTarget + i].weight;
        if (w < 0 || kMass[w] != kWeights - 1 - i)
            return false;
    }
    return true;
}

void CScales::Update(float dt)
{
    if (solved) {
        rise = std::fmax(rise - dt, -71.0f);
        for (const char* name : {"BAR", "SCALES_LOW", "SCALES_UP", "LEFT", "RIGHT"})
            if (Orvo::SceneObject* o = Find(name))
                o->y = o->homeY + rise;
        return;
    }
    if (checkTimer > 0) {
        checkTimer -= dt * 0.01f;
        if (checkTimer <= 0 && InSolvedOrder()) {
            solved = true;
            Puzzles::RunInitAction("SOLVED");
            return;
        }
    }
    Orvo::SceneObject* left = Find("LEFT");
    Orvo::SceneObject* right = Find("RIGHT");
    // A weight rests 60 above its pan and follows the pan's previous position, as the new tilt is
    // applied further down.
    if (left)
        slots[kLeftPan].y = int(left->y - 60);
    if (right)
        slots[kRightPan].y = int(right->y - 60);

    const int onLeft = slots[kLeftPan].weight;
    const int onRight = slots[kRightPan].weight;
    // Just the heavier side counts, not by how much, so a weighing tells no more than the order of
    // two weights.
    float b = 0;
    if (onLeft >= 0 && onRight >= 0)
        b = kMass[onLeft] > kMass[onRight] ? 15.0f : -15.0f;
    else if (onLeft >= 0)
        b = 15;
    else if (onRight >= 0)
        b = -15;
    if (b != tiltTarget) {
        tiltTarget = b;
        Puzzles::PlaySound("scales_squeak");
    }
    // The speed is kept on arrival, so a reversal first has to bring it back through 0.
    if (tilt < b) {
        // With dt 1 from level and at rest, the speed goes 1, 2, 3, 4 and the tilt 0.1, 0.3, 0.6,
        // 1.0.
        tiltSpeed = std::fmin(tiltSpeed + dt, 4.0f);
        tilt = std::fmax(tilt + tiltSpeed * 0.1f * dt, -15.0f);
        if (tilt > b)
            tilt = b;
    } else if (tilt > b) {
        tiltSpeed = std::fmax(tiltSpeed - dt, -4.0f);
        // Coming from 15 at speed 4 with dt 1, the limit holds the bar for four updates while the
        // speed falls to 0; the fifth gives 14.9.
        tilt = std::fmin(tilt + tiltSpeed * 0.1f * dt, 15.0f);
        if (tilt < b)
            tilt = b;
    }
    if (Orvo::SceneObject* bar = Find("BAR"))
        bar->angle = tilt;
    // At 15 degrees this is about 19.4, added to the left pan's y and taken from the right pan's.
    const float drop = std::sin(tilt * kDegToRad) * 75;
    if (left)
        left->y = left->homeY + drop;
    if (right)
        right->y = right->homeY - drop;
}

void CScales::Draw(Orvo::Graphics* g)
{
    if (!Open())
        return;
    for (const WeightSlot& s : slots) {
        Orvo::SceneObject* o = s.weight >= 0 ? weights[s.weight] : nullptr;
        if (!o)
            continue;
        o->x = float(s.x);
        o->y = float(s.y);
        o->Draw(g, nullptr, nullptr);
    }
    // Drawn last, so the carried weight covers the others.
    if (carried >= 0 && weights[carried])
        weights[carried]->Draw(g, nullptr, nullptr);
}

void CScales::MouseMove(int x, int y)
{
    if (carried < 0 || !weights[carried])
        return;
    weights[carried]->x = float(x - mScene->offsetX);
    weights[carried]->y = float(y - mScene->offsetY);
}

void CScales::MouseDown(int x, int y, int)
{
    if (!mScene || solved || !Open())
        return;
    const int px = x - mScene->offsetX;
    const int py = y - mScene->offsetY;
    int target = -1;
    // The first slot in index order closer than 60 wins, not the nearest; 36 across and 48 down is
    // exactly 60 and misses.
    for (int i = 0; i < kSlots && target < 0; ++i) {
        const int dx = slots[i].x - px;
        const int dy = slots[i].y - py;
        if (dx * dx + dy * dy < 3600)
            target = i;
    }
    if (carried >= 0) {
        const bool free = target >= 0 && slots[target].weight < 0;
        // An occupied slot, or none, sends the weight back to source, which is still free since at
        // most one weight is carried.
        slots[free ? target : source].weight = carried;
        Puzzles::PlaySound("skull");
        checkTimer = 1;
        carried = -1;
    } else if (target >= 0 && slots[target].weight >= 0) {
        carried = slots[target].weight;
        source = target;
        slots[target].weight = -1;
    }
}

bool CScales::IsInPlay()
{
    return !solved && Open();
}

bool CScales::Skip()
{
    // Leaves the solving to Update, which tests the order when the timer runs out.
    checkTimer = 1;
    // A weight still in hand would otherwise be both on its target and carried.
    carried = -1;
    for (WeightSlot& s : slots)
        s.weight = -1;
    // The inverse of InSolvedOrder: mass 0 goes to the last target.
    for (int w = 0; w < kWeights; ++w)
        slots[kFirstTarget + kWeights - 1 - kMass[w]].weight = w;
    return false;
}

std::string CScales::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "SCALES_INSTRUCTIONS");
}

ORVO_REGISTER_PUZZLE(Scales, "scales", [](Orvo::QelFile* s) -> CEventListener* { return new CScales(s); });
