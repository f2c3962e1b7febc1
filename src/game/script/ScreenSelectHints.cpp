// The in-game screen's hint control: the skip meter of a puzzle, the press and its short delay,
// the hint (a hidden object, a scripted mark or the way towards the nearest location with
// something to do), the skip, the control's animation, and the HUD presses that complete on
// release (journal, menu, hint).
#include "game/script/ScreenSelect.h"

#include "app/Random.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Diary.h"
#include "game/script/Player.h"
#include "game/shell/DifficultyScreen.h"
#include "game/shell/MainMenu.h"
#include "game/shell/OptionsScreen.h"
#include "game/shell/ProfileRecord.h"

#include <algorithm>

namespace {

constexpr float kMessageSeconds = 5.0f;

bool AnyHintMark(const Orvo::QelFile* scene)
{
    if (scene)
        for (const Orvo::SceneObject* o : scene->objects)
            if (o->hintMark)
                return true;
    return false;
}

void Mark(Orvo::SceneObject* object)
{
    if (!object)
        return;
    object->hintMark = true;
    object->hintTimer = 0;
}

// An entry of a search list that can still be found by a click.
Orvo::SceneObject* Findable(Orvo::QelFile* scene, int index)
{
    if (!scene || index < 0 || index >= scene->ObjectCount())
        return nullptr;
    Orvo::SceneObject* o = scene->objects[static_cast<size_t>(index)];
    if (o->hidden || o->inactive || o->invisible || (o->flags & 0x02))
        return nullptr;
    return o;
}

CEventListener* PuzzleInPlay(ScreenRecord* record)
{
    CEventListener* puzzle = record ? record->Puzzle : nullptr;
    return puzzle && puzzle->IsInPlay() ? puzzle : nullptr;
}

// The profile's difficulty: the main menu's record, or the game's own without a menu.
int ProfileDifficulty(const ScreenSelect& screen)
{
    if (screen.ThePlayer)
        if (ProfileRecord* profile = screen.ThePlayer->Profile())
            return profile->mDifficulty;
    return screen.Difficulty();
}

} // namespace

bool ScreenSelect::ProbeHint(unsigned screen)
{
    if (screen >= Screens.size() || !ThePlayer)
        return false;
    ScriptItem* init = ThePlayer->FindItem("INIT", &Screens[screen].Items);
    if (!init)
        return false;
    const int action = init->FindAction("HINT");
    if (action < 0)
        return false;
    // A copy: the commands run against the lists they came from.
    const std::vector<ScriptCommand> commands = init->actions[static_cast<size_t>(action)].commands;
    ThePlayer->RunCommands(commands, init, false);
    if (screen >= Screens.size() || !Screens[screen].Scene)
        return false;
    bool found = false;
    for (Orvo::SceneObject* o : Screens[screen].Scene->objects)
        if (o->hintMark) {
            o->hintMark = false;
            found = true;
        }
    return found;
}

void ScreenSelect::UpdateSkipMeter(float dt)
{
    if (!ThePlayer || ThePlayer->mFadeLevel != 0 || GameDialogOpen())
        return;
    CEventListener* puzzle = PuzzleInPlay(ActiveScreen());
    if (!puzzle)
        return;
    const float s = dt * 0.01f;
    const int difficulty = ProfileDifficulty(*this);
    const float before = puzzle->fSkip;
    puzzle->fSkip += s / (difficulty == 0 ? 60.0f : difficulty == 1 ? 90.0f : 120.0f);
    if (puzzle->fSkip >= 1) {
        if (before < 1)
            PlaySound("HINT_READY");
        puzzle->fSkip = 1;
    }
    if (puzzle->fSkip < 0)
        puzzle->fSkip = 0;
}

void ScreenSelect::RunHudButtonActions(int x, int y)
{
    (void)x, (void)y;
    ScreenRecord* active = ActiveScreen();
    if (!active || !active->Scene || !active->Scene->loaded || (ThePlayer && ThePlayer->mFadeOn))
        return;

    if (DiaryHover && DiaryPressed) {
        if (!Journal)
            Journal = CreateJournal();
        Journal->PrevPageID = -1;
        Journal->PageFade = 0;
        Journal->OpenZoom = 0;
        Journal->Closing = false;
        // The film strip starts pushed in behind the book.
        if (Orvo::SceneObject* book = Journal->FindObject("STATIC_JOURNAL"))
            for (const char* name : {"FILMSTRIP", "FILMSTRIP_UP", "FILMSTRIP_DOWN"})
                if (Orvo::SceneObject* strip = Journal->FindObject(name))
                    strip->x = book->x;
        Journal->TakeSnapshot();
        JournalOpen = true;
        DiaryHover = false;
        DiaryPressed = false;
    }

    if (MenuHover && MenuPressed) {
        // A display change shows the options again on the new display, after every switch the
        // player makes; what is pressed in the last of them is what counts.
        int result = RunOptionsDialog(1);
        while (result == 100)
            result = RunOptionsDialog(1);
        if (result == 2) {
            if (MainMenu* menu = Menu())
                menu->mReturnToMenu = true;
        } else if (result == 3) {
            RunDifficultyDialog();
        }
    }

    if (HintHover && HintPressed) {
        HintHover = false;
        HintPressed = false;
        CEventListener* puzzle = PuzzleInPlay(ActiveScreen());
        const float meter = puzzle ? puzzle->fSkip : ThePlayer ? ThePlayer->fHint : 0.0f;
        if (meter < 1 || HintDelay > 0) {
            ShowTopMessage(GetString(puzzle ? "SKIP_RELOAD" : "HINT_RELOAD"), kMessageSeconds);
        } else {
            LensFlareTime = 1;
            HintDelay = 0.8f;
        }
    }
}

void ScreenSelect::UpdateHintDelay(float dt)
{
    if (HintDelay <= 0)
        return;
    HintDelay -= dt * 0.01f;
    if (HintDelay > 0)
        return;

    if (CEventListener* puzzle = PuzzleInPlay(ActiveScreen())) {
        if (puzzle->fSkip < 1) {
            ShowTopMessage(GetString("SKIP_RELOAD"), kMessageSeconds);
            return;
        }
        puzzle->fSkip = 0;
        const bool completesItself = puzzle->Skip();
        PlaySound("HINT");
        if (ThePlayer)
            ++ThePlayer->mUsedSkips;
        if (!completesItself) {
            RunInitAction("SOLVED", false);
            RunInitAction("SKIP", false);
        }
        return;
    }

    if (!ThePlayer)
        return;
    if (ThePlayer->fHint < 1) {
        ShowTopMessage(GetString("HINT_RELOAD"), kMessageSeconds);
        return;
    }
    ClearScreenHintMarks(true, true);
    ScreenRecord* active = ActiveScreen();
    if (!active)
        return;
    if (active->HOScene && !active->AllFound) {
        GiveHiddenObjectHint();
    } else {
        GiveLocationHint();
    }
}

void ScreenSelect::GiveHiddenObjectHint()
{
    PlaySound("HINT");
    JigsawMode = false;
    ++ThePlayer->mUsedHints;

    RunInitAction("HINT", false);
    // The script may have changed the location.
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    if (!scene)
        return;
    if (AnyHintMark(scene)) {
        PlaySound("HINT");
        ThePlayer->fHint = 0;
    }

    int findable = 0;
    for (int index : active->HOSceneItems)
        if (Findable(scene, index))
            ++findable;

    // A found composite item whose target still waits for its part: point at the target.
    for (int index : active->HOSceneItems) {
        if (index < 0 || index >= scene->ObjectCount())
            continue;
        Orvo::SceneObject* o = scene->objects[static_cast<size_t>(index)];
        if (!o->hidden || !o->isPlacedPart || !o->partLink)
            continue;
        Orvo::SceneObject* target = o->partLink->partLink;
        if (!target || target->hidden || (target->flags & 0x02))
            continue;
        Mark(target);
        Mark(target->shadow);
        ThePlayer->fHint = 0;
        return;
    }

    if (ThePlayer->fHint > 0 && findable != 0) {
        // One of the first five still to find, so the hint stays near the top of the list.
        const int r = Orvo::CrtRand() % std::min(findable, 5);
        int seen = 0;
        for (int index : active->HOSceneItems) {
            Orvo::SceneObject* o = Findable(scene, index);
            if (!o || seen++ != r)
                continue;
            Mark(o);
            ThePlayer->fHint = 0;
            break;
        }
    }
}

void ScreenSelect::GiveLocationHint()
{
    RunInitAction("HINT", false);
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    if (AnyHintMark(scene)) {
        PlaySound("HINT");
        ThePlayer->fHint = 0;
    }
    if (AnyHintMark(ItemsScene)) {
        PlaySound("HINT");
        ThePlayer->fHint = 0;
    }
    if (ThePlayer->fHint != 1) {
        ++ThePlayer->mUsedHints;
        return;
    }
    if (!active)
        return;

    // Nothing here: the exit on the shortest way to a location that has something to do. A way
    // that runs into the search's depth limit counts as one too, so only a location without any
    // way to follow says there is nothing to do; the scripts keep a hint within reach while the
    // story is open.
    int exit = -1;
    FindHintPath(static_cast<unsigned>(ActiveScreenID), 0, &exit);
    active = ActiveScreen();
    if (exit < 0 || !active || exit >= static_cast<int>(active->Items.size())) {
        ShowTopMessage(GetString("NOTHINGTODO"), kMessageSeconds);
        return;
    }
    ScriptItem& item = active->Items[static_cast<size_t>(exit)];
    if (item.object) {
        Mark(item.object);
    } else if (active->Scene) {
        if (!active->Scene->objects.empty())
            active->Scene->objects.front()->hintTimer = 0;
        active->Scene->hintPanel = true;
    }
}

void ScreenSelect::UpdateHintControl(float dt)
{
    const float s = dt * 0.01f;
    const float m = HintMeterValue;
    Orvo::SceneObject* flare = Hud.LensFlare;

    GearAngle += 0.1f * dt;
    LensFlareTime -= s;
    if (flare) {
        if (LensFlareTime > 0)
            flare->scale = std::min(100.0f, flare->scale + dt);
        else
            flare->scale = std::max(0.0f, flare->scale - dt);
    }

    if (m >= 1) {
        // A flash when the meter has just become full.
        if (HintMeterShown == 0)
            LensFlareTime = 1;
        HintMeterShown = std::min(1.0f, HintMeterShown + 0.02f * dt);
    } else if (!(LensFlareTime > 0)) {
        HintMeterShown -= 0.02f * dt;
        if (HintMeterShown < 0) {
            HintMeterShown = 0;
            Orvo::AnimationTrack* reload = Hud.CompassReload ? Hud.CompassReload->track : nullptr;
            if (reload) {
                if (m >= 0.2f)
                    reload->time = (m - 0.2f) / 0.8f;
                else
                    reload->time = std::max(0.0f, reload->time - s);
            }
        }
    }
}
