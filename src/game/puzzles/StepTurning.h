// The shared play of pieces turned about their own centre and clicking into fixed angle steps
// (the rings, the turning pictures, the disk jigsaws, the radio): the grip that follows the
// pointer and the glide to the nearer step after the release.
#pragma once

namespace Orvo {
class QelFile;
class SceneObject;
} // namespace Orvo

namespace Puzzles {

// The display name begins with the prefix, without regard to ASCII case.
bool NameStartsWith(const char* name, const char* prefix);

// A start angle of a whole number of steps below a full turn, never 0, drawn from the game's
// generator.
float RandomStepAngle(int steps, float step);

struct TurnGrip {
    Orvo::SceneObject* held = nullptr;
    // Degrees between the pointer's direction and the piece's angle at the grab.
    float grabOffset = 0;
};

// Marks every object whose display name begins with the prefix (any case) as a piece and turns
// it, in list order, to a start angle of a whole number of steps below a full turn, never 0
// (RandomStepAngle); with uprightOnly only the pieces the scene left at angle 0 are turned.
// Returns how many were marked.
int MarkTurningPieces(Orvo::QelFile* scene, const char* prefix, int steps, float step, bool uprightOnly);

// Takes the piece-marked object under the screen point; false when none is there. With
// staticPieces a piece is taken even while it carries the static flag.
bool GripPiece(Orvo::QelFile* scene, TurnGrip& grip, int x, int y, bool staticPieces = false);
// The held piece keeps the angle it had to the pointer at the grab.
void TurnWithPointer(const Orvo::QelFile* scene, TurnGrip& grip, int x, int y);
// Brings the held piece's angle into 0..360 and lets go; false when nothing was held.
bool ReleasePiece(TurnGrip& grip);

// One update of a released piece gliding at dt degrees per update to a step: back down to the
// step below when it lies at most backLimit past it, else on up to the next; to 0 whatever the
// angle when toZero. True on arrival. A piece resting on a step does not move, except toward 0.
bool GlideToStep(Orvo::SceneObject& piece, float step, float backLimit, float dt, bool toZero);
// The first piece-marked object in list order, null when there is none; agree tells whether
// every piece has exactly its angle (true without pieces).
const Orvo::SceneObject* PiecesAgree(const Orvo::QelFile* scene, bool& agree);
// GlideToStep for every piece-marked object of the scene; true when any arrived.
bool GlidePiecesToSteps(Orvo::QelFile* scene, float step, float backLimit, float dt, bool toZero);

} // namespace Puzzles
