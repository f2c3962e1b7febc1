// The sample game's audio as makeaudio writes it: every file plays through the decoders the
// game uses, at a sensible level, and the music has the kinds the playlist relies on.
#include "platform/AudioDecoder.h"
#include "platform/BassLibrary.h"
#include "sound/BassMusicInterface.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace SampleAudioTest {

namespace {

// Peak, rms and dc are fractions of full scale, with dc the mean sample value. A decode that
// yields no samples leaves every field at 0, which then fails the test's lower limit on the peak.
struct Measure {
    double seconds = 0;
    double peak = 0; // 0..1
    double rms = 0;  // 0..1
    double dc = 0;
};

Measure Analyse(const std::vector<int16_t>& pcm, int channels, int rate)
{
    Measure m;
    if (pcm.empty())
        return m;
    double sum = 0, squares = 0;
    for (int16_t v : pcm) {
        // The division is done in double, so even -32768 has a magnitude: it becomes 1.0, where
        // 16-bit arithmetic could not hold +32768.
        m.peak = std::max(m.peak, std::abs(v / 32768.0));
        sum += v / 32768.0;
        squares += (v / 32768.0) * (v / 32768.0);
    }
    // The vector holds interleaved samples, so dividing by the channels gives frames and dividing
    // by the rate gives seconds: 88200 samples in stereo at 44100 Hz last 1 second.
    m.seconds = double(pcm.size()) / channels / rate;
    m.rms = std::sqrt(squares / double(pcm.size()));
    m.dc = sum / double(pcm.size());
    return m;
}

TEST(SampleAudio, EveryFilePlaysAtASensibleLevel)
{
    OrvoTest::TempDir dir;
    ASSERT_EQ(std::system((OrvoTest::ToolPath("makeaudio") + " " + dir.Path()).c_str()), 0);
    // The extension does not tell the format here: track2.ogg must hold MP3 and track4.ogg a
    // module. The lengths are lower limits in seconds.
    struct Music {
        const char* file;
        AudioFileFormat format;
        double minSeconds;
    } music[] = {
        {"menu.ogg", AudioFileFormat::Ogg, 20},        {"track1.ogg", AudioFileFormat::Ogg, 15},
        {"track2.ogg", AudioFileFormat::Mp3, 15},      {"track3.ogg", AudioFileFormat::Ogg, 15},
        {"track4.ogg", AudioFileFormat::Module, 20},   {"track6.ogg", AudioFileFormat::Ogg, 15},
        {"drone0.ogg", AudioFileFormat::Ogg, 8},       {"drone1.ogg", AudioFileFormat::Ogg, 8},
        {"drone2.ogg", AudioFileFormat::Ogg, 8},
    };
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.File("Sounds"))) {
        if (!entry.is_regular_file())
            continue;
        // Taken relative to Sounds, the name equals an entry of the table only for a file directly
        // in that folder. Files in subfolders get the level checks but no check of format or
        // length.
        const std::string name = entry.path().lexically_relative(dir.File("Sounds")).string();
        SCOPED_TRACE(name);
        ++files;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadAudioFile(entry.path().string(), bytes));
        AudioBytes held = AudioBytes::Own(bytes);
        const AudioFileFormat format = SniffAudioFormat(held.data, held.size);
        std::vector<int16_t> pcm;
        int channels = 0, rate = 0;
        std::string error;
        ASSERT_TRUE(DecodeAudioFile(held, pcm, channels, rate, &error)) << error;
        const Measure m = Analyse(pcm, channels, rate);
        std::printf("%-26s %-14s %2d ch %5d Hz %6.2f s peak %.2f rms %.3f\n", name.c_str(),
                    AudioFileFormatName(format), channels, rate, m.seconds, m.peak, m.rms);
        EXPECT_GT(m.peak, 0.2);
        EXPECT_LT(m.peak, 1.0); // no clipping
        EXPECT_GT(m.rms, 0.01);
        EXPECT_LT(std::abs(m.dc), 0.02);
        for (const Music& song : music) {
            if (name == song.file) {
                EXPECT_EQ(format, song.format);
                EXPECT_GE(m.seconds, song.minSeconds);
            }
        }
    }
    // The checks above run once per file found, so a nearly empty folder would pass them; this
    // count prevents that.
    EXPECT_GT(files, 40);

    // The playlist's names all load through the default back end, whatever each file holds.
    BassResetConfig();
    BassGetConfig().headless = true;
    {
        // The inner block destroys the player before the configuration it was made under is reset.
        Orvo::BassMusicInterface player(reinterpret_cast<HWND>(1));
        int id = 0;
        for (const Music& song : music) {
            SCOPED_TRACE(song.file);
            EXPECT_TRUE(player.LoadMusic(id++, dir.File(std::string("Sounds/") + song.file)));
        }
    }
    BassResetConfig();
}

} // namespace

}  // namespace SampleAudioTest
