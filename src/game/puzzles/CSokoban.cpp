/*
 * Runs an isometric box-pushing level in which the player clicks arrows around a walker to step or
 * push. Draw builds the cell table on its first call and after a restart request; until then the
 * table is empty. MouseDown starts a step by marking the target cell while the old cell keeps its
 * marks. Update counts the step down, clears the old cell, sets new arrows and tests for a solved
 * or stuck board. While a step runs there are no arrows, so further clicks find nothing.
 */
#include "game/puzzles/CSokoban.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"

#include <cmath>

ORVO_REGISTER_PUZZLE(Sokoban, "sokoban", [](Orvo::QelFile* s) -> CEventListener* { return new CSokoban(s); });

using IsoBoard::DrawAt;
using IsoBoard::FrameHeight;

namespace {
constexpr int kStartCell = 26;
}

CSokoban::CSokoban(Orvo::QelFile* scene) : CEventListener(1005, scene)
{
    auto find = [scene](const std::string& name) {
        Orvo::SceneObject* o = scene ? scene->FindObject(name.c_str()) : nullptr;
        if (o)
            o->hidden = true;
        return o;
    };
    const char* layerNames[4] = {"MAP_BLOCK", "MAP_STATUE_1", "MAP_STATUE_2", "MAP_CHEST"};
    for (int i = 0; i < 4; ++i) {
        layers[i] = find(layerNames[i]);
        layers[4 + i] = find("MAP_BOX_" + std::to_string(i + 1));
        layers[8 + i] = find("MAP_PLACE_" + std::to_string(i + 1));
    }
    // This order is the direction number d used everywhere below. Opposite directions are two
    // apart, which GetPushMask relies on, and neighbouring ones stand at right angles, which
    // IsCornered relies on.
    const char* arrowNames[4] = {"ARROW_LEFT", "ARROW_UP", "ARROW_RIGHT", "ARROW_DOWN"};
    for (int d = 0; d < 4; ++d)
        arrows[d] = find(arrowNames[d]);
    front = find("FRONT");
    front1 = find("FRONT_1");
    // The sprite a wall kind shows is not the one of the same name.
    const char* wallNames[4] = {"STATUE_1", "CHEST", "BLOCK", "STATUE_2"};
    // The index must stay the wall kind: a cell marked in MAP_BLOCK is kind 0 and is drawn with
    // STATUE_1.
    for (int i = 0; i < 4; ++i)
        wallSprites[i] = find(wallNames[i]);
    for (int j = 0; j < 4; ++j) {
        boxSprites[j] = find("BOX_" + std::to_string(j + 1));
        boxFrames[j] = find("BOX_" + std::to_string(j + 1) + "_FRAME");
        placeSprites[j] = find("PLACE_" + std::to_string(j + 1));
    }
    IsoBoard::FindWalkerPoses(scene, walk, true);
    reset.Find(scene);
}

CSokoban::~CSokoban()
{
    cells.clear();
}

int CSokoban::CellIndex(int column, int row) const
{
    if (column < 0 || column >= width || row < 0 || row >= height)
        return -1;
    return row * width + column;
}

bool CSokoban::HasBox(int cell) const
{
    if (cell < 0 || cell >= int(cells.size()))
        return false;
    const SokobanCell& c = cells[cell];
    return c.box[0] || c.box[1] || c.box[2] || c.box[3];
}

// True when two directions at right angles are both missing from the mask. Mask 24 (right 8, down
// 16) lacks left and up, so it is cornered; mask 20 (up 4, down 16) lacks only the opposite pair
// left and right, so it is not.
bool CSokoban::IsCornered(int mask)
{
    for (int d = 0; d < 4; ++d)
        if (!(mask & (2 << d)) && !(mask & (2 << ((d + 1) % 4))))
            return true;
    return false;
}

// Bit 2 << d is set when a box in this cell may go in direction d. The cells ahead and behind must
// both exist, since the walker pushes from behind. With wallsOnly just a wall ahead counts;
// otherwise both cells must be free of walls and boxes, so opposite bits come and go together.
int CSokoban::GetPushMask(int cell, bool wallsOnly) const
{
    int mask = 0;
    for (int d = 0; d < 4; ++d) {
        int a = IsoBoard::Neighbour(cell, d, width, height);
        int b = IsoBoard::Neighbour(cell, (d + 2) % 4, width, height);
        if (a < 0 || b < 0)
            continue;
        bool ok = wallsOnly ? !cells[a].blocked
                            : !cells[a].blocked && !HasBox(a) && !cells[b].blocked && !HasBox(b);
        if (ok)
            mask |= 2 << d;
    }
    return mask;
}

// Columns run right and down, rows left and down, by half a step each. With the default steps,
// column 2 of row 1 lands at x = 514 + 106 - 53 = 567 and y = 120 + 37 + 75 = 232.
void CSokoban::CellPosition(int cell, int& x, int& y) const
{
    int column = width > 0 ? cell % width : 0;
    int row = width > 0 ? cell / width : 0;
    x = originX + (column * cellStepX) / 2 - (row * cellStepX) / 2;
    y = originY + (row * cellStepY) / 2 + (column * cellStepY) / 2;
}

void CSokoban::BuildLevel()
{
    rebuildRequested = false;
    width = IsoBoard::FrameWidth(mScene, layers[0]);
    height = IsoBoard::FrameHeight(mScene, layers[0]);
    cells.clear();
    // Rows form the outer loop so that a cell's place in the table is row * width + column, as
    // CellIndex and CellPosition expect. The first layer alone sets the size for all twelve.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            SokobanCell c;
            for (int j = 0; j < 4; ++j) {
                c.box[j] = IsoBoard::LayerAlpha(mScene, layers[4 + j], x, y) > 128;
                c.place[j] = IsoBoard::LayerAlpha(mScene, layers[8 + j], x, y) > 128;
                c.wallKinds[j] = IsoBoard::LayerAlpha(mScene, layers[j], x, y) > 128;
                c.blocked = c.blocked || c.wallKinds[j];
            }
            cells.push_back(c);
        }
    for (int i = 0; i < int(cells.size()); ++i)
        CellPosition(i, cells[i].screenX, cells[i].screenY);
    walkerCell = -1;
    // Drops a step under way; its cell numbers would otherwise make Update clear marks in the new
    // table.
    walk.moveProgress = 0;
    walk.walkerFrom = walk.walkerTo = boxFrom = boxTo = -1;
    PlaceArrows(kStartCell);
}

// Moves the walker mark to the cell and puts an arrow on each neighbour it can enter. A neighbour
// holding a box gets one only if that box can go on in the same direction. Returns the number of
// arrows placed.
int CSokoban::PlaceArrows(int cell)
{
    for (SokobanCell& c : cells) {
        c.walker = false;
        c.arrow = -1;
    }
    // A level too small for the start cell has no walker rather than one outside the table.
    if (cell < 0 || cell >= int(cells.size())) {
        walkerCell = -1;
        return 0;
    }
    walkerCell = cell;
    cells[cell].walker = true;
    int placed = 0;
    for (int d = 0; d < 4; ++d) {
        int n = IsoBoard::Neighbour(cell, d, width, height);
        if (n < 0 || cells[n].blocked)
            continue;
        if (HasBox(n) && !(GetPushMask(n, false) & (2 << d)))
            continue;
        cells[n].arrow = d;
        ++placed;
    }
    return placed;
}

void CSokoban::MouseMove(int x, int y)
{
    reset.UpdateHover(mScene, x, y);
}

void CSokoban::MouseDown(int x, int y, int)
{
    if (solved)
        return;
    reset.Press();
    for (int i : IsoBoard::DrawingOrder(width, height)) {
        if (i >= int(cells.size()))
            continue;
        SokobanCell& c = cells[i];
        if (c.arrow < 0 || c.arrow > 3 || !arrows[c.arrow])
            continue;
        Orvo::SceneObject* arrow = arrows[c.arrow];
        // One arrow object serves every cell with that direction, so it is moved here before the
        // hit test. The offsets must equal those in Draw, or clicks would miss the picture.
        arrow->x = float(c.screenX);
        arrow->y = float(c.screenY - FrameHeight(mScene, arrow) / 2 - 30);
        // The arrow sits at scene coordinates; the click comes in screen coordinates.
        if (!IsoBoard::PixelHit(mScene, arrow, x - mScene->offsetX, y - mScene->offsetY))
            continue;
        int d = c.arrow;
        walk.facing = 3 - d;
        if (HasBox(i)) {
            int j = 0;
            // Ends within the four entries because HasBox(i) was just true.
            while (!c.box[j])
                ++j;
            int to = IsoBoard::Neighbour(i, d, width, height);
            if (to >= 0) {
                // The box enters the target cell now but leaves the old one only when Update ends
                // the step. Meanwhile both cells hold it, and boxFrom and boxTo let Draw show it
                // once.
                boxFrom = i;
                boxTo = to;
                cells[to].box[j] = true;
                Puzzles::PlaySound("SLIDE");
            }
        }
        Puzzles::PlaySound("WW");
        walk.walkerFrom = walkerCell;
        walk.walkerTo = i;
        c.walker = true;
        walk.moveProgress = 1;
        for (SokobanCell& other : cells)
            other.arrow = -1;
        return;
    }
}

void CSokoban::MouseUp(int, int, int)
{
    if (reset.Release())
        rebuildRequested = true;
}

bool CSokoban::Skip()
{
    solved = true;
    return false;
}

std::string CSokoban::GetInstructions()
{
    return Puzzles::Instructions(!solved, "SOKOBAN_PUZZLE_INSTRUCTIONS");
}

// Checks each box that is off its own place. A corner made by walls or board edges is final. A
// corner that needs other boxes counts only when at least two neighbours are boxes and each of
// them is cornered too, since a neighbour that can move may free this one.
bool CSokoban::IsStuck() const
{
    for (int i = 0; i < int(cells.size()); ++i)
        for (int j = 0; j < 4; ++j) {
            if (!cells[i].box[j] || cells[i].place[j])
                continue;
            if (IsCornered(GetPushMask(i, true)))
                return true;
            if (!IsCornered(GetPushMask(i, false)))
                continue;
            int neighbourBoxes = 0;
            bool free = false;
            for (int d = 0; d < 4 && !free; ++d) {
                int n = IsoBoard::Neighbour(i, d, width, height);
                if (n < 0 || !HasBox(n))
                    continue;
                ++neighbourBoxes;
                if (!IsCornered(GetPushMask(n, false)))
                    free = true;
            }
            if (!free && neighbourBoxes >= 2)
                return true;
        }
    return false;
}

void CSokoban::Update(float dt)
{
    PuzzleScreenHooks* hooks = GetPuzzleScreenHooks();
    bool messageOpen = hooks && hooks->MessageOpen();
    // After a failure the rebuild waits until the message is closed. Without hooks no message
    // counts as open, so the next Update asks for it.
    if (!messageOpen && failureShown) {
        rebuildRequested = true;
        failureShown = false;
    }
    time += dt * 0.01f;
    if (walk.moveProgress <= 0)
        return;
    // A step takes about 33 units of dt, as moveProgress falls from 1 to 0 by 0.03 per unit.
    walk.moveProgress -= dt * 0.03f;
    if (walk.moveProgress > 0)
        return;
    walk.moveProgress = 0;
    int count = int(cells.size());
    if (walk.walkerFrom >= 0 && walk.walkerFrom < count)
        cells[walk.walkerFrom].walker = false;
    if (boxFrom >= 0 && boxFrom < count && boxTo >= 0 && boxTo < count) {
        // Must come before PlaceArrows: the walker now stands in this cell, and GetPushMask tests
        // it as the cell behind the box, so a leftover mark would deny a second push the same way.
        for (bool& b : cells[boxFrom].box)
            b = false;
        for (int j = 0; j < 4; ++j)
            if (cells[boxTo].box[j] && cells[boxTo].place[j]) {
                Puzzles::PlaySound("FOUND");
                break;
            }
    }
    PlaceArrows(walk.walkerTo);
    boxFrom = boxTo = walk.walkerFrom = walk.walkerTo = -1;

    solved = true;
    for (const SokobanCell& c : cells)
        for (int j = 0; j < 4; ++j)
            if (c.place[j] && !c.box[j])
                solved = false;
    if (!solved) {
        if (IsStuck()) {
            if (hooks)
                hooks->ShowMessage(Puzzles::GetString("SOKOBAN_FAILED"));
            failureShown = true;
        }
        return;
    }
    for (SokobanCell& c : cells)
        c.arrow = -1;
    Puzzles::RunInitAction("SOLVED");
}

void CSokoban::Draw(Orvo::Graphics* g)
{
    if (rebuildRequested)
        BuildLevel();
    if (!mScene)
        return;
    if (g)
        mScene->Draw(g, 0);
    std::vector<int> order = IsoBoard::DrawingOrder(width, height);
    int count = int(cells.size());
    for (int i : order) {
        if (i >= count)
            continue;
        SokobanCell& c = cells[i];
        CellPosition(i, c.screenX, c.screenY);
        float x = float(c.screenX), y = float(c.screenY);
        for (int j = 0; j < 4; ++j)
            if (c.place[j] && !c.box[j])
                DrawAt(g, mScene, placeSprites[j], x, y - float(FrameHeight(mScene, placeSprites[j]) / 2 + 20));
        for (int j = 0; j < 4; ++j) {
            if (c.box[j]) {
                if (!c.place[j])
                    DrawAt(g, mScene, boxFrames[j], x, y - float(FrameHeight(mScene, placeSprites[j]) / 2 + 20));
                float half = float(FrameHeight(mScene, boxSprites[j]) / 2);
                // Each of the two cells holding a pushed box draws it for half the way: the old
                // one while progress is above 0.5, the new one after that. So the box changes its
                // depth among its neighbours midway. At progress 0.75, t is 0.25 and the box is a
                // quarter of the way across.
                bool moving = walk.moveProgress > 0 && (i == boxFrom || i == boxTo);
                if (!moving) {
                    DrawAt(g, mScene, boxSprites[j], x, y - half);
                } else if ((i == boxFrom && walk.moveProgress > 0.5f) || (i == boxTo && walk.moveProgress <= 0.5f)) {
                    if (boxFrom >= 0 && boxFrom < count && boxTo >= 0 && boxTo < count) {
                        const SokobanCell& a = cells[boxFrom];
                        const SokobanCell& b = cells[boxTo];
                        float t = 1.0f - walk.moveProgress;
                        float px = float(a.screenX) + float(b.screenX - a.screenX) * t;
                        float py = float(a.screenY) + float(b.screenY - a.screenY) * t;
                        DrawAt(g, mScene, boxSprites[j], px + 3, py - half);
                    }
                }
            }
            if (c.wallKinds[j])
                DrawAt(g, mScene, wallSprites[j], x, y - float(FrameHeight(mScene, wallSprites[j]) / 2));
        }
        if (c.walker) {
            int fx = c.screenX, fy = c.screenY, tx = c.screenX, ty = c.screenY;
            if (walk.walkerFrom >= 0 && walk.walkerFrom < count)
                CellPosition(walk.walkerFrom, fx, fy);
            if (walk.walkerTo >= 0 && walk.walkerTo < count)
                CellPosition(walk.walkerTo, tx, ty);
            IsoBoard::DrawWalker(g, mScene, walk, i, c.screenX, c.screenY, fx, fy, tx, ty, true);
        }
    }
    if (g && front)
        front->Draw(g, mScene->atlasImage, mScene);
    if (g && front1)
        front1->Draw(g, mScene->atlasImage, mScene);
    int v = int(std::sin(time * 8) * 50 + 205);
    // The arrows get a pass of their own after the front pictures, so that no box, wall or front
    // piece covers them.
    for (int i : order) {
        if (i >= count || cells[i].arrow < 0 || cells[i].arrow > 3)
            continue;
        Orvo::SceneObject* arrow = arrows[cells[i].arrow];
        if (!arrow)
            continue;
        DrawAt(g, mScene, arrow, float(cells[i].screenX),
               float(cells[i].screenY - FrameHeight(mScene, arrow) / 2 - 30));
        arrow->tintR = v;
        arrow->tintG = 0;
        arrow->tintB = v;
    }
}

void CSokoban::DrawOverlay(Orvo::Graphics* g)
{
    if (!solved)
        reset.Draw(g, mScene);
}
