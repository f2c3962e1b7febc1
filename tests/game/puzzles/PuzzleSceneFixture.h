// A recording host and scenes built in a temporary folder for the puzzle tests of the rotation,
// spider and sliding puzzles. Hit tests go by object rectangles, so no pictures are needed.
#pragma once

#include "../scene/SceneFixture.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/QuietPuzzleHost.h"
#include "game/scene/QelFile.h"
#include "game/shell/CEventListener.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace PuzzleTest {

struct RecordingHost : QuietPuzzleHost {
    void RunInitAction(const std::string& action) override { log.push_back("action " + action); }
    bool ExecuteCommand(int code, const std::string& argument) override
    {
        log.push_back("cmd " + std::to_string(code) + " " + argument);
        return std::find(setFlags.begin(), setFlags.end(), argument) != setFlags.end() ? trueForSet : !trueForSet;
    }
    bool PlaySound(const std::string& name, float, float, bool, bool, bool) override
    {
        log.push_back("sound " + name);
        return true;
    }
    std::string GetString(const std::string& id) override { return "<" + id + ">"; }
    void ShowTopMessage(const std::string& text, float seconds) override
    {
        log.push_back("banner " + text + " " + std::to_string(int(seconds)));
    }
    void SetCursor(const std::string& name) override { log.push_back("cursor " + name); }

    int Count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }

    std::vector<std::string> log;
    std::vector<std::string> setFlags;
    bool trueForSet = true; // what a condition on a set flag returns (IFSET true, IFCLEAR false)
};

// Installs the host, writes the scene and loads it.
struct PuzzleScene {
    explicit PuzzleScene(const SceneTest::SceneSpec& spec) : spec(spec)
    {
        SetPuzzleHost(&host);
        dir.Write("PZ", spec);
        scene = Reload();
    }
    ~PuzzleScene() { SetPuzzleHost(nullptr); }

    std::unique_ptr<Orvo::QelFile> Reload()
    {
        auto s = std::make_unique<Orvo::QelFile>(nullptr, "PZ", false);
        s->rectangleHitTest = true;
        return s;
    }
    template <class T> std::unique_ptr<T> Make(const char* name)
    {
        CEventListener* p = MakePuzzle(name, scene.get());
        T* t = dynamic_cast<T*>(p);
        if (!t)
            delete p;
        return std::unique_ptr<T>(t);
    }

    SceneTest::SceneSpec spec;
    RecordingHost host;
    SceneTest::SceneDir dir;
    std::unique_ptr<Orvo::QelFile> scene;
};

} // namespace PuzzleTest
