/*
 * Pans a picture while a button is held. MouseDown records the direction and swaps the button's
 * two looks, Update moves the picture on each call until MouseUp clears the direction, and the
 * same Update tests for the sought point.
 */
#include "game/puzzles/CTelescope.h"

#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "graphics/Image.h"

#include <algorithm>

namespace {

// Buttons at rest and pressed, in the order of the directions.
const char* const kAtRest[] = {"UU", "DU", "RU", "LU"};
// Both name tables are indexed by Direction, so their order must match the enum.
const char* const kPressed[] = {"UP", "DP", "RP", "LP"};

} // namespace

CTelescope::CTelescope(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    if (!mScene)
        return;
    for (const char* name : {"RP", "LP", "DP", "UP"})
        mScene->HideByPrefix(name, false);
}

CTelescope::~CTelescope() = default;

void CTelescope::MouseDown(int x, int y, int)
{
    // While one direction is held, further presses are ignored until the release.
    if (held != kNone || !mScene)
        return;
    const std::string name = Orvo::ToUpper(Puzzles::HitTestName(mScene, x, y));
    for (int d = kUp; d <= kLeft; ++d) {
        if (name != kAtRest[d])
            continue;
        mScene->HideByPrefix(kAtRest[d], false);
        mScene->ShowByPrefix(kPressed[d], false);
        held = d;
        Puzzles::PlaySound("telescope");
        return;
    }
}

// Resets all four buttons without asking which was held, so it does no harm when none was.
void CTelescope::MouseUp(int, int, int)
{
    held = kNone;
    if (!mScene)
        return;
    for (const char* name : {"RP", "LP", "DP", "UP"})
        mScene->HideByPrefix(name, false);
    for (const char* name : {"RU", "LU", "DU", "UU"})
        mScene->ShowByPrefix(name, false);
}

void CTelescope::Update(float dt)
{
    if (held == kNone || !mScene)
        return;
    Orvo::SceneObject* wall = mScene->FindObject("WALL");
    if (!wall)
        return;
    // The picture moves against the view.
    const float s = 1.5f * dt;
    switch (held) {
    case kUp: wall->y += s; break;
    case kDown: wall->y -= s; break;
    case kRight: wall->x -= s; break;
    case kLeft: wall->x += s; break;
    }
    // Without an image there is no size to limit the movement by, and the sought point isn't
    // tested either.
    if (!wall->ownImage)
        return;
    // The position is the picture's centre: a width of 1000 keeps x between 140 and 500.
    const int w = wall->ownImage->GetWidth(), h = wall->ownImage->GetHeight();
    // The picture always covers the 640 x 480 view; the upper bound wins for a small picture.
    wall->x = std::min(std::max(wall->x, 640.0f - w / 2), float(w / 2));
    wall->y = std::min(std::max(wall->y, 480.0f - h / 2), float(h / 2));
    // Panning goes on after the solution, but the action isn't run again.
    if (done)
        return;
    const float dx = 958 - wall->x, dy = 367 - wall->y;
    if (dy * dy + dx * dx < 10000) {
        done = true;
        Puzzles::RunInitAction("SOLVED");
    }
}

ORVO_REGISTER_PUZZLE(Telescope, "telescope", [](Orvo::QelFile* s) -> CEventListener* { return new CTelescope(s); });
