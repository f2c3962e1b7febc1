/*
 * The tests build small ELF images in memory, write them to a temporary folder and compare what
 * ReadFileProductVersion returns with the text put in. NoteSpec and ElfSpec describe an image, and
 * MakeElf turns that into bytes through Writer, which takes care of byte order and padding. Damage
 * is done by recording wrong sizes or offsets while the bytes themselves stay as they were. One
 * test reads the running program's own file instead, and each unusable input is expected to give
 * an empty string.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/FileVersion.h"
#include "support/TestSupport.h"

namespace FileVersionTest {

using Orvo::Platform::ReadFileProductVersion;

// This test program carries a version of its own, put in the way the game's build does it.
ORVO_PRODUCT_VERSION_NOTE("7.3.1-test");

namespace {

// The defaults describe an intact note that reads as "2.5", so a case changes just the field it is
// about.
struct NoteSpec {
    std::string name = "Orvo";
    uint32_t type = 1;
    std::string text = "2.5";
    bool terminated = true;
    // Only the number in the note header moves; the text written stays the same length. Signed, so
    // the recorded size can be made too small as well as too large.
    int64_t textSizeChange = 0; // added to the recorded text size (damage)
};

// A minimal ELF file: header, one note section holding the notes, the section table at the end.
struct ElfSpec {
    bool wide = true;
    bool bigEndian = false;
    std::vector<NoteSpec> notes;
    uint32_t sectionType = 7; // a note section
    int64_t sectionSizeChange = 0;
    // Shifts only the offset stored in the header; the table stays where it was written.
    uint64_t tableOffsetChange = 0;
};

class Writer {
public:
    explicit Writer(bool big) : mBig(big) {}
    // Appends the low bytes of v in the chosen order: Put(0x0102, 2) gives 01 02 when big-endian
    // and 02 01 when little-endian.
    void Put(uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            const int shift = mBig ? (bytes - 1 - i) * 8 : i * 8;
            mBytes.push_back(char((v >> shift) & 0xFF));
        }
    }
    // Overwrites bytes that are already there, for header fields whose values are known only at
    // the end. The replaced range and the new bytes are equally long, so nothing behind them
    // moves.
    void PutAt(size_t at, uint64_t v, int bytes)
    {
        Writer w(mBig);
        w.Put(v, bytes);
        mBytes.replace(at, size_t(bytes), w.mBytes);
    }
    // Padding follows even when no terminator is asked for. "3.1" without one is three bytes plus
    // one zero of padding, so only the recorded size of 3 tells the reader that the zero is not
    // part of the text.
    void Text(const std::string& s, bool terminate)
    {
        mBytes += s;
        if (terminate)
            mBytes.push_back('\0');
        Align();
    }
    // Counts from the start of the image, which also aligns the notes within their section because
    // both header sizes, 64 and 52, are multiples of four.
    void Align()
    {
        while (mBytes.size() % 4)
            mBytes.push_back('\0');
    }
    std::string mBytes;

private:
    bool mBig;
};

// Lays out a blank header, the notes and then the section table, and last fills in the header
// fields that point to the table.
std::string MakeElf(const ElfSpec& spec)
{
    Writer w(spec.bigEndian);
    const int word = spec.wide ? 8 : 4;
    const size_t headerSize = spec.wide ? 64 : 52;
    // The literal is split because E is a hex digit and would otherwise be taken into the \x7f
    // escape.
    w.mBytes = std::string("\x7f" "ELF", 4);
    w.mBytes.push_back(char(spec.wide ? 2 : 1));
    w.mBytes.push_back(char(spec.bigEndian ? 2 : 1));
    w.mBytes.push_back(1);
    w.mBytes.resize(headerSize, '\0');
    const size_t notesAt = w.mBytes.size();
    for (const NoteSpec& n : spec.notes) {
        // The recorded size counts the terminator but not the padding: 4 for "2.5", 3 for an
        // unterminated "3.1".
        const uint64_t textSize = n.text.size() + (n.terminated ? 1 : 0);
        w.Put(n.name.size() + 1, 4);
        w.Put(uint64_t(int64_t(textSize) + n.textSizeChange), 4);
        w.Put(n.type, 4);
        w.Text(n.name, true);
        w.Text(n.text, n.terminated);
    }
    // Taken after padding, so one default note makes 12 + 8 + 4 = 24 bytes.
    const size_t notesSize = w.mBytes.size() - notesAt;
    const size_t tableAt = w.mBytes.size();
    // Section 0 is the empty one, section 1 the notes.
    const size_t entrySize = spec.wide ? 64 : 40;
    w.mBytes.resize(tableAt + entrySize, '\0');
    w.Put(0, 4);                // name
    w.Put(spec.sectionType, 4); // type
    w.Put(0, word);             // flags
    w.Put(0, word);             // address
    w.Put(notesAt, word);
    w.Put(uint64_t(int64_t(notesSize) + spec.sectionSizeChange), word);
    // The remaining fields of the entry stay zero, and the table ends at exactly two entries.
    w.mBytes.resize(tableAt + 2 * entrySize, '\0');
    // Section table offset, entry size and count in the header.
    w.PutAt(spec.wide ? 0x28 : 0x20, tableAt + spec.tableOffsetChange, word);
    w.PutAt(spec.wide ? 0x3A : 0x2E, entrySize, 2);
    w.PutAt(spec.wide ? 0x3C : 0x30, 2, 2);
    return w.mBytes;
}

TEST(FileVersion, ReadsTheVersionNoteOfAProgramFile)
{
    EXPECT_EQ(ReadFileProductVersion(std::filesystem::read_symlink("/proc/self/exe").string()), "7.3.1-test");
}

TEST(FileVersion, FilesWithoutAnIntactVersionNoteGiveNothing)
{
    // Has to be stepped over to reach ours. Its text takes 17 bytes with the terminator and 20
    // with padding, so the next note is found only if the size is rounded up to four.
    NoteSpec other;
    other.name = "GNU";
    other.type = 3;
    other.text = "0123456789abcdef";
    NoteSpec ours;
    NoteSpec unterminated;
    unterminated.text = "3.1";
    unterminated.terminated = false;
    NoteSpec wrongName;
    // As long as the right name, so only comparing the characters tells them apart.
    wrongName.name = "Orvx";
    NoteSpec wrongType;
    wrongType.type = 2;
    NoteSpec tooLong;
    // Records 68 bytes of text where only 4 are left in the section.
    tooLong.textSizeChange = 64;

    struct Case {
        const char* what;
        ElfSpec spec;
        std::string expected;
    } cases[] = {
        {"64-bit little-endian, after another note", {true, false, {other, ours}}, "2.5"},
        {"32-bit big-endian", {false, true, {ours}}, "2.5"},
        {"text without its terminator", {true, false, {unterminated}}, "3.1"},
        {"another owner's note", {true, false, {wrongName}}, ""},
        {"another note type", {true, false, {wrongType}}, ""},
        {"no notes", {true, false, {}}, ""},
        {"note text past its section", {true, false, {tooLong}}, ""},
        {"section not a note section", {true, false, {ours}, 1}, ""},
        {"section past the file's end", {true, false, {ours}, 7, 4096}, ""},
        {"section table past the file's end", {true, false, {ours}, 7, 0, 1u << 30}, ""},
    };
    OrvoTest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("program", MakeElf(c.spec));
        EXPECT_EQ(ReadFileProductVersion(dir.File("program")), c.expected);
    }
    // Not an ELF file, a cut-off one, a folder and no file at all.
    dir.Write("text", "Version 9.9\n");
    EXPECT_EQ(ReadFileProductVersion(dir.File("text")), "");
    // The 64-bit header keeps its table offset at 0x28, which is byte 40, so this file ends just
    // before that field.
    dir.Write("cut", MakeElf({}).substr(0, 40));
    EXPECT_EQ(ReadFileProductVersion(dir.File("cut")), "");
    EXPECT_EQ(ReadFileProductVersion(dir.Path()), "");
    EXPECT_EQ(ReadFileProductVersion(dir.File("missing")), "");
}

} // namespace

}  // namespace FileVersionTest
