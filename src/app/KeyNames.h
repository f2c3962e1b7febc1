// Names of virtual-key codes ("F5", "ESCAPE", "A") and back.
#pragma once

#include <string>

namespace Orvo {

std::string GetKeyName(int keyCode);
int GetKeyCode(const std::string& name);

} // namespace Orvo
