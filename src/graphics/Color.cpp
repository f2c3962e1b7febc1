#include "graphics/Color.h"

namespace Orvo {

const Color Color::Black(0, 0, 0, 255);
const Color Color::White(255, 255, 255, 255);

int& Color::operator[](int index)
{
    // Out-of-range writes land in a scratch int so they cannot touch a channel.
    static int sScratch = 0;
    switch (index) {
    case 0: return mRed;
    case 1: return mGreen;
    case 2: return mBlue;
    case 3: return mAlpha;
    default: return sScratch;
    }
}

int Color::operator[](int index) const
{
    switch (index) {
    case 0: return mRed;
    case 1: return mGreen;
    case 2: return mBlue;
    case 3: return mAlpha;
    default: return 0;
    }
}

} // namespace Orvo
