// The behaviour-type steps of the scene update, kept apart from the generic object steps.
#pragma once

namespace Orvo {

class QelFile;
class SceneObject;

namespace SceneUpdateRules {

// Scene-wide ambience after the emitters: fire light, flicker, flare and flies. s in seconds.
void UpdateAmbience(QelFile& scene, float dt, float s);
// The object's attached effect and its video, with the raw dt.
void UpdateEffectAndVideo(QelFile& scene, SceneObject& object, float dt);
// Type rules that run only while the object is not hidden.
void UpdateVisibleTypeRules(QelFile& scene, SceneObject& object, int index, float s);
// Type rules that run whatever the hidden state, and the leaves; false when the object's
// remaining steps (its frame cycling) are skipped in this update.
bool UpdateAnyStateTypeRules(QelFile& scene, SceneObject& object, int index, float s);

} // namespace SceneUpdateRules
} // namespace Orvo
