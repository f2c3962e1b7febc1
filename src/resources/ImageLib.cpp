#include "resources/ImageLib.h"

#include "app/AppSystem.h"
#include "app/PakInterface.h"
#include "platform/J2KCodec.h"
#include "platform/PixelMemory.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace Orvo {
namespace ImageLib {

int AlphaColor = 0xFFFFFF;
bool AlphaImageSwitch = true;

namespace {
thread_local std::string tImageRefusal;
} // namespace

std::string TakeImageRefusal()
{
    std::string refusal;
    refusal.swap(tImageRefusal);
    return refusal;
}

void NoteImageRefusal(const std::string& path, const std::string& reason)
{
    tImageRefusal = path + ": " + reason;
    AppOutputDebugString("Image " + path + " not loaded: " + reason + "\n");
}

void NoteImageDamage(const std::string& path, const std::string& damage)
{
    AppOutputDebugString("Image " + path + " is damaged: " + damage + "\n");
}

namespace {

std::string SizeText(int64_t width, int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string DecodeRefusal(int64_t width, int64_t height, int64_t otherBytes)
{
    if (width <= 0 || height <= 0)
        return "the picture is " + SizeText(width, height) + " pixels";
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        return "the picture is " + SizeText(width, height) + " pixels, more than the " +
               std::to_string(kMaxImageSide) + " a side or " + std::to_string(kMaxImagePixels) +
               " in all a picture may have";
    const int64_t bytes = width * height * 4 + otherBytes;
    if (bytes > kMaxDecodeBytes)
        return "reading its " + SizeText(width, height) + " pixels would take " +
               std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB, more than the " +
               std::to_string(kMaxDecodeBytes >> 20) + " MB one picture may take";
    return "";
}

} // namespace

bool DecodeFits(const std::string& path, int64_t width, int64_t height, int64_t otherBytes)
{
    const std::string refusal = DecodeRefusal(width, height, otherBytes);
    if (!refusal.empty())
        NoteImageRefusal(path, refusal);
    return refusal.empty();
}

namespace {

// Closes a Pak file on every path out of a reader.
class PakFile {
public:
    explicit PakFile(const std::string& path) : mHandle(PakOpen(path.c_str(), "rb")) {}
    ~PakFile()
    {
        if (mHandle)
            PakClose(mHandle);
    }
    PakFile(const PakFile&) = delete;
    PakFile& operator=(const PakFile&) = delete;
    PakFileHandle* Get() const { return mHandle; }

private:
    PakFileHandle* mHandle;
};

inline int Read16(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

inline void Put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

std::string LowerExt(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

} // namespace

Image::Image() : mWidth(0), mHeight(0), mBits(nullptr) {}

Image::~Image()
{
    Platform::FreePixels(mBits);
}

bool WritePixels(const std::string& path, uint32_t* bits, int width, int height,
                 bool (*write)(const std::string&, Image*))
{
    if (!bits || width <= 0 || height <= 0)
        return false;
    Image picture;
    picture.mWidth = width;
    picture.mHeight = height;
    picture.mBits = bits;
    bool ok = write(path, &picture);
    picture.mBits = nullptr;
    return ok;
}

Image* AllocImage(int width, int height, bool zeroed)
{
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<int64_t>(width) * height > kMaxImagePixels)
        return nullptr;
    size_t count = static_cast<size_t>(width) * height + 1;
    uint32_t* bits = nullptr;
    try {
        bits = static_cast<uint32_t*>(Platform::AllocatePicturePixels(count * sizeof(uint32_t)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (zeroed)
        std::memset(bits, 0, count * sizeof(uint32_t));
    Image* image = new (std::nothrow) Image;
    if (!image) {
        Platform::FreePixels(bits);
        return nullptr;
    }
    image->mWidth = width;
    image->mHeight = height;
    image->mBits = bits;
    return image;
}

Image* GetImage(const std::string& name, bool lookForAlphaImage)
{
    size_t slash = name.find_last_of("\\/");
    size_t dot = name.rfind('.');
    std::string ext;
    std::string base = name;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        ext = LowerExt(name.substr(dot));
        base = name.substr(0, dot);
    }

    struct Reader {
        const char* ext;
        Image* (*read)(const std::string&);
    };
    static const Reader kReaders[] = {
        {".tga", ReadTGAImage}, {".jpg", ReadJPEGImage}, {".png", ReadPNGImage},
        {".gif", ReadGIFImage}, {".j2k", ReadJ2KImage}, {".jp2", ReadJ2KImage},
    };
    Image* picture = nullptr;
    for (const Reader& r : kReaders) {
        if (!ext.empty() && ext != r.ext)
            continue;
        picture = r.read(base + r.ext);
        if (picture)
            break;
    }

    if (!AlphaImageSwitch || !lookForAlphaImage)
        return picture;

    Image* alpha;
    if (!name.empty() && name.back() == '_')
        alpha = GetImage(name, false);
    else
        alpha = GetImage(name + "_", false);
    if (!alpha)
        return picture;
    if (picture) {
        if (picture->mWidth == alpha->mWidth && picture->mHeight == alpha->mHeight) {
            size_t n = static_cast<size_t>(picture->mWidth) * picture->mHeight;
            for (size_t i = 0; i < n; ++i)
                picture->mBits[i] = (picture->mBits[i] & 0x00FFFFFF) | ((alpha->mBits[i] & 0xFF) << 24);
        }
        delete alpha;
        return picture;
    }
    size_t n = static_cast<size_t>(alpha->mWidth) * alpha->mHeight;
    for (size_t i = 0; i < n; ++i)
        alpha->mBits[i] = ((alpha->mBits[i] & 0xFF) << 24) | (static_cast<uint32_t>(AlphaColor) & 0x00FFFFFF);
    return alpha;
}

// ---- TGA ----

Image* ReadTGAImage(const std::string& path)
{
    PakFile file(path);
    if (!file.Get())
        return nullptr;
    uint8_t h[18];
    if (PakRead(h, 1, 18, file.Get()) != 18) {
        NoteImageRefusal(path, "the file is shorter than a TGA header");
        return nullptr;
    }
    int idLength = h[0];
    int colorMapType = h[1];
    int imageType = h[2];
    int colorMapLength = Read16(h + 5);
    int colorMapEntryBits = h[7];
    int width = Read16(h + 12);
    int height = Read16(h + 14);
    int depth = h[16];
    int descriptor = h[17];
    // Only uncompressed true-colour pictures are read; anything else would come out as garbage.
    if (imageType != 2 || depth != 32 || descriptor != 0x28) {
        NoteImageRefusal(path, "only uncompressed 32-bit TGA pictures with the origin at the top left are read");
        return nullptr;
    }
    long skip = idLength;
    if (colorMapType != 0)
        skip += static_cast<long>(colorMapLength) * ((colorMapEntryBits + 7) / 8);
    // A file shorter than its pixel data is refused before the picture is allocated, so a
    // few header bytes cannot ask for a quarter of a gigabyte.
    if (PakSeek(file.Get(), 0, SEEK_END) != 0) {
        NoteImageRefusal(path, "the file cannot be read");
        return nullptr;
    }
    const long fileSize = PakTell(file.Get());
    const int64_t pixelBytes = static_cast<int64_t>(width) * height * 4;
    if (!DecodeFits(path, width, height, 0))
        return nullptr;
    if (fileSize < 18 + skip || fileSize - (18 + skip) < pixelBytes) {
        NoteImageRefusal(path, "the file is too short for its " + SizeText(width, height) + " pixels");
        return nullptr;
    }
    Image* image = PakSeek(file.Get(), 18 + skip, SEEK_SET) == 0 ? AllocImage(width, height, false) : nullptr;
    if (!image || PakRead(image->mBits, 4, width * height, file.Get()) != width * height) {
        NoteImageRefusal(path, image ? "the file cannot be read" : "there is no memory for its pixels");
        delete image;
        return nullptr;
    }
    return image;
}

bool WriteTGAImage(const std::string& path, Image* image)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    uint8_t h[18] = {};
    h[2] = 2;
    Put16(h + 12, static_cast<uint32_t>(image->mWidth));
    Put16(h + 14, static_cast<uint32_t>(image->mHeight));
    h[16] = 32;
    h[17] = 0x28;
    bool ok = std::fwrite(h, 1, 18, f) == 18;
    size_t n = static_cast<size_t>(image->mWidth) * image->mHeight;
    if (ok && n)
        ok = std::fwrite(image->mBits, 4, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

// ---- BMP ----

bool WriteBMPImage(const std::string& path, Image* image)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    uint32_t w = static_cast<uint32_t>(image->mWidth);
    uint32_t hgt = static_cast<uint32_t>(image->mHeight);
    uint8_t h[54] = {};
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, w * hgt * 4 + 54);
    Put32(h + 10, 54);
    Put32(h + 14, 40);
    Put32(h + 18, w);
    Put32(h + 22, hgt);
    Put16(h + 26, 1);
    Put16(h + 28, 32);
    bool ok = std::fwrite(h, 1, 54, f) == 54;
    for (uint32_t y = hgt; ok && y > 0; --y)
        ok = std::fwrite(image->mBits + static_cast<size_t>(y - 1) * w, 4, w, f) == w;
    return std::fclose(f) == 0 && ok;
}

// ---- GIF ----

namespace {

// Decodes the first image of a GIF held in memory.
class GifDecoder {
public:
    GifDecoder(const uint8_t* data, size_t size) : mData(data), mSize(size), mPos(0) {}

    // Gives the picture, or none with the reason in mRefusal.
    Image* Decode(const std::string& path)
    {
        uint8_t sig[6];
        if (!ReadBytes(sig, 6) || (std::memcmp(sig, "GIF87", 5) != 0 && std::memcmp(sig, "GIF89", 5) != 0))
            return Refuse("the file does not start with GIF87 or GIF89");
        uint8_t screen[7];
        if (!ReadBytes(screen, 7))
            return Refuse(kCutShort);
        // Entries a file leaves out (or a missing table) read as opaque black.
        uint32_t globalTable[256];
        uint32_t localTable[256];
        for (int i = 0; i < 256; ++i)
            globalTable[i] = localTable[i] = 0xFF000000;
        if ((screen[4] & 0x80) && !ReadColorTable(globalTable, 1 << ((screen[4] & 7) + 1)))
            return Refuse(kCutShort);

        int transparent = -1;
        for (;;) {
            int b = ReadByte();
            if (b < 0)
                return Refuse("the file ends before its picture");
            if (b == 0x3B)
                return Refuse("the file holds no picture");
            if (b == 0x21) {
                int label = ReadByte();
                if (label < 0)
                    return Refuse(kCutShort);
                if (label == 0xF9) {
                    bool first = true;
                    for (;;) {
                        int len = ReadByte();
                        if (len <= 0)
                            break;
                        uint8_t block[256];
                        if (!ReadBytes(block, static_cast<size_t>(len)))
                            return Refuse(kCutShort);
                        if (first && len >= 4 && (block[0] & 1))
                            transparent = block[3];
                        first = false;
                    }
                } else {
                    SkipSubBlocks();
                }
            } else if (b == 0x2C) {
                break;
            }
        }

        uint8_t desc[9];
        if (!ReadBytes(desc, 9))
            return Refuse(kCutShort);
        int width = Read16(desc + 4);
        int height = Read16(desc + 6);
        if (width == 0 || height == 0)
            return Refuse("the picture is " + SizeText(width, height) + " pixels");
        const uint32_t* table = globalTable;
        if (desc[8] & 0x80) {
            if (!ReadColorTable(localTable, 1 << ((desc[8] & 7) + 1)))
                return Refuse(kCutShort);
            table = localTable;
        }
        bool interlaced = (desc[8] & 0x40) != 0;

        int minCodeSize = ReadByte();
        if (minCodeSize < 0)
            return Refuse(kCutShort);
        if (minCodeSize > 11)
            return Refuse("its LZW code size " + std::to_string(minCodeSize) + " is above 11");
        // A size the picture's data could not fill even at the best possible compression is
        // refused before the picture is allocated. Only the data counts: not its sub-block
        // lengths, nor anything after it.
        if (static_cast<int64_t>(width) * height > MostPixelsFrom(DataBytes(), minCodeSize))
            return Refuse("its data is too short for its " + SizeText(width, height) + " pixels");
        // Besides the picture the reading holds the file and the LZW tables.
        if (!DecodeFits(path, width, height, static_cast<int64_t>(mSize) + 8 * 1024))
            return nullptr;
        Image* image = AllocImage(width, height);
        if (!image)
            return Refuse("there is no memory for its pixels");
        const int64_t written = DecodePixels(image, table, transparent, minCodeSize, interlaced);
        if (written < static_cast<int64_t>(width) * height)
            mDamage = "its data ends after " + std::to_string(written) + " of its " +
                      std::to_string(static_cast<int64_t>(width) * height) + " pixels; the rest is left clear";
        return image;
    }

    // The most pixels LZW data of the given size can yield: after a clear the i-th code gives
    // at most i + 1 pixels (it names at most the entry made by the code before it, one longer),
    // and codes are at least as wide as the code size in force. Once the table holds 4096
    // entries the encoder may go on without a clear, each 12-bit code then naming one entry of
    // under 4096 pixels: more per bit than any table run, so the best is one run to a full table
    // and such codes after it.
    static int64_t MostPixelsFrom(size_t bytes, int minCodeSize)
    {
        const int clear = 1 << minCodeSize;
        const int64_t bits = static_cast<int64_t>(std::min<size_t>(bytes, size_t(1) << 40)) * 8;
        // One table's run from a clear to full, its code sizes grown exactly as the decoder
        // grows them: its bits (the clear code included, at the widest) and pixels.
        auto run = [&](int64_t budget, int64_t& pixels) {
            int codeSize = minCodeSize + 1;
            int mask = (1 << codeSize) - 1;
            int next = clear + 2;
            int64_t used = 12;
            pixels = 0;
            for (int64_t i = 0; next < 4096; ++i) {
                if (used + codeSize > budget)
                    break;
                used += codeSize;
                pixels += i + 1;
                if (i > 0) {
                    ++next;
                    if ((next & mask) == 0 && next < 4096) {
                        ++codeSize;
                        mask += next;
                    }
                }
            }
            return used;
        };
        int64_t fullPixels = 0;
        const int64_t fullBits = run(INT64_MAX, fullPixels);
        // The first run needs no clear before it.
        const int64_t budget = bits + 12;
        if (budget <= fullBits) {
            int64_t pixels = 0;
            run(budget, pixels);
            return pixels;
        }
        return fullPixels + (budget - fullBits) / 12 * 4096;
    }

private:
    static constexpr const char* kCutShort = "the file is cut short";

    Image* Refuse(const std::string& reason)
    {
        mRefusal = reason;
        return nullptr;
    }

    // Bytes of LZW data in the sub-blocks from the read position, without their length bytes.
    size_t DataBytes() const
    {
        size_t bytes = 0;
        for (size_t at = mPos; at < mSize && mData[at] != 0; at += 1 + mData[at])
            bytes += std::min<size_t>(mData[at], mSize - at - 1);
        return bytes;
    }

    int ReadByte() { return mPos < mSize ? mData[mPos++] : -1; }

    bool ReadBytes(uint8_t* out, size_t n)
    {
        if (mSize - mPos < n)
            return false;
        std::memcpy(out, mData + mPos, n);
        mPos += n;
        return true;
    }

    bool ReadColorTable(uint32_t* table, int count)
    {
        uint8_t rgb[3 * 256];
        if (!ReadBytes(rgb, static_cast<size_t>(count) * 3))
            return false;
        for (int i = 0; i < count; ++i)
            table[i] = 0xFF000000 | (rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
        return true;
    }

    void SkipSubBlocks()
    {
        for (;;) {
            int len = ReadByte();
            if (len <= 0)
                return;
            mPos = static_cast<size_t>(len) > mSize - mPos ? mSize : mPos + len;
        }
    }

    // Next code, least significant bit first; -1 when the data sub-blocks end.
    int ReadCode(int codeSize)
    {
        while (mBitCount < codeSize) {
            if (mBlockLeft == 0) {
                int len = ReadByte();
                if (len <= 0)
                    return -1;
                mBlockLeft = len;
            }
            int b = ReadByte();
            if (b < 0)
                return -1;
            --mBlockLeft;
            mBits |= static_cast<uint32_t>(b) << mBitCount;
            mBitCount += 8;
        }
        int code = static_cast<int>(mBits & ((1u << codeSize) - 1));
        mBits >>= codeSize;
        mBitCount -= codeSize;
        return code;
    }

    // Gives the number of pixels written.
    int64_t DecodePixels(Image* image, const uint32_t* table, int transparent, int minCodeSize, bool interlaced)
    {
        const int kTableSize = 4096;
        std::vector<uint16_t> prefix(kTableSize, 0);
        std::vector<uint8_t> suffix(kTableSize, 0);
        std::vector<uint8_t> stack(kTableSize + 1);
        const int clear = 1 << minCodeSize;
        const int endCode = clear + 1;
        for (int i = 0; i < clear && i < kTableSize; ++i)
            suffix[i] = static_cast<uint8_t>(i);
        int codeSize = minCodeSize + 1;
        int mask = (1 << codeSize) - 1;
        int next = clear + 2;
        int previous = -1;
        int firstChar = 0;
        size_t sp = 0;

        const int width = image->mWidth;
        const int height = image->mHeight;
        static const int kPassStart[4] = {0, 4, 2, 1};
        static const int kPassStep[4] = {8, 8, 4, 2};
        int pass = 0;
        int row = 0;
        int64_t written = 0;
        for (int done = 0; done < height; ++done) {
            uint32_t* out = image->mBits + static_cast<size_t>(row) * width;
            for (int x = 0; x < width; ++x) {
                while (sp == 0) {
                    int code = ReadCode(codeSize);
                    if (code < 0 || code > next || code == endCode)
                        return written;
                    if (code == clear) {
                        codeSize = minCodeSize + 1;
                        mask = (1 << codeSize) - 1;
                        next = clear + 2;
                        previous = -1;
                        continue;
                    }
                    if (previous < 0) {
                        stack[sp++] = suffix[code];
                        previous = code;
                        firstChar = code;
                        continue;
                    }
                    int incoming = code;
                    if (code == next) {
                        stack[sp++] = static_cast<uint8_t>(firstChar);
                        code = previous;
                    }
                    while (code >= clear) {
                        // The chains only point back, but a bad stream must still not overrun.
                        if (sp >= static_cast<size_t>(kTableSize) || code >= kTableSize)
                            return written;
                        stack[sp++] = suffix[code];
                        code = prefix[code];
                    }
                    firstChar = suffix[code];
                    stack[sp++] = static_cast<uint8_t>(firstChar);
                    // A full table takes no more entries: an encoder may go on with 12-bit codes
                    // and send its clear later, or never.
                    if (next < kTableSize) {
                        prefix[next] = static_cast<uint16_t>(previous);
                        suffix[next] = static_cast<uint8_t>(firstChar);
                        ++next;
                        if ((next & mask) == 0 && next < kTableSize) {
                            ++codeSize;
                            mask += next;
                        }
                    }
                    previous = incoming;
                }
                int index = stack[--sp];
                out[x] = index == transparent ? 0 : table[index];
                ++written;
            }
            if (!interlaced) {
                ++row;
            } else {
                row += kPassStep[pass];
                while (row >= height && pass < 3) {
                    ++pass;
                    row = kPassStart[pass];
                }
                if (row >= height)
                    return written;
            }
        }
        return written;
    }

public:
    std::string mRefusal;
    std::string mDamage;

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos;
    uint32_t mBits = 0;
    int mBitCount = 0;
    int mBlockLeft = 0;
};

} // namespace

Image* ReadGIFImage(const std::string& path)
{
    PakFile file(path);
    if (!file.Get())
        return nullptr;
    // The decoder works on the whole file in memory; it counts against the picture's memory, so
    // a file that alone would take it all is not read.
    long size = PakSeek(file.Get(), 0, SEEK_END) == 0 ? PakTell(file.Get()) : -1;
    if (size < 0 || PakSeek(file.Get(), 0, SEEK_SET) != 0) {
        NoteImageRefusal(path, "the file cannot be read");
        return nullptr;
    }
    if (size > kMaxDecodeBytes) {
        NoteImageRefusal(path, "the file is " + std::to_string(size) + " bytes, more than the " +
                                   std::to_string(kMaxDecodeBytes) + " a picture may take");
        return nullptr;
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (size > 0 && PakRead(data.data(), 1, static_cast<int>(size), file.Get()) != static_cast<int>(size)) {
        NoteImageRefusal(path, "the file cannot be read");
        return nullptr;
    }
    GifDecoder decoder(data.data(), data.size());
    Image* image = decoder.Decode(path);
    if (!decoder.mRefusal.empty())
        NoteImageRefusal(path, decoder.mRefusal);
    if (!decoder.mDamage.empty())
        NoteImageDamage(path, decoder.mDamage);
    return image;
}

// ---- JPEG 2000 ----

namespace {

int J2KSeek(void* stream, int offset)
{
    return PakSeek(static_cast<PakFileHandle*>(stream), offset, SEEK_SET);
}

int J2KRead(void* buffer, int size, void* stream)
{
    return PakRead(buffer, 1, size, static_cast<PakFileHandle*>(stream));
}

void J2KClose(void*) {}

// Even a flat picture costs JPEG 2000 some bits per code block; a header asking for more than
// this many pixels per byte of codestream describes data that is not there, and the codec would
// allocate and clear all of it before finding out.
constexpr int64_t kMaxJ2KPixelsPerByte = 1024;
// What the codec allocates while it reads the header, before any size can be checked: a record
// for every tile and one for each of its components (measured: about 8.8 KB and 1.1 KB).
constexpr int64_t kJ2KBytesPerTile = 10 * 1024;
constexpr int64_t kJ2KBytesPerTileComponent = 1280;
// Then while decoding, each sample is held as a 32-bit value in the codec's picture, with the
// code blocks' buffers besides (measured: a little over 4 bytes a sample).
constexpr int64_t kJ2KBytesPerSample = 5;

inline uint32_t ReadBig32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline int64_t CeilDiv(int64_t a, int64_t b)
{
    return (a + b - 1) / b;
}

// Where the codestream lies: the whole file for a raw one, else the contents of the JP2 file's
// top-level "jp2c" box. False when there is none.
bool FindCodestream(PakFileHandle* file, int64_t fileSize, int64_t& start, int64_t& length)
{
    uint8_t head[16];
    if (PakSeek(file, 0, SEEK_SET) != 0 || PakRead(head, 1, 2, file) != 2)
        return false;
    if (head[0] == 0xFF && head[1] == 0x4F) {
        start = 0;
        length = fileSize;
        return true;
    }
    for (int64_t at = 0; at + 8 <= fileSize && at <= 0x7FFFFFFF;) {
        if (PakSeek(file, static_cast<int>(at), SEEK_SET) != 0 || PakRead(head, 1, 8, file) != 8)
            return false;
        int64_t boxLength = ReadBig32(head);
        int64_t headerLength = 8;
        if (boxLength == 1) {
            if (PakRead(head + 8, 1, 8, file) != 8)
                return false;
            boxLength = int64_t(ReadBig32(head + 8)) << 32 | ReadBig32(head + 12);
            headerLength = 16;
        } else if (boxLength == 0) {
            boxLength = fileSize - at;
        }
        if (boxLength < headerLength || boxLength > fileSize - at)
            return false;
        if (std::memcmp(head + 4, "jp2c", 4) == 0) {
            start = at + headerLength;
            length = boxLength - headerLength;
            return true;
        }
        at += boxLength;
    }
    return false;
}

// The codec sets up every tile of the image size marker (SIZ) while it reads the header, so the
// marker is read first and everything the codec will allocate for it counted: the tiles'
// records, the samples of every component at its subsampling, and the picture. The picture must
// also fit the pixels per byte above, and every tile needs a tile-part header (at least 14
// bytes) in the codestream. Gives the refusal's reason, or "" when the file may be decoded.
std::string J2KHeaderRefusal(PakFileHandle* file, int64_t fileSize)
{
    int64_t start = 0;
    int64_t length = 0;
    if (!FindCodestream(file, fileSize, start, length))
        return "no JPEG 2000 codestream was found in it";
    uint8_t marker[6];
    if (PakSeek(file, static_cast<int>(start), SEEK_SET) != 0 || PakRead(marker, 1, 6, file) != 6 ||
        marker[0] != 0xFF || marker[1] != 0x4F || marker[2] != 0xFF || marker[3] != 0x51)
        return "its codestream does not start with a size marker";
    const int segmentLength = marker[4] << 8 | marker[5];
    std::vector<uint8_t> siz(segmentLength > 2 ? static_cast<size_t>(segmentLength - 2) : 0);
    if (siz.size() < 36 || PakRead(siz.data(), 1, static_cast<int>(siz.size()), file) != static_cast<int>(siz.size()))
        return "its size marker is cut short";
    const int64_t right = ReadBig32(&siz[2]);
    const int64_t bottom = ReadBig32(&siz[6]);
    const int64_t left = ReadBig32(&siz[10]);
    const int64_t top = ReadBig32(&siz[14]);
    const int64_t tileWidth = ReadBig32(&siz[18]);
    const int64_t tileHeight = ReadBig32(&siz[22]);
    const int64_t tileLeft = ReadBig32(&siz[26]);
    const int64_t tileTop = ReadBig32(&siz[30]);
    const int components = siz[34] << 8 | siz[35];
    const int64_t width = right - left;
    const int64_t height = bottom - top;
    if (width <= 0 || height <= 0 || tileWidth <= 0 || tileHeight <= 0 || tileLeft > left || tileTop > top ||
        components <= 0 || siz.size() < 36 + 3 * static_cast<size_t>(components))
        return "its size marker is not valid";
    // Sides up to 2^32 would overflow the counts below.
    if (width > kMaxImageSide || height > kMaxImageSide)
        return DecodeRefusal(width, height, 0);
    const int64_t across = CeilDiv(right - tileLeft, tileWidth);
    const int64_t down = CeilDiv(bottom - tileTop, tileHeight);
    if (width * height > kMaxJ2KPixelsPerByte * length)
        return "its codestream is too short for its " + SizeText(width, height) + " pixels";
    if (across > length / 14 || down > length / 14 || across * down > length / 14)
        return "its codestream is too short for its " + std::to_string(across * down) + " tiles";
    int64_t bytes = across * down * (kJ2KBytesPerTile + components * kJ2KBytesPerTileComponent);
    for (int c = 0; c < components; ++c) {
        const int dx = siz[36 + 3 * c + 1];
        const int dy = siz[36 + 3 * c + 2];
        if (dx == 0 || dy == 0)
            return "its size marker is not valid";
        bytes += (CeilDiv(right, dx) - CeilDiv(left, dx)) * (CeilDiv(bottom, dy) - CeilDiv(top, dy)) *
                 kJ2KBytesPerSample;
    }
    return DecodeRefusal(width, height, bytes);
}
} // namespace

Image* ReadJ2KImage(const std::string& path)
{
    J2KCodecState& codec = J2KCodec();
    if (!codec.mLibrary)
        return nullptr;
    PakFile file(path);
    if (!file.Get())
        return nullptr;
    if (codec.mFirstUse) {
        codec.mFirstUse = false;
        const J2KCodecFunctions* f = codec.mLibrary;
        if (!f->getVersion || !f->openCustom || !f->close || !f->getInfo || !f->getResolutionDimensions ||
            !f->decode || !f->getLastError || !f->getErrorStr || f->getVersion() <= 0x11FFFF) {
            FreeJ2KCodec();
            return nullptr;
        }
        codec.mBound = f;
    }
    const J2KCodecFunctions* f = codec.mBound;
    if (!f)
        return nullptr;
    long fileSize = 0;
    if (PakSeek(file.Get(), 0, SEEK_END) == 0)
        fileSize = PakTell(file.Get());
    if (fileSize < 0)
        fileSize = 0;
    const std::string refusal = J2KHeaderRefusal(file.Get(), fileSize);
    if (!refusal.empty() || PakSeek(file.Get(), 0, SEEK_SET) != 0) {
        NoteImageRefusal(path, refusal.empty() ? "the file cannot be read" : refusal);
        return nullptr;
    }
    J2KStreamCallbacks callbacks = {J2KSeek, J2KRead, J2KClose};
    void* stream = f->openCustom(&callbacks, file.Get());
    if (!stream) {
        NoteImageRefusal(path, f->getErrorStr(f->getLastError()));
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    Image* image = nullptr;
    if (f->getInfo(stream, &width, &height, &components) != 0 ||
        f->getResolutionDimensions(stream, 0, &width, &height) != 0) {
        NoteImageRefusal(path, f->getErrorStr(f->getLastError()));
    } else if (DecodeFits(path, width, height, 0)) {
        image = AllocImage(width, height, false);
        if (!image) {
            NoteImageRefusal(path, "there is no memory for its pixels");
        } else {
            uint8_t* buffer = reinterpret_cast<uint8_t*>(image->mBits);
            int size = width * height * 4;
            int pitch = width * 4;
            if (f->decode(stream, &buffer, &size, "bpp=4,rl=0", &pitch) != 0) {
                NoteImageRefusal(path, f->getErrorStr(f->getLastError()));
                delete image;
                image = nullptr;
            } else if (const int damage = f->getLastError()) {
                NoteImageDamage(path, f->getErrorStr(damage));
            }
        }
    }
    f->close(stream);
    if (image) {
        size_t n = static_cast<size_t>(width) * height;
        for (size_t i = 0; i < n; ++i)
            image->mBits[i] |= 0xFF000000;
    }
    return image;
}

} // namespace ImageLib
} // namespace Orvo
