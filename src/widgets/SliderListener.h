// Receives the value of a slider, 0 to 1.
#pragma once

namespace Orvo {

class SliderListener {
public:
    virtual ~SliderListener() = default;

    virtual void OnSliderValue(int id, double value) { (void)id, (void)value; }
};

} // namespace Orvo
