// Reads the call stack of a crash report back: its frames, each with the function it names and
// the source line written under it.
#pragma once

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace OrvoTest {

struct ReportFrame {
    // As the report names it; empty for a frame that shows its logical address instead.
    std::string mFunction;
    std::string mSourceFile;
    int mSourceLine = 0;
};

// The frames of a stack text: "frame-address pc name+displacement" or "frame-address pc
// ssss:oooooooo module", each optionally followed by "    file line n".
inline std::vector<ReportFrame> ReadReportFrames(const std::string& text)
{
    std::vector<ReportFrame> frames;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        const auto isHex = [&line](size_t from, size_t count) {
            for (size_t i = from; i < from + count; ++i) {
                if (i >= line.size() || !std::isxdigit(static_cast<unsigned char>(line[i])))
                    return false;
            }
            return true;
        };
        if (line.size() > 34 && isHex(0, 16) && line[16] == ' ' && isHex(17, 16) && line[33] == ' ') {
            ReportFrame frame;
            const std::string rest = line.substr(34);
            const size_t plus = rest.rfind('+');
            if (plus != std::string::npos && plus > 0 && plus + 1 < rest.size() &&
                rest.find_first_not_of("0123456789ABCDEF", plus + 1) == std::string::npos)
                frame.mFunction = rest.substr(0, plus);
            frames.push_back(frame);
        } else if (!frames.empty() && line.compare(0, 4, "    ") == 0) {
            const size_t label = line.rfind(" line ");
            if (label != std::string::npos && label > 4) {
                frames.back().mSourceFile = line.substr(4, label - 4);
                frames.back().mSourceLine = std::atoi(line.c_str() + label + 6);
            }
        }
    }
    return frames;
}

// The name without the suffixes an optimiser gives the clones it makes of a function (".cold",
// ".part.0", ".isra.0", ".constprop.0", also combined): to a reader they are the function.
inline std::string WithoutCloneSuffix(std::string name)
{
    static const char* const kCloneKinds[] = {".cold", ".part", ".isra", ".constprop", ".lto_priv"};
    for (bool cut = true; cut;) {
        cut = false;
        // A clone's number comes after its kind.
        size_t kindEnd = name.size();
        while (kindEnd > 0 && std::isdigit(static_cast<unsigned char>(name[kindEnd - 1])))
            --kindEnd;
        if (kindEnd == name.size() || kindEnd == 0 || name[kindEnd - 1] != '.')
            kindEnd = name.size();
        else
            --kindEnd;
        for (const char* kind : kCloneKinds) {
            const size_t length = std::strlen(kind);
            if (kindEnd > length && name.compare(kindEnd - length, length, kind) == 0) {
                name.resize(kindEnd - length);
                cut = true;
                break;
            }
        }
    }
    return name;
}

// Whether a frame's name is the function, or a clone of it; a function given without its scope
// matches the qualified name ("WriteNearNull" names "(anonymous namespace)::WriteNearNull",
// while "main" does not name "__libc_start_main").
inline bool NamesFunction(const std::string& named, const std::string& function)
{
    const std::string name = WithoutCloneSuffix(named);
    if (name == function)
        return true;
    const std::string scoped = "::" + function;
    return name.size() > scoped.size() && name.compare(name.size() - scoped.size(), scoped.size(), scoped) == 0;
}

// The first frame that names the function; null when none does.
inline const ReportFrame* FindFrame(const std::vector<ReportFrame>& frames, const std::string& function)
{
    for (const ReportFrame& frame : frames) {
        if (NamesFunction(frame.mFunction, function))
            return &frame;
    }
    return nullptr;
}

} // namespace OrvoTest
