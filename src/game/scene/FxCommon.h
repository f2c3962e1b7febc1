// Pieces the attached effects share: what they need of the running game (script flags, the
// cursor, the active location, sounds with volume bounds, the small tip picture), the particle
// template and the opaque-point pick.
#pragma once

#include "game/scene/ParticleEmitter.h"

#include <functional>

namespace Orvo {

class Graphics;
class Image;
class QelFile;
class SceneObject;

// The in-game screen and the script engine install these while a game runs; unset hooks read as
// "flag clear", "no cursor", "no active scene", and sounds fall back to the scene's player.
struct EffectHost {
    std::function<bool(const char* flag)> isFlagSet;
    std::function<void(const char* flag)> clearFlag;
    // Runs the action's command list of a global script item; false when either is missing.
    std::function<bool(const char* item, const char* action)> runItemAction;
    std::function<bool(int& x, int& y)> cursorPosition;
    std::function<QelFile*()> activeScene;
    std::function<bool(const char* name, float volMin, float volMax)> playSound;
    // The in-game screen's small tip picture; asked at each draw, as screens come and go.
    std::function<Image*()> smallTip;
};

void SetEffectHost(const EffectHost& host);
EffectHost& GetEffectHost();

namespace Fx {

bool FlagSet(const char* flag);
void ClearFlag(const char* flag);
bool PlaySound(const char* name, float volMin = 1.0f, float volMax = 1.0f);
// An image of the effect's own, loaded through the owner's application; null without one.
Image* LoadImage(SceneObject* owner, const char* path);
bool On3D(Graphics* g);
// The owner's frame size times its scale (floats).
float ScaledWidth(SceneObject* o);
float ScaledHeight(SceneObject* o);
// Every field 0 but size 100, and no parallax layer.
Particle Template();
// One attempt; true with p's position and velocity set when the point is opaque.
bool PickOpaquePoint(SceneObject* o, float k, float k2, Particle& p);
Image* AtlasOf(SceneObject* o);

} // namespace Fx

} // namespace Orvo
