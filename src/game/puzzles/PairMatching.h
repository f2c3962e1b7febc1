// The shared play of the pair-matching puzzles: a click selects a piece, a click on its partner
// hides both. Which pairs are gone is held only by the pieces' hidden flags, which the scene saves.
#pragma once

namespace Orvo {
class Graphics;
class QelFile;
} // namespace Orvo

namespace Puzzles {

struct PairSet {
    const char* pieceFormat; // "%d" is the pair number, then "-1" or "-2"
    int pairs;
    char letter;             // clickable names start with it
    const char* clickSound;
    bool hideChildren;       // a match hides each piece's linked child object too
};

struct PairState {
    bool solved = false;
    int selection = -1;
    float clock = 0;
};

void PairClick(Orvo::QelFile* scene, const PairSet& set, PairState& state, int x, int y);
void PairDraw(Orvo::QelFile* scene, Orvo::Graphics* g, const PairState& state);
// Hides every piece (and child) and marks solved, leaving the report to the caller.
void PairSolveAll(Orvo::QelFile* scene, const PairSet& set, PairState& state);

} // namespace Puzzles
