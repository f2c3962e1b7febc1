#include "game/puzzles/CPiano.h"

#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <algorithm>

ORVO_REGISTER_PUZZLE(Piano, "piano", [](Orvo::QelFile* s) -> CEventListener* { return new CPiano(s); });

CPiano::CPiano(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    if (!mScene)
        return;
    for (int k = 0; k < 8; ++k) {
        keys[k] = mScene->FindObject(Orvo::FormatString("%d", k + 1).c_str());
        if (keys[k])
            keys[k]->invisible = false;
    }
}

CPiano::~CPiano() = default;

bool CPiano::RoseShown() const
{
    Orvo::SceneObject* rose = mScene ? mScene->FindObject("Wind_Rose") : nullptr;
    return rose && !rose->hidden;
}

void CPiano::PressKey(int k)
{
    Puzzles::PlaySound(Orvo::FormatString("piano_%d", k + 1));
    if (keys[k])
        keys[k]->invisible = true;
}

void CPiano::ReleaseKeys()
{
    for (Orvo::SceneObject* key : keys)
        if (key)
            key->invisible = false;
}

void CPiano::Update(float dt)
{
    if (RoseShown())
        return;
    float h = dt * 0.5f;
    if (wrongTimer > 0) {
        wrongTimer -= h * 0.01f;
        if (wrongTimer <= 0) {
            Puzzles::ShowTopMessage(Puzzles::GetString("WRONG"), 5.0f);
            Puzzles::PlaySound("piano_wrong");
            wrongTimer = 0;
            stageLength = 4;
            entered = 0;
            position = -1;
            playing = true;
        }
    }
    bool released = false;
    if (lightTimer > 0) {
        lightTimer -= h * 0.01f;
        if (lightTimer <= 0) {
            ReleaseKeys();
            released = true;
        }
    }
    if (!playing)
        return;
    // Whole notes count by truncation, so a stage that starts at -1 reaches its first note only
    // at 1, two steps on.
    const float from = position;
    int before = int(position);
    position += h * (stageLength == -1 ? 0.025f : 0.015f);
    // A long frame (a slow machine, a hitch) must not carry the tune past a note: the player
    // would be asked for a note that never sounded. The next whole note is as far as one
    // update goes; at a normal pace a step never crosses more than one.
    const int next = std::max(before, 0) + 1;
    if (int(position) > next)
        position = float(next);
    if (position <= 0 || int(position) <= before)
        return;
    // Nor is a key let go in this update pressed again in it: drawn, a repeated note would
    // look like one held note. It waits one update, shown at rest.
    if (released) {
        position = from;
        return;
    }
    int i = int(position - 1);
    if (i < kMelodyLength) {
        PressKey(kMelody[i] - 'a');
        lightTimer = 0.2f;
        if (stageLength != -1 && i >= stageLength)
            playing = false;
    } else {
        playing = false;
        Puzzles::RunInitAction("SOLVED");
    }
}

void CPiano::MouseDown(int x, int y, int)
{
    if (RoseShown() || skipped || playing || !mScene)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    int k = 0;
    while (k < 8 && (!keys[k] || keys[k] != mScene->objects[hit]))
        ++k;
    if (k == 8)
        return;
    PressKey(k);
    // Entered stays below the stage's note count, which never exceeds the melody.
    if (entered < kMelodyLength && kMelody[entered] - 'a' == k) {
        ++entered;
        if (entered > stageLength) {
            position = -1;
            entered = 0;
            stageLength += 1;
            playing = true;
            if (stageLength == 8)
                stageLength = -1;
        }
    } else {
        wrongTimer = 1;
    }
}

void CPiano::MouseUp(int, int, int)
{
    ReleaseKeys();
}

bool CPiano::IsInPlay()
{
    return !skipped && !RoseShown();
}

bool CPiano::Skip()
{
    position = -1;
    entered = 0;
    playing = true;
    stageLength = -1;
    skipped = true;
    return true;
}

std::string CPiano::GetInstructions()
{
    if (skipped || RoseShown())
        return std::string();
    return Puzzles::GetString("PIANO_PUZZLE");
}
