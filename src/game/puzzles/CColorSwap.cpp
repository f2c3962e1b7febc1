/*
 * Shuffles tints among eighteen numbered scene objects and lets two clicks swap a pair, until no
 * listed neighbours share a tint. The first click stores an object index in selection; the second
 * swaps, clears it and runs TestSolved. The objects stay in place and just their tint values move,
 * while Draw paints them in an order of its own.
 */
#include "game/puzzles/CColorSwap.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cctype>
#include <cmath>
#include <string>
#include <utility>

ORVO_REGISTER_PUZZLE(ColorSwap, "colorswap", [](Orvo::QelFile* s) -> CEventListener* { return new CColorSwap(s); });

namespace {

struct Rgb {
    int r, g, b;
};

// Pieces 3 and 10 fall through to white. This layout is itself a solution under kNeighbours, and
// swaps merely rearrange it, so the shuffle cannot produce a window without a solution.
Rgb StartColour(int piece)
{
    switch (piece) {
    case 1: case 7: case 12: case 13: case 18: return {50, 200, 50};
    case 2: case 6: case 15: case 17: return {200, 200, 50};
    case 4: case 9: case 11: case 14: return {200, 50, 50};
    case 5: case 8: case 16: return {50, 50, 200};
    default: return {255, 255, 255};
    }
}

Orvo::SceneObject* Piece(Orvo::QelFile* scene, int n)
{
    return scene ? scene->FindObject(std::to_string(n).c_str()) : nullptr;
}

void SwapTints(Orvo::SceneObject* a, Orvo::SceneObject* b)
{
    if (!a || !b)
        return;
    std::swap(a->tintR, b->tintR);
    std::swap(a->tintG, b->tintG);
    std::swap(a->tintB, b->tintB);
}

bool SameTint(const Orvo::SceneObject* a, const Orvo::SceneObject* b)
{
    return a->tintR == b->tintR && a->tintG == b->tintG && a->tintB == b->tintB;
}

} // namespace

// The pieces whose colour each piece must not share, tested as written (0 ends a list).
const int CColorSwap::kNeighbours[19][8] = {
    {0},
    {17, 15, 5, 2, 6, 16, 0}, {1, 14, 16, 5, 0}, {0}, {18, 6, 13, 8, 0}, {2, 14, 1, 15, 0},
    {4, 13, 1, 0}, {8, 0}, {4, 18, 15, 11, 12, 7, 13, 0}, {13, 16, 0}, {0},
    {8, 18, 0}, {8, 0}, {9, 16, 6, 4, 15, 8, 0}, {16, 2, 5, 15, 0}, {1, 18, 8, 13, 5, 14, 0},
    {2, 2, 14, 13, 0}, {1, 0}, {8, 11, 15, 0},
};

CColorSwap::CColorSwap(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    for (int n = 1; n <= 18; ++n)
        if (Orvo::SceneObject* o = Piece(scene, n)) {
            Rgb c = StartColour(n);
            o->tintR = c.r;
            o->tintG = c.g;
            o->tintB = c.b;
            o->invisible = true;
        }
    if (Orvo::SceneObject* glass = scene ? scene->FindObject("GLASS") : nullptr)
        glass->hidden = true;
    // a and b may be equal; that swap changes nothing.
    for (int i = 0; i < 10; ++i) {
        int a = Orvo::CrtRand() % 18 + 1;
        int b = Orvo::CrtRand() % 18 + 1;
        SwapTints(Piece(scene, a), Piece(scene, b));
    }
}

CColorSwap::~CColorSwap() = default;

void CColorSwap::TestSolved()
{
    // One matching pair ends the test. Pieces 3 and 10 have empty lists and stand in no other
    // list, so whatever colour rests there is not compared. A piece absent from the scene is
    // passed over.
    for (int n = 1; n <= 18; ++n) {
        Orvo::SceneObject* o = Piece(mScene, n);
        if (!o)
            continue;
        for (const int* m = kNeighbours[n]; *m; ++m) {
            Orvo::SceneObject* other = Piece(mScene, *m);
            if (other && SameTint(o, other))
                return;
        }
    }
    solved = true;
    Puzzles::RunInitAction("SOLVED");
}

void CColorSwap::MouseDown(int x, int y, int)
{
    if (solved || !mScene)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0)
        return;
    // Pieces are named by their numbers, so a leading digit tells them from objects such as GLASS.
    const char* name = mScene->GetObjectName(hit);
    if (!name || !std::isdigit(static_cast<unsigned char>(name[0])))
        return;
    Puzzles::PlaySound("glass_click");
    if (selection < 0) {
        selection = hit;
        return;
    }
    // Clicking the selected piece again swaps it with itself, which changes no colour and drops
    // the selection.
    SwapTints(mScene->objects[hit], mScene->objects[selection]);
    clock = 0;
    selection = -1;
    TestSolved();
}

void CColorSwap::Update(float dt)
{
    clock += dt * 0.01f;
}

void CColorSwap::Draw(Orvo::Graphics* g)
{
    if (!mScene)
        return;
    // The pieces are invisible and the frame hidden in the scene: only this draws them, the
    // frame on top.
    for (int n = 1; n <= 18; ++n)
        if (Orvo::SceneObject* o = Piece(mScene, n))
            o->Draw(g, nullptr, mScene);
    if (selection >= 0 && selection < mScene->ObjectCount()) {
        Orvo::SceneObject* o = mScene->objects[selection];
        // A second, additive pass over the selected piece pulses between alpha 0 and 128. Both
        // fields are put back afterwards because the next frame's plain pass draws the same
        // object.
        o->additive = true;
        o->alpha = std::fabs(std::cos(clock * 4.0f) * 128.0f);
        o->Draw(g, nullptr, mScene);
        o->additive = false;
        o->alpha = 255;
    }
    if (Orvo::SceneObject* glass = mScene->FindObject("GLASS"))
        glass->Draw(g, nullptr, mScene);
}

bool CColorSwap::Skip()
{
    solved = true;
    return false;
}

std::string CColorSwap::GetInstructions()
{
    return Puzzles::Instructions(!solved, "COLOR_SWAP");
}
