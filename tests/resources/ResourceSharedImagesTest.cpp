// Image resources load as the library's shared images: one per file and variant whatever the
// letter case, "!" names blank, "_" alpha images merged by the codecs, and opaque "ddsurface"
// images moved into a display surface.
#include "resources/ResourceManager.h"

#include "ImageFixtures.h"
#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/ImageRegistry.h"
#include "graphics/SharedImages.h"
#include "resources/ImageDecoder.h"
#include "resources/ImageLib.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace ResourceSharedImagesTest {

using namespace Orvo;

namespace {

void* const kWindow = reinterpret_cast<void*>(uintptr_t(0x7000));

const char* kManifest = R"(<ResourceManifest>
  <Resources id="Hall">
    <SetDefaults path="images" idprefix="IMG_"/>
    <Image id="DOOR" path="door" nopal />
    <Image id="DOOR_UPPER" path="DOOR" nopal />
    <Image id="DOOR_RED" path="door" variant="red" nopal />
    <Image id="DOOR_RED_UPPER" path="Door" variant="RED" nopal />
    <Image id="SCRATCH" path="!scratch"/>
    <Image id="WALL" path="wall" ddsurface nopal />
    <Image id="GLASS" path="glass" ddsurface nopal />
    <Image id="MASK" path="mask" alphacolor="00ff00" nopal />
  </Resources>
</ResourceManifest>
)";

// An opaque 4 x 2 picture whose pixels all differ.
ResTest::Picture SmallPicture()
{
    ResTest::Picture p;
    p.width = 4;
    p.height = 2;
    for (int i = 0; i < 8; ++i)
        p.argb.push_back(0xFF000000u | uint32_t(i * 0x102030));
    return p;
}

class ResourceSharedImages : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::create_directories(mDir.File("images"));
        mDir.Write("resources.xml", kManifest);
        const ResTest::Picture pic = SmallPicture();
        ASSERT_TRUE(ResTest::WritePictureAs(mDir.File("images/door.png"), pic));
        ASSERT_TRUE(ResTest::WritePictureAs(mDir.File("images/wall.tga"), pic));
        ASSERT_TRUE(ResTest::WritePictureAs(mDir.File("images/glass.png"), pic));
        ASSERT_TRUE(ResTest::WritePictureAs(mDir.File("images/glass_.png"), ResTest::MakeAlphaPicture(4, 2)));
        ASSERT_TRUE(ResTest::WritePictureAs(mDir.File("images/mask_.gif"), ResTest::MakeAlphaPicture(4, 2)));
        mOldDir = fs::current_path();
        fs::current_path(mDir.Path());

        if (GetParam()) {
            DirectDrawResetConfig();
            mApp = std::make_unique<OrvoAppBase>();
            mApp->mWidth = 64;
            mApp->mHeight = 32;
            mDisplay = new DDInterface(mApp.get());
            mApp->mDDInterface = mDisplay;
            ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
        }
        mLibrary = std::make_unique<ImageLibrary>(mDisplay);
        // The codecs decode, into arrays the images take over as the application's library
        // does; every decode is counted per path as the library asked for it.
        mLibrary->SetArrayDecoder([this](const std::string& path, int& w, int& h) {
            mDecodes[path]++;
            return DecodeImageFileToArray(path, w, h);
        });
        mManager = std::make_unique<ResourceManager>(mApp.get());
        mManager->SetImageLibrary(mLibrary.get());
    }

    void TearDown() override
    {
        mManager.reset();
        mLibrary.reset();
        mApp.reset();
        if (GetParam())
            DirectDrawResetConfig();
        std::filesystem::current_path(mOldDir);
    }

    MemoryImage* Image(const std::string& id) { return mManager->PeekImage(id).GetImage(); }

    OrvoTest::TempDir mDir;
    std::filesystem::path mOldDir;
    std::unique_ptr<OrvoAppBase> mApp;
    DDInterface* mDisplay = nullptr;
    std::unique_ptr<ImageLibrary> mLibrary;
    std::unique_ptr<ResourceManager> mManager;
    std::map<std::string, int> mDecodes;
};

TEST_P(ResourceSharedImages, ImagesAreSharedPerFileAndVariant)
{
    ASSERT_TRUE(mManager->ParseResourcesFile("resources.xml")) << mManager->GetErrorText();
    ASSERT_TRUE(mManager->LoadResources("Hall")) << mManager->GetErrorText();

    MemoryImage* door = Image("IMG_DOOR");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(Image("IMG_DOOR_UPPER"), door);
    MemoryImage* red = Image("IMG_DOOR_RED");
    ASSERT_NE(red, nullptr);
    EXPECT_NE(red, door);
    EXPECT_EQ(Image("IMG_DOOR_RED_UPPER"), red);
    // each variant read its file once, by the name its first record spelled
    EXPECT_EQ(mDecodes["images/door"], 2);
    EXPECT_EQ(mDecodes.count("images/DOOR"), 0u);
    EXPECT_EQ(mDecodes.count("images/Door"), 0u);
    EXPECT_EQ(mLibrary->mSharedImageMap.size(), 6u);
    EXPECT_EQ(door->mWidth, 4);
    EXPECT_EQ(door->GetBits()[5], SmallPicture().argb[5]);
    EXPECT_EQ(door->mFilePath, "images/door");
    // one counted reference per record
    EXPECT_EQ(mLibrary->mSharedImageMap.at({"IMAGES/DOOR", ""}).mRefCount, 2);

    // a '!' name is a blank image and reads no file
    MemoryImage* scratch = Image("IMG_SCRATCH");
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch->mWidth, 0);
    EXPECT_EQ(mDecodes.count("!scratch"), 0u);

    // the "_" alpha image: merged into its picture, or alone with the record's alpha colour
    MemoryImage* glass = Image("IMG_GLASS");
    MemoryImage* mask = Image("IMG_MASK");
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(mask, nullptr);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const int alpha = ResTest::ExpectedAlpha(i % 4, i / 4);
        EXPECT_EQ(glass->GetBits()[i] >> 24, uint32_t(alpha));
        EXPECT_EQ(mask->GetBits()[i], (uint32_t(alpha) << 24) | 0x00FF00u);
    }
    EXPECT_EQ(ImageLib::AlphaColor, 0xFFFFFF);

    for (const char* id : {"IMG_DOOR", "IMG_SCRATCH", "IMG_WALL", "IMG_MASK"}) {
        SCOPED_TRACE(id);
        auto* dd = dynamic_cast<DDImage*>(Image(id));
        ASSERT_NE(dd, nullptr);
        EXPECT_EQ(dd->mDisplay, mDisplay);
    }

    // released records drop their references; the images go at the next clean-up, and a
    // reload reads the file again
    mManager->DeleteResources("Hall");
    EXPECT_EQ(Image("IMG_DOOR"), nullptr);
    EXPECT_EQ(mLibrary->mSharedImageMap.at({"IMAGES/DOOR", ""}).mRefCount, 0);
    mLibrary->CleanSharedImages();
    EXPECT_TRUE(mLibrary->mSharedImageMap.empty());
    ASSERT_TRUE(mManager->LoadResources("Hall")) << mManager->GetErrorText();
    EXPECT_EQ(mDecodes["images/door"], 4);
    EXPECT_NE(Image("IMG_DOOR"), nullptr);
}

TEST_P(ResourceSharedImages, OpaqueSurfaceImagesKeepTheirPixelsInTheDisplay)
{
    ASSERT_TRUE(mManager->ParseResourcesFile("resources.xml")) << mManager->GetErrorText();
    ASSERT_TRUE(mManager->LoadResources("Hall")) << mManager->GetErrorText();

    auto* wall = dynamic_cast<DDImage*>(Image("IMG_WALL"));
    auto* glass = dynamic_cast<DDImage*>(Image("IMG_GLASS"));
    auto* door = dynamic_cast<DDImage*>(Image("IMG_DOOR"));
    ASSERT_TRUE(wall && glass && door);
    // opaque: wants a surface and drops its pixel copy; with alpha, or without the flag: neither
    EXPECT_TRUE(wall->mSurfaceWanted);
    EXPECT_TRUE(wall->mDiscardBits);
    EXPECT_FALSE(glass->mSurfaceWanted);
    EXPECT_FALSE(glass->mDiscardBits);
    EXPECT_FALSE(door->mSurfaceWanted);
    if (mDisplay) {
        EXPECT_NE(wall->mSurface, nullptr);
        EXPECT_EQ(wall->mBits, nullptr);
    }
    EXPECT_EQ(glass->mSurface, nullptr);
    EXPECT_NE(glass->mBits, nullptr);
    // the surface (or the native copy without a display) still gives the pixels back
    ASSERT_NE(wall->GetBits(), nullptr);
    EXPECT_EQ(wall->GetBits()[7] & 0xFFFFFF, SmallPicture().argb[7] & 0xFFFFFF);
}

// Scenes ask for their pictures by name through the library, and drop one that does not load.
TEST_P(ResourceSharedImages, APictureThatIsFoundButRefusedLeavesItsNameAndReasonInTheLog)
{
    const std::string png = mDir.Read("images/door.png");
    mDir.Write("images/cut.png", png.substr(0, png.size() - 20));
    testing::internal::CaptureStderr();
    std::unique_ptr<DDImage> image(mLibrary->LoadImageFile("images/cut", true));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(image, nullptr);
    EXPECT_NE(log.find("Image images/cut.png not loaded: the file is cut short"), std::string::npos) << log;
}

TEST_P(ResourceSharedImages, ImagesTakeOverTheDecodedArrayWithThePixelsOfACopy)
{
    mDir.Write("images/bad.png", "not a picture");
    struct Case {
        const char* path;
        bool decodes;
    };
    const Case cases[] = {
        {"images/door", true},  {"images/wall", true},     {"images/glass", true}, // alpha image merged
        {"images/mask", true},  {"images/missing", false}, {"images/bad", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<uint32_t> copied;
        int w = 0, h = 0;
        ASSERT_EQ(DecodeImageFile(c.path, copied, w, h), c.decodes);
        std::unique_ptr<DDImage> image(mLibrary->LoadImageFile(c.path, true));
        if (!c.decodes) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->mWidth, w);
        ASSERT_EQ(image->mHeight, h);
        const uint32_t* bits = image->GetBits();
        EXPECT_EQ(std::vector<uint32_t>(bits, bits + size_t(w) * size_t(h)), copied);
        EXPECT_EQ(bits[size_t(w) * size_t(h)], kPixelSentinel);
        EXPECT_EQ(image->mHasAlpha, std::string(c.path) == "images/glass" || std::string(c.path) == "images/mask");
    }
}

INSTANTIATE_TEST_SUITE_P(Display, ResourceSharedImages, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OnDisplay") : std::string("NoDisplay");
                         });

// Without an application library the manager's own one serves, with the codecs installed.
TEST(ResourceSharedImagesOwnLibrary, ManagerDecodesWithTheCodecs)
{
    OrvoTest::TempDir dir;
    std::filesystem::create_directories(dir.File("images"));
    ASSERT_TRUE(ResTest::WritePictureAs(dir.File("images/door.png"), SmallPicture()));
    dir.Write("m.xml", "<ResourceManifest><Resources id=\"g\"><SetDefaults path=\"" + dir.File("images") +
                           "\"/><Image id=\"a\" path=\"door\" nopal /><Image id=\"b\" path=\"DOOR\" nopal />"
                           "<Image id=\"c\" path=\"!blank\"/></Resources></ResourceManifest>");
    ResourceManager manager(nullptr);
    ASSERT_NE(manager.GetImageLibrary(), nullptr);
    ASSERT_TRUE(manager.ParseResourcesFile(dir.File("m.xml"))) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadResources("g")) << manager.GetErrorText();
    MemoryImage* a = manager.PeekImage("a").GetImage();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(manager.PeekImage("b").GetImage(), a);
    EXPECT_EQ(a->GetBits()[3], SmallPicture().argb[3]);
    EXPECT_EQ(manager.GetImageLibrary()->mSharedImageMap.size(), 2u);

    // a replaced image is held as a plain pointer, which a handle copy keeps
    MemoryImage replacement;
    ASSERT_TRUE(manager.ReplaceImage("a", &replacement));
    SharedImageHandle copy = manager.GetImageThrow("a");
    EXPECT_EQ(copy.GetImage(), &replacement);
    EXPECT_EQ(manager.PeekImage("b").GetImage(), a);
    manager.ClearImage("a");
}

} // namespace

namespace {

// "nobits3d" and "nobits2d" follow the display's renderer mode when the manifest is read.
TEST(ResourceSharedImagesOwnLibrary, DiscardFlagsFollowTheRendererMode)
{
    OrvoTest::TempDir dir;
    dir.Write("m.xml", "<ResourceManifest><Resources id=\"g\"><Image id=\"a\" path=\"a\" nobits3d />"
                       "<Image id=\"b\" path=\"b\" nobits2d /></Resources></ResourceManifest>");
    for (bool is3D : {false, true}) {
        SCOPED_TRACE(is3D);
        ImageRegistry::Set3DAccelerated(is3D);
        ResourceManager manager(nullptr);
        ASSERT_TRUE(manager.ParseResourcesFile(dir.File("m.xml"))) << manager.GetErrorText();
        auto record = [&](const char* id) {
            return static_cast<const ResourceManager::ImageRes*>(manager.GetImageMap().at(id));
        };
        EXPECT_EQ(record("a")->mDiscardBits, is3D);
        EXPECT_EQ(record("b")->mDiscardBits, !is3D);
    }
    ImageRegistry::Set3DAccelerated(false);
}

} // namespace

}  // namespace ResourceSharedImagesTest
