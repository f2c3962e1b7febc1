/*
 * Looks up scene objects by name or index for the chest's locks and, at the end, hides the scene's
 * invisible objects and runs the "SOLVED" action.
 */
#include "game/puzzles/ButtonChest.h"

#include "game/puzzles/PuzzleServices.h"
#include "game/puzzles/StepTurning.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

namespace ButtonChest {

bool Shown(const Orvo::QelFile* scene, const char* name)
{
    const Orvo::SceneObject* o = scene ? scene->FindObject(name) : nullptr;
    return o && !o->hidden;
}

bool NameStartsWith(const Orvo::QelFile* scene, int index, const char* prefix)
{
    if (!scene || index < 0 || index >= scene->ObjectCount())
        return false;
    return Puzzles::NameStartsWith(scene->GetObjectName(index), prefix);
}

void Open(Orvo::QelFile* scene)
{
    // Without a scene there is nothing to hide, yet "SOLVED" still runs.
    if (scene)
        for (Orvo::SceneObject* o : scene->objects)
            if (o->invisible) {
                o->hidden = true;
                o->alpha = 0;
            }
    Puzzles::RunInitAction("SOLVED");
}

} // namespace ButtonChest
