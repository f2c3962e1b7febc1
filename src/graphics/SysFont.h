// A font of the system, drawn by the platform's rasteriser: the resource manifest's "!sys:"
// fonts, the controls' labels and the diagnostic overlays.
#pragma once

#include "graphics/Font.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Orvo {

class ImageFont;
class OrvoAppBase;
class SystemFont;

class SysFont : public Font {
public:
    std::unique_ptr<SystemFont> mFontHandle;
    OrvoAppBase* mApp = nullptr;
    // A black copy one pixel right and down, drawn first.
    bool mDrawShadow = false;
    // Every pass drawn a second time one pixel further right.
    bool mSimulateBold = false;

    // On the global application at 96 dots per inch.
    SysFont(const std::string& face, int pointSize, bool bold = false, bool italic = false, bool underline = false);
    // On the given application at its window's resolution; the character set is always
    // Windows-1252 here.
    SysFont(OrvoAppBase* app, const std::string& face, int pointSize, int charset, bool bold = false,
            bool italic = false, bool underline = false);
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    int StringWidth(const std::string& text) override;
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clip) override;
    Font* Duplicate() override;

    // A bitmap copy of the first 256 characters, white with coverage as alpha.
    ImageFont* CreateImageFont();

    // Whether a face was found; a font without one measures 0 and draws nothing.
    bool IsValid() const { return mFontHandle != nullptr; }

    // Bytes held by the texts kept rendered for the surface path.
    size_t KeptTextBytes();

private:
    // The coverage of a text as the surface path renders it, from the last few texts drawn: a
    // label drawn every frame is rasterised once.
    struct RenderedText {
        std::string text;
        std::vector<uint8_t> coverage;
        // The box of the covered pixels, right and bottom exclusive; empty when nothing is.
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    const RenderedText& TextCoverage(const std::string& text, int pad, int width, int height);
    std::vector<RenderedText> mRendered;
    std::mutex mRenderedLock;

    // Each byte's advance, measured once (-1 until then): the width of a text drawn every frame
    // is a sum, without loading and hinting its glyphs again. The face has no kerning here.
    int mAdvances[256];
    std::mutex mAdvancesLock;
    void ForgetAdvances();

    void Init(const std::string& face, int pointSize, int resolution, bool bold, bool italic, bool underline);
};

} // namespace Orvo
