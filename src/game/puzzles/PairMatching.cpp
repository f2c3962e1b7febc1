/*
 * Plays pair matching on scene objects found by name. A click is hit-tested, filtered by first
 * letter and compared with the remembered selection; a match hides both pieces, and progress is
 * then recounted from the hidden flags. Nothing else records it, so pieces already hidden when the
 * scene is loaded count too.
 */
#include "game/puzzles/PairMatching.h"

#include "game/puzzles/PuzzleServices.h"
#include "game/puzzles/TokenGlide.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cstdio>
#include <string>

namespace Puzzles {

namespace {

// A format of "P%d" with pair 3 and side 2 gives "P3-2".
std::string PieceName(const PairSet& set, int pair, int side)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, set.pieceFormat, pair);
    return std::string(buf) + (side == 1 ? "-1" : "-2");
}

void HidePiece(Orvo::SceneObject* o, bool children)
{
    if (!o)
        return;
    // Hide passes the hiding on to the linked child; a piece without one just hides itself.
    if (children)
        o->Hide(false);
    else {
        o->hidden = true;
        o->alpha = 0;
    }
}

bool PieceHidden(Orvo::QelFile* scene, const std::string& name)
{
    Orvo::SceneObject* o = scene->FindObject(name.c_str());
    return o && o->hidden;
}

} // namespace

void PairClick(Orvo::QelFile* scene, const PairSet& set, PairState& state, int x, int y)
{
    if (state.solved || !scene)
        return;
    int hit = HitTest(scene, x, y);
    if (hit < 0)
        return;
    const char* name = scene->GetObjectName(hit);
    if (!name || name[0] != set.letter)
        return;
    PlaySound(set.clickSound);
    if (state.selection < 0) {
        state.selection = hit;
        return;
    }
    bool matched = false;
    for (int p = 1; p <= set.pairs; ++p) {
        int a = scene->FindObjectIndex(PieceName(set, p, 1).c_str());
        int b = scene->FindObjectIndex(PieceName(set, p, 2).c_str());
        if (a < 0 || b < 0)
            continue;
        // Either piece may be clicked first. Clicking the selected piece again matches nothing and
        // leaves it selected.
        if ((state.selection == a && hit == b) || (state.selection == b && hit == a)) {
            HidePiece(scene->objects[a], set.hideChildren);
            HidePiece(scene->objects[b], set.hideChildren);
            matched = true;
        }
    }
    // After a mismatch the new piece becomes the selection, so the next click can complete its
    // pair.
    state.selection = matched ? -1 : hit;
    int gone = 0;
    for (int p = 1; p <= set.pairs; ++p)
        if (PieceHidden(scene, PieceName(set, p, 1)) && PieceHidden(scene, PieceName(set, p, 2)))
            ++gone;
    // A missing object does not count as hidden, so both pieces of each pair must exist for this
    // to be reached.
    if (gone == set.pairs) {
        state.selection = -1;
        // Set before the report, so a click made while the action runs is ignored.
        state.solved = true;
        RunInitAction("SOLVED");
    }
}

void PairDraw(Orvo::QelFile* scene, Orvo::Graphics* g, const PairState& state)
{
    DrawGlow(scene, g, state.selection, state.clock);
}

void PairSolveAll(Orvo::QelFile* scene, const PairSet& set, PairState& state)
{
    state.selection = -1;
    // Marked solved even without a scene; HidePiece skips names that are not found.
    state.solved = true;
    if (!scene)
        return;
    for (int p = 1; p <= set.pairs; ++p)
        for (int side = 1; side <= 2; ++side)
            HidePiece(scene->FindObject(PieceName(set, p, side).c_str()), set.hideChildren);
}

} // namespace Puzzles
