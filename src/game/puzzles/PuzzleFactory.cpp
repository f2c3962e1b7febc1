/*
 * Keeps a map from puzzle names to maker functions, filled by registrations during static
 * initialisation and searched when a puzzle is created. MakePuzzle wraps the plain creation in a
 * fixed random seed.
 */
#include "game/puzzles/PuzzleFactory.h"

#include "app/Random.h"
#include "game/shell/CEventListener.h"

#include <cctype>
#include <map>

namespace {

struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            // The cast matters because tolower is undefined for negative char values.
            int ca = std::tolower(static_cast<unsigned char>(a[i]));
            int cb = std::tolower(static_cast<unsigned char>(b[i]));
            if (ca != cb)
                return ca < cb;
        }
        // With an equal common part the shorter name sorts first, so "Token" comes before
        // "tokenswap".
        return a.size() < b.size();
    }
};

// Filled from static initialisers in the puzzles' source files, so it is made on first use.
std::map<std::string, PuzzleMaker, CaseLess>& Registry()
{
    static std::map<std::string, PuzzleMaker, CaseLess> registry;
    return registry;
}

} // namespace

bool RegisterPuzzle(const char* name, PuzzleMaker maker)
{
    if (!name || !*name || !maker)
        return false;
    return Registry().emplace(name, maker).second;
}

bool IsPuzzleRegistered(const std::string& name)
{
    return Registry().count(name) != 0;
}

CEventListener* CreatePuzzleByName(const std::string& name, Orvo::QelFile* scene)
{
    if (!scene)
        return nullptr;
    // A find, not operator[], so that an unknown name does not insert a null maker.
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second(scene);
}

CEventListener* MakePuzzle(const std::string& name, Orvo::QelFile* scene)
{
    int resume = Orvo::CrtRand();
    Orvo::CrtSRand(101);
    CEventListener* puzzle = CreatePuzzleByName(name, scene);
    if (puzzle)
        puzzle->mName = name;
    // Without this, the game's random numbers would carry on from the 101 sequence after each
    // creation.
    Orvo::CrtSRand(static_cast<uint32_t>(resume));
    return puzzle;
}
