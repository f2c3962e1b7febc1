// A scrolling view of a growing log of lines: lines are appended at the bottom, word-wrapped to
// the width, coloured by in-line tags (0xFF then red, green, blue), trimmed when too many, and
// selectable with the mouse. Its scroll bar follows the bottom while the view is there.
#pragma once

#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Rect.h"
#include "widgets/ScrollListener.h"
#include "widgets/Widget.h"

namespace Orvo {

class Font;
class ScrollbarWidget;

class TextWidget : public Widget, public ScrollListener {
public:
    static constexpr char kColorTag = (char)0xFF;

    Font* mFont = nullptr;                 // borrowed; set before use
    ScrollbarWidget* mScrollbar = nullptr; // borrowed; set before use
    std::vector<std::string> mLogicalLines;
    std::vector<std::string> mPhysicalLines;
    std::vector<int> mPhysicalToLogical;
    double mPosition = 0;
    double mPageSize = 0;
    bool mStickToBottom = true;
    Point mSelStart;
    Point mSelEnd;
    int mMaxLines = 2048;

    TextWidget();
    ~TextWidget() override;

    virtual std::vector<std::string> GetLines();
    virtual void SetLines(const std::vector<std::string>& lines);
    virtual void Clear();
    virtual void DrawColorString(Graphics* g, const std::string& s, int x, int y, bool useColors);
    virtual void DrawColorStringHilited(Graphics* g, const std::string& s, int x, int y, int selStart, int selEnd);
    virtual int GetCharIndexAt(const std::string& s, int x);
    virtual int GetColorStringWidth(const std::string& s);
    virtual Color GetLastColor(const std::string& s);
    virtual void AddToPhysicalLines(int logicalIndex, const std::string& line);
    virtual void AddLine(const std::string& text);
    virtual bool SelectionReversed();
    virtual void GetSelectedIndices(int line, int out[2]);
    virtual void GetTextIndexAt(int x, int y, Point& out);
    virtual std::string GetSelection();

    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    void KeyDown(int keyCode) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;

    void ScrollPositionChanged(int id, double position) override;
};

} // namespace Orvo
