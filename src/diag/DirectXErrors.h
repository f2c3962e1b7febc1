// Names of DirectDraw, Direct3D, DirectSound and COM result codes for error texts.
#pragma once

#include <string>

#include "platform/DXResult.h"

namespace Orvo {

// The symbolic name of a known code; any other code as its value in lower-case hex ("%x").
std::string GetDirectXErrorString(HRESULT hr);

} // namespace Orvo
