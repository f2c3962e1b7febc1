// A button drawn as underlined text, like a link: no frame or images, its own colour while
// hovered, the hand cursor. Its listener hears it as any button.
#pragma once

#include "graphics/Color.h"
#include "widgets/ButtonWidget.h"

namespace Orvo {

class HyperlinkWidget : public ButtonWidget {
public:
    Color mColor{255, 255, 255};
    Color mOverColor{255, 255, 255};
    int mUnderlineSize = 1;
    int mUnderlineOffset = 3;

    HyperlinkWidget(int id, ButtonListener* listener);
    ~HyperlinkWidget() override;

    void Draw(Graphics* g) override;
    void MouseEnter() override;
    void MouseLeave() override;
};

} // namespace Orvo
