/*
 * Runs a jigsaw whose pieces are scattered, picked up with one click, moved with the pointer and
 * put down with the next. held, the index of the carried piece, links the mouse methods, and since
 * raising or lowering a piece reorders the scene's objects, it has to be renewed or cleared after
 * each such step. When every visible piece is home, the pieces give way to the object "FINAL", and
 * Update runs "SOLVED" once that is at full alpha. Saving and loading match pieces by name, not by
 * index.
 */
#include "game/puzzles/CBeetlePuzzle.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"
#include "game/shell/KeyValueStore.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

using Orvo::SceneObject;

ORVO_REGISTER_PUZZLE(BeetlePuzzle, "beetle",
                     [](Orvo::QelFile* s) -> CEventListener* { return new CBeetlePuzzle(s); });

CBeetlePuzzle::CBeetlePuzzle(Orvo::QelFile* scene) : CEventListener(1003, scene)
{
    if (!mScene)
        return;
    // This must come before ScatterPieces, which passes over static objects: otherwise "FINAL"
    // would be scattered like a piece.
    if (SceneObject* final = mScene->FindObject("FINAL")) {
        final->Hide(false);
        final->flags |= Orvo::kFlagStatic;
    }
    ScatterPieces();
}

CBeetlePuzzle::~CBeetlePuzzle() = default;

bool CBeetlePuzzle::FinalShown() const
{
    SceneObject* final = mScene ? mScene->FindObject("FINAL") : nullptr;
    return final && !final->hidden;
}

void CBeetlePuzzle::ScatterPieces()
{
    for (SceneObject* o : mScene->objects) {
        // Effect objects are made static so that the test below leaves them where they are.
        if (o->effectType != Orvo::None)
            o->flags |= Orvo::kFlagStatic;
        if (o->flags & Orvo::kFlagStatic)
            continue;
        int w = mScene->GetRectWidth(o->frame);
        int h = mScene->GetRectHeight(o->frame);
        o->scale = 100;
        o->angle = float(Orvo::CrtRand() % 4 * 90);
        // A piece as wide or high as the play area would leave no room to scatter in; it then
        // goes to the one place that fits instead of dividing by a range of zero or less.
        int rangeX = 1024 - w > 0 ? 1024 - w : 1;
        int rangeY = 720 - h > 0 ? 720 - h : 1;
        // x and y are the piece's centre, hence the added half size: a width of 200 gives a range
        // of 824 and x from 100 to 923, so the unturned piece stays within the 1024 wide area.
        o->x = float(Orvo::CrtRand() % rangeX + w / 2);
        o->y = float(Orvo::CrtRand() % rangeY + h / 2);
        o->shadowOffset = 15;
        // Placing a piece makes it static; the mark keeps it the puzzle's to pick up again.
        o->piece = true;
    }
}

void CBeetlePuzzle::Update(float)
{
    SceneObject* final = mScene ? mScene->FindObject("FINAL") : nullptr;
    // Waits for full alpha, so that the location's action does not start while "FINAL" is still
    // appearing.
    if (final && !final->hidden && final->alpha == 255)
        Puzzles::RunInitAction("SOLVED");
}

void CBeetlePuzzle::MouseDown(int x, int y, int clickCount)
{
    if (!mScene || FinalShown())
        return;
    // An index outside the object list counts as an empty hand, and the click becomes a pick-up.
    if (held < 0 || held >= mScene->ObjectCount()) {
        held = -1;
        int hit = Puzzles::HitTestPieces(mScene, x, y);
        if (hit < 0)
            return;
        // BringToFront moves the piece within the list, so the index it returns replaces the one
        // that was hit.
        held = mScene->BringToFront(hit);
        // Taken from its place it is loose again: only placed pieces are static (a saved game
        // sends static pieces beneath the others as placed).
        mScene->objects[held]->flags &= ~Orvo::kFlagStatic;
        lastX = x;
        lastY = y;
        Puzzles::PlaySound("PAPER_PICKUP");
        return;
    }
    SceneObject* piece = mScene->objects[held];
    // These two click counts turn the held piece by a quarter and centre it under the pointer; the
    // piece stays in hand.
    if (clickCount == -1 || clickCount == -2) {
        piece->angle += 90;
        // Going back to exactly 0 after 270 matters, as the test for the right place compares the
        // angle with 0.
        if (piece->angle >= 360)
            piece->angle = 0;
        // The pointer is the screen's; the piece lies in its close-up, which a frame may place
        // anywhere on the screen: under the pointer is the pointer less the scene's offset.
        piece->x = float(x - mScene->offsetX);
        piece->y = float(y - mScene->offsetY);
        piece->InvalidateQuad();
        return;
    }
    Puzzles::PlaySound("PAPER_PICKUP");
    // A piece fits when it is upright and less than 20 away from home on both axes: with home at
    // 400, 300 it is taken at 419, 281 but not at 420, 281.
    if (piece->angle == 0 && std::fabs(piece->x - piece->homeX) < 20 && std::fabs(piece->y - piece->homeY) < 20) {
        Puzzles::PlaySound("OK");
        piece->flags |= Orvo::kFlagStatic;
        mScene->SendToBackAndReset(held);
        bool allHome = true;
        // Hidden objects are passed over, or "FINAL" itself, still hidden here, could keep the
        // puzzle from ending.
        for (SceneObject* o : mScene->objects)
            if (o->effectType == Orvo::None && !o->hidden && !o->IsAtHome()) {
                allHome = false;
                break;
            }
        if (allHome) {
            // This hides "FINAL" along with the pieces, so it has to be shown after the loop.
            for (SceneObject* o : mScene->objects)
                if (o->effectType == Orvo::None)
                    o->Hide(true);
            int finalIndex = mScene->FindObjectIndex("FINAL");
            if (finalIndex >= 0) {
                int front = mScene->BringToFront(finalIndex);
                mScene->objects[front]->Show(true);
            }
        }
    }
    // A piece that does not fit is simply left where it was dropped. After a fit the old index may
    // name another object, so it must be cleared as well.
    held = -1;
}

void CBeetlePuzzle::MouseMove(int x, int y)
{
    if (mScene && held >= 0 && held < mScene->ObjectCount()) {
        SceneObject* piece = mScene->objects[held];
        int w = mScene->GetRectWidth(piece->frame);
        int h = mScene->GetRectHeight(piece->frame);
        double a = piece->angle * M_PI / 180.0;
        int hx = std::abs(int(h * std::cos(a) - w * std::sin(a))) / 2;
        int hy = std::abs(int(w * std::cos(a) + h * std::sin(a))) / 2;
        // Moves the piece by the pointer's step since the last event, not to the pointer, so it
        // does not jump to its centre when picked up off-centre.
        int nx = int(piece->x + float(x - lastX));
        if (nx - hx < -32)
            nx = hx - 32;
        // The limits let a piece reach 32 past either side of the 1024 wide area; with hx at 100,
        // nx stays between 68 and 956.
        if (nx + hx > 1056)
            nx = 1056 - hx;
        int ny = int(piece->y + float(y - lastY));
        if (ny - hy < 0)
            ny = hy;
        if (ny + hy > 732)
            ny = 732 - hy;
        piece->x = float(nx);
        piece->y = float(ny);
        piece->InvalidateQuad();
    }
    // Kept up to date even with nothing held or with the piece stopped at a limit, so the next
    // step is measured from the pointer's latest position.
    lastX = x;
    lastY = y;
}

bool CBeetlePuzzle::Skip()
{
    // Solves nothing: the request is declined, and GetInstructions returns an empty text from now
    // on.
    skipped = true;
    return false;
}

std::string CBeetlePuzzle::GetInstructions()
{
    return skipped ? std::string() : Puzzles::GetString("BEETLE_PUZZLE_INSTRUCTIONS");
}

bool CBeetlePuzzle::SaveState(KeyValueStore* store)
{
    if (!store || !mScene)
        return true;
    // The index only numbers the records; the name stored with each one tells LoadState which
    // object it belongs to.
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        SceneObject* o = mScene->objects[i];
        store->SetString(store->IndexedKey("p.n", i), mScene->GetObjectName(i));
        // Written for hidden objects only, since LoadState reads a missing "p.o" as 0, which means
        // shown.
        if (o->hidden)
            store->SetString(store->IndexedKey("p.o", i), "1");
        store->SetInt(store->IndexedKey("p.f", i), int(o->flags));
        store->SetInt(store->IndexedKey("p.x", i), int(o->x));
        store->SetInt(store->IndexedKey("p.y", i), int(o->y));
        store->SetInt(store->IndexedKey("p.a", i), int(o->angle));
    }
    return true;
}

namespace {
// An absent key reads as 0; a present value must be a whole number within range.
bool ReadPieceValue(KeyValueStore& store, const char* name, int i, int lo, int hi, int& out)
{
    std::string key = store.IndexedKey(name, i);
    out = 0;
    if (!*store.GetString(key.c_str()))
        return true;
    return Puzzles::ReadSavedInt(store, key.c_str(), lo, hi, out);
}
} // namespace

bool CBeetlePuzzle::LoadState(KeyValueStore* store)
{
    if (!store || !mScene)
        return true;
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        std::string name = store->GetString(store->IndexedKey("p.n", i));
        if (name.empty())
            continue;
        // Looked up afresh for each record, because SendToBack below changes the positions of
        // objects already in the list.
        int at = mScene->FindObjectIndex(name.c_str());
        if (at < 0)
            continue;
        // A piece with any malformed value keeps the state it has.
        int hidden, flags, x, y, angle;
        // All five values are read before any is applied, so a bad one, such as an angle of 400,
        // cannot leave a piece half restored.
        if (!ReadPieceValue(*store, "p.o", i, INT_MIN, INT_MAX, hidden) ||
            !ReadPieceValue(*store, "p.f", i, 0, INT_MAX, flags) ||
            !ReadPieceValue(*store, "p.x", i, -100000, 100000, x) ||
            !ReadPieceValue(*store, "p.y", i, -100000, 100000, y) ||
            !ReadPieceValue(*store, "p.a", i, -360, 360, angle))
            continue;
        SceneObject* o = mScene->objects[at];
        o->hidden = hidden > 0;
        // A shown object gets full alpha at once; for a restored "FINAL" this lets the next Update
        // run "SOLVED".
        if (!o->hidden)
            o->alpha = 255;
        o->flags = uint32_t(flags);
        o->x = float(x);
        o->y = float(y);
        o->angle = float(angle);
        o->InvalidateQuad();
        // Placed pieces go beneath the loose ones. This comes last because the index in at no
        // longer holds after the move.
        if (o->flags & Orvo::kFlagStatic)
            mScene->SendToBack(at);
    }
    // The list may have been reordered, so an index held from before the load would point at the
    // wrong piece.
    held = -1;
    return true;
}
