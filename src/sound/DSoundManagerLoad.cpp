// The sound file readers of the effects manager: WAV (with our "dep " and "xor " chunks),
// Ogg Vorbis and Sun AU, each decoded once into a static buffer.
#include "sound/DSoundManager.h"
#include "sound/FModMusicInterface.h"

#include "app/PakInterface.h"
#include "platform/DirectSound.h"
#include "sound/VorbisPak.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace Orvo {

namespace {

// Turns sound files into filled DirectSound buffers, one per sound id. A reader checks the file's
// header, works out channels, rate, bits and byte length, and gets the memory to fill from
// CreateLockedBuffer. It decodes into that memory and hands it to FinishBuffer, which has to
// follow every successful CreateLockedBuffer because the buffer is still locked. A file that
// cannot be opened gives a plain false, while one that is found but unusable also leaves a reason
// through NoteSoundRefusal, with the stale "dep " case as the exception.
constexpr DWORD kEffectBufferFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY |
                                     DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;

// Closes the file on every way out of a reader.
struct PakFile {
    explicit PakFile(const std::string& path) : mHandle(PakOpen(path.c_str(), "rb")) {}
    ~PakFile()
    {
        if (mHandle)
            PakClose(mHandle);
    }
    PakFile(const PakFile&) = delete;
    PakFile& operator=(const PakFile&) = delete;

    // A short read counts as a failure, so a truncated file cannot pass half-read values on to the
    // readers.
    bool Read(void* buffer, size_t bytes) { return PakRead(buffer, 1, int(bytes), mHandle) == int(bytes); }
    // The bytes are joined by hand, so the result does not depend on the machine's byte order:
    // 0x22 0x56 gives 0x5622 (22050) by default and 0x2256 with bigEndian. After a failed read v
    // keeps its old value.
    bool ReadU16(uint16_t& v, bool bigEndian = false)
    {
        uint8_t b[2];
        if (!Read(b, 2))
            return false;
        v = bigEndian ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[1] << 8 | b[0]);
        return true;
    }
    bool ReadU32(uint32_t& v, bool bigEndian = false)
    {
        uint8_t b[4];
        if (!Read(b, 4))
            return false;
        // The bytes are widened before the shift: as a plain int, a byte of 0x80 or more shifted
        // by 24 would run into the sign bit.
        v = bigEndian ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                      : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
        return true;
    }
    // Measures by seeking to the end and back, so the read position is unchanged on success. A
    // failure gives -1, which the readers' range checks then refuse, since no header or data
    // offset fits below it.
    int64_t Size()
    {
        long here = PakTell(mHandle);
        if (here < 0 || PakSeek(mHandle, 0, SEEK_END) != 0)
            return -1;
        long size = PakTell(mHandle);
        if (PakSeek(mHandle, here, SEEK_SET) != 0)
            return -1;
        return size;
    }
    int64_t Tell() { return PakTell(mHandle); }
    bool Seek(int64_t pos) { return PakSeek(mHandle, long(pos), SEEK_SET) == 0; }

    // Null when the file could not be opened; the readers test this before their first read.
    PakFileHandle* mHandle;
};

// Notes why a found file is refused; false, for the reader to return.
bool Refuse(const std::string& path, const std::string& reason)
{
    NoteSoundRefusal(path, reason);
    return false;
}

// The Vorbis library's error codes in words.
std::string VorbisErrorText(int error)
{
    switch (error) {
    case OV_EREAD: return "the file cannot be read";
    case OV_ENOTVORBIS: return "it is no Ogg Vorbis stream";
    case OV_EVERSION: return "its Vorbis version is not known";
    case OV_EBADHEADER: return "its Vorbis header is damaged";
    case OV_EFAULT: return "the Vorbis decoder failed";
    case OV_HOLE: return "its data has a gap";
    case OV_EBADLINK: return "a link of its stream is damaged";
    default: return "Vorbis error " + std::to_string(error);
    }
}

// The length is 64 bits wide so that a size too large for any buffer is still reported in full.
std::string BufferRefusal(int channels, int rate, int bits, uint64_t length)
{
    return "no sound buffer can hold its " + std::to_string(length) + " bytes of " + std::to_string(channels) +
           "-channel " + std::to_string(bits) + "-bit sound at " + std::to_string(rate) + " Hz";
}

} // namespace

// The top bit is the sign and the other seven bits give the magnitude. Setting the top bit folds
// both signs onto the same codes: 0x90 and 0x10 both become c = 144, so m = 22368 - 128 * 144 =
// 3936, and the results are 15744 and -15744. The byte 0xFF gives 0.
int16_t MuLawToSample(uint8_t byte)
{
    int sign = byte >= 128 ? 1 : -1;
    int c = byte | 0x80;
    int m;
    // From one branch to the next the step between neighbouring codes doubles, from 2 up to 256,
    // and the branches join without a jump: c = 240 gives 30 and 239 gives 32, 224 gives 92 and
    // 223 gives 96.
    if (c >= 240)
        m = (255 - c) * 2;
    else if (c >= 224)
        m = (247 - c) * 4;
    else if (c >= 208)
        m = (235 - c) * 8;
    else if (c >= 192)
        m = (221 - c) * 16;
    else if (c >= 176)
        m = (206 - c) * 32;
    else if (c >= 160)
        m = 12192 - 64 * c;
    else if (c >= 144)
        m = 22368 - 128 * c;
    else if (c >= 129)
        m = 40672 - 256 * c;
    else
        m = 255;
    // The factor 4 stretches the magnitude to the 16-bit range; c = 129 gives 7648 * 4 = 30592,
    // which still fits an int16_t.
    return int16_t(sign * m * 4);
}

// The time is zeroed before the lookup because the WAV reader ignores the answer and compares the
// time alone.
bool DSoundManager::GetSourceFileTime(const std::string& path, FileTime* time)
{
    *time = 0;
    return FileGetWriteTime(path, time);
}

uint8_t* DSoundManager::CreateLockedBuffer(int id, int channels, int rate, int bits, uint32_t length)
{
    // The slot holds a single pointer, so the id's earlier buffer has to go before a new one is
    // stored there.
    ReleaseSourceBuffer(id);
    // Rates arrive as int: a header's unsigned rate of 0x80000000 or more has turned negative by
    // now and is refused here along with 0. The 0xFFFF limits keep the WORD casts below from
    // cutting a value short.
    if (!mDirectSound || channels <= 0 || channels > 0xFFFF || bits <= 0 || bits > 0xFFFF || rate <= 0)
        return nullptr;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(channels);
    format.nSamplesPerSec = DWORD(rate);
    format.wBitsPerSample = WORD(bits);
    // A block is one sample for every channel: 16-bit stereo gives 2 * 16 / 8 = 4 bytes, and at
    // 44100 Hz the line below makes that 176400 bytes a second.
    format.nBlockAlign = WORD(int64_t(channels) * bits / 8);
    format.nAvgBytesPerSec = DWORD(uint64_t(rate) * format.nBlockAlign);
    // DirectSound accepts frequency, pan and volume changes only on buffers created with the
    // matching CTRL flags, and a duplicate takes its flags from its source. The global focus flag
    // keeps effects audible while another program's window is in front.
    DSBUFFERDESC desc{kDSBufferDescSize, kEffectBufferFlags, length, 0, &format};
    if (FAILED(mDirectSound->CreateSoundBuffer(&desc, &mSlots[id].mBuffer, nullptr))) {
        // A null pointer is what marks the slot as having no buffer, so it is set explicitly after
        // a failure.
        mSlots[id].mBuffer = nullptr;
        return nullptr;
    }
    void* data = nullptr;
    DWORD locked = 0;
    // The readers write length bytes in one run from the returned pointer, so a lock that covers
    // less than the whole buffer is of no use to them.
    if (FAILED(mSlots[id].mBuffer->Lock(0, length, &data, &locked, nullptr, nullptr, 0)) || locked != length) {
        ReleaseSourceBuffer(id);
        return nullptr;
    }
    return static_cast<uint8_t*>(data);
}

// data and length have to be the pointer and size from CreateLockedBuffer, since Unlock expects
// the same region that was locked. The answer is the reader's final result.
bool DSoundManager::FinishBuffer(int id, uint8_t* data, uint32_t length, bool ok)
{
    // The unlock happens even when ok is already false, so the lock is ended before the buffer is
    // released.
    if (FAILED(mSlots[id].mBuffer->Unlock(data, length, nullptr, 0)))
        ok = false;
    // A half-filled sound is not kept: the slot stays free for the next attempt.
    if (!ok)
        ReleaseSourceBuffer(id);
    return ok;
}

// Walks the chunks until "data", which ends the search. Whatever describes the samples, "fmt " and
// "xor ", therefore has to come before it; a chunk placed after it is not seen.
bool DSoundManager::LoadWavFile(int id, const std::string& path)
{
    PakFile file(path);
    if (!file.mHandle)
        return false;
    const int64_t size = file.Size();
    char tag[4];
    uint32_t riffSize = 0;
    // riffSize is read only to move past it. The chunks are measured against the real file size
    // instead.
    if (size < 12 || !file.Read(tag, 4) || std::memcmp(tag, "RIFF", 4) != 0 || !file.ReadU32(riffSize) ||
        !file.Read(tag, 4) || std::memcmp(tag, "WAVE", 4) != 0)
        return Refuse(path, "it is no RIFF WAVE file");

    // These values hold for a file whose data chunk comes without a format chunk before it: 16-bit
    // mono at 22050 Hz. A key of 0 leaves the data as it is.
    uint16_t bits = 16, channels = 1;
    uint32_t rate = 22050;
    uint8_t key = 0;
    for (;;) {
        uint32_t length = 0;
        // Each pass consumes at least the 8 bytes of a chunk header, so the loop ends even on a
        // row of empty chunks.
        if (file.Tell() + 8 > size || !file.Read(tag, 4) || !file.ReadU32(length))
            return Refuse(path, "it has no data chunk");
        const int64_t start = file.Tell();
        // Checked before any chunk is read, so a damaged length cannot size a buffer larger than
        // the file itself.
        if (int64_t(length) > size - start)
            return Refuse(path, "its \"" + std::string(tag, 4) + "\" chunk runs past the end of the file");
        if (std::memcmp(tag, "fmt ", 4) == 0) {
            uint16_t formatTag = 0, blockAlign = 0;
            uint32_t bytesPerSecond = 0;
            if (length < 16 || !file.ReadU16(formatTag) || !file.ReadU16(channels) || !file.ReadU32(rate) ||
                !file.ReadU32(bytesPerSecond) || !file.ReadU16(blockAlign) || !file.ReadU16(bits))
                return Refuse(path, "its format chunk is cut short");
            if (formatTag != WAVE_FORMAT_PCM)
                return Refuse(path, "its data is in format " + std::to_string(formatTag) + ", not PCM");
        } else if (std::memcmp(tag, "dep ", 4) == 0) {
            uint16_t nameLength = 0;
            // The chunk holds a 2-byte name length, the name and an 8-byte file time, hence the
            // 10: a 20-byte name needs a chunk of at least 30 bytes.
            if (length < 2 || !file.ReadU16(nameLength) || uint32_t(nameLength) + 10 > length)
                return Refuse(path, "its source file chunk is damaged");
            const uint16_t kept = nameLength > 255 ? 255 : nameLength;
            std::string name(kept, '\0');
            uint32_t low = 0, high = 0;
            // The seek goes by the full name length, not the kept part. With a 300-byte name 255
            // bytes are read, and the time is still found at start + 302.
            if ((kept && !file.Read(name.data(), kept)) || !file.Seek(start + 2 + nameLength) ||
                !file.ReadU32(low) || !file.ReadU32(high))
                return Refuse(path, "its source file chunk is damaged");
            FileTime source = 0;
            GetSourceFileTime(name, &source);
            // The sound was made from another file whose write time no longer matches the recorded
            // one. That makes it stale rather than damaged, so no refusal is noted.
            if (source != (FileTime(high) << 32 | low))
                return false;
        } else if (std::memcmp(tag, "xor ", 4) == 0) {
            if (length < 1 || !file.Read(&key, 1))
                return Refuse(path, "its key chunk is empty");
        } else if (std::memcmp(tag, "data", 4) == 0) {
            uint8_t* data = CreateLockedBuffer(id, channels, int(rate), bits, length);
            if (!data)
                return Refuse(path, BufferRefusal(channels, int(rate), bits, length));
            bool ok = file.Read(data, length);
            // Undoes the one-byte key in place. After a failed read this works on useless bytes,
            // but FinishBuffer then drops the buffer.
            for (uint32_t i = 0; i < length; ++i)
                data[i] ^= key;
            if (!ok)
                NoteSoundRefusal(path, "its data cannot be read");
            return FinishBuffer(id, data, length, ok);
        }
        // Goes to the chunk's end from its recorded start, so unknown chunks and extra bytes at
        // the end of a format chunk are skipped alike.
        if (!file.Seek(start + length))
            return Refuse(path, "the file cannot be read");
    }
}

// Decodes the whole stream to 16-bit samples. The length is worked out from the frame count first,
// and a stream that yields fewer bytes than that is refused.
bool DSoundManager::LoadOggFile(int id, const std::string& path)
{
    PakFileHandle* handle = PakOpen(path.c_str(), "rb");
    if (!handle)
        return false;
    OggVorbis_File vorbis;
    if (const int error = OpenVorbisOnPakFile(handle, &vorbis, nullptr, 0)) {
        // A failed open leaves the handle with this function, so it is closed here and not through
        // ov_clear.
        PakClose(handle);
        return Refuse(path, VorbisErrorText(error));
    }
    // From here ov_clear closes the file.
    vorbis_info* info = ov_info(&vorbis, -1);
    // Counts frames over the whole stream, one frame being a sample for every channel: 44100
    // stereo frames need 44100 * 2 * 2 = 176400 bytes.
    const ogg_int64_t frames = ov_pcm_total(&vorbis, -1);
    if (!info || info->channels < 1 || info->channels > 2 || frames <= 0 ||
        uint64_t(frames) * uint64_t(info->channels) * 2 > DSBSIZE_MAX) {
        // The text is built before ov_clear because info points into the decoder's own data, which
        // ov_clear frees.
        const std::string reason =
            !info ? "its stream has no header"
            : info->channels < 1 || info->channels > 2 ? "it has " + std::to_string(info->channels) + " channels, not 1 or 2"
            : frames <= 0 ? "its length cannot be told"
                          : "its " + std::to_string(frames) + " samples are more than a sound buffer holds";
        ov_clear(&vorbis);
        return Refuse(path, reason);
    }
    const uint32_t length = uint32_t(frames * info->channels * 2);
    uint8_t* data = CreateLockedBuffer(id, info->channels, int(info->rate), 16, length);
    if (!data) {
        const std::string reason = BufferRefusal(info->channels, int(info->rate), 16, length);
        ov_clear(&vorbis);
        return Refuse(path, reason);
    }
    uint32_t filled = 0;
    long n = 0;
    while (filled < length) {
        int section = 0;
        // One call decodes only a small part of the stream, hence the loop. The arguments 0, 2, 1
        // ask for little-endian, 16-bit, signed samples, as PCM buffers expect. Zero means the end
        // and a negative value an error, and both stop the filling.
        n = ov_read(&vorbis, reinterpret_cast<char*>(data + filled), int(length - filled), 0, 2, 1, &section);
        if (n <= 0)
            break;
        filled += uint32_t(n);
    }
    ov_clear(&vorbis);
    if (filled != length)
        NoteSoundRefusal(path, "its sound ends after " + std::to_string(filled) + " of " + std::to_string(length) +
                                   " bytes" + (n < 0 ? " (" + VorbisErrorText(int(n)) + ")" : std::string()));
    return FinishBuffer(id, data, length, filled == length);
}

// The header is six big-endian 32-bit fields, 24 bytes in all, which is why a smaller data offset
// is refused below.
bool DSoundManager::LoadAuFile(int id, const std::string& path)
{
    PakFile file(path);
    if (!file.mHandle)
        return false;
    const int64_t size = file.Size();
    char magic[4];
    uint32_t offset = 0, dataLength = 0, encoding = 0, rate = 0, channels = 0;
    if (!file.Read(magic, 4) || std::memcmp(magic, ".snd", 4) != 0 || !file.ReadU32(offset, true) ||
        !file.ReadU32(dataLength, true) || !file.ReadU32(encoding, true) || !file.ReadU32(rate, true) ||
        !file.ReadU32(channels, true))
        return Refuse(path, "it is no Sun AU file");
    // The data must lie inside the file: a header's length is not trusted for the allocation.
    if (offset < 24 || int64_t(offset) > size || int64_t(dataLength) > size - offset || !file.Seek(offset))
        return Refuse(path, "its " + std::to_string(dataLength) + " bytes of data at " + std::to_string(offset) +
                                " do not lie inside the file");
    int bits;
    // Mu-law data is expanded to 16 bits on loading, so the buffer takes two bytes for each byte
    // in the file: 8000 bytes of data need 16000.
    if (encoding == 1)
        bits = 16;
    else if (encoding == 2)
        bits = 8;
    else
        return Refuse(path, "its encoding " + std::to_string(encoding) + " is neither mu-law (1) nor 8-bit (2)");
    if (channels < 1 || channels > 2)
        return Refuse(path, "it has " + std::to_string(channels) + " channels, not 1 or 2");
    const uint64_t length = uint64_t(bits) * dataLength / 8;
    // The length is computed in 64 bits and checked before it is narrowed, since doubling a large
    // dataLength could overflow 32 bits.
    uint8_t* data = length <= DSBSIZE_MAX && rate <= 0x7FFFFFFF
                        ? CreateLockedBuffer(id, int(channels), int(rate), bits, uint32_t(length))
                        : nullptr;
    if (!data)
        return Refuse(path, BufferRefusal(int(channels), int(rate), bits, length));
    // The file's bytes go through a copy because expanded mu-law samples take twice the room and
    // cannot simply be read into place.
    std::vector<uint8_t> bytes(dataLength);
    bool ok = file.Read(bytes.data(), dataLength);
    if (!ok)
        NoteSoundRefusal(path, "its data cannot be read");
    if (encoding == 2) {
        std::memcpy(data, bytes.data(), dataLength);
    } else {
        for (uint32_t i = 0; i < dataLength; ++i) {
            int16_t sample = MuLawToSample(bytes[i]);
            // Low byte first, the order of 16-bit PCM samples.
            data[2 * i] = uint8_t(uint16_t(sample) & 0xFF);
            data[2 * i + 1] = uint8_t(uint16_t(sample) >> 8);
        }
    }
    return FinishBuffer(id, data, uint32_t(length), ok);
}

// FMOD does the decoding and its sample serves only as a source: the PCM is copied into the id's
// buffer and the sample is freed on every path after a successful load.
bool DSoundManager::LoadFModSample(int id, const std::string& path)
{
    FMOD_INSTANCE* fmod = GetFModInstance();
    if (!fmod)
        return false;
    FSOUND_SAMPLE* sample = fmod->FSOUND_Sample_Load(-1, path.c_str(), 0, 0);
    if (!sample) {
        // Only a file that is there is refused.
        if (PakFile(path).mHandle)
            NoteSoundRefusal(path, "the MP3 reader cannot decode it");
        return false;
    }
    const unsigned mode = fmod->FSOUND_Sample_GetMode(sample);
    int rate = 0;
    fmod->FSOUND_Sample_GetDefaults(sample, &rate, nullptr, nullptr, nullptr);
    const int channels = (mode & FSOUND_MONO) ? 1 : 2;
    const int bits = (mode & FSOUND_8BITS) ? 8 : 16;
    // FMOD gives the length in frames and the buffer needs bytes: 1000 frames of 16-bit stereo are
    // 1000 * 4 = 4000. An empty sample gets no buffer and is refused below.
    const uint64_t length = uint64_t(fmod->FSOUND_Sample_GetLength(sample)) * uint64_t(channels * bits / 8);
    uint8_t* data = length > 0 && length <= DSBSIZE_MAX ? CreateLockedBuffer(id, channels, rate, bits, uint32_t(length))
                                                        : nullptr;
    if (!data) {
        fmod->FSOUND_Sample_Free(sample);
        return Refuse(path, BufferRefusal(channels, rate, bits, length));
    }
    void* from = nullptr;
    unsigned fromLength = 0;
    bool filled = false;
    if (fmod->FSOUND_Sample_Lock(sample, 0, int(length), &from, nullptr, &fromLength, nullptr)) {
        std::memcpy(data, from, std::min<size_t>(fromLength, size_t(length)));
        fmod->FSOUND_Sample_Unlock(sample, from, nullptr, fromLength, 0);
        filled = true;
    }
    fmod->FSOUND_Sample_Free(sample);
    return FinishBuffer(id, data, uint32_t(length), filled);
}

} // namespace Orvo
