/*
 * Runs a swapping puzzle by clicks: the first click on an arc selects it, the second exchanges it
 * with the selection and tests for the end. An arc's place follows from its number and its angle
 * together, so every move is a change of angles. The constructor scrambles with the same Exchange,
 * and once solved is set, Update turns the arcs back to angle 0.
 */
#include "game/puzzles/CArcSwap.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/puzzles/TokenGlide.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cstring>
#include <string>

ORVO_REGISTER_PUZZLE(ArcSwap, "ArcSwap", [](Orvo::QelFile* s) -> CEventListener* { return new CArcSwap(s); });

namespace {

// "PIECE_p_r": piece 1 to 8, ring 1 or 2. Anything else is no arc.
bool ParsePiece(const char* name, int& piece, int& ring)
{
    // The length is tested first so that name[6] and name[8] lie inside the string; "PIECE_3_2"
    // gives piece 3, ring 2.
    if (!name || std::strlen(name) < 9 || std::strncmp(name, "PIECE_", 6) != 0)
        return false;
    piece = name[6] - '0';
    ring = name[8] - '0';
    return piece >= 1 && piece <= 8 && ring >= 1 && ring <= 2;
}

float Normalise(float a)
{
    while (a < 0)
        a += 360;
    while (a >= 360)
        a -= 360;
    return a;
}

} // namespace

CArcSwap::CArcSwap(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    int n = scene ? scene->ObjectCount() : 0;
    // Ten tries, not ten swaps: Exchange ignores pairs that are not arcs of one ring. Since each
    // swap can be undone by repeating it, the scramble can be played back.
    for (int i = 0; i < 10 && n > 0; ++i) {
        int a = Orvo::CrtRand() % n;
        int b = Orvo::CrtRand() % n;
        if (a != b)
            Exchange(a, b);
    }
}

CArcSwap::~CArcSwap() = default;

// a is the clicked piece, b the selection.
void CArcSwap::Exchange(int a, int b)
{
    int pa, ra, pb, rb;
    if (!ParsePiece(mScene->GetObjectName(a), pa, ra) || !ParsePiece(mScene->GetObjectName(b), pb, rb) || ra != rb)
        return;
    Orvo::SceneObject* A = mScene->objects[a];
    Orvo::SceneObject* B = mScene->objects[b];
    // Piece p stands at (p - 1) * 45 less its angle. Pieces 1 and 3 at angle 0 stand at 0 and 90,
    // so d is 90; A ends at 270 and B at 90, each in the other's place.
    int sa = int(float((pa - 1) * 45) - A->angle);
    int sb = int(float((pb - 1) * 45) - B->angle);
    int d = sb - sa;
    if (d < 0)
        d += 360;
    else if (d >= 360)
        d -= 360;
    A->angle = Normalise(A->angle - float(d));
    B->angle = Normalise(B->angle + float(d));
}

void CArcSwap::TestSolved()
{
    for (int ring = 1; ring <= 2; ++ring) {
        Orvo::SceneObject* first = nullptr;
        for (int p = 1; p <= 8; ++p) {
            Orvo::SceneObject* o =
                mScene->FindObject(("PIECE_" + std::to_string(p) + "_" + std::to_string(ring)).c_str());
            if (!o)
                continue;
            if (!first)
                first = o;
            else if (o->angle != first->angle)
                return;
        }
    }
    solved = true;
    Puzzles::RunInitAction("SOLVED");
}

void CArcSwap::MouseDown(int x, int y, int)
{
    if (solved || !mScene)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0)
        return;
    const char* name = mScene->GetObjectName(hit);
    if (!name || name[0] != 'P')
        return;
    Puzzles::PlaySound("wood_click");
    if (selection < 0) {
        selection = hit;
        return;
    }
    // The selection is dropped even when nothing was exchanged, so a second click on the same arc
    // just deselects it.
    Exchange(hit, selection);
    selection = -1;
    TestSolved();
}

void CArcSwap::Update(float dt)
{
    clock += dt * 0.01f;
    if (!solved || !mScene)
        return;
    // The completed rings turn back to their scene-file orientation.
    for (Orvo::SceneObject* o : mScene->objects) {
        int p, r;
        if (o->angle > 0 && ParsePiece(mScene->GetName(o->nameIndex), p, r)) {
            o->angle -= dt * 0.5f;
            if (o->angle < 0)
                o->angle = 0;
        }
    }
}

void CArcSwap::Draw(Orvo::Graphics* g)
{
    Puzzles::DrawGlow(mScene, g, selection, clock);
}

std::string CArcSwap::GetInstructions()
{
    return Puzzles::Instructions(!solved, "ARCSWAP_INSTRUCTIONS");
}
