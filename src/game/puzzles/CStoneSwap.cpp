/*
 * Lets the player turn a gear and move stones between it and the slots around it. MouseDown only
 * starts an action, by setting turning or moving and the stone's slot value; Update carries it out
 * over several frames. Clicks are ignored until that action has ended. The solved test runs only
 * when a stone has come to rest.
 */
#include "game/puzzles/CStoneSwap.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

#include <cmath>

namespace {

struct StoneSetup {
    const char* name;
    int slot;
    float x, y, angle;
    int home;
};

// Start positions lie 160 from the point 321, 238, matching Update's formula: slot 0 at y + 160,
// slot 2 at y - 160, slot 3 at x + 160. Slot 1 starts empty. The solved test in Update repeats the
// home numbers as literals, so change both together.
const StoneSetup kStoneSetup[CStoneSwap::kStones] = {
    {"ORANGE", 3, 481, 238, -180, 1},
    {"GREEN", 2, 321, 78, -180, 0},
    {"BLUE", 0, 321, 398, -90, 3},
};

float Approach(float value, float target, float step)
{
    if (value < target)
        return value + step < target ? value + step : target;
    if (value > target)
        return value - step > target ? value - step : target;
    return value;
}

} // namespace

CStoneSwap::CStoneSwap(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    if (!mScene)
        return;
    gear = mScene->FindObject("GEAR");
    pin = mScene->FindObject("PIN");
    for (int i = 0; i < kStones; ++i) {
        Orvo::SceneObject* s = stones[i] = mScene->FindObject(kStoneSetup[i].name);
        if (!s)
            continue;
        s->behaviourA = float(kStoneSetup[i].slot);
        s->x = kStoneSetup[i].x;
        s->y = kStoneSetup[i].y;
        s->angle = kStoneSetup[i].angle;
    }
}

CStoneSwap::~CStoneSwap() = default;

int CStoneSwap::Slot(int stone) const
{
    return stone >= 0 && stone < kStones && stones[stone] ? int(stones[stone]->behaviourA) : -2;
}

// A missing gear counts as waiting, which also keeps MouseDown from using a null mScene, as the
// gear is found only when there is a scene.
bool CStoneSwap::Waiting() const
{
    return !gear || gear->invisible;
}

bool CStoneSwap::IsInPlay()
{
    return !solved && !Waiting();
}

bool CStoneSwap::Skip()
{
    solved = true;
    return false;
}

std::string CStoneSwap::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "STONE_SWAP_INSTRUCTIONS");
}

void CStoneSwap::MouseDown(int x, int y, int)
{
    if (Waiting() || turning || moving)
        return;
    const int hit = Puzzles::HitTest(mScene, x, y);
    if (solved || hit < 0 || hit >= mScene->ObjectCount())
        return;
    const Orvo::SceneObject* o = mScene->objects[hit];
    if (o == gear || (pin && o == pin)) {
        Puzzles::PlaySound("gear_click");
        turning = true;
        return;
    }
    int stone = -1;
    for (int i = 0; i < kStones; ++i)
        if (stones[i] && stones[i] == o)
            stone = i;
    if (stone < 0)
        return;
    if (Slot(stone) >= 0) {
        if (Slot(stone) != gearPosition || carried >= 0)
            return;
        carried = stone;
        stones[stone]->behaviourA = -1;
    } else {
        for (int i = 0; i < kStones; ++i)
            if (i != stone && Slot(i) == gearPosition)
                return;
        // The slot is taken at once, but carried stays set until the stone arrives, because Update
        // finds the stone to move through it.
        stones[stone]->behaviourA = float(gearPosition);
    }
    Puzzles::PlaySound("stonegear_click");
    moving = true;
}

void CStoneSwap::Update(float dt)
{
    if (!gear)
        return;
    Orvo::SceneObject* stone = carried >= 0 && carried < kStones ? stones[carried] : nullptr;
    // Noted before turning is cleared, so the last frame of a turn still places the stone at the
    // gear's final angle.
    const bool turnedWithStone = turning && stone;
    if (turning) {
        gear->angle -= dt;
        if (stone)
            stone->angle -= dt;
        const float target = -float(gearPosition + 1) * 90;
        if (gear->angle <= target) {
            // Takes the overshoot back from the stone as well: with the gear at -93 and the target
            // at -90, the stone gets 3 added.
            if (stone)
                stone->angle += target - gear->angle;
            gear->angle = target;
            if (++gearPosition == 4) {
                gearPosition = 0;
                gear->angle = 0;
            }
            turning = false;
        }
    }
    if (!moving && !turnedWithStone)
        return;
    if (!stone) {
        moving = false;
        return;
    }
    const float a = gear->angle * 3.14159265f / 180;
    // A stone on the gear sits 100 from its centre, one in a slot 160. Picking up or putting down
    // therefore moves it by 60, while a turn sets it straight onto the circle.
    const float reach = stone->behaviourA < 0 ? 100.0f : 160.0f;
    const float tx = float(int(gear->x + std::sin(a) * reach));
    const float ty = float(int(gear->y + std::cos(a) * reach));
    if (turnedWithStone) {
        stone->x = tx;
        stone->y = ty;
    } else {
        stone->x = Approach(stone->x, tx, dt);
        stone->y = Approach(stone->y, ty, dt);
    }
    if (!moving || int(stone->x) != int(tx) || int(stone->y) != int(ty))
        return;
    if (stone->behaviourA >= 0)
        carried = -1;
    moving = false;
    if (Slot(0) == 1 && Slot(1) == 0 && Slot(2) == 3 && !solved) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }
}

ORVO_REGISTER_PUZZLE(StoneSwap, "StoneSwap", [](Orvo::QelFile* s) -> CEventListener* { return new CStoneSwap(s); });
