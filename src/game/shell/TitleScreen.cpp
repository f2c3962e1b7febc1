/*
 * Runs a show of numbered splash pictures or animated scenes while loading goes on, ending with a
 * final picture that fades to black. UpdateF advances the timer and calls MoveOn at each whole
 * number; MoveOn makes the current item the previous one and loads the next, and Draw blends the
 * two by mOpacity. When a number has neither picture nor scene, the final picture is chosen and
 * the timer no longer moves the show on. IsDone turns true once the final fade has run out, and
 * Finish then hands over to the board.
 */
#include "game/shell/TitleScreen.h"

#include <cmath>

#include "app/Strings.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFile.h"
#include "game/shell/GameApp.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceIds.h"
#include "widgets/AppServices.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetManager.h"

using namespace Orvo;

namespace {

// The texture hint the manifest's "a8r8g8b8" sets: splash art keeps its full colour depth.
constexpr uint32_t kA8R8G8B8Hint = 8;

// Amounts per unit of dt: a crossfade from 255 lasts 102 units, a picture about 667 and the final
// fade 100.
constexpr float kFadePerTick = 2.5f;
constexpr float kTimerPerTick = 0.0015f;
constexpr float kFinalFadePerTick = 0.01f;

} // namespace

TitleScreen::TitleScreen(GameApp* app) : CEventListener(0, nullptr), mApp(app)
{
    mCurrentImage = app->mWidth == 1280 ? IMAGE_SPLASH1280 : IMAGE_SPLASH;
}

TitleScreen::~TitleScreen()
{
    // Both pointers may name the same picture, which must be deleted once only; manifest pictures
    // are not this screen's to delete.
    if (mPreviousImage != mCurrentImage && !IsManifestImage(mPreviousImage))
        delete mPreviousImage;
    if (!IsManifestImage(mCurrentImage))
        delete mCurrentImage;
    delete mPreviousScene;
    delete mCurrentScene;
}

bool TitleScreen::IsManifestImage(const Image* image) const
{
    return image == IMAGE_SPLASH || image == IMAGE_SPLASH1280;
}

std::string TitleScreen::SplashPath(int number, int logicalWidth)
{
    return FormatString(logicalWidth == 1280 ? "Data/images/splash%d1280" : "Data/images/splash%d", number);
}

std::string TitleScreen::FinalPath(int logicalWidth)
{
    return logicalWidth == 1280 ? "Data/images/splash_final1280" : "Data/images/splash_final";
}

Image* TitleScreen::LoadSplashImage(const std::string& path)
{
    Image* image = mApp->LoadImageFile(path, true);
    // The cast of a null image gives null, so a failed load is passed on as null, which MoveOn
    // takes as the sign to try a scene.
    if (MemoryImage* memory = dynamic_cast<MemoryImage*>(image))
        memory->mTextureHints |= kA8R8G8B8Hint;
    return image;
}

void TitleScreen::UpdateF(float dt)
{
    if (mCurrentScene)
        mCurrentScene->Update(dt);
    if (mPreviousScene)
        mPreviousScene->Update(dt);
    float oldTimer = mSplashTimer;
    mOpacity = std::max(0.0f, mOpacity - kFadePerTick * dt);
    mSplashTimer += kTimerPerTick * dt;
    if (mFinal && mFinalFade > 0.0f)
        mFinalFade = std::max(0.0f, mFinalFade - kFinalFadePerTick * dt);
    int n = static_cast<int>(mSplashTimer);
    // True only in the update that crosses a whole number: from 1.999 to 2.0005, n is 2 and
    // MoveOn(2) runs; the next update starts above 2 and does nothing.
    if (!mFinal && static_cast<float>(n) > oldTimer)
        MoveOn(n);
}

void TitleScreen::MoveOn(int number)
{
    // The older item is freed before the current one takes its place, so at most two are held at a
    // time.
    if (!IsManifestImage(mPreviousImage) && mPreviousImage != mCurrentImage)
        delete mPreviousImage;
    delete mPreviousScene;
    mPreviousImage = mCurrentImage;
    mPreviousScene = mCurrentScene;
    mCurrentImage = nullptr;
    mCurrentScene = nullptr;

    mCurrentImage = LoadSplashImage(SplashPath(number, mApp->mWidth));
    if (!mCurrentImage) {
        QelFile* scene = new QelFile(TheGameApp, FormatString("splash_%d", number), true);
        if (!scene->loaded) {
            delete scene;
        } else {
            for (SceneObject* object : scene->objects) {
                if (object->track) {
                    object->track->playing = true;
                    object->track->loop = true;
                }
            }
            mCurrentScene = scene;
        }
    }
    mOpacity = 255.0f;
    // Nothing exists for this number, so the show ends here. Even if the final picture fails to
    // load, the fade still counts down and IsDone is reached.
    if (!mCurrentImage && !mCurrentScene) {
        mCurrentImage = LoadSplashImage(FinalPath(mApp->mWidth));
        mFinalFade = 1.0f;
        mFinal = true;
    }
}

void TitleScreen::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0, 255));
    // Loading progress sets the brightness of the pictures: at 0.5 they are drawn at 127 of 255.
    const int b = static_cast<int>(mApp->GetLoadingThreadProgress() * 255);
    const int width = mApp->mWidth;
    const int height = mApp->mHeight;
    if (mCurrentScene) {
        mCurrentScene->offsetX = width / 2 - 640;
        mCurrentScene->offsetY = height / 2 - 400;
        mCurrentScene->Draw(g, 0);
    }
    g->SetModulateImages(true);
    g->SetColor(Color(b, b, b, 255));
    const int top = mApp->mSourceOffsetY;
    auto drawStretched = [&](Image* image) { g->DrawImage(image, 0, top, width, height - top); };
    const int opacity = static_cast<int>(mOpacity);

    if (mCurrentImage) {
        if (mPreviousImage && mOpacity > 0.0f) {
            // The two opacities add up to 255: at 100 the previous picture is drawn with 100 and
            // the current one over it with 155.
            g->SetColor(Color(b, b, b, opacity));
            drawStretched(mPreviousImage);
            g->SetColor(Color(b, b, b, 255 - opacity));
        } else {
            if (mFinal) {
                // Taking off 50 starts the picture at 205 and makes it fully black before the fade
                // ends, from about 0.2 downward.
                int c = std::min(255, std::max(0, static_cast<int>(mFinalFade * 255) - 50));
                g->SetColor(Color(c, c, c, 255));
            }
            if (mPreviousScene)
                g->SetColor(Color(b, b, b, 255 - opacity));
        }
        drawStretched(mCurrentImage);
    } else if (mPreviousImage && mOpacity > 0.0f) {
        // The current item is a scene, already drawn above, so the old picture fades away on top
        // of it.
        g->SetColor(Color(b, b, b, opacity));
        drawStretched(mPreviousImage);
    }
    g->SetModulateImages(false);
}

void TitleScreen::MouseDown(int x, int y, int clickCount)
{
    (void)x, (void)y, (void)clickCount;
    // Moves the timer just short of the next whole number and leaves the change to UpdateF: 2.3
    // becomes 2.999, and an update with a dt of 1 then crosses 3.
    if (!mFinal)
        mSplashTimer = std::floor(mSplashTimer) + 0.999f;
}

bool TitleScreen::IsDone() const
{
    // The exact comparison works because UpdateF clamps the fade to 0.
    return mFinal && mFinalFade == 0.0f;
}

void TitleScreen::Finish()
{
    if (WidgetManager* manager = GetAppWidgetManager(mApp))
        manager->RemoveWidget(this);
    // The object is not deleted directly here, as mApp is still read from it for the next call.
    mApp->SafeDeleteWidget(this);
    mApp->ShowBoard();
}
