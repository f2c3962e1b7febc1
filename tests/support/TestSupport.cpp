/*
 * Provides the test programs with scratch folders, file access, shell quoting and picture
 * comparison. Temporary folders and failure pictures both go below OutputDir(), while golden
 * pictures are read from the source tree. Pixels are 0xAARRGGBB words in memory and RGBA bytes at
 * the PNG functions, which convert in both directions. CompareWithGolden builds on those functions
 * and reports through its string: empty means a match.
 */
#include "TestSupport.h"

#include <png.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

namespace fs = std::filesystem;

namespace OrvoTest {

std::string OutputDir()
{
    const char* env = std::getenv("ORVO_TEST_OUTPUT");
    // An unset and an empty variable both select the folder in the build tree.
    std::string dir = env && *env ? env : std::string(ORVO_BINARY_DIR) + "/test-output";
    fs::create_directories(dir);
    return dir;
}

std::string SourcePath(const std::string& relative) { return std::string(ORVO_SOURCE_DIR) + "/" + relative; }

std::string ToolPath(const std::string& name) { return std::string(ORVO_TOOLS_DIR) + "/" + name; }

// Draws names until create_directory reports that it made the folder itself. It returns false for
// a folder that already exists, so two test processes cannot end up sharing one.
TempDir::TempDir()
{
    static std::atomic<int> counter{0};
    std::random_device rd;
    for (;;) {
        fs::path p = fs::path(OutputDir()) / "tmp" /
                     ("t" + std::to_string(rd()) + "_" + std::to_string(counter++));
        std::error_code ec;
        // create_directory makes a single level, so the tmp folder has to exist first.
        fs::create_directories(p.parent_path(), ec);
        if (fs::create_directory(p, ec)) {
            mPath = p.string();
            return;
        }
    }
}

TempDir::~TempDir()
{
    // The error_code overload keeps remove_all from throwing a filesystem error out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(mPath, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const
{
    fs::path p = fs::path(mPath) / name;
    // Lets name contain subfolders, which are made on demand.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::Read(const std::string& name) const
{
    return ReadFile((fs::path(mPath) / name).string());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A single quote cannot be escaped inside single quotes, so each one closes the quoting, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool WritePngArgb(const std::string& path, int width, int height, const uint32_t* argb)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // Moves alpha from the top of the word to the last byte: 0x80FF4020 is stored as FF 40 20 80.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        uint32_t p = argb[i];
        rgba[i * 4 + 0] = (p >> 16) & 0xFF;
        rgba[i * 4 + 1] = (p >> 8) & 0xFF;
        rgba[i * 4 + 2] = p & 0xFF;
        rgba[i * 4 + 3] = (p >> 24) & 0xFF;
    }
    // A row stride of 0 tells libpng that the rows are packed without padding.
    return png_image_write_to_file(&img, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

bool ReadPngArgb(const std::string& path, int& width, int& height, std::vector<uint32_t>& argb)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    // Asking for RGBA makes libpng convert whatever the file holds, so grey or palette pictures
    // load too.
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    // The outputs are set only from here on, so a failed read leaves the caller's values
    // unchanged.
    width = static_cast<int>(img.width);
    height = static_cast<int>(img.height);
    argb.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = (uint32_t(rgba[i * 4 + 3]) << 24) | (uint32_t(rgba[i * 4]) << 16) |
                  (uint32_t(rgba[i * 4 + 1]) << 8) | rgba[i * 4 + 2];
    return true;
}

std::string CompareWithGolden(const std::string& name, int width, int height, const uint32_t* argb, int tolerance)
{
    std::string golden = SourcePath("tests/golden/" + name + ".png");
    const char* regen = std::getenv("ORVO_REGENERATE_GOLDEN");
    // Only the exact value 1 regenerates. Nothing is compared then, so the check passes whenever
    // the file can be written.
    if (regen && std::string(regen) == "1") {
        fs::create_directories(fs::path(golden).parent_path());
        return WritePngArgb(golden, width, height, argb) ? std::string() : "cannot write " + golden;
    }
    int gw = 0, gh = 0;
    std::vector<uint32_t> expected;
    std::string actualPath = OutputDir() + "/" + name + ".actual.png";
    std::string diffPath = OutputDir() + "/" + name + ".diff.png";
    if (!ReadPngArgb(golden, gw, gh, expected)) {
        WritePngArgb(actualPath, width, height, argb);
        return "golden picture " + golden + " is missing or unreadable; actual picture: " + actualPath;
    }
    // The sizes must agree before the pixel loop, which indexes argb by the golden picture's pixel
    // count.
    if (gw != width || gh != height) {
        WritePngArgb(actualPath, width, height, argb);
        return "golden picture " + golden + " is " + std::to_string(gw) + "x" + std::to_string(gh) +
               ", actual " + std::to_string(width) + "x" + std::to_string(height) + ": " + actualPath;
    }
    std::vector<uint32_t> diff(expected.size());
    size_t bad = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        int worst = 0;
        // Visits all four channels, alpha included, and keeps the largest difference. With a
        // tolerance of 2, a channel of 13 against 10 makes the whole pixel bad, however well the
        // others match.
        for (int shift = 0; shift < 32; shift += 8) {
            int a = (argb[i] >> shift) & 0xFF, b = (expected[i] >> shift) & 0xFF;
            worst = std::max(worst, std::abs(a - b));
        }
        if (worst > tolerance) {
            ++bad;
            // Opaque red marks a pixel beyond the tolerance.
            diff[i] = 0xFFFF0000;
        } else {
            diff[i] = 0xFF000000 | ((argb[i] & 0xFEFEFE) >> 1 & 0x7F7F7F) / 2;
        }
    }
    // A match returns before anything is written, so pictures from an earlier failure stay in the
    // output folder.
    if (bad == 0)
        return std::string();
    WritePngArgb(actualPath, width, height, argb);
    WritePngArgb(diffPath, width, height, diff.data());
    return std::to_string(bad) + " pixels differ from " + golden + "; actual: " + actualPath + ", difference: " + diffPath;
}

} // namespace OrvoTest
