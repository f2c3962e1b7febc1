/*
 * Shows the profile list and lets the player scroll, select, delete, accept or ask for a new
 * profile. A press swaps a button's idle object for its pressed one; the release then acts only if
 * that idle object is hidden and the pointer is still on it. Most outcomes are left in
 * mPendingResult, while Escape sets mFinalResult directly. mSelectedRow and mTopRow are indexes
 * into the ProfileList's vector, so they must be brought back into range whenever that list is
 * reloaded.
 */
#include "game/shell/ProfilesScreen.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/Strings.h"
#include "game/scene/SceneObject.h"
#include "game/shell/ExtrasPages.h"
#include "game/shell/GameApp.h"
#include "game/shell/MessageBox.h"
#include "game/shell/ProfileList.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

using namespace Orvo;

namespace {

constexpr int kTypeId = 2;
constexpr int kEscape = 27;

// The buttons' idle and pressed objects; the arrows' idle objects carry a double underscore.
struct ButtonSet {
    const char* idle;
    const char* pressed;
    bool hoverPressed; // the pressed object becomes the hovered one
};
// Only ACCEPT keeps the hover on its idle object after a press.
constexpr ButtonSet kButtons[] = {
    {"Arrow_UP__Unpressed", "Arrow_UP_Pressed", true},
    {"Arrow_DOWN__Unpressed", "Arrow_DOWN_Pressed", true},
    {"DELETE_Unpressed", "DELETE_Pressed", true},
    {"ACCEPT_Unpressed", "ACCEPT_Pressed", false},
    {"NEW_Unpressed", "NEW_Pressed", true},
};

// A missing font counts as 0. MouseDown adds 10 to this for the row height, so its division never
// has a zero divisor.
int HeightOf(Font* font)
{
    return font ? font->GetHeight() : 0;
}

void DrawCentred(Graphics* g, const std::string& text, int x, int y)
{
    g->DrawString(text, x - g->StringWidth(text) / 2, y);
}

} // namespace

Profile::Profile(GameApp* app, ProfileList* profiles)
    : MenuFrame(app, kTypeId, "Profile", true, false), mProfiles(profiles)
{
    if (mProfiles) {
        // The current profile is preselected, ignoring case; with no match, mSelectedRow keeps its
        // initial value.
        std::string current = ToLower(mProfiles->mCurrentName);
        for (size_t i = 0; i < mProfiles->mProfiles.size(); ++i) {
            if (ToLower(mProfiles->mProfiles[i].mName) == current) {
                mSelectedRow = static_cast<int>(i);
                break;
            }
        }
    }
    // Opens with up to three rows above the selection: row 5 puts row 2 at the top, and rows 0 to
    // 3 leave the list at its start.
    mTopRow = std::max(mSelectedRow - 3, 0);
}

Profile::~Profile() = default;

int Profile::ProfileCount() const
{
    return mProfiles ? static_cast<int>(mProfiles->mProfiles.size()) : 0;
}

int Profile::Ask(const std::string& textId, const std::string& headerId, bool twoButtons)
{
    return DoMessageBox(mApp->GetString(textId), mApp->GetString(headerId), twoButtons);
}

void Profile::KeyDown(int keyCode)
{
    // Escape closes at once, without the fade.
    if (keyCode == kEscape && mFinalResult == -1)
        mFinalResult = kResultEscape;
}

void Profile::MouseDown(int x, int y, int clickCount)
{
    (void)clickCount;
    if (mPendingResult != -1 || mFinalResult != -1)
        return;
    mMouseHeld = true;
    if (mHovered >= 0 && mHovered < ObjectCount()) {
        for (const ButtonSet& set : kButtons) {
            if (FindObjectIndex(set.idle) != mHovered)
                continue;
            if (mApp)
                mApp->PlaySound("BUTTON", 1.0f, 1.0f);
            // Hiding the idle object also records the press, which Released looks for when the
            // button comes up.
            objects[mHovered]->Hide(false);
            int pressed = FindObjectIndex(set.pressed);
            if (pressed >= 0) {
                objects[pressed]->Show(false);
                if (set.hoverPressed)
                    mHovered = pressed;
            }
            break;
        }
    }
    // A press anywhere in the list area picks the row under it.
    int select = FindObjectIndex("Select");
    if (select < 0)
        return;
    // An object's x is its centre, so half the width on each side gives the edges.
    float half = GetObjectWidth(select) / 2.0f;
    int left = static_cast<int>(objects[select]->x - half + offsetX);
    int right = static_cast<int>(objects[select]->x + half + offsetX);
    if (left < x && x < right && offsetY + 188 < y && y < offsetY + 410) {
        // With a font height of 20 each row is 30 high: a click 270 below the offset gives (270 -
        // 203) / 30 = 2, and with mTopRow at 1 that is row 3. The strip just above the first row
        // also gives 0, because the division cuts towards zero.
        int row = (y - offsetY - 203) / (HeightOf(FONT_OSPRAVENMEDIUM) + 10) + mTopRow;
        // A click below the last profile leaves the selection as it was.
        if (row >= 0 && row < ProfileCount())
            mSelectedRow = row;
    }
}

// Sliding off a button before letting go cancels it, since the pointer must still be on the object
// whose press hid it.
bool Profile::Released(const char* idleName, int x, int y)
{
    int idle = FindObjectIndex(idleName);
    return idle >= 0 && objects[idle]->hidden && PointOnObject(idle, x, y);
}

void Profile::DeleteSelected()
{
    int count = ProfileCount();
    if (mSelectedRow < 0 || mSelectedRow >= count)
        return;
    // The file name came from listing the profile folder; the display name never makes a path.
    std::error_code error;
    std::filesystem::remove(mProfiles->mProfiles[mSelectedRow].mFileName, error);
    // The list is rebuilt from the disk, so a file that could not be removed appears again.
    mProfiles->LoadProfiles(false);
    count = ProfileCount();
    // Deleting the last of five rows moves the selection from 4 to 3. An emptied list gives -1,
    // which the check at the start of this method rejects.
    mSelectedRow = std::min(mSelectedRow, count - 1);
    // Keeps four rows filled where possible: with six profiles left, the top row is at most 2.
    if (count >= 4)
        mTopRow = std::min(mTopRow, count - 4);
    mTopRow = std::max(mTopRow, 0);
}

void Profile::MouseUp(int x, int y, int clickCount)
{
    (void)clickCount;
    mMouseHeld = false;
    if (mPendingResult != -1 || mFinalResult != -1)
        return;
    if (mHovered >= 0) {
        int count = ProfileCount();
        if (Released("Arrow_DOWN__Unpressed", x, y)) {
            ++mTopRow;
            // Once the view is at its end, further clicks move the selection down instead.
            if (mTopRow > count - kVisibleRows) {
                mTopRow = count - kVisibleRows;
                if (mSelectedRow < count - 1)
                    ++mSelectedRow;
            }
            // A list shorter than the view makes the limit above negative, so the top row is
            // brought back to 0.
            mTopRow = std::max(mTopRow, 0);
        }
        if (Released("Arrow_UP__Unpressed", x, y)) {
            --mTopRow;
            // At the start of the list the click moves the selection up instead of the view.
            if (mTopRow < 0) {
                mTopRow = 0;
                if (mSelectedRow > 0)
                    --mSelectedRow;
            }
            // Scrolling up can push the selected row out at the bottom, so it is pulled back to
            // the last visible row.
            if (mSelectedRow > mTopRow + kVisibleRows - 1)
                mSelectedRow = mTopRow + kVisibleRows - 1;
        }
        if (Released("NEW_Unpressed", x, y)) {
            if (count < kMaxProfiles)
                mPendingResult = kResultNew;
            else
                Ask("TOOMANYGAMES", "TOOMANYGAMES_HEADER", false);
        }
        if (Released("DELETE_Unpressed", x, y)) {
            // Deletion needs the answer 1; anything else leaves the profile alone.
            if (Ask("DELETEPROFILE_TEXT", "DELETEPROFILE_HEADER", true) == 1)
                DeleteSelected();
        }
        if (Released("ACCEPT_Unpressed", x, y))
            mPendingResult = kResultAccept;
    }
    // Must follow the checks above, which read the hidden idle objects as the record of the press.
    ResetButtons();
    mHovered = FindHovered(x, y);
}

void Profile::DrawTexts(Graphics* g)
{
    SceneObject* panel = FindObject("PROFILE_BG");
    if (!panel || !mApp)
        return;
    int a = FadeAlpha();
    int h = HeightOf(FONT_OSPRAVENMEDIUM);
    int ox = offsetX, oy = offsetY;
    int frameHeight = GetRectHeight(panel->frame);
    mTextColor = Color(245, 245, 255, a);
    g->SetColor(mTextColor);

    if (FONT_OSPRAVENMEDIUM) {
        g->SetFont(FONT_OSPRAVENMEDIUM);
        DrawCentred(g, mApp->GetString("PROFILES"), static_cast<int>(panel->x) + 5 + ox,
                    static_cast<int>(h * 0.9 + panel->y - frameHeight / 2 + oy + 30));

        // The clip edges are kept from going negative: with oy at -200 the list is clipped to 0
        // through 224, and if nothing is left no clip is set.
        int top = std::max(oy + 190, 0);
        int bottom = std::max(oy + 424, 0);
        // The saved state is restored after the rows, so the list's clip does not cut off the
        // texts drawn later.
        g->PushState();
        if (top < bottom)
            g->SetClipRect(ox + 351, top, 285, bottom - top);
        SceneObject* highlight = FindObject("SELECT");
        for (int row = mTopRow; row < ProfileCount(); ++row) {
            // With a font height of 20 the first visible row is drawn at oy + 225 and the next at
            // oy + 255. The loop runs to the end of the list and relies on the clip to cut the
            // surplus rows.
            int y = (h + 10) * (row - mTopRow + 1) + oy + 195;
            if (row == mSelectedRow && highlight)
                highlight->y = static_cast<float>(y - 10);
            DrawCentred(g, mProfiles->mProfiles[row].mName, static_cast<int>(panel->x) + ox - 25, y);
        }
        g->PopState();
    }

    if (FONT_OSPRAVENSMALL) {
        g->SetFont(FONT_OSPRAVENSMALL);
        int smallHeight = HeightOf(FONT_OSPRAVENSMALL);
        struct Label {
            const char* idle;
            const char* pressed;
            const char* text;
        } labels[] = {{"NEW_Unpressed", "NEW_Pressed", "NEW"},
                      {"DELETE_Unpressed", "DELETE_Pressed", "DELETE"},
                      {"ACCEPT_Unpressed", "ACCEPT_Pressed", "ACCEPT"}};
        for (const Label& label : labels) {
            SceneObject* idle = FindObject(label.idle);
            if (!idle)
                continue;
            // A pressed button's caption moves down by two pixels.
            int p = IsObjectShown(label.pressed) ? 2 : 0;
            DrawCentred(g, mApp->GetString(label.text), static_cast<int>(idle->x) + ox,
                        static_cast<int>(smallHeight * 0.3 + idle->y + oy + p - 1));
        }
        if (mSelectedRow >= 0 && mSelectedRow < ProfileCount()) {
            // Fractions of a second are dropped, so 59.9 is shown as 59.
            int seconds = static_cast<int>(mProfiles->mProfiles[mSelectedRow].fGlobalTime);
            DrawCentred(g, FormatPlayTime(mApp->GetString("TOTAL_GAME_TIME"), seconds), static_cast<int>(panel->x) + ox,
                        static_cast<int>(panel->y) + oy + frameHeight / 2 - 180);
        }
    }
}
