/*
 * Lets the player type a name and confirm or cancel it. KeyChar edits mTypedName, and both Enter
 * and the OK button lead to Confirm, which cleans the name, asks before reusing a known one and
 * sets mPendingResult. From then on keys and button releases have no effect. UpdateCanType
 * measures the name after edits and at the end of a full draw, so that mCanType tells KeyChar
 * whether one more character may be added.
 */
#include "game/shell/NewProfileScreen.h"

#include "app/Strings.h"
#include "game/scene/SceneObject.h"
#include "game/shell/GameApp.h"
#include "game/shell/MessageBox.h"
#include "game/shell/ProfileList.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

using namespace Orvo;

namespace {

constexpr int kTypeId = 3;
constexpr char kBackspace = 8;
constexpr char kEnter = 13;

int HeightOf(Font* font)
{
    return font ? font->GetHeight() : 0;
}

void DrawCentred(Graphics* g, const std::string& text, int x, int y)
{
    g->DrawString(text, x - g->StringWidth(text) / 2, y);
}

} // namespace

NewGame::NewGame(GameApp* app, ProfileList* profiles)
    : MenuFrame(app, kTypeId, "NewGame", true, false), mProfiles(profiles)
{
}

NewGame::~NewGame() = default;

void NewGame::Update(float dt)
{
    MenuFrame::Update(dt);
    mCaretTimer += dt * 0.01f;
}

// A blank is written only when another character follows, so each run of blanks shrinks to one and
// a run at the end disappears. "Ann   Lee  " becomes "Ann Lee", while a run at the start stays as
// one blank.
std::string NewGame::NormaliseName(const std::string& name)
{
    std::string result;
    bool pendingBlank = false;
    for (char c : name) {
        if (c == ' ') {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank)
            result += ' ';
        pendingBlank = false;
        result += c;
    }
    return result;
}

// Measures the name as it stands, so the last accepted character may carry it past kMaxNameWidth.
// Without the font no typing is allowed.
void NewGame::UpdateCanType()
{
    mCanType = FONT_OSPRAVEN && FONT_OSPRAVEN->StringWidth(mTypedName) < kMaxNameWidth;
}

void NewGame::KeyChar(char c)
{
    // A second Enter during the closing fade must not confirm (and ask) again.
    if (mPendingResult != -1 || mFinalResult != -1)
        return;
    // Handled before the mCanType test, so that a name that is already full can still be
    // shortened.
    if (c == kBackspace) {
        if (!mTypedName.empty())
            mTypedName.pop_back();
        UpdateCanType();
        return;
    }
    if (c == kEnter) {
        Confirm();
        return;
    }
    // Where char is signed, codes above 127 are negative, and the test for < 32 would reject them
    // as control characters.
    unsigned char byte = static_cast<unsigned char>(c);
    // Control characters (Escape among them) are never part of a name, whatever the font says.
    if (!mCanType || byte < 32 || byte == 127 || mTypedName.size() >= kMaxNameLength)
        return;
    if (c == ' ' && !mTypedName.empty())
        mTypedName += c;
    else if (FONT_OSPRAVEN && FONT_OSPRAVEN->CharWidth(c) > 0)
        mTypedName += c;
    else
        return;
    // Checked after every character too: several can arrive between two draws.
    UpdateCanType();
}

// Blocks in the message box's own pump loop until answered. Confirm goes on only with 1; a 0 for
// the second button and a -1 for a box already open both return to typing, with the cleaned name
// kept.
int NewGame::Ask(const std::string& textId, const std::string& headerId)
{
    return DoMessageBox(mApp->GetString(textId), mApp->GetString(headerId), true);
}

void NewGame::Confirm()
{
    if (mTypedName.empty())
        mTypedName = mApp ? mApp->GetString("DEFAULT_PLAYER") : std::string();
    mTypedName = NormaliseName(mTypedName);
    // KeyChar already limits typed names; the cut matters for a long default name from the
    // language table.
    if (mTypedName.size() > kMaxNameLength)
        mTypedName.resize(kMaxNameLength);
    bool exists = false;
    if (mProfiles) {
        std::string lower = ToLower(mTypedName);
        for (const ProfileRecord& record : mProfiles->mProfiles)
            if (ToLower(record.mName) == lower)
                exists = true;
    }
    // An existing profile of that name is used as it is, never overwritten.
    if (exists && Ask("GAMEEXIST", "GAMEEXIST_HEADER") != 1)
        return;
    mPendingResult = kResultOk;
}

void NewGame::MouseUp(int x, int y, int clickCount)
{
    (void)clickCount;
    mMouseHeld = false;
    if (mPendingResult != -1 || mFinalResult != -1)
        return;
    // A button counts only while it is held down and the pointer is still on it.
    int ok = FindObjectIndex("OK_Unpressed");
    int cancel = FindObjectIndex("CANCEL_Unpressed");
    if (ok >= 0 && objects[ok]->hidden && PointOnObject(ok, x, y))
        Confirm();
    else if (cancel >= 0 && objects[cancel]->hidden && PointOnObject(cancel, x, y))
        mPendingResult = kResultCancel;
    // Has to follow the checks above, which tell from the hidden idle pictures which button was
    // held.
    ResetButtons();
    mHovered = FindHovered(x, y);
}

bool NewGame::CaretShown() const
{
    // mCaretTimer is in seconds: 0.3 gives 1 and shows the caret, 0.6 gives 2 and hides it.
    return mPendingResult == -1 && mFinalResult == -1 && static_cast<int>(mCaretTimer * 4) % 2 == 1;
}

bool NewGame::AddLook(FrameLook& look) const
{
    if (!AddFrameLook(look))
        return false;
    look.Add(mTypedName);
    // Added as shown or not rather than as mCaretTimer, which changes with every update.
    look.Add(CaretShown());
    look.Add(FONT_OSPRAVEN);
    look.Add(FONT_OSPRAVENSMALL);
    look.Add(FONT_OSPRAVENMEDIUM);
    return true;
}

void NewGame::DrawTexts(Graphics* g)
{
    SceneObject* panel = FindObject("NEW_GAME_BG");
    if (!panel || !mApp)
        return;
    int a = FadeAlpha();
    int h = HeightOf(FONT_OSPRAVENMEDIUM);
    int top = static_cast<int>(panel->y) - GetRectHeight(panel->frame) / 2 + offsetY;
    int centreX = static_cast<int>(panel->x) + offsetX;
    mTextColor = Color(245, 245, 255, a);
    g->SetColor(mTextColor);

    if (FONT_OSPRAVEN) {
        g->SetFont(FONT_OSPRAVEN);
        DrawCentred(g, mApp->GetString("NEWGAME"), centreX, static_cast<int>(h * 0.7 + top + 70));
    }
    if (FONT_OSPRAVENSMALL) {
        g->SetFont(FONT_OSPRAVENSMALL);
        struct Label {
            const char* idle;
            const char* pressed;
            const char* text;
        } labels[] = {{"OK_Unpressed", "OK_Pressed", "OK"}, {"CANCEL_Unpressed", "CANCEL_Pressed", "CANCEL"}};
        for (const Label& label : labels) {
            SceneObject* idle = FindObject(label.idle);
            if (!idle)
                continue;
            int p = IsObjectShown(label.pressed) ? 3 : 0;
            DrawCentred(g, mApp->GetString(label.text), static_cast<int>(idle->x) + offsetX,
                        static_cast<int>(h * 0.3 + idle->y + offsetY + p));
        }
    }
    if (FONT_OSPRAVEN) {
        g->SetFont(FONT_OSPRAVEN);
        // The name is centred, so half its width past centreX is its right end: 80 pixels around
        // 512 end at 552, where the caret goes.
        int y = static_cast<int>(panel->y) + offsetY - 5;
        DrawCentred(g, mTypedName, centreX, y);
        // The caret blinks a quarter second on, a quarter off, and is gone while closing.
        if (CaretShown())
            g->DrawString("_", centreX + g->StringWidth(mTypedName) / 2, y);
    }
    UpdateCanType();
}
