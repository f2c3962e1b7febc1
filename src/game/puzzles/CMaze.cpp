/*
 * Guides a walker through an isometric maze hidden under smoke, with walls read from the pixels of
 * a map picture. BuildLevel fills the cell table and Draw calls it when a rebuild is requested. A
 * press finds the nearest cell and starts a step towards it, Update finishes the step through
 * PlaceWalker, and holding the button repeats the press. The walker mark in the cells is shared by
 * all of this: during a step both the old and the new cell carry it.
 */
#include "game/puzzles/CMaze.h"

#include "app/OrvoAppBase.h"
#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"

#include <cmath>
#include <cstdlib>

ORVO_REGISTER_PUZZLE(Maze, "maze", [](Orvo::QelFile* s) -> CEventListener* { return new CMaze(s); });

namespace {
// Both are indices into the cell table, counted as row * width + column, so a map picture of
// another width would put them in other places.
constexpr int kStartCell = 375;
constexpr int kGoalCell = 14;
} // namespace

CMaze::CMaze(Orvo::QelFile* scene) : CEventListener(1006, scene)
{
    walk.facing = 2;
    auto find = [scene](const char* name) {
        // Hidden objects are left out when the scene draws itself; Draw places these where and
        // when they are needed.
        Orvo::SceneObject* o = scene ? scene->FindObject(name) : nullptr;
        if (o)
            o->hidden = true;
        return o;
    };
    map = find("MAP");
    front = find("FRONT");
    bush = find("BUSH_1");
    smokeObject = find("SMOKE");
    IsoBoard::FindWalkerPoses(scene, walk, true);
    reset.Find(scene);
}

CMaze::~CMaze()
{
    cells.clear();
}

void CMaze::CellPosition(int column, int row, int& x, int& y) const
{
    // A column step goes half a cell right and down, a row step half a cell left and down. With
    // even step sizes, column 3, row 1 lies one cellStepX right of the origin and two cellStepY
    // below it.
    x = originX + (column * cellStepX) / 2 - (row * cellStepX) / 2;
    y = originY + (column * cellStepY) / 2 + (row * cellStepY) / 2;
}

void CMaze::BuildLevel()
{
    rebuildRequested = false;
    width = IsoBoard::FrameWidth(mScene, map);
    height = IsoBoard::FrameHeight(mScene, map);
    cells.clear();
    // Rows must be the outer loop: the push order gives each cell its index, which is split again
    // elsewhere with % width and / width.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            MazeCell c;
            c.bush = IsoBoard::LayerAlpha(mScene, map, x, y) > 128;
            c.smokeAngle = float(Orvo::CrtRand() % 360);
            // The spin runs from 2 to just under 9, in either direction. A remainder of 51 gives
            // 51 / 255 * 7 + 2 = 3.4.
            c.smokeSpin = float(Orvo::CrtRand() % 255) / 255.0f * 7.0f + 2.0f;
            if (Orvo::CrtRand() % 100 > 50)
                c.smokeSpin = -c.smokeSpin;
            CellPosition(x, y, c.screenX, c.screenY);
            cells.push_back(c);
        }
    walkerCell = -1;
    // A rebuild in the middle of a step starts from rest.
    walk.moveProgress = 0;
    walk.walkerFrom = walk.walkerTo = -1;
    PlaceWalker(kStartCell);
}

int CMaze::PlaceWalker(int cell)
{
    for (MazeCell& c : cells)
        c.walker = false;
    for (bool& a : allowed)
        a = false;
    // A maze picture too small for the cell leaves no walker instead of one outside the table.
    if (cell < 0 || cell >= int(cells.size())) {
        walkerCell = -1;
        return 0;
    }
    walkerCell = cell;
    walkerColumn = cell % width;
    walkerRow = cell / width;
    cells[cell].walker = true;
    int count = 0;
    // Directions off the map or into a bush stay closed. MouseDown reads these flags instead of
    // testing the cells again, so they must be renewed on each arrival.
    for (int d = 0; d < 4; ++d) {
        int n = IsoBoard::Neighbour(cell, d, width, height);
        allowed[d] = n >= 0 && !cells[n].bush;
        count += allowed[d];
    }
    return count;
}

int CMaze::MarkedWalkerCell() const
{
    // During a step two cells are marked, and the one with the higher index is returned, which may
    // be either end of the step.
    for (int i = int(cells.size()) - 1; i >= 0; --i)
        if (cells[i].walker)
            return i;
    return -1;
}

void CMaze::MouseMove(int x, int y)
{
    pointerX = x;
    pointerY = y;
    reset.UpdateHover(mScene, x, y);
}

void CMaze::MouseDown(int x, int y, int)
{
    reset.Press();
    PuzzleScreenHooks* hooks = GetPuzzleScreenHooks();
    if ((hooks && hooks->IsOverPanel(x, y)) || IsInPanel(y))
        return;
    pointerX = x;
    pointerY = y;
    repeatTimer = 1;
    int from = MarkedWalkerCell();
    int target = -1;
    // A squared distance: only cells nearer than 64 pixels count, and on a tie the lower index
    // stays. The aim point lies 35 above the cell's own position.
    int best = 4096;
    // The cells are drawn where the scene stands (128 px further left in the 4:3 view), so the
    // pointer is measured in scene coordinates.
    const int sceneX = x - (mScene ? mScene->offsetX : 0);
    const int sceneY = y - (mScene ? mScene->offsetY : 0);
    for (int i = 0; i < int(cells.size()); ++i) {
        int sx, sy;
        CellPosition(i % width, i / width, sx, sy);
        int dx = sx - sceneX, dy = sy - 35 - sceneY;
        int dist = dx * dx + dy * dy;
        if (dist < best) {
            best = dist;
            target = i;
        }
    }
    if (target >= 0 && from >= 0) {
        int dr = target / width - from / width;
        int dc = target % width - from % width;
        int direction;
        // The longer axis decides, and a tie goes to the row: dc = 2 with dr = -2 gives direction
        // 1. A press on the walker's own cell repeats the last direction, since facing is stored
        // as 3 - direction.
        if (std::abs(dc) > std::abs(dr))
            direction = dc > 0 ? 2 : 0;
        else if (dr > 0)
            direction = 3;
        else if (dr < 0)
            direction = 1;
        else
            direction = 3 - walk.facing;
        int to = IsoBoard::Neighbour(from, direction, width, height);
        if (direction >= 0 && direction < 4 && allowed[direction] && to >= 0) {
            walk.facing = 3 - direction;
            // held is set only at the end of this method, so the first press plays the sound and
            // the repeats from Update stay silent.
            if (!held)
                Puzzles::PlaySound("WG");
            walk.walkerFrom = from;
            walk.walkerTo = to;
            cells[to].walker = true;
            walk.moveProgress = 1;
            // Closing all directions keeps a repeated press from starting a second step before
            // PlaceWalker opens them again at the end of this one.
            for (bool& a : allowed)
                a = false;
        }
    }
    held = true;
}

void CMaze::MouseUp(int, int, int)
{
    held = false;
    if (reset.Release())
        rebuildRequested = true;
}

std::string CMaze::GetInstructions()
{
    return Puzzles::Instructions(true, "MAZE_PUZZLE_INSTRUCTIONS");
}

void CMaze::Update(float dt)
{
    if (held) {
        // Falls at the same rate as moveProgress, so repeats come about as often as a step takes.
        // The stored pointer follows MouseMove, which lets a held button steer the walker.
        repeatTimer -= dt * 0.03f;
        if (repeatTimer < 0) {
            MouseDown(pointerX, pointerY, 0);
            repeatTimer = 1;
        }
    }
    if (walk.moveProgress > 0) {
        walk.moveProgress -= dt * 0.03f;
        if (walk.moveProgress <= 0) {
            walk.moveProgress = 0;
            int count = int(cells.size());
            if (walk.walkerFrom >= 0 && walk.walkerFrom < count)
                cells[walk.walkerFrom].walker = false;
            // walkerTo is needed here and for the goal test, so it is cleared only afterwards.
            PlaceWalker(walk.walkerTo);
            if (walk.walkerTo == kGoalCell)
                Puzzles::RunInitAction("SOLVED");
            walk.walkerFrom = walk.walkerTo = -1;
        }
    }
    for (MazeCell& c : cells)
        c.smokeAngle += c.smokeSpin * dt * 0.01f;
    int at = MarkedWalkerCell();
    if (at < 0 || width <= 0)
        return;
    int ar = at / width, ac = at % width;
    for (int i = 0; i < int(cells.size()); ++i) {
        int drow = i / width - ar, dcol = i % width - ac;
        float d = std::sqrt(float(drow * drow + dcol * dcol));
        if (d >= 5)
            continue;
        MazeCell& c = cells[i];
        // Smoke clears fastest at the walker and not at all from a distance of 5. One cell away
        // the rate is 1 - 1/5 = 0.8 of the full one. Nothing here raises it again, so the walked
        // path stays thinner.
        c.smoke -= dt * (1 - d / 5) * 0.01f;
        if (c.smoke < 0)
            c.smoke = 0;
    }
}

void CMaze::Draw(Orvo::Graphics* g)
{
    if (rebuildRequested)
        BuildLevel();
    if (!mScene)
        return;
    int wx, wy;
    // These cells change only in PlaceWalker, so the window stays on the old cell during a step
    // and jumps on arrival.
    CellPosition(walkerColumn, walkerRow, wx, wy);
    if (g) {
        mScene->Draw(g, 0);
        // The window round the walker moves with the scene, as the bushes and the walker do.
        g->SetClipRect(wx - 40 + mScene->offsetX, wy - 100 + mScene->offsetY, 80, 100);
    }
    std::vector<int> order = IsoBoard::DrawingOrder(width, height);
    int count = int(cells.size());
    for (int i : order) {
        if (i >= count)
            continue;
        MazeCell& c = cells[i];
        int x, y;
        CellPosition(i % width, i / width, x, y);
        // Skips cells too far from the clip window. The margins exceed it because a picture may
        // reach into the window from a cell outside.
        if (x < wx - 90 || x > wx + 130 || y < wy - 150 || y > wy + 100)
            continue;
        c.screenX = x;
        c.screenY = y;
        if (c.bush)
            IsoBoard::DrawAt(g, mScene, bush, float(x - 10), float(y - IsoBoard::FrameHeight(mScene, bush) / 2));
        if (c.walker) {
            // With no step running, both ends default to the cell itself, so the walker is drawn
            // standing still.
            int fx = x, fy = y, tx = x, ty = y;
            if (walk.walkerFrom >= 0 && walk.walkerFrom < count)
                CellPosition(walk.walkerFrom % width, walk.walkerFrom / width, fx, fy);
            if (walk.walkerTo >= 0 && walk.walkerTo < count)
                CellPosition(walk.walkerTo % width, walk.walkerTo / width, tx, ty);
            IsoBoard::DrawWalker(g, mScene, walk, i, x, y, fx, fy, tx, ty, !held);
        }
    }
    if (g && front)
        front->Draw(g, mScene->atlasImage, mScene);
    // The smoke below covers the whole maze, so the narrow window must be lifted first.
    if (g)
        g->SetClipRect(0, 0, 1024, 768);
    if (!g || !smokeObject || !mScene->app || !mScene->app->Is3DAccelerated())
        return;
    int half = IsoBoard::FrameHeight(mScene, smokeObject) / 2;
    for (int i : order) {
        if (i >= count)
            continue;
        MazeCell& c = cells[i];
        CellPosition(i % width, i / width, c.screenX, c.screenY);
        if (c.smoke <= 0)
            continue;
        if (g->mIs3D) {
            smokeObject->scale = 100.01f;
            smokeObject->angle = c.smokeAngle;
            smokeObject->alpha = c.smoke * 100;
        } else {
            // A picture in memory gets a sparse, larger smoke.
            if ((i % width) % 4 != 3 || (i / width) % 4 != 3)
                continue;
            smokeObject->scale = 300;
            smokeObject->angle = 0;
            smokeObject->alpha = c.smoke * 200;
        }
        smokeObject->InvalidateQuad();
        IsoBoard::DrawAt(g, mScene, smokeObject, float(c.screenX), float(c.screenY - half - 50));
    }
}

void CMaze::DrawOverlay(Orvo::Graphics* g)
{
    reset.Draw(g, mScene);
}
