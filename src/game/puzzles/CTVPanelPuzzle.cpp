/*
 * Gives three dials random angles, turns the clicked one and compares all three with the
 * combination after each turn. The state lives in the dial objects' angles; no solved flag is kept
 * here.
 */
#include "game/puzzles/CTVPanelPuzzle.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/script/ScriptRecords.h"

namespace {
const char* const kDials[3] = {"DIAL_1", "DIAL_2", "DIAL_3"};
}

CTVPanelPuzzle::CTVPanelPuzzle(Orvo::QelFile* scene) : CEventListener(1201, scene)
{
    for (const char* name : kDials) {
        // Gives a multiple of 30 from 0 to 330, so clicks of 30 can reach the targets.
        int angle = (Orvo::CrtRand() % 12) * 30;
        if (Orvo::SceneObject* o = scene ? scene->FindObject(name) : nullptr)
            o->angle = float(angle);
    }
}

CTVPanelPuzzle::~CTVPanelPuzzle() = default;

void CTVPanelPuzzle::MouseMove(int x, int y)
{
    pointerX = x;
    pointerY = y;
}

void CTVPanelPuzzle::MouseDown(int x, int y, int)
{
    if (!mScene)
        return;
    // A hidden CLOSED object stops the dials; a scene without that object leaves them working.
    const Orvo::SceneObject* closed = mScene->FindObject("CLOSED");
    if (closed && closed->hidden)
        return;
    // The message doesn't end the click: the dial still turns and can still solve the panel.
    if (!Puzzles::ExecuteCommand(SC_IFSET, "TVSIGNS"))
        Puzzles::ShowTopMessage(Puzzles::GetString("TVSIGNS_COMBINATION"));
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    std::string name = Puzzles::HitTestName(mScene, x, y);
    if (name.compare(0, 4, "DIAL") != 0)
        return;
    Puzzles::PlaySound("TVCLICK");
    Orvo::SceneObject* dial = mScene->objects[hit];
    dial->angle += 30;
    // 360 itself is kept, so 330 goes to 360 and then to 30.
    while (dial->angle > 360)
        dial->angle -= 360;
    for (int i = 0; i < 3; ++i) {
        const Orvo::SceneObject* d = mScene->FindObject(kDials[i]);
        if (!d || int(d->angle) != kTargets[i])
            return;
    }
    Puzzles::RunInitAction("SOLVED");
}

ORVO_REGISTER_PUZZLE(TVPanel, "tvpanel",
                     [](Orvo::QelFile* s) -> CEventListener* { return new CTVPanelPuzzle(s); });
