// The software image: 32-bit ARGB pixels (0xAARRGGBB) in memory, optionally held as a palette
// with one index byte per pixel, plus derived forms built on demand for the display blits.
#pragma once

#include "graphics/Image.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Orvo {

class OrvoAppBase;
struct ImageTextureData;
struct NativeDisplay;
class Matrix3x3;

// Written after the last pixel of every pixel array, so samplers that read one pixel too far
// stay inside the allocation.
constexpr uint32_t kPixelSentinel = 0x4BEEFADE;

class MemoryImage : public Image {
public:
    uint32_t* mBits = nullptr;
    int mChangeCount = 0;
    ImageTextureData* mTextureData = nullptr;
    uint32_t mTextureHints = 0;
    uint32_t* mPalette = nullptr;
    uint8_t* mPaletteIndices = nullptr;
    bool mAlphaForced = false;
    bool mHasTrans = false;
    bool mHasAlpha = false;
    bool mVolatile = false;
    bool mDiscardBits = false;
    bool mWantPalette = false;
    uint32_t* mNativeAlphaData = nullptr;
    uint8_t* mRLAlphaData = nullptr;
    uint8_t* mRLAdditiveData = nullptr;
    bool mAlphaFlagsStale = false;
    // The application the image belongs to; null for an image made while there is none.
    OrvoAppBase* mApp = nullptr;
    // Decodes mFilePath again into a pixel array for AdoptBits; set with the change count at which
    // the pixels are exactly what it gives. An opaque picture's 16-bit texture cannot give its
    // pixels back: while they stay as decoded the file does, and the copy need not be kept.
    using FileDecoder = std::function<uint32_t*(const std::string& path, int& width, int& height)>;
    FileDecoder mFileDecoder;
    int mFileChangeCount = -1;
    bool mBitsInFile = false; // the copy went; GetBits decodes the file again

    // On the running application.
    MemoryImage();
    explicit MemoryImage(OrvoAppBase* app);
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // Image operations.
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                               const uint8_t* coverage, int coverageLeft, int coverageTop, int coveragePitch,
                               int coverageRows) override;
    void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BltSubpixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                     int drawMode) override;
    void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, double angle, float centerX, float centerY) override;
    void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, bool fast) override;
    void BltTransformed(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                        const Color& color, int drawMode, const Rect& srcRect, bool linear) override;
    void DrawTexturedTriangles(Image* texture, const TexturedVertex (*triangles)[3], int count, const Rect& clip,
                               const Color& color, int drawMode, float tx, float ty, bool linear) override;

    // Storage.
    virtual uint32_t* GetNativeAlphaData(const NativeDisplay* display);
    virtual uint8_t* GetRLAlphaData();
    virtual uint8_t* GetRLAdditiveData(const NativeDisplay* display);
    virtual void DiscardBits();
    virtual void DeleteSoftwareBuffers();
    virtual void DeleteTextureData();
    virtual void DeleteDerivedBuffers();
    virtual void ReapplyStorageOptions();
    virtual void NotifyBitsChanged();
    virtual void RecomputeAlphaFlags();
    virtual void DeleteDisplayData();
    virtual void ClearPixels();
    virtual void SetBits(const uint32_t* argb, int width, int height, bool commit = true);
    // SetBits without the copy: takes over bits (from Platform::AllocatePicturePixels, width *
    // height + 1 words, the last one spare for the end marker) as the image's pixels.
    void AdoptBits(uint32_t* bits, int width, int height, bool commit = true);
    virtual void Create(int width, int height);
    virtual uint32_t* GetBits();
    // The pixel GetBits would give at (x, y), 0 outside the image; where only the texture holds
    // the pixels, it is read from there and the array is not rebuilt.
    uint32_t ReadPixel(int x, int y);
    virtual void ForceAlphaFlags(bool hasTrans, bool hasAlpha);
    virtual void SetVolatile(bool isVolatile);
    virtual bool Palletize();

    void SetAlphaOpaque();

    // Inside a software snapshot, a draw of a picture kept in its texture only; false when the
    // picture is not one.
    bool BltTexturePart(MemoryImage* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    // Blend kernels; callers have clipped.
    void BltNormal(MemoryImage* src, int x, int y, const Rect& srcRect, const Color& color);
    void BltAdditive(MemoryImage* src, int x, int y, const Rect& srcRect, const Color& color);
    void BltMultiply(MemoryImage* src, int x, int y, const Rect& srcRect, const Color& color);
    void StretchBltFast(MemoryImage* src, const Rect& destRect, const FRect& srcRect, const Color& color);
    void StretchBltFiltered(MemoryImage* src, const Rect& destRect, const FRect& srcRect);
    void DrawLineNormalKernel(double x1, double y1, double x2, double y2, const Color& color);
    void DrawLineAdditiveKernel(double x1, double y1, double x2, double y2, const Color& color);
    void DrawLineAAKernel(double x1, double y1, double x2, double y2, const Color& color);

    // Lets an opaque picture's copy go while its texture draws it and its file gives it back
    // exactly; false when it keeps the copy.
    bool LeaveBitsInFile();
    // Lets every copy of the picture go, its texture too, when its file gives the pixels back
    // exactly: the next draw decodes the file and builds the texture again. False when it keeps
    // them (made or changed in memory, a palette, a surface).
    virtual bool LeaveAllInFile();

protected:
    // The pixel array (width * height words and a sentinel) on its own allocator, which every
    // array handed to AdoptBits comes from too.
    void FreeBits();
    static uint32_t* AllocBits(int width, int height);

private:
    void Init();
    void FreePalette();
    void FreeDerived();
};

// Picks a palette of at most 256 colours in order of first appearance; false when there are more.
bool BuildPalette(const uint32_t* argb, int width, int height, uint8_t* indices, uint32_t* palette);

// The source part matching dest cut to clip; false when nothing is left.
bool StretchBltClip(const Rect& srcRect, const Rect& clip, const Rect& dest, FRect* srcOut, Rect* destOut);
bool StretchBltClipMirrored(const Rect& srcRect, const Rect& clip, const Rect& dest, FRect* srcOut,
                            Rect* destOut);

// Hand their triangles to the software rasterizer; shared with the surface images.
void BltTransformedTriangles(Image* src, float x, float y, const Matrix3x3& m, const Rect& clip,
                             const Color& color, int drawMode, const Rect& srcRect, void* bits, int pitch,
                             int pixelFormat, bool linear);
void DrawTexturedTrianglesSoftware(Image* texture, const TexturedVertex (*triangles)[3], int count,
                                   const Rect& clip, const Color& color, int drawMode, void* bits, int pitch,
                                   int pixelFormat, float tx, float ty, bool linear);

// Destination area of a rotated rectangle, cut to clip; false when empty.
bool RotatedBltBounds(float* x, float* y, const Rect& srcRect, const Rect& clip, double angle, FRect* out,
                      float centerX, float centerY);

} // namespace Orvo
