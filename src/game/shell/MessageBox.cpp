/*
 * Runs a modal box inside a nested pump loop: DoMessageBox builds one BigMessage, publishes it in
 * ActiveMessageBox and steps the application until mFinalResult leaves -1. An extras pick or the
 * credits timeout sets mPendingResult, and once either result is set further clicks are ignored.
 * MouseMove keeps mHoveredLine, which MouseDown turns into an answer and DrawExtrasLines into a
 * highlight, so their row geometry must change together. DrawTexts paints header, body and button
 * labels; in credits mode DrawCredits places its lines by the timer that Update advances.
 */
#include "game/shell/MessageBox.h"

#include <algorithm>

#include "app/Strings.h"
#include "game/scene/SceneObject.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "resources/ResourceIds.h"

using namespace Orvo;

// Set just before DoMessageBox starts pumping and cleared after the box is deleted; a call made in
// between returns -1 instead of stacking a second box.
BigMessage* ActiveMessageBox = nullptr;

namespace {

constexpr int kTypeId = 1;
constexpr const char* kOkSets[] = {"OK_Unpressed copy", "OK_Pressed copy", "OK_MouseOn copy"};
// Credits time grows 0.02 per second; they close by themselves past 0.7 (35 seconds).
constexpr float kCreditsRate = 0.02f;
constexpr float kCreditsTimeout = 0.7f;
constexpr int kCreditPairs = 50;

// A missing font counts as height 0, which MouseMove tests before it divides by the height.
int FontHeight(Font* font)
{
    return font ? font->GetHeight() : 0;
}

} // namespace

BigMessage::BigMessage(GameApp* app, const std::string& text, const std::string& header, bool twoButtons,
                       bool creditsMode, bool yesNo, bool extrasMenu)
    : MenuFrame(app, kTypeId, "MessageBox", false, true), mText(text), mHeader(header), mTwoButtons(twoButtons),
      mCreditsMode(creditsMode), mYesNo(yesNo), mExtrasMenu(extrasMenu)
{
    SetObjectShown("CREDITS_Unpressed", twoButtons);
    SetObjectShown("CREDITS_MouseOn", false);
    SetObjectShown("CREDITS_Pressed", false);
    // With no second button beside it, OK moves to the middle of the screen. All three pictures
    // move together so that the button does not jump between states, and the label follows because
    // DrawButtonLabel reads the same x and adds offsetX back. A width of 1024 and an offsetX of
    // 100 give x = 412.
    if (!twoButtons) {
        for (const char* okName : kOkSets)
            if (SceneObject* object = FindObject(okName))
                object->x = static_cast<float>((app ? app->mWidth : 1024) / 2 - offsetX);
    }
    if (creditsMode && app)
        mLogo = app->LoadImageFile("Data/images/quorvane", true);
}

BigMessage::~BigMessage()
{
    delete mLogo;
}

// Gives 1 for the first button, 2 for the second and -1 for any other stem. DoMessageBox later
// turns the 2 into 0.
int BigMessage::ResultForButton(const std::string& stem)
{
    if (stem == "ok")
        return 1;
    if (stem == "credits")
        return 2;
    return -1;
}

void BigMessage::Update(float dt)
{
    if (mApp && mApp->mBoard)
        mApp->mBoard->SetCursor("cursor");
    MenuFrame::Update(dt);
    if (mCreditsMode) {
        // dt counts ticks of 10 ms, so dt * 0.01 is seconds and 100 ticks add 0.02.
        mCreditsTimer += dt * 0.01f * kCreditsRate;
        if (mCreditsTimer > kCreditsTimeout && mPendingResult == -1)
            mPendingResult = 1;
    }
}

void BigMessage::MouseMove(int x, int y)
{
    if (mExtrasMenu) {
        // Cleared first, so that leaving the rows, or a missing panel or font, leaves no line for
        // MouseDown to pick.
        mHoveredLine = -1;
        SceneObject* panel = FindObject("OPTIONS_BG");
        int h = FontHeight(FONT_OSPRAVENMEDIUM);
        if (panel && h > 0) {
            int frameWidth = GetRectWidth(panel->frame);
            int px = x - offsetX, py = y - offsetY;
            // The first row begins about three quarters of a line above its text, which matches
            // the highlight in DrawExtrasLines when the wrapped text has no height. With panel y
            // 384 and h 20, top is 339, and py 365 gives line (365 - 339) / 20 = 1.
            int top = static_cast<int>(panel->y - 30 - h + h / 4);
            int left = static_cast<int>(panel->x - (frameWidth - 100) / 2 - 3);
            if (left < px && px < left + frameWidth - 100 && py > top) {
                int line = (py - top) / h;
                std::string lines[3] = {mApp->GetString("EXTRAMENU_1"), mApp->GetString("EXTRAMENU_2"),
                                        mApp->GetString("EXTRAMENU_3")};
                // The bound is tested before the index, because a pointer far below the rows gives
                // a line well past 2.
                while (line <= 2 && lines[line].empty())
                    ++line;
                mHoveredLine = line > 2 ? -1 : line;
            }
        }
    }
    MenuFrame::MouseMove(x, y);
}

void BigMessage::MouseDown(int x, int y, int clickCount)
{
    if (mPendingResult != -1 || mFinalResult != -1)
        return;
    if (mExtrasMenu && mHoveredLine >= 0) {
        // Line results start at 100 to stay clear of the button results 1 and 2; DoMessageBox
        // passes them through unchanged.
        mPendingResult = 100 + mHoveredLine;
        return;
    }
    MenuFrame::MouseDown(x, y, clickCount);
}

void BigMessage::MouseUp(int x, int y, int clickCount)
{
    if (mPendingResult != -1 || mFinalResult != -1)
        return;
    MenuFrame::MouseUp(x, y, clickCount);
    // The frame put every set back to idle; a one-button box keeps its second button hidden.
    if (!mTwoButtons)
        SetObjectShown("CREDITS_Unpressed", false);
}

void BigMessage::DrawButtonLabel(Graphics* g, const char* stem, const char* suffix, const std::string& label,
                                 int fontHeight)
{
    SceneObject* anchor = FindObject((std::string(stem) + "_MouseOn" + suffix).c_str());
    if (!anchor || !FONT_OSPRAVENSMALL)
        return;
    // While the pressed picture shows, the label shifts 2 pixels right and down. With font height
    // 20, anchor y 500 and offsetY 0, it sits at 503, or 505 when pressed.
    int p = IsObjectShown((std::string(stem) + "_Pressed" + suffix).c_str()) ? 2 : 0;
    g->SetFont(FONT_OSPRAVENSMALL);
    int x = static_cast<int>(anchor->x) + offsetX + p;
    int y = static_cast<int>(fontHeight * 0.3 + anchor->y + offsetY - 5 + p + 2);
    g->DrawString(label, x - g->StringWidth(label) / 2, y);
}

void BigMessage::DrawTexts(Graphics* g)
{
    int a = FadeAlpha();
    int h = FontHeight(FONT_OSPRAVENMEDIUM);
    SceneObject* panel = FindObject("OPTIONS_BG");
    // Without the panel the frame measures 0, so boxW becomes -100 and the wrapped text is skipped
    // further down.
    int frameWidth = panel ? GetRectWidth(panel->frame) : 0;
    int frameHeight = panel ? GetRectHeight(panel->frame) : 0;
    float panelX = panel ? panel->x : 512.0f;
    float panelY = panel ? panel->y : 384.0f;
    int top = static_cast<int>(panelY) - frameHeight / 2 + offsetY;
    int centreX = static_cast<int>(panelX) + 5 + offsetX;

    if (FONT_OSPRAVEN) {
        mTextColor = Color(200, 200, 255, a);
        g->SetColor(mTextColor);
        g->SetFont(FONT_OSPRAVEN);
        int width = g->StringWidth(mHeader);
        g->DrawString(mHeader, centreX - width / 2, static_cast<int>(h * 0.9 + top + mHeaderDrop + 15));
        g->FillRect(centreX - width / 2, static_cast<int>(h * 0.9 + top + mHeaderDrop + 5 + 15), width, 1);
    }

    // Kept in a member because DrawExtrasLines switches to another colour for its highlight and
    // then restores this one.
    mTextColor = Color(255, 255, 255, a);
    g->SetColor(mTextColor);
    int boxW = frameWidth - 100;
    int boxX = static_cast<int>(panelX) - boxW / 2 - 3 + offsetX;
    if (FONT_OSPRAVENMEDIUM) {
        g->SetFont(FONT_OSPRAVENMEDIUM);
        int boxH = boxW > 0 ? g->GetWrappedTextHeight(boxW, mText, h) : 0;
        int boxY = static_cast<int>(panelY) - boxH / 2 - 30 + offsetY;
        if (!mCreditsMode) {
            if (mExtrasMenu)
                DrawExtrasLines(g, boxX, boxY, boxW, a, h);
            else if (boxW > 0)
                g->DrawWrappedText(Rect(boxX, boxY, boxW, boxH), mText, h, 0);
        }
    }

    g->SetColor(mTextColor);
    DrawButtonLabel(g, "OK", " copy", mApp->GetString(mYesNo ? "YES" : "OK"), h);
    if (mTwoButtons)
        DrawButtonLabel(g, "CREDITS", "", mApp->GetString(mYesNo ? "NO" : "CANCEL"), h);

    if (mCreditsMode)
        DrawCredits(g, a);
}

void BigMessage::DrawExtrasLines(Graphics* g, int boxX, int boxY, int boxW, int alpha, int h)
{
    std::string lines[3] = {mApp->GetString("EXTRAMENU_1"), mApp->GetString("EXTRAMENU_2"),
                            mApp->GetString("EXTRAMENU_3")};
    if (mHoveredLine >= 0) {
        // y starts one line down and the rectangle goes back up two. For the first line and h 20
        // it covers boxY - 15 to boxY + 5, around the text drawn at boxY. Empty lines take no row,
        // here or in the text loop below.
        int y = boxY + h;
        for (int i = 0; i < mHoveredLine; ++i)
            if (!lines[i].empty())
                y += h;
        // Multiplying before dividing matters in integers: alpha 255 gives 50 and 128 gives 25,
        // whereas 50 / 255 would be 0.
        g->SetColor(Color(255, 255, 255, alpha * 50 / 255));
        g->FillRect(boxX, y + h / 4 - 2 * h, boxW, h);
        g->SetColor(mTextColor);
    }
    int y = boxY;
    for (int i = 0; i < 3; ++i) {
        g->DrawString(lines[i], boxX + boxW / 2 - g->StringWidth(lines[i]) / 2, y);
        if (!lines[i].empty())
            y += h;
    }
}

std::vector<std::pair<std::string, std::string>> BigMessage::BuildCreditLines(GameApp* app)
{
    std::vector<std::pair<std::string, std::string>> lines;
    lines.emplace_back();
    for (int i = 0; i < 2 * kCreditPairs; i += 2) {
        std::string title = app->GetString(FormatString("CREDITS_%d", i));
        std::string name = app->GetString(FormatString("CREDITS_%d", i + 1));
        if (!title.empty() || !name.empty())
            lines.emplace_back(title, name);
    }
    lines.emplace_back();
    return lines;
}

// Has to add up the same steps as DrawCredits, or the scroll no longer fits the list. One titled
// name between the two empty pairs gives -50 + 150 - 50 + 768 = 818. A logoHeight of -1 stands for
// no logo and adds nothing.
int BigMessage::CreditsHeight(const std::vector<std::pair<std::string, std::string>>& lines, int logoHeight)
{
    int total = 0;
    for (const auto& [title, name] : lines) {
        if (!title.empty()) {
            total += 50;
            if (title == "#quorvane" && logoHeight >= 0)
                total += logoHeight + 50;
        } else {
            total -= 50;
        }
        if (!name.empty())
            total += 100;
    }
    return total + 768;
}

void BigMessage::DrawCredits(Graphics* g, int alpha)
{
    if (mCreditsTimer >= 1.0f)
        return;
    SceneObject* panel = FindObject("OPTIONS_BG");
    int frameHeight = panel ? GetRectHeight(panel->frame) : 0;
    float panelY = panel ? panel->y : 384.0f;
    int width = mApp->mWidth;
    g->SetClipRect(0, static_cast<int>(panelY - (frameHeight - 200) / 2), width, frameHeight - 250);
    if (!mCreditsBuilt) {
        mCreditLines = BuildCreditLines(mApp);
        mCreditsBuilt = true;
    }
    int logoHeight = mLogo ? mLogo->GetHeight() : -1;
    int total = CreditsHeight(mCreditLines, logoHeight);
    // The list rests at 300 until the timer passes 0.05 (2.5 seconds), then rises in proportion to
    // its total height, so a longer list scrolls faster. With total 2000 and timer 0.55, y is
    // about -1000 + 300 = -700.
    int y = static_cast<int>(std::min(0.0f, -(total * (mCreditsTimer - 0.05f))) + 300);
    g->SetColor(Color(255, 255, 255, alpha));
    g->SetFont(FONT_OSPRAVENMEDIUM);
    for (const auto& [title, name] : mCreditLines) {
        if (!title.empty()) {
            bool logoLine = title == "#quorvane" && mLogo;
            // Lines outside this range are not drawn, but y still advances below so that the lines
            // after them keep their places.
            if (y >= 1 && y <= 767) {
                if (logoLine) {
                    g->SetModulateImages(true);
                    g->DrawImage(mLogo, width / 2 - mLogo->GetWidth() / 2 + 10, y);
                    g->SetModulateImages(false);
                } else if (FONT_OSPRAVENMEDIUM) {
                    int w = g->StringWidth(title);
                    g->DrawString(title, width / 2 + 10 - w / 2, y);
                    g->FillRect(width / 2 + 10 - w / 2, y + 2, w, 1);
                }
            }
            if (logoLine)
                y += mLogo->GetHeight() + 50;
            y += 50;
        } else {
            // Pulling back 50 sets names under one title 50 apart: the title at y, its name at y +
            // 50, and the name of a following untitled pair at y + 100.
            y -= 50;
        }
        if (!name.empty()) {
            if (y >= 1 && y <= 767 && FONT_OSPRAVENMEDIUM)
                g->DrawString(name, width / 2 + 10 - g->StringWidth(name) / 2, y);
            y += 100;
        }
    }
    g->SetClipRect(0, 0, width, mApp->mHeight);
}

int DoMessageBox(std::string text, std::string header, bool twoButtons, bool creditsMode, bool yesNo,
                 bool extrasMenu)
{
    if (ActiveMessageBox || !TheGameApp)
        return -1;
    BigMessage* box = new BigMessage(TheGameApp, text, header, twoButtons, creditsMode, yesNo, extrasMenu);
    ActiveMessageBox = box;
    bool updated = false;
    while (box->mFinalResult == -1 && TheGameApp->PumpStep(&updated)) {
    }
    // Copied out before the delete, since the result lives in the box.
    int result = box->mFinalResult;
    delete box;
    ActiveMessageBox = nullptr;
    if (result >= 100)
        return result;
    return result == 1 ? 1 : 0;
}

bool IsMessageBoxOpen()
{
    return ActiveMessageBox != nullptr;
}
