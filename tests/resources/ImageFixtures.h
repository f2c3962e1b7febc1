// Test pictures and the encoders the library itself lacks (GIF, JPEG 2000), so every image
// fixture is made by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ResTest {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

// 16 x 16 opaque picture with exactly 256 colours and smooth gradients (so JPEG stays close).
Picture MakeTestPicture();
// Grey picture (red = green = blue) whose blue channel is the alpha for the test picture.
Picture MakeAlphaPicture(int width, int height);
// Alpha expected from MakeAlphaPicture at a pixel.
int ExpectedAlpha(int x, int y);

// LZW codes packed least significant bit first, as GIF stores them.
class LzwBits {
public:
    void Put(int code, int size);
    std::string Finish();

private:
    uint32_t mAcc = 0;
    int mCount = 0;
    std::string mBytes;
};

// Palette GIF of an opaque picture with at most 256 colours. Each pixel index is sent as a
// literal code with a clear code often enough that the code size never grows.
std::string EncodeGif(const Picture& picture, bool interlaced = false, int transparentIndex = -1,
                      bool withExtensions = false);
// A JPEG of one colour (0x102030, or its grey) made row by row by libjpeg, so large ones cost
// no picture in memory; colour is not subsampled. Progressive files use the library's usual scans, or with
// scanPerCoefficient a DC scan and then a scan for every AC coefficient of every component
// (64 scans for grey, 190 for colour).
std::string EncodeFlatJpeg(int width, int height, bool grey, bool progressive, bool scanPerCoefficient = false);

// Lossless JPEG 2000 file: a JP2 box file when jp2 is true, else a raw codestream. With
// sopMarkers every packet starts with a start-of-packet marker, which a decoder checks.
bool WriteJ2K(const std::string& path, const Picture& picture, bool jp2, bool sopMarkers = false);

// Writes through ImageLib's writers or the encoders above by extension (".png", ".jpg", ".tga",
// ".gif", ".j2k", ".jp2").
bool WritePictureAs(const std::string& path, const Picture& picture);

} // namespace ResTest
