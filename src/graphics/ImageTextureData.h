// The Direct3D textures of one image: a grid of power-of-two pieces within the device's limits,
// refreshed when the image changes, and the drawing of blits and triangles piece by piece.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/Color.h"
#include "graphics/DrawTypes.h"
#include "graphics/Matrix.h"
#include "graphics/Rect.h"
#include "platform/Direct3D.h"

namespace Orvo {

class D3DInterface;
class MemoryImage;

constexpr uint32_t kDDSCAPS2_D3DTEXTUREMANAGE = 0x00020000;

struct TexturePiece {
    // TexturePiece has no destructor, so dropping a piece from the vector releases nothing by
    // itself. The surface has to be released explicitly first.
    IDirectDrawSurface7* mTexture = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

struct ImageTextureData {
    std::vector<TexturePiece> mPieces;
    IDirectDrawPalette* mPalette = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    int mPiecesAcross = 0;
    int mPiecesDown = 0;
    int mPieceWidth = 64;
    int mPieceHeight = 64;
    // Compared with the image's own mChangeCount: equal counts mean the texture holds the current
    // pixels. MemoryImage refuses to give up its copy of the pixels while the two differ.
    int mChangeCount = 0;
    int mTextureBytes = 0;
    float mMaxTotalU = 0.0f;
    float mMaxTotalV = 0.0f;
    // Zero means there is no usable upload. DiscardBits and LeaveBitsInFile in MemoryImage test
    // this before they rely on the texture.
    uint32_t mFormat = 0;
    uint32_t mHints = 0;
    // ImageRegistry::CurrentPlace at the last draw.
    int mLastPlace = 0;

    ImageTextureData() = default;
    // A copy would hold the same raw surface and palette pointers as the original, with two owners
    // for one set of COM references.
    ImageTextureData(const ImageTextureData&) = delete;
    ImageTextureData& operator=(const ImageTextureData&) = delete;
    ~ImageTextureData();

    void Update(D3DInterface* renderer, MemoryImage* image);
    void CreateTextures(D3DInterface* renderer, MemoryImage* image);
    void CreatePieces(int width, int height, uint32_t hints);
    void ReleaseTextures();
    // The overloads differ in the type of the position and size. Since w and h are non-const
    // references, the caller's variables must be exactly int here and exactly float for the other
    // one.
    IDirectDrawSurface7* GetPieceTexture(int x, int y, int& w, int& h, float& uLeft, float& vTop, float& uRight,
                                         float& vBottom);
    IDirectDrawSurface7* GetPieceTexture(float x, float y, float& w, float& h, float& uLeft, float& vTop,
                                         float& uRight, float& vBottom);
    void Blt(D3DInterface* renderer, float x, float y, const Rect& src, const Color& c);
    void BltTransformed(D3DInterface* renderer, const Matrix3x3& m, const Rect& src, const Color& c,
                        const Rect* clip, float tx, float ty, bool center);
    // Each element of triangles is an array of three vertices, so triangles[i][0] to
    // triangles[i][2] are the corners of one triangle.
    void DrawTriangles(D3DInterface* renderer, const TexturedVertex (*triangles)[3], int count, float tx, float ty);
};

int NextPowerOfTwo(int n);
bool IsPowerOfTwo(int n);
void GetBestTextureDimensions(int& w, int& h, bool isEdge, bool subdivide, uint32_t hints);
IDirectDrawSurface7* CreateTextureSurface(D3DInterface* renderer, int w, int h, uint32_t format);
void CopyImageToTexture(D3DInterface* renderer, IDirectDrawSurface7* texture, MemoryImage* image, int x, int y,
                        int w, int h, uint32_t format);

} // namespace Orvo
