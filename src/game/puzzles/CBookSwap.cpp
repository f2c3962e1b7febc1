/*
 * Keeps five books named "1" to "5" and swaps the x positions of two clicked ones. The first click
 * stores the object's index in selection and the second swaps, clears the selection and tests for
 * the solution, with TintPass run after each change of selection so that the brightness follows
 * it. The order counts as right when each book's x agrees with its homeX.
 */
#include "game/puzzles/CBookSwap.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <string>
#include <utility>

ORVO_REGISTER_PUZZLE(BookSwap, "BookSwap", [](Orvo::QelFile* s) -> CEventListener* { return new CBookSwap(s); });

namespace {

Orvo::SceneObject* Book(Orvo::QelFile* scene, int n)
{
    return scene ? scene->FindObject(std::to_string(n).c_str()) : nullptr;
}

void SwapX(Orvo::SceneObject* a, Orvo::SceneObject* b)
{
    if (a && b)
        std::swap(a->x, b->x);
}

} // namespace

// Books 1 and 5 and books 2 and 4 trade places while 3 stays, so two right swaps solve it. Only x
// is exchanged; homeX stays as the goal.
CBookSwap::CBookSwap(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    TintPass();
    SwapX(Book(scene, 1), Book(scene, 5));
    SwapX(Book(scene, 2), Book(scene, 4));
}

CBookSwap::~CBookSwap() = default;

void CBookSwap::TintPass()
{
    for (int n = 1; n <= 5; ++n)
        if (Orvo::SceneObject* o = Book(mScene, n)) {
            const int level = mScene->PositionOf(o) == selection ? 255 : 128;
            o->tintR = o->tintG = o->tintB = level;
        }
}

// Whole pixels are compared, so fractions don't matter. A missing book is not counted, and home
// then never reaches 5.
void CBookSwap::TestHome()
{
    int home = 0;
    for (int n = 1; n <= 5; ++n)
        if (Orvo::SceneObject* o = Book(mScene, n))
            home += int(o->x) == int(o->homeX);
    if (home == 5) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }
}

void CBookSwap::MouseDown(int x, int y, int)
{
    if (solved || !mScene)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0)
        return;
    const char* name = mScene->GetObjectName(hit);
    if (!name || name[0] < '1' || name[0] > '5')
        return;
    Puzzles::PlaySound("book");
    if (selection < 0) {
        selection = hit;
        TintPass();
        return;
    }
    // A second click on the selected book swaps it with itself, which moves nothing and just drops
    // the selection.
    SwapX(mScene->objects[hit], mScene->objects[selection]);
    selection = -1;
    TintPass();
    TestHome();
}

bool CBookSwap::IsInPlay()
{
    return !solved;
}

// Puts the books home and sets solved directly, without running the "SOLVED" action that TestHome
// runs.
bool CBookSwap::Skip()
{
    for (int n = 1; n <= 5; ++n)
        if (Orvo::SceneObject* o = Book(mScene, n))
            o->x = o->homeX;
    solved = true;
    return false;
}

std::string CBookSwap::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "CE_BOOK_SWAP_INSTRUCTIONS");
}
