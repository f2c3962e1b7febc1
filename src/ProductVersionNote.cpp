// The game program's product version, from the build's project version.
#include "platform/FileVersion.h"

ORVO_PRODUCT_VERSION_NOTE(ORVO_PRODUCT_VERSION);
