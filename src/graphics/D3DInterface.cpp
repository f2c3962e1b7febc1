/*
 * Draws rectangles, lines, polygons, triangles and images through a Direct3D 7 device. Init takes
 * the display's surface and size, and CreateDevice makes the device and publishes its texture
 * limits in globals. Draw calls then open the scene on demand through BeginScene, choose blending
 * and filtering, and send screen-space vertices, with the top of the transform stack folded in
 * where the call supports it. PrepareTexture attaches texture data to an image at its first use
 * and records the image in mTexturedImages, so that Cleanup or the registry's delete hook can free
 * it. EndScene closes the frame.
 */
#include "graphics/D3DInterface.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "app/OrvoAppBase.h"
#include "graphics/ImageRegistry.h"
#include "graphics/ImageTextureData.h"
#include "graphics/MemoryImage.h"
#include "raster/DeviceRasterizer.h"

namespace Orvo {

// Texture limits shared by all renderers. They stay at 64 by 64 with a square aspect until
// CreateDevice reads the device's capabilities.
int gMaxTextureWidth = 64;
int gMaxTextureHeight = 64;
int gMinTextureWidth = 64;
int gMinTextureHeight = 64;
int gMaxTextureAspectRatio = 1;
uint32_t gSupportedTextureFormats = 0;
// Remembers the filter last set on the device so that SetLinearFilter can skip repeated calls. It
// holds true only while filter changes go through that method or BeginScene.
bool gLinearFilter = false;
std::string gD3DErrorText;

namespace {

// The registry hooks are plain functions with no renderer argument, so they find it here. The
// renderer constructed or initialised last takes the place.
D3DInterface* sCurrent = nullptr;

using Lock = std::lock_guard<std::recursive_mutex>;

// Builds a vertex already in screen coordinates: depth 0 and a reciprocal w of 1 mean that
// Direct3D applies no perspective to it.
D3DTLVERTEX ScreenVertex(float x, float y, uint32_t colour, float u = 0.0f, float v = 0.0f)
{
    return {x, y, 0.0f, 1.0f, colour, 0, u, v};
}

// Frees an image's texture data. The image leaves mTexturedImages under the display lock, the same
// lock PrepareTexture takes to insert it; otherwise Cleanup would later follow a pointer to an
// image that may be gone.
void DeleteTextureHook(MemoryImage* image)
{
    D3DInterface* renderer = sCurrent;
    if (renderer && renderer->mDisplay) {
        Lock lock(renderer->mDisplay->mDisplayLock);
        renderer->mTexturedImages.erase(image);
        delete image->mTextureData;
        image->mTextureData = nullptr;
        return;
    }
    delete image->mTextureData;
    image->mTextureData = nullptr;
}

// Reports failure when there is no current renderer, so the caller knows that bits was not filled.
bool ReadTextureHook(MemoryImage* image, const Rect& area, uint32_t* bits)
{
    D3DInterface* renderer = sCurrent;
    return renderer && renderer->ReadTextureArea(image, area, bits);
}

HRESULT CollectFormat(DDPIXELFORMAT* format, void* context)
{
    *static_cast<uint32_t*>(context) |= PixelFormatToTextureFormat(*format);
    // This value keeps the enumeration going. A format that matches none of the known ones has
    // added 0 to the mask.
    return D3DENUMRET_OK;
}

// Selects a coordinate by number so that one clipping routine can serve several axes;
// DrawClippedFan uses 0 for x and 1 for y.
float Component(const D3DTLVERTEX& v, int component)
{
    switch (component) {
    case 0: return v.sx;
    case 1: return v.sy;
    case 2: return v.sz;
    case 3: return v.tu;
    default: return v.tv;
    }
}

// Finds the point where the edge from a to b meets the limit. With x running from 10 to 30 and a
// limit of 15, t is 0.25, and position, texture coordinates and colour move a quarter of the way.
// The two ends must lie on different sides of the limit, as ClipPolygon ensures, or the division
// could be by zero. Depth and the remaining fields are copied from a.
D3DTLVERTEX Intersect(const D3DTLVERTEX& a, const D3DTLVERTEX& b, int component, float limit)
{
    const float t = (limit - Component(a, component)) / (Component(b, component) - Component(a, component));
    D3DTLVERTEX r = a;
    r.sx = a.sx + t * (b.sx - a.sx);
    r.sy = a.sy + t * (b.sy - a.sy);
    r.tu = a.tu + t * (b.tu - a.tu);
    r.tv = a.tv + t * (b.tv - a.tv);
    if (a.color != b.color) {
        uint32_t c = 0;
        // Each eight-bit channel is blended by itself, since blending the packed value would carry
        // between channels. From 0 to 200 at t 0.25 gives 50; fractions are cut off.
        for (int shift = 24; shift >= 0; shift -= 8) {
            const float ca = float((a.color >> shift) & 0xFF), cb = float((b.color >> shift) & 0xFF);
            c |= (uint32_t(int(ca + t * (cb - ca))) & 0xFF) << shift;
        }
        r.color = c;
    }
    return r;
}

} // namespace

// An unknown format leaves the description zeroed apart from its size.
void TextureFormatToPixelFormat(uint32_t format, DDPIXELFORMAT& out)
{
    std::memset(&out, 0, sizeof(out));
    out.dwSize = sizeof(DDPIXELFORMAT);
    switch (format) {
    case TextureFormat_A8R8G8B8: out = Direct3DFormatFor(kD3DFormatA8R8G8B8); break;
    case TextureFormat_A4R4G4B4: out = Direct3DFormatFor(kD3DFormatA4R4G4B4); break;
    case TextureFormat_R5G6B5: out = Direct3DFormatFor(kD3DFormatR5G6B5); break;
    case TextureFormat_Palette8:
        out.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        out.dwRGBBitCount = 8;
        break;
    default: break;
    }
}

// Works backwards by building the description of each known format and comparing flags, bit count
// and masks, so TextureFormatToPixelFormat remains the one place that defines them. Returns 0 when
// nothing matches.
uint32_t PixelFormatToTextureFormat(const DDPIXELFORMAT& format)
{
    for (uint32_t f : {TextureFormat_A8R8G8B8, TextureFormat_A4R4G4B4, TextureFormat_R5G6B5, TextureFormat_Palette8}) {
        DDPIXELFORMAT p;
        TextureFormatToPixelFormat(f, p);
        if (format.dwFlags == p.dwFlags && format.dwRGBBitCount == p.dwRGBBitCount &&
            format.dwRGBAlphaBitMask == p.dwRGBAlphaBitMask && format.dwRBitMask == p.dwRBitMask &&
            format.dwGBitMask == p.dwGBitMask && format.dwBBitMask == p.dwBBitMask)
            return f;
    }
    return 0;
}

// ---- TLVertexList ----------------------------------------------------------------------------

TLVertexList& TLVertexList::operator=(const TLVertexList& other)
{
    if (this == &other)
        return *this;
    // Dropping the count first keeps Reserve from copying old vertices that are about to be
    // overwritten.
    mCount = 0;
    Reserve(other.mCount);
    std::copy(other.Data(), other.Data() + other.mCount, Data());
    mCount = other.mCount;
    return *this;
}

void TLVertexList::Reserve(int count)
{
    if (count <= mCapacity)
        return;
    // The vertices are copied while Data() still refers to the old storage; the swap and the new
    // capacity have to come after that.
    std::vector<D3DTLVERTEX> heap(static_cast<size_t>(count));
    std::copy(Data(), Data() + mCount, heap.begin());
    mHeap.swap(heap);
    mCapacity = count;
}

void TLVertexList::Push(const D3DTLVERTEX& v)
{
    // Doubling keeps the number of copies low while a polygon grows. Data() is called again below
    // because Reserve may have moved the vertices.
    if (mCount == mCapacity)
        Reserve(mCapacity * 2);
    Data()[mCount++] = v;
}

// Clips a polygon against one edge. A minimum edge keeps points on the limit, a maximum edge
// leaves them out. The triangle (0,0), (10,0), (10,10) cut at x >= 4 becomes (4,4), (4,0), (10,0),
// (10,10). The two lists must be different objects, because out is emptied before in is read.
void ClipPolygon(int component, float limit, bool minEdge, const TLVertexList& in, TLVertexList& out)
{
    out.Clear();
    const int n = in.Count();
    if (n < 2)
        return;
    auto inside = [&](const D3DTLVERTEX& v) {
        return minEdge ? Component(v, component) >= limit : Component(v, component) < limit;
    };
    // The closing edge comes first, then (0, 1), (1, 2) and so on.
    for (int i = 0; i < n; ++i) {
        const D3DTLVERTEX& a = in[i == 0 ? n - 1 : i - 1];
        const D3DTLVERTEX& b = in[i];
        const bool aIn = inside(a), bIn = inside(b);
        if (aIn && bIn) {
            out.Push(b);
        } else if (aIn) {
            // The edge leaves the kept side, so only the crossing point is added; b lies outside.
            out.Push(Intersect(a, b, component, limit));
        } else if (bIn) {
            // The edge enters the kept side: the crossing point goes before b to preserve the
            // order round the polygon.
            out.Push(Intersect(a, b, component, limit));
            out.Push(b);
        }
    }
}

// ---- Set-up ----------------------------------------------------------------------------------

D3DInterface::D3DInterface()
{
    // Installing the hooks here lets the registry reach this renderer even before Init; until a
    // display is set, the delete hook works without a lock.
    sCurrent = this;
    ImageRegistry::SetTextureHooks(&DeleteTextureHook, &ReadTextureHook);
    gMaxTextureWidth = gMaxTextureHeight = 64;
    gMinTextureWidth = gMinTextureHeight = 64;
    gMaxTextureAspectRatio = 1;
}

D3DInterface::~D3DInterface()
{
    // Textures and device go first. sCurrent is then cleared only if it still names this object,
    // since a newer renderer may have taken its place.
    Cleanup();
    if (sCurrent == this)
        sCurrent = nullptr;
}

D3DInterface* D3DInterface::Current()
{
    return sCurrent;
}

// Without a display or an application the answer is false, so drawing is not held back.
bool D3DInterface::Minimized() const
{
    return mDisplay && mDisplay->mApp && mDisplay->mApp->mPhysMinimized;
}

// Returns true on failure, so callers write "if (CheckResult(...)) return". A failure stores its
// text in gD3DErrorText and, when an application is attached, in the registry; a success leaves an
// earlier text in place.
bool D3DInterface::CheckResult(HRESULT hr, const char* what)
{
    if (SUCCEEDED(hr))
        return false;
    gD3DErrorText = std::string(what) + ": " + DXResultName(hr);
    if (mDisplay && mDisplay->mApp)
        mDisplay->mApp->RegistryWriteString("Test3D\\RuntimeError", gD3DErrorText);
    return true;
}

bool D3DInterface::Init(DDInterface* display)
{
    gD3DErrorText.clear();
    InstallDirect3DDevice();
    mDisplay = display;
    // This pointer is borrowed from the display: no reference is added, and Cleanup does not
    // release it. The surface queried below does carry its own reference, which Cleanup gives
    // back.
    mDirectDraw7 = display->mDirectDraw7;
    mHWnd = display->mHWnd;
    mWidth = display->mWidth;
    mHeight = display->mHeight;
    sCurrent = this;
    void* surface = nullptr;
    if (!display->mDrawSurface ||
        CheckResult(display->mDrawSurface->QueryInterface(IID_IDirectDrawSurface7, &surface), "Query DrawSurface"))
        return false;
    mDrawSurface = static_cast<IDirectDrawSurface7*>(surface);
    return CreateDevice();
}

// Creates the Direct3D object and device for mDrawSurface, so Init must have set that first. A
// failure part way leaves what was already created in the members, where Cleanup finds and
// releases it.
bool D3DInterface::CreateDevice()
{
    if (!mDirectDraw7)
        return false;
    void* d3d = nullptr;
    if (CheckResult(mDirectDraw7->QueryInterface(IID_IDirect3D7, &d3d), "QueryInterface IID_IDirect3D7"))
        return false;
    mDirect3D = static_cast<IDirect3D7*>(d3d);
    if (CheckResult(mDirect3D->CreateDevice(IID_IDirect3DHALDevice, mDrawSurface, &mDevice),
                    "CreateDevice IID_IDirect3DHALDevice"))
        return false;
    D3DDEVICEDESC7 caps{};
    if (CheckResult(mDevice->GetCaps(&caps), ""))
        return false;
    gMinTextureWidth = int(caps.dwMinTextureWidth);
    gMinTextureHeight = int(caps.dwMinTextureHeight);
    // The limits are unsigned, so they are capped at 2^30 before the cast; a larger value could
    // turn negative as an int.
    gMaxTextureWidth = int(std::min<uint32_t>(caps.dwMaxTextureWidth, 1u << 30));
    gMaxTextureHeight = int(std::min<uint32_t>(caps.dwMaxTextureHeight, 1u << 30));
    gMaxTextureAspectRatio = int(std::min<uint32_t>(caps.dwMaxTextureAspectRatio, 1u << 30));
    gLinearFilter = false;
    // A maximum width of 0 tells nothing useful, so the 64 by 64 square defaults are used for
    // every limit.
    if (gMaxTextureWidth == 0) {
        gMaxTextureWidth = gMaxTextureHeight = gMinTextureWidth = gMinTextureHeight = 64;
        gMaxTextureAspectRatio = 1;
    } else {
        // A device that reports 4096 is still held to 1024, and a minimum of 0 is raised to 1.
        gMaxTextureWidth = std::min(gMaxTextureWidth, 1024);
        gMaxTextureHeight = std::min(gMaxTextureHeight, 1024);
        gMinTextureWidth = std::max(gMinTextureWidth, 1);
        gMinTextureHeight = std::max(gMinTextureHeight, 1);
        // An aspect limit of 0 is replaced by 65536, which in practice is no limit: with sides
        // from 1 to 1024, the ratio cannot pass 1024.
        if (gMaxTextureAspectRatio == 0)
            gMaxTextureAspectRatio = 65536;
    }
    uint32_t formats = 0;
    mDevice->EnumTextureFormats(&CollectFormat, &formats);
    // Palette textures are kept only if the device supports alpha in the palette; without it their
    // transparency would be lost.
    if (!(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE))
        formats &= ~uint32_t(TextureFormat_Palette8);
    gSupportedTextureFormats = formats;
    mViewport = {0, 0, uint32_t(mWidth), uint32_t(mHeight), 0.0f, 1.0f};
    mDevice->SetViewport(&mViewport);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    return true;
}

// Releases in the reverse order of creation: the scene is closed while the device exists, textures
// go before the device, and the device before the Direct3D object and surface. Each pointer is
// nulled, so the destructor can call this again after an explicit Cleanup.
void D3DInterface::Cleanup()
{
    EndScene();
    for (MemoryImage* image : mTexturedImages) {
        delete image->mTextureData;
        image->mTextureData = nullptr;
    }
    mTexturedImages.clear();
    if (mDevice)
        mDevice->Release();
    mDevice = nullptr;
    if (mDirect3D)
        mDirect3D->Release();
    mDirect3D = nullptr;
    if (mDrawSurface)
        mDrawSurface->Release();
    mDrawSurface = nullptr;
}

// ---- Frame -----------------------------------------------------------------------------------

bool D3DInterface::BeginScene()
{
    if (Minimized() || !mDevice)
        return false;
    // Draw methods call this before their work, so an open scene has to be accepted at once. The
    // states below are therefore set once per scene, not once per draw.
    if (mSceneOpen)
        return true;
    if (FAILED(mDevice->SetRenderTarget(mDrawSurface, 0)))
        return false;
    mDevice->BeginScene();
    mDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    mDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    mDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Vertices arrive in final screen coordinates with their own colours, so lighting would add
    // nothing.
    mDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    mDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Clamping keeps samples at a texture's border from wrapping round to the opposite side.
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    mDevice->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0);
    mDevice->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 0);
    mDevice->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    // With no depth test, what is drawn later covers what was drawn earlier.
    mDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    // Mirroring reverses the winding of a quad, so culling either side would make flipped images
    // vanish.
    mDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    mSceneOpen = true;
    // Matches the point filters set above; if this were left true, the next request for linear
    // filtering would be skipped.
    gLinearFilter = false;
    return true;
}

// Does nothing without an open scene, which lets Cleanup call it at any time. Closing a scene also
// forgets the last error text.
void D3DInterface::EndScene()
{
    if (!mSceneOpen)
        return;
    if (mDevice)
        mDevice->EndScene();
    mSceneOpen = false;
    gD3DErrorText.clear();
}

// Needs a live device, so callers run BeginScene first. Additive adds the source scaled by its
// alpha to the target. Multiply scales the target by the source colour and takes no account of
// source alpha: a channel of 128 roughly halves the target. An unknown mode leaves the current
// blending as it is.
void D3DInterface::SetDrawMode(int drawMode)
{
    uint32_t src, dest;
    switch (drawMode) {
    case DrawMode::Normal: src = D3DBLEND_SRCALPHA, dest = D3DBLEND_INVSRCALPHA; break;
    case DrawMode::Additive: src = D3DBLEND_SRCALPHA, dest = D3DBLEND_ONE; break;
    case DrawMode::Multiply: src = D3DBLEND_DESTCOLOR, dest = D3DBLEND_ZERO; break;
    default: return;
    }
    mDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, src);
    mDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, dest);
}

// Changes the device only when the request differs from gLinearFilter. BeginScene must have run,
// as it brings the flag and the device into step.
void D3DInterface::SetLinearFilter(bool linear)
{
    if (linear == gLinearFilter)
        return;
    const char* what = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    CheckResult(mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, linear ? 2 : 1), what);
    CheckResult(mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? 2 : 1), what);
    CheckResult(mDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, linear ? 2 : 1), what);
    gLinearFilter = linear;
}

// ---- Textures --------------------------------------------------------------------------------

bool D3DInterface::PrepareTexture(MemoryImage* image)
{
    if (!image || !mDevice)
        return false;
    bool created = false;
    bool discard = false;
    if (!image->mTextureData) {
        image->mTextureData = new ImageTextureData;
        // Noted before Update, and acted on only in the call that creates the texture data; later
        // calls just update it.
        discard = image->mDiscardBits;
        created = true;
        if (mDisplay) {
            Lock lock(mDisplay->mDisplayLock);
            mTexturedImages.insert(image);
        } else {
            mTexturedImages.insert(image);
        }
    }
    // Called on each use, not only at creation, so the texture data gets the chance to follow
    // changes in the image.
    image->mTextureData->Update(this, image);
    image->mTextureData->mLastPlace = ImageRegistry::CurrentPlace();
    // A format of 0 marks texture data without a usable texture.
    const bool ok = image->mTextureData->mFormat != 0;
    // The memory copy goes only once the texture really holds the pixels.
    if (created && discard && ok)
        image->DiscardBits();
    else if (created && ok)
        image->LeaveBitsInFile();
    return ok;
}

// A null image unbinds the current texture. Otherwise only the first piece is bound, so an image
// split into several pieces is not covered as a whole by this call.
bool D3DInterface::SetTexture(MemoryImage* image)
{
    if (!image)
        return !CheckResult(mDevice->SetTexture(0, nullptr), "SetTexture NULL");
    if (!PrepareTexture(image) || image->mTextureData->mPieces.empty())
        return false;
    return !CheckResult(mDevice->SetTexture(0, image->mTextureData->mPieces[0].mTexture), "SetTexture gTexture");
}

// Reads the whole image; bits needs room for width times height pixels.
bool D3DInterface::ReadTextureBits(MemoryImage* image, uint32_t* bits)
{
    return image && ReadTextureArea(image, Rect(0, 0, image->mWidth, image->mHeight), bits);
}

// Copies an area of the texture back as 0xAARRGGBB pixels, packed in rows of area.mWidth. The
// image must not be null. After a false result bits may be partly written, since an error can come
// after earlier cells were copied.
bool D3DInterface::ReadTextureArea(MemoryImage* image, const Rect& area, uint32_t* bits)
{
    ImageTextureData* data = image->mTextureData;
    // Differing change counts mean that the image has changed since the texture was made, so its
    // pixels would be out of date.
    if (!data || data->mChangeCount != image->mChangeCount || data->mFormat == 0 || !bits)
        return false;
    // Width is compared with what remains to the right of mX, because adding mX and mWidth could
    // overflow before the range is known to be valid.
    if (area.mX < 0 || area.mY < 0 || area.mWidth < 0 || area.mHeight < 0 ||
        area.mWidth > image->mWidth - area.mX || area.mHeight > image->mHeight - area.mY ||
        data->mPieceWidth <= 0 || data->mPieceHeight <= 0)
        return false;
    if (area.mWidth == 0 || area.mHeight == 0)
        return true;
    // Fetched once for all cells. The alpha of each entry is read from peFlags further down.
    PALETTEENTRY palette[256] = {};
    if (data->mFormat == TextureFormat_Palette8 && data->mPalette)
        data->mPalette->GetEntries(0, 0, 256, palette);
    const int right = area.mX + area.mWidth, bottom = area.mY + area.mHeight;
    // Only the cells the area touches are locked: a hit test reads one pixel.
    const int lastRow = std::min(data->mPiecesDown - 1, (bottom - 1) / data->mPieceHeight);
    // The right edge is exclusive, hence the minus one. With pieces 64 wide, an area from x 60 to
    // 70 covers columns 60 / 64 = 0 to 69 / 64 = 1; an area ending at 64 stays in column 0.
    const int lastCol = std::min(data->mPiecesAcross - 1, (right - 1) / data->mPieceWidth);
    for (int r = area.mY / data->mPieceHeight; r <= lastRow; ++r) {
        for (int c = area.mX / data->mPieceWidth; c <= lastCol; ++c) {
            const TexturePiece& piece = data->mPieces[size_t(r * data->mPiecesAcross + c)];
            if (!piece.mTexture)
                return false;
            const int x0 = c * data->mPieceWidth, y0 = r * data->mPieceHeight;
            const int left = std::max(x0, area.mX), top = std::max(y0, area.mY);
            // A piece can reach past the image, so the copy stops at whichever ends first: piece,
            // image or area.
            const int cellRight = std::min({x0 + piece.mWidth, image->mWidth, right});
            const int cellBottom = std::min({y0 + piece.mHeight, image->mHeight, bottom});
            DDSURFACEDESC2 desc{};
            desc.dwSize = sizeof(desc);
            if (CheckResult(piece.mTexture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr),
                            "Lock Texture"))
                return false;
            for (int y = top; y < cellBottom; ++y) {
                // Rows are lPitch bytes apart, which may be more than the visible pixels take up.
                const uint8_t* row = static_cast<const uint8_t*>(desc.lpSurface) + size_t(y - y0) * desc.lPitch;
                // Output positions count from the area's corner. For an area starting at x 60, the
                // cell that begins at x 64 writes from index 4 of each row.
                uint32_t* out = bits + size_t(y - area.mY) * size_t(area.mWidth) + size_t(left - area.mX);
                for (int x = left; x < cellRight; ++x) {
                    const int i = x - x0;
                    uint32_t v = 0;
                    switch (data->mFormat) {
                    case TextureFormat_A8R8G8B8: v = reinterpret_cast<const uint32_t*>(row)[i]; break;
                    case TextureFormat_A4R4G4B4: {
                        // Alpha comes back too, so a translucent image stays translucent.
                        const uint32_t t = reinterpret_cast<const uint16_t*>(row)[i];
                        // Each four-bit channel moves to the upper half of its byte and the lower
                        // half stays 0: 0xF084 becomes 0xF0008040.
                        v = ((t >> 12) & 15) << 28 | ((t >> 8) & 15) << 20 | ((t >> 4) & 15) << 12 | (t & 15) << 4;
                        break;
                    }
                    case TextureFormat_R5G6B5: {
                        const uint32_t t = reinterpret_cast<const uint16_t*>(row)[i];
                        // This format has no alpha, so the pixel is made opaque. The low bits lost
                        // in storage stay 0: 0xFFFF reads back as 0xFFF8FCF8.
                        v = 0xFF000000u | ((t >> 11) & 31) << 19 | ((t >> 5) & 63) << 10 | (t & 31) << 3;
                        break;
                    }
                    default: {
                        const PALETTEENTRY& e = palette[row[i]];
                        v = uint32_t(e.peFlags) << 24 | uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 |
                            e.peBlue;
                        break;
                    }
                    }
                    out[x - left] = v;
                }
            }
            CheckResult(piece.mTexture->Unlock(nullptr), "Texture Unlock");
        }
    }
    return true;
}

// ---- Drawing ---------------------------------------------------------------------------------

void D3DInterface::FillRect(const Rect& r, const Color& c, int drawMode)
{
    if (!BeginScene())
        return;
    SetDrawMode(drawMode);
    const uint32_t colour = c.ToInt();
    // Top left, bottom left, top right, bottom right: the zigzag order a triangle strip needs to
    // cover the rectangle with two triangles.
    float corners[4][2] = {{float(r.mX), float(r.mY)},
                           {float(r.mX), float(r.mY + r.mHeight)},
                           {float(r.mX + r.mWidth), float(r.mY)},
                           {float(r.mX + r.mWidth), float(r.mY + r.mHeight)}};
    D3DTLVERTEX q[4];
    for (int k = 0; k < 4; ++k) {
        float p[2] = {corners[k][0], corners[k][1]};
        // The top entry alone is enough, as PushTransform has already combined it with those below
        // when asked to.
        if (!mTransformStack.empty())
            mTransformStack.back().TransformPoint(p, corners[k]);
        // Pixel centres lie on whole coordinates in Direct3D 7. Moving the edges by half a pixel
        // makes x 10 and width 5 run from 9.5 to 14.5, which covers pixels 10 to 14 exactly.
        q[k] = ScreenVertex(p[0] - 0.5f, p[1] - 0.5f, colour);
    }
    // A texture left bound by an earlier image would be multiplied into the plain colour.
    if (CheckResult(mDevice->SetTexture(0, nullptr), "SetTexture NULL"))
        return;
    CheckResult(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, 0), "DrawPrimitive (Rect)");
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& c, int drawMode)
{
    if (!BeginScene())
        return;
    SetDrawMode(drawMode);
    float a[2] = {float(x1), float(y1)}, b[2] = {float(x2), float(y2)};
    if (!mTransformStack.empty()) {
        // The inputs are copied so that TransformPoint does not read from the array it is writing.
        const float pa[2] = {a[0], a[1]}, pb[2] = {b[0], b[1]};
        mTransformStack.back().TransformPoint(a, pa);
        mTransformStack.back().TransformPoint(b, pb);
    }
    const uint32_t colour = c.ToInt();
    // The short last segment makes the end point drawn.
    D3DTLVERTEX v[3] = {ScreenVertex(a[0], a[1], colour), ScreenVertex(b[0], b[1], colour),
                        ScreenVertex(b[0] + 0.5f, b[1] + 0.5f, colour)};
    if (CheckResult(mDevice->SetTexture(0, nullptr), "SetTexture NULL"))
        return;
    CheckResult(mDevice->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, v, 3, 0), "DrawPrimitive (Line)");
}

// Draws the points as a fan round the first one, which fills convex polygons correctly. The offset
// is added before the pushed transform, and clipping comes after it, so clip is in screen
// coordinates.
void D3DInterface::FillPolygon(const Point* points, int count, const Rect* clip, const Color& c, int drawMode, int tx,
                               int ty)
{
    if (count < 3 || !points)
        return;
    if (!BeginScene())
        return;
    SetDrawMode(drawMode);
    if (CheckResult(mDevice->SetTexture(0, nullptr), "SetTexture NULL"))
        return;
    const uint32_t colour = c.ToInt();
    TLVertexList list;
    for (int i = 0; i < count; ++i) {
        float p[2] = {float(points[i].mX + tx), float(points[i].mY + ty)};
        if (!mTransformStack.empty()) {
            const float q[2] = {p[0], p[1]};
            mTransformStack.back().TransformPoint(p, q);
        }
        list.Push(ScreenVertex(p[0], p[1], colour));
    }
    if (clip)
        DrawClippedFan(*clip, list);
    else
        CheckResult(mDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, list.Data(), uint32_t(list.Count()), 0),
                    "DrawPrimitive (FillPoly)");
}

// Cuts against left, top, right and bottom in turn, with a and b swapping roles as input and
// output. The result of the last cut is in b; fewer than three vertices means nothing is left to
// draw. A convex polygon stays convex through the cuts, so a fan still fits.
void D3DInterface::DrawClippedFan(const Rect& clip, const TLVertexList& polygon)
{
    TLVertexList a, b;
    ClipPolygon(0, float(clip.mX), true, polygon, a);
    ClipPolygon(1, float(clip.mY), true, a, b);
    ClipPolygon(0, float(clip.mX + clip.mWidth), false, b, a);
    ClipPolygon(1, float(clip.mY + clip.mHeight), false, a, b);
    if (b.Count() > 2)
        CheckResult(mDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, b.Data(), uint32_t(b.Count()), 0),
                    "DrawPrimitive (Tri) 2");
}

// Colours come from the vertices, not from the Color argument, and the vertex positions are taken
// directly as screen coordinates.
void D3DInterface::DrawTriangle(const TexturedVertex& a, const TexturedVertex& b, const TexturedVertex& c,
                                const Color&, int drawMode)
{
    if (!BeginScene())
        return;
    SetDrawMode(drawMode);
    D3DTLVERTEX v[3] = {ScreenVertex(a.x, a.y, a.color), ScreenVertex(b.x, b.y, b.color),
                        ScreenVertex(c.x, c.y, c.color)};
    if (CheckResult(mDevice->SetTexture(0, nullptr), "SetTexture NULL"))
        return;
    CheckResult(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 3, 0), "DrawPrimitive (Tri) 5");
}

// The short path, for use without a pushed transform. With one, the image goes through the matrix
// path instead, where filtering is linear whatever the linear argument says.
void D3DInterface::Blt(MemoryImage* image, float x, float y, const Rect& src, const Color& c, int drawMode,
                       bool linear)
{
    if (!mTransformStack.empty()) {
        BltClipped(image, x, y, src, nullptr, c, drawMode);
        return;
    }
    if (!BeginScene() || !PrepareTexture(image))
        return;
    SetDrawMode(drawMode);
    SetLinearFilter(linear);
    image->mTextureData->Blt(this, x, y, src, c);
}

// Expresses the position as a matrix so that BltTransformed can handle both the clip and any
// pushed transform.
void D3DInterface::BltClipped(MemoryImage* image, float x, float y, const Rect& src, const Rect* clip, const Color& c,
                              int drawMode)
{
    Matrix3x3 m;
    m.Translate(x, y);
    BltTransformed(image, clip, c, drawMode, src, m, true, 0.0f, 0.0f, false);
}

// Shifts the image left by its width, flips it, then moves it into place. For width 32 and x 100,
// the left edge goes 0, -32, 32, 132 and the right edge 32, 0, 0, 100, so the flipped image still
// fills 100 to 132.
void D3DInterface::BltMirror(MemoryImage* image, float x, float y, const Rect& src, const Color& c, int drawMode,
                             bool linear)
{
    Matrix3x3 m;
    m.Translate(-float(src.mWidth), 0.0f);
    m.Scale(-1.0f, 1.0f);
    m.Translate(x, y);
    BltTransformed(image, nullptr, c, drawMode, src, m, linear, 0.0f, 0.0f, false);
}

void D3DInterface::StretchBlt(MemoryImage* image, const Rect& dest, const Rect& src, const Rect* clip, const Color& c,
                              int drawMode, bool fastStretch, bool mirror)
{
    // An empty source would make the scale factors below divide by zero.
    if (src.mWidth <= 0 || src.mHeight <= 0)
        return;
    float sx = float(dest.mWidth) / float(src.mWidth);
    const float sy = float(dest.mHeight) / float(src.mHeight);
    Matrix3x3 m;
    // The shift happens in source units, before scaling. A 20 wide source drawn 40 wide has sx -2:
    // its left edge goes 0, -20, 40 and its right edge 20, 0, 0.
    if (mirror) {
        m.Translate(-float(src.mWidth), 0.0f);
        sx = -sx;
    }
    m.Scale(sx, sy);
    m.Translate(float(dest.mX), float(dest.mY));
    // A fast stretch asks for point filtering, though a pushed transform makes it linear anyway.
    BltTransformed(image, clip, c, drawMode, src, m, !fastStretch, 0.0f, 0.0f, false);
}

// Moves the pivot (cx, cy) to the origin, rotates, and moves it back along with the position. The
// pivot thus lands on (x + cx, y + cy) at any angle.
void D3DInterface::BltRotated(MemoryImage* image, float x, float y, const Rect& src, const Rect* clip, const Color& c,
                              int drawMode, double angle, float cx, float cy)
{
    Matrix3x3 m;
    m.Translate(-cx, -cy);
    m.Rotate(float(angle));
    m.Translate(cx + x, cy + y);
    BltTransformed(image, clip, c, drawMode, src, m, true, 0.0f, 0.0f, false);
}

// The common end of the clipped, mirrored, stretched and rotated draws. The clip rectangle is
// handed on unchanged, so pushed transforms do not move it.
void D3DInterface::BltTransformed(MemoryImage* image, const Rect* clip, const Color& c, int drawMode, const Rect& src,
                                  const Matrix3x3& transform, bool linear, float tx, float ty, bool center)
{
    if (!BeginScene() || !PrepareTexture(image))
        return;
    SetDrawMode(drawMode);
    if (mTransformStack.empty()) {
        SetLinearFilter(linear);
        image->mTextureData->BltTransformed(this, transform, src, c, clip, tx, ty, center);
        return;
    }
    // Under a pushed transform the linear argument is ignored and filtering is linear.
    SetLinearFilter(true);
    const Matrix3x3& top = mTransformStack.back();
    // The offset has to be applied before the pushed top, so it is built into the matrix here, and
    // centring with it. The call below then passes a zero offset and no centring, or both would be
    // applied twice.
    if (tx != 0.0f || ty != 0.0f) {
        // Centring first, then the transform, the offset and the pushed top.
        Matrix3x3 m = transform;
        if (center) {
            Matrix3x3 centre;
            centre.Translate(-float(src.mWidth) * 0.5f, -float(src.mHeight) * 0.5f);
            Matrix3x3::Multiply(transform, m, centre);
        }
        Matrix3x3 t;
        t.Translate(tx, ty);
        Matrix3x3 r1, r2;
        Matrix3x3::Multiply(t, r1, m);
        Matrix3x3::Multiply(top, r2, r1);
        image->mTextureData->BltTransformed(this, r2, src, c, clip, 0.0f, 0.0f, false);
    } else {
        // Without an offset, one product is enough, and centring can be left to the texture data
        // since it precedes the whole matrix.
        Matrix3x3 r;
        Matrix3x3::Multiply(top, r, transform);
        image->mTextureData->BltTransformed(this, r, src, c, clip, tx, ty, center);
    }
}

// Takes triangles as arrays of three vertices; the other two overloads repack their input and end
// here. The Color argument is not read.
void D3DInterface::DrawTexturedTriangles(const TexturedVertex (*triangles)[3], int count, const Color&, int drawMode,
                                         MemoryImage* texture, float tx, float ty, bool linear)
{
    if (!BeginScene() || !PrepareTexture(texture))
        return;
    SetDrawMode(drawMode);
    SetLinearFilter(linear);
    texture->mTextureData->DrawTriangles(this, triangles, count, tx, ty);
}

void D3DInterface::DrawTexturedTriangles(const TexturedVertex* vertices, int triangleCount, const Color& c,
                                         int drawMode, MemoryImage* texture, float tx, float ty, bool linear)
{
    // Copies three vertices at a time into the array form, so vertices must hold 3 * triangleCount
    // entries. Each triangle is a draw of its own.
    for (int i = 0; i < triangleCount; ++i) {
        TexturedVertex triangle[1][3] = {{vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]}};
        DrawTexturedTriangles(triangle, 1, c, drawMode, texture, tx, ty, linear);
    }
}

void D3DInterface::DrawTexturedTriangles(const std::vector<TexturedVertex>& vertices, const Color& c, int drawMode,
                                         MemoryImage* texture, float tx, float ty, bool linear)
{
    constexpr int kBatch = 100;
    TexturedVertex batch[kBatch][3];
    // Vertices that do not complete a triangle are dropped: 7 vertices make 2 triangles.
    const int total = int(vertices.size() / 3);
    // Batches of up to 100 let the copy live in a fixed array on the stack. 250 triangles are sent
    // as 100, 100 and 50.
    for (int first = 0; first < total; first += kBatch) {
        const int count = std::min(kBatch, total - first);
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k)
                batch[i][k] = vertices[size_t(3 * (first + i) + k)];
        DrawTexturedTriangles(batch, count, c, drawMode, texture, tx, ty, linear);
    }
}

// When concatenating, the new matrix acts first and the earlier top after it, and the product is
// stored. An entry is thus complete in itself, and drawing looks only at the top. Without
// concatenation the new matrix stands alone until it is popped.
void D3DInterface::PushTransform(const Matrix3x3& m, bool concatenate)
{
    if (concatenate && !mTransformStack.empty()) {
        Matrix3x3 r;
        Matrix3x3::Multiply(mTransformStack.back(), r, m);
        mTransformStack.push_back(r);
    } else {
        mTransformStack.push_back(m);
    }
}

void D3DInterface::PopTransform()
{
    // Popping an empty vector is undefined behaviour, so a surplus pop is ignored.
    if (!mTransformStack.empty())
        mTransformStack.pop_back();
}

} // namespace Orvo
