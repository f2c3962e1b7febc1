#include "app/AspectRatio.h"

namespace Orvo {

void AspectRatio::Set(int numerator, int denominator)
{
    // 0:0 has no ratio; keep it as 0:0 instead of dividing by a zero divisor.
    if (numerator == 0 && denominator == 0) {
        mNumerator = 0;
        mDenominator = 0;
        return;
    }
    long long a = numerator;
    long long b = denominator;
    while (b != 0) {
        long long t = a % b;
        a = b;
        b = t;
    }
    long long g = a;
    mNumerator = int(numerator / g);
    mDenominator = int(denominator / g);
}

bool AspectRatio::IsNarrowerThan(const AspectRatio& other) const
{
    // A zero denominator has no width to compare.
    if (mDenominator == 0 || other.mDenominator == 0)
        return false;
    long long a = (long long)other.mDenominator * mNumerator / mDenominator;
    long long b = (long long)other.mNumerator * mDenominator / other.mDenominator;
    return a < other.mNumerator || mNumerator < b;
}

int AspectRatio::ScaleValue(int value) const
{
    if (mDenominator == 0)
        return value;
    return int((long long)value * mNumerator / mDenominator);
}

} // namespace Orvo
