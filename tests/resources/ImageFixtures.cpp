/*
 * Builds small synthetic pictures in memory and encodes them for tests of the image readers.
 * WritePictureAs chooses the encoder by file extension: GIF bytes come from EncodeGif, which packs
 * its codes with LzwBits, JPEG 2000 goes to OpenJPEG through WriteJ2K, and the rest is handed to
 * ImageLib. Pixels are 0xAARRGGBB in row order; the GIF and JPEG 2000 encoders here store only
 * red, green and blue. EncodeFlatJpeg stands apart and takes no picture, since its point is the
 * layout of the scans.
 */
#include "ImageFixtures.h"

#include "resources/ImageLib.h"

#include <openjpeg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <jpeglib.h>

namespace ResTest {

// Red follows x, green follows y and blue their sum, at most 30 * 8 = 240, so no channel spills
// into the next. The 256 pixels all differ, which exactly fills the palette of EncodeGif.
Picture MakeTestPicture()
{
    Picture p;
    p.width = 16;
    p.height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            p.argb.push_back(0xFF000000u | (x * 16u << 16) | (y * 16u << 8) | ((x + y) * 8u));
    return p;
}

// Wraps past 255: at (15, 6) the sum is 258 and the result 2.
int ExpectedAlpha(int x, int y)
{
    return (x * 16 + y * 3) & 0xFF;
}

Picture MakeAlphaPicture(int width, int height)
{
    Picture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t a = static_cast<uint32_t>(ExpectedAlpha(x, y));
            p.argb.push_back(0xFF000000u | (a << 16) | (a << 8) | a);
        }
    return p;
}

// A request for one scan per coefficient wins over progressive. It gives one DC scan for all
// components and 63 AC scans for each, so 1 + 3 * 63 = 190 in colour and 64 in grey.
std::string EncodeFlatJpeg(int width, int height, bool grey, bool progressive, bool scanPerCoefficient)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The library allocates this buffer and leaves it to the caller, so it is freed below once the
    // bytes are copied.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Needs the input colour space set above, and resets sampling and scan settings, so those are
    // changed only afterwards.
    jpeg_set_defaults(&cinfo);
    // Every component at full size, so colour costs the most coefficients.
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    std::vector<jpeg_scan_info> scans;
    if (scanPerCoefficient) {
        jpeg_scan_info dc = {};
        dc.comps_in_scan = cinfo.num_components;
        for (int c = 0; c < cinfo.num_components; ++c)
            dc.component_index[c] = c;
        scans.push_back(dc);
        for (int c = 0; c < cinfo.num_components; ++c)
            for (int k = 1; k < 64; ++k) {
                jpeg_scan_info ac = {};
                // Progressive JPEG allows just one component in an AC scan, unlike the shared DC
                // scan.
                ac.comps_in_scan = 1;
                ac.component_index[0] = c;
                ac.Ss = ac.Se = k;
                scans.push_back(ac);
            }
        // The compressor keeps this pointer, so the vector has to outlive jpeg_finish_compress.
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
    } else if (progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * cinfo.input_components);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<JSAMPLE>(grey ? 0x20 : 0x10 + 0x10 * (i % 3));
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, rows, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

// Packs codes low bits first and leaves fewer than eight bits waiting. From empty, code 256 in 9
// bits emits 0x00 and keeps a single 1; code 5 then lands above it as 5 * 2 + 1 = 11, emits 0x0B
// and keeps two zero bits. The code must fit in size bits, or it would disturb the next one.
void LzwBits::Put(int code, int size)
{
    mAcc |= static_cast<uint32_t>(code) << mCount;
    mCount += size;
    while (mCount >= 8) {
        mBytes.push_back(static_cast<char>(mAcc & 0xFF));
        mAcc >>= 8;
        mCount -= 8;
    }
}

// Pads the last byte with zero bits. The waiting count is not reset, so call it once, after the
// last Put.
std::string LzwBits::Finish()
{
    if (mCount > 0)
        mBytes.push_back(static_cast<char>(mAcc & 0xFF));
    return mBytes;
}

namespace {

void Put16(std::string& s, int v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

} // namespace

// The picture may hold at most 256 distinct colours: the palette is cut to that size, and an index
// of 256 would read as the clear code. Indexes follow first appearance, which is what
// transparentIndex counts by.
std::string EncodeGif(const Picture& picture, bool interlaced, int transparentIndex, bool withExtensions)
{
    std::map<uint32_t, int> index;
    std::vector<uint32_t> palette;
    for (uint32_t c : picture.argb) {
        if (index.count(c))
            continue;
        index[c] = static_cast<int>(palette.size());
        palette.push_back(c);
    }
    palette.resize(256, 0);

    std::string out = "GIF89a";
    Put16(out, picture.width);
    Put16(out, picture.height);
    out += static_cast<char>(0xF7); // global table of 256 entries
    out += '\0';
    out += '\0';
    for (uint32_t c : palette) {
        out += static_cast<char>((c >> 16) & 0xFF);
        out += static_cast<char>((c >> 8) & 0xFF);
        out += static_cast<char>(c & 0xFF);
    }
    if (withExtensions) {
        out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00";
        out += std::string("\x21\xFE\x05hello\x00", 9);
    }
    if (transparentIndex >= 0) {
        out += "\x21\xF9\x04\x01";
        out += std::string(2, '\0');
        out += static_cast<char>(transparentIndex);
        out += '\0';
    }
    out += ',';
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, picture.width);
    Put16(out, picture.height);
    out += static_cast<char>(interlaced ? 0x40 : 0x00);
    out += '\x08';

    // Rows in the order they are stored. Interlaced, a height of 5 gives 0, 4, 2, 1, 3.
    std::vector<int> rows;
    if (interlaced) {
        const int start[4] = {0, 4, 2, 1};
        const int step[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (int y = start[p]; y < picture.height; y += step[p])
                rows.push_back(y);
    } else {
        for (int y = 0; y < picture.height; ++y)
            rows.push_back(y);
    }
    LzwBits bits;
    // A decoder adds about one table entry per code, starting at 258, and widens its codes when
    // the table reaches 512. Clearing after 200 pixels stops it below 460, so 9 bits stay right
    // throughout and no real compression is needed.
    int sinceClear = 0;
    for (int y : rows)
        for (int x = 0; x < picture.width; ++x) {
            if (sinceClear == 0)
                bits.Put(256, 9);
            bits.Put(index[picture.At(x, y)], 9);
            if (++sinceClear == 200)
                sinceClear = 0;
        }
    bits.Put(257, 9);
    std::string data = bits.Finish();
    // GIF data travels in blocks of at most 255 bytes with a length in front: 600 bytes become
    // 255, 255 and 90. The zero length after the loop ends them.
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        out += static_cast<char>(n);
        out += data.substr(i, n);
    }
    out += '\0';
    out += ';';
    return out;
}

bool WriteJ2K(const std::string& path, const Picture& picture, bool jp2, bool sopMarkers)
{
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    if (sopMarkers)
        params.csty |= 0x02;
    params.tcp_numlayers = 1;
    // A rate of 0 sets no size limit, so with the default reversible transform the pixels survive
    // exactly.
    params.tcp_rates[0] = 0;
    params.cp_disto_alloc = 1;
    params.numresolution = 3;

    opj_image_cmptparm_t cmpt[3];
    std::memset(cmpt, 0, sizeof(cmpt));
    for (auto& c : cmpt) {
        c.dx = c.dy = 1;
        c.w = static_cast<OPJ_UINT32>(picture.width);
        c.h = static_cast<OPJ_UINT32>(picture.height);
        c.prec = 8;
        c.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(3, cmpt, OPJ_CLRSPC_SRGB);
    if (!image)
        return false;
    // opj_image_create does not derive the image's extent from its components, so it is set by
    // hand.
    image->x1 = static_cast<OPJ_UINT32>(picture.width);
    image->y1 = static_cast<OPJ_UINT32>(picture.height);
    for (size_t i = 0; i < picture.argb.size(); ++i) {
        image->comps[0].data[i] = (picture.argb[i] >> 16) & 0xFF;
        image->comps[1].data[i] = (picture.argb[i] >> 8) & 0xFF;
        image->comps[2].data[i] = picture.argb[i] & 0xFF;
    }
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    bool ok = codec && opj_setup_encoder(codec, &params, image);
    opj_stream_t* stream = ok ? opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE) : nullptr;
    ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
         opj_end_compress(codec, stream);
    if (stream)
        opj_stream_destroy(stream);
    if (codec)
        opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok;
}

// The path needs a dot, as substr throws when rfind finds none. Extensions are matched in lower
// case only, and an unknown one returns false.
bool WritePictureAs(const std::string& path, const Picture& picture)
{
    std::string ext = path.substr(path.rfind('.'));
    if (ext == ".gif") {
        std::string bytes = EncodeGif(picture);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // fclose stands first so that the file is closed even after a short write, and a failed
        // flush counts too.
        return std::fclose(f) == 0 && ok;
    }
    if (ext == ".j2k" || ext == ".jp2")
        return WriteJ2K(path, picture, ext == ".jp2");
    Orvo::ImageLib::Image image;
    image.mWidth = picture.width;
    image.mHeight = picture.height;
    image.mBits = const_cast<uint32_t*>(picture.argb.data());
    bool ok = false;
    if (ext == ".png")
        ok = Orvo::ImageLib::WritePNGImage(path, &image);
    else if (ext == ".jpg")
        ok = Orvo::ImageLib::WriteJPEGImage(path, &image);
    else if (ext == ".tga")
        ok = Orvo::ImageLib::WriteTGAImage(path, &image);
    else if (ext == ".bmp")
        ok = Orvo::ImageLib::WriteBMPImage(path, &image);
    // The pixels belong to the picture and were only lent to the image, so the pointer is taken
    // back before the image is destroyed.
    image.mBits = nullptr;
    return ok;
}

} // namespace ResTest
