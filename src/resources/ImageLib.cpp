#include "resources/ImageLib.h"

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
    if (PakRead(h, 1, 18, file.Get()) != 18)
        return nullptr;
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
    if (PakSeek(file.Get(), 0, SEEK_END) != 0)
        return nullptr;
    const long fileSize = PakTell(file.Get());
    const int64_t pixelBytes = static_cast<int64_t>(width) * height * 4;
    if (fileSize < 18 + skip || fileSize - (18 + skip) < pixelBytes) {
        NoteImageRefusal(path, "the file is too short for its " + std::to_string(width) + " x " +
                                   std::to_string(height) + " pixels");
        return nullptr;
    }
    if (PakSeek(file.Get(), 18 + skip, SEEK_SET) != 0)
        return nullptr;
    Image* image = AllocImage(width, height, false);
    if (!image)
        return nullptr;
    if (PakRead(image->mBits, 4, width * height, file.Get()) != width * height) {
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

    Image* Decode()
    {
        uint8_t sig[6];
        if (!ReadBytes(sig, 6) || (std::memcmp(sig, "GIF87", 5) != 0 && std::memcmp(sig, "GIF89", 5) != 0))
            return nullptr;
        uint8_t screen[7];
        if (!ReadBytes(screen, 7))
            return nullptr;
        // Entries a file leaves out (or a missing table) read as opaque black.
        uint32_t globalTable[256];
        uint32_t localTable[256];
        for (int i = 0; i < 256; ++i)
            globalTable[i] = localTable[i] = 0xFF000000;
        if ((screen[4] & 0x80) && !ReadColorTable(globalTable, 1 << ((screen[4] & 7) + 1)))
            return nullptr;

        int transparent = -1;
        for (;;) {
            int b = ReadByte();
            if (b < 0 || b == 0x3B)
                return nullptr;
            if (b == 0x21) {
                int label = ReadByte();
                if (label < 0)
                    return nullptr;
                if (label == 0xF9) {
                    bool first = true;
                    for (;;) {
                        int len = ReadByte();
                        if (len <= 0)
                            break;
                        uint8_t block[256];
                        if (!ReadBytes(block, static_cast<size_t>(len)))
                            return nullptr;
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
            return nullptr;
        int width = Read16(desc + 4);
        int height = Read16(desc + 6);
        if (width == 0 || height == 0)
            return nullptr;
        const uint32_t* table = globalTable;
        if (desc[8] & 0x80) {
            if (!ReadColorTable(localTable, 1 << ((desc[8] & 7) + 1)))
                return nullptr;
            table = localTable;
        }
        bool interlaced = (desc[8] & 0x40) != 0;

        int minCodeSize = ReadByte();
        if (minCodeSize < 0 || minCodeSize > 11)
            return nullptr;
        // A size the rest of the file could not fill even at the best possible compression is
        // refused before the picture is allocated.
        if (static_cast<int64_t>(width) * height > MostPixelsFrom(mSize - mPos, minCodeSize)) {
            mRefusal = "the file is too short for its " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels";
            return nullptr;
        }
        Image* image = AllocImage(width, height);
        if (!image)
            return nullptr;
        DecodePixels(image, table, transparent, minCodeSize, interlaced);
        return image;
    }

    // The most pixels LZW data of the given size can yield: after a clear the i-th code gives
    // at most i + 1 pixels (it names at most the entry made by the code before it, one longer),
    // and codes are at least as wide as the code size in force. Once the table holds 4096
    // entries the encoder may go on without a clear, each 12-bit code then naming one entry of
    // under 4096 pixels: more per bit than any table run, so the best is one run to a full table
    // and such codes after it. Sub-block length bytes are counted as data, which only loosens it.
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

    void DecodePixels(Image* image, const uint32_t* table, int transparent, int minCodeSize, bool interlaced)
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
        for (int done = 0; done < height; ++done) {
            uint32_t* out = image->mBits + static_cast<size_t>(row) * width;
            for (int x = 0; x < width; ++x) {
                while (sp == 0) {
                    int code = ReadCode(codeSize);
                    if (code < 0 || code > next || code == endCode)
                        return;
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
                            return;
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
                    return;
            }
        }
    }

public:
    std::string mRefusal;

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos;
    uint32_t mBits = 0;
    int mBitCount = 0;
    int mBlockLeft = 0;
};

bool ReadWholeFile(PakFileHandle* file, std::vector<uint8_t>& out)
{
    uint8_t chunk[65536];
    for (;;) {
        int got = PakRead(chunk, 1, sizeof(chunk), file);
        if (got <= 0)
            return true;
        out.insert(out.end(), chunk, chunk + got);
        if (out.size() > (512u << 20))
            return false;
    }
}

} // namespace

Image* ReadGIFImage(const std::string& path)
{
    PakFile file(path);
    if (!file.Get())
        return nullptr;
    std::vector<uint8_t> data;
    if (!ReadWholeFile(file.Get(), data))
        return nullptr;
    GifDecoder decoder(data.data(), data.size());
    Image* image = decoder.Decode();
    if (!decoder.mRefusal.empty())
        NoteImageRefusal(path, decoder.mRefusal);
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
// this many pixels per byte of file describes data that is not there, and the codec would
// allocate and clear all of it before finding out.
constexpr int64_t kMaxJ2KPixelsPerByte = 1024;

inline uint32_t ReadBig32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The codec sets up every tile of the image size marker (SIZ) while it reads the header, before
// any size can be checked, so the marker is looked at first: the picture must fit the pixels
// per byte above, and every tile needs a tile-part header (at least 14 bytes) in the file.
// Files whose marker is not near the start are left to the codec.
bool J2KHeaderFits(PakFileHandle* file, long fileSize)
{
    uint8_t head[4096];
    const int got = PakRead(head, 1, sizeof(head), file);
    if (PakSeek(file, 0, SEEK_SET) != 0)
        return false;
    for (int i = 0; i + 2 + 40 <= got; ++i) {
        if (head[i] != 0xFF || head[i + 1] != 0x4F || head[i + 2] != 0xFF || head[i + 3] != 0x51)
            continue;
        const uint8_t* siz = head + i + 4;
        const int64_t width = int64_t(ReadBig32(siz + 4)) - ReadBig32(siz + 12);
        const int64_t height = int64_t(ReadBig32(siz + 8)) - ReadBig32(siz + 16);
        const int64_t tileWidth = ReadBig32(siz + 20);
        const int64_t tileHeight = ReadBig32(siz + 24);
        const int64_t tileLeft = ReadBig32(siz + 28);
        const int64_t tileTop = ReadBig32(siz + 32);
        if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide || tileWidth <= 0 ||
            tileHeight <= 0)
            return false;
        const int64_t across = (int64_t(ReadBig32(siz + 4)) - tileLeft + tileWidth - 1) / tileWidth;
        const int64_t down = (int64_t(ReadBig32(siz + 8)) - tileTop + tileHeight - 1) / tileHeight;
        return width * height <= kMaxJ2KPixelsPerByte * fileSize && across > 0 && down > 0 &&
               across <= fileSize / 14 && down <= fileSize / 14 && across * down <= fileSize / 14;
    }
    return true;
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
    if (PakSeek(file.Get(), 0, SEEK_SET) != 0 || fileSize < 0)
        fileSize = 0;
    if (!J2KHeaderFits(file.Get(), fileSize)) {
        NoteImageRefusal(path, "the file is too short for the picture and tiles its header describes");
        return nullptr;
    }
    J2KStreamCallbacks callbacks = {J2KSeek, J2KRead, J2KClose};
    void* stream = f->openCustom(&callbacks, file.Get());
    if (!stream)
        return nullptr;
    int width = 0;
    int height = 0;
    int components = 0;
    Image* image = nullptr;
    if (f->getInfo(stream, &width, &height, &components) == 0 &&
        f->getResolutionDimensions(stream, 0, &width, &height) == 0 &&
        static_cast<int64_t>(width) * height <= kMaxJ2KPixelsPerByte * fileSize) {
        image = AllocImage(width, height, false);
        if (image) {
            uint8_t* buffer = reinterpret_cast<uint8_t*>(image->mBits);
            int size = width * height * 4;
            int pitch = width * 4;
            if (f->decode(stream, &buffer, &size, "bpp=4,rl=0", &pitch) != 0) {
                delete image;
                image = nullptr;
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
