/*
 * Has the player drag lock bars to coded heights in a fixed order. MouseDown grips the current
 * bar, MouseMove turns the drag into a level, and MouseUp compares that level with the code and
 * either moves on or starts over. Update does the motion: unset bars fall, the held bar and the
 * pick glide to their targets, and matching levels solve the lock.
 */
#include "game/puzzles/CPicklock.h"

#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

#include <cmath>

const int CPicklock::kCode[kBars] = {2, 0, 3, 1, 2};

namespace {

const float kPickRestX = -43, kPickRestY = 305;

} // namespace

// A level of -1 means not set. It matches no code value, so the bars start out free to fall.
CPicklock::CPicklock(Orvo::QelFile* scene)
    : CEventListener(1001, scene), code(kCode, kCode + kBars), levels(kBars, -1)
{
    if (!mScene)
        return;
    for (int i = 0; i < kBars; ++i)
        bars[i] = mScene->FindObject(Orvo::FormatString("BAR%d", i + 1).c_str());
    pick = mScene->FindObject("picklock");
    if (pick) {
        pick->x = kPickRestX;
        pick->y = kPickRestY;
    }
}

CPicklock::~CPicklock() = default;

int CPicklock::FrameHeight(const Orvo::SceneObject* o) const
{
    return o && mScene ? mScene->GetRectHeight(o->frame) : 0;
}

int CPicklock::FrameWidth(const Orvo::SceneObject* o) const
{
    return o && mScene ? mScene->GetRectWidth(o->frame) : 0;
}

bool CPicklock::Skip()
{
    solved = true;
    return false;
}

std::string CPicklock::GetInstructions()
{
    return Puzzles::Instructions(!solved, "PICKLOCK_INSTRUCTIONS");
}

void CPicklock::MouseDown(int x, int y, int)
{
    if (solved || current >= kBars || !mScene || !bars[current])
        return;
    const int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount() || mScene->objects[hit] != bars[current])
        return;
    Puzzles::PlaySound("metalbar_click");
    held = bars[current];
    // 4.5 is the bottom position; smaller values are higher.
    held->homeY = 4.5f;
    fallSpeed = 0;
    anchorX = x;
    anchorY = y;
}

void CPicklock::MouseMove(int x, int y)
{
    pointerX = x;
    pointerY = y;
    if (!held)
        return;
    // Each 30 pixels up is one level; below the press it stays at the bottom.
    float level = float((y - anchorY) / 30) + 4.5f;
    // The division drops the remainder, so levels move in whole steps. A press at y 300 dragged to
    // 225 gives -75 / 30 = -2, and so level 2.5.
    if (level < 0.5f)
        level = 0.5f;
    if (level > 4.5f)
        level = 4.5f;
    // The slide sounds only when the level changes, and at most once per 100 units of dt.
    if (level != held->homeY && slideCooldown < 0) {
        Puzzles::PlaySound("metalbar_slide");
        slideCooldown = 1;
    }
    held->homeY = level;
    fallSpeed = 0;
}

void CPicklock::MouseUp(int, int, int)
{
    if (!held)
        return;
    // The levels 0.5 to 3.5 floor to 0 to 3, while the bottom gives -1. Releasing a bar without
    // raising it therefore counts as a wrong height.
    const int level = held->homeY == 4.5f ? -1 : int(std::floor(held->homeY));
    if (current < kBars) {
        levels[current] = level;
        if (level == code[current]) {
            Puzzles::PlaySound("metalbar_click");
            ++current;
        } else {
            Puzzles::PlaySound("metalbar_fall");
            // Clearing the levels also frees the bars already set, and Update lets them fall.
            current = 0;
            for (int& l : levels)
                l = -1;
        }
    }
    held = nullptr;
    fallSpeed = 0;
}

void CPicklock::Update(float dt)
{
    if (solved)
        return;
    slideCooldown -= dt * 0.01f;
    for (int i = 0; i < kBars; ++i) {
        Orvo::SceneObject* bar = bars[i];
        if (!bar || bar == held || levels[i] == code[i])
            continue;
        // The bars share one speed, which goes on growing while they rest on the floor. Pressing,
        // dragging and releasing a bar set it back to 0.
        fallSpeed += 0.1f * dt;
        bar->y += fallSpeed;
        const float lowest = float(floorY - FrameHeight(bar) / 2);
        if (bar->y > lowest)
            bar->y = lowest;
    }
    if (levels == code) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }
    // The target puts the bar's lower edge at 225 + 30 * level. At 4.5 that is 360, the same as
    // the floor, and at 0.5 it is 240.
    if (held)
        held->y += dt * (225 + 30 * held->homeY - float(FrameHeight(held) / 2) - held->y) * 0.1f;
    if (!pick)
        return;
    float targetX = kPickRestX, targetY = kPickRestY;
    // After the last bar, current equals kBars, so it must be checked before it is used as an
    // index.
    const Orvo::SceneObject* bar = current < kBars ? bars[current] : nullptr;
    if (held && bar) {
        targetX = bar->x - float(FrameWidth(pick) / 2);
        targetY = float(FrameHeight(bar) / 2 + FrameHeight(pick) / 2) + bar->y - 95;
    }
    pick->x += dt * (targetX - pick->x) * 0.1f;
    pick->y += dt * (targetY - pick->y) * 0.1f;
}

void CPicklock::Draw(Orvo::Graphics*)
{
    for (int i = 0; i < kBars; ++i) {
        if (!bars[i])
            continue;
        const int tint = i == current ? 255 : 128;
        bars[i]->tintR = bars[i]->tintG = bars[i]->tintB = tint;
    }
}

ORVO_REGISTER_PUZZLE(Picklock, "picklock", [](Orvo::QelFile* s) -> CEventListener* { return new CPicklock(s); });
