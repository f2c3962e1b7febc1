/*
 * Runs a sorting puzzle in which coloured plates are moved between pegs until each stack matches
 * its target. A peg holds its plates as colour numbers from bottom to top. The first click selects
 * a top plate, and the second moves it within the stacks and starts a short drop. Update runs the
 * drop timer and ends in Drop, which checks for the solution. Input and motion wait until the
 * curtain is open.
 */
#include "game/puzzles/CPlates.h"

#include "app/Random.h"
#include "game/puzzles/IsoBoard.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/puzzles/SceneClip.h"
#include "game/scene/QelFile.h"
#include "game/script/ScriptRecords.h"

#include <utility>

// Three colours per peg, bottom first, with peg k starting at 3 * k. Peg 3 reads 0, 2, 1, which is
// green, blue, red.
const int CPlates::kTargets[kPegs * 3] = {0, 1, 2, 1, 2, 0, 2, 0, 1, 0, 2, 1, 2, 1, 0, 1, 0, 2};

namespace {

const int kPegPositions[CPlates::kPegs][2] = {{136, 156}, {327, 156}, {521, 156},
                                              {136, 372}, {327, 372}, {521, 372}};

} // namespace

CPlates::CPlates(Orvo::QelFile* scene) : CEventListener(1001, scene), targets(kTargets, kTargets + kPegs * 3)
{
    for (int k = 0; k < kPegs; ++k) {
        pegs[k].x = kPegPositions[k][0];
        pegs[k].y = kPegPositions[k][1];
        pegs[k].plates = {targets[3 * k], targets[3 * k + 1], targets[3 * k + 2]};
    }
    // The stacks start out solved and are mixed only by swaps. This keeps three plates on each peg
    // and the number of each colour, so the targets stay reachable.
    for (int n = 0; n < 20; ++n) {
        int a = Orvo::CrtRand() % kPegs;
        int i = Orvo::CrtRand() % 3;
        int b = Orvo::CrtRand() % kPegs;
        int j = Orvo::CrtRand() % 3;
        std::swap(pegs[a].plates[i], pegs[b].plates[j]);
    }
    const char* names[3] = {"PLATE_GREEN", "PLATE_RED", "PLATE_BLUE"};
    for (int c = 0; c < 3 && mScene; ++c)
        images[c] = mScene->FindObject(names[c]);
}

CPlates::~CPlates() = default;

// Read through the clear-test: while it holds, the curtain is shut.
bool CPlates::CurtainOpen()
{
    return !Puzzles::ExecuteCommand(SC_IFCLEAR, "CURTAIN_OPEN");
}

bool CPlates::IsInPlay()
{
    return CurtainOpen() && !solved;
}

std::string CPlates::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "PLATES_INSTRUCTIONS");
}

bool CPlates::Skip()
{
    solved = true;
    for (int k = 0; k < kPegs; ++k)
        pegs[k].plates = {targets[3 * k], targets[3 * k + 1], targets[3 * k + 2]};
    // A carried or dropping plate would name a place the new stacks may not have.
    selectedPeg = selectedIndex = -1;
    dropping = false;
    dropTimer = 0;
    return false;
}

// The index is checked against the stack as it is now, so a stale selection reads as none.
bool CPlates::HasSelection() const
{
    return selectedPeg >= 0 && selectedPeg < kPegs && selectedIndex >= 0 &&
           selectedIndex < int(pegs[selectedPeg].plates.size());
}

Orvo::SceneObject* CPlates::PlateImage(int colour) const
{
    return colour >= 0 && colour < 3 ? images[colour] : nullptr;
}

void CPlates::MouseMove(int x, int y)
{
    pointerX = x;
    pointerY = y;
}

// The green plate's image serves as a probe for all colours. It is moved to the top place of each
// peg in turn and tested by pixel, and it is left at the last place tried. With three plates on a
// peg at y 156, the probe sits at 156 - 30 = 126.
int CPlates::PegAt(int x, int y)
{
    if (!mScene || !images[0])
        return -1;
    for (int k = 0; k < kPegs; ++k) {
        // An empty peg is tested at its lowest place, so it can still receive a plate.
        int top = pegs[k].plates.empty() ? 0 : int(pegs[k].plates.size()) - 1;
        images[0]->x = float(pegs[k].x);
        images[0]->y = float(pegs[k].y - 15 * top);
        if (IsoBoard::PixelHit(mScene, images[0], x - mScene->offsetX, y - mScene->offsetY))
            return k;
    }
    return -1;
}

void CPlates::MouseDown(int x, int y, int)
{
    if (!CurtainOpen() || solved || dropping)
        return;
    const int hit = PegAt(x, y);
    if (hit < 0)
        return;
    // The selected plate stays in its stack while carried; only the drawing takes it to the
    // pointer.
    if (!HasSelection()) {
        if (!pegs[hit].plates.empty()) {
            selectedPeg = hit;
            selectedIndex = int(pegs[hit].plates.size()) - 1;
        }
        return;
    }
    // Clicking the plate's own peg skips the move and just drops it back.
    if (hit != selectedPeg) {
        if (int(pegs[hit].plates.size()) < kMaxPlates) {
            std::vector<int>& from = pegs[selectedPeg].plates;
            // The two stacks are different here, so adding to one leaves the reference to the
            // other valid.
            pegs[hit].plates.push_back(from[selectedIndex]);
            from.erase(from.begin() + selectedIndex);
            selectedPeg = hit;
            selectedIndex = int(pegs[hit].plates.size()) - 1;
        } else {
            // The selection is unchanged, so the plate drops back onto the peg it came from.
            Puzzles::ShowTopMessage(Puzzles::GetString("PLATES_TOOMUCH"), 5.0f);
        }
    }
    // New clicks are refused until Drop clears this, which keeps the selection fixed during the
    // fall.
    dropping = true;
    dropTimer = 1;
}

void CPlates::Drop()
{
    Puzzles::PlaySound("plate");
    dropping = false;
    selectedPeg = selectedIndex = -1;
    // Each matching peg adds 3, so six pegs give the 18 needed. A stack of another height adds
    // nothing, even if its lower plates are right.
    int count = 0;
    for (int k = 0; k < kPegs; ++k) {
        const std::vector<int>& p = pegs[k].plates;
        if (p.size() == 3 && p[0] == targets[3 * k] && p[1] == targets[3 * k + 1] && p[2] == targets[3 * k + 2])
            count += 3;
    }
    if (count == kPegs * 3 && !solved) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }
}

void CPlates::Update(float dt)
{
    if (!CurtainOpen())
        return;
    Orvo::SceneObject* cloth = mScene ? mScene->FindObject("CLOTH") : nullptr;
    if (cloth) {
        cloth->uniformScale = false;
        cloth->scale -= 0.5f * dt;
        if (cloth->scale < 10)
            cloth->scale = 10;
        // Moving x by half the scaled width keeps the left edge at 30 as the cloth shrinks. A
        // width of 400 gives x 230 at scale 100 and 50 at scale 10.
        cloth->x = 30 + float(mScene->GetObjectWidth(mScene->PositionOf(cloth))) * cloth->scale / 200;
    }
    if (dropping) {
        // The timer runs from 1 to 0 in about 33 units of dt.
        dropTimer -= dt * 0.03f;
        if (dropTimer <= 0)
            Drop();
    }
}

void CPlates::Draw(Orvo::Graphics* g)
{
    if (!g || !mScene)
        return;
    Puzzles::ClipToScene(g, mScene);
    const bool carried = HasSelection() && !dropping;
    for (int k = 0; k < kPegs; ++k) {
        for (int i = 0; i < int(pegs[k].plates.size()); ++i) {
            const bool selected = k == selectedPeg && i == selectedIndex;
            // The carried plate is left out of its stack here and drawn at the pointer later.
            if (selected && !dropping)
                continue;
            float y = float(pegs[k].y - 15 * i);
            // The plate falls the last 30 pixels: 30 above its place at timer 1, 15 at 0.5.
            if (selected)
                y -= 30 * dropTimer;
            IsoBoard::DrawAt(g, mScene, PlateImage(pegs[k].plates[i]), float(pegs[k].x), y);
        }
    }
    // Drawn after the stacks so that these objects cover them, but before the carried plate, which
    // stays on top.
    for (const char* name : {"STATIC_2", "CLOTH"})
        if (Orvo::SceneObject* o = mScene->FindObject(name))
            o->Draw(g, mScene->atlasImage, mScene);
    // The pointer is in window coordinates, so the scene's offset is taken off.
    if (carried)
        IsoBoard::DrawAt(g, mScene, PlateImage(pegs[selectedPeg].plates[selectedIndex]),
                         float(pointerX - mScene->offsetX), float(pointerY - mScene->offsetY));
    Puzzles::ClipToWindow(g, mScene);
}

ORVO_REGISTER_PUZZLE(Plates, "Plates", [](Orvo::QelFile* s) -> CEventListener* { return new CPlates(s); });
