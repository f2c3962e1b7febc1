// Fuzz entry for the GIF image reader.
#include "FuzzFile.h"
#include "resources/ImageLib.h"

#include <filesystem>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Orvo::ImageLib::LoadJ2KCodec();
    std::string path = WriteFuzzFile(data, size, ".gif");
    if (path.empty())
        return 0;
    std::unique_ptr<Orvo::ImageLib::Image> image(Orvo::ImageLib::ReadGIFImage(path));
    if (image) {
        // Touch every pixel so a short allocation shows up under the sanitizers.
        volatile uint32_t sum = 0;
        for (int i = 0; i < image->GetWidth() * image->GetHeight(); ++i)
            sum = sum + image->GetBits()[i];
    }
    std::filesystem::remove(path);
    return 0;
}
