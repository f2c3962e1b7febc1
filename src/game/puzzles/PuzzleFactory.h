// Creation of puzzles by the name a location script gives the PUZZLE command. Each puzzle class
// derives straight from CEventListener and registers its name (or names) with the factory from
// its own source file:
//
//     ORVO_REGISTER_PUZZLE(TokenSwap, "TokenSwap",
//                          [](Orvo::QelFile* s) -> CEventListener* { return new CTokenSwap(s); });
//
// Names compare without regard to ASCII case.
#pragma once

#include <string>

class CEventListener;

namespace Orvo {
class QelFile;
}

using PuzzleMaker = CEventListener* (*)(Orvo::QelFile* scene);

// False when the name is empty, the maker null, or the name is taken already (the first stays).
bool RegisterPuzzle(const char* name, PuzzleMaker maker);
bool IsPuzzleRegistered(const std::string& name);

// The named puzzle made on the scene, null for an unknown name or a null scene. Plain creation:
// no seeding and no name set (see MakePuzzle).
CEventListener* CreatePuzzleByName(const std::string& name, Orvo::QelFile* scene);

// What the PUZZLE command does once it has a location with a scene and no puzzle: draws r from
// the game's C-runtime generator, seeds it with 101 so that a puzzle starts the same way each
// time it is made, creates the puzzle, sets its mName to the name as written, and seeds the
// generator with r again. Null (with the generator reseeded all the same) for an unknown name.
CEventListener* MakePuzzle(const std::string& name, Orvo::QelFile* scene);

#define ORVO_REGISTER_PUZZLE(id, name, maker) \
    [[maybe_unused]] static const bool orvoPuzzleRegistered_##id = RegisterPuzzle(name, maker)
