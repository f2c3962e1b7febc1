/*
 * Writes small image files into temporary directories, reads them back through ImageLib and
 * compares size and pixels with a picture held in memory. Good files come from the ResTest
 * writers; bad or extreme ones are typed out byte by byte, cut, or made by patching header fields
 * of a good file, so that a known field is wrong. Tests of refused or damaged files also capture
 * stderr around the read and look for the stated reason in the log. Reading JPEG 2000 works only
 * while an application object lives and has not been shut down, so tests that read it create one
 * first. GetImage and the format readers hand over an owned pointer, which is why the results go
 * into unique_ptr.
 */
#include "resources/ImageLib.h"

#include "app/OrvoAppBase.h"

#include "ImageFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ImageLibTest {

using namespace Orvo;
using ResTest::LzwBits;
using ResTest::Picture;

namespace {

// The application holds the JPEG 2000 codec from its construction to its shutdown.
struct J2KCodecScope {
    OrvoAppBase mApp;
};

// Largest channel difference between two colours, alpha included.
int ChannelDiff(uint32_t a, uint32_t b)
{
    // The four bytes are compared one by one and the worst is kept: 0xFF102030 against 0xFF122030
    // gives 2, however well the other channels match.
    int worst = 0;
    // The casts to int matter: an unsigned subtraction would wrap when b's channel is the larger.
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

// Compares size first, then pixels, and reports one worst difference instead of a failure per
// pixel. An ASSERT here leaves only this helper; the calling test carries on.
void ExpectPicture(const ImageLib::Image* image, const Picture& expected, int tolerance)
{
    // These three checks must stay ahead of the loop, which indexes the decoded bits by the
    // expected size and would read out of bounds on a null or smaller image.
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), expected.width);
    ASSERT_EQ(image->GetHeight(), expected.height);
    int worst = 0;
    for (int i = 0; i < expected.width * expected.height; ++i)
        worst = std::max(worst, ChannelDiff(image->GetBits()[i], expected.argb[i]));
    EXPECT_LE(worst, tolerance);
}

} // namespace

// Runs one picture through each format and four ways of naming it. The companion with an
// underscore supplies the alpha only when the name is given without an extension.
TEST(ImageLib, EachFormatDecodesTheSamePictureWithAndWithoutAlphaImage)
{
    J2KCodecScope codec;
    const Picture picture = ResTest::MakeTestPicture();
    const Picture alpha = ResTest::MakeAlphaPicture(picture.width, picture.height);
    Picture withAlpha = picture;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Builds the expected merge: colour stays as in the picture and the top byte becomes
            // the alpha that the companion's blue channel carries.
            uint32_t& p = withAlpha.argb[static_cast<size_t>(y) * picture.width + x];
            p = (p & 0x00FFFFFF) | (static_cast<uint32_t>(ResTest::ExpectedAlpha(x, y)) << 24);
        }

    struct Case {
        const char* ext;
        int tolerance;
    };
    // Only JPEG is lossy, so it alone gets a tolerance. GIF can be exact because the test picture
    // has no more than the 256 colours a palette holds.
    const Case cases[] = {{".png", 0}, {".jpg", 40}, {".gif", 0}, {".tga", 0}, {".jp2", 0}, {".j2k", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        // A fresh directory per format means that a name without an extension can resolve only to
        // the file of the format under test.
        OrvoTest::TempDir dir;
        ASSERT_TRUE(ResTest::WritePictureAs(dir.File(std::string("plain") + c.ext), picture));
        ASSERT_TRUE(ResTest::WritePictureAs(dir.File(std::string("pic") + c.ext), picture));
        ASSERT_TRUE(ResTest::WritePictureAs(dir.File(std::string("pic_") + c.ext), alpha));

        // The companion lookup is switched on here too, but there is no "plain_" file, so the
        // picture has to come back opaque and unchanged.
        std::unique_ptr<ImageLib::Image> byName(ImageLib::GetImage(dir.File("plain"), true));
        ExpectPicture(byName.get(), picture, c.tolerance);
        std::unique_ptr<ImageLib::Image> byExt(ImageLib::GetImage(dir.File(std::string("plain") + c.ext), true));
        ExpectPicture(byExt.get(), picture, c.tolerance);
        std::unique_ptr<ImageLib::Image> merged(ImageLib::GetImage(dir.File("pic"), true));
        ExpectPicture(merged.get(), withAlpha, c.tolerance);
        // with the extension written out, the alpha name is "pic.ext_" and nothing is merged
        std::unique_ptr<ImageLib::Image> unmerged(ImageLib::GetImage(dir.File(std::string("pic") + c.ext), true));
        ExpectPicture(unmerged.get(), picture, c.tolerance);
    }
}

// With a.jpg and a.png side by side, the bare name "a" must pick the JPEG. A written extension
// picks its own file and does not fall back to another format.
TEST(ImageLib, ReaderOrderAndExtensionCase)
{
    OrvoTest::TempDir dir;
    Picture red;
    red.width = red.height = 2;
    // The two files differ in colour only, so the colour that comes back tells which file was
    // read.
    red.argb.assign(4, 0xFFFF0000);
    Picture blue = red;
    blue.argb.assign(4, 0xFF0000FF);
    ASSERT_TRUE(ResTest::WritePictureAs(dir.File("a.jpg"), red));
    ASSERT_TRUE(ResTest::WritePictureAs(dir.File("a.png"), blue));
    std::unique_ptr<ImageLib::Image> first(ImageLib::GetImage(dir.File("a"), false));
    ASSERT_NE(first, nullptr);
    // The threshold leaves room for JPEG loss; the blue PNG would give 0 here.
    EXPECT_GT((first->GetBits()[0] >> 16) & 0xFF, 200u); // the JPEG wins
    std::unique_ptr<ImageLib::Image> upper(ImageLib::GetImage(dir.File("a.PNG"), false));
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->GetBits()[0], 0xFF0000FFu);
    // There is no a.bmp, and the a.jpg and a.png next to it must not be used in its place.
    EXPECT_EQ(ImageLib::GetImage(dir.File("a.bmp"), false), nullptr);
    EXPECT_EQ(ImageLib::GetImage(dir.File("missing"), true), nullptr);
}

// When only the underscore file exists, the result is a flat picture of AlphaColor whose alpha
// comes from that file.
TEST(ImageLib, AlphaImageOnlyTakesAlphaColor)
{
    OrvoTest::TempDir dir;
    const Picture alpha = ResTest::MakeAlphaPicture(3, 2);
    ASSERT_TRUE(ResTest::WritePictureAs(dir.File("only_.png"), alpha));
    // AlphaColor is shared by the whole process. It is changed just for this one read.
    ImageLib::AlphaColor = 0x123456;
    std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(dir.File("only"), true));
    // Restored before the assertion below, since a failing ASSERT leaves the test at once and
    // later tests would then see the changed colour.
    ImageLib::AlphaColor = 0xFFFFFF;
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image->GetBits()[y * 3 + x], (static_cast<uint32_t>(ResTest::ExpectedAlpha(x, y)) << 24) | 0x123456u);

    // an alpha image of another size is ignored
    ASSERT_TRUE(ResTest::WritePictureAs(dir.File("odd.png"), ResTest::MakeTestPicture()));
    // The companion is 3 x 2 against a 16 x 16 picture, so the picture must come back with its own
    // alpha.
    ASSERT_TRUE(ResTest::WritePictureAs(dir.File("odd_.png"), alpha));
    std::unique_ptr<ImageLib::Image> odd(ImageLib::GetImage(dir.File("odd"), true));
    ExpectPicture(odd.get(), ResTest::MakeTestPicture(), 0);
}

// Reads interlaced GIFs with a transparent index and extension blocks, then a file that holds an
// extension but no picture.
TEST(ImageLib, GifTransparencyInterlaceAndExtensions)
{
    Picture p;
    p.width = 3;
    // Interlaced rows come in four passes, starting at rows 0, 4, 2 and 1 with steps of 8, 8, 4
    // and 2. Short pictures leave passes empty: height 1 uses the first only, height 5 is the
    // first to use the second, and height 9 is the first to have two rows in pass one.
    for (int height = 1; height <= 10; ++height) {
        SCOPED_TRACE(height);
        p.height = height;
        p.argb.clear();
        for (int i = 0; i < 3 * height; ++i)
            p.argb.push_back(0xFF000000u | static_cast<uint32_t>(i * 7));
        OrvoTest::TempDir dir;
        // index 1 is the second colour met: the pixel at x = 1 of the first row
        dir.Write("i.gif", ResTest::EncodeGif(p, true, 1, true));
        std::unique_ptr<ImageLib::Image> image(ImageLib::ReadGIFImage(dir.File("i.gif")));
        Picture expected = p;
        // A transparent pixel reads as 0 in all four channels, not as its palette colour with the
        // alpha cleared.
        expected.argb[1] = 0;
        ExpectPicture(image.get(), expected, 0);
    }
    OrvoTest::TempDir dir;
    // The length is explicit because the bytes contain zeros, at which a plain literal would end.
    // A 13-byte header and screen descriptor are followed by a 5-byte comment extension, which the
    // reader must step over without finding an image.
    dir.Write("ext.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00\x21\xFE\x01x\x00;", 18));
    EXPECT_EQ(ImageLib::ReadGIFImage(dir.File("ext.gif")), nullptr);
}

// Each broken file must give null, a "not loaded" line in the log with the reason, and the same
// reason from TakeImageRefusal. Most are one step away from a valid file, so that the intended
// check is the one that answers.
TEST(ImageLib, MalformedFilesGiveNoPictureAndTheLogSaysWhy)
{
    J2KCodecScope codec;
    // TGA header bytes used here: 2 is the image type, 12 to 15 are width and height with the low
    // byte first, 16 is the bits per pixel and 17 the descriptor. The base is an uncompressed 1 x
    // 1 picture, and each variant sets its own depth and descriptor.
    std::string tgaHeader(18, '\0');
    tgaHeader[2] = 2;
    tgaHeader[12] = 1;
    tgaHeader[14] = 1;
    std::string tga24 = tgaHeader;
    tga24[16] = 24;
    // 0x28 is eight alpha bits (0x08) plus the flag for rows stored from the top (0x20). The
    // bottom-up variant leaves that flag out.
    tga24[17] = 0x28;
    std::string tgaBottomUp = tgaHeader;
    tgaBottomUp[16] = 32;
    tgaBottomUp[17] = 0x08;
    std::string tgaRle = tgaHeader;
    // Type 10 is the run-length coded form of type 2.
    tgaRle[2] = 10;
    tgaRle[16] = 32;
    tgaRle[17] = 0x28;
    std::string tgaHuge = tgaHeader;
    // Filling all four size bytes gives 65535 x 65535, which has to be refused from the header
    // alone, as no pixel data follows.
    tgaHuge[12] = tgaHuge[13] = tgaHuge[14] = tgaHuge[15] = '\xFF';
    tgaHuge[16] = 32;
    tgaHuge[17] = 0x28;

    // Ends right after the image descriptor (13 bytes of header, then 10), so the next byte
    // appended is the LZW code size. Cutting it at 16 stops inside the descriptor.
    std::string gifBase = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00", 23);
    OrvoTest::TempDir dir;
    ASSERT_TRUE(ResTest::WritePictureAs(dir.File("whole.png"), ResTest::MakeTestPicture()));
    const std::string png = dir.Read("whole.png");
    // The 8-byte signature, 4 of length, 4 of type and 13 of header data put the header chunk's
    // CRC at bytes 29 to 32. Flipping a bit there leaves the size fields valid, so only the
    // checksum can fail.
    std::string pngBadCrc = png;
    pngBadCrc[29] ^= 1; // the last byte of the header chunk's CRC
    ASSERT_TRUE(ResTest::WriteJ2K(dir.File("whole.j2k"), ResTest::MakeTestPicture(), false));
    const std::string j2k = dir.Read("whole.j2k");
    struct Case {
        const char* name;
        std::string bytes;
        // A part of the expected message, looked up as a substring; for PNG, JPEG and the cut JPEG
        // 2000 file it includes the decoder library's own wording.
        const char* reason;
    };
    const Case cases[] = {
        {"t.tga", "short", "the file is shorter than a TGA header"},
        {"t24.tga", tga24, "only uncompressed 32-bit TGA pictures"},
        {"tb.tga", tgaBottomUp, "only uncompressed 32-bit TGA pictures"},
        {"trle.tga", tgaRle, "only uncompressed 32-bit TGA pictures"},
        {"thuge.tga", tgaHuge, "the picture is 65535 x 65535 pixels, more than the 16384 a side"},
        {"g.gif", "GIF88a", "the file does not start with GIF87 or GIF89"},
        {"gcut.gif", gifBase.substr(0, 16), "the file is cut short"},
        {"gnone.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), "the file holds no picture"},
        {"gcode.gif", gifBase + "\x0C\x01\x00\x00;", "its LZW code size 12 is above 11"},
        {"gzero.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x00\x00\x01\x00\x00\x02", 24),
         "the picture is 0 x 1 pixels"},
        {"p.png", "\x89PNG\r\n\x1a\n garbage", "the file is cut short"},
        {"pcut.png", png.substr(0, png.size() / 2), "the file is cut short"},
        {"pcrc.png", pngBadCrc, "IHDR: CRC error"},
        {"pnot.png", "GIF89a, not a PNG at all", "Not a PNG file"},
        {"j.jpg", "", "Empty input file"},
        {"j2.jpg", "\xFF\xD8\xFF\xE0 not really", "JPEG"},
        {"jnot.jpg", "GIF89a", "Not a JPEG file"},
        {"k.j2k", "\xFF\x4F\xFF\x51 broken", "its size marker is cut short"},
        {"k.jp2", "not a jp2", "no JPEG 2000 codestream was found in it"},
        // cut inside the picture data: the decoder's own words after the codec's
        {"kcut.j2k", j2k.substr(0, j2k.size() / 2), "JPEG 2000 decoding failed: Stream too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write(c.name, c.bytes);
        // The log goes to stderr, so the capture has to surround the read and end before the
        // checks, whose failure output prints the captured text.
        testing::internal::CaptureStderr();
        std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(dir.File(c.name), false));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(image, nullptr);
        EXPECT_NE(log.find("Image " + dir.File(c.name) + " not loaded: "), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        // Callers can get the reason this way without parsing the log.
        EXPECT_NE(ImageLib::TakeImageRefusal().find(c.reason), std::string::npos);
    }
}

// The counterpart of the malformed files: damage inside the picture data still gives an image of
// full width, and the log says "is damaged" instead of "not loaded".
TEST(ImageLib, FilesReadDespiteDamageSayWhatIsMissing)
{
    OrvoTest::TempDir dir;
    Picture p;
    p.width = p.height = 64;
    // Multiplying by a large odd constant scatters the colours. Such noise compresses badly, so
    // the coded data far outweighs the headers and a cut at half the file falls inside it.
    for (int i = 0; i < 64 * 64; ++i)
        p.argb.push_back(0xFF000000u | static_cast<uint32_t>((i * 2654435761u) >> 8 & 0xFFFFFF));
    ASSERT_TRUE(ResTest::WritePictureAs(dir.File("whole.jpg"), p));
    const std::string jpg = dir.Read("whole.jpg");
    // The GIF encoder takes at most 256 colours, so this copy uses four greys. i * 7 % 4 runs 0,
    // 3, 2, 1, which gives 0x000000, 0xC0C0C0, 0x808080 and 0x404040.
    Picture few = p;
    for (size_t i = 0; i < few.argb.size(); ++i)
        few.argb[i] = 0xFF000000u | static_cast<uint32_t>(i * 7 % 4) * 0x404040u;
    const std::string gif = ResTest::EncodeGif(few);
    J2KCodecScope codec;
    ASSERT_TRUE(ResTest::WriteJ2K(dir.File("whole.j2k"), p, false, true));
    std::string j2k = dir.Read("whole.j2k");
    // FF 91 is the start-of-packet marker, present because the file was written with sopMarkers
    // on.
    const size_t packet = j2k.find("\xFF\x91");
    ASSERT_NE(packet, std::string::npos);
    // Overwriting the second byte spoils the marker without moving anything after it, so the
    // decoder can complain and still go on.
    j2k[packet + 1] = 0;
    struct Case {
        const char* name;
        std::string bytes;
        int width;
        const char* damage;
    };
    const Case cases[] = {
        // cut inside the picture data: what is missing reads grey, or clear
        {"cut.jpg", jpg.substr(0, jpg.size() / 2), 64, "Premature end of JPEG file"},
        {"cut.gif", gif.substr(0, gif.size() / 2), 64, "its data ends after "},
        // a packet's start marker broken: the decoder's own words
        {"sop.j2k", j2k, 64, "Expected SOP marker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write(c.name, c.bytes);
        testing::internal::CaptureStderr();
        std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(dir.File(c.name), false));
        const std::string log = testing::internal::GetCapturedStderr();
        // An ASSERT, because the width check below would dereference null.
        ASSERT_NE(image, nullptr) << log;
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_NE(log.find("Image " + dir.File(c.name) + " is damaged: " + c.damage), std::string::npos) << log;
    }
}

// Packed from the low bit up, the codes make 4 + 3 * 8 + 5 * 64 = 348, or 0x15C, stored as the
// bytes 5C 01. Index 3 has no table to look in, and the pixel must then be opaque black.
TEST(ImageLib, GifWithoutColourTableReadsBlack)
{
    // 1 x 1, no tables, minimum code size 2: clear (4), index 3, end (5) in 3-bit codes.
    std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x5C\x01\x00;", 30);
    OrvoTest::TempDir dir;
    dir.Write("n.gif", gif);
    std::unique_ptr<ImageLib::Image> image(ImageLib::ReadGIFImage(dir.File("n.gif")));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBits()[0], 0xFF000000u);
}

TEST(ImageLib, TgaSkipsImageId)
{
    std::string tga(18, '\0');
    // Byte 0 is the length of an ID field between header and pixels, here the three bytes "abc".
    // Without skipping it, the pixel would read as 0x11636261.
    tga[0] = 3;
    tga[2] = 2;
    tga[12] = 1;
    tga[14] = 1;
    tga[16] = 32;
    tga[17] = 0x28;
    tga += "abc";
    // A pixel is stored as blue, green, red, alpha, so 11 22 33 44 becomes 0x44332211.
    tga += std::string("\x11\x22\x33\x44", 4);
    OrvoTest::TempDir dir;
    dir.Write("id.tga", tga);
    std::unique_ptr<ImageLib::Image> image(ImageLib::ReadTGAImage(dir.File("id.tga")));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBits()[0], 0x44332211u);
}

// Checks the library's writers: PNG, TGA and JPEG by reading the files back, BMP by looking at its
// bytes.
TEST(ImageLib, WritersReadBack)
{
    Picture p = ResTest::MakeTestPicture();
    // One half-transparent pixel shows which formats keep alpha. JPEG stores none, so there the
    // pixel is expected opaque.
    p.argb[5] = (p.argb[5] & 0x00FFFFFF) | 0x80000000;
    OrvoTest::TempDir dir;
    struct Case {
        const char* name;
        int tolerance;
        bool keepsAlpha;
    };
    const Case cases[] = {{"w.png", 0, true}, {"w.tga", 0, true}, {"w.jpg", 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ResTest::WritePictureAs(dir.File(c.name), p));
        Picture expected = p;
        if (!c.keepsAlpha)
            expected.argb[5] |= 0xFF000000;
        std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(dir.File(c.name), false));
        ExpectPicture(image.get(), expected, c.tolerance);
    }

    // BMP: header, then rows from the bottom
    Picture two;
    two.width = two.height = 2;
    // All 16 bytes differ, so a wrong row order or channel order shows up in the comparison below.
    two.argb = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10};
    ASSERT_TRUE(ResTest::WritePictureAs(dir.File("b.bmp"), two));
    std::string bmp = dir.Read("b.bmp");
    // 14 bytes of file header, 40 of info header and 4 pixels of 4 bytes make 70. The byte at
    // offset 10 gives the start of the pixels, 54.
    ASSERT_EQ(bmp.size(), 70u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<uint8_t>(bmp[10]), 54);
    // The bottom row is stored first, so offset 54 holds the third pixel, 0x090A0B0C, low byte
    // first. The last stored pixel, at 54 + 12 = 66, is the top right one, 0x05060708.
    EXPECT_EQ(bmp.substr(54, 4), std::string("\x0C\x0B\x0A\x09", 4));
    EXPECT_EQ(bmp.substr(66, 4), std::string("\x08\x07\x06\x05", 4));

    // The writer has to report failure for a directory that does not exist, here with a null image
    // as well.
    EXPECT_FALSE(ImageLib::WritePNGImage(dir.File("no/such/dir/x.png"), nullptr));
}

// Writing needs no application, reading does. The second name repeats the whole cycle, which shows
// that a new application can set the codec up again after an earlier one freed it.
TEST(ImageLib, J2KReadsFromTheApplicationsConstructionToItsShutdown)
{
    OrvoTest::TempDir dir;
    ASSERT_TRUE(ResTest::WriteJ2K(dir.File("c.j2k"), ResTest::MakeTestPicture(), false));
    ASSERT_TRUE(ResTest::WriteJ2K(dir.File("c.jp2"), ResTest::MakeTestPicture(), true));
    for (const char* name : {"c.j2k", "c.jp2"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ImageLib::GetImage(dir.File(name), false), nullptr) << "no application, no codec";
        {
            OrvoAppBase app;
            std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(dir.File(name), false));
            ExpectPicture(image.get(), ResTest::MakeTestPicture(), 0);
            // An explicit shutdown frees the codec while the object still exists. FreeJ2KCodec
            // then returns false because nothing is left to free, and the destructor that follows
            // must cope with that.
            app.Shutdown();
            EXPECT_EQ(ImageLib::GetImage(dir.File(name), false), nullptr) << "freed at shutdown";
            EXPECT_FALSE(ImageLib::FreeJ2KCodec());
        }
        EXPECT_EQ(ImageLib::GetImage(dir.File(name), false), nullptr);
    }
}

namespace {

// A GIF file of one picture around its LZW data, with a global table of the given colours
// (a power of two of them, 2 to 256).
std::string GifAround(const std::string& lzw, int width, int height, int minCodeSize,
                      const std::vector<uint32_t>& colours)
{
    // The flag byte stores the table size as an exponent less one: 4 colours need 2 bits and give
    // 0x81, 256 give 0x87. The table is written without padding, so a count that is not a power of
    // two would shift all that follows.
    int tableBits = 1;
    while ((size_t(1) << tableBits) < colours.size())
        ++tableBits;
    // The screen size stays 1 x 1 whatever the picture; only the image descriptor below carries
    // the real width and height.
    std::string gif("GIF89a\x01\x00\x01\x00", 10);
    gif.push_back(static_cast<char>(0x80 | (tableBits - 1)));
    gif += std::string(2, '\0');
    for (uint32_t c : colours) {
        gif.push_back(static_cast<char>((c >> 16) & 0xFF));
        gif.push_back(static_cast<char>((c >> 8) & 0xFF));
        gif.push_back(static_cast<char>(c & 0xFF));
    }
    gif += std::string(",\0\0\0\0", 5);
    gif.push_back(static_cast<char>(width & 0xFF));
    gif.push_back(static_cast<char>(width >> 8));
    gif.push_back(static_cast<char>(height & 0xFF));
    gif.push_back(static_cast<char>(height >> 8));
    gif.push_back('\0');
    gif.push_back(static_cast<char>(minCodeSize));
    // GIF data travels in sub-blocks of at most 255 bytes, each led by its length. The zero byte
    // after the loop ends the chain, so empty data still gives a well-formed block list.
    for (size_t at = 0; at < lzw.size(); at += 255) {
        const size_t n = std::min<size_t>(255, lzw.size() - at);
        gif.push_back(static_cast<char>(n));
        gif += lzw.substr(at, n);
    }
    gif.push_back('\0');
    gif.push_back(';');
    return gif;
}

// A GIF of one colour at the best compression LZW allows: after a first literal every code is
// the entry about to be made, each one pixel longer than the code before; once the table is
// full, every code is its last entry. Before that n codes give n (n + 1) / 2 pixels; the code
// widths grow exactly as the reader grows them.
std::string MostCompressedGif(int codes, int width, int height)
{
    // With code size 2, clear is 4, end is 5 and the first free entry is 6. The codes run 0, 6, 7,
    // 8 and so on, for 1, 2, 3, 4 pixels. The last entry, 4095, is reached by code number 4091 and
    // is 4091 pixels long. No clear code is sent first, so the reader must start with a fresh
    // table.
    const int minCodeSize = 2;
    const int clear = 1 << minCodeSize;
    LzwBits data;
    int size = minCodeSize + 1;
    int mask = (1 << size) - 1;
    int next = clear + 2;
    for (int i = 0; i < codes; ++i) {
        data.Put(i == 0 ? 0 : std::min(next, 4095), size);
        // The first code makes no entry. After that each code makes one until the table holds
        // 4096.
        if (i > 0 && next < 4096) {
            ++next;
            // The width grows when the next entry no longer fits: after code 7, next is 8, so 8 is
            // sent in 4 bits and the mask goes from 7 to 15. At 4096 the width stays at 12 bits.
            if ((next & mask) == 0 && next < 4096) {
                ++size;
                mask += next;
            }
        }
    }
    data.Put(clear + 1, size);
    return GifAround(data.Finish(), width, height, minCodeSize, {0x102030, 0x000000});
}

// LZW as GIF writers make it, but never with a clear code: once the table is full the encoder
// goes on with 12-bit codes of the entries it has. Counts the codes sent with the table full.
std::string LzwWithoutClear(const std::vector<uint8_t>& indices, int minCodeSize, int& codesAfterFull)
{
    // Expects at least one index, since the first one starts the prefix. The table maps a known
    // string's code and the index after it to the code of the longer string.
    const int clear = 1 << minCodeSize;
    std::map<std::pair<int, int>, int> table;
    LzwBits bits;
    int next = clear + 2;
    int sent = 0;
    codesAfterFull = 0;
    auto send = [&](int code) {
        // The reader makes each entry one code later than the writer and widens its codes by
        // its own count.
        const int readerNext = std::min(4096, clear + 2 + std::max(0, sent - 1));
        // With code size 2, readerNext is 6 + 2 = 8 when the fourth code goes out, so that one is
        // the first to take 4 bits. Widening by the writer's own count would do so one code too
        // early.
        int size = minCodeSize + 1;
        while (size < 12 && readerNext >= (1 << size))
            ++size;
        bits.Put(code, size);
        if (readerNext == 4096 && code != clear + 1)
            ++codesAfterFull;
        ++sent;
    };
    int prefix = indices[0];
    // Extends the prefix while the table knows it. At the first unknown pair it sends the prefix,
    // records the pair and starts again from the current index.
    for (size_t i = 1; i < indices.size(); ++i) {
        auto found = table.find({prefix, indices[i]});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        send(prefix);
        // Entries stop at 4096 but lookups go on, so the frozen table is still used for the rest
        // of the data.
        if (next < 4096)
            table[{prefix, indices[i]}] = next++;
        prefix = indices[i];
    }
    // The loop sends a prefix only when the next index breaks it, so the last one is still pending
    // here.
    send(prefix);
    send(clear + 1);
    return bits.Finish();
}

// The pixel byte count is independent of the stated size, so a header can promise more than
// follows. Each pixel reads as 0x7F7F7F7F.
std::string TgaOf(int width, int height, size_t pixelBytes)
{
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = static_cast<char>(width & 0xFF);
    tga[13] = static_cast<char>(width >> 8);
    tga[14] = static_cast<char>(height & 0xFF);
    tga[15] = static_cast<char>(height >> 8);
    tga[16] = 32;
    tga[17] = 0x28;
    return tga + std::string(pixelBytes, '\x7F');
}

// The 16 x 16 test picture as a JPEG whose frame header claims another size.
std::string JpegClaiming(const OrvoTest::TempDir& dir, int width, int height)
{
    EXPECT_TRUE(ResTest::WritePictureAs(dir.File("real.jpg"), ResTest::MakeTestPicture()));
    std::string jpg = dir.Read("real.jpg");
    // FF C0 starts a baseline frame header: 2 bytes of marker, 2 of length and 1 of precision,
    // then height at 5 and width at 7, high byte first. The coded data stays that of 16 x 16.
    const size_t sof = jpg.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    jpg[sof + 5] = static_cast<char>(height >> 8);
    jpg[sof + 6] = static_cast<char>(height & 0xFF);
    jpg[sof + 7] = static_cast<char>(width >> 8);
    jpg[sof + 8] = static_cast<char>(width & 0xFF);
    return jpg;
}

// The 16 x 16 test picture as a JPEG 2000 codestream whose size marker is changed: the picture
// size at offsets 8 and 12 after the marker, the tile size at 24 and 28.
std::string J2KWith(const OrvoTest::TempDir& dir, uint32_t width, uint32_t height, uint32_t tileWidth,
                    uint32_t tileHeight)
{
    EXPECT_TRUE(ResTest::WritePictureAs(dir.File("real.j2k"), ResTest::MakeTestPicture()));
    std::string j2k = dir.Read("real.j2k");
    const size_t siz = j2k.find("\xFF\x51");
    EXPECT_NE(siz, std::string::npos);
    // Writes 32 bits with the high byte first. Offsets count from the FF 51 marker itself: marker,
    // length and capability fields take 2 bytes each, so the picture width sits at 6.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            j2k[siz + at + i] = static_cast<char>(v >> (24 - 8 * i));
    };
    put(6, width);
    put(10, height);
    put(22, tileWidth);
    put(26, tileHeight);
    return j2k;
}

} // namespace

// Pairs each refused file with a neighbour that just fits, so that a bound made too strict fails
// as surely as one too loose.
TEST(ImageLib, SizesTheDataCannotFillAreRefusedAndTheBestCompressionStillReads)
{
    J2KCodecScope codec;
    // Must exist before the table of cases, because the patched files are made from real pictures
    // written here while the table is being built.
    OrvoTest::TempDir dir;
    // 255 codes of maximal runs: 32640 pixels, exactly 255 x 128.
    const std::string tightest = MostCompressedGif(255, 255, 128);
    struct Case {
        const char* name;
        std::string bytes;
        int width; // 0: refused
        int height;
    };
    // The pairs sit on the edge: 2 x 2 TGA pixels need exactly 16 bytes, and 510 x 256 is four
    // times the 32640 pixels that 255 codes can give. In the full-table case, 8,370,186 + 2 * 4091
    // = 8,378,368, exactly 4091 x 2048.
    const Case cases[] = {
        {"few tga bytes asking 16384 x 4096", TgaOf(16384, 4096, 16), 0, 0},
        {"tga one byte short", TgaOf(2, 2, 15), 0, 0},
        {"tga exactly filled", TgaOf(2, 2, 16), 2, 2},
        {"few gif bytes asking 16384 x 4096", MostCompressedGif(3, 16384, 4096), 0, 0},
        {"gif at the best compression", tightest, 255, 128},
        {"the same data asking four times as much", MostCompressedGif(255, 510, 256), 0, 0},
        // A full run to 4096 entries (8,370,186 pixels), then two codes of its last, longest entry.
        {"gif at the best compression past a full table", MostCompressedGif(4093, 4091, 2048), 4091, 2048},
        {"the same data asking twice as much", MostCompressedGif(4093, 4091, 4096), 0, 0},
        {"jpeg header asking 4096 x 4096 of a small file", JpegClaiming(dir, 4096, 4096), 0, 0},
        {"jpeg 2000 as written", J2KWith(dir, 16, 16, 16, 16), 16, 16},
        {"jpeg 2000 asking 16384 x 16384 of a small file", J2KWith(dir, 16384, 16384, 16384, 16384), 0, 0},
        {"jpeg 2000 of one-pixel tiles", J2KWith(dir, 16, 16, 1, 1), 0, 0},
        // Sides near 2^32, whose product overflows a 64-bit count.
        {"jpeg 2000 asking the largest sides", J2KWith(dir, 0xFFFFFFF0u, 0xFFFFFFF0u, 0xFFFFFFF0u, 0xFFFFFFF0u), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extension chooses the reader, so it is derived from the first bytes. FF 4F must be
        // tested before the plain FF, which would otherwise take JPEG 2000 for JPEG; what remains
        // is TGA, whose first byte is 0.
        const std::string ext = c.bytes.compare(0, 3, "GIF") == 0       ? ".gif"
                                : c.bytes.compare(0, 2, "\xFF\x4F") == 0 ? ".j2k"
                                : c.bytes[0] == '\xFF'                 ? ".jpg"
                                                                       : ".tga";
        dir.Write(std::string("x") + ext, c.bytes);
        std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(dir.File(std::string("x") + ext), false));
        if (!c.width) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);
        if (ext == ".j2k")
            continue; // decoded like the other formats in the round-trip test
        // Every pixel was written from the data, the last one too.
        const uint32_t expected = ext == ".gif" ? 0xFF102030u : 0x7F7F7F7Fu;
        EXPECT_EQ(image->GetBits()[c.width * c.height - 1], expected);
        EXPECT_EQ(image->GetBits()[0], expected);
    }
}

// After the table fills, the reader must keep its entries and the 12-bit width instead of adding
// entries or starting over. A slip in either spoils the pixels that follow.
TEST(ImageLib, GifWhoseTableFillsWithoutAClearDecodesEveryPixel)
{
    struct Case {
        const char* name;
        int minCodeSize;
        int width;
        int height;
    };
    const Case cases[] = {
        {"256 colours", 8, 100, 100},
        {"4 colours", 2, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int colourCount = 1 << c.minCodeSize;
        std::vector<uint32_t> colours;
        // Red is the index itself, so no two palette entries are equal and a wrong index cannot
        // pass unnoticed.
        for (int i = 0; i < colourCount; ++i)
            colours.push_back(static_cast<uint32_t>(i << 16 | (255 - i) << 8 | ((i * 7) & 0xFF)));
        // Noise compresses poorly, so the table fills early and most codes come after it.
        Picture expected;
        expected.width = c.width;
        expected.height = c.height;
        std::vector<uint8_t> indices;
        // The fixed seed gives the same file on every run. Indices come from bit 16 upwards
        // because the low bits of such a generator repeat after short periods.
        uint32_t state = 12345;
        for (int i = 0; i < c.width * c.height; ++i) {
            state = state * 1103515245u + 12345u;
            indices.push_back(static_cast<uint8_t>((state >> 16) % colourCount));
            expected.argb.push_back(0xFF000000u | colours[indices.back()]);
        }
        int codesAfterFull = 0;
        const std::string lzw = LzwWithoutClear(indices, c.minCodeSize, codesAfterFull);
        // Guards the test itself: without many codes sent past the full table, a pass would prove
        // nothing.
        ASSERT_GT(codesAfterFull, 1000);
        OrvoTest::TempDir dir;
        dir.Write("full.gif", GifAround(lzw, c.width, c.height, c.minCodeSize, colours));
        std::unique_ptr<ImageLib::Image> image(ImageLib::ReadGIFImage(dir.File("full.gif")));
        ExpectPicture(image.get(), expected, 0);
    }
}

namespace {

// PNG's chunk checksum (the reflected CRC-32 of zlib).
uint32_t PngCrc(const std::string& bytes)
{
    // Goes bit by bit without a table: start from all ones, shift right, mix in the polynomial
    // whenever a one falls out, and invert at the end.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// The 16 x 16 test picture as a PNG whose header chunk claims another size (its checksum made
// to match, so only the size is wrong).
std::string PngClaiming(const OrvoTest::TempDir& dir, uint32_t width, uint32_t height)
{
    EXPECT_TRUE(ResTest::WritePictureAs(dir.File("real.png"), ResTest::MakeTestPicture()));
    std::string png = dir.Read("real.png");
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<char>(v >> (24 - 8 * i));
    };
    // Width sits after the 8-byte signature, 4 bytes of length and 4 of type. The checksum covers
    // the type and 13 data bytes, 17 from offset 12, so it has to be computed after both sizes are
    // in place.
    put(16, width);
    put(20, height);
    put(29, PngCrc(png.substr(12, 17)));
    return png;
}

// A JPEG with comment segments of the given total size after its start marker: bytes that
// hold no picture.
std::string WithJpegPadding(const std::string& jpg, size_t padding)
{
    // Keeps the two-byte start marker in front, since a JPEG must begin with it.
    std::string padded = jpg.substr(0, 2);
    while (padding > 0) {
        // A segment's 16-bit length counts itself, so it holds n + 2, and 60000 stays below the
        // 65535 limit. A padding of 120000 becomes two segments, each with length 60002.
        const size_t n = std::min<size_t>(padding, 60000);
        padded += "\xFF\xFE";
        padded.push_back(static_cast<char>((n + 2) >> 8));
        padded.push_back(static_cast<char>((n + 2) & 0xFF));
        padded += std::string(n, 'p');
        padding -= n;
    }
    return padded + jpg.substr(2);
}

} // namespace

// Small files must not make the reader allocate far more than they hold, while the largest
// pictures allowed still read whole. Refusals are matched by reason, so a file turned away by the
// wrong check fails too.
TEST(ImageLib, MemoryIsBoundedByWhatTheFileHoldsAndTheEdgeStillReads)
{
    J2KCodecScope codec;
    OrvoTest::TempDir dir;
    // Codes past a full table name 4,094 pixels each in 12 bits.
    const int kFull = 4093;
    // Its codes give 32640 pixels for the 130560 it claims.
    const std::string smallGif = MostCompressedGif(255, 510, 256);
    struct Case {
        const char* name;
        const char* ext;
        std::string bytes;
        const char* reason; // null: read whole
        uint32_t last; // the last pixel when read
    };
    // A 4096 x 4096 picture takes 64 MB at 4 bytes a pixel. The 96 MB of colour coefficients on
    // top pass the 128 MB limit, the 32 MB for grey do not. For the GIF of that size, 8,370,186 +
    // 2102 * 4091 = 16,969,468 pixels are coded, enough for its 16,777,216.
    const Case cases[] = {
        // 26 KB of the best compression could fill 64,000,000 pixels: within what the data
        // holds, but a 256 MB picture.
        {"gif of 8000 x 8000", ".gif", MostCompressedGif(kFull + 14000, 8000, 8000),
         "the picture is 8000 x 8000 pixels, more than the 16384 a side or 16777216 in all", 0},
        {"gif of 4096 x 4096, the most pixels a picture may have", ".gif", MostCompressedGif(kFull + 2100, 4096, 4096),
         nullptr, 0xFF102030u},
        // Padding after the picture's data holds no pixels.
        {"gif whose data is short, padded after", ".gif", smallGif + std::string(100000, 'p'),
         "its data is too short for its 510 x 256 pixels", 0},
        // A file coded in several scans keeps all its coefficients: 96 MB for these 4096 x 4096
        // colour pixels, 32 MB for the grey ones, 59 MB for 3200 x 3200 in colour.
        {"progressive colour jpeg of 4096 x 4096", ".jpg", ResTest::EncodeFlatJpeg(4096, 4096, false, true),
         "reading its 4096 x 4096 pixels would take 161 MB, more than the 128 MB one picture may take", 0},
        {"progressive grey jpeg of 4096 x 4096", ".jpg", ResTest::EncodeFlatJpeg(4096, 4096, true, true), nullptr,
         0xFF202020u},
        {"progressive colour jpeg of 3200 x 3200", ".jpg", ResTest::EncodeFlatJpeg(3200, 3200, false, true), nullptr,
         0xFF102030u},
        {"jpeg of 190 scans", ".jpg", ResTest::EncodeFlatJpeg(16, 16, false, true, true), "it has more than 100 scans",
         0},
        {"jpeg asking 1024 x 1024, padded with comments", ".jpg", WithJpegPadding(JpegClaiming(dir, 1024, 1024), 120000),
         "bytes of coded data are too few for its 1024 x 1024 pixels", 0},
        {"png asking 4096 x 4096 of a little data", ".png", PngClaiming(dir, 4096, 4096),
         "bytes of compressed data are too few for its 4096 x 4096 pixels", 0},
        // 16,384 tiles, whose records alone the codec would allocate at 200 MB.
        {"jpeg 2000 of 16384 tiles", ".j2k", J2KWith(dir, 4096, 4096, 32, 32) + std::string(240000, '\0'),
         "more than the 128 MB one picture may take", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(std::string("x") + c.ext);
        // Keeps the cases honest: each file is under 1 MB, so the large sizes come from what it
        // claims or how well it compresses.
        ASSERT_LT(c.bytes.size(), 1u << 20);
        dir.Write(std::string("x") + c.ext, c.bytes);
        testing::internal::CaptureStderr();
        std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(file, false));
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.reason) {
            EXPECT_EQ(image, nullptr);
            EXPECT_NE(log.find("Image " + file + " not loaded: "), std::string::npos) << log;
            EXPECT_NE(log.find(c.reason), std::string::npos) << log;
            continue;
        }
        ASSERT_NE(image, nullptr) << log;
        // An empty log means the file was neither refused nor reported as damaged.
        EXPECT_EQ(log, "");
        const size_t pixels = static_cast<size_t>(image->GetWidth()) * image->GetHeight();
        // The last pixel shows that decoding reached the end. The margin of 2 is for JPEG's colour
        // conversion and rounding.
        EXPECT_LE(ChannelDiff(image->GetBits()[pixels - 1], c.last), 2);
    }
}

}  // namespace ImageLibTest
