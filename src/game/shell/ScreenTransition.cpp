#include "game/shell/ScreenTransition.h"

#include "app/OrvoAppBase.h"
#include "game/shell/CEventListener.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/ImageRegistry.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"

#include <algorithm>
#include <memory>

namespace {

constexpr float kFadeSpeed = 0.05f;
// The texture hint that keeps a picture's 32-bit colour on the 3D screen.
constexpr uint32_t kA8R8G8B8Hint = 8;

// A new image of the size, or null when the size cannot hold one.
Orvo::MemoryImage* NewImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* image = new Orvo::MemoryImage();
    image->Create(width, height);
    if (!image->GetBits()) {
        delete image;
        return nullptr;
    }
    return image;
}

} // namespace

ScreenTransition::ScreenTransition(Orvo::OrvoAppBase* app) : mApp(app) {}

ScreenTransition::~ScreenTransition()
{
    delete mSnapshot;
    delete mBlurA;
    delete mBlurB;
    delete mOpaque;
}

void ScreenTransition::ResetToIdle()
{
    mProgress = kVisibleProgress;
    mBlurMode = false;
    mFadingOut = true;
    mOverlayAlpha = 0.0f;
    mFrameCount = 0;
}

void ScreenTransition::Start(CEventListener* outgoing, bool blur, bool opaque)
{
    if (!outgoing || mProgress < kRestartProgress)
        return;
    if (!mSnapshot) {
        mSnapshot = NewImage(mApp->mWidth, mApp->mHeight);
        if (!mSnapshot)
            return;
    }
    mProgress = 0.0f;
    mFadingOut = false;
    mOverlayAlpha = 0.0f;
    mBlurMode = blur;
    mOpaqueBlur = blur && opaque;

    std::unique_ptr<Orvo::Graphics> g(mSnapshot->CreateGraphics());
    g->SetColor(Orvo::Color(0, 0, 0, 255));
    g->FillRect(0, 0, mSnapshot->GetWidth(), mSnapshot->GetHeight());
    // The draws onto it pick their blend by its alpha flags: they must tell it is opaque now,
    // not what it held before (a new image counts as transparent).
    mSnapshot->RecomputeAlphaFlags();
    {
        // The software draw reads back the pictures kept in their textures only.
        const Orvo::ImageRegistry::SoftwareSnapshot readBack;
        outgoing->Draw(g.get());
    }
    mFrameCount = 0;
}

void ScreenTransition::Update(float dt)
{
    float step = dt;
    if (mApp->Is3DAccelerated())
        step = step * 0.7f;
    step = step * 0.9f;
    mProgress += step * 15.0f;
    // The screen-sized snapshot is held only while an effect still reads it: a finished fade lets
    // it go here (nothing draws it any more), a blur once its first draw scaled it down. The
    // small blur images stay: each blur's passes start from what the last one left.
    if (mBlurMode ? mFrameCount > 0 : mProgress >= kActiveProgress) {
        delete mSnapshot;
        mSnapshot = nullptr;
    }
    if (!mBlurMode)
        return;
    if (mFadingOut) {
        mOverlayAlpha -= step * kFadeSpeed;
        if (mOverlayAlpha < 0.0f)
            mOverlayAlpha = 0.0f;
    } else if (mFrameCount >= kBlurBuildDraws) {
        mOverlayAlpha += step * kFadeSpeed;
        if (mOverlayAlpha > 1.0f)
            mOverlayAlpha = 1.0f;
    }
}

void ScreenTransition::Draw(Orvo::Graphics* g)
{
    const int width = mApp->mWidth;
    const int height = mApp->mHeight;
    // A change of the logical size (wide-screen switch) ends whatever runs.
    if (mSnapshot && mSnapshot->GetWidth() != width) {
        delete mSnapshot;
        mSnapshot = nullptr;
        ResetToIdle();
    }
    if (mBlurA && mBlurA->GetWidth() != width / 3) {
        delete mBlurA;
        delete mBlurB;
        delete mOpaque;
        mBlurA = nullptr;
        mBlurB = nullptr;
        mOpaque = nullptr;
        ResetToIdle();
    }
    if (mBlurMode && (!mBlurA || !mBlurB)) {
        delete mBlurA;
        delete mBlurB;
        mBlurA = NewImage(width / 3, height / 3);
        mBlurB = NewImage(width / 3, height / 3);
    }
    // Nothing to draw from, or a screen too small for the blur images.
    if (mBlurMode ? (!mBlurA || !mBlurB || (mFrameCount == 0 && !mSnapshot))
                  : (!mSnapshot || mProgress > kVisibleProgress))
        return;
    g->SetModulateImages(true);
    if (mBlurMode) {
        if (mFrameCount < kBlurBuildDraws) {
            std::unique_ptr<Orvo::Graphics> a(mBlurA->CreateGraphics());
            std::unique_ptr<Orvo::Graphics> b(mBlurB->CreateGraphics());
            a->SetModulateImages(true);
            a->SetColor(Orvo::Color(255, 255, 255, 255));
            if (mFrameCount == 0) {
                b->DrawImage(mSnapshot, 0, 0, mBlurA->GetWidth(), mBlurA->GetHeight());
                a->DrawImage(mBlurB, 0, 0);
            }
            a->SetColor(Orvo::Color(255, 255, 255, 64));
            // One offset pass per draw spreads the blur's cost over several frames.
            switch (mFrameCount) {
            case 1: a->DrawImage(mBlurB, -1, -1); break;
            case 2: a->DrawImage(mBlurB, 1, 1); break;
            case 3: a->DrawImage(mBlurB, -1, 1); break;
            case 4: a->DrawImage(mBlurB, 1, -1); break;
            case 5:
                b->DrawImage(mBlurA, 0, 0);
                if (mOpaqueBlur)
                    MakeOpaqueCopy();
                break;
            default: break;
            }
        }
        ++mFrameCount;
        g->SetColor(Orvo::Color(255, 255, 255, static_cast<int>(mOverlayAlpha * 255.0f)));
        g->DrawImage(ShownBlur(), 0, 0, width, height);
    } else {
        float f = mProgress / kVisibleProgress;
        if (f > 1.0f)
            f = 1.0f;
        g->SetColor(Orvo::Color(255, 255, 255, static_cast<int>((1.0f - f) * 255.0f)));
        g->DrawImage(mSnapshot, 0, 0);
    }
    g->SetModulateImages(false);
}

// The passes leave the blur's alpha a level short of opaque. The opaque picture is a copy: the
// blur images are drawn over by the next blur, whose result must not depend on this one. An
// opaque picture would become a 16-bit texture: the copy keeps its full colour depth.
void ScreenTransition::MakeOpaqueCopy()
{
    if (!mOpaque || mOpaque->GetWidth() != mBlurB->GetWidth() || mOpaque->GetHeight() != mBlurB->GetHeight()) {
        delete mOpaque;
        mOpaque = NewImage(mBlurB->GetWidth(), mBlurB->GetHeight());
        if (!mOpaque)
            return;
    }
    const size_t count = size_t(mBlurB->GetWidth()) * size_t(mBlurB->GetHeight());
    std::copy(mBlurB->GetBits(), mBlurB->GetBits() + count, mOpaque->GetBits());
    mOpaque->SetAlphaOpaque();
    mOpaque->mTextureHints |= kA8R8G8B8Hint;
}

Orvo::MemoryImage* ScreenTransition::ShownBlur() const
{
    return mOpaqueBlur && mOpaque && mFrameCount > 5 ? mOpaque : mBlurB;
}

bool ScreenTransition::CoversScreen() const
{
    return mBlurMode && mOpaqueBlur && mOverlayAlpha >= 1.0f && mFrameCount >= kBlurBuildDraws && mBlurA && mBlurB &&
           mBlurA->GetWidth() == mApp->mWidth / 3 && mBlurA->GetHeight() == mApp->mHeight / 3 &&
           ShownBlur() == mOpaque;
}

bool ScreenTransition::IsActive() const
{
    return !mBlurMode && mSnapshot && mProgress < kActiveProgress;
}

bool ScreenTransition::IsFinished() const
{
    return mBlurMode || mProgress >= kVisibleProgress;
}
