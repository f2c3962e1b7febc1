/*
 * Runs the extras pages of the help window: the list of extras, the wallpaper chooser and the
 * achievements. ExtrasMouseDown turns a press on a named scene object into a page change, a size
 * step, a picture choice or a call to OpenWallpaper. DrawExtras then draws what the current page
 * needs from the same members, and the owner's profile record decides what is unlocked or earned.
 * The free functions build wallpaper paths and fill numbers into language-table texts.
 */
#include "game/shell/ExtrasPages.h"

#include "app/AppSystem.h"
#include "game/shell/GameApp.h"
#include "game/shell/HelpWindow.h"
#include "game/shell/ProfileRecord.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "platform/Folders.h"
#include "platform/Wallpaper.h"
#include "resources/ResourceIds.h"

#include <cctype>
#include <cstdio>

using Orvo::Color;
using Orvo::Graphics;

const char* const kWallpaperSizes[kWallpaperSizeCount] = {"800x600", "1024x768", "1280x800", "1280x960"};

// For "C:\Game\run.exe", number 2 and size 1 this gives
// "C:\Game\Wallpapers\Tavrin_WP_2_1024x768.JPG". The number is not checked; a program name without
// a separator gives a path that starts at "\Wallpapers".
std::string WallpaperPath(const std::string& programFile, int number, int sizeIndex)
{
    if (sizeIndex < 0 || sizeIndex >= kWallpaperSizeCount)
        return std::string();
    const size_t cut = programFile.find_last_of("\\/");
    std::string path = cut == std::string::npos ? std::string() : programFile.substr(0, cut);
    char name[96];
    std::snprintf(name, sizeof name, "\\Wallpapers\\Tavrin_WP_%d_%s.JPG", number, kWallpaperSizes[sizeIndex]);
    return path + name;
}

std::string NativeWallpaperPath(const std::string& programFile, int number, int sizeIndex)
{
    std::string path = WallpaperPath(programFile, number, sizeIndex);
    const size_t cut = programFile.find_last_of("\\/");
    // The folder kept by WallpaperPath is exactly cut characters long, so starting at cut converts
    // only the appended part; a backslash inside a Unix folder name survives. "/opt/game/run" thus
    // leads to "/opt/game/Wallpapers/...".
    if (cut != std::string::npos && programFile[cut] == '/')
        for (size_t i = cut; i < path.size(); ++i)
            if (path[i] == '\\')
                path[i] = '/';
    return path;
}

void OpenWallpaper(int number, int sizeIndex)
{
    const std::string path = NativeWallpaperPath(Orvo::Platform::ExecutablePath(), number, sizeIndex);
    // An empty path means the size index was outside the table.
    if (path.empty())
        return;
    // The desktop portal sets the picture; where none answers, the desktop's opener shows it so
    // the player can set it by hand (one argument, never through a shell).
    if (!Orvo::Platform::SetDesktopPicture(path))
        Orvo::AppOpenDocument(path);
}

// Copies the format in one pass: "%d of %d, 100%%" with 3 and 7 becomes "3 of 7, 100%". A third
// %d, an unknown specifier or a lone % at the end is copied as it stands.
std::string FormatTwoInts(const std::string& format, int first, int second)
{
    std::string out;
    int used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        const char c = format[i + 1];
        if (c == '%') {
            out += '%';
            ++i;
        } else if ((c == 'd' || c == 'i') && used < 2) {
            out += std::to_string(used++ == 0 ? first : second);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string FormatPlayTime(const std::string& format, int seconds)
{
    // 7384 seconds give 2 hours and 123 % 60 = 3 minutes; the 4 seconds left over are dropped.
    return FormatTwoInts(format, seconds / 3600, (seconds / 60) % 60);
}

namespace {
int HeightOf(Orvo::Font* font) { return font ? font->GetHeight() : 0; }

bool EqualNoCaseName(const char* a, const char* b)
{
    // The cast matters because tolower is undefined for negative char values.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop stops at the end of the shorter name, so the two match only if both have ended
    // here.
    return *a == *b;
}
} // namespace

// Returns true when the press hit one of the extras objects and has been dealt with, false when it
// hit none of them.
bool HelpWindow::ExtrasMouseDown()
{
    ProfileRecord* record = OwnerRecord();
    for (int n = 1; n <= 5; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "E%d", n);
        if (!EqualNoCaseName(GetObjectName(mHovered), name))
            continue;
        Play("BUTTON");
        // Hold and hover are cleared before the page or message comes up, so the entry just
        // pressed does not stay active under it.
        mMouseHeld = false;
        mHovered = -1;
        // Entry E1 belongs to mExtras[0]. Without a record every entry counts as locked.
        if (record && record->mExtras[n - 1])
            ShowPage(n);
        else
            ShowMessage("EXTRA_LOCKED", "EXTRA");
        return true;
    }
    if (HoveredIs("WP_R")) {
        Play("BUTTON");
        // Steps round the four sizes, 3 going back to 0, which keeps the index inside
        // kWallpaperSizes; WP_L does the reverse.
        mWallpaperSize = mWallpaperSize + 1 > 3 ? 0 : mWallpaperSize + 1;
        return true;
    }
    if (HoveredIs("WP_L")) {
        Play("BUTTON");
        mWallpaperSize = mWallpaperSize - 1 < 0 ? 3 : mWallpaperSize - 1;
        return true;
    }
    for (int n = 1; n <= 4; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "WP%d", n);
        if (!HoveredIs(name))
            continue;
        // All four marks are hidden before the chosen one is shown, so only one picture looks
        // selected.
        for (const char* mark : {"WP1S", "WP2S", "WP3S", "WP4S"})
            HideByPrefix(mark, false);
        std::snprintf(name, sizeof name, "WP%dS", n);
        ShowByPrefix(name, false);
        mSelectedWallpaper = n;
        return true;
    }
    if (HoveredIs("WP_SET")) {
        Play("BUTTON");
        mHovered = -1;
        // -1 means no picture has been chosen yet, so the player gets a message instead of a
        // wallpaper change.
        if (mSelectedWallpaper == -1) {
            ShowMessage("SETWALLPAPERH", "SETWALLPAPER");
            mMouseHeld = false;
        } else {
            OpenWallpaper(mSelectedWallpaper, mWallpaperSize);
        }
        return true;
    }
    return false;
}

void HelpWindow::DrawExtras(Graphics* g)
{
    if (!g || !mApp)
        return;
    const float ox = float(offsetX), oy = float(offsetY);
    const int a = Alpha();
    ProfileRecord* record = OwnerRecord();
    char id[48];
    if (mPage == 0) {
        g->SetFont(Orvo::FONT_OSPRAVENMEDIUM);
        // Line spacing is 80% of the font height, 32 for a height of 40. Measuring and drawing
        // must use the same value, or the text would be centred on a wrong height.
        const int s = int(HeightOf(Orvo::FONT_OSPRAVENMEDIUM) * 0.8);
        Orvo::SceneObject* locked = FindObject("LOCKED");
        for (int n : {1, 3, 4, 5}) {
            std::snprintf(id, sizeof id, "E%d", n);
            Orvo::SceneObject* e = FindObject(id);
            if (!e)
                continue;
            std::snprintf(id, sizeof id, "EXTRA_CONTENT_%d", n);
            const std::string text = mApp->GetString(id);
            if (Orvo::FONT_OSPRAVENMEDIUM) {
                const int h = g->GetWrappedTextHeight(215, text, s);
                // The 215 pixel box is centred on the entry vertically and set 30 pixels right of
                // centre: an entry at x 400 gets a box from 323 to 538.
                g->DrawWrappedText(Orvo::Rect(int(e->x - 107 + 30 + ox), int(e->y - h / 2 + oy), 215, h), text, s, 0,
                                   nullptr, -1, nullptr);
            }
            // A single LOCKED object serves all entries: it is moved to each locked one and drawn
            // there, after the caption so that it lies on top.
            if (locked && !(record && record->mExtras[n - 1])) {
                locked->x = e->x;
                locked->y = e->y;
                locked->Draw(g, atlasImage, this);
            }
        }
    } else if (mPage == 3) {
        g->SetFont(Orvo::FONT_OSPRAVENSMALL);
        g->SetColor(Color(255, 255, 255, a));
        // The mask keeps the index within the four table entries.
        if (Orvo::SceneObject* slot = FindObject("WP_SLOT"))
            g->DrawTaggedString(kWallpaperSizes[mWallpaperSize & 3], int(slot->x + ox), int(slot->y + 6 + oy), -1, 0,
                                true, 0, -1, -1);
        if (Orvo::SceneObject* set = FindObject("WP_SET"))
            g->DrawTaggedString(mApp->GetString("SETWALLPAPER"), int(set->x + ox), int(set->y + 6 + oy), -1, 0, true,
                                0, -1, -1);
    } else if (mPage == 5) {
        g->SetFont(Orvo::FONT_OSPRAVENMEDIUM);
        if (Orvo::SceneObject* frame = FindObject("FRAME")) {
            const int t = record ? int(record->fGlobalTime) : 0;
            const std::string text = FormatPlayTime(mApp->GetString("TOTAL_GAME_TIME"), t);
            const int H = FrameRectHeight();
            // The line sits four font heights above the frame's lower edge: frame y 400, height
            // 600 and font height 30 give 400 + 300 - 120 = 580 before the offset.
            g->DrawTaggedString(text, int(frame->x + ox),
                                int(frame->y + oy + H / 2 - 4 * HeightOf(Orvo::FONT_OSPRAVENMEDIUM)), -1, 0, true, 0, -1,
                                -1);
        }
        // Flips every 4 units of mTimer: false from 0 up to 4, true from 4 up to 8. Earned
        // achievements thereby alternate between their description and the completed text.
        const bool showComplete = int(mTimer * 0.25f) % 2 == 1;
        for (int i = 0; i < 6; ++i) {
            std::snprintf(id, sizeof id, "A%d", i + 1);
            // The home position is passed because DrawAchievement overwrites the object's x and y.
            if (Orvo::SceneObject* o = FindObject(id))
                DrawAchievement(g, i, int(o->homeX), int(o->homeY), showComplete);
        }
    }
}

std::string HelpWindow::AchievementText(int index, bool showComplete) const
{
    ProfileRecord* record = OwnerRecord();
    if (!mApp || index < 0 || index >= ProfileRecord::kAchievementCount)
        return std::string();
    // Tested before the counter text below, so an earned achievement 2 alternates as well. Without
    // a record nothing counts as earned.
    if (showComplete && record && record->mAchievements[index])
        return mApp->GetString("ACH_COMPLETE");
    char id[32];
    // Index 2 has a text with two numbers, filled from the record's counters, or with zeros when
    // there is no record.
    if (index == 2)
        return FormatTwoInts(mApp->GetString("ACH_2_ORIGINAL"), record ? record->mMO : 0,
                             record ? record->mMOTotal : 0);
    std::snprintf(id, sizeof id, "ACH_%d_DESC", index);
    return mApp->GetString(id);
}

void HelpWindow::DrawAchievement(Graphics* g, int index, int x, int y, bool showComplete)
{
    if (!g || !mApp || index < 0 || index >= ProfileRecord::kAchievementCount)
        return;
    const float ox = float(offsetX), oy = float(offsetY);
    const int a = Alpha();
    char id[32];
    // Object names count from 1 but text ids from 0: index 0 draws A1 with ACH_0 and ACH_0_DESC.
    std::snprintf(id, sizeof id, "A%d", index + 1);
    if (Orvo::SceneObject* o = FindObject(id)) {
        o->x = float(x);
        o->y = float(y);
        o->alpha = float(a);
        o->Draw(g, atlasImage, this);
    }
    // The picture is already drawn by now; a missing font costs only the texts.
    if (!Orvo::FONT_OSPRAVENSMALL)
        return;
    g->SetFont(Orvo::FONT_OSPRAVENSMALL);
    const int s = int(HeightOf(Orvo::FONT_OSPRAVENSMALL) * 0.7);
    std::snprintf(id, sizeof id, "ACH_%d", index);
    const std::string title = mApp->GetString(id);
    g->SetColor(Color(255, 150, 150, a));
    const int h = g->GetWrappedTextHeight(215, title, s);
    // Title and description are centred on lines above and below y. At y 300 without offset, a
    // title 30 high starts at 300 - 15 - 15 - 5 = 265, and a description 40 high at 300 - 20 + 18
    // - 5 = 293.
    g->DrawWrappedText(Orvo::Rect(int(x - 107 + 30 + ox), int(y - h / 2 + oy - 15) - 5, 215, h), title, s, 0, nullptr,
                       -1, nullptr);
    const std::string description = AchievementText(index, showComplete);
    g->SetColor(Color(150, 150, 150, a));
    const int d = g->GetWrappedTextHeight(215, description, s);
    g->DrawWrappedText(Orvo::Rect(int(x - 107 + 35 + ox), int(y - d / 2 + oy + 18) - 5, 215, d + 10), description, s,
                       0, nullptr, -1, nullptr);
}
