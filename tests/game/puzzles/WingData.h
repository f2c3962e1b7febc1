// The puzzle wings' tests play the data the tools really write: each runs the sample data tool
// and its wing's tool into a folder of its own, as scripts/make-sample-data.sh does.
#pragma once

#include "support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace WingData {

// Runs a data tool into `folder` and packs the scenes it lists on its "scenes to pack" line.
// False, with the failing command in `failed`, when the tool or a packing fails.
inline bool RunTool(const std::string& tool, const std::string& folder, std::string* failed = nullptr)
{
    auto fail = [&](const std::string& command) {
        if (failed)
            *failed = command;
        return false;
    };
    const std::string log = folder + "/" + tool + ".log";
    const std::string command = OrvoTest::ToolPath(tool) + " \"" + folder + "\" > \"" + log + "\"";
    if (std::system(command.c_str()) != 0)
        return fail(command);
    std::ifstream in(log);
    const std::string marker = tool + ": scenes to pack:";
    bool listed = false;
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, marker.size(), marker) != 0)
            continue;
        listed = true;
        std::istringstream scenes(line.substr(marker.size()));
        for (std::string scene; scenes >> scene;) {
            const std::string pack = OrvoTest::ToolPath("qelpack") + " \"" + folder + "/Data/" + scene + "/" + scene +
                                     ".txt\" \"" + folder + "\" " + scene + " > /dev/null";
            if (std::system(pack.c_str()) != 0)
                return fail(pack);
        }
    }
    in.close();
    std::remove(log.c_str());
    return listed || fail(command + " (no scenes to pack)");
}

} // namespace WingData
