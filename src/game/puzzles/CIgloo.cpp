/*
 * Runs a shop whose layout is rebuilt on every Draw: unsold goods are counted through in scene
 * order, those in the visible window get a slot and the rest are hidden. MouseMove only notes the
 * pointer, and Draw uses it to find the hovered item. MouseDown relies on the positions and hidden
 * marks Draw left behind, so goods can be bought only where they were last shown. The static flag
 * is what marks an item as sold for both.
 */
#include "game/puzzles/CIgloo.h"

#include "app/OrvoAppBase.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleHost.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneTypes.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

const char kGoodsPrefix[] = "PENGUIN_ITEM_";
const int kSlots = 4;

// A whole number as atoi reads it, with an overlong number held at the int range.
int LeadingInt(const std::string& text)
{
    long v = std::strtol(text.c_str(), nullptr, 10);
    return int(std::clamp<long>(v, INT_MIN, INT_MAX));
}

} // namespace

CIgloo::CIgloo(Orvo::QelFile* scene) : CEventListener(1001, scene) {}

CIgloo::~CIgloo() = default;

bool CIgloo::IsGood(int index) const
{
    // The size includes the terminating zero, so one is taken off to compare just the 13
    // characters of the prefix. The scene must be present; callers check that first.
    return std::strncmp(mScene->GetObjectName(index), kGoodsPrefix, sizeof kGoodsPrefix - 1) == 0;
}

bool CIgloo::Near(const Orvo::SceneObject& item, int x, int y) const
{
    const int dx = x - int(item.x + mScene->offsetX);
    const int dy = y - int(item.y + mScene->offsetY);
    // Near means less than 50 pixels from the item's origin on screen. An offset of 30 and 40
    // gives exactly 2500 and is already outside.
    return dx * dx + dy * dy < 2500;
}

std::string CIgloo::FormatQuestion(const std::string& format, const std::string& name, int price)
{
    // "Buy %s for %d?" with "Hat" and 30 becomes "Buy Hat for 30?". The order of the conversions
    // alone decides which value goes in, so the letters are not looked at.
    std::string out;
    int next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        size_t j = i + 1;
        // Skips flags, width, precision and length, so that j ends on the conversion letter: for
        // "%-5d" that is the d.
        while (j < format.size() && std::strchr("-+ #0123456789.*hlLqjzt", format[j]))
            ++j;
        // A percent sign with no letter after it ends the text there.
        if (j >= format.size())
            break;
        if (format[j] == '%') {
            out += '%';
        } else {
            if (next == 0)
                out += name;
            else if (next == 1)
                out += std::to_string(price);
            ++next;
        }
        i = j;
    }
    return out;
}

void CIgloo::Update(float)
{
    PuzzleHost& host = GetPuzzleHost();
    if (!host.IsActiveScreen("PENGUIN_IGLOO"))
        return;
    // The coin popup stays on view in the shop: a finished one slides in again and one that is
    // on view is held in the middle of its stay.
    host.VisitAchievementPopupTimes(3, [](float& time) {
        if (time >= 1)
            time = 0;
        else if (time >= 0.2f && time < 0.8f)
            time = 0.5f;
    });
}

void CIgloo::Draw(Orvo::Graphics* g)
{
    if (!mScene)
        return;
    PuzzleHost& host = GetPuzzleHost();
    const int w = mScene->app ? mScene->app->mWidth : 0;
    const int h = mScene->app ? mScene->app->mHeight : 0;
    const int sx = mScene->offsetX, sy = mScene->offsetY;

    for (const char* name : {"CLOSE", "CLOSE_PUSHED"})
        if (Orvo::SceneObject* o = mScene->FindObject(name))
            o->x = float(w - sx - 50);
    // Text is placed in screen coordinates, while the objects here are placed in scene coordinates
    // with the offset taken off.
    if (g && Orvo::FONT_OSPRAVENSMALL) {
        g->SetFont(Orvo::FONT_OSPRAVENSMALL);
        g->SetColor(Orvo::Color(255, 255, 255, 255));
        g->DrawTaggedString(Puzzles::GetString("SHOP"), w / 2, h - 100, -1, 0, true, 0, -1, -1);
    }
    float panelY = float(h - sy - 62);
    if (Orvo::SceneObject* panel = mScene->FindObject("PANEL_1024"))
        panel->y = panelY;
    for (const char* name : {"LEFT", "RIGHT"})
        if (Orvo::SceneObject* o = mScene->FindObject(name))
            o->Hide(false);
    hoveredItem = -1;

    int unsold = 0;
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        if (!IsGood(i))
            continue;
        Orvo::SceneObject* item = mScene->objects[i];
        if (item->flags & Orvo::kFlagStatic) {
            item->Hide(false);
            continue;
        }
        // Sold goods were passed over above and use up no number, so the goods after them close
        // the gap. With a start of 0 the third unsold item gets slot 2 and x = 645.
        const int slot = unsold++ - windowStart;
        if (slot < 0 || slot >= kSlots) {
            item->Hide(false);
            continue;
        }
        item->Show(false);
        item->x = float(345 + 150 * slot);
        item->y = panelY + 25;
        if (!Near(*item, pointerX, pointerY))
            continue;
        hoveredItem = i;
        const std::string name = mScene->GetObjectName(i);
        host.ShowTooltip(Puzzles::GetString(name) + ": " + Puzzles::GetString(name + "_PRICE") + " " +
                             Puzzles::GetString("COINS"),
                         int(item->x + sx), int(item->y + sy - 35));
    }
    // With fewer goods than slots the start goes below 0 and the goods sit in the right-hand slots.
    windowStart = std::max(windowStart, 0);
    // This limit must come after the one above. With two unsold goods it gives -2, and the next
    // Draw puts them in slots 2 and 3, at x = 645 and 795; in the other order the start would end
    // at 0.
    windowStart = std::min(windowStart, unsold - kSlots);

    host.DrawTooltip(g);
    host.DrawTopMessage(g);
}

void CIgloo::MouseMove(int x, int y)
{
    pointerX = x;
    pointerY = y;
}

void CIgloo::MouseDown(int x, int y, int)
{
    if (!mScene)
        return;
    PuzzleHost& host = GetPuzzleHost();
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        Orvo::SceneObject* item = mScene->objects[i];
        // The hidden test leaves out sold goods and those outside the window, which may still have
        // an old position near the pointer.
        if (!IsGood(i) || item->hidden || !Near(*item, x, y))
            continue;
        const std::string name = mScene->GetObjectName(i);
        const int price = LeadingInt(Puzzles::GetString(name + "_PRICE"));
        const std::string header = Puzzles::GetString("SHOP");
        const std::string question =
            FormatQuestion(Puzzles::GetString("PURCHASE_ITEM"), Puzzles::GetString(name), price);
        // Only a real yes buys: a box that could not open (-1) asked nothing.
        if (host.DoMessageBox(question, header, true, false, false, false) <= 0)
            return;
        // Having exactly the price is enough.
        if (host.GetCoins() < price) {
            host.DoMessageBox(Puzzles::GetString("OUT_OF_MONEY"), header, false, false, false, false);
            return;
        }
        // Marked as sold before the script action runs; from the next Draw on the item is hidden
        // and its slot closes up.
        item->flags |= Orvo::kFlagStatic;
        Puzzles::RunInitAction("BUY_" + name);
        // The balance is read again here, so coins changed by the action just run are not
        // overwritten.
        host.SetCoins(host.GetCoins() - price);
        return;
    }
}

ORVO_REGISTER_PUZZLE(Igloo, "Igloo", [](Orvo::QelFile* s) -> CEventListener* { return new CIgloo(s); });
