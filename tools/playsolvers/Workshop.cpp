#include "playsolvers/Solver.h"

namespace PlaySolvers {

std::vector<Entry> WorkshopSolvers()
{
    return {};
}

} // namespace PlaySolvers
