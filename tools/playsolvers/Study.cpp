#include "playsolvers/Solver.h"

namespace PlaySolvers {

std::vector<Entry> StudySolvers()
{
    return {};
}

} // namespace PlaySolvers
