// The client end of the account-server link.
#include "protocol/authclient.h"

#include "core/earray.h"
#include "core/stringutil.h"
#include "net/crypt.h"
#include "net/sock.h"
#include "platform/thread.h"
#include "protocol/authcipher.h"
#include "system/agnosticmutex.h"
#include "system/appname.h"
#include "system/error.h"
#include "system/log.h"
#include "system/registry.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kLogLevelSendFailed = 2;
constexpr uint32_t kConnectSliceMicroseconds = kAuthConnectRetryMs * 1000;
// Request fields around the login ciphertext: opcode, its length, the 0 word, the platform
// flag and the process count.
constexpr int kLoginFieldsBytes = 1 + 4 + 4 + 2 + 1;

AuthLink g_link;
uint32_t g_lastAccountId = 0;
char g_lastAccountName[kAuthLastAccountNameMax + 1] = "";

double systemSeconds() {
    return timerTicksToSeconds(timerCpuTicks64());
}
AuthClock g_clock = {&systemSeconds, &threadSleepMs};
double g_replyTimeout = kAuthReplyTimeoutSeconds;
double g_connectTimeout = kAuthConnectTimeoutSeconds;
int g_port = kAuthServerPort;

double now() {
    return g_clock.seconds();
}
void sleepMs(uint32_t ms) {
    g_clock.sleepMs(ms);
}

bool blockMode() {
    return (g_link.mode & kAuthModeBlock) != 0;
}

void freeServer(AuthServerEntry* entry) {
    std::free(entry);
}
void freeBlockMessage(AuthBlockMessage* message) {
    if (!message) return;
    std::free(message->text);
    std::free(message);
}

void storeLe16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// ---- Sockets ----

void closeSocket(SocketHandle* socket) {
    if (*socket && *socket != kSocketInvalid) osSocketClose(*socket);
    *socket = 0;
}

// One connection attempt, waiting while it is being made but not past the whole time-out.
SocketHandle connectOnce(const SocketAddress* address, double start) {
    SocketHandle s = osSocketOpenStream();
    if (s == kSocketInvalid) return kSocketInvalid;
    if (!osSocketSetNonBlocking(s, true)) {
        osSocketClose(s);
        return kSocketInvalid;
    }
    if (osSocketConnect(s, address)) return s;
    const int code = osSocketLastError();
    if (code == kSocketErrInProgress || code == kSocketErrWouldBlock) {
        for (;;) {
            const int status = sockConnectStatus(s);
            if (status > 0) return s;
            if (status < 0) break;
            const double left = g_connectTimeout - (now() - start);
            if (left <= 0) break;
            SocketSet write, error;
            osSocketSetClear(&write);
            osSocketSetClear(&error);
            osSocketSetAdd(&write, s);
            osSocketSetAdd(&error, s);
            osSocketSelect(nullptr, &write, &error,
                           std::min<int64_t>(kConnectSliceMicroseconds, int64_t(left * 1e6) + 1));
        }
    }
    osSocketClose(s);
    return kSocketInvalid;
}

// Bytes moved, 0 when the socket would block, -1 when it failed or the peer closed.
int receiveSome(void* buffer, int length) {
    const int r = osSocketReceive(g_link.socket, buffer, length);
    if (r > 0) return r;
    if (r < 0 && osSocketLastError() == kSocketErrWouldBlock) return 0;
    return -1;
}

// The whole frame, waiting out a full send buffer for at most the reply time-out, so that a
// frame never goes half.
bool sendAll(const uint8_t* bytes, int length) {
    const double start = now();
    while (length > 0) {
        const int r = osSocketSend(g_link.socket, bytes, length);
        if (r > 0) {
            bytes += r;
            length -= r;
            continue;
        }
        if (r < 0 && osSocketLastError() != kSocketErrWouldBlock) return false;
        if (now() - start > g_replyTimeout) return false;
        sleepMs(kAuthPollSleepMs);
    }
    return true;
}

int sendFailed() {
    logPrintf(kLogError, kLogLevelSendFailed, 0, "Packet send failed to authserver");
    return 0;
}

// A frame that cannot be followed: the stream's position is lost with it.
int refuseFrame(AuthInPacket* in, const char* why, int value) {
    in->broken = true;
    Errorf("Account server reply refused: %s (%d)", why, value);
    return -1;
}

// ---- The server's key and its pin ----

// Lower-case hexadecimal digits of the bytes without leading zeros ("0" for none).
std::string canonicalHex(const uint8_t* bytes, int length) {
    std::string hex = bytesToHexStr(length, bytes);
    const size_t first = hex.find_first_not_of('0');
    return first == std::string::npos ? "0" : hex.substr(first);
}

// The pin of a key: the SHA-512 digest, in its standard byte order as lower-case hexadecimal,
// of "<exponent hex>:<modulus hex>" (lower case, no leading zeros).
std::string keyFingerprint(const uint8_t* exponent, int exponentLength, const uint8_t* modulus,
                           int modulusLength) {
    const std::string text =
        canonicalHex(exponent, exponentLength) + ":" + canonicalHex(modulus, modulusLength);
    uint8_t digest[kCryptSHA512Bytes];
    cryptSHA512Init();
    cryptSHA512Update(text.data(), text.size());
    cryptSHA512Final(digest);
    // The crypt layer gives each 64-bit word little-endian; the standard digest is big-endian.
    for (size_t at = 0; at < sizeof digest; at += 8)
        std::reverse(digest + at, digest + at + 8);
    return bytesToHexStr(int(sizeof digest), digest);
}

bool sameFingerprint(const char* pinned, const std::string& fingerprint) {
    if (std::strlen(pinned) != fingerprint.size()) return false;
    for (size_t i = 0; i < fingerprint.size(); ++i) {
        char c = pinned[i];
        if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
        if (c != fingerprint[i]) return false;
    }
    return true;
}

// Trust on first use: the first key seen is pinned in the setting; from then on a server must
// show that key.
void checkServerKey() {
    AuthLink& link = g_link;
    char pinned[kRegAppStringSize];
    regGetAppString(pinned, kAuthServerKeySetting);
    const std::string offered = keyFingerprint(link.serverExponent, link.serverExponentLength,
                                               link.serverModulus, link.serverModulusLength);
    if (!pinned[0]) {
        if (link.serverExponentLength && link.serverModulusLength) {
            regSetAppString(offered.c_str(), kAuthServerKeySetting);
            consolePrintf("Auth: the account server's key is now pinned in the setting \"%s\"\n",
                          kAuthServerKeySetting);
        }
        return;
    }
    if (!sameFingerprint(pinned, offered)) {
        Errorf(
            "The account server's key is not the one pinned in the setting \"%s\"; it is refused",
            kAuthServerKeySetting);
        authSetFailure(kAuthFailRefused, kAuthReasonServerKey);
    }
}

// ---- Replies ----

int malformed(int opcode) {
    Errorf("Account server reply %d is cut short", opcode);
    return -1;
}

void failWithReason(AuthInPacket* in, int type) {
    const uint32_t reason = authGetU8(in);
    if (!in->overrun) authSetFailure(type, int(reason));
}

uint8_t* heapCopy(const std::vector<uint8_t>& bytes) {
    auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
}

int protocolVersionReply(AuthInPacket* in) {
    AuthLink& link = g_link;
    const uint32_t id = authGetU32(in);
    const uint32_t version = authGetU32(in);
    std::vector<uint8_t> exponent(std::min<uint32_t>(authGetU32(in), kAuthReplyMax + 1u));
    if (!authGetBytes(in, exponent.data(), int(exponent.size()))) return malformed(AC_PROTOCOL_VER);
    std::vector<uint8_t> modulus(std::min<uint32_t>(authGetU32(in), kAuthReplyMax + 1u));
    if (!authGetBytes(in, modulus.data(), int(modulus.size())) || in->overrun)
        return malformed(AC_PROTOCOL_VER);

    link.connectionId = id;
    link.protocolVersion = version ? int(version) : kAuthProtocol30810;
    std::free(link.serverExponent);
    std::free(link.serverModulus);
    link.serverExponentLength = int(exponent.size());
    link.serverModulusLength = int(modulus.size());
    link.serverExponent = heapCopy(exponent);
    link.serverModulus = heapCopy(modulus);
    authSetKeys(id, link.protocolVersion >= kAuthProtocol30810);
    checkServerKey();
    return AC_PROTOCOL_VER;
}

int serverListReply(AuthInPacket* in) {
    AuthLink& link = g_link;
    const int count = int(authGetU8(in));
    const int last = int(authGetU8(in));
    std::vector<AuthServerEntry> entries(static_cast<size_t>(count));
    for (AuthServerEntry& e : entries) {
        e = AuthServerEntry{};
        e.id = uint8_t(authGetU8(in));
        e.address = authGetU32(in);
        e.port = authGetU32(in);
        e.flagA = uint8_t(authGetU8(in));
        e.flagB = uint8_t(authGetU8(in));
        e.users = uint16_t(authGetU16(in));
        e.userLimit = uint16_t(authGetU16(in));
        e.up = uint8_t(authGetU8(in));
        e.flagC = uint8_t(authGetU8(in));
        bufPrintf(e.name, sizeof e.name, "%sWorldServer_%d", appShortName(), int(e.id));
    }
    if (in->overrun) return malformed(AC_SEND_SERVER_LIST);

    authServerListClear();
    link.lastServerId = last;
    consolePrintf("\nresponse type=%s(%d)\n",
                  link.listType == kAuthServerListTypeNormal ? "normal" : "unknown", link.listType);
    for (const AuthServerEntry& e : entries) {
        authServerListAdd(&e);
        consolePrintf("Auth sent dbserver #%d %s:%d\n", int(e.id), ipToString(e.address),
                      int(e.port));
    }
    return AC_SEND_SERVER_LIST;
}

int playOkReply(AuthInPacket* in) {
    AuthLink& link = g_link;
    const uint32_t cookie = authGetU32(in);
    const uint32_t accountId = authGetU32(in);
    authGetU8(in);
    if (in->overrun) return malformed(AC_PLAY_OK);
    link.playCookie = cookie;
    link.playAccountId = accountId;
    link.hasPlayGrant = true;
    g_lastAccountId = accountId;
    bufPrintf(g_lastAccountName, sizeof g_lastAccountName, "%s", link.accountName);
    return AC_PLAY_OK;
}

int blockedWithMessageReply(AuthInPacket* in) {
    AuthLink& link = g_link;
    struct Message {
        uint16_t code;
        std::string text;
    };
    std::vector<Message> messages(authGetU8(in));
    for (Message& m : messages) {
        m.code = uint16_t(authGetU16(in));
        m.text = authGetString(in);
    }
    if (in->overrun) return malformed(AC_BLOCKED_ACCOUNT_WITH_MSG);
    eaDestroyEx(&link.blockMessages, &freeBlockMessage);
    for (const Message& m : messages) {
        auto* message = static_cast<AuthBlockMessage*>(std::calloc(1, sizeof(AuthBlockMessage)));
        message->code = m.code;
        message->text = static_cast<char*>(std::malloc(m.text.size() + 1));
        std::memcpy(message->text, m.text.c_str(), m.text.size() + 1);
        eaPush(&link.blockMessages, message);
    }
    authSetFailure(AC_BLOCKED_ACCOUNT_WITH_MSG, 0);
    return AC_BLOCKED_ACCOUNT_WITH_MSG;
}

// ---- The login block ----

// The name as the block carries it: without blanks around it, lower case; false when it does
// not fit its field.
// The name as the block holds it: trimmed of blanks, its first 14 characters (longer names are
// cut, as the account server cuts them), lower-cased. Blanks typed before the name take none of
// its 14 characters; a cut that ends on a blank is trimmed again.
void blockName(const char* accountName, char out[kAuthNameFieldBytes + 1]) {
    const char* begin = accountName;
    while (*begin == ' ')
        ++begin;
    size_t length = std::min(std::strlen(begin), size_t(kAuthNameFieldBytes));
    while (length && begin[length - 1] == ' ')
        --length;
    for (size_t i = 0; i < length; ++i) {
        const char c = begin[i];
        out[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    out[length] = '\0';
}

void md5(const void* bytes, size_t length, uint8_t out[kCryptMD5Bytes]) {
    cryptMD5Init();
    cryptMD5Update(bytes, length);
    cryptMD5Final(out);
}

// Name, digest and extra field: 94 bytes for the RSA encipherment.
void buildLoginBlock(int opcode, const char* name, const char* password,
                     uint8_t block[kAuthLoginBlockBytes]) {
    const size_t nameLength = std::strlen(name);
    const size_t passwordLength = std::strlen(password);
    uint8_t credential[kAuthDigestBytes];
    uint8_t extra[kAuthExtraFieldBytes] = {};
    if (opcode == AQ_LOGIN_MD5) {
        authScramblePassword(password, credential);
        char adler[9];
        bufPrintf(adler, sizeof adler, "%08x", cryptAdler32Str(name, nameLength));
        cryptSHA512Init();
        cryptSHA512Update(password, passwordLength);
        cryptSHA512Update(adler, 8);
        cryptSHA512Final(extra);
    } else {
        uint8_t fields[kAuthNameFieldBytes + kAuthPasswordFieldBytes] = {};
        std::memcpy(fields, name, nameLength);
        std::memcpy(fields + kAuthNameFieldBytes, password, passwordLength);
        md5(fields, sizeof fields, credential);
        authWipe(fields, sizeof fields);
    }
    char id[16];
    const int idLength = bufPrintf(id, sizeof id, "%d", int32_t(g_link.connectionId));
    uint8_t keyed[kAuthDigestBytes + sizeof id];
    std::memcpy(keyed, credential, kAuthDigestBytes);
    std::memcpy(keyed + kAuthDigestBytes, id, size_t(idLength));

    std::memset(block, 0, kAuthLoginBlockBytes);
    std::memcpy(block, name, nameLength);
    md5(keyed, kAuthDigestBytes + size_t(idLength), block + kAuthNameFieldBytes);
    std::memcpy(block + kAuthNameFieldBytes + kAuthDigestBytes, extra, sizeof extra);
    authWipe(credential, sizeof credential);
    authWipe(keyed, sizeof keyed);
    authWipe(extra, sizeof extra);
}

bool sendRequest(AuthPacket* packet) {
    return authSendPacket(packet) > 0;
}

}  // namespace

AuthLink* authLink() {
    return &g_link;
}

// ---- Connection ----

bool authConnect(const char* host) {
    authDisconnect();
    if (!host || !*host) return false;
    sockStart();
    const uint32_t ip = ipFromString(host);
    // 0 would reach this host on Linux, never the server that was named.
    if (!ip) return false;
    SocketAddress address;
    sockAddrInit(&address, ip, g_port);
    const double start = now();
    for (;;) {
        const SocketHandle s = connectOnce(&address, start);
        if (s != kSocketInvalid) {
            g_link.socket = s;
            return true;
        }
        if (now() - start > g_connectTimeout) return false;
        sleepMs(kAuthConnectRetryMs);
    }
}

void authDisconnect() {
    AuthLink& link = g_link;
    closeSocket(&link.socket);
    eaDestroyEx(&link.servers, &freeServer);
    eaDestroyEx(&link.blockMessages, &freeBlockMessage);
    std::free(link.serverExponent);
    std::free(link.serverModulus);
    authWipe(&link, sizeof link);
    authInReset(&link.in);
}

void authSetKeys(uint32_t connectionId, bool blockMode) {
    AuthLink& link = g_link;
    if (blockMode) {
        link.mode |= kAuthModeBlock;
        authBlockKeyInit(&link.blockKey);
    } else {
        link.mode &= ~kAuthModeBlock;
    }
    if (connectionId) link.sendKey = link.receiveKey = authStreamKeyFor(connectionId);
}

// ---- Packets ----

AuthPacket* authPacketBegin(AuthPacket* packet, int opcode) {
    std::memset(packet, 0, sizeof *packet);
    packet->length = kAuthLengthAdjust + 1;
    packet->bytes[2] = uint8_t(opcode);
    return packet;
}

void authPutBytes(AuthPacket* packet, const void* bytes, int length) {
    if (length < 0 || packet->overflow) return;
    const int payload = packet->length - kAuthLengthAdjust;
    if (length > kAuthPayloadMax - payload) {
        packet->overflow = true;
        return;
    }
    if (length) std::memcpy(packet->bytes + 2 + payload, bytes, size_t(length));
    packet->length = uint16_t(packet->length + length);
}

void authPutU8(AuthPacket* packet, uint32_t value) {
    const uint8_t b = uint8_t(value);
    authPutBytes(packet, &b, 1);
}

void authPutU16(AuthPacket* packet, uint32_t value) {
    uint8_t b[2];
    storeLe16(b, value);
    authPutBytes(packet, b, 2);
}

void authPutU32(AuthPacket* packet, uint32_t value) {
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                          uint8_t(value >> 24)};
    authPutBytes(packet, b, 4);
}

void authPutString(AuthPacket* packet, const char* text) {
    if (!text) text = "";
    authPutBytes(packet, text, int(std::strlen(text)) + 1);
}

bool authGetBytes(AuthInPacket* in, void* out, int length) {
    if (length < 0 || in->overrun || length > in->length - in->position) {
        in->overrun = true;
        if (length > 0) std::memset(out, 0, size_t(length));
        return false;
    }
    if (length) std::memcpy(out, in->payload + in->position, size_t(length));
    in->position += length;
    return true;
}

uint32_t authGetU8(AuthInPacket* in) {
    uint8_t b[1];
    authGetBytes(in, b, 1);
    return b[0];
}

uint32_t authGetU16(AuthInPacket* in) {
    uint8_t b[2];
    authGetBytes(in, b, 2);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8;
}

uint32_t authGetU32(AuthInPacket* in) {
    uint8_t b[4];
    authGetBytes(in, b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

const char* authGetString(AuthInPacket* in) {
    if (in->overrun || in->position >= in->length) {
        in->overrun = true;
        return "";
    }
    const char* text = reinterpret_cast<const char*>(in->payload + in->position);
    const void* end = std::memchr(text, 0, size_t(in->length - in->position));
    if (!end) {
        in->overrun = true;
        return "";
    }
    in->position += int(static_cast<const char*>(end) - text) + 1;
    return text;
}

void authInClear(AuthInPacket* in) {
    std::memset(in->payload, 0, sizeof in->payload);
    in->length = 0;
    in->position = 0;
    in->overrun = false;
}

void authInReset(AuthInPacket* in) {
    std::memset(in, 0, sizeof *in);
}

int authSendPacket(AuthPacket* packet) {
    AuthLink& link = g_link;
    if (!link.socket) return 0;
    int n = int(packet->length) - kAuthLengthAdjust;
    if (packet->overflow || n < 0 || n > kAuthPayloadMax) return sendFailed();
    uint8_t wire[kAuthLengthAdjust + kAuthPayloadMax];
    std::memcpy(wire + kAuthLengthAdjust, packet->bytes + 2, size_t(n));
    if (blockMode()) {
        n = authBlockSeal(wire + kAuthLengthAdjust, n, kAuthPayloadMax, &link.blockKey);
        if (n < 0) return sendFailed();
    } else if (link.sendKey) {
        authStreamEncipher(wire + kAuthLengthAdjust, n, &link.sendKey);
    }
    storeLe16(wire, uint32_t(n + kAuthLengthAdjust));
    if (!sendAll(wire, n + kAuthLengthAdjust)) return sendFailed();
    return n + kAuthLengthAdjust;
}

int authRecvPacket(AuthInPacket* in) {
    AuthLink& link = g_link;
    if (in->broken || !link.socket) return -1;
    if (!in->expected) {
        while (in->headerHave < 2) {
            const int r = receiveSome(in->header + in->headerHave, 2 - in->headerHave);
            if (r <= 0) return r;
            in->headerHave += r;
        }
        const int n = int(in->header[0] | in->header[1] << 8) - kAuthLengthAdjust;
        if (n <= 0) return refuseFrame(in, "a frame without payload", n);
        // The reply buffer is all there is: a longer frame would run past it.
        if (n > kAuthReplyMax) return refuseFrame(in, "longer than the reply buffer", n);
        if (blockMode() && n % 8) return refuseFrame(in, "not whole cipher blocks", n);
        in->expected = n;
        in->have = 0;
    }
    while (in->have < in->expected) {
        const int r = receiveSome(in->payload + in->have, in->expected - in->have);
        if (r <= 0) return r;
        in->have += r;
    }
    int n = in->expected;
    if (blockMode()) {
        if (!authBlockOpen(in->payload, n, &link.blockKey))
            return refuseFrame(in, "checksum mismatch", n);
        n -= 8;
    } else if (link.receiveKey) {
        authStreamDecipher(in->payload, n, &link.receiveKey);
    }
    in->length = n;
    in->position = 0;
    in->overrun = false;
    in->headerHave = 0;
    in->expected = 0;
    in->have = 0;
    return 1;
}

// ---- Replies ----

int authHandleReply(AuthInPacket* in) {
    in->position = 0;
    in->overrun = false;
    const int opcode = int(authGetU8(in));
    if (in->overrun) return malformed(-1);
    switch (opcode) {
        case AC_PROTOCOL_VER:
            return protocolVersionReply(in);
        case AC_LOGIN_FAIL:
        case AC_BLOCKED_ACCOUNT:
        case AC_SEND_SERVER_FAIL:
        case AC_PLAY_FAIL:
            failWithReason(in, opcode);
            break;
        case AC_ACCOUNT_KICKED:
            failWithReason(in, AC_PLAY_FAIL);
            break;
        case AC_LOGIN_OK: {
            const uint32_t first = authGetU32(in);
            const uint32_t second = authGetU32(in);
            if (!in->overrun) g_link.ticket = AuthTicket{first, second};
            break;
        }
        case AC_SEND_SERVER_LIST:
            return serverListReply(in);
        case AC_PLAY_OK:
            return playOkReply(in);
        case AC_BLOCKED_ACCOUNT_WITH_MSG:
            return blockedWithMessageReply(in);
        default:  // the queue notices and anything newer carry nothing the client uses
            break;
    }
    return in->overrun ? malformed(opcode) : opcode;
}

bool authWaitForReply(int wanted) {
    AuthLink& link = g_link;
    const double start = now();
    for (;;) {
        const int r = authRecvPacket(&link.in);
        if (r > 0) {
            const int opcode = authHandleReply(&link.in);
            if (opcode < 0) break;
            if (link.failType) return false;
            if (opcode == wanted) return true;
            authInClear(&link.in);
            continue;
        }
        if (r < 0 || now() - start > g_replyTimeout) break;
        sleepMs(kAuthPollSleepMs);
    }
    authSetFailure(kAuthFailLink, kAuthReasonTimeout);
    return false;
}

// ---- Requests ----

bool authSendLogin(const char* accountName, const char* password, int platformFlag) {
    AuthLink& link = g_link;
    if (!accountName) accountName = "";
    if (!password) password = "";
    int opcode;
    switch (link.protocolVersion) {
        case kAuthProtocol30206:
        case kAuthProtocol30810:
        case kAuthProtocol100903:
            opcode = AQ_LOGIN_MD5;
            break;
        case kAuthProtocol30207:
            opcode = AQ_LOGIN_MD5_MD5;
            break;
        default:
            Errorf("unknown auth protocol: %d", link.protocolVersion);
            authSetFailure(kAuthFailRefused, kAuthReasonUnknownProtocol);
            return false;
    }
    char name[kAuthNameFieldBytes + 1];
    blockName(accountName, name);
    // The password field's 16 characters; what is longer is cut.
    char cutPassword[kAuthPasswordFieldBytes + 1];
    bufPrintf(cutPassword, sizeof cutPassword, "%s", password);
    bufPrintf(link.accountName, sizeof link.accountName, "%s", accountName);
    strTrimTrailingBlanks(link.accountName);

    uint8_t block[kAuthLoginBlockBytes];
    buildLoginBlock(opcode, name, cutPassword, block);
    authWipe(cutPassword, sizeof cutPassword);
    uint8_t cipher[kAuthPayloadMax];
    size_t cipherLength = 0;
    const int ok =
        cryptRsaOaepEncrypt(link.serverModulus, size_t(link.serverModulusLength),
                            link.serverExponent, size_t(link.serverExponentLength), block, cipher,
                            size_t(kAuthPayloadMax - kLoginFieldsBytes), &cipherLength);
    authWipe(block, sizeof block);
    if (!ok) {
        authSetFailure(kAuthFailRefused, kAuthReasonLoginBlock);
        return false;
    }
    AuthPacket packet;
    authPacketBegin(&packet, opcode);
    authPutU32(&packet, uint32_t(cipherLength));
    authPutBytes(&packet, cipher, int(cipherLength));
    authPutU32(&packet, 0);
    authPutU16(&packet, uint32_t(platformFlag));
    if (opcode == AQ_LOGIN_MD5_MD5)
        authPutU8(&packet, uint32_t(std::clamp(clientCountRunning(), 0, 255)));
    return sendRequest(&packet);
}

bool authRequestServerList() {
    AuthLink& link = g_link;
    AuthPacket packet;
    authPacketBegin(&packet, AQ_SERVER_LIST_EXT);
    authPutU32(&packet, link.ticket.first);
    authPutU32(&packet, link.ticket.second);
    authPutU8(&packet, kAuthServerListTypeNormal);
    link.listType = kAuthServerListTypeNormal;
    return sendRequest(&packet);
}

bool authSendAboutToPlay(int serverId) {
    AuthLink& link = g_link;
    AuthPacket packet;
    authPacketBegin(&packet, AQ_ABOUT_TO_PLAY);
    authPutU32(&packet, link.ticket.first);
    authPutU32(&packet, link.ticket.second);
    authPutU8(&packet, uint32_t(serverId));
    return sendRequest(&packet);
}

bool authSendLogout() {
    AuthLink& link = g_link;
    AuthPacket packet;
    authPacketBegin(&packet, AQ_LOGOUT);
    authPutU32(&packet, link.ticket.first);
    authPutU32(&packet, link.ticket.second);
    return sendRequest(&packet);
}

// ---- Results ----

void authClearResults() {
    AuthLink& link = g_link;
    authServerListClear();
    eaDestroyEx(&link.blockMessages, &freeBlockMessage);
    link.failType = kAuthFailNone;
    link.failReason = 0;
}

void authSetFailure(int type, int reason) {
    g_link.failType = type;
    g_link.failReason = reason;
}

void authServerListAdd(const AuthServerEntry* entry) {
    auto* copy = static_cast<AuthServerEntry*>(std::malloc(sizeof(AuthServerEntry)));
    *copy = *entry;
    copy->name[kAuthServerNameSize - 1] = '\0';
    eaPush(&g_link.servers, copy);
}

void authServerListClear() {
    eaDestroyEx(&g_link.servers, &freeServer);
}

uint32_t authLastAccountId() {
    return g_lastAccountId;
}
const char* authLastAccountName() {
    return g_lastAccountName;
}

// ---- Seams ----

void authSetClock(const AuthClock* clock) {
    g_clock = clock ? *clock : AuthClock{&systemSeconds, &threadSleepMs};
}

double authClockSeconds() {
    return now();
}

void authClockSleepMs(uint32_t ms) {
    sleepMs(ms);
}

void authSetTimeouts(double replySeconds, double connectSeconds) {
    g_replyTimeout = replySeconds > 0 ? replySeconds : kAuthReplyTimeoutSeconds;
    g_connectTimeout = connectSeconds > 0 ? connectSeconds : kAuthConnectTimeoutSeconds;
}

void authSetServerPort(int port) {
    g_port = port > 0 ? port : kAuthServerPort;
}

void authSetLastAccountForTests(uint32_t accountId, const char* accountName) {
    g_lastAccountId = accountId;
    bufPrintf(g_lastAccountName, sizeof g_lastAccountName, "%s", accountName ? accountName : "");
}
