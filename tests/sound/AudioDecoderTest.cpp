/*
 * Runs in-memory audio files through DecodeAudioFile and checks the samples, channel count and
 * rate that come back, or the error text on failure. Small WAV and AU files are assembled field by
 * field with exact expected samples, encoded files are cut and corrupted, and bare MPEG frames are
 * built by hand for the three layers. Bytes turns the assembled strings into the decoder's input
 * type. Decoded samples are interleaved 16-bit values, so a stereo frame takes two entries.
 */
#include "MusicFixtures.h"
#include "SoundFixtures.h"

#include "platform/AudioDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AudioDecoderTest {

namespace {

// Copies the characters into a vector and hands that over, so a temporary string such as the
// result of substr can be passed.
AudioBytes Bytes(const std::string& s)
{
    return AudioBytes::Own(std::vector<uint8_t>(s.begin(), s.end()));
}

// Our own WAV and AU readers: layouts, the pad byte after odd chunks, and sample conversion.
TEST(AudioDecoder, ReadsWavAndAu)
{
    using namespace SoundFixtures;
    // Holds 1000 and -2000 as the bytes E8 03 30 F8; the cast turns -2000 into 63536 (0xF830). The
    // big-endian AU row spells the same two samples the other way round.
    std::string pcm16;
    PutLE(pcm16, 1000, 2);
    PutLE(pcm16, uint16_t(-2000), 2);
    // Rows that must fail leave the remaining fields at zero, and those are not compared. WAV
    // bytes are unsigned around 0x80, so 0xFF gives 127 * 256, while linear AU bytes are signed,
    // so 0xFF gives -256. A declared data length of 1000 with four bytes present yields just those
    // four. Sample strings holding a zero byte are built with an explicit length, since a plain
    // literal would end there.
    struct Case {
        const char* what;
        std::string file;
        bool ok;
        int channels, rate;
        std::vector<int16_t> pcm;
    } cases[] = {
        {"16-bit stereo", Wav(Fmt(1, 2, 44100, 16) + Chunk("data", pcm16)), true, 2, 44100, {1000, -2000}},
        {"8-bit mono", Wav(Fmt(1, 1, 8000, 8) + Chunk("data", std::string("\x80\xFF\x00", 3))), true, 1, 8000,
         {0, 127 * 256, -128 * 256}},
        // Standard RIFF pads odd chunks; the music reader follows the standard.
        {"odd chunk then pad", Wav(Chunk("junk", std::string("abc") + '\0') + Fmt(1, 1, 8000, 16) + Chunk("data", pcm16)),
         true, 1, 8000, {1000, -2000}},
        {"data length beyond the file", Wav(Fmt(1, 1, 8000, 16) + Chunk("data", pcm16, 1000)), true, 1, 8000,
         {1000, -2000}},
        {"float format", Wav(Fmt(3, 1, 8000, 32) + Chunk("data", pcm16)), false, 0, 0, {}},
        {"no fmt", Wav(Chunk("data", pcm16)), false, 0, 0, {}},
        {"no data", Wav(Fmt(1, 1, 8000, 16)), false, 0, 0, {}},
        {"mu-law", Au(24, 4, 1, 8000, 1, std::string("\xFF\x80\x00\x7F", 4)), true, 1, 8000, {0, 32124, -32124, 0}},
        {"16-bit big-endian", Au(32, 4, 3, 11025, 2, std::string("\x03\xE8\xF8\x30", 4)), true, 2, 11025, {1000, -2000}},
        {"length to the end", Au(24, 0xFFFFFFFFu, 2, 8000, 1, std::string("\x01\xFF", 2)), true, 1, 8000, {256, -256}},
        {"encoding 5", Au(24, 4, 5, 8000, 1, std::string(4, '\0')), false, 0, 0, {}},
        {"offset past the end", Au(24, 4, 1, 8000, 1, "") .replace(4, 4, std::string("\0\0\x10\0", 4)), false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int16_t> pcm;
        int channels = 0, rate = 0;
        std::string error;
        EXPECT_EQ(DecodeAudioFile(Bytes(c.file), pcm, channels, rate, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(channels, c.channels);
            EXPECT_EQ(rate, c.rate);
            EXPECT_EQ(pcm, c.pcm);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// Cut or damaged files of every kind decode to something or fail; none crashes or hangs.
TEST(AudioDecoder, DamagedFilesFailSafely)
{
    const std::vector<int16_t> sine = MusicFixtures::Sine(2, 22050, 4000);
    const std::string files[] = {
        AudioEncoders::EncodeWav(sine, 2, 22050),
        AudioEncoders::EncodeOgg(sine, 2, 22050, 0.2f),
        AudioEncoders::EncodeMp3(sine, 2, 22050, 64),
        MusicFixtures::TestModule(2),
        SoundFixtures::Au(24, 400, 1, 8000, 1, std::string(400, '\x55')),
    };
    for (const std::string& file : files) {
        // An empty file would make size() - 1 wrap round and the modulo below divide by zero.
        ASSERT_FALSE(file.empty());
        SCOPED_TRACE(AudioFileFormatName(SniffAudioFormat(reinterpret_cast<const uint8_t*>(file.data()), file.size())));
        // The cuts leave nothing, less than a four-byte signature, the length of a RIFF/WAVE
        // header, a little more, a third, and all but the last byte. The result is ignored, as a
        // cut file may decode or fail; returning is what counts.
        for (size_t cut : {size_t(0), size_t(3), size_t(12), size_t(30), file.size() / 3, file.size() - 1}) {
            std::vector<int16_t> pcm;
            int channels = 0, rate = 0;
            DecodeAudioFile(Bytes(file.substr(0, cut)), pcm, channels, rate);
        }
        // The fixed seeds and the wrapping 32-bit generator damage the same bytes on each run, so
        // a failure can be repeated. A mask may be zero or hit a byte twice, so at most 40 bytes
        // change.
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            std::string damaged = file;
            uint32_t state = seed;
            for (int i = 0; i < 40; ++i) {
                state = state * 1103515245u + 12345u;
                damaged[(state >> 8) % damaged.size()] ^= char(state >> 24);
            }
            std::vector<int16_t> pcm;
            int channels = 0, rate = 0;
            // Damaged data may still decode, but then the result must be mono or stereo and hold
            // whole frames.
            if (DecodeAudioFile(Bytes(damaged), pcm, channels, rate)) {
                EXPECT_TRUE(channels == 1 || channels == 2);
                EXPECT_EQ(pcm.size() % size_t(channels), 0u);
            }
        }
    }
}

// MPEG audio of every layer is taken for an MP3 and decoded: files named ".mp3" also hold
// Layer I and Layer II streams. Each fixture is 20 frames of silence (every allocation 0) at
// 128 kbit/s, 44.1 kHz, stereo.
TEST(AudioDecoder, DecodesEveryMpegAudioLayer)
{
    struct Case {
        const char* layer;
        uint8_t second;  // sync, MPEG-1, the layer, no CRC
        uint8_t third;   // the bitrate index of 128 kbit/s for the layer, 44.1 kHz
        size_t frameBytes;
        size_t framesPerFrame;
    } cases[] = {
        {"I", 0xFF, 0x40, 136, 384},
        {"II", 0xFD, 0x80, 417, 1152},
        {"III", 0xFB, 0x90, 417, 1152},
    };
    constexpr size_t kFrames = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        std::string file;
        for (size_t i = 0; i < kFrames; ++i) {
            // The zero fill also supplies the fourth header byte, whose zero mode bits mean
            // stereo.
            std::string frame(c.frameBytes, '\0');
            frame[0] = '\xFF';
            frame[1] = char(c.second);
            frame[2] = char(c.third);
            file += frame;
        }
        const auto* d = reinterpret_cast<const uint8_t*>(file.data());
        EXPECT_EQ(SniffAudioFormat(d, file.size()), AudioFileFormat::Mp3);
        std::vector<int16_t> pcm;
        int channels = 0, rate = 0;
        std::string error;
        ASSERT_TRUE(DecodeAudioFile(Bytes(file), pcm, channels, rate, &error)) << error;
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(rate, 44100);
        EXPECT_GE(pcm.size() / 2, (kFrames - 2) * c.framesPerFrame);
        EXPECT_LE(pcm.size() / 2, kFrames * c.framesPerFrame);
    }
}

} // namespace

}  // namespace AudioDecoderTest
