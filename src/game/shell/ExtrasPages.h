// The wallpaper sizes and file names of the extras pages.
#pragma once

#include <string>

constexpr int kWallpaperSizeCount = 4;
extern const char* const kWallpaperSizes[kWallpaperSizeCount];

// The picture's path beside the program: programFile cut at its last '\' or '/', then
// "\Wallpapers\Tavrin_WP_<number>_<size>.JPG". "" for a size outside the table.
std::string WallpaperPath(const std::string& programFile, int number, int sizeIndex);
// The same with the separators of the folder's own kind, for handing to the desktop.
std::string NativeWallpaperPath(const std::string& programFile, int number, int sizeIndex);
// Makes the chosen picture the desktop picture through the desktop portal, or hands it to the
// desktop's opener where no portal answers; the outcome is not reported.
void OpenWallpaper(int number, int sizeIndex);

// A language-table text used as a format for two ints: only %d, %i and %% are taken, so a
// damaged table cannot make the formatter read arguments that are not there.
std::string FormatTwoInts(const std::string& format, int first, int second);
// "TOTAL_GAME_TIME"'s two ints for a play time in whole seconds: hours and minutes.
std::string FormatPlayTime(const std::string& format, int seconds);
