// A Direct3D 7 of our own: one device kind (the HAL device) that draws pre-transformed, lit
// vertices in software into the DirectDraw stand-in's surface memory, so text drawn through
// GetDC, direct blits and the present all see the same pixels as the 3D draws.
//
// This layer owns the COM-shaped objects, their states, caps and texture formats, Clear and the
// primitive assembly. Covering pixels and shading them belongs to the rasterizer, which sits
// above this layer and plugs itself in through Direct3DInstall; without one, no device can be
// made.
#pragma once

#include <cstdint>
#include <string>

#include "platform/DirectDraw.h"

extern const GUID IID_IDirect3D7;
extern const GUID IID_IDirect3DHALDevice;

// Primitive types, vertex format bits and DrawPrimitive flags.
enum D3DPRIMITIVETYPE : uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};
constexpr uint32_t D3DFVF_XYZRHW = 0x004;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr uint32_t D3DFVF_SPECULAR = 0x080;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
constexpr uint32_t D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
constexpr uint32_t D3DDP_WAIT = 0x00000001;

// The one vertex layout the device draws: screen position, rhw, colours, one texture coordinate.
struct D3DTLVERTEX {
    float sx;
    float sy;
    float sz;
    float rhw;
    uint32_t color;
    uint32_t specular;
    float tu;
    float tv;
};
static_assert(sizeof(D3DTLVERTEX) == 32, "screen vertices are 32 bytes");

// Render states (the ones this program sets, and a few neighbours).
enum D3DRENDERSTATETYPE : uint32_t {
    D3DRENDERSTATE_ANTIALIAS = 2,
    D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_ALPHATESTENABLE = 15,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_ALPHAREF = 24,
    D3DRENDERSTATE_ALPHAFUNC = 25,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_FOGENABLE = 28,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_COLORKEYENABLE = 41,
    D3DRENDERSTATE_LIGHTING = 137,
    D3DRENDERSTATE_COLORVERTEX = 141,
};
constexpr uint32_t kD3DRenderStateCount = 256;

enum D3DBLEND : uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
};
enum D3DCULL : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

// Texture stage states and their values.
enum D3DTEXTURESTAGESTATETYPE : uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESS = 12,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
};
constexpr uint32_t kD3DStageStateCount = 32;
constexpr uint32_t kD3DStageCount = 8;

enum D3DTEXTUREOP : uint32_t {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
};
constexpr uint32_t D3DTA_DIFFUSE = 0;
constexpr uint32_t D3DTA_CURRENT = 1;
constexpr uint32_t D3DTA_TEXTURE = 2;
enum D3DTEXTUREADDRESS : uint32_t {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
};
enum D3DTEXTUREMAGFILTER : uint32_t { D3DTFG_POINT = 1, D3DTFG_LINEAR = 2 };
enum D3DTEXTUREMINFILTER : uint32_t { D3DTFN_POINT = 1, D3DTFN_LINEAR = 2 };
enum D3DTEXTUREMIPFILTER : uint32_t { D3DTFP_NONE = 1, D3DTFP_POINT = 2, D3DTFP_LINEAR = 3 };

constexpr uint32_t D3DCLEAR_TARGET = 0x00000001;
constexpr uint32_t D3DCLEAR_ZBUFFER = 0x00000002;
constexpr uint32_t D3DCLEAR_STENCIL = 0x00000004;

constexpr uint32_t D3DENUMRET_CANCEL = 0;
constexpr uint32_t D3DENUMRET_OK = 1;

// Triangle texture capabilities.
constexpr uint32_t D3DPTEXTURECAPS_PERSPECTIVE = 0x00000001;
constexpr uint32_t D3DPTEXTURECAPS_POW2 = 0x00000002;
constexpr uint32_t D3DPTEXTURECAPS_ALPHA = 0x00000004;
constexpr uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x00000020;
constexpr uint32_t D3DPTEXTURECAPS_ALPHAPALETTE = 0x00000080;

struct D3DVIEWPORT7 {
    uint32_t dwX;
    uint32_t dwY;
    uint32_t dwWidth;
    uint32_t dwHeight;
    float dvMinZ;
    float dvMaxZ;
};

// Right and bottom are exclusive.
struct D3DRECT {
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
};

struct D3DPRIMCAPS {
    uint32_t dwSize;
    uint32_t dwMiscCaps;
    uint32_t dwRasterCaps;
    uint32_t dwZCmpCaps;
    uint32_t dwSrcBlendCaps;
    uint32_t dwDestBlendCaps;
    uint32_t dwAlphaCmpCaps;
    uint32_t dwShadeCaps;
    uint32_t dwTextureCaps;
    uint32_t dwTextureFilterCaps;
    uint32_t dwTextureBlendCaps;
    uint32_t dwTextureAddressCaps;
    uint32_t dwStippleWidth;
    uint32_t dwStippleHeight;
};

struct D3DDEVICEDESC7 {
    uint32_t dwDevCaps;
    D3DPRIMCAPS dpcLineCaps;
    D3DPRIMCAPS dpcTriCaps;
    uint32_t dwDeviceRenderBitDepth;
    uint32_t dwDeviceZBufferBitDepth;
    uint32_t dwMinTextureWidth;
    uint32_t dwMinTextureHeight;
    uint32_t dwMaxTextureWidth;
    uint32_t dwMaxTextureHeight;
    uint32_t dwMaxTextureRepeat;
    uint32_t dwMaxTextureAspectRatio;
    uint32_t dwMaxAnisotropy;
    float dvGuardBandLeft;
    float dvGuardBandTop;
    float dvGuardBandRight;
    float dvGuardBandBottom;
    float dvExtentsAdjust;
    uint32_t dwStencilCaps;
    uint32_t dwFVFCaps;
    uint32_t dwTextureOpCaps;
    uint16_t wMaxTextureBlendStages;
    uint16_t wMaxSimultaneousTextures;
    uint32_t dwMaxActiveLights;
    float dvMaxVertexW;
    GUID deviceGUID;
};

using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

class IDirect3DDevice7;

class IDirect3D7 : public IUnknownLike {
public:
    virtual HRESULT CreateDevice(REFIID deviceType, IDirectDrawSurface7* target, IDirect3DDevice7** out) = 0;
};

class IDirect3DDevice7 : public IUnknownLike {
public:
    virtual HRESULT GetCaps(D3DDEVICEDESC7* desc) = 0;
    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT GetDirect3D(IDirect3D7** out) = 0;
    virtual HRESULT SetRenderTarget(IDirectDrawSurface7* target, uint32_t flags) = 0;
    virtual HRESULT GetRenderTarget(IDirectDrawSurface7** out) = 0;
    virtual HRESULT Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
                          uint32_t stencil) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual HRESULT GetRenderState(uint32_t state, uint32_t* value) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) = 0;
    virtual HRESULT GetTextureStageState(uint32_t stage, uint32_t state, uint32_t* value) = 0;
    virtual HRESULT SetTexture(uint32_t stage, IDirectDrawSurface7* texture) = 0;
    virtual HRESULT GetTexture(uint32_t stage, IDirectDrawSurface7** out) = 0;
    virtual HRESULT DrawPrimitive(uint32_t primitiveType, uint32_t vertexFormat, const void* vertices,
                                  uint32_t count, uint32_t flags) = 0;
};

// ---- The rasterizer plug ----------------------------------------------------------------------

// Pixel layouts the device draws into or samples from.
enum class D3DPixelLayout {
    Unknown,
    A8R8G8B8,
    X8R8G8B8,
    X8B8G8R8,
    R8G8B8,
    A4R4G4B4,
    R5G6B5,
    X1R5G5B5,
    A1R5G5B5,
    Palette8,
};

D3DPixelLayout Direct3DClassifyFormat(const DDPIXELFORMAT& format);
inline bool Direct3DIsTargetLayout(D3DPixelLayout l)
{
    return l == D3DPixelLayout::A8R8G8B8 || l == D3DPixelLayout::X8R8G8B8 || l == D3DPixelLayout::X8B8G8R8 ||
           l == D3DPixelLayout::R8G8B8 || l == D3DPixelLayout::R5G6B5 || l == D3DPixelLayout::X1R5G5B5;
}
inline bool Direct3DIsTextureLayout(D3DPixelLayout l)
{
    return l != D3DPixelLayout::Unknown && l != D3DPixelLayout::X8B8G8R8 && l != D3DPixelLayout::R8G8B8;
}

// Channel widening replicates the top bits, so full scale stays full scale.
inline uint32_t Direct3DExpand4(uint32_t n) { return n * 17; }
inline uint32_t Direct3DExpand5(uint32_t n) { return (n << 3) | (n >> 2); }
inline uint32_t Direct3DExpand6(uint32_t n) { return (n << 2) | (n >> 4); }

// One pixel of a layout as 0xAARRGGBB (alpha 255 for layouts without it).
inline uint32_t Direct3DReadPixel(D3DPixelLayout layout, const uint8_t* p, const PALETTEENTRY* palette)
{
    switch (layout) {
    case D3DPixelLayout::A8R8G8B8: return *reinterpret_cast<const uint32_t*>(p);
    case D3DPixelLayout::X8R8G8B8: return 0xFF000000u | *reinterpret_cast<const uint32_t*>(p);
    case D3DPixelLayout::X8B8G8R8: {
        uint32_t v = *reinterpret_cast<const uint32_t*>(p);
        return 0xFF000000u | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    }
    case D3DPixelLayout::R8G8B8: return 0xFF000000u | uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    case D3DPixelLayout::A4R4G4B4: {
        uint32_t v = *reinterpret_cast<const uint16_t*>(p);
        return Direct3DExpand4(v >> 12) << 24 | Direct3DExpand4((v >> 8) & 15) << 16 |
               Direct3DExpand4((v >> 4) & 15) << 8 | Direct3DExpand4(v & 15);
    }
    case D3DPixelLayout::R5G6B5: {
        uint32_t v = *reinterpret_cast<const uint16_t*>(p);
        return 0xFF000000u | Direct3DExpand5(v >> 11) << 16 | Direct3DExpand6((v >> 5) & 63) << 8 |
               Direct3DExpand5(v & 31);
    }
    case D3DPixelLayout::X1R5G5B5:
    case D3DPixelLayout::A1R5G5B5: {
        uint32_t v = *reinterpret_cast<const uint16_t*>(p);
        uint32_t a = (layout == D3DPixelLayout::X1R5G5B5 || (v & 0x8000)) ? 0xFF000000u : 0;
        return a | Direct3DExpand5((v >> 10) & 31) << 16 | Direct3DExpand5((v >> 5) & 31) << 8 |
               Direct3DExpand5(v & 31);
    }
    case D3DPixelLayout::Palette8: {
        if (!palette)
            return 0;
        const PALETTEENTRY& e = palette[*p];
        // The flags byte carries the alpha of an alpha palette.
        return uint32_t(e.peFlags) << 24 | uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
    }
    case D3DPixelLayout::Unknown: break;
    }
    return 0;
}

// Stores 0xAARRGGBB into a target layout (alpha kept only where the layout has room for it).
inline void Direct3DWritePixel(D3DPixelLayout layout, uint8_t* p, uint32_t argb)
{
    switch (layout) {
    case D3DPixelLayout::A8R8G8B8:
    case D3DPixelLayout::X8R8G8B8: *reinterpret_cast<uint32_t*>(p) = argb; break;
    case D3DPixelLayout::X8B8G8R8:
        *reinterpret_cast<uint32_t*>(p) =
            (argb & 0xFF00FF00u) | ((argb & 0xFF) << 16) | ((argb >> 16) & 0xFF);
        break;
    case D3DPixelLayout::R8G8B8:
        p[0] = uint8_t(argb);
        p[1] = uint8_t(argb >> 8);
        p[2] = uint8_t(argb >> 16);
        break;
    case D3DPixelLayout::R5G6B5:
        *reinterpret_cast<uint16_t*>(p) =
            uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
        break;
    case D3DPixelLayout::X1R5G5B5:
        *reinterpret_cast<uint16_t*>(p) =
            uint16_t(((argb >> 9) & 0x7C00) | ((argb >> 6) & 0x03E0) | ((argb >> 3) & 0x001F));
        break;
    default: break;
    }
}

inline int Direct3DBytesPerPixel(D3DPixelLayout layout)
{
    switch (layout) {
    case D3DPixelLayout::A8R8G8B8:
    case D3DPixelLayout::X8R8G8B8:
    case D3DPixelLayout::X8B8G8R8: return 4;
    case D3DPixelLayout::R8G8B8: return 3;
    case D3DPixelLayout::Palette8: return 1;
    case D3DPixelLayout::Unknown: return 0;
    default: return 2;
    }
}

// A locked surface as the rasterizer sees it.
struct D3DRasterSurface {
    uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    D3DPixelLayout layout = D3DPixelLayout::Unknown;
    const PALETTEENTRY* palette = nullptr; // 256 entries for 8-bit textures
};

// The states that decide a pixel, already resolved from the device's render and stage states.
struct D3DRasterState {
    bool blend = false;
    uint32_t srcBlend = D3DBLEND_ONE;
    uint32_t destBlend = D3DBLEND_ZERO;
    uint32_t colorOp = D3DTOP_MODULATE;
    uint32_t colorArg1 = D3DTA_TEXTURE;
    uint32_t colorArg2 = D3DTA_CURRENT;
    uint32_t alphaOp = D3DTOP_SELECTARG1;
    uint32_t alphaArg1 = D3DTA_TEXTURE;
    uint32_t alphaArg2 = D3DTA_CURRENT;
    uint32_t addressU = D3DTADDRESS_WRAP;
    uint32_t addressV = D3DTADDRESS_WRAP;
    bool linearMag = false;
    bool linearMin = false;
    // Deliberate faults of a misbehaving card (see Direct3DConfig).
    bool faultIgnoreBlend = false;
    int faultClipShift = 0;
};

// The pixels a draw may touch: the viewport, already inside the target.
struct D3DRasterRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class Direct3DRasterizer {
public:
    virtual ~Direct3DRasterizer() = default;
    // texture is null when stage 0 has none.
    virtual void DrawTriangle(const D3DRasterSurface& target, const D3DRasterRect& viewport,
                              const D3DRasterState& state, const D3DRasterSurface* texture, const D3DTLVERTEX& a,
                              const D3DTLVERTEX& b, const D3DTLVERTEX& c) = 0;
    // The end point is not drawn, as Direct3D leaves it to the next segment.
    virtual void DrawLine(const D3DRasterSurface& target, const D3DRasterRect& viewport, const D3DRasterState& state,
                          const D3DRasterSurface* texture, const D3DTLVERTEX& a, const D3DTLVERTEX& b) = 0;
    virtual void DrawPoint(const D3DRasterSurface& target, const D3DRasterRect& viewport,
                           const D3DRasterState& state, const D3DRasterSurface* texture, const D3DTLVERTEX& p) = 0;
    // A scene ended on the calling thread: what is kept from one draw to the next may be trimmed.
    virtual void SceneEnded() {}
};

// Plugs in the rasterizer and lets DirectDraw 7 objects answer IID_IDirect3D7. Call again after
// DirectDrawResetConfig, which forgets the DirectDraw side of it.
void Direct3DInstall(Direct3DRasterizer* rasterizer);

// ---- Configuration and test controls ---------------------------------------------------------

// Texture formats the device offers, as bits.
enum Direct3DFormatBits : uint32_t {
    kD3DFormatA8R8G8B8 = 1,
    kD3DFormatA4R4G4B4 = 2,
    kD3DFormatR5G6B5 = 4,
    kD3DFormatPalette8 = 8,
    kD3DFormatX1R5G5B5 = 16,
};

// The pixel format of one of those bits (an empty format of size 32 for anything else).
DDPIXELFORMAT Direct3DFormatFor(uint32_t formatBit);

struct Direct3DConfig {
    uint32_t textureFormats = kD3DFormatA8R8G8B8 | kD3DFormatA4R4G4B4 | kD3DFormatR5G6B5 | kD3DFormatPalette8;
    uint32_t triTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA |
                              D3DPTEXTURECAPS_ALPHAPALETTE;
    uint32_t minTextureWidth = 1;
    uint32_t minTextureHeight = 1;
    uint32_t maxTextureWidth = 2048;
    uint32_t maxTextureHeight = 2048;
    uint32_t maxTextureAspectRatio = 0; // 0: any ratio
    // A card that ignores the blend factors (writes the source as it is).
    bool faultIgnoreBlend = false;
    // A card that places triangles crossing the viewport's edge this many pixels to the right
    // and down.
    int faultClipShift = 0;
};

Direct3DConfig& Direct3DGetConfig();
// Back to the defaults, failures and counters cleared.
void Direct3DResetConfig();

// Makes device calls fail, as DirectDrawFailCall does: "CreateDevice", "GetCaps",
// "EnumTextureFormats", "BeginScene", "EndScene", "SetRenderTarget", "Clear", "SetViewport",
// "SetRenderState", "SetTextureStageState", "SetTexture", "DrawPrimitive".
void Direct3DFailCall(const std::string& call, HRESULT result, int skip = 0, int count = 1);
void Direct3DClearFailures();
int Direct3DCallCount(const std::string& call);
// Live Direct3D objects and devices, for leak checks.
int Direct3DLiveObjectCount();
