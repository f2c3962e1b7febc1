// A layered scene: the atlas tables of "<scene>.scr", the placed objects of "<scene>.dat", the
// scene's images and its scene-wide drawing state.
#pragma once

#include "game/scene/ObjectBehaviours.h"
#include "game/scene/SceneFile.h"
#include "game/scene/SceneObject.h"

#include <cstdint>
#include <string>
#include <vector>

class KeyValueStore;

namespace Orvo {

class Graphics;
class Image;
class OrvoAppBase;
class ParticleEmitter;

class QelFile : public SceneBehaviourState {
public:
    QelFile(OrvoAppBase* app, const std::string& sceneName, bool loadImages);
    // Virtual so that child scenes and derived scenes are deleted whole through a QelFile pointer.
    virtual ~QelFile();
    QelFile(const QelFile&) = delete;
    QelFile& operator=(const QelFile&) = delete;

    // Drawing hooks around every drawn object and, with a null object, the background.
    virtual void PostDrawObject(Graphics* g, SceneObject* object, int unused, int pass);
    virtual void PreDrawObject(Graphics* g, SceneObject* object, int unused, int pass);

    bool LoadObjects(int variant);

    // Reads an atlas file and an object file given as bytes the way loading reads them, for the

    // tools that write scenes; false with the reason loading would give.

    static bool CheckSceneBytes(const std::vector<uint8_t>& scr, const std::vector<uint8_t>& dat, std::string& error);
    // Why the last read of a scene file failed; "" when nothing failed.
    const std::string& GetErrorText() const { return errorText; }

    // Names and lookups.
    const char* GetName(int nameIndex) const;
    const char* GetObjectName(int objectIndex) const;
    // The display name of the object's own name-table entry. Objects keep their load-time index
    // when brought to the front or sent to the back, so that index names a neighbour then.
    const char* NameOf(const SceneObject* object) const;
    SceneObject* FindObject(const char* name) const;
    int FindObjectIndex(const char* name) const;
    uint8_t FindNameIndex(const char* name) const;
    SceneObject* FindObjectByNameIndex(int16_t nameIndex) const;
    SceneObject* FindObjectByEffectType(int type) const;
    SceneObject* FindNextObjectByNameIndex(SceneObject* after, int16_t nameIndex) const;

    void ShowByPrefix(const char* prefix, bool fade);
    int HideByPrefix(const char* prefix, bool fade);

    bool IsObjectAtHome(int objectIndex) const;
    // Where the object stands in the list now: objects brought to the front or sent to the back
    // keep their load-time index but not their place. -1 when it is not in this scene.
    int PositionOf(const SceneObject* object) const;
    int GetObjectWidth(int objectIndex) const;
    int GetObjectHeight(int objectIndex) const;
    int GetRectWidth(int rect) const;
    int GetRectHeight(int rect) const;
    int GetRectLeft(int rect) const;
    int GetRectTop(int rect) const;
    int GetFrameCount(int nameIndex) const;
    int16_t GetFrameRect(int nameIndex, int frame) const;
    void SetObjectFrame(int objectIndex, int frame);

    int SendToBack(int objectIndex);
    void SendToBackAndReset(int objectIndex);
    int BringToFront(int objectIndex);
    int BringObjectToFront(SceneObject* object);
    SceneObject* NewObject(QelFile* source, uint8_t nameIndex, int16_t x, int16_t y);
    void ClearHintMarks();

    // Drawing.
    void Draw(Graphics* g, int pass);
    void LoadImages();
    bool DrawTrackedObject(Graphics* g, SceneObject* object, float* progress);
    // The object's frame taken from the variant image, stretched into (x, y, w, h).
    void DrawVariantFrame(Graphics* g, int objectIndex, int x, int y, int w, int h);

    // Hit testing.
    int HitTest(int x, int y, int radius, int threshold);
    uint32_t GetRectPixel(int rect, int x, int y, Image* image, QelFile* scene, bool wholePixel) const;

    // The parallax offset of a depth layer; 0 for a layer outside the four the scene has.
    float ParallaxOf(int layer) const { return layer >= 0 && layer < 4 ? parallax[layer] : 0.0f; }
    bool HasRect(int rect) const { return rect >= 0 && rect < int(atlas.rects.size()); }
    const AtlasTables::AtlasRect* RectAt(int rect) const { return HasRect(rect) ? &atlas.rects[rect] : nullptr; }
    bool HasRectTable() const { return loaded; }
    int ObjectCount() const { return int(objects.size()); }

    // Per-frame update (dt in ticks of 10 ms) and the saved object states.
    void Update(float dt);
    bool SaveObjectStates(KeyValueStore& store, int sceneIndex);
    bool LoadObjectStates(KeyValueStore& store, int sceneIndex);
    ParticleEmitter* smokeEmitter = nullptr;
    ParticleEmitter* steamEmitter = nullptr;
    ParticleEmitter* sparkEmitter = nullptr;
    ParticleEmitter* trailEmitter = nullptr;
    ParticleEmitter* leafEmitter = nullptr;
    float quakeTimer = 0;

    OrvoAppBase* app = nullptr;
    int offsetX = 0, offsetY = 0;
    int baseOffsetX = 0, baseOffsetY = 0;
    // Added to the window's x in a view that is not 1280 wide.
    int narrowShiftX = 0;
    // A pinned scene keeps the position its owner gave it.
    bool pinned = false;
    uint16_t reservedA = 0, reservedB = 0;
    uint32_t reservedC = 0;
    int16_t objectCount = 0;
    uint8_t reservedD = 0, reservedE = 0;
    bool quadDrawing = false;
    bool linearFiltering = true;
    bool drawBackground = true;
    bool locked = false;
    bool hintPanel = false;
    float sceneClock = 0;
    float parallax[4] = {0, 0, 0, 0};
    // Set by the in-game screen's camera: the layers follow the pointer, and are still moving.
    bool parallaxActive = false;
    bool layersMoving = false;
    bool depthShading = false;
    float floorFactor = 1.0f;
    // The script's PARALLAX value; only its side effects on scrolling and layers are drawn.
    int parallaxValue = 0;
    bool glintsOff = false;
    float rainLevel = 0;
    std::vector<SceneObject*> objects;
    float sceneLength = 0;
    // A hidden-object search runs in this scene (HOSCENE).
    bool hiddenObjectMode = false;
    // The pointer in screen pixels, given every frame for pointer-following effects.
    int pointerX = 0, pointerY = 0;
    bool flashlightOn = false;
    int lightX = 0, lightY = 0;
    int darknessAlpha = 230;
    bool uvLampOn = false;
    bool rectangleHitTest = false;
    int sceneAlpha = 255;
    Image* atlasImage = nullptr;
    Image* monochromeImage = nullptr;
    Image* variantImage = nullptr;
    Image* backgroundImage = nullptr;
    Image* leafImage = nullptr;
    bool loaded = false;
    bool imagesPending = true;
    // The screen cannot be shown without its background picture (a location's).
    bool needsBackground = false;
    std::string name;
    AtlasTables atlas;
    std::string errorText;

private:
    void DeleteObjects();
    bool ParseObjects(const std::vector<uint8_t>& bytes, std::string& error);
    void DeriveObject(SceneObject* object, int i);
    void LinkPart(SceneObject* part, const std::string& displayName);
    void DrawObjectPlain(Graphics* g, SceneObject* object, int pass);
    void DrawBlinkGlints(Graphics* g, SceneObject* object, int objectIndex);
    Image* LoadSceneImage(const std::string& path);
};

// The hidden-object text of a display name: "OLD_LAMP" gives "Old lamp", "KEY_2" gives "Key".
std::string HiddenObjectText(const std::string& displayName);
// The part of a name-table entry after its '#' depth code.
const char* DisplayNameOf(const char* rawName);
// The rotation in degrees that turns an object's upward direction onto (dx, dy).
float AngleOfVector(float dx, float dy, float fallback);
// Behaviour type of an object by its display name; the behaviour table plugs in here.
int AssignEffectType(SceneObject* object, const char* displayName);

} // namespace Orvo
