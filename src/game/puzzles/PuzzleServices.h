// Small routines every puzzle shares: the report into the location's script, sounds, texts,
// instructions, hit tests by display name and checked reads of saved values.
#pragma once

#include <string>

class CEventListener;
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

// The skip meter of the active location's puzzle, for a frame of the given seconds while the
// in-game screen lets it fill: a minute to fill on difficulty 0, a minute and a half on 1, two
// minutes otherwise; "HINT_READY" sounds once as it reaches 1, where it stops.
void FillSkipMeter(CEventListener* puzzle, float seconds, int difficulty);
// A skip request on a puzzle in play. Below a full meter only "SKIP_RELOAD" shows for five
// seconds and false is returned. Otherwise the meter empties, the puzzle's Skip runs, "HINT"
// sounds, and when the puzzle does not complete itself the location's "SOLVED" and then "SKIP"
// actions run; true means a skip was used.
bool SkipPuzzle(CEventListener* puzzle);
// The last steps of a restart, once the location's scripts have made the puzzle anew (or not):
// the old skip meter goes into the new puzzle, its Restart runs, then the "RESTART" action.
void FinishRestart(CEventListener* fresh, float keptSkip);

} // namespace Puzzles
