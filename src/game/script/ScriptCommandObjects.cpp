// Commands on the objects of the scenes: visibility and clickability, position and colour,
// effects, animation tracks, the scene lock, quake, darkness, depth and the hint marks.
#include "game/script/Player.h"

#include "app/Strings.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFile.h"
#include "game/scene/QelFx.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScriptCommandText.h"
#include "game/shell/Intro.h"
#include "platform/VideoPlayer.h"

#include <string>
#include <vector>

using Orvo::QelFile;
using Orvo::SceneObject;
using ScriptText::EqualNoCase;

namespace {

// An object command acts on the item's object without an argument, else on the bound target.
SceneObject* Chosen(const std::string& argument, SceneObject* itemObject, SceneObject* target)
{
    return argument.empty() ? itemObject : target;
}

void ChangeTrack(int code, Orvo::AnimationTrack& t)
{
    switch (code) {
    case SC_PLAY: t.playing = true; break;
    case SC_PAUSE: t.playing = false; break;
    case SC_LOOP: t.loop = true; break;
    case SC_NOLOOP: t.loop = false; break;
    case SC_ONEWAY: t.oneWay = true; break;
    case SC_CYCLE: t.oneWay = false; break;
    case SC_REVERSE: t.reverse = true; break;
    case SC_NOSMOOTH: t.crossFade = false; break;
    case SC_LASTFRAME: t.keepLastFrame = true; break;
    case SC_STOP:
        t.playing = false;
        // A looping track keeps its time and direction when stopped; one that does not loop goes
        // back to time 0 and forward play.
        if (!t.loop) {
            t.time = 0;
            t.reverse = false;
        }
        break;
    default:
        break;
    }
}

// The change a track command makes on every track of a location named by the argument.
void ChangeTrackByLocation(int code, Orvo::AnimationTrack& t)
{
    // Narrower than ChangeTrack: PAUSE, REVERSE, NOSMOOTH and LASTFRAME do nothing here, and STOP
    // never rewinds, so a later PLAY finds each track at the time it had.
    switch (code) {
    case SC_PLAY: t.playing = true; break;
    case SC_LOOP: t.loop = true; break;
    case SC_ONEWAY: t.oneWay = true; break;
    case SC_CYCLE: t.oneWay = false; break;
    case SC_NOLOOP: t.loop = false; break;
    case SC_STOP: t.playing = false; break;
    default: break;
    }
}

// Video objects play their clip and never take a default track.
void GiveDefaultTrack(SceneObject* o)
{
    if (o && !o->track && o->effectType != Orvo::Video)
        o->ReadTrack(nullptr);
}

void Mark(SceneObject* o)
{
    o->hintMark = true;
    o->hintTimer = 0;
}

bool IsHiddenOrStatic(const SceneObject* o) { return o->hidden || (o->flags & Orvo::kFlagStatic); }

} // namespace

void Player::CmdApply(const CommandCall& c)
{
    if (c.itemObject)
        c.itemObject->flags |= Orvo::kFlagStatic;
    if (c.target)
        c.target->flags |= Orvo::kFlagStatic;
}

// An argument that bound to no object gives a null target, and the command then does nothing
// rather than fall back to the item's own object. In instant mode HIDE and SHOW make the same
// calls as HIDENOW and SHOWNOW.
void Player::CmdVisibility(const CommandCall& c)
{
    SceneObject* o = Chosen(c.argument, c.itemObject, c.target);
    if (!o)
        return;
    switch (c.code) {
    case SC_HIDE: o->Hide(!c.instant); break;
    case SC_HIDENOW: o->Hide(false); break;
    case SC_SHOW: o->Show(!c.instant); break;
    case SC_SHOWNOW: o->Show(false); break;
    case SC_INVISIBLE:
        // The shadow is an object with its own flag, so it has to be changed together with its
        // owner.
        o->invisible = true;
        if (o->shadow)
            o->shadow->invisible = true;
        break;
    case SC_DISABLE: o->flags |= Orvo::kFlagStatic; break;
    case SC_ENABLE: o->flags &= ~uint32_t(Orvo::kFlagStatic); break;
    case SC_FORCECENTER: o->centred = true; break;
    default: break;
    }
}

// Only a positive number turns blinking on: "3" sets blinkOrder to 3 and behaviourA to 5. No
// argument, "0" or text that is no number turns it off, and those two fields keep their last
// values.
void Player::CmdBlink(const CommandCall& c)
{
    SceneObject* o = c.itemObject;
    if (!o)
        return;
    if (c.argument.empty()) {
        o->blink = false;
        return;
    }
    const int n = ParseScriptInt(c.argument.c_str());
    o->blink = n > 0;
    if (n > 0) {
        o->blinkOrder = static_cast<float>(n);
        o->behaviourA = static_cast<float>(n) + 2.0f;
    }
}

// With a bound target the argument was its name, so the target can only be switched on. Otherwise
// the argument is a switch for the item's object: empty or above 0 is on, "0" or unreadable text
// is off.
void Player::CmdStars(const CommandCall& c)
{
    if (c.target) {
        c.target->stars = true;
        return;
    }
    if (c.itemObject)
        c.itemObject->stars = c.argument.empty() || ParseScriptInt(c.argument.c_str()) > 0;
}

void Player::CmdAlphaSpeed(const CommandCall& c)
{
    if (!c.itemObject)
        return;
    const float speed = ParseScriptDecimal(c.argument.c_str());
    c.itemObject->alphaSpeed = speed;
    if (c.itemObject->shadow)
        c.itemObject->shadow->alphaSpeed = speed;
}

void Player::CmdColor(const CommandCall& c)
{
    struct Tint {
        const char* name;
        int r, g, b;
    };
    static const Tint kTints[] = {
        {"RED", 255, 0, 0},      {"GREEN", 0, 255, 0},    {"BLUE", 0, 0, 255},
        {"PURPLE", 255, 0, 255}, {"YELLOW", 255, 255, 0}, {"BLACK", 0, 0, 0},
    };
    if (!c.itemObject)
        return;
    // Whole names match in either letter case; an unknown colour leaves the tint as it was.
    for (const Tint& t : kTints) {
        if (EqualNoCase(c.argument, t.name)) {
            c.itemObject->tintR = t.r;
            c.itemObject->tintG = t.g;
            c.itemObject->tintB = t.b;
            return;
        }
    }
}

// Counts from the home position, not the current one, so repeating it does not add up: with homeX
// 200, DX "-30" puts x at 170 every time.
void Player::CmdOffset(const CommandCall& c)
{
    if (!c.itemObject)
        return;
    const float n = static_cast<float>(ParseScriptInt(c.argument.c_str()));
    if (c.code == SC_DX)
        c.itemObject->x = c.itemObject->homeX + n;
    else
        c.itemObject->y = c.itemObject->homeY + n;
}

void Player::CmdFx(const CommandCall& c)
{
    Orvo::ApplyEffectCommand(ItemScene(c), c.argument.c_str());
}

void Player::CmdCmd(const CommandCall& c)
{
    QelFile* scene = ItemScene(c);
    Orvo::SendEffectParam(scene, c.itemObject, c.argument.c_str());
    ScreenRecord* record = ItemScreen(c);
    if (scene && record && record->Puzzle)
        record->Puzzle->Notify(c.argument.c_str());
}

// Works in two stages: first a missing track is requested and a video target's clip is handled,
// then the change goes to one track or to a whole location. A target's track is preferred, then
// the item's own if the argument is empty; failing both, the argument is looked up as a location
// name.
void Player::CmdTrack(const CommandCall& c)
{
    if (!c.target) {
        if (c.itemObject)
            GiveDefaultTrack(c.itemObject);
    } else {
        GiveDefaultTrack(c.target);
        // A video object's clip: made by a draw without a surface, then started, rewound or let go.
        if (c.target->effectType == Orvo::Video) {
            c.target->Draw(nullptr, nullptr, nullptr);
            Orvo::VideoClip* clip = c.target->video ? c.target->video->GetClip() : nullptr;
            if (c.code == SC_PLAY && clip) {
                clip->Resume();
            } else if (c.code == SC_CYCLE && clip) {
                // Read before Halt, because the clip may run again only if it was not held
                // beforehand.
                const bool held = clip->IsHeld();
                clip->Halt();
                if (!held)
                    clip->Resume();
            } else if (c.code == SC_STOP) {
                // The object owns its video, so the pointer is cleared at once; the next track
                // command on it asks for a clip again through the Draw above.
                delete c.target->video;
                c.target->video = nullptr;
            }
        }
    }

    if (c.itemObject && c.itemObject->track && !c.target) {
        if (c.argument.empty()) {
            ChangeTrack(c.code, *c.itemObject->track);
            return;
        }
    } else if (c.target && c.target->track) {
        ChangeTrack(c.code, *c.target->track);
        return;
    }

    // The argument names a location: every track of its scene.
    QelFile* scene = SceneOf(FindScreenNoCase(c.argument));
    if (!scene)
        return;
    for (SceneObject* o : scene->objects)
        if (o && o->track)
            ChangeTrackByLocation(c.code, *o->track);
}

// A name locks an unlocked scene and an empty argument unlocks a locked one; other combinations
// leave the objects alone. A second lock must not get through, as it would save the already raised
// static flags as the originals. Focus is dropped first in each case, so only a LOCK1 that takes
// effect turns it on again.
void Player::CmdLock(const CommandCall& c)
{
    if (mScreenSelect)
        mScreenSelect->FocusOn = false;
    QelFile* scene = ActiveScene();
    if (!scene)
        return;
    if (!scene->locked && !c.argument.empty()) {
        if (mScreenSelect) {
            mScreenSelect->FocusObjectName = c.argument;
            if (c.code == SC_LOCK1) {
                mScreenSelect->FocusOn = true;
                mScreenSelect->FocusSize = 100;
            }
        }
        scene->locked = true;
        for (SceneObject* o : scene->objects) {
            if (!o)
                continue;
            const char* name = scene->NameOf(o);
            if (name && EqualNoCase(name, c.argument))
                continue;
            // The whole flag word is saved, so an object that was static before the lock is still
            // static after it.
            o->lockedFlags = static_cast<int>(o->flags);
            o->flags |= Orvo::kFlagStatic;
        }
    } else if (scene->locked && c.argument.empty()) {
        scene->locked = false;
        for (SceneObject* o : scene->objects) {
            if (!o)
                continue;
            // -1 means nothing was saved, as for the object the lock spared; writing it back would
            // set every flag bit.
            if (o->lockedFlags != -1)
                o->flags = static_cast<uint32_t>(o->lockedFlags);
            o->lockedFlags = -1;
        }
    }
}

void Player::CmdQuake(const CommandCall& c)
{
    if (c.instant)
        return;
    QelFile* scene = c.argument.empty() ? ItemScene(c) : SceneOf(FindScreenNoCase(c.argument));
    if (!scene)
        return;
    // The time adds to what is left: two quakes in a row starting from 0 give 0.6.
    scene->quakeTimer += 0.3f;
    scene->baseOffsetX = scene->offsetX;
    scene->baseOffsetY = scene->offsetY;
}

void Player::CmdSceneValue(const CommandCall& c)
{
    QelFile* scene = ItemScene(c);
    if (!scene)
        return;
    switch (c.code) {
    case SC_DARKNESS:
        scene->darknessAlpha = ParseScriptInt(c.argument.c_str());
        break;
    case SC_ZPARAM:
        scene->floorFactor = ParseScriptDecimal(c.argument.c_str());
        break;
    case SC_PARALLAX:
        scene->parallaxValue = ParseScriptInt(c.argument.c_str());
        // A non-zero value switches depth shading off, but 0 does not switch it back on. The
        // layers of the objects are reset either way.
        if (scene->parallaxValue != 0)
            scene->depthShading = false;
        for (SceneObject* o : scene->objects) {
            if (!o)
                continue;
            o->depthLayer = 0;
            o->secondLayer = 0;
        }
        break;
    default:
        break;
    }
}

// Tries three sources in order: the bound target, the names in the argument as found in the active
// scene, and the inventory picture. A hidden or static target ends the command without trying the
// others.
void Player::CmdHint(const CommandCall& c)
{
    auto clearMarks = [this]() {
        if (mScreenSelect)
            mScreenSelect->ClearScreenHintMarks(true, true);
    };
    if (c.target) {
        if (!IsHiddenOrStatic(c.target)) {
            clearMarks();
            Mark(c.target);
        }
        return;
    }

    QelFile* scene = ActiveScene();
    bool marked = false;
    size_t start = 0;
    // Pieces are cut at commas and semicolons: "KEY;LAMP" has its cut at 3, so the next piece
    // starts at 4. The last piece moves start past the size, which ends the loop; an empty piece
    // is skipped.
    while (start <= c.argument.size()) {
        size_t end = c.argument.find_first_of(",;", start);
        if (end == std::string::npos)
            end = c.argument.size();
        const std::string name = c.argument.substr(start, end - start);
        start = end + 1;
        SceneObject* o = scene && !name.empty() ? scene->FindObject(name.c_str()) : nullptr;
        if (!o)
            continue;
        if (IsHiddenOrStatic(o)) {
            marked = false;
            continue;
        }
        if (!marked) {
            clearMarks();
            marked = true;
        }
        Mark(o);
    }
    if (marked || !mScreenSelect || !mScreenSelect->ItemsScene)
        return;

    // Nothing of the location to point at: the inventory picture of an item that is held.
    if (!ExecuteCommand(SC_IFHAVE, Orvo::ToUpper(c.argument), nullptr, nullptr, nullptr, false))
        return;
    QelFile* items = mScreenSelect->ItemsScene;
    // The picture carries the item's name behind an underscore, so LAMP is looked for as _LAMP.
    // The whole argument is used here, not its pieces.
    const std::string wanted = "_" + c.argument;
    for (SceneObject* o : items->objects) {
        const char* name = o ? items->NameOf(o) : nullptr;
        if (name && EqualNoCase(name, wanted)) {
            clearMarks();
            Mark(o);
            return;
        }
    }
}
