#include "playsolvers/Solver.h"

namespace PlaySolvers {

std::vector<Entry> StorySolvers()
{
    return {};
}

} // namespace PlaySolvers
