// A stand-in for the desktop portal on a private bus: owns org.freedesktop.portal.Desktop,
// answers one Wallpaper.SetWallpaperURI call with a request handle and writes what it was asked
// into the record file. Writes "ready" there once it owns its name; gives up after 20 seconds.
//   fake_portal <bus address> <record file>
#include <dbus/dbus.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

// Appends and closes the file for each record, so a test polling it sees the line at once and
// "ready" stays in front.
void Record(const char* path, const std::string& line)
{
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// Walks parent, uri and the options in turn and gives one "key=value" line for each, such as
// "show-preview=false". An argument of the wrong type ends the walk, with a note after what was
// read so far.
std::string Describe(DBusMessage* call)
{
    DBusMessageIter args;
    if (!dbus_message_iter_init(call, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
        return "bad arguments";
    const char* parent = nullptr;
    dbus_message_iter_get_basic(&args, &parent);
    std::string out = std::string("parent=") + parent;
    if (!dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
        return out + " bad uri";
    const char* uri = nullptr;
    dbus_message_iter_get_basic(&args, &uri);
    out += std::string("\nuri=") + uri;
    if (!dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
        return out + "\nbad options";
    DBusMessageIter dict;
    dbus_message_iter_recurse(&args, &dict);
    // Past the last entry the type is no longer a dict entry, which ends the loop; an empty array
    // adds nothing.
    while (dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry, variant;
        dbus_message_iter_recurse(&dict, &entry);
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        dbus_message_iter_next(&entry);
        // The value of each entry is wrapped in a variant, which has to be entered before its type
        // can be seen. A value neither string nor boolean leaves the text after "=" empty.
        dbus_message_iter_recurse(&entry, &variant);
        out += std::string("\n") + key + "=";
        if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
            const char* v = nullptr;
            dbus_message_iter_get_basic(&variant, &v);
            out += v;
        } else if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) {
            // D-Bus writes a 32-bit value here, so a plain bool would be too small.
            dbus_bool_t b = FALSE;
            dbus_message_iter_get_basic(&variant, &b);
            out += b ? "true" : "false";
        }
        dbus_message_iter_next(&dict);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* bus = dbus_connection_open_private(argv[1], &err);
    // A connection opened by address is not yet known to the bus; it must register before it can
    // ask for a name.
    if (!bus || !dbus_bus_register(bus, &err))
        return 1;
    // Without queueing, a name already taken fails at once instead of leaving this process waiting
    // behind its owner.
    if (dbus_bus_request_name(bus, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        return 1;
    Record(argv[2], "ready");
    const std::time_t end = std::time(nullptr) + 20;
    // Waits at most 200 ms at a time, so the deadline is looked at even on a quiet bus. A lost
    // connection ends the loop as well, with exit code 1.
    while (std::time(nullptr) < end && dbus_connection_read_write(bus, 200)) {
        while (DBusMessage* m = dbus_connection_pop_message(bus)) {
            if (dbus_message_is_method_call(m, "org.freedesktop.portal.Wallpaper", "SetWallpaperURI")) {
                // Recorded before the reply goes out, so a caller that has its answer finds the
                // request in the file.
                Record(argv[2], Describe(m));
                DBusMessage* reply = dbus_message_new_method_return(m);
                const char* handle = "/org/freedesktop/portal/desktop/request/1_1/wallpaper";
                dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID);
                dbus_connection_send(bus, reply, nullptr);
                // Sending only queues the reply; the flush writes it out before the connection
                // closes.
                dbus_connection_flush(bus);
                dbus_message_unref(reply);
                dbus_message_unref(m);
                // A private connection must be closed by its owner before the last reference is
                // dropped.
                dbus_connection_close(bus);
                dbus_connection_unref(bus);
                return 0;
            }
            dbus_message_unref(m);
        }
    }
    return 1;
}
