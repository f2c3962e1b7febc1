// The in-game screen's frame: the order of the per-frame update, the layers of the drawing and
// the order in which a click is offered to the screen's features.
#include "game/script/ScreenSelect.h"

void ScreenSelect::Update(float dt)
{
    (void)dt;
}

void ScreenSelect::Draw(Orvo::Graphics* g)
{
    (void)g;
}

void ScreenSelect::MouseDown(int x, int y, int clickCount)
{
    (void)x, (void)y, (void)clickCount;
}

void ScreenSelect::DrawHeldItem(Orvo::Graphics* g)
{
    (void)g;
}
