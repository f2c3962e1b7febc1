#include "game/shell/Intro.h"

#include "graphics/MemoryImage.h"
#include "platform/Files.h"
#include "platform/VideoPlayer.h"
#include "support/TestSupport.h"
#include "support/TheoraWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Orvo;
using OrvoTest::TheoraClipSpec;

namespace {

// A folder with Video/ as the working directory and a decoder without a worker thread, so
// frames are ready exactly when the test decodes them.
class IntroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mOldDir = FileCurrentDir();
        std::filesystem::create_directories(mDir.Path() + "/Video");
        ASSERT_TRUE(FileSetCurrentDir(mDir.Path()));
        mManager = new TheoraVideoManager(0);
        Intro::SetVideoManager(mManager);
    }
    void TearDown() override
    {
        Intro::SetVideoManager(nullptr);
        delete mManager;
        FileSetCurrentDir(mOldDir);
    }
    void WriteVideo(const std::string& file, const TheoraClipSpec& spec)
    {
        std::vector<uint8_t> b = OrvoTest::WriteTheoraClip(spec);
        std::ofstream(mDir.Path() + "/Video/" + file, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    void WriteSettings(const std::string& name, const std::string& xml)
    {
        mDir.Write("Video/" + name + ".xml", xml);
    }

    OrvoTest::TempDir mDir;
    std::string mOldDir;
    TheoraVideoManager* mManager = nullptr;
};

TheoraClipSpec Grey(int frames)
{
    TheoraClipSpec spec;
    spec.frames = frames;
    spec.pixel = OrvoTest::GreyFrames();
    return spec;
}

} // namespace

TEST_F(IntroTest, HalfHeightVariantSplitsColourAndAlpha)
{
    TheoraClipSpec spec;
    spec.width = 32;
    spec.height = 64;
    spec.frames = 2;
    // Upper half a colour, lower half its opacity: 60 on the left, 200 on the right.
    spec.pixel = [](int, int x, int y) {
        if (y < 32)
            return OrvoTest::Rgb{200, 100, 40};
        int a = x < 16 ? 60 : 200;
        return OrvoTest::Rgb{a, a, a};
    };
    WriteVideo("glow_.ogv", spec);
    Intro intro(nullptr, "glow", 0, 0, 0, true, false, true, false);
    ASSERT_NE(intro.GetClip(), nullptr);
    EXPECT_TRUE(intro.IsColourOverAlpha());
    EXPECT_EQ(intro.GetSourceRect().mWidth, 32);
    EXPECT_EQ(intro.GetSourceRect().mHeight, 32);
    mManager->DecodePending();
    intro.Render(nullptr, nullptr);
    MemoryImage* picture = intro.GetPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetWidth(), 32);
    ASSERT_EQ(picture->GetHeight(), 32);
    EXPECT_EQ(intro.GetFrameCounter(), 1);
    EXPECT_TRUE(intro.HasShownFrame());
    struct Probe {
        int x, y, alpha;
    } probes[] = {{4, 4, 60}, {28, 4, 200}, {4, 28, 60}, {28, 28, 200}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.x);
        uint32_t px = picture->GetBits()[p.y * 32 + p.x];
        EXPECT_NEAR(int(px >> 24), p.alpha, 8);
        EXPECT_NEAR(int((px >> 16) & 0xFF), 200, 8);
        EXPECT_NEAR(int((px >> 8) & 0xFF), 100, 8);
    }
}

TEST_F(IntroTest, PlainVideoIsOpaqueAndEndsAFullScreenCutscene)
{
    WriteVideo("story.ogv", Grey(3));
    Intro intro(nullptr, "story", 0, 0, 0, false, false, true, true);
    ASSERT_NE(intro.GetClip(), nullptr);
    EXPECT_FALSE(intro.IsColourOverAlpha());
    EXPECT_FALSE(intro.IsDone());
    mManager->DecodePending();
    intro.Render(nullptr, nullptr);
    ASSERT_NE(intro.GetPicture(), nullptr);
    EXPECT_EQ(intro.GetPicture()->GetBits()[0] >> 24, 0xFFu);
    for (int tick = 0; tick < 100 && !intro.IsDone(); ++tick) {
        intro.Update(1.0f);
        mManager->DecodePending();
        intro.Render(nullptr, nullptr);
    }
    EXPECT_TRUE(intro.IsDone());
    EXPECT_EQ(intro.GetClip(), nullptr); // closed once finished
}

TEST_F(IntroTest, MissingVideoIsDoneAtOnce)
{
    Intro intro(nullptr, "nothing", 0, 0, 0, false, false, true, false);
    EXPECT_EQ(intro.GetClip(), nullptr);
    EXPECT_TRUE(intro.IsDone());
}

TEST_F(IntroTest, DelayHoldsTheVideoBack)
{
    WriteVideo("late.ogv", Grey(4));
    WriteSettings("late", "<settings><int name=\"DELAY\" val=\"2\"/></settings>");
    Intro intro(nullptr, "late", 0, 0, 0, false, false, true, false);
    ASSERT_NE(intro.GetClip(), nullptr);
    for (int tick = 0; tick < 150; ++tick)
        intro.Update(1.0f);
    EXPECT_EQ(intro.GetClip()->Clock(), 0);
    EXPECT_EQ(intro.GetOpacity(), 0);
    for (int tick = 0; tick < 60; ++tick)
        intro.Update(1.0f);
    EXPECT_GT(intro.GetClip()->Clock(), 0);
    EXPECT_GT(intro.GetOpacity(), 0);
}

TEST_F(IntroTest, KeySkipsOnlyAfterTheFirstSecond)
{
    WriteVideo("opening.ogv", Grey(30));
    Intro intro(nullptr, "opening", 0, 0, 0, false, false, true, false);
    ASSERT_NE(intro.GetClip(), nullptr);
    for (int tick = 0; tick < 50; ++tick)
        intro.Update(1.0f);
    intro.KeyChar('x');
    EXPECT_FALSE(intro.IsDone());
    for (int tick = 0; tick < 51; ++tick)
        intro.Update(1.0f);
    intro.KeyChar('x');
    EXPECT_TRUE(intro.IsDone());
}

TEST(IntroSubtitleTest, AlphaRampsOverHalfTheFade)
{
    struct Case {
        float t;
        int alpha;
    } cases[] = {{1.0f, 0}, {1.25f, 100}, {1.5f, 200}, {2.0f, 200}, {2.5f, 200}, {2.75f, 100}, {3.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(Intro::SubtitleAlpha(c.t, 1, 3, 1), c.alpha);
    }
}
