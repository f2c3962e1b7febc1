/*
 * Keeps rows of text with a colour each and draws those that the scroll position brings into view.
 * Lists linked as columns act as one table: adding, removing, sorting, selecting and hiliting
 * start at the head of the chain and walk the child links, so that an index means the same row in
 * each column. Positions are counted in rows; the scroll bar clamps a new value and reports it to
 * ScrollPositionChanged, which repaints. Pointer moves set the hilite, and a click is reported for
 * the hilited row.
 */
#include "widgets/ListWidget.h"

#include <algorithm>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/WidgetManager.h"

namespace Orvo {

namespace {

// Draw, MouseMove and Resize share this margin; if they differed, the row under the pointer would
// not be the row drawn there.
constexpr int kMargin = 4;
constexpr int kWheelRows = 5;

bool ValidIndex(int index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}

} // namespace

ListWidget::ListWidget(int id, Font* font, ListListener* listener)
    : mId(id), mFont(font), mListener(listener), mItemHeight(font != nullptr ? font->GetHeight() : -1)
{
    static const int kColors[][3] = {{255, 255, 255}, {255, 255, 255}, {0, 0, 0},
                                     {0, 192, 0},     {0, 0, 128},     {255, 255, 255}};
    SetColorsRGB(kColors, 6);
}

ListWidget::~ListWidget() = default;

// Every row-dividing computation goes through this; a font without height still gives rows.
int ListWidget::RowHeight()
{
    int h = mItemHeight != -1 ? mItemHeight : mFont->GetHeight();
    return std::max(h, 1);
}

// The parent and child links must not form a loop, or this climb and the walks that start from it
// would not end.
ListWidget* ListWidget::ChainHead()
{
    ListWidget* head = this;
    while (head->mParentList != nullptr)
        head = head->mParentList;
    return head;
}

void ListWidget::SetAppCursor(int cursorId)
{
    if (mManager != nullptr && mManager->mApp != nullptr)
        mManager->mApp->SetCursor(cursorId);
}

// Pads the row's text with leading zeros to mMinSortKeyLength, so that numbers compare by size:
// with a minimum of 3, "7" becomes "007" and sorts before "010". The child adds its key for the
// same row in the same way, so the key covers this column and those below it, not its parents. An
// index outside the rows gives an empty key.
std::string ListWidget::GetSortKey(int index)
{
    if (!ValidIndex(index, mLines.size()))
        return std::string();
    std::string key = mLines[size_t(index)];
    if (static_cast<int>(key.size()) < mMinSortKeyLength)
        key.insert(0, size_t(mMinSortKeyLength) - key.size(), '0');
    // The child's key leads only when there is a child to ask.
    if (mSortFromChild && mChildList != nullptr)
        return mChildList->GetSortKey(index) + key;
    if (mChildList != nullptr)
        return key + mChildList->GetSortKey(index);
    return key;
}

// Sorts the keys together with a table of old indices, then applies that one order to the columns,
// which keeps rows whole across the chain. Ascending keys b, c, a end with order 2, 0, 1.
void ListWidget::Sort(bool ascending)
{
    const size_t n = mLines.size();
    std::vector<std::string> keys(n);
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) {
        keys[i] = GetSortKey(int(i));
        order[i] = i;
    }
    // A stable exchange sort: equal keys keep their order. std::string compares bytes unsigned.
    for (size_t pass = n; pass-- > 1;) {
        // Here pass runs from n - 1 down to 1, so i + 1 stays inside keys; with no rows or one row
        // the loop body is not entered.
        for (size_t i = 0; i < pass; ++i) {
            int cmp = keys[i].compare(keys[i + 1]);
            if ((ascending && cmp > 0) || (!ascending && cmp < 0)) {
                std::swap(keys[i], keys[i + 1]);
                std::swap(order[i], order[i + 1]);
            }
        }
    }
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mChildList) {
        // A column whose rows do not match this one's cannot follow the order.
        if (list->mLines.size() != n || list->mLineColors.size() != n)
            continue;
        // Built aside and swapped in, since moving rows in place would overwrite some that are
        // still to be read.
        std::vector<std::string> lines(n);
        std::vector<Color> colors(n);
        for (size_t i = 0; i < n; ++i) {
            lines[i] = list->mLines[order[i]];
            colors[i] = list->mLineColors[order[i]];
        }
        list->mLines.swap(lines);
        list->mLineColors.swap(colors);
        list->Invalidate();
    }
}

std::string ListWidget::GetStringAt(int index)
{
    return ValidIndex(index, mLines.size()) ? mLines[size_t(index)] : std::string();
}

// Returns the index of the new row. A sorted insert goes before the first greater row, so adding
// "b" to a, b, c returns 2. It expects the rows in ascending order of their plain text, without
// the padding and child keys of GetSortKey. The other columns get "-" as a placeholder, which
// SetLine can replace.
int ListWidget::AddLine(const std::string& line, bool sorted)
{
    size_t index = mLines.size();
    if (sorted) {
        for (size_t i = 0; i < mLines.size(); ++i) {
            if (mLines[i].compare(line) > 0) {
                index = i;
                break;
            }
        }
    }
    const Color color = GetColor(COLOR_TEXT);
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mChildList) {
        // A column with fewer rows takes the new one at its end, as inserting past the end is not
        // allowed.
        size_t at = std::min(index, list->mLines.size());
        list->mLines.insert(list->mLines.begin() + long(at), list == this ? line : std::string("-"));
        at = std::min(index, list->mLineColors.size());
        list->mLineColors.insert(list->mLineColors.begin() + long(at), color);
        list->Invalidate();
    }
    if (mScrollbar != nullptr)
        mScrollbar->SetMaxValue(double(mLines.size()));
    return int(index);
}

void ListWidget::SetLine(int index, const std::string& line)
{
    if (!ValidIndex(index, mLines.size()))
        return;
    mLines[size_t(index)] = line;
    Invalidate();
}

int ListWidget::GetLineCount()
{
    return int(mLines.size());
}

int ListWidget::GetLineIdx(const std::string& line)
{
    for (size_t i = 0; i < mLines.size(); ++i)
        if (mLines[i] == line)
            return int(i);
    return -1;
}

void ListWidget::SetLineColorByText(const std::string& line, const Color& color)
{
    SetLineColor(GetLineIdx(line), color);
}

void ListWidget::SetLineColor(int index, const Color& color)
{
    if (!ValidIndex(index, mLines.size()))
        return;
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mChildList) {
        if (ValidIndex(index, list->mLineColors.size()))
            list->mLineColors[size_t(index)] = color;
        list->Invalidate();
    }
}

void ListWidget::RemoveLine(int index)
{
    if (!ValidIndex(index, mLines.size()))
        return;
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mChildList) {
        if (ValidIndex(index, list->mLines.size()))
            list->mLines.erase(list->mLines.begin() + index);
        if (ValidIndex(index, list->mLineColors.size()))
            list->mLineColors.erase(list->mLineColors.begin() + index);
        list->Invalidate();
    }
    // Comes after the rows are erased: the scroll bar clamps its value to the new maximum and, if
    // that moves it, calls ScrollPositionChanged.
    if (mScrollbar != nullptr)
        mScrollbar->SetMaxValue(double(mLines.size()));
}

void ListWidget::RemoveAll()
{
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mChildList) {
        list->mLines.clear();
        list->mLineColors.clear();
        list->mSelectIdx = -1;
        list->mHiliteIdx = -1;
        list->Invalidate();
    }
    if (mScrollbar != nullptr)
        mScrollbar->SetMaxValue(0);
}

int ListWidget::GetOptimalWidth()
{
    int widest = 0;
    for (const std::string& line : mLines)
        widest = std::max(widest, mFont->StringWidth(line));
    return widest + 16;
}

// Five rows of 12 pixels ask for 68, and Resize turns a height of 68 back into a page of 5 rows.
int ListWidget::GetOptimalHeight()
{
    return RowHeight() * int(mLines.size()) + 8;
}

// The index is stored unchecked; one outside the rows, such as -1, matches no row in Draw and so
// clears the selection.
void ListWidget::SetSelect(int index)
{
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mChildList) {
        list->mSelectIdx = index;
        list->Invalidate();
    }
}

// Affects this list alone and does not repaint; the mouse handlers walk the chain and invalidate
// each column.
void ListWidget::SetHilite(int index, bool notify)
{
    int old = mHiliteIdx;
    mHiliteIdx = index;
    if (old != index && notify && mListener != nullptr)
        mListener->OnListHiliteChanged(mId, old, index);
}

void ListWidget::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    if (mListener != nullptr)
        mListener->OnListClosed(mId);
}

void ListWidget::Draw(Graphics* g)
{
    g->SetColor(GetColor(COLOR_BKG));
    g->FillRect(0, 0, mWidth, mHeight);

    // Two contexts because the clips differ: text stays inside all four margins, while the
    // selection bar spans the full width.
    Graphics text(*g);
    text.ClipRect(kMargin, kMargin, mWidth - 2 * kMargin, mHeight - 2 * kMargin);
    text.SetFont(mFont);
    Graphics rows(*g);
    rows.ClipRect(0, kMargin, mWidth, mHeight - 2 * kMargin);

    const int count = int(mLines.size());
    const int first = std::max(0, int(mPosition));
    // One row beyond the page covers a fractional position: at 2.5 with a page of 5, rows 2 to 8
    // are drawn and the clip cuts what sticks out. An empty list gives -1, so nothing is drawn.
    const int last = std::min(count - 1, int(mPosition) + int(mPageSize) + 1);
    const int h = RowHeight();
    const int textOffset = mItemHeight == -1 ? 0 : (mItemHeight - mFont->GetHeight()) / 2;
    const bool hasSelectText = mColors.size() >= 6;

    for (int i = first; i <= last; ++i) {
        const int y = int((i - mPosition) * h) + kMargin;
        if (i == mSelectIdx || (i == mHiliteIdx && mDrawSelectWhenHilited)) {
            rows.SetColor(GetColor(COLOR_SELECT));
            rows.FillRect(0, y, mWidth, h);
        }
        // The hilite colour wins over the selection's, and that one over the row's own.
        if (i == mHiliteIdx)
            text.SetColor(GetColor(COLOR_HILITE_TEXT));
        else if (i == mSelectIdx && hasSelectText)
            text.SetColor(GetColor(COLOR_SELECT_TEXT));
        else
            text.SetColor(ValidIndex(i, mLineColors.size()) ? mLineColors[size_t(i)] : GetColor(COLOR_TEXT));

        const std::string& line = mLines[size_t(i)];
        int x = kMargin;
        if (mJustify != JUSTIFY_LEFT) {
            int w = mFont->StringWidth(line);
            x = mJustify == JUSTIFY_CENTER ? (mWidth - w) / 2 : mWidth - w - kMargin;
        }
        text.DrawString(line, x, y + mFont->GetAscent() + textOffset);
    }

    if (mDrawOutline) {
        g->SetColor(GetColor(COLOR_OUTLINE));
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
}

void ListWidget::ZOrderChanged()
{
    // The scroll bar ends up just above the list and the child column above the scroll bar;
    // PutInFront leaves widgets that are not the manager's children alone.
    if (mManager == nullptr)
        return;
    if (mChildList != nullptr)
        mManager->PutInFront(mChildList, this);
    if (mScrollbar != nullptr)
        mManager->PutInFront(mScrollbar, this);
}

void ListWidget::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
}

void ListWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    const int h = RowHeight();
    // Whole rows only, and at least 1: a height of 100 with 12-pixel rows gives 92 / 12 = 7. After
    // a change of mItemHeight, Resize must run again to refresh the page.
    mPageSize = height > h + 2 * kMargin ? (height - 2 * kMargin) / h : 1;
    if (mScrollbar != nullptr)
        mScrollbar->SetPageSize(mPageSize);
}

void ListWidget::MouseLeave()
{
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mChildList) {
        list->SetHilite(-1, true);
        list->Invalidate();
    }
    SetAppCursor(0);
}

void ListWidget::MouseMove(int, int y)
{
    // Reverses the placement in Draw: y = 30 at position 2.5 with 12-pixel rows gives 26 / 12 +
    // 2.5 = 4.67, so row 4, which is drawn from 22 to 34.
    int row = int(double(y - kMargin) / RowHeight() + mPosition);
    if (row < 0 || row >= int(mLines.size()))
        row = -1;
    if (row == mHiliteIdx)
        return;
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mChildList) {
        list->SetHilite(row, true);
        list->Invalidate();
    }
    SetAppCursor(row != -1 && mHandCursorOnItem ? 1 : 0);
}

// Takes the row from the last MouseMove, not from the coordinates, so a press with no row hilited
// reports nothing.
void ListWidget::MouseDownButton(int, int, int, int clickCount)
{
    if (mHiliteIdx != -1 && mListener != nullptr)
        mListener->OnListClicked(mId, mHiliteIdx, clickCount);
}

void ListWidget::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
}

void ListWidget::MouseWheel(int delta)
{
    if (mScrollbar == nullptr || delta == 0)
        return;
    // The list does not move itself: SetValue clamps the target and reports it back through
    // ScrollPositionChanged.
    mScrollbar->SetValue(mScrollbar->mValue + (delta > 0 ? -kWheelRows : kWheelRows));
}

void ListWidget::ScrollPositionChanged(int id, double position)
{
    // The position travels down the child links only, so a scroll bar that moves all columns has
    // to report to the head of the chain.
    if (mChildList != nullptr)
        mChildList->ScrollPositionChanged(id, position);
    mPosition = position;
    Invalidate();
}

} // namespace Orvo
