// The in-game screen's presses on the head-up display (menu, inventory arrows, hint button,
// journal, inventory items, the popups' SHOP button and the inventory lock) and the light tools:
// the flashlight and the UV lamp are picked from the strip like items but switch the lamp light
// of every location instead of going into the hand.
#include "game/script/ScreenSelect.h"

#include "app/Strings.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/shell/GameApp.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace {

// Lamp light geometry: the ray reaches past the pointer and spreads to each side of its line;
// the spot is a square centred on the pointer.
constexpr float kRayBeyondPointer = 100;
// Measured to one side of the ray's line, so the beam is 512 pixels across, as wide as the spot.
constexpr float kRayHalfWidth = 256;
constexpr int kSpotSize = 512;

} // namespace

// The button hover flags are tested first and each branch returns, so at most one button takes a
// press. Only when none of them is hovered does the press go on to the inventory strip, the SHOP
// button and the lock, which are all tried in the same call.
void ScreenSelect::HudPress(int x, int y)
{
    if (!GUI || (ThePlayer && ThePlayer->fShowHelp > 0))
        return;

    if (MenuHover) {
        MenuPressed = true;
        PlaySound("BUTTON");
        return;
    }
    if (LeftArrowHover) {
        PlaySound("BUTTON");
        InventoryPos = std::max(0, InventoryPos - 1);
        return;
    }
    if (RightArrowHover) {
        PlaySound("BUTTON");
        const int used = ThePlayer ? ThePlayer->CountInventorySlots() : 0;
        // A wide window shows 7 slots and others 5. With 9 slots used and 5 visible, the position
        // can rise to 9 - 5 + 1 = 5, while 4 already shows the last slot.
        const int visible = App && App->mWideScreen ? 7 : 5;
        // One step past the end is allowed; the HUD's scroll-back takes it back so the strip
        // ends on the last item.
        if (used > visible)
            InventoryPos = std::min(InventoryPos + 1, used - visible + 1);
        return;
    }
    if (HintHover) {
        HintPressed = true;
        PlaySound("BUTTON");
        return;
    }
    if (DiaryHover) {
        // A further press is dropped while a request is pending or the entry animation runs, so
        // the sound and the request are not repeated.
        if (OpenJournalRequest || JournalEntryAnim)
            return;
        PlaySound("DIARY_OPEN");
        OpenJournalRequest = true;
        return;
    }

    // Clearing comes before the strip is searched because a successful pick sets HeldItem anew.
    ClearCursor();
    PickInventoryItem(x, y);

    if (AchievementsScene && ShopHover && IsOverObject(AchievementsScene->FindObject("SHOP_UNPRESSED"), x, y)) {
        PlaySound("BUTTON");
        if (ThePlayer)
            ThePlayer->ExecuteCommand(SC_NAV, "Penguin_Igloo", nullptr, nullptr, nullptr, false);
    }

    if (IsOverObject(Hud.Lock, x, y))
        LockedInventory = !LockedInventory;
}

// Nothing can be picked in a hidden-object scene or while the location's puzzle has instructions
// to show. A picked lamp toggles its light and returns early, so only other items reach the hand.
void ScreenSelect::PickInventoryItem(int x, int y)
{
    ScreenRecord* active = ActiveScreen();
    if (!ThePlayer || (active && active->HOScene) ||
        (active && active->Puzzle && !active->Puzzle->GetInstructions().empty()))
        return;

    std::vector<ScriptItem>& items = ThePlayer->mItems;
    ScriptItem* picked = nullptr;
    // Searching from the back lets the later item win where two overlap. The test before the
    // decrement suits the unsigned index: it ends after item 0 and does nothing on an empty list.
    for (size_t i = items.size(); i-- > 0;) {
        ScriptItem& item = items[i];
        if (!item.stripVisible || &item == HeldItem)
            continue;
        const float dx = item.currentX - static_cast<float>(x);
        const float dy = item.currentY - static_cast<float>(y);
        // 3600 is 60 squared, so the press must fall closer than 60 pixels. Offsets of 36 and 48
        // give exactly 3600 and miss.
        if (dx * dx + dy * dy >= 3600)
            continue;
        // An item still flying into the strip cannot be taken yet.
        if (item.targetX != item.currentX || item.targetY != item.currentY)
            continue;
        picked = &item;
        break;
    }
    if (!picked)
        return;

    ClearScreenHintMarks(true, false);
    TooltipRequest = true;
    PlaySound("ITEM_PICKUP");
    picked->useFlash = 0;
    NothingAnswerArmed = true;

    if (Orvo::ToUpper(picked->name) == "FLASHLIGHT") {
        for (ScreenRecord& record : Screens)
            if (record.Scene) {
                // Each loaded scene has its own flag flipped; no common value is written to them
                // all.
                record.Scene->flashlightOn = !record.Scene->flashlightOn;
                record.Scene->spotImage = FlashlightSpotInvImage;
            }
        ThePlayer->ExecuteCommand(SC_CLEAR, "FLASHLIGHT", nullptr, nullptr, nullptr, false);
        PlaySound("FLASHLIGHT");
        // The new state is read back from the active location after the flip, and decides both the
        // script flag and the action to run. Without an active scene the lamp counts as off.
        active = ActiveScreen();
        const bool on = active && active->Scene && active->Scene->flashlightOn;
        ThePlayer->ExecuteCommand(on ? SC_SET : SC_CLEAR, "FLASHLIGHT", nullptr, nullptr, nullptr, false);
        RunInitAction(on ? "FLASHLIGHT_ON" : "FLASHLIGHT_OFF", true);
        return;
    }
    if (Orvo::ToUpper(picked->name) == "UV_LAMP") {
        for (ScreenRecord& record : Screens)
            if (record.Scene) {
                record.Scene->uvLampOn = !record.Scene->uvLampOn;
                record.Scene->spotImage = FlashlightSpotInvImage;
            }
        PlaySound("FLASHLIGHT");
        active = ActiveScreen();
        const bool on = active && active->Scene && active->Scene->uvLampOn;
        ThePlayer->ExecuteCommand(on ? SC_SET : SC_CLEAR, "UV_LAMP", nullptr, nullptr, nullptr, false);
        RunInitAction(on ? "UV_LAMP_ON" : "UV_LAMP_OFF", true);
        return;
    }
    // This points into mItems, so code that grows or reorders that list has to clear the hand
    // first, as AddToInventory does.
    HeldItem = picked;
}

// The position is stored whether or not a lamp is lit, so it is already current when one is
// switched on.
void ScreenSelect::UpdateLampSpot()
{
    ScreenRecord* active = ActiveScreen();
    if (!active || !active->Scene)
        return;
    active->Scene->lightX = MouseX;
    active->Scene->lightY = MouseY;
}

void ScreenSelect::DrawLampLight(Orvo::Graphics* g)
{
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    if (!g || !scene || (!scene->flashlightOn && !scene->uvLampOn))
        return;

    // The beam belongs to the flashlight alone. With the UV lamp on as well, only the spot below
    // is drawn, in the UV colour.
    if (scene->flashlightOn && !scene->uvLampOn && FlashlightRayImage) {
        // From the window's bottom-right corner toward the pointer.
        const float ox = static_cast<float>(ViewWidth());
        const float oy = static_cast<float>(ViewHeight());
        const float dx = static_cast<float>(MouseX) - ox;
        const float dy = static_cast<float>(MouseY) - oy;
        const float length = std::sqrt(dx * dx + dy * dy);
        // With the pointer exactly on the corner there is no direction, and the division below
        // would be by zero.
        if (length > 0) {
            const float ux = dx / length, uy = dy / length;
            const float ex = static_cast<float>(MouseX) + ux * kRayBeyondPointer;
            const float ey = static_cast<float>(MouseY) + uy * kRayBeyondPointer;
            // The normal is the unit direction turned a quarter. From corner 1280,800 to pointer
            // 980,400 the length is 500, the direction -0.6,-0.8, the far end 920,320 and the
            // normal 204.8,-153.6.
            const float nx = -uy * kRayHalfWidth, ny = ux * kRayHalfWidth;
            const uint32_t colour = Orvo::Color(255, 255, 255, 100).ToInt();
            const Orvo::TexturedVertex a{ox + nx, oy + ny, 0, 0, colour};
            const Orvo::TexturedVertex b{ox - nx, oy - ny, 1, 0, colour};
            const Orvo::TexturedVertex c{ex - nx, ey - ny, 1, 1, colour};
            const Orvo::TexturedVertex d{ex + nx, ey + ny, 0, 1, colour};
            // The corners a and b lie at the window corner, c and d past the pointer; the two
            // triangles share the diagonal from a to c.
            const Orvo::TexturedVertex triangles[2][3] = {{a, b, c}, {a, c, d}};
            g->SetDrawMode(Orvo::DrawMode::Additive);
            g->DrawTexturedTriangles(FlashlightRayImage, triangles, 2);
            g->SetDrawMode(Orvo::DrawMode::Normal);
        }
    }

    if (FlashlightSpotImage) {
        g->SetDrawMode(Orvo::DrawMode::Additive);
        // Modulation lets the colour set next tint the picture. It and the additive mode are
        // switched back afterwards so that later drawing is unaffected.
        g->SetModulateImages(true);
        g->SetColor(scene->uvLampOn ? Orvo::Color(255, 0, 255, 50) : Orvo::Color(255, 255, 255, 100));
        // Half the size is taken off to centre the square: a pointer at 600,400 draws from
        // 344,144.
        g->DrawImage(FlashlightSpotImage, MouseX - kSpotSize / 2, MouseY - kSpotSize / 2, kSpotSize, kSpotSize);
        g->SetModulateImages(false);
        g->SetDrawMode(Orvo::DrawMode::Normal);
    }
}
