// The client end of the character-server link: a reliable UDP link opened with the play
// grant's cookie, over which the client receives the character list, the slots' preview
// costumes and details, its place in the queue and error texts, and chooses, renames, creates
// or deletes characters; choosing hands the client to a map server. Main thread only.
#pragma once

#include <cstdint>

struct NetLink;
struct Packet;

inline constexpr uint32_t kDbProtocolDate = 20110614;
inline constexpr int kDbErrorTextSize = 1000;  // 999 characters and the terminating zero
inline constexpr int kDbNameSize = 64;         // names and detail texts keep 63 characters
inline constexpr int kDbMapNameSize = 256;
inline constexpr int kDbBlockBytes = 128;
inline constexpr int kDbBlockBits = kDbBlockBytes * 8;
inline constexpr int kDbDigestBytes = 16;
inline constexpr int kDbBodyScalesKept = 9;
inline constexpr int kDbBoneScalesKept = 7;
inline constexpr int kDbErrorWordsMax = 5;  // a message key and up to four parameters
inline constexpr float kDbIdleSeconds = 10.0f;  // keep-alives while a wait runs
inline constexpr double kDbKeepAliveSeconds = 2.0;  // and from the frame loop
inline constexpr double kDbSlotReplySeconds = 60.0;
inline constexpr float kDbLogoutWaitSeconds = 1.0f;
inline constexpr float kDbDisconnectWaitSeconds = 5.0f;
inline constexpr int kDbMapAddressValues = 7;
inline constexpr uint32_t kDbCookieInvalidName = 0;
inline constexpr uint32_t kDbCookieDatabaseFail = 1;
inline constexpr char kDbEmptySlotName[] = "EMPTY";
inline constexpr int kDbTransferDestinationsMax = 256;  // a longer list is refused whole

// dbConnect's results.
inline constexpr int kDbConnectFailed = 0;   // no connection, or no answer in time
inline constexpr int kDbConnectList = 2;     // the character list arrived
inline constexpr int kDbConnectError = 3;    // the link failed, or the server sent an error
inline constexpr int kDbConnectQueued = 20;  // waiting in the queue

// Commands, client to character server.
enum DbClientCommand : int {
    DBCLIENT_CONNECT = 2,
    DBCLIENT_CHOOSE_PLAYER = 3,
    DBCLIENT_DELETE_PLAYER = 5,
    DBCLIENT_REQ_SLOT_COSTUME = 6,
    DBCLIENT_REQ_SLOT_DETAILS = 7,
    DBCLIENT_REQ_TRANSFER_DESTINATIONS = 9,
    DBCLIENT_TRANSFER_CHARACTER = 13,
    DBCLIENT_RENAME_CHARACTER = 14,
    DBCLIENT_ERROR_ACKNOWLEDGED = 16,
    DBCLIENT_NAME_RESERVATION = 17,
    DBCLIENT_LOGOUT = 20,
    DBCLIENT_SERVER_OPTION = 21,
    DBCLIENT_WEB_AUTHORIZATION = 22,
    DBCLIENT_START_CHOICE = 23,
    DBCLIENT_CHOOSE_VISITOR_TRANSFER = 29,
};

// Commands, character server to client.
enum DbServerCommand : int {
    DBSERVER_CHARACTER_LIST = 2,
    DBSERVER_ERROR_TEXT = 3,
    DBSERVER_MAP_ADDRESS = 4,
    DBSERVER_DELETE_RESULT = 5,
    DBSERVER_SLOT_COSTUME = 6,
    DBSERVER_SLOT_DETAILS = 7,
    DBSERVER_TRANSFER_DESTINATIONS = 9,  // the answer to the request of the same id
    DBSERVER_WEB_AUTH_A = 10,
    DBSERVER_WEB_AUTH_B = 11,
    DBSERVER_CONSOLE_TEXT = 15,
    DBSERVER_ERROR_DIALOG = 16,
    DBSERVER_RESERVATION_RESULT = 18,
    DBSERVER_QUEUE_POSITION = 20,
    DBSERVER_REPLY_VALUE = 21,
};

// One part of a slot's preview costume; the texts are interned in the string cache.
struct DbCostumePart {
    const char* geometry;
    const char* texture1;
    const char* texture2;
    const char* textureExtra;
    const char* fxName;
    uint32_t colors[4];
};

// A slot's preview costume as the character server describes it; the costume layer builds
// the entity's look from it.
struct DbCostume {
    int bodyType;
    float scale, boneScale;  // from the list
    uint32_t skinColor;
    int partCount;           // the body-part count when it was made
    DbCostumePart* parts;
    bool bodyPresent;  // the costume command carried the body values below
    float bodyScales[kDbBodyScalesKept];
    bool costumeFlag;
    uint32_t packedBoneScales[kDbBoneScalesKept];
    float boneScaleVectors[kDbBoneScalesKept][3];
};

struct DbSlot {
    int level;  // the character's level minus 1
    char name[kDbNameSize];  // "empty" (any case) for an empty slot
    char className[kDbNameSize];
    char originName[kDbNameSize];
    int slotFlags;
    int side;       // 0 hero side, else villain side
    int alignment;  // 2: the side's rogue or vigilante alignment
    int valueC;
    int startArea;
    char detailA[kDbNameSize];
    char detailB[kDbNameSize];
    DbCostume* costume;  // made on first use
    char mapName[kDbMapNameSize];
    int valueD;
    uint32_t valueE;
    uint32_t lastOnline;  // seconds since 2000-01-01
    int lockState;        // 2 bits; non-zero: the slot cannot be played
    bool valid;           // holds a character: a name other than "empty", class and origin
};

struct DbCharacterList {
    int slotCount;
    int secondCount;
    int serverFlag;
    int fourthValue;
    DbSlot** slots;  // EArray of slotCount entries
    int characterCount;  // slots that are not empty
    int selectedSlot;
    uint8_t firstBlock[kDbBlockBytes];   // sent back in the next connect
    uint8_t secondBlock[kDbBlockBytes];
};

// The map server the character server sent the client to.
struct DbMapAddress {
    uint32_t ip;  // as the server wrote it (network byte order)
    int port;
    uint32_t cookie;
    uint32_t unused[4];  // the record's other values, read and kept
};

// The state of the link.
struct DbLinkState {
    char errorText[kDbErrorTextSize];  // empty: no error waiting
    int queuePosition;                 // -1 before the first queue command of a connect
    int queueLength;
    int64_t queueFrontTime;  // milliseconds since 2000 when the position first reached 0
    uint32_t accountId;
    int accountFlags[3];
    DbCharacterList list;
    DbMapAddress mapAddress;
    int replyValue;
    int deleteResult;
    char serverAddress[16];  // the last connect's, dotted
};

// What the subsystems above the link do with what it receives; a null member does nothing.
struct DbClientHooks {
    void (*listArrived)();                      // the character-select screen
    void (*slotCacheLoad)();                    // the local slot cache (after a list)
    void (*errorDialog)(const char* text);      // answered with dbAcknowledgeError
    void (*reservationResult)(int first, int second);
    // The costume layer: its body-part count (0 without one: no parts are kept) and the unpacking
    // of a packed bone scale.
    int (*bodyPartCount)();
    void (*unpackScale)(uint32_t packed, float out[3]);
    // The server-transfer window: one call per destination of a whole destination list, then
    // the end; a list without destinations ends with the server's error text (else null).
    void (*transferDestination)(const char* name, int c1, int c2, int c3, int c4);
    void (*transferDestinationsEnd)(const char* errorText);
};
void dbSetHooks(const DbClientHooks* hooks);  // copied; null: none
const DbClientHooks& dbHooks();

// The ids of console commands the character list's command line may run (through
// cmdParseRestricted); none by default, so that the line is not run.
void dbSetListCommandIds(const int* ids, int count);

// ---- The link

NetLink* dbLink();
DbLinkState* dbState();
bool dbIsConnected();
// The dotted address of the last connect; null before one.
const char* dbServerAddress();

// ---- Connecting and waiting

int dbConnect(const char* address, int port, uint32_t accountId, uint32_t cookie, int versionCheckFlag,
              float timeoutSeconds, int noTimeoutFlag);
// Dispatches until the wanted command was handled: false on time-out (0: none) or when the
// link failed or a command ended the wait (error or console text).
bool dbWaitForReply(int wanted, double timeoutSeconds);
// 1 handled, -1 handled and the running wait must end, 0 not a known command.
int dbReceiveCommand(Packet* packet, int command);
// The frame's upkeep: receives and dispatches, and sends a keep-alive every 2 s.
void dbLinkTick();

// ---- Requests

bool dbChoosePlayer(int slot, uint32_t localMapServerIp, int startChoice, double timeoutSeconds);
bool dbChoosePlayerAlt(uint32_t visitorTransferValue, double timeoutSeconds);
int dbSendStartChoice(int startChoice, double timeoutSeconds);
bool dbRequestSlotCostume(int slot);
bool dbRequestSlotDetails(int slot);
int dbDeleteCharacter(int slot, double timeoutSeconds);
void dbRequestTransferDestinations();
void dbTransferCharacter(uint32_t accountId, const char* name, uint32_t value, const char* text);
void dbRenameCharacter(const char* name, const char* newName);
void dbAcknowledgeError();
void dbReserveName(const char* name, uint32_t value);
void dbSendWebAuthorization(uint32_t value, const char* first, const char* second);

// ---- Leaving

void dbLogout();
void dbDisconnect();
// The waiting error text, taken; without one the link is disconnected and "LostConnToDB" is
// the answer. Valid until the next call.
const char* dbLostConnMessage();
bool dbHasError();
// Seconds since the last packet from the character server at the processor second given; -1
// while the link is down or nothing has arrived yet.
int dbSecondsSinceReceive(uint32_t nowSeconds);
void dbPlayerListFree();

// Reads the map-server address record (seven packed values) of a choose answer or a map
// transfer; false, nothing stored, when it is cut short.
bool dbReadMapAddress(Packet* packet, DbMapAddress* out);

// ---- The hand-off to a map server

// Connects the map link; answers whether it came up.
using DbMapConnectFn = bool (*)(const char* ip, int port, uint32_t cookie);
void dbSetMapConnect(DbMapConnectFn connect);  // null: the map-server link (commConnectMapserver)
// After a choose: this link is closed and the map link opened with the address and cookie.
bool dbConnectToMapserver();

// ---- Seams

// The clock of the waits (seconds); null: the timers' clock.
void dbSetClock(double (*seconds)());
// Called between the tries of every wait and connect (tests pump a server there).
void dbSetWaitHook(void (*step)());
// The link and its state back to a fresh process (tests).
void dbResetForTests();
