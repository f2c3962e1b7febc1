// The parsed form of one bitmap font: a character map and ordered layers of glyph images with
// per-character rectangles, offsets, widths, kerning and draw orders. Read from a font
// descriptor or from a picture with a character-widths file; shared by reference count.
#pragma once

#include "graphics/Color.h"
#include "graphics/DescParser.h"
#include "graphics/Rect.h"
#include "graphics/SharedImages.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace Orvo {

class FontData;
class Image;
class OrvoAppBase;

// Kerning entries are signed bytes, so an offset stays within -128..127. Index the table with an
// unsigned character value, because a plain char may be negative.
struct FontLayerChar {
    Rect mImageRect;
    Point mOffset;
    int8_t mKerningOffsets[256] = {};
    int mWidth = 0;
    int mOrder = 0;
};

class FontLayer {
public:
    // Non-owning back pointer. The defaulted copy operations carry it over, so a copied layer
    // refers to the same FontData as its source.
    FontData* mFontData = nullptr;
    std::vector<std::string> mRequiredTags;
    std::vector<std::string> mExcludedTags;
    // Stored inline: the kerning tables alone take 256 * 256 = 65536 bytes, so copying a layer is
    // costly and a local FontLayer uses much stack.
    FontLayerChar mCharData[256];
    Color mColorMult = Color(255, 255, 255, 255);
    Color mColorAdd = Color(0, 0, 0, 0);
    SharedImageHandle mImage;
    int mDrawMode = -1;
    Point mOffset;
    int mSpacing = 0;
    int mMinPointSize = -1;
    int mMaxPointSize = -1;
    int mPointSize = 0;
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mDefaultHeight = 0;
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;

    explicit FontLayer(FontData* owner) : mFontData(owner) {}
    FontLayer(const FontLayer& other) = default;
    FontLayer& operator=(const FontLayer& other) = default;
};

class FontData : public DescParser {
public:
    bool mInitialized = false;
    int mRefCount = 0;
    OrvoAppBase* mApp = nullptr;
    int mDefaultPointSize = 0;
    uint8_t mCharMap[256];
    // A list keeps its elements in place as it grows, so a FontLayer pointer into it survives the
    // adding of further layers; a vector could move them.
    std::list<FontLayer> mFontLayerList;
    std::map<std::string, FontLayer*> mFontLayerMap;
    std::string mSourceFile;
    std::string mFontErrorHeader;

    FontData();
    ~FontData() override;

    // The count defaults to 0, so creating the object is not itself a reference; a holder calls
    // Retain and later balances it with Release.
    void Retain() { mRefCount++; }
    void Release();

    bool Load(OrvoAppBase* app, const std::string& file);
    bool LoadFromWidthsFile(Image* image, const std::string& file);

    bool GetLayer(const DataElement* name, FontLayer** out);
    bool Error(const std::string& text) override;
    bool HandleCommand(ListDataElement& params) override;
    bool DataToColor(const DataElement* element, Color* out);

private:
    FontLayer* AddLayer(const std::string& name, const FontLayer* source);
    bool DataToChars(const DataElement* element, std::vector<std::string>* out);
    bool DataToPlainInt(const DataElement* element, int* out);
};

} // namespace Orvo
