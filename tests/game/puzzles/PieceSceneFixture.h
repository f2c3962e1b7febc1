// A scene of named square pieces (10x10, opaque) for the puzzle tests, with a host that records
// what a puzzle reports, plays and shows.
#pragma once

#include "../scene/SceneFixture.h"
#include "game/puzzles/QuietPuzzleHost.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/shell/CEventListener.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <memory>
#include <string>
#include <vector>

namespace PieceTest {

// Builds a scene from a list of piece names and positions, writes it to a scene directory and
// opens it with an in-memory picture. A separate host turns the calls a puzzle makes into text
// entries that tests can count. PieceScene installs no host itself, so a test that wants the calls
// recorded passes a RecordingHost to HostGuard. The remaining helpers check puzzles that save
// nothing, by comparing files byte for byte.
struct Piece {
    std::string name;
    int x, y;
};

struct PieceScene {
    SceneTest::SceneDir dir;
    SceneTest::ImageApp app;
    // Declared last so that it is destroyed first, while the app it points to still exists.
    std::unique_ptr<Orvo::QelFile> scene;

    explicit PieceScene(const std::vector<Piece>& pieces)
    {
        SceneTest::SceneSpec s;
        std::vector<std::string> names;
        for (const Piece& p : pieces) {
            // Pieces with the same name share one name entry: A, B, A gives two names and three
            // objects with name indices 0, 1, 0.
            int nameIndex = -1;
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == p.name)
                    nameIndex = int(i);
            if (nameIndex < 0) {
                nameIndex = int(names.size());
                names.push_back(p.name);
                s.AddName(p.name, {{0, 0, 10, 10}});
            }
            s.Add(uint16_t(nameIndex), int16_t(p.x), int16_t(p.y));
        }
        // The scene files and the atlas picture are put in place before the scene that uses them
        // is constructed.
        dir.Write("PZ", s);
        app.mWidth = 1280;
        app.mHeight = 800;
        app.pictures["Data/PZ/PZ"] = {10, 10, std::vector<uint32_t>(100, 0xFFFFFFFFu)};
        scene = std::make_unique<Orvo::QelFile>(&app, "PZ", true);
    }
    Orvo::SceneObject* Obj(const std::string& name) const { return scene->FindObject(name.c_str()); }
    int Index(const std::string& name) const { return scene->FindObjectIndex(name.c_str()); }
    Orvo::QelFile* get() const { return scene.get(); }
};

struct RecordingHost : QuietPuzzleHost {
    void RunInitAction(const std::string& action) override { log.push_back("action " + action); }
    bool ExecuteCommand(int code, const std::string& argument) override
    {
        log.push_back("cmd " + std::to_string(code) + " " + argument);
        // The test sets truth beforehand to choose the answer every command gets.
        return truth;
    }
    bool PlaySound(const std::string& name, float, float, bool, bool, bool) override
    {
        log.push_back("sound " + name);
        return true;
    }
    // Wrapping the id makes looked-up text recognisable: id HINT shown as a banner is logged as
    // "banner <HINT>".
    std::string GetString(const std::string& id) override { return "<" + id + ">"; }
    void ShowTopMessage(const std::string& text, float) override { log.push_back("banner " + text); }
    void SetCursor(const std::string& name) override { log.push_back("cursor " + name); }
    int Count(const std::string& entry) const
    {
        int n = 0;
        // Entries must match in full, prefix included; a match adds 1.
        for (const std::string& e : log)
            n += e == entry;
        return n;
    }
    std::vector<std::string> log;
    bool truth = false;
};

inline std::string FileBytes(const std::string& path)
{
    // An unreadable file yields an empty string, so two failed saves would compare equal; the
    // caller therefore asserts both saves first.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// These puzzles keep nothing of their own in a saved game: saving writes no key, and loading a
// store of odd values succeeds without touching the puzzle's state.
inline void ExpectNoSavedKeys(CEventListener& puzzle, const std::string& folder)
{
    KeyValueStore store;
    EXPECT_TRUE(puzzle.SaveState(&store));
    // An untouched store serves as the reference, so the check needs no knowledge of the file
    // format.
    KeyValueStore empty;
    ASSERT_TRUE(store.Save((folder + "/saved.dat").c_str()));
    ASSERT_TRUE(empty.Save((folder + "/empty.dat").c_str()));
    EXPECT_EQ(FileBytes(folder + "/saved.dat"), FileBytes(folder + "/empty.dat"));
    KeyValueStore odd;
    // The value is too large for 32 bits and ends in a letter, so it is no clean number under any
    // of these keys.
    for (const char* key : {"selection", "solved", "clock", "digits", "S9_0_0"})
        odd.SetString(key, "-99999999999x");
    EXPECT_TRUE(puzzle.LoadState(&odd));
}

// The host must outlive the guard. On exit the guard installs null, not the previous host, so
// nested guards leave none installed once the inner one ends.
struct HostGuard {
    explicit HostGuard(PuzzleHost* h) { SetPuzzleHost(h); }
    ~HostGuard() { SetPuzzleHost(nullptr); }
};

} // namespace PieceTest
