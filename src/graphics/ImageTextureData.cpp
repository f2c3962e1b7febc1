/*
 * Turns a memory image into a grid of Direct3D 7 textures and draws from it. Update compares size,
 * hints and change count with those last uploaded and calls CreateTextures when one differs; that
 * picks a format, lays out the cells and copies the pixels in, reusing the surfaces when only the
 * pixels changed. The drawing methods then split a rectangle or triangle along the cell borders
 * and draw one part per cell. They do not upload anything themselves, so Update has to come first.
 */
#include "graphics/ImageTextureData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/D3DInterface.h"
#include "graphics/MemoryImage.h"

namespace Orvo {

// Smallest power of two not below n. Zero and negative input give 1, and the cap at 2^30 keeps the
// shift from overflowing.
int NextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

bool IsPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

namespace {

// Cell sizes that waste fewer than 65 texels on a side when one power of two fits, else cut the
// side into cells whose remainder is small or itself a power of two.
const int* GoodTextureSizes()
{
    static const std::vector<int> table = [] {
        std::vector<int> t(1024);
        for (int n = 0; n < 1024; ++n) {
            const int c = NextPowerOfTwo(n);
            // 200 fits in 256 with 56 texels to spare, so one cell is used.
            if (c - n < 65) {
                t[size_t(n)] = c;
                continue;
            }
            int d = c / 2;
            // The cell is halved until the remainder is at most 63 or a power of two. 300 stops at
            // 256 with 44 left over, 384 at 256 with 128 left over, and 360 goes down to 64 with
            // 40 left over.
            while (d > 1 && n % d > 63 && !IsPowerOfTwo(n % d))
                d /= 2;
            t[size_t(n)] = d;
        }
        return t;
    }();
    return table.data();
}

// The default covers the two 16-bit formats, A4R4G4B4 and R5G6B5.
int BytesPerTexel(uint32_t format)
{
    switch (format) {
    case TextureFormat_A8R8G8B8: return 4;
    case TextureFormat_Palette8: return 1;
    default: return 2;
    }
}

// The vertex is already in screen space: depth 0 and a reciprocal w of 1 mean no perspective, and
// the specular colour is unused.
D3DTLVERTEX ScreenVertex(float x, float y, uint32_t colour, float u, float v)
{
    return {x, y, 0.0f, 1.0f, colour, 0, u, v};
}

} // namespace

// Changes w and h in place from the wanted size to a texture size the limits allow. Hint bit 2
// forces 64 by 64 and skips all the other rules.
void GetBestTextureDimensions(int& w, int& h, bool isEdge, bool subdivide, uint32_t hints)
{
    if (hints & 2) {
        w = h = 64;
        return;
    }
    if (subdivide) {
        const int* table = GoodTextureSizes();
        // A side at or over the maximum is cut to it, so larger images need several cells. Edge
        // cells and hint bit 1 take a single power of two; other sides use the table, which has
        // 1024 entries and so relies on maxima of at most 1024.
        auto side = [&](int& s, int maximum) {
            if (s >= maximum)
                s = maximum;
            else if (isEdge || (hints & 1))
                s = NextPowerOfTwo(s);
            else
                s = table[std::max(0, s)];
        };
        side(w, gMaxTextureWidth);
        side(h, gMaxTextureHeight);
    }
    w = std::max(w, gMinTextureWidth);
    h = std::max(h, gMinTextureHeight);
    // Doubles the shorter side until the ratio is allowed: with a limit of 8, a 256 by 16 cell
    // becomes 256 by 32. The 64-bit type keeps the product from overflowing.
    const int64_t ratio = gMaxTextureAspectRatio;
    if (h < w) {
        while (ratio * h < w)
            h *= 2;
    } else if (w < h) {
        while (ratio * w < h)
            w *= 2;
    }
}

ImageTextureData::~ImageTextureData()
{
    ReleaseTextures();
}

// Gives back the references held on the surfaces and the palette. The emptied piece list makes the
// next CreateTextures build new ones.
void ImageTextureData::ReleaseTextures()
{
    for (TexturePiece& p : mPieces)
        if (p.mTexture)
            p.mTexture->Release();
    mPieces.clear();
    mTextureBytes = 0;
    if (mPalette)
        mPalette->Release();
    mPalette = nullptr;
}

void ImageTextureData::Update(D3DInterface* renderer, MemoryImage* image)
{
    // A format of 0 marks that there are no usable textures, after a failure or for an empty
    // image, so creation is tried again on each call.
    if (mFormat == 0 || image->mWidth != mWidth || image->mHeight != mHeight ||
        image->mChangeCount != mChangeCount || image->mTextureHints != mHints)
        CreateTextures(renderer, image);
}

// Lays out the grid without creating surfaces. Where the limits permit, a 300 by 200 image gets
// cells of 256 by 256, two across and one down, and the second is only 64 wide because just 44
// columns remain for it.
void ImageTextureData::CreatePieces(int width, int height, uint32_t hints)
{
    int pw = width, ph = height;
    GetBestTextureDimensions(pw, ph, false, true, hints);
    mPieceWidth = pw;
    mPieceHeight = ph;

    int cw = width % pw, chh = ph;
    // No remainder means that the last column is a full cell. The last row below follows the same
    // rule.
    if (cw == 0)
        cw = pw;
    else
        GetBestTextureDimensions(cw, chh, true, true, hints);
    int rww = pw, rh = height % ph;
    if (rh == 0)
        rh = ph;
    else
        GetBestTextureDimensions(rww, rh, true, true, hints);
    int cornerW = cw, cornerH = rh;
    GetBestTextureDimensions(cornerW, cornerH, true, true, hints);

    // Rounded up, so a partly filled cell counts: (300 + 255) / 256 = 2.
    mPiecesAcross = (width + pw - 1) / pw;
    mPiecesDown = (height + ph - 1) / ph;
    mPieces.assign(size_t(mPiecesAcross) * size_t(mPiecesDown), TexturePiece{nullptr, pw, ph});
    // The last column is set first, then the last row, then the corner. The corner cell belongs to
    // both, so its own size has to be written last.
    for (int r = 0; r < mPiecesDown; ++r) {
        TexturePiece& p = mPieces[size_t(r * mPiecesAcross + mPiecesAcross - 1)];
        p.mWidth = cw;
        p.mHeight = chh;
    }
    for (int c = 0; c < mPiecesAcross; ++c) {
        TexturePiece& p = mPieces[size_t((mPiecesDown - 1) * mPiecesAcross + c)];
        p.mWidth = rww;
        p.mHeight = rh;
    }
    if (!mPieces.empty()) {
        mPieces.back().mWidth = cornerW;
        mPieces.back().mHeight = cornerH;
    }
    // The image's far edges measured in full cells: 300 / 256 = 1.171875. DrawTriangles multiplies
    // by these to get from image coordinates to cell coordinates.
    mMaxTotalU = float(width) / float(pw);
    mMaxTotalV = float(height) / float(ph);
}

// Chooses the format, rebuilds the grid if needed and uploads every cell. The recorded size and
// change count are updated only at the end, so a failure halfway does not pass for a finished
// upload.
void ImageTextureData::CreateTextures(D3DInterface* renderer, MemoryImage* image)
{
    image->DeleteSoftwareBuffers();
    // Must come before the format is chosen, since that choice reads the alpha flags.
    image->RecomputeAlphaFlags();
    const int width = image->mWidth, height = image->mHeight;
    if (width <= 0 || height <= 0) {
        mFormat = 0;
        return;
    }

    uint32_t format = TextureFormat_A8R8G8B8;
    // A fully opaque image can do with 16 bits unless hint bit 8 asks for full colour.
    if (!image->mHasTrans && !image->mHasAlpha && (gSupportedTextureFormats & TextureFormat_R5G6B5) &&
        !(image->mTextureHints & 8))
        format = TextureFormat_R5G6B5;

    IDirectDrawPalette* palette = nullptr;
    // A palettised image uses 8-bit texels when the device supports them, whatever was chosen
    // above.
    if (image->mPaletteIndices && image->mPalette && (gSupportedTextureFormats & TextureFormat_Palette8)) {
        PALETTEENTRY entries[256];
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = image->mPalette[i];
            // The flags byte carries the alpha.
            entries[i] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)};
        }
        IDirectDraw7* dd = renderer->mDirectDraw7;
        if (!dd || FAILED(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &palette,
                                            nullptr))) {
            palette = nullptr;
            // One failure turns palette textures off for all later images too, and this image
            // keeps the format already chosen.
            gSupportedTextureFormats &= ~uint32_t(TextureFormat_Palette8);
        } else {
            format = TextureFormat_Palette8;
        }
    }
    // Hint bit 4 prefers 16-bit texels to save memory. A4R4G4B4 is also the fallback when 32-bit
    // textures are not supported.
    if (format == TextureFormat_A8R8G8B8) {
        const bool has4444 = (gSupportedTextureFormats & TextureFormat_A4R4G4B4) != 0;
        const bool has8888 = (gSupportedTextureFormats & TextureFormat_A8R8G8B8) != 0;
        if (image->mTextureHints & 4) {
            if (has4444 || !has8888)
                format = TextureFormat_A4R4G4B4;
        } else if (!has8888) {
            format = TextureFormat_A4R4G4B4;
        }
    }

    bool create = false;
    // With the same size, hints and format, the surfaces are kept and only refilled. A failed
    // attempt left the format at 0 and therefore always ends up here.
    if (mWidth != width || mHeight != height || mHints != image->mTextureHints || mFormat != format ||
        mPieces.empty()) {
        ReleaseTextures();
        mFormat = format;
        mHints = image->mTextureHints;
        CreatePieces(width, height, mHints);
        create = true;
    }
    // The grid may have been kept, in which case the old palette is still held. The new one
    // arrives with a reference that ReleaseTextures later gives back.
    if (mPalette && mPalette != palette)
        mPalette->Release();
    mPalette = palette;
    // Counted with the textures it goes with: kept textures already count the palette.
    if (palette && create)
        mTextureBytes += 1024;

    // The loops visit the cells row by row, the order in which mPieces stores them, so a running
    // index is enough.
    int index = 0;
    for (int y = 0; y < height; y += mPieceHeight) {
        for (int x = 0; x < width; x += mPieceWidth, ++index) {
            TexturePiece& piece = mPieces[size_t(index)];
            if (create) {
                piece.mTexture = CreateTextureSurface(renderer, piece.mWidth, piece.mHeight, format);
                if (!piece.mTexture) {
                    // The cells made so far stay in the list until the next attempt releases them.
                    mFormat = 0;
                    return;
                }
                mTextureBytes += piece.mWidth * piece.mHeight * BytesPerTexel(format);
            }
            // Kept cells take the new palette too: the colours may have changed with the pixels.
            if (mPalette)
                piece.mTexture->SetPalette(mPalette);
            CopyImageToTexture(renderer, piece.mTexture, image, x, y, piece.mWidth, piece.mHeight, format);
        }
    }
    mWidth = width;
    mHeight = height;
    mChangeCount = image->mChangeCount;
    mFormat = format;
}

// Returns a new surface whose reference the caller owns, or null on failure. Where CheckResult is
// used, true means that the call failed.
IDirectDrawSurface7* CreateTextureSurface(D3DInterface* renderer, int w, int h, uint32_t format)
{
    if (!renderer->mDevice || !renderer->mDirectDraw7)
        return nullptr;
    // Unbinds the texture of stage 0 before a new surface is made.
    if (renderer->CheckResult(renderer->mDevice->SetTexture(0, nullptr), "SetTexture NULL"))
        return nullptr;
    DDSURFACEDESC2 desc{};
    // DirectDraw checks this size to recognise the structure version, so it must be set before the
    // call.
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    // Lets Direct3D decide when the texture is moved into video memory.
    desc.ddsCaps.dwCaps2 = kDDSCAPS2_D3DTEXTUREMANAGE;
    desc.dwWidth = uint32_t(w);
    desc.dwHeight = uint32_t(h);
    TextureFormatToPixelFormat(format, desc.ddpfPixelFormat);
    IDirectDrawSurface7* surface = nullptr;
    if (FAILED(renderer->mDirectDraw7->CreateSurface(&desc, &surface, nullptr)))
        return nullptr;
    return surface;
}

// Fills one cell with the image area starting at (x, y), converted to the texture's format. Texels
// beyond the image are left unwritten, apart from one repeated column and one repeated row.
void CopyImageToTexture(D3DInterface* renderer, IDirectDrawSurface7* texture, MemoryImage* image, int x, int y,
                        int w, int h, uint32_t format)
{
    if (!texture)
        return;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    if (renderer->CheckResult(texture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr),
                              "Lock Texture"))
        return;
    // The part of the cell that the image covers: 300 wide with x 256 and w 64 leaves 44.
    const int cw = std::min(w, image->mWidth - x);
    const int ch = std::min(h, image->mHeight - y);
    // An image held as indices is read through its palette, so its full pixel array is not
    // requested.
    const bool paletteForm = image->mPaletteIndices && image->mPalette;
    const uint32_t* bits = paletteForm ? nullptr : image->GetBits();
    uint8_t* base = static_cast<uint8_t*>(desc.lpSurface);
    // Bytes from one texture row to the next, which may be more than the texels need.
    const int pitch = desc.lPitch;
    if (cw > 0 && ch > 0) {
        for (int row = 0; row < ch; ++row) {
            uint8_t* out = base + size_t(row) * pitch;
            const size_t srcIndex = size_t(y + row) * size_t(image->mWidth) + size_t(x);
            // One texel past the image's edge repeats the last so that filtering sees no garbage.
            const int n = cw < w ? cw + 1 : cw;
            for (int i = 0; i < n; ++i) {
                // The index stops at the last covered column: with 44 columns, texel 44 repeats
                // texel 43.
                const size_t k = srcIndex + size_t(std::min(i, cw - 1));
                // Indices go in unchanged, as the colours come from the attached palette.
                // CreateTextures picks this format only for images that have indices.
                if (format == TextureFormat_Palette8) {
                    out[i] = image->mPaletteIndices[k];
                    continue;
                }
                const uint32_t c = paletteForm ? image->mPalette[image->mPaletteIndices[k]] : bits[k];
                switch (format) {
                case TextureFormat_A8R8G8B8: reinterpret_cast<uint32_t*>(out)[i] = c; break;
                case TextureFormat_A4R4G4B4:
                    // Keeps the top four bits of each channel: 0x80FF4020 becomes 0x8F42.
                    reinterpret_cast<uint16_t*>(out)[i] = uint16_t(((c >> 28) << 12) | (((c >> 20) & 15) << 8) |
                                                                   (((c >> 12) & 15) << 4) | ((c >> 4) & 15));
                    break;
                default:
                    // Keeps five, six and five bits and drops alpha: 0xFFFF8040 becomes 0xFC08.
                    reinterpret_cast<uint16_t*>(out)[i] =
                        uint16_t((((c >> 19) & 31) << 11) | (((c >> 10) & 63) << 5) | ((c >> 3) & 31));
                    break;
                }
            }
        }
        // The row below the image repeats the last one for the same filtering reason. The whole
        // pitch is copied, so the repeated column comes along.
        if (ch < h)
            std::memcpy(base + size_t(ch) * pitch, base + size_t(ch - 1) * pitch, size_t(pitch));
    }
    renderer->CheckResult(texture->Unlock(nullptr), "Texture Unlock");
}

namespace {

// One walk for both coordinate forms: the part of the w x h area at (x, y) that lies inside the
// cell holding (x, y), and its texture coordinates in that cell's texture.
template <typename T>
IDirectDrawSurface7* PieceTexture(const ImageTextureData& data, T x, T y, T& w, T& h, float& uLeft, float& vTop,
                                  float& uRight, float& vBottom)
{
    const T pw = T(data.mPieceWidth), ph = T(data.mPieceHeight);
    // Truncated as integer division truncates, so both forms pick the same cell.
    const int64_t col = int64_t(double(x) / double(pw));
    const int64_t row = int64_t(double(y) / double(ph));
    // A point outside the grid gives a null texture and a zero size, which the drawing loops take
    // as the signal to stop.
    if (col < 0 || row < 0 || col >= data.mPiecesAcross || row >= data.mPiecesDown ||
        size_t(row * data.mPiecesAcross + col) >= data.mPieces.size()) {
        w = h = T(0);
        return nullptr;
    }
    const TexturePiece& piece = data.mPieces[size_t(row * data.mPiecesAcross + col)];
    // Position inside the cell. With cells of 256 and x 270, the column is 1 and xo is 14.
    const T xo = x - T(col) * pw, yo = y - T(row) * ph;
    const T tw = T(piece.mWidth), th = T(piece.mHeight);
    // The area is cut at the texture's edge, and w and h return what remains, so the caller can go
    // on from there. A width of 30 from offset 14 in a texture 64 wide spans u from 14 / 64 to 44
    // / 64.
    const T right = std::min(xo + w, tw), bottom = std::min(yo + h, th);
    w = right - xo;
    h = bottom - yo;
    uLeft = float(xo) / float(tw);
    vTop = float(yo) / float(th);
    uRight = float(right) / float(tw);
    vBottom = float(bottom) / float(th);
    return piece.mTexture;
}

} // namespace

IDirectDrawSurface7* ImageTextureData::GetPieceTexture(int x, int y, int& w, int& h, float& uLeft, float& vTop,
                                                       float& uRight, float& vBottom)
{
    return PieceTexture(*this, x, y, w, h, uLeft, vTop, uRight, vBottom);
}

IDirectDrawSurface7* ImageTextureData::GetPieceTexture(float x, float y, float& w, float& h, float& uLeft,
                                                       float& vTop, float& uRight, float& vBottom)
{
    return PieceTexture(*this, x, y, w, h, uLeft, vTop, uRight, vBottom);
}

// Draws the source rectangle unscaled with its top left corner at (x, y), one quad per cell it
// touches, in bands from top to bottom.
void ImageTextureData::Blt(D3DInterface* renderer, float x, float y, const Rect& src, const Color& c)
{
    if (src.mWidth <= 0 || src.mHeight <= 0)
        return;
    const uint32_t colour = c.ToInt();
    const int right = src.mX + src.mWidth, bottom = src.mY + src.mHeight;
    float dy = y;
    for (int sy = src.mY; sy < bottom;) {
        float dx = x;
        int bandHeight = 0;
        for (int sx = src.mX; sx < right;) {
            // Asks for all that is left; GetPieceTexture shortens it to the current cell. A source
            // 300 wide is drawn as 256 and then 44.
            int w = right - sx, h = bottom - sy;
            float u0, v0, u1, v1;
            IDirectDrawSurface7* texture = GetPieceTexture(sx, sy, w, h, u0, v0, u1, v1);
            // Without a positive size the loops would not advance.
            if (w <= 0 || h <= 0)
                return;
            // Direct3D 7 puts pixel centres at whole coordinates, so the half-pixel shift lines
            // texels up with pixels and keeps the picture sharp.
            const float l = dx - 0.5f, t = dy - 0.5f;
            // Strip order: top left, bottom left, top right, bottom right.
            D3DTLVERTEX q[4] = {ScreenVertex(l, t, colour, u0, v0), ScreenVertex(l, t + float(h), colour, u0, v1),
                                ScreenVertex(l + float(w), t, colour, u1, v0),
                                ScreenVertex(l + float(w), t + float(h), colour, u1, v1)};
            if (!renderer->CheckResult(renderer->mDevice->SetTexture(0, texture), "SetTexture gTexture"))
                renderer->CheckResult(
                    renderer->mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, 0),
                    "DrawPrimitive (Tri) 1");
            dx += float(w);
            sx += w;
            bandHeight = h;
        }
        // The next band starts below the height of the last cell drawn in this one.
        dy += float(bandHeight);
        sy += bandHeight;
    }
}

// Cuts the source into cells as Blt does, but runs each corner through the matrix before adding
// (tx, ty). Neighbouring cells share their corner positions, so they still meet after a rotation.
void ImageTextureData::BltTransformed(D3DInterface* renderer, const Matrix3x3& m, const Rect& src, const Color& c,
                                      const Rect* clip, float tx, float ty, bool center)
{
    if (src.mWidth <= 0 || src.mHeight <= 0)
        return;
    const uint32_t colour = c.ToInt();
    // With center set, the matrix works around the middle of the source, so a width of 100 starts
    // at -50, and the half-pixel shift is left out.
    const float o = center ? 0.0f : 0.5f;
    const float startX = center ? -float(src.mWidth) / 2.0f : 0.0f;
    const float startY = center ? -float(src.mHeight) / 2.0f : 0.0f;
    const int right = src.mX + src.mWidth, bottom = src.mY + src.mHeight;
    float ly = startY;
    for (int sy = src.mY; sy < bottom;) {
        float lx = startX;
        int bandHeight = 0;
        for (int sx = src.mX; sx < right;) {
            int w = right - sx, h = bottom - sy;
            float u0, v0, u1, v1;
            IDirectDrawSurface7* texture = GetPieceTexture(sx, sy, w, h, u0, v0, u1, v1);
            if (w <= 0 || h <= 0)
                return;
            const float corners[4][2] = {{lx, ly}, {lx, ly + float(h)}, {lx + float(w), ly},
                                         {lx + float(w), ly + float(h)}};
            const float uv[4][2] = {{u0, v0}, {u0, v1}, {u1, v0}, {u1, v1}};
            D3DTLVERTEX q[4];
            bool outside = false;
            for (int k = 0; k < 4; ++k) {
                float p[2];
                m.TransformPoint(p, corners[k]);
                q[k] = ScreenVertex(p[0] + tx - o, p[1] + ty - o, colour, uv[k][0], uv[k][1]);
                // The right and bottom edges are exclusive. One corner outside is enough to send
                // the whole quad through clipping.
                if (clip && (q[k].sx < float(clip->mX) || q[k].sx >= float(clip->mX + clip->mWidth) ||
                             q[k].sy < float(clip->mY) || q[k].sy >= float(clip->mY + clip->mHeight)))
                    outside = true;
            }
            if (!renderer->CheckResult(renderer->mDevice->SetTexture(0, texture), "SetTexture gTexture")) {
                if (outside) {
                    // A fan needs its corners in order around the outline, so the last two of the
                    // strip order are swapped. The flag is set only when there is a clip
                    // rectangle, so using the pointer below is valid.
                    TLVertexList polygon;
                    polygon.Push(q[0]);
                    polygon.Push(q[1]);
                    polygon.Push(q[3]);
                    polygon.Push(q[2]);
                    renderer->DrawClippedFan(*clip, polygon);
                } else {
                    renderer->CheckResult(
                        renderer->mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, 0),
                        "DrawPrimitive (Tri) 3");
                }
            }
            lx += float(w);
            sx += w;
            bandHeight = h;
        }
        ly += float(bandHeight);
        sy += bandHeight;
    }
}

// Draws triangles whose texture coordinates run from 0 to 1 over the whole image, shifted by (tx,
// ty).
void ImageTextureData::DrawTriangles(D3DInterface* renderer, const TexturedVertex (*triangles)[3], int count,
                                     float tx, float ty)
{
    if (count <= 0 || mPieces.empty())
        return;
    IDirect3DDevice7* device = renderer->mDevice;
    // Converts to cell units, where 1 is the width or height of one full cell. Positions are taken
    // without the half-pixel shift Blt applies.
    auto screen = [&](const TexturedVertex& v) {
        return ScreenVertex(v.x + tx, v.y + ty, v.color, v.u * mMaxTotalU, v.v * mMaxTotalV);
    };
    // The image fits in one cell, so no triangle needs cutting and they can be sent in batches.
    if (mMaxTotalU <= 1.0f && mMaxTotalV <= 1.0f) {
        if (renderer->CheckResult(device->SetTexture(0, mPieces[0].mTexture), "SetTexture gTexture"))
            return;
        // Room for 100 triangles of three vertices: 250 triangles go out as 100, 100 and 50.
        D3DTLVERTEX batch[300];
        for (int start = 0; start < count; start += 100) {
            const int n = std::min(100, count - start);
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < 3; ++k)
                    batch[i * 3 + k] = screen(triangles[start + i][k]);
            renderer->CheckResult(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, batch, uint32_t(n * 3), 0),
                                  "DrawPrimitive (TriList)");
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        D3DTLVERTEX v[3];
        // The bounds start at the opposite extremes so that the first vertex replaces them.
        float minU = mMaxTotalU, minV = mMaxTotalV, maxU = 0.0f, maxV = 0.0f;
        for (int k = 0; k < 3; ++k) {
            v[k] = screen(triangles[i][k]);
            minU = std::min(minU, v[k].tu);
            minV = std::min(minV, v[k].tv);
            maxU = std::max(maxU, v[k].tu);
            maxV = std::max(maxV, v[k].tv);
        }
        // The cells that the triangle's bounding box touches: u from 0.4 to 1.1 gives columns 0
        // and 1. Coordinates outside the image are limited to the grid.
        const int c0 = std::max(0, int(std::floor(minU))), c1 = std::min(mPiecesAcross, int(std::ceil(maxU)));
        const int r0 = std::max(0, int(std::floor(minV))), r1 = std::min(mPiecesDown, int(std::ceil(maxV)));
        for (int r = r0; r < r1; ++r) {
            for (int c = c0; c < c1; ++c) {
                const TexturePiece& piece = mPieces[size_t(r * mPiecesAcross + c)];
                TLVertexList polygon;
                for (int k = 0; k < 3; ++k) {
                    D3DTLVERTEX p = v[k];
                    // Shifts the coordinates so that this cell covers 0 to 1.
                    p.tu -= float(c);
                    p.tv -= float(r);
                    // Edge cells can have smaller textures than a full cell, so their coordinates
                    // are stretched to match. With a full cell of 256 and an edge texture of 64,
                    // the image edge at 44 / 256 is multiplied by 4 and becomes 44 / 64.
                    if (r == mPiecesDown - 1)
                        p.tv *= float(mPieces[0].mHeight) / float(piece.mHeight);
                    if (c == mPiecesAcross - 1)
                        p.tu *= float(mPieces[0].mWidth) / float(piece.mWidth);
                    polygon.Push(p);
                }
                // The triangle is cut against the four sides of the 0 to 1 range in turn. The two
                // lists swap roles as input and output, and the final shape ends up in b.
                // Positions are cut along with the coordinates, so the parts from neighbouring
                // cells fit together.
                TLVertexList a, b;
                ClipPolygon(3, 0.0f, true, polygon, a);
                ClipPolygon(4, 0.0f, true, a, b);
                ClipPolygon(3, 1.0f, false, b, a);
                ClipPolygon(4, 1.0f, false, a, b);
                // Fewer than three corners means that the triangle misses this cell, although its
                // bounding box touches it.
                if (b.Count() > 2 &&
                    !renderer->CheckResult(device->SetTexture(0, piece.mTexture), "SetTexture gTexture"))
                    renderer->CheckResult(
                        device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, b.Data(), uint32_t(b.Count()), 0),
                        "DrawPrimitive (Tri) 4");
            }
        }
    }
}

} // namespace Orvo
