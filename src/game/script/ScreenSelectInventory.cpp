// The inventory of the in-game screen: items flying into their slots and resting there, a click
// with an item in hand (which objects it touches, which APPLY action runs, when the item is used
// up, kept or put back), and a plain click on the location's scripted objects.
#include "game/script/ScreenSelect.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScriptCommandText.h"

#include <algorithm>
#include <string>
#include <vector>

using ScriptText::StartsNoCase;

namespace {

// Sizes of an inventory item, in percent.
constexpr float kHeldSize = 100.0f;
constexpr float kStripSize = 55.0f;
constexpr float kGroupOneSize = 40.0f;

void ArriveAtTarget(ScriptItem& item, float& panelHover)
{
    item.currentX = item.targetX;
    item.currentY = item.targetY;
    item.flySoundPending = false;
    item.arrived = false;
    // Keeps the panel up a while after the item has landed.
    panelHover = 2.0f;
}

Orvo::SceneObject* ObjectAt(Orvo::QelFile* scene, int index)
{
    return index >= 0 && index < scene->ObjectCount() ? scene->objects[static_cast<size_t>(index)] : nullptr;
}

void AddOnce(std::vector<Orvo::SceneObject*>& list, Orvo::SceneObject* object)
{
    if (object && std::find(list.begin(), list.end(), object) == list.end())
        list.push_back(object);
}

int PositionIn(const Orvo::QelFile* scene, const Orvo::SceneObject* object)
{
    const auto it = std::find(scene->objects.begin(), scene->objects.end(), object);
    return it == scene->objects.end() ? -1 : static_cast<int>(it - scene->objects.begin());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Per frame

void ScreenSelect::UpdateInventory(float dt)
{
    if (!ThePlayer)
        return;
    const float s = dt * 0.01f;
    const float stripLine = static_cast<float>(ViewHeight() - 130);
    for (ScriptItem& item : ThePlayer->mItems) {
        if (!item.IsHeld())
            continue;

        const float delayBefore = item.pickupDelay;
        item.pickupDelay -= s;
        if (delayBefore > 0 && item.pickupDelay <= 0 && item.flySoundPending)
            PlaySound("ITEM_FLY");

        item.useFlash = std::max(0.0f, item.useFlash - s);

        if (&item == HeldItem) {
            item.size = std::min(kHeldSize, item.size + 3 * dt);
        } else if (item.pickupDelay <= 0) {
            const float floor = item.group == 1 ? kGroupOneSize : kStripSize;
            if (item.size > floor)
                item.size = std::max(floor, item.size - 3 * dt);
        }

        if (item.pickupDelay > 0 || (item.currentX == item.targetX && item.currentY == item.targetY)) {
            item.flightValid = false;
            item.flightProgress = 0;
            continue;
        }

        const bool flies = item.currentY < stripLine || (item.flightValid && item.flightPath[1] < stripLine);
        if (item.flightProgress < 1 && flies) {
            if (!item.flightValid) {
                PlanItemFlight(item);
            } else if (static_cast<int>(item.flightPath[4]) != static_cast<int>(item.targetX) ||
                       static_cast<int>(item.flightPath[5]) != static_cast<int>(item.targetY)) {
                // The slot moved under the flight (scrolling, the panel sliding): same start and
                // bend, new end.
                item.flightPath[4] = item.targetX;
                item.flightPath[5] = item.targetY;
            }
            item.flightProgress = std::min(1.0f, item.flightProgress + s);
            if (item.flightValid) {
                Orvo::BSplinePath path;
                path.Init(2, 3, item.flightPath);
                float point[2];
                path.Evaluate(item.flightProgress, point);
                item.currentX = point[0];
                item.currentY = point[1];
            }
            if (item.flightProgress >= 1)
                ArriveAtTarget(item, PanelHover);
        } else {
            // Moving within the strip: the item jumps to its new slot.
            ArriveAtTarget(item, PanelHover);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// A click with an item in hand

void ScreenSelect::UseHeldItem(int x, int y, int clickCount)
{
    if (!HeldItem || !ThePlayer)
        return;
    if (clickCount == -1) {
        ClearCursor();
        return;
    }
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    if (!scene || IsOverPanel(x, y) || JigsawMode) {
        ClearCursor();
        return;
    }

    // The held item lives in the global list, which a command may reorder or grow while an
    // action runs; it is followed by its place there.
    std::vector<ScriptItem>& globals = ThePlayer->mItems;
    const int heldIndex = ThePlayer->IndexOfItem(HeldItem, &globals);
    if (heldIndex < 0) {
        ClearCursor();
        return;
    }
    const std::string heldName = HeldItem->name;
    auto heldItem = [&]() -> ScriptItem* {
        return static_cast<size_t>(heldIndex) < globals.size() ? &globals[static_cast<size_t>(heldIndex)] : nullptr;
    };

    // Candidates: what lies under the pointer, then what the item's picture covers.
    std::vector<Orvo::SceneObject*> candidates;
    Orvo::SceneObject* image = HeldItem->cursorObject;
    const bool imageWasHidden = image && image->hidden;
    if (image)
        image->hidden = true; // the picture in hand is not a target of its own
    AddOnce(candidates, ObjectAt(scene, scene->HitTest(x, y, 6, 32)));
    if (ItemsScene) {
        if (HeldItem->cursorX != 0 || HeldItem->cursorY != 0) {
            AddOnce(candidates, ObjectAt(scene, scene->HitTest(x + HeldItem->cursorX, y + HeldItem->cursorY, 0, 32)));
        } else if (image && image->scene) {
            Orvo::QelFile* imageScene = image->scene;
            const int index = PositionIn(imageScene, image);
            const int w = static_cast<int>(imageScene->GetObjectWidth(index) * image->scale / 100.0f / 2);
            const int h = static_cast<int>(imageScene->GetObjectHeight(index) * image->scale / 100.0f / 2);
            const int cx = static_cast<int>(image->x) + imageScene->offsetX;
            const int cy = static_cast<int>(image->y) + imageScene->offsetY;
            for (int dy = -h; dy < h; dy += 2)
                for (int dx = -w; dx < w; dx += 2)
                    AddOnce(candidates, ObjectAt(scene, scene->HitTest(cx + dx, cy + dy, 0, 32)));
        }
    }
    if (image)
        image->hidden = imageWasHidden;

    // Candidates are tried only while an item is in hand: an action may put it back.
    bool keep = false;
    bool anyAction = false;
    for (size_t c = 0; c < candidates.size() && HeldItem; ++c) {
        Orvo::SceneObject* candidate = candidates[c];

        // A location's own item of that name wins when it knows the object; else the global one.
        ScriptItem* user = nullptr;
        int action = -1;
        for (ScreenRecord& record : Screens) {
            ScriptItem* local = ThePlayer->FindItem(heldName, &record.Items);
            if (local && (action = local->FindActionFor(candidate)) >= 0) {
                user = local;
                break;
            }
        }
        if (!user) {
            user = heldItem();
            action = user ? user->FindActionFor(candidate) : -1;
        }

        if (action < 0) {
            // A "ZI_<n>" hotspot opens the close-up ending in <n> whose script knows the item.
            ScreenRecord* here = ActiveScreen();
            const char* objectName = scene->GetObjectName(PositionIn(scene, candidate));
            ScriptItem* hotspot = here && objectName ? ThePlayer->FindItem(objectName, &here->Items) : nullptr;
            if (!hotspot || hotspot->name.size() < 4 || !StartsNoCase(hotspot->name, "ZI_"))
                continue;
            const std::string mark = Orvo::ToUpper(hotspot->name.substr(3, 1));
            for (size_t i = 0; i < Screens.size(); ++i) {
                ScreenRecord& closeUp = Screens[i];
                if (Orvo::ToUpper(closeUp.ParentName) != here->Name || closeUp.Name.empty() ||
                    Orvo::ToUpper(closeUp.Name.substr(closeUp.Name.size() - 1)) != mark ||
                    !ThePlayer->FindItem(heldName, &closeUp.Items))
                    continue;
                ZoomCentreX = static_cast<int>(candidate->x + static_cast<float>(scene->offsetX));
                ZoomCentreY = static_cast<int>(candidate->y + static_cast<float>(scene->offsetY));
                SetActiveScreen(static_cast<unsigned>(i));
                return; // the item stays in hand
            }
            continue;
        }

        anyAction = true;
        ClearScreenHintMarks(true, true);
        ScriptItem* held = heldItem();
        ++held->used;
        held->useFlash = 2.0f;
        keep = held->used < held->maxUses;
        const int usesBefore = held->maxUses;
        ThePlayer->mClickX = MouseX;
        ThePlayer->mClickY = MouseY;
        const std::vector<ScriptCommand> commands = user->actions[static_cast<size_t>(action)].commands;
        ThePlayer->RunCommands(commands, user, false);

        held = heldItem();
        if (FreezeTime == -1.0f) {
            // FREEZE without a value takes the use back.
            FreezeTime = 0;
            if (held && held->name == heldName)
                --held->used;
            keep = true;
            break;
        }
        if (HeldItem && held && held->maxUses == usesBefore)
            break;
    }

    if (!anyAction) {
        const std::string id = Orvo::FormatString("NOTHING_%d", Orvo::CrtRand() % 3 + 1);
        ShowTopMessage(GetString(id), 5.0f);
    }
    if (!keep)
        ClearCursor();
}

// ---------------------------------------------------------------------------------------------
// A plain click on the location

void ScreenSelect::ClickScriptObjects(int x, int y, int clickCount)
{
    (void)clickCount;
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    if (!scene || !ThePlayer)
        return;
    Orvo::SceneObject* hit = ObjectAt(scene, scene->HitTest(x, y, 6, 32));
    const bool inHud = IsOverHud(x, y);
    if ((!hit && !inHud) || IsOverPanel(x, y))
        return;

    // Walked from the last to the first: the earliest TOP item wins, else the last one; in the
    // HUD zone the location's way back wins unless a TOP item came first.
    const int screen = ActiveScreenID;
    int chosen = -1;
    bool chosenOnTop = false;
    for (int i = static_cast<int>(active->Items.size()) - 1; i >= 0; --i) {
        const ScriptItem& item = active->Items[static_cast<size_t>(i)];
        const bool bound = hit && item.object == hit;
        if (!bound && !(inHud && item.navBack))
            continue;
        if (inHud && !chosenOnTop && item.navBack) {
            chosen = i;
        } else if (chosen < 0 || item.onTop) {
            chosen = i;
            chosenOnTop = item.onTop;
        }
    }
    if (chosen < 0)
        return;

    if (MessageOpen || MessageAlpha > 0)
        FireSpawn();
    // The spawn's actions may have rebuilt the location's list.
    if (static_cast<size_t>(screen) >= Screens.size())
        return;
    std::vector<ScriptItem>& items = Screens[static_cast<size_t>(screen)].Items;
    if (static_cast<size_t>(chosen) >= items.size())
        return;
    ScriptItem& item = items[static_cast<size_t>(chosen)];
    const int action = item.FindActionByKind(SC_CLICK, std::string());
    if (action < 0)
        return;
    ClearScreenHintMarks(true, true);
    CloseHelp(true);
    ThePlayer->mClickX = x;
    ThePlayer->mClickY = y;
    const std::vector<ScriptCommand> commands = item.actions[static_cast<size_t>(action)].commands;
    ThePlayer->RunCommands(commands, &item, false);
}
