/*
 * Adapts the archive file layer to vorbisfile: the handle given to OpenVorbisOnPakFile comes back
 * to the read, seek, close and tell callbacks as their opaque source pointer, and each casts it
 * back to PakFileHandle.
 */
#include "sound/VorbisPak.h"

#include "app/PakInterface.h"

namespace Orvo {

namespace {

size_t PakVorbisRead(void* buffer, size_t size, size_t count, void* source)
{
    if (size == 0 || count == 0)
        return 0;
    // A negative result is reported as 0, because converting it to size_t would look like a huge
    // read.
    int n = PakRead(buffer, int(size), int(count), static_cast<PakFileHandle*>(source));
    return n < 0 ? 0 : size_t(n);
}

int PakVorbisSeek(void* source, ogg_int64_t offset, int origin)
{
    if (!source)
        return -1;
    return PakSeek(static_cast<PakFileHandle*>(source), long(offset), origin);
}

int PakVorbisClose(void* source)
{
    return PakClose(static_cast<PakFileHandle*>(source));
}

long PakVorbisTell(void* source)
{
    return PakTell(static_cast<PakFileHandle*>(source));
}

} // namespace

ov_callbacks PakVorbisCallbacks()
{
    ov_callbacks callbacks;
    callbacks.read_func = &PakVorbisRead;
    callbacks.seek_func = &PakVorbisSeek;
    callbacks.close_func = &PakVorbisClose;
    callbacks.tell_func = &PakVorbisTell;
    return callbacks;
}

int OpenVorbisOnPakFile(PakFileHandle* file, OggVorbis_File* vorbis, const char* initial, long count)
{
    return ov_open_callbacks(file, vorbis, initial, count, PakVorbisCallbacks());
}

} // namespace Orvo
