// IPv4 sockets for the network links: stream and datagram sockets, their options, sets of
// sockets to wait on, host-name lookups, and errors in the network layer's numeric codes.
#pragma once

#include <cstddef>
#include <cstdint>

// A socket of this layer. Never 0, so the links may keep 0 for "no socket".
using SocketHandle = int;
inline constexpr SocketHandle kSocketInvalid = -1;

// The IPv4 socket address as it travels in memory: family, port and address in network byte
// order, eight zero bytes. The link lists key their peers by these bytes.
struct SocketAddress {
    uint16_t family;
    uint16_t port;
    uint32_t address;
    uint8_t zero[8];
};
static_assert(sizeof(SocketAddress) == 16, "the socket address is 16 bytes");
inline constexpr uint16_t kSocketFamilyIpv4 = 2;

// Error codes of the network layer: the numbers its callers test for, whatever the system.
// Codes that have no name here are the system's own and stay below 10000.
enum SocketErrorCode : int {
    kSocketErrInterrupted = 10004,
    kSocketErrBadHandle = 10009,
    kSocketErrAccess = 10013,
    kSocketErrFault = 10014,
    kSocketErrInvalid = 10022,
    kSocketErrTooManyOpen = 10024,
    kSocketErrWouldBlock = 10035,
    kSocketErrInProgress = 10036,
    kSocketErrAlready = 10037,
    kSocketErrNotSocket = 10038,
    kSocketErrDestAddrRequired = 10039,
    kSocketErrMessageSize = 10040,
    kSocketErrProtoType = 10041,
    kSocketErrNoProtoOption = 10042,
    kSocketErrProtoNotSupported = 10043,
    kSocketErrSockTypeNotSupported = 10044,
    kSocketErrOpNotSupported = 10045,
    kSocketErrPfNotSupported = 10046,
    kSocketErrAfNotSupported = 10047,
    kSocketErrAddrInUse = 10048,
    kSocketErrAddrNotAvailable = 10049,
    kSocketErrNetDown = 10050,
    kSocketErrNetUnreachable = 10051,
    kSocketErrNetReset = 10052,
    kSocketErrConnAborted = 10053,
    kSocketErrConnReset = 10054,
    kSocketErrNoBuffers = 10055,
    kSocketErrIsConnected = 10056,
    kSocketErrNotConnected = 10057,
    kSocketErrShutdown = 10058,
    kSocketErrTooManyRefs = 10059,
    kSocketErrTimedOut = 10060,
    kSocketErrConnRefused = 10061,
    kSocketErrLoop = 10062,
    kSocketErrNameTooLong = 10063,
    kSocketErrHostDown = 10064,
    kSocketErrHostUnreachable = 10065,
    kSocketErrNotEmpty = 10066,
    kSocketErrTooManyUsers = 10068,
    kSocketErrQuota = 10069,
    kSocketErrStale = 10070,
    kSocketErrRemote = 10071,
    kSocketErrHostNotFound = 11001,
    kSocketErrTryAgain = 11002,
    kSocketErrNoRecovery = 11003,
    kSocketErrNoData = 11004,
};

// The calling thread's code of its last failed call of this layer (0 before any).
int osSocketLastError();
// The system's text of that failure (the reason behind the code), at most 2,000 characters.
const char* osSocketLastErrorText();
// The code of a system error number.
int osSocketErrorFromSystem(int systemError);

// Whatever the system needs before the first socket; true when sockets can be used.
bool osSocketStartup();

// New sockets are blocking and closed on exec; kSocketInvalid on failure.
SocketHandle osSocketOpenStream();
SocketHandle osSocketOpenDatagram();
void osSocketClose(SocketHandle socket);

bool osSocketBind(SocketHandle socket, const SocketAddress* address);
// The address the socket is bound to (its port once bound to port 0).
bool osSocketLocalAddress(SocketHandle socket, SocketAddress* address);
// Lets a listener bind its port again while old connections on it linger.
bool osSocketSetReuseAddress(SocketHandle socket);
bool osSocketListen(SocketHandle socket, int backlog);
// A pending connection as a new socket, closed on exec and blocking; kSocketInvalid when none
// is pending (kSocketErrWouldBlock on a non-blocking listener) or on failure. peer may be null.
SocketHandle osSocketAccept(SocketHandle listener, SocketAddress* peer);
// True when connected; a non-blocking socket fails with kSocketErrInProgress while the
// connection is being made.
bool osSocketConnect(SocketHandle socket, const SocketAddress* address);

bool osSocketSetNonBlocking(SocketHandle socket, bool on);
bool osSocketSetNoDelay(SocketHandle socket);

// Buffer sizes. The size read back is the system's own figure: Linux keeps twice the size
// asked for, so a caller comparing it with what it set must allow for that.
enum class SocketBuffer { Send, Receive };
bool osSocketSetBufferSize(SocketHandle socket, SocketBuffer which, int bytes);
bool osSocketBufferSize(SocketHandle socket, SocketBuffer which, int* bytes);

// Transfers: the bytes moved, or -1 with the code set (kSocketErrWouldBlock when a
// non-blocking socket cannot move any now). A stream receive of 0 bytes means the peer closed.
// A broken stream never raises a signal; it fails with kSocketErrConnReset.
int osSocketSend(SocketHandle socket, const void* bytes, int length);
int osSocketSendTo(SocketHandle socket, const void* bytes, int length, const SocketAddress* to);
int osSocketReceive(SocketHandle socket, void* buffer, int length);
// A datagram longer than the buffer fails with kSocketErrMessageSize (its start is in the
// buffer, the rest is lost). from may be null.
int osSocketReceiveFrom(SocketHandle socket, void* buffer, int length, SocketAddress* from);

// Several datagrams to one address in one call, in order: datagram i is lengths[i] bytes at
// datagrams[i]. Runs of equal lengths (the last of a run may be shorter) are handed to the
// system as one buffer that it cuts into those datagrams itself (segmentation offload), where
// the system offers that; the datagrams on the wire are the same either way. Answers how many
// datagrams went, counted from the first, or -1 with the code set when not even the first did.
int osSocketSendToMany(SocketHandle socket, const uint8_t* const* datagrams, const int* lengths, int count,
                       const SocketAddress* to);
// Asks the system to hand over datagrams of one sender that arrived back to back as one
// buffer (see osSocketReceiveCoalesced). False where it cannot; the datagrams then come one
// by one. A socket asked for this must be read only with osSocketReceiveCoalesced.
bool osSocketCoalesceReceived(SocketHandle socket);
// The biggest buffer osSocketReceiveCoalesced ever fills.
inline constexpr int kSocketCoalescedMax = 65536;
// Receives into buffer (kSocketCoalescedMax bytes): the bytes taken, which are datagrams of
// *segment bytes each from one sender, the last perhaps shorter (*segment is the whole length
// when the system did not join any); or -1 with the code set. from may be null.
int osSocketReceiveCoalesced(SocketHandle socket, uint8_t* buffer, int* segment, SocketAddress* from);

// A set of at most 64 sockets to wait on, without duplicates.
inline constexpr int kSocketSetMax = 64;
struct SocketSet {
    int count;
    SocketHandle sockets[kSocketSetMax];
};
void osSocketSetClear(SocketSet* set);
// False (the set unchanged) when the socket is already in it or the set is full.
bool osSocketSetAdd(SocketSet* set, SocketHandle socket);
bool osSocketSetHas(const SocketSet* set, SocketHandle socket);

// Waits until a socket of a set is ready or the time passes (negative: no limit); each given
// set (any may be null) is cut down to its ready sockets. Readable: data, a connection to
// accept, or the peer closed or failed. Writable: a connection made and room to send. In the
// error set: a failed connection or urgent data. A socket whose connection failed is never
// writable. Answers the number of sockets left in the sets, 0 when the time passed, -1 on
// failure (kSocketErrNotSocket when a set holds something that is not an open socket).
int osSocketSelect(SocketSet* read, SocketSet* write, SocketSet* error, int64_t timeoutMicroseconds);

// Host names. The first IPv4 address (network byte order) of a name; false with the code in
// *error (kSocketErrHostNotFound and the like) when it has none.
bool osSocketResolveIpv4(const char* name, uint32_t* address, int* error);
// The name of an IPv4 address; false when it has none.
bool osSocketHostNameOfIpv4(uint32_t address, char* name, size_t size);
