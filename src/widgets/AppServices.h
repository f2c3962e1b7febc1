// Puts the real pieces of the higher layers under an application object: the DirectDraw display
// with the image library that makes images for it, and the widget manager behind the
// application's tree interface. Call once, before Init; the application owns what is installed.
#pragma once

#include <string>

#include "graphics/SharedImages.h"

namespace Orvo {

class DDInterface;
class OrvoAppBase;
class WidgetManager;

void InstallAppServices(OrvoAppBase* app);

// The installed pieces; null when not installed, and the display and library before the
// application made its window.
DDInterface* GetAppDisplay(OrvoAppBase* app);
ImageLibrary* GetAppImageLibrary(OrvoAppBase* app);
WidgetManager* GetAppWidgetManager(OrvoAppBase* app);

// The text an overlay (0 statistics, 1 demo clock) last showed; null before it exists.
const std::string* GetAppOverlayText(OrvoAppBase* app, int overlay);

// The application's shared image as a counted handle.
SharedImageHandle GetAppSharedImage(OrvoAppBase* app, const std::string& file, const std::string& variant,
                                    bool* isNew);

} // namespace Orvo
