/*
 * Sets the desktop background through one blocking D-Bus call to the XDG desktop portal.
 * SetDesktopPicture finds a bus address, opens and registers its own connection, builds the
 * arguments with FileUri and the two Append helpers, and judges the reply by its signature. The
 * address override is the state that lasts between calls, so it has its own mutex.
 */
#include "platform/Wallpaper.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Orvo::Platform {

namespace {

constexpr int kReplyTimeoutMs = 3000;

std::mutex gBusMutex;
// Empty means no override: SessionBusAddress then goes on to the environment.
std::string gBusAddress;

// Tries the override, then the environment variable, then the per-user socket; the first that
// exists wins. An empty result means there is no bus, which SetDesktopPicture reports as an error.
std::string SessionBusAddress()
{
    {
        std::lock_guard<std::mutex> lock(gBusMutex);
        if (!gBusAddress.empty())
            return gBusAddress;
    }
    const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (env && *env)
        return env;
    // The usual per-user bus; without it there is no bus to ask (and none is launched).
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat st;
        // The type is checked too, so an ordinary file called bus is not taken for one. With
        // XDG_RUNTIME_DIR=/run/user/1000 the result is unix:path=/run/user/1000/bus.
        if (stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            return "unix:path=" + socket;
    }
    return std::string();
}

// Writes one string-to-variant entry. Containers must be closed in the reverse order of opening,
// and libdbus takes the address of a value, hence a pointer to the char pointer.
void AppendStringOption(DBusMessageIter* dict, const char* key, const char* value)
{
    DBusMessageIter entry, variant;
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING, &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dict, &entry);
}

void AppendBoolOption(DBusMessageIter* dict, const char* key, bool value)
{
    DBusMessageIter entry, variant;
    // libdbus reads a 32-bit dbus_bool_t through the pointer, so the address of a C++ bool would
    // not do.
    const dbus_bool_t b = value ? TRUE : FALSE;
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING, &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &b);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dict, &entry);
}

} // namespace

void SetPortalBusAddress(const std::string& address)
{
    std::lock_guard<std::mutex> lock(gBusMutex);
    gBusAddress = address;
}

std::string FileUri(const std::string& absolutePath)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unsigned, so bytes from 0x80 up give a table index of 0 to 15 after the shift rather than a
    // negative one.
    for (unsigned char c : absolutePath) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

bool SetDesktopPicture(const std::string& path, std::string* error)
{
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.empty() || path[0] != '/')
        return fail("not an absolute path: " + path);
    const std::string address = SessionBusAddress();
    if (address.empty())
        return fail("no session bus");

    // One error object serves connecting, registering and calling, since the first failure stops
    // the sequence.
    DBusError err;
    dbus_error_init(&err);
    // A private connection of our own: closed again here, and never ending the process.
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &err);
    if (!bus) {
        const std::string why = err.message ? err.message : "cannot connect";
        dbus_error_free(&err);
        return fail("session bus: " + why);
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    bool ok = false;
    std::string why;
    // A connection opened by address has not introduced itself yet; the bus accepts no method
    // calls until it is registered.
    if (!dbus_bus_register(bus, &err)) {
        why = std::string("session bus: ") + (err.message ? err.message : "cannot register");
    } else if (DBusMessage* call = dbus_message_new_method_call("org.freedesktop.portal.Desktop",
                                                                 "/org/freedesktop/portal/desktop",
                                                                 "org.freedesktop.portal.Wallpaper", "SetWallpaperURI")) {
        const std::string uri = FileUri(path);
        const char* parent = "";
        const char* uriText = uri.c_str();
        DBusMessageIter args, dict;
        dbus_message_iter_init_append(call, &args);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parent);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &uriText);
        // The signature describes one element of the array: a dictionary entry from string to
        // variant.
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
        AppendBoolOption(&dict, "show-preview", false);
        AppendStringOption(&dict, "set-on", "background");
        dbus_message_iter_close_container(&args, &dict);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kReplyTimeoutMs, &err);
        // The call is ours to release whether or not a reply came.
        dbus_message_unref(call);
        if (!reply) {
            why = std::string("portal: ") + (err.message ? err.message : "no answer");
        } else {
            // The portal answers with the handle of its request; anything else is no portal.
            ok = dbus_message_has_signature(reply, DBUS_TYPE_OBJECT_PATH_AS_STRING);
            if (!ok)
                why = "portal: unexpected answer";
            dbus_message_unref(reply);
        }
    } else {
        why = "out of memory";
    }
    dbus_error_free(&err);
    // libdbus wants a private connection closed before its last reference goes. Failed
    // registrations and calls come through here as well.
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return ok ? true : fail(why);
}

} // namespace Orvo::Platform
