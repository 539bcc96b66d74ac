// This host's own IPv4 addresses, read from its network interfaces.
#pragma once

#include <cstdint>

// The IPv4 addresses (network byte order) of the interfaces that are up, loopback left out,
// in the system's order, at most max of them; when there is none, 127.0.0.1 alone. Answers
// how many were written, or -1 with the network layer's error code in *error when the
// interfaces cannot be read.
int osHostIpv4Addresses(uint32_t* addresses, int max, int* error);
