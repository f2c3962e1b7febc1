/*
 * Each tile keeps a target side and a shown value that follows it. Clicks and Skip change the
 * targets only; Update moves the values and is the one place that finds the board solved, and Draw
 * turns a value into angles and alpha. The constructor takes the tile objects out of the scene's
 * own drawing, so Draw has to paint them. After the solution Update moves the tiles down while
 * Draw fades them.
 */
#include "game/puzzles/CSwitch.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/script/ScriptRecords.h"

#include <string>

CSwitch::CSwitch(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    for (int i = 0; i < kTiles; ++i) {
        Tile& t = tiles[i];
        // The discarded draw still advances the generator, so a tile uses two numbers and takes
        // its sign from the second.
        Orvo::CrtRand();
        t.sign = static_cast<unsigned char>(Orvo::CrtRand() & 1);
        // Tiles 1, 2 and 5 (the corner and its two neighbours) start on side 0.
        if (i == 0 || i == 1 || i == 4)
            t.value = t.target = 0;
        if (!mScene)
            continue;
        const std::string n = std::to_string(i + 1);
        t.side1 = mScene->FindObject((n + "_1").c_str());
        t.side0[1] = mScene->FindObject((n + "_2").c_str());
        t.side0[0] = mScene->FindObject((n + "_3").c_str());
        if (t.side1)
            t.side1->invisible = true;
        for (Orvo::SceneObject* o : t.side0)
            if (o)
                o->hidden = true;
    }
}

CSwitch::~CSwitch() = default;

bool CSwitch::SignsKnown()
{
    return Puzzles::ExecuteCommand(SC_IFSET, "MIRRORSIGNS");
}

bool CSwitch::IsInPlay()
{
    return !solved && SignsKnown();
}

std::string CSwitch::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "MIRRORSIGNS_INSTRUCTIONS");
}

// Only the targets are set, so the tiles turn over as usual and Update then reports SOLVED itself.
bool CSwitch::Skip()
{
    Puzzles::PlaySound("TILE_BTN");
    for (Tile& t : tiles)
        t.target = 1;
    return false;
}

void CSwitch::MouseMove(int x, int y)
{
    pointerX = x;
    pointerY = y;
}

// Flips targets, not shown values, so a tile clicked in mid-turn goes back from where it is. On
// the starting board a click on tile 1 flips indexes 0, 1 and 4, just the three on side 0, and so
// solves it.
void CSwitch::Turn(int index)
{
    const int row = index / kColumns, column = index % kColumns;
    const int around[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : around) {
        const int r = row + d[0], c = column + d[1];
        // Row and column are tested apart so that a turn can't run into the next row: right of
        // index 3 would be index 4, but column 4 is refused.
        if (r >= 0 && r < kRows && c >= 0 && c < kColumns) {
            Tile& t = tiles[r * kColumns + c];
            t.target = t.target == 1 ? 0.0f : 1.0f;
        }
    }
}

void CSwitch::MouseDown(int x, int y, int)
{
    if (solved || !mScene)
        return;
    const int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    if (!SignsKnown()) {
        Puzzles::ShowTopMessage(Puzzles::GetString("MIRRORSIGNS_CLUE"), 5.0f);
        return;
    }
    for (int i = 0; i < kTiles; ++i) {
        if (tiles[i].side1 && tiles[i].side1 == mScene->objects[hit]) {
            Turn(i);
            Puzzles::PlaySound("TILE_BTN");
            return;
        }
    }
}

void CSwitch::Update(float dt)
{
    if (solved) {
        // Runs from 0 to 1 over 100 units of dt and then stays at 1, which also ends the movement
        // below.
        fallTime += 0.01f * dt;
        if (fallTime > 1) {
            fallTime = 1;
            return;
        }
        for (Tile& t : tiles) {
            if (!t.side1)
                continue;
            t.side1->y += 4 * dt;
            t.side1->angle += t.sign ? dt : -dt;
        }
        return;
    }
    const float step = 0.03f * dt;
    bool moved = false;
    for (Tile& t : tiles) {
        if (t.value < t.target) {
            // The step is cut off at the target, so 0.98 with a step of 0.03 becomes exactly 1.
            // The exact comparisons with 1 here and in Draw depend on that.
            t.value = t.value + step < t.target ? t.value + step : t.target;
            moved = true;
        } else if (t.value > t.target) {
            t.value = t.value - step > t.target ? t.value - step : t.target;
            moved = true;
        }
    }
    // The board is judged only when all tiles are at rest, so SOLVED waits for the last one to
    // finish turning.
    if (moved)
        return;
    solved = true;
    for (const Tile& t : tiles)
        if (t.value != 1)
            solved = false;
    if (solved)
        Puzzles::RunInitAction("SOLVED");
}

void CSwitch::Draw(Orvo::Graphics* g)
{
    if (!mScene)
        return;
    // Comes before the test of g, so the cursor is set even when there is nothing to draw on.
    if (!SignsKnown() && Puzzles::HitTest(mScene, pointerX, pointerY) >= 0)
        Puzzles::SetCursor("magnify");
    if (!g)
        return;
    for (Tile& t : tiles) {
        const float v = t.value;
        Orvo::SceneObject* side0 = t.side0[t.sign ? 1 : 0];
        if (v == 1) {
            if (!t.side1)
                continue;
            if (solved)
                t.side1->alpha = 255 - fallTime * 255;
            else
                t.side1->angle = 0;
            t.side1->Draw(g, mScene->atlasImage, mScene);
        } else if (v > 0) {
            // Both sides are drawn 90 degrees apart, side 0 on top and fading. With sign 0 and v
            // at 0.25, side 1 stands at 67.5 and side 0 at -22.5 with alpha 191.25.
            if (t.side1) {
                t.side1->angle = t.sign ? -(90 - 90 * v) : 90 - 90 * v;
                t.side1->Draw(g, mScene->atlasImage, mScene);
            }
            if (side0) {
                side0->angle = t.sign ? v * 90 : v * -90;
                side0->alpha = 255 - 255 * v;
                side0->Draw(g, mScene->atlasImage, mScene);
            }
        } else if (side0) {
            side0->angle = 0;
            side0->alpha = 255;
            side0->Draw(g, mScene->atlasImage, mScene);
        }
    }
}

ORVO_REGISTER_PUZZLE(Switch, "switch", [](Orvo::QelFile* s) -> CEventListener* { return new CSwitch(s); });
