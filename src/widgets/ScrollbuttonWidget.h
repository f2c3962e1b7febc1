// The arrow button of a scroll bar: a grey box with a small triangle instead of images or a label.
#pragma once

#include "widgets/ButtonWidget.h"

namespace Orvo {

class ScrollbuttonWidget : public ButtonWidget {
public:
    // Arrow types: 0 follows the id (0 up or left, else down or right), 1 always up, 2 down by
    // id, 3 always left, 4 right by id; 3 and 4 are horizontal arrows.
    bool mHorizontal = false;
    int mArrowType;

    ScrollbuttonWidget(int id, ButtonListener* listener, int arrowType);
    ~ScrollbuttonWidget() override;

    void Draw(Graphics* g) override;
};

} // namespace Orvo
