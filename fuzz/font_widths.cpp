// Fuzz entry for font widths files: the bytes as the widths of a font over a small picture
// built in code, then measured and drawn.
#include "FuzzFile.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/MemoryImage.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteFuzzFile(data, size, ".txt");
    if (path.empty())
        return 0;
    {
        Orvo::MemoryImage picture;
        picture.Create(96, 12);
        Orvo::ImageFont font(&picture, path);
        Orvo::MemoryImage canvas;
        canvas.Create(64, 32);
        Orvo::Graphics g(&canvas);
        const std::string text = "Ab c\xE9 0";
        font.StringWidth(text);
        font.CharWidth('A');
        font.DrawString(&g, 2, 20, text, Orvo::Color::White, g.mClipRect);
        font.SetPointSize(font.GetDefaultPointSize() * 2 + 1);
        font.DrawString(&g, 2, 20, text, Orvo::Color::White, g.mClipRect);
    }
    std::filesystem::remove(path);
    return 0;
}
