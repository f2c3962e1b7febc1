#include "game/scene/SceneDamage.h"

#include "app/AppSystem.h"

namespace Orvo {

namespace {

std::vector<std::string>& Reports()
{
    static std::vector<std::string> reports;
    return reports;
}

} // namespace

void ReportDamagedScene(const std::string& text)
{
    AppOutputDebugString("Damaged scene: " + text + "\n");
    std::vector<std::string>& reports = Reports();
    // The same file reported again (a scene reloaded) stays one line.
    for (auto it = reports.begin(); it != reports.end(); ++it)
        if (*it == text) {
            reports.erase(it);
            break;
        }
    reports.push_back(text);
    if (reports.size() > kDamagedSceneReports)
        reports.erase(reports.begin());
}

const std::vector<std::string>& DamagedSceneReports()
{
    return Reports();
}

void ClearDamagedSceneReports()
{
    Reports().clear();
}

} // namespace Orvo
