// A list box: rows of text in one font, a hilite that follows the pointer, a selection set by
// the owner, per-row colours, sorting, a scroll bar and wheel scrolling. Lists linked through
// mParentList / mChildList form columns that share their rows.
#pragma once

#include <string>
#include <vector>

#include "widgets/ListListener.h"
#include "widgets/ScrollListener.h"
#include "widgets/Widget.h"

namespace Orvo {

class Font;
class ScrollbarWidget;

class ListWidget : public Widget, public ScrollListener {
public:
    enum ColorId {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE_TEXT = 3,
        COLOR_SELECT = 4,
        COLOR_SELECT_TEXT = 5,
    };
    enum { JUSTIFY_LEFT = 0, JUSTIFY_CENTER = 1, JUSTIFY_RIGHT = 2 };

    int mId;
    Font* mFont;                          // borrowed, required
    ScrollbarWidget* mScrollbar = nullptr; // borrowed; its listener is this list
    int mJustify = JUSTIFY_LEFT;
    std::vector<std::string> mLines;
    std::vector<Color> mLineColors;
    double mPosition = 0;
    double mPageSize = 0;
    int mHiliteIdx = -1;
    int mSelectIdx = -1;
    ListListener* mListener;
    ListWidget* mParentList = nullptr;
    ListWidget* mChildList = nullptr;
    bool mSortFromChild = false;
    bool mDrawOutline = true;
    int mMinSortKeyLength = 0;
    int mItemHeight;                      // -1: the font's height at each use
    bool mDrawSelectWhenHilited = false;
    bool mHandCursorOnItem = true;

    ListWidget(int id, Font* font, ListListener* listener);
    // Frees rows and colours; the scroll bar, the linked lists and the listener are borrowed.
    ~ListWidget() override;

    virtual std::string GetSortKey(int index);
    virtual void Sort(bool ascending);
    virtual std::string GetStringAt(int index);
    virtual int AddLine(const std::string& line, bool sorted);
    virtual void SetLine(int index, const std::string& line);
    virtual int GetLineCount();
    virtual int GetLineIdx(const std::string& line);
    virtual void SetLineColorByText(const std::string& line, const Color& color);
    virtual void SetLineColor(int index, const Color& color);
    virtual void RemoveLine(int index);
    virtual void RemoveAll();
    virtual int GetOptimalWidth();
    virtual int GetOptimalHeight();
    virtual void SetSelect(int index);

    void RemovedFromManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    void ZOrderChanged() override;
    void SetColor(int index, const Color& color) override;
    void Resize(int x, int y, int width, int height) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDownButton(int x, int y, int button, int clickCount) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseWheel(int delta) override;

    void ScrollPositionChanged(int id, double position) override;

    void SetHilite(int index, bool notify);

private:
    int RowHeight();
    ListWidget* ChainHead();
    void SetAppCursor(int cursorId);
};

} // namespace Orvo
