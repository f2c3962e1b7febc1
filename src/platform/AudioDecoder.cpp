/*
 * Turns a sound file held in memory into interleaved 16-bit frames. OpenAudioDecoder sniffs the
 * content, checks it against the wanted format and builds the matching decoder. WAV and AU are
 * converted whole at opening, while Ogg Vorbis, MP3 and modules are decoded piece by piece as Read
 * asks for frames. The library-backed decoders need a successful Open before they are read or
 * moved. DecodeAudioFile drives a decoder to its end for callers that want the whole PCM; fetching
 * a file by name is separate and goes through a replaceable reader.
 */
#include "platform/AudioDecoder.h"

#include "platform/AudioMixer.h"

#include <libopenmpt/libopenmpt.hpp>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <ostream>
#include <streambuf>

namespace {

// Larger files are refused rather than read into memory.
constexpr uint64_t kMaxAudioFileBytes = 256ull << 20;

uint32_t LE32(const uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, a byte of 0x80 or more shifted left
    // by 24 would overflow.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t LE16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t BE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// ---- PCM held whole: WAV and AU ------------------------------------------------------------

class PcmDecoder final : public AudioDecoder {
public:
    // The channel count must not be 0, since LengthFrames divides by it; both openers let through
    // only 1 or 2. The layout fields belong to the base class, so the body assigns them rather
    // than the initialiser list.
    PcmDecoder(AudioFileFormat format, int channels, int rate, std::vector<int16_t> samples)
        : mSamples(std::move(samples))
    {
        mFormat = format;
        mChannels = channels;
        mRate = rate;
    }
    long Read(int16_t* out, long frames) override
    {
        const int64_t total = LengthFrames();
        // Cuts the request to what is left. Ten stereo samples are 5 frames: at position 3, a
        // request for 4 copies 2 frames, starting at sample 6.
        const long n = long(std::min<int64_t>(frames, total - mPosition));
        if (n <= 0)
            return 0;
        std::memcpy(out, mSamples.data() + mPosition * mChannels, size_t(n) * size_t(mChannels) * 2);
        mPosition += n;
        return n;
    }
    bool Seek(int64_t frame) override
    {
        // The position just past the last frame is allowed, and Read then returns 0. A refused
        // seek leaves the position as it was.
        if (frame < 0 || frame > LengthFrames())
            return false;
        mPosition = frame;
        return true;
    }
    int64_t LengthFrames() override { return int64_t(mSamples.size()) / mChannels; }
    int64_t PositionFrames() override { return mPosition; }

private:
    std::vector<int16_t> mSamples;
    int64_t mPosition = 0;
};

// Walks the chunks from byte 12, takes the layout from "fmt " and converts the first "data" it
// meets; other chunks are skipped. The size in the RIFF header is not consulted: the bounds come
// from the bytes held.
std::unique_ptr<AudioDecoder> OpenWav(const AudioBytes& bytes, std::string& error)
{
    const uint8_t* d = bytes.data;
    const size_t n = bytes.size;
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return nullptr;
    }
    int channels = 0, rate = 0, bits = 0;
    size_t pos = 12;
    while (pos + 8 <= n) {
        const uint8_t* tag = d + pos;
        // Kept in 64 bits so that adding the pad byte further down cannot wrap. The loop condition
        // keeps start within n, so n - start stays valid, and a chunk claiming more than the file
        // holds is cut to what is there.
        const uint64_t length = LE32(tag + 4);
        const size_t start = pos + 8;
        const size_t available = size_t(std::min<uint64_t>(length, n - start));
        if (std::memcmp(tag, "fmt ", 4) == 0) {
            if (available < 16) {
                error = "short \"fmt \" chunk";
                return nullptr;
            }
            const uint16_t formatTag = LE16(d + start);
            channels = LE16(d + start + 2);
            // A rate too large for an int turns negative here and fails the lower bound below.
            rate = int(LE32(d + start + 4));
            bits = LE16(d + start + 14);
            if (formatTag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 1000 ||
                rate > 192000) {
                error = "unsupported WAV format (plain PCM, 8 or 16 bits, mono or stereo only)";
                return nullptr;
            }
        } else if (std::memcmp(tag, "data", 4) == 0) {
            // channels stays 0 until a "fmt " chunk has passed its checks, so this test also keeps
            // frameBytes from being 0 in the division below.
            if (channels == 0) {
                error = "\"data\" before \"fmt \"";
                return nullptr;
            }
            const size_t frameBytes = size_t(channels) * size_t(bits / 8);
            // A partial frame at the end is dropped: a 16-bit stereo frame is 4 bytes, so 10 bytes
            // give 2 frames, or 4 samples.
            const size_t frames = available / frameBytes;
            std::vector<int16_t> pcm(frames * size_t(channels));
            const uint8_t* p = d + start;
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
            // and 255 becomes 32512.
            for (size_t i = 0; i < pcm.size(); ++i)
                pcm[i] = bits == 16 ? int16_t(LE16(p + 2 * i)) : int16_t((int(p[i]) - 128) * 256);
            return std::make_unique<PcmDecoder>(AudioFileFormat::Wav, channels, rate, std::move(pcm));
        }
        // Chunks are padded to an even length, so one of 5 bytes takes up 6. The clamp stops pos
        // at n, which ends the loop.
        pos = start + size_t(std::min<uint64_t>(length + (length & 1), n - start));
    }
    error = "no \"data\" chunk";
    return nullptr;
}

// Expands a mu-law byte, stored inverted: a sign bit, 3 bits of exponent and 4 of mantissa. The
// bias of 0x84 goes in before the shift and comes off after it. Byte 0xFF gives u = 0, magnitude
// 132 and sample 0; byte 0x00 gives u = 0xFF, magnitude 252 << 7 = 32256 and sample -32124.
int16_t MuLaw(uint8_t byte)
{
    const uint8_t u = uint8_t(~byte);
    const int exponent = (u >> 4) & 7;
    const int magnitude = (((u & 0x0F) << 3) + 0x84) << exponent;
    return int16_t((u & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
}

std::unique_ptr<AudioDecoder> OpenAu(const AudioBytes& bytes, std::string& error)
{
    const uint8_t* d = bytes.data;
    const size_t n = bytes.size;
    if (n < 24 || std::memcmp(d, ".snd", 4) != 0) {
        error = "not a Sun AU file";
        return nullptr;
    }
    const uint32_t offset = BE32(d + 4);
    uint64_t length = BE32(d + 8);
    const uint32_t encoding = BE32(d + 12);
    const uint32_t rate = BE32(d + 16);
    const uint32_t channels = BE32(d + 20);
    // The offset must lie within the file, or n - offset below would wrap. It may equal n, which
    // gives a sound of 0 frames.
    if (offset < 24 || offset > n || (channels != 1 && channels != 2) || rate < 1000 || rate > 192000 ||
        encoding < 1 || encoding > 3) {
        error = "unsupported AU header (mu-law, 8- or 16-bit linear, mono or stereo only)";
        return nullptr;
    }
    length = std::min<uint64_t>(length, n - offset); // 0xFFFFFFFF means "to the end"
    const int width = encoding == 3 ? 2 : 1;
    const size_t frames = size_t(length) / (size_t(width) * channels);
    std::vector<int16_t> pcm(frames * channels);
    const uint8_t* p = d + offset;
    // Unlike in WAV, 8-bit linear samples are signed here and need only scaling: -128 becomes
    // -32768 and 127 becomes 32512. The 16-bit ones are stored high byte first.
    for (size_t i = 0; i < pcm.size(); ++i) {
        if (encoding == 1)
            pcm[i] = MuLaw(p[i]);
        else if (encoding == 2)
            pcm[i] = int16_t(int8_t(p[i]) * 256);
        else
            pcm[i] = int16_t(uint16_t(p[2 * i] << 8 | p[2 * i + 1]));
    }
    return std::make_unique<PcmDecoder>(AudioFileFormat::Au, int(channels), int(rate), std::move(pcm));
}

// ---- Ogg Vorbis ----------------------------------------------------------------------------

struct MemoryCursor {
    // Shares ownership of the memory, so an owned block outlives the decoder that reads from it.
    AudioBytes bytes;
    // Never beyond bytes.size, so the read callbacks can subtract it to find what is left.
    size_t position = 0;
};

// The library keeps the address of mCursor, so the object must stay where it was opened; handing
// over the unique_ptr that owns it does not move it.
class OggDecoder final : public AudioDecoder {
public:
    explicit OggDecoder(AudioBytes bytes) { mCursor.bytes = std::move(bytes); }
    ~OggDecoder() override
    {
        // Set as soon as the library has opened the stream, so a stream that Open then refuses for
        // its channels or rate is released here too.
        if (mOpen)
            ov_clear(&mFile);
    }
    bool Open(std::string& error)
    {
        // The close callback stays null: the memory belongs to mCursor, and there is no file to
        // close.
        ov_callbacks callbacks{};
        callbacks.read_func = [](void* ptr, size_t size, size_t count, void* source) -> size_t {
            auto* c = static_cast<MemoryCursor*>(source);
            // Follows fread: near the end it delivers what is left, and the result counts items,
            // not bytes.
            const size_t want = size * count;
            const size_t n = std::min(want, c->bytes.size - c->position);
            std::memcpy(ptr, c->bytes.data + c->position, n);
            c->position += n;
            return size ? n / size : 0;
        };
        callbacks.seek_func = [](void* source, ogg_int64_t offset, int whence) -> int {
            auto* c = static_cast<MemoryCursor*>(source);
            int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(c->position) : int64_t(c->bytes.size);
            int64_t to = base + offset;
            // The end itself is a valid target, which vorbisfile seeks to when it works out the
            // length. A target outside the data fails and leaves the position alone.
            if (to < 0 || to > int64_t(c->bytes.size))
                return -1;
            c->position = size_t(to);
            return 0;
        };
        callbacks.tell_func = [](void* source) -> long { return long(static_cast<MemoryCursor*>(source)->position); };
        if (ov_open_callbacks(&mCursor, &mFile, nullptr, 0, callbacks) != 0) {
            error = "not a playable Ogg Vorbis stream";
            return false;
        }
        mOpen = true;
        vorbis_info* info = ov_info(&mFile, -1);
        if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1000 || info->rate > 192000) {
            error = "Ogg Vorbis stream with unsupported channels or rate";
            return false;
        }
        mFormat = AudioFileFormat::Ogg;
        mChannels = info->channels;
        mRate = int(info->rate);
        return true;
    }
    long Read(int16_t* out, long frames) override
    {
        long done = 0;
        while (done < frames) {
            int section = 0;
            // Asks for little-endian, 2-byte, signed samples. The request is in bytes and capped
            // at 4096 frames, 16384 bytes for stereo; a call may deliver fewer, hence the loop.
            const long bytes = ov_read(&mFile, reinterpret_cast<char*>(out + done * mChannels),
                                       int(std::min<long>(frames - done, 4096) * mChannels * 2), 0, 2, 1, &section);
            if (bytes == 0)
                break;
            if (bytes < 0) {
                if (bytes == OV_HOLE)
                    continue; // a gap in the data, not the end of it
                // Frames already decoded are handed over first; -1 is returned only when this call
                // has none.
                return done > 0 ? done : -1;
            }
            // A chained stream whose later part changes the layout cannot go on in this one.
            vorbis_info* info = ov_info(&mFile, section);
            if (!info || info->channels != mChannels)
                return done > 0 ? done : -1;
            done += bytes / (2 * mChannels);
        }
        return done;
    }
    bool Seek(int64_t frame) override { return ov_pcm_seek(&mFile, frame) == 0; }
    int64_t LengthFrames() override
    {
        const ogg_int64_t n = ov_pcm_total(&mFile, -1);
        return n < 0 ? -1 : n;
    }
    int64_t PositionFrames() override { return ov_pcm_tell(&mFile); }

private:
    MemoryCursor mCursor;
    OggVorbis_File mFile{};
    bool mOpen = false;
};

// ---- MP3 -----------------------------------------------------------------------------------

class Mp3Decoder final : public AudioDecoder {
public:
    explicit Mp3Decoder(AudioBytes bytes) { mCursor.bytes = std::move(bytes); }
    ~Mp3Decoder() override
    {
        // Open can fail after the handle is made, and this releases it in that case as well.
        if (mHandle) {
            mpg123_close(mHandle);
            mpg123_delete(mHandle);
        }
    }
    bool Open(std::string& error)
    {
        // mpg123_init serves the whole process, so it runs once however many decoders are opened,
        // on whatever threads.
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); });
        int err = MPG123_OK;
        mHandle = mpg123_new(nullptr, &err);
        if (!mHandle) {
            error = "the MP3 decoder could not start";
            return false;
        }
        mpg123_param(mHandle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Has to come before mpg123_open_handle, which gives &mCursor to these callbacks as their
        // source. The last argument, the clean-up callback, is null because the cursor is a
        // member.
        mpg123_replace_reader_handle(
            mHandle,
            [](void* source, void* buffer, size_t count) -> mpg123_ssize_t {
                auto* c = static_cast<MemoryCursor*>(source);
                const size_t n = std::min(count, c->bytes.size - c->position);
                std::memcpy(buffer, c->bytes.data + c->position, n);
                c->position += n;
                return mpg123_ssize_t(n);
            },
            [](void* source, off_t offset, int whence) -> off_t {
                auto* c = static_cast<MemoryCursor*>(source);
                int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(c->position) : int64_t(c->bytes.size);
                int64_t to = base + offset;
                if (to < 0 || to > int64_t(c->bytes.size))
                    return -1;
                c->position = size_t(to);
                return off_t(to);
            },
            nullptr);
        if (mpg123_open_handle(mHandle, &mCursor) != MPG123_OK) {
            error = "not a playable MP3 stream";
            return false;
        }
        long rate = 0;
        int channels = 0, encoding = 0;
        // Reads as far as the first frame, so that the stream's own rate and channel count are
        // known before the output is fixed to them.
        if (mpg123_getformat(mHandle, &rate, &channels, &encoding) != MPG123_OK || rate < 1000 || rate > 192000) {
            error = "not a playable MP3 stream";
            return false;
        }
        // One output layout for the whole stream, whatever later frames say.
        mpg123_format_none(mHandle);
        mpg123_format(mHandle, rate, channels, MPG123_ENC_SIGNED_16);
        // Goes through the whole stream once, so that the length comes from its actual frames
        // rather than an estimate.
        mpg123_scan(mHandle);
        mFormat = AudioFileFormat::Mp3;
        mChannels = channels;
        mRate = int(rate);
        return true;
    }
    long Read(int16_t* out, long frames) override
    {
        size_t done = 0;
        // want and done count bytes, and the results are converted back to frames. A request for
        // 1000 stereo frames is 4000 bytes; an error after 1200 of them returns 300.
        const size_t want = size_t(frames) * size_t(mChannels) * 2;
        unsigned char* to = reinterpret_cast<unsigned char*>(out);
        while (done < want) {
            size_t got = 0;
            const int r = mpg123_read(mHandle, to + done, want - done, &got);
            done += got;
            if (r == MPG123_DONE)
                break;
            // A notice, not a failure; bytes delivered along with it are already in done.
            if (r == MPG123_NEW_FORMAT)
                continue;
            if (r != MPG123_OK)
                return done > 0 ? long(done / (2 * size_t(mChannels))) : -1;
            // Success without any data would otherwise keep the loop turning for ever.
            if (got == 0)
                break;
        }
        return long(done / (2 * size_t(mChannels)));
    }
    bool Seek(int64_t frame) override { return mpg123_seek(mHandle, off_t(frame), SEEK_SET) >= 0; }
    int64_t LengthFrames() override
    {
        const off_t n = mpg123_length(mHandle);
        return n < 0 ? -1 : int64_t(n);
    }
    int64_t PositionFrames() override { return int64_t(mpg123_tell(mHandle)); }

private:
    MemoryCursor mCursor;
    mpg123_handle* mHandle = nullptr;
};

// ---- Tracker modules -----------------------------------------------------------------------

class NullBuffer : public std::streambuf {
protected:
    // Returning the character reports it as written, so the stream stays good while the text is
    // dropped. The base class would report a failure instead.
    int overflow(int c) override { return c; }
};

// Renders a tracker module through libopenmpt. The library plays by order and row, so the position
// in frames is counted here, and mAtStart records that nothing has been rendered or moved yet.
class ModuleDecoder final : public AudioDecoder {
public:
    bool Open(const AudioBytes& bytes, std::string& error)
    {
        static NullBuffer nullBuffer;
        static std::ostream quiet(&nullBuffer);
        try {
            // No dither: the same module renders to the same samples every time.
            mModule = std::make_unique<openmpt::module>(bytes.data, bytes.size, quiet,
                                                        std::map<std::string, std::string>{{"dither", "0"}});
        } catch (const std::exception&) {
            error = "not a playable tracker module";
            return false;
        }
        mFormat = AudioFileFormat::Module;
        mChannels = 2;
        mRate = kAudioMixRate;
        // Plays once and then ends, so that Read comes to return 0, until SetModuleLooping says
        // otherwise.
        mModule->set_repeat_count(0);
        return true;
    }
    long Read(int16_t* out, long frames) override
    {
        try {
            const size_t n = mModule->read_interleaved_stereo(mRate, size_t(frames), out);
            mAtStart = false;
            mPosition += int64_t(n);
            return long(n);
        } catch (const std::exception&) {
            return -1;
        }
    }
    bool Seek(int64_t frame) override
    {
        // mPosition is still 0 in this state, so there is nothing to update.
        if (mAtStart && frame == 0)
            return true;
        try {
            mModule->set_position_seconds(double(frame) / mRate);
            mAtStart = false;
            mPosition = frame;
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    int64_t LengthFrames() override
    {
        if (mLooping)
            return -1;
        const double seconds = mModule->get_duration_seconds();
        return int64_t(seconds * mRate);
    }
    int64_t PositionFrames() override { return mPosition; }
    int OrderCount() override { return mModule->get_num_orders(); }
    int CurrentOrder() override { return mModule->get_current_order(); }
    int CurrentRow() override { return mModule->get_current_row(); }
    bool SetOrder(int order, int row) override
    {
        if (order < 0 || order >= mModule->get_num_orders())
            return false;
        // A module that has not played yet is at its start already; moving there anew would
        // change how its first notes render.
        if (mAtStart && order == 0 && row == 0)
            return true;
        try {
            mModule->set_position_order_row(order, row);
        } catch (const std::exception&) {
            return false;
        }
        mAtStart = false;
        // The target was given as an order and row, so the frame count is derived from the
        // library's time in seconds.
        mPosition = int64_t(mModule->get_position_seconds() * mRate);
        return true;
    }
    void SetModuleLooping(bool looping) override
    {
        mLooping = looping;
        // For libopenmpt, -1 repeats for ever and 0 means no repeat. With -1 the song has no end,
        // which is why LengthFrames then answers -1.
        mModule->set_repeat_count(looping ? -1 : 0);
    }

private:
    std::unique_ptr<openmpt::module> mModule;
    int64_t mPosition = 0;
    bool mLooping = false;
    bool mAtStart = true;
};

// Accepts an ID3 tag or a plausible first frame header. FF FB 90 00 passes: the sync bits are set,
// and the version, layer, bitrate and rate fields avoid their reserved values. FF FF FF FF fails
// on the bitrate.
bool LooksLikeMp3(const uint8_t* d, size_t n)
{
    if (n >= 3 && std::memcmp(d, "ID3", 3) == 0)
        return true;
    // A frame header: 11 sync bits, a known version, a layer (I, II or III: files named ".mp3"
    // hold all three, and libmpg123 decodes them alike), a valid bitrate and rate.
    return n >= 4 && d[0] == 0xFF && (d[1] & 0xE0) == 0xE0 && (d[1] & 0x18) != 0x08 && (d[1] & 0x06) != 0 &&
           (d[2] & 0xF0) != 0xF0 && (d[2] & 0x0C) != 0x0C;
}

AudioFileReader gReader = nullptr;

bool ReadFromDisk(const std::string& name, std::vector<uint8_t>& bytes)
{
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    // The file was opened at its end, so this position is its size; a negative value means it
    // could not be told.
    const std::streamoff size = in.tellg();
    if (size < 0 || uint64_t(size) > kMaxAudioFileBytes)
        return false;
    bytes.resize(size_t(size));
    in.seekg(0);
    // An empty file succeeds with no bytes. After a failed read the vector already has its full
    // size, so callers must go by the result.
    return bool(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

} // namespace

// Tests run from the firmest signature to the loosest. The MP3 header check rests on a few bits,
// so it follows the fixed four-letter marks, and the module probe comes last.
AudioFileFormat SniffAudioFormat(const uint8_t* d, size_t n)
{
    if (!d)
        return AudioFileFormat::Unknown;
    if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WAVE", 4) == 0)
        return AudioFileFormat::Wav;
    if (n >= 4 && std::memcmp(d, ".snd", 4) == 0)
        return AudioFileFormat::Au;
    if (n >= 4 && std::memcmp(d, "OggS", 4) == 0)
        return AudioFileFormat::Ogg;
    if (LooksLikeMp3(d, n))
        return AudioFileFormat::Mp3;
    try {
        // Passing n twice says that the data is the whole file. Only a definite success counts;
        // any other answer, or an exception, leaves the format unknown.
        if (openmpt::probe_file_header(openmpt::probe_file_header_flags_default2, d, n, n) ==
            openmpt::probe_file_header_result_success)
            return AudioFileFormat::Module;
    } catch (const std::exception&) {
    }
    return AudioFileFormat::Unknown;
}

const char* AudioFileFormatName(AudioFileFormat format)
{
    switch (format) {
    case AudioFileFormat::Wav: return "WAV";
    case AudioFileFormat::Au: return "AU";
    case AudioFileFormat::Ogg: return "Ogg Vorbis";
    case AudioFileFormat::Mp3: return "MP3";
    case AudioFileFormat::Module: return "tracker module";
    case AudioFileFormat::Unknown: break;
    }
    return "unknown";
}

// Ogg and MP3 decoders take a copy of the AudioBytes, which shares the owner, because they go on
// reading from it. WAV and AU are converted into samples of their own.
std::unique_ptr<AudioDecoder> OpenAudioDecoder(AudioBytes bytes, AudioFileFormat only, std::string* error)
{
    std::string reason;
    std::unique_ptr<AudioDecoder> decoder;
    const AudioFileFormat format = SniffAudioFormat(bytes.data, bytes.size);
    if (format == AudioFileFormat::Unknown) {
        reason = "not a sound file of a known kind";
    } else if (only != AudioFileFormat::Unknown && format != only) {
        reason = std::string("holds ") + AudioFileFormatName(format) + ", not " + AudioFileFormatName(only);
    } else {
        switch (format) {
        case AudioFileFormat::Wav: decoder = OpenWav(bytes, reason); break;
        case AudioFileFormat::Au: decoder = OpenAu(bytes, reason); break;
        case AudioFileFormat::Ogg: {
            auto ogg = std::make_unique<OggDecoder>(bytes);
            if (ogg->Open(reason))
                decoder = std::move(ogg);
            break;
        }
        case AudioFileFormat::Mp3: {
            auto mp3 = std::make_unique<Mp3Decoder>(bytes);
            if (mp3->Open(reason))
                decoder = std::move(mp3);
            break;
        }
        case AudioFileFormat::Module: {
            auto module = std::make_unique<ModuleDecoder>();
            if (module->Open(bytes, reason))
                decoder = std::move(module);
            break;
        }
        case AudioFileFormat::Unknown: break;
        }
    }
    // The caller's string is touched only on failure, so an earlier message in it survives a
    // successful opening.
    if (!decoder && error)
        *error = reason;
    return decoder;
}

// If opening fails, pcm, channels and rate are left alone. If decoding fails later, they are
// already set and pcm holds the part decoded so far, so a false result must not be taken to mean
// empty output.
bool DecodeAudioFile(AudioBytes bytes, std::vector<int16_t>& pcm, int& channels, int& rate, std::string* error)
{
    std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(std::move(bytes), AudioFileFormat::Unknown, error);
    if (!decoder)
        return false;
    channels = decoder->Channels();
    rate = decoder->Rate();
    pcm.clear();
    std::vector<int16_t> block(size_t(4096) * size_t(channels));
    for (;;) {
        const long n = decoder->Read(block.data(), 4096);
        if (n < 0) {
            if (error)
                *error = "the data breaks off partway";
            return false;
        }
        if (n == 0)
            break;
        // The limit is in samples of 2 bytes: 256 MiB of PCM is 134217728 samples, or 67108864
        // stereo frames. Testing before the insert keeps pcm from growing past it, however small
        // the compressed file.
        if (pcm.size() + size_t(n) * size_t(channels) > kMaxAudioFileBytes / 2) {
            if (error)
                *error = "decodes to more than the sound limit";
            return false;
        }
        pcm.insert(pcm.end(), block.begin(), block.begin() + n * channels);
    }
    return true;
}

void SetAudioFileReader(AudioFileReader reader)
{
    gReader = reader;
}

bool ReadAudioFile(const std::string& name, std::vector<uint8_t>& bytes)
{
    // The size limit belongs to ReadFromDisk; an installed reader replaces that function entirely,
    // and its result is passed on as it is.
    return gReader ? gReader(name, bytes) : ReadFromDisk(name, bytes);
}
