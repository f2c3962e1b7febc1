/*
 * Attaches effects to scene objects by name, then updates, messages and removes them. A command
 * such as "door,burn" is cut at its comma; the first part is compared with object display names,
 * the second is looked up in a table that leads to a maker function. SceneObject::effect holds the
 * result, and it is deleted here on removal. Since an update can lead to the removal of the effect
 * being updated, that deletion waits until its Update has returned.
 */
#include "game/scene/QelFile.h"
#include "game/scene/QelFx.h"
#include "game/scene/FxMesh.h"
#include "game/scene/FxMotion.h"
#include "game/scene/FxParticles.h"
#include "game/scene/FxVial.h"

#include <cctype>
#include <new>
#include <string>

namespace Orvo {

namespace {

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Equal only if both strings ended together: "burn" against "burning" stops at the terminator
    // and 'i', so a prefix is no match.
    return *a == *b;
}

using EffectMaker = QelFx* (*)(SceneObject* owner, bool withSound);

struct EffectEntry {
    const char* name;
    // Null while the effect's class is not part of the build; the name is still reserved so
    // that the order of the table, which decides the first match, stays fixed.
    EffectMaker make;
};

// Drops the sound flag, so classes built from the owner alone still fit the EffectMaker signature.
template <class T>
QelFx* Make(SceneObject* owner, bool)
{
    return new T(owner);
}

QelFx* MakeDust(SceneObject* owner, bool withSound) { return new CFxDust(owner, withSound); }

const EffectEntry kEffects[] = {
    {"portal", Make<CFxPortal>},         {"burn", Make<CFxBurn>},
    {"vial", Make<CFxVial>},             {"follow_cursor", Make<CFxFollowCursor>},
    {"dust", MakeDust},                  {"magic", Make<CFxMagic>},
    {"fountain", Make<CFxFountain>},     {"magichit", Make<CFxMagicHit>},
    {"warp", Make<CFxWarp>},             {"shakeflare", Make<CFxShakeFlare>},
    {"sleep", Make<CFxSleep>},           {"flare", Make<CFxFlare>},
    {"softcolor", Make<CFxSoftColor>},   {"roots", Make<CFxRoots>},
    {"glow", Make<CFxGlowContour>},      {"float", Make<CFxFloat>},
    {"charge", Make<CChargeHit>},
};

// Splits "name,rest" at the first comma; false without one.
bool SplitAtComma(const char* text, std::string& head, std::string& tail)
{
    std::string s = text ? text : "";
    size_t comma = s.find(',');
    if (comma == std::string::npos)
        return false;
    head = s.substr(0, comma);
    // Only the first comma splits, so "a,b,c" gives "a" and "b,c". Nothing is trimmed: a space
    // after the comma stays in the tail and would spoil a name match.
    tail = s.substr(comma + 1);
    return true;
}

bool HasDisplayName(QelFile* scene, SceneObject* o, const std::string& name)
{
    return EqualNoCase(DisplayNameOf(scene->GetName(o->nameIndex)), name.c_str());
}

} // namespace

int EffectFactoryIndex(const char* name)
{
    if (!name)
        return -1;
    for (size_t i = 0; i < sizeof(kEffects) / sizeof(kEffects[0]); ++i)
        if (EqualNoCase(name, kEffects[i].name))
            return int(i);
    return -1;
}

QelFx* CreateEffect(SceneObject* owner, const char* name, bool withSound)
{
    int i = EffectFactoryIndex(name);
    // An unknown name and a reserved one without a maker end alike, in null.
    if (i < 0 || !kEffects[i].make)
        return nullptr;
    try {
        return kEffects[i].make(owner, withSound);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {
// The effect whose update is running, and whether a script removed it meanwhile.
QelFx* sUpdating = nullptr;
bool sRemovedWhileUpdating = false;
} // namespace

void UpdateAttachedEffect(SceneObject& owner, float dt)
{
    QelFx* effect = owner.effect;
    if (!effect)
        return;
    // Saved and put back at the end, so an update started from within another leaves the outer
    // one's state as it was.
    QelFx* outer = sUpdating;
    const bool outerRemoved = sRemovedWhileUpdating;
    sUpdating = effect;
    sRemovedWhileUpdating = false;
    effect->Update(dt);
    // The owner's pointer was already cleared by the command, and may even hold a newly attached
    // effect, so the deletion goes through the local pointer.
    if (sRemovedWhileUpdating)
        delete effect;
    sUpdating = outer;
    sRemovedWhileUpdating = outerRemoved;
}

int ApplyEffectCommand(QelFile* scene, const char* argument)
{
    std::string objectName, effectName;
    if (!scene || !SplitAtComma(argument, objectName, effectName))
        return 0;
    int matched = 0;
    for (SceneObject* o : scene->objects) {
        if (!HasDisplayName(scene, o, objectName))
            continue;
        // Counts objects with the name, whether or not the command changed anything on them.
        ++matched;
        // An effect in place is not replaced: a swap takes "door,NULL" first and then "door,burn".
        if (!o->effect) {
            o->effect = CreateEffect(o, effectName.c_str(), true);
        } else if (EqualNoCase(effectName.c_str(), "NULL")) {
            // Deleting here would destroy an object whose Update is still on the call stack.
            if (o->effect == sUpdating)
                sRemovedWhileUpdating = true;
            else
                delete o->effect;
            o->effect = nullptr;
        }
    }
    return matched;
}

void SendEffectParam(QelFile* scene, SceneObject* commandObject, const char* argument)
{
    const char* text = argument ? argument : "";
    // The command object gets the whole text, commas included, while the objects matched below get
    // only what follows the first comma: "vine,C1" reaches them as "C1".
    if (commandObject && commandObject->effect)
        commandObject->effect->SetParam(text);
    std::string objectName, param;
    if (!scene || !SplitAtComma(text, objectName, param))
        return;
    for (SceneObject* o : scene->objects)
        if (o->effect && HasDisplayName(scene, o, objectName))
            o->effect->SetParam(param.c_str());
}

} // namespace Orvo
