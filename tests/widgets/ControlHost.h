// A widget host for control tests: a clipboard held in a string, the cursor ids and system
// caret calls written to a log, and box fonts for the controls that make their own.
#pragma once

#include <string>

#include "../graphics/BoxFont.h"
#include "WidgetProbe.h"
#include "widgets/WidgetHost.h"

namespace OrvoTest {

class ControlHost : public Orvo::WidgetHost {
public:
    std::string mClipboard;
    bool mTablet = false;
    bool mExtended = true;
    int mAppWidth = 400;
    int mAppHeight = 300;
    CallLog mLog;

    void SetCursor(int cursorId) override { mLog.Add("Cursor" + Args({cursorId})); }
    Orvo::Font* CreateSysFont(const std::string&, int pointSize, int, bool, bool, bool) override
    {
        mLog.Add("SysFont" + Args({pointSize}));
        return new OrvoTestFonts::BoxFont();
    }
    void CopyToClipboard(const std::string& text) override { mClipboard = text; }
    std::string GetClipboardText() override { return mClipboard; }
    bool AllowsExtendedChars() override { return mExtended; }
    void GetAppSize(int& width, int& height) override
    {
        width = mAppWidth;
        height = mAppHeight;
    }
    bool IsTabletPC() override { return mTablet; }
    void CreateSystemCaret() override { mLog.Add("CaretCreate"); }
    void DestroySystemCaret() override { mLog.Add("CaretDestroy"); }
    void ShowSystemCaret(bool show) override { mLog.Add(show ? "CaretShow" : "CaretHide"); }
    void SetSystemCaretPos(int x, int y) override { mLog.Add("CaretPos" + Args({x, y})); }
};

} // namespace OrvoTest
