// The board's full-screen effects. Plain mode fades the previous screen out over the new one:
// the outgoing screen is drawn once into a snapshot, which is then drawn on top with falling
// opacity. Blur mode shows a blurred copy of a screen behind an open dialog: the snapshot is
// scaled to a third, softened over the first draws and drawn stretched with an opacity that the
// owner fades in and out through the public fields.
#pragma once

class CEventListener;

namespace Orvo {
class Graphics;
class MemoryImage;
class OrvoAppBase;
} // namespace Orvo

class ScreenTransition {
public:
    explicit ScreenTransition(Orvo::OrvoAppBase* app);
    ~ScreenTransition();

    ScreenTransition(const ScreenTransition&) = delete;
    ScreenTransition& operator=(const ScreenTransition&) = delete;

    // Ignored for a null screen and during the first 256 units of the previous start. An opaque
    // blur hides what is under it completely at full opacity (otherwise a level shows through).
    void Start(CEventListener* outgoing, bool blur, bool opaque = false);
    // dt in ticks of 10 ms.
    void Update(float dt);
    void Draw(Orvo::Graphics* g);
    // A plain fade runs (drawn up to 800, still counted active up to 1024).
    bool IsActive() const;
    bool IsFinished() const;
    // The next draw paints an opaque picture over the whole screen: nothing drawn under it shows.
    bool CoversScreen() const;
    // A frame the owner left on the screen as it was: the blur counts it as drawn.
    void CountKeptDraw() { ++mFrameCount; }

    // A plain fade is drawn while the progress is up to this, and accepts a new start from
    // kRestartProgress on.
    static constexpr float kVisibleProgress = 800.0f;
    static constexpr float kActiveProgress = 1024.0f;
    static constexpr float kRestartProgress = 256.0f;
    // Blur-mode draws before the overlay may fade in; the blur itself is complete after six.
    static constexpr int kBlurBuildDraws = 11;

    Orvo::MemoryImage* mSnapshot = nullptr;
    Orvo::MemoryImage* mBlurA = nullptr;
    Orvo::MemoryImage* mBlurB = nullptr;
    // The finished blur made opaque, shown instead of mBlurB by an opaque blur.
    Orvo::MemoryImage* mOpaque = nullptr;
    float mProgress = kVisibleProgress;
    Orvo::OrvoAppBase* mApp;
    // Blur overlay opacity 0..1 and its fade direction, driven by the blur's owner.
    float mOverlayAlpha = 0.0f;
    bool mFadingOut = true;
    bool mBlurMode = false;
    bool mOpaqueBlur = false;
    int mFrameCount = 0;

private:
    void ResetToIdle();
    void MakeOpaqueCopy();
    Orvo::MemoryImage* ShownBlur() const;
};
