// A slider with a value from 0 to 1, drawn from a three-cell track image and a thumb image.
#pragma once

#include "widgets/SliderListener.h"
#include "widgets/Widget.h"

namespace Orvo {

class Image;

class Slider : public Widget {
public:
    SliderListener* mListener; // required
    double mValue = 0;
    int mId;
    Image* mTrackImage; // borrowed; three cells side by side, or stacked when vertical
    Image* mThumbImage; // borrowed
    bool mDragging = false;
    int mDragOffsetX = 0;
    int mDragOffsetY = 0;
    bool mHorizontal = true;

    Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener);
    ~Slider() override;

    // Stores the value clamped to 0..1; the listener is not told.
    virtual void SetValue(double value);
    virtual bool HasTransparentParts();

    void Draw(Graphics* g) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUpAt(int x, int y) override;
    void MouseDrag(int x, int y) override;

private:
    int ThumbWidth() const;
    int ThumbHeight() const;
    // The thumb's offset along the axis for the current value.
    int ThumbOffset() const;
    void SetAppCursor(int cursorId);
};

} // namespace Orvo
