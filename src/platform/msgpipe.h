// Message pipes for a helper program of the same user: the listening end of a local socket in
// the user's runtime folder that keeps message boundaries and never blocks. Only a peer
// running as this user is accepted.
#pragma once

#include <cstddef>

struct PlatMsgPipe;

// The largest name the runtime folder's socket path leaves room for.
inline constexpr std::size_t kMsgPipeNameMax = 64;

// The socket's path for a pipe name into buf; false when the runtime folder cannot be had
// (made, or this user's own and closed to others) or the name is empty, too long or holds '/'.
bool platMsgPipePath(const char* name, char* buf, std::size_t size);

// Creates the pipe as its only owner: the socket (mode 0600) is made anew when a pipe of
// that name is left over from a process that ended, and refused (EADDRINUSE) while another
// process listens on it. Null on failure with the system's error number in *error.
PlatMsgPipe* platMsgPipeCreate(const char* name, int* error);
// Drops any peer, closes and removes the socket.
void platMsgPipeDestroy(PlatMsgPipe* pipe);

// Takes a peer that is waiting, when none is connected. True while a peer is connected and
// has not hung up (messages it sent before hanging up stay readable until then). A peer of
// another user is closed at once and never counts as connected.
bool platMsgPipeConnect(PlatMsgPipe* pipe);
// Drops the peer; the pipe listens for the next one.
void platMsgPipeDisconnect(PlatMsgPipe* pipe);
// Peers refused because they ran as another user, since the pipe was created.
int platMsgPipeRefusedPeers(const PlatMsgPipe* pipe);

// The next message into buf: its length (a longer message is cut to size), 0 when none is
// waiting, -1 when there is no peer or it hung up.
int platMsgPipeRead(PlatMsgPipe* pipe, void* buf, std::size_t size);
// Sends one message; false with the system's error number in *error (no peer: ENOTCONN).
bool platMsgPipeWrite(PlatMsgPipe* pipe, const void* data, std::size_t size, int* error);
