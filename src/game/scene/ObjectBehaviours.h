// The behaviour state that name-chosen object behaviours keep in scenes and objects, and the
// table that chooses a behaviour from an object's display name.
#pragma once

#include <vector>

namespace Orvo {

class Image;
class QelFx;
class SceneObject;
class WeatherLayer;

// One fly of a fly swarm (or a single fly).
struct FlyRecord {
    float x = 0, y = 0;
    float angle = 0;
    float targetX = 0, targetY = 0;
    float targetAngle = 0;
    float timer = 0, period = 0;
    int wanderRadius = 0;
    bool noTurning = false;
    SceneObject* owner = nullptr;
};

// An opaque pixel of a snow-dust map, in 1280x800 screen coordinates.
struct SamplePoint {
    int x = 0, y = 0;
    int red = 0, green = 0, blue = 0, alpha = 0;
};

// Scene-wide behaviour state; a base of every scene (the behaviour emitters are the scene's own).
struct SceneBehaviourState {
    WeatherLayer* weatherLayer = nullptr;
    std::vector<FlyRecord> flies;
    bool flickerOn = false;
    bool fireplacePresent = false;
    bool fireplaceDrawn = false;
    bool fireplaceFlame = false;
    float fireLightTimer = 0;
    float fireLight = 100;
    float fireLightTarget = 100;
    float fireLightMinimum = 0;
    float flickerTimer = 0;
    float flickerLevel = 100;
    float flickerTarget = 100;
    bool firePresent = false;
    bool flarePresent = false;
    float flareLevel = 100;
    float flareTarget = 100;
    float flareTimer = 0;
    float waterSpeed = 0.5f;
    float waterLineStep = 0.25f;
    float waterAmplitude = 10;
    float fireSpeed = 15;
    bool waterShiftX = false;
    bool waterShiftY = true;
    float scrollSpeed = 15.0f;
    // The light tools' spot, drawn through the darkness overlay.
    Image* spotImage = nullptr;
};

// Per-object behaviour state; a base of every scene object. Owns its sample table and its
// attached effect.
struct ObjectBehaviourState {
    ObjectBehaviourState() = default;
    ~ObjectBehaviourState();
    ObjectBehaviourState(const ObjectBehaviourState&) = delete;
    ObjectBehaviourState& operator=(const ObjectBehaviourState&) = delete;

    SamplePoint* samplePoints = nullptr;
    int samplePointCount = 0;
    QelFx* effect = nullptr;
};

} // namespace Orvo
