// The desktop picture, set through the XDG desktop portal's Wallpaper interface on the session
// bus (org.freedesktop.portal.Desktop, SetWallpaperURI). The caller opens the picture instead
// where no portal answers.
#pragma once

#include <string>

namespace Orvo::Platform {

// Asks the portal to make the picture at the absolute path the desktop background. True once the
// portal has taken the request; false, with the reason, when there is no session bus, no portal
// on it, or it refused. Waits at most a few seconds; never starts a bus of its own.
bool SetDesktopPicture(const std::string& path, std::string* error = nullptr);

// The bus the portal is looked for on, in D-Bus address form; "" restores the session bus
// ($DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus when that socket exists).
void SetPortalBusAddress(const std::string& address);

// "file://" and the path with every byte outside the unreserved set and '/' percent-encoded.
std::string FileUri(const std::string& absolutePath);

} // namespace Orvo::Platform
