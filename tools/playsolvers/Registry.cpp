/*
 * Breaks clicks and drags into pointer steps with game updates between, and finds solvers by name
 * across the four room groups.
 */
#include "playsolvers/Solver.h"

#include "app/Strings.h"

namespace PlaySolvers {

void Hand::Click(int x, int y, int button)
{
    Move(x, y);
    Frames(1);
    Down(x, y, button);
    Frames(1);
    Up(x, y, button);
    Frames(1);
}

void Hand::Drag(int fromX, int fromY, int toX, int toY, int steps)
{
    Move(fromX, fromY);
    Frames(1);
    Down(fromX, fromY, 1);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target: 0 to 10 in 8
        // steps gives 1, 2, 3, 5, 6, 7, 8, 10.
        Move(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        Frames(1);
    }
    Up(toX, toY, 1);
    Frames(1);
}

const Solver* FindSolver(const std::string& puzzle)
{
    // Built on the first call and never changed after, so returned pointers stay valid.
    static const std::vector<Entry> all = [] {
        std::vector<Entry> entries;
        for (auto group : {&WorkshopSolvers, &StudySolvers, &GardenSolvers, &StorySolvers})
            for (Entry& e : group())
                entries.push_back(std::move(e));
        return entries;
    }();
    for (const Entry& e : all)
        if (Orvo::ToLower(e.puzzle) == Orvo::ToLower(puzzle))
            return &e.solve;
    return nullptr;
}

} // namespace PlaySolvers
