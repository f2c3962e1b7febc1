// Ogg Vorbis streams read through the archive file layer.
#pragma once

#include <vorbis/vorbisfile.h>

struct PakFileHandle;

namespace Orvo {

// The four callbacks over an open archive file; the stream closes the file on ov_clear.
ov_callbacks PakVorbisCallbacks();
// Opens a Vorbis stream on an already open archive file; ov_open_callbacks' result.
int OpenVorbisOnPakFile(PakFileHandle* file, OggVorbis_File* vorbis, const char* initial, long count);

} // namespace Orvo
