// One placed object of a scene: its transform, frame, visibility, links and optional track.
#pragma once

#include "game/scene/ObjectBehaviours.h"
#include "game/scene/SceneTypes.h"
#include "graphics/DrawTypes.h"

#include <cstdint>
#include <string>

class Intro;

namespace Orvo {

class AnimationTrack;
class BSplinePath;
class Graphics;
class Image;
class ParticleEmitter;
class QelFile;
class SceneFileReader;

// One glint of a blinking object: a point of its picture and a timer; drawn while 0 < timer <= 1.
struct BlinkGlint {
    int x = 0, y = 0;
    float timer = 0;
};
constexpr int kBlinkGlints = 10;

class SceneObject : public ObjectBehaviourState {
public:
    explicit SceneObject(QelFile* owner);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // One 13-byte object record.
    void ReadFromDat(SceneFileReader& file);
    // A new track from the current transform; with a reader, one track record is read into it.
    // False when the record is cut short (the track is then left at its defaults).
    bool ReadTrack(SceneFileReader* file);

    void Show(bool fade);
    void Hide(bool fade);
    void SaveInitialTransform();
    void RestoreInitialTransform();
    bool IsAtHome() const;
    void SetInset(int v) { insetTop = insetBottom = insetLeft = insetRight = v; }
    void InvalidateQuad() { quadValid = false; }

    void Draw(Graphics* g, Image* image, QelFile* scene);
    uint32_t GetPixelAt(int x, int y, Image* image, QelFile* scene, bool wholePixel);
    // The textured quad of the object unless the cached one is valid; returns the behaviour type,
    // 0 when the scene has no rectangle table (ObjectQuads.cpp).
    int BuildQuad(Image* image, QelFile* scene);
    // Draws the object as its quad, or through the light-tool grid while its light tool is on.
    void DrawQuadForm(Graphics* g, Image* image, QelFile* scene);

    ParticleEmitter* rainEmitter = nullptr;
    ParticleEmitter* splashEmitter = nullptr;
    BSplinePath* flightPath = nullptr;
    float flightT = 0, flightTargetSpeed = 0, flightSpeed = 0;
    // The video of a Video object, made by its first draw; videoDrawn tells the update that a
    // draw showed it since.
    Intro* video = nullptr;
    bool videoDrawn = false;
    AnimationTrack* track = nullptr;
    QelFile* scene = nullptr;
    Image* ownImage = nullptr;
    QelFile* childScene = nullptr;
    bool hintMark = false;
    // The in-game screen's glint on a scripted object: the mark asks for it and the screen
    // restarts the timer (seconds) whenever it has run out.
    bool glintMark = false;
    float glintTimer = 0;
    // kBlinkGlints entries, made by the first draw of a blinking object; owned.
    BlinkGlint* glints = nullptr;
    bool inactive = false;
    bool centred = false;
    bool invisible = false;
    int effectType = None;
    int savedEffectType = 0;
    bool hidden = false;
    int depthLayer = 1;
    int secondLayer = 1;
    bool floorPlane = false;
    bool wallPlane = false;
    float x = 0, y = 0;
    float homeX = 0, homeY = 0;
    float alpha = 255;
    float hintTimer = 0, behaviourA = 0, behaviourB = 0, behaviourC = 0;
    bool linearReturn = false;
    bool blink = false;
    float blinkOrder = 0;
    bool stars = false;
    int index = 0;
    int tintR = 255, tintG = 255, tintB = 255;
    int insetTop = 0, insetBottom = 0, insetLeft = 0, insetRight = 0;
    int shadowOffset = 0;
    bool additive = false;
    float initScale = 100, initAngle = 0, initX = 0, initY = 0;
    bool uniformScale = true;
    float scale = 100;
    float angle = 0;
    float verticalScale = 100;
    float alphaSpeed = 2.0f;
    int16_t frame = 0;
    float frameClock = 0;
    bool piece = false;
    uint16_t nameIndex = 0;
    uint32_t flags = 0;
    int lockedFlags = -1;
    // A hidden-object search leaves the object out of what it asks for; the scene files do not
    // carry it.
    bool excluded = false;
    SceneObject* shadow = nullptr;
    SceneObject* attachedObject = nullptr;
    SceneObject* mask = nullptr;
    int spare = 0;
    SceneObject* partLink = nullptr;
    SceneObject* placedPart = nullptr;
    bool isPartObject = false;
    bool isPlacedPart = false;
    std::string displayText;
    std::string textKey;
    bool quadValid = false;
    // Triangles (0, 1, 2) and (0, 2, 3) of the four corners.
    TexturedVertex quad[6] = {};

private:
    void DrawText(Graphics* g, QelFile* sc, const std::string& raw);
};

// The current profile's name, put in for '%s' in the texts of text objects; empty without a game.
std::string CurrentPlayerName();

} // namespace Orvo
