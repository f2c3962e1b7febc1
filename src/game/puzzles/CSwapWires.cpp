/*
 * Runs two puzzles on one scene, both fed by MouseDown from a single hit test: the dials are
 * handled first, then the picking up and dropping of wires. A shuffle or a drop exchanges the
 * positions of two scene objects, and TestSolved compares these with the home positions the
 * objects carry. The dial values steer the map picture in PreDraw and the readouts in Draw. Script
 * flags are asked again at each use, so either puzzle opens as soon as the script sets its flags.
 */
#include "game/puzzles/CSwapWires.h"

#include "app/OrvoAppBase.h"
#include "app/Random.h"
#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/puzzles/PuzzleSparks.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneTypes.h"
#include "game/script/ScriptRecords.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool FlagSet(const char* flag)
{
    return Puzzles::ExecuteCommand(SC_IFSET, flag);
}

// Only the scene's name is put in upper case, so the name passed in must already be so. The index
// is tested first because a miss arrives as a negative number.
bool Named(Orvo::QelFile* scene, int index, const char* name)
{
    return index >= 0 && Orvo::ToUpper(scene->GetObjectName(index)) == name;
}

} // namespace

// Twenty random exchanges shuffle the wires. If both draws give the same wire, that exchange
// changes nothing.
CSwapWires::CSwapWires(Orvo::QelFile* scene)
    : CEventListener(1001, scene), emitter(std::make_unique<Orvo::ParticleEmitter>())
{
    PuzzleSparks::InitEmitter(*emitter);
    for (int i = 0; i < 20; ++i) {
        // The remainder is 0 to 18, so adding 1 gives the numbers in the names P1 to P19: a draw
        // of 37 leaves 18 and picks P19.
        int a = WireIndex(Orvo::CrtRand() % kWires + 1);
        int b = WireIndex(Orvo::CrtRand() % kWires + 1);
        SwapWires(a, b);
    }
    // Hidden straight, not through Hide, which would also clear its alpha for our draw on top.
    if (Orvo::SceneObject* glow = mScene ? mScene->FindObject("EFFECT_GLOW") : nullptr)
        glow->hidden = true;
}

CSwapWires::~CSwapWires() = default;

// Turns a wire's number into its index in the scene's object list. Callers must expect a negative
// result, which also stands for having no scene.
int CSwapWires::WireIndex(int number) const
{
    return mScene ? mScene->FindObjectIndex(Orvo::FormatString("P%d", number).c_str()) : -1;
}

// Trades positions and leaves the object list alone, so an index held in selected still means the
// same wire afterwards. Bad indexes are ignored, which lets the shuffle pass on a failed lookup
// unchecked.
void CSwapWires::SwapWires(int a, int b)
{
    if (!mScene || a < 0 || b < 0 || a >= mScene->ObjectCount() || b >= mScene->ObjectCount())
        return;
    Orvo::SceneObject* oa = mScene->objects[a];
    Orvo::SceneObject* ob = mScene->objects[b];
    // If either object is static, neither moves; moving one alone would put two wires in the same
    // place.
    if ((oa->flags & Orvo::kFlagStatic) || (ob->flags & Orvo::kFlagStatic))
        return;
    std::swap(oa->x, ob->x);
    std::swap(oa->y, ob->y);
}

// Speaks for the wires alone; the dials can still be turned when this is false.
bool CSwapWires::IsInPlay()
{
    return !solved && FlagSet("PLAY_SWAP_WIRES");
}

// Sends the wires home and marks them solved without running the SOLVED action or touching the
// dials.
bool CSwapWires::Skip()
{
    solved = true;
    // A wire picked up when the skip comes goes back on the board rather than staying hidden.
    if (selected >= 0 && mScene)
        mScene->objects[selected]->hidden = false;
    selected = -1;
    for (int n = 1; n <= kWires; ++n) {
        int i = WireIndex(n);
        if (i >= 0) {
            mScene->objects[i]->x = mScene->objects[i]->homeX;
            mScene->objects[i]->y = mScene->objects[i]->homeY;
        }
    }
    return false;
}

std::string CSwapWires::GetInstructions()
{
    if (solved)
        return std::string();
    return Puzzles::Instructions(FlagSet("PLAY_SWAP_WIRES"), "SWAP_WIRES_INSTRUCTIONS");
}

void CSwapWires::Update(float dt)
{
    emitter->Update(dt * 0.03f);
}

void CSwapWires::MouseMove(int x, int y)
{
    pointerX = x;
    pointerY = y;
}

// Reads the object's position at the time of the call, so after SwapWires the sparks appear where
// the wire has landed. The scene offset turns scene coordinates into screen ones.
void CSwapWires::Burst(int objectIndex)
{
    const Orvo::SceneObject* o = mScene->objects[objectIndex];
    PuzzleSparks::Spark spark;
    spark.r = 255;
    spark.g = 100;
    spark.b = 100;
    spark.x = o->x + mScene->offsetX;
    spark.y = o->y + mScene->offsetY;
    spark.offset = 20;
    for (int i = 0; i < 20; ++i)
        PuzzleSparks::Emit(*emitter, spark);
}

// Positions are compared as whole numbers, so 100.7 and 100.2 count as equal. A wire the scene
// lacks is passed over and doesn't block the solution.
void CSwapWires::TestSolved()
{
    for (int n = 1; n <= kWires; ++n) {
        int i = WireIndex(n);
        if (i < 0)
            continue;
        const Orvo::SceneObject* o = mScene->objects[i];
        if (int(o->x) != int(o->homeX) || int(o->y) != int(o->homeY))
            return;
    }
    solved = true;
    Puzzles::RunInitAction("SOLVED");
}

void CSwapWires::MouseDown(int x, int y, int)
{
    if (!mScene)
        return;
    const int c = Puzzles::HitTest(mScene, x, y);

    // Both flags must be set before the handles react, and they stop reacting once the pair has
    // been found.
    if (FlagSet("HAVE_FREQ") && FlagSet("RADAR_FIXED") && !tuned) {
        if (Named(mScene, c, "HANDLE_RIGHT") && !mScene->objects[c]->invisible) {
            // Steps through 10 to 200 and then back to 10. From the starting 80, five clicks give
            // the sought 130.
            rightDial += 10;
            if (rightDial > 200)
                rightDial = 10;
            mScene->objects[c]->angle -= 36;
            Puzzles::PlaySound("radar_button");
        }
        if (Named(mScene, c, "HANDLE_LEFT")) {
            // The value and the scale index move together: 8, 16, 32 and 64 go with 0, 1, 2 and 3.
            // From 32 the clicks give 64, 8 and then 16, so the sought value is three clicks away.
            scaleIndex += 1;
            leftDial *= 2;
            if (leftDial >= 128) {
                leftDial = 8;
                scaleIndex = 0;
            }
            mScene->objects[c]->angle -= 36;
            Puzzles::PlaySound("radar_button");
        }
    }
    // Setting tuned before the action runs keeps SOLVED2 from being reported again on later
    // clicks.
    if (!tuned && ShowsTunedPair()) {
        tuned = true;
        Puzzles::RunInitAction("SOLVED2");
    }

    if (solved || !FlagSet("PLAY_SWAP_WIRES"))
        return;
    // A click that hits nothing puts the held wire back. Its position never changed while it was
    // held, so showing it again is enough.
    if (c < 0) {
        if (selected >= 0)
            mScene->objects[selected]->hidden = false;
        selected = -1;
        return;
    }
    // The first letter alone marks an object as a wire. Clicking something else, such as a dial
    // handle, leaves a held wire in hand.
    if (mScene->GetObjectName(c)[0] != 'P')
        return;
    if (selected < 0) {
        // Picked up: the puzzle draws it at the pointer until it is dropped, so it keeps its alpha.
        selected = c;
        mScene->objects[c]->hidden = true;
        return;
    }
    mScene->objects[selected]->hidden = false;
    // The held wire takes the place of the clicked one and the other way round; the sound and
    // sparks follow even if SwapWires refused a static object.
    SwapWires(selected, c);
    Puzzles::PlaySound("SPARK");
    Burst(c);
    Burst(selected);
    selected = -1;
    TestSolved();
}

// Leaves both map pictures alone until RADAR_FIXED is set, then shows one and hides the other by
// whether the dials stand on the sought pair.
void CSwapWires::PreDraw(Orvo::Graphics*)
{
    if (!mScene || !FlagSet("RADAR_FIXED"))
        return;
    Orvo::SceneObject* map = mScene->FindObject("MAP");
    Orvo::SceneObject* empty = mScene->FindObject("MAP_EMPTY");
    const bool onTarget = ShowsTunedPair();
    Orvo::SceneObject* shown = onTarget ? map : empty;
    Orvo::SceneObject* other = onTarget ? empty : map;
    if (other)
        other->Hide(false);
    if (!shown)
        return;
    shown->Show(false);
    // The right dial turns the picture and the left one sizes it. At the sought pair, 130 gives an
    // angle of 20, and scale index 1 gives 65.
    shown->angle = float(rightDial - 110);
    shown->scale = float(scaleTable[scaleIndex]);
    shown->InvalidateQuad();
}

// The order of drawing sets what lies on top: readouts, held wire, sparks, then the glow.
void CSwapWires::Draw(Orvo::Graphics* g)
{
    if (!mScene || !g)
        return;
    const int sx = mScene->offsetX, sy = mScene->offsetY;
    if (Orvo::FONT_OSPRAVENMEDIUM) {
        g->SetFont(Orvo::FONT_OSPRAVENMEDIUM);
        // The colour's channels stop at 255, so a scene more than two-thirds opaque draws solid.
        g->SetColor(Orvo::Color(0, 0, 0, std::min(mScene->sceneAlpha * 3 / 2, 255)));
        g->DrawTaggedString(Orvo::FormatString("%d", leftDial), sx + 114, sy + 58, -1, 0, true, 0, -1, -1);
        g->DrawTaggedString(Orvo::FormatString("%d", rightDial), sx + 533, sy + 58, -1, 0, true, 0, -1, -1);
    }
    if (selected >= 0) {
        Orvo::SceneObject* wire = mScene->objects[selected];
        g->SetClipRect(sx, sy, 640, 480);
        // The wire is moved to the pointer for this one draw and then put back, because x and y
        // are also its place on the board, which SwapWires and TestSolved read.
        const float homeX = wire->x, homeY = wire->y;
        wire->x = float(pointerX - sx);
        wire->y = float(pointerY - sy);
        wire->InvalidateQuad();
        wire->Draw(g, mScene->atlasImage, mScene);
        wire->x = homeX;
        wire->y = homeY;
        wire->InvalidateQuad();
        // The clip was narrowed to the scene for the wire, so it is widened again before the
        // sparks and glow are drawn. The size comes from the application, or from the target image
        // if there is none.
        int w = mScene->app ? mScene->app->mWidth : (g->mDestImage ? g->mDestImage->GetWidth() : 0);
        int h = mScene->app ? mScene->app->mHeight : (g->mDestImage ? g->mDestImage->GetHeight() : 0);
        g->SetClipRect(0, 0, w, h);
    }
    PuzzleSparks::Draw(g, *emitter);
    if (Orvo::SceneObject* glow = mScene->FindObject("EFFECT_GLOW"))
        glow->Draw(g, mScene->atlasImage, mScene);
}

void CSwapWires::DrawOverlay(Orvo::Graphics* g)
{
    if (!FlagSet("HAVE_FREQ") || !FlagSet("RADAR_FIXED"))
        return;
    hint.Draw(g, mScene);
}

ORVO_REGISTER_PUZZLE(SwapWires, "SwapWires", [](Orvo::QelFile* s) -> CEventListener* { return new CSwapWires(s); });
