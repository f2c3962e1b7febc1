/*
 * Moves a bullet and the hollow pieces around it over a 3 x 3 grid. BuildLayout fills the piece
 * list from a table, MouseMove changes the cells of the bullet and of what it carries, and
 * PlacePieces turns cells into home positions for the scene objects to glide to. Update takes
 * refused moves back, notes where pieces came to rest and times the win. The previous cells link
 * these steps: they hold the place a bounce returns to.
 */
#include "game/puzzles/CLockPuzzle.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"
#include "graphics/Graphics.h"

#include <algorithm>
#include <iterator>

ORVO_REGISTER_PUZZLE(Lock1, "lock1", [](Orvo::QelFile* s) -> CEventListener* { return new CLockPuzzle(s, 0); });
ORVO_REGISTER_PUZZLE(Lock2, "lock2", [](Orvo::QelFile* s) -> CEventListener* { return new CLockPuzzle(s, 1); });

namespace {

struct PieceStart {
    const char* name;
    int column, row;
    int opening;
    int size;
    bool goal;
};

// The order of rows matters in both tables. The bullet comes first because MouseMove takes
// pieces[0] for it, and sizes must not fall, because FindPieceAt returns the first match and is
// used to walk a stack from small to big.
const PieceStart kLayout0[] = {
    {"BULLET", 1, 1, -1, 0, true},
    {"SMALL_0", 2, 1, 270, 1, true},
    {"BIG_0", 0, 1, 0, 2, true},
};
const PieceStart kLayout1[] = {
    {"BULLET", 0, 0, -1, 0, true},
    {"SMALL_0", 0, 2, 0, 1, true},
    {"BIG_0", 1, 1, 0, 2, true},
    {"BIG_270", 2, 0, 270, 2, false},
};

bool Glides(const Orvo::SceneObject* o)
{
    return o && (o->flags & Orvo::kFlagReturningHome);
}

} // namespace

CLockPuzzle::CLockPuzzle(Orvo::QelFile* scene, int layoutNumber) : CEventListener(1004, scene), layout(layoutNumber)
{
    bullet = scene ? scene->FindObject("BULLET") : nullptr;
    BuildLayout();
    // Runs even while the puzzle is off: the later BuildLayout call from Update does not place
    // anything, so the pieces need their positions from here.
    PlacePieces(true);
    reset.Find(scene);
}

CLockPuzzle::~CLockPuzzle() = default;

bool CLockPuzzle::Off() const
{
    return !bullet || (bullet->flags & Orvo::kFlagStatic);
}

bool CLockPuzzle::BulletGlides() const
{
    return Glides(bullet);
}

void CLockPuzzle::BuildLayout()
{
    pieces.clear();
    if (!mScene || !bullet)
        return;
    const PieceStart* table = layout == 1 ? kLayout1 : kLayout0;
    const int count = layout == 1 ? int(std::size(kLayout1)) : int(std::size(kLayout0));
    for (int i = 0; i < count; ++i) {
        LockPiece p;
        p.object = mScene->FindObject(table[i].name);
        if (!p.object)
            continue;
        p.column = p.previousColumn = table[i].column;
        p.row = p.previousRow = table[i].row;
        p.opening = table[i].opening;
        p.size = table[i].size;
        p.goal = table[i].goal;
        pieces.push_back(p);
    }
    // Returning before the loop below leaves the scene's objects as visible as they were while the
    // puzzle is off.
    if (Off()) {
        recheckTimer = 1.0f;
        return;
    }
    // From here on the puzzle alone draws the pieces and the button over the background.
    for (Orvo::SceneObject* o : mScene->objects)
        o->hidden = true;
}

void CLockPuzzle::PlacePieces(bool snap)
{
    for (LockPiece& p : pieces) {
        Orvo::SceneObject* o = p.object;
        o->homeX = SpotX(p.column);
        o->homeY = SpotY(p.row);
        if (snap) {
            o->x = o->homeX;
            o->y = o->homeY;
        } else {
            o->linearReturn = true;
            o->flags |= Orvo::kFlagReturningHome;
        }
    }
    Orvo::SceneObject* hole = mScene ? mScene->FindObject("BULLET_HOLE") : nullptr;
    if (hole && !pieces.empty() && pieces[0].object == bullet) {
        hole->x = bullet->x;
        hole->y = bullet->y;
        hole->homeX = bullet->homeX;
        hole->homeY = bullet->homeY;
    }
}

LockPiece* CLockPuzzle::FindPieceAt(int column, int row, const LockPiece* after)
{
    // The size test is strict, so passing the last result as after steps to a bigger piece in the
    // same cell and ends with null.
    for (LockPiece& p : pieces)
        if (p.column == column && p.row == row && (!after || p.size > after->size))
            return &p;
    return nullptr;
}

bool CLockPuzzle::IsInPlay()
{
    return !Off();
}

std::string CLockPuzzle::GetInstructions()
{
    return Puzzles::Instructions(!Off(), "LOCK_PUZZLE_INSTRUCTIONS");
}

void CLockPuzzle::Update(float dt)
{
    if (recheckTimer > 0.0f) {
        recheckTimer -= dt * 0.01f;
        if (recheckTimer <= 0.0f)
            BuildLayout();
        return;
    }
    if (Off())
        return;
    // This must run before the resting check below and while the pieces still glide. Once a piece
    // rests, its previous cell is overwritten with the refused one and there is nothing to go back
    // to.
    if (bounceTimer > 0.0f) {
        bounceTimer -= dt * 0.01f;
        if (bounceTimer <= 0.0f) {
            bounceTimer = 0.0f;
            for (LockPiece& p : pieces) {
                p.column = p.previousColumn;
                p.row = p.previousRow;
            }
            PlacePieces(false);
        }
    }
    if (!settled) {
        settled = true;
        const LockPiece* first = nullptr;
        // The loop does not stop at the first failure, so each resting piece gets its previous
        // cell updated. Pieces that are no goal may lie anywhere, but they too must have stopped
        // gliding. Once settled stays true, this block is not entered again.
        for (LockPiece& p : pieces) {
            if (Glides(p.object)) {
                settled = false;
                continue;
            }
            p.previousColumn = p.column;
            p.previousRow = p.row;
            if (!p.goal)
                continue;
            if (!first)
                first = &p;
            else if (p.column != first->column || p.row != first->row)
                settled = false;
        }
        if (!settled)
            return;
    }
    // Comparing the time before and after the step runs the action just once, on the frame that
    // crosses 1.0, although solvedTime goes on growing.
    const float before = solvedTime;
    solvedTime += dt * 0.01f;
    if (before < 1.0f && solvedTime >= 1.0f)
        Puzzles::RunInitAction("SOLVED");
}

void CLockPuzzle::Draw(Orvo::Graphics* g)
{
    if (Off() || !g)
        return;
    for (LockPiece& p : pieces)
        p.object->Draw(g, mScene->atlasImage, mScene);
}

void CLockPuzzle::DrawOverlay(Orvo::Graphics* g)
{
    if (Off() || !g)
        return;
    reset.Draw(g, mScene, true);
}

void CLockPuzzle::MouseMove(int x, int y)
{
    if (Off())
        return;
    if (!dragging) {
        reset.UpdateHover(mScene, x, y);
        return;
    }
    if (BulletGlides() || pieces.empty())
        return;
    const LockPiece& b = pieces[0];
    const int dx = x - pressX, dy = y - pressY;
    int column = b.column, row = b.row, entry = 0, motion = 0;
    // Sideways movement is tested first, so dx = 40 with dy = -90 still moves right. entry is the
    // side of the target cell that is crossed and motion the side being left: a move to the right
    // enters at 270 and leaves at 90.
    if (dx > 30) {
        column = std::min(column + 1, 2);
        entry = 270;
        motion = 90;
    } else if (dx < -30) {
        column = std::max(column - 1, 0);
        entry = 90;
        motion = 270;
    } else if (dy < -30) {
        row = std::max(row - 1, 0);
        entry = 180;
        motion = 0;
    } else if (dy > 30) {
        row = std::min(row + 1, 2);
        entry = 0;
        motion = 180;
    }
    // Too short a drag, or one against the edge of the grid, returns here with dragging still set,
    // so the same drag can go on in another direction.
    if (column == b.column && row == b.row)
        return;
    Puzzles::PlaySound("SAFE_BUTTON");
    const int fromColumn = b.column, fromRow = b.row;
    // The stack on the bullet's cell, smallest first.
    std::vector<LockPiece*> stack;
    for (LockPiece* p = FindPieceAt(fromColumn, fromRow); p; p = FindPieceAt(fromColumn, fromRow, p))
        stack.push_back(p);
    int largest = 0;
    for (const LockPiece& p : pieces)
        if (p.column == fromColumn && p.row == fromRow && p.size > largest)
            largest = p.size;
    const LockPiece* q = FindPieceAt(column, row);
    // An occupied cell accepts the move only through its opening and only if its piece is bigger
    // than all that arrives. In layout 0 the bullet at (1,1) may go right into SMALL_0, whose
    // opening is 270, but going left into BIG_0 needs 90 where the opening is 0, so it bounces.
    if (q && (q->opening != entry || q->size <= largest))
        bounceTimer = 0.05f; // made all the same; the update takes it back
    // Leaving the largest piece through its opening leaves it behind.
    if (stack.size() > 1 && stack.back()->opening == motion)
        stack.pop_back();
    for (LockPiece* p : stack) {
        p->previousColumn = p->column;
        p->previousRow = p->row;
        p->column = column;
        p->row = row;
    }
    PlacePieces(false);
    dragging = false;
}

void CLockPuzzle::MouseDown(int x, int y, int)
{
    if (Off())
        return;
    // MouseUp leaves dragging set, so a click can pick up the bullet and a move with the button
    // released still counts. This press puts it down again.
    if (dragging) {
        dragging = false; // a second press only ends the drag
        return;
    }
    if (settled)
        return;
    // Comes before the glide test so that the reset button also takes presses while the bullet is
    // moving.
    reset.Press();
    pressX = x;
    pressY = y;
    if (BulletGlides())
        return;
    if (IsoBoard::PixelHit(mScene, bullet, x - mScene->offsetX, y - mScene->offsetY))
        dragging = true;
}

void CLockPuzzle::MouseUp(int, int, int)
{
    if (Off())
        return;
    if (reset.Release()) {
        BuildLayout();
        PlacePieces(true);
    }
}
