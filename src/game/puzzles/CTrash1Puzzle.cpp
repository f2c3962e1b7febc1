/*
 * Lets the player carry one scene object at a time: a press picks it up, moves shift it, and a
 * release or another press puts it down. While carried, the object is marked invisible and drawn
 * by this class instead, so each way of letting go must clear that flag.
 */
#include "game/puzzles/CTrash1Puzzle.h"

#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>

ORVO_REGISTER_PUZZLE(Trash1, "Trash1", [](Orvo::QelFile* s) -> CEventListener* { return new CTrash1Puzzle(s); });

CTrash1Puzzle::CTrash1Puzzle(Orvo::QelFile* scene) : CEventListener(1201, scene) {}

CTrash1Puzzle::~CTrash1Puzzle() = default;

void CTrash1Puzzle::MouseDown(int x, int y, int)
{
    lastX = x;
    lastY = y;
    // Reached when a press comes while an object is still held; it only puts the object down and
    // picks up nothing new.
    if (carried) {
        carried->invisible = false;
        carried = nullptr;
        Puzzles::PlaySound("wood_click");
        return;
    }
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    const char* name = mScene->GetObjectName(hit);
    // Upper-casing makes the two fixed names match in any case; an object without a name can be
    // carried.
    const std::string upper = Orvo::ToUpper(name ? name : "");
    if (upper == "CIRCLE_3" || upper == "LOG")
        return;
    carried = mScene->objects[hit];
    // The puzzle draws it while it is carried, clipped to the frame.
    carried->invisible = true;
    Puzzles::PlaySound("wood_click");
}

void CTrash1Puzzle::MouseMove(int x, int y)
{
    if (carried) {
        // The frame is all of the board that is drawn: an object let go beyond it would be lost
        // from sight, so its centre stays within the frame.
        carried->x = std::clamp(carried->x + float(x - lastX), 0.0f, float(kFrameWidth));
        carried->y = std::clamp(carried->y + float(y - lastY), 0.0f, float(kFrameHeight));
    }
    lastX = x;
    lastY = y;
}

void CTrash1Puzzle::MouseUp(int, int, int)
{
    if (!carried)
        return;
    carried->invisible = false;
    carried = nullptr;
}

void CTrash1Puzzle::Draw(Orvo::Graphics* g)
{
    if (!carried || !g || !mScene)
        return;
    g->SetClipRect(mScene->offsetX, mScene->offsetY, kFrameWidth, kFrameHeight);
    carried->Draw(g, mScene->atlasImage, mScene);
    // The clip rectangle would otherwise stay in force for later drawing, so it is widened to the
    // app's size, or to the target image's when there is no app.
    int w = 0, h = 0;
    if (mScene->app) {
        w = mScene->app->mWidth;
        h = mScene->app->mHeight;
    } else if (g->mDestImage) {
        w = g->mDestImage->mWidth;
        h = g->mDestImage->mHeight;
    }
    g->SetClipRect(0, 0, w, h);
}
