// IPv4 addresses as numbers, dotted texts and host names, this host's own address, the
// classes of socket errors, and the few socket options every link sets.
#include "net/sock.h"

#include "platform/netif.h"
#include "system/error.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Converts IPv4 addresses between numbers, dotted text and host names, finds this host's own
// address, and wraps the socket calls and packet log used by links. An address number holds its
// four bytes in memory in dotted order, so it can go straight into a socket address. The host
// address list is cached under a lock, while start-up, the log hooks and the reverse-lookup switch
// are atomics that can be read without one. Text results mostly live in per-thread buffers, so
// they must be used or copied before later calls on that thread overwrite them.
constexpr int kHostNameSize = 1025;
constexpr int kLogLineSize = kWinErrorTextSize + 64;
constexpr int kDottedPartsMax = 4;

// ---- start-up

std::mutex g_startLock;
std::atomic<bool> g_started{false};

// ---- texts

uint32_t ipFromBytes(const uint8_t bytes[4]) {
    // Copying bytes instead of shifting keeps them in dotted order whatever the machine's byte
    // order. bytesOfIp is the exact inverse.
    uint32_t ip;
    std::memcpy(&ip, bytes, sizeof(ip));
    return ip;
}

void bytesOfIp(uint32_t ip, uint8_t bytes[4]) { std::memcpy(bytes, &ip, sizeof(ip)); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalsNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
    // At least one text has ended here, so they are equal only if both have: "local" does not
    // match "localhost".
    return *a == *b;
}

int digitValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Larger than the bases used, so a character that is no digit ends the number loop.
    return 99;
}

// The classic dotted forms: up to four numbers, each decimal, octal (leading 0) or
// hexadecimal (0x); the last one fills the bytes that are left. Whitespace ends the address
// and whatever follows it is ignored.
bool parseDotted(const char* text, uint32_t* ip) {
    uint32_t parts[kDottedPartsMax];
    int count = 0;
    const char* p = text;
    for (;;) {
        // A number must start with a digit, which rejects an empty text, "1..2" and a trailing
        // dot.
        if (!isDigit(*p)) return false;
        int base = 10;
        // The zero is consumed as a prefix. A plain "0" therefore counts as octal with no further
        // digits and still yields 0, while "010" yields 8.
        if (*p == '0') {
            ++p;
            if (*p == 'x' || *p == 'X') {
                base = 16;
                ++p;
            } else {
                base = 8;
            }
        }
        uint64_t value = 0;
        while (digitValue(*p) < base) {
            value = value * uint64_t(base) + uint64_t(digitValue(*p));
            // Checked after each digit, so the 64-bit value cannot overflow however long the
            // number is.
            if (value > 0xFFFFFFFFu) return false;
            ++p;
        }
        if (isDigit(*p)) return false;   // 8 or 9 in an octal number
        parts[count++] = uint32_t(value);
        if (*p != '.') break;
        // A dot after the fourth number would start a fifth, and a number followed by a dot fills
        // just one byte.
        if (count == kDottedPartsMax || value > 0xFF) return false;
        ++p;
    }
    if (*p != '\0' && !isSpace(*p)) return false;

    // The last number's limit depends on how many came before it.
    constexpr uint32_t kLastPartMax[kDottedPartsMax] = {0xFFFFFFFFu, 0xFFFFFFu, 0xFFFFu, 0xFFu};
    uint32_t last = parts[count - 1];
    if (last > kLastPartMax[count - 1]) return false;
    uint32_t hostOrder = last;
    // "10.258" has two parts: 10 goes to the top byte and 258, which is 0x102, fills the lower
    // three, giving 10.0.1.2.
    for (int i = 0; i < count - 1; ++i) hostOrder |= parts[i] << (24 - 8 * i);
    const uint8_t bytes[4] = {uint8_t(hostOrder >> 24), uint8_t(hostOrder >> 16), uint8_t(hostOrder >> 8),
                              uint8_t(hostOrder)};
    *ip = ipFromBytes(bytes);
    return true;
}

// ---- this host's addresses

std::mutex g_hostLock;
// A lastUpdateTime of 0 means that no list has been read.
HostIpList g_hostIps{};   // guarded by g_hostLock
std::atomic<SockHostAddressReader> g_hostReader{nullptr};

// ---- reverse lookups

constexpr int kLookupUndecided = -1;
std::atomic<int> g_reverseLookups{kLookupUndecided};   // then 1 on, 0 off

// ---- log

std::atomic<const SockLogHooks*> g_logHooks{nullptr};

}  // namespace

// ---- start-up

void sockStart() {
    if (g_started.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(g_startLock);
    // Tested again because another thread may have finished start-up while this one waited for the
    // lock. A failed start-up leaves the flag false, so the next call tries again.
    if (g_started.load(std::memory_order_relaxed)) return;
    if (osSocketStartup()) g_started.store(true, std::memory_order_release);
    else std::printf("Winsock error..\n");
}

// ---- addresses and texts

const char* ipToString(uint32_t ip) {
    static thread_local char buffers[kIpTextBuffers][kIpTextSize];
    static thread_local int next = 0;
    char* text = buffers[next];
    // The buffers are used in turn, so one print call can hold several addresses. A text is
    // overwritten after kIpTextBuffers further calls on the same thread.
    next = (next + 1) % kIpTextBuffers;
    uint8_t b[4];
    bytesOfIp(ip, b);
    std::snprintf(text, kIpTextSize, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return text;
}

uint32_t ipFromString(const char* text) {
    char copy[kIpFromStringTextMax + 1];
    std::snprintf(copy, sizeof(copy), "%s", text ? text : "");
    // The loopback name means the loopback address: a server on this host listening only
    // there must still be reachable by that name.
    if (equalsNoCase(copy, "localhost") || std::strcmp(copy, "127.0.0.1") == 0) return kIpLoopback;
    if (!isDigit(copy[0])) {
        uint32_t ip = 0;
        int error = 0;
        if (osSocketResolveIpv4(copy, &ip, &error)) return ip;
        winErrorPrintf(error, "ipFromString", __FILE__, __LINE__);
        return 0;
    }
    uint32_t ip = 0;
    return parseDotted(copy, &ip) ? ip : 0;
}

const char* ipToHostName(uint32_t ip) {
    int state = g_reverseLookups.load(std::memory_order_acquire);
    if (state == 0) return ipToString(ip);
    int64_t start = state == kLookupUndecided ? timerCpuTicks64() : 0;
    static thread_local char name[kHostNameSize];
    bool found = osSocketHostNameOfIpv4(ip, name, sizeof(name));
    if (state == kLookupUndecided) {
        // A resolver that cannot answer makes every lookup wait for its time-out, so one slow
        // first answer turns them off.
        double took = timerTicksToSeconds(timerCpuTicks64() - start);
        int decided = took < kReverseLookupSlowSeconds ? 1 : 0;
        // Several threads may time their first lookup at once; only the first decision is kept.
        // The name found by a slow lookup is still returned below.
        g_reverseLookups.compare_exchange_strong(state, decided, std::memory_order_acq_rel);
    }
    return found ? name : ipToString(ip);
}

bool isLocalIp(uint32_t ip) {
    uint8_t b[4];
    bytesOfIp(ip, b);
    if (ip == kIpLoopback) return true;
    if (b[0] == 10) return true;
    // The mask accepts second bytes 16 to 31: 20 & 0xF0 is 16, while 32 & 0xF0 is 32.
    if (b[0] == 172 && (b[1] & 0xF0) == 16) return true;
    return b[0] == 192 && b[1] == 168;
}

// ---- this host's addresses

int setHostIpList(HostIpList* list) {
    SockHostAddressReader reader = g_hostReader.load(std::memory_order_acquire);
    if (!reader) reader = &osHostIpv4Addresses;
    uint32_t found[2] = {0, 0};
    int error = 0;
    int count = reader(found, 2, &error);
    if (count <= 0) {
        // A negative count is a failure with its own error code; zero means the host reported no
        // address, so the no-data code stands in.
        winErrorPrintf(count < 0 ? error : kSocketErrNoData, "setHostIpList", __FILE__, __LINE__);
        return 0;
    }
    uint32_t first = found[0];
    // A single address fills both entries.
    uint32_t second = count > 1 ? found[1] : first;
    // Only the second address is tested. A public address followed by a private one is swapped, so
    // that getLocalIp, which returns entry 0, gives the private one.
    if (isLocalIp(second)) {
        list->ips[0] = second;
        list->ips[1] = first;
    } else {
        list->ips[0] = first;
        list->ips[1] = second;
    }
    return 1;
}

uint32_t getLocalIp() {
    // Held during the address query too, so threads that find the list too old do not all query at
    // once.
    std::lock_guard<std::mutex> lock(g_hostLock);
    uint32_t now = timerServerSecondsSince2000();
    // Unsigned: a clock set back makes the difference huge, so the list is read again.
    if (g_hostIps.lastUpdateTime == 0 || now - g_hostIps.lastUpdateTime > kHostIpListMaxAgeSeconds) {
        if (!setHostIpList(&g_hostIps)) {
            // Forgets the old list, so the next call queries again instead of returning an
            // outdated address.
            g_hostIps.lastUpdateTime = 0;
            return 0;
        }
        g_hostIps.lastUpdateTime = now;
    }
    return g_hostIps.ips[0];
}

void sockSetHostAddressReader(SockHostAddressReader reader) {
    // Taking the lock keeps a getLocalIp in progress from storing the old reader's result after
    // the reset. The emptied list makes the next call use the new reader.
    std::lock_guard<std::mutex> lock(g_hostLock);
    g_hostReader.store(reader, std::memory_order_release);
    g_hostIps = HostIpList{};
}

// ---- errors

bool sockIsDisconnectError(int code) {
    bool disconnect = code == kSocketErrNetReset || code == kSocketErrConnAborted || code == kSocketErrConnReset;
    if (disconnect) netLogPrintf(kSockDisconnectLogLevel, "disconnect error %i:%s", code, osSocketLastErrorText());
    // An oversized message also counts as a disconnect for the caller, but is not logged as one.
    return disconnect || code == kSocketErrMessageSize;
}

// Only the pointer is kept, so the hooks must stay alive and in place while they are set.
void sockSetLogHooks(const SockLogHooks* hooks) { g_logHooks.store(hooks, std::memory_order_release); }
const SockLogHooks* sockLogHooks() { return g_logHooks.load(std::memory_order_acquire); }

namespace {

// Returns the very table it tested, so netLogPrintf writes through the same hooks even if others
// are set meanwhile.
const SockLogHooks* packetsLogAt(int level) {
    const SockLogHooks* hooks = g_logHooks.load(std::memory_order_acquire);
    if (!hooks || !hooks->categoryEnabled || !hooks->categoryWrite) return nullptr;
    return hooks->categoryEnabled(kSockLogCategoryPackets, level) ? hooks : nullptr;
}

}  // namespace

bool netLogEnabled(int level) { return packetsLogAt(level) != nullptr; }

void netLogPrintf(int level, const char* format, ...) {
    const SockLogHooks* hooks = packetsLogAt(level);
    // Leaving here spares the formatting work when the level is off.
    if (!hooks) return;
    char line[kLogLineSize];
    va_list args;
    va_start(args, format);
    bufVPrintf(line, sizeof(line), -1, format, args);
    va_end(args);
    hooks->categoryWrite(kSockLogCategoryPackets, level, line);
}

std::string netLogFolder() {
    const SockLogHooks* hooks = g_logHooks.load(std::memory_order_acquire);
    const char* folder = hooks && hooks->logFolder ? hooks->logFolder() : nullptr;
    std::string path = folder && *folder ? folder : kNetDefaultLogFolder;
    // Either kind of slash counts as an ending, so callers can append a file name directly. back()
    // needs a path that is not empty, hence the default for an empty folder name.
    if (path.back() != '/' && path.back() != '\\') path += '/';
    return path;
}

// ---- socket addresses and options

void sockAddrInit(SocketAddress* address, uint32_t ip, int port) {
    std::memset(address, 0, sizeof(*address));
    address->family = kSocketFamilyIpv4;
    // The port is stored high byte first, as the network expects: 8080 is 0x1F90 and becomes 1F,
    // 90. The address needs no such step, being in that order already.
    const uint8_t portBytes[2] = {uint8_t(uint16_t(port) >> 8), uint8_t(port)};
    std::memcpy(&address->port, portBytes, sizeof(portBytes));
    address->address = ip;
}

const char* sockAddrToString(const SocketAddress* address) {
    // One buffer per thread, unlike ipToString: two calls within one print would show the same
    // address twice.
    static thread_local char text[kSockAddrTextSize];
    uint8_t b[4];
    bytesOfIp(address->address, b);
    uint8_t portBytes[2];
    std::memcpy(portBytes, &address->port, sizeof(portBytes));
    std::snprintf(text, sizeof(text), "%i.%i.%i.%i:%i", b[0], b[1], b[2], b[3], (portBytes[0] << 8) | portBytes[1]);
    return text;
}

bool sockBind(SocketHandle socket, const SocketAddress* address) { return osSocketBind(socket, address); }

bool sockSetNonBlocking(SocketHandle socket) { return osSocketSetNonBlocking(socket, true); }

bool sockSetNoDelay(SocketHandle socket) { return osSocketSetNoDelay(socket); }

int sockConnectStatus(SocketHandle socket) {
    SocketSet writable;
    osSocketSetClear(&writable);
    osSocketSetAdd(&writable, socket);
    // The zero time-out makes this a poll that does not block. The answer is 1 once connected, 0
    // while still pending and -1 on failure.
    int ready = osSocketSelect(nullptr, &writable, nullptr, 0);
    // A socket that cannot be waited on never connects.
    if (ready < 0) return -1;
    if (ready > 0) return osSocketSetHas(&writable, socket) ? 1 : -1;
    SocketSet failed;
    osSocketSetClear(&failed);
    osSocketSetAdd(&failed, socket);
    // Winsock reports a failed connect in the exception set, not the writable one, so a socket
    // that is not writable needs this second poll to tell refused from pending.
    ready = osSocketSelect(nullptr, nullptr, &failed, 0);
    if (ready < 0) return -1;
    return ready > 0 && osSocketSetHas(&failed, socket) ? -1 : 0;
}
