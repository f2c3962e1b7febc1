// Placeholder bodies of in-game screen operations whose features are not built yet, one function
// each, so the screen links and runs with those features doing nothing. A feature's real bodies
// replace its entries here.
#include "game/script/ScreenSelect.h"
