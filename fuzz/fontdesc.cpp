// Fuzz entry for font descriptors: the bytes as a descriptor file, loaded into a font that is
// then measured and drawn. Reports go nowhere; the one image any descriptor can load is built
// in code.
#include "FuzzFile.h"
#include "app/OrvoAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "graphics/SharedImages.h"

#include <filesystem>

namespace {

class FuzzApp : public Orvo::OrvoAppBase {
public:
    FuzzApp() : mLibrary(nullptr)
    {
        mLibrary.SetDecoder([](const std::string&, std::vector<uint32_t>& argb, int& w, int& h) {
            w = 32;
            h = 16;
            argb.assign(size_t(w * h), 0xFF80C0FF);
            return true;
        });
    }
    void ShowFatalError(const std::string&) override {}
    Orvo::SharedImageEntry* GetSharedImage(const std::string& file, const std::string& variant,
                                           bool* isNew) override
    {
        Orvo::SharedImageHandle handle = mLibrary.GetSharedImage(file, variant, isNew);
        Orvo::SharedImageEntry* entry = handle.mEntry;
        handle.mEntry = nullptr;
        return entry;
    }
    Orvo::ImageLibrary mLibrary;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteFuzzFile(data, size, ".txt");
    if (path.empty())
        return 0;
    // One application for the whole run: making one is the same for every input and cost more
    // than reading the descriptor. Its shared pictures are given up after each input.
    static FuzzApp* kept = new FuzzApp;
    FuzzApp& app = *kept;
    {
        Orvo::ImageFont font(&app, path);
        Orvo::MemoryImage canvas;
        canvas.Create(64, 32);
        Orvo::Graphics g(&canvas);
        const std::string text = "Ab c\xE9";
        font.StringWidth(text);
        font.DrawString(&g, 2, 20, text, Orvo::Color::White, g.mClipRect);
        font.AddTag("bold");
        // Another size than the descriptor's default, which may be any int: a fixed one.
        font.SetPointSize(font.GetDefaultPointSize() == 25 ? 12 : 25);
        font.StringWidth(text);
        font.DrawString(&g, 2, 20, text, Orvo::Color::White, g.mClipRect);
    }
    app.mLibrary.CleanSharedImages();
    std::filesystem::remove(path);
    return 0;
}
