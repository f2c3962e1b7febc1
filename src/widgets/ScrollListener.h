// Receives the scroll position of a scroll bar; the list and text widgets implement it.
#pragma once

namespace Orvo {

class ScrollListener {
public:
    virtual ~ScrollListener() = default;

    virtual void ScrollPositionChanged(int id, double position) { (void)id, (void)position; }
};

} // namespace Orvo
