/*
 * Plays a 5 x 5 board where clicking two tokens exchanges their places. MouseDown swaps only the
 * targets, Update glides the tokens toward them, and TestLatin judges the board when they come to
 * rest. A token keeps its array index for good while its column and row change, so after a swap
 * the index no longer tells the cell. Draw refreshes the pixel positions that MouseDown tests; the
 * constructor fills them in first.
 */
#include "game/puzzles/CTokenSwap1.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cmath>
#include <string>
#include <utility>

ORVO_REGISTER_PUZZLE(TokenSwap1, "TokenSwap1", [](Orvo::QelFile* s) -> CEventListener* { return new CTokenSwap1(s); });

namespace {

float BoardX(float column) { return 175.0f + 71.0f * column; }
float BoardY(float row) { return 100.0f + 71.0f * row; }

float Approach(float at, float target)
{
    // Each call covers a fifth of the gap, whatever the frame time. Without the snap the value
    // would only creep closer, and AnyMoving, which compares exactly, could hold the board locked
    // for long. A move of one cell takes 21 calls, as 0.8 to the power 21 is about 0.009.
    at += (target - at) * 0.2f;
    return std::fabs(target - at) < 0.01f ? target : at;
}

} // namespace

CTokenSwap1::CTokenSwap1(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            Token& t = tokens[r * 5 + c];
            t.column = t.targetColumn = float(c);
            t.row = t.targetRow = float(r);
            // Each row starts as a single kind. The swaps below only exchange kinds, so there are
            // always five tokens of each and a solution stays possible.
            t.kind = r;
            t.boardX = BoardX(t.column);
            t.boardY = BoardY(t.row);
        }
    for (int i = 0; i < 20; ++i) {
        int a = Orvo::CrtRand() % 5;
        int b = Orvo::CrtRand() % 5;
        int c = Orvo::CrtRand() % 5;
        int d = Orvo::CrtRand() % 5;
        std::swap(tokens[a * 5 + b].kind, tokens[c * 5 + d].kind);
    }
    if (!scene)
        return;
    for (int k = 0; k < 5; ++k)
        if ((items[k] = scene->FindObject(("Item_" + std::to_string(k + 1)).c_str())))
            items[k]->hidden = true;
    if ((selectionMark = scene->FindObject("SELECTION")))
        selectionMark->hidden = true;
}

CTokenSwap1::~CTokenSwap1() = default;

bool CTokenSwap1::AnyMoving() const
{
    for (const Token& t : tokens)
        if (t.column != t.targetColumn || t.row != t.targetRow)
            return true;
    return false;
}

bool CTokenSwap1::TestLatin() const
{
    int kindAt[5][5];
    for (auto& row : kindAt)
        for (int& k : row)
            k = -1;
    for (const Token& t : tokens) {
        // Kinds are gathered by position, not by index. A cell that no token claims stays -1 and
        // fails the test.
        int c = int(t.column), r = int(t.row);
        if (c >= 0 && c < 5 && r >= 0 && r < 5)
            kindAt[r][c] = t.kind;
    }
    for (int line = 0; line < 5; ++line) {
        bool inRow[5] = {}, inColumn[5] = {};
        for (int i = 0; i < 5; ++i) {
            // One pass checks row and column number "line" together; a kind seen twice in either
            // ends it.
            int rk = kindAt[line][i], ck = kindAt[i][line];
            if (rk < 0 || ck < 0 || inRow[rk] || inColumn[ck])
                return false;
            inRow[rk] = inColumn[ck] = true;
        }
    }
    return true;
}

void CTokenSwap1::Update(float)
{
    if (solved)
        return;
    // Sampled before the step, so the update after the last token lands is the one that sees
    // moving false and wasMoving true. A board that has not moved yet is not judged.
    bool moving = AnyMoving();
    for (Token& t : tokens) {
        t.column = Approach(t.column, t.targetColumn);
        t.row = Approach(t.row, t.targetRow);
    }
    // The board is judged once, when the tokens have just settled.
    if (!moving && wasMoving && TestLatin()) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }
    wasMoving = moving;
}

void CTokenSwap1::MouseDown(int x, int y, int)
{
    if (solved || !mScene || AnyMoving())
        return;
    float px = float(x - mScene->offsetX), py = float(y - mScene->offsetY);
    int hit = -1;
    for (int i = 0; i < 25 && hit < 0; ++i) {
        float dx = tokens[i].boardX - px, dy = tokens[i].boardY - py;
        // The hit radius is 35 px and cells are 71 px apart, so the circles do not overlap.
        if (dx * dx + dy * dy < 1225.0f)
            hit = i;
    }
    if (hit < 0)
        return;
    Puzzles::PlaySound("wood_click");
    if (selection < 0) {
        selection = hit;
        return;
    }
    Token& a = tokens[selection];
    Token& b = tokens[hit];
    // Clicking the selected token again swaps it with itself, which just clears the selection.
    std::swap(a.targetColumn, b.targetColumn);
    std::swap(a.targetRow, b.targetRow);
    selection = -1;
}

void CTokenSwap1::Draw(Orvo::Graphics* g)
{
    for (Token& t : tokens) {
        t.boardX = BoardX(t.column);
        t.boardY = BoardY(t.row);
        // Tokens of one kind share a scene object, which is moved and drawn once for each of them.
        Orvo::SceneObject* item = items[t.kind];
        if (!item)
            continue;
        item->x = t.boardX;
        item->y = t.boardY;
        item->Draw(g, nullptr, mScene);
    }
    if (selection >= 0 && selectionMark) {
        selectionMark->x = tokens[selection].boardX;
        selectionMark->y = tokens[selection].boardY;
        selectionMark->Draw(g, nullptr, mScene);
    }
}

bool CTokenSwap1::Skip()
{
    solved = true;
    return false;
}

std::string CTokenSwap1::GetInstructions()
{
    return Puzzles::Instructions(!solved, "TOKENSWAP_INSTRUCTIONS");
}
