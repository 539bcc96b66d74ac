// Fuzzes the web token and the authorization answers from both servers: the map server's
// commands 169, 170, 228 and 229 through the game-command loop (the first byte 0), or the
// character server's messages 10 and 11 (first byte 1 or 2), into the front end's real web links
// and browser over a silent engine. The token stays at most 128 characters and enciphered, and
// the request ring stays consistent.
#include "frontend/webbrowser.h"
#include "frontend/weblinks.h"

#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "protocol/authclient.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/dbclient.h"
#include "protocol/gamecmds.h"
#include "system/log.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void setUp() {
    logSetCallback([](int, const char*) {});
    packetStartup(0);
    gameCmdsInstall();
    webBrowserSetEngine(&webEngineNone());
    webBrowserInstall();
    authSetLastAccountForTests(7, "veraviri");
    WebConfig config;
    config.base = "https://www.vtr.example";
    config.templates[kWebLinkSupport] = "/support";
    webSetConfig(config);
    commNewInputPacket();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size < 1) return 0;
    webBrowserOpen(601, 801, 43, 7, 600, 800);
    // A challenge waits, so that answers have a request to meet.
    webAuthOnChallenge("fuzz", "https://www.vtr.example/");
    Packet* packet = fuzz::packetOver(data + 1, size - 1);
    if (data[0] == 0) commReceiveCommands(packet, -1);
    else dbReceiveCommand(packet, data[0] == 1 ? DBSERVER_WEB_AUTH_A : DBSERVER_WEB_AUTH_B);
    pktFree(packet);
    fuzz::check(webAuthTokenLength() <= kWebTokenMax);
    std::string token;
    webAuthDecrypt(&token);
    fuzz::check(token.size() == webAuthTokenLength());
    char link[kWebLinkSize];
    if (webLinkBuildUrl(nullptr, kWebLinkSupport, 0, nullptr, link, sizeof link))
        fuzz::check(std::strlen(link) < sizeof link);
    const WebAuthRequest& newest = webAuthRequest(webAuthNextRequestId() - 1);
    fuzz::check(!newest.active || newest.id == webAuthNextRequestId() - 1);
    webAuthCheckTimeout();
    commNewInputPacket();
    return 0;
}
