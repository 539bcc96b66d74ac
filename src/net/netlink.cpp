// Links: opening, the connect handshake with its key agreement, control commands, idle
// packets, the receive-and-dispatch loop and disconnecting.
#include "net/netlink.h"
