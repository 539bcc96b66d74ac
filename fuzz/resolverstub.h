// For fuzz programs whose input reaches host-name lookups: linked with --wrap=getaddrinfo and
// --wrap=freeaddrinfo, every name resolves at once to an address made from its bytes, without
// the machine's resolver (no network, no waits, no error line for each name that has none).
#pragma once

#include <cstdint>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace fuzz {

struct StubAnswer {
    addrinfo info;
    sockaddr_in address;
};

}  // namespace fuzz

extern "C" int __wrap_getaddrinfo(const char* name, const char*, const addrinfo*, addrinfo** result) {
    if (!name || !result) return EAI_NONAME;
    static thread_local fuzz::StubAnswer answer;
    uint32_t hash = 2166136261u;
    for (const char* c = name; *c; ++c) hash = (hash ^ uint8_t(*c)) * 16777619u;
    answer = {};
    answer.address.sin_family = AF_INET;
    answer.address.sin_addr.s_addr = hash | 1u;  // never 0: no name stands for "no address"
    answer.info.ai_family = AF_INET;
    answer.info.ai_socktype = SOCK_STREAM;
    answer.info.ai_addrlen = sizeof answer.address;
    answer.info.ai_addr = reinterpret_cast<sockaddr*>(&answer.address);
    *result = &answer.info;
    return 0;
}

// The answer lives in the stub: nothing to free.
extern "C" void __wrap_freeaddrinfo(addrinfo*) {}
