// The igloo shop: lays the unsold goods ("PENGUIN_ITEM_...") out four at a time along a panel,
// names and prices the one under the pointer, and sells a clicked item for the profile's coins
// once the purchase is confirmed. What a purchase gives is the location script's "BUY_" action.
#pragma once

#include "game/shell/CEventListener.h"

#include <string>

namespace Orvo {
class SceneObject;
}

class CIgloo : public CEventListener {
public:
    explicit CIgloo(Orvo::QelFile* scene);
    ~CIgloo() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;

    int HoveredItem() const { return hoveredItem; }
    int WindowStart() const { return windowStart; }

    // The purchase question: the language table's format with the display name and the price.
    // Only the text is trusted, not its conversions: each takes the next of the two values in
    // its own form and conversions beyond them give nothing.
    static std::string FormatQuestion(const std::string& format, const std::string& name, int price);

private:
    bool IsGood(int index) const;
    bool Near(const Orvo::SceneObject& item, int x, int y) const;

    int hoveredItem = -1;
    int pointerX = 0, pointerY = 0;
    int windowStart = 0;
};
