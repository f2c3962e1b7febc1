/*
 * Runs a puzzle in which loose gears are carried between rods until a chain of meshing gears joins
 * the red gear to the green one. Picking up, dropping, construction and loading a saved
 * arrangement end in UpdateDrive, which works out afresh which gears turn and in which sense.
 * Update adds up the turning time, and the green gear's total decides when the message appears and
 * when play ends. The carried gear is kept as an index into a list that a successful drop
 * reorders, so the index has to be cleared before the drive is worked out again.
 */
#include "game/puzzles/CGears.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneTypes.h"
#include "game/shell/KeyValueStore.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cctype>

ORVO_REGISTER_PUZZLE(Gears, "gears", [](Orvo::QelFile* s) -> CEventListener* { return new CGears(s); });

namespace {

// The position in this list is the rod index that SaveState writes, so reordering or inserting
// names would put gears from existing saves on other rods. There is no ROD_13, which makes index
// 12 ROD_14.
const char* const kRodNames[] = {"ROD_1",  "ROD_2",  "ROD_3",  "ROD_4",  "ROD_5",  "ROD_6",
                                 "ROD_7",  "ROD_8",  "ROD_9",  "ROD_10", "ROD_11", "ROD_12",
                                 "ROD_14", "ROD_15", "ROD_16", "ROD_17"};
constexpr int kRodCount = 16;
constexpr int kGearCount = 9;

// Compares without regard to case. A null name matches nothing, not even another null, so objects
// without a name are not found by accident.
bool SameName(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // At least one string has ended here, so equality means that both have; "ROD_1" therefore does
    // not match "ROD_10".
    return *a == *b;
}

} // namespace

CGears::CGears(Orvo::QelFile* scene) : CEventListener(1007, scene)
{
    auto find = [scene](const char* name) { return scene ? scene->FindObject(name) : nullptr; };
    for (const char* name : kRodNames)
        AddRod(find(name), 0.0f, true);
    red = AddGear(find("GEAR_RED"), true, 44);
    green = AddGear(find("GEAR_GREEN"), true, 44);
    const char* big[] = {"GEAR_BIG_1", "GEAR_BIG_2", "GEAR_BIG_3"};
    const char* small[] = {"GEAR_SMALL_1", "GEAR_SMALL_2", "GEAR_SMALL_3", "GEAR_SMALL_4"};
    for (const char* name : big)
        AddGear(find(name), false, 44);
    for (const char* name : small)
        AddGear(find(name), false, 26);
    staticObject = find("STATIC");
    if (staticObject)
        staticObject->hidden = true;
    panel = find("PANEL");

    // The creation seed makes this the same start every time. Seven gears on sixteen rods always
    // find a free one.
    for (GearWheel* gear : gears) {
        // The red and green gears stay where the scene has them and get no rod.
        if (gear->fixed)
            continue;
        int r;
        do {
            r = Orvo::CrtRand() % kRodCount;
        } while (rods[r].gear || !rods[r].usable);
        GearRod& rod = rods[r];
        rod.gear = gear;
        if (gear->object && rod.rod) {
            gear->object->x = rod.rod->x;
            gear->object->y = rod.rod->y;
            // Home is where a failed drop sends the gear back to, so it is set along with the
            // position.
            gear->object->homeX = rod.rod->homeX;
            gear->object->homeY = rod.rod->homeY;
        }
        gear->phase = rod.phase;
    }
    // Meshing is judged by distance, so this has to wait until the gears stand on their rods.
    UpdateDrive();
}

CGears::~CGears()
{
    for (GearWheel* gear : gears)
        delete gear;
    gears.clear();
    rods.clear();
}

void CGears::AddRod(Orvo::SceneObject* object, float phase, bool usable)
{
    if (object)
        object->hidden = true;
    GearRod rod;
    rod.rod = object;
    rod.phase = phase;
    rod.usable = usable;
    rods.push_back(rod);
}

// The gears vector owns the new gear and the destructor deletes it; red and green are only second
// pointers to two of its entries. Being pointers, they stay valid when a drop reorders the vector.
GearWheel* CGears::AddGear(Orvo::SceneObject* object, bool fixed, float radius)
{
    if (object)
        object->hidden = true;
    auto* gear = new GearWheel;
    gear->object = object;
    gear->fixed = fixed;
    gear->radius = radius;
    gears.push_back(gear);
    return gear;
}

const char* CGears::NameOf(const Orvo::SceneObject* object) const
{
    if (!object || !mScene)
        return nullptr;
    return mScene->NameOf(object);
}

// Without a panel this gives 0, which leaves the puzzle playable. Any value above 0 blocks clicks,
// and 255 also stops the drawing and ends play.
float CGears::PanelAlpha() const
{
    return panel ? panel->alpha : 0.0f;
}

float CGears::GreenTurned() const
{
    return green ? green->turned : 0.0f;
}

// Spreads the rotation outward from the red gear. Rates are cleared first, so a gear cut off by a
// move stops, while its turned total is kept.
void CGears::UpdateDrive()
{
    for (GearWheel* gear : gears)
        gear->rate = 0;
    if (red)
        red->rate = 1;
    bool found = true;
    // Each pass sets at most one still gear going and then starts over, because that gear may now
    // drive one checked earlier. It ends when a pass finds nothing new, which must come since a
    // gear that has a rate is not visited again.
    while (found) {
        found = false;
        for (int i = 0; i < int(gears.size()) && !found; ++i) {
            GearWheel* a = gears[i];
            // The carried gear keeps rate 0 by being skipped here, so it cannot pass the motion on
            // to others either.
            if (a->rate != 0 || i == carried || !a->object)
                continue;
            for (int j = 0; j < int(gears.size()); ++j) {
                GearWheel* b = gears[j];
                if (j == i || b->rate == 0 || !b->object)
                    continue;
                float dx = b->object->x - a->object->x;
                float dy = b->object->y - a->object->y;
                int c = int(dy * dy + dx * dx);
                int e = int(a->radius + b->radius - 2);
                // Two gears mesh only within a band of distances. For radii 44 and 44, e is 86, so
                // the whole-number distance must be 72 to 85; for 44 and 26, e is 68 and the band
                // is 54 to 67. Closer gears overlap too far and do not drive each other.
                if (c < e * e && int(std::sqrt(float(c))) > e - 15) {
                    // Meshing gears turn in opposite senses; the first turning neighbour in list
                    // order settles it.
                    a->rate = -b->rate;
                    a->phase = std::fmod(Orvo::AngleOfVector(dx, dy, 0.0f), 10.0f);
                    found = true;
                    break;
                }
            }
        }
    }
}

void CGears::Update(float dt)
{
    time += dt * 0.01f;
    // Only the size of the rate counts, so a gear turning backwards gathers time as well. The
    // total does not fall when the gear stops.
    for (GearWheel* gear : gears)
        gear->turned += dt * std::fabs(gear->rate) * 0.01f;
    if (green && green->turned > 1.0f && mScene) {
        if (Orvo::SceneObject* message = mScene->FindObject("MESSAGE_PART")) {
            message->flags &= ~uint32_t(Orvo::kFlagStatic);
            message->invisible = false;
            // Turns the message at the green gear's own speed: with radius 44 that is 30 degrees
            // for each 100 units of dt.
            message->angle += dt * 0.01f * green->rate * 30.0f * 44.0f / green->radius;
        }
    }
}

void CGears::Draw(Orvo::Graphics* g)
{
    if (!mScene || PanelAlpha() == 255)
        return;
    Orvo::Image* atlas = mScene->atlasImage;
    for (GearRod& rod : rods)
        if (rod.rod)
            rod.rod->Draw(g, atlas, mScene);
    for (int i = 0; i < int(gears.size()); ++i) {
        GearWheel* gear = gears[i];
        if (i == carried || !gear->object)
            continue;
        if (gear->rate != 0) {
            // The angle comes from the common clock and not from steps added per gear, so a gear
            // that joins the train later is in step at once. Smaller gears turn faster: radius 26
            // gives 30 * 44 / 26, about 50.8 degrees per clock unit, before the factor below.
            float angle = time * gear->rate * 30.0f * 44.0f / gear->radius + gear->phase;
            if (gear->radius == 26)
                angle *= 1.14f;
            gear->object->angle = angle;
        }
        gear->object->Draw(g, atlas, mScene);
    }
    // Rods that hold a gear are drawn a second time so that they show on top of it.
    for (GearRod& rod : rods)
        if (rod.gear && rod.rod)
            rod.rod->Draw(g, atlas, mScene);
    // The carried gear comes after the others and half transparent; its alpha is put back at once
    // so that the next ordinary draw is solid.
    if (carried >= 0 && carried < int(gears.size()) && gears[carried]->object) {
        Orvo::SceneObject* o = gears[carried]->object;
        o->alpha = 128;
        o->Draw(g, atlas, mScene);
        o->alpha = 255;
    }
    Orvo::SceneObject* message = mScene->FindObject("MESSAGE_PART");
    if (message && !message->hidden && GreenTurned() >= 1.0f)
        message->Draw(g, atlas, mScene);
    if (staticObject)
        staticObject->Draw(g, atlas, mScene);
    if (panel)
        panel->Draw(g, atlas, mScene);
}

void CGears::MouseMove(int x, int y)
{
    if (carried < 0 || carried >= int(gears.size()) || !mScene || !gears[carried]->object)
        return;
    Orvo::SceneObject* o = gears[carried]->object;
    o->x = float(x - mScene->offsetX - grabX);
    o->y = float(y - mScene->offsetY - grabY);
}

void CGears::MouseDown(int x, int y, int)
{
    // Clicks still count for a while after play has ended at 1, until the green gear has turned
    // for more than 3.
    if (!mScene || GreenTurned() > 3.0f || PanelAlpha() > 0)
        return;
    int px = x - mScene->offsetX;
    int py = y - mScene->offsetY;
    if (carried < 0) {
        for (int i = 0; i < int(gears.size()); ++i) {
            GearWheel* gear = gears[i];
            if (gear->fixed || !gear->object)
                continue;
            if (gear->object->GetPixelAt(px, py, mScene->atlasImage, mScene, false) == 0)
                continue;
            carried = i;
            // Keeps the distance from the pointer to the gear's origin, so the gear does not jump
            // when MouseMove starts to move it.
            grabX = int(float(px) - gear->object->x);
            grabY = int(float(py) - gear->object->y);
            UpdateDrive();
            Puzzles::PlaySound("GEAR");
            return;
        }
        return;
    }
    if (carried >= int(gears.size())) {
        carried = -1;
        return;
    }
    GearWheel* gear = gears[carried];
    Orvo::SceneObject* o = gear->object;
    GearRod* target = nullptr;
    for (GearRod& rod : rods) {
        // A gear in the hand still occupies its old rod, so that rod is no target; letting go near
        // it ends in the return home below, which is the same place.
        if (rod.gear || !rod.rod || !o)
            continue;
        float dx = rod.rod->x - o->x;
        float dy = rod.rod->y - o->y;
        // The reach is the gear's own radius, so a small gear must be within 26 of the rod. If
        // several free rods are in reach, the last in the list is taken, not the nearest.
        if (dx * dx + dy * dy < gear->radius * gear->radius)
            target = &rod;
    }
    if (target) {
        if (GearRod* old = FindRodOfGear(gear))
            old->gear = nullptr;
        o->x = target->rod->x;
        o->y = target->rod->y;
        gear->phase = target->phase;
        o->homeX = o->x;
        o->homeY = o->y;
        target->gear = gear;
        // Moves the gear to the end of the list so that it is drawn over the others. Appending
        // first leaves the index of the old entry unchanged for the erase.
        gears.push_back(gear);
        gears.erase(gears.begin() + carried);
    } else if (o) {
        o->x = o->homeX;
        o->y = o->homeY;
    }
    // After the reordering the old index names another gear, which UpdateDrive would wrongly leave
    // out of the train.
    carried = -1;
    UpdateDrive();
    Puzzles::PlaySound("GEAR");
}

void CGears::MouseUp(int, int, int) {}

bool CGears::IsInPlay()
{
    return PanelAlpha() != 255 && GreenTurned() < 1.0f;
}

std::string CGears::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "GEARS_PUZZLE_INSTRUCTIONS");
}

GearWheel* CGears::FindGear(const std::string& name) const
{
    for (GearWheel* gear : gears)
        if (SameName(NameOf(gear->object), name.c_str()))
            return gear;
    return nullptr;
}

GearRod* CGears::FindRod(const std::string& name) const
{
    for (const GearRod& rod : rods)
        if (SameName(NameOf(rod.rod), name.c_str()))
            return const_cast<GearRod*>(&rod);
    return nullptr;
}

// The result points into the rods vector and would dangle if a rod were added while it is held.
GearRod* CGears::FindRodOfGear(const GearWheel* gear) const
{
    int i = RodIndexOfGear(gear);
    return i < 0 ? nullptr : const_cast<GearRod*>(&rods[i]);
}

int CGears::RodIndexOfGear(const GearWheel* gear) const
{
    if (!gear)
        return -1;
    for (int i = 0; i < int(rods.size()); ++i)
        if (rods[i].gear == gear)
            return i;
    return -1;
}

void CGears::PlaceGear(const std::string& gearName, const std::string& rodName)
{
    GearWheel* gear = FindGear(gearName);
    GearRod* rod = FindRod(rodName);
    // The fixed gears never stand on a rod, whatever a saved game says.
    if (!gear || gear->fixed || !rod || !rod->rod)
        return;
    GearRod* old = FindRodOfGear(gear);
    // A gear already on the wanted rod changes places with the loaded one, so that no rod ever
    // holds two gears and no gear is left standing on a rod that forgot it.
    GearWheel* other = rod->gear == gear ? nullptr : rod->gear;
    if (old)
        old->gear = nullptr;
    // With gear A on rod 3 and gear B on rod 5, placing A on rod 5 sends B to rod 3. If A had no
    // rod, B only takes over A's home position.
    if (other && other->object) {
        if (old && old->rod) {
            old->gear = other;
            other->object->x = other->object->homeX = old->rod->x + 1;
            other->object->y = other->object->homeY = old->rod->y + 1;
        } else {
            other->object->x = other->object->homeX = gear->object ? gear->object->homeX : other->object->x;
            other->object->y = other->object->homeY = gear->object ? gear->object->homeY : other->object->y;
        }
    }
    rod->gear = gear;
    if (gear->object) {
        gear->object->x = gear->object->homeX = rod->rod->x + 1;
        gear->object->y = gear->object->homeY = rod->rod->y + 1;
    }
}

bool CGears::SaveState(KeyValueStore* store)
{
    if (!store)
        return true;
    for (int i = 0; i < int(gears.size()); ++i) {
        const char* name = NameOf(gears[i]->object);
        // Drops change the order of the list, so the name is stored beside the rod index to tell
        // which gear the entry belongs to.
        store->SetString(store->IndexedKey("gear_name_", i), name ? name : "");
        store->SetInt(store->IndexedKey("gear_rod_id_", i), RodIndexOfGear(gears[i]));
    }
    return true;
}

bool CGears::LoadState(KeyValueStore* store)
{
    if (!store)
        return true;
    for (int i = 0; i < kGearCount; ++i) {
        // A missing key reads as rod 0 (rod 0 is never written); a value that is no rod index
        // leaves the gear where it is.
        int r = 0;
        std::string key = store->IndexedKey("gear_rod_id_", i);
        if (*store->GetString(key.c_str()) && !Puzzles::ReadSavedInt(*store, key.c_str(), -1, kRodCount - 1, r))
            continue;
        // -1 is what SaveState writes for a gear without a rod, such as the two fixed ones.
        if (r == -1 || r >= int(rods.size()))
            continue;
        const char* rodName = NameOf(rods[r].rod);
        if (!rodName)
            continue;
        std::string gearName = store->GetString(store->IndexedKey("gear_name_", i));
        PlaceGear(gearName, rodName);
    }
    // The gears may have been moved from under the pointer, so a carry in progress ends before the
    // drive is rebuilt.
    carried = -1;
    UpdateDrive();
    return true;
}
