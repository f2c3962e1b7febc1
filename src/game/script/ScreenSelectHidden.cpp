// The hidden-object search: a click finds a listed object or misses, parts of composite items are
// picked up and applied to their targets, the list's completion hands out the reward, the
// pointer tells parts and targets apart, and morphing objects can be caught in any location.
#include "game/script/ScreenSelect.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScriptCommandText.h"
#include "game/shell/ProfileRecord.h"
#include "platform/Window.h"

#include <cmath>

namespace {

// Only the first twelve entries still on view can be found; the HUD lists no more.
constexpr int kFindableEntries = 12;
constexpr float kMissCost = 0.8f;
constexpr float kMissLimit = 2.0f;
constexpr float kShakeSeconds = 2.0f;
constexpr int kStreakFinds = 5;
constexpr float kStreakSeconds = 10.0f;
constexpr int kStreakAchievement = 2;
constexpr int kMorphAchievement = 4;

Orvo::SceneObject* ObjectAt(Orvo::QelFile* scene, int index)
{
    return scene && index >= 0 && index < scene->ObjectCount() ? scene->objects[static_cast<size_t>(index)] : nullptr;
}

using ScriptText::EqualNoCase;
using ScriptText::StartsNoCase;

std::string RawName(const Orvo::SceneObject* object)
{
    const char* raw = object && object->scene ? object->scene->GetName(object->nameIndex) : nullptr;
    return raw ? raw : "";
}

// By the name table rather than the object's index, which a move to the front leaves behind.
std::string DisplayName(const Orvo::SceneObject* object)
{
    const std::string raw = RawName(object);
    const char* name = raw.empty() ? nullptr : Orvo::DisplayNameOf(raw.c_str());
    return name ? name : "";
}

// An order-3 flight through three points at 800 px per second over the two legs; an object
// already at its end point arrives in the next update instead of dividing by zero.
void StartFlight(Orvo::SceneObject* o, const float points[6])
{
    const int first = static_cast<int>(std::hypot(points[2] - points[0], points[3] - points[1]));
    const int second = static_cast<int>(std::hypot(points[4] - points[2], points[5] - points[3]));
    const int length = first + second > 0 ? first + second : 1;
    auto* path = new Orvo::BSplinePath();
    path->Init(2, 3, points);
    delete o->flightPath;
    o->flightPath = path;
    o->flightT = 0;
    o->flightSpeed = o->flightTargetSpeed = 800.0f / static_cast<float>(length);
}

// The profile the game runs on: the main menu's, or the game's own without a menu.
ProfileRecord* CurrentProfile(const ScreenSelect& screen)
{
    return screen.ThePlayer ? screen.ThePlayer->Profile() : nullptr;
}

int CurrentDifficulty(const ScreenSelect& screen)
{
    const ProfileRecord* profile = CurrentProfile(screen);
    return profile ? profile->mDifficulty : screen.Difficulty();
}

} // namespace

void ScreenSelect::StartFoundFlight(int object)
{
    ScreenRecord* active = ActiveScreen();
    Orvo::SceneObject* o = ObjectAt(active ? active->Scene : nullptr, object);
    if (!o)
        return;
    const float ax = o->x, ay = o->y;
    const float cx = o->homeX, cy = o->homeY;
    int shift = static_cast<int>(std::hypot(cx - ax, cy - ay) / 2);
    if (Orvo::CrtRand() % 2 == 0)
        shift = -shift;
    const float points[6] = {ax, ay, (ax + cx) / 2 + static_cast<float>(shift), (ay + cy) / 2, cx, cy};
    delete o->track;
    o->track = nullptr;
    StartFlight(o, points);
}

bool ScreenSelect::UpdateHiddenObjectHover(int hitObject)
{
    ScreenRecord* active = ActiveScreen();
    if (!active || !active->HOScene)
        return false;
    Orvo::SceneObject* o = ObjectAt(active->Scene, hitObject);
    if (!o || !o->isPartObject)
        return false;
    if (o->partLink) {
        SetCursor("hand");
        return true;
    }
    if (o->placedPart)
        GearVisible = true;
    return false;
}

void ScreenSelect::CheckHiddenObjectsFound()
{
    const int screen = ActiveScreenID;
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    if (!scene || !active->HOScene || active->AllFound || JigsawMode || (PuzzleFrame && PuzzleFrame->sceneAlpha > 0))
        return;
    for (int index : active->HOSceneItems) {
        const Orvo::SceneObject* o = ObjectAt(scene, index);
        if (!o)
            continue;
        // An assembled item stays open until its target has gone, even once it is shown.
        const Orvo::SceneObject* target = o->isPlacedPart && o->partLink ? o->partLink->partLink : nullptr;
        if (o->alpha > 0 || (target && !target->hidden))
            return;
    }

    if (ThePlayer) {
        ThePlayer->mSpawnLater.clear();
        for (int index : active->HOSceneItems) {
            const std::string raw = RawName(ObjectAt(scene, index));
            if (raw.empty() || !EqualNoCase(raw, active->HOItem))
                continue;
            if (ScriptItem* reward = ThePlayer->FindItem(raw, nullptr)) {
                if (reward->object)
                    reward->object->Hide(true);
                ThePlayer->mSpawnLater.push_back(reward->name);
            }
        }
    }
    // Marked first: whatever the action starts, the search is over and reports only once.
    Screens[static_cast<size_t>(screen)].AllFound = true;
    RunInitAction("ALLFOUND", false);
}

bool ScreenSelect::HiddenObjectClick(int x, int y, int clickCount)
{
    (void)clickCount;
    const int screen = ActiveScreenID;
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    bool overPanel = IsOverPanel(x, y);
    if (!overPanel && Hud.Panel && Hud.Panel->scene) {
        Orvo::QelFile* gui = Hud.Panel->scene;
        gui->LoadImages();
        overPanel = Hud.Panel->GetPixelAt(x - gui->offsetX, y - gui->offsetY, gui->atlasImage, gui, false) >= 255;
    }
    if (!scene || !active->HOScene || overPanel || JigsawMode) {
        QuakeTime = 0;
        return false;
    }

    int hit = scene->HitTest(x, y, 6, 32);
    Orvo::SceneObject* hitObject = ObjectAt(scene, hit);
    if ((!hitObject || !hitObject->isPartObject) && HeldPart) {
        hit = scene->HitTest(x, y, scene->GetRectWidth(HeldPart->frame), 32);
        hitObject = ObjectAt(scene, hit);
    }

    if (hitObject && hitObject->isPartObject) {
        MissPenalty = 0;
        if (!HeldPart) {
            if (hitObject->partLink) {
                CloseHelp(true);
                HeldPart = hitObject;
                hitObject->Hide(false);
                hitObject->hintMark = false;
            }
        } else if (hitObject == HeldPart->partLink) {
            Orvo::SceneObject* part = HeldPart;
            Orvo::SceneObject* target = hitObject;
            HeldPart = nullptr;
            RunInitAction("APPLY_PART", true);
            CloseHelp(true);
            Orvo::SceneObject* assembled = target->placedPart;
            const bool applySound = PlaySound(("apply/" + RawName(assembled)).c_str());
            const std::string prefix = "anim_" + DisplayName(part);
            bool animated = false;
            for (Orvo::SceneObject* o : scene->objects) {
                if (!o->track || !StartsNoCase(DisplayName(o), prefix))
                    continue;
                o->Show(false);
                o->track->time = o->track->start;
                o->track->playing = true;
                o->track->putSound = !applySound;
                animated = true;
            }
            if (!animated) {
                PlaySound("put/default");
                if (assembled)
                    assembled->Show(false);
                target->Hide(false);
            }
        }
    } else if (!scene->locked && HeldPart) {
        HeldPart->Show(false);
        HeldPart = nullptr;
    }

    if (HeldPart)
        return true;
    // The action may have changed the location; the click belonged to the one it was made in.
    if (ActiveScreenID != screen)
        return true;

    bool found = false;
    // A composite's target leaves the list only by being assembled: found on its own it would
    // hide, and its part could then never be put anywhere, so the search could never end.
    if (hitObject && !hitObject->isPartObject) {
        int onView = 0;
        for (int index : active->HOSceneItems) {
            if (onView >= kFindableEntries)
                break;
            const Orvo::SceneObject* o = ObjectAt(scene, index);
            if (!o)
                continue;
            if (o == hitObject && !o->invisible) {
                found = true;
                break;
            }
            if (o->alpha > 0)
                ++onView;
        }
    }

    if (!found) {
        MissPenalty += kMissCost;
        if (CurrentDifficulty(*this) > 0 && MissPenalty > kMissLimit) {
            PlaySound("MISSED");
            POINT pointer;
            if (GetCursorPos(&pointer)) {
                QuakeX = pointer.x;
                QuakeY = pointer.y;
            } else {
                QuakeX = x;
                QuakeY = y;
            }
            QuakeTime = kShakeSeconds;
        }
        return true;
    }

    CloseHelp(true);
    PlaySound("FOUND");
    StartFoundFlight(hit);
    hitObject->Hide(true);
    RunInitAction("FOUND_" + Orvo::ToUpper(DisplayName(hitObject)), true);
    if (screen < static_cast<int>(Screens.size()) && Screens[static_cast<size_t>(screen)].JigsawScene)
        PlaceJigsawPiecesOnFind(Screens[static_cast<size_t>(screen)]);
    ClearScreenHintMarks(true, true);
    if (FindStreak == 0)
        FindStreakClock = 0;
    ++FindStreak;
    if (FindStreakClock <= kStreakSeconds && FindStreak >= kStreakFinds) {
        FindStreak = 0;
        FindStreakClock = 0;
        AwardAchievement(kStreakAchievement);
    }
    return true;
}

bool ScreenSelect::MorphObjectClick(int x, int y, int clickCount)
{
    (void)clickCount;
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    Orvo::SceneObject* o = scene ? ObjectAt(scene, scene->HitTest(x, y, 6, 32)) : nullptr;
    if (!o || o->effectType != Orvo::Morph)
        return false;
    CloseHelp(true);
    PlaySound("FOUND");
    o->alpha = 255;
    o->Hide(true);
    const float points[6] = {o->x, o->y, ViewWidth() / 2.0f, ViewHeight() / 2.0f, 0, 0};
    StartFlight(o, points);
    ClearScreenHintMarks(true, true);
    // Every catch shows the achievement's progress; it counts as earned only with the last one.
    ProfileRecord* profile = CurrentProfile(*this);
    const bool earnedBefore = profile && profile->mAchievements[kMorphAchievement];
    if (profile)
        ++profile->mMO;
    AwardAchievement(kMorphAchievement);
    if (profile)
        profile->mAchievements[kMorphAchievement] = earnedBefore || profile->mMO >= profile->mMOTotal;
    // The catch does not end the click: the object's own script runs as well.
    return false;
}
