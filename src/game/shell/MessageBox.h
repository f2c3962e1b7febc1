// The game's one modal question or notice: a header, a wrapped text and one or two buttons on
// the message-box scene, run by DoMessageBox until the player answers. In credits mode the
// same box shows the maker's logo and the credits scrolling up from the language table.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/shell/MenuFrame.h"

namespace Orvo {
class Image;
}

class BigMessage : public MenuFrame {
public:
    BigMessage(GameApp* app, const std::string& text, const std::string& header, bool twoButtons, bool creditsMode,
               bool yesNo, bool extrasMenu);
    ~BigMessage() override;

    void Update(float dt) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;

    // The credits as (title, name) pairs: an empty pair around the language table's
    // "CREDITS_0".."CREDITS_99" pairs that have any text.
    static std::vector<std::pair<std::string, std::string>> BuildCreditLines(GameApp* app);
    // The height of the credits: 50 per title (plus the logo and 50 more for the logo line),
    // 50 back per empty title, 100 per name, and a screen's height.
    static int CreditsHeight(const std::vector<std::pair<std::string, std::string>>& lines, int logoHeight);

    std::string mText;
    std::string mHeader;
    bool mTwoButtons;
    bool mCreditsMode;
    bool mYesNo;
    bool mExtrasMenu;
    int mLabelOffsetY = -5;
    int mLabelOffsetX = 5;
    int mHeaderDrop = 50;
    std::vector<std::pair<std::string, std::string>> mCreditLines;
    bool mCreditsBuilt = false;
    int mHoveredLine = -1;
    float mCreditsTimer = 0.0f;
    Orvo::Image* mLogo = nullptr;

protected:
    int ResultForButton(const std::string& stem) override;
    void DrawTexts(Orvo::Graphics* g) override;

private:
    void DrawButtonLabel(Orvo::Graphics* g, const char* stem, const char* suffix, const std::string& label,
                         int fontHeight);
    void DrawCredits(Orvo::Graphics* g, int alpha);
    void DrawExtrasLines(Orvo::Graphics* g, int boxX, int boxY, int boxW, int alpha, int fontHeight);
};

extern BigMessage* ActiveMessageBox;

// Shows a box and runs the application's pump until it is answered. 1 for OK or YES, 0 for the
// second button or when the pump ends, 100 + line for an extras-menu pick; -1 without showing
// anything when a box is already open.
int DoMessageBox(std::string text, std::string header, bool twoButtons = false, bool creditsMode = false,
                 bool yesNo = false, bool extrasMenu = false);
bool IsMessageBoxOpen();
