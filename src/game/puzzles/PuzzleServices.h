// Small routines every puzzle shares: the report into the location's script, sounds, texts,
// instructions, hit tests by display name and checked reads of saved values.
#pragma once

#include <string>

class KeyValueStore;

namespace Orvo {
class QelFile;
}

namespace Puzzles {

// Runs the action of the active location's "INIT" item ("SOLVED", "UNSOLVED", ...).
void RunInitAction(const std::string& action);
// A script condition or single command with a name: IFSET flag, IFCLEAR flag, IFCLUE clue,
// SET, CLEAR, TIP.
bool ExecuteCommand(int code, const std::string& argument);
// "Sounds/" + name once at full effect volume.
bool PlaySound(const std::string& name);
std::string GetString(const std::string& id);
// Five seconds in the top banner by default.
void ShowTopMessage(const std::string& text, float seconds = 5.0f);
void SetCursor(const std::string& name);

// The localised instructions while in play, "" otherwise (which hides the instruction box);
// a null id means the class has none.
std::string Instructions(bool inPlay, const char* id);

// The topmost clickable object under the screen point (radius 0, alpha above 32); -1 when none
// or without a scene.
int HitTest(Orvo::QelFile* scene, int x, int y);
// The same test, but the puzzle's own pieces (piece mark set) count as clickable while they carry
// the static flag: the flag keeps them out of the location's clicks and, for a placed jigsaw
// piece, beneath the loose ones, yet the player may still take them. Other static objects keep
// their rule (skipped with an effect type, blocking where opaque).
int HitTestPieces(Orvo::QelFile* scene, int x, int y);
// Its display name, "" when nothing is hit.
std::string HitTestName(Orvo::QelFile* scene, int x, int y);

// Saved games are untrusted: a value counts only when it is a whole decimal integer (optional
// sign, nothing else) within [lo, hi]. Otherwise, or when the key is absent, out is left alone
// and false is returned, so the caller keeps its default.
bool ReadSavedInt(const KeyValueStore& store, const char* key, int lo, int hi, int& out);

// An angle brought into 0..360 (turning pieces).
float Wrap360(float angle);

} // namespace Puzzles
