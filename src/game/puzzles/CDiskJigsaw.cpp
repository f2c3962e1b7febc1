/*
 * Drives rings that have to be dragged to one common angle. The mouse methods share grip, and
 * Update waits while a ring is held; after that it glides the rings to whole steps until they
 * agree, then locks the input, turns them to 0 and runs SOLVED.
 */
#include "game/puzzles/CDiskJigsaw.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cmath>
#include <cstring>

CDiskJigsaw::CDiskJigsaw(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    // Twelve steps of 30 degrees make the full circle.
    Puzzles::MarkTurningPieces(scene, "RING", 12, 30, false);
}

CDiskJigsaw::~CDiskJigsaw() = default;

void CDiskJigsaw::Update(float dt)
{
    soundTimer -= dt * 0.01f;
    if (solved || grip.held || !mScene)
        return;
    bool agree = true;
    const Orvo::SceneObject* first = Puzzles::PiecesAgree(mScene, agree);
    // A scene without rings has nothing to turn and nothing to solve by play.
    if (!first)
        return;
    const float b = first->angle;
    if (!agree) {
        // soundTimer keeps the slide sounds at least a second apart, however long the glide lasts.
        if (Puzzles::GlidePiecesToSteps(mScene, 30, 15, dt, skipRun) && soundTimer < 0) {
            Puzzles::PlaySound("wood_slide");
            soundTimer = 1;
        }
        return;
    }
    // The rings go on agreeing from here, since each loses the same dt per update. fmax stops them
    // at exactly 0, which the test below needs. b was read before the turn, so SOLVED comes one
    // update after they reach 0.
    inputLocked = true;
    if (turnBack)
        for (Orvo::SceneObject* o : mScene->objects)
            if (o->piece && o->angle > 0)
                o->angle = std::fmax(o->angle - dt, 0.0f);
    if (b == 0) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }
}

void CDiskJigsaw::DrawOverlay(Orvo::Graphics* g)
{
    if (!solved && helpPicture.GetImage())
        helpPicture.Draw(g, mScene);
}

void CDiskJigsaw::MouseDown(int x, int y, int)
{
    if (solved || inputLocked || !mScene)
        return;
    Puzzles::GripPiece(mScene, grip, x, y);
}

void CDiskJigsaw::MouseMove(int x, int y)
{
    if (!solved)
        Puzzles::TurnWithPointer(mScene, grip, x, y);
}

void CDiskJigsaw::MouseUp(int, int, int)
{
    Puzzles::ReleasePiece(grip);
}

bool CDiskJigsaw::IsInPlay()
{
    return !solved && helpAllowed;
}

bool CDiskJigsaw::Skip()
{
    if (!solved)
        skipRun = true;
    return false;
}

void CDiskJigsaw::Notify(const char* text)
{
    if (!text)
        return;
    if (std::strcmp(text, "nohelp") == 0) {
        helpAllowed = false;
    } else if (std::strcmp(text, "norotate") == 0) {
        turnBack = false;
    } else if (text[0] == '#') {
        const std::string id = text + 1;
        instructionText = Puzzles::GetString(id);
        helpAllowed = true;
        // Once a picture is loaded, a later "#" text changes the words but keeps that picture.
        if (!helpPicture.GetImage()) {
            helpPicture.SetPath("Data/pics/" + id);
            helpPicture.Load(mScene);
        }
    }
}

std::string CDiskJigsaw::GetInstructions()
{
    if (solved || !helpAllowed)
        return std::string();
    return instructionText.empty() ? Puzzles::GetString("DISKJIGSAW") : instructionText;
}

ORVO_REGISTER_PUZZLE(DiskJigsaw, "diskjigsaw", [](Orvo::QelFile* s) -> CEventListener* { return new CDiskJigsaw(s); });
