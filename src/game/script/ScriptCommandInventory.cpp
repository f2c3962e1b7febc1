// Commands of the inventory, coins and collection, the item in hand, tips, messages and talk,
// tutorial help, clues and the journal; and picking items up into the inventory.
#include "game/script/Player.h"

#include "app/Strings.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Diary.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScriptCommandText.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/ProfileRecord.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using Orvo::QelFile;
using Orvo::SceneObject;
using ScriptText::EqualNoCase;
using ScriptText::StartsNoCase;

namespace {

// Spacing of the queued coin sounds: COIN3 plays one at once and queues two more with delays of
// 0.3 and 0.6.
constexpr float kCoinSoundGap = 0.3f;

// A pixel position from a script number: not-a-number reads as 0 and the rest is held to a
// range an int takes.
int WholePixels(float v)
{
    // Infinity also ends here as 0 and is not clamped. The clamp below is needed because
    // converting a float that an int cannot hold is undefined.
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::max(-1.0e6f, std::min(1.0e6f, v)));
}

// The language table's found-items text names the first item with one "%s"; the text is data,
// so it is never used as a format of its own.
std::string FillName(const std::string& text, const std::string& name)
{
    // With the name Key, "Found %s, 100%%" becomes "Found Key, 100%". A second "%s", or a percent
    // sign before some other character or at the end, is copied as it stands.
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == '%') {
                out += '%';
                // Steps over the second percent sign, so that "%%s" comes out as "%s" and its tail
                // is not taken for the placeholder.
                ++i;
                continue;
            }
            if (text[i + 1] == 's' && !filled) {
                out += name;
                filled = true;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

void Player::ClearHeldItem()
{
    if (mScreenSelect)
        mScreenSelect->ClearCursor();
}

// An item in hand takes precedence: it gains one use and the argument is ignored. Otherwise the
// change goes to the global items named like the command's item, where an empty argument adds one
// use and a number replaces the limit.
void Player::CmdUse(const CommandCall& c)
{
    if (mScreenSelect && mScreenSelect->HeldItem) {
        ++mScreenSelect->HeldItem->maxUses;
        return;
    }
    if (!c.item)
        return;
    const std::string name = c.item->name;
    // The loop does not stop at the first match, since AddToInventory can leave several entries
    // with the same name.
    for (ScriptItem& it : mItems) {
        if (it.name != name)
            continue;
        if (c.argument.empty())
            ++it.maxUses;
        else
            it.maxUses = ParseScriptInt(c.argument.c_str());
    }
}

// SC_TOP ignores the number and can only switch the property on.
void Player::CmdItemValue(const CommandCall& c)
{
    if (!c.item)
        return;
    const int n = ParseScriptInt(c.argument.c_str());
    switch (c.code) {
    case SC_GROUP: c.item->group = n; break;
    case SC_CURSORX: c.item->cursorX = n; break;
    case SC_CURSORY: c.item->cursorY = n; break;
    case SC_TOP: c.item->onTop = true; break;
    default: break;
    }
}

// The argument's beginning selects the kind of reward, so a name starting with COIN or COLLECTION
// never reaches the item lookup. Items are only queued in mSpawnLater here;
// ScreenSelect::FireSpawn hands them out when the message closes.
void Player::CmdAdd(const CommandCall& c)
{
    ClearHeldItem();
    const std::string& a = c.argument;
    if (StartsNoCase(a, "COIN")) {
        // COIN alone is worth 1 and COIN5 is worth 5. Only the fifth character is read, so one
        // command gives at most 9, and a character there that is not a digit gives 0.
        const int n = a.size() == 4 ? 1 : (a[4] >= '0' && a[4] <= '9' ? a[4] - '0' : 0);
        if (ProfileRecord* profile = Profile())
            profile->mCoins += n;
        if (mScreenSelect)
            mScreenSelect->AwardAchievement(3);
        PlaySound("COIN");
        // The further coin sounds come from the queue, on behalf of the first global item.
        for (int k = 1; k < n; ++k) {
            DelayedCommand entry;
            entry.command.code = SC_SFX;
            entry.command.argument = "COIN";
            entry.delay = kCoinSoundGap * static_cast<float>(k);
            entry.itemIndex = 0;
            entry.screenIndex = -1;
            mDelayed.push_back(entry);
        }
    } else if (StartsNoCase(a, "COLLECTION")) {
        if (mScreenSelect)
            mScreenSelect->AwardAchievement(5);
        if (ProfileRecord* profile = Profile())
            ++profile->mMC;
        // The whole argument serves as the name of an action of this location. When the location
        // does not exist, the count above has still gone up but no action runs.
        const int shop = mHost->FindScreenIndex("PENGUIN_IGLOO");
        if (shop >= 0)
            RunInitAction(shop, a, false);
    } else if (EqualNoCase(a, "EVERYTHING")) {
        // A developer aid: every global item that has an inventory picture, listed to a file.
        QelFile* items = mScreenSelect ? mScreenSelect->ItemsScene : nullptr;
        // Queuing happens inside this block, so the items are queued only if the list file could
        // be opened.
        if (std::FILE* f = std::fopen("items.txt", "wt")) {
            for (const ScriptItem& it : mItems) {
                SceneObject* o = items ? items->FindObject(it.name.c_str()) : nullptr;
                if (!o)
                    continue;
                mSpawnLater.push_back(it.name);
                std::fprintf(f, "%s\t%s\n", o->displayText.c_str(), o->displayText.c_str());
            }
            std::fclose(f);
        }
    } else if (FindItemIndex(a, nullptr) >= 0) {
        mSpawnLater.push_back(a);
    }
    // The test covers the whole queue, so names still waiting from an earlier command open the
    // message too, even after a coin.
    if (!mSpawnLater.empty())
        CmdDialog(CommandCall{SC_DIALOG, std::string("ALLCLUESFOUND"), c.itemObject, c.target, c.item, c.instant});
}

// Nothing is erased: matching held items are marked as used up, which leaves the other items'
// indexes into mItems as they are.
void Player::CmdRemove(const CommandCall& c)
{
    ClearHeldItem();
    for (ScriptItem& it : mItems)
        if (it.IsHeld() && EqualNoCase(it.name, c.argument))
            it.used = it.maxUses;
}

// With a target object, and an argument other than HAND, that object itself becomes the cursor and
// the item goes into the hand. Otherwise the argument names a picture in the cursor scene, and a
// name not found there empties the hand.
void Player::CmdCursor(const CommandCall& c)
{
    if (!c.item)
        return;
    if (c.target && !EqualNoCase(c.argument, "HAND")) {
        // The previous item has to leave the hand before HeldItem is set to the new one.
        ClearHeldItem();
        if (mScreenSelect)
            mScreenSelect->HeldItem = c.item;
        c.item->cursorObject = c.target;
        c.target->alpha = 255;
        if (c.target->shadow)
            c.target->shadow->Hide(false);
        return;
    }
    QelFile* cursors = mApp && mApp->mBoard ? mApp->mBoard->mCursorScene : nullptr;
    c.item->cursorImage = cursors ? cursors->FindObject(c.argument.c_str()) : nullptr;
    if (c.item->cursorImage || !mScreenSelect)
        return;
    // The reset is done while HeldItem still leads to the item; the hand is cleared only
    // afterwards.
    if (ScriptItem* held = mScreenSelect->HeldItem) {
        held->pickupDelay = 0;
        held->arrived = false;
        mScreenSelect->FreezeTime = 0;
    }
    ClearHeldItem();
}

// Only an item whose cursor is a scene object, as set by CmdCursor, can be turned; one with a
// cursor picture is left alone.
void Player::CmdCursorAngle(const CommandCall& c)
{
    ScriptItem* held = mScreenSelect ? mScreenSelect->HeldItem : nullptr;
    if (held && held->cursorObject)
        held->cursorObject->angle = ParseScriptDecimal(c.argument.c_str());
}

void Player::CmdTip(const CommandCall& c)
{
    if (!mScreenSelect)
        return;
    const ProfileRecord* profile = Profile();
    // Tips that come from clicking an item are withheld from difficulty 2 upward. Without a
    // profile, or for other tips, the message is shown.
    if (c.item && c.item->clickShowsTip && profile && profile->mDifficulty >= 2)
        return;
    mScreenSelect->ShowTopMessage(GetString(c.argument), 5.0f);
}

void Player::CmdAchievement(const CommandCall& c)
{
    if (mScreenSelect)
        mScreenSelect->AwardAchievement(ParseScriptInt(c.argument.c_str()));
}

// A key with no text shows nothing. ALLCLUESFOUND with items waiting becomes the found-items
// message, which names just the first of them however many are queued; in all other cases the text
// is shown as a plain message.
void Player::CmdDialog(const CommandCall& c)
{
    const std::string text = GetString(c.argument);
    if (text.empty() || !mScreenSelect)
        return;
    if (EqualNoCase(c.argument, "ALLCLUESFOUND") && !mSpawnLater.empty()) {
        PlaySound("FOUND_MESSAGE_BOX");
        const std::string& first = mSpawnLater.front();
        QelFile* items = mScreenSelect->ItemsScene;
        SceneObject* o = items ? items->FindObject(first.c_str()) : nullptr;
        // An item without a picture is named by its script name.
        mScreenSelect->ShowMessage(FillName(text, o ? o->displayText : first), true, false, true);
        // FireSpawn hands out the queue only when this is set, so without it the items would go on
        // waiting after the message closes.
        mScreenSelect->SpawnFrame = true;
        mScreenSelect->MessageAlpha = 0.01f;
        return;
    }
    mScreenSelect->ShowMessage(text, false, false, false);
}

// A key without text ends the talk: FireSpawn closes the box, runs END_TALK if a talk was on, and
// hands out waiting items if a found-items message was open.
void Player::CmdTalk(const CommandCall& c)
{
    if (!mScreenSelect)
        return;
    const std::string text = GetString(c.argument);
    if (text.empty()) {
        mScreenSelect->FireSpawn();
        return;
    }
    mScreenSelect->ShowMessage(text, true, true, false);
    // Applied after ShowMessage, so that it has the last word on the footer for this message.
    if (c.code == SC_TALK1)
        mScreenSelect->MessageTallFooter = false;
}

void Player::CmdHelp(const CommandCall& c)
{
    if (!mScreenSelect || !HasFlag("TUTORIAL"))
        return;
    int id = 0, angle = 0, layer = -1;
    float x = 0, y = 0;
    // The argument reads "id,x,y,angle,layer". Reading stops at the first field that does not fit
    // and the rest keep their defaults, so "3,0.5,0.25" leaves angle 0 and layer -1. An id of -1
    // closes the help.
    std::sscanf(c.argument.c_str(), "%d,%f,%f,%d,%d", &id, &x, &y, &angle, &layer);
    if (id == -1) {
        mScreenSelect->CloseHelp(true);
        return;
    }
    const int width = mApp ? mApp->mWidth : 1280;
    const int height = mApp ? mApp->mHeight : 800;
    // A value up to 1 is a share of the window: 0.5 of a width of 1280 gives 640. A larger one is
    // in pixels and, when a layer is given, is moved by the active scene's offset.
    if (x <= 1) {
        x *= static_cast<float>(width);
    } else if (layer != -1) {
        if (QelFile* scene = ActiveScene()) {
            x += static_cast<float>(scene->offsetX);
            y += static_cast<float>(scene->offsetY);
        }
    }
    if (y <= 1)
        y *= static_cast<float>(height);
    mScreenSelect->ShowHelp(id, WholePixels(x), WholePixels(y), static_cast<float>(angle), layer);
}

void Player::CmdClue(const CommandCall& c)
{
    PlaySound("CLUE");
    if (!mScreenSelect)
        return;
    // The screen holds one notice picture at a time, so the old one is freed before it is
    // replaced. Without an app the pointer becomes null and does not keep the freed address.
    delete mScreenSelect->NewClueImage;
    mScreenSelect->NewClueImage = mApp ? mApp->LoadImageFile("Data/pics/" + c.argument, true) : nullptr;
    mScreenSelect->ClueNoticeTime = 2.0f;
    mScreenSelect->ClueNoticeHold = false;
    if (mScreenSelect->Journal)
        mScreenSelect->Journal->AddClue(c.argument);
    ClearHeldItem();
    // The argument is the key of the title, and with "_desc" added the key of the description.
    mScreenSelect->ShowTopMessage(GetString(c.argument) + ". " + GetString(c.argument + "_desc"), 7.0f);
}

void Player::CmdClueRemove(const CommandCall& c)
{
    if (mScreenSelect && mScreenSelect->Journal)
        mScreenSelect->Journal->RemoveClue(c.argument);
}

void Player::CmdClueRef(const CommandCall& c)
{
    if (!mScreenSelect)
        return;
    // The target object is preferred to the command's own; with neither, a fixed point is used.
    SceneObject* o = c.target ? c.target : c.itemObject;
    if (!o) {
        mScreenSelect->ClueOriginX = 512;
        mScreenSelect->ClueOriginY = 384;
        return;
    }
    // Object positions are relative to their scene, so the scene's offset is added: an object at
    // 300 in a scene moved by -40 gives 260.
    const float sx = o->scene ? static_cast<float>(o->scene->offsetX) : 0.0f;
    const float sy = o->scene ? static_cast<float>(o->scene->offsetY) : 0.0f;
    mScreenSelect->ClueOriginX = WholePixels(o->x + sx);
    mScreenSelect->ClueOriginY = WholePixels(o->y + sy);
}

// One name serves as both picture and text key: CH1 makes the page "[img=CH1][text=CH1]". An
// instant run turns straight to page 0, while a normal one starts the entry animation unless it is
// already running, so several stories in a row start it and its sound once.
void Player::CmdStory(const CommandCall& c)
{
    if (!mScreenSelect || !mScreenSelect->Journal)
        return;
    Diary* journal = mScreenSelect->Journal;
    journal->AddPage("STORY", "[img=" + c.argument + "][text=" + c.argument + "]");
    if (c.instant) {
        journal->PageID = 0;
        journal->PrevPageID = 0;
        journal->PageFade = 0;
    } else if (!mScreenSelect->JournalEntryAnim) {
        mScreenSelect->JournalEntryAnim = true;
        mScreenSelect->JournalEntryOpening = true;
        PlaySound("DIARY_OPEN");
    }
}

// Opens the journal in one step by writing the values directly, where CmdStory goes through the
// entry animation. Closing is reset so that a journal on its way out stays open.
void Player::CmdDiary(const CommandCall&)
{
    if (!mScreenSelect)
        return;
    mScreenSelect->JournalOpen = true;
    if (Diary* journal = mScreenSelect->Journal) {
        journal->OpenZoom = 1.0f;
        journal->Closing = false;
    }
    mScreenSelect->JournalButtonOpen = 1.0f;
}

void Player::CmdJournalScene(const CommandCall& c)
{
    Diary* journal = mScreenSelect ? mScreenSelect->Journal : nullptr;
    if (!journal)
        return;
    if (c.code == SC_MSHOW) {
        journal->ShowByPrefix(c.argument.c_str(), false);
        return;
    }
    if (c.code == SC_MHIDE) {
        journal->HideByPrefix(c.argument.c_str(), false);
        return;
    }
    // Everything is hidden first, which also removes what earlier SC_MSHOW commands brought up;
    // after the loops below it would hide the fixed set as well.
    for (SceneObject* o : journal->objects)
        if (o)
            o->Hide(false);
    static const char* const kShown[] = {"JOURNAL", "STATIC_JOURNAL", "FILMSTRIP", "FILMSTRIP_BG", "PLAY"};
    static const char* const kShownFading[] = {"PAGE_LEFT", "PAGE_RIGHT", "FILMSTRIP_DOWN", "FILMSTRIP_UP"};
    for (const char* name : kShown)
        if (SceneObject* o = journal->FindObject(name))
            o->Show(false);
    for (const char* name : kShownFading) {
        if (SceneObject* o = journal->FindObject(name)) {
            o->Show(false);
            o->flags |= Orvo::kFlagFadingOut;
        }
    }
}

// Fails only for a name that is not a global item. The first pickup moves the item's own entry to
// the end of mItems and later ones append a copy, so pointers and indexes into the list held by a
// caller must be looked up again afterwards.
bool Player::AddToInventory(const std::string& name, float size)
{
    ClearHeldItem();
    const int index = FindItemIndex(name, nullptr);
    if (index < 0)
        return false;
    const size_t i = static_cast<size_t>(index);
    const int visible = mApp && mApp->mWideScreen ? 7 : 5;
    // A value of -1 marks an item that has not been picked up yet.
    if (mItems[i].used == -1) {
        ScriptItem& item = mItems[i];
        item.currentX = static_cast<float>(mClickX);
        item.currentY = static_cast<float>(mClickY);
        item.currentXInt = mClickX;
        item.currentYInt = mClickY;
        item.targetX = item.currentX;
        // The target lies 2 pixels away from the start, so PickInventoryItem sees the item as
        // still flying and refuses it.
        item.targetY = item.currentY + 2;
        item.size = size;
        item.used = 0;
        item.flySoundPending = true;
        // Copied out because push_back may move the list's storage, after which the reference
        // above is no longer valid.
        const int group = item.group;
        mItems.push_back(mItems[i]);
        // Waiting commands refer to global items by index, and the entries behind the old place
        // slide down when it is erased: after moving item 3, a command for item 5 has to say 4.
        for (DelayedCommand& d : mDelayed)
            if (d.screenIndex == -1 && d.itemIndex > index)
                --d.itemIndex;
        // Counted while the item still stands at its old place as well as at the end.
        int k = 0;
        // For a grouped item the strip scrolls to where its group stands, not to the end. With 6
        // held entries ahead of the group and 5 visible slots, the position becomes 6 + 2 - 5 = 3.
        if (group != 0) {
            for (const ScriptItem& it : mItems) {
                if (it.IsHeld() && it.group == group)
                    break;
                if (it.IsHeld())
                    ++k;
            }
            k += 2;
        } else {
            k = CountInventorySlots();
        }
        if (mScreenSelect)
            mScreenSelect->InventoryPos = std::max(0, k - visible);
        mItems.erase(mItems.begin() + index);
        // Scripts under way on global items keep their index in these places, and it must follow
        // the move. When item 3 of 10 moves, 3 becomes 9 and 5 becomes 4.
        for (int* place : mRunningGlobals) {
            if (*place == index)
                *place = static_cast<int>(mItems.size()) - 1;
            else if (*place > index)
                --*place;
        }
    } else {
        // The original keeps its own use count; the copy is a separate entry with the same name,
        // good for one use. It flies toward where the original stands now.
        ScriptItem copy = mItems[i];
        copy.used = 0;
        copy.maxUses = 1;
        copy.currentX = static_cast<float>(mClickX);
        copy.currentY = static_cast<float>(mClickY);
        copy.currentXInt = mClickX;
        copy.currentYInt = mClickY;
        copy.targetX = mItems[i].currentX;
        copy.targetY = mItems[i].currentY + 2;
        copy.size = size;
        copy.flySoundPending = true;
        mItems.push_back(std::move(copy));
        if (mScreenSelect)
            mScreenSelect->InventoryPos = std::max(0, CountInventorySlots() - visible);
    }
    // Run last, when the list and the indexes into it are settled, because the action may itself
    // change the inventory.
    RunInitAction(-1, "SPAWN", false);
    return true;
}

// Held items of the same nonzero group share one slot, while group 0 means no group. Held items
// with groups 0, 0, 4, 4 and 7 take four slots.
int Player::CountInventorySlots() const
{
    int count = 0;
    std::vector<int> groups;
    for (const ScriptItem& it : mItems) {
        if (!it.IsHeld())
            continue;
        if (it.group != 0) {
            if (std::find(groups.begin(), groups.end(), it.group) != groups.end())
                continue;
            groups.push_back(it.group);
        }
        ++count;
    }
    return count;
}
