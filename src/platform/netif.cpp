// This host's own IPv4 addresses, read from its network interfaces.
#include "platform/netif.h"

#include "platform/socket.h"

#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

// Resolving the host's own name, the usual way elsewhere, often gives only the loopback
// address on Linux (the name is in /etc/hosts as 127.0.1.1 or 127.0.0.1), so the interfaces
// are asked directly.
int osHostIpv4Addresses(uint32_t* addresses, int max, int* error) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        *error = osSocketErrorFromSystem(errno);
        return -1;
    }
    int count = 0;
    for (ifaddrs* i = list; i && count < max; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        addresses[count++] = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
    }
    freeifaddrs(list);
    if (count == 0 && max > 0) addresses[count++] = htonl(INADDR_LOOPBACK);
    return count;
}
