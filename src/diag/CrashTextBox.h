// The crash windows' text field: multi-line, word-wrapped, with a vertical scroll bar; read-only
// for the report, editable (typing at the end, Enter, Backspace) for the user's description.
#pragma once

#include "widgets/ScrollListener.h"
#include "widgets/Widget.h"

#include <string>
#include <vector>

namespace Orvo {

class Font;
class ScrollbarWidget;

class CrashTextBox : public Widget, public ScrollListener {
public:
    // Both borrowed; the scroll bar (may be null) is a sibling that the owner places at the box's
    // right edge. An unframed box draws no background or border: a headline.
    CrashTextBox(Font* font, ScrollbarWidget* scrollbar, bool readOnly, bool framed = true);

    // Line ends are "\r\n" (a lone "\n" is taken as one too).
    void SetText(const std::string& text);
    const std::string& GetText() const { return mText; }
    // The lines as drawn, after wrapping to the width.
    const std::vector<std::string>& GetWrappedLines() const { return mLines; }
    int GetFirstVisibleLine() const { return mFirstLine; }

    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    bool WantsFocus() override { return !mReadOnly; }
    void KeyChar(char c) override;
    void KeyDown(int keyCode) override;
    void MouseWheel(int delta) override;
    void ScrollPositionChanged(int id, double position) override;

private:
    void Rewrap();
    int VisibleLines() const;
    void ScrollTo(int line);

    Font* mFont;
    ScrollbarWidget* mScrollbar;
    bool mReadOnly;
    bool mFramed;
    std::string mText;
    std::vector<std::string> mLines;
    int mFirstLine = 0;
};

} // namespace Orvo
