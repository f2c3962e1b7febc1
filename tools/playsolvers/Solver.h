// Puzzle solvers for the walkthrough player: each solves the puzzle open in a close-up by
// pointer input alone, reading the puzzle's state to steer as a player watches the screen, and
// never writing it. The walkthrough recorder and the tests share them.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CEventListener;
namespace Orvo {
class QelFile;
class SceneObject;
} // namespace Orvo

namespace PlaySolvers {

// The player's pointer, in the in-game screen's coordinates (a scene object sits at the scene's
// offset plus its own position).
class Hand {
public:
    virtual ~Hand() = default;
    virtual void Move(int x, int y) = 0;
    virtual void Down(int x, int y, int button) = 0;
    virtual void Up(int x, int y, int button) = 0;
    // Lets `count` game updates run.
    virtual void Frames(int count) = 0;

    // Move there, press, let go, with a frame after each step, as a hand does.
    void Click(int x, int y, int button = 1);
    // Press at the start, move in `steps` even steps, let go at the end.
    void Drag(int fromX, int fromY, int toX, int toY, int steps = 8);
};

// Solves the open puzzle; false when it could not (the walkthrough then fails loudly).
using Solver = std::function<bool(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)>;

struct Entry {
    std::string puzzle; // the name a location script gives to PUZZLE=
    Solver solve;
};

// The solvers of each group of rooms, one source file a group.
std::vector<Entry> WorkshopSolvers();
std::vector<Entry> StudySolvers();
std::vector<Entry> GardenSolvers();
std::vector<Entry> StorySolvers();

// A way through a path mask for a pin from one scene point to within a few pixels of another,
// keeping `margin` pixels clear of the groove's walls (where the puzzle would push the pin
// back); empty when there is none.
std::vector<std::pair<int, int>> PlanThroughMask(Orvo::QelFile& scene, Orvo::SceneObject* mask, int fromX, int fromY,
                                                 int toX, int toY, int margin);

// Every solver; null when no solver knows the puzzle (names compared case-blind).
const Solver* FindSolver(const std::string& puzzle);

} // namespace PlaySolvers
