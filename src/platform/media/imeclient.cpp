// IBus over D-Bus (libdbus): the input context, its key calls and the readers of its signals.
#include "platform/media/imeclient.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/clock.h"

namespace {

// The same name serves as the service and as the interface that CreateInputContext is called on;
// calls to the context itself go through kContextInterface.
constexpr const char* kService = "org.freedesktop.IBus";
constexpr const char* kContextInterface = "org.freedesktop.IBus.InputContext";
// Preedit text, the lookup table and focus: the engine sends us what the game draws itself.
constexpr uint32_t kCapabilities = 1u | 4u | 8u;
// Press and release are both sent as ProcessKeyEvent; this bit, added to the modifier state, is
// what tells a release from a press.
constexpr uint32_t kReleaseMask = 1u << 30;

// A key call still waiting for its reply. The entry holds a reference to call, so code that
// removes an entry must release it first, as dropPending and platImeKeyAnswer do.
struct PendingKey {
    uint32_t serial;
    DBusPendingCall* call;
    uint32_t sentAt;
};

// A non-null connection is what counts as connected. platImeDisconnect leaves nextSerial and
// answered alone, so a serial handed out before the bus was lost can still be asked about
// afterwards.
struct Client {
    DBusConnection* connection = nullptr;
    std::string context;  // the input context's object path
    bool focused = false;
    uint32_t nextSerial = 0;
    std::vector<PendingKey> pending;
    std::vector<std::pair<uint32_t, PlatImeAnswer>> answered;  // kept until asked once
    // Borrowed from the caller of platImePoll and set just while that call dispatches; onMessage
    // must cope with null.
    std::vector<PlatImeSignal>* into = nullptr;
    PlatImeCandidates candidates;
    // The last rectangle sent. Filling it with -1 makes the next real rectangle differ, so it is
    // sent again.
    int cursor[4] = {-1, -1, -1, -1};
};

Client g_client;

// ---- Readers (outside data: every step checks the type it expects)

bool enterStruct(DBusMessageIter* variant, DBusMessageIter* fields, const char* name) {
    // An IBus object arrives as a variant around a struct: type name, attachments, then its own
    // fields. On success fields stands on the first of its own fields. The variant iterator itself
    // is not advanced, so callers step past it.
    DBusMessageIter inner;
    // The type is checked before each recurse because libdbus allows recursing into container
    // values only.
    if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_VARIANT) return false;
    dbus_message_iter_recurse(variant, &inner);
    if (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_STRUCT) return false;
    dbus_message_iter_recurse(&inner, fields);
    if (dbus_message_iter_get_arg_type(fields) != DBUS_TYPE_STRING) return false;
    const char* type = nullptr;
    dbus_message_iter_get_basic(fields, &type);
    if (!type || std::strcmp(type, name) != 0) return false;
    dbus_message_iter_next(fields);
    // The attachments dictionary that every serialised object carries.
    if (dbus_message_iter_get_arg_type(fields) != DBUS_TYPE_ARRAY) return false;
    dbus_message_iter_next(fields);
    return true;
}

// T must be the storage libdbus writes for the given type: const char* for a string, dbus_bool_t
// for a boolean (four bytes, too wide for a C++ bool). The iterator moves on only after a
// successful read.
template <class T>
bool readBasic(DBusMessageIter* it, int type, T* out) {
    if (dbus_message_iter_get_arg_type(it) != type) return false;
    dbus_message_iter_get_basic(it, out);
    dbus_message_iter_next(it);
    return true;
}

// An IBusText: its string (the attribute list after it is not needed).
bool readText(DBusMessageIter* variant, std::string* out) {
    DBusMessageIter fields;
    if (!enterStruct(variant, &fields, "IBusText")) return false;
    // The pointer refers to memory inside the message, so the text is copied into *out while the
    // message is still alive.
    const char* text = nullptr;
    if (!readBasic(&fields, DBUS_TYPE_STRING, &text) || !text) return false;
    *out = text;
    return true;
}

// The table is built in a local and moved to *out at the very end, so a malformed one leaves *out
// untouched.
bool readTable(DBusMessageIter* variant, PlatImeCandidates* out) {
    DBusMessageIter fields;
    if (!enterStruct(variant, &fields, "IBusLookupTable")) return false;
    dbus_uint32_t pageSize = 0, cursor = 0;
    dbus_bool_t cursorVisible = 0, round = 0;
    dbus_int32_t orientation = 0;
    // The reads follow the order of the serialised fields. Round and orientation are read just to
    // get past them to the list of candidates.
    if (!readBasic(&fields, DBUS_TYPE_UINT32, &pageSize) || !readBasic(&fields, DBUS_TYPE_UINT32, &cursor) ||
        !readBasic(&fields, DBUS_TYPE_BOOLEAN, &cursorVisible) || !readBasic(&fields, DBUS_TYPE_BOOLEAN, &round) ||
        !readBasic(&fields, DBUS_TYPE_INT32, &orientation))
        return false;
    if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_ARRAY) return false;
    DBusMessageIter list;
    dbus_message_iter_recurse(&fields, &list);
    PlatImeCandidates table;
    // The iterator reports an invalid type at the end of the list, which stops the loop. Entries
    // past the limit are not read, so a cursor pointing at one of them counts as no cursor below.
    while (dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_VARIANT &&
           table.entries.size() < size_t(kPlatImeCandidatesMax)) {
        std::string entry;
        if (!readText(&list, &entry)) return false;
        table.entries.push_back(std::move(entry));
        // readText looks inside the variant without leaving it, so the step to the next entry is
        // made here.
        dbus_message_iter_next(&list);
    }
    const size_t count = table.entries.size();
    // A hidden cursor gives -1, yet the page is still worked out from its position: with 12
    // entries, pages of 5 and a hidden cursor at 7, cursor is -1 and pageStart is 5.
    table.cursor = cursorVisible && cursor < count ? int(cursor) : -1;
    // A page size of 0 would divide by zero two lines down.
    const uint32_t page = pageSize ? pageSize : 1;
    // A cursor outside the entries falls back to the first page. Inside them, 7 with pages of 5
    // gives 7 / 5 * 5 = 5.
    const uint32_t at = cursor < count ? cursor : 0;
    table.pageStart = int(at / page * page);
    *out = std::move(table);
    return true;
}

// ---- The connection

DBusMessage* contextCall(const char* method) {
    // The caller owns the new message, which is null when libdbus runs out of memory.
    return dbus_message_new_method_call(kService, g_client.context.c_str(), kContextInterface, method);
}

// A call whose answer nobody waits for.
void sendQuietly(DBusMessage* message) {
    // Takes over the caller's reference, and accepts null so that a failed allocation needs no
    // check at the call.
    if (!message) return;
    dbus_message_set_no_reply(message, TRUE);
    dbus_connection_send(g_client.connection, message, nullptr);
    dbus_message_unref(message);
}

void answer(uint32_t serial, PlatImeAnswer a) { g_client.answered.emplace_back(serial, a); }

// Gives every waiting key a final NotTaken before the connection goes, so a caller still asking
// about its serial gets an answer and can let the game have the key. Cancelling comes before the
// release because it needs the call to be alive.
void dropPending() {
    for (PendingKey& k : g_client.pending) {
        dbus_pending_call_cancel(k.call);
        dbus_pending_call_unref(k.call);
        answer(k.serial, PlatImeAnswer::NotTaken);
    }
    g_client.pending.clear();
}

// Runs inside dbus_connection_dispatch, driven by platImePoll. Messages that are not signals of
// our context are passed on, so libdbus can treat them in its own way.
DBusHandlerResult onMessage(DBusConnection*, DBusMessage* message, void*) {
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const char* path = dbus_message_get_path(message);
    // The null test must come first: comparing a std::string with a null pointer is undefined.
    if (!path || g_client.context != path) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    PlatImeSignal signal;
    if (platImeReadSignal(message, &signal)) {
        // The copy is taken before the signal is moved into the caller's vector, which would empty
        // its table. It is kept even when nobody collects the signals.
        if (signal.kind == PlatImeSignalKind::Table) g_client.candidates = signal.table;
        if (g_client.into) g_client.into->push_back(std::move(signal));
    }
    // Also answered for a signal that could not be read: it was addressed to our context, so no
    // other handler needs it.
    return DBUS_HANDLER_RESULT_HANDLED;
}

// Takes over message and blocks for up to kPlatImeConnectMs, so it belongs to connecting and not
// to a frame. A timeout or an error reply gives null; otherwise the caller must release the reply.
DBusMessage* callAndWait(DBusMessage* message) {
    if (!message) return nullptr;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(g_client.connection, message, kPlatImeConnectMs, &error);
    dbus_message_unref(message);
    dbus_error_free(&error);
    return reply;
}

std::string machineId() {
    DBusError error;
    dbus_error_init(&error);
    // The string is libdbus memory and goes back through dbus_free, which accepts null. A failure
    // becomes an empty id, which platImeBusAddress treats as no address.
    char* id = dbus_try_get_local_machine_id(&error);
    dbus_error_free(&error);
    std::string out = id ? id : "";
    dbus_free(id);
    return out;
}

}  // namespace

// Works on the message alone and touches no client state. Values are gathered in s and moved out
// at the end, so a signal that fails halfway leaves *out with kind Nothing and no partial text.
bool platImeReadSignal(DBusMessage* message, PlatImeSignal* out) {
    *out = PlatImeSignal{};
    if (!message || dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL) return false;
    const char* interface = dbus_message_get_interface(message);
    const char* member = dbus_message_get_member(message);
    if (!interface || !member || std::strcmp(interface, kContextInterface) != 0) return false;
    DBusMessageIter args;
    // False when the message has no arguments. The show and hide signals are recognised by name
    // alone and do not look at it.
    const bool any = dbus_message_iter_init(message, &args);
    PlatImeSignal s;
    if (!std::strcmp(member, "CommitText")) {
        if (!any || !readText(&args, &s.text)) return false;
        s.kind = PlatImeSignalKind::Commit;
    } else if (!std::strcmp(member, "UpdatePreeditText")) {
        if (!any || !readText(&args, &s.text)) return false;
        // readText left the iterator on the text's variant; the cursor follows it and has to be
        // read to reach the visible flag.
        dbus_message_iter_next(&args);
        dbus_uint32_t cursor = 0;
        dbus_bool_t visible = 0;
        if (!readBasic(&args, DBUS_TYPE_UINT32, &cursor) || !readBasic(&args, DBUS_TYPE_BOOLEAN, &visible))
            return false;
        s.visible = visible != 0;
        s.kind = PlatImeSignalKind::Preedit;
    } else if (!std::strcmp(member, "ShowPreeditText")) {
        s.kind = PlatImeSignalKind::PreeditShown;
    } else if (!std::strcmp(member, "HidePreeditText")) {
        s.kind = PlatImeSignalKind::PreeditHidden;
    } else if (!std::strcmp(member, "UpdateLookupTable")) {
        if (!any || !readTable(&args, &s.table)) return false;
        // Steps past the table's variant, which readTable does not do itself.
        dbus_message_iter_next(&args);
        dbus_bool_t visible = 0;
        if (!readBasic(&args, DBUS_TYPE_BOOLEAN, &visible)) return false;
        s.visible = visible != 0;
        s.kind = PlatImeSignalKind::Table;
    } else if (!std::strcmp(member, "ShowLookupTable")) {
        s.kind = PlatImeSignalKind::TableShown;
    } else if (!std::strcmp(member, "HideLookupTable")) {
        s.kind = PlatImeSignalKind::TableHidden;
    } else {
        return false;
    }
    *out = std::move(s);
    return true;
}

std::string platImeAddressFromFile(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Matches at the start of the line only, so a commented-out "# IBUS_ADDRESS=" is passed
        // over.
        if (line.rfind("IBUS_ADDRESS=", 0) != 0) continue;
        // 13 is the length of "IBUS_ADDRESS=". The first matching line decides, even when nothing
        // follows the equals sign.
        std::string address = line.substr(13);
        while (!address.empty() && (address.back() == '\r' || address.back() == ' ')) address.pop_back();
        return address;
    }
    return {};
}

std::string platImeBusAddress() {
    // A variable that is set but empty counts as unset, here and for the others below.
    const char* env = std::getenv("IBUS_ADDRESS");
    if (env && *env) return env;
    // The daemon writes its address under the configuration folder, named after the machine,
    // the display's host and the display's number.
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) config = std::string(home) + "/.config";
    else return {};
    // WAYLAND_DISPLAY is used whole: "wayland-0" makes a file name ending in "-unix-wayland-0".
    // DISPLAY is split: ":0.0" gives host "unix" and number "0", while "box:10.0" gives "box" and
    // "10".
    std::string host = "unix", number;
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
        number = wayland;
    } else if (const char* display = std::getenv("DISPLAY"); display && *display) {
        const std::string d = display;
        // The last colon separates host and number, so colons within the host stay with it.
        const size_t colon = d.rfind(':');
        if (colon == std::string::npos) return {};
        if (colon > 0) host = d.substr(0, colon);
        number = d.substr(colon + 1);
        if (const size_t dot = number.find('.'); dot != std::string::npos) number.resize(dot);
    } else {
        return {};
    }
    const std::string id = machineId();
    // Host and number come from the environment and become part of a file name; a slash would lead
    // out of the folder. A WAYLAND_DISPLAY holding a full path therefore yields no address.
    if (id.empty() || number.empty() || host.find('/') != std::string::npos || number.find('/') != std::string::npos)
        return {};
    std::ifstream file(config + "/ibus/bus/" + id + "-" + host + "-" + number);
    if (!file) return {};
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return platImeAddressFromFile(text.substr(0, 4096));
}

bool platImeConnect() {
    if (g_client.connection) return true;
    const std::string address = platImeBusAddress();
    if (address.empty()) return false;
    DBusError error;
    dbus_error_init(&error);
    // A private connection belongs to this client alone, which is what permits platImeDisconnect
    // to close it; libdbus forbids closing shared ones.
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    dbus_error_free(&error);
    if (!connection) return false;
    // Losing the bus must not end the game; platImePoll notices the loss and disconnects.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    // Stored before the first call because callAndWait sends through g_client.connection, and
    // because fail relies on platImeDisconnect to release it.
    g_client.connection = connection;
    const auto fail = [] {
        platImeDisconnect();
        return false;
    };
    // A connection opened by address has not registered with the bus. Hello must be the first
    // message on it; the bus refuses others before that.
    DBusMessage* hello = callAndWait(dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                                  "org.freedesktop.DBus", "Hello"));
    if (!hello) return fail();
    // Points into the reply, so the name is handed to libdbus before hello is released.
    const char* unique = nullptr;
    if (dbus_message_get_args(hello, nullptr, DBUS_TYPE_STRING, &unique, DBUS_TYPE_INVALID) && unique)
        dbus_bus_set_unique_name(connection, unique);
    dbus_message_unref(hello);

    DBusMessage* create = dbus_message_new_method_call(kService, "/org/freedesktop/IBus", kService, "CreateInputContext");
    const char* name = "vtrclient";
    if (create) dbus_message_append_args(create, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusMessage* made = callAndWait(create);
    if (!made) return fail();
    const char* path = nullptr;
    // The path also lives inside the reply and is copied into context before the reply goes.
    // contextCall sends to that path from here on.
    const bool ok = dbus_message_get_args(made, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID) && path;
    if (ok) g_client.context = path;
    dbus_message_unref(made);
    if (!ok) return fail();

    // Added once context is known, since onMessage compares each signal's path with it.
    dbus_connection_add_filter(connection, &onMessage, nullptr, nullptr);
    // Asks the bus to route the signals of this one context to us, rather than those of every
    // input context.
    const std::string rule = "type='signal',interface='" + std::string(kContextInterface) + "',path='" +
                             g_client.context + "'";
    DBusMessage* match = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "AddMatch");
    const char* r = rule.c_str();
    if (match) dbus_message_append_args(match, DBUS_TYPE_STRING, &r, DBUS_TYPE_INVALID);
    sendQuietly(match);
    DBusMessage* caps = contextCall("SetCapabilities");
    const dbus_uint32_t c = kCapabilities;
    if (caps) dbus_message_append_args(caps, DBUS_TYPE_UINT32, &c, DBUS_TYPE_INVALID);
    sendQuietly(caps);
    // One pass without waiting pushes out the two calls just queued.
    dbus_connection_read_write(connection, 0);
    return true;
}

// Also the clean-up for a connect that failed halfway, so it must work with an empty context. The
// waiting keys are settled while the connection still exists, and a private connection has to be
// closed before its last reference is dropped.
void platImeDisconnect() {
    if (!g_client.connection) return;
    dropPending();
    dbus_connection_remove_filter(g_client.connection, &onMessage, nullptr);
    dbus_connection_close(g_client.connection);
    dbus_connection_unref(g_client.connection);
    g_client.connection = nullptr;
    g_client.context.clear();
    g_client.focused = false;
    g_client.candidates = PlatImeCandidates{};
    for (int& v : g_client.cursor) v = -1;
}

bool platImeConnected() { return g_client.connection != nullptr; }
bool platImeFocused() { return g_client.connection && g_client.focused; }

// Repeating the current state sends nothing. On leaving, Reset goes out before FocusOut so that an
// unfinished composition is dropped while the context still has the focus.
void platImeFocus(bool on) {
    if (!g_client.connection || g_client.focused == on) return;
    g_client.focused = on;
    if (!on) sendQuietly(contextCall("Reset"));
    sendQuietly(contextCall(on ? "FocusIn" : "FocusOut"));
    for (int& v : g_client.cursor) v = -1;
}

void platImeSetCursor(int x, int y, int width, int height) {
    if (!platImeFocused()) return;
    const int now[4] = {x, y, width, height};
    // Can be called every frame: an unchanged rectangle causes no bus traffic.
    if (std::equal(now, now + 4, g_client.cursor)) return;
    std::copy(now, now + 4, g_client.cursor);
    DBusMessage* m = contextCall("SetCursorLocation");
    const dbus_int32_t a = x, b = y, c = width, d = height;
    if (m)
        dbus_message_append_args(m, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b, DBUS_TYPE_INT32, &c, DBUS_TYPE_INT32,
                                 &d, DBUS_TYPE_INVALID);
    sendQuietly(m);
}

// Returns 0 when the context has no focus or the key has no symbol; the key was then not handed
// over and there is nothing to ask about.
uint32_t platImeSendKey(uint32_t keysym, uint32_t keycode, uint32_t state, bool release) {
    if (!platImeFocused() || !keysym) return 0;
    DBusMessage* m = contextCall("ProcessKeyEvent");
    if (!m) return 0;
    const dbus_uint32_t v = keysym, c = keycode, s = release ? state | kReleaseMask : state;
    dbus_message_append_args(m, DBUS_TYPE_UINT32, &v, DBUS_TYPE_UINT32, &c, DBUS_TYPE_UINT32, &s, DBUS_TYPE_INVALID);
    DBusPendingCall* call = nullptr;
    // libdbus can report success and still leave call null when the connection is already closed,
    // so both are tested.
    const bool sent = dbus_connection_send_with_reply(g_client.connection, m, &call, int(kPlatImeKeyLateMs)) && call;
    dbus_message_unref(m);
    if (!sent) return 0;
    // 0 means not sent, so it is skipped when the counter wraps: after 4294967295 comes 1.
    if (++g_client.nextSerial == 0) ++g_client.nextSerial;
    g_client.pending.push_back({g_client.nextSerial, call, clockMilliseconds()});
    // Sends the key now instead of at the next poll, which leaves the engine more of its time
    // limit.
    dbus_connection_read_write(g_client.connection, 0);
    return g_client.nextSerial;
}

// Settled answers are searched first, then waiting calls. A final answer is handed out once: the
// entry is removed, and asking again with the same serial gives NotTaken.
PlatImeAnswer platImeKeyAnswer(uint32_t serial) {
    for (size_t i = 0; i < g_client.answered.size(); ++i)
        if (g_client.answered[i].first == serial) {
            const PlatImeAnswer a = g_client.answered[i].second;
            g_client.answered.erase(g_client.answered.begin() + long(i));
            return a;
        }
    for (size_t i = 0; i < g_client.pending.size(); ++i) {
        PendingKey& k = g_client.pending[i];
        if (k.serial != serial) continue;
        PlatImeAnswer a = PlatImeAnswer::Pending;
        // Nothing here reads the bus, so platImePoll has to run between two questions for a reply
        // to show up.
        if (dbus_pending_call_get_completed(k.call)) {
            // Stealing passes the reply to us, so it is released below.
            DBusMessage* reply = dbus_pending_call_steal_reply(k.call);
            dbus_bool_t taken = 0;
            // Taken needs a normal reply holding a true boolean. An error reply, including the one
            // libdbus makes up for a timeout, counts as NotTaken.
            a = reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
                        dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &taken, DBUS_TYPE_INVALID) && taken
                    ? PlatImeAnswer::Taken
                    : PlatImeAnswer::NotTaken;
            if (reply) dbus_message_unref(reply);
        } else if (clockMilliseconds() - k.sentAt > kPlatImeKeyLateMs) {
            // Reached once more than 250 ms have passed: a key sent at 1000 is still Pending at
            // 1250 and given up at 1251. Cancelling makes libdbus ignore a reply that comes later.
            dbus_pending_call_cancel(k.call);
            a = PlatImeAnswer::NotTaken;
        }
        if (a != PlatImeAnswer::Pending) {
            // k refers into the vector, so the call is released before the entry is erased.
            dbus_pending_call_unref(k.call);
            g_client.pending.erase(g_client.pending.begin() + long(i));
        }
        return a;
    }
    return PlatImeAnswer::NotTaken;  // never sent, or the bus was lost
}

void platImePoll(std::vector<PlatImeSignal>* signals) {
    if (!g_client.connection) return;
    g_client.into = signals;
    // The state is noted but acted on last, so signals that arrived before the bus was lost still
    // reach the caller.
    const bool alive = dbus_connection_read_write(g_client.connection, 0) &&
                       dbus_connection_get_is_connected(g_client.connection);
    // Each round handles one queued message, which may run onMessage; the loop goes on until the
    // queue is empty or libdbus lacks memory.
    while (dbus_connection_dispatch(g_client.connection) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    g_client.into = nullptr;
    if (!alive) platImeDisconnect();
}

// The reference stays valid, but the next Table signal replaces its contents and a disconnect
// empties them.
const PlatImeCandidates& platImeCandidates() { return g_client.candidates; }
