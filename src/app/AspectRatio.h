// A numerator/denominator pair, always stored reduced.
#pragma once

namespace Orvo {

class AspectRatio {
public:
    AspectRatio() = default;
    AspectRatio(int numerator, int denominator) { Set(numerator, denominator); }

    void Set(int numerator, int denominator);

    // Whether `other` is wider than this ratio (either of two truncating integer tests).
    bool IsNarrowerThan(const AspectRatio& other) const;
    // value * numerator / denominator, truncating.
    int ScaleValue(int value) const;

    bool operator==(const AspectRatio& o) const { return mNumerator == o.mNumerator && mDenominator == o.mDenominator; }
    bool operator!=(const AspectRatio& o) const { return !(*this == o); }

    int mNumerator = 1;
    int mDenominator = 1;
};

} // namespace Orvo
