// Visual effects attached to scene objects: the base class the effects derive from, and the
// factory that makes them by name.
#pragma once

namespace Orvo {

class Graphics;
class QelFile;
class SceneObject;

class QelFx {
public:
    explicit QelFx(SceneObject* owner) : owner(owner) {}
    virtual ~QelFx() = default;
    QelFx(const QelFx&) = delete;
    QelFx& operator=(const QelFx&) = delete;

    // Before the owner's image is drawn.
    virtual void PreDraw(Graphics*) {}
    // After the owner's image is drawn; also runs when PreDraw brought the owner's alpha to 0.
    virtual void Draw(Graphics*) {}
    // dt in ticks of 10 ms.
    virtual void Update(float) {}
    // A text parameter from a script.
    virtual void SetParam(const char*) {}

    // Not owned: the effect belongs to its owner.
    SceneObject* owner = nullptr;
};

// A new effect of the named kind (case ignored) for the owner; null for a name the factory does
// not know or a kind that cannot be made. withSound only matters to the dust effect.
QelFx* CreateEffect(SceneObject* owner, const char* name, bool withSound);

// The factory's position of a name (case ignored), -1 when it has none.
int EffectFactoryIndex(const char* name);

// What a script's FX command does with "object,effect": attaches the effect to every object of
// that display name without one; "NULL" removes an attached effect, any other name keeps it.
// Returns how many objects matched.
int ApplyEffectCommand(QelFile* scene, const char* argument);

// Runs the effect's update. A script that the update runs (the vial's end) may remove that very
// effect: it is then taken off its object at once and deleted once its update has returned.
void UpdateAttachedEffect(SceneObject& owner, float dt);

// What a script's CMD command does: the command's own object's effect gets the whole text, then
// with "object,text" every effect of the objects of that name gets the text after the comma.
void SendEffectParam(QelFile* scene, SceneObject* commandObject, const char* argument);

} // namespace Orvo
