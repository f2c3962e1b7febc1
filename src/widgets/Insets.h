// Four margins, used to shrink the rectangle in which a widget can be hit.
#pragma once

namespace Orvo {

class Insets {
public:
    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;
    int mBottom = 0;

    Insets() = default;
    Insets(int left, int top, int right, int bottom) : mLeft(left), mTop(top), mRight(right), mBottom(bottom) {}
};

} // namespace Orvo
