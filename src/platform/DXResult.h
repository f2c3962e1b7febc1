// Result codes of the DirectDraw, Direct3D and DirectSound stand-ins, as 32-bit values with the
// numbers the DirectX 7 headers give them, so that error names and saved reports stay comparable.
#pragma once

#include <cstdint>
#include <string>

using HRESULT = int32_t;

// Joins the two parts with a plain OR and masks nothing, so number has to stay below 0x10000 or it
// would alter the facility bits. The largest number in the lists below is 2102. As an example,
// DDERR_SURFACELOST is 450, or 0x1C2, and becomes 0x887601C2.
constexpr HRESULT MakeDXResult(uint32_t facilityBase, uint32_t number)
{
    // Both facility bases have the top bit set, so the result is negative as a 32-bit signed
    // value: 0x887601C2 is -2005532222. FAILED depends on that.
    return HRESULT(facilityBase | number);
}

// Tests the sign and not equality with S_OK, so a positive code such as 1 counts as success too.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
// The exact opposite of SUCCEEDED: every code is one or the other. All the error codes defined in
// this header are negative.
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Because the two share one base, their numbers must not meet: the DirectDraw list runs from 5 to
// 699 and the Direct3D list from 700 to 2102. With a repeated number, DXResultName would only ever
// find the first of the two names.
constexpr uint32_t DX_FACILITY_DDRAW = 0x88760000u; // DirectDraw and Direct3D
// A base of its own lets DirectSound reuse numbers: 10 is DDERR_CANNOTATTACHSURFACE as 0x8876000A
// and DSERR_ALLOCATED as 0x8878000A.
constexpr uint32_t DX_FACILITY_DSOUND = 0x88780000u;

// The four success names are one value and can be compared with each other freely. None of them is
// in the name table, so DXResultName cannot say which was meant.
constexpr HRESULT S_OK = 0;
constexpr HRESULT DD_OK = 0;
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT DS_OK = 0;

// Generic COM codes.
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
// Reports show this as DSERR_NOINTERFACE, whichever interface returned it, since a value can have
// only one name in the table.
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
// Reported as DSERR_GENERIC, even when a DirectDraw call returned it as DDERR_GENERIC.
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);
// Shared with DirectDraw only. DirectSound's counterpart, DSERR_UNINITIALIZED, is a separate code
// from its own list, so a check for one does not catch the other.
constexpr HRESULT CO_E_NOTINITIALIZED = HRESULT(0x800401F0u);
// The one generic code that is reported under its own E_ name.
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
// Reported as DDERR_INVALIDPARAMS, also when it came from DirectSound as DSERR_INVALIDPARAM.
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);

// The DDERR_ and DSERR_ names from here on are aliases and not new codes. Two aliases of one
// value, such as DDERR_GENERIC and DSERR_GENERIC, cannot both be case labels in the same switch.
// They are also absent from the lists below, so the table in DXResult.cpp has to name their values
// by hand.
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_NOTINITIALIZED = CO_E_NOTINITIALIZED;
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_NOAGGREGATION = CLASS_E_NOAGGREGATION;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
// The same value as DDERR_UNSUPPORTED, which is the name a report gives it.
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;

// Named codes, each group in ascending order; the diagnostics turn them back into names.
#define ORVO_DDRAW_RESULTS(X)                 \
    X(DDERR_ALREADYINITIALIZED, 5)            \
    X(DDERR_CANNOTATTACHSURFACE, 10)          \
    X(DDERR_CANNOTDETACHSURFACE, 20)          \
    X(DDERR_CURRENTLYNOTAVAIL, 40)            \
    X(DDERR_EXCEPTION, 55)                    \
    X(DDERR_HEIGHTALIGN, 90)                  \
    X(DDERR_INCOMPATIBLEPRIMARY, 95)          \
    X(DDERR_INVALIDCAPS, 100)                 \
    X(DDERR_INVALIDCLIPLIST, 110)             \
    X(DDERR_INVALIDMODE, 120)                 \
    X(DDERR_INVALIDOBJECT, 130)               \
    X(DDERR_INVALIDPIXELFORMAT, 145)          \
    X(DDERR_INVALIDRECT, 150)                 \
    X(DDERR_LOCKEDSURFACES, 160)              \
    X(DDERR_NO3D, 170)                        \
    X(DDERR_NOALPHAHW, 180)                   \
    X(DDERR_NOSTEREOHARDWARE, 181)            \
    X(DDERR_NOSURFACELEFT, 182)               \
    X(DDERR_NOCLIPLIST, 205)                  \
    X(DDERR_NOCOLORCONVHW, 210)               \
    X(DDERR_NOCOOPERATIVELEVELSET, 212)       \
    X(DDERR_NOCOLORKEY, 215)                  \
    X(DDERR_NOCOLORKEYHW, 220)                \
    X(DDERR_NODIRECTDRAWSUPPORT, 222)         \
    X(DDERR_NOEXCLUSIVEMODE, 225)             \
    X(DDERR_NOFLIPHW, 230)                    \
    X(DDERR_NOGDI, 240)                       \
    X(DDERR_NOMIRRORHW, 250)                  \
    X(DDERR_NOTFOUND, 255)                    \
    X(DDERR_NOOVERLAYHW, 260)                 \
    X(DDERR_OVERLAPPINGRECTS, 270)            \
    X(DDERR_NORASTEROPHW, 280)                \
    X(DDERR_NOROTATIONHW, 290)                \
    X(DDERR_NOSTRETCHHW, 310)                 \
    X(DDERR_NOT4BITCOLOR, 316)                \
    X(DDERR_NOT4BITCOLORINDEX, 317)           \
    X(DDERR_NOT8BITCOLOR, 320)                \
    X(DDERR_NOTEXTUREHW, 330)                 \
    X(DDERR_NOVSYNCHW, 335)                   \
    X(DDERR_NOZBUFFERHW, 340)                 \
    X(DDERR_NOZOVERLAYHW, 350)                \
    X(DDERR_OUTOFCAPS, 360)                   \
    X(DDERR_OUTOFVIDEOMEMORY, 380)            \
    X(DDERR_OVERLAYCANTCLIP, 382)             \
    X(DDERR_OVERLAYCOLORKEYONLYONEACTIVE, 384) \
    X(DDERR_PALETTEBUSY, 387)                 \
    X(DDERR_COLORKEYNOTSET, 400)              \
    X(DDERR_SURFACEALREADYATTACHED, 410)      \
    X(DDERR_SURFACEALREADYDEPENDENT, 420)     \
    X(DDERR_SURFACEBUSY, 430)                 \
    X(DDERR_CANTLOCKSURFACE, 435)             \
    X(DDERR_SURFACEISOBSCURED, 440)           \
    X(DDERR_SURFACELOST, 450)                 \
    X(DDERR_SURFACENOTATTACHED, 460)          \
    X(DDERR_TOOBIGHEIGHT, 470)                \
    X(DDERR_TOOBIGSIZE, 480)                  \
    X(DDERR_TOOBIGWIDTH, 490)                 \
    X(DDERR_UNSUPPORTEDFORMAT, 510)           \
    X(DDERR_UNSUPPORTEDMASK, 520)             \
    X(DDERR_INVALIDSTREAM, 521)               \
    X(DDERR_VERTICALBLANKINPROGRESS, 537)     \
    X(DDERR_WASSTILLDRAWING, 540)             \
    X(DDERR_XALIGN, 560)                      \
    X(DDERR_INVALIDDIRECTDRAWGUID, 561)       \
    X(DDERR_DIRECTDRAWALREADYCREATED, 562)    \
    X(DDERR_NODIRECTDRAWHW, 563)              \
    X(DDERR_PRIMARYSURFACEALREADYEXISTS, 564) \
    X(DDERR_NOEMULATION, 565)                 \
    X(DDERR_REGIONTOOSMALL, 566)              \
    X(DDERR_CLIPPERISUSINGHWND, 567)          \
    X(DDERR_NOCLIPPERATTACHED, 568)           \
    X(DDERR_NOHWND, 569)                      \
    X(DDERR_HWNDSUBCLASSED, 570)              \
    X(DDERR_HWNDALREADYSET, 571)              \
    X(DDERR_NOPALETTEATTACHED, 572)           \
    X(DDERR_NOPALETTEHW, 573)                 \
    X(DDERR_BLTFASTCANTCLIP, 574)             \
    X(DDERR_NOBLTHW, 575)                     \
    X(DDERR_NODDROPSHW, 576)                  \
    X(DDERR_OVERLAYNOTVISIBLE, 577)           \
    X(DDERR_INVALIDPOSITION, 579)             \
    X(DDERR_NOTAOVERLAYSURFACE, 580)          \
    X(DDERR_EXCLUSIVEMODEALREADYSET, 581)     \
    X(DDERR_NOTFLIPPABLE, 582)                \
    X(DDERR_CANTDUPLICATE, 583)               \
    X(DDERR_NOTLOCKED, 584)                   \
    X(DDERR_CANTCREATEDC, 585)                \
    X(DDERR_NODC, 586)                        \
    X(DDERR_WRONGMODE, 587)                   \
    X(DDERR_IMPLICITLYCREATED, 588)           \
    X(DDERR_NOTPALETTIZED, 589)               \
    X(DDERR_UNSUPPORTEDMODE, 590)             \
    X(DDERR_NOMIPMAPHW, 591)                  \
    X(DDERR_INVALIDSURFACETYPE, 592)          \
    X(DDERR_NOOPTIMIZEHW, 600)                \
    X(DDERR_NOTLOADED, 601)                   \
    X(DDERR_NOFOCUSWINDOW, 602)               \
    X(DDERR_DCALREADYCREATED, 620)            \
    X(DDERR_NONONLOCALVIDMEM, 630)            \
    X(DDERR_CANTPAGELOCK, 640)                \
    X(DDERR_CANTPAGEUNLOCK, 660)              \
    X(DDERR_NOTPAGELOCKED, 680)               \
    X(DDERR_MOREDATA, 690)                    \
    X(DDERR_EXPIRED, 691)                     \
    X(DDERR_VIDEONOTACTIVE, 695)              \
    X(DDERR_DEVICEDOESNTOWNSURFACE, 699)

// Expanded with the DirectDraw base, so 2048, or 0x800, makes D3DERR_INVALIDVERTEXFORMAT
// 0x88760800. Each row serves twice, for the constant below and for the name table in
// DXResult.cpp, so a new code needs just one row here.
#define ORVO_D3D_RESULTS(X)                   \
    X(D3DERR_BADMAJORVERSION, 700)            \
    X(D3DERR_BADMINORVERSION, 701)            \
    X(D3DERR_INVALID_DEVICE, 705)             \
    X(D3DERR_INITFAILED, 706)                 \
    X(D3DERR_DEVICEAGGREGATED, 707)           \
    X(D3DERR_TEXTURE_NO_SUPPORT, 720)         \
    X(D3DERR_TEXTURE_CREATE_FAILED, 721)      \
    X(D3DERR_TEXTURE_DESTROY_FAILED, 722)     \
    X(D3DERR_TEXTURE_LOCK_FAILED, 723)        \
    X(D3DERR_TEXTURE_UNLOCK_FAILED, 724)      \
    X(D3DERR_TEXTURE_LOAD_FAILED, 725)        \
    X(D3DERR_TEXTURE_SWAP_FAILED, 726)        \
    X(D3DERR_TEXTURE_LOCKED, 727)             \
    X(D3DERR_TEXTURE_NOT_LOCKED, 728)         \
    X(D3DERR_TEXTURE_GETSURF_FAILED, 729)     \
    X(D3DERR_MATRIX_CREATE_FAILED, 730)       \
    X(D3DERR_MATRIX_DESTROY_FAILED, 731)      \
    X(D3DERR_MATRIX_SETDATA_FAILED, 732)      \
    X(D3DERR_MATRIX_GETDATA_FAILED, 733)      \
    X(D3DERR_SETVIEWPORTDATA_FAILED, 734)     \
    X(D3DERR_INVALIDCURRENTVIEWPORT, 735)     \
    X(D3DERR_INVALIDPRIMITIVETYPE, 736)       \
    X(D3DERR_INVALIDVERTEXTYPE, 737)          \
    X(D3DERR_TEXTURE_BADSIZE, 738)            \
    X(D3DERR_INVALIDRAMPTEXTURE, 739)         \
    X(D3DERR_MATERIAL_CREATE_FAILED, 740)     \
    X(D3DERR_MATERIAL_DESTROY_FAILED, 741)    \
    X(D3DERR_MATERIAL_SETDATA_FAILED, 742)    \
    X(D3DERR_MATERIAL_GETDATA_FAILED, 743)    \
    X(D3DERR_INVALIDPALETTE, 744)             \
    X(D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY, 745)   \
    X(D3DERR_ZBUFF_NEEDS_VIDEOMEMORY, 746)    \
    X(D3DERR_SURFACENOTINVIDMEM, 747)         \
    X(D3DERR_LIGHT_SET_FAILED, 750)           \
    X(D3DERR_LIGHTHASVIEWPORT, 751)           \
    X(D3DERR_LIGHTNOTINTHISVIEWPORT, 752)     \
    X(D3DERR_SCENE_IN_SCENE, 760)             \
    X(D3DERR_SCENE_NOT_IN_SCENE, 761)         \
    X(D3DERR_SCENE_BEGIN_FAILED, 762)         \
    X(D3DERR_SCENE_END_FAILED, 763)           \
    X(D3DERR_INBEGIN, 770)                    \
    X(D3DERR_NOTINBEGIN, 771)                 \
    X(D3DERR_NOVIEWPORTS, 780)                \
    X(D3DERR_VIEWPORTDATANOTSET, 781)         \
    X(D3DERR_VIEWPORTHASNODEVICE, 782)        \
    X(D3DERR_NOCURRENTVIEWPORT, 783)          \
    X(D3DERR_INVALIDVERTEXFORMAT, 2048)       \
    X(D3DERR_COLORKEYATTACHED, 2050)          \
    X(D3DERR_VERTEXBUFFEROPTIMIZED, 2060)     \
    X(D3DERR_VBUF_CREATE_FAILED, 2061)        \
    X(D3DERR_VERTEXBUFFERLOCKED, 2062)        \
    X(D3DERR_VERTEXBUFFERUNLOCKFAILED, 2063)  \
    X(D3DERR_ZBUFFER_NOTPRESENT, 2070)        \
    X(D3DERR_STENCILBUFFER_NOTPRESENT, 2071)  \
    X(D3DERR_WRONGTEXTUREFORMAT, 2072)        \
    X(D3DERR_UNSUPPORTEDCOLOROPERATION, 2073) \
    X(D3DERR_UNSUPPORTEDCOLORARG, 2074)       \
    X(D3DERR_UNSUPPORTEDALPHAOPERATION, 2075) \
    X(D3DERR_UNSUPPORTEDALPHAARG, 2076)       \
    X(D3DERR_TOOMANYOPERATIONS, 2077)         \
    X(D3DERR_CONFLICTINGTEXTUREFILTER, 2078)  \
    X(D3DERR_UNSUPPORTEDFACTORVALUE, 2079)    \
    X(D3DERR_CONFLICTINGRENDERSTATE, 2081)    \
    X(D3DERR_UNSUPPORTEDTEXTUREFILTER, 2082)  \
    X(D3DERR_TOOMANYPRIMITIVES, 2083)         \
    X(D3DERR_INVALIDMATRIX, 2084)             \
    X(D3DERR_CONFLICTINGTEXTUREPALETTE, 2086) \
    X(D3DERR_INVALIDSTATEBLOCK, 2100)         \
    X(D3DERR_INBEGINSTATEBLOCK, 2101)         \
    X(D3DERR_NOTINBEGINSTATEBLOCK, 2102)

// These numbers overlap the DirectDraw ones: 130 is DSERR_ALREADYINITIALIZED here and
// DDERR_INVALIDOBJECT there. The list must therefore only be turned into constants with the
// DirectSound base.
#define ORVO_DSOUND_RESULTS(X)      \
    X(DSERR_ALLOCATED, 10)          \
    X(DSERR_CONTROLUNAVAIL, 30)     \
    X(DSERR_INVALIDCALL, 50)        \
    X(DSERR_PRIOLEVELNEEDED, 70)    \
    X(DSERR_BADFORMAT, 100)         \
    X(DSERR_NODRIVER, 120)          \
    X(DSERR_ALREADYINITIALIZED, 130) \
    X(DSERR_BUFFERLOST, 150)        \
    X(DSERR_OTHERAPPHASPRIO, 160)   \
    X(DSERR_UNINITIALIZED, 170)

// The semicolon belongs to the macro because the list rows have no separator of their own; the
// name table's macro ends in a comma for the same reason. The row for DDERR_NOTFOUND, 255, becomes
// a constant of 0x887600FF.
#define ORVO_DX_DEFINE_DDRAW(name, number) constexpr HRESULT name = MakeDXResult(DX_FACILITY_DDRAW, number);
// Differs from the one above in the base alone: DSERR_BUFFERLOST, 150, becomes 0x88780096.
#define ORVO_DX_DEFINE_DSOUND(name, number) constexpr HRESULT name = MakeDXResult(DX_FACILITY_DSOUND, number);
ORVO_DDRAW_RESULTS(ORVO_DX_DEFINE_DDRAW)
ORVO_D3D_RESULTS(ORVO_DX_DEFINE_DDRAW)
ORVO_DSOUND_RESULTS(ORVO_DX_DEFINE_DSOUND)
#undef ORVO_DX_DEFINE_DDRAW
#undef ORVO_DX_DEFINE_DSOUND

// The symbolic name of a known code; any other code as its value in lower-case hex ("%x").
// The diagnostics offer it as GetDirectXErrorString; the display layers below them call it here.
std::string DXResultName(HRESULT hr);
