// A system font face found by family and style, measured and rasterised into 8-bit coverage.
// Text is single-byte Windows-1252, as everywhere in the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Orvo {

class SystemFont {
public:
    // The face nearest to the request at an em size of pixelSize; null when none can be opened.
    static SystemFont* Create(const std::string& family, int pixelSize, bool bold, bool italic, bool underline);
    ~SystemFont();
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

    // A new, independent face with the same request.
    SystemFont* Clone() const;

    int GetAscent() const { return mAscent; }
    int GetDescent() const { return mDescent; }
    int GetHeight() const { return mAscent + mDescent; }
    const std::string& GetFile() const { return mFile; }

    // Sum of the characters' advances.
    int MeasureText(const std::string& text);
    // Draws the text's coverage into a width x height buffer of pitch bytes per row, keeping the
    // larger of the old and new coverage; the pen starts at x on the baseline y. Nothing is
    // written outside the buffer.
    void RenderText(const std::string& text, int x, int baselineY, uint8_t* coverage, int width, int height,
                    int pitch);

private:
    struct Impl;
    SystemFont() = default;

    std::unique_ptr<Impl> mImpl;
    std::string mFamily;
    std::string mFile;
    int mPixelSize = 0;
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;
    int mAscent = 0;
    int mDescent = 0;
};

} // namespace Orvo
