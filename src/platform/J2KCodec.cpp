#include "platform/J2KCodec.h"

#include <openjpeg.h>

#include <cstring>
#include <string>
#include <vector>

namespace Orvo {

namespace {

// Above 0x11FFFF: the reader refuses older codec versions.
const unsigned kAdapterVersion = 0x00200000;

// Pictures larger than this are refused before the library allocates them.
const uint64_t kMaxSide = 16384;
const uint64_t kMaxPixels = 64ull * 1024 * 1024;

thread_local int gLastError = 0;
// What the library said about the last failure (or, after J2K_DAMAGED, the damage it met).
thread_local std::string gLastDetail;
// Holds the text getErrorStr hands out.
thread_local std::string gErrorText;

// J2K_DAMAGED follows a decode that succeeded: the picture was read, but the library met
// damage on the way (its warnings), so some pixels may be wrong.
enum J2KError {
    J2K_OK = 0, J2K_ERR_OPEN = 1, J2K_ERR_HEADER = 2, J2K_ERR_SIZE = 3, J2K_ERR_DECODE = 4, J2K_ERR_ARGS = 5,
    J2K_DAMAGED = 6
};

// A damaged file can make the library repeat a complaint for every block; a few distinct
// lines say what is wrong.
const size_t kMaxMessages = 6;

struct Messages {
    std::vector<std::string> lines;
    size_t dropped = 0;

    std::string Text() const
    {
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : "; ") + line;
        if (dropped > 0)
            text += " (and " + std::to_string(dropped) + " more)";
        return text;
    }
};

void CollectMessage(const char* text, void* user)
{
    Messages& messages = *static_cast<Messages*>(user);
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' || line.back() == '.'))
        line.pop_back();
    if (line.empty())
        return;
    for (const std::string& seen : messages.lines)
        if (seen == line)
            return;
    if (messages.lines.size() < kMaxMessages)
        messages.lines.push_back(line);
    else
        ++messages.dropped;
}

int SetError(int error, const Messages* messages = nullptr)
{
    gLastDetail = messages ? messages->Text() : std::string();
    return gLastError = error;
}

struct J2KImage {
    J2KStreamCallbacks callbacks;
    void* stream = nullptr;
    opj_codec_t* codec = nullptr;
    opj_stream_t* opjStream = nullptr;
    opj_image_t* image = nullptr;
    OPJ_UINT64 position = 0;
    OPJ_UINT64 length = 0;
    bool decoded = false;
    // The library's own words, kept per picture for the error text.
    Messages errors;
    Messages warnings;
};

void Quiet(const char*, void*) {}

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T size, void* user)
{
    J2KImage* img = static_cast<J2KImage*>(user);
    if (size > 0x7FFFFFFF)
        size = 0x7FFFFFFF;
    int got = img->callbacks.read(buffer, static_cast<int>(size), img->stream);
    if (got <= 0)
        return static_cast<OPJ_SIZE_T>(-1);
    img->position += static_cast<OPJ_UINT64>(got);
    return static_cast<OPJ_SIZE_T>(got);
}

OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user)
{
    J2KImage* img = static_cast<J2KImage*>(user);
    if (offset < 0 || offset > 0x7FFFFFFF || img->callbacks.seek(img->stream, static_cast<int>(offset)) != 0)
        return OPJ_FALSE;
    img->position = static_cast<OPJ_UINT64>(offset);
    return OPJ_TRUE;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user)
{
    J2KImage* img = static_cast<J2KImage*>(user);
    OPJ_OFF_T target = static_cast<OPJ_OFF_T>(img->position) + count;
    if (target < 0)
        return -1;
    if (!StreamSeek(target, user))
        return -1;
    return count;
}

void FreeImage(J2KImage* img)
{
    if (img->image)
        opj_image_destroy(img->image);
    if (img->codec)
        opj_destroy_codec(img->codec);
    if (img->opjStream)
        opj_stream_destroy(img->opjStream);
    img->callbacks.close(img->stream);
    delete img;
}

unsigned GetVersion()
{
    return kAdapterVersion;
}

void* OpenCustom(const J2KStreamCallbacks* callbacks, void* stream)
{
    if (!callbacks || !callbacks->read || !callbacks->seek || !callbacks->close) {
        SetError(J2K_ERR_ARGS);
        return nullptr;
    }
    J2KImage* img = new J2KImage;
    img->callbacks = *callbacks;
    img->stream = stream;

    // The first bytes tell a JP2 file (signature box) from a raw codestream.
    unsigned char head[12] = {};
    int got = callbacks->read(head, 12, stream);
    if (callbacks->seek(stream, 0) != 0 || got < 4) {
        SetError(J2K_ERR_OPEN);
        FreeImage(img);
        return nullptr;
    }
    static const unsigned char kJp2Sig[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    static const unsigned char kJ2kSig[4] = {0xFF, 0x4F, 0xFF, 0x51};
    OPJ_CODEC_FORMAT format;
    if (got >= 12 && std::memcmp(head, kJp2Sig, 12) == 0)
        format = OPJ_CODEC_JP2;
    else if (std::memcmp(head, kJ2kSig, 4) == 0)
        format = OPJ_CODEC_J2K;
    else {
        SetError(J2K_ERR_OPEN);
        FreeImage(img);
        return nullptr;
    }

    img->codec = opj_create_decompress(format);
    opj_set_info_handler(img->codec, Quiet, nullptr);
    opj_set_warning_handler(img->codec, CollectMessage, &img->warnings);
    opj_set_error_handler(img->codec, CollectMessage, &img->errors);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    img->opjStream = opj_stream_create(64 * 1024, OPJ_TRUE);
    if (!img->codec || !img->opjStream || !opj_setup_decoder(img->codec, &params)) {
        SetError(J2K_ERR_OPEN, &img->errors);
        FreeImage(img);
        return nullptr;
    }
    opj_stream_set_user_data(img->opjStream, img, nullptr);
    opj_stream_set_read_function(img->opjStream, StreamRead);
    opj_stream_set_seek_function(img->opjStream, StreamSeek);
    opj_stream_set_skip_function(img->opjStream, StreamSkip);
    // The library needs a length for JP2 boxes of unknown size; the reader's stream has no size
    // call, so the largest allowed length stands in and reads simply end at the file's end.
    opj_stream_set_user_data_length(img->opjStream, 0x7FFFFFFF);

    if (!opj_read_header(img->opjStream, img->codec, &img->image) || !img->image) {
        SetError(J2K_ERR_HEADER, &img->errors);
        FreeImage(img);
        return nullptr;
    }
    uint64_t w = img->image->x1 > img->image->x0 ? img->image->x1 - img->image->x0 : 0;
    uint64_t h = img->image->y1 > img->image->y0 ? img->image->y1 - img->image->y0 : 0;
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels || img->image->numcomps == 0) {
        SetError(J2K_ERR_SIZE);
        FreeImage(img);
        return nullptr;
    }
    SetError(J2K_OK);
    return img;
}

void Close(void* handle)
{
    if (handle)
        FreeImage(static_cast<J2KImage*>(handle));
}

int GetInfo(void* handle, int* width, int* height, int* components)
{
    J2KImage* img = static_cast<J2KImage*>(handle);
    if (!img || !width || !height || !components)
        return SetError(J2K_ERR_ARGS);
    *width = static_cast<int>(img->image->x1 - img->image->x0);
    *height = static_cast<int>(img->image->y1 - img->image->y0);
    *components = static_cast<int>(img->image->numcomps);
    return 0;
}

int GetResolutionDimensions(void* handle, int level, int* width, int* height)
{
    J2KImage* img = static_cast<J2KImage*>(handle);
    if (!img || !width || !height || level < 0 || level > 30)
        return SetError(J2K_ERR_ARGS);
    int w = static_cast<int>(img->image->x1 - img->image->x0);
    int h = static_cast<int>(img->image->y1 - img->image->y0);
    *width = (w + (1 << level) - 1) >> level;
    *height = (h + (1 << level) - 1) >> level;
    return 0;
}

// One component's sample for an image pixel, scaled to 8 bits.
inline int Sample(const opj_image_comp_t& c, uint32_t x, uint32_t y)
{
    uint32_t cx = c.dx ? x / c.dx : x;
    uint32_t cy = c.dy ? y / c.dy : y;
    if (cx >= c.w)
        cx = c.w - 1;
    if (cy >= c.h)
        cy = c.h - 1;
    int v = c.data[static_cast<size_t>(cy) * c.w + cx];
    if (c.sgnd)
        v += 1 << (c.prec - 1);
    if (c.prec > 8)
        v >>= c.prec - 8;
    else if (c.prec < 8)
        v = v * 255 / ((1 << c.prec) - 1);
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

int Decode(void* handle, uint8_t** buffer, int* size, const char* options, int* pitch)
{
    J2KImage* img = static_cast<J2KImage*>(handle);
    if (!img || !buffer || !*buffer || !size || !pitch || (options && std::strstr(options, "bpp=4") == nullptr))
        return SetError(J2K_ERR_ARGS);
    if (!img->decoded) {
        if (!opj_decode(img->codec, img->opjStream, img->image) || !opj_end_decompress(img->codec, img->opjStream))
            return SetError(J2K_ERR_DECODE, &img->errors);
        img->decoded = true;
    }
    opj_image_t* im = img->image;
    uint32_t w = im->x1 - im->x0;
    uint32_t h = im->y1 - im->y0;
    if (*pitch < static_cast<int64_t>(w) * 4 || static_cast<int64_t>(*pitch) * h > *size)
        return SetError(J2K_ERR_ARGS);
    for (uint32_t i = 0; i < im->numcomps; ++i) {
        const opj_image_comp_t& c = im->comps[i];
        if (!c.data || c.w == 0 || c.h == 0 || c.prec == 0 || c.prec > 31)
            return SetError(J2K_ERR_DECODE, &img->errors);
    }
    // Components beyond the origin are offset by the image origin in their own grid; the
    // pictures the game uses start at 0, so samples are taken relative to the component.
    bool colour = im->numcomps >= 3;
    bool alpha = im->numcomps == 2 || im->numcomps >= 4;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = *buffer + static_cast<size_t>(y) * *pitch;
        for (uint32_t x = 0; x < w; ++x) {
            int r = Sample(im->comps[0], x, y);
            int g = colour ? Sample(im->comps[1], x, y) : r;
            int b = colour ? Sample(im->comps[2], x, y) : r;
            int a = alpha ? Sample(im->comps[colour ? 3 : 1], x, y) : 255;
            row[x * 4 + 0] = static_cast<uint8_t>(b);
            row[x * 4 + 1] = static_cast<uint8_t>(g);
            row[x * 4 + 2] = static_cast<uint8_t>(r);
            row[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
    // Read, yet the library met damage on the way: success, with its warnings to tell.
    if (!img->warnings.lines.empty()) {
        SetError(J2K_DAMAGED, &img->warnings);
        return 0;
    }
    return SetError(J2K_OK);
}

int GetLastError()
{
    return gLastError;
}

const char* BaseErrorStr(int error)
{
    switch (error) {
    case J2K_OK: return "No error";
    case J2K_ERR_OPEN: return "Not a JPEG 2000 stream";
    case J2K_ERR_HEADER: return "Bad JPEG 2000 header";
    case J2K_ERR_SIZE: return "Unsupported picture size";
    case J2K_ERR_DECODE: return "JPEG 2000 decoding failed";
    case J2K_ERR_ARGS: return "Invalid arguments";
    case J2K_DAMAGED: return "Damaged JPEG 2000 data";
    default: return "Unknown error";
    }
}

// The last error of this thread also carries what the library said about it.
const char* GetErrorStr(int error)
{
    if (error != gLastError || gLastDetail.empty())
        return BaseErrorStr(error);
    gErrorText = error == J2K_DAMAGED ? gLastDetail : std::string(BaseErrorStr(error)) + ": " + gLastDetail;
    return gErrorText.c_str();
}

const J2KCodecFunctions kFunctions = {GetVersion, OpenCustom, Close, GetInfo, GetResolutionDimensions,
                                      Decode, GetLastError, GetErrorStr};

} // namespace

const J2KCodecFunctions* LoadJ2KCodecLibrary()
{
    return &kFunctions;
}

} // namespace Orvo
