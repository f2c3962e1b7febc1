/*
 * Turns an HRESULT into error text by asking DXResultName alone.
 */
#include "diag/DirectXErrors.h"

namespace Orvo {

std::string GetDirectXErrorString(HRESULT hr)
{
    return DXResultName(hr);
}

} // namespace Orvo
