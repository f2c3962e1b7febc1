// Commands that move between locations, run or delete actions by name, set a location's
// properties, switch the HUD, rain, fade and freeze, create puzzles and end the game.
#include "game/script/Player.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScriptCommandText.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/MainMenu.h"
#include "game/shell/MusicManager.h"
#include "game/shell/ProfileRecord.h"
#include "sound/InstallSound.h"
#include "sound/MusicInterface.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using Orvo::QelFile;
using Orvo::SceneObject;
using ScriptText::EqualNoCase;

namespace {

// Set through SetScriptPuzzleMaker; while it is null, CmdPuzzle does nothing.
ScriptPuzzleMaker gPuzzleMaker = nullptr;

constexpr int kHiddenObjectCandidates = 12;
constexpr int kJigsawPieces = 48;
constexpr int kJigsawStartPieces = 4;

int WholePixels(float v)
{
    // Tested before the clamp because not-a-number compares false with everything and could not be
    // relied on to be limited by it.
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::max(-1.0e6f, std::min(1.0e6f, v)));
}

// True when the object is joined to another as a part or as a placed part, on either side of the
// link. CmdHoScene never thins such objects out.
bool InPair(const SceneObject* o) { return o->partLink || o->placedPart || o->isPartObject || o->isPlacedPart; }

} // namespace

void SetScriptPuzzleMaker(ScriptPuzzleMaker maker) { gPuzzleMaker = maker; }

// Moves to a named location, or with PREV back to PrevScreenID. The zoom centre is set and the
// help closed before the screen changes. An unknown name does nothing.
void Player::CmdNav(const CommandCall& c)
{
    ScreenSelect* screen = mScreenSelect;
    if (mNavigating || !screen || screen->ZoomOutDone)
        return;
    const std::string name = Orvo::ToUpper(c.argument);
    int index = screen->FindScreenIndex(name);
    const bool previous = name == "PREV";
    if (index == -1 && !previous)
        return;
    // Refuses a NAV that is reached while this one is still being carried out. There must be no
    // return between here and the line that clears it, or no later NAV would work.
    mNavigating = true;

    const int width = mApp ? mApp->mWidth : 1280;
    const int height = mApp ? mApp->mHeight : 800;
    const ScreenRecord* from = ItemScreen(c);
    // The zoom centres on the command's object, in window coordinates. For a close-up location, or
    // without an object, it centres on the middle of the window.
    if (c.itemObject && (!from || !from->IsCloseUp())) {
        const QelFile* scene = c.itemObject->scene;
        screen->ZoomCentreX = WholePixels((scene ? scene->offsetX : 0) + c.itemObject->x);
        screen->ZoomCentreY = WholePixels((scene ? scene->offsetY : 0) + c.itemObject->y);
    } else {
        screen->ZoomCentreX = width / 2;
        screen->ZoomCentreY = height / 2;
    }
    screen->CloseHelp(false);
    if (previous) {
        index = screen->PrevScreenID;
        for (AchievementPopup& popup : screen->AchievementPopups)
            popup.time = 1.0f;
    }

    // Only an existing location can be entered: NAV=PREV before any plain location was left
    // has none to go back to.
    const int count = static_cast<int>(screen->Screens.size());
    // Naming the location already shown does nothing unless the run is instant.
    if (index >= 0 && index < count && (index != screen->ActiveScreenID || c.instant)) {
        screen->SetActiveScreen(static_cast<unsigned>(index));
        // An instant run does not wait for a zoom-out: the parent of the active location is
        // entered at once. Clearing the flag matters because CmdNav and CmdOverlay refuse to work
        // while it is set.
        if (c.instant && screen->ZoomOutDone) {
            const int active = screen->ActiveScreenID;
            const int parent = active >= 0 && active < count ? screen->FindScreenIndex(screen->Screens[active].ParentName) : -1;
            if (parent >= 0)
                screen->SetActiveScreen(static_cast<unsigned>(parent));
            screen->ZoomOutDone = false;
        }
    }
    if (mShopFromMenu && previous && mMainMenu)
        mMainMenu->mReturnToMenu = true;
    mNavigating = false;
}

void Player::RunAction(ScriptItem& item, int actionIndex, bool instant)
{
    if (actionIndex < 0 || actionIndex >= static_cast<int>(item.actions.size()))
        return;
    RunCommands(item.actions[static_cast<size_t>(actionIndex)].commands, &item, instant);
}

// Looks for the action in three places. The command's own item comes first, then the first global
// item that has it, and either ends the search. Only when both fail are the locations searched,
// and there it runs for every item that has it.
void Player::CmdAction(const CommandCall& c)
{
    const std::string name = c.argument;
    if (c.item) {
        const int a = c.item->FindAction(name);
        if (a >= 0) {
            RunAction(*c.item, a, c.instant);
            return;
        }
    }
    for (size_t i = 0; i < mItems.size(); ++i) {
        const int a = mItems[i].FindAction(name);
        if (a >= 0) {
            RunAction(mItems[i], a, c.instant);
            return;
        }
    }
    const int screens = mHost->ScreenCount();
    for (int s = 0; s < screens; ++s) {
        // Read by index: an action may rebuild the lists it runs from.
        for (size_t i = 0;; ++i) {
            std::vector<ScriptItem>* items = ItemsOf(s);
            if (!items || i >= items->size())
                break;
            const int a = (*items)[i].FindAction(name);
            if (a >= 0)
                RunAction((*items)[i], a, c.instant);
        }
    }
}

// Removes one action at most, from the command's own item or else from the first global item that
// has it. Items of locations are not searched.
void Player::CmdDeleteAction(const CommandCall& c)
{
    if (!c.item)
        return;
    const int own = c.item->FindAction(c.argument);
    if (own >= 0) {
        c.item->actions.erase(c.item->actions.begin() + own);
        return;
    }
    for (ScriptItem& it : mItems) {
        const int a = it.FindAction(c.argument);
        if (a >= 0) {
            it.actions.erase(it.actions.begin() + a);
            return;
        }
    }
}

void Player::CmdParent(const CommandCall& c)
{
    ScreenRecord* record = ItemScreen(c);
    if (!record || !mScreenSelect)
        return;
    // The name is stored even when no such location exists; only the inherited properties below
    // need the parent to be found.
    record->ParentName = Orvo::ToUpper(c.argument);
    const int parent = mScreenSelect->FindScreenIndex(record->ParentName);
    if (parent < 0)
        return;
    // The record may be the parent itself; read before writing.
    const ScreenRecord& p = mScreenSelect->Screens[static_cast<size_t>(parent)];
    const bool outdoor = p.Outdoor;
    const int drone = p.Drone;
    record->Outdoor = outdoor;
    record->Drone = drone;
    if (record->Scene)
        record->Scene->depthShading = false;
}

void Player::CmdLocationValue(const CommandCall& c)
{
    ScreenRecord* record = ItemScreen(c);
    if (!record)
        return;
    // The number matters to SC_DRONE and SC_TRANSITION alone; the other codes set a fixed value
    // whatever the argument is.
    const int n = ParseScriptInt(c.argument.c_str());
    switch (c.code) {
    case SC_INDOOR: record->Outdoor = false; break;
    case SC_OUTDOOR: record->Outdoor = true; break;
    case SC_WATER: record->Water = true; break;
    case SC_DRONE: record->Drone = n; break;
    case SC_TRANSITION: record->Transition = n > 0; break;
    default: break;
    }
}

// Turns the command's location into a hidden-object scene with the argument as its goal. Repeating
// the current goal returns early, so the item list and AllFound are not reset in the middle of a
// search.
void Player::CmdHoScene(const CommandCall& c)
{
    ScreenRecord* record = ItemScreen(c);
    if (!record || !record->Scene || EqualNoCase(record->HOItem, c.argument))
        return;
    QelFile* scene = record->Scene;

    // The jigsaw is loaded once and then belongs to the record, so a later goal keeps the pieces
    // as they are. After a failed load the pointer stays null and the next call tries again.
    if (!record->JigsawScene) {
        QelFile* jigsaw = new QelFile(mApp, scene->name + "_puzzle", false);
        if (jigsaw->loaded) {
            for (size_t i = 1; i < jigsaw->objects.size(); ++i) {
                SceneObject* o = jigsaw->objects[i];
                if (!o)
                    continue;
                o->hidden = true;
                o->alpha = 0;
                o->piece = true;
            }
            // Four of the pieces start on the board; a draw past the scene's objects counts.
            for (int drawn = 0; drawn < kJigsawStartPieces;) {
                // Gives 1 to 48, passing over object 0 just as the loop above does. A piece
                // already showing is not counted and the draw is repeated; counting the missing
                // ones lets the loop end even when the scene has fewer than four pieces.
                const size_t k = static_cast<size_t>(Orvo::CrtRand() % kJigsawPieces + 1);
                SceneObject* o = k < jigsaw->objects.size() ? jigsaw->objects[k] : nullptr;
                if (!o) {
                    ++drawn;
                } else if (o->hidden) {
                    o->Show(false);
                    ++drawn;
                }
            }
            if (QelFile* frame = mScreenSelect ? mScreenSelect->PuzzleFrame : nullptr) {
                if (SceneObject* o = frame->FindObject("PUZZLE_MODE_PRESSED"))
                    o->Hide(false);
                if (SceneObject* o = frame->FindObject("PUZZLE_MODE"))
                    o->Show(false);
            }
            record->JigsawScene = jigsaw;
        } else {
            delete jigsaw;
        }
    }

    scene->depthShading = false;
    if (mScreenSelect)
        mScreenSelect->CloseHelp(false);
    record->HOScene = true;
    scene->hiddenObjectMode = true;
    record->HOItem = c.argument;
    record->AllFound = false;
    record->HOSceneItems.clear();

    std::vector<int> candidates;
    for (size_t i = 0; i < scene->objects.size(); ++i) {
        const SceneObject* o = scene->objects[i];
        if (!o || (o->flags & Orvo::kFlagStatic) || o->excluded || o->effectType == Orvo::Dark)
            continue;
        // A hidden object still qualifies when the object it is linked to as a part has a nonzero
        // alpha.
        if (o->hidden && !(o->partLink && o->partLink->alpha != 0))
            continue;
        candidates.push_back(static_cast<int>(i));
    }
    // Tells which candidates must survive the thinning: those whose raw name is the goal, and
    // those joined to another object.
    auto keep = [&](int objectIndex) {
        const SceneObject* o = scene->objects[static_cast<size_t>(objectIndex)];
        const char* raw = scene->GetName(o->nameIndex);
        return (raw && EqualNoCase(raw, c.argument)) || InPair(o);
    };
    // Random candidates are dropped until 12 remain. If 15 of 20 have to be kept, it stops at 15;
    // without the check for that, the loop would never end.
    while (static_cast<int>(candidates.size()) > kHiddenObjectCandidates) {
        // The goal and the composite items always stay; with only those left the thinning ends.
        if (std::all_of(candidates.begin(), candidates.end(), keep))
            break;
        const size_t i = static_cast<size_t>(Orvo::CrtRand()) % candidates.size();
        if (!keep(candidates[i]))
            candidates.erase(candidates.begin() + static_cast<long>(i));
    }
    // The same candidates always come in the same order.
    const int r = Orvo::CrtRand();
    // The thinning above still used the ordinary random sequence, so the choice of items can vary
    // while the order of a given choice does not. The value drawn just before reseeds the
    // generator afterwards, so that later draws elsewhere do not follow this fixed sequence.
    Orvo::CrtSRand(100);
    while (!candidates.empty()) {
        const size_t i = static_cast<size_t>(Orvo::CrtRand()) % candidates.size();
        // What is stored is the index into the scene's objects, so the list holds only as long as
        // that order stays the same.
        record->HOSceneItems.push_back(candidates[i]);
        candidates.erase(candidates.begin() + static_cast<long>(i));
    }
    Orvo::CrtSRand(static_cast<uint32_t>(r));
}

// Sets the lamp in the command's own location only, whereas picking a lamp from the strip flips it
// in every loaded one.
void Player::CmdLamp(const CommandCall& c)
{
    QelFile* scene = ItemScene(c);
    if (!scene)
        return;
    const bool on = ParseScriptInt(c.argument.c_str()) > 0;
    if (c.code == SC_FLASHLIGHT)
        scene->flashlightOn = on;
    else
        scene->uvLampOn = on;
}

void Player::CmdRain(const CommandCall& c)
{
    if (!mScreenSelect)
        return;
    mScreenSelect->RAIN = ParseScriptInt(c.argument.c_str()) > 0;
    // Only an instant run moves the level itself; otherwise the switch changes and the level is
    // left as it was.
    if (c.instant)
        mScreenSelect->RainLevel = mScreenSelect->RAIN ? 1.0f : 0.0f;
}

void Player::CmdGui(const CommandCall& c)
{
    if (mScreenSelect)
        mScreenSelect->GUI = ParseScriptInt(c.argument.c_str()) > 0;
}

void Player::CmdFade(const CommandCall& c)
{
    if (!mScreenSelect)
        return;
    const bool on = ParseScriptInt(c.argument.c_str()) > 0;
    mScreenSelect->FadeOn = on;
    const ScreenRecord* record = ItemScreen(c);
    // The level jumps to its end value in an instant run or when the command's location has
    // transitions off. Without a location it is left for the fade to move.
    if (c.instant || (record && !record->Transition))
        mScreenSelect->FadeLevel = on ? 255.0f : 0.0f;
    if (!on)
        return;
    // Fading in the dark also takes the music down; switching the fade off returned earlier and
    // leaves the music alone.
    if (Orvo::MusicInterface* music = mApp ? Orvo::GetAppMusicInterface(mApp) : nullptr)
        music->FadeOutAll(true, MusicManager::kFadeOutAllSpeed);
    if (mApp && mApp->mBoard && mApp->mBoard->mMusicManager)
        mApp->mBoard->mMusicManager->mMusicGain = 0.0f;
}

void Player::CmdFreeze(const CommandCall& c)
{
    // An empty argument stores -1, distinct from the 0 that CmdCursor writes.
    if (mScreenSelect)
        mScreenSelect->FreezeTime = c.argument.empty() ? -1.0f : ParseScriptDecimal(c.argument.c_str());
}

void Player::CmdPuzzle(const CommandCall& c)
{
    ScreenRecord* record = ItemScreen(c);
    // A location gets one puzzle; a further command for it is ignored and does not replace the
    // first.
    if (!record || !record->Scene || record->Puzzle || !gPuzzleMaker)
        return;
    record->Puzzle = gPuzzleMaker(c.argument, record->Scene);
}

// Leads back to the main menu with the profile marked for a restart. The program itself is closed
// by CmdShutdown.
void Player::CmdQuit(const CommandCall&)
{
    if (ProfileRecord* profile = Profile())
        profile->bRestart = true;
    if (mMainMenu)
        mMainMenu->mReturnToMenu = true;
}

void Player::CmdShutdown(const CommandCall&)
{
    if (mApp)
        mApp->Shutdown();
}
