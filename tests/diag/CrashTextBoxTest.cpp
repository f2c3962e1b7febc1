// The crash windows' text field: wrapping, typing at the end and scrolling.
#include <gtest/gtest.h>

#include "../graphics/BoxFont.h"
#include "diag/CrashReport.h"
#include "diag/CrashTextBox.h"
#include "graphics/SysFont.h"
#include "platform/CrashSignals.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace CrashTextBoxTest {

namespace {

using namespace Orvo;

// 66 pixels wide with 3 of padding each side: 60 pixels of text, ten 6-pixel letters; 50 high:
// three 13-pixel lines.
void Place(CrashTextBox& box)
{
    box.Resize(0, 0, 66, 50);
}

TEST(CrashTextBox, WrapsAtBlanksOrWhereAWordMustBeCut)
{
    OrvoTestFonts::BoxFont font;
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", {"short"}},
        {"", {""}},
        {"aaaaaaaaaaaaaaa", {"aaaaaaaaaa", "aaaaa"}},
        {"abcd efgh jkl", {"abcd efgh ", "jkl"}},
        {"one\r\ntwo\nthree\r\n", {"one", "two", "three", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CrashTextBox box(&font, nullptr, true);
        Place(box);
        box.SetText(c.text);
        EXPECT_EQ(box.GetWrappedLines(), c.lines);
    }
}

TEST(CrashTextBox, TypingEditsTheEndOnlyWhenEditable)
{
    OrvoTestFonts::BoxFont font;
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        CrashTextBox box(&font, nullptr, readOnly);
        Place(box);
        box.SetText("ab");
        box.KeyChar('x');
        box.KeyChar('\t'); // control characters are not text
        box.KeyDown(VK_RETURN);
        box.KeyChar('z');
        EXPECT_EQ(box.GetText(), readOnly ? "ab" : "abx\r\nz");
        // Backspace takes the last character, and a line end as a whole.
        box.KeyDown(VK_BACK);
        box.KeyDown(VK_BACK);
        EXPECT_EQ(box.GetText(), readOnly ? "ab" : "abx");
        EXPECT_EQ(box.WantsFocus(), !readOnly);
    }
}

TEST(CrashTextBox, ScrollsWithinItsLines)
{
    OrvoTestFonts::BoxFont font;
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += "line\r\n";
    ten += "last";

    // The report starts at its top; a description follows its end, where the typing goes.
    CrashTextBox report(&font, nullptr, true);
    Place(report);
    report.SetText(ten);
    EXPECT_EQ(report.GetFirstVisibleLine(), 0);
    CrashTextBox description(&font, nullptr, false);
    Place(description);
    description.SetText(ten);
    EXPECT_EQ(description.GetFirstVisibleLine(), 8);

    const struct {
        const char* what;
        int key;
        int wheel;
        int first;
    } steps[] = {
        {"page down", VK_NEXT, 0, 3},     {"line down", VK_DOWN, 0, 4}, {"wheel towards the user", 0, -1, 7},
        {"past the end", VK_NEXT, 0, 8},  {"line up", VK_UP, 0, 7},     {"wheel far away", 0, 100, 0},
        {"before the start", VK_UP, 0, 0}, {"page down again", VK_NEXT, 0, 3}, {"page up", VK_PRIOR, 0, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.key)
            report.KeyDown(s.key);
        else
            report.MouseWheel(s.wheel);
        EXPECT_EQ(report.GetFirstVisibleLine(), s.first);
    }
}

TEST(CrashTextBox, EveryRegisterLineOfAReportFitsTheReportBoxWhole)
{
    // The crash window's report box: 384 pixels less its 16-pixel scroll bar, in Courier New 8.
    SysFont font("Courier New", 8);
    CrashTextBox box(&font, nullptr, true);
    box.Resize(8, 92, 384 - 16, 168);
    EXCEPTION_RECORD record;
    record.ExceptionCode = 0xC0000005u;
    CONTEXT context;
    context.Rax = context.Rbx = context.Rcx = context.Rdx = context.Rsi = context.Rdi = ~uint64_t(0);
    context.Rip = context.Rsp = context.Rbp = ~uint64_t(0);
    context.SegCs = context.SegSs = context.SegDs = context.SegEs = context.SegFs = context.SegGs = 0xFFFF;
    context.EFlags = 0xFFFFFFFFu;
    EXCEPTION_POINTERS pointers{&record, &context};
    std::string title;
    box.SetText(FormatCrashReport(&pointers, 1, title));

    const std::vector<std::string>& lines = box.GetWrappedLines();
    // Each line of the text is one line in the box.
    const std::string text = box.GetText();
    for (const char* first : {"RAX:", "RCX:", "RSI:", "RIP:", "RSP:", "CS:", "Flags:"}) {
        SCOPED_TRACE(first);
        const size_t at = text.find(std::string("\n") + first);
        ASSERT_NE(at, std::string::npos) << text;
        const std::string whole = text.substr(at + 1, text.find('\r', at) - at - 1);
        EXPECT_NE(std::find(lines.begin(), lines.end(), whole), lines.end()) << whole;
    }
}

} // namespace

}  // namespace CrashTextBoxTest
