// Network-layer fixtures: sockets bound to 127.0.0.1, waiting for readability, and a stand-in
// for the log module's "packets" category that keeps the lines written to it.
#pragma once

#include "net/sock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vtrtest {

// A socket of the given kind bound to a loopback address (127.0.0.1 unless given) on a port of
// the system's choice, or on the port given.
inline SocketHandle bindLoopback(bool stream, SocketAddress* bound, uint32_t ip = kIpLoopback, int port = 0) {
    SocketHandle s = stream ? osSocketOpenStream() : osSocketOpenDatagram();
    SocketAddress any;
    sockAddrInit(&any, ip, port);
    EXPECT_TRUE(sockBind(s, &any));
    EXPECT_TRUE(osSocketLocalAddress(s, bound));
    return s;
}

// Waits (at most two seconds unless told) until the socket has something to read.
inline bool waitReadable(SocketHandle s, int milliseconds = 2000) {
    SocketSet read;
    osSocketSetClear(&read);
    osSocketSetAdd(&read, s);
    return osSocketSelect(&read, nullptr, nullptr, int64_t(milliseconds) * 1000) == 1;
}

// While one exists, the "packets" category is on up to `level` and every line written to it is
// kept as "<category> <level> <text>"; the log folder is `folder` (empty: none installed). One
// at a time.
class PacketsLog {
public:
    explicit PacketsLog(int level, const std::string& folder = {}) {
        store().clear();
        levelRef() = level;
        folderRef() = folder;
        sockSetLogHooks(&kHooks);
    }
    ~PacketsLog() { sockSetLogHooks(nullptr); }
    PacketsLog(const PacketsLog&) = delete;
    PacketsLog& operator=(const PacketsLog&) = delete;

    void setLevel(int level) { levelRef() = level; }
    const std::vector<std::string>& lines() const { return store(); }
    void clear() { store().clear(); }

private:
    static int& levelRef() {
        static int level = 0;
        return level;
    }
    static std::string& folderRef() {
        static std::string folder;
        return folder;
    }
    static const char* folder() { return folderRef().empty() ? nullptr : folderRef().c_str(); }
    static std::vector<std::string>& store() {
        static std::vector<std::string> kept;
        return kept;
    }
    static bool enabled(int category, int level) {
        return category == kSockLogCategoryPackets && level <= levelRef();
    }
    static void write(int category, int level, const char* text) {
        store().push_back(std::to_string(category) + " " + std::to_string(level) + " " + text);
    }
    static constexpr SockLogHooks kHooks = {&PacketsLog::enabled, &PacketsLog::write, &PacketsLog::folder};
};

}  // namespace vtrtest
