// The head-up display over the location: the message box, the bottom panel with its buttons and
// compass, and in the panel the inventory strip, a puzzle's instructions or the list of a
// hidden-object search; then the tutorial help and the tooltip. Drawing only lays out: it moves
// the HUD objects to where they are drawn and leaves a few results (slot targets, the hovered
// item, the journal's anchor) for the update and the clicks.
#include "game/script/ScreenSelect.h"

#include "app/Strings.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Diary.h"
#include "game/script/Player.h"
#include "game/shell/GameApp.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr float kPi = 3.14159265358979f;

int FontHeight(Orvo::Font* font)
{
    return font ? font->GetHeight() : 0;
}

void DrawCentred(Orvo::Graphics* g, const std::string& text, int x, int y)
{
    g->DrawTaggedString(text, x, y, -1, 0, true, 0, -1, -1);
}

// The HUD pictures stay hidden in their scene, which takes their alpha away; drawn by hand they
// show at full strength.
void DrawOpaque(Orvo::Graphics* g, Orvo::SceneObject* o)
{
    if (!o)
        return;
    o->alpha = 255;
    o->Draw(g, nullptr, nullptr);
}

// An object and its linked child, moved by a side piece's displacement from their homes.
void PlaceAtHome(Orvo::SceneObject* o, int dx, int dy)
{
    if (!o)
        return;
    // Computed from home each time rather than added to the current position, so repeated draws do
    // not accumulate the displacement.
    o->x = o->homeX + dx;
    o->y = o->homeY + dy;
    if (Orvo::SceneObject* child = o->shadow) {
        child->x = child->homeX + dx;
        child->y = child->homeY + dy;
    }
}

void SetTrackTime(Orvo::SceneObject* o, float time)
{
    if (o && o->track)
        o->track->time = time;
}

// The comparison is exact: an item a fraction of a pixel short still counts as in flight, cannot
// be hovered and is left out of its group's arrived count.
bool AtSlot(const ScriptItem& item)
{
    return item.currentX == item.targetX && item.currentY == item.targetY;
}

} // namespace

// The order of the steps is both the stacking order and an order of data. The panel is placed
// first because its contents take panelX and panelY from it, and the side pieces come before the
// buttons because their displacement moves the buttons along.
void ScreenSelect::DrawHud(Orvo::Graphics* g)
{
    if (!g)
        return;
    // The HUD shows on the 2D display too: the inventory, the journal, the menu and the hint
    // are reached through it alone.
    if (!GUI || !GuiPanel) {
        DrawTopMessage(g);
        return;
    }
    const int W = ViewWidth();
    const int H = ViewHeight();
    GuiPanel->Draw(nullptr, 0);
    // Objects are drawn relative to their scene's offset, so with both offsets at zero the HUD
    // positions computed below from W and H are view coordinates.
    GuiPanel->offsetX = 0;
    GuiPanel->offsetY = 0;
    const int sceneAlpha = GuiPanel->sceneAlpha;

    if (MessageAlpha > 0)
        DrawMessageBox(g);

    ScreenRecord* active = ActiveScreen();
    const bool hiddenObjects = active && active->HOScene;
    CEventListener* puzzle = active ? active->Puzzle : nullptr;

    // The panel slides up from below; a hidden-object search draws it twice, darker behind.
    PickHudPanel();
    // Read only after PickHudPanel, which may change the choice. Without a panel, the middle of
    // the bottom edge stands in as the anchor for everything placed from panelX and panelY.
    Orvo::SceneObject* panel = Hud.Panel;
    float panelX = static_cast<float>(W / 2);
    float panelY = static_cast<float>(H);
    if (panel) {
        const int p = GuiPanel->GetObjectHeight(GuiPanel->PositionOf(panel));
        panel->x = static_cast<float>(W / 2);
        // PanelSlide runs from 0, lowered, to 1, raised. With H = 768 and p = 120, the centre is
        // at 708 when raised and at 87 + 708 = 795 when lowered, which leaves the top 33 pixels in
        // view.
        panel->y = (1 - PanelSlide) * (p - 33) + H - p / 2;
        panel->Show(false);
        // The panel is cut off 64 pixels from either side of the view. The full rectangle has to
        // be set again afterwards, or the side pieces and buttons would be clipped as well.
        g->SetClipRect(64, 0, W - 128, H);
        panel->Draw(g, nullptr, nullptr);
        if (hiddenObjects)
            panel->Draw(g, nullptr, nullptr);
        g->SetClipRect(0, 0, W, H);
        panelX = panel->x;
        panelY = panel->y;
    }

    if (Hud.Lock) {
        Hud.Lock->x = panelX + 100;
        Hud.Lock->y = panelY - 44;
    }
    if (Hud.Unlock) {
        Hud.Unlock->x = panelX + 105;
        Hud.Unlock->y = panelY - 45;
    }
    // Unlock is drawn in either state and Lock goes over it when LockedInventory is set. A
    // hidden-object search shows neither, though both have already been moved with the panel.
    if (!hiddenObjects) {
        DrawOpaque(g, Hud.Unlock);
        if (LockedInventory)
            DrawOpaque(g, Hud.Lock);
    }

    // How far each side piece has moved from its home, which is then applied to the buttons on it.
    // With H = 800 and a left homeY of 693, leftDy is 725 - 693 = 32. A missing side piece leaves
    // zeros, so its buttons stay at home.
    int leftDx = 0, leftDy = 0, rightDx = 0, rightDy = 0;
    if (Orvo::SceneObject* left = Hud.PanelLeft) {
        left->x = left->homeX;
        left->y = static_cast<float>(H - 75);
        DrawOpaque(g, left);
        leftDx = static_cast<int>(left->x - left->homeX);
        leftDy = static_cast<int>(left->y - left->homeY);
    }
    if (Orvo::SceneObject* right = Hud.PanelRight) {
        right->x = static_cast<float>(W - 92);
        right->y = static_cast<float>(H - 83);
        DrawOpaque(g, right);
        rightDx = static_cast<int>(right->x - right->homeX);
        rightDy = static_cast<int>(right->y - right->homeY);
    }

    DrawTopMessage(g);

    // Hint button, which turns into the skip button while a puzzle is in play.
    if (ItemsScene) {
        // All three pictures are moved although one is drawn: the state can change at any time,
        // and the caption is placed from HintButton even while another picture shows.
        for (Orvo::SceneObject* o : {Hud.HintButtonPressed, Hud.HintButtonHighlight, Hud.HintButton})
            PlaceAtHome(o, rightDx, rightDy);
        DrawOpaque(g, HintPressed ? Hud.HintButtonPressed : HintHover ? Hud.HintButtonHighlight : Hud.HintButton);
        if (Hud.HintButton) {
            g->SetFont(Orvo::FONT_OSPRAVENSMALL);
            g->SetColor(Orvo::Color(255, 255, 255, sceneAlpha));
            // RunHudButtonActions makes the same IsInPlay test to choose between the skip meter
            // and the hint meter, so the caption matches what a press does.
            const bool skip = puzzle && puzzle->IsInPlay();
            DrawCentred(g, GetString(skip ? "SKIP" : "HINT"), static_cast<int>(Hud.HintButton->x),
                        GuiPanel->offsetY + static_cast<int>(Hud.HintButton->y) + 7);
        }
    }

    // Journal button: it rises a little while hovered, and the journal opens from it.
    if (Orvo::SceneObject* diary = Hud.DiaryAnim) {
        SetTrackTime(diary, JournalButtonOpen);
        diary->Show(false);
        // The menu button gets its place further down, so the journal button follows the position
        // that was set by the previous draw.
        const float menuX = Hud.Menu ? Hud.Menu->x : 0.0f;
        const float menuY = Hud.Menu ? Hud.Menu->y : 0.0f;
        diary->x = menuX + 20;
        diary->y = menuY - 100 - 5 * DiaryAnimTime;
        // The anchor is stored outside the visibility test below, so it is kept up to date even
        // while the open journal hides the button.
        if (Journal) {
            Journal->OpenAnchorX = static_cast<int>(diary->x);
            Journal->OpenAnchorY = static_cast<int>(diary->y);
        }
        if (!JournalOpen && ThePlayer && ThePlayer->HasFlag("HAVEDIARY")) {
            diary->Draw(g, nullptr, nullptr);
            if (JournalButtonOpen == 0 && Hud.Map) {
                Hud.Map->x = diary->x;
                Hud.Map->y = diary->y + 58;
                DrawOpaque(g, Hud.Map);
            }
        }
    }

    // Compass: the hint meter, the refill after a hint and the flare of a full meter.
    for (Orvo::SceneObject* o : {Hud.Arrow, Hud.CompassOpen, Hud.CompassReload, Hud.LensFlare})
        PlaceAtHome(o, rightDx, rightDy);
    Orvo::SceneObject* reload = Hud.CompassReload;
    // UpdateHintControl moves the reload track only once HintMeterShown has run down to 0; a meter
    // of 0.6 then sets its time to (0.6 - 0.2) / 0.8 = 0.5. When that time reaches 1 or
    // HintMeterShown rises again, the needle takes over.
    if (reload && reload->track && reload->track->time < 1 && HintMeterShown <= 0) {
        reload->Show(false);
        if (Hud.CompassOpen) {
            // HintMeterShown is not above 0 in this branch, so the track stands at its start. In
            // the other branch the same formula takes it up to 0.99 for a full meter, and the
            // picture is drawn over the needle instead of under the reload animation.
            SetTrackTime(Hud.CompassOpen, HintMeterShown * 0.99f);
            Hud.CompassOpen->Show(false);
            Hud.CompassOpen->Draw(g, nullptr, nullptr);
        }
        reload->Draw(g, nullptr, nullptr);
    } else {
        if (Orvo::SceneObject* needle = Hud.Arrow) {
            const float flare = Hud.LensFlare ? Hud.LensFlare->scale : 0.0f;
            // The flare's scale runs from 0 to 100, so a full flare turns the needle by 100 * 3.6
            // = 360 degrees. With no flare only the sine is left, a slow sway of 5 degrees to
            // either side.
            needle->angle = flare * 3.6f + 5 * std::sin(2 * HudClock);
            needle->scale = 101;
            needle->InvalidateQuad();
            DrawOpaque(g, needle);
        }
        if (Hud.CompassOpen) {
            SetTrackTime(Hud.CompassOpen, HintMeterShown * 0.99f);
            Hud.CompassOpen->Show(false);
            Hud.CompassOpen->Draw(g, nullptr, nullptr);
        }
        if (Orvo::SceneObject* flare = Hud.LensFlare) {
            // The flare is additive for this one draw; the object gets its own setting back.
            const bool additive = flare->additive;
            flare->additive = true;
            DrawOpaque(g, flare);
            flare->additive = additive;
        }
    }

    if (Orvo::SceneObject* pencil = Hud.PencilAnim) {
        if (pencil->track && pencil->track->playing) {
            pencil->Show(false);
            pencil->x = pencil->homeX + leftDx + 5;
            pencil->y = pencil->homeY + leftDy;
            pencil->Draw(g, nullptr, nullptr);
        } else {
            pencil->Hide(false);
        }
    }

    // Menu button.
    PlaceAtHome(Hud.MenuPressed, leftDx, leftDy);
    PlaceAtHome(Hud.MenuHighlight, leftDx, leftDy);
    // The plain picture takes its place from the highlight's home, not from its own, so the button
    // does not jump when hovering swaps the two. Without a highlight picture it stays where it is.
    if (Hud.Menu && Hud.MenuHighlight) {
        Hud.Menu->x = Hud.MenuHighlight->homeX + leftDx;
        Hud.Menu->y = Hud.MenuHighlight->homeY + leftDy;
    }
    DrawOpaque(g, MenuPressed ? Hud.MenuPressed : MenuHover ? Hud.MenuHighlight : Hud.Menu);
    if (Hud.Menu) {
        g->SetFont(Orvo::FONT_OSPRAVENSMALL);
        g->SetColor(Orvo::Color(255, 255, 255, sceneAlpha));
        DrawCentred(g, GetString("MENU"), static_cast<int>(Hud.Menu->x),
                    GuiPanel->offsetY + static_cast<int>(Hud.Menu->y) + 7);
    }

    // What the panel holds: the inventory, a puzzle's instructions or the objects to find.
    const std::string instructions = puzzle ? puzzle->GetInstructions() : std::string();
    // A search takes precedence over instructions, and those over the inventory. Instructions can
    // only be non-empty when there is a puzzle, so the pointer needs no second test.
    // DrawInventoryStrip uses ItemsScene without checking it, which is why its branch does.
    if (hiddenObjects)
        DrawHiddenObjectList(g, panelY);
    else if (!instructions.empty())
        DrawInstructions(g, instructions, puzzle->GetInstructionsOffsetY(), panelY);
    else if (ItemsScene)
        DrawInventoryStrip(g, panelX, panelY);

    // Drawn after the strip so that the particles lie over the items. The draw mode has to return
    // to normal before the help and the tooltip.
    if (ItemsScene && Orvo::IMAGE_FIREWORKS) {
        g->SetDrawMode(Orvo::DrawMode::Additive);
        for (Orvo::ParticleEmitter* e : {ItemsScene->trailEmitter, ItemsScene->sparkEmitter})
            if (e)
                for (int layer = 0; layer <= 2; ++layer)
                    e->Draw(g, nullptr, Orvo::IMAGE_FIREWORKS, ItemsScene, layer);
        g->SetDrawMode(Orvo::DrawMode::Normal);
    }

    DrawHelp(g);
    // Comes last because the strip may have called ShowTooltip during this same draw.
    DrawTooltip(g);
}

// Walks the held items in list order, gives each a target slot shifted left by InventoryPos, then
// draws it at its current position. The targets stay in the items after the draw, and the distance
// between current and target position is what marks an item as being in flight.
void ScreenSelect::DrawInventoryStrip(Orvo::Graphics* g, float panelX, float panelY)
{
    const int W = ViewWidth();
    const int H = ViewHeight();
    const Orvo::Color caption(255, 255, 255, GuiPanel->sceneAlpha * 200 / 255);
    g->SetFont(Orvo::FONT_OSPRAVENSMALL);
    g->SetColor(caption);
    DrawCentred(g, GetString("INVENTORY"), W / 2, static_cast<int>(panelY) - 37);
    if (SparkEmitter && Orvo::IMAGE_FIREWORKS)
        SparkEmitter->Draw(g, nullptr, Orvo::IMAGE_FIREWORKS, nullptr, 0);
    g->SetColor(caption);
    g->SetModulateImages(false);

    // An index into mItems that is worked out anew in each draw, so it fits the list only as it
    // was laid out here.
    HoveredItem = -1;
    if (!ThePlayer)
        return;
    std::vector<ScriptItem>& items = ThePlayer->mItems;
    const int count = static_cast<int>(items.size());

    // A group shares the slot of its first held item.
    std::map<int, int> groupLead;
    int occupied = 0;
    for (int i = 0; i < count; ++i) {
        if (!items[i].IsHeld())
            continue;
        // The emplace succeeds only for the first held member of a group. Held items with groups
        // 0, 3, 3, 0 therefore occupy three slots, and groupLead[3] is 1.
        if (items[i].group == 0 || groupLead.emplace(items[i].group, i).second)
            ++occupied;
    }
    const int slots = App && App->mWideScreen ? 7 : 5;
    const int slotWidth = SlotWidth;
    // The centre of the leftmost slot. With panelX = 512, five slots and a width of 80, it is 512
    // - 200 + 40 = 352, and the last slot is centred at 672, equally far from the middle.
    const float firstSlotX = panelX - slots * slotWidth / 2 + slotWidth / 2;

    if (Orvo::SceneObject* slot = Hud.Slot)
        for (int i = 0; i < slots; ++i) {
            slot->x = firstSlotX + i * slotWidth;
            slot->y = panelY + 20;
            slot->alpha = 100;
            slot->scale = 100;
            slot->Draw(g, nullptr, nullptr);
        }

    // One step back per frame until the strip is full again.
    if (InventoryPos > 0 && occupied - InventoryPos < slots)
        --InventoryPos;

    // How far the strip is lowered with the panel. For a panel 110 pixels high it is 0 when
    // raised, as panelY is then H - 55, and 110 - 33 = 77 when lowered.
    const int drop = static_cast<int>(panelY - H + 55);
    std::map<int, int> leadSlot;
    int k = 0;
    for (int i = 0; i < count; ++i) {
        ScriptItem& item = items[i];
        // Cleared before any of the exits below, so an item that is no longer held, or whose group
        // lead is out of view, does not keep an old true.
        item.stripVisible = false;
        if (!item.IsHeld())
            continue;
        float tx = firstSlotX + (k - InventoryPos) * slotWidth;
        float ty = static_cast<float>(H - 35);
        int slot = k;
        if (item.group != 0 && groupLead[item.group] != i) {
            const ScriptItem& lead = items[groupLead[item.group]];
            // The lead is the group's first held item, so this loop has already set its
            // stripVisible and target. Members of a group that is scrolled out of view are
            // skipped.
            if (!lead.stripVisible)
                continue;
            tx = lead.targetX;
            ty = lead.targetY;
            slot = leadSlot[item.group];
        } else {
            if (item.group != 0)
                leadSlot[item.group] = k;
            // Counts slots, not items: further members of a group do not advance it.
            ++k;
        }
        // Items outside these bounds still receive a target, so they have a place to go when the
        // strip scrolls, but they are neither drawn as icons nor hovered.
        const bool visible = 250 < tx && tx < W - 250;
        item.stripVisible = visible;
        item.targetX = tx;
        item.targetY = ty;

        Orvo::SceneObject* plain = ItemsScene->FindObject(item.name.c_str());
        Orvo::SceneObject* resting = ItemsScene->FindObject(("_" + item.name).c_str());
        item.cursorObject = plain;
        Orvo::SceneObject* icon = nullptr;
        // The underscored picture is for an item lying exactly in its slot; in flight the plain
        // one shows. Each stands in for the other if it is missing, and an item with neither is
        // skipped after its target has been set.
        if (item.currentX == tx && item.currentY == ty && resting) {
            icon = resting;
        } else if (plain) {
            icon = plain;
            if (plain->hintMark)
                InventoryPos = slot; // the hinted item comes first
        } else {
            icon = resting;
        }
        if (!icon)
            continue;

        // The held item is left where it is here; only the other icons are placed from the strip.
        if (&item != HeldItem) {
            icon->SetInset(0);
            icon->x = item.currentX;
            icon->y = item.currentY;
            // The strip follows the sliding panel; an item in flight aims at where it will be.
            if (item.currentX != tx)
                item.targetY += drop;
            else
                icon->y += drop;
            icon->scale = item.size;
            const bool wobble = item.pickupDelay > 0 && item.arrived && !item.noWobble;
            // Swings up to 20 degrees either way. The sine goes to 0 together with pickupDelay, so
            // the item comes to rest upright without a jump.
            icon->angle = wobble ? std::sin(item.pickupDelay * 6) * 20 : 0.0f;
            icon->tintR = icon->tintG = icon->tintB = 255;
            icon->InvalidateQuad();
        }

        // The pointer must be within 35 pixels of the item, since 35 * 35 = 1225. A later match
        // overwrites an earlier one, so of several items sharing a group's slot the last in the
        // list is reported.
        if (!HeldItem && visible && AtSlot(item)) {
            const float dx = item.currentX - MouseX;
            const float dy = item.currentY - MouseY;
            if (dx * dx + dy * dy < 1225)
                HoveredItem = i;
        }

        icon->alpha = 255;
        // Near the left and right edges an icon shows only while it is high enough. With a view of
        // 1024 by 768, one at (100, 600) is drawn and one at (100, 700) is not, which keeps flying
        // items off the bottom corners.
        if (visible && ((130 < icon->x && icon->x < W - 130) || icon->y < H - 130))
            icon->Draw(g, nullptr, nullptr);
        if (icon->hintMark) {
            // The icon may be hidden in its scene, so the flag is lifted while the scene draws
            // itself and then put back.
            const bool hidden = icon->hidden;
            icon->hidden = false;
            ItemsScene->Draw(g, 1);
            icon->hidden = hidden;
        }
        if (Orvo::SceneObject* child = icon->shadow) {
            // Keeps the child's original distance from the icon, scaled with it. At scale 50, a
            // child that began 10 pixels to the right of the icon is placed 5 pixels to the right.
            const float k100 = icon->scale / 100;
            child->x = icon->x - (icon->initX - child->initX) * k100;
            child->y = icon->y - (icon->initY - child->initY) * k100;
            child->scale = icon->scale;
            child->InvalidateQuad();
            if (visible) {
                ItemsScene->PreDrawObject(g, child, 1, 0);
                child->Draw(g, nullptr, ItemsScene);
            }
        }

        if (visible && item.group != 0) {
            // Members are counted whether held or not, arrivals only when held and in their slot,
            // so three of five collected reads 3/5. This runs after each visible member's icon, so
            // the label ends up above the last one.
            int members = 0, arrived = 0;
            for (const ScriptItem& other : items)
                if (other.group == item.group) {
                    ++members;
                    if (other.IsHeld() && AtSlot(other))
                        ++arrived;
                }
            if (arrived > 0) {
                const float y = (1 - PanelSlide) * 80 + item.targetY;
                if (SmallTipImage)
                    for (int twice = 0; twice < 2; ++twice)
                        g->DrawImage(SmallTipImage, static_cast<int>(item.targetX) - 32, static_cast<int>(y + 12), 64,
                                     39);
                g->SetFont(Orvo::FONT_OSPRAVENSMALL);
                g->SetColor(caption);
                DrawCentred(g, Orvo::FormatString("%d/%d", arrived, members), static_cast<int>(item.targetX),
                            static_cast<int>(y + 32));
            }
        }
    }

    if (Hud.Panel) {
        const int frameWidth = GuiPanel->GetRectWidth(Hud.Panel->frame);
        // Both arrows sit this far in from the panel's ends. With panelX = 512, a frame of 700 and
        // a view 1024 wide, they are at 212 and 812.
        const int margin = W == 1024 ? 50 : 80;
        if (Hud.LeftArrow) {
            Hud.LeftArrow->x = panelX - frameWidth / 2 + margin;
            Hud.LeftArrow->y = panelY + 20;
            DrawOpaque(g, Hud.LeftArrow);
        }
        if (Hud.RightArrow) {
            Hud.RightArrow->x = panelX + frameWidth / 2 - margin;
            Hud.RightArrow->y = panelY + 20;
            DrawOpaque(g, Hud.RightArrow);
        }
    }

    // Holding an item cancels the request; the other conditions only postpone it. The panel must
    // be fully raised because targetY takes no account of the slide for an item at rest.
    if (HeldItem) {
        TooltipRequest = false;
    } else if (TooltipRequest && !MessageOpen && !FindFlyingItem(false) && PanelSlide == 1 && HoveredItem >= 0) {
        const ScriptItem& hovered = items[HoveredItem];
        if (hovered.cursorObject)
            ShowTooltip(hovered.cursorObject->displayText, static_cast<int>(hovered.targetX),
                        static_cast<int>(hovered.targetY - 45));
    }
}

void ScreenSelect::DrawInstructions(Orvo::Graphics* g, const std::string& text, int offsetY, float panelY)
{
    const int W = ViewWidth();
    Orvo::Font* font = Orvo::FONT_OSPRAVENSMALL;
    g->SetFont(font);
    g->SetColor(Orvo::Color(255, 255, 255, GuiPanel->sceneAlpha * 200 / 255));
    DrawCentred(g, GetString("HELP_HEADER"), W / 2, static_cast<int>(panelY) - 37);
    // Lines are set a little tighter than the font: a height of 20 gives 18. Without a font the
    // result is 0.
    const int lineHeight = static_cast<int>(0.9f * FontHeight(font));
    const int height = g->GetWrappedTextHeight(560, text, lineHeight);
    // Centres the text block 20 pixels below panelY. With panelY = 708, a height of 54 and no
    // offset, it starts at 701 and its middle is at 728.
    const int top = static_cast<int>(offsetY + panelY - height / 2 + 20);
    g->DrawWrappedText(Orvo::Rect(W / 2 - 280, top, 560, height), text, lineHeight, 0);
}

// Besides drawing the names, this sets the home position of each listed object, which
// StartFoundFlight reads as the end of the flight. The scene offset is subtracted because objects
// are positioned in scene coordinates.
void ScreenSelect::DrawHiddenObjectList(Orvo::Graphics* g, float panelY)
{
    const int W = ViewWidth();
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    g->SetFont(Orvo::FONT_OSPRAVENSMALL);
    g->SetColor(Orvo::Color(255, 255, 255, GuiPanel->sceneAlpha * 200 / 255));
    DrawCentred(g, GetString("ITEMS"), W / 2, static_cast<int>(panelY) - 37);

    if (scene) {
        // Three columns around the middle, filled downwards four entries at a time. A view 1024
        // wide gives a spacing of 174 and columns centred at 338, 512 and 686.
        const int column = (W - 500) / 3;
        int x = W / 2 - column;
        int y = static_cast<int>(panelY);
        int listed = 0;
        for (int index : active->HOSceneItems) {
            if (listed == 12)
                break;
            if (index < 0 || index >= scene->ObjectCount())
                continue;
            Orvo::SceneObject* o = scene->objects[index];
            float f = o->alpha / 255;
            // Where a found item flies to.
            o->homeX = static_cast<float>(x - scene->offsetX);
            o->homeY = static_cast<float>(y - scene->offsetY - 4);
            // HiddenObjectClick does not accept an invisible object, so its name gets a colour of
            // its own. Setting f to 1 also keeps it from fading or glowing, whatever its alpha.
            if (o->invisible) {
                f = 1;
                g->SetColor(Orvo::Color(250, 166, 166, 255));
            } else {
                const int grey = static_cast<int>(f * 200 + 50);
                g->SetColor(Orvo::Color(grey, grey, grey, 255));
            }
            g->SetFont(Orvo::FONT_OSPRAVENSMALL);
            DrawCentred(g, o->displayText, x, y);
            if (f < 1 && Orvo::IMAGE_FLARE) {
                // The glow grows and shrinks as the object fades: nothing at either end, largest
                // at half alpha. A name 60 pixels wide then has a flare of 240 by 32.
                const float s = std::sin(f * kPi);
                const int w = g->StringWidth(o->displayText);
                const int gw = static_cast<int>(w * s * 4);
                const int gh = static_cast<int>(32 * s);
                g->SetDrawMode(Orvo::DrawMode::Additive);
                g->SetModulateImages(true);
                g->SetColor(Orvo::Color(150, 150, 255, 255));
                g->DrawImage(Orvo::IMAGE_FLARE, x - gw / 2, y - 4 - gh / 2, gw, gh);
                g->SetModulateImages(false);
                g->SetDrawMode(Orvo::DrawMode::Normal);
            }
            ++listed;
            y += 18;
            if (listed % 4 == 0) {
                x += column;
                y = static_cast<int>(panelY);
            }
        }
    }

    if (Orvo::SceneObject* part = HeldPart) {
        Orvo::QelFile* owner = part->scene;
        // The part is drawn under the pointer with borrowed settings: once at alpha 200, then
        // additively with a pulse between 0 and 100. Alpha, home and draw mode are put back
        // afterwards, while x and y keep the pointer's position.
        const float alpha = part->alpha;
        const float homeX = part->homeX, homeY = part->homeY;
        const bool additive = part->additive;
        part->x = static_cast<float>(MouseX - (owner ? owner->offsetX : 0));
        part->y = static_cast<float>(MouseY - (owner ? owner->offsetY : 0));
        part->alpha = 200;
        part->Draw(g, nullptr, nullptr);
        part->additive = true;
        part->alpha = std::fabs(std::sin(HudClock * 5) * 100);
        part->Draw(g, nullptr, nullptr);
        part->additive = additive;
        part->alpha = alpha;
        part->homeX = homeX;
        part->homeY = homeY;
    } else if (GearVisible && GearImage) {
        // GearAngle is doubled and converted from degrees to radians, so 45 becomes a quarter
        // turn.
        g->DrawImageRotated(GearImage, MouseX + 20, MouseY + 20, 2 * GearAngle * kPi / 180);
    }
}
