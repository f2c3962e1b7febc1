/*
 * Keeps a ring of eight parts whose kinds and extensions are shuffled apart and must be brought
 * back together. MouseDown changes the logical state at once, Update lets the shown angle and
 * extensions catch up and tests for the win, and Draw poses the shared big and small objects for
 * each place. Draw also finds the part under the pointer, so a click acts on what the last frame
 * showed.
 */
#include "game/puzzles/CWheel.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/script/ScriptRecords.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The pattern the hint picture shows, clockwise from the top: the kind of each place and
// whether its part stands out.
const bool kHomeBig[CWheel::kParts] = {true, false, false, true, false, true, true, false};
const bool kTargetOut[CWheel::kParts] = {true, true, false, false, true, false, true, false};

bool HaveSolution()
{
    return Puzzles::ExecuteCommand(SC_IFSET, "WHEELSOLUTION");
}

Orvo::Image* PixelImage(Orvo::QelFile& scene, Orvo::SceneObject& o)
{
    return scene.atlasImage ? scene.atlasImage : o.ownImage;
}

} // namespace

CWheel::CWheel(Orvo::QelFile* scene) : CEventListener(1000, scene)
{
    for (int i = 0; i < kParts; ++i) {
        WheelPart& p = parts[i];
        p.big = p.homeBig = kHomeBig[i];
        p.shownExtension = p.extension = p.targetExtension = kTargetOut[i] ? 1.0f : 0.0f;
    }
    if (mScene) {
        big = mScene->FindObject("PBIG");
        small = mScene->FindObject("PSMALL");
        hub = mScene->FindObject("CENTRAL_PART");
        button = mScene->FindObject("R");
        cover = mScene->FindObject("STATIC_1");
        // Hidden straight, not through Hide, which would also clear their alpha for our draws.
        for (Orvo::SceneObject* o : {big, small, hub, button, cover})
            if (o)
                o->hidden = true;
        // The hub button's hover lives in its invisible flag; nothing is hovered yet.
        if (button)
            button->invisible = true;
    }
    // The parts start out solved and are scrambled with the player's own moves, so a solution
    // exists. The 2 to 5 turns can't bring the out/in pattern back onto itself, so the wheel
    // doesn't start solved, whatever the swaps below do.
    int turns = Orvo::CrtRand() % 4 + 2;
    for (int i = 0; i < turns; ++i)
        Turn(true);
    for (int i = 0; i < 4; ++i) {
        int a = Orvo::CrtRand() % 8;
        int b = Orvo::CrtRand() % 8;
        std::swap(parts[a].big, parts[b].big);
    }
}

CWheel::~CWheel() = default;

// Shifts the extensions one place on, while kinds and targets stay where they are. With snap the
// shown values jump along; without it Update animates them.
void CWheel::Turn(bool snap)
{
    logicalAngle += 45;
    float last = parts[kParts - 1].extension;
    for (int i = kParts - 1; i > 0; --i)
        parts[i].extension = parts[i - 1].extension;
    parts[0].extension = last;
    if (!snap)
        return;
    shownAngle = logicalAngle;
    // Both angles drop by 360 together, which keeps them equal; 405 becomes 45, while 360 itself
    // is left.
    while (shownAngle > 360) {
        shownAngle -= 360;
        logicalAngle -= 360;
    }
    for (WheelPart& p : parts)
        p.shownExtension = p.extension;
}

bool CWheel::ButtonHovered() const
{
    return button && !button->invisible;
}

bool CWheel::IsInPlay()
{
    return !solved && HaveSolution();
}

bool CWheel::Skip()
{
    solved = true;
    return false;
}

std::string CWheel::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "WHEEL_INSTRUCTIONS");
}

void CWheel::Update(float dt)
{
    time += dt * 0.01f;
    if (logicalAngle > shownAngle) {
        shownAngle += dt;
        if (shownAngle >= logicalAngle) {
            shownAngle = logicalAngle;
            while (shownAngle > 360) {
                shownAngle -= 360;
                logicalAngle -= 360;
            }
        }
    }
    for (WheelPart& p : parts) {
        // A full slide takes 1 / 0.032, about 31 units of dt. Clamping to the goal makes the value
        // land on it exactly, which the comparison with != below needs.
        if (p.shownExtension < p.extension)
            p.shownExtension = std::min(p.shownExtension + 0.032f * dt, p.extension);
        else if (p.shownExtension > p.extension)
            p.shownExtension = std::max(p.shownExtension - 0.032f * dt, p.extension);
    }
    if (solved)
        return;
    // Tests the shown extension rather than the logical one, so the win waits until the parts have
    // finished sliding.
    for (const WheelPart& p : parts)
        if (p.shownExtension != p.targetExtension || p.big != p.homeBig)
            return;
    solved = true;
    Puzzles::RunInitAction("SOLVED");
}

void CWheel::Draw(Orvo::Graphics* g)
{
    hovered = -1;
    if (!mScene)
        return;
    const int px = pointerX - mScene->offsetX, py = pointerY - mScene->offsetY;
    for (int i = 0; i < kParts; ++i) {
        Orvo::SceneObject* o = parts[i].big ? big : small;
        if (!o)
            continue;
        o->angle = float(-45 * i);
        o->scale = 100;
        const int w = mScene->GetRectWidth(o->frame), h = mScene->GetRectHeight(o->frame);
        const float r = float(-45 * i) * 3.14159265f / 180;
        // Negative: part 0 stands above the hub and the rest follow clockwise.
        const float m = std::trunc((0.39f * parts[i].shownExtension + 0.61f) * float(h / -2));
        // The distance from the centre is half the frame height for a part that is out and 61
        // percent of it for one that is in. For place 2 the angle is -90 degrees, so sin is -1 and
        // the negative m puts the part to the right.
        o->x = m * std::sin(r) + 311 + w / 2;
        o->y = m * std::cos(r) + 244;
        o->InvalidateQuad();
        // Pixels of alpha 100 or less don't count, and where parts overlap the later one, drawn on
        // top, wins.
        if (o->GetPixelAt(px, py, PixelImage(*mScene, *o), mScene, false) > 100)
            hovered = i;
        o->Draw(g, mScene->atlasImage, mScene);
        if (i == hovered || i == selected) {
            o->additive = true;
            o->alpha = std::fabs(std::sin(5 * time) * 50);
            o->Draw(g, mScene->atlasImage, mScene);
            // Put back because other places are drawn with the same object.
            o->additive = false;
            o->alpha = 255;
        }
    }
    if (hub) {
        hub->angle = -shownAngle;
        hub->Draw(g, mScene->atlasImage, mScene);
    }
    if (button) {
        button->angle = -shownAngle;
        if (!ButtonHovered())
            button->Draw(g, mScene->atlasImage, mScene);
    }
    if (cover)
        cover->Draw(g, mScene->atlasImage, mScene);
}

void CWheel::DrawOverlay(Orvo::Graphics* g)
{
    if (solved || !HaveSolution())
        return;
    hint.Draw(g, mScene);
}

void CWheel::MouseMove(int x, int y)
{
    pointerX = x;
    pointerY = y;
    if (!button || !mScene)
        return;
    button->invisible = button->GetPixelAt(x - mScene->offsetX, y - mScene->offsetY, PixelImage(*mScene, *button),
                                           mScene, false) == 0;
}

void CWheel::MouseDown(int, int, int)
{
    // No click counts while the hub is still turning; the exact comparison works because Update
    // ends a turn by copying the logical angle.
    if (solved || shownAngle != logicalAngle)
        return;
    // Only advice: the wheel can be played without the clue.
    if (!HaveSolution())
        Puzzles::ShowTopMessage(Puzzles::GetString("NEED_WHEELSOLUTION"));
    if (ButtonHovered()) {
        Puzzles::PlaySound("gear_click");
        Turn(false);
    }
    if (hovered >= 0) {
        Puzzles::PlaySound("wood_click");
        if (selected < 0) {
            selected = hovered;
        } else {
            // Exchanges kinds and leaves the extensions in place. A second click on the selected
            // part swaps it with itself, which just clears the selection.
            std::swap(parts[selected].big, parts[hovered].big);
            selected = hovered = -1;
        }
    }
}

ORVO_REGISTER_PUZZLE(Wheel, "Wheel", [](Orvo::QelFile* s) -> CEventListener* { return new CWheel(s); });
