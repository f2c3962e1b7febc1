// Placeholder bodies of in-game screen operations whose features are not built yet, one function
// each, so the screen links and runs with those features doing nothing. A feature's real bodies
// replace its entries here.
#include "game/script/ScreenSelect.h"

// Listener operations.
void ScreenSelect::Notify(const char* text)
{
    (void)text;
}

// HUD and panel.
void ScreenSelect::DrawHud(Orvo::Graphics* g)
{
    (void)g;
}

// Messages, tooltips and tutorial help.
void ScreenSelect::ShowMessage(const std::string& text, bool force, bool talk, bool spawnFrame)
{
    (void)text, (void)force, (void)talk, (void)spawnFrame;
}

void ScreenSelect::ShowTopMessage(const std::string& text, float seconds)
{
    (void)seconds;
    TopMessage = text;
    TopMessageTime = 5;
}

void ScreenSelect::ShowTooltip(const std::string& text, int x, int y)
{
    (void)text, (void)x, (void)y;
}

void ScreenSelect::DrawTooltip(Orvo::Graphics* g)
{
    (void)g;
}

void ScreenSelect::ShowHelp(int number, int x, int y, float angle, int layer)
{
    (void)number, (void)x, (void)y, (void)angle, (void)layer;
}

void ScreenSelect::CloseHelp(bool fade)
{
    (void)fade;
}

void ScreenSelect::ClearCursor()
{
    HeldItem = nullptr;
}

bool ScreenSelect::TutorialHelpClick(int x, int y)
{
    (void)x, (void)y;
    return false;
}
