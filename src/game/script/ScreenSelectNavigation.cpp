// The in-game screen's moves between locations: leaving and entering with their script events,
// the close-up zoom and the way back out, the image budget of all locations, the journal's map
// and objectives, and the save on entering a plain location. Also the weather layer's life and
// its per-frame advance, since navigation is what keeps and clears its snow and drips.
#include "game/script/ScreenSelect.h"

#include "app/Strings.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Diary.h"
#include "game/script/Player.h"
#include "game/script/WeatherLayer.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "game/shell/MainMenu.h"
#include "game/shell/MusicManager.h"
#include "game/shell/ScreenTransition.h"
#include "graphics/Image.h"
#include "graphics/ImageRegistry.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Pixels of loaded images all locations may keep before the least recently seen are dropped.
constexpr long long kImageBudget = 25000000;

constexpr float kZoomStart = 0.005f;

long long Pixels(const Orvo::Image* image)
{
    return image ? static_cast<long long>(image->mWidth) * image->mHeight : 0;
}

// The pictures a scene loads for itself: its atlas and its two backgrounds.
long long ScenePixels(const Orvo::QelFile* scene)
{
    return Pixels(scene->atlasImage) + Pixels(scene->backgroundImage) + Pixels(scene->monochromeImage);
}

// What UnloadImages gives back: the scene's own pictures, its close-ups' and every object's own
// picture. The atlas counts too: it is most of a location.
int MeasureImages(const Orvo::QelFile* scene)
{
    if (!scene)
        return 0;
    long long total = ScenePixels(scene);
    for (const Orvo::SceneObject* o : scene->objects) {
        if (!o)
            continue;
        total += Pixels(o->ownImage);
        if (o->childScene)
            total += ScenePixels(o->childScene);
    }
    return static_cast<int>(std::min<long long>(total, 0x7fffffff));
}

void DropSceneImages(Orvo::QelFile* scene)
{
    delete scene->atlasImage;
    scene->atlasImage = nullptr;
    delete scene->backgroundImage;
    scene->backgroundImage = nullptr;
    delete scene->monochromeImage;
    scene->monochromeImage = nullptr;
    scene->imagesPending = true;
}

// The scene loads what it needs again at its next draw.
void UnloadImages(ScreenRecord& record)
{
    if (Orvo::QelFile* scene = record.Scene) {
        DropSceneImages(scene);
        for (Orvo::SceneObject* o : scene->objects) {
            if (!o)
                continue;
            if (o->childScene)
                DropSceneImages(o->childScene);
            delete o->ownImage;
            o->ownImage = nullptr;
        }
    }
    record.ImageMemory = 0;
}

long long TotalImageMemory(const std::vector<ScreenRecord>& screens)
{
    long long total = 0;
    for (const ScreenRecord& r : screens)
        total += r.ImageMemory;
    return total;
}

void RemoveDelayed(Player* player, bool (*drop)(const DelayedCommand&))
{
    if (!player)
        return;
    std::vector<DelayedCommand>& queue = player->mDelayed;
    queue.erase(std::remove_if(queue.begin(), queue.end(), drop), queue.end());
}

bool EndsWithNoCase(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && Orvo::ToUpper(text.substr(text.size() - tail.size())) == Orvo::ToUpper(tail);
}

// Runs the named "INIT" event of a location (not only the active one).
void RunScreenEvent(ScreenSelect& screen, int index, const char* event)
{
    Player* player = screen.ThePlayer;
    if (!player || index < 0 || index >= static_cast<int>(screen.Screens.size()))
        return;
    ScriptItem* init = player->FindItem("INIT", &screen.Screens[static_cast<size_t>(index)].Items);
    if (!init)
        return;
    const int action = init->FindAction(event);
    if (action < 0)
        return;
    const std::vector<ScriptCommand> commands = init->actions[static_cast<size_t>(action)].commands;
    player->RunCommands(commands, init, true);
}

// The journal's question marks, tasks and completed marks after entering a plain location.
void UpdateJournalObjectives(ScreenSelect& screen, int entered)
{
    Diary& journal = *screen.Journal;
    auto nameOf = [&](size_t i) -> std::string {
        const char* name = journal.GetObjectName(static_cast<int>(i));
        return name ? name : "";
    };
    auto visible = [&](size_t i) { return journal.objects[i] && !journal.objects[i]->hidden; };
    const std::string& enteredName = screen.Screens[static_cast<size_t>(entered)].Name;

    // The question mark of the location just entered turns into its marker.
    for (size_t i = 0; i < journal.objects.size(); ++i) {
        const std::string name = nameOf(i);
        if (name.size() < 10 || !visible(i) || !EndsWithNoCase(name, "_question"))
            continue;
        const std::string prefix = name.substr(0, name.size() - 9);
        if (Orvo::ToUpper(prefix) != enteredName)
            continue;
        journal.ShowByPrefix((prefix + "_location").c_str(), false);
        journal.HideByPrefix((prefix + "_question").c_str(), false);
        break;
    }

    // Each known location shows whether work is left there.
    for (size_t i = 0; i < journal.objects.size(); ++i) {
        const std::string name = nameOf(i);
        if (name.size() < 10 || !visible(i) || !EndsWithNoCase(name, "_location"))
            continue;
        const std::string prefix = name.substr(0, name.size() - 9);
        const int index = screen.FindScreenIndex(Orvo::ToUpper(prefix));
        if (index < 0)
            continue;
        const bool work = screen.ProbeHint(static_cast<unsigned>(index));
        if (work) {
            journal.ShowByPrefix((prefix + "_task").c_str(), false);
            journal.HideByPrefix((prefix + "_complete").c_str(), false);
        } else {
            journal.HideByPrefix((prefix + "_task").c_str(), false);
            journal.ShowByPrefix((prefix + "_complete").c_str(), false);
        }
    }

    // Probing marks what it found; none of that is a hint the player asked for.
    for (ScreenRecord& r : screen.Screens)
        if (r.Scene)
            for (Orvo::SceneObject* o : r.Scene->objects)
                if (o)
                    o->hintMark = false;
}

} // namespace

void ScreenSelect::SetActiveScreen(unsigned index)
{
    // Only an existing location can be entered: NAV=PREV before any plain location was left, or
    // a PARENT naming no location, passes an index of none.
    if (index >= Screens.size())
        return;
    const int next = static_cast<int>(index);
    const int old = ActiveScreenID;
    const bool oldValid = old >= 0 && old < static_cast<int>(Screens.size());
    // Records are re-read by index after every script run: nothing here adds records, but the
    // events may run anything.
    auto oldRecord = [&]() -> ScreenRecord* { return oldValid ? &Screens[static_cast<size_t>(old)] : nullptr; };
    auto newRecord = [&]() -> ScreenRecord& { return Screens[static_cast<size_t>(next)]; };
    const bool oldCloseUp = oldValid && oldRecord()->IsCloseUp();
    const bool newCloseUp = newRecord().IsCloseUp();
    const bool changes = next != old;

    if (changes && oldCloseUp && newRecord().Name != oldRecord()->ParentName) {
        delete ZoomImage;
        ZoomImage = nullptr;
        ZoomOutDone = false;
    }

    RemoveDelayed(ThePlayer, [](const DelayedCommand& d) {
        return d.command.code == SC_TALK || d.command.code == SC_TALK1;
    });

    if (oldValid)
        oldRecord()->ImageMemory = MeasureImages(oldRecord()->Scene);

    if (ThePlayer)
        ThePlayer->ExecuteCommand(SC_LOCK, std::string(), nullptr, nullptr, nullptr, false);

    RemoveDelayed(ThePlayer, [](const DelayedCommand& d) { return d.command.code == SC_SFX && d.delay > 0.5f; });

    if (TalkMode)
        FireSpawn();
    TopMessageTime = 0;
    MissPenalty = 0;
    FindStreak = 0;
    FindStreakClock = 0;

    RunScreenEvent(*this, old, "LEAVE");

    if (HeldPart) {
        HeldPart->Show(false);
        HeldPart = nullptr;
    }

    if (changes) {
        if (!oldCloseUp && !newCloseUp) {
            if (newRecord().Transition && App)
                App->StartTransition(this);
            if (oldValid && oldRecord()->HOScene) {
                PanelHover = -1;
                PanelSlide = 0;
            }
        } else if (oldValid && newRecord().Name == oldRecord()->ParentName && !ZoomOutDone) {
            // Back to the parent: the zoom-out runs first and calls again when it ends.
            if (ScreenTransition* transition = App && App->mBoard ? App->mBoard->mTransition : nullptr)
                transition->mFadingOut = true;
            ZoomingOut = true;
            FireSpawn();
            ZoomOutDone = true;
            return;
        }
    }

    EndFinishedVideo();
    CloseHelp(true);
    if (ThePlayer)
        ThePlayer->mFadeOn = 0;

    if (newCloseUp)
        for (AchievementPopup& popup : AchievementPopups)
            popup.time = std::max(popup.time, 0.8f);

    // Videos of a plain location do not play on behind another plain one.
    if (oldValid && !oldCloseUp && !newCloseUp)
        ReleaseVideos(oldRecord()->Scene);

    if (oldValid && !oldCloseUp && oldRecord()->Name != "PENGUIN_IGLOO")
        PrevScreenID = old;
    if (PrevScreenID != -1 && oldValid && oldRecord()->Puzzle)
        oldRecord()->Puzzle->MouseUp(MouseX, MouseY, 0);

    if (changes && newCloseUp && !oldCloseUp && Weather)
        Weather->SaveSnow();

    ActiveScreenID = next;
    TooltipTime = 0;
    FadeLevel = FadeOn ? 255.0f : 0.0f;

    newRecord().VisitAge = 0;
    for (ScreenRecord& r : Screens)
        if (r.ImageMemory != 0)
            ++r.VisitAge;

    if (Orvo::QelFile* scene = newRecord().Scene)
        scene->ClearHintMarks();

    if (newCloseUp) {
        ZoomProgress = kZoomStart;
        ZoomingOut = false;
        PlaySound("ZOOM_IN");
    } else {
        PanelHover = 0;
        if (oldCloseUp)
            PlaySound("ZOOM_OUT");
        if (PrevScreenID != -1 && ThePlayer &&
            ThePlayer->ExecuteCommand(SC_IFCLEAR, "FLASHLIGHT_ALWAYSON", nullptr, nullptr, nullptr, false)) {
            for (ScreenRecord& r : Screens)
                if (r.Scene) {
                    r.Scene->flashlightOn = false;
                    r.Scene->uvLampOn = false;
                }
            ThePlayer->ExecuteCommand(SC_CLEAR, "FLASHLIGHT", nullptr, nullptr, nullptr, false);
        }
    }

    if (Orvo::QelFile* scene = newRecord().Scene) {
        const int view = ViewWidth();
        if (view == 1280) {
            std::fill(scene->parallax, scene->parallax + 4, 0.0f);
        } else if (!newCloseUp && scene->depthShading) {
            const float j = view / 2 - CameraX;
            float offsets[4] = {j * 0.25f - 128, j / 5 - 128, j / 6 - 128, j / 7 - 128};
            if (!(App ? App->Is3DAccelerated() : true))
                offsets[1] = offsets[2] = offsets[3] = offsets[0];
            std::copy(offsets, offsets + 4, scene->parallax);
        }
    }

    if (Weather)
        Weather->ClearDrips();
    ClearScreenHintMarks(true, true);

    if (CEventListener* puzzle = newRecord().Puzzle)
        puzzle->OnEnter();

    RunScreenEvent(*this, next, "ENTER");

    if (App && App->mBoard && App->mBoard->mMusicManager)
        App->mBoard->mMusicManager->SetScreenFlags(!newRecord().Outdoor, newRecord().HOScene, newRecord().Water);

    while (TotalImageMemory(Screens) > kImageBudget) {
        struct Candidate {
            int screen;
            float score;
        };
        std::vector<Candidate> list;
        for (size_t i = 0; i < Screens.size(); ++i)
            if (Screens[i].VisitAge > 0 && Screens[i].ImageMemory > 0)
                list.push_back({static_cast<int>(i), static_cast<float>(Screens[i].VisitAge) *
                                                         static_cast<float>(Screens[i].ImageMemory)});
        // Only the location just entered holds images: nothing may go.
        if (list.empty())
            break;
        // One exchange pass over every pair puts a highest score first.
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = 0; j < list.size(); ++j)
                if (i != j && list[i].score > list[j].score)
                    std::swap(list[i], list[j]);
        UnloadImages(Screens[static_cast<size_t>(list.front().screen)]);
    }
    // The pictures stay loaded within the budget; their textures go back to their files once
    // the player has been elsewhere for a while.
    if (changes)
        Orvo::ImageRegistry::PlaceChanged();

    if (!newCloseUp && newRecord().HOScene)
        PlaySound("HO");

    if (Journal) {
        const std::string marker = Orvo::ToLower(newRecord().Name) + "_location";
        Orvo::SceneObject* location = Journal->FindObject(marker.c_str());
        Orvo::SceneObject* selection = Journal->FindObject("SELECTION");
        if (location && selection) {
            selection->x = location->x;
            selection->y = location->y;
        }
    }

    Navigating = true;
    if (!newCloseUp && !RestoringGame && ThePlayer && ThePlayer->mDelayed.empty()) {
        MainMenu* menu = ThePlayer->mMainMenu ? ThePlayer->mMainMenu : Menu();
        if (menu)
            menu->SaveProfile(menu->CurrentName());
    }
    Navigating = false;

    if (Journal && !newCloseUp)
        UpdateJournalObjectives(*this, next);
}

void ScreenSelect::EndFinishedVideo()
{
    if (Navigating || !ThePlayer || !ThePlayer->mIntro)
        return;
    Intro* video = ThePlayer->mIntro;
    if (!video->IsFinished())
        return;
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    const bool lastOverlay = video->mEmbedded && video->mNextName.empty();
    if (lastOverlay)
        FireSpawn();
    video->StopVideo();
    video->UpdateAndFireEvents(0, this, scene);
    if (lastOverlay)
        video->mNextName.clear();
}

// ---------------------------------------------------------------------------------------------
// Weather

WeatherLayer* ScreenSelect::CreateWeather()
{
    return new WeatherLayer(App);
}

void ScreenSelect::DestroyWeather()
{
    delete Weather;
    Weather = nullptr;
}

void ScreenSelect::UpdateWeather(float dt)
{
    // The layer holds still while a close-up zooms in or out.
    if (!Weather || !(ZoomProgress == 1 || ZoomProgress == kZoomStart))
        return;
    ScreenRecord* active = ActiveScreen();
    Weather->Update(dt * 0.8f, active ? active->Outdoor : true);
}
