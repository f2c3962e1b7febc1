/*
 * Finds a font file through fontconfig and measures and draws Windows-1252 text with FreeType into
 * an 8-bit coverage buffer. Create asks MatchFace for a file, opens it in an Impl of its own and
 * fixes the ascent and descent; a missing bold or italic style is imitated on the outlines as
 * glyphs load. Measuring and drawing share LoadGlyph and Advance, so their widths agree. One mutex
 * per font guards its FreeType face, and a process-wide one guards fontconfig.
 */
#include "platform/SystemFont.h"

#include "platform/Cp1252.h"
#include "platform/CrashWindow.h"
#include "platform/CrashWindowLink.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps blocks of its parsed configuration unreachable for the life of the process;
// that is the library's, not ours, so the leak checker is told to pass over it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

namespace Orvo {

namespace {

using Platform::Detail::FontFaceMatch;

bool MatchFace(const std::string& family, bool bold, bool italic, FontFaceMatch& out)
{
    if (Platform::CrashReportBegun()) {
        // The faulting thread may have stopped inside fontconfig, holding it: the helper, a
        // process of its own, matches instead.
        std::unique_lock<std::mutex> held(Platform::Detail::FontconfigLock(), std::try_to_lock);
        if (!held.owns_lock())
            return Platform::Detail::MatchFaceInCrashHelper(family, bold, italic, out);
        // MatchSystemFace takes this same non-recursive mutex, so keeping it here would deadlock.
        held.unlock();
    }
    return Platform::Detail::MatchSystemFace(family, bold, italic, out);
}

// FreeType counts in 64ths of a pixel; this rounds up, so 64 gives 1 and 65 gives 2.
int CeilPixels(FT_Pos value)
{
    return int((value + 63) >> 6);
}

} // namespace

// The face has a single glyph slot that each LoadGlyph overwrites, so the lock must be held from
// loading a glyph until its advance and bitmap have been used.
struct SystemFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool needBold = false;
    bool needItalic = false;
    std::mutex lock;

    // The face goes before the library that owns it. Either may be null when Create gave up
    // half-way.
    ~Impl()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // Loads the glyph of one Windows-1252 byte as an outline, with any made-up style applied.
    bool LoadGlyph(unsigned char byte)
    {
        FT_UInt index = FT_Get_Char_Index(face, Platform::CodePointFromCp1252(byte));
        // Embedded bitmaps are refused because slanting and emboldening here work on outlines. A
        // character the font lacks has index 0 and loads the font's missing-glyph shape.
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
            return false;
        if (needItalic)
            FT_GlyphSlot_Oblique(face->glyph);
        if (needBold)
            FT_GlyphSlot_Embolden(face->glyph);
        return true;
    }

    // Advance of the glyph loaded last, rounded to the nearest pixel: 95 gives 1 and 96 gives 2.
    // Emboldening has already widened it.
    int Advance() const { return int((face->glyph->advance.x + 32) >> 6); }
};

// Impl is complete only in this file, and destroying it needs the complete type.
SystemFont::~SystemFont() = default;

// The caller owns the result, and null means that no face could be matched or opened. On the early
// returns the unique_ptr frees whatever FreeType objects exist by then.
SystemFont* SystemFont::Create(const std::string& family, int pixelSize, bool bold, bool italic, bool underline)
{
    if (pixelSize < 1)
        pixelSize = 1;
    FontFaceMatch match;
    if (!MatchFace(family, bold, italic, match))
        return nullptr;
    std::unique_ptr<Impl> impl(new Impl);
    if (FT_Init_FreeType(&impl->library) != 0)
        return nullptr;
    if (FT_New_Face(impl->library, match.file.c_str(), match.index, &impl->face) != 0)
        return nullptr;
    if (FT_Set_Pixel_Sizes(impl->face, 0, FT_UInt(pixelSize)) != 0)
        return nullptr;
    impl->needBold = match.needBold;
    impl->needItalic = match.needItalic;

    std::unique_ptr<SystemFont> font(new SystemFont);
    font->mFamily = family;
    font->mFile = match.file;
    font->mPixelSize = pixelSize;
    font->mBold = bold;
    font->mItalic = italic;
    font->mUnderline = underline;
    // The face's Windows metrics where it has them, as the system's own text metrics use them.
    FT_Face face = impl->face;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && face->units_per_EM > 0 && (os2->usWinAscent || os2->usWinDescent)) {
        // Font units are scaled to pixels and rounded up so that no row is cut off: 1900 units of
        // 2048 at 16 pixels are 14.84, giving 15.
        font->mAscent = int(std::ceil(double(os2->usWinAscent) * pixelSize / face->units_per_EM));
        font->mDescent = int(std::ceil(double(os2->usWinDescent) * pixelSize / face->units_per_EM));
    } else {
        font->mAscent = CeilPixels(face->size->metrics.ascender);
        // FreeType's descender is negative below the baseline, while mDescent is a positive
        // distance.
        font->mDescent = CeilPixels(-face->size->metrics.descender);
    }
    font->mImpl = std::move(impl);
    return font.release();
}

// Repeats the match and opens the file again, so the copy shares no face or lock with this font;
// like Create, it can return null.
SystemFont* SystemFont::Clone() const
{
    return Create(mFamily, mPixelSize, mBold, mItalic, mUnderline);
}

int SystemFont::MeasureText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mImpl->lock);
    int width = 0;
    for (char c : text) {
        // A glyph that fails to load adds no width, just as RenderText leaves it out.
        if (mImpl->LoadGlyph(static_cast<unsigned char>(c)))
            width += mImpl->Advance();
    }
    return width;
}

void SystemFont::RenderText(const std::string& text, int x, int baselineY, uint8_t* coverage, int width,
                            int height, int pitch)
{
    if (!coverage || width <= 0 || height <= 0)
        return;
    std::lock_guard<std::mutex> lock(mImpl->lock);
    FT_Face face = mImpl->face;
    // Clips to the buffer and keeps the stronger value, so overlapping glyphs do not erase each
    // other: 90 over 200 stays 200. Whatever the buffer held before takes part too.
    auto plot = [&](int px, int py, uint8_t value) {
        if (px < 0 || py < 0 || px >= width || py >= height)
            return;
        uint8_t& cell = coverage[size_t(py) * size_t(pitch) + size_t(px)];
        cell = std::max(cell, value);
    };
    int pen = x;
    for (char c : text) {
        if (!mImpl->LoadGlyph(static_cast<unsigned char>(c)))
            continue;
        FT_GlyphSlot slot = face->glyph;
        // A glyph that cannot be rendered draws nothing but still moves the pen below.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const FT_Bitmap& bitmap = slot->bitmap;
            int left = pen + slot->bitmap_left;
            // bitmap_top counts upwards from the baseline while rows count downwards: baseline 20
            // and top 12 start at row 8.
            int top = baselineY - slot->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                const uint8_t* src = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    if (src[col])
                        plot(left + int(col), top + int(row), src[col]);
                }
            }
        }
        pen += mImpl->Advance();
    }
    if (mUnderline && pen > x) {
        FT_Fixed scale = face->size->metrics.y_scale;
        // The scaled position is in 64ths and negative below the baseline, so it is negated for
        // downward rows: -128 gives 2 rows down. The thickness is at least one row, so small sizes
        // keep their line.
        int position = int(std::lround(-double(FT_MulFix(face->underline_position, scale)) / 64.0));
        int thickness = std::max(1, int(std::lround(double(FT_MulFix(face->underline_thickness, scale)) / 64.0)));
        for (int row = 0; row < thickness; ++row) {
            for (int px = x; px < pen; ++px)
                plot(px, baselineY + position + row, 255);
        }
    }
}

namespace Platform::Detail {

// Fontconfig's configuration is process-wide; matching is serialised.
std::mutex& FontconfigLock()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static std::mutex sLock;
    return sLock;
}

bool MatchSystemFace(const std::string& family, bool bold, bool italic, FontFaceMatch& out)
{
    std::lock_guard<std::mutex> lock(FontconfigLock());
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Restricts the request to scalable faces, since LoadGlyph works with outlines.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch: they apply the configured aliases and fill
    // in what the request leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Returns the nearest face rather than an exact one, so an unknown family normally yields a
    // substitute.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        // The string belongs to match and must be copied before that is destroyed.
        out.file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            out.index = index;
        // The face found may lack the style asked for; it is then made up from the outlines.
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // Demibold or heavier passes as bold, so only lighter faces are thickened. An oblique face
        // likewise passes as italic and is not slanted twice.
        out.needBold = bold && weight < FC_WEIGHT_DEMIBOLD;
        out.needItalic = italic && slant == FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return ok;
}

} // namespace Platform::Detail

} // namespace Orvo
