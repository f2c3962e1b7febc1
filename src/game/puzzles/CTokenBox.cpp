/*
 * Runs a sliding token puzzle in which a ring and a straight bar share one place, where angle and
 * offset are both exactly 0. The mouse handlers only record the pointer and the kind of drag;
 * Update applies it through DragStep while the button is down, and after release lets Settle bring
 * the tokens to whole places before testing for the solution. Draw stores the pixel position of
 * each token, and MouseDown tests hits against those stored positions. Exact zeros decide which
 * track a token follows, so Settle has to end on exact stops, not near them.
 */
#include "game/puzzles/CTokenBox.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cmath>
#include <utility>

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kRingX = 459, kRingY = 302, kRingRadius = 138;

const char* const kLocks[4] = {"LOCK_1", "LOCK_2", "LOCK_3", "LOCK_4"};

} // namespace

CTokenBox::CTokenBox(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    for (int k = 0; k < 5; ++k) {
        tokenObjects[k] = scene ? scene->FindObject(Orvo::FormatString("T%d", k + 1).c_str()) : nullptr;
        // Kept out of the scene's own drawing but at full alpha: the box draws them itself (an
        // instant hide would also clear the alpha they are drawn with).
        if (tokenObjects[k])
            tokenObjects[k]->hidden = true;
    }
    ResetTokens();
    // Only the kind and its home change hands; angle and offset stay, so the same places remain
    // filled. A special carries its home along: kind 1 keeps homeOffset 4 wherever it lands.
    for (int i = 0; i < 20; ++i) {
        BoxToken& a = tokens[size_t(Orvo::CrtRand() % kTokens)];
        BoxToken& b = tokens[size_t(Orvo::CrtRand() % kTokens)];
        std::swap(a.kind, b.kind);
        std::swap(a.homeAngle, b.homeAngle);
        std::swap(a.homeOffset, b.homeOffset);
    }
    // The bolts start 22 above their place in the scene, and Update lowers them again once the
    // puzzle is solved.
    if (scene)
        for (const char* name : kLocks)
            if (Orvo::SceneObject* lock = scene->FindObject(name))
                lock->y -= 22;
}

CTokenBox::~CTokenBox() = default;

void CTokenBox::ResetTokens()
{
    tokens.clear();
    for (int i = 0; i < kTokens; ++i) {
        BoxToken t;
        // The first 14 tokens take the ring at 0, 24 and so on up to 312, which leaves 336 empty.
        // The other four take the bar: i = 14 gives offset 1 and kind 4, i = 17 gives offset 4 and
        // kind 1.
        if (i < 14) {
            t.angle = float(24 * i);
        } else {
            t.offset = float(i - 13);
            t.kind = 18 - i;
        }
        t.homeAngle = int(t.angle);
        t.homeOffset = int(t.offset);
        tokens.push_back(t);
    }
}

void CTokenBox::TokenPosition(float angle, float offset, float& x, float& y)
{
    // Places on the bar are spaced differently on each side of the junction: offset 4 is at x =
    // 318 - 198 = 120, offset -4 at 318 + 240 = 558.
    if (angle == 0) {
        y = 300;
        x = 318 - offset * (offset > 0 ? 49.5f : 60.0f);
    } else {
        x = kRingX - kRingRadius * std::cos(angle * kDegToRad);
        y = kRingY + kRingRadius * std::sin(angle * kDegToRad);
    }
}

// A scene without the target token counts as open.
bool CTokenBox::Closed() const
{
    const Orvo::SceneObject* target = mScene ? mScene->FindObject("TARGET_TOKEN") : nullptr;
    return target && !target->hidden;
}

void CTokenBox::Draw(Orvo::Graphics* g)
{
    Orvo::SceneObject* target = mScene ? mScene->FindObject("TARGET_TOKEN") : nullptr;
    for (BoxToken& t : tokens) {
        float x, y;
        TokenPosition(t.angle, t.offset, x, y);
        t.x = int(x);
        t.y = int(y);
        // While the target shows, it is moved to the place of the kind 1 token, and that token is
        // not drawn.
        if (t.kind == 1 && target && !target->hidden) {
            target->x = x;
            target->y = y;
            continue;
        }
        Orvo::SceneObject* o = t.kind >= 0 && t.kind < 5 ? tokenObjects[t.kind] : nullptr;
        if (!o)
            continue;
        o->x = float(t.x);
        o->y = float(t.y);
        o->Draw(g, nullptr, nullptr);
    }
}

void CTokenBox::MouseMove(int x, int y)
{
    if (solved || !mScene)
        return;
    pointerX = x - mScene->offsetX;
    pointerY = y - mScene->offsetY;
}

void CTokenBox::MouseDown(int x, int y, int)
{
    if (!mScene || Closed() || solved)
        return;
    x -= mScene->offsetX;
    y -= mScene->offsetY;
    for (const BoxToken& t : tokens) {
        const int dx = t.x - x, dy = t.y - y;
        // A press counts within 25 px of a token, and the first match wins. A token at the
        // junction has angle 0, so pressing it drags the bar.
        if (dx * dx + dy * dy < 625) {
            ringDrag = t.angle != 0;
            pressed = true;
            break;
        }
    }
    anchorX = x;
    anchorY = y;
}

void CTokenBox::MouseUp(int, int, int)
{
    pressed = false;
}

bool CTokenBox::IsInPlay()
{
    return !Closed() && !solved;
}

bool CTokenBox::Skip()
{
    ResetTokens();
    solved = true;
    return false;
}

std::string CTokenBox::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "TOKENBOX_INSTRUCTIONS");
}

void CTokenBox::DragStep()
{
    // Both movements are measured from the anchor, which then moves to the pointer, so each step
    // applies only the travel since the last one.
    float turn = Orvo::AngleOfVector(float(anchorX) - kRingX, float(anchorY) - kRingY, 0) -
                 Orvo::AngleOfVector(float(pointerX) - kRingX, float(pointerY) - kRingY, 0);
    while (turn > 360)
        turn -= 360;
    while (turn < -360)
        turn += 360;
    // Left is positive: a pointer 100 px to the left of the anchor slides the bar by 1.5 places.
    float slide = -float(pointerX - anchorX) * 0.015f;
    if (ringDrag)
        slide = 0;
    else
        turn = 0;
    anchorX = pointerX;
    anchorY = pointerY;
    // The sound repeats at most about once per 100 units of dt, since Update lowers the cooldown
    // by dt * 0.01.
    if (clickCooldown < 0 && (turn != 0 || slide != 0)) {
        Puzzles::PlaySound("gear_click");
        clickCooldown = 1;
    }
    bool blocked = false;
    for (BoxToken& t : tokens) {
        t.previousAngle = t.angle;
        t.previousOffset = t.offset;
        if (t.offset == 0)
            t.angle = Puzzles::Wrap360(t.angle + turn);
        if (t.angle == 0) {
            t.offset += slide;
            // In the solved layout offset 4 is taken, so the bar cannot go left; it can go right
            // until the junction token reaches -4.
            blocked = blocked || t.offset > 4 || t.offset < -4;
        }
    }
    // The whole step is undone, the ring's turn included.
    if (blocked)
        for (BoxToken& t : tokens) {
            t.angle = t.previousAngle;
            t.offset = t.previousOffset;
        }
}

bool CTokenBox::Settle(float dt)
{
    bool moving = false;
    for (BoxToken& t : tokens) {
        // A move that lands exactly on its stop counts as moving once; one cut back to it does not.
        const float a0 = 24 * std::trunc(t.angle / 24);
        // Angles fall back up to 12 degrees past a place and go on beyond that: 30 returns to 24,
        // 40 advances to 48.
        if (a0 < t.angle && t.angle <= a0 + 12) {
            t.angle -= dt;
            if (t.angle < a0)
                t.angle = a0;
            else
                moving = true;
        } else if (a0 + 12 < t.angle) {
            t.angle += dt;
            if (t.angle > a0 + 24)
                t.angle = a0 + 24;
            else
                moving = true;
        }
        const float sign = t.offset < 0 ? -1.0f : 1.0f;
        float m = std::fabs(t.offset);
        const float q = std::trunc(m);
        // The same rule applies to the distance from the junction on either side: 1.3 shrinks to
        // 1, 1.7 grows to 2.
        if (m - q > 0.5f) {
            m += 0.1f * dt;
            if (m > q + 1)
                m = q + 1;
            else
                moving = true;
        } else if (m > q) {
            m -= 0.1f * dt;
            if (m < q)
                m = q;
            else
                moving = true;
        }
        t.offset = sign * m;
    }
    return moving;
}

void CTokenBox::Update(float dt)
{
    const float s = dt * 0.01f;
    clickCooldown -= s;
    if (solved) {
        // The bolts' shift runs from -22 through -11 at lockTime 0.5 to 0 at lockTime 1.
        const int k = int(22 * lockTime - 22);
        if (mScene)
            for (const char* name : kLocks)
                if (Orvo::SceneObject* lock = mScene->FindObject(name))
                    lock->y = lock->homeY + float(k);
        lockTime = std::fmin(lockTime + s, 1.0f);
        return;
    }
    if (pressed) {
        DragStep();
        return;
    }
    if (Settle(dt))
        return;
    // Plain tokens may lie anywhere. Truncating to int loses nothing here, because Settle has just
    // reported that every token is at rest on a whole place.
    for (const BoxToken& t : tokens)
        if (t.kind >= 1 && t.kind <= 4 && (int(t.angle) != t.homeAngle || int(t.offset) != t.homeOffset))
            return;
    solved = true;
    Puzzles::RunInitAction("SOLVED");
}

ORVO_REGISTER_PUZZLE(TokenBox, "TokenBox", [](Orvo::QelFile* s) -> CEventListener* { return new CTokenBox(s); });
