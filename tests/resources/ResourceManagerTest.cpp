/*
 * Follows resources from manifest text through ResourceManager to the id table's variables, such
 * as IMAGE_FLAME. WriteAssetTree lays out a small game folder, InstallTestServices supplies simple
 * fonts and sounds, and LoadGameGroups runs the load and reports the first difference as text,
 * which lets the same sequence run on loose files and in a child process on an archive. Manifest
 * paths are relative, so the loading tests must change the current folder before they load. The id
 * table's variables are shared by the whole process, so the id tests set the ones they change back
 * to null.
 */
#include "resources/ResourceManager.h"

#include "ImageFixtures.h"
#include "app/OrvoAppBase.h"
#include "app/PakInterface.h"
#include "graphics/Font.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageLib.h"
#include "resources/ResourceIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace ResourceManagerTest {

using namespace Orvo;

namespace {

// A font that records in its name how it was made, so a test can tell which service was called and
// with what arguments. Duplicate adds "+copy", which marks fonts made from another font.
class TestFont : public Font {
public:
    explicit TestFont(const std::string& name) : mName(name) {}
    Font* Duplicate() override { return new TestFont(mName + "+copy"); }
    std::string mName;
    std::vector<std::string> mTags;
};

// Opens through PakOpen rather than the file system, so the answer also holds for files that exist
// only inside an added archive.
bool FileExists(const std::string& path)
{
    PakFileHandle* f = PakOpen(path.c_str(), "rb");
    if (!f)
        return false;
    PakClose(f);
    return true;
}

// Fonts and sounds stand in for their subsystems; they only check that their files can be read.
void InstallTestServices(ResourceManager& manager, int* nextSoundId)
{
    // Must run before anything is loaded. The sound service keeps the nextSoundId pointer, so the
    // counter has to stay alive as long as the manager may load sounds; tests also change it to
    // steer the ids handed out.
    ResourceServices& s = manager.mServices;
    // Arial at size 10 in bold becomes "sys:Arial:10:bold". The other style flags are left out of
    // the name.
    s.makeSysFont = [](const std::string& face, int size, bool bold, bool, bool, bool, bool) -> Font* {
        return new TestFont("sys:" + face + ":" + std::to_string(size) + (bold ? ":bold" : ""));
    };
    // Null is how a font service reports failure; the manager turns it into "Failed to load font"
    // with the path.
    s.makeImageFont = [](const std::string& file) -> Font* {
        return FileExists(file) ? new TestFont("desc:" + file) : nullptr;
    };
    // The picture's width goes into the name, which shows that the picture was decoded before the
    // font was made: a 16 pixel wide one gives "pic:16:fonts/diary.txt".
    s.makeImageFontFromPicture = [](Image* picture, const std::string& widths) -> Font* {
        return FileExists(widths) ? new TestFont("pic:" + std::to_string(picture->mWidth) + ":" + widths) : nullptr;
    };
    // The cast holds because the services above create nothing but TestFont objects, and Duplicate
    // returns a TestFont as well.
    s.applyFontTags = [](Font* font, const std::vector<std::string>& tags) {
        static_cast<TestFont*>(font)->mTags = tags;
    };
    // Hands out ids up to 255 and then -1, which the manager reports as "Out of free sound ids".
    s.getFreeSoundId = [nextSoundId]() { return *nextSoundId < 256 ? (*nextSoundId)++ : -1; };
    // The path arrives without an extension, as the manifest writes it, so the ending is added
    // here.
    s.loadSound = [](int, const std::string& path) { return FileExists(path + ".ogg"); };
}

// The game's manifest shape: fonts in "Init", the splash pictures in "TitleScreen", effect
// pictures in "OSPRAVEN", sounds in "Game".
const char* kManifest = R"(<?xml version="1.0"?>
<!-- game resources -->
<ResourceManifest>
  <Resources id="Init">
    <SetDefaults path="fonts\" idprefix="FONT_"/>
    <Font id="OSPRAVEN" path="ospraven.txt" tags="big, glow	outline"/>
    <Font id="OSPRAVENMEDIUM" path="!ref:FONT_OSPRAVEN"/>
    <Font id="OSPRAVENSMALL" path="!sys:Arial" size="10" bold="0"/>
    <Font id="OSPRAVENDIARY" path="diary.txt" image="fonts/diary"/>
    <Font id="OSPRAVENDIARYSMALL" path="!ref:FONT_OSPRAVENDIARY"/>
    <Font id="OSPRAVENCREDITS" path="!sys:Georgia" size="14" italic shadow />
  </Resources>
  <Resources id="TitleScreen">
    <SetDefaults path="images" idprefix="IMAGE_"/>
    <Image id="SPLASH" path="splash" nopal />
    <Image path="SPLASH1280" ddsurface a8r8g8b8 />
  </Resources>
  <Resources id="OSPRAVEN">
    <SetDefaults path="images/fx/" idprefix="IMAGE_"/>
    <Image id="FIREWORKS" path="fireworks" rows="2" cols="2" anim="PingPong" framedelay="3" begindelay="5" enddelay="0" perframedelay="1,2,,4" framemap="0,1,2,3"/>
    <Image id="LEAF" path="leaf" alphaimage="leaf_mask"/>
    <Image id="FLAME" path="flame.gif" a4r4g4b4 minsubdivide />
    <Image id="SMOKE" path="smoke" alphagrid="smoke_grid" rows="1" cols="2"/>
    <Image id="SMOKESMALL" path="smokesmall"></Image>
    <Image id="ARROW" path="arrow" variant="hud" alphacolor="ff0000"/>
    <Image id="FLARE" path="flare"/>
    <Image id="LENS_FLARE" path="lens_flare" nobits />
    <Image id="PROGRAM" path="!program"/>
  </Resources>
  <Resources id="Game">
    <SetDefaults path="sounds" idprefix="SOUND_"/>
    <Sound path="click" volume="0.5" pan="-20"/>
    <Sound path="wind"/>
  </Resources>
</ResourceManifest>
)";

// Writes the manifest and every file it names below root.
void WriteAssetTree(const std::string& root)
{
    namespace fs = std::filesystem;
    for (const char* dir : {"properties", "fonts", "images/fx", "sounds"})
        fs::create_directories(root + "/" + dir);
    OrvoTest::TempDir unused;
    // ASSERT_NE returns from the function that contains it, here the lambda, which therefore has
    // to return void. Binary mode keeps the bytes as given.
    auto write = [&](const std::string& rel, const std::string& bytes) {
        std::FILE* f = std::fopen((root + "/" + rel).c_str(), "wb");
        ASSERT_NE(f, nullptr) << rel;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    // The descriptor, widths and sound files hold placeholder words because the test services only
    // open them. The pictures below are really decoded and need valid contents.
    write("properties/resources.xml", kManifest);
    write("fonts/ospraven.txt", "descriptor");
    write("fonts/diary.txt", "widths");
    write("sounds/click.ogg", "ogg");
    write("sounds/wind.ogg", "ogg");

    const ResTest::Picture pic = ResTest::MakeTestPicture();
    // An alpha picture the size of one cel: smoke is 16 pixels wide with two columns, so a cel is
    // 8 wide and 16 high. The low byte is x * 20, so column 4 holds 80, the value LoadGameGroups
    // looks for in both cels.
    ResTest::Picture half;
    half.width = 8;
    half.height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            half.argb.push_back(0xFF000000u | static_cast<uint32_t>(x * 20));
    ASSERT_TRUE(ResTest::WritePictureAs(root + "/fonts/diary.png", pic));
    // The manifest says just "images/splash", so the loader has to find the extension itself. The
    // pictures use several formats to exercise that search.
    ASSERT_TRUE(ResTest::WritePictureAs(root + "/images/splash.jpg", pic));
    // The manifest spells this name SPLASH1280 while the file is in lower case, so the load also
    // depends on names being matched without regard to case.
    ASSERT_TRUE(ResTest::WritePictureAs(root + "/images/splash1280.png", pic));
    ASSERT_TRUE(ResTest::WritePictureAs(root + "/images/fx/fireworks.png", pic));
    ASSERT_TRUE(ResTest::WritePictureAs(root + "/images/fx/leaf.tga", pic));
    ASSERT_TRUE(ResTest::WritePictureAs(root + "/images/fx/leaf_mask.gif", ResTest::MakeAlphaPicture(16, 16)));
    ASSERT_TRUE(ResTest::WritePictureAs(root + "/images/fx/flame.gif", pic));
    ASSERT_TRUE(ResTest::WritePictureAs(root + "/images/fx/smoke.png", pic));
    ASSERT_TRUE(ResTest::WritePictureAs(root + "/images/fx/smoke_grid.png", half));
    ASSERT_TRUE(ResTest::WritePictureAs(root + "/images/fx/smokesmall.jp2", pic));
    // There is no plain arrow.png, only this name with an underscore at the end, so the picture
    // supplies alpha alone and its colour must come from the manifest's alphacolor.
    ASSERT_TRUE(ResTest::WritePictureAs(root + "/images/fx/arrow_.png", ResTest::MakeAlphaPicture(4, 4)));
    ASSERT_TRUE(ResTest::WritePictureAs(root + "/images/fx/flare.j2k", pic));
    ASSERT_TRUE(ResTest::WritePictureAs(root + "/images/fx/lens_flare.png", pic));
}

// Runs in the given folder and returns to the previous one afterwards.
class ScopedCurrentDir {
public:
    // The old folder is saved in the initializer, before the body changes it. Declare this after
    // the TempDir it enters: destruction runs in reverse, so the process leaves the folder before
    // the TempDir is destroyed.
    explicit ScopedCurrentDir(const std::string& dir) : mOld(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~ScopedCurrentDir() { std::filesystem::current_path(mOld); }

private:
    std::filesystem::path mOld;
};

// Looks at the parsed record without loading the image. The id must match exactly, prefix
// included, and null means that the manifest defined no such image.
const ResourceManager::ImageRes* ImageRecord(const ResourceManager& m, const std::string& id)
{
    auto it = m.GetImageMap().find(id);
    return it == m.GetImageMap().end() ? nullptr : static_cast<const ResourceManager::ImageRes*>(it->second);
}

const ResourceManager::FontRes* FontRecord(const ResourceManager& m, const std::string& id)
{
    auto it = m.GetFontMap().find(id);
    return it == m.GetFontMap().end() ? nullptr : static_cast<const ResourceManager::FontRes*>(it->second);
}

// The application holds the JPEG 2000 codec from its construction to its shutdown.
struct J2KCodecScope {
    // Tests that load pictures declare this scope first, so it is destroyed after the manager. The
    // fixture's .jp2 and .j2k files need the codec while they load.
    OrvoAppBase mApp;
};

// Loads the three game groups the way the game does, checking what the id table gets; returns a
// description of the first difference, or "".
std::string LoadGameGroups(ResourceManager& manager)
{
    // The backslash is deliberate input: the manager must find the file with either kind of
    // separator.
    if (!manager.ParseResourcesFile("properties\\resources.xml"))
        return "manifest: " + manager.GetErrorText();
    // Fetching copies loaded resources into the id table's variables and must fail while nothing
    // is loaded. The error it leaves does not block the next step, because LoadResources starts by
    // clearing it.
    if (FetchInitResources(&manager))
        return "Init fetched before loading";
    if (!manager.LoadResources("Init") || !FetchInitResources(&manager))
        return "Init: " + manager.GetErrorText();
    if (!manager.LoadResources("TitleScreen") || !FetchTitleScreenResources(&manager))
        return "TitleScreen: " + manager.GetErrorText();
    // OSPRAVEN counts 8 of its 9 images, since "!program" has no file to load, and Game adds 2
    // sounds, which makes 10.
    int total = manager.CountGroupResources("OSPRAVEN") + manager.CountGroupResources("Game");
    if (total != 10)
        return "progress total " + std::to_string(total);
    // Step loading needs this call first; it selects the group and clears an earlier error. Each
    // LoadNextResource then loads one resource.
    manager.StartLoadResources("OSPRAVEN");
    int steps = 0;
    while (manager.LoadNextResource())
        ++steps;
    // The loop ends with false both when the group is finished and when a load fails, so the error
    // flag and the number of steps are needed to tell the two apart.
    if (manager.HadError() || steps != 8)
        return "OSPRAVEN after " + std::to_string(steps) + ": " + manager.GetErrorText();
    // Only a whole-group LoadResources sets the loaded mark. Code that loads step by step cannot
    // use IsGroupLoaded to learn that it has finished.
    if (manager.IsGroupLoaded("OSPRAVEN"))
        return "step loading marked the group loaded";
    if (!FetchOspravenResources(&manager))
        return "OSPRAVEN fetch: " + manager.GetErrorText();
    // The reverse lookup goes by the pointer's value, so it works only after the fetch has filled
    // the variable.
    if (GetResourceIdForVariable(IMAGE_FLAME) != IMAGE_FLAME_ID)
        return "IMAGE_FLAME id";
    // "!ref:" makes a duplicate of the named font, not a second pointer to it, hence the "+copy"
    // on the name.
    if (static_cast<TestFont*>(FONT_OSPRAVENMEDIUM)->mName != "desc:fonts/ospraven.txt+copy")
        return "ref font " + static_cast<TestFont*>(FONT_OSPRAVENMEDIUM)->mName;
    if (static_cast<TestFont*>(FONT_OSPRAVENDIARY)->mName != "pic:16:fonts/diary.txt")
        return "picture font " + static_cast<TestFont*>(FONT_OSPRAVENDIARY)->mName;
    // The manifest separates the tags with a comma and a space in one place and a tab in the
    // other; both must split without leaving empty tags.
    if (static_cast<TestFont*>(FONT_OSPRAVEN)->mTags != std::vector<std::string>{"big", "glow", "outline"})
        return "font tags";
    // The manifest gives this sound no id, so it is formed from the prefix and the path: "SOUND_"
    // + "click".
    if (!manager.LoadResources("Game") || manager.GetSoundId("SOUND_click") < 0)
        return "Game: " + manager.GetErrorText();

    // pixels: merged alpha image, grid alpha on both cels, alpha colour for an alpha-only image
    MemoryImage* leaf = manager.GetImageThrow("IMAGE_LEAF").GetImage();
    MemoryImage* smoke = manager.GetImageThrow("IMAGE_SMOKE").GetImage();
    MemoryImage* arrow = manager.GetImageThrow("IMAGE_ARROW").GetImage();
    // Index 16 * 3 + 5 is the pixel at x = 5, y = 3 in a 16 pixel wide image, and the shift by 24
    // leaves its alpha byte. It must match the mask from leaf_mask.gif.
    if (leaf->GetBits()[16 * 3 + 5] >> 24 != static_cast<uint32_t>(ResTest::ExpectedAlpha(5, 3)))
        return "leaf alpha";
    // Index 4 is column 4 of the first cel and index 12 is column 4 of the second. Both must be 4
    // * 20 = 80, because the one-cel grid picture is applied again for each cel.
    if (smoke->GetBits()[4] >> 24 != 80 || smoke->GetBits()[8 + 4] >> 24 != 80)
        return "smoke grid alpha";
    if ((arrow->GetBits()[0] & 0xFFFFFF) != 0xFF0000)
        return "arrow colour";
    // Loading the arrow changes this shared setting for its own alphacolor. Unless it returns to
    // white, later alpha-only images would take the arrow's red.
    if (ImageLib::AlphaColor != 0xFFFFFF)
        return "alpha colour left set";
    return "";
}

} // namespace

// Checks the records that parsing makes, before anything is loaded. No current folder, codec or
// services are needed for this.
TEST(ResourceManifest, FixtureParsesIntoRecords)
{
    OrvoTest::TempDir dir;
    WriteAssetTree(dir.Path());
    ResourceManager m(nullptr);
    ASSERT_TRUE(m.ParseResourcesFile(dir.File("properties/resources.xml"))) << m.GetErrorText();
    EXPECT_EQ(m.GetErrorText(), "");
    EXPECT_EQ(m.GetFontMap().size(), 6u);
    EXPECT_EQ(m.GetImageMap().size(), 11u);
    EXPECT_EQ(m.GetSoundMap().size(), 2u);

    const ResourceManager::FontRes* sys = FontRecord(m, "FONT_OSPRAVENSMALL");
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(sys->mSysFont);
    // The "!sys:" mark is stripped and becomes the mSysFont flag, and the default folder is not
    // put in front of a face name.
    EXPECT_EQ(sys->mPath, "Arial");
    EXPECT_EQ(sys->mSize, 10);
    EXPECT_TRUE(sys->mBold); // presence counts, not the value
    const ResourceManager::FontRes* credits = FontRecord(m, "FONT_OSPRAVENCREDITS");
    // Attributes written without a value, such as italic and shadow here, count as set.
    EXPECT_TRUE(credits->mItalic && credits->mShadow && !credits->mBold);
    // Unlike "!sys:", a "!ref:" path is kept whole; the target is looked up when the font is
    // loaded.
    EXPECT_EQ(FontRecord(m, "FONT_OSPRAVENMEDIUM")->mPath, "!ref:FONT_OSPRAVEN");
    EXPECT_EQ(FontRecord(m, "FONT_OSPRAVEN")->mPath, "fonts/ospraven.txt");
    // A font's image path is taken as written, without the default folder. An image's alphaimage
    // does get it, as the leaf check below shows.
    EXPECT_EQ(FontRecord(m, "FONT_OSPRAVENDIARY")->mImagePath, "fonts/diary");

    struct ImageCase {
        const char* id;
        const char* path;
        const char* group;
    };
    // A default folder without a final slash gets one, "images" + "SPLASH1280" giving
    // "images/SPLASH1280", and that entry has no id, so its id comes from the path. Names starting
    // with "!" get no folder.
    const ImageCase images[] = {
        {"IMAGE_SPLASH", "images/splash", "TitleScreen"},
        {"IMAGE_SPLASH1280", "images/SPLASH1280", "TitleScreen"},
        {"IMAGE_FLAME", "images/fx/flame.gif", "OSPRAVEN"},
        {"IMAGE_PROGRAM", "!program", "OSPRAVEN"},
    };
    for (const ImageCase& c : images) {
        SCOPED_TRACE(c.id);
        const ResourceManager::ImageRes* r = ImageRecord(m, c.id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->mPath, c.path);
        EXPECT_EQ(r->mResGroup, c.group);
    }
    EXPECT_FALSE(ImageRecord(m, "IMAGE_SPLASH")->mPalletize);
    EXPECT_TRUE(ImageRecord(m, "IMAGE_SPLASH1280")->mDDSurface);
    EXPECT_TRUE(ImageRecord(m, "IMAGE_SPLASH1280")->mA8R8G8B8);
    EXPECT_TRUE(ImageRecord(m, "IMAGE_PROGRAM")->mFromProgram);
    EXPECT_TRUE(ImageRecord(m, "IMAGE_LENS_FLARE")->mDiscardBits);
    EXPECT_EQ(ImageRecord(m, "IMAGE_LEAF")->mAlphaImage, "images/fx/leaf_mask");
    EXPECT_EQ(ImageRecord(m, "IMAGE_ARROW")->mAlphaColor, 0xFF0000u);
    EXPECT_EQ(ImageRecord(m, "IMAGE_ARROW")->mVariant, "hud");

    const ResourceManager::ImageRes* fw = ImageRecord(m, "IMAGE_FIREWORKS");
    EXPECT_EQ(fw->mRows, 2);
    EXPECT_EQ(fw->mCols, 2);
    EXPECT_EQ(fw->mAnimInfo.mType, CelAnimation::TYPE_PINGPONG);
    EXPECT_EQ(fw->mAnimInfo.mFrameDelay, 3);
    // The manifest leaves the third per-frame delay blank, and this check asks only for a positive
    // total, not for how the blank entry is timed.
    EXPECT_GT(fw->mAnimInfo.mTotalTime, 0);

    auto sound = static_cast<const ResourceManager::SoundRes*>(m.GetSoundMap().at("SOUND_click"));
    EXPECT_DOUBLE_EQ(sound->mVolume, 0.5);
    EXPECT_EQ(sound->mPan, -20);
    // A sound without a volume attribute holds -1.0, which keeps "not given" apart from a real
    // volume of 0.
    EXPECT_DOUBLE_EQ(static_cast<const ResourceManager::SoundRes*>(m.GetSoundMap().at("SOUND_wind"))->mVolume, -1.0);

    EXPECT_EQ(m.CountGroupResources("OSPRAVEN"), 8); // the program's own image is not counted
    // An empty group name counts the records of every group, the program's own image included: 6
    // fonts + 11 images + 2 sounds = 19.
    EXPECT_EQ(m.CountGroupResources(""), 19);
}

// Many of these texts also lack their closing tags, yet the reported error is the earlier fault,
// so the first problem met is the one kept. The unclosed-element text appears only where nothing
// else went wrong before the end.
TEST(ResourceManifest, MalformedManifestsFailWithTheirText)
{
    struct Case {
        const char* text;
        const char* error; // the file name suffix is appended by the test
    };
    const Case cases[] = {
        {"", "Expecting ResourceManifest tag on Line 1"},
        {"<?xml?>\n<!-- c -->\n", "Expecting ResourceManifest tag on Line 3"},
        {"<Manifest>\n<Resources id=\"a\"><Image path=\"x\"/></Resources></Manifest>", "Expecting ResourceManifest tag on Line 1"},
        {"<ResourceManifest>\n<Resources>", "No id specified. on Line 2"},
        {"<ResourceManifest><Bogus/>", "Invalid Section 'Bogus' on Line 1"},
        {"<ResourceManifest>hello<Resources id=\"g\">", "Element Not Expected 'hello' on Line 1"},
        {"<ResourceManifest><Resources id=\"g\">\n<Image path=\"a\">x</Image>", "Unexpected element found. on Line 2"},
        {"<ResourceManifest><Resources id=\"g\"><Image path=\"a\"><b/></Image>", "Unexpected element found. on Line 1"},
        {"<ResourceManifest><Resources id=\"g\"><Image id=\"a\"/>", "No path specified. on Line 1"},
        {"<ResourceManifest><Resources id=\"g\"><Image path=\"\"/>", "No path specified. on Line 1"},
        {"<ResourceManifest><Resources id=\"g\"><Image path=\"a\"/>\n<Image path=\"b\" id=\"a\"/>", "Resource already defined. on Line 2"},
        {"<ResourceManifest><Resources id=\"g\"><Image path=\"a\" anim=\"spin\"/>", "Invalid animation type. on Line 1"},
        {"<ResourceManifest><Resources id=\"g\"><Image path=\"a\" rows=\"0\"/>", "Invalid rows value. on Line 1"},
        {"<ResourceManifest><Resources id=\"g\"><Image path=\"a\" cols=\"-2\"/>", "Invalid cols value. on Line 1"},
        {"<ResourceManifest><Resources id=\"g\"><Font path=\"!sys:Arial\"/>", "SysFont needs point size on Line 1"},
        {"<ResourceManifest><Resources id=\"g\"><Font path=\"!sys:Arial\" size=\"0\"/>", "SysFont needs point size on Line 1"},
        {"<ResourceManifest><Resources id=\"g\"><Sound path=\"a\"/>\n\n</Bad>", "End 'Bad' Doesn't Match Start 'Resources' on Line 3"},
        {"<ResourceManifest><Wave", "Unexpected End of File on Line 1"},
        // Cut between elements: the groups that followed are gone.
        {"<ResourceManifest><Resources id=\"g\"><Image path=\"a\"/></Resources>\n",
         "Unexpected End of File: 'ResourceManifest' is not closed on Line 2"},
        {"<ResourceManifest><Resources id=\"g\"><Image path=\"a\"/>", "Unexpected End of File: 'Resources' is not closed on Line 1"},
    };
    OrvoTest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dir.Write("m.xml", c.text);
        ResourceManager m(nullptr);
        EXPECT_FALSE(m.ParseResourcesFile(dir.File("m.xml")));
        EXPECT_TRUE(m.HadError());
        EXPECT_EQ(m.GetErrorText(), std::string(c.error) + " in File '" + dir.File("m.xml") + "'");
    }

    // A file that cannot be found has no line to report, and the path is quoted as the caller
    // wrote it, backslashes included.
    ResourceManager missing(nullptr);
    EXPECT_FALSE(missing.ParseResourcesFile("no\\such\\resources.xml"));
    EXPECT_EQ(missing.GetErrorText(), "Resource file not found: no\\such\\resources.xml");
}

TEST(ResourceManifest, AManifestFarBeyondAnyRealOneIsRefusedUnread)
{
    const std::string manifest = "<ResourceManifest><Resources id=\"g\"><Image path=\"a\"/></Resources></ResourceManifest>";
    // The 9 characters that wrap the padding. Subtracting them and the manifest's own length from
    // the wanted size gives the number of 'x' characters to insert.
    const std::string comment = "<!--  -->";
    // 4 << 20 is 4194304 bytes, the number that the error text quotes. A file of exactly this size
    // is still accepted.
    const size_t limit = 4u << 20;
    struct Case {
        const char* name;
        size_t bytes;
        bool read;
    };
    const Case cases[] = {
        {"at the limit", limit, true},
        {"one byte over", limit + 1, false},
    };
    OrvoTest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A comment pads the manifest to the size.
        std::string text = manifest + "<!-- " + std::string(c.bytes - manifest.size() - comment.size(), 'x') + " -->";
        ASSERT_EQ(text.size(), c.bytes);
        dir.Write("m.xml", text);
        ResourceManager m(nullptr);
        EXPECT_EQ(m.ParseResourcesFile(dir.File("m.xml")), c.read) << m.GetErrorText().substr(0, 200);
        // A refused file must leave no record behind, although a complete manifest stands in front
        // of the padding.
        EXPECT_EQ(ImageRecord(m, "a") != nullptr, c.read);
        if (!c.read) {
            EXPECT_EQ(m.GetErrorText(), "Resource file not read: " + dir.File("m.xml") + " (the file is " +
                                            std::to_string(c.bytes) + " bytes, more than the 4194304 allowed)");
        }
    }
}

TEST(ResourceManifest, AcceptedShapes)
{
    OrvoTest::TempDir dir;
    // an image and a sound may share an id; group names match without regard to case; a wrong
    // root still reads the groups after it
    dir.Write("m.xml",
              "<ResourceManifest><Resources id=\"Grp\"><Image path=\"a\"/><Sound path=\"a\"/></Resources>"
              "<Resources id=\"GRP\"><SetDefaults path=\"gfx\\\" idprefix=\"IMG_\"/><Image path=\"images/a.png\"/>"
              "</Resources></ResourceManifest>");
    ResourceManager m(nullptr);
    EXPECT_TRUE(m.ParseResourcesFile(dir.File("m.xml"))) << m.GetErrorText();
    ASSERT_NE(ImageRecord(m, "IMG_a"), nullptr);
    // The default folder is put in front even when the path has folders of its own. The id, in
    // contrast, uses only the bare file name: "images/a.png" gives "a", and with the prefix
    // "IMG_a".
    EXPECT_EQ(ImageRecord(m, "IMG_a")->mPath, "gfx/images/a.png");
    // The record keeps the spelling of the section it came from, while the group map below joins
    // "Grp" and "GRP" into one entry holding two images and a sound.
    EXPECT_EQ(ImageRecord(m, "IMG_a")->mResGroup, "GRP");
    EXPECT_EQ(m.GetResGroupMap().size(), 1u);
    EXPECT_EQ(m.GetResGroupMap().begin()->second.size(), 3u);

    dir.Write("w.xml", "<Other/><Resources id=\"g\"><Image path=\"z\"/></Resources>");
    ResourceManager w(nullptr);
    // The result is false because of the wrong root, yet the group after it was read. A false
    // result therefore does not mean that the manager is empty.
    EXPECT_FALSE(w.ParseResourcesFile(dir.File("w.xml")));
    EXPECT_NE(ImageRecord(w, "z"), nullptr);
}

TEST(ResourceLoading, GameGroupsLoadFromLooseFiles)
{
    J2KCodecScope codec;
    OrvoTest::TempDir dir;
    WriteAssetTree(dir.Path());
    ScopedCurrentDir cwd(dir.Path());
    // Declared before the manager because the installed services hold its address.
    int nextSound = 0;
    ResourceManager manager(nullptr);
    InstallTestServices(manager, &nextSound);
    EXPECT_EQ(LoadGameGroups(manager), "");

    // loading again loads nothing; release by group is case-sensitive
    EXPECT_TRUE(manager.LoadResources("Init"));
    manager.DeleteResources("init");
    EXPECT_NE(manager.PeekFont("FONT_OSPRAVEN"), nullptr);
    manager.DeleteResources("Init");
    EXPECT_EQ(manager.PeekFont("FONT_OSPRAVEN"), nullptr);
    // Releasing a group also takes away its loaded mark, so a later LoadResources would load it
    // again.
    EXPECT_FALSE(manager.IsGroupLoaded("Init"));
}

TEST(ResourceLoading, LoadFailuresStopWithTheirText)
{
    J2KCodecScope codec;
    // A picture whose frame header asks for more pixels than its bytes could hold.
    auto claimHuge = [](const OrvoTest::TempDir& dir, const std::string& name) {
        std::string jpg = dir.Read(name);
        // FF C0 starts a baseline JPEG frame header. Two bytes of length and one of precision
        // follow the marker, so height and width begin 5 bytes after it.
        const size_t sof = jpg.find("\xFF\xC0");
        ASSERT_NE(sof, std::string::npos);
        // Writes 0x1000 = 4096 for both height and width. The explicit length of 4 is needed
        // because the literal contains zero bytes, which would otherwise end it after the first
        // character.
        jpg.replace(sof + 5, 4, "\x10\x00\x10\x00", 4);
        dir.Write(name, jpg);
    };
    struct Case {
        const char* removed; // or damaged, when damage is set
        const char* group;
        const char* error;
        std::function<void(const OrvoTest::TempDir&, const std::string&)> damage;
    };
    const Case cases[] = {
        {"images/splash.jpg", "TitleScreen", "Failed to load image: images/splash", nullptr},
        {"images/fx/leaf_mask.gif", "OSPRAVEN", "Failed to load image: images/fx/leaf_mask", nullptr},
        {"fonts/ospraven.txt", "Init", "Failed to load font: fonts/ospraven.txt", nullptr},
        {"sounds/wind.ogg", "Game", "Failed to load sound: sounds/wind", nullptr},
        {"images/splash.jpg", "TitleScreen",
         "Failed to load image: images/splash (images/splash.jpg: its 42 bytes of coded data are too few for its 4096 x 4096 pixels)",
         claimHuge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        OrvoTest::TempDir dir;
        WriteAssetTree(dir.Path());
        // An empty damage function means that the file is deleted instead.
        if (c.damage)
            c.damage(dir, c.removed);
        else
            std::filesystem::remove(dir.File(c.removed));
        ScopedCurrentDir cwd(dir.Path());
        int nextSound = 0;
        ResourceManager manager(nullptr);
        InstallTestServices(manager, &nextSound);
        ASSERT_TRUE(manager.ParseResourcesFile("properties/resources.xml"));
        EXPECT_FALSE(manager.LoadResources(c.group));
        EXPECT_EQ(manager.GetErrorText(), c.error);
        EXPECT_FALSE(manager.LoadNextResource()); // stays stopped until the error is cleared
        // A group that stopped halfway must not be marked as loaded, or a later LoadResources
        // would skip what is still missing.
        EXPECT_FALSE(manager.IsGroupLoaded(c.group));
    }

    // The rest uses one manager on an undamaged tree, and the order of the calls matters, since
    // each step depends on the error the previous one left or cleared.
    OrvoTest::TempDir dir;
    WriteAssetTree(dir.Path());
    ScopedCurrentDir cwd(dir.Path());
    ResourceManager manager(nullptr);
    int nextSound = 250;
    InstallTestServices(manager, &nextSound);
    ASSERT_TRUE(manager.ParseResourcesFile("properties/resources.xml"));
    // The leaf's files exist, but GetImageThrow does not load on demand: an image that is not
    // loaded yet counts as not found. The text is recorded as well as thrown.
    EXPECT_THROW(manager.GetImageThrow("IMAGE_LEAF"), ResourceManagerException);
    EXPECT_EQ(manager.GetErrorText(), "Image resource not found: IMAGE_LEAF");
    // a reference font whose target is not loaded yet is not loaded on demand
    EXPECT_EQ(manager.GetFont("FONT_OSPRAVENMEDIUM"), nullptr);
    EXPECT_EQ(manager.GetErrorText(), "Image resource not found: IMAGE_LEAF"); // first error kept
    // The group has no resources; the call is made to clear the recorded error, so that the font
    // lookup's own text can show next.
    manager.StartLoadResources("none");
    EXPECT_EQ(manager.GetFont("FONT_OSPRAVENMEDIUM"), nullptr);
    EXPECT_EQ(manager.GetErrorText(), "Ref font not found: FONT_OSPRAVEN");
    // An unknown group is not an error: there is nothing to load, so it succeeds and is marked as
    // loaded. A misspelt group name will not be noticed here.
    EXPECT_TRUE(manager.LoadResources("NoSuchGroup"));
    EXPECT_TRUE(manager.IsGroupLoaded("NoSuchGroup"));
    // The sound service reads this counter through its pointer, so the next request for an id
    // returns -1.
    nextSound = 256;
    EXPECT_FALSE(manager.LoadResources("Game"));
    EXPECT_EQ(manager.GetErrorText(), "Out of free sound ids");
}

// Runs the same sequence as the loose-file test with the files packed into an archive. The child
// prints the result to stderr and leaves through _Exit, which skips destructors; the parent
// requires exit code 0 and empty brackets in the output, so a failing child shows the reason in
// its text.
TEST(ResourceLoading, GameGroupsLoadFromAnArchive)
{
    OrvoTest::TempDir tree;
    WriteAssetTree(tree.Path());
    OrvoTest::TempDir out;
    // The single quotes keep the shell from splitting the paths, and the tool's normal output is
    // dropped.
    std::string command = OrvoTest::ToolPath("pak") + " pack '" + tree.Path() + "' '" + out.File("main.pak") + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Removes the loose manifest, pictures and fonts. The child also runs in the output folder, so
    // relative paths find nothing there but the archive.
    std::filesystem::remove_all(tree.Path() + "/properties");
    std::filesystem::remove_all(tree.Path() + "/images");
    std::filesystem::remove_all(tree.Path() + "/fonts");

    // An added archive stays for the rest of the process, so the load runs in a child.
    EXPECT_EXIT(
        {
            J2KCodecScope codec;
            ScopedCurrentDir cwd(out.Path());
            bool added = gPakInterface->AddArchive(out.File("main.pak"));
            int nextSound = 0;
            ResourceManager manager(nullptr);
            InstallTestServices(manager, &nextSound);
            std::string result = added ? LoadGameGroups(manager) : "archive not added";
            std::fprintf(stderr, "result: [%s]\n", result.c_str());
            std::_Exit(result.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "result: \\[\\]");
}

TEST(ResourceIds, TableLookups)
{
    // RESOURCE_ID_MAX doubles as "no such id": it has an empty name, and it is what the reverse
    // lookups return when they find nothing.
    EXPECT_STREQ(GetStringIdForResourceId(RESOURCE_ID_MAX), "");
    EXPECT_STREQ(GetStringIdForResourceId(IMAGE_LENS_FLARE_ID), "IMAGE_LENS_FLARE");
    EXPECT_EQ(GetResourceIdForStringId("FONT_OSPRAVEN"), 5);
    // Unlike group names in a manifest, resource names in the table are matched with regard to
    // case.
    EXPECT_EQ(GetResourceIdForStringId("FONT_ospraven"), RESOURCE_ID_MAX);
    // An unknown group name gives false before the manager matters, so null is accepted here.
    EXPECT_FALSE(FetchResourcesByGroupName(nullptr, "Unknown"));

    ResourceManager m(nullptr);
    EXPECT_FALSE(FetchResourcesByGroupName(&m, "Init"));
    // The fetch stops at the first resource it cannot get, which in Init is the large font.
    EXPECT_EQ(m.GetErrorText(), "Font resource not found: FONT_OSPRAVEN");

    // the fetch's error stays until a load clears it, so a fresh manager reads the manifest
    ResourceManager fresh(nullptr);
    ResourceManager& m2 = fresh;
    MemoryImage replacement;
    OrvoTest::TempDir dir;
    dir.Write("m.xml", "<ResourceManifest><Resources id=\"OSPRAVEN\"><Image id=\"IMAGE_FLAME\" path=\"!flame\"/>"
                       "</Resources></ResourceManifest>");
    ASSERT_TRUE(m2.ParseResourcesFile(dir.File("m.xml")));
    // Replaces the image in two places, the id table's variable and the manager's record; the
    // checks that follow look at both.
    ReplaceImageById(&m2, IMAGE_FLAME_ID, &replacement);
    EXPECT_EQ(IMAGE_FLAME, &replacement);
    EXPECT_EQ(GetResourceIdForVariable(static_cast<Image*>(&replacement)), IMAGE_FLAME_ID);
    EXPECT_EQ(m2.PeekImage("IMAGE_FLAME").GetImage(), &replacement);
    m2.ClearImage("IMAGE_FLAME");
    EXPECT_NE(LoadImageById(&m2, IMAGE_FLAME_ID), nullptr); // a '!' name is an empty image
    // The variable outlives this test, while the image it points to does not have to, so it must
    // not stay set.
    IMAGE_FLAME = nullptr;
}

// The value-to-id lookup answers for what the variables hold now, also when the table's own
// writers changed a variable after the lookup was last used.
TEST(ResourceIds, LookupByValueFollowsTheTablesWrites)
{
    ResourceManager manager(nullptr);
    OrvoTest::TempDir dir;
    dir.Write("m.xml", "<ResourceManifest><Resources id=\"OSPRAVEN\"><Image id=\"IMAGE_FLAME\" path=\"!flame\"/>"
                       "</Resources></ResourceManifest>");
    ASSERT_TRUE(manager.ParseResourcesFile(dir.File("m.xml")));
    MemoryImage replacement, written;
    // Each write returns the image that IMAGE_FLAME should hold afterwards. The cases build on one
    // another: each starts with the image the previous one left in the variable.
    const struct {
        const char* name;
        std::function<Image*()> write;
    } cases[] = {
        {"ReplaceImageById",
         [&] {
             ReplaceImageById(&manager, IMAGE_FLAME_ID, &replacement);
             return static_cast<Image*>(&replacement);
         }},
        {"LoadImageById",
         [&] {
             // Without this the manager would still hold the replacement from the case before, and
             // the load could not be expected to give a different image.
             manager.ClearImage("IMAGE_FLAME");
             return LoadImageById(&manager, IMAGE_FLAME_ID);
         }},
        {"the variable's address",
         [&] {
             *GetResourceVariableById<Image*>(IMAGE_FLAME_ID) = &written;
             return static_cast<Image*>(&written);
         }},
    };
    IMAGE_FLAME = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image* const before = IMAGE_FLAME;
        GetResourceIdForVariable(before); // the lookup is in use before the write
        Image* const after = c.write();
        ASSERT_NE(after, nullptr);
        ASSERT_NE(after, before);
        EXPECT_EQ(GetResourceIdForVariable(after), IMAGE_FLAME_ID);
        // Once overwritten, the old pointer must no longer lead to an id. Null is left out because
        // variables that are not set share it, so it does not stand for one resource.
        if (before) {
            EXPECT_EQ(GetResourceIdForVariable(before), RESOURCE_ID_MAX);
        }
    }
    // The last case left the address of a local image in the variable.
    IMAGE_FLAME = nullptr;
}

TEST(ResourceIds, GettersByIdReadAndWriteTheIdsVariable)
{
    // Each typed form reaches the variable of its own id, both its value and its address.
    MemoryImage image;
    // Exactly one of the two pointers is set in each case, and it selects the image or the font
    // branch below.
    struct Case {
        ResourceId id;
        Image** imageVariable;
        Font** fontVariable;
    };
    const Case cases[] = {
        {FONT_OSPRAVENSMALL_ID, nullptr, &FONT_OSPRAVENSMALL},
        {FONT_OSPRAVEN_ID, nullptr, &FONT_OSPRAVEN},
        {IMAGE_SPLASH_ID, &IMAGE_SPLASH, nullptr},
        {IMAGE_LENS_FLARE_ID, &IMAGE_LENS_FLARE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetStringIdForResourceId(c.id));
        if (c.imageVariable) {
            EXPECT_EQ(GetResourceVariableById<Image*>(c.id), c.imageVariable);
            *GetResourceVariableById<Image*>(c.id) = &image;
            EXPECT_EQ(*c.imageVariable, &image);
            EXPECT_EQ(GetResourceById<Image*>(c.id), &image);
            *c.imageVariable = nullptr;
            EXPECT_EQ(GetResourceById<Image*>(c.id), nullptr);
        } else {
            // Used purely as a distinct address to store and compare. It is not a real font and
            // must not be dereferenced.
            Font* font = reinterpret_cast<Font*>(&image);
            EXPECT_EQ(GetResourceVariableById<Font*>(c.id), c.fontVariable);
            *GetResourceVariableById<Font*>(c.id) = font;
            EXPECT_EQ(*c.fontVariable, font);
            EXPECT_EQ(GetResourceById<Font*>(c.id), font);
            *c.fontVariable = nullptr;
            EXPECT_EQ(GetResourceById<Font*>(c.id), nullptr);
        }
    }

    // The sound form: an id written through the variable's address reads back by value,
    // negative ids included.
    Image* const neighbour = IMAGE_FLARE;
    for (int soundId : {7, -3}) {
        SCOPED_TRACE(soundId);
        // Clears the whole slot first. Where an int is narrower than a pointer, the write below
        // covers only part of it, and old bytes would remain in the rest.
        IMAGE_ARROW = nullptr;
        *GetResourceVariableById<int>(IMAGE_ARROW_ID) = soundId;
        EXPECT_EQ(GetResourceById<int>(IMAGE_ARROW_ID), soundId);
        EXPECT_EQ(IMAGE_FLARE, neighbour) << "the neighbouring variable is untouched";
    }
    // The slot now holds the bits of -3, which later code would take for an image pointer.
    IMAGE_ARROW = nullptr;
}

}  // namespace ResourceManagerTest
