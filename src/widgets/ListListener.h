// Hears of clicks on a list's rows, of its hilite following the pointer and of the list leaving
// the widget tree.
#pragma once

namespace Orvo {

class ListListener {
public:
    virtual ~ListListener() = default;

    virtual void OnListClicked(int id, int index, int clickCount) { (void)id, (void)index, (void)clickCount; }
    virtual void OnListClosed(int id) { (void)id; }
    virtual void OnListHiliteChanged(int id, int oldIndex, int newIndex) { (void)id, (void)oldIndex, (void)newIndex; }
};

} // namespace Orvo
