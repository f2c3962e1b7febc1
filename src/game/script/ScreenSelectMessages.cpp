// The in-game screen talking to the player: the message box with its talk and received-items
// forms, the top banner, the tooltip and the tutorial help callout; also dropping a scene object
// held as the pointer and the screen's answer to video notifications.
#include "game/script/ScreenSelect.h"

#include "app/Strings.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"
#include "game/script/Player.h"
#include "game/shell/Intro.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cmath>

namespace {

// Radians per degree: help angles are kept in degrees while std::sin and std::cos take radians.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

int FontHeight(Orvo::Font* font)
{
    return font ? font->GetHeight() : 0;
}

void DrawCentred(Orvo::Graphics* g, const std::string& text, int x, int y)
{
    g->DrawTaggedString(text, x, y, -1, 0, true, 0, -1, -1);
}

// The help number of "TIP" and the tick of "CHECK_1" are kept in the objects' value float.
float& ValueOf(Orvo::SceneObject* o)
{
    return o->behaviourA;
}

// Accepts a null scene, so callers that may have no TipScene or PuzzleFrame test a single result.
Orvo::SceneObject* Find(Orvo::QelFile* scene, const char* name)
{
    return scene ? scene->FindObject(name) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Message box

void ScreenSelect::ShowMessage(const std::string& text, bool force, bool talk, bool spawnFrame)
{
    // Without force a refused message leaves no trace: text, mode and sound stay as they were, and
    // nothing is queued for later.
    if (!force && (MenuHover || IsMessageShown()))
        return;
    // The sound belongs to a box that was closed; replacing the text of an open one is silent, and
    // so is the received-items form.
    if (MessageOpen)
        MessageAlpha = 0; // the new text fades in over the old box
    else if (!spawnFrame)
        PlaySound(talk ? "TALK" : "MESSAGE_BOX");
    // Cuts a running banner short without lengthening one that is nearly over: 5 seconds become 1,
    // while 0.4 stays 0.4.
    TopMessageTime = std::min(TopMessageTime, 1.0f);

    TalkMode = talk;
    SpawnFrame = spawnFrame;
    OkHover = false;
    OkPressed = false;
    MessageOpen = true;
    // The width set here or in the talk case below is the one used for wrapping. The height is a
    // starting value, since DrawMessageBox works it out again from the text.
    MessageWidth = 400;
    MessageHeight = 300;
    MessageTallFooter = true;
    MessageText = text;
    MessageGrow = 20;
    MessageHasOk = true;
    if (talk) {
        MessageWidth = 800;
        MessageHeight = 70;
    }
}

// Lays the box out afresh on each call and then draws it. Besides drawing it writes MessageRect,
// the Hud button pointers, the button positions and the player's click point, so the order of its
// steps matters: the rectangle r is shifted and resized as it goes, and later steps use what
// earlier ones left in it.
void ScreenSelect::DrawMessageBox(Orvo::Graphics* g)
{
    if (!g || MessageAlpha <= 0)
        return;
    ScreenRecord* active = ActiveScreen();
    if (TalkMode && !(active && active->IsCloseUp())) {
        // A talk belongs to a close-up; anywhere else it ends at once, and so does its video.
        FireSpawn();
        if (ThePlayer && ThePlayer->mIntro) {
            ThePlayer->mIntro->StopVideo();
            ThePlayer->mIntro->mNextName.clear();
        }
        return;
    }

    const int W = ViewWidth();
    const float a = MessageAlpha;
    // SetActiveScreen starts a close-up's zoom at kZoomStart, and exactly 1 means it has ended.
    // Until then a talk gets neither its band nor its text.
    const bool zoomAtRest = ZoomProgress == 1;
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    // A talk on a close-up at rest darkens a band along the foot of its picture.
    const bool band = TalkMode && zoomAtRest && scene && scene->backgroundImage;
    g->SetFont(Orvo::FONT_OSPRAVENMEDIUM);
    int lineHeight = FontHeight(Orvo::FONT_OSPRAVENMEDIUM);
    int textHeight = 0;
    if (!MessageText.empty()) {
        // Text taller than 400 is squeezed by lowering the line height: 600 px at a line height of
        // 30 gives 30 * 450 / 600 = 22. The multiplication has to come first, as 450 / 600 in
        // integers is 0.
        textHeight = g->GetWrappedTextHeight(MessageWidth - 30, MessageText, lineHeight);
        if (textHeight > 400) {
            lineHeight = lineHeight * 450 / textHeight;
            textHeight = 400;
        }
    }
    // For 60 px of text with OK and the tall footer, a plain message becomes 260 high, received
    // items 360 and a talk 130.
    MessageHeight = textHeight + 100;
    if (SpawnFrame)
        MessageHeight += 100;
    if (MessageHasOk)
        MessageHeight += MessageTallFooter ? 100 : 70;
    if (TalkMode)
        MessageHeight -= 130;

    // The frame swells as it fades in: with MessageGrow 20 it is 10 px larger at half alpha and 20
    // px at full. The text rectangle r leaves this out, so the text does not move.
    const int grow = static_cast<int>(MessageGrow * a);
    const int w2 = MessageWidth + grow;
    const int h2 = MessageHeight + grow;
    Orvo::Rect r(W / 2 - MessageWidth / 2 + 15, TalkMode ? 50 : 320, MessageWidth - 30, MessageHeight - 12);
    const int centre = TalkMode ? (MessageHeight - 12) / 2 + 50 : 320;
    // The frame is centred on a middle line. For a talk 130 high that is 118 / 2 + 50 = 109, the
    // middle of the text rectangle that starts at 50.
    MessageRect = Orvo::Rect(W / 2 - w2 / 2 + 6, centre - h2 / 2 + 6, w2 - 12, h2 - 12);

    if (band) {
        const int bw = scene->backgroundImage->GetWidth();
        const int bh = scene->backgroundImage->GetHeight();
        // Replaces the centred frame with a strip as wide as the picture, ending at its lower
        // edge: a picture 720 high at offset 0 and a strip of 150 give a top of 570.
        MessageRect = Orvo::Rect(scene->offsetX, scene->offsetY + bh - h2, bw, h2);
        g->SetColor(Orvo::Color(0, 0, 0, static_cast<int>(a * 100)));
        g->FillRect(MessageRect);
    }

    Orvo::QelFile* found = FoundScene && FoundScene->loaded ? FoundScene : nullptr;
    if (SpawnFrame && found) {
        // Centres a layout 1280 wide in the view: a width of 1600 gives an offset of 160.
        found->offsetX = W / 2 - 640;
        found->Draw(g, 0);
        r.mY += 25;
    }
    // With "gui_found" the box's OK button is that scene's, and the pointer's hover test follows.
    if (found) {
        found->offsetX = W / 2 - 640;
        Hud.Ok = found->FindObject("OK");
        Hud.OkHighlight = found->FindObject("OK_HIGHLIGHT");
        Hud.OkPressed = found->FindObject("OK_PRESSED");
    }
    Orvo::SceneObject* ok = Hud.Ok;
    Orvo::SceneObject* okHighlight = Hud.OkHighlight;
    Orvo::SceneObject* okPressed = Hud.OkPressed;
    Orvo::QelFile* okScene = ok ? ok->scene : nullptr;

    if (MessageHasOk)
        r.mY -= 50;
    if (SpawnFrame)
        r.mY -= 70;
    // Taken before r.mHeight is replaced by the bare text height below, otherwise the button would
    // jump up into the text. For a plain message 260 high, r starts at 270 and is 248 high, so the
    // line is 270 + 248 - 80 = 438.
    const int okLine = r.mY + r.mHeight + (TalkMode ? 70 : SpawnFrame ? -50 : -80);

    if (!MessageText.empty()) {
        g->SetFont(Orvo::FONT_OSPRAVENMEDIUM);
        g->SetColor(Orvo::Color(255, 255, 255, static_cast<int>(a * 200)));
        if (TalkMode) {
            r.mWidth -= 20;
            r.mX += 10;
        } else if (SpawnFrame) {
            r.mWidth -= 50;
            r.mX += 25;
        }
        // Measured again because the narrower rectangle can wrap into more lines than the first
        // measurement counted.
        r.mHeight = g->GetWrappedTextHeight(r.mWidth, MessageText, lineHeight);
        r.mY += TalkMode ? 60 : -20;
        if (!TalkMode || zoomAtRest)
            g->DrawWrappedText(r, MessageText, lineHeight, 0);
    }

    if (SpawnFrame && ThePlayer && ItemsScene && !ThePlayer->mSpawnLater.empty()) {
        const int n = static_cast<int>(ThePlayer->mSpawnLater.size());
        // The emptiness test above keeps n from being zero. With r 320 wide, three items get 220 /
        // 3 = 73 px each, while a single one is held to 150.
        const int slot = std::min((r.mWidth - 100) / n, 150);
        for (int i = 0; i < n; ++i) {
            Orvo::SceneObject* item = ItemsScene->FindObject(ThePlayer->mSpawnLater[i].c_str());
            if (!item)
                continue;
            // Centres the row on r: three slots of 73 put the items at -73, 0 and +73 from the
            // middle. An item missing from ItemsScene is skipped but its slot stays empty.
            item->x = static_cast<float>(r.mX + r.mWidth / 2 - n * slot / 2 + slot / 2 + i * slot);
            item->y = static_cast<float>(r.mHeight / 3 + 350);
            item->scale = 100;
            item->Draw(g, nullptr, nullptr);
            // The items fly into the inventory from where the last of them was shown.
            ThePlayer->mClickX = static_cast<int>(item->x);
            ThePlayer->mClickY = static_cast<int>(item->y);
        }
    }

    if (!MessageHasOk || !ok || !okHighlight || !okPressed)
        return;
    // "gui_found" is drawn only with received items; the button still needs its pictures.
    if (okScene)
        okScene->LoadImages();
    // With the received-items frame the button hangs from its "BOX" object; without one it falls
    // back to the line worked out from the text.
    Orvo::SceneObject* box = SpawnFrame && found ? found->FindObject("BOX") : nullptr;
    const int y = (box ? static_cast<int>(box->y + 185) : okLine) - 40;
    // All three pictures share one place, so changing between them does not move the button. This
    // also runs for a talk, which then returns without drawing any of them.
    for (Orvo::SceneObject* o : {ok, okHighlight, okPressed}) {
        o->x = o->homeX;
        o->y = static_cast<float>(y);
        o->alpha = static_cast<float>(static_cast<int>(a * 255));
        o->hidden = true; // drawn here, never by the scene
    }
    if (TalkMode)
        return;
    // Remembers which picture the label is placed on. A press wins over hovering and replaces the
    // normal picture, while the highlight is laid over it.
    Orvo::SceneObject* shown = ok;
    int brightness = 150;
    if (OkPressed) {
        okPressed->Draw(g, nullptr, nullptr);
        shown = okPressed;
        brightness = 255;
    } else if (OkHover) {
        ok->Draw(g, nullptr, nullptr);
        okHighlight->Draw(g, nullptr, nullptr);
        shown = okHighlight;
        brightness = 255;
    } else {
        ok->Draw(g, nullptr, nullptr);
    }
    g->SetFont(Orvo::FONT_OSPRAVENSMALL);
    g->SetColor(Orvo::Color(brightness, brightness, brightness, static_cast<int>(a * 255)));
    // Object positions are relative to their scene, but the label is drawn straight to the screen,
    // so the scene's offset is added by hand.
    const int sx = okScene ? okScene->offsetX : 0;
    const int sy = okScene ? okScene->offsetY : 0;
    DrawCentred(g, GetString("OK"), sx + static_cast<int>(shown->x), sy + static_cast<int>(shown->y) + 5);
}

// ---------------------------------------------------------------------------------------------
// Top banner and tooltip

void ScreenSelect::ShowTopMessage(const std::string& text, float seconds)
{
    (void)seconds; // every banner shows for 5 seconds
    if (MenuHover || MessageOpen)
        return;
    TopMessageTime = 5;
    TipSoundPending = true;
    TopMessage = text;
    // Puts away a tooltip still showing, as DrawTooltip stops at zero.
    TooltipTime = 0;
}

void ScreenSelect::ShowTooltip(const std::string& text, int x, int y)
{
    if (MenuHover || IsMessageShown())
        return;
    // Doubles as the opacity: with a panel alpha of 200, a remaining time of 0.5 draws the tooltip
    // at 100.
    TooltipTime = 1;
    TooltipX = x;
    TooltipY = y;
    TooltipText = text;
}

void ScreenSelect::DrawTooltip(Orvo::Graphics* g)
{
    if (!g || TooltipTime <= 0)
        return;
    const int sceneAlpha = GuiPanel ? GuiPanel->sceneAlpha : 255;
    const int alpha = std::min(static_cast<int>(sceneAlpha * TooltipTime), sceneAlpha);
    g->SetFont(Orvo::FONT_OSPRAVENSMALL);
    const int w = g->StringWidth(TooltipText);
    const int h = FontHeight(Orvo::FONT_OSPRAVENSMALL);
    const int W = ViewWidth();
    int left = TooltipX - w / 2;
    if (left < 10)
        left = 0;
    if (left > W - w - 10)
        left = W - w - 10;
    g->SetColor(Orvo::Color(255, 255, 255, alpha));
    // Lets the colour's alpha fade the tip image too; it is switched off again at the end so that
    // later image draws are not tinted.
    g->SetModulateImages(true);
    if (SmallTipImage)
        g->DrawImage(SmallTipImage, left - 15, TooltipY - h / 2 - 18, w + 30, h + 28);
    DrawCentred(g, TooltipText, TooltipX, TooltipY);
    g->SetModulateImages(false);
}

// ---------------------------------------------------------------------------------------------
// Tutorial help

void ScreenSelect::ShowHelp(int number, int x, int y, float angle, int layer)
{
    if (!TipScene || IsMessageShown())
        return;
    // Clears the previous callout without a fade, then shows just the parts this one uses. If the
    // scene has no "TIP", everything stays hidden.
    for (Orvo::SceneObject* o : TipScene->objects)
        o->Hide(false);
    TipClock = 0;
    Orvo::SceneObject* tip = TipScene->FindObject("TIP");
    if (!tip)
        return;

    // The arrow sits 50 px from the spot towards the text box and points at the spot.
    if (Orvo::SceneObject* arrow = TipScene->FindObject("ARROW")) {
        arrow->effectType = Orvo::GhostTalk;
        arrow->Show(false);
        // Angle 0 points down the screen and 90 to the right: for a spot at x 600 and angle 90 the
        // arrow sits at 650 and the text at 1000.
        arrow->x = x + std::sin(angle * kDegrees) * 50;
        arrow->y = y + std::cos(angle * kDegrees) * 50;
        arrow->depthLayer = layer;
        arrow->angle = angle - 90;
        arrow->InvalidateQuad();
    }
    TipSoundPending = true;
    tip->displayText = GetString(Orvo::FormatString("HELP_%d", number));
    Orvo::SceneObject* check = TipScene->FindObject("CHECK_1");
    Orvo::SceneObject* box = TipScene->FindObject("BOX_1");
    for (Orvo::SceneObject* o : {tip, check, box})
        if (o)
            o->Show(false);

    // The listed angles have hand-set distances; others lie on an ellipse of 500 by 300, so 45
    // gives 353 and 212. Angles are not normalised: 315 misses the -45 case and gives -353 and
    // 212.
    int dx, dy;
    if (angle == 0) {
        dx = 0, dy = 280;
    } else if (angle == 90) {
        dx = 400, dy = 0;
    } else if (angle == 135) {
        dx = 350, dy = -235;
    } else if (angle == 180) {
        dx = 0, dy = -280;
    } else if (angle == 270 || angle == -90) {
        dx = -400, dy = 0;
    } else if (angle == -45) {
        dx = -350, dy = 235;
    } else {
        dx = static_cast<int>(std::sin(angle * kDegrees) * 500);
        dy = static_cast<int>(std::cos(angle * kDegrees) * 300);
    }
    tip->x = static_cast<float>(x + dx);
    tip->y = static_cast<float>(y + dy);
    for (Orvo::SceneObject* o : {box, check})
        if (o) {
            o->x = tip->x - 100;
            o->y = tip->y + 90;
        }
    tip->depthLayer = layer;
    // CloseHelp reads this number back to choose the closing action, and takes 0 as no help open.
    ValueOf(tip) = static_cast<float>(number);
}

// Hides the callout and runs its closing action on the active location. SetActiveScreen calls this
// before changing ActiveScreenID, so the action is looked up in the location being left. If that
// has no "INIT" item the number is kept, and a later call can still run it.
void ScreenSelect::CloseHelp(bool fade)
{
    if (!TipScene)
        return;
    for (Orvo::SceneObject* o : TipScene->objects)
        o->Hide(fade);
    Orvo::SceneObject* tip = TipScene->FindObject("TIP");
    ScreenRecord* active = ActiveScreen();
    if (!tip || !active || !ThePlayer || !ThePlayer->FindItem("INIT", &active->Items))
        return;
    const int number = static_cast<int>(ValueOf(tip));
    if (number == 0)
        return;
    // Cleared before the action runs: an action that closes or shows help again must neither
    // run this one a second time nor lose the number of a help it shows.
    ValueOf(tip) = 0;
    RunInitAction(Orvo::FormatString("CLOSE_HELP_%d", number), true);
}

// A click that hits nothing closes the help, and one on the tick toggles it. The result is read
// after that, so a close that reset the number to 0 returns false even if it was -1.
bool ScreenSelect::TutorialHelpClick(int x, int y)
{
    if (!TipScene)
        return false;
    TipScene->LoadImages();
    const int hit = TipScene->HitTest(x, y, 0, 32);
    Orvo::SceneObject* check = TipScene->FindObject("CHECK_1");
    if (hit < 0) {
        // The ticked choice is applied before CloseHelp, so the closing action already runs with
        // "TUTORIAL" cleared.
        if (check && ValueOf(check) == 1 && ThePlayer)
            ThePlayer->ExecuteCommand(SC_CLEAR, "TUTORIAL", nullptr, nullptr, nullptr, false);
        CloseHelp(true);
    } else if (check && TipScene->objects[hit] == check) {
        ValueOf(check) = ValueOf(check) == 1 ? 0.0f : 1.0f;
    }
    Orvo::SceneObject* tip = TipScene->FindObject("TIP");
    return tip && ValueOf(tip) == -1;
}

void ScreenSelect::DrawHelp(Orvo::Graphics* g)
{
    Orvo::SceneObject* tip = Find(TipScene, "TIP");
    if (!g || !tip)
        return;
    // The layer is swapped for 0 below when it is -1, so that drawing and ParallaxOf get a real
    // index. The last line puts it back; returning early in between would make the next frame
    // treat the callout as following layer 0.
    const int layer = tip->depthLayer;
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    if (layer != -1) {
        // The callout follows that depth layer of the location.
        for (int i = 0; i < 4; ++i)
            TipScene->parallax[i] = scene ? scene->parallax[i] : 0.0f;
        TipScene->offsetX = 0;
    } else {
        std::fill(TipScene->parallax, TipScene->parallax + 4, 0.0f);
        tip->depthLayer = 0;
    }
    Orvo::SceneObject* check = TipScene->FindObject("CHECK_1");
    if (check)
        check->invisible = ValueOf(check) != 1;
    TipScene->Draw(g, 0);

    if (!tip->hidden && tip->alpha > 0) {
        Orvo::Font* font = Orvo::FONT_OSPRAVENMEDIUM;
        int lineHeight = FontHeight(font);
        const int w = TipScene->GetRectWidth(tip->frame) - 70;
        const int maxHeight = TipScene->GetRectHeight(tip->frame) - 10;
        int top = TipScene->offsetY + static_cast<int>(tip->y) - 30;
        const int left = static_cast<int>(tip->x - w * 0.5f + TipScene->offsetX + TipScene->ParallaxOf(tip->depthLayer));
        const Orvo::Color colour(255, 255, 255, static_cast<int>(tip->alpha));
        g->SetFont(font);
        g->SetColor(colour);
        if (w > 0) {
            int height = g->GetWrappedTextHeight(w, tip->displayText, lineHeight);
            if (height > maxHeight && height > 0) {
                // Squeezes long text into the frame: 180 px in a room of 120 turns a line height
                // of 30 into 20. The std::max keeps a very low frame from giving a negative
                // height.
                lineHeight = lineHeight * std::max(maxHeight, 0) / height;
                height = maxHeight;
            }
            // Centres the text 33 px above the tip's position: at y 400 with 60 px of text the top
            // is 400 - 30 - 3 - 30 = 337.
            top += -3 - height / 2;
            g->DrawWrappedText(Orvo::Rect(left, top, w, height), tip->displayText, lineHeight, 0);
        }
        if (check) {
            g->SetColor(colour);
            g->DrawString(GetString("DISABLE_TUTORIAL"), static_cast<int>(check->x) + 35 + TipScene->offsetX,
                          static_cast<int>(check->y + TipScene->offsetY + 0.3f * FontHeight(font) - 4));
        }
    }
    tip->depthLayer = layer;
}

// ---------------------------------------------------------------------------------------------
// Held scene objects and video notifications

void ScreenSelect::ClearCursor()
{
    ScriptItem* held = HeldItem;
    // Cleared first: the actions below may drop or take items themselves.
    HeldItem = nullptr;
    Orvo::SceneObject* object = held ? held->cursorObject : nullptr;
    // Only an object taken from a location's scene is put back; one from ItemsScene has no place
    // there to return to.
    if (!object || !object->scene || object->scene == ItemsScene)
        return;
    if (object->shadow)
        object->shadow->Show(false);
    object->x = object->homeX;
    object->y = object->homeY;
    object->angle = 0;
    object->InvalidateQuad();
    const char* name = object->scene->NameOf(object);
    // Copied before any action runs, so the second event name does not depend on what the first
    // script does to the object. An object named "rope" gets CLEARCURSOR, then CLEARCURSOR_ROPE.
    const std::string upper = Orvo::ToUpper(name ? name : "");
    RunInitAction("CLEARCURSOR", true);
    RunInitAction("CLEARCURSOR_" + upper, true);
}

// Matches whole event names, case included, and ignores others. "HOT" is hidden from the
// explosion's first frame and shown again at its end, when the video is freed and the active
// location's jigsaw count starts over.
void ScreenSelect::Notify(const char* text)
{
    if (!text)
        return;
    const std::string event = text;
    if (event == "FRAME_1_THERMOMETER_EXPLODE") {
        if (Orvo::SceneObject* hot = Find(PuzzleFrame, "HOT"))
            hot->Hide(false);
    } else if (event == "FINISH_THERMOMETER_EXPLODE") {
        // The event comes from this video's own update, which touches nothing of it afterwards.
        if (Orvo::SceneObject* video = Find(PuzzleFrame, "VIDEO_Thermometer_Explode")) {
            delete video->video;
            video->video = nullptr;
        }
        if (Orvo::SceneObject* hot = Find(PuzzleFrame, "HOT"))
            hot->Show(false);
        if (ScreenRecord* active = ActiveScreen())
            active->JigsawElementsPlaced = 0;
    }
}
