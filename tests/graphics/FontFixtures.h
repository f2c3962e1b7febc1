// An application for font tests: fatal errors are collected instead of shown, and shared images
// come from the given decoder or, by default, from pictures built in code ("glyphs.png": four
// 4 x 8 boxes, red, green, blue and white, side by side; "tall.png": 2 x 40 grey; any other file
// fails to load).
#pragma once

#include "app/OrvoAppBase.h"
#include "graphics/SharedImages.h"

#include <string>
#include <utility>
#include <vector>

namespace OrvoTestFonts {

inline const uint32_t kGlyphColors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

class FontTestApp : public Orvo::OrvoAppBase {
public:
    explicit FontTestApp(Orvo::ImageLibrary::Decoder decoder) : mLibrary(nullptr)
    {
        mLibrary.SetDecoder(std::move(decoder));
    }
    FontTestApp() : mLibrary(nullptr)
    {
        mLibrary.SetDecoder([this](const std::string& path, std::vector<uint32_t>& argb, int& w, int& h) {
            mLoads.push_back(path);
            if (path.find("glyphs.png") != std::string::npos) {
                w = 16;
                h = 8;
                argb.resize(size_t(w * h));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        argb[size_t(y * w + x)] = kGlyphColors[x / 4];
                return true;
            }
            if (path.find("tall.png") != std::string::npos) {
                w = 2;
                h = 40;
                argb.assign(size_t(w * h), 0xFF808080);
                return true;
            }
            return false;
        });
    }
    ~FontTestApp() override { mLibrary.CleanSharedImages(); }

    void ShowFatalError(const std::string& text) override { mErrors.push_back(text); }
    Orvo::SharedImageEntry* GetSharedImage(const std::string& file, const std::string& variant,
                                           bool* isNew) override
    {
        Orvo::SharedImageHandle handle = mLibrary.GetSharedImage(file, variant, isNew);
        Orvo::SharedImageEntry* entry = handle.mEntry;
        handle.mEntry = nullptr; // the reference goes to the caller
        return entry;
    }

    Orvo::ImageLibrary mLibrary;
    std::vector<std::string> mErrors;
    std::vector<std::string> mLoads;
};

} // namespace OrvoTestFonts
