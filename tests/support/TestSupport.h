// Helpers shared by the test programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OrvoTest {

// A fresh folder below the build's test output, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return mPath; }
    std::string File(const std::string& name) const { return mPath + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;

private:
    std::string mPath;
};

// A whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// The text as one word for sh: in single quotes, its own single quotes escaped.
std::string ShellQuoted(const std::string& text);

// Folder for pictures and files tests leave behind for a person to look at.
std::string OutputDir();

// Path of a file in the source tree (sample data, golden pictures).
std::string SourcePath(const std::string& relative);

// Path of a program built from tools/.
std::string ToolPath(const std::string& name);

// Writes 32-bit ARGB pixels (0xAARRGGBB, rows of width words) as an RGBA PNG.
bool WritePngArgb(const std::string& path, int width, int height, const uint32_t* argb);
// Reads a PNG into 32-bit ARGB pixels; false when it cannot.
bool ReadPngArgb(const std::string& path, int& width, int& height, std::vector<uint32_t>& argb);

// Compares pixels with tests/golden/<name>.png. Each channel may differ by at most tolerance.
// On a mismatch writes <name>.actual.png and <name>.diff.png into OutputDir() and returns a
// failure naming them. With ORVO_REGENERATE_GOLDEN=1 set it writes the golden file instead.
std::string CompareWithGolden(const std::string& name, int width, int height, const uint32_t* argb,
                              int tolerance = 0);

} // namespace OrvoTest

#define EXPECT_MATCHES_GOLDEN(name, w, h, pixels)                                       \
    do {                                                                                \
        std::string golden_failure_ = OrvoTest::CompareWithGolden(name, w, h, pixels); \
        EXPECT_TRUE(golden_failure_.empty()) << golden_failure_;                        \
    } while (0)
