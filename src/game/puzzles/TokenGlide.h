// The shared play of the gliding token swaps: tokens "1" to "n" that exchange their glide
// targets (the objects' two work values) and glide there by a tenth of the way per update.
#pragma once

namespace Orvo {
class Graphics;
class QelFile;
class SceneObject;
} // namespace Orvo

namespace Puzzles {

struct TokenSet {
    int tokens;
    char lastDigit;    // clickable names start with '1' up to this
    const char* clickSound;
};

struct TokenState {
    bool solved = false;
    int selection = -1;
    float clock = 0;
};

Orvo::SceneObject* Token(Orvo::QelFile* scene, int n);
// Swaps the glide targets of two tokens (either may be null).
void SwapTargets(Orvo::SceneObject* a, Orvo::SceneObject* b);
// Targets start at the centres; the caller swaps, then this sets every centre to its target.
void TokenStartTargets(Orvo::QelFile* scene, const TokenSet& set);
void TokenSettle(Orvo::QelFile* scene, const TokenSet& set);
bool TokensGliding(Orvo::QelFile* scene, const TokenSet& set);
// Glide, tint and the solved test, which reports in every update that finds all tokens home.
void TokenUpdate(Orvo::QelFile* scene, const TokenSet& set, TokenState& state, float dt);
void TokenClick(Orvo::QelFile* scene, const TokenSet& set, TokenState& state, int x, int y);
// The pulsing additive glow of the selection.
void DrawGlow(Orvo::QelFile* scene, Orvo::Graphics* g, int selection, float clock);

} // namespace Puzzles
