#include "playsolvers/Solver.h"

namespace PlaySolvers {

std::vector<Entry> GardenSolvers()
{
    return {};
}

} // namespace PlaySolvers
