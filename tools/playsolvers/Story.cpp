// Solvers of the story's own locations outside the wings.
#include "playsolvers/Solver.h"

#include "game/puzzles/CTiles.h"
#include "game/scene/QelFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <queue>
#include <unordered_map>
#include <vector>

namespace PlaySolvers {

namespace {

constexpr int kCells = CTiles::kCells, kColumns = 3;
using Grid = std::array<int, kCells>; // the tile in each cell, -1 for the free one

uint64_t Key(const Grid& g)
{
    uint64_t k = 0;
    for (int t : g)
        k = k << 4 | uint64_t(t + 1);
    return k;
}

// How far every tile is from its home, in slides.
int Distance(const Grid& g)
{
    int d = 0;
    for (int i = 0; i < kCells; ++i)
        if (g[i] >= 0)
            d += std::abs(i / kColumns - g[i] / kColumns) + std::abs(i % kColumns - g[i] % kColumns);
    return d;
}

int Gap(const Grid& g) { return int(std::find(g.begin(), g.end(), -1) - g.begin()); }

std::vector<int> Neighbours(int cell)
{
    std::vector<int> n;
    if (cell % kColumns > 0)
        n.push_back(cell - 1);
    if (cell % kColumns < kColumns - 1)
        n.push_back(cell + 1);
    if (cell >= kColumns)
        n.push_back(cell - kColumns);
    if (cell + kColumns < kCells)
        n.push_back(cell + kColumns);
    return n;
}

// The cells to click, in order, to bring every tile home; a best-first search weighted toward
// the distance left finds a short enough way at once. Empty when there is none.
std::vector<int> Plan(const Grid& start)
{
    struct Node {
        int score;
        int cost;
        Grid grid;
        bool operator<(const Node& o) const { return score > o.score; }
    };
    std::unordered_map<uint64_t, std::pair<uint64_t, int>> from; // state -> (previous, clicked cell)
    std::priority_queue<Node> open;
    from[Key(start)] = {0, -1};
    open.push({2 * Distance(start), 0, start});
    while (!open.empty() && from.size() < 2000000) {
        Node node = open.top();
        open.pop();
        if (Distance(node.grid) == 0) {
            std::vector<int> clicks;
            for (uint64_t k = Key(node.grid); from[k].second >= 0; k = from[k].first)
                clicks.push_back(from[k].second);
            std::reverse(clicks.begin(), clicks.end());
            return clicks;
        }
        const int gap = Gap(node.grid);
        for (int cell : Neighbours(gap)) {
            Grid next = node.grid;
            std::swap(next[gap], next[cell]);
            if (from.emplace(Key(next), std::make_pair(Key(node.grid), cell)).second)
                open.push({node.cost + 1 + 2 * Distance(next), node.cost + 1, next});
        }
    }
    return {};
}

// The lens's prism panels: twelve cells, one free; a click slides a panel beside the free cell
// into it.
bool SolveSlidingTiles(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* tiles = dynamic_cast<CTiles*>(&puzzle);
    if (!tiles)
        return false;
    auto read = [&] {
        Grid g;
        for (int i = 0; i < kCells; ++i)
            g[i] = tiles->Cell(i).tile;
        return g;
    };
    for (int attempt = 0; attempt < 3 && !tiles->IsSolved(); ++attempt) {
        for (int cell : Plan(read())) {
            const Grid before = read();
            const TileCell& c = tiles->Cell(cell);
            hand.Click(scene.offsetX + int(c.x), scene.offsetY + int(c.y));
            // The game may take the press a frame late; the slide ends when the panel is in.
            for (int frame = 0; frame < 300 && (read() == before || tiles->MovingCell() >= 0); ++frame)
                hand.Frames(1);
            if (read() == before)
                break; // the click missed: plan again from what the grid shows
        }
    }
    for (int frame = 0; frame < 100 && !tiles->IsSolved(); ++frame)
        hand.Frames(1);
    return tiles->IsSolved();
}

} // namespace

std::vector<Entry> StorySolvers()
{
    return {
        {"tiles", SolveSlidingTiles},
    };
}

} // namespace PlaySolvers
