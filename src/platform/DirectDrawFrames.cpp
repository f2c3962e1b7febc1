// The DirectDraw object's presents: the primary's rows on their way to the window, and the frame
// kept in memory for tests and headless runs.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/DirectDrawObjects.h"
#include "platform/DirectDrawRows.h"
#include "platform/RowCopy.h"

namespace DirectDrawDetail {

namespace {

// Shows a frame in a window, keeping what the window showed when tests ask for it; false when
// the window was left as it was.
bool PresentWithCapture(PresentRequest& request)
{
    GlobalState& s = State();
    bool capture;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        capture = s.config.captureWindow;
        request.wholeFrameMs = s.config.wholeFrameMs;
    }
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (capture) {
        request.capture = &pixels;
        request.captureWidth = &w;
        request.captureHeight = &h;
    }
    const bool shown = PresentToWindow(request);
    const std::string renderer = shown ? RendererName(request.window) : std::string();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // A window left as it was still shows the capture taken before.
    if (shown) {
        s.windowPresentCount++;
        s.windowRenderer = renderer;
    }
    if (capture && shown) {
        s.capture.swap(pixels);
        s.captureWidth = w;
        s.captureHeight = h;
    }
    return shown;
}

// The ramp's high bytes as tables, one per channel.
RampTables ToTables(const DDGAMMARAMP& ramp)
{
    RampTables t;
    for (int i = 0; i < 256; ++i) {
        t.red[i] = uint8_t(ramp.red[i] >> 8);
        t.green[i] = uint8_t(ramp.green[i] >> 8);
        t.blue[i] = uint8_t(ramp.blue[i] >> 8);
    }
    return t;
}

// A region of a surface as a window shows it: 0xFFRRGGBB, with the gamma ramp when one is given.
// With changedTop/changedBottom, also finds the rows [top, bottom) that differ from what the
// frame held before (all of them when its size changed).
void ConvertFrame(SurfaceImpl* from, const DDRECT& region, const DDGAMMARAMP* ramp, std::vector<uint32_t>& frame,
                  int* changedTop = nullptr, int* changedBottom = nullptr)
{
    const int w = region.right - region.left;
    const int h = region.bottom - region.top;
    const bool resized = frame.size() != size_t(w) * size_t(h);
    frame.resize(size_t(w) * size_t(h));
    int top = resized ? 0 : h, bottom = resized ? h : 0;
    const Layout& l = from->mLayout;
    const bool xrgb = IsXrgb(l);
    const PALETTEENTRY* palette = from->PaletteEntries();
    RampTables tables;
    if (ramp)
        tables = ToTables(*ramp);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = from->Row(region.top + y) + size_t(region.left) * l.bytes;
        uint32_t* out = &frame[size_t(y) * w];
        if (xrgb) {
            const uint32_t* in = reinterpret_cast<const uint32_t*>(row);
            if (ramp) {
                if (RampRow(in, out, w, tables)) {
                    top = std::min(top, y);
                    bottom = y + 1;
                }
            } else {
                for (int x = 0; x < w; ++x)
                    out[x] = in[x] | 0xFF000000u;
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const uint32_t p = RawToArgb(ReadRaw(row + x * l.bytes, l.bytes), l, palette);
                out[x] = ramp ? RampPixel(p, tables) : p | 0xFF000000u;
            }
        }
    }
    // Only the ramped 32-bit road compares; the others count every row as changed.
    if (!(xrgb && ramp))
        top = 0, bottom = h;
    if (changedTop)
        *changedTop = top < bottom ? top : 0;
    if (changedBottom)
        *changedBottom = top < bottom ? bottom : 0;
}

// The presented region of the primary becomes the kept frame; it is read out only when needed.
void KeepFrame(SurfaceImpl* primary, const DDRECT& region, const GammaState& gamma)
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.keptSource = primary;
    s.keptRegion = region;
    s.keptGammaIdentity = gamma.identity;
    if (!gamma.identity)
        s.keptRamp = gamma.ramp;
    // Palette entries can change under the pixels; such a frame is read out at once.
    if (primary->mLayout.palettized)
        ReadOutKeptFrame(s);
}

} // namespace

PresentSettings ReadPresentSettings(bool countPresent)
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (countPresent)
        s.presentCount++;
    return PresentSettings{s.resolver, s.config.keepPresentedFrame, s.config.headless};
}

// Caller holds the state lock.
void ReadOutKeptFrame(GlobalState& s)
{
    SurfaceImpl* from = s.keptSource;
    if (!from)
        return;
    s.keptSource = nullptr;
    ConvertFrame(from, s.keptRegion, s.keptGammaIdentity ? nullptr : &s.keptRamp, s.frame);
    s.frameWidth = s.keptRegion.right - s.keptRegion.left;
    s.frameHeight = s.keptRegion.bottom - s.keptRegion.top;
}

void BeforeSurfaceChange(SurfaceImpl* surface, bool replacedByPresent)
{
    ++surface->mChanges;
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.keptSource != surface)
        return;
    if (replacedByPresent)
        s.keptSource = nullptr;
    else
        ReadOutKeptFrame(s);
}

bool DirectDrawImpl::PresentDirect(SurfaceImpl* from, const DDRECT& fromRect, SurfaceImpl* to, const DDRECT& toRect)
{
    const PresentSettings settings = ReadPresentSettings(false);
    if (settings.headless || !IsXrgb(from->mLayout) || !mGamma.identity || !settings.resolver || !mWindow ||
        !OnMainThread())
        return false;
    SDL_Window* window = settings.resolver(mWindow);
    if (!window)
        return false;
    {
        GlobalState& s = State();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        s.presentCount++;
    }
    mPresentedWindow = mWindow;
    // A present that follows replaces the kept frame; the primary's rows change now.
    BeforeSurfaceChange(to, settings.keep);
    // The primary's rectangle still holds what the window shows: only rows that differ from it
    // are copied there and sent.
    struct Rows final : RowWriter {
        SurfaceImpl* from;
        const DDRECT* fromRect;
        SurfaceImpl* to;
        const DDRECT* toRect;
        bool same;
        bool done = false;
        void WriteRows(uint8_t* rows, int pitch, bool whole, int& top, int& bottom) override
        {
            done = true;
            const int w = fromRect->right - fromRect->left;
            const size_t rowBytes = size_t(w) * 4;
            const int count = fromRect->bottom - fromRect->top;
            top = same ? count : 0, bottom = same ? 0 : count;
            uint8_t* toRow = to->Row(toRect->top) + size_t(toRect->left) * 4;
            for (int y = 0; y < count; ++y, toRow += to->mPitch) {
                const uint8_t* fromRow = from->Row(fromRect->top + y) + size_t(fromRect->left) * 4;
                uint8_t* texture = rows ? rows + size_t(y) * size_t(pitch) : nullptr;
                if (same && std::memcmp(toRow, fromRow, rowBytes) == 0) {
                    if (texture && whole)
                        Orvo::Platform::CopyRow(texture, fromRow, rowBytes);
                    continue;
                }
                if (texture)
                    CopyRowTwice(reinterpret_cast<const uint32_t*>(fromRow), reinterpret_cast<uint32_t*>(toRow),
                                 reinterpret_cast<uint32_t*>(texture), w);
                else
                    Orvo::Platform::CopyRow(toRow, fromRow, rowBytes);
                top = std::min(top, y);
                bottom = y + 1;
            }
        }
    } writer;
    writer.from = from;
    writer.fromRect = &fromRect;
    writer.to = to;
    writer.toRect = &toRect;
    writer.same = mShownPrimary == to && std::memcmp(&mShownRect, &toRect, sizeof toRect) == 0 &&
                  mShownChanges + 1 == to->mChanges;
    PresentRequest request = RowsRequest(window, false, from, fromRect, to);
    request.writer = &writer;
    PresentWithCapture(request);
    // The primary holds the frame whether or not the window took it.
    if (!writer.done) {
        int top = 0, bottom = 0;
        writer.WriteRows(nullptr, 0, false, top, bottom);
    }
    mShownPrimary = to;
    mShownRect = toRect;
    mShownChanges = to->mChanges;
    if (settings.keep)
        KeepFrame(to, toRect, mGamma);
    return true;
}

PresentRequest DirectDrawImpl::RowsRequest(SDL_Window* window, bool fullscreen, SurfaceImpl* from,
                                           const DDRECT& rect, const void* base, int changedTop, int changedBottom)
{
    PresentRequest request;
    request.window = window;
    request.fullscreen = fullscreen;
    request.width = rect.right - rect.left;
    request.height = rect.bottom - rect.top;
    request.pitch = from->mPitch;
    request.pixels = from->Row(rect.top) + size_t(rect.left) * 4;
    request.format = UploadFormat::XRGB8888;
    request.base = base;
    request.changedTop = changedTop;
    request.changedBottom = changedBottom;
    return request;
}

namespace {

// Where the region goes in the window: its place in the window's drawing area.
void PlaceInArea(PresentRequest& request, const DDRECT& region, const DDRECT* area)
{
    if (!area)
        return;
    request.placeX = region.left - area->left;
    request.placeY = region.top - area->top;
    request.areaWidth = area->right - area->left;
    request.areaHeight = area->bottom - area->top;
}

} // namespace

void DirectDrawImpl::Present(SurfaceImpl* primary, const DDRECT& region, const SurfaceImpl* before,
                             const DDRECT* area)
{
    int w = region.right - region.left;
    int h = region.bottom - region.top;
    if (w <= 0 || h <= 0)
        return;
    const PresentSettings settings = ReadPresentSettings(true);
    SDL_Window* window = (!settings.headless && settings.resolver && mWindow && OnMainThread())
                             ? settings.resolver(mWindow)
                             : nullptr;
    if (window) {
        mPresentedWindow = mWindow;
        if (IsXrgb(primary->mLayout) && mGamma.identity) {
            // The common case goes to the screen straight from the primary's memory.
            PresentRequest request = RowsRequest(window, mExclusive, primary, region);
            PlaceInArea(request, region, area);
            PresentWithCapture(request);
        } else {
            PresentRequest request;
            // 32-bit rows through a ramp go straight into the window's texture where it can take
            // them; an equal row leaves it as it was.
            struct Ramped final : RowWriter {
                DirectDrawImpl* owner;
                SurfaceImpl* primary;
                const SurfaceImpl* before;
                const DDRECT* region;
                const DDGAMMARAMP* ramp;
                std::vector<uint32_t>* converted;
                int pixels = 0;
                void WriteRows(uint8_t* rows, int pitch, bool whole, int& top, int& bottom) override
                {
                    if (!rows) {
                        owner->mRampedRows = nullptr;
                        ConvertFrame(primary, *region, ramp, *converted, &top, &bottom);
                        pixels = region->right - region->left;
                        pixels *= region->bottom - region->top;
                        return;
                    }
                    const RampTables tables = ToTables(*ramp);
                    const int w = region->right - region->left, h = region->bottom - region->top;
                    std::vector<uint32_t>& from = owner->mRampedFrom;
                    // The rows hold the ramp of what they were last given unless the window
                    // asks for the whole frame or they are other rows now.
                    const bool same = !whole && rows == owner->mRampedRows && pitch == owner->mRampedPitch &&
                                      std::memcmp(&owner->mRampedWith, ramp, sizeof *ramp) == 0;
                    // Right after a flip the back buffer holds what the primary held: while the
                    // primary took nothing else since the last ramped present (the flip counts
                    // one change), those are the pixels the rows were ramped from, and no copy
                    // of them needs keeping.
                    const bool flipped = before && owner->mRampedPrimary == primary &&
                                         primary->mChanges == owner->mRampedChanges + 1 &&
                                         std::memcmp(&owner->mRampedRegion, region, sizeof *region) == 0;
                    const bool known = same && (before ? flipped : from.size() == size_t(w) * size_t(h));
                    if (before)
                        std::vector<uint32_t>().swap(from);
                    else if (!known)
                        from.assign(size_t(w) * size_t(h), 0);
                    // Outside what either buffer was ever written in, both still hold their
                    // first zeros: equal, and the rows already show them ramped.
                    int firstRow = 0, lastRow = h, firstColumn = 0, lastColumn = w;
                    if (known && before) {
                        const DDRECT& a = primary->mWritten;
                        const DDRECT& b = before->mWritten;
                        const bool hasA = a.left < a.right && a.top < a.bottom;
                        const bool hasB = b.left < b.right && b.top < b.bottom;
                        DDRECT u = hasA ? a : b;
                        if (hasA && hasB)
                            u = DDRECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                                       std::max(a.bottom, b.bottom)};
                        if (!hasA && !hasB)
                            u = DDRECT{};
                        firstRow = std::clamp(u.top - region->top, 0, h);
                        lastRow = std::clamp(u.bottom - region->top, firstRow, h);
                        firstColumn = std::clamp(u.left - region->left, 0, w);
                        lastColumn = std::clamp(u.right - region->left, firstColumn, w);
                        if (firstColumn == lastColumn)
                            lastRow = firstRow;
                    }
                    top = h, bottom = 0;
                    for (int y = firstRow; y < lastRow; ++y) {
                        const auto* in =
                            reinterpret_cast<const uint32_t*>(primary->Row(region->top + y)) + region->left;
                        auto* out = reinterpret_cast<uint32_t*>(rows + size_t(y) * size_t(pitch));
                        bool changed = false;
                        if (known && before) {
                            const auto* last =
                                reinterpret_cast<const uint32_t*>(before->Row(region->top + y)) + region->left;
                            pixels += RampMovedRow(in + firstColumn, last + firstColumn, out + firstColumn,
                                                   lastColumn - firstColumn, tables, changed);
                        } else if (known) {
                            pixels += RampChangedRow(in, &from[size_t(y) * size_t(w)], out, w, tables, changed);
                        } else {
                            changed = RampRow(in, out, w, tables);
                            if (!before)
                                std::memcpy(&from[size_t(y) * size_t(w)], in, size_t(w) * 4);
                            pixels += w;
                        }
                        if (changed || whole) {
                            top = std::min(top, y);
                            bottom = y + 1;
                        }
                    }
                    owner->mRampedRows = rows;
                    owner->mRampedPitch = pitch;
                    owner->mRampedWith = *ramp;
                    owner->mRampedPrimary = primary;
                    owner->mRampedChanges = primary->mChanges;
                    owner->mRampedRegion = *region;
                }
            } ramped;
            // The converted frame keeps its place while the writer fills it.
            if (mConverted.size() != size_t(w) * size_t(h))
                mConverted.assign(size_t(w) * size_t(h), 0);
            if (IsXrgb(primary->mLayout)) {
                ramped.owner = this;
                ramped.primary = primary;
                ramped.before = before;
                ramped.region = &region;
                ramped.ramp = &mGamma.ramp;
                ramped.converted = &mConverted;
                request.writer = &ramped;
            } else {
                ConvertFrame(primary, region, mGamma.identity ? nullptr : &mGamma.ramp, mConverted,
                             &request.changedTop, &request.changedBottom);
            }
            request.base = &mConverted;
            request.window = window;
            request.fullscreen = mExclusive;
            request.width = w;
            request.height = h;
            request.pitch = w * 4;
            request.pixels = mConverted.data();
            request.format = UploadFormat::XRGB8888;
            PlaceInArea(request, region, area);
            PresentWithCapture(request);
            GlobalState& s = State();
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            s.rampedPixels = ramped.pixels;
        }
    }
    if (settings.keep)
        KeepFrame(primary, region, mGamma);
}
} // namespace DirectDrawDetail
