/*
 * Turns tuning disks by hand or through a handle until they stand at their answers. Notify stores
 * the selected disk, the mouse handlers pass drags to the shared turning helpers, and Update adds
 * the handle's change since the last Update to that disk. While nothing is held, Update also tests
 * the answer and glides the pieces to their steps.
 */
#include "game/puzzles/CRadio.h"

#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"
#include "game/script/ScriptRecords.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

CRadio::CRadio(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    if (!scene)
        return;
    for (int i = 0; i < scene->ObjectCount(); ++i)
        if (Puzzles::NameStartsWith(scene->GetObjectName(i), "DISK")) {
            scene->objects[size_t(i)]->piece = true;
            scene->objects[size_t(i)]->flags |= Orvo::kFlagStatic;
        }
    Orvo::SceneObject* handle = Find("HANDLE");
    if (handle)
        handle->piece = true;
    // A piece the scene has already turned keeps its angle.
    for (Orvo::SceneObject* o : scene->objects)
        if (o->piece && o->angle == 0)
            o->angle = Puzzles::RandomStepAngle(10, 36);
    // Read after the random start, so that start does not count as a turn of the handle.
    if (handle)
        lastHandleAngle = handle->angle;
}

CRadio::~CRadio() = default;

Orvo::SceneObject* CRadio::Find(const char* name) const
{
    return mScene ? mScene->FindObject(name) : nullptr;
}

Orvo::SceneObject* CRadio::Disk(int n) const
{
    return Find(Orvo::FormatString("DISK_%d", n).c_str());
}

void CRadio::Update(float dt)
{
    soundTimer -= dt * 0.01f;
    if (!mScene)
        return;
    if (!solved && !grip.held) {
        bool tuned = true;
        for (int n = 1; n <= 3 && tuned; ++n) {
            const Orvo::SceneObject* disk = Disk(n);
            // The cast drops the fraction: 108.7 passes as 108, 107.9 does not. A missing disk
            // fails the test.
            tuned = disk && int(disk->angle) == kAnswer[n - 1];
        }
        if (tuned) {
            solved = true;
            Puzzles::RunInitAction("SOLVED");
        }
        for (Orvo::SceneObject* o : mScene->objects) {
            if (!o->piece)
                continue;
            o->angle = Puzzles::Wrap360(o->angle);
            // The glide stands first in the condition, so the pieces keep moving while the timer
            // holds back the sound.
            if (Puzzles::GlideToStep(*o, 36, 18, dt, false) && soundTimer < 0) {
                Puzzles::PlaySound("radio_tune");
                soundTimer = 1;
            }
        }
    }
    // Kept up to date with no disk selected too, so a later selection does not jump.
    const Orvo::SceneObject* handle = Find("HANDLE");
    if (!handle)
        return;
    // When the handle wraps past 360 the difference is a full turn off, which Wrap360 takes out of
    // the disk in a later Update.
    if (selectedDisk != 0)
        if (Orvo::SceneObject* disk = Disk(selectedDisk))
            disk->angle += handle->angle - lastHandleAngle;
    lastHandleAngle = handle->angle;
}

void CRadio::DrawOverlay(Orvo::Graphics* g)
{
    if (!solved && Puzzles::ExecuteCommand(SC_IFSET, "12_CABIN_ZI_1"))
        hintPicture.Draw(g, mScene);
}

void CRadio::MouseDown(int x, int y, int)
{
    if (solved || selectedDisk == 0 || !mScene)
        return;
    // The disks are static, kept from the location's own clicks, yet turned by hand as well as
    // by the handle.
    Puzzles::GripPiece(mScene, grip, x, y, true);
}

void CRadio::MouseMove(int x, int y)
{
    if (!solved)
        Puzzles::TurnWithPointer(mScene, grip, x, y);
}

void CRadio::MouseUp(int, int, int)
{
    Puzzles::ReleasePiece(grip);
}

void CRadio::Notify(const char* text)
{
    selectedDisk = 0;
    if (!text)
        return;
    // strtol sets errno on overflow but does not clear it on success, so it is reset first. Null,
    // text without a number and overflow all leave 0, no disk.
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (end != text && errno != ERANGE && n >= INT_MIN && n <= INT_MAX)
        selectedDisk = int(n);
}

ORVO_REGISTER_PUZZLE(Radio, "radio", [](Orvo::QelFile* s) -> CEventListener* { return new CRadio(s); });
