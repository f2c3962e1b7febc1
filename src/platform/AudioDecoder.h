// Decoders for whole sound files held in memory: Ogg Vorbis (vorbisfile), MP3 (libmpg123),
// tracker modules (libopenmpt: MOD, S3M, XM, IT and the rest it knows), and our own readers
// for PCM WAV and Sun AU. The format is recognised from the content, not the file name. Every
// decoder delivers interleaved 16-bit frames at its own rate; modules render at the mix rate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class AudioFileFormat { Unknown, Wav, Au, Ogg, Mp3, Module };

// The bytes of a file: a view that keeps its owner alive (a copy, or memory a caller promises to
// keep, as a library handed a block in memory does).
struct AudioBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::shared_ptr<const void> owner;

    static AudioBytes Own(std::vector<uint8_t> bytes)
    {
        auto held = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        return AudioBytes{held->data(), held->size(), held};
    }
    static AudioBytes View(const void* data, size_t size)
    {
        return AudioBytes{static_cast<const uint8_t*>(data), size, nullptr};
    }
};

class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    AudioFileFormat Format() const { return mFormat; }
    int Channels() const { return mChannels; }
    int Rate() const { return mRate; }

    // Up to `frames` frames into `out` (Channels() samples each). The count delivered; 0 at the
    // end; -1 when the data turns out damaged (the caller stops that sound only).
    virtual long Read(int16_t* out, long frames) = 0;
    // To a frame of the decoded sound; false when out of range or the decoder cannot.
    virtual bool Seek(int64_t frame) = 0;
    // Total length in frames; -1 when unknown (a module that loops has none).
    virtual int64_t LengthFrames() = 0;
    // Position in frames from the start of the sound.
    virtual int64_t PositionFrames() = 0;

    // Tracker modules only: orders, play position and looping.
    virtual int OrderCount() { return 0; }
    virtual int CurrentOrder() { return -1; }
    virtual int CurrentRow() { return -1; }
    virtual bool SetOrder(int order, int row)
    {
        (void)order, (void)row;
        return false;
    }
    // A module that loops never ends; streams loop in their player.
    virtual void SetModuleLooping(bool looping) { (void)looping; }

protected:
    AudioFileFormat mFormat = AudioFileFormat::Unknown;
    int mChannels = 0;
    int mRate = 0;
};

// Names the format the first bytes of a file hold.
AudioFileFormat SniffAudioFormat(const uint8_t* data, size_t size);
const char* AudioFileFormatName(AudioFileFormat format);

// Opens a decoder on the bytes (kept alive by the decoder). `only` restricts what is accepted
// (Unknown: any format). Null with a reason in `error` when the content is not playable.
std::unique_ptr<AudioDecoder> OpenAudioDecoder(AudioBytes bytes, AudioFileFormat only = AudioFileFormat::Unknown,
                                               std::string* error = nullptr);

// Decodes a whole file into interleaved 16-bit PCM. False when it is not playable or breaks
// off (a module plays once).
bool DecodeAudioFile(AudioBytes bytes, std::vector<int16_t>& pcm, int& channels, int& rate,
                     std::string* error = nullptr);

// How the audio stand-ins read the files they are asked to open by name. Starts as the plain
// file system; the sound subsystem installs the archive-aware reader.
using AudioFileReader = bool (*)(const std::string& name, std::vector<uint8_t>& bytes);
void SetAudioFileReader(AudioFileReader reader);
bool ReadAudioFile(const std::string& name, std::vector<uint8_t>& bytes);
