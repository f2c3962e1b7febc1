/*
 * Narrows the clip rectangle to the scene's area and widens it again; call the two in that order
 * around the drawing, or later drawing stays cut.
 */
#include "game/puzzles/SceneClip.h"

#include "app/OrvoAppBase.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"

namespace Puzzles {

void ClipToScene(Orvo::Graphics* g, const Orvo::QelFile* scene)
{
    if (g && scene)
        g->SetClipRect(scene->offsetX, scene->offsetY, 640, 480);
}

void ClipToWindow(Orvo::Graphics* g, const Orvo::QelFile* scene)
{
    if (!g)
        return;
    if (scene && scene->app)
        g->SetClipRect(0, 0, scene->app->mWidth, scene->app->mHeight);
    else if (g->mDestImage)
        g->ClearClipRect();
}

} // namespace Puzzles
