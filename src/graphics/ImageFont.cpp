/*
 * Measures and draws text with bitmap glyphs from the layers of a reference-counted FontData that
 * copies of a font share. Point size, scale and tags decide which layers take part; their setters
 * only mark the active list stale, and the next measurement or draw rebuilds it, with glyph strips
 * scaled to fit. Drawing makes two passes: the first places the glyphs of the active layers and
 * files them in buckets by order, the second walks the buckets from low to high and draws. The
 * pool and buckets are common to all fonts, so one string is drawn at a time.
 */
#include "graphics/ImageFont.h"

#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "graphics/DDImage.h"
#include "graphics/FontData.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>

namespace Orvo {

namespace {

// One glyph waiting to be drawn. Records come from a fixed pool and are chained into order
// buckets, so a draw allocates nothing per glyph.
struct GlyphDrawRecord {
    Image* mImage = nullptr;
    int mX = 0;
    int mY = 0;
    Rect mSrcRect;
    // -1 keeps whatever draw mode the Graphics already has.
    int mDrawMode = -1;
    Color mColor;
    GlyphDrawRecord* mNext = nullptr;
};

// A chain of records with the same order. The tail pointer lets a record be appended without
// walking the chain, which keeps equal orders in the sequence they were filed.
struct OrderBucket {
    GlyphDrawRecord* mFirst = nullptr;
    GlyphDrawRecord* mLast = nullptr;
};

// Counts one record per character and active layer, so with two layers a string is cut after 2048
// characters.
constexpr int kPoolSize = 4096;
constexpr int kBucketCount = 256;

// The pool and buckets are shared by every image font; the lock serialises whole strings.
struct GlyphDrawState {
    std::mutex mLock;
    GlyphDrawRecord mPool[kPoolSize];
    OrderBucket mBuckets[kBucketCount];
};

GlyphDrawState& DrawState()
{
    static GlyphDrawState sState;
    return sState;
}

// Scaled glyph strips larger than this are not made; their layer then draws nothing.
constexpr int64_t kMaxScaledPixels = int64_t(1) << 26;
// The strip holds all 256 glyphs side by side, so its width is the sum of their widths. Both
// limits apply: a strip 65536 wide may be at most 1024 high.
constexpr int kMaxScaledSide = 1 << 16;

// Truncation toward zero, held within int: a large point size or scale must not overflow.
int Trunc(double value)
{
    // NaN is the one value unequal to itself. It must be caught here, since it would pass both
    // range tests below and converting it to int is undefined.
    if (!(value == value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

// Brings a 64-bit sum back into int range, so that positions and widths stick at the limits
// instead of wrapping.
int Clamp(int64_t value)
{
    return int(std::min<int64_t>(std::max<int64_t>(value, INT_MIN), INT_MAX));
}

} // namespace

// An owned strip is duplicated, because each layer deletes its own; a borrowed picture is shared
// by pointer.
ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mBaseFontLayer(other.mBaseFontLayer), mScaledImage(other.mScaledImage), mOwnsImage(other.mOwnsImage)
{
    std::copy(std::begin(other.mScaledCharImageRects), std::end(other.mScaledCharImageRects),
              std::begin(mScaledCharImageRects));
    if (!mOwnsImage || !mScaledImage)
        return;
    // The cast holds because BuildActiveLayers sets the owning flag only for a MemoryImage it has
    // just made.
    MemoryImage* source = static_cast<MemoryImage*>(other.mScaledImage);
    OrvoAppBase* app = mBaseFontLayer && mBaseFontLayer->mFontData ? mBaseFontLayer->mFontData->mApp : nullptr;
    MemoryImage* copy = app ? app->CopyImage(source) : nullptr;
    // Without an app, or when the app returns no copy, the image is copied directly.
    mScaledImage = copy ? copy : new MemoryImage(*source);
}

// A borrowed picture belongs to the font layer and is left alone.
ActiveFontLayer::~ActiveFontLayer()
{
    if (mOwnsImage)
        delete mScaledImage;
}

ImageFont::ImageFont(OrvoAppBase* app, const std::string& descriptorFile)
{
    mFontData = new FontData;
    mFontData->Retain();
    // If loading leaves the data uninitialised, BuildActiveLayers returns at once and the font has
    // no layers: it measures 0 and draws nothing. IsLoaded tells the two cases apart.
    mFontData->Load(app, descriptorFile);
    mPointSize = mFontData->mDefaultPointSize;
    BuildActiveLayers();
    mActiveListValid = true;
}

ImageFont::ImageFont(Image* image, const std::string& widthsFile)
{
    mFontData = new FontData;
    mFontData->Retain();
    mFontData->mApp = gOrvoAppBase;
    mFontData->LoadFromWidthsFile(image, widthsFile);
    mPointSize = mFontData->mDefaultPointSize;
    BuildActiveLayers();
    mActiveListValid = true;
}

// The active list is not built here and stays marked stale, so rectangles filled in before the
// first measurement or draw are taken into account.
ImageFont::ImageFont(Image* image)
{
    mFontData = new FontData;
    mFontData->Retain();
    mFontData->mApp = gOrvoAppBase;
    mFontData->mInitialized = true;
    mFontData->mFontLayerList.emplace_back(mFontData);
    FontLayer* layer = &mFontData->mFontLayerList.back();
    mFontData->mFontLayerMap[""] = layer;
    // An image of another kind gives a null pointer here, though its height is still used for the
    // ascent below.
    layer->mImage = dynamic_cast<MemoryImage*>(image);
    int height = image ? image->mHeight : 0;
    layer->mAscent = height;
    layer->mDefaultHeight = height;
    mPointSize = mFontData->mDefaultPointSize;
}

// Shares the font data under a reference of its own. A stale layer list is not copied, as the new
// font builds its own at first use.
ImageFont::ImageFont(const ImageFont& other)
    : Font(other), mFontData(other.mFontData), mPointSize(other.mPointSize), mTagVector(other.mTagVector),
      mActiveListValid(other.mActiveListValid), mScale(other.mScale)
{
    mFontData->Retain();
    if (mActiveListValid) {
        for (const ActiveFontLayer& layer : other.mActiveLayerList)
            mActiveLayerList.push_back(layer);
    }
}

ImageFont::~ImageFont()
{
    // The layers point into the font data, so they go before the reference that keeps it alive.
    mActiveLayerList.clear();
    mFontData->Release();
}

bool ImageFont::IsLoaded() const
{
    return mFontData && mFontData->mInitialized;
}

// Factor from a layer's own units to drawn pixels. A font at size 24 and scale 0.5 over a layer
// made for size 12 gives 24 * 0.5 / 12 = 1. A layer of size 0 has no size of its own and follows
// the scale alone.
double ImageFont::LayerRatio(const FontLayer* layer) const
{
    if (layer->mPointSize == 0)
        return mScale;
    return mPointSize * mScale / layer->mPointSize;
}

// Selects the layers that fit the current size and tags, prepares their glyph images and derives
// the font's metrics from them. With uninitialised data it leaves everything as it was.
void ImageFont::BuildActiveLayers()
{
    if (!mFontData->mInitialized)
        return;
    mActiveLayerList.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;
    bool first = true;

    for (FontLayer& layer : mFontData->mFontLayerList) {
        // Both limits are inclusive, and a maximum of -1 means no upper limit.
        if (mPointSize < layer.mMinPointSize || (mPointSize > layer.mMaxPointSize && layer.mMaxPointSize != -1))
            continue;
        bool tagsMatch = true;
        // Every required tag must be set on the font, and below no tag of the font may be
        // excluded. The comparison is exact, and AddTag stores upper case, so a layer's tags match
        // only in upper case.
        for (const std::string& tag : layer.mRequiredTags) {
            if (std::find(mTagVector.begin(), mTagVector.end(), tag) == mTagVector.end())
                tagsMatch = false;
        }
        for (const std::string& tag : mTagVector) {
            if (std::find(layer.mExcludedTags.begin(), layer.mExcludedTags.end(), tag) != layer.mExcludedTags.end())
                tagsMatch = false;
        }
        if (!tagsMatch)
            continue;

        mActiveLayerList.emplace_back();
        ActiveFontLayer& active = mActiveLayerList.back();
        active.mBaseFontLayer = &layer;

        double n = 1.0;
        double m = 1.0;
        // The ratio is kept as n over m so that the product is formed before the division: at size
        // 18 over a layer of size 12, a width of 7 becomes 18 * 7 / 12 = 10.5, cut to 10. Both
        // stay 1 when no scaling is needed.
        if (mScale != 1.0 || (layer.mPointSize != 0 && layer.mPointSize != mPointSize)) {
            n = mScale;
            if (layer.mPointSize != 0) {
                n = mPointSize * mScale;
                m = layer.mPointSize;
            }
            // Glyphs are packed in one row from the left, each width truncated on its own: widths
            // 10 and 12 start at 0 and 10, and the next at 22. The sum is 64-bit because 256 large
            // widths can exceed int.
            int64_t x = 0;
            int maxHeight = 0;
            for (int i = 0; i < 256; ++i) {
                const Rect& r = layer.mCharData[i].mImageRect;
                int w = std::max(0, Trunc(n * r.mWidth / m));
                int h = std::max(0, Trunc(n * r.mHeight / m));
                active.mScaledCharImageRects[i] = Rect(int(std::min<int64_t>(x, INT_MAX)), 0, w, h);
                x += w;
                maxHeight = std::max(maxHeight, h);
            }
            MemoryImage* source = layer.mImage.GetImage();
            // When the strip is too large, the image stays null but the rectangles are already
            // set, so measuring and pen movement still work.
            if (x <= kMaxScaledSide && maxHeight <= kMaxScaledSide && x * maxHeight <= kMaxScaledPixels) {
                MemoryImage* scaled = new MemoryImage;
                scaled->Create(int(x), maxHeight);
                if (source) {
                    Graphics g(scaled);
                    for (int i = 0; i < 256; ++i) {
                        const Rect& src = layer.mCharData[i].mImageRect;
                        const Rect& dest = active.mScaledCharImageRects[i];
                        // A small glyph can shrink to zero width or height; there is then nothing
                        // to copy.
                        if (src.mWidth > 0 && src.mHeight > 0 && dest.mWidth > 0 && dest.mHeight > 0)
                            g.DrawImage(source, dest, src);
                    }
                }
                // Runs after the last glyph is drawn, so that it sees the complete strip.
                scaled->Palletize();
                active.mScaledImage = scaled;
                active.mOwnsImage = true;
            }
        } else {
            // At natural size the layer's picture and rectangles serve as they are, without a
            // copy.
            active.mScaledImage = layer.mImage.GetImage();
            active.mOwnsImage = false;
            for (int i = 0; i < 256; ++i)
                active.mScaledCharImageRects[i] = layer.mCharData[i].mImageRect;
        }

        auto v = [&](int value) { return Trunc(n * value / m); };
        mAscent = std::max(mAscent, v(layer.mAscent));
        // A height of 0 counts as not given and falls back to the default height.
        mHeight = std::max(mHeight, v(layer.mHeight != 0 ? layer.mHeight : layer.mDefaultHeight));
        // The first layer sets padding and line spacing outright. Starting from 0 would hold the
        // minimum at 0 or below, and would hide a line spacing offset that is negative in every
        // layer.
        mAscentPadding = first ? v(layer.mAscentPadding) : std::min(mAscentPadding, v(layer.mAscentPadding));
        mLineSpacingOffset =
            first ? v(layer.mLineSpacingOffset) : std::max(mLineSpacingOffset, v(layer.mLineSpacingOffset));
        first = false;
    }
}

int ImageFont::CharWidth(char c)
{
    return CharWidthKern(c, 0);
}

// Returns the largest width among the active layers, with the kerning between the previous
// character and this one included. At ratio 1.5, width 7, kerning -2 and spacing 1 give 10 + (-1)
// = 9, as each part is truncated toward zero separately.
int ImageFont::CharWidthKern(char c, char previous)
{
    EnsureActiveLayers();
    int mapped = mFontData->mCharMap[uint8_t(c)];
    int prev = previous != 0 ? mFontData->mCharMap[uint8_t(previous)] : 0;
    int best = INT_MIN;
    for (const ActiveFontLayer& active : mActiveLayerList) {
        const FontLayer* layer = active.mBaseFontLayer;
        double r = LayerRatio(layer);
        int w = Trunc(r * layer->mCharData[mapped].mWidth);
        // A previous character that is absent or maps to 0 adds neither kerning nor spacing.
        int k = prev != 0 ? Trunc(r * (double(layer->mCharData[prev].mKerningOffsets[mapped]) + layer->mSpacing)) : 0;
        best = std::max(best, Clamp(int64_t(w) + k));
    }
    // INT_MIN stands for no active layer. Starting from 0 instead would lose negative widths.
    return best == INT_MIN ? 0 : best;
}

int ImageFont::StringWidth(const std::string& text)
{
    int64_t width = 0;
    char previous = 0;
    for (char c : text) {
        width += CharWidthKern(c, previous);
        previous = c;
    }
    return Clamp(width);
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                           const Rect& clip)
{
    DrawStringLayered(g, x, y, text, color, clip, nullptr, nullptr);
}

Font* ImageFont::Duplicate()
{
    return new ImageFont(*this);
}

// Files the glyphs first and draws them afterwards. The lock is held to the end and is not
// recursive, so nothing called from here may draw with an image font on the same thread.
void ImageFont::DrawStringLayered(Graphics* g, int x, int y, const std::string& text, const Color& color,
                                  const Rect& clip, std::list<Rect>* drawnAreas, int* width)
{
    (void)clip; // the context's own clip applies to every glyph
    GlyphDrawState& state = DrawState();
    std::lock_guard<std::mutex> lock(state.mLock);
    // The chains of the previous string still point into the pool and must be dropped before
    // records are reused.
    for (OrderBucket& bucket : state.mBuckets)
        bucket = OrderBucket();
    int used = 0;
    if (drawnAreas)
        drawnAreas->clear();

    // Leaves before the Graphics is touched, with an empty area list and a width of 0.
    if (!mFontData->mInitialized) {
        if (width)
            *width = 0;
        return;
    }

    EnsureActiveLayers();
    bool modulate = g->GetModulateImages();
    g->SetModulateImages(true);

    int pen = x;
    bool poolFull = false;
    for (size_t i = 0; i < text.size() && !poolFull; ++i) {
        int mapped = mFontData->mCharMap[uint8_t(text[i])];
        int next = i + 1 < text.size() ? mFontData->mCharMap[uint8_t(text[i + 1])] : 0;
        // Starts at the pen, so a negative advance never moves the pen to the left.
        int far = pen;
        for (ActiveFontLayer& active : mActiveLayerList) {
            const FontLayer* layer = active.mBaseFontLayer;
            const FontLayerChar& ch = layer->mCharData[mapped];
            double r = LayerRatio(layer);
            int glyphX = Clamp(int64_t(pen) + Trunc(r * (double(layer->mOffset.mX) + ch.mOffset.mX)));
            // y is the baseline, and the glyph's top lies the ascent above it, less the offsets.
            // With y 100, ratio 1, ascent 20 and a glyph offset of 3, the top is at 100 - 17 = 83.
            int glyphY = Clamp(int64_t(y) - Trunc(r * (double(layer->mAscent) - layer->mOffset.mY - ch.mOffset.mY)));
            int advance = Trunc(r * ch.mWidth);
            int kern = next != 0 ? Trunc(r * (double(ch.mKerningOffsets[next]) + layer->mSpacing)) : 0;

            // Channels are kept within 0..255 either way: a descriptor's colours may lie outside.
            auto channel = [](int text, int mult, int add) {
                // Multiplied, then shifted: 200 with multiplier 128 and addend 20 gives 25600 /
                // 255 = 100, then 120.
                int64_t value = int64_t(text) * mult / 255 + add;
                return value > 254 ? 255 : int(std::max<int64_t>(value, 0));
            };
            Color glyphColor(channel(color.mRed, layer->mColorMult.mRed, layer->mColorAdd.mRed),
                             channel(color.mGreen, layer->mColorMult.mGreen, layer->mColorAdd.mGreen),
                             channel(color.mBlue, layer->mColorMult.mBlue, layer->mColorAdd.mBlue),
                             channel(color.mAlpha, layer->mColorMult.mAlpha, layer->mColorAdd.mAlpha));

            int64_t order = int64_t(ch.mOrder) + layer->mBaseOrder;
            // Orders from -128 to 127 map to buckets 0 to 255, with order 0 in bucket 128. Orders
            // beyond share the end buckets.
            int bucketIndex = int(std::min<int64_t>(std::max<int64_t>(order + 128, 0), kBucketCount - 1));

            // The rest of the string is dropped, and the character at hand keeps only the layers
            // already filed. The reported width covers what was placed.
            if (used == kPoolSize) {
                poolFull = true;
                break;
            }
            GlyphDrawRecord& record = state.mPool[used++];
            // Borrowed from the active list, which must not be rebuilt before the second pass has
            // finished.
            record.mImage = active.mScaledImage;
            record.mX = glyphX;
            record.mY = glyphY;
            record.mSrcRect = active.mScaledCharImageRects[mapped];
            record.mDrawMode = layer->mDrawMode;
            record.mColor = glyphColor;
            record.mNext = nullptr;
            OrderBucket& bucket = state.mBuckets[bucketIndex];
            if (bucket.mLast)
                bucket.mLast->mNext = &record;
            else
                bucket.mFirst = &record;
            bucket.mLast = &record;

            if (drawnAreas)
                drawnAreas->push_back(Rect(glyphX, glyphY, record.mSrcRect.mWidth, record.mSrcRect.mHeight));
            // The layer that reaches furthest decides the next pen position: from 50, advance 12
            // with kerning -2 gives 60, and a layer reaching 59 changes nothing.
            far = std::max(far, Clamp(int64_t(pen) + advance + kern));
        }
        pen = far;
    }
    if (width)
        *width = Clamp(int64_t(pen) - x);

    Color savedColor = g->GetColor();
    // Going through the buckets in rising order puts a low-order layer of one letter beneath a
    // high-order layer of its neighbour.
    for (OrderBucket& bucket : state.mBuckets) {
        for (GlyphDrawRecord* record = bucket.mFirst; record; record = record->mNext) {
            // Saved for each record, so a layer with its own mode does not affect a following one
            // that has -1.
            int savedMode = g->GetDrawMode();
            if (record->mDrawMode != -1)
                g->SetDrawMode(record->mDrawMode);
            g->SetColor(record->mColor);
            if (record->mImage && record->mSrcRect.mWidth > 0 && record->mSrcRect.mHeight > 0)
                g->DrawImage(record->mImage, record->mX, record->mY, record->mSrcRect);
            g->SetDrawMode(savedMode);
        }
    }
    g->SetColor(savedColor);
    g->SetModulateImages(modulate);
}

void ImageFont::SetPointSize(int pointSize)
{
    mPointSize = pointSize;
    mActiveListValid = false;
}

int ImageFont::GetPointSize()
{
    return mPointSize;
}

// Rebuilding is left to the next use, so several changes in a row cost one rebuild.
void ImageFont::SetScale(double scale)
{
    mScale = scale;
    mActiveListValid = false;
}

int ImageFont::GetDefaultPointSize()
{
    return mFontData->mDefaultPointSize;
}

// Tags are stored in upper case and looked up the same way, so case does not matter to callers.
// False means the tag was already set and the layers stay valid.
bool ImageFont::AddTag(const std::string& tag)
{
    if (HasTag(tag))
        return false;
    mTagVector.push_back(ToUpper(tag));
    mActiveListValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    // Erasing one entry is enough, as AddTag refuses duplicates.
    auto it = std::find(mTagVector.begin(), mTagVector.end(), ToUpper(tag));
    if (it == mTagVector.end())
        return false;
    mTagVector.erase(it);
    mActiveListValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag)
{
    return std::find(mTagVector.begin(), mTagVector.end(), ToUpper(tag)) != mTagVector.end();
}

std::string ImageFont::GetDefine(const std::string& name)
{
    // An unknown name gives an empty string.
    DataElement* definition = mFontData->Dereference(name);
    return definition ? DescParser::DataElementToString(definition) : std::string();
}

// Called before the layer list is read. Writing the size, scale or tag fields directly does not
// mark the list stale; the setters do.
void ImageFont::EnsureActiveLayers()
{
    if (mActiveListValid)
        return;
    BuildActiveLayers();
    mActiveListValid = true;
}

} // namespace Orvo
