// The in-game screen's frame: the order of the per-frame update, the layers of the drawing and
// the order in which a click is offered to the screen's features. The features' own steps live
// in their files; this one only decides when each runs.
#include "game/script/ScreenSelect.h"

#include "app/Strings.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneDamage.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/HelpWindow.h"
#include "game/shell/Intro.h"
#include "game/shell/MainMenu.h"
#include "game/shell/MenuFrame.h"
#include "game/shell/MessageBox.h"
#include "game/shell/ProfileRecord.h"
#include "game/shell/ScreenTransition.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/ImageRegistry.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceIds.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
// How dark a close-up stands behind a message box: in sight, but plainly not the thing to click.
constexpr int kUnderBoxVeilAlpha = 128;

ScreenTransition* TransitionOf(GameApp* app)
{
    return app && app->mBoard ? app->mBoard->mTransition : nullptr;
}

bool TransitionRunning(GameApp* app)
{
    return app && app->IsTransitionActive();
}

// An overlay video of the Player, drawn by the screen over the location.
Intro* OverlayVideo(Player* player)
{
    return player && player->mIntro && player->mIntro->mEmbedded ? player->mIntro : nullptr;
}

// A scene drawn into the transition's picture of the 3D display is drawn as that display shows
// it: a plain blit would show what only a lamp reveals (the cave's footprints) everywhere.
void DrawScene(Orvo::QelFile* scene, Orvo::Graphics* g, int pass, bool as3D)
{
    const bool was3D = g->mIs3D;
    g->mIs3D = was3D || as3D;
    scene->Draw(g, pass);
    g->mIs3D = was3D;
}

bool AnyShown(const Orvo::QelFile* scene)
{
    if (scene)
        for (const Orvo::SceneObject* o : scene->objects)
            if (!o->hidden)
                return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Update

void ScreenSelect::Update(float dt)
{
    const float s = dt * 0.01f;
    const bool dialog = GameDialogOpen();

    // The question whether to show the tutorial, once the journal is in the player's hands.
    if (ThePlayer && ThePlayer->fShowHelp > 0 && !dialog && !JournalOpen && ThePlayer->HasFlag("HAVEDIARY")) {
        ThePlayer->fShowHelp -= s;
        if (ThePlayer->fShowHelp <= 0) {
            ThePlayer->fShowHelp = 0;
            const int answer = DoMessageBox(GetString("HELP_TEXT"), GetString("HELP"), true, false, true, false);
            RunInitAction(answer != 0 ? "SHOW_TUTORIAL" : "DISABLE_TUTORIAL", false);
        }
    }

    // A strategy guide opened from the game closes once it has a result, keeping its chapter.
    if (MainMenu* menu = Menu())
        menu->CloseFinishedHelpWindow();

    if (JournalOpen) {
        SetCursor("cursor");
        UpdateJournal(dt);
        return;
    }

    RainLevel = RAIN ? std::min(1.0f, RainLevel + 0.001f * dt) : std::max(0.0f, RainLevel - 0.001f * dt);
    UpdateWeather(dt);
    FocusSize = FocusOn ? std::max(10.0f, FocusSize - dt) : std::min(100.0f, FocusSize + dt * 0.5f);
    AdvanceAchievementPopups(dt);
    UpdateCamera(dt);
    UpdateJigsawSwitch(dt);
    // The active scene's pointer-following effects take the pointer from the scene.
    if (ScreenRecord* pointed = ActiveScreen())
        if (pointed->Scene) {
            pointed->Scene->pointerX = MouseX;
            pointed->Scene->pointerY = MouseY;
        }
    UpdateLampSpot();

    MissPenalty = std::max(0.0f, MissPenalty - s);
    FindStreakClock += s;

    if (QuakeTime > 0) {
        QuakeTime -= s;
        const float q = QuakeTime;
        const float a = 200 * std::sin(kPi * q);
        int px = QuakeX + static_cast<int>(std::sin(5 * q) * a);
        int py = QuakeY + static_cast<int>(std::cos(5 * q) * a);
        // In a window the pointer stays on it; window and client rectangles are one here.
        RECT r;
        if (App && App->mWindowed && App->mHWnd && GetWindowRect(App->mHWnd, &r)) {
            px = std::min(std::max(px, static_cast<int>(r.left)), static_cast<int>(r.right));
            py = std::min(std::max(py, static_cast<int>(r.top)), static_cast<int>(r.bottom));
        }
        SetCursorPos(px, py);
    }

    UpdateSkipMeter(dt);
    UpdateJigsawFrame(dt);
    UpdateNotices(dt);

    ScreenRecord* active = ActiveScreen();
    CEventListener* puzzle = active ? active->Puzzle : nullptr;
    HintMeterValue = puzzle && puzzle->IsInPlay() ? puzzle->fSkip : (ThePlayer ? ThePlayer->fHint : 0.0f);
    UpdateHintDelay(dt);
    UpdateHintControl(dt);

    UpdateJournalButton(s);

    if (GuiPanel) {
        GuiPanel->Update(dt);
        if (GUI)
            GuiPanel->sceneAlpha = std::min(255, GuiPanel->sceneAlpha + static_cast<int>(dt * 5.1f));
    }

    UpdatePanel(dt);

    if (MessageOpen) {
        MessageAlpha = std::min(1.0f, MessageAlpha + dt * 0.05f);
    } else {
        const bool wasShown = MessageAlpha > 0;
        MessageAlpha = 0;
        if (wasShown)
            FireSpawn();
    }

    UpdateZoom(dt);
    active = ActiveScreen();

    FadeLevel = FadeOn ? std::min(255.0f, FadeLevel + s * 255) : std::max(0.0f, FadeLevel - s * 255);

    TooltipTime -= dt * 0.02f;
    TopMessageTime -= s;
    if (FreezeTime > 0)
        FreezeTime = std::max(0.0f, FreezeTime - s);
    if (!HeldItem)
        TooltipRequest = true;

    if (TipScene) {
        TipScene->Update(dt);
        const float before = TipClock;
        TipClock += s;
        if (AnyShown(TipScene) && TipClock > 5 &&
            static_cast<int>(TipClock * 2) != static_cast<int>(before * 2))
            PlaySound("TIP_NOTICE");
    }

    if (ItemsScene)
        ItemsScene->Update(dt);
    if (SparkEmitter)
        SparkEmitter->Update(s);
    UpdateInventory(dt);

    if (ThePlayer && ThePlayer->mFadeOn)
        return;

    if (!dialog) {
        HudClock += s;
        for (ScreenRecord& record : Screens)
            if (record.Scene)
                record.Scene->sceneClock = HudClock;
        active = ActiveScreen();
        if (active && active->Scene) {
            active->Scene->Update(dt);
            if (active->IsCloseUp()) {
                const int parent = FindScreenIndex(active->ParentName);
                if (parent >= 0 && parent != ActiveScreenID && Screens[parent].Scene)
                    Screens[parent].Scene->Update(dt);
            }
        }
    }

    active = ActiveScreen();
    if (active) {
        PickHudPanel();
        PanelObject = GuiPanel ? GuiPanel->FindObject(ViewWidth() == 1280 ? "PANEL" : "PANEL_1024") : nullptr;
        if (PanelObject)
            PanelObject->x = static_cast<float>(ViewWidth() / 2 - GuiPanel->offsetX);
        if (IsOverObject(PanelObject, MouseX, MouseY) || IsOverObject(Hud.Unlock, MouseX, MouseY)) {
            PanelHover += s;
            if (PanelHover >= 0.3f && PanelHover < 1)
                PanelHover = 1;
        } else {
            PanelHover = std::max(0.0f, PanelHover - s);
        }
        CheckHiddenObjectsFound();
    }

    UpdatePointer(s);

    active = ActiveScreen();
    if (active && active->Puzzle)
        active->Puzzle->Update(dt);
    UpdateJigsawScene(dt);

    if (TipSoundPending && !ScriptSoundFlag)
        PlaySound("TIP");
    TipSoundPending = false;
    ScriptSoundFlag = false;
}

float ScreenSelect::CameraFactor(int layer) const
{
    // Without 3D acceleration every layer slides as the first.
    if (!(App ? App->Is3DAccelerated() : true))
        layer = 0;
    switch (layer) {
    case 1: return 1.0f / 5;
    case 2: return 1.0f / 6;
    case 3: return 1.0f / 7;
    default: return 0.25f;
    }
}

void ScreenSelect::UpdateCamera(float dt)
{
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    if (!scene)
        return;
    const int view = ViewWidth();
    // A close-up stands still even where its script came before its parent's: PARENT then found
    // no parent and left the scroll flag set, and the close-up's puzzle pieces would answer
    // clicks beside where they slid to.
    if (view == 1280 || !scene->depthShading || active->IsCloseUp()) {
        std::fill(scene->parallax, scene->parallax + 4, 0.0f);
        scene->parallaxActive = false;
        scene->layersMoving = false;
        return;
    }
    const float c = -(CameraX - view / 2.0f);
    float aim[4];
    for (int i = 0; i < 4; ++i)
        aim[i] = c * CameraFactor(i) - 128;
    float moved[4];
    bool moving = false;
    for (int i = 0; i < 4; ++i) {
        moved[i] = scene->parallax[i] + (aim[i] - scene->parallax[i]) * dt * 0.025f;
        if (std::fabs(aim[i] - moved[i]) >= 0.5f)
            moving = true;
    }
    // The layers snap onto their aims together, once every one of them is close.
    for (int i = 0; i < 4; ++i)
        scene->parallax[i] = moving ? moved[i] : aim[i];
    scene->parallaxActive = true;
    scene->layersMoving = moving;
}

void ScreenSelect::UpdateJournalButton(float s)
{
    if (OpenJournalRequest) {
        DiaryHover = true;
        JournalButtonOpen += s;
        if (JournalButtonOpen > 1) {
            JournalButtonOpen = 1;
            DiaryPressed = true;
            RunHudButtonActions(MouseX, MouseY);
            DiaryPressed = false;
            DiaryHover = false;
            OpenJournalRequest = false;
        }
    } else if (!JournalEntryAnim && JournalButtonOpen > 0) {
        JournalButtonOpen = std::max(0.0f, JournalButtonOpen - s);
    }

    if (JournalEntryAnim) {
        DiaryHover = true;
        Orvo::AnimationTrack* pencil = Hud.PencilAnim ? Hud.PencilAnim->track : nullptr;
        if (!(pencil && pencil->playing)) {
            const float before = JournalButtonOpen;
            if (JournalEntryOpening) {
                JournalButtonOpen += s;
            } else {
                if (before == 1)
                    PlaySound("DIARY_CLOSE");
                JournalButtonOpen -= s;
            }
            if (JournalButtonOpen >= 1 && before < 1) {
                JournalButtonOpen = 1;
                if (pencil) {
                    pencil->time = 0;
                    pencil->playing = true;
                }
                PlaySound("DIARY_ENTRY");
                JournalEntryOpening = false;
            } else if (JournalButtonOpen <= 0 && before > 0) {
                JournalButtonOpen = 0;
                JournalEntryAnim = false;
                JournalEntryOpening = true;
                DiaryHover = false;
                DiaryAnimTime = 0;
                if (pencil)
                    pencil->time = 1;
            }
        }
    }
    const float step = s * 5; // dt x 0.05
    DiaryAnimTime = DiaryHover ? std::min(1.0f, DiaryAnimTime + step) : std::max(0.0f, DiaryAnimTime - step);
}

void ScreenSelect::UpdatePanel(float dt)
{
    ScreenRecord* active = ActiveScreen();
    CEventListener* puzzle = active ? active->Puzzle : nullptr;
    bool wanted = PanelHover >= 0.3f || FindFlyingItem(false) || (puzzle && !puzzle->GetInstructions().empty()) ||
                  (active && active->HOScene && !active->AllFound) || LockedInventory ||
                  (active && active->IsCloseUp() && HasUsableItemHere());
    if (TransitionRunning(App) && !LockedInventory)
        wanted = false;
    if (wanted) {
        if (PanelSlide == 0)
            PlaySound("PANEL");
        PanelSlide = std::min(1.0f, PanelSlide + dt * 0.05f);
    } else {
        if (PanelSlide == 1)
            PlaySound("PANEL");
        PanelSlide = std::max(0.0f, PanelSlide - dt * 0.05f);
    }
}

void ScreenSelect::UpdateZoom(float dt)
{
    ScreenRecord* active = ActiveScreen();
    if (!active || !active->IsCloseUp()) {
        ZoomOutDone = false;
        return;
    }
    if (!ZoomingOut) {
        ZoomProgress = active->Transition ? ZoomProgress + dt * 0.012f * 0.9f : 1.0f;
        if (ZoomProgress >= 1) {
            ZoomProgress = 1;
            delete ZoomImage;
            ZoomImage = nullptr;
        }
        return;
    }
    ZoomProgress = active->Transition ? ZoomProgress - dt * 0.015f * 0.9f : 0.0f;
    if (ZoomProgress > 0.005f)
        return;
    ZoomProgress = 0.005f;
    delete ZoomImage;
    ZoomImage = nullptr;
    if (ZoomOutDone) {
        const int parent = FindScreenIndex(active->ParentName);
        if (parent >= 0) {
            SetActiveScreen(static_cast<unsigned>(parent));
        } else {
            // PARENT named no location: stay on the close-up instead of entering nothing.
            ZoomingOut = false;
            ZoomProgress = 1;
        }
    }
    ZoomOutDone = false;
}

void ScreenSelect::UpdatePointer(float s)
{
    (void)s;
    const bool dialog = GameDialogOpen();
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    MainMenu* menu = Menu();
    const bool helpWindow = menu && menu->mHelpWindow;

    const bool hoverRuns = scene && !dialog && MessageAlpha == 0 && HudClock > 1 && !IsOverPanel(MouseX, MouseY) &&
                           !HeldItem && !JigsawMode;
    bool pointerSet = false;
    if (hoverRuns) {
        GearVisible = false;
        const int hit = scene->HitTest(MouseX, MouseY, 6, 32);
        Orvo::SceneObject* hitObject = hit >= 0 && hit < scene->ObjectCount() ? scene->objects[hit] : nullptr;
        bool chosen = false;
        if (!HeldPart)
            chosen = UpdateHiddenObjectHover(hit);
        if (chosen) {
            pointerSet = true;
        } else {
            Orvo::SceneObject* candidate = nullptr;
            const int screen = ActiveScreenID;
            const bool hardest = Difficulty() == 2;
            for (int i = static_cast<int>(active->Items.size()) - 1; i >= 0; --i) {
                // A MOUSEIN or MOUSEOUT may change location; the rest of the walk is then moot.
                if (ActiveScreenID != screen || i >= static_cast<int>(Screens[screen].Items.size()))
                    break;
                ScriptItem& item = Screens[screen].Items[i];
                const bool hovered = hitObject && item.object == hitObject && !(hitObject->flags & 0x02);
                if (hovered) {
                    if (!item.hoverMark) {
                        item.hoverMark = true;
                        const int a = item.FindAction("MOUSEIN");
                        if (a >= 0 && ThePlayer) {
                            const std::vector<ScriptCommand> commands = item.actions[a].commands;
                            ThePlayer->RunCommands(commands, &item, false);
                        }
                        if (ActiveScreenID != screen || i >= static_cast<int>(Screens[screen].Items.size()))
                            break;
                    }
                    ScriptItem& again = Screens[screen].Items[i];
                    Orvo::SceneObject* cursor = again.cursorImage;
                    if (cursor) {
                        const bool magnify = cursor->scene &&
                                             Orvo::ToUpper(cursor->scene->NameOf(cursor)) == "MAGNIFY";
                        if (hardest && again.clickShowsTip && magnify) {
                            // On the hardest level a tip spot does not give itself away.
                        } else if (!candidate || again.onTop) {
                            candidate = cursor;
                        }
                    }
                } else if (item.hoverMark) {
                    item.hoverMark = false;
                    const int a = item.FindAction("MOUSEOUT");
                    if (a >= 0 && ThePlayer) {
                        const std::vector<ScriptCommand> commands = item.actions[a].commands;
                        ThePlayer->RunCommands(commands, &item, false);
                    }
                }
            }
            if (FreezeTime <= 0 && candidate) {
                SetCursorObject(candidate);
                pointerSet = true;
            }
        }
        // Glints of the location's marked objects restart once they have run out.
        if (ScreenRecord* glinting = ActiveScreen())
            for (ScriptItem& item : glinting->Items) {
                Orvo::SceneObject* o = item.object;
                if (o && o->glintMark && !(o->flags & Orvo::kFlagStatic) && o->glintTimer <= 0)
                    o->glintTimer = 0.1f;
            }
    }

    if (FreezeTime <= 0 && ((hoverRuns && !pointerSet) || (!hoverRuns && HoveredItem < 0) || NoticeRunning() ||
                            dialog || helpWindow))
        SetCursor("cursor");
    if (HeldItem || FreezeTime > 0 || DraggedPiece)
        SetCursorObject(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Draw

void ScreenSelect::PlaceWindow(ScreenRecord& active, int& x, int& y, int& w, int& h)
{
    Orvo::QelFile* scene = active.Scene;
    Orvo::Image* background = scene->backgroundImage;
    w = background ? background->mWidth : 1280;
    h = background ? background->mHeight : 800;
    const int view = ViewWidth();
    const int viewHeight = ViewHeight();
    if (scene->quakeTimer > 0) {
        x = scene->offsetX;
        y = scene->offsetY;
        return;
    }
    if (scene->pinned) {
        // A puzzle placed this scene itself and keeps it there.
        x = scene->offsetX;
        y = scene->offsetY;
        scene->baseOffsetX = x;
        scene->baseOffsetY = y;
        return;
    }
    if (w == 250)
        x = ZoomCentreX - 125;
    else if (w == 550)
        x = ZoomCentreX - 275;
    else if (view != 1280 && scene->depthShading && !active.IsCloseUp())
        // In a narrow view the layers of a scene that scrolls with the pointer carry its
        // centring (their offsets aim at -128 with the pointer in the middle): centred here as
        // well, the picture stopped short of the right edge whenever the pointer was right of
        // the middle, and showed black there.
        x = 0;
    else
        x = view / 2 - w / 2;
    if (view != 1280)
        x += scene->narrowShiftX;
    // Full screen on a wide display shows the picture from row 32 down (the top rows are cut).
    const int playTop = App ? App->mSourceOffsetY : 0;
    if (h > 800)
        // Taller than the screen: the puzzle that scrolls it (the ladder's climb) sets its height.
        y = scene->offsetY;
    else if (!background || h == 800)
        y = App && !App->mWindowed ? playTop : 0;
    else if (w == 250 || w == 550)
        y = ZoomCentreY - h / 2;
    else
        y = viewHeight / 2 + playTop - h / 2 - 50;
    if (w < 640) {
        x = std::max(x, 50);
        y = std::max(y, 100);
        x = std::min(x, view - w - 50);
        // The lower limit takes the width: the round windows are square anyway.
        y = std::min(y, viewHeight - 150 - w);
    }
    scene->offsetX = x;
    scene->offsetY = y;
    scene->baseOffsetX = x;
    scene->baseOffsetY = y;
}

void ScreenSelect::Draw(Orvo::Graphics* g)
{
    if (!g)
        return;
    const int view = ViewWidth();
    const int viewHeight = ViewHeight();
    g->SetClipRect(0, 0, view, viewHeight);
    if (ItemsScene)
        ItemsScene->Draw(nullptr, 0);

    const bool dialog = GameDialogOpen();
    const bool modal = IsMessageBoxOpen();
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    CEventListener* puzzle = active ? active->Puzzle : nullptr;
    const bool closeUp = active && active->IsCloseUp();
    ScreenTransition* transition = TransitionOf(App);
    Intro* overlay = OverlayVideo(ThePlayer);

    if (scene) {
        scene->glintsOff = Difficulty() > 0 || FreezeTime > 0 || dialog || modal || MessageOpen;
        scene->Draw(nullptr, 0);
    }
    // Behind a message box (the restart question) a close-up stays in sight, dimmed: hidden, it
    // left the player the parent room's blur and not the puzzle the question is about.
    const bool underBox = closeUp && modal && !dialog && !DrawingBlurSource;
    const bool shown = active && (DrawingBlurSource || !((closeUp && dialog) || (MessageOpen && SpawnFrame)));
    const bool as3D = DrawingTransitionSource && TransitionSourceOn3D;

    // The parent under a close-up, until the transition's blurred picture covers it.
    if (closeUp && (!transition || transition->mOverlayAlpha < 1)) {
        const int parent = FindScreenIndex(active->ParentName);
        if (parent >= 0 && parent != ActiveScreenID && Screens[parent].Scene) {
            Orvo::QelFile* parentScene = Screens[parent].Scene;
            // Placed as it stands when shown itself: a game resumed inside a close-up never
            // showed the room, which otherwise kept the origin and stood above its place. A
            // close-up under a close-up keeps the place its own zoom gave it.
            if (!Screens[parent].IsCloseUp()) {
                int px = 0, py = 0, pw = 0, ph = 0;
                PlaceWindow(Screens[parent], px, py, pw, ph);
            }
            parentScene->glintsOff = true;
            parentScene->weatherLayer = WeatherForScenes();
            parentScene->rainLevel = active->Outdoor ? RainLevel : 0.0f;
            DrawScene(parentScene, g, 0, as3D);
            if (Screens[parent].Puzzle)
                Screens[parent].Puzzle->Draw(g);
            SetupWeather(g, parent);
        }
    }

    int x = 0, y = 0, w = view, h = viewHeight;
    if (scene) {
        PlaceWindow(*active, x, y, w, h);
        scene->weatherLayer = WeatherForScenes();
        scene->rainLevel = active->Outdoor ? RainLevel : 0.0f;
        if (g->mIs3D && closeUp && transition)
            transition->Draw(g);
    }
    const bool smallWindow = scene && (w < view || h < viewHeight);

    // The snapshot the close-up zooms with.
    bool snapshot = false;
    Orvo::Graphics* snapshotGraphics = nullptr;
    if (closeUp && smallWindow && !ZoomImage && active->Transition &&
        ((ZoomProgress < 1 && !ZoomingOut) || (ZoomProgress > 0.005f && ZoomingOut))) {
        auto* image = new Orvo::MemoryImage();
        image->Create(w + 100, h + 100);
        image->ClearPixels();
        ZoomImage = image;
        if (!ZoomingOut && transition) {
            DrawingTransitionSource = true;
            TransitionSourceOn3D = g->mIs3D;
            transition->Start(this, true);
            DrawingTransitionSource = false;
        }
        snapshotGraphics = new Orvo::Graphics(ZoomImage);
        snapshotGraphics->mIs3D = g->mIs3D;
        snapshotGraphics->Translate(50 - x, 50 - y);
        {
            // The software draw reads back the pictures kept in their textures only.
            const Orvo::ImageRegistry::SoftwareSnapshot readBack;
            scene->Draw(snapshotGraphics, 0);
            if (puzzle)
                puzzle->Draw(snapshotGraphics);
            if (overlay)
                overlay->Render(snapshotGraphics, scene);
            SetupWeather(snapshotGraphics, -1);
        }
        snapshot = true;
    }

    if (!ZoomImage && shown && scene) {
        if (puzzle)
            puzzle->PreDraw(g);
        DrawScene(scene, g, 0, as3D);
        if (puzzle)
            puzzle->Draw(g);
        if (overlay)
            overlay->Render(g, scene);
        SetupWeather(g, -1);
    }

    // The lamp lights the location, so it goes under the blur of an open box: drawn over it, its
    // glow shone through the received-items frame and followed the pointer across the box.
    DrawLampLight(g);

    if (g->mIs3D && transition) {
        if (transition->IsActive())
            transition->Draw(g);
        if (active && !closeUp) {
            if (!dialog && !modal && !MessageOpen) {
                transition->mFadingOut = true;
                if (transition->mOverlayAlpha > 0)
                    transition->Draw(g);
            } else {
                // The location stays blurred behind an open dialog. A box opened during the
                // plain fade into a location gets its blur too once that fade lets it start:
                // the fade leaves the fade-out flag clear, and the location is not drawn
                // behind the received-items frame.
                if ((transition->mFadingOut || !transition->mBlurMode) && transition->mOverlayAlpha == 0) {
                    DrawingBlurSource = true;
                    DrawingTransitionSource = true;
                    TransitionSourceOn3D = true;
                    transition->Start(this, true);
                    DrawingTransitionSource = false;
                    DrawingBlurSource = false;
                }
                transition->Draw(g);
            }
        }
    }

    // The frame's buttons are kept for the clicks between frames. A location without a frame
    // (a close-up that fills the view leaves by its own way back) has none: the buttons of the
    // last framed close-up would take clicks where nothing shows.
    if (!closeUp || !smallWindow) {
        CloseObject = nullptr;
        RestartButton = nullptr;
    }
    // On the 2D display too: without its frame a close-up has no close button, and the player
    // could never leave it.
    if (closeUp && shown && smallWindow) {
        if (snapshot)
            DrawCloseUpFrame(snapshotGraphics, x, y, w, h);
        else if (!ZoomImage)
            DrawCloseUpFrame(g, x, y, w, h);
    }
    delete snapshotGraphics;

    if (underBox && shown) {
        g->SetColor(Orvo::Color(0, 0, 0, kUnderBoxVeilAlpha));
        g->FillRect(0, 0, view, viewHeight);
    }

    DrawZoomImage(g, closeUp, x, y);

    if (ThePlayer)
        ThePlayer->DrawFadeVeil(g);

    if (scene && FocusSize < 100 && FocusImage && !FocusObjectName.empty())
        if (Orvo::SceneObject* focus = scene->FindObject(FocusObjectName.c_str())) {
            const int side = static_cast<int>(FocusSize * 256);
            g->DrawImage(FocusImage, static_cast<int>(focus->x) + scene->offsetX - side / 2,
                         static_cast<int>(focus->y) + scene->offsetY - side / 2, side, side);
        }

    if (active && active->JigsawScene && active->HOScene)
        DrawJigsaw(g);

    // A puzzle's overlay (piano keys, hint pictures, its buttons) goes over the HUD, but never
    // over an open message box: the box is drawn with the HUD, so the overlay comes first then.
    // It waits for a close-up's zoom; an ordinary location has none, whatever the zoom value the
    // last close-up left (a maze entered on foot would otherwise never show its RESET button).
    const bool zoomAtRest = ZoomProgress == 1 || !closeUp;
    const bool puzzleOverlay = puzzle && !(SpawnFrame && MessageOpen) && shown && !underBox && zoomAtRest;
    const bool overlayUnderBox = MessageAlpha > 0;
    if (puzzleOverlay && overlayUnderBox)
        puzzle->DrawOverlay(g);
    // A blur is made of the location alone: the HUD, the pop-ups, the notices and the item in
    // hand are drawn sharp over it every frame, and a blurred copy under them showed each twice.
    const bool hudShown = !DrawingTransitionSource;
    if (hudShown) {
        DrawAchievementPopups(g);
        DrawHud(g);
    }
    if (scene)
        scene->Draw(g, 1);

    if (puzzleOverlay && !overlayUnderBox)
        puzzle->DrawOverlay(g);

    if (hudShown) {
        DrawHeldItem(g);
        DrawNotices(g);
    }

    if (FadeLevel > 0) {
        g->SetColor(Orvo::Color(0, 0, 0, static_cast<int>(FadeLevel)));
        g->FillRect(0, 0, view, viewHeight);
    }

    if (JournalOpen)
        DrawJournal(g);

    DrawDamagedScenes(g);
}

void ScreenSelect::DrawDamagedScenes(Orvo::Graphics* g)
{
    // Shown with the developer statistics only: a player never sees them.
    const std::vector<std::string>& reports = Orvo::DamagedSceneReports();
    if (!App || !App->mShowFPS || reports.empty() || !Orvo::FONT_OSPRAVENSMALL)
        return;
    Orvo::Font* font = Orvo::FONT_OSPRAVENSMALL;
    const int line = font->GetHeight() + 2;
    g->SetColor(Orvo::Color(0, 0, 0, 180));
    g->FillRect(0, 0, ViewWidth(), line * static_cast<int>(reports.size()) + 8);
    g->SetFont(font);
    g->SetColor(Orvo::Color(255, 120, 100));
    for (size_t i = 0; i < reports.size(); ++i)
        g->DrawString("Damaged scene: " + reports[i], 8, 4 + static_cast<int>(i) * line + font->GetAscent());
}

void ScreenSelect::DrawCloseUpFrame(Orvo::Graphics* g, int x, int y, int w, int h)
{
    Orvo::QelFile* frame = PickCloseUpFrame();
    if (!g || !frame)
        return;
    const int view = ViewWidth();
    frame->Draw(nullptr, 0);
    frame->offsetX = view / 2 - 512 + x + w / 2 - view / 2;
    frame->offsetY = y - (w == 550 ? 10 : 0) - (320 - h / 2);
    if (Orvo::SceneObject* border = frame->FindObject("FRAME"))
        border->Draw(g, nullptr, nullptr);
    CloseObject = frame->FindObject("CLOSE");
    if (CloseObject)
        CloseObject->Draw(g, nullptr, nullptr);
    if (ClosePressed)
        if (Orvo::SceneObject* pushed = frame->FindObject("CLOSE_PUSHED"))
            pushed->Draw(g, nullptr, nullptr);
    ScreenRecord* active = ActiveScreen();
    if (active && active->Puzzle && active->Puzzle->IsInPlay()) {
        RestartButton = frame->FindObject("OK");
        if (RestartButton) {
            Orvo::SceneObject* pressed = frame->FindObject("OK_PRESSED");
            // The 4:3 view sets the close-up 16 pixels higher than the wide one but the raised
            // help panel 32, and full screen on a display that cuts the picture's top rows sets
            // it 32 lower with the panel where it was: there the button, which every close-up's
            // frame shares, is lifted clear of the panel's edge. Elsewhere it stays where the
            // frame has it, above the panel already.
            float buttonY = RestartButton->homeY;
            if (PanelObject && GuiPanel) {
                const int panelTop = ViewHeight() - GuiPanel->GetObjectHeight(GuiPanel->PositionOf(PanelObject));
                const int half = frame->GetObjectHeight(frame->PositionOf(RestartButton)) / 2;
                buttonY = std::min(buttonY, float(panelTop - 2 - half - frame->offsetY));
            }
            RestartButton->y = buttonY;
            if (pressed)
                pressed->y = buttonY;
            RestartButton->Draw(g, nullptr, nullptr);
            if (RestartPressed && pressed)
                pressed->Draw(g, nullptr, nullptr);
            const int push = RestartPressed ? 1 : 0;
            const std::string caption = GetString("RESTART");
            g->SetFont(Orvo::FONT_OSPRAVENSMALL);
            g->SetColor(Orvo::Color(255, 255, 255, GuiPanel ? GuiPanel->sceneAlpha : 255));
            const int cx = static_cast<int>(RestartButton->x) + frame->offsetX + push;
            const int cy = static_cast<int>(RestartButton->y) + frame->offsetY + 7 + push;
            g->DrawString(caption, cx - g->StringWidth(caption) / 2, cy);
        }
    } else {
        RestartButton = nullptr;
    }
}

void ScreenSelect::DrawZoomImage(Orvo::Graphics* g, bool closeUp, int x, int y)
{
    if (!ZoomImage)
        return;
    if (!closeUp) {
        delete ZoomImage;
        ZoomImage = nullptr;
        ZoomOutDone = false;
        return;
    }
    const float p = ZoomProgress;
    const float k = p + 0.5f * std::sin(kPi * p);
    const int width = ZoomImage->mWidth;
    const int height = ZoomImage->mHeight;
    const int sw = static_cast<int>(width * k);
    const int sh = static_cast<int>(height * k);
    const float a = k >= 0.505f ? 1.0f : (p - 0.005f) * 2;
    const float f = (k - 0.005f) / 0.995f;
    const float toX = x + width / 2.0f - 50;
    const float toY = y + height / 2.0f - 50;
    const float cx = ZoomCentreX + (toX - ZoomCentreX) * f;
    const float cy = ZoomCentreY + (toY - ZoomCentreY) * f;
    g->SetModulateImages(true);
    g->SetColor(Orvo::Color(255, 255, 255, std::max(0, std::min(255, static_cast<int>(a * 255)))));
    g->DrawImage(ZoomImage, static_cast<int>(cx - sw / 2.0f), static_cast<int>(cy - sh / 2.0f), sw, sh);
    g->SetModulateImages(false);
}

void ScreenSelect::DrawHeldItem(Orvo::Graphics* g)
{
    if (!ItemsScene || !HeldItem || FreezeTime > 0 || !HeldItem->cursorObject)
        return;
    Orvo::SceneObject* d = HeldItem->cursorObject;
    Orvo::QelFile* s = d->scene ? d->scene : ItemsScene;
    const float px = static_cast<float>(MouseX - s->offsetX);
    const float py = static_cast<float>(MouseY - s->offsetY);
    HeldItem->currentX = HeldItem->targetX = px;
    HeldItem->currentY = HeldItem->targetY = py;
    d->x = px;
    d->y = py;
    d->scale = HeldItem->size;

    const char* fullName = s->GetName(d->nameIndex);
    Orvo::SceneObject* e = fullName ? s->FindObject(fullName) : nullptr;
    if (e) {
        const int dw = ItemsScene->GetRectWidth(d->frame);
        const int ew = ItemsScene->GetRectWidth(e->frame);
        if (ew > 0)
            e->scale = d->scale * dw / ew;
        e->angle = HeldItem->pickupDelay > 0 && HeldItem->arrived && !e->shadow
                       ? 20 * std::sin(6 * HeldItem->pickupDelay)
                       : 0.0f;
        e->x = e->homeX = d->x;
        e->y = e->homeY = d->y;
        e->Draw(g, nullptr, nullptr);
        if (Orvo::SceneObject* child = e->shadow) {
            child->x = e->x - (e->initX - child->initX) * e->scale / 100;
            child->y = e->y - (e->initY - child->initY) * e->scale / 100;
            child->scale = e->scale;
            child->Draw(g, nullptr, ItemsScene);
        }
        return;
    }
    d->Draw(g, nullptr, s);
    if (Orvo::SceneObject* child = d->shadow) {
        child->x = d->x - (d->initX - child->initX);
        child->y = d->y - (d->initY - child->initY);
        child->scale = d->scale;
        child->Draw(g, nullptr, ItemsScene);
    }
}

// ---------------------------------------------------------------------------------------------
// Clicks

void ScreenSelect::MouseDown(int x, int y, int clickCount)
{
    if (ZoomImage || OpenJournalRequest)
        return;
    if (JournalOpen) {
        JournalMouseDown(x, y, clickCount);
        return;
    }
    if (HeldItem && clickCount == -1) {
        ClearCursor();
        return;
    }
    if (NoticeHoldClick())
        return;
    if (NoticeRunning() || QuakeTime > 0 || FadeLevel > 0 || TransitionRunning(App) || ZoomOutDone ||
        FreezeTime > 0)
        return;
    if (!MessageOpen && AnyShown(TipScene) && TutorialHelpClick(x, y))
        return;

    const bool overPanel = IsOverPanel(x, y);
    if (!overPanel)
        ClearScreenHintMarks(true, true);

    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    const bool closeUp = active && active->IsCloseUp();
    if (closeUp && scene && !overPanel && !HeldItem) {
        Orvo::Image* background = scene->backgroundImage;
        const int w = background ? background->mWidth : 1280;
        const int h = background ? background->mHeight : 800;
        if (w < ViewWidth() || h < ViewHeight()) {
            const int wx = scene->offsetX, wy = scene->offsetY;
            bool outside;
            if (w == 250 || w == 550) {
                const float dx = x - (wx + w / 2.0f), dy = y - (wy + h / 2.0f);
                outside = dx * dx + dy * dy > (w / 2.0f) * (w / 2.0f);
            } else {
                outside = x < wx - 20 || x >= wx + w + 20 || y < wy - 20 || y >= wy + h + 20;
            }
            // The restart button sits on the frame, outside the window: its press asks about
            // the restart and must not take the close-up away as well.
            if (outside && !IsOverObject(RestartButton, x, y))
                ClosePressed = true;
        }
    }

    if (MessageOpen) {
        if (MessageTallFooter) {
            // The press belongs to the box, not to the close-up behind it: a talk box closed by a
            // click outside the window would otherwise take the window with it, and the next line
            // of the talk would open during the zoom-out only to be ended unread.
            ClosePressed = false;
            const bool inside = MessageRect.Contains(x, y);
            if (IsOverObject(Hud.Close, x, y)) {
                PlaySound("BUTTON");
                MessageClosePressed = true;
            } else if (!inside && !MessageHasOk) {
                MessageClosePressed = true;
            } else if (!inside) {
                PlaySound("BUTTON");
                OkHover = true;
                OkPressed = true;
            } else if (OkHover) {
                PlaySound("BUTTON");
                OkPressed = true;
            }
            return;
        }
        if (!TalkMode)
            return;
    }

    if ((ThePlayer && ThePlayer->mFadeOn) || TransitionRunning(App))
        return;
    if (closeUp) {
        if (IsOverObject(CloseObject, x, y)) {
            PlaySound("BUTTON");
            ClosePressed = true;
        }
        if (IsOverObject(RestartButton, x, y)) {
            PlaySound("BUTTON");
            RestartPressed = true;
        }
    }

    if (active && active->Puzzle && !RestartPressed)
        active->Puzzle->MouseDown(x, y, clickCount);
    if (JigsawClick(x, y, clickCount))
        return;
    if (HiddenObjectClick(x, y, clickCount))
        return;

    active = ActiveScreen();
    if (!active || !active->Scene || overPanel || JigsawMode) {
        if (HeldItem)
            ClearCursor();
        else
            HudPress(x, y);
        return;
    }
    if (HeldItem) {
        UseHeldItem(x, y, clickCount);
        return;
    }
    if (MorphObjectClick(x, y, clickCount))
        return;
    ClickScriptObjects(x, y, clickCount);
}

// ---------------------------------------------------------------------------------------------
// Pointer shapes of the board's cursor scene

void ScreenSelect::SetCursor(const char* name)
{
    if (App && App->mBoard)
        App->mBoard->SetCursor(name);
}

void ScreenSelect::SetCursorObject(Orvo::SceneObject* cursor)
{
    if (App && App->mBoard)
        App->mBoard->SetCursorObject(cursor);
}
