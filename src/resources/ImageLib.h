// Image files: readers for TGA, JPEG, PNG, GIF and JPEG 2000 through the archive file layer, and
// writers for JPEG, PNG, TGA and BMP.
#pragma once

#include <cstdint>
#include <string>

// LoadJ2KCodec and FreeJ2KCodec: the application holds the codec for the whole run.
#include "app/J2KCodecLibrary.h"

namespace Orvo {
namespace ImageLib {

// A decoded picture: 0xAARRGGBB words, rows from the top.
class Image {
public:
    Image();
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t* GetBits() const { return mBits; }
    // Hands the pixels over (see AllocImage); the picture is left without any.
    uint32_t* ReleaseBits()
    {
        uint32_t* bits = mBits;
        mBits = nullptr;
        return bits;
    }

    int mWidth;
    int mHeight;
    uint32_t* mBits; // owned, from Platform::AllocatePicturePixels
};

// Colour (0xRRGGBB) of a picture that exists only as its separate alpha image.
extern int AlphaColor;
extern bool AlphaImageSwitch;

// Largest picture any reader accepts; headers asking for more are refused before allocation.
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = 16ll * 1024 * 1024;
// The most memory the reading of one file may take: the picture, the file's bytes where a reader
// holds them, and what the decoding library allocates for the size the header gives. Each reader
// counts its own before it allocates anything, and refuses a file that would need more.
constexpr int64_t kMaxDecodeBytes = 128ll * 1024 * 1024;

// A picture of the given size, or null when the size is refused or memory runs out. Readers that
// write every pixel skip the zeroing. The array has one spare word after the pixels, so a display
// image can take it over as its own (it keeps an end marker there).
Image* AllocImage(int width, int height, bool zeroed = true);

Image* GetImage(const std::string& name, bool lookForAlphaImage);

Image* ReadTGAImage(const std::string& path);
Image* ReadJPEGImage(const std::string& path);
Image* ReadPNGImage(const std::string& path);
Image* ReadGIFImage(const std::string& path);
Image* ReadJ2KImage(const std::string& path);

bool WriteJPEGImage(const std::string& path, Image* image);
bool WritePNGImage(const std::string& path, Image* image);
bool WriteTGAImage(const std::string& path, Image* image);
bool WriteBMPImage(const std::string& path, Image* image);

// Writes pixels the caller keeps with one of the writers above: they are lent to a picture for
// the write, which never frees them. False for no pixels or an empty size.
bool WritePixels(const std::string& path, uint32_t* bits, int width, int height,
                 bool (*write)(const std::string&, Image*));

// Why a reader on this thread last refused a file it found, as "<path>: <reason>", and
// forgets it; "" when none was refused since the last call. The readers still report failure
// only by giving no picture; this is for the error messages of their callers.
std::string TakeImageRefusal();
// Notes a reader's refusal for TakeImageRefusal and writes it to the log, so a picture that is
// dropped (wherever it was asked for) always leaves its name and the reason; the readers call it.
void NoteImageRefusal(const std::string& path, const std::string& reason);
// Logs damage in a file that was still read (what was missing is left blank or grey).
void NoteImageDamage(const std::string& path, const std::string& damage);
// The one memory rule of the readers, applied before they allocate: a picture of this size
// (within kMaxImageSide and kMaxImagePixels) with otherBytes besides it (library buffers, the
// file held in memory) within kMaxDecodeBytes. When not, notes the refusal and gives false.
bool DecodeFits(const std::string& path, int64_t width, int64_t height, int64_t otherBytes);

} // namespace ImageLib
} // namespace Orvo
