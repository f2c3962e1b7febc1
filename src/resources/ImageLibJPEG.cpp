// JPEG reading (through our own source manager over the archive file layer) and writing.
#include "resources/ImageLib.h"

#include "app/PakInterface.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace Orvo {
namespace ImageLib {

namespace {

struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Library messages are not shown; the readers report failure by giving no picture.
void JpegQuietMessage(j_common_ptr) {}

const size_t kJpegBufferSize = 4096;

struct PakSource {
    jpeg_source_mgr pub;
    PakFileHandle* file;
    bool startOfFile;
    bool atEnd;
    JOCTET buffer[kJpegBufferSize];
};

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<PakSource*>(cinfo->src)->startOfFile = true;
    reinterpret_cast<PakSource*>(cinfo->src)->atEnd = false;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    PakSource* src = reinterpret_cast<PakSource*>(cinfo->src);
    // Past the end the file is not asked again: a lying length would otherwise cost a read
    // call for every two bytes it claims.
    int got = src->atEnd ? 0 : PakRead(src->buffer, 1, kJpegBufferSize, src->file);
    if (got <= 0) {
        src->atEnd = true;
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(got);
    src->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    PakSource* src = reinterpret_cast<PakSource*>(cinfo->src);
    if (count <= 0)
        return;
    while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
        // A skip past the end stops at the end-of-image marker put in its place.
        if (src->atEnd)
            return;
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// Every 8 x 8 block a Huffman-coded file stores takes at least one bit (a DC difference code)
// per scan that covers it, so no real file holds more than 512 pixels per byte; a header asking
// for more describes data that is not there, and decoding it would cost time and memory for
// nothing.
constexpr int64_t kMaxPixelsPerByte = 512;
// Progressive files use about ten scans; each scan walks the whole picture.
constexpr int kMaxScans = 100;

void CountScans(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

} // namespace

Image* ReadJPEGImage(const std::string& path)
{
    PakFileHandle* file = PakOpen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.pub.output_message = JpegQuietMessage;
    Image* volatile image = nullptr;
    if (setjmp(err.jump)) {
        delete image;
        jpeg_destroy_decompress(&cinfo);
        PakClose(file);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    PakSource* src = static_cast<PakSource*>(
        (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(PakSource)));
    src->file = file;
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    cinfo.src = &src->pub;

    long fileSize = 0;
    if (PakSeek(file, 0, SEEK_END) == 0)
        fileSize = PakTell(file);
    if (PakSeek(file, 0, SEEK_SET) != 0 || fileSize < 0)
        fileSize = 0;
    jpeg_progress_mgr scans = {};
    scans.progress_monitor = CountScans;
    cinfo.progress = &scans;

    jpeg_read_header(&cinfo, TRUE);
    const int64_t pixels = static_cast<int64_t>(cinfo.image_width) * cinfo.image_height;
    if (cinfo.image_width > static_cast<JDIMENSION>(kMaxImageSide) ||
        cinfo.image_height > static_cast<JDIMENSION>(kMaxImageSide) || pixels > kMaxImagePixels ||
        pixels > kMaxPixelsPerByte * fileSize) {
        NoteImageRefusal(path, "the file is too short for its " + std::to_string(cinfo.image_width) + " x " +
                                   std::to_string(cinfo.image_height) + " pixels");
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    }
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
    if (!image || (components != 1 && components != 3 && components != 4))
        ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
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
    jpeg_destroy_decompress(&cinfo);
    PakClose(file);
    return image;
}

bool WriteJPEGImage(const std::string& path, Image* image)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.pub.output_message = JpegQuietMessage;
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
