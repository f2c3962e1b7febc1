// Scene files that could not be read as they stand: each one is written to the debug output
// with its file name and reason when it is found, and the latest ones are kept for the
// developer overlay of the in-game screen.
#pragma once

#include <string>
#include <vector>

namespace Orvo {

void ReportDamagedScene(const std::string& text);
// Oldest first; at most kDamagedSceneReports.
const std::vector<std::string>& DamagedSceneReports();
void ClearDamagedSceneReports();
constexpr size_t kDamagedSceneReports = 8;

// A picture a screen cannot be shown without that did not load: the file and the reason
// ("no picture file of that name" when none was found). The first one not yet taken is kept
// for the player to be told; any thread may report.
void ReportMissingPicture(const std::string& file, const std::string& refusal);
// False when nothing is waiting.
bool TakeMissingPicture(std::string& text);

} // namespace Orvo
