// PNG reading and writing through libpng.
#include "resources/ImageLib.h"

#include "app/PakInterface.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Orvo {
namespace ImageLib {

namespace {

void PngReadFromPak(png_structp png, png_bytep data, png_size_t length)
{
    PakFileHandle* file = static_cast<PakFileHandle*>(png_get_io_ptr(png));
    if (length > 0x7FFFFFFF || PakRead(data, 1, static_cast<int>(length), file) != static_cast<int>(length))
        png_error(png, "Read Error");
}

// Errors jump back to the reader or writer; the reader keeps the message as its reason.
void PngError(png_structp png, png_const_charp message)
{
    if (std::string* kept = static_cast<std::string*>(png_get_error_ptr(png)))
        *kept = message ? message : "";
    png_longjmp(png, 1);
}

inline uint32_t ReadBig32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Bytes of compressed picture data (the IDAT chunks' contents) in the file; chunks are walked
// by their lengths up to IEND or the end of the file. 0 for a file that is not a PNG. Kept out
// of the reader, whose setjmp would otherwise make the compiler fear for its locals.
__attribute__((noinline)) int64_t CompressedBytes(PakFileHandle* file)
{
    uint8_t head[8];
    if (PakRead(head, 1, 8, file) != 8 || std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0)
        return 0;
    int64_t at = 8;
    int64_t compressed = 0;
    while (at <= 0x7FFFFFFF - 12 && PakSeek(file, static_cast<int>(at), SEEK_SET) == 0 &&
           PakRead(head, 1, 8, file) == 8) {
        const int64_t length = ReadBig32(head);
        if (std::memcmp(head + 4, "IDAT", 4) == 0)
            compressed += length;
        else if (std::memcmp(head + 4, "IEND", 4) == 0)
            break;
        at += 12 + length;
    }
    return compressed;
}

// Deflate codes at most 258 bytes in two bits (a longest match at distance one).
constexpr int64_t kMostInflatedPerByte = 1032;

void PngWarning(png_structp, png_const_charp) {}

} // namespace

Image* ReadPNGImage(const std::string& path)
{
    PakFileHandle* file = PakOpen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    const int64_t compressed = CompressedBytes(file);
    if (PakSeek(file, 0, SEEK_SET) != 0) {
        NoteImageRefusal(path, "the file cannot be read");
        PakClose(file);
        return nullptr;
    }
    // The library's error text; "noted" once the reader has given its own reason.
    std::string message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        NoteImageRefusal(path, "there is no memory to read it");
        png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
        PakClose(file);
        return nullptr;
    }
    Image* volatile image = nullptr;
    std::vector<png_bytep>* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        if (message != "noted")
            NoteImageRefusal(path, message == "Read Error" ? "the file is cut short" : message);
        delete rows;
        delete image;
        png_destroy_read_struct(&png, &info, nullptr);
        PakClose(file);
        return nullptr;
    }
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_read_fn(png, file, PngReadFromPak);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // The rows as stored, each with its filter byte, must fit what the compressed data can
    // inflate to; besides the picture the library keeps two such rows.
    const int64_t storedRow = (static_cast<int64_t>(width) * png_get_channels(png, info) * bitDepth + 7) / 8 + 1;
    if (storedRow * height > kMostInflatedPerByte * compressed) {
        NoteImageRefusal(path, "its " + std::to_string(compressed) + " bytes of compressed data are too few for its " +
                                   std::to_string(width) + " x " + std::to_string(height) + " pixels");
        message = "noted";
        png_error(png, "noted");
    }
    if (!DecodeFits(path, width, height, 2 * storedRow)) {
        message = "noted";
        png_error(png, "noted");
    }

    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    // The picture holds 8 bits per channel; interlaced files are assembled by the library.
    png_set_strip_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        png_error(png, "Unexpected row size");
    image = AllocImage(static_cast<int>(width), static_cast<int>(height), false);
    if (!image)
        png_error(png, "there is no memory for its pixels");
    rows = new std::vector<png_bytep>(height);
    for (png_uint_32 y = 0; y < height; ++y)
        (*rows)[y] = reinterpret_cast<png_bytep>(image->mBits + static_cast<size_t>(y) * width);
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);

    delete rows;
    png_destroy_read_struct(&png, &info, nullptr);
    PakClose(file);
    return image;
}

bool WritePNGImage(const std::string& path, Image* image)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(png ? &png : nullptr, nullptr);
        std::fclose(f);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_color_8 sigBit;
    sigBit.red = sigBit.green = sigBit.blue = sigBit.alpha = 8;
    sigBit.gray = 0;
    png_set_sBIT(png, info, &sigBit);
    png_set_bgr(png);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->mWidth), static_cast<png_uint_32>(image->mHeight), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image->mHeight; ++y)
        png_write_row(png, reinterpret_cast<png_bytep>(image->mBits + static_cast<size_t>(y) * image->mWidth));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

} // namespace ImageLib
} // namespace Orvo
