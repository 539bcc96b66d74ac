// Fuzzes the account-server reply reader: bytes arriving on the account link in pieces of any
// size, framed, deciphered in the chosen mode and acted on reply by reply.
#include "fuzzutil.h"
#include "scratchsettings.h"
#include "net/sock.h"
#include "platform/settingsstore.h"
#include "protocol/authclient.h"
#include "system/error.h"
#include "system/registry.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Stream {
    SocketHandle feeder = kSocketInvalid;
    SocketHandle receiver = kSocketInvalid;
};

// Settings in a folder of the run's own, with a pin in place so that the server keys the
// input offers are only compared, never written.
void setUp() {
    fuzz::useScratchSettingsFolder();
    regSetAppString(std::string(128, 'a').c_str(), kAuthServerKeySetting);
    errorSetCallback(fuzz::quiet);
}

// One loopback connection for the whole run.
Stream openStream() {
    Stream s;
    const SocketHandle listener = osSocketOpenStream();
    SocketAddress address;
    sockAddrInit(&address, kIpLoopback, 0);
    fuzz::check(sockBind(listener, &address) && osSocketLocalAddress(listener, &address) &&
                osSocketListen(listener, 1));
    s.feeder = osSocketOpenStream();
    fuzz::check(osSocketConnect(s.feeder, &address));
    s.receiver = osSocketAccept(listener, nullptr);
    fuzz::check(s.receiver != kSocketInvalid);
    osSocketClose(listener);
    sockSetNonBlocking(s.receiver);
    return s;
}

void drain(SocketHandle socket) {
    char buffer[4096];
    while (osSocketReceive(socket, buffer, sizeof(buffer)) > 0) {
    }
}

}  // namespace

// Input: a flag byte (bit 0 block mode, bit 1 a non-zero connection id for the stream keys),
// then pieces: a length byte and that many bytes of the stream, each sent on its own and read
// before the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 1 || size > 16384) return 0;
    static const bool ready = (setUp(), true);
    static const Stream stream = openStream();
    (void)ready;
    drain(stream.receiver);
    authDisconnect();
    AuthLink* link = authLink();
    link->socket = stream.receiver;
    authSetKeys((in[0] & 2) ? 0x1234ABCDu : 0u, (in[0] & 1) != 0);
    size_t at = 1;
    bool failed = false;
    while (at < size && !failed) {
        const size_t n = in[at] < size - at - 1 ? in[at] : size - at - 1;
        ++at;
        if (n > 0) fuzz::check(osSocketSend(stream.feeder, in + at, int(n)) == int(n));
        at += n;
        for (;;) {
            const int r = authRecvPacket(&link->in);
            if (r < 0) failed = true;
            if (r <= 0) break;
            const int opcode = authHandleReply(&link->in);
            fuzz::check(opcode >= -1 && opcode <= 255);
            fuzz::check(link->in.position <= link->in.length && link->in.length <= kAuthReplyMax);
            authInClear(&link->in);
        }
    }
    // The socket is the run's, not the link's.
    link->socket = 0;
    authDisconnect();
    return 0;
}
