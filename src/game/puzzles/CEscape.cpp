/*
 * Plays a turn-based chase on a 13 by 10 hex board. MouseDown blocks a cell and sets turnPending;
 * Update then lets the tile sink, asks BestDirection for the animal's answer and stores the cell
 * it moves to as the target, towards which Draw glides the sprite by stepProgress. No direction
 * left means SOLVED; a target off the board means a lost round, and Restart resets the board when
 * restartTimer runs out. Clicks are ignored until the mouse and target cells agree.
 */
#include "game/puzzles/CEscape.h"

#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

using Orvo::SceneObject;

ORVO_REGISTER_PUZZLE(Escape, "Escape", [](Orvo::QelFile* s) -> CEventListener* { return new CEscape(s); });

namespace {
const int kSpriteDX[6] = {10, 0, -10, -10, 0, 10};
const int kSpriteDY[6] = {5, 5, 5, -5, -10, -10};
} // namespace

CEscape::CEscape(Orvo::QelFile* scene) : CEventListener(1000, scene)
{
    if (mScene) {
        tile = mScene->FindObject("TILE");
        shadow = mScene->FindObject("SHADOW");
        for (int h = 0; h < 6; ++h)
            for (int f = 0; f < 7; ++f)
                mouseSprites[h * 7 + f] = mScene->FindObject(Orvo::FormatString("MOUSE_%d_%d", h, f).c_str());
    }
    Restart();
}

CEscape::~CEscape() = default;

bool CEscape::Restart()
{
    for (int r = 0; r < kTableRows; ++r)
        for (int c = 0; c < kStride; ++c) {
            lift[r * kStride + c] = 1;
            blocked[r * kStride + c] = false;
        }
    mouseColumn = targetColumn = 6;
    mouseRow = targetRow = 5;
    stepProgress = 0;
    heading = 0;
    return true;
}

std::string CEscape::GetInstructions()
{
    return Puzzles::GetString("ESCAPE_INSTRUCTIONS");
}

bool CEscape::Neighbour(int c, int r, int d, int& nc, int& nr)
{
    // Even columns sit 20 px lower than odd ones, so the row change of a sideways step depends on
    // the column: from (6,5) direction 0 gives (7,6), 42 px right and 20 px down. Directions d and
    // (d + 3) % 6 undo each other.
    bool even = c % 2 == 0;
    nc = c;
    nr = r;
    switch (d) {
    case 0: nc = c + 1; nr = even ? r + 1 : r; break;
    case 1: nr = r + 1; break;
    case 2: nc = c - 1; nr = even ? r + 1 : r; break;
    case 3: nc = c - 1; nr = even ? r : r - 1; break;
    case 4: nr = r - 1; break;
    case 5: nc = c + 1; nr = even ? r : r - 1; break;
    default: break;
    }
    return OnBoard(nc, nr);
}

// Counts the steps to the edge in a straight line and adds 2 for each blocked neighbour of every
// cell entered. Only a blocked first cell rules the direction out; blocked cells further on just
// make it dearer. From (6,5) with nothing blocked, direction 1 costs 4 (rows 6 to 9) and direction
// 4 costs 5. At the edge an outward direction costs 0.
int CEscape::PathCost(int c, int r, int d) const
{
    int cost = 0;
    for (int step = 0; step < 100; ++step) {
        int nc, nr;
        if (!Neighbour(c, r, d, nc, nr))
            return cost;
        if (step == 0 && IsBlocked(nc, nr))
            return -1;
        cost += 1;
        c = nc;
        r = nr;
        for (int k = 0; k < 6; ++k) {
            int ac, ar;
            if (Neighbour(c, r, k, ac, ar) && IsBlocked(ac, ar))
                cost += 2;
        }
    }
    return cost;
}

int CEscape::BestDirection(int c, int r) const
{
    int best = -1, bestCost = 0;
    for (int d = 0; d < 6; ++d) {
        int cost = PathCost(c, r, d);
        if (cost < 0 || cost >= 1000)
            continue;
        // The strict comparison keeps the lowest direction number on a tie.
        if (best < 0 || cost < bestCost) {
            best = d;
            bestCost = cost;
        }
    }
    return best;
}

void CEscape::MouseDown(int x, int y, int)
{
    // The board starts over shortly after an escape: no turns until then.
    if (mouseColumn != targetColumn || mouseRow != targetRow || restartTimer > 0 || !tile || !mScene)
        return;
    Orvo::Image* image = mScene->atlasImage ? mScene->atlasImage : tile->ownImage;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            if (blocked[r * kStride + c] || (c == mouseColumn && r == mouseRow))
                continue;
            // The one tile object is moved to each cell in turn to test its shape there; Draw
            // places it again before drawing.
            tile->x = float(CellX(c));
            tile->y = float(CellY(c, r));
            if (tile->GetPixelAt(x - mScene->offsetX, y - mScene->offsetY, image, mScene, false) > 5) {
                Puzzles::PlaySound("BUTTON");
                blocked[r * kStride + c] = true;
                turnPending = true;
                return;
            }
        }
}

void CEscape::Update(float dt)
{
    if (restartTimer > 0) {
        restartTimer -= dt * 0.01f;
        if (restartTimer <= 0) {
            restartTimer = 0;
            Restart();
        }
    }
    frameClock += dt * 0.01f * 10;
    if (mouseColumn != targetColumn || mouseRow != targetRow) {
        stepProgress += dt * 0.02f;
        if (stepProgress >= 1) {
            mouseColumn = targetColumn;
            mouseRow = targetRow;
        }
    }
    if (!turnPending)
        return;
    turnPending = false;
    bool falling = false;
    // Blocked tiles sink from 1 to 0 over several updates, and the animal's answer waits until
    // none is still moving.
    for (int i = 0; i < kTableRows * kStride; ++i)
        if (blocked[i] && lift[i] > 0) {
            lift[i] -= dt * 0.05f;
            if (lift[i] < 0)
                lift[i] = 0;
            else
                falling = true;
        }
    if (falling) {
        turnPending = true;
        return;
    }
    stepProgress = 0;
    int d = BestDirection(mouseColumn, mouseRow);
    if (d < 0) {
        Puzzles::PlaySound("FISH");
        Puzzles::RunInitAction("SOLVED");
        return;
    }
    heading = d;
    // Neighbour writes the target even when it is off the board, so the animal is seen to glide
    // out: the step takes 50 units of dt, and Restart comes after 100.
    if (!Neighbour(mouseColumn, mouseRow, d, targetColumn, targetRow)) {
        Puzzles::ShowTopMessage(Puzzles::GetString("ESCAPE_FAILED"), 5.0f);
        restartTimer = 1;
    }
}

void CEscape::Draw(Orvo::Graphics* g)
{
    if (!mScene)
        return;
    auto draw = [&](SceneObject* o, int x, int y) {
        if (!o)
            return;
        o->x = float(x);
        o->y = float(y);
        o->Draw(g, mScene->atlasImage ? mScene->atlasImage : o->ownImage, mScene);
    };
    int dx = kSpriteDX[heading], dy = kSpriteDY[heading];
    auto spriteX = [&](int c) { return float(42 * c - dx + 60); };
    auto spriteY = [&](int c, int r) { return float(20 * (((c - 1) & 1) + 2 * r + 2) - dy); };
    float sx = spriteX(mouseColumn), sy = spriteY(mouseColumn, mouseRow);
    // After arrival both ends are the same cell, so a stepProgress left at 1 or more has no
    // effect.
    int px = int(sx + (spriteX(targetColumn) - sx) * stepProgress);
    int py = int(sy + (spriteY(targetColumn, targetRow) - sy) * stepProgress);
    draw(shadow, px + dx, py + dy);
    draw(mouseSprites[heading * 7 + int(frameClock) % 7], px, py);

    if (!tile)
        return;
    // Within a row the odd columns go first, since the even ones lie 20 px lower and are drawn
    // over them.
    for (int r = 0; r < kRows; ++r)
        for (int pass = 1; pass >= 0; --pass)
            for (int c = pass; c < kColumns; c += 2) {
                float l = lift[r * kStride + c];
                tile->tintR = tile->tintG = int(l * 128) + 127;
                draw(tile, CellX(c), int(CellY(c, r) - 5 * l));
            }
}
