// Fuzzes the readers of what the desktop's input method sends: a bus message made of the bytes
// through the signal reader (texts and candidate tables), and the bytes as an address file.
#include "platform/media/imeclient.h"

#include <dbus/dbus.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* message = dbus_message_demarshal(reinterpret_cast<const char*>(data), int(size), &error);
    dbus_error_free(&error);
    if (message) {
        PlatImeSignal signal;
        const bool read = platImeReadSignal(message, &signal);
        if (!read && signal.kind != PlatImeSignalKind::Nothing) __builtin_trap();
        if (signal.table.entries.size() > size_t(kPlatImeCandidatesMax)) __builtin_trap();
        if (signal.table.cursor >= int(signal.table.entries.size())) __builtin_trap();
        dbus_message_unref(message);
    }
    const std::string address = platImeAddressFromFile(std::string(reinterpret_cast<const char*>(data), size));
    if (address.find('\n') != std::string::npos) __builtin_trap();
    return 0;
}
