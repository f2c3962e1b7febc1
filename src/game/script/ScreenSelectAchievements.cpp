// The in-game screen's achievements: awarding one into the profile, the popups that slide in from
// the sides with their badge, texts and SHOP button, and the shop location's reaction.
#include "game/script/ScreenSelect.h"

#include "app/Strings.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/shell/MessageBox.h"
#include "game/shell/ProfileRecord.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kCoinPopup = 3;

// The language table's progress texts take their counts through printf-style conversions. The
// text is data, so it never runs as a format: each conversion takes the next count in decimal,
// conversions beyond the counts give nothing and "%%" is a percent sign.
std::string FillCounts(const std::string& format, const std::vector<int>& counts)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0123456789.*hlLqjzt", format[j]))
            ++j;
        if (j >= format.size())
            break;
        if (format[j] == '%')
            out += '%';
        else if (next < counts.size())
            out += std::to_string(counts[next++]);
        else
            ++next;
        i = j;
    }
    return out;
}

// A popup asked for again: one sliding out starts over, one in view stays for its full time and
// one still sliding in keeps going.
void RestartPopup(AchievementPopup& popup)
{
    if (popup.time > 0.8f)
        popup.time = 0;
    else if (popup.time > 0.2f)
        popup.time = 0.2f;
}

bool OnShopScreen(ScreenRecord* active)
{
    return active && (active->Name == "PENGUIN_IGLOO" || active->Name == "PENGUIN_IGLOO_ZI_1");
}

} // namespace

void ScreenSelect::AwardAchievement(int index)
{
    ProfileRecord* profile = ThePlayer ? ThePlayer->Profile() : nullptr;

    if (index == -1) {
        for (int i = 0; i < ProfileRecord::kAchievementCount; ++i) {
            if (!profile || !profile->mAchievements[i])
                continue;
            const bool shown = std::any_of(AchievementPopups.begin(), AchievementPopups.end(),
                                           [i](const AchievementPopup& p) { return p.index == i; });
            if (!shown)
                AchievementPopups.push_back({i, 0.0f});
        }
        for (AchievementPopup& popup : AchievementPopups)
            RestartPopup(popup);
        // The coin popup is always there, so it alone does not count as something earned.
        const bool earned = std::any_of(AchievementPopups.begin(), AchievementPopups.end(),
                                        [](const AchievementPopup& p) { return p.index != kCoinPopup; });
        if (!earned)
            DoMessageBox(GetString("NOACH"), GetString("EXTRA_CONTENT_5"), false, false, false, false);
        return;
    }

    // The profile keeps six flags; a script number outside them awards nothing.
    if (index < 0 || index >= ProfileRecord::kAchievementCount)
        return;

    if (profile)
        profile->mAchievements[index] = true;
    PlaySound("ACH");

    // The shop location reacts to the award through its own script.
    const int shop = FindScreenIndex("PENGUIN_IGLOO");
    if (shop >= 0 && ThePlayer)
        if (ScriptItem* init = ThePlayer->FindItem("INIT", &Screens[static_cast<size_t>(shop)].Items)) {
            const int action = init->FindAction(Orvo::FormatString("ACH%d", index + 1));
            if (action >= 0) {
                // A copy: the commands may rebuild the location's lists while they run.
                const std::vector<ScriptCommand> commands = init->actions[static_cast<size_t>(action)].commands;
                ThePlayer->RunCommands(commands, init, false);
            }
        }

    for (AchievementPopup& popup : AchievementPopups)
        if (popup.index == index) {
            RestartPopup(popup);
            return;
        }
    AchievementPopups.push_back({index, 0.0f});
}

void ScreenSelect::AdvanceAchievementPopups(float dt)
{
    for (AchievementPopup& popup : AchievementPopups)
        popup.time = std::min(1.0f, popup.time + dt * 0.0015f);
    // The popup stays while the pointer is on its SHOP button, also when it rests there: the
    // hover is only taken again on a move, and a still pointer saw the button slide away under
    // it two seconds later, so that the click meant for it landed on the location.
    if (ShopHover && !OnShopScreen(ActiveScreen()))
        for (AchievementPopup& popup : AchievementPopups)
            if (popup.time < 1) {
                popup.time = 0.5f;
                break;
            }
}

void ScreenSelect::DrawAchievementPopups(Orvo::Graphics* g)
{
    if (!AchievementsScene || !g)
        return;
    // The SHOP button is hit-tested where the last popup drawing put it; with no popup showing
    // it, it stays out of view so that it takes no clicks meant for the location.
    for (const char* name : {"SHOP_Unpressed", "SHOP_MouseOn"})
        if (Orvo::SceneObject* button = AchievementsScene->FindObject(name))
            button->y = -1000;
    if (!g->mIs3D)
        return;

    int y = 140;
    int drawn = 0;
    // By index: a popup's drawing does not add entries, but the list is not held across calls.
    for (size_t i = 0; i < AchievementPopups.size(); ++i) {
        const AchievementPopup popup = AchievementPopups[i];
        if (popup.time >= 1)
            continue;
        int slide = 360;
        if (popup.time < 0.2f)
            slide = static_cast<int>(popup.time * 360 / 0.2f);
        else if (popup.time > 0.8f)
            slide = static_cast<int>((1 - popup.time) * 360 / 0.2f);
        const bool fromRight = drawn >= 3;
        const int x = fromRight ? ViewWidth() - slide + 180 : slide - 180;
        DrawAchievementBadge(g, popup.index, x, y, fromRight);
        ++drawn;
        if (drawn == 3)
            y = 140;
        else
            y += 210;
    }
}

void ScreenSelect::DrawAchievementBadge(Orvo::Graphics* g, int index, int x, int y, bool mirrored)
{
    Orvo::QelFile* scene = AchievementsScene;
    if (!scene || !g)
        return;
    scene->Draw(nullptr, 0);
    Orvo::SceneObject* badge = scene->FindObject(Orvo::FormatString("A%d", index + 1).c_str());
    Orvo::SceneObject* panel = scene->FindObject(mirrored ? "PANEL1" : "PANEL");
    if (!badge || !panel)
        return;

    badge->x = static_cast<float>(x - 130);
    badge->y = static_cast<float>(y);
    panel->x = static_cast<float>(index == kCoinPopup ? x - 40 : x);
    panel->y = static_cast<float>(y - 15);
    panel->alpha = 255;
    badge->alpha = 255;
    panel->Draw(g, nullptr, nullptr);
    badge->Draw(g, nullptr, nullptr);
    badge->x = static_cast<float>(x);

    Orvo::Font* font = Orvo::FONT_OSPRAVENSMALL;
    g->SetFont(font);
    const int lineSpacing = font ? static_cast<int>(font->GetHeight() * 0.7f) : 0;

    if (!OnShopScreen(ActiveScreen())) {
        Orvo::SceneObject* unpressed = scene->FindObject("SHOP_Unpressed");
        Orvo::SceneObject* hover = scene->FindObject("SHOP_MouseOn");
        // The unpressed button is the one hit-tested, so it follows the popup even while the
        // hover picture is the one drawn.
        for (Orvo::SceneObject* button : {unpressed, hover})
            if (button) {
                button->x = panel->x;
                button->y = panel->y + 115;
            }
        if (Orvo::SceneObject* shown = ShopHover && hover ? hover : unpressed) {
            shown->Draw(g, nullptr, nullptr);
            if (font) {
                const std::string caption = GetString("ACH_3_SHOP");
                g->SetColor(Orvo::Color(255, 255, 255));
                g->DrawString(caption, scene->offsetX + static_cast<int>(shown->x) - g->StringWidth(caption) / 2,
                              scene->offsetY + static_cast<int>(shown->y) + 5);
            }
        }
    }
    if (!font)
        return;

    const int badgeX = static_cast<int>(badge->x);
    const int badgeY = static_cast<int>(badge->y);
    const std::string title = GetString(Orvo::FormatString("ACH_%d", index));
    const int titleHeight = g->GetWrappedTextHeight(215, title, lineSpacing);
    g->SetColor(Orvo::Color(150, 150, 255));
    g->DrawWrappedText(Orvo::Rect(scene->offsetX + badgeX - 107 + 30, badgeY - titleHeight / 2 + scene->offsetY - 20,
                                  215, titleHeight),
                       title, lineSpacing, -1);

    std::string description;
    ProfileRecord* profile = ThePlayer ? ThePlayer->Profile() : nullptr;
    if (index == 3)
        description = FillCounts(GetString("ACH_3_ORIGINAL"), {profile ? profile->mCoins : 0});
    else if (index == 4)
        description = FillCounts(GetString("ACH_4_ORIGINAL"),
                                 {profile ? profile->mMO : 0, profile ? profile->mMOTotal : 0});
    else if (index == 5)
        description = FillCounts(GetString("ACH_5_ORIGINAL"),
                                 {profile ? profile->mMC : 0, profile ? profile->mMCTotal : 0});
    else
        description = GetString(Orvo::FormatString("ACH_%d_DESC", index));
    const int height = g->GetWrappedTextHeight(215, description, lineSpacing);
    g->SetColor(Orvo::Color(255, 255, 255));
    g->DrawWrappedText(Orvo::Rect(scene->offsetX + badgeX - 107 + 35, badgeY - height / 2 + scene->offsetY + 13, 215,
                                  height + 10),
                       description, lineSpacing, -1);
}
