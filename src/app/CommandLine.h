// Splitting of the process command line into name=value parameters.
#pragma once

#include <functional>
#include <string>

namespace Orvo {

// The text after the program name: a quoted name ends at the next double quote; the
// parameters start after the first blank that follows the name. "" when there are none.
std::string SkipProgramName(const std::string& line);

// Splits the parameter text. A double quote toggles quoting and is dropped (a closing quote
// ends the parameter); a blank outside quotes ends the parameter; every '=' switches to the
// value and is dropped. A parameter with an empty name is not handed over and its value
// carries on into the next one.
void SplitCommandLine(const std::string& line,
                      const std::function<void(const std::string& name, const std::string& value)>& handle);

// True when a demo path is used as it stands rather than placed in the data folder: a drive
// letter or a '\' in third place as the Windows forms, or a leading '/' on this system.
bool IsAbsoluteDemoPath(const std::string& path);

} // namespace Orvo
