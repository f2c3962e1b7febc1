/*
 * Keeps the puzzle as numbers: a tile is named by the index of its home cell, and the empty cell
 * holds -1. A cell's object belongs to the tile whose home it is, not to the tile now lying there,
 * so drawing looks up cells[tile].object. MouseDown chooses a slide, Update animates it and
 * commits it through TryMove, which also tests for the finished picture.
 */
#include "game/puzzles/CTiles.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

#include <cstdlib>
#include <string>
#include <utility>

CTiles::CTiles(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    for (int i = 0; i < kCells; ++i)
        cells[i] = MakeCell(scene, i);
    // Cell 1 is the gap's home. With both numbers at -1 it passes the tile and homeTile comparison
    // once the gap is back there.
    cells[1].homeTile = -1;
    cells[1].tile = -1;
    for (int k = 0; k < 12; ++k) {
        int a = Orvo::CrtRand() % kCells;
        int b = Orvo::CrtRand() % kCells;
        std::swap(cells[a].tile, cells[b].tile);
    }
    // Random exchanges leave half of all arrangements out of reach of any sequence of slides;
    // one more exchange, of the first two tiles in cell order, brings such a start within reach.
    int tiles[kCells];
    for (int i = 0; i < kCells; ++i)
        tiles[i] = cells[i].tile;
    // The exchange skips the gap, so it flips the parity of the tiles without changing the gap's
    // distance from home.
    if (!Solvable(tiles)) {
        int first = -1;
        for (int i = 0; i < kCells; ++i) {
            if (cells[i].tile < 0)
                continue;
            if (first < 0) {
                first = i;
            } else {
                std::swap(cells[first].tile, cells[i].tile);
                break;
            }
        }
    }
}

bool CTiles::Solvable(const int (&tiles)[kCells])
{
    // A slide exchanges the gap with a neighbour: it flips the parity of the arrangement (the gap
    // counted as the tile of its home cell 1) and moves the gap one step. The picture is reachable
    // exactly when both parities agree.
    int perm[kCells];
    int gap = -1;
    for (int i = 0; i < kCells; ++i) {
        perm[i] = tiles[i] < 0 ? 1 : tiles[i];
        if (tiles[i] < 0)
            gap = i;
        // Values outside the grid must be turned away here, because the loop below uses them as
        // indexes.
        if (perm[i] < 0 || perm[i] >= kCells)
            return false;
    }
    if (gap < 0)
        return false;
    // Each exchange sends one value to its own index, and their number gives the parity. The guard
    // ends the loop when a repeated value could never settle.
    int exchanges = 0;
    for (int i = 0; i < kCells; ++i)
        for (int guard = 0; perm[i] != i && guard < kCells; ++guard) {
            std::swap(perm[i], perm[perm[i]]);
            ++exchanges;
        }
    for (int i = 0; i < kCells; ++i)
        if (perm[i] != i)
            return false; // a tile twice: no arrangement of the grid
    // Counts the gap's steps from row 0, column 1. With the gap in cell 0 and tile 0 in cell 1
    // there is one exchange and one step, so the start is solvable.
    const int gapSteps = std::abs(gap / 3 - 1 / 3) + std::abs(gap % 3 - 1 % 3);
    return exchanges % 2 == gapSteps % 2;
}

CTiles::~CTiles() = default;

// Neighbours beyond the edge are -1: cell 5 has 4 on its left, none on its right, 2 above and 8
// below. The position is taken from the object before anything moves and serves as the cell's
// fixed place from then on.
TileCell CTiles::MakeCell(Orvo::QelFile* scene, int index)
{
    TileCell c;
    c.homeTile = c.tile = index;
    int column = index % 3, row = index / 3;
    c.left = column > 0 ? index - 1 : -1;
    c.right = column != 2 ? index + 1 : -1;
    c.up = row > 0 ? index - 3 : -1;
    c.down = row < 3 ? index + 3 : -1;
    c.object = scene ? scene->FindObject(std::to_string(index + 1).c_str()) : nullptr;
    if (c.object) {
        c.x = c.object->x;
        c.y = c.object->y;
    }
    return c;
}

bool CTiles::TryMove(int cell, bool commit)
{
    if (cell < 0 || cell >= kCells || targetCell < 0 || targetCell >= kCells || cells[targetCell].tile != -1)
        return false;
    if (!commit)
        return true;
    cells[targetCell].tile = cells[cell].tile;
    cells[cell].tile = -1;
    bool all = true;
    for (const TileCell& c : cells)
        all = all && c.tile == c.homeTile;
    solved = all;
    return true;
}

void CTiles::Update(float dt)
{
    if (solved)
        return;
    Orvo::SceneObject* missing = mScene ? mScene->FindObject("2") : nullptr;
    // Once the missing piece is visible in the scene, the puzzle ends through Skip, without
    // running SOLVED.
    if (missing && !missing->hidden) {
        Skip();
        return;
    }
    // Puts each tile at its cell's place; the sliding one is then moved on from there, so this
    // must come first.
    for (const TileCell& c : cells) {
        if (c.tile < 0)
            continue;
        if (Orvo::SceneObject* o = cells[c.tile].object) {
            o->x = c.x;
            o->y = c.y;
        }
    }
    if (movingCell >= 0) {
        progress += dt * 0.03f;
        // The object is looked up before TryMove, which empties the cell it is found through.
        Orvo::SceneObject* o = cells[movingCell].tile >= 0 ? cells[cells[movingCell].tile].object : nullptr;
        const TileCell& from = cells[movingCell];
        const TileCell& to = cells[targetCell];
        if (progress >= 1) {
            TryMove(movingCell, true);
            if (o) {
                // The layout above still used the old arrangement, so the tile must be set on its
                // new cell here.
                o->x = to.x;
                o->y = to.y;
            }
            movingCell = -1;
        } else if (o) {
            o->x = from.x + progress * (to.x - from.x);
            o->y = from.y + progress * (to.y - from.y);
        }
    }
    // Reached with solved set only in the call that commits the last slide; later calls return at
    // the top.
    if (solved)
        Puzzles::RunInitAction("SOLVED");
}

void CTiles::MouseDown(int x, int y, int)
{
    if (solved || movingCell >= 0 || !mScene)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    const Orvo::SceneObject* o = mScene->objects[hit];
    // Two lookups are needed: from the clicked object to its tile number, then from that number to
    // the cell where the tile lies now.
    int t = -1;
    for (int i = 0; i < kCells; ++i)
        if (cells[i].object && cells[i].object == o)
            t = i;
    if (t < 0)
        return;
    int j = -1;
    for (int i = 0; i < kCells; ++i)
        if (cells[i].tile == t)
            j = i;
    if (j < 0)
        return;
    bool set = false;
    // There is a single gap, so at most one neighbour matches, and a tile away from it does
    // nothing.
    for (int n : {cells[j].left, cells[j].right, cells[j].up, cells[j].down}) {
        if (n >= 0 && cells[n].tile == -1) {
            movingCell = j;
            targetCell = n;
            progress = 0;
            set = true;
        }
    }
    if (set)
        Puzzles::PlaySound("tile_click");
}

// Moves the objects home but leaves the cell numbers as they were. That holds because Update no
// longer lays out the tiles once solved is set.
bool CTiles::Skip()
{
    solved = true;
    movingCell = -1;
    for (const TileCell& c : cells)
        if (c.object) {
            c.object->x = c.object->homeX;
            c.object->y = c.object->homeY;
        }
    return false;
}

std::string CTiles::GetInstructions()
{
    return Puzzles::Instructions(!solved, "TILES");
}

ORVO_REGISTER_PUZZLE(Tiles, "tiles", [](Orvo::QelFile* s) -> CEventListener* { return new CTiles(s); });
