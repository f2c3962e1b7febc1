// Writes a picture as JPEG 2000, a ".jp2" file or a bare ".j2k" code stream, losslessly (the
// reversible wavelet), so the game shows exactly the pixels the tool drew. Opaque pictures are
// stored as three channels, others with alpha as a fourth.
#pragma once

#include <openjpeg.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "resources/ImageLib.h"

namespace SampleArt {

inline bool WriteJ2KPicture(const std::string& path, const Orvo::ImageLib::Image& picture, bool jp2)
{
    const int w = picture.mWidth, h = picture.mHeight;
    bool opaque = true;
    for (int i = 0; i < w * h; ++i)
        opaque = opaque && (picture.mBits[i] >> 24) == 0xFF;
    const int channels = opaque ? 3 : 4;

    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0; // no rate limit: lossless
    params.cp_disto_alloc = 1;
    params.irreversible = 0;

    opj_image_cmptparm_t cmpt[4];
    std::memset(cmpt, 0, sizeof(cmpt));
    for (int c = 0; c < channels; ++c) {
        cmpt[c].dx = cmpt[c].dy = 1;
        cmpt[c].w = OPJ_UINT32(w);
        cmpt[c].h = OPJ_UINT32(h);
        cmpt[c].prec = 8;
        cmpt[c].sgnd = 0;
    }
    opj_image_t* image = opj_image_create(OPJ_UINT32(channels), cmpt, OPJ_CLRSPC_SRGB);
    if (!image)
        return false;
    image->x1 = OPJ_UINT32(w);
    image->y1 = OPJ_UINT32(h);
    if (channels == 4)
        image->comps[3].alpha = 1;
    for (int i = 0; i < w * h; ++i) {
        const uint32_t p = picture.mBits[i];
        image->comps[0].data[i] = OPJ_INT32((p >> 16) & 0xFF);
        image->comps[1].data[i] = OPJ_INT32((p >> 8) & 0xFF);
        image->comps[2].data[i] = OPJ_INT32(p & 0xFF);
        if (channels == 4)
            image->comps[3].data[i] = OPJ_INT32(p >> 24);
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

} // namespace SampleArt
