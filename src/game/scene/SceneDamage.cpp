/*
 * Keeps two separate records: a list of distinct damage texts ordered by their latest report, and
 * one waiting text about a picture that did not load. The mutex guards only the waiting text, so
 * the list functions must not run on several threads at once.
 */
#include "game/scene/SceneDamage.h"

#include "app/AppSystem.h"

#include <mutex>

namespace Orvo {

namespace {

std::mutex gMissingLock;
std::string gMissing;

std::vector<std::string>& Reports()
{
    // Constructed on the first call, so a report made during static initialization already finds a
    // usable list.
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

void ReportMissingPicture(const std::string& file, const std::string& refusal)
{
    const std::string text = refusal.empty() ? file + " (no picture file of that name)" : refusal;
    AppOutputDebugString("Picture needed for a screen not loaded: " + text + "\n");
    std::lock_guard<std::mutex> lock(gMissingLock);
    if (gMissing.empty())
        gMissing = text;
}

bool TakeMissingPicture(std::string& text)
{
    std::lock_guard<std::mutex> lock(gMissingLock);
    if (gMissing.empty())
        return false;
    text.swap(gMissing);
    // The swap leaves the caller's old string in gMissing; without the clear it would be handed
    // out next as a report.
    gMissing.clear();
    return true;
}

void ClearDamagedSceneReports()
{
    Reports().clear();
}

} // namespace Orvo
