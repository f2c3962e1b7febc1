/*
 * Plays a swap puzzle in which each token glides to a target held in its behaviourA (x) and
 * behaviourB (y). Setup runs TokenStartTargets, then the caller's SwapTargets calls, then
 * TokenSettle, which places the tokens at once. In play, TokenClick picks two tokens and swaps
 * their targets, while TokenUpdate moves them and tests for the solution. TokenState carries the
 * selection and the solved flag between these calls.
 */
#include "game/puzzles/TokenGlide.h"

#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cmath>
#include <string>
#include <utility>

namespace Puzzles {

namespace {

bool AtHome(const Orvo::SceneObject* o)
{
    // Whole pixels are compared, so a fraction of a pixel doesn't keep a token from being home.
    return int(o->x) == int(o->homeX) && int(o->y) == int(o->homeY);
}

void Tint(Orvo::SceneObject* o)
{
    // Tokens away from home get a light red tint, which vanishes as they reach home.
    bool home = AtHome(o);
    o->tintR = 255;
    o->tintG = home ? 255 : 200;
    o->tintB = home ? 255 : 200;
}

// A tenth of the way per update, not scaled by dt; snaps within a pixel.
float Glide(float at, float target)
{
    // From 0 toward 100 it passes 10, 19 and 27.1. Without the snap it would only creep closer,
    // and TokensGliding could go on seeing 99 against 100 and block clicks.
    at += (target - at) * 0.1f;
    return std::fabs(target - at) < 1.0f ? target : at;
}

} // namespace

Orvo::SceneObject* Token(Orvo::QelFile* scene, int n)
{
    return scene ? scene->FindObject(std::to_string(n).c_str()) : nullptr;
}

void SwapTargets(Orvo::SceneObject* a, Orvo::SceneObject* b)
{
    if (!a || !b)
        return;
    std::swap(a->behaviourA, b->behaviourA);
    std::swap(a->behaviourB, b->behaviourB);
}

void TokenStartTargets(Orvo::QelFile* scene, const TokenSet& set)
{
    for (int n = 1; n <= set.tokens; ++n)
        if (Orvo::SceneObject* o = Token(scene, n)) {
            o->behaviourA = o->x;
            o->behaviourB = o->y;
        }
}

void TokenSettle(Orvo::QelFile* scene, const TokenSet& set)
{
    for (int n = 1; n <= set.tokens; ++n)
        if (Orvo::SceneObject* o = Token(scene, n)) {
            o->x = o->behaviourA;
            o->y = o->behaviourB;
            Tint(o);
        }
}

bool TokensGliding(Orvo::QelFile* scene, const TokenSet& set)
{
    for (int n = 1; n <= set.tokens; ++n)
        if (Orvo::SceneObject* o = Token(scene, n))
            if (int(o->x) != int(o->behaviourA) || int(o->y) != int(o->behaviourB))
                return true;
    return false;
}

void TokenUpdate(Orvo::QelFile* scene, const TokenSet& set, TokenState& state, float dt)
{
    state.clock += dt * 0.01f;
    if (!scene)
        return;
    int home = 0;
    for (int n = 1; n <= set.tokens; ++n) {
        Orvo::SceneObject* o = Token(scene, n);
        if (!o)
            continue;
        o->x = Glide(o->x, o->behaviourA);
        o->y = Glide(o->y, o->behaviourB);
        Tint(o);
        home += AtHome(o);
    }
    // Reported again in every update that finds them home, as the location scripts expect.
    if (home == set.tokens) {
        state.solved = true;
        RunInitAction("SOLVED");
    }
}

void TokenClick(Orvo::QelFile* scene, const TokenSet& set, TokenState& state, int x, int y)
{
    if (state.solved || !scene || TokensGliding(scene, set))
        return;
    int hit = HitTest(scene, x, y);
    if (hit < 0)
        return;
    const char* name = scene->GetObjectName(hit);
    // Only the first character is tested, so a name such as "12" passes too.
    if (!name || name[0] < '1' || name[0] > set.lastDigit)
        return;
    PlaySound(set.clickSound);
    if (state.selection < 0) {
        state.selection = hit;
        return;
    }
    // Clicking the selected token again swaps it with itself, which changes nothing and just
    // clears the selection.
    SwapTargets(scene->objects[hit], scene->objects[state.selection]);
    state.selection = -1;
}

void DrawGlow(Orvo::QelFile* scene, Orvo::Graphics* g, int selection, float clock)
{
    if (!scene || selection < 0 || selection >= scene->ObjectCount())
        return;
    Orvo::SceneObject* o = scene->objects[selection];
    // The object is drawn a second time with borrowed settings, alpha pulsing between 0 and 150,
    // so both are reset afterwards for its ordinary drawing.
    o->alpha = std::fabs(std::sin(clock * 5.0f) * 150.0f);
    o->additive = true;
    o->Draw(g, nullptr, scene);
    o->additive = false;
    o->alpha = 255;
}

} // namespace Puzzles
