// What the two button locks of the chest (the keypad and the on-off lights) share: the lock
// waits for one of its scene objects to show, recognises its buttons by a name prefix, and opens
// the same way.
#pragma once

namespace Orvo {
class QelFile;
}

namespace ButtonChest {

// The named object is in the scene and not hidden.
bool Shown(const Orvo::QelFile* scene, const char* name);
// The display name of the object at the index (its name-table entry without a layer prefix)
// begins with the prefix, any case.
bool NameStartsWith(const Orvo::QelFile* scene, int index, const char* prefix);
// Opens the chest: every object the lock keeps invisible (the pressed buttons, the hit areas)
// goes at once, then the location's "SOLVED" runs.
void Open(Orvo::QelFile* scene);

} // namespace ButtonChest
