/*
 * Owns one image: Draw calls Load, which fetches it on first need, and SetPath or the destructor
 * deletes it, so a pointer from GetImage must not be kept beyond either.
 */
#include "game/puzzles/HintPicture.h"

#include "app/OrvoAppBase.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <utility>

HintPicture::HintPicture(std::string path) : mPath(std::move(path)) {}

HintPicture::~HintPicture()
{
    delete mImage;
}

void HintPicture::SetPath(const std::string& path)
{
    if (path == mPath)
        return;
    delete mImage;
    mImage = nullptr;
    mPath = path;
}

bool HintPicture::Load(Orvo::QelFile* scene)
{
    if (!mImage && !mPath.empty() && scene && scene->app)
        mImage = scene->app->LoadImageFile(mPath, true);
    return mImage != nullptr;
}

void HintPicture::Draw(Orvo::Graphics* g, Orvo::QelFile* scene)
{
    if (!Load(scene) || !g || !g->mIs3D)
        return;
    // A 200 by 100 picture gets its corner at (-80, 430) from the scene's offset.
    int x = scene->offsetX + 20 - mImage->GetWidth() / 2;
    int y = scene->offsetY + 480 - mImage->GetHeight() / 2;
    g->DrawImage(mImage, x, y);
}
