/*
 * Reduces a raw command line to name and value pairs. SkipProgramName cuts off the program, and
 * SplitCommandLine scans the rest once, calling the handler as each parameter ends.
 */
#include "app/CommandLine.h"

namespace Orvo {

std::string SkipProgramName(const std::string& line)
{
    size_t pos = 0;
    // Blanks inside a quoted program path must not count as its end, so the search starts behind
    // the closing quote.
    if (!line.empty() && line[0] == '"') {
        size_t close = line.find('"', 1);
        if (close == std::string::npos)
            return std::string();
        pos = close + 1;
    }
    size_t blank = line.find(' ', pos);
    if (blank == std::string::npos)
        return std::string();
    return line.substr(blank + 1);
}

void SplitCommandLine(const std::string& line,
                      const std::function<void(const std::string&, const std::string&)>& handle)
{
    bool inQuotes = false;
    bool inValue = false;
    std::string name;
    std::string value;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        bool ended = false;
        if (c == '"') {
            inQuotes = !inQuotes;
            ended = !inQuotes;
        } else if (c == ' ' && !inQuotes) {
            ended = true;
        } else if (c == '=') {
            inValue = true;
        } else if (inValue) {
            value.push_back(c);
        } else {
            name.push_back(c);
        }
        // The end of the text also ends a parameter. The line a=1 "b=2 3" c yields a with 1, b
        // with 2 3, and c with an empty value; repeated blanks yield nothing.
        if ((ended || i + 1 == line.size()) && !name.empty()) {
            handle(name, value);
            name.clear();
            value.clear();
            inValue = false;
        }
    }
}

bool IsAbsoluteDemoPath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return true;
    return (path.size() >= 2 && path[1] == ':') || (path.size() >= 3 && path[2] == '\\');
}

} // namespace Orvo
