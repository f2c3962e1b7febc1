// The in-game screen's pointer moves, releases and keys: the active location's puzzle fed with
// them, the hover state of the HUD, the restart of a puzzle close-up, the zoom-out from a
// close-up and the mode buttons of a search that has a jigsaw variant.
#include "game/script/ScreenSelect.h"

#include "app/Strings.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Diary.h"
#include "game/script/Player.h"
#include "game/script/WeatherLayer.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/MessageBox.h"
#include "game/shell/ScreenTransition.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char kEscape = 27;

void SetShown(Orvo::SceneObject* object, bool shown)
{
    if (!object)
        return;
    if (shown)
        object->Show(false);
    else
        object->Hide(false);
}

// Where a delayed command's object lies in a scene that is about to be replaced: the object at
// the same place of the fresh scene when it carries the same name, else the first of that name.
Orvo::SceneObject* Counterpart(Orvo::QelFile* old, Orvo::QelFile* fresh, Orvo::SceneObject* object)
{
    const auto at = std::find(old->objects.begin(), old->objects.end(), object);
    if (at == old->objects.end())
        return nullptr;
    const size_t position = static_cast<size_t>(at - old->objects.begin());
    if (position < fresh->objects.size() && fresh->objects[position]->nameIndex == object->nameIndex)
        return fresh->objects[position];
    const char* name = old->GetObjectName(static_cast<int>(position));
    return name ? fresh->FindObject(name) : nullptr;
}

} // namespace

void ScreenSelect::MouseMove(int x, int y)
{
    if (JournalOpen) {
        if (Journal)
            Journal->MouseMove(x, y);
        return;
    }
    if (!IsOverPanel(x, y) && !MessageOpen && std::fabs(x - CameraX) > 100)
        CameraX = static_cast<float>(x);
    MouseX = x;
    MouseY = y;
    if (ScreenRecord* active = ActiveScreen())
        if (active->Puzzle)
            active->Puzzle->MouseMove(x, y);
    UpdateHover(x, y);
}

void ScreenSelect::UpdateHover(int x, int y)
{
    if (GUI) {
        LeftArrowHover = IsOverObject(Hud.LeftArrow, x, y);
        RightArrowHover = IsOverObject(Hud.RightArrow, x, y);
        HintHover = IsOverObject(Hud.HintButton, x, y);
        if (ThePlayer && ThePlayer->ExecuteCommand(SC_IFSET, "HAVEDIARY", nullptr, nullptr, nullptr, false)) {
            Orvo::QelFile* button = Hud.DiaryAnim ? Hud.DiaryAnim->childScene : nullptr;
            DiaryHover = button && button->HitTest(x, y, 0, 32) >= 0;
        }
        if (MessageAlpha > 0 && Hud.Ok) {
            // The box's scene loads what the pixel test needs.
            if (Hud.Ok->scene)
                Hud.Ok->scene->Draw(nullptr, 0);
            OkHover = IsOverObject(Hud.Ok, x, y);
        }
    }

    MenuHover = IsOverObject(Hud.Menu, x, y);
    if (MenuHover) {
        DiaryHover = false;
        // The top banner gives way while the pointer rests on the menu button.
        TopMessageTime = std::min(TopMessageTime, 1.0f);
    }

    ShopHover = false;
    for (AchievementPopup& popup : AchievementPopups) {
        if (popup.time >= 1)
            continue;
        ScreenRecord* active = ActiveScreen();
        const bool inShop = active && (active->Name == "PENGUIN_IGLOO" || active->Name == "PENGUIN_IGLOO_ZI_1");
        Orvo::SceneObject* shop = AchievementsScene ? AchievementsScene->FindObject("SHOP_UNPRESSED") : nullptr;
        if (!inShop && IsOverObject(shop, x, y)) {
            popup.time = 0.5f;
            ShopHover = true;
        }
        break;
    }
}

void ScreenSelect::KeyChar(char c)
{
    if (c != kEscape)
        return;
    MenuHover = true;
    MenuPressed = true;
    RunHudButtonActions(MouseX, MouseY);
    MenuHover = false;
    MenuPressed = false;
}

void ScreenSelect::MouseUp(int x, int y, int clickCount)
{
    if (ZoomImage)
        return;
    if (JournalOpen) {
        if (Journal)
            Journal->MouseUp(x, y, clickCount);
        return;
    }
    const bool transition = App && App->IsTransitionActive();
    if (ClueNoticeTime > 0 || QuakeTime > 0 || FadeLevel > 0 || transition)
        return;

    if (MessageOpen && MessageTallFooter) {
        if (MessageClosePressed && (IsOverObject(Hud.Close, x, y) || !MessageRect.Contains(x, y)))
            MessageOpen = false;
        if (OkPressed)
            MessageOpen = false;
        if (!TalkMode) {
            MessageClosePressed = false;
            OkPressed = false;
            ClosePressed = false;
            return;
        }
    }

    if (App && App->IsTransitionActive())
        return;

    ScreenRecord* active = ActiveScreen();
    if (active && active->Puzzle)
        active->Puzzle->MouseUp(x, y, clickCount);

    active = ActiveScreen();
    if (active && active->IsCloseUp()) {
        if (RestartPressed && active->Puzzle) {
            // Only a real yes restarts: a box that could not open asked nothing.
            const int answer = DoMessageBox(GetString("RESTART_QUESTION"), GetString("RESTART"), true, false, true,
                                            false);
            if (answer > 0)
                RestartPuzzle();
        }
        if (ClosePressed && !HeldItem) {
            FireSpawn();
            ZoomOutDone = true;
            if (ScreenTransition* fade = App && App->mBoard ? App->mBoard->mTransition : nullptr)
                fade->mFadingOut = true;
            ZoomingOut = true;
            if (Weather)
                Weather->RestoreSnow();
        }
    }

    active = ActiveScreen();
    if (PuzzleFrame && active && active->JigsawScene && active->HOScene) {
        const int hit = PuzzleFrame->HitTest(x, y, 0, 32);
        const char* name = hit >= 0 ? PuzzleFrame->GetObjectName(hit) : nullptr;
        const std::string button = name ? Orvo::ToUpper(name) : std::string();
        if (button == "PUZZLE_MODE_PRESSED") {
            TopMessageTime = 0;
            DraggedPiece = nullptr;
            JigsawMode = !JigsawMode;
        } else if (button == "HO_MODE_PRESSED") {
            DraggedPiece = nullptr;
            JigsawMode = !JigsawMode;
        } else if (button == "HELP_PRESSED" && JigsawMode) {
            DoMessageBox(GetString("JIGSAW_TEXT"), GetString("JIGSAW_HEADER"), false, false, false, false);
            DraggedPiece = nullptr;
        }
        SetShown(PuzzleFrame->FindObject("PUZZLE_MODE"), true);
        SetShown(PuzzleFrame->FindObject("PUZZLE_MODE_PRESSED"), JigsawMode);
        SetShown(PuzzleFrame->FindObject("HO_MODE"), true);
        SetShown(PuzzleFrame->FindObject("HO_MODE_PRESSED"), !JigsawMode);
        if (JigsawMode) {
            SetShown(PuzzleFrame->FindObject("HELP"), true);
            SetShown(PuzzleFrame->FindObject("HELP_PRESSED"), false);
        }
    }

    RunHudButtonActions(x, y);
    ClosePressed = false;
    RestartPressed = false;
    MenuPressed = false;
}

void ScreenSelect::RestartPuzzle()
{
    ScreenRecord* active = ActiveScreen();
    if (!active || !active->Puzzle || !active->Scene || !ThePlayer)
        return;
    const int screen = ActiveScreenID;
    const float keptSkip = active->Puzzle->fSkip;
    delete active->Puzzle;
    active->Puzzle = nullptr;

    Orvo::QelFile* old = active->Scene;
    auto* fresh = new Orvo::QelFile(App, old->name, false);
    // Commands still waiting in the delayed queue keep the objects they were bound to; they are
    // moved over to the fresh scene so none is left pointing into the old one.
    for (DelayedCommand& delayed : ThePlayer->mDelayed)
        if (delayed.command.target && delayed.command.target->scene == old)
            delayed.command.target = Counterpart(old, fresh, delayed.command.target);
    if (HeldPart && HeldPart->scene == old)
        HeldPart = nullptr;
    // A location object in hand goes back to its place: the fresh scene has it at home. Every
    // item's cursor object moves over, so none is left pointing into the old scene.
    if (HeldItem && HeldItem->cursorObject && HeldItem->cursorObject->scene == old)
        HeldItem = nullptr;
    auto moveCursors = [old, fresh](std::vector<ScriptItem>& items) {
        for (ScriptItem& item : items)
            if (item.cursorObject && item.cursorObject->scene == old)
                item.cursorObject = Counterpart(old, fresh, item.cursorObject);
    };
    moveCursors(ThePlayer->mItems);
    for (ScreenRecord& record : Screens)
        moveCursors(record.Items);
    fresh->needsBackground = old->needsBackground;
    delete old;
    active->Scene = fresh;

    ThePlayer->BindScreenObjects(screen);

    if (screen < 0 || screen >= static_cast<int>(Screens.size()))
        return;
    if (CEventListener* puzzle = Screens[static_cast<size_t>(screen)].Puzzle) {
        puzzle->fSkip = keptSkip;
        puzzle->Restart();
    }
    RunInitAction("RESTART", false);
}
