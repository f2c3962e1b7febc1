#include "game/puzzles/CBarnDoor.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/puzzles/SlidingLanes.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneTypes.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

#include <cstdlib>

CBarnDoor::CBarnDoor(Orvo::QelFile* scene) : CEventListener(1010, scene)
{
    ResetLayout();
}

CBarnDoor::~CBarnDoor() = default;

void CBarnDoor::ResetLayout()
{
    if (!mScene)
        return;
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        Orvo::SceneObject* o = mScene->objects[i];
        o->x = o->homeX;
        o->y = o->homeY;
        const char* name = mScene->GetObjectName(i);
        bool block = name != nullptr;
        for (int k = 0; block && k < 5; ++k)
            block = name[k] != '\0' && (name[k] & ~0x20) == "BLOCK"[k];
        o->piece = block;
    }
    ok = mScene->FindObject("OK");
    okHighlight = mScene->FindObject("OK_HIGHLIGHT");
    okPressed = mScene->FindObject("OK_PRESSED");
    for (Orvo::SceneObject* o : {okHighlight, okPressed, ok})
        if (o)
            o->Hide(false);
    target = mScene->FindObject("BLOCK_1");
}

bool CBarnDoor::Off() const
{
    return !target || (target->flags & Orvo::kFlagStatic);
}

bool CBarnDoor::IsInPlay()
{
    return !Off();
}

std::string CBarnDoor::GetInstructions()
{
    return Puzzles::Instructions(!Off(), "BARN_PUZZLE_INSTRUCTIONS");
}

void CBarnDoor::DrawOverlay(Orvo::Graphics* g)
{
    if (Off() || !g || !mScene)
        return;
    Orvo::SceneObject* look = resetPressed ? okPressed : resetHover ? okHighlight : ok;
    if (!look)
        return;
    look->Draw(g, mScene->atlasImage ? mScene->atlasImage : look->ownImage, mScene);
    if (Orvo::FONT_OSPRAVENSMALL) {
        g->SetFont(Orvo::FONT_OSPRAVENSMALL);
        g->SetColor(Orvo::Color(255, 255, 255, 255));
        int x = int(mScene->offsetX + look->x), y = int(mScene->offsetY + look->y + 5);
        g->DrawTaggedString(Puzzles::GetString("RESET"), x - 500, y, 1000, 0, true, 0, -1, -1);
    }
}

void CBarnDoor::MouseMove(int x, int y)
{
    if (Off())
        return;
    if (!dragged) {
        resetHover = ok && ok->GetPixelAt(x - mScene->offsetX, y - mScene->offsetY,
                                          mScene->atlasImage ? mScene->atlasImage : ok->ownImage, mScene, false) > 0;
        return;
    }
    const int dx = x - lastX, dy = y - lastY;
    const int half = horizontal ? SlidingLanes::HalfWidth(*mScene, *dragged) : SlidingLanes::HalfHeight(*mScene, *dragged);
    float& pos = horizontal ? dragged->x : dragged->y;
    pos += float(horizontal ? dx : dy);
    if (pos - half < low)
        pos = float(low + half);
    bool secondClamp = false;
    if (pos + half > high) {
        pos = float(high - half);
        secondClamp = true;
    }
    if (horizontal && secondClamp && dragged == target && high == 497)
        Puzzles::RunInitAction("SOLVED");
    lastX = x;
    lastY = y;
}

void CBarnDoor::MouseDown(int x, int y, int)
{
    if (Off())
        return;
    if (resetHover) {
        Puzzles::PlaySound("BUTTON");
        resetPressed = true;
        return;
    }
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount() || !mScene->objects[hit]->piece)
        return;
    dragged = mScene->objects[hit];
    pressX = lastX = x;
    pressY = lastY = y;
    horizontal = mScene->HasRect(dragged->frame) &&
                 mScene->GetRectHeight(dragged->frame) < mScene->GetRectWidth(dragged->frame);
    low = horizontal ? 152 : 67;
    high = horizontal ? 497 : 399;
    SlidingLanes::Narrow(*mScene, *dragged, horizontal, low, high);
}

void CBarnDoor::MouseUp(int x, int y, int)
{
    if (Off())
        return;
    if (resetPressed && resetHover) {
        ResetLayout();
    } else if (dragged) {
        dragged = nullptr;
        if (std::abs(x - pressX) > 20 || std::abs(y - pressY) > 20)
            Puzzles::PlaySound("slide");
    }
    resetPressed = false;
}

ORVO_REGISTER_PUZZLE(BarnDoor, "barndoor", [](Orvo::QelFile* s) -> CEventListener* { return new CBarnDoor(s); });
