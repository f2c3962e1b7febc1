/*
 * Answers the Direct3D 7 interfaces in software, on top of DirectDraw surfaces. Direct3DInstall
 * stores a rasterizer and hooks DirectDraw's interface query, which hands out a Direct3DImpl; its
 * CreateDevice makes a DeviceImpl bound to one target surface. The device mostly records states,
 * viewport and textures, and DrawPrimitive turns them into a snapshot, locks the surfaces and
 * passes points, lines and triangles to the rasterizer. Config, failure rules and the rasterizer
 * pointer are process-wide behind one mutex. Drawing needs an installed rasterizer and a
 * BeginScene first, while Clear works outside a scene too.
 */
#include "platform/Direct3D.h"

#include "platform/CallFailures.h"
#include "platform/DirectDrawFormats.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

const GUID IID_IDirect3D7 = {0xF5049E77, 0x4861, 0x11D2, {0xA4, 0x07, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
// The one device type CreateDevice accepts, and the one GetCaps reports back, so the two must go
// on using the same value.
const GUID IID_IDirect3DHALDevice = {0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};

namespace {

// Shared by all devices of the process. The mutex is not recursive, so the helpers below take it
// briefly and let go before anything else is called.
struct D3DState {
    std::mutex mutex;
    Direct3DConfig config;
    Orvo::CallFailures failures;
    // Not owned. Null until Direct3DInstall; while it is null, CreateDevice and DrawPrimitive
    // answer DDERR_NO3D.
    Direct3DRasterizer* rasterizer = nullptr;
};

// Kept apart from D3DState and atomic, so that objects can come and go without taking the mutex.
std::atomic<int> gLiveObjects{0};

// The state is made on first use and never deleted, so a device released by a static destructor at
// exit still finds a live mutex.
D3DState& State()
{
    static D3DState* state = new D3DState;
    return *state;
}

// True when a failure rule applies to this call; result then holds the code the method must
// return.
bool Fails(const char* call, HRESULT& result)
{
    D3DState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.failures.Fails(call, result);
}

// Returns from the enclosing method when a rule applies. It stands first in a method, ahead of
// argument checks and state changes, so a forced failure leaves the device as it was. The do/while
// makes it a single statement.
#define D3D_INJECT(name)               \
    do {                               \
        HRESULT injected_;             \
        if (Fails(name, injected_))    \
            return injected_;          \
    } while (0)

// Copies the config under the lock, so that one call works with the same settings from start to
// end even if they are reset meanwhile.
Direct3DConfig ConfigSnapshot()
{
    D3DState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.config;
}

// The lock covers reading the pointer, not the use of the object afterwards: whoever installs a
// rasterizer must keep it alive while devices may still draw with it.
Direct3DRasterizer* Rasterizer()
{
    D3DState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.rasterizer;
}

// The count starts at 1, so a freshly made object already belongs to the caller that receives it,
// with no AddRef. The destructor is neither virtual nor public, so deletion has to go through
// DoRelease.
class RefCounted {
protected:
    uint32_t DoAddRef() { return ++mRefs; }
    // Self is the concrete class, so delete runs its full destructor. The count is returned from
    // the local copy because mRefs is gone once the object is deleted.
    template <class Self>
    uint32_t DoRelease(Self* self)
    {
        uint32_t n = --mRefs;
        if (n == 0)
            delete self;
        return n;
    }
    RefCounted() { gLiveObjects++; }
    ~RefCounted() { gLiveObjects--; }

private:
    std::atomic<uint32_t> mRefs{1};
};

class Direct3DImpl;

class DeviceImpl : public IDirect3DDevice7, public RefCounted {
public:
    DeviceImpl(Direct3DImpl* d3d, IDirectDrawSurface7* target, const DDSURFACEDESC2& desc);
    ~DeviceImpl() override;

    // The device hands out no other interface, nor itself under its own id; out is still cleared
    // so the caller is not left with a stale pointer.
    HRESULT QueryInterface(REFIID, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return DoAddRef(); }
    uint32_t Release() override { return DoRelease(this); }

    HRESULT GetCaps(D3DDEVICEDESC7* desc) override;
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override;
    HRESULT BeginScene() override
    {
        D3D_INJECT("BeginScene");
        if (mInScene)
            return D3DERR_SCENE_IN_SCENE;
        mInScene = true;
        return D3D_OK;
    }
    // The flag is cleared before the rasterizer is told, and the mutex is already free by then, so
    // SceneEnded may itself call functions that take it. Without a rasterizer the scene still ends
    // normally.
    HRESULT EndScene() override
    {
        D3D_INJECT("EndScene");
        if (!mInScene)
            return D3DERR_SCENE_NOT_IN_SCENE;
        mInScene = false;
        if (Direct3DRasterizer* rasterizer = Rasterizer())
            rasterizer->SceneEnded();
        return D3D_OK;
    }
    HRESULT GetDirect3D(IDirect3D7** out) override;
    HRESULT SetRenderTarget(IDirectDrawSurface7* target, uint32_t flags) override;
    // The caller gets its own reference and must release it. mTarget is never null during the
    // device's life, so no check is needed.
    HRESULT GetRenderTarget(IDirectDrawSurface7** out) override
    {
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = mTarget;
        mTarget->AddRef();
        return D3D_OK;
    }
    HRESULT Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT7* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT7* viewport) override
    {
        if (!viewport)
            return DDERR_INVALIDPARAMS;
        *viewport = mViewport;
        return D3D_OK;
    }
    // Only the index is checked, as it addresses the array directly; the value is stored as given
    // and first matters when a draw reads it. State 0 is refused, so slot 0 stays unused.
    HRESULT SetRenderState(uint32_t state, uint32_t value) override
    {
        D3D_INJECT("SetRenderState");
        if (state == 0 || state >= kD3DRenderStateCount)
            return DDERR_INVALIDPARAMS;
        mRenderStates[state] = value;
        return D3D_OK;
    }
    HRESULT GetRenderState(uint32_t state, uint32_t* value) override
    {
        if (!value || state == 0 || state >= kD3DRenderStateCount)
            return DDERR_INVALIDPARAMS;
        *value = mRenderStates[state];
        return D3D_OK;
    }
    HRESULT SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override
    {
        D3D_INJECT("SetTextureStageState");
        if (stage >= kD3DStageCount || state == 0 || state >= kD3DStageStateCount)
            return DDERR_INVALIDPARAMS;
        // D3DTSS_ADDRESS sets both axes at once. Drawing reads only the U and V entries, so
        // without this copy the combined state would have no effect. Setting U or V alone later
        // leaves the combined entry at its old value.
        if (state == D3DTSS_ADDRESS) {
            mStageStates[stage][D3DTSS_ADDRESSU] = value;
            mStageStates[stage][D3DTSS_ADDRESSV] = value;
        }
        mStageStates[stage][state] = value;
        return D3D_OK;
    }
    HRESULT GetTextureStageState(uint32_t stage, uint32_t state, uint32_t* value) override
    {
        if (!value || stage >= kD3DStageCount || state == 0 || state >= kD3DStageStateCount)
            return DDERR_INVALIDPARAMS;
        *value = mStageStates[stage][state];
        return D3D_OK;
    }
    HRESULT SetTexture(uint32_t stage, IDirectDrawSurface7* texture) override;
    HRESULT GetTexture(uint32_t stage, IDirectDrawSurface7** out) override
    {
        if (!out || stage >= kD3DStageCount)
            return DDERR_INVALIDPARAMS;
        *out = mTextures[stage];
        if (*out)
            (*out)->AddRef();
        return D3D_OK;
    }
    HRESULT DrawPrimitive(uint32_t primitiveType, uint32_t vertexFormat, const void* vertices, uint32_t count,
                          uint32_t flags) override;

private:
    void SetDefaultStates();
    D3DRasterState ResolveState(const Direct3DConfig& config) const;
    bool Culled(const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c) const;

    // The device holds a reference on its Direct3DImpl, so the caller may release that object
    // first and the device keeps working.
    Direct3DImpl* mD3D;
    IDirectDrawSurface7* mTarget;
    int mTargetWidth = 0;
    int mTargetHeight = 0;
    D3DPixelLayout mTargetLayout = D3DPixelLayout::Unknown;
    // Lies within the target at all times: SetViewport checks it against the target's size, and a
    // change of target resets it to the whole surface.
    D3DVIEWPORT7 mViewport{};
    bool mInScene = false;
    uint32_t mRenderStates[kD3DRenderStateCount] = {};
    uint32_t mStageStates[kD3DStageCount][kD3DStageStateCount] = {};
    // A non-null entry holds one reference, taken in SetTexture and given back on replacement or
    // in the destructor.
    IDirectDrawSurface7* mTextures[kD3DStageCount] = {};
};

class Direct3DImpl : public IDirect3D7, public RefCounted {
public:
    // Keeps DirectDraw alive as long as this object lives, and, through the device's reference to
    // this object, as long as a device does.
    explicit Direct3DImpl(IDirectDraw7* dd) : mDirectDraw(dd) { mDirectDraw->AddRef(); }
    ~Direct3DImpl() override { mDirectDraw->Release(); }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (iid == IID_IDirect3D7) {
            AddRef();
            *out = static_cast<IDirect3D7*>(this);
            return D3D_OK;
        }
        // Passed on to the DirectDraw object this one was made from, so a program can get back
        // from Direct3D to it.
        if (iid == IID_IDirectDraw7)
            return mDirectDraw->QueryInterface(iid, out);
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return DoAddRef(); }
    uint32_t Release() override { return DoRelease(this); }

    HRESULT CreateDevice(REFIID deviceType, IDirectDrawSurface7* target, IDirect3DDevice7** out) override
    {
        D3D_INJECT("CreateDevice");
        if (!out || !target)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!(deviceType == IID_IDirect3DHALDevice))
            return DDERR_INVALIDPARAMS;
        // A device could not draw without a rasterizer, so it is refused here instead of at its
        // first DrawPrimitive.
        if (!Rasterizer())
            return DDERR_NO3D;
        DDSURFACEDESC2 desc{};
        // DirectDraw expects the caller to fill in the size before it writes a description. The
        // same description then gives the new device its width, height and first viewport.
        desc.dwSize = sizeof(desc);
        HRESULT hr = target->GetSurfaceDesc(&desc);
        if (FAILED(hr))
            return hr;
        if (!Direct3DIsTargetLayout(Direct3DClassifyFormat(desc.ddpfPixelFormat)))
            return DDERR_INVALIDPIXELFORMAT;
        *out = new DeviceImpl(this, target, desc);
        return D3D_OK;
    }

    IDirectDraw7* mDirectDraw;
};

// Direct3DInstall registers this with DirectDraw. A successful query makes a new Direct3DImpl with
// a count of 1, so two queries give two separate objects.
HRESULT QueryHook(IDirectDraw7* dd, REFIID iid, void** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!(iid == IID_IDirect3D7))
        return E_NOINTERFACE;
    *out = static_cast<IDirect3D7*>(new Direct3DImpl(dd));
    return D3D_OK;
}

// ---- Device --------------------------------------------------------------------------------

DeviceImpl::DeviceImpl(Direct3DImpl* d3d, IDirectDrawSurface7* target, const DDSURFACEDESC2& desc)
    : mD3D(d3d), mTarget(target)
{
    mD3D->AddRef();
    mTarget->AddRef();
    mTargetWidth = int(desc.dwWidth);
    mTargetHeight = int(desc.dwHeight);
    mTargetLayout = Direct3DClassifyFormat(desc.ddpfPixelFormat);
    mViewport = {0, 0, desc.dwWidth, desc.dwHeight, 0.0f, 1.0f};
    SetDefaultStates();
}

// Surfaces are released before mD3D, because releasing mD3D may delete it and drop its hold on
// DirectDraw.
DeviceImpl::~DeviceImpl()
{
    for (IDirectDrawSurface7*& t : mTextures)
        if (t) {
            t->Release();
            t = nullptr;
        }
    mTarget->Release();
    mD3D->Release();
}

// Entries not named here stay 0 from the member initialisers. Stage 0 starts by multiplying
// texture and current colour and taking alpha from the texture; later stages start disabled.
// Changing a value here changes how a program that never sets that state is drawn.
void DeviceImpl::SetDefaultStates()
{
    mRenderStates[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
    mRenderStates[D3DRENDERSTATE_ZENABLE] = 0;
    mRenderStates[D3DRENDERSTATE_FILLMODE] = 3;
    mRenderStates[D3DRENDERSTATE_SHADEMODE] = 2;
    mRenderStates[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    mRenderStates[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    mRenderStates[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    mRenderStates[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    mRenderStates[D3DRENDERSTATE_DITHERENABLE] = 0;
    mRenderStates[D3DRENDERSTATE_ALPHABLENDENABLE] = 0;
    mRenderStates[D3DRENDERSTATE_SPECULARENABLE] = 0;
    mRenderStates[D3DRENDERSTATE_LIGHTING] = 1;
    mRenderStates[D3DRENDERSTATE_COLORVERTEX] = 1;
    for (uint32_t stage = 0; stage < kD3DStageCount; ++stage) {
        uint32_t* s = mStageStates[stage];
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        s[D3DTSS_TEXCOORDINDEX] = stage;
        s[D3DTSS_ADDRESS] = D3DTADDRESS_WRAP;
        s[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        s[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        s[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        s[D3DTSS_MINFILTER] = D3DTFN_POINT;
        s[D3DTSS_MIPFILTER] = D3DTFP_NONE;
    }
}

HRESULT DeviceImpl::GetCaps(D3DDEVICEDESC7* desc)
{
    D3D_INJECT("GetCaps");
    if (!desc)
        return DDERR_INVALIDPARAMS;
    const Direct3DConfig config = ConfigSnapshot();
    // Clears the whole description first, so a capability not set below reads as absent.
    std::memset(desc, 0, sizeof(*desc));
    desc->dpcLineCaps.dwSize = sizeof(D3DPRIMCAPS);
    desc->dpcTriCaps.dwSize = sizeof(D3DPRIMCAPS);
    desc->dpcTriCaps.dwTextureCaps = config.triTextureCaps;
    desc->dpcLineCaps.dwTextureCaps = config.triTextureCaps;
    constexpr uint32_t kBlendCaps = 0x3FF; // zero .. inverse destination colour
    desc->dpcTriCaps.dwSrcBlendCaps = kBlendCaps;
    desc->dpcTriCaps.dwDestBlendCaps = kBlendCaps;
    desc->dpcLineCaps.dwSrcBlendCaps = kBlendCaps;
    desc->dpcLineCaps.dwDestBlendCaps = kBlendCaps;
    desc->dwDeviceRenderBitDepth = 0x500 | 0x400; // 16 and 32 bits
    desc->dwMinTextureWidth = config.minTextureWidth;
    desc->dwMinTextureHeight = config.minTextureHeight;
    desc->dwMaxTextureWidth = config.maxTextureWidth;
    desc->dwMaxTextureHeight = config.maxTextureHeight;
    desc->dwMaxTextureRepeat = 0;
    desc->dwMaxTextureAspectRatio = config.maxTextureAspectRatio;
    desc->dwFVFCaps = 1;
    // One stage and one texture, in line with drawing: DrawPrimitive and ResolveState look at
    // stage 0 alone.
    desc->wMaxTextureBlendStages = 1;
    desc->wMaxSimultaneousTextures = 1;
    desc->dvMaxVertexW = 1.0e10f;
    desc->deviceGUID = IID_IDirect3DHALDevice;
    return D3D_OK;
}

HRESULT DeviceImpl::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context)
{
    D3D_INJECT("EnumTextureFormats");
    if (!callback)
        return DDERR_INVALIDPARAMS;
    const uint32_t formats = ConfigSnapshot().textureFormats;
    // Walks the format bits from the lowest up and stops after kD3DFormatX1R5G5B5. A new format
    // with a higher bit would not be listed until this bound is moved.
    for (uint32_t bit = 1; bit <= kD3DFormatX1R5G5B5; bit <<= 1) {
        if (!(formats & bit))
            continue;
        // A local copy, gone after this round, so the callback must copy what it wants to keep.
        // Its cancel answer ends the listing early but still counts as success.
        DDPIXELFORMAT f = Direct3DFormatFor(bit);
        if (callback(&f, context) == HRESULT(D3DENUMRET_CANCEL))
            break;
    }
    return D3D_OK;
}

HRESULT DeviceImpl::GetDirect3D(IDirect3D7** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = mD3D;
    mD3D->AddRef();
    return D3D_OK;
}

HRESULT DeviceImpl::SetRenderTarget(IDirectDrawSurface7* target, uint32_t)
{
    D3D_INJECT("SetRenderTarget");
    if (!target)
        return DDERR_INVALIDPARAMS;
    // Setting the current target again is a no-op, so it also keeps the viewport the program has
    // chosen.
    if (target == mTarget)
        return D3D_OK;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    HRESULT hr = target->GetSurfaceDesc(&desc);
    if (FAILED(hr))
        return hr;
    D3DPixelLayout layout = Direct3DClassifyFormat(desc.ddpfPixelFormat);
    if (!Direct3DIsTargetLayout(layout))
        return DDERR_INVALIDPIXELFORMAT;
    // Nothing has changed up to here, so a refused surface leaves the old target, size and
    // viewport in place.
    target->AddRef();
    mTarget->Release();
    mTarget = target;
    mTargetWidth = int(desc.dwWidth);
    mTargetHeight = int(desc.dwHeight);
    mTargetLayout = layout;
    // The old viewport might reach outside the new surface, so it goes back to the full size with
    // depth 0 to 1.
    mViewport = {0, 0, desc.dwWidth, desc.dwHeight, 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT DeviceImpl::SetViewport(const D3DVIEWPORT7* viewport)
{
    D3D_INJECT("SetViewport");
    if (!viewport)
        return DDERR_INVALIDPARAMS;
    // Summed in 64 bits so that large values cannot wrap. With x = 0xFFFFFFFF and width 2, a
    // 32-bit sum would be 1 and pass; here it is 0x100000001 and is refused.
    const uint64_t right = uint64_t(viewport->dwX) + viewport->dwWidth;
    const uint64_t bottom = uint64_t(viewport->dwY) + viewport->dwHeight;
    if (viewport->dwWidth == 0 || viewport->dwHeight == 0 || right > uint64_t(mTargetWidth) ||
        bottom > uint64_t(mTargetHeight))
        return DDERR_INVALIDPARAMS;
    // Written as a negated test so that a NaN depth, for which each comparison is false, is
    // refused as well.
    if (!(viewport->dvMinZ >= 0.0f && viewport->dvMaxZ <= 1.0f && viewport->dvMinZ <= viewport->dvMaxZ))
        return DDERR_INVALIDPARAMS;
    mViewport = *viewport;
    return D3D_OK;
}

HRESULT DeviceImpl::SetTexture(uint32_t stage, IDirectDrawSurface7* texture)
{
    D3D_INJECT("SetTexture");
    if (stage >= kD3DStageCount)
        return DDERR_INVALIDPARAMS;
    if (texture) {
        DDPIXELFORMAT format{};
        format.dwSize = sizeof(format);
        HRESULT hr = texture->GetPixelFormat(&format);
        if (FAILED(hr))
            return hr;
        if (!Direct3DIsTextureLayout(Direct3DClassifyFormat(format)))
            return D3DERR_WRONGTEXTUREFORMAT;
        // The new texture gains its reference before the old one is released. Binding the same
        // surface again therefore cannot drop its count to zero in between. A null texture skips
        // the checks and just empties the stage.
        texture->AddRef();
    }
    if (mTextures[stage])
        mTextures[stage]->Release();
    mTextures[stage] = texture;
    return D3D_OK;
}

// Locks a surface for the length of one call and unlocks it on the way out.
class SurfaceLock {
public:
    SurfaceLock(IDirectDrawSurface7* surface, uint32_t flags) : mSurface(surface)
    {
        std::memset(&mDesc, 0, sizeof(mDesc));
        mDesc.dwSize = sizeof(mDesc);
        mResult = surface->Lock(nullptr, &mDesc, flags | DDLOCK_WAIT, nullptr);
    }
    ~SurfaceLock()
    {
        // Unlocks only what was really locked, so the early returns in Clear and DrawPrimitive
        // need no clean-up of their own.
        if (SUCCEEDED(mResult))
            mSurface->Unlock(nullptr);
    }
    HRESULT Result() const { return mResult; }
    // The pixel pointer is good only while this lock lives, and only when Result() is a success;
    // callers check that first.
    D3DRasterSurface Raster() const
    {
        D3DRasterSurface r;
        r.bits = static_cast<uint8_t*>(mDesc.lpSurface);
        r.pitch = mDesc.lPitch;
        r.width = int(mDesc.dwWidth);
        r.height = int(mDesc.dwHeight);
        r.layout = Direct3DClassifyFormat(mDesc.ddpfPixelFormat);
        return r;
    }

private:
    IDirectDrawSurface7* mSurface;
    DDSURFACEDESC2 mDesc;
    HRESULT mResult;
};

HRESULT DeviceImpl::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float, uint32_t)
{
    D3D_INJECT("Clear");
    // The device has no depth or stencil buffer, so asking for either fails the whole call, even
    // when the colour target is asked for too.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0)
        return D3DERR_ZBUFFER_NOTPRESENT;
    if (!(flags & D3DCLEAR_TARGET))
        return DDERR_INVALIDPARAMS;
    if (count > 0 && !rects)
        return DDERR_INVALIDPARAMS;
    SurfaceLock lock(mTarget, DDLOCK_WRITEONLY);
    if (FAILED(lock.Result()))
        return lock.Result();
    const D3DRasterSurface t = lock.Raster();
    const int bpp = Direct3DBytesPerPixel(t.layout);
    const D3DRECT whole = {int32_t(mViewport.dwX), int32_t(mViewport.dwY), int32_t(mViewport.dwX + mViewport.dwWidth),
                           int32_t(mViewport.dwY + mViewport.dwHeight)};
    // With no rectangles given, the loop runs once over the whole viewport.
    const uint32_t n = count > 0 ? count : 1;
    for (uint32_t i = 0; i < n; ++i) {
        const D3DRECT r = count > 0 ? rects[i] : whole;
        // Each rectangle is cut to the viewport and to the locked surface, right and bottom edges
        // excluded. In a 640x480 viewport at the origin, {-10, 20, 700, 30} clears x 0 to 639 and
        // y 20 to 29. A rectangle that is inverted or wholly outside leaves nothing to loop over.
        const int x1 = std::max({r.x1, whole.x1, 0});
        const int y1 = std::max({r.y1, whole.y1, 0});
        const int x2 = std::min({r.x2, whole.x2, t.width});
        const int y2 = std::min({r.y2, whole.y2, t.height});
        for (int y = y1; y < y2; ++y) {
            uint8_t* row = t.bits + size_t(y) * t.pitch;
            for (int x = x1; x < x2; ++x)
                Direct3DWritePixel(t.layout, row + size_t(x) * bpp, color);
        }
    }
    return D3D_OK;
}

// Gathers what the rasterizer needs into one plain value, so it never reads the device's arrays.
// Any filter other than point counts as linear, and the two fault settings come from the config,
// not from the program's states.
D3DRasterState DeviceImpl::ResolveState(const Direct3DConfig& config) const
{
    D3DRasterState s;
    const uint32_t* st = mStageStates[0];
    s.blend = mRenderStates[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    s.srcBlend = mRenderStates[D3DRENDERSTATE_SRCBLEND];
    s.destBlend = mRenderStates[D3DRENDERSTATE_DESTBLEND];
    s.colorOp = st[D3DTSS_COLOROP];
    s.colorArg1 = st[D3DTSS_COLORARG1];
    s.colorArg2 = st[D3DTSS_COLORARG2];
    s.alphaOp = st[D3DTSS_ALPHAOP];
    s.alphaArg1 = st[D3DTSS_ALPHAARG1];
    s.alphaArg2 = st[D3DTSS_ALPHAARG2];
    s.addressU = st[D3DTSS_ADDRESSU];
    s.addressV = st[D3DTSS_ADDRESSV];
    s.linearMag = st[D3DTSS_MAGFILTER] != D3DTFG_POINT;
    s.linearMin = st[D3DTSS_MINFILTER] != D3DTFN_POINT;
    s.faultIgnoreBlend = config.faultIgnoreBlend;
    s.faultClipShift = config.faultClipShift;
    return s;
}

bool DeviceImpl::Culled(const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c) const
{
    const uint32_t mode = mRenderStates[D3DRENDERSTATE_CULLMODE];
    if (mode != D3DCULL_CW && mode != D3DCULL_CCW)
        return false;
    // With y pointing down, a positive area is clockwise on the screen.
    const float area = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
    // For a (0,0), b (10,0), c (0,10) the area is 10*10 - 0*0 = 100, clockwise: dropped under
    // D3DCULL_CW, kept under the default D3DCULL_CCW. Both tests are strict, so a triangle of zero
    // area is kept in either mode.
    return mode == D3DCULL_CW ? area > 0.0f : area < 0.0f;
}

HRESULT DeviceImpl::DrawPrimitive(uint32_t primitiveType, uint32_t vertexFormat, const void* vertices,
                                  uint32_t count, uint32_t)
{
    D3D_INJECT("DrawPrimitive");
    if (!mInScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    if (vertexFormat != D3DFVF_TLVERTEX)
        return D3DERR_INVALIDVERTEXTYPE;
    if (primitiveType < D3DPT_POINTLIST || primitiveType > D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDPRIMITIVETYPE;
    if (!vertices)
        return DDERR_INVALIDPARAMS;
    // An empty draw succeeds, but only after the scene, vertex format, primitive type and pointer
    // have passed their checks.
    if (count == 0)
        return D3D_OK;
    Direct3DRasterizer* rasterizer = Rasterizer();
    if (!rasterizer)
        return DDERR_NO3D;

    // Locked without the write-only flag, because blending needs the pixels already there.
    SurfaceLock targetLock(mTarget, 0);
    if (FAILED(targetLock.Result()))
        return targetLock.Result();
    D3DRasterSurface target = targetLock.Raster();

    // Stage 0's texture counts only while its colour or alpha operation reads it.
    IDirectDrawSurface7* texture = mTextures[0];
    // Held by pointer so that a lock exists only when a texture is bound. It lasts to the end of
    // the method, since textureSurface points into the locked pixels.
    std::unique_ptr<SurfaceLock> textureLock;
    D3DRasterSurface textureSurface;
    // Declared at method level because textureSurface.palette points at it until the last
    // primitive is drawn.
    PALETTEENTRY palette[256];
    if (texture) {
        textureLock.reset(new SurfaceLock(texture, DDLOCK_READONLY));
        if (FAILED(textureLock->Result()))
            return textureLock->Result();
        textureSurface = textureLock->Raster();
        if (textureSurface.layout == D3DPixelLayout::Palette8) {
            // Zeroed first, so a surface without a palette is drawn with zero entries instead of
            // leftover stack contents.
            std::memset(palette, 0, sizeof(palette));
            IDirectDrawPalette* p = nullptr;
            if (SUCCEEDED(texture->GetPalette(&p)) && p) {
                p->GetEntries(0, 0, 256, palette);
                p->Release();
            }
            textureSurface.palette = palette;
        }
    }

    const Direct3DConfig config = ConfigSnapshot();
    const D3DRasterState state = ResolveState(config);
    D3DRasterRect viewport;
    viewport.x = int(mViewport.dwX);
    viewport.y = int(mViewport.dwY);
    // Cut to the size the lock reports, so the rasterizer is not given an area beyond the pixels.
    // If nothing is left, the draw succeeds without drawing.
    viewport.width = std::min(int(mViewport.dwWidth), target.width - viewport.x);
    viewport.height = std::min(int(mViewport.dwHeight), target.height - viewport.y);
    if (viewport.width <= 0 || viewport.height <= 0)
        return D3D_OK;
    const D3DRasterSurface* tex = texture ? &textureSurface : nullptr;
    const auto* v = static_cast<const D3DTLVERTEX*>(vertices);

    // Culling is applied here, ahead of the rasterizer, and to triangles alone; points and lines
    // are always passed on.
    auto triangle = [&](const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c) {
        if (!Culled(a, b, c))
            rasterizer->DrawTriangle(target, viewport, state, tex, a, b, c);
    };
    switch (primitiveType) {
    case D3DPT_POINTLIST:
        for (uint32_t i = 0; i < count; ++i)
            rasterizer->DrawPoint(target, viewport, state, tex, v[i]);
        break;
    case D3DPT_LINELIST:
        for (uint32_t i = 0; i + 1 < count; i += 2)
            rasterizer->DrawLine(target, viewport, state, tex, v[i], v[i + 1]);
        break;
    case D3DPT_LINESTRIP:
        for (uint32_t i = 0; i + 1 < count; ++i)
            rasterizer->DrawLine(target, viewport, state, tex, v[i], v[i + 1]);
        break;
    case D3DPT_TRIANGLELIST:
        // Leftover vertices that do not fill a triangle are ignored: 7 vertices give 0-1-2 and
        // 3-4-5.
        for (uint32_t i = 0; i + 2 < count; i += 3)
            triangle(v[i], v[i + 1], v[i + 2]);
        break;
    case D3DPT_TRIANGLESTRIP:
        // Every other triangle is taken in swapped order so that all share one winding.
        for (uint32_t i = 0; i + 2 < count; ++i) {
            // For 4 vertices this gives 0-1-2, then 2-1-3. Taken in plain order, 1-2-3 would wind
            // the other way and culling would remove half of the strip.
            if (i & 1)
                triangle(v[i + 1], v[i], v[i + 2]);
            else
                triangle(v[i], v[i + 1], v[i + 2]);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        // Vertex 0 is shared by all triangles: 5 vertices give 0-1-2, 0-2-3 and 0-3-4.
        for (uint32_t i = 1; i + 1 < count; ++i)
            triangle(v[0], v[i], v[i + 1]);
        break;
    default: break;
    }
    return D3D_OK;
}

} // namespace

// Matches bit count and masks exactly; a format that differs in one mask is Unknown, and callers
// refuse it as target or texture.
D3DPixelLayout Direct3DClassifyFormat(const DDPIXELFORMAT& f)
{
    // Tested before DDPF_RGB because palettised formats commonly carry that flag as well, and the
    // switch below has no 8-bit case.
    if (f.dwFlags & DDPF_PALETTEINDEXED8)
        return f.dwRGBBitCount == 8 ? D3DPixelLayout::Palette8 : D3DPixelLayout::Unknown;
    if (!(f.dwFlags & DDPF_RGB))
        return D3DPixelLayout::Unknown;
    const bool alpha = (f.dwFlags & DDPF_ALPHAPIXELS) != 0;
    // The alpha mask counts only when its flag is set, so a 32-bit format with a leftover
    // 0xFF000000 mask but no flag is X8R8G8B8. In 16 bits, masks 7C00/03E0/001F become A1R5G5B5
    // with alpha 0x8000 and X1R5G5B5 without.
    const uint32_t a = alpha ? f.dwRGBAlphaBitMask : 0;
    auto masks = [&](uint32_t am, uint32_t r, uint32_t g, uint32_t b) {
        return a == am && f.dwRBitMask == r && f.dwGBitMask == g && f.dwBBitMask == b;
    };
    switch (f.dwRGBBitCount) {
    case 32:
        if (masks(0xFF000000u, 0xFF0000, 0xFF00, 0xFF))
            return D3DPixelLayout::A8R8G8B8;
        if (masks(0, 0xFF0000, 0xFF00, 0xFF))
            return D3DPixelLayout::X8R8G8B8;
        if (masks(0, 0xFF, 0xFF00, 0xFF0000))
            return D3DPixelLayout::X8B8G8R8;
        break;
    case 24:
        if (masks(0, 0xFF0000, 0xFF00, 0xFF))
            return D3DPixelLayout::R8G8B8;
        break;
    case 16:
        if (masks(0xF000, 0x0F00, 0x00F0, 0x000F))
            return D3DPixelLayout::A4R4G4B4;
        if (masks(0, 0xF800, 0x07E0, 0x001F))
            return D3DPixelLayout::R5G6B5;
        if (masks(0, 0x7C00, 0x03E0, 0x001F))
            return D3DPixelLayout::X1R5G5B5;
        if (masks(0x8000, 0x7C00, 0x03E0, 0x001F))
            return D3DPixelLayout::A1R5G5B5;
        break;
    default: break;
    }
    return D3DPixelLayout::Unknown;
}

// Takes a single format bit. Zero, several bits together or an unlisted bit give a format with
// nothing but its size set, which Direct3DClassifyFormat reports as Unknown. The masks must agree
// with that function, or a listed format would be refused by SetTexture.
DDPIXELFORMAT Direct3DFormatFor(uint32_t formatBit)
{
    switch (formatBit) {
    case kD3DFormatA8R8G8B8: return DirectDrawDetail::MakeFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
    case kD3DFormatA4R4G4B4: return DirectDrawDetail::MakeFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    case kD3DFormatR5G6B5: return DirectDrawDetail::MakeFormat(16, 0xF800, 0x07E0, 0x001F);
    case kD3DFormatPalette8: {
        DDPIXELFORMAT f = DirectDrawDetail::MakeFormat(8, 0, 0, 0);
        f.dwFlags |= DDPF_PALETTEINDEXED8;
        return f;
    }
    case kD3DFormatX1R5G5B5: return DirectDrawDetail::MakeFormat(16, 0x7C00, 0x03E0, 0x001F);
    default: break;
    }
    DDPIXELFORMAT empty{};
    empty.dwSize = sizeof(DDPIXELFORMAT);
    return empty;
}

// May be called again to swap the rasterizer; existing devices use the new one from their next
// call, as they fetch the pointer each time. The inner block frees the mutex before DirectDraw is
// called.
void Direct3DInstall(Direct3DRasterizer* rasterizer)
{
    {
        D3DState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.rasterizer = rasterizer;
    }
    DirectDrawSetQueryHook(&QueryHook);
    // The software device's driver is the program itself, so its date is the program's.
    DDDEVICEIDENTIFIER2& id = DirectDrawGetConfig().identifier;
    // Replaces only the built-in name, so a driver name the program has configured stays, and a
    // second install changes nothing here.
    if (std::strcmp(id.szDriver, "orvosoft.drv") == 0)
        std::strcpy(id.szDriver, "/proc/self/exe");
}

// The reference stays valid for the life of the process, since Direct3DResetConfig assigns into
// the same object.
Direct3DConfig& Direct3DGetConfig()
{
    return State().config;
}

// The rasterizer and the query hook stay installed, and live devices work with the default
// settings from the next snapshot they take.
void Direct3DResetConfig()
{
    D3DState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.config = Direct3DConfig();
    s.failures.Clear();
}

// The name must match the string a method gives to D3D_INJECT, such as "DrawPrimitive". Methods
// without that line, GetViewport for one, never consult the rules. Rules apply to the whole
// process, not to one device.
void Direct3DFailCall(const std::string& call, HRESULT result, int skip, int count)
{
    D3DState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failures.Add(call, result, skip, count);
}

void Direct3DClearFailures()
{
    D3DState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failures.ClearRules();
}

int Direct3DCallCount(const std::string& call)
{
    D3DState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.failures.Count(call);
}

// Counts Direct3D objects and devices together. One live device gives at least 2, because it keeps
// its Direct3DImpl alive.
int Direct3DLiveObjectCount()
{
    return gLiveObjects.load();
}
