/*
 * Checks how the sound manager reads WAV, AU and Ogg Vorbis files, in which order LoadSound tries
 * them, what reason it leaves for a refusal, and how sounds pass through the cache folder. The
 * tests build files in memory with the fixtures, write them to the temporary folder, load them
 * into a numbered slot and read the slot's bytes and format back. Slots and file names are reused
 * from case to case, so the tables release the slot or remove old files first. Tests that look up
 * relative names change the current folder, which belongs to the whole process, and must set it
 * back.
 */
#include "SoundFixtures.h"
#include "SoundTestSupport.h"

#include "platform/Files.h"
#include "sound/SoundCache.h"

namespace SoundLoadingTest {

using namespace SoundFixtures;

namespace {

using SoundLoadingTest = SoundTest;

// The loader takes chunks as they come, so position matters: a format after the data has no effect
// on it, and an "xor " chunk changes only data that follows it. With the key 0xFF, the bytes 01 02
// 03 04 become FE FD FC FB.
TEST_F(SoundLoadingTest, WavChunksInFileOrder)
{
    const std::string pcm = "\x01\x02\x03\x04";
    // 300 is 0x012C, so the name's length needs both bytes of its field. A reader that used only
    // the low byte would take 44 characters and look for the next chunk in the middle of the name.
    const std::string longName(300, 'n');
    std::string depLong = Dep(longName, 0);
    // For a refused file the channels, bits and rate are not compared, but the data is: it must be
    // empty, so a refusal may not leave part of a sound in the slot.
    struct Case {
        const char* name;
        std::string file;
        bool ok;
        WORD channels, bits;
        DWORD rate;
        std::string data;
    } cases[] = {
        {"plain", Wav(Fmt(1, 2, 44100, 8) + Chunk("data", pcm)), true, 2, 8, 44100, pcm},
        {"data before fmt keeps the defaults", Wav(Chunk("data", pcm) + Fmt(1, 2, 44100, 8)), true, 1, 16, 22050,
         pcm},
        {"float format refused", Wav(Fmt(3, 1, 44100, 16) + Chunk("data", pcm)), false, 0, 0, 0, ""},
        {"xor before data", Wav(Fmt(1, 1, 8000, 8) + Chunk("xor ", "\xFF") + Chunk("data", pcm)), true, 1, 8, 8000,
         "\xFE\xFD\xFC\xFB"},
        {"xor after data ignored", Wav(Fmt(1, 1, 8000, 8) + Chunk("data", pcm) + Chunk("xor ", "\xFF")), true, 1, 8,
         8000, pcm},
        {"odd chunk has no pad byte", Wav(Chunk("junk", "abc") + Fmt(1, 1, 8000, 8) + Chunk("data", pcm)), true, 1,
         8, 8000, pcm},
        {"dep of a missing file with time 0", Wav(Dep("no-such-file.ogg", 0) + Fmt(1, 1, 8000, 8) + Chunk("data", pcm)),
         true, 1, 8, 8000, pcm},
        {"dep of a missing file with a time", Wav(Dep("no-such-file.ogg", 5) + Chunk("data", pcm)), false, 0, 0, 0, ""},
        {"dep name of 300 bytes skipped whole", Wav(depLong + Fmt(1, 1, 8000, 8) + Chunk("data", pcm)), true, 1, 8,
         8000, pcm},
        {"no data chunk", Wav(Fmt(1, 1, 8000, 8)), false, 0, 0, 0, ""},
        {"data cut short", Wav(Fmt(1, 1, 8000, 8) + Chunk("data", pcm, 8)), false, 0, 0, 0, ""},
        {"data claims 4 GiB", Wav(Fmt(1, 1, 8000, 8) + Chunk("data", pcm, 0xFFFFFFF0)), false, 0, 0, 0, ""},
        {"fmt shorter than its fields", Wav(Chunk("fmt ", "\x01\x00\x01\x00") + Chunk("data", pcm)), false, 0, 0, 0,
         ""},
        {"dep name longer than its chunk", Wav(Chunk("dep ", "\xFF\x00" "abcdefghij") + Chunk("data", pcm)), false, 0,
         0, 0, ""},
        {"empty xor chunk", Wav(Chunk("xor ", "") + Chunk("data", pcm)), false, 0, 0, 0, ""},
        {"12-bit samples", Wav(Fmt(1, 1, 8000, 12) + Chunk("data", pcm)), false, 0, 0, 0, ""},
        {"no channels", Wav(Fmt(1, 0, 8000, 8) + Chunk("data", pcm)), false, 0, 0, 0, ""},
        {"not RIFF", "RIFX" + Wav(Chunk("data", pcm)).substr(4), false, 0, 0, 0, ""},
        {"header only", "RIFF", false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the slot, so that what is read back below cannot be the sound of the case
        // before.
        mManager->ReleaseSound(7);
        mDir.Write("s.wav", c.file);
        EXPECT_EQ(mManager->LoadWavFile(7, mDir.File("s.wav")), c.ok);
        Loaded got = Read(7);
        EXPECT_EQ(got.bytes, c.data);
        if (c.ok) {
            EXPECT_EQ(got.channels, c.channels);
            EXPECT_EQ(got.bits, c.bits);
            EXPECT_EQ(got.rate, c.rate);
        }
    }
}

// A "dep " chunk names a source file and the time it had. The WAV loads only while the source
// still has exactly that time, so a changed source makes it count as out of date.
TEST_F(SoundLoadingTest, WavDependencyFollowsTheSourceFileTime)
{
    mDir.Write("source.ogg", "x");
    Orvo::FileTime when = 0;
    ASSERT_TRUE(Orvo::DSoundManager::GetSourceFileTime(mDir.File("source.ogg"), &when));
    // Zero is a special value, since a stored time of 0 is accepted even for a missing file; the
    // comparison below needs a real time.
    ASSERT_NE(when, 0u);
    // The third value differs from the true time only in its upper 32 bits, so a comparison of the
    // low halves alone would wrongly accept it.
    for (uint64_t stored : {when, when + 1, when + (uint64_t(1) << 32)}) {
        SCOPED_TRACE(stored);
        mDir.Write("s.wav", Wav(Dep(mDir.File("source.ogg"), stored) + Chunk("data", "abcd")));
        EXPECT_EQ(mManager->LoadWavFile(3, mDir.File("s.wav")), stored == when);
    }
}

// Mu-law bytes expand to 16-bit samples, so the data doubles in size, while linear 8-bit data is
// kept as it is. The byte 0x81 decodes to 30592, which is 0x7780 and is stored as 80 77.
TEST_F(SoundLoadingTest, AuEncodings)
{
    EXPECT_EQ(Orvo::MuLawToSample(0xFF), 0);
    EXPECT_EQ(Orvo::MuLawToSample(0x80), 1020);
    EXPECT_EQ(Orvo::MuLawToSample(0x81), 30592);
    EXPECT_EQ(Orvo::MuLawToSample(0x00), -1020);
    EXPECT_EQ(Orvo::MuLawToSample(0x01), -30592);
    // Works out to 4 * 1952 = 7808, a value from the middle of the range beside the extremes
    // above.
    EXPECT_EQ(Orvo::MuLawToSample(0xA0), 4 * (12192 - 64 * 160));

    struct Case {
        const char* name;
        std::string file;
        bool ok;
        WORD bits;
        std::string data;
    } cases[] = {
        {"mu-law", Au(24, 2, 1, 8000, 1, "\xFF\x81"), true, 16, std::string("\x00\x00\x80\x77", 4)},
        {"linear 8-bit after a gap", Au(32, 4, 2, 8000, 1, "abcd"), true, 8, "abcd"},
        {"encoding 3 refused", Au(24, 4, 3, 8000, 1, "abcd"), false, 0, ""},
        {"length past the end", Au(24, 100, 2, 8000, 1, "abcd"), false, 0, ""},
        {"length of 4 GiB", Au(24, 0xFFFFFFFF, 2, 8000, 1, "abcd"), false, 0, ""},
        {"offset past the end", Au(24, 4, 2, 8000, 1, "abcd").replace(4, 4, "\x00\x01\x00\x00"), false, 0, ""},
        {"offset inside the header", Au(24, 4, 2, 8000, 1, "abcd").replace(4, 4, std::string("\x00\x00\x00\x04", 4)),
         false, 0, ""},
        {"no channels", Au(24, 4, 2, 8000, 0, "abcd"), false, 0, ""},
        {"wrong magic", ".snX", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mManager->ReleaseSound(9);
        mDir.Write("s.au", c.file);
        EXPECT_EQ(mManager->LoadAuFile(9, mDir.File("s.au")), c.ok);
        Loaded got = Read(9);
        EXPECT_EQ(got.bytes, c.data);
        if (c.ok) {
            EXPECT_EQ(got.bits, c.bits);
        }
    }
}

TEST_F(SoundLoadingTest, OggDecodesWholeAndRefusesDamage)
{
    const std::string ogg = Ogg(2, 22050, 3000);
    ASSERT_FALSE(ogg.empty());
    mDir.Write("s.ogg", ogg);
    ASSERT_TRUE(mManager->LoadOggFile(4, mDir.File("s.ogg")));
    Loaded got = Read(4);
    EXPECT_EQ(got.channels, 2);
    EXPECT_EQ(got.bits, 16);
    EXPECT_EQ(got.rate, 22050u);
    // 3000 frames of two channels at two bytes each are 12000 bytes: the whole song, with nothing
    // lost or added at the end.
    EXPECT_EQ(got.bytes.size(), 3000u * 4);
    // The sine reaches about a quarter of full scale somewhere.
    int peak = 0;
    // Joins each pair of bytes into a sample, low byte first. A quarter of full scale is about
    // 8192; the limits of 6000 and 10000 leave room for the lossy encoding.
    for (size_t i = 0; i + 1 < got.bytes.size(); i += 2)
        peak = std::max(peak, std::abs(int(int16_t(uint8_t(got.bytes[i]) | uint8_t(got.bytes[i + 1]) << 8))));
    EXPECT_GT(peak, 6000);
    EXPECT_LT(peak, 10000);

    // A stream that breaks off is refused as a whole. The slot gets no buffer, not even one with
    // the part that could be decoded.
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"cut in the middle", ogg.substr(0, ogg.size() / 2)},
        {"headers only", ogg.substr(0, 200)},
        {"not Ogg", std::string(64, 'x')},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The good sound loaded above is still in slot 4, and the check for a null buffer needs it
        // gone.
        mManager->ReleaseSound(4);
        mDir.Write("bad.ogg", c.file);
        EXPECT_FALSE(mManager->LoadOggFile(4, mDir.File("bad.ogg")));
        EXPECT_EQ(mManager->GetSourceBuffer(4), nullptr);
    }
}

TEST_F(SoundLoadingTest, LoadSoundTriesCacheThenWavOggAu)
{
    // The two files differ only in their samples, so the bytes read back tell which one was
    // loaded.
    const std::string a = Wav(Fmt(1, 1, 8000, 8) + Chunk("data", "AAAA"));
    const std::string b = Wav(Fmt(1, 1, 8000, 8) + Chunk("data", "BBBB"));
    Orvo::CreateDirectories(mDir.Path() + "/data/cached/");
    // Relative names are looked up below "cached\"; absolute ones skip the cache.
    mDir.Write("data/cached/fxa.wav", a);
    mDir.Write("fxa.wav", b);
    const std::string here = Orvo::FileCurrentDir();
    // Relative names depend on the current folder. From here until it is restored the checks are
    // EXPECT, so a failed one does not end the test in the wrong folder.
    ASSERT_TRUE(Orvo::FileSetCurrentDir(mDir.Path()));
    EXPECT_TRUE(mManager->LoadSound(1, "fxa"));
    EXPECT_EQ(Read(1).bytes, "AAAA");
    EXPECT_EQ(mManager->GetSoundName(1), "fxa");
    // Loading into slot 1 again without a release replaces its sound.
    EXPECT_TRUE(mManager->LoadSound(1, mDir.File("fxa")));
    EXPECT_EQ(Read(1).bytes, "BBBB");

    // Two-character names skip the cache; a refused WAV falls through to the Ogg and AU files.
    mDir.Write("data/cached/ab.wav", a);
    mDir.Write("ab.wav", Wav(Fmt(3, 1, 8000, 8) + Chunk("data", "BBBB")));
    mDir.Write("ab.au", Au(24, 4, 2, 8000, 1, "CCCC"));
    // The cached file would give "AAAA" and the WAV beside it is of format 3, which is refused;
    // "CCCC" can only come from the AU file.
    EXPECT_TRUE(mManager->LoadSound(2, "ab"));
    EXPECT_EQ(Read(2).bytes, "CCCC");
    mDir.Write("ab.ogg", Ogg(1, 8000, 100));
    // The AU file is still there, so this shows that Ogg is tried before it: 100 mono frames of 16
    // bits make 200 bytes.
    EXPECT_TRUE(mManager->LoadSound(2, "ab"));
    EXPECT_EQ(Read(2).bytes.size(), 200u);

    // All attempts failing keeps the name but no buffer.
    EXPECT_FALSE(mManager->LoadSound(3, "missing"));
    EXPECT_EQ(mManager->GetSoundName(3), "missing");
    EXPECT_EQ(mManager->GetSourceBuffer(3), nullptr);
    // The overload without an id answers 3, the id under which the failed load left this name,
    // although no sound is there.
    EXPECT_EQ(mManager->LoadSound("missing"), 3);
    ASSERT_TRUE(Orvo::FileSetCurrentDir(here));
}

// A sound that does not load says why, as its reader saw it: the file that was found and
// refused, or that none of its name was there.
TEST_F(SoundLoadingTest, LoadSoundSaysWhyItFailed)
{
    const std::string ogg = Ogg(1, 8000, 3000);
    struct Case {
        const char* name;
        const char* file; // written under the name with this extension; none when empty
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"no file at all", "", "", "/fx: no file of this name was found (.wav, .ogg or .au)"},
        {"float WAV", "fx.wav", Wav(Fmt(3, 1, 8000, 16) + Chunk("data", "abcd")), "/fx.wav: its data is in format 3, not PCM"},
        {"WAV without data", "fx.wav", Wav(Fmt(1, 1, 8000, 8)), "/fx.wav: it has no data chunk"},
        {"WAV chunk past the end", "fx.wav", Wav(Fmt(1, 1, 8000, 8) + Chunk("data", "abcd", 8)),
         "/fx.wav: its \"data\" chunk runs past the end of the file"},
        {"Ogg cut short", "fx.ogg", ogg.substr(0, ogg.size() / 2), "/fx.ogg: "},
        {"not Ogg", "fx.ogg", std::string(64, 'x'), "/fx.ogg: it is no Ogg Vorbis stream"},
        {"AU of encoding 3", "fx.au", Au(24, 4, 3, 8000, 1, "abcd"),
         "/fx.au: its encoding 3 is neither mu-law (1) nor 8-bit (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // LoadSound tries all three extensions, so a file left from an earlier case could load or
        // give a different reason.
        for (const char* ext : {".wav", ".ogg", ".au"})
            std::remove(mDir.File(std::string("fx") + ext).c_str());
        if (*c.file)
            mDir.Write(c.file, c.bytes);
        // Taking the reason also clears it. This call drops one left from before, so the next can
        // only return what this load reports.
        Orvo::TakeSoundRefusal();
        EXPECT_FALSE(mManager->LoadSound(5, mDir.File("fx")));
        const std::string refusal = Orvo::TakeSoundRefusal();
        const std::string expected = mDir.Path() + c.reason;
        // Only the beginning is compared, because the case of the cut Ogg file fixes no text after
        // the file's name.
        EXPECT_EQ(refusal.substr(0, expected.size()), expected);
        // A reason follows the file's name.
        EXPECT_GT(refusal.size(), mDir.Path().size() + 9) << refusal;
        EXPECT_EQ(Orvo::TakeSoundRefusal(), "");
    }
    // A sound that loads leaves no reason behind.
    mDir.Write("fx.wav", Wav(Fmt(1, 1, 8000, 8) + Chunk("data", "abcd")));
    // The fx.au of the last case is still in the folder, but the WAV is tried first and loads, so
    // no refusal is recorded.
    EXPECT_TRUE(mManager->LoadSound(5, mDir.File("fx")));
    EXPECT_EQ(Orvo::TakeSoundRefusal(), "");
}

TEST_F(SoundLoadingTest, CacheFolderRoundTrip)
{
    const uint8_t samples[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight bytes are two stereo frames of 16 bits. The path loses its folders and its extension,
    // so the sound is later found as plain "drone1".
    ASSERT_TRUE(Orvo::WriteCachedSound("Sounds/music/drone1.ogg", 2, 11025, 16, samples, sizeof samples));
    EXPECT_EQ(Orvo::GetCachedSoundPath("Sounds/music/drone1.ogg"), mDir.Path() + "/data\\cached\\drone1.wav");
    // No temporary file is left behind.
    Orvo::FindData found;
    Orvo::FileSearch* search = Orvo::FileFindFirst(mDir.Path() + "/data/cached/*.tmp", &found);
    EXPECT_EQ(search, nullptr);
    // Reached with a search only when the check above has failed; the handle still has to be
    // closed then.
    if (search)
        Orvo::FileFindClose(search);

    const std::string here = Orvo::FileCurrentDir();
    ASSERT_TRUE(Orvo::FileSetCurrentDir(mDir.Path()));
    // Loads by relative name, the kind that is looked up in the cache folder, so this reads back
    // the WAV written above.
    EXPECT_TRUE(mManager->LoadSound(5, "drone1"));
    ASSERT_TRUE(Orvo::FileSetCurrentDir(here));
    Loaded got = Read(5);
    EXPECT_EQ(got.channels, 2);
    EXPECT_EQ(got.bits, 16);
    EXPECT_EQ(got.rate, 11025u);
    EXPECT_EQ(got.bytes, std::string(reinterpret_cast<const char*>(samples), sizeof samples));

    // Three channels and a rate of 0 are refused when writing, so neither ends up as a cached
    // file.
    EXPECT_FALSE(Orvo::WriteCachedSound("bad", 3, 11025, 16, samples, sizeof samples));
    EXPECT_FALSE(Orvo::WriteCachedSound("bad", 1, 0, 16, samples, sizeof samples));
}

} // namespace

}  // namespace SoundLoadingTest
