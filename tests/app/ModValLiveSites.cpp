// Live constants compiled into the test program. The line directive names a file that the test
// writes into its own folder, so a re-read reads that copy and never this source.
#include "app/ModValSite.h"

namespace ModValLive {
#line 1 "modval_live_sites.txt"
int Speed() { return M(42); }
float Scale() { return M(0.5f); }
double Pair() { return M(1.5) + M2(2.25); }
const char* Name() { return M("north"); }
} // namespace ModValLive
