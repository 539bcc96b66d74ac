// The stand-in input method: a dbus-daemon of the test's own and a service thread answering
// the IBus calls an input method client makes.
#include "support/ibusstandin.h"

#include <dbus/dbus.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "support/child.h"

namespace vtrtest {

namespace {

// Runs a private dbus-daemon as a child process, claims the IBus name on it and answers method
// calls from one service thread. The constructor starts the daemon, reads its address, connects
// and then starts the thread; a failure on the way leaves the address empty and no thread running.
// For each message the thread takes the mutex, finds the context by its object path and lets the
// key engine send its signals before the reply goes out. The test reads the counters and flags
// under the same mutex.
constexpr const char* kService = "org.freedesktop.IBus";
constexpr const char* kContextInterface = "org.freedesktop.IBus.InputContext";
constexpr unsigned kPageSize = 5;

// The state of one input context, stored under its object path. The owner is the bus name of the
// client that created it and receives its signals. The cursor indexes the candidates of the
// reading and means nothing while the reading is empty.
struct Context {
    std::string owner;
    std::string reading;
    unsigned cursor = 0;
};

void appendString(DBusMessageIter* it, const char* text) { dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &text); }

// An empty D-Bus array still carries its element type, so the container is opened with the
// signature and closed at once.
void appendEmpty(DBusMessageIter* it, const char* signature) {
    DBusMessageIter inner;
    dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, signature, &inner);
    dbus_message_iter_close_container(it, &inner);
}

// An IBusText in its variant: name, attachments, the text and an empty attribute list.
void appendText(DBusMessageIter* it, const std::string& text) {
    DBusMessageIter variant, fields, attrs, attrFields;
    // The signature has to match the fields appended below in type and order. Containers close
    // innermost first, because a parent may not be appended to while a child is open.
    dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "(sa{sv}sv)", &variant);
    dbus_message_iter_open_container(&variant, DBUS_TYPE_STRUCT, nullptr, &fields);
    appendString(&fields, "IBusText");
    appendEmpty(&fields, "{sv}");
    appendString(&fields, text.c_str());
    dbus_message_iter_open_container(&fields, DBUS_TYPE_VARIANT, "(sa{sv}av)", &attrs);
    dbus_message_iter_open_container(&attrs, DBUS_TYPE_STRUCT, nullptr, &attrFields);
    appendString(&attrFields, "IBusAttrList");
    appendEmpty(&attrFields, "{sv}");
    appendEmpty(&attrFields, "v");
    dbus_message_iter_close_container(&attrs, &attrFields);
    dbus_message_iter_close_container(&fields, &attrs);
    dbus_message_iter_close_container(&variant, &fields);
    dbus_message_iter_close_container(it, &variant);
}

// The cursor counts through the whole list, not within a page: 7 with five to a page is the third
// entry of the second page.
void appendTable(DBusMessageIter* it, const std::vector<std::string>& entries, unsigned cursor) {
    DBusMessageIter variant, fields, list;
    dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "(sa{sv}uubbiavav)", &variant);
    dbus_message_iter_open_container(&variant, DBUS_TYPE_STRUCT, nullptr, &fields);
    appendString(&fields, "IBusLookupTable");
    appendEmpty(&fields, "{sv}");
    const dbus_uint32_t page = kPageSize, at = cursor;
    const dbus_bool_t visible = TRUE, round = FALSE;
    const dbus_int32_t orientation = 0;
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_UINT32, &page);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_UINT32, &at);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_BOOLEAN, &visible);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_BOOLEAN, &round);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_INT32, &orientation);
    dbus_message_iter_open_container(&fields, DBUS_TYPE_ARRAY, "v", &list);
    for (const std::string& e : entries) appendText(&list, e);
    dbus_message_iter_close_container(&fields, &list);
    appendEmpty(&fields, "v");
    dbus_message_iter_close_container(&variant, &fields);
    dbus_message_iter_close_container(it, &variant);
}

}  // namespace

// The mutex guards the contexts, counters and flags, which the service thread and the test share.
// The connection and address are set before the thread starts and do not change while it runs;
// stop is atomic.
struct IbusStandIn::State {
    std::unique_ptr<Child> daemon;
    std::string address;
    DBusConnection* connection = nullptr;
    std::thread thread;
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    std::map<std::string, Context> contexts;
    int made = 0;
    unsigned capabilities = 0;
    bool focused = false;
    int keys = 0;
    bool answering = true;

    // Addresses the signal to the context's owner, so it is not broadcast. The caller owns the
    // result and hands it to send, which releases it.
    DBusMessage* signal(const std::string& path, const Context& c, const char* member) {
        DBusMessage* m = dbus_message_new_signal(path.c_str(), kContextInterface, member);
        dbus_message_set_destination(m, c.owner.c_str());
        return m;
    }
    void send(DBusMessage* m) {
        dbus_connection_send(connection, m, nullptr);
        dbus_message_unref(m);
    }
    void preedit(const std::string& path, const Context& c) {
        DBusMessage* m = signal(path, c, "UpdatePreeditText");
        DBusMessageIter it;
        dbus_message_iter_init_append(m, &it);
        appendText(&it, c.reading);
        // The cursor sits at the end, counted in characters; bytes will do because a reading holds
        // only a to z.
        const dbus_uint32_t cursor = dbus_uint32_t(c.reading.size());
        const dbus_bool_t visible = c.reading.empty() ? FALSE : TRUE;
        dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &cursor);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_BOOLEAN, &visible);
        send(m);
    }
    void table(const std::string& path, const Context& c) {
        if (c.reading.empty()) {
            send(signal(path, c, "HideLookupTable"));
            return;
        }
        DBusMessage* m = signal(path, c, "UpdateLookupTable");
        DBusMessageIter it;
        dbus_message_iter_init_append(m, &it);
        appendTable(&it, candidatesFor(c.reading), c.cursor);
        const dbus_bool_t visible = TRUE;
        dbus_message_iter_append_basic(&it, DBUS_TYPE_BOOLEAN, &visible);
        send(m);
    }
    // The engine: true when it took the key.
    bool key(const std::string& path, Context& c, uint32_t keyval, uint32_t state) {
        // Bit 30 is the IBus release mask. Releases change nothing, and the release of the space
        // that has just committed is not taken, since the reading is empty by then.
        if (state & (1u << 30)) return !c.reading.empty();  // releases of composing keys
        // Bit 2 is the Control mask, so Ctrl with a letter is never composed.
        if (keyval >= 'a' && keyval <= 'z' && !(state & 4u)) {
            c.reading += char(keyval);
            c.cursor = 0;
            preedit(path, c);
            table(path, c);
            return true;
        }
        // Past this point the reading is not empty, so the list has twelve entries and the index
        // and modulo below stay in range.
        if (c.reading.empty()) return false;
        const std::vector<std::string> list = candidatesFor(c.reading);
        switch (keyval) {
            case 0x20: {  // space: commit
                DBusMessage* m = signal(path, c, "CommitText");
                DBusMessageIter it;
                dbus_message_iter_init_append(m, &it);
                appendText(&it, list[c.cursor]);
                send(m);
                // Cleared after the commit signal, so that the next two calls send an invisible
                // preedit and hide the table.
                c.reading.clear();
                preedit(path, c);
                table(path, c);
                return true;
            }
            case 0xff53:  // Right
            case 0xff54:  // Down
                // Wraps at the end: from 11, the last of twelve, to 0.
                c.cursor = (c.cursor + 1) % unsigned(list.size());
                table(path, c);
                return true;
            case 0xff08:  // BackSpace
                // Taking away the only letter empties the reading, and the two calls below then
                // hide the preedit and the table.
                c.reading.pop_back();
                c.cursor = 0;
                preedit(path, c);
                table(path, c);
                return true;
            case 0xff1b:  // Escape
                c.reading.clear();
                preedit(path, c);
                table(path, c);
                return true;
            default:
                return false;
        }
    }
    void handle(DBusMessage* m) {
        // Signals from the bus also arrive here and get no reply.
        if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL) return;
        const char* interface = dbus_message_get_interface(m);
        const char* member = dbus_message_get_member(m);
        const char* path = dbus_message_get_path(m);
        if (!interface || !member || !path) return;
        DBusMessage* reply = dbus_message_new_method_return(m);
        // Held while the engine runs; key and its helpers must not lock again, as std::mutex is
        // not recursive.
        std::lock_guard<std::mutex> lock(mutex);
        if (!std::strcmp(interface, kService) && !std::strcmp(member, "CreateInputContext")) {
            const std::string made_path = "/org/freedesktop/IBus/InputContext_" + std::to_string(++made);
            contexts[made_path].owner = dbus_message_get_sender(m) ? dbus_message_get_sender(m) : "";
            const char* p = made_path.c_str();
            dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
        } else if (!std::strcmp(interface, kContextInterface) && contexts.count(path)) {
            Context& c = contexts[path];
            if (!std::strcmp(member, "SetCapabilities")) {
                dbus_uint32_t caps = 0;
                if (dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &caps, DBUS_TYPE_INVALID)) capabilities = caps;
            } else if (!std::strcmp(member, "FocusIn")) {
                focused = true;
            } else if (!std::strcmp(member, "FocusOut")) {
                focused = false;
            } else if (!std::strcmp(member, "Reset")) {
                // Sends no signal, unlike Escape. The cursor keeps its old value until the next
                // letter sets it to 0.
                c.reading.clear();
            } else if (!std::strcmp(member, "ProcessKeyEvent")) {
                dbus_uint32_t keyval = 0, keycode = 0, state = 0;
                dbus_bool_t taken = FALSE;
                if (dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &keyval, DBUS_TYPE_UINT32, &keycode,
                                          DBUS_TYPE_UINT32, &state, DBUS_TYPE_INVALID)) {
                    ++keys;
                    // When not answering, the key is still counted but the reading stays as it
                    // was.
                    if (answering) taken = key(path, c, keyval, state) ? TRUE : FALSE;
                }
                dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &taken, DBUS_TYPE_INVALID);
            }
        }
        // Only key calls go silent. Other calls get a reply, an empty one if the member is not
        // handled above, so a blocking client does not wait for its time-out.
        const bool silent = !answering && !std::strcmp(member, "ProcessKeyEvent");
        if (!dbus_message_get_no_reply(m) && !silent) dbus_connection_send(connection, reply, nullptr);
        dbus_message_unref(reply);
    }
    void serve() {
        while (!stop.load()) {
            // Waits at most 50 ms for traffic, so stop is noticed soon after it is set. A false
            // result means the connection is gone, which ends the thread.
            if (!dbus_connection_read_write(connection, 50)) return;
            while (DBusMessage* m = dbus_connection_pop_message(connection)) {
                handle(m);
                dbus_message_unref(m);
            }
        }
    }
};

IbusStandIn::IbusStandIn() : state_(std::make_unique<State>()) {
    dbus_threads_init_default();
    state_->daemon = std::make_unique<Child>([] {
        // The bus ends with the test program, whatever ends it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The address is printed to descriptor 2, the error stream that the constructor waits on
        // for a full line.
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=2",
               "--address=unix:tmpdir=/tmp", static_cast<char*>(nullptr));
        // Reached only if execlp fails, for example when dbus-daemon is not installed.
        return 127;
    });
    if (!state_->daemon->waitForErr("\n")) return;
    std::string address = state_->daemon->errSoFar();
    address = address.substr(0, address.find('\n'));
    DBusError error;
    dbus_error_init(&error);
    // A private connection is not shared with a client in the same process, and libdbus allows
    // closing only private ones.
    DBusConnection* c = dbus_connection_open_private(address.c_str(), &error);
    if (!c || !dbus_bus_register(c, &error) ||
        dbus_bus_request_name(c, kService, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        dbus_error_free(&error);
        if (c) {
            dbus_connection_close(c);
            dbus_connection_unref(c);
        }
        return;
    }
    // With this flag on, libdbus would end the whole test program when the bus goes away.
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    state_->connection = c;
    // Set only once the name is owned, so a non-empty address means clients can find the service.
    state_->address = address;
    state_->thread = std::thread([s = state_.get()] { s->serve(); });
}

IbusStandIn::~IbusStandIn() {
    state_->stop = true;
    // Joined before the connection is closed, because the thread reads from it. After a failed
    // start there is no thread to join.
    if (state_->thread.joinable()) state_->thread.join();
    if (state_->connection) {
        dbus_connection_close(state_->connection);
        dbus_connection_unref(state_->connection);
    }
    state_->daemon.reset();  // kills the bus
}

const std::string& IbusStandIn::address() const { return state_->address; }

int IbusStandIn::contextsMade() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->made;
}

unsigned IbusStandIn::capabilities() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->capabilities;
}

bool IbusStandIn::focused() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->focused;
}

int IbusStandIn::keysSeen() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->keys;
}

void IbusStandIn::answerKeys(bool on) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->answering = on;
}

// The reading comes first, so typing "wei" and then space commits "wei"; one press of Right before
// the space commits the first invented choice instead.
std::vector<std::string> IbusStandIn::candidatesFor(const std::string& reading) {
    if (reading.empty()) return {};
    // Twelve invented choices, the reading's own letters first.
    std::vector<std::string> out = {reading};
    static const char* const kChoices[] = {"\xe7\xbb\xb4", "\xe8\x96\x87", "\xe9\x9f\xa6", "\xe4\xbc\x9f",
                                           "\xe5\x8d\xab", "\xe6\x9c\xaa", "\xe4\xbd\x8d", "\xe5\x91\xb3",
                                           "\xe4\xb8\xba", "\xe5\x9b\xb4", "\xe5\xa7\x94"};
    for (const char* c : kChoices) out.push_back(c);
    return out;
}

}  // namespace vtrtest
