// The jigsaw alternative of a hidden-object search: a frame over the location in which the
// player drags picture pieces home, a thermometer that bursts at the fourth placed piece and
// finds one listed object, and finds in the search that drop the loose pieces into place.
#include "game/script/ScreenSelect.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/shell/Intro.h"
#include "graphics/Graphics.h"
#include "platform/VideoPlayer.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Bounds the random draw that dissolves the finished picture: objects 1 to 48. Object 0 is never
// treated as a piece; the loops over the jigsaw's objects start at 1.
constexpr int kPieceCount = 48;
// Also the limit for picking up: once this many have been placed by hand, JigsawClick no longer
// picks up a loose piece.
constexpr int kBurstPieces = 4;           // placed by hand, the thermometer bursts
constexpr int kShownLoosePieces = 4;      // at most this many new loose pieces after a find
constexpr float kSnapDistanceSq = 400;    // 20 px from home
constexpr float kPickDistanceSq = 5625;   // 75 px from the piece's centre
constexpr float kSwitchBackSeconds = 5;   // after the last piece, the search returns by itself
constexpr int kLevelPerPiece = 100;
// Level change per drawn frame. From 0 to 100 it takes 24 steps to reach 96, and the 25th frame
// snaps to the target.
constexpr int kLevelStep = 4;

// Accepts a null scene, so the helpers below and DrawJigsaw can look names up without checking
// first.
Orvo::SceneObject* Find(Orvo::QelFile* scene, const char* name)
{
    return scene ? scene->FindObject(name) : nullptr;
}

void Hide(Orvo::QelFile* scene, const char* name)
{
    if (Orvo::SceneObject* o = Find(scene, name))
        o->Hide(false);
}

void Show(Orvo::QelFile* scene, const char* name)
{
    if (Orvo::SceneObject* o = Find(scene, name))
        o->Show(false);
}

bool Shown(const Orvo::SceneObject* o)
{
    return o && !o->hidden;
}

// A nameless object gives an empty string, because building a std::string from a null pointer is
// undefined.
std::string NameOf(Orvo::QelFile* scene, int index)
{
    const char* name = scene->GetObjectName(index);
    return name ? name : "";
}

// A placed piece stands at home, full size and opaque, and is no longer loose.
void Place(Orvo::SceneObject* piece)
{
    piece->x = piece->homeX;
    piece->y = piece->homeY;
    // Clearing this flag takes the piece out of the loose count and out of the column that
    // DrawJigsaw lays out.
    piece->piece = false;
    piece->scale = 100;
    piece->hidden = false;
    // DrawJigsaw leaves a loose piece at alpha 0 after drawing it, so the alpha must be restored
    // for the scene's own drawing to show it.
    piece->alpha = 255;
}

void DrawObject(Orvo::Graphics* g, Orvo::SceneObject* o)
{
    if (o && o->scene)
        o->Draw(g, o->scene->atlasImage, o->scene);
}

// The burst plays the frame's explosion clip; the clip exists once the frame has drawn it.
void ResumeBurstVideo(Orvo::QelFile* frame)
{
    Orvo::SceneObject* o = Find(frame, "VIDEO_Thermometer_Explode");
    Intro* video = o ? o->video : nullptr;
    Orvo::VideoClip* clip = video ? video->GetClip() : nullptr;
    // DrawJigsaw calls this on each frame while the level rests at the burst, so a clip that has
    // played out must not be resumed again.
    if (clip && !video->IsFinished() && !clip->HasEnded())
        clip->Resume();
}

} // namespace

void ScreenSelect::UpdateJigsawSwitch(float dt)
{
    // Zero means no switch is pending. A positive value is counted down, and the mode flips once
    // when it runs out.
    if (ModeSwitchTime <= 0)
        return;
    ModeSwitchTime -= dt * 0.01f;
    if (ModeSwitchTime > 0)
        return;
    ModeSwitchTime = 0;
    TopMessageTime = 0;
    // DrawJigsaw draws the dragged piece in either mode, so it is let go before the mode changes.
    DraggedPiece = nullptr;
    JigsawMode = !JigsawMode;
}

void ScreenSelect::UpdateJigsawFrame(float dt)
{
    ScreenRecord* active = ActiveScreen();
    if (active && active->HOScene) {
        if (PuzzleFrame) {
            const int step = static_cast<int>(dt * 4);
            // Fades the frame towards the current mode, in whole steps clamped to 0..255: a dt of
            // 1.6 moves the alpha by 6. DrawJigsaw takes the fade of the whole jigsaw from this
            // value.
            PuzzleFrame->sceneAlpha = JigsawMode ? std::min(255, PuzzleFrame->sceneAlpha + step)
                                                 : std::max(0, PuzzleFrame->sceneAlpha - step);
        }
    } else {
        // Outside a search the jigsaw is dropped at once, without a fade. The dragged piece goes
        // too, since it belongs to a location's own jigsaw scene.
        JigsawMode = false;
        if (PuzzleFrame)
            PuzzleFrame->sceneAlpha = 0;
        DraggedPiece = nullptr;
    }
    if (PuzzleFrame)
        PuzzleFrame->Update(dt);
}

void ScreenSelect::UpdateJigsawScene(float dt)
{
    ScreenRecord* active = ActiveScreen();
    if (active && active->JigsawScene)
        active->JigsawScene->Update(dt);
}

// Returns true when it has taken the click. Buttons come first, in both modes; in jigsaw mode a
// click then drops the piece in hand or, with none in hand, picks one up. Dragging is thus two
// clicks, with DrawJigsaw moving the piece in between.
bool ScreenSelect::JigsawClick(int x, int y, int clickCount)
{
    (void)clickCount;
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* jigsaw = active ? active->JigsawScene : nullptr;
    if (!PuzzleFrame || !jigsaw || !active->HOScene)
        return false;

    // The pair that belongs to the other mode never answers.
    Hide(PuzzleFrame, JigsawMode ? "PUZZLE_MODE" : "HO_MODE");
    Hide(PuzzleFrame, JigsawMode ? "PUZZLE_MODE_PRESSED" : "HO_MODE_PRESSED");

    // A button takes the press (the release acts on it): it lets go of a dragged piece and
    // neither picks one up nor counts as a miss in the search.
    const int hit = PuzzleFrame->HitTest(x, y, 0, 32);
    if (hit >= 0 && hit < PuzzleFrame->ObjectCount()) {
        const std::string name = Orvo::ToUpper(NameOf(PuzzleFrame, hit));
        // HELP answers only in jigsaw mode, although DrawJigsaw still shows it while the frame
        // fades out.
        if (name == "PUZZLE_MODE" || name == "HO_MODE" || (JigsawMode && name == "HELP")) {
            PlaySound("BUTTON");
            Hide(PuzzleFrame, name.c_str());
            Show(PuzzleFrame, (name + "_PRESSED").c_str());
            DraggedPiece = nullptr;
            return true;
        }
    }
    if (!JigsawMode)
        return false;

    const int count = jigsaw->ObjectCount();
    if (DraggedPiece) {
        Orvo::SceneObject* piece = DraggedPiece;
        // The piece is let go before the distance test, so a miss also ends the drag.
        DraggedPiece = nullptr;
        const float dx = piece->x - piece->homeX, dy = piece->y - piece->homeY;
        // Compares squares to avoid a root. Being off by 12 and 15 gives 369 and snaps; 12 and 16
        // gives exactly 400 and does not.
        if (dx * dx + dy * dy < kSnapDistanceSq) {
            PlaySound("jigsaw_place");
            Place(piece);
            // Only pieces placed by hand are counted here. DrawJigsaw derives the thermometer's
            // target from this number.
            ++active->JigsawElementsPlaced;
            std::vector<Orvo::SceneObject*> waiting;
            int loose = 0;
            // Runs after Place, so the piece just placed no longer counts as loose. Pieces still
            // hidden do count, so the jigsaw is finished only when none are left in either state.
            for (int i = 1; i < count; ++i) {
                Orvo::SceneObject* o = jigsaw->objects[static_cast<size_t>(i)];
                if (o->hidden)
                    waiting.push_back(o);
                if (o->piece)
                    ++loose;
            }
            if (loose == 0) {
                if (Orvo::SceneObject* empty = Find(jigsaw, "EMPTY"))
                    empty->Hide(true);
                // Starts the countdown in UpdateJigsawSwitch, which flips the mode back to the
                // search.
                ModeSwitchTime = kSwitchBackSeconds;
            }
            // One random hidden object appears in exchange for the placed piece. The check also
            // keeps the modulo from dividing by zero.
            if (!waiting.empty())
                waiting[static_cast<size_t>(Orvo::CrtRand()) % waiting.size()]->hidden = false;
        }
        // Away from home the piece stays where it was let go.
        return true;
    }

    if (active->JigsawElementsPlaced < kBurstPieces) {
        for (int i = 1; i < count; ++i) {
            Orvo::SceneObject* o = jigsaw->objects[static_cast<size_t>(i)];
            if (o->hidden || !o->piece)
                continue;
            // Object positions are relative to the scene, so its offset is added before comparing
            // with the pointer. The first piece in list order within reach is taken, not the
            // nearest: 60 and 44 away gives 5536 and is picked, 60 and 45 gives 5625 and is not.
            const float dx = o->x + jigsaw->offsetX - x, dy = o->y + jigsaw->offsetY - y;
            if (dx * dx + dy * dy < kPickDistanceSq) {
                DraggedPiece = o;
                return true;
            }
        }
    }
    return false;
}

// Sends every visible loose piece home, then reveals up to four hidden ones. JigsawElementsPlaced
// is left alone, so finds do not move the thermometer.
void ScreenSelect::PlaceJigsawPiecesOnFind(ScreenRecord& record)
{
    Orvo::QelFile* jigsaw = record.JigsawScene;
    if (!jigsaw)
        return;
    std::vector<Orvo::SceneObject*> waiting;
    for (int i = 1; i < jigsaw->ObjectCount(); ++i) {
        Orvo::SceneObject* o = jigsaw->objects[static_cast<size_t>(i)];
        if (!o->piece)
            continue;
        if (o->hidden) {
            // Only collected here and revealed after the loop, so new pieces stay loose until a
            // later find.
            waiting.push_back(o);
        } else {
            // Without this, DrawJigsaw would go on moving the placed piece with the pointer.
            if (o == DraggedPiece)
                DraggedPiece = nullptr;
            Place(o);
        }
    }
    // Throws out random entries until four remain; with ten waiting, six are dropped and stay
    // hidden for a later find.
    while (waiting.size() > static_cast<size_t>(kShownLoosePieces))
        waiting.erase(waiting.begin() + static_cast<long>(static_cast<size_t>(Orvo::CrtRand()) % waiting.size()));
    for (Orvo::SceneObject* o : waiting)
        o->hidden = false;
}

void ScreenSelect::FindItemForJigsaw(ScreenRecord& record)
{
    Orvo::QelFile* scene = record.Scene;
    if (!scene || record.HOSceneItems.empty())
        return;
    // An object counts as still to be found while its index is valid and it is not hidden.
    auto open = [&](int index) {
        return index >= 0 && index < scene->ObjectCount() && !scene->objects[static_cast<size_t>(index)]->hidden;
    };
    // With everything found there is nothing to draw for; drawing on would never end.
    if (std::none_of(record.HOSceneItems.begin(), record.HOSceneItems.end(), open))
        return;
    int index;
    // Draws again until an open object comes up, which gives each list entry the same chance. The
    // check above guarantees that there is one.
    do
        index = record.HOSceneItems[static_cast<size_t>(Orvo::CrtRand()) % record.HOSceneItems.size()];
    while (!open(index));
    Orvo::SceneObject* o = scene->objects[static_cast<size_t>(index)];
    const int frameX = PuzzleFrame ? PuzzleFrame->offsetX : 0;
    const int frameY = PuzzleFrame ? PuzzleFrame->offsetY : 0;
    o->invisible = false;
    o->x = static_cast<float>(frameX + 1055);
    o->y = static_cast<float>(frameY + 573);
    StartFoundFlight(index);
    o->Hide(true);
    const char* name = scene->GetName(o->nameIndex);
    // Runs last because the action may change the active location; DrawJigsaw compares the screen
    // ID afterwards. A display name of "Lamp" gives "FOUND_LAMP".
    RunInitAction("FOUND_" + Orvo::ToUpper(name ? Orvo::DisplayNameOf(name) : ""), true);
}

// Draws from back to front: darkening, frame, frost, picture, frame extras, loose pieces, dragged
// piece, buttons. It also advances the thermometer, the pieces' approach and the final dissolve,
// so these run per drawn frame and not by elapsed time.
void ScreenSelect::DrawJigsaw(Orvo::Graphics* g)
{
    const int screen = ActiveScreenID;
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* jigsaw = active ? active->JigsawScene : nullptr;
    Orvo::QelFile* frame = PuzzleFrame;
    if (!g || !jigsaw || !active->HOScene || !frame)
        return;
    const int view = ViewWidth();
    const int alpha = frame->sceneAlpha;
    frame->offsetX = view / 2 - 640;
    frame->offsetY = 0;

    // The darkening follows the fade and stops short of opaque: alpha 255 gives 230, alpha 128
    // gives 115.
    g->SetColor(Orvo::Color(0, 0, 0, alpha * 230 / 255));
    g->FillRect(0, 0, view, ViewHeight());

    // The thermometer climbs a step per drawn frame; arriving at the burst finds one object.
    const int target = active->JigsawElementsPlaced * kLevelPerPiece;
    if (ThermometerLevel > target + kLevelStep) {
        ThermometerLevel -= kLevelStep;
    } else if (ThermometerLevel < target - kLevelStep) {
        ThermometerLevel += kLevelStep;
    } else {
        // True only on the frame that closes the last gap, so the burst's sound and find do not
        // repeat while the level rests at the target.
        const bool arrived = ThermometerLevel != target;
        ThermometerLevel = target;
        if (active->JigsawElementsPlaced == kBurstPieces)
            ResumeBurstVideo(frame);
        if (active->JigsawElementsPlaced == kBurstPieces && arrived) {
            PlaySound("jigsaw_complete");
            FindItemForJigsaw(*active);
            // The found object's action may have left the location.
            if (ActiveScreenID != screen)
                return;
        }
    }

    Orvo::SceneObject* hot = Find(frame, "HOT");
    // Must be set before the frame is drawn below. At the burst the offset from home is 400.
    if (hot)
        hot->y = hot->homeY + static_cast<float>(ThermometerLevel);
    frame->Draw(g, 0);

    if (Shown(hot) && active->JigsawElementsPlaced != 0 && alpha > 0 && FrostScene && FrostScene->ObjectCount() > 0) {
        const int frames = FrostScene->ObjectCount();
        // Level 200 gives step 12 and level 400 gives 24, capped at two less than the picture
        // count. The outer max keeps a scene with a single picture at step 0.
        const int k = std::max(0, std::min(ThermometerLevel * 24 / 400, frames - 2));
        // Counts back from the last picture: with 25 pictures, level 0 shows index 24 and level
        // 400 shows index 1.
        Orvo::SceneObject* frost = FrostScene->objects[static_cast<size_t>(frames - k - 1)];
        FrostScene->Draw(nullptr, 0);
        FrostScene->offsetX = frame->offsetX;
        FrostScene->offsetY = frame->offsetY;
        frost->x = 1050;
        frost->y = 380;
        frost->alpha = static_cast<float>(alpha);
        DrawObject(g, frost);
    }

    jigsaw->sceneAlpha = alpha;
    // JigsawClick and the dragging below use these offsets to convert between the pointer and
    // piece positions.
    jigsaw->offsetX = frame->offsetX + 317;
    jigsaw->offsetY = frame->offsetY + 130;
    jigsaw->Draw(g, 0);
    // Drawn again after the picture so that they lie over it.
    for (const char* extra : {"FRAME_EXTRA_1", "FRAME_EXTRA_2", "FRAME_EXTRA_3", "FRAME_EXTRA_4"})
        if (Orvo::SceneObject* o = Find(frame, extra))
            DrawObject(g, o);

    // Loose pieces wait in a column left of the picture; the scene itself never shows them.
    const int count = jigsaw->ObjectCount();
    // Holds one fade-in value per object. A changed object count restarts them all at 0.
    if (active->JigsawAppear.size() != static_cast<size_t>(count))
        active->JigsawAppear.assign(static_cast<size_t>(count), 0.0f);
    bool loosePieces = true; // while the frame is faded out they count as present
    if (alpha > 0) {
        int loose = 0;
        int slot = 0;
        // Relative to the jigsaw scene; on screen it is 410 left of the view's middle. At a view
        // width of 1280 that is 640 - 317 - 410 = -87.
        const float columnX = static_cast<float>(view / 2 - jigsaw->offsetX - 410);
        for (int i = 1; i < count; ++i) {
            Orvo::SceneObject* o = jigsaw->objects[static_cast<size_t>(i)];
            if (!o->piece)
                continue;
            ++loose;
            if (o->hidden)
                continue;
            // The slot is used up before the dragged piece is skipped, so its place stays free and
            // the others do not move up. Slots lie at 50, 170, 290 and so on.
            const float tx = columnX, ty = static_cast<float>(50 + 120 * slot++);
            if (o == DraggedPiece) {
                o->scale = 100;
                continue;
            }
            float& appear = active->JigsawAppear[static_cast<size_t>(i)];
            const float dx = tx - o->x, dy = ty - o->y;
            // A piece that has just appeared jumps straight to its slot, and one less than 2 px
            // away snaps to it. Others cover a tenth of the remaining way per frame: 100, 90, 81.
            if (appear == 0 || dx * dx + dy * dy < 4) {
                o->x = tx;
                o->y = ty;
            } else {
                o->x += dx * 0.1f;
                o->y += dy * 0.1f;
            }
            o->alpha = alpha * appear;
            // Raised after use, so the first frame is fully transparent; full strength takes 34
            // steps.
            appear = std::min(1.0f, appear + 0.03f);
            o->scale = 90;
            DrawObject(g, o);
            // Back to 0 so that the scene's own drawing on the next frame does not show the piece.
            o->alpha = 0;
        }
        loosePieces = loose > 0;
    }

    if (DraggedPiece) {
        // This position is what JigsawClick compares with home when the piece is dropped.
        DraggedPiece->x = static_cast<float>(MouseX - jigsaw->offsetX);
        DraggedPiece->y = static_cast<float>(MouseY - jigsaw->offsetY);
        DraggedPiece->alpha = static_cast<float>(alpha);
        DrawObject(g, DraggedPiece);
        DraggedPiece->alpha = 0;
    }

    if (!loosePieces) {
        if (!JigsawMode) {
            // Back in the search with no pieces left, the buttons go, and with them the way back
            // to the jigsaw.
            for (const char* name :
                 {"PUZZLE_MODE", "PUZZLE_MODE_PRESSED", "HO_MODE", "HO_MODE_PRESSED", "HELP", "HELP_PRESSED"})
                Hide(frame, name);
            return;
        }
        // The finished picture dissolves a piece at a time.
        const int i = 1 + Orvo::CrtRand() % kPieceCount;
        // The scene may hold fewer objects than the draw allows for.
        if (i < count)
            jigsaw->objects[static_cast<size_t>(i)]->Hide(true);
    }

    // The mode buttons stand out at full strength whatever the frame's fade.
    frame->sceneAlpha = 255;
    // Frame-relative, so that the button lands 120 from the view's right edge: a view of 1600 has
    // a frame offset of 160, giving 1320.
    const float buttonX = static_cast<float>(view - frame->offsetX - 120);
    Orvo::SceneObject* button = nullptr;
    Orvo::SceneObject* pressed = nullptr;
    if (JigsawMode) {
        button = Find(frame, "HO_MODE");
        pressed = Find(frame, "HO_MODE_PRESSED");
        if (pressed)
            pressed->x = buttonX;
        if (Shown(button)) {
            button->x = buttonX;
            DrawObject(g, button);
        }
        // With the picture finished, the pressed image flashes to draw attention: a clock of 0.4
        // gives 1 and shows it, 0.7 gives 2 and does not.
        const bool blink = !loosePieces && static_cast<int>(HudClock * 3) % 2 == 1;
        if (pressed && (Shown(pressed) || blink))
            DrawObject(g, pressed);
    } else {
        button = Find(frame, "PUZZLE_MODE");
        pressed = Find(frame, "PUZZLE_MODE_PRESSED");
        for (Orvo::SceneObject* o : {button, pressed})
            if (o) {
                o->x = buttonX;
                if (Shown(o))
                    DrawObject(g, o);
            }
    }
    // The label follows whichever of the two images is showing, so it stays while the button is
    // held down.
    Orvo::SceneObject* labelled = Shown(button) ? button : pressed;
    if (labelled) {
        // CONTINUE can only come up in jigsaw mode, since a finished jigsaw in search mode has
        // already returned above.
        const std::string label = GetString(!loosePieces ? "CONTINUE" : JigsawMode ? "BACK" : "JIGSAW");
        g->SetFont(Orvo::FONT_OSPRAVENSMALL);
        g->SetColor(Orvo::Color(255, 255, 255, 255));
        const int lx = static_cast<int>(labelled->x) + 20 + frame->offsetX;
        const int ly = static_cast<int>(labelled->y) - 12 + frame->offsetY;
        g->DrawString(label, lx - g->StringWidth(label) / 2, ly);
    }
    frame->sceneAlpha = alpha;

    // Help stays during the fade-out as well, now drawn with the frame's real alpha.
    if (JigsawMode || alpha > 0) {
        Orvo::SceneObject* help = Find(frame, "HELP");
        for (Orvo::SceneObject* o : {help, Find(frame, "HELP_PRESSED")})
            if (o) {
                o->x = static_cast<float>(120 - frame->offsetX);
                if (Shown(o))
                    DrawObject(g, o);
            }
        if (help) {
            g->SetFont(Orvo::FONT_OSPRAVENSMALL);
            g->SetColor(Orvo::Color(255, 255, 255, alpha));
            g->DrawString(GetString("HELP"), static_cast<int>(help->x) - 30 + frame->offsetX,
                          static_cast<int>(help->y) - 12 + frame->offsetY);
        }
    }
}
