// The image whose pixels may live in a DirectDraw surface of the display: loaded pictures, blank
// images the application makes, and the screen itself. Transparent pixels become a colour key.
#pragma once

#include "graphics/MemoryImage.h"
#include "platform/DirectDraw.h"

namespace Orvo {

// Holds an image whose pixels can sit in a DirectDraw surface, and falls back on the memory image
// it derives from when they cannot be drawn there. Fills and lines override the base class and
// take one of three routes: the Direct3D screen, the memory image or the surface. On the surface
// route the draw mode picks a Normal or Additive virtual, which locks the surface, writes through
// mLockedDesc and unlocks it. The display object supplies the channel shifts and tables that
// additive drawing needs.
class DDInterface;

class DDImage : public MemoryImage {
public:
    // OnMemoryPath accepts null here and counts it as not 3D. The additive fills and lines read
    // its shifts and tables without a test, so they need it set.
    DDInterface* mDisplay = nullptr;
    IDirectDrawSurface* mSurface = nullptr;
    bool mSurfaceAdopted = false;
    // While this is set, the plain Normal and Additive fills and lines return before they ask for
    // the surface, leaving its pixels as they were.
    bool mLockBarred = false;
    bool mWantVideoMemory = false;
    bool mSurfaceWanted = false;
    int mLockCount = 0;
    // The pixel pointer, pitch and masks in here are good only between a successful LockSurface
    // and its UnlockSurface; do not keep the pointer beyond that.
    DDSURFACEDESC mLockedDesc{};

    explicit DDImage(DDInterface* display);
    // On the application's own display.
    DDImage();
    ~DDImage() override;

    // Draws (the surface path, the software path or the renderer).
    void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BltSubpixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                     int drawMode) override;
    void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, double angle, float centerX, float centerY) override;
    void BltMirrored(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, bool fast) override;
    void StretchBltMirrored(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                            const Color& color, int drawMode, bool fast) override;
    void BltTransformed(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                        const Color& color, int drawMode, const Rect& srcRect, bool linear) override;
    void DrawTexturedTriangles(Image* texture, const TexturedVertex (*triangles)[3], int count, const Rect& clip,
                               const Color& color, int drawMode, float tx, float ty, bool linear) override;

    bool TryFillPolygonHW(const Point* vertices, int count, const Rect& clip, const Color& color, int drawMode,
                          int tx, int ty, bool convex) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    // The map holds one byte per pixel, and its first byte belongs to the pixel at coverageLeft,
    // coverageTop. On the surface path coveragePitch is also the map's width limit, and pixels
    // outside the map stay unchanged.
    void FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                               const uint8_t* coverage, int coverageLeft, int coverageTop, int coveragePitch,
                               int coverageRows) override;

    // Storage.
    void DiscardBits() override;
    void DeleteDerivedBuffers() override;
    void ReapplyStorageOptions() override;
    bool LeaveAllInFile() override;
    void NotifyBitsChanged() override;
    void RecomputeAlphaFlags() override;
    void DeleteDisplayData() override;
    void Create(int width, int height) override;
    uint32_t* GetBits() override;
    bool Palletize() override;

    virtual void SetVideoMemory(bool want);
    virtual void PrepareSurface();
    // The surface fills do no clipping of their own, so the rectangle must already lie inside the
    // image.
    virtual void FillRectNormal(const Rect& rect, const Color& color);
    virtual void FillRectAdditive(const Rect& rect, const Color& color);
    virtual void BltNormal(Image* src, int x, int y, const Rect& srcRect, const Color& color);
    virtual void BltAdditive(Image* src, int x, int y, const Rect& srcRect, const Color& color);
    virtual void BltAdditiveTwin(Image* src, int x, int y, const Rect& srcRect, const Color& color);
    virtual void DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color);
    virtual void DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual void DrawLineAANormal(double x1, double y1, double x2, double y2, const Color& color);
    virtual void DrawLineAAAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual void BltMirroredNormal(Image* src, int x, int y, const Rect& srcRect, const Color& color);
    virtual void BltMirroredAdditive(Image* src, int x, int y, const Rect& srcRect, const Color& color);
    // On false the drawing code returns without unlocking; after true each path through it must
    // reach UnlockSurface.
    virtual bool LockSurface();
    virtual bool UnlockSurface();
    virtual void SetSurface(IDirectDrawSurface* surface);

    bool GenerateSurface();
    // Can return null, so the drawing code tests the result before it locks.
    IDirectDrawSurface* GetSurface();
    void DeleteSurface();
    // Called after drawing on the surface, because pixel data held elsewhere would no longer match
    // it.
    void DeleteNonSurfaceData();
    bool Is3DScreen() const;
    static bool Check3D(Image* image);

private:
    void Init();
    void NormalRuns(MemoryImage* src, int x, int y, const Rect& srcRect, const Color& color, bool mirrored);
    void AdditiveRuns(MemoryImage* src, int x, int y, const Rect& srcRect, const Color& color, bool mirrored);
    void VolatileBlt(MemoryImage* src, int x, int y, const Rect& srcRect);
    void StretchSample(MemoryImage* src, const Rect& dest, const FRect& srcRect, const Color& color, int drawMode,
                       bool mirrored);
    int SoftwareFormatCode() const;
    bool OnMemoryPath() const;
};

} // namespace Orvo
