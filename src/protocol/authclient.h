// The client end of the account-server link: a TCP byte protocol of its own on port 2106 (a
// 16-bit length that counts its own two bytes, then a payload under the XOR chain or Blowfish),
// its requests and replies, the RSA-enciphered login block and the blocking reply wait.
// Main thread only.
#pragma once

#include "platform/socket.h"
#include "system/blowfish.h"

#include <cstddef>
#include <cstdint>

inline constexpr int kAuthServerPort = 2106;
inline constexpr int kAuthPacketBytes = 1008;
// The 16-bit length on the wire is the payload's plus this: it counts its own two bytes.
inline constexpr int kAuthLengthAdjust = 2;
// An outgoing packet's payload after its length and its two header bytes.
inline constexpr int kAuthPayloadMax = kAuthPacketBytes - 4;
// An incoming payload, as the header announces it; a longer one is refused.
inline constexpr int kAuthReplyMax = kAuthPacketBytes;

// Mode word. Bit 0 would keep a length adjustment other than 2; nothing sets it.
inline constexpr uint32_t kAuthModeKeepAdjust = 1u << 0;
inline constexpr uint32_t kAuthModeBlock = 1u << 2;

inline constexpr double kAuthReplyTimeoutSeconds = 45.0;
inline constexpr double kAuthConnectTimeoutSeconds = 10.0;
inline constexpr uint32_t kAuthConnectRetryMs = 250;
inline constexpr uint32_t kAuthPollSleepMs = 1;

// Protocol versions the server may announce; 0 stands for 30810. Above 30809 the link is in
// block mode.
inline constexpr int kAuthProtocol30206 = 30206;
inline constexpr int kAuthProtocol30207 = 30207;  // the credential is an MD5 of name and password
inline constexpr int kAuthProtocol30810 = 30810;
inline constexpr int kAuthProtocol100903 = 100903;

// The login block's fields: name, digest and the extra field.
inline constexpr int kAuthNameFieldBytes = 14;
inline constexpr int kAuthPasswordFieldBytes = 16;
inline constexpr int kAuthDigestBytes = 16;
inline constexpr int kAuthExtraFieldBytes = 64;
inline constexpr int kAuthLoginBlockBytes =
    kAuthNameFieldBytes + kAuthDigestBytes + kAuthExtraFieldBytes;
inline constexpr int kAuthServerNameSize = 256;
inline constexpr int kAuthLastAccountNameMax = 31;
inline constexpr int kAuthServerListTypeNormal = 1;

// Requests, client to account server.
enum AuthRequestOpcode : uint8_t {
    AQ_ABOUT_TO_PLAY = 2,
    AQ_LOGOUT = 3,
    AQ_LOGIN_MD5 = 4,
    AQ_SERVER_LIST_EXT = 5,
    AQ_LOGIN_MD5_MD5 = 6,
};

// Replies, account server to client.
enum AuthReplyOpcode : uint8_t {
    AC_PROTOCOL_VER = 0,
    AC_LOGIN_FAIL = 1,
    AC_BLOCKED_ACCOUNT = 2,
    AC_LOGIN_OK = 3,
    AC_SEND_SERVER_LIST = 4,
    AC_SEND_SERVER_FAIL = 5,
    AC_PLAY_FAIL = 6,
    AC_PLAY_OK = 7,
    AC_ACCOUNT_KICKED = 8,
    AC_BLOCKED_ACCOUNT_WITH_MSG = 9,
    AC_SCCHECKREQ = 10,
    AC_QUEUESIZE = 11,
    AC_HANDOFFTOQUEUE = 12,
    AC_POSITIONINQUEUE = 13,
    AC_HANDOFFTOGAME = 14,
};

// Failure types of the result. The server's own are 1, 2, 5, 6 and 9 (see the replies); the
// client's are below 0.
inline constexpr int kAuthFailNone = 0;
inline constexpr int kAuthFailLink = -1;     // no connection, no reply in time, a broken stream
inline constexpr int kAuthFailRefused = -2;  // the client would not go on with this server
// Reasons of the client's failures. -1 and -2 are the link's; the others are refusals.
inline constexpr int kAuthReasonConnect = -1;
inline constexpr int kAuthReasonTimeout = -2;          // also a socket error or a broken reply
inline constexpr int kAuthReasonUnknownProtocol = -3;  // a version this client does not speak
inline constexpr int kAuthReasonServerKey = -4;        // not the key pinned in "AuthServerKey"
inline constexpr int kAuthReasonLoginBlock = -6;       // the server's key cannot encipher it

// The setting that pins the account server's RSA key: the SHA-512 digest, as 128 hexadecimal
// digits, of the text "<exponent hex>:<modulus hex>" (lower case, no leading zeros). Empty until
// the first server key is seen, which is then pinned there; a server showing another key is
// refused.
inline constexpr const char kAuthServerKeySetting[] = "AuthServerKey";

struct AuthTicket {
    uint32_t first;
    uint32_t second;
};

// Server kinds the server list tells apart by the training switch: a normal server hides while
// it is on, a training server shows only then.
inline constexpr int32_t kAuthServerKindNormal = 1;
inline constexpr int32_t kAuthServerKindTraining = 4;

struct AuthServerEntry {
    uint8_t id;        // sent back in AQ_ABOUT_TO_PLAY
    uint32_t address;  // IPv4 of its character server, network byte order as on the wire
    uint32_t port;     // UDP port of that character server
    uint8_t flagA;     // flags a, b and c are carried, not used
    uint8_t flagB;
    uint8_t up;  // 0: the server is down
    uint8_t flagC;
    uint16_t users;
    uint16_t userLimit;              // 0 as the server sends it; the server list reads it as 4,500
    char name[kAuthServerNameSize];  // message key "<short name>WorldServer_<id>"
    // The server's kind (kAuthServerKind*): the list type this client asks for carries none,
    // so every entry it reads is 0.
    int32_t kind;
};

struct AuthBlockMessage {
    uint16_t code;
    char* text;  // owned by the list
};

// {16-bit length, 2 header bytes, payload}: the length counts the header bytes and the
// payload. A put past the end is dropped and marks the packet, which is then never sent.
struct AuthPacket {
    uint16_t length;
    uint8_t bytes[kAuthPacketBytes - 2];  // header, then the payload
    bool overflow;
};

// A reply: the deciphered payload and a read position, and the reception in progress.
struct AuthInPacket {
    uint8_t payload[kAuthReplyMax];
    int length;  // of the whole packet, once complete
    int position;
    bool overrun;  // a get passed the end (it read 0 or "")
    // Reception: the header's bytes, then the payload's.
    uint8_t header[2];
    int headerHave;
    int expected;  // payload bytes announced; 0 until the header is in
    int have;
    bool broken;  // a refused frame: the stream cannot be followed any more
};

// The one link; authDisconnect clears all of it.
struct AuthLink {
    SocketHandle socket;  // 0: none
    uint32_t mode;
    uint64_t sendKey;
    uint64_t receiveKey;
    BlowfishKey blockKey;
    uint32_t connectionId;  // from AC_PROTOCOL_VER
    int protocolVersion;
    uint8_t* serverExponent;  // the server's RSA key, big-endian bytes (heap)
    int serverExponentLength;
    uint8_t* serverModulus;
    int serverModulusLength;
    AuthTicket ticket;          // from AC_LOGIN_OK, sent back in every later request
    AuthServerEntry** servers;  // EArray, replaced by each AC_SEND_SERVER_LIST
    int lastServerId;
    int listType;         // of the last server-list request
    uint32_t playCookie;  // the play grant of AC_PLAY_OK
    uint32_t playAccountId;
    bool hasPlayGrant;
    AuthBlockMessage** blockMessages;  // EArray, from AC_BLOCKED_ACCOUNT_WITH_MSG
    int failType;                      // the result; 0 while there is no failure
    int failReason;
    char accountName[kAuthLastAccountNameMax + 1];  // as given to the last login request
    AuthInPacket in;
};

AuthLink* authLink();

// ---- Connection ----

// authDisconnect, then a TCP connection to host (dotted text or a name) on port 2106, tried
// again every 250 ms for at most 10 s; the socket is non-blocking once connected. False when the
// host does not resolve or no connection was made.
bool authConnect(const char* host);
// Closes the socket and clears the link: keys, lists, grant and the failure result.
void authDisconnect();
// Block mode on or off; block mode keys Blowfish with the block key. A connection id other
// than 0 sets both stream keys.
void authSetKeys(uint32_t connectionId, bool blockMode);

// ---- Packets ----

// Clears the packet: length 3, payload byte 0 the opcode. Answers the packet.
AuthPacket* authPacketBegin(AuthPacket* packet, int opcode);
// Little-endian values; a string with its terminating zero.
void authPutU8(AuthPacket* packet, uint32_t value);
void authPutU16(AuthPacket* packet, uint32_t value);
void authPutU32(AuthPacket* packet, uint32_t value);
void authPutString(AuthPacket* packet, const char* text);
void authPutBytes(AuthPacket* packet, const void* bytes, int length);

// Reads at the position; past the end they answer 0 (or "", or false) and mark the packet.
uint32_t authGetU8(AuthInPacket* in);
uint32_t authGetU16(AuthInPacket* in);
uint32_t authGetU32(AuthInPacket* in);
// The string at the position, inside the payload (valid until the buffer is reused).
const char* authGetString(AuthInPacket* in);
bool authGetBytes(AuthInPacket* in, void* out, int length);
// Empties the buffer for the next packet (a reception in progress goes on).
void authInClear(AuthInPacket* in);
// Forgets the reception too, as a new connection does.
void authInReset(AuthInPacket* in);

// Enciphers and sends: the wire byte count, or 0 when nothing went (no socket, an overfull
// packet, a failed send; the last two are logged as "Packet send failed to authserver").
int authSendPacket(AuthPacket* packet);
// Reads what has arrived without waiting: 1 when a whole packet is in and deciphered (read
// position 0), 0 when more bytes are needed, -1 when the stream failed: a socket error, the
// peer closed, a frame longer than the buffer or otherwise malformed, a block checksum that
// does not match. After a refused frame every later call answers -1.
int authRecvPacket(AuthInPacket* in);

// ---- Replies ----

// Acts on one complete reply: stores what it carries, records a failure. Answers its opcode,
// or -1 (with an error report, nothing stored) when its fields are cut short.
int authHandleReply(AuthInPacket* in);
// Polls for replies, 1 ms apart, for at most 45 s, handling each. False as soon as a failure
// is recorded; true when the wanted reply came; a socket error, a broken reply or the time
// running out records kAuthFailLink with kAuthReasonTimeout.
bool authWaitForReply(int wanted);

// ---- Requests ----

// The login request for the announced protocol: AQ_LOGIN_MD5, or AQ_LOGIN_MD5_MD5 for
// 30207. The name is trimmed of blanks and lower-cased. False, with a failure of type
// kAuthFailRefused recorded and nothing sent, for a protocol this client does not speak, a name
// longer than 14 or a password longer than 16 characters, or a server key that cannot
// encipher the block; false also when the send failed.
bool authSendLogin(const char* accountName, const char* password, int platformFlag);
// True when the request went out.
bool authRequestServerList();
bool authSendAboutToPlay(int serverId);
bool authSendLogout();

// ---- Results ----

// Clears the failure result and frees the server list and the block messages.
void authClearResults();
void authSetFailure(int type, int reason);
// Appends a copy of the entry to the server list (a directly named character server).
void authServerListAdd(const AuthServerEntry* entry);
void authServerListClear();
// The account id of the last play grant and the account name it belonged to (trimmed of
// trailing blanks, at most 31 characters); kept across disconnections.
uint32_t authLastAccountId();
const char* authLastAccountName();
void authSetLastAccountForTests(uint32_t accountId, const char* accountName);

// ---- Seams ----

// The clock of the waits: a monotonic reading in seconds and a sleep. Null: the timers' clock
// and a real sleep.
struct AuthClock {
    double (*seconds)();
    void (*sleepMs)(uint32_t ms);
};
void authSetClock(const AuthClock* clock);
// The clock in force, for the waits built on this link (the login retry).
double authClockSeconds();
void authClockSleepMs(uint32_t ms);
// Time-outs of the reply wait and of the connection; 0 restores 45 s and 10 s.
void authSetTimeouts(double replySeconds, double connectSeconds);
// The account server's port; 0 restores 2106.
void authSetServerPort(int port);
