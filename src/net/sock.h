// IPv4 addresses as numbers, dotted texts and host names, this host's own address, the
// classes of socket errors, and the few socket options every link sets.
#pragma once

#include "platform/socket.h"

#include <cstdint>
#include <string>

// An IPv4 address is a u32 in network byte order: the first dotted number is its lowest byte
// on this little-endian host.
inline constexpr uint32_t kIpLoopback = 0x0100007F;      // 127.0.0.1
inline constexpr int kIpTextBuffers = 4;                 // ipToString results held at once
inline constexpr int kIpTextSize = 64;
inline constexpr int kIpFromStringTextMax = 99;          // longer texts are cut
inline constexpr int kSockAddrTextSize = 128;
inline constexpr uint32_t kHostIpListMaxAgeSeconds = 60;
inline constexpr double kReverseLookupSlowSeconds = 6.0;
inline constexpr int kSockLogCategoryPackets = 6;        // "packets" in the log's category table
inline constexpr int kSockDisconnectLogLevel = 3;

// Two addresses of this host and when they were read (seconds since 2000 with the server's
// offset; 0 while not read). The first is the one the program uses as its own address.
struct HostIpList {
    uint32_t ips[2];
    uint32_t lastUpdateTime;
};

// Readies the system's sockets once per process; on failure prints "Winsock error.." and
// tries again on the next call.
void sockStart();

// "%d.%d.%d.%d", in the next of four rotating buffers of the calling thread: the fifth call
// overwrites the first result.
const char* ipToString(uint32_t ip);

// The address of a dotted text ("a.b.c.d", or the shorter forms "a.b.c", "a.b" and "a", each
// number decimal, octal with a leading 0 or hexadecimal with 0x) or of a host name (a text
// not starting with a digit). "localhost" (in any case) and "127.0.0.1" give 127.0.0.1.
// Answers 0 when the text is no valid address, and 0 with one error report when the name does
// not resolve: 0 is never a valid peer, while 255.255.255.255 is the broadcast address and a
// valid answer for that text.
uint32_t ipFromString(const char* text);

// The name of an address from a reverse lookup, or its dotted text. The first lookup decides
// for the rest of the run: one that takes 6 seconds or more turns lookups off.
const char* ipToHostName(uint32_t ip);

// This host's own address, re-read when the last reading is more than 60 seconds old; 0 when
// it cannot be read.
uint32_t getLocalIp();
// Reads this host's first two addresses into the list: {second, first} when the second is a
// private address, else {first, second} (the second repeats the first when there is only
// one). 1 on success; 0, with an error report, when they cannot be read. The time is left
// to the caller.
int setHostIpList(HostIpList* list);
// Where setHostIpList reads the host's addresses, as osHostIpv4Addresses does (null: the
// system's interfaces). Installing one forgets the address read last. For tests.
using SockHostAddressReader = int (*)(uint32_t* addresses, int max, int* error);
void sockSetHostAddressReader(SockHostAddressReader reader);

// True for exactly 127.0.0.1 and for 10.0.0.0/8, 172.16.0.0/12 and 192.168.0.0/16.
bool isLocalIp(uint32_t ip);

// True for the codes that mean the connection is gone (network reset, connection aborted,
// connection reset) and for a datagram too long for its buffer. The three disconnect codes
// are logged to "packets" at level 3 when that level is on.
bool sockIsDisconnectError(int code);

// The log module's side of the network layer: the "packets" category and the log folder. The
// log module installs it; while it is not installed nothing is logged and the network layer's
// files (statistics, dumps) go to "logs/" under the working directory. The record must stay
// valid; a null member leaves its part uninstalled.
struct SockLogHooks {
    bool (*categoryEnabled)(int category, int level);
    void (*categoryWrite)(int category, int level, const char* text);
    const char* (*logFolder)();
};
void sockSetLogHooks(const SockLogHooks* hooks);
const SockLogHooks* sockLogHooks();
// The "packets" category through those hooks, for every module of the network layer: whether
// it is on at a level, and a line to it (formatted only when it is on).
bool netLogEnabled(int level);
void netLogPrintf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The folder for the network layer's files, ending in '/'.
inline constexpr const char kNetDefaultLogFolder[] = "logs/";
std::string netLogFolder();

// Family 2, the port in network byte order, the address, the rest zero.
void sockAddrInit(SocketAddress* address, uint32_t ip, int port);
// "%i.%i.%i.%i:%i" of the address and its port, in the calling thread's one 128-byte buffer.
const char* sockAddrToString(const SocketAddress* address);

bool sockBind(SocketHandle socket, const SocketAddress* address);
bool sockSetNonBlocking(SocketHandle socket);
bool sockSetNoDelay(SocketHandle socket);
// The state of a non-blocking connect: 1 connected, -1 failed (or not a socket that can be
// waited on), 0 still being made. It never waits.
int sockConnectStatus(SocketHandle socket);
