// JPEG reading (from the file read whole through the archive file layer) and writing.
#include "resources/ImageLib.h"

#include "app/PakInterface.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace Orvo {
namespace ImageLib {

namespace {

struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // The library's last message: the error that ended the reading, or the first warning.
    char message[JMSG_LENGTH_MAX];
    // Set by the reader's own checks before they end the reading through the library; noted
    // when the refusal has been noted already.
    const char* refusal;
    bool noted;
};

void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Library messages are not shown but kept: a refusal or a damaged file gives its reason.
void JpegQuietMessage(j_common_ptr cinfo)
{
    (*cinfo->err->format_message)(cinfo, reinterpret_cast<JpegError*>(cinfo->err)->message);
}

void InitJpegError(j_common_ptr cinfo, JpegError& err)
{
    cinfo->err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.pub.output_message = JpegQuietMessage;
    err.message[0] = '\0';
    err.refusal = nullptr;
    err.noted = false;
}

// Every 8 x 8 block a Huffman-coded file stores takes at least one bit (a DC difference code)
// in the scan that holds its DC values, so no real file holds more than 512 pixels per byte of
// coded data; a header asking for more describes data that is not there, and decoding it would
// cost time and memory for nothing.
constexpr int64_t kMaxPixelsPerByte = 512;
// Progressive files use about ten scans; each scan walks the whole picture.
constexpr int kMaxScans = 100;

void CountScans(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        reinterpret_cast<JpegError*>(cinfo->err)->refusal = "it has more than 100 scans";
        ERREXIT(cinfo, JERR_BAD_PROGRESSION);
    }
}

// Bytes of coded data in the file's scans: what follows each start-of-scan header up to the
// next marker, stuffed zero bytes and restart markers left out. Markers, their segments and
// anything after the end-of-image marker hold no pixels and are not counted. Coded data is
// almost all of a file, so it is stepped through a marker at a time.
int64_t CodedBytes(const uint8_t* data, size_t size)
{
    const uint8_t* p = data;
    const uint8_t* const end = data + size;
    int64_t coded = 0;
    bool inScan = false;
    for (;;) {
        const uint8_t* mark = static_cast<const uint8_t*>(std::memchr(p, 0xFF, static_cast<size_t>(end - p)));
        if (!mark)
            return coded + (inScan ? end - p : 0);
        // Outside a scan what lies before a marker is junk, which the library skips.
        coded += inScan ? mark - p : 0;
        p = mark + 1;
        while (p < end && *p == 0xFF)
            ++p;
        if (p == end || *p == JPEG_EOI)
            return coded;
        const int m = *p++;
        if (inScan && m == 0x00) {
            ++coded;
            continue;
        }
        if ((m >= JPEG_RST0 && m <= JPEG_RST0 + 7) || m == 0xD8 || m == 0x01 || m == 0x00)
            continue;
        inScan = false;
        if (end - p < 2)
            return coded;
        const size_t skip = static_cast<size_t>(p[0] << 8 | p[1]);
        // A length under two still steps over its own two bytes, as reading it did.
        p += std::max<size_t>(skip, 2);
        if (p >= end)
            return coded;
        inScan = m == 0xDA;
    }
}

// What the library allocates that grows with the picture: a file coded in more than one scan
// keeps every component's coefficients (64 two-byte values per 8 x 8 block, over whole MCUs)
// until its last scan; and a few rows of MCUs of output.
int64_t JpegLibraryBytes(j_decompress_ptr cinfo)
{
    int64_t bytes = static_cast<int64_t>(cinfo->image_width) * cinfo->num_components * cinfo->max_v_samp_factor * 32;
    if (!jpeg_has_multiple_scans(cinfo))
        return bytes;
    for (int c = 0; c < cinfo->num_components; ++c) {
        const jpeg_component_info& comp = cinfo->comp_info[c];
        const int64_t across = (comp.width_in_blocks + comp.h_samp_factor - 1) / comp.h_samp_factor * comp.h_samp_factor;
        const int64_t down = (comp.height_in_blocks + comp.v_samp_factor - 1) / comp.v_samp_factor * comp.v_samp_factor;
        bytes += across * down * DCTSIZE2 * static_cast<int64_t>(sizeof(JCOEF));
    }
    return bytes;
}

Image* DecodeJpegBytes(const std::string& path, const std::vector<uint8_t>& data);

} // namespace

Image* ReadJPEGImage(const std::string& path)
{
    PakFileHandle* file = PakOpen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    // The whole file is read once, unscrambled from the archive in one copy: the coded bytes are
    // counted on it and the library decodes from it.
    const long size = PakSeek(file, 0, SEEK_END) == 0 ? PakTell(file) : -1;
    if (size < 0 || PakSeek(file, 0, SEEK_SET) != 0) {
        PakClose(file);
        NoteImageRefusal(path, "the file cannot be read");
        return nullptr;
    }
    if (size > kMaxDecodeBytes) {
        PakClose(file);
        NoteImageRefusal(path, "the file is " + std::to_string(size) + " bytes, more than the " +
                                   std::to_string(kMaxDecodeBytes) + " a picture may take");
        return nullptr;
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    const bool read = size == 0 || PakRead(data.data(), 1, static_cast<int>(size), file) == static_cast<int>(size);
    PakClose(file);
    if (!read) {
        NoteImageRefusal(path, "the file cannot be read");
        return nullptr;
    }

    return DecodeJpegBytes(path, data);
}

namespace {

// Kept apart from the reading above: nothing of that frame lives across the library's longjmp.
Image* DecodeJpegBytes(const std::string& path, const std::vector<uint8_t>& data)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    InitJpegError(reinterpret_cast<j_common_ptr>(&cinfo), err);
    Image* volatile image = nullptr;
    if (setjmp(err.jump)) {
        if (!err.noted)
            NoteImageRefusal(path, err.refusal ? err.refusal : err.message);
        delete image;
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    // An empty file ends here with the library's own message; a file cut short reads on with
    // an end-of-image marker in place of the rest, and a warning.
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    const int64_t coded = CodedBytes(data.data(), data.size());
    jpeg_progress_mgr scans = {};
    scans.progress_monitor = CountScans;
    cinfo.progress = &scans;

    jpeg_read_header(&cinfo, TRUE);
    const int64_t pixels = static_cast<int64_t>(cinfo.image_width) * cinfo.image_height;
    // Arithmetic coding can spend less than a bit on a block; only the memory rule holds it.
    if (!cinfo.arith_code && pixels > kMaxPixelsPerByte * coded) {
        // The text is gone before the jump out, which would skip its destructor.
        NoteImageRefusal(path, "its " + std::to_string(coded) + " bytes of coded data are too few for its " +
                                   std::to_string(cinfo.image_width) + " x " + std::to_string(cinfo.image_height) +
                                   " pixels");
        err.noted = true;
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    }
    if (!DecodeFits(path, cinfo.image_width, cinfo.image_height,
                    JpegLibraryBytes(&cinfo) + static_cast<int64_t>(data.size()))) {
        err.noted = true;
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    }
    // The library's own limit for what it keeps whole, in case it needs more than counted here.
    cinfo.mem->max_memory_to_use = static_cast<long>(kMaxDecodeBytes - pixels * 4 - static_cast<int64_t>(data.size()));
    // Grey stays grey; every other colour space is converted to RGB by the library, or refused
    // by it when it has no conversion (CMYK).
    bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
#ifdef JCS_EXTENSIONS
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRA;
#else
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
#endif
    jpeg_start_decompress(&cinfo);
    int components = cinfo.output_components;
    image = AllocImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), false);
    if (!image || (components != 1 && components != 3 && components != 4)) {
        err.refusal = image ? "its colours cannot be converted to RGB" : "there is no memory for its pixels";
        ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
    }
    const int width = image->mWidth;
    JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                  static_cast<JDIMENSION>(width * components), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        uint32_t* out = image->mBits + static_cast<size_t>(cinfo.output_scanline) * width;
        if (components == 4) {
            // BGRA straight into the picture's words.
            JSAMPROW row = reinterpret_cast<JSAMPROW>(out);
            jpeg_read_scanlines(&cinfo, &row, 1);
            continue;
        }
        jpeg_read_scanlines(&cinfo, line, 1);
        const JSAMPLE* in = line[0];
        if (components == 1) {
            for (int x = 0; x < width; ++x)
                out[x] = 0xFF000000 | (in[x] * 0x010101u);
        } else {
            for (int x = 0; x < width; ++x, in += 3)
                out[x] = 0xFF000000 | (in[0] << 16) | (in[1] << 8) | in[2];
        }
    }
    jpeg_finish_decompress(&cinfo);
    // A file cut short is read with the rest grey; the library warned of it.
    if (err.pub.num_warnings > 0 && err.message[0])
        NoteImageDamage(path, err.message);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

} // namespace

bool WriteJPEGImage(const std::string& path, Image* image)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct cinfo;
    JpegError err;
    InitJpegError(reinterpret_cast<j_common_ptr>(&cinfo), err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::fclose(f);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(image->mWidth);
    cinfo.image_height = static_cast<JDIMENSION>(image->mHeight);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                  static_cast<JDIMENSION>(image->mWidth * 3), 1);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t* in = image->mBits + static_cast<size_t>(cinfo.next_scanline) * image->mWidth;
        JSAMPLE* out = line[0];
        for (int x = 0; x < image->mWidth; ++x) {
            *out++ = static_cast<JSAMPLE>(in[x] >> 16);
            *out++ = static_cast<JSAMPLE>(in[x] >> 8);
            *out++ = static_cast<JSAMPLE>(in[x]);
        }
        jpeg_write_scanlines(&cinfo, line, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(f) == 0;
}

} // namespace ImageLib
} // namespace Orvo
