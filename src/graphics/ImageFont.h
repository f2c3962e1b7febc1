// The bitmap font: one shared FontData plus a point size, a scale and tags that choose which of
// its layers apply. Text is drawn by composing every active layer's glyphs in a global order.
#pragma once

#include "graphics/Font.h"
#include "graphics/Rect.h"

#include <list>
#include <string>
#include <vector>

namespace Orvo {

class FontData;
class FontLayer;
class Image;
class OrvoAppBase;

class ActiveFontLayer {
public:
    FontLayer* mBaseFontLayer = nullptr;
    Image* mScaledImage = nullptr;
    bool mOwnsImage = false;
    Rect mScaledCharImageRects[256];

    ActiveFontLayer() = default;
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();
};

class ImageFont : public Font {
public:
    FontData* mFontData = nullptr;
    int mPointSize = 0;
    std::vector<std::string> mTagVector;
    bool mActiveListValid = false;
    std::list<ActiveFontLayer> mActiveLayerList;
    double mScale = 1.0;

    ImageFont(OrvoAppBase* app, const std::string& descriptorFile);
    ImageFont(Image* image, const std::string& widthsFile);
    // One layer over the image with no glyphs yet; the caller fills in the rectangles.
    explicit ImageFont(Image* image);
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    int StringWidth(const std::string& text) override;
    int CharWidth(char c) override;
    int CharWidthKern(char c, char previous) override;
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clip) override;
    Font* Duplicate() override;

    virtual void BuildActiveLayers();
    // drawnAreas and width may be null.
    virtual void DrawStringLayered(Graphics* g, int x, int y, const std::string& text, const Color& color,
                                   const Rect& clip, std::list<Rect>* drawnAreas, int* width);
    virtual void SetPointSize(int pointSize);
    virtual int GetPointSize();
    virtual void SetScale(double scale);
    virtual int GetDefaultPointSize();
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    virtual std::string GetDefine(const std::string& name);
    virtual void EnsureActiveLayers();

    // Whether the font data read without error.
    bool IsLoaded() const;

private:
    double LayerRatio(const FontLayer* layer) const;
};

} // namespace Orvo
