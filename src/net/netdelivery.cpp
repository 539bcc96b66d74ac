// Reliable delivery: queues, datagrams with piggy-backed acknowledgements, retransmission,
// duplicates, reassembly of split messages and ordered release.
#include "net/netlink.h"
