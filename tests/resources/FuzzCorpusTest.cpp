// Writes the seed inputs of the resource readers' fuzz corpora. Runs only when asked:
// ORVO_WRITE_FUZZ_CORPUS=<source>/fuzz/corpus test_resources --gtest_filter=FuzzCorpus.*
#include "ImageFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace FuzzCorpusTest {

namespace {

void Put(const std::string& root, const std::string& reader, const std::string& name, const std::string& bytes)
{
    // Opening a file for writing does not create its folder; one left by an earlier run is
    // accepted here.
    std::filesystem::create_directories(root + "/" + reader);
    std::ofstream(root + "/" + reader + "/" + name, std::ios::binary) << bytes;
}

// Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(FuzzCorpus, WriteSeeds)
{
    const char* root = std::getenv("ORVO_WRITE_FUZZ_CORPUS");
    if (!root)
        GTEST_SKIP() << "set ORVO_WRITE_FUZZ_CORPUS to write the corpus";
    OrvoTest::TempDir dir;
    ResTest::Picture pic = ResTest::MakeTestPicture();
    ResTest::Picture small;
    small.width = 4;
    small.height = 5;
    // From i = 16 the product passes 24 bits (16 * 0x112233 = 0x1122330), but the carry lands in
    // the alpha byte, which is 0xFF already, so the pixels stay opaque and the twenty colours stay
    // distinct.
    for (int i = 0; i < 20; ++i)
        small.argb.push_back(0xFF000000u | static_cast<uint32_t>(i * 0x112233));
    // The picture writers take a path and not a buffer, so these formats go through the temporary
    // folder and come back through Slurp.
    for (const char* ext : {".png", ".jpg", ".tga", ".j2k", ".jp2"}) {
        ASSERT_TRUE(ResTest::WritePictureAs(dir.File(std::string("p") + ext), pic));
        ASSERT_TRUE(ResTest::WritePictureAs(dir.File(std::string("s") + ext), small));
    }
    Put(root, "png", "picture.png", Slurp(dir.File("p.png")));
    Put(root, "png", "small.png", Slurp(dir.File("s.png")));
    Put(root, "jpeg", "picture.jpg", Slurp(dir.File("p.jpg")));
    Put(root, "jpeg", "small.jpg", Slurp(dir.File("s.jpg")));
    Put(root, "tga", "picture.tga", Slurp(dir.File("p.tga")));
    Put(root, "tga", "small.tga", Slurp(dir.File("s.tga")));
    Put(root, "j2k", "picture.j2k", Slurp(dir.File("p.j2k")));
    Put(root, "j2k", "small.jp2", Slurp(dir.File("s.jp2")));
    Put(root, "gif", "picture.gif", ResTest::EncodeGif(pic));
    Put(root, "gif", "interlaced.gif", ResTest::EncodeGif(small, true, 2, true));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    Put(root, "gif", "no_table.gif",
        std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x5C\x01\x00;", 30));
    Put(root, "xml", "document.xml",
        "<?xml version=\"1.0\"?>\n<!-- c -->\n<root a=\"1\" b='2' c>\n <x k=\"v/\"/> text &lt;&amp;&foo; \"q <\"\n</root>\n");
    // A byte order mark and one empty element in little-endian UTF-16, ten bytes; without the
    // count the string would end after three.
    Put(root, "xml", "utf16.xml", std::string("\xFF\xFE<\0a\0/\0>\0", 10));
    // A closing tag that does not match, a control byte and a lone bracket at the end of input.
    Put(root, "xml", "bad.xml", "<a><b></a>\x01<");
    Put(root, "manifest", "manifest.xml",
        "<ResourceManifest><Resources id=\"Init\"><SetDefaults path=\"fonts\\\" idprefix=\"F_\"/>"
        "<Font id=\"A\" path=\"!sys:Arial\" size=\"10\" bold=\"1\"/><Font id=\"B\" path=\"!ref:F_A\"/></Resources>"
        "<Resources id=\"G\"><Image path=\"a\" rows=\"2\" cols=\"3\" anim=\"loop\" perframedelay=\"1,,3\" "
        "framemap=\"2,1\" alphaimage=\"m\"/><Sound path=\"s\" volume=\"0.5\" pan=\"3\"/></Resources></ResourceManifest>");
    // A zero row count, a path used twice, and two elements left open at the end.
    Put(root, "manifest", "errors.xml",
        "<ResourceManifest><Resources id=\"g\"><Image path=\"a\" rows=\"0\"/><Image path=\"a\"/>");
}

}  // namespace FuzzCorpusTest
