/*
 * Simulates seven valves that each flip two lights, with a gauge for each light. ToggleValve
 * changes the states at once, while Update turns the wheels and needles toward them over time and
 * runs SOLVED when the last shadow needle is home. Lights and valves are numbered from 1 in names
 * and calls but from 0 in the arrays.
 */
#include "game/puzzles/CValves.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

// Each valve flips two lights, so the number lit stays even or stays odd; a start with an odd
// number could never be cleared. From lights 1, 3, 4 and 7, valves 1, 2 and 4 put all of them out.
const int CValves::kLights[kValves][2] = {{4, 5}, {1, 5}, {6, 2}, {3, 7}, {2, 3}, {4, 7}, {1, 6}};

CValves::CValves(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    if (!mScene)
        return;
    // The valves' hit areas "v1" to "v7" take clicks without being drawn.
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        const char* name = mScene->GetObjectName(i);
        if (name && name[0] == 'v' && name[1] != 'a')
            mScene->objects[i]->invisible = true;
    }
    // Faster fog and clouds in this location.
    mScene->scrollSpeed = 145;
}

CValves::~CValves() = default;

Orvo::SceneObject* CValves::Find(const std::string& name) const
{
    return mScene ? mScene->FindObject(name.c_str()) : nullptr;
}

bool CValves::Open() const
{
    const Orvo::SceneObject* wheel = mScene ? mScene->FindObject("VALVE_1") : nullptr;
    // A scene without the wheel counts as closed.
    return wheel && !wheel->hidden;
}

bool CValves::IsInPlay()
{
    return !solved && Open();
}

std::string CValves::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "VALVES_INSTRUCTIONS");
}

bool CValves::Skip()
{
    for (unsigned char& v : valves)
        v = 0;
    // With solved set here, Update does not run the SOLVED action afterwards.
    solved = true;
    return false;
}

void CValves::OnEnter()
{
    // Six steps of 100 are enough to bring needles and wheels to rest before they are seen: a
    // needle needs two to pass -180, a wheel one.
    for (int k = 0; k < 6; ++k)
        Update(100);
}

void CValves::MouseMove(int x, int y)
{
    pointerX = x;
    pointerY = y;
}

void CValves::ToggleValve(int valve)
{
    if (valve < 1 || valve > kValves)
        return;
    valves[valve - 1] ^= 1;
    for (int light : kLights[valve - 1]) {
        lights[light - 1] ^= 1;
        if (Orvo::SceneObject* o = Find(Orvo::FormatString("I_%d", light))) {
            if (lights[light - 1])
                o->Show(false);
            else
                o->Hide(false);
        }
    }
}

void CValves::MouseDown(int x, int y, int)
{
    if (!Open() || solved)
        return;
    const std::string name = Puzzles::HitTestName(mScene, x, y);
    // Only "v1" to "v7" name a valve; other names of that form would index past the valves.
    if (name.size() < 2 || name[0] != 'v' || name[1] == 'a' || name[1] < '1' || name[1] > '0' + kValves)
        return;
    ToggleValve(name[1] - '0');
    Puzzles::PlaySound("VALVE");
}

void CValves::Update(float dt)
{
    blinkTime += 0.01f * dt;
    // All lights blink together, changing about every 33 units of dt.
    const bool bright = (int(blinkTime * 3) & 1) != 0;
    int home = 0;
    for (int n = 1; n <= kValves; ++n) {
        Orvo::SceneObject* light = Find(Orvo::FormatString("I_%d", n));
        if (light)
            light->alpha = bright ? 256.0f : 128.0f;
        Orvo::SceneObject* needle = Find(Orvo::FormatString("PG_%d", n));
        Orvo::SceneObject* shadow = Find(Orvo::FormatString("PG_%d_S", n));
        // A lit light's needles swing down to -180 and then jump between -180 and -189. Skipping
        // the rest keeps this light out of the home count.
        if (lights[n - 1]) {
            // Up against the stop, the needle trembles.
            for (Orvo::SceneObject* o : {needle, shadow}) {
                if (!o)
                    continue;
                if (o->angle > -180)
                    o->angle -= dt;
                else
                    o->angle = -float(180 + Orvo::CrtRand() % 10);
            }
            continue;
        }
        if (shadow) {
            shadow->angle += dt;
            // Only the shadow needle decides whether a gauge is home; without one, a light that is
            // off counts at once.
            if (shadow->angle >= 0) {
                shadow->angle = 0;
                ++home;
            }
        } else {
            ++home;
        }
        if (needle) {
            needle->angle += dt;
            if (needle->angle > 0)
                needle->angle = 0;
        }
        // Also hides the lights that start off, which no valve has switched yet.
        if (light)
            light->Hide(false);
    }
    for (int k = 1; k <= kValves; ++k) {
        Orvo::SceneObject* wheel = Find(Orvo::FormatString("VALVE_%d", k));
        if (!wheel)
            continue;
        // A valve state of 1 turns the wheel to 0 and a state of 0 turns it to 360, a full turn
        // taking 36 units of dt.
        if (valves[k - 1]) {
            wheel->angle -= 10 * dt;
            if (wheel->angle < 0)
                wheel->angle = 0;
        } else {
            wheel->angle += 10 * dt;
            if (wheel->angle > 360)
                wheel->angle = 360;
        }
    }
    if (!solved && home == kValves) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }
}

ORVO_REGISTER_PUZZLE(Valves, "valves", [](Orvo::QelFile* s) -> CEventListener* { return new CValves(s); });
