// The Direct3D 7 renderer of the 3D screen: every draw on the screen image becomes textured or
// coloured screen-space primitives on the device that renders into the display's draw surface.
#pragma once

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/DDInterface.h"
#include "graphics/DrawTypes.h"
#include "graphics/Matrix.h"
#include "graphics/Rect.h"
#include "platform/Direct3D.h"

namespace Orvo {

class MemoryImage;
struct ImageTextureData;

enum TextureFormat : uint32_t {
    TextureFormat_None = 0,
    TextureFormat_A8R8G8B8 = 1,
    TextureFormat_A4R4G4B4 = 2,
    TextureFormat_R5G6B5 = 4,
    TextureFormat_Palette8 = 8,
};

void TextureFormatToPixelFormat(uint32_t format, DDPIXELFORMAT& out);
uint32_t PixelFormatToTextureFormat(const DDPIXELFORMAT& format);

extern int gMaxTextureWidth;
extern int gMaxTextureHeight;
extern int gMinTextureWidth;
extern int gMinTextureHeight;
extern int gMaxTextureAspectRatio;
extern uint32_t gSupportedTextureFormats;
extern bool gLinearFilter;
extern std::string gD3DErrorText;

// Screen vertices with room for 100 inside the object.
class TLVertexList {
public:
    TLVertexList() = default;
    TLVertexList(const TLVertexList& other) { *this = other; }
    TLVertexList& operator=(const TLVertexList& other);

    void Push(const D3DTLVERTEX& v);
    void Reserve(int count);
    D3DTLVERTEX& operator[](int i) { return Data()[i]; }
    const D3DTLVERTEX& operator[](int i) const { return Data()[i]; }
    int Count() const { return mCount; }
    void Clear() { mCount = 0; }
    D3DTLVERTEX* Data() { return mHeap.empty() ? mInline : mHeap.data(); }
    const D3DTLVERTEX* Data() const { return mHeap.empty() ? mInline : mHeap.data(); }

private:
    D3DTLVERTEX mInline[100];
    std::vector<D3DTLVERTEX> mHeap;
    int mCount = 0;
    int mCapacity = 100;
};

// Sutherland-Hodgman against one line: component 0 x, 1 y, 2 z, 3 u, 4 v.
void ClipPolygon(int component, float limit, bool minEdge, const TLVertexList& in, TLVertexList& out);

class D3DInterface : public Display3DRenderer {
public:
    D3DInterface();
    ~D3DInterface() override;

    bool Init(DDInterface* display) override;
    bool CreateDevice();
    void Cleanup() override;
    void EndScene() override;
    std::string& ErrorText() override { return gD3DErrorText; }

    bool BeginScene();
    void SetDrawMode(int drawMode);
    void SetLinearFilter(bool linear);
    bool CheckResult(HRESULT hr, const char* what);

    bool PrepareTexture(MemoryImage* image);
    bool SetTexture(MemoryImage* image);
    bool ReadTextureBits(MemoryImage* image, uint32_t* bits);
    // The pixels of an area inside the image, area width x height words row by row.
    bool ReadTextureArea(MemoryImage* image, const Rect& area, uint32_t* bits);

    void FillRect(const Rect& r, const Color& c, int drawMode);
    void DrawLine(double x1, double y1, double x2, double y2, const Color& c, int drawMode);
    void FillPolygon(const Point* points, int count, const Rect* clip, const Color& c, int drawMode, int tx, int ty);
    void DrawTriangle(const TexturedVertex& a, const TexturedVertex& b, const TexturedVertex& c,
                      const Color& colour, int drawMode);
    void Blt(MemoryImage* image, float x, float y, const Rect& src, const Color& c, int drawMode, bool linear);
    void BltClipped(MemoryImage* image, float x, float y, const Rect& src, const Rect* clip, const Color& c,
                    int drawMode);
    void BltMirror(MemoryImage* image, float x, float y, const Rect& src, const Color& c, int drawMode,
                   bool linear);
    void StretchBlt(MemoryImage* image, const Rect& dest, const Rect& src, const Rect* clip, const Color& c,
                    int drawMode, bool fastStretch, bool mirror);
    void BltRotated(MemoryImage* image, float x, float y, const Rect& src, const Rect* clip, const Color& c,
                    int drawMode, double angle, float cx, float cy);
    void BltTransformed(MemoryImage* image, const Rect* clip, const Color& c, int drawMode, const Rect& src,
                        const Matrix3x3& transform, bool linear, float tx, float ty, bool center);
    void DrawTexturedTriangles(const TexturedVertex (*triangles)[3], int count, const Color& c, int drawMode,
                               MemoryImage* texture, float tx, float ty, bool linear);
    // The same for triangles given as a flat list, three vertices each: this form hands them on
    // one triangle at a time, the vector form in batches of at most 100.
    void DrawTexturedTriangles(const TexturedVertex* vertices, int triangleCount, const Color& c, int drawMode,
                               MemoryImage* texture, float tx, float ty, bool linear);
    void DrawTexturedTriangles(const std::vector<TexturedVertex>& vertices, const Color& c, int drawMode,
                               MemoryImage* texture, float tx, float ty, bool linear);
    void DrawClippedFan(const Rect& clip, const TLVertexList& polygon);

    void PushTransform(const Matrix3x3& m, bool concatenate);
    void PopTransform();

    // The renderer that owns the texture records of the application's images.
    static D3DInterface* Current();

    void* mHWnd = nullptr;
    int mWidth = 640;
    int mHeight = 480;
    DDInterface* mDisplay = nullptr;
    IDirectDraw7* mDirectDraw7 = nullptr;
    IDirectDrawSurface7* mDrawSurface = nullptr;
    IDirect3D7* mDirect3D = nullptr;
    IDirect3DDevice7* mDevice = nullptr;
    D3DVIEWPORT7 mViewport{};
    bool mSceneOpen = false;
    std::set<MemoryImage*> mTexturedImages;
    std::list<Matrix3x3> mTransformStack;

private:
    bool Minimized() const;
};

} // namespace Orvo
