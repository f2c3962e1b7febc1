/*
 * Gives puzzles short calls for host requests, hit tests and checked numbers. Host requests look
 * up the current host on every call, so a newly installed host takes effect at once.
 */
#include "game/puzzles/PuzzleServices.h"

#include "game/puzzles/PuzzleHost.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"
#include "game/shell/KeyValueStore.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace Puzzles {

void RunInitAction(const std::string& action)
{
    GetPuzzleHost().RunInitAction(action);
}

bool ExecuteCommand(int code, const std::string& argument)
{
    return GetPuzzleHost().ExecuteCommand(code, argument);
}

bool PlaySound(const std::string& name)
{
    return GetPuzzleHost().PlaySound(name, 1.0f, 1.0f, false, false, false);
}

std::string GetString(const std::string& id)
{
    return GetPuzzleHost().GetString(id);
}

void ShowTopMessage(const std::string& text, float seconds)
{
    GetPuzzleHost().ShowTopMessage(text, seconds);
}

void SetCursor(const std::string& name)
{
    GetPuzzleHost().SetCursor(name);
}

std::string Instructions(bool inPlay, const char* id)
{
    if (!inPlay || !id)
        return std::string();
    return GetString(id);
}

int HitTest(Orvo::QelFile* scene, int x, int y)
{
    return scene ? scene->HitTest(x, y, 0, 32) : -1;
}

int HitTestPieces(Orvo::QelFile* scene, int x, int y)
{
    if (!scene)
        return -1;
    // The scene's own walk (tracks, parallax, rectangle mode, blockers) with the static flag
    // lifted from the pieces for the one call.
    std::vector<Orvo::SceneObject*> lifted;
    // Only pieces that carry the flag are changed and remembered, so the loop after the test
    // restores exactly those and leaves loose pieces clickable.
    for (Orvo::SceneObject* o : scene->objects)
        if (o->piece && (o->flags & Orvo::kFlagStatic)) {
            o->flags &= ~Orvo::kFlagStatic;
            lifted.push_back(o);
        }
    int hit = scene->HitTest(x, y, 0, 32);
    for (Orvo::SceneObject* o : lifted)
        o->flags |= Orvo::kFlagStatic;
    return hit;
}

std::string HitTestName(Orvo::QelFile* scene, int x, int y)
{
    int index = HitTest(scene, x, y);
    if (index < 0)
        return std::string();
    const char* name = scene->GetObjectName(index);
    // Building a std::string from a null pointer is undefined, so a nameless object gives "".
    return name ? std::string(name) : std::string();
}

bool ReadSavedInt(const KeyValueStore& store, const char* key, int lo, int hi, int& out)
{
    const char* text = store.GetString(key);
    if (!text || !*text)
        return false;
    // strtol would skip leading spaces, so the first character after an optional sign must be a
    // digit: "-12" passes, " 12" does not.
    const char* p = text;
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would spoil
    // a good value.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // The end check refuses "12x", and the range check comes before the cast, so the value fits an
    // int.
    if (errno == ERANGE || !end || *end != '\0' || value < lo || value > hi)
        return false;
    out = static_cast<int>(value);
    return true;
}

float Wrap360(float angle)
{
    // -30 becomes 330 and 725 becomes 5. This loop must come first: a tiny negative angle plus 360
    // can round to exactly 360, which the second loop turns into 0.
    while (angle < 0)
        angle += 360;
    while (angle >= 360)
        angle -= 360;
    return angle;
}

} // namespace Puzzles
