// The character-server link.
#include "protocol/dbclient.h"
#include "core/standin.h"

#include "protocol/socialcmds.h"

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/window.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stringcache.h"
#include "core/stuffbuff.h"
#include "file/conprint.h"
#include "net/crypt.h"
#include "net/netlink.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "net/sock.h"
#include "platform/fileio.h"
#include "protocol/authlogin.h"
#include "protocol/clientcomm.h"
#include "protocol/rawbits.h"
#include "protocol/socialcmds.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/registry.h"
#include "system/strprintf.h"
#include "system/sysinfo.h"
#include "system/timing.h"
#include "system/version.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kNoneName[] = "none";
constexpr char kLostConnKey[] = "LostConnToDB";
constexpr int kExecutableReadChunk = 65536;

// Made by the first dbLink call and kept across disconnects, so a reconnect reuses the same
// object.
NetLink* g_link = nullptr;
DbLinkState g_state;
DbClientHooks g_hooks{};
// Empty means that no command line from a character list is run.
std::vector<int> g_listCommandIds;
uint8_t g_exeDigest[kDbDigestBytes];
// Set before the file is opened, so a failed attempt is not repeated and the zeros stay.
bool g_exeDigestKnown = false;
char g_lostText[kDbErrorTextSize];
// Counted in the time of g_seconds, like the timeouts.
double g_lastKeepAlive = 0;
// The work a character list leaves for after its dispatch: the first slot's costume.
bool g_listPending = false;
// The costume request waits for its reply, and that wait loop calls runPendingWork again; this
// flag stops the nested call from starting a second round.
bool g_inPendingWork = false;
DbMapConnectFn g_mapConnect = &commConnectMapserver;
void (*g_waitHook)() = nullptr;

double systemSeconds() {
    return timerTicksToSeconds(timerCpuTicks64());
}
double (*g_seconds)() = &systemSeconds;

uint32_t tickNow() {
    return uint32_t(timerCpuTicks64());
}

// Run between two polls of a blocking wait, so that window messages are still handled while the
// program stands in the loop.
void waitStep() {
    peekWindowMessage();
    if (g_waitHook) g_waitHook();
}

void connectProgress(NetLink*, float) {
    if (g_waitHook) g_waitHook();
}

// The text is also the error flag: dbHasError looks at its first character, so null or "" clears
// the error.
void setError(const char* text) {
    bufPrintf(g_state.errorText, sizeof g_state.errorText, "%s", text ? text : "");
}

int dispatch(Packet* packet, int command, NetLink*) {
    return dbReceiveCommand(packet, command);
}

// Passing the text through "%s" keeps percent signs in server strings from being read as a format.
// Null becomes an empty string.
void copyText(char* out, int size, const char* text) {
    bufPrintf(out, size, "%s", text ? text : "");
}

// A string field; a read that failed gives "".
std::string getText(Packet* p) {
    const char* text = pktGetString(p);
    return text ? text : "";
}

// Costume parts hold bare pointers to these cached strings, which is why freeCostume releases the
// parts array and not the names in it.
const char* getInterned(Packet* p) {
    const char* text = pktGetString(p);
    return stringCacheAdd(text ? text : "");
}

// ---- Messages

Packet* message(int command) {
    // Does not test the connection; the request functions do that before they build a packet.
    return pktCreateEx(dbLink(), command);
}

void sendMessage(Packet* packet) {
    NetLink* link = dbLink();
    // pktSend takes the address of the pointer, so the packet must not be used after it. The flush
    // puts the message out at once, as many callers go straight on to wait for the answer.
    pktSend(&packet, link);
    lnkFlush(link);
}

// The MD5 of the running program's file, read whole; zeros when it cannot be read.
void computeExecutableDigest() {
    if (g_exeDigestKnown) return;
    g_exeDigestKnown = true;
    std::memset(g_exeDigest, 0, sizeof g_exeDigest);
    int64_t size = 0;
    const int fd = fioOpenRead(getExecutablePath(), FioHint::Sequential, &size);
    if (fd < 0) return;
    std::vector<uint8_t> chunk(kExecutableReadChunk);
    // The digest calls take no context, so their state is shared: no other MD5 may be started
    // between Init and Final.
    cryptMD5Init();
    for (;;) {
        const int64_t n = fioRead(fd, chunk.data(), chunk.size());
        if (n <= 0) break;
        cryptMD5Update(chunk.data(), size_t(n));
    }
    cryptMD5Final(g_exeDigest);
    fioClose(fd);
}

// Writes the first message on a new link; the fields have no tags, so their order and widths are
// the format. The digest must have been computed before this runs.
void sendConnect(uint32_t accountId, uint32_t cookie, int versionCheckFlag, int noTimeoutFlag) {
    Packet* p = message(DBCLIENT_CONNECT);
    // The cookie is the play grant: field traces leave this message out.
    pktSetSensitive(p, 1);
    pktSendString(p, authLoginAccountName());
    pktSendBitsPack(p, 1, accountId);
    pktSendBitsPack(p, 1, kDbProtocolDate);
    // The block comes from the last character list. dbPlayerListFree leaves it in place, so it is
    // still there to send after a disconnect.
    commSendRawBytes(p, g_state.list.firstBlock, kDbBlockBytes);
    // Any one of the three is enough: the caller's flag, the noversioncheck setting or a local map
    // server.
    const bool anyVersion = versionCheckFlag || g_gameVars.noversioncheck || g_localMapServer;
    pktSendBitsPack(p, 1, anyVersion ? 1 : 0);
    pktSendString(p, getClientVersionDefault());
    commSendRawBytes(p, g_exeDigest, kDbDigestBytes);
    pktSendBits(p, 32, cookie);
    pktSendBits(p, 1, noTimeoutFlag ? 1 : 0);
    pktSendString(p, regGetPatchValue());
    pktSendString(p, "");
    const char* specs = svcTextures().sysSpecsCsv();
    if (!specs) specs = "";
    // The length includes the terminating zero, so empty specs still send one byte.
    pktSendZipped(p, specs, int(std::strlen(specs)) + 1);
    const int level = devAccessLevel();
    pktSendBitsPack(p, 1, uint32_t(level));
    // The name follows only a level other than 0, so the reader must decide by the level whether
    // to expect it.
    if (level) pktSendString(p, devAccessName());
    sendMessage(p);
}

// ---- Slots and costumes

DbSlot* slotAt(int slot) {
    DbCharacterList& list = g_state.list;
    // Indexes come from callers and from the server alike, so the range is tested here and each
    // user handles null.
    if (slot < 0 || slot >= eaSize(&list.slots)) return nullptr;
    return list.slots[slot];
}

// An unused slot is a real list entry carrying the name kDbEmptySlotName; upper and lower case are
// not told apart.
bool isEmptyName(const char* name) {
    return nocase::equal(name, kDbEmptySlotName);
}

void freeCostume(DbCostume* costume) {
    if (!costume) return;
    std::free(costume->parts);
    std::free(costume);
}

// Slots and costumes come from calloc and go back through free. Also handed to eaDestroyEx as the
// destructor of list entries.
void freeSlot(DbSlot* slot) {
    if (!slot) return;
    freeCostume(slot->costume);
    std::free(slot);
}

// A negative count from the hook is taken as 0, which leaves a costume without a parts array.
int bodyPartCount() {
    const int count = VTR_CALL_HOOK(g_hooks, bodyPartCount);
    return count > 0 ? count : 0;
}

// The slot's costume, made on first use with the body-part count, then reset.
DbCostume* resetCostume(DbSlot* slot) {
    if (!slot->costume) {
        slot->costume = static_cast<DbCostume*>(std::calloc(1, sizeof(DbCostume)));
        // The count is fixed when the costume is made; a reset keeps it, so a different answer
        // from the hook later does not resize the array.
        slot->costume->partCount = bodyPartCount();
        if (slot->costume->partCount)
            slot->costume->parts =
                static_cast<DbCostumePart*>(std::calloc(size_t(slot->costume->partCount), sizeof(DbCostumePart)));
    }
    // The array and its length are set aside while the struct is cleared, otherwise the assignment
    // would lose the only pointer to the parts.
    DbCostume* c = slot->costume;
    DbCostumePart* parts = c->parts;
    const int partCount = c->partCount;
    *c = DbCostume{};
    c->parts = parts;
    c->partCount = partCount;
    if (parts) std::memset(parts, 0, sizeof(DbCostumePart) * size_t(partCount));
    return c;
}

// Handlers rely on the error flags staying set after a failed read, so one question after the last
// read covers all the reads before it.
bool cutShort(Packet* packet, int command) {
    if (!packet->stream.errorFlags) return false;
    Errorf("Character server command %d is cut short", command);
    return true;
}

// The transfer destinations: a count, then per destination its name, four counts and a flag;
// with none, the server's error text. Read whole before anything is handed on.
int receiveTransferDestinations(Packet* p) {
    struct Destination {
        std::string name;
        int counts[4];
    };
    const uint32_t count = pktGetBitsAuto(p);
    // The count is the server's, so it is limited before any entry is read.
    if (count > uint32_t(kDbTransferDestinationsMax)) {
        Errorf("Character server command %d lists %u destinations", DBSERVER_TRANSFER_DESTINATIONS, count);
        return -1;
    }
    std::vector<Destination> list;
    for (uint32_t i = 0; i < count && !p->stream.errorFlags; ++i) {
        Destination d;
        d.name = getText(p);
        for (int& c : d.counts) c = int(pktGetBitsAuto(p));
        pktGetBits(p, 1);  // the flag: not used by the client
        list.push_back(std::move(d));
    }
    // The error text exists on the wire only when the count is 0, and it has to be read before the
    // check for a short packet below.
    const std::string error = count == 0 ? getText(p) : std::string();
    if (cutShort(p, DBSERVER_TRANSFER_DESTINATIONS)) return -1;
    for (const Destination& d : list)
        if (VTR_HOOK_INSTALLED(g_hooks, transferDestination))
            g_hooks.transferDestination(d.name.c_str(), d.counts[0], d.counts[1], d.counts[2], d.counts[3]);
    // The end hook runs after the last destination: null means that there were some, a text means
    // that there were none.
    VTR_CALL_HOOK(g_hooks, transferDestinationsEnd, count == 0 ? error.c_str() : nullptr);
    return 1;
}

// One entry of the character list; null when the packet ran out.
DbSlot* readSlot(Packet* p) {
    auto* slot = static_cast<DbSlot*>(std::calloc(1, sizeof(DbSlot)));
    slot->level = int(pktGetBitsPack(p, 1));
    copyText(slot->name, sizeof slot->name, pktGetString(p));
    copyText(slot->className, sizeof slot->className, pktGetString(p));
    copyText(slot->originName, sizeof slot->originName, pktGetString(p));
    slot->slotFlags = int(pktGetBitsPack(p, 1));
    slot->side = int(pktGetBitsPack(p, 1));
    slot->alignment = int(pktGetBitsPack(p, 1));
    slot->valueC = int(pktGetBitsAuto(p));
    slot->startArea = int(pktGetBitsPack(p, 1));
    copyText(slot->detailA, sizeof slot->detailA, pktGetString(p));
    copyText(slot->detailB, sizeof slot->detailB, pktGetString(p));
    // Zeroes the costume and creates its parts array; the list brings only the body values below,
    // and the parts arrive later with DBSERVER_SLOT_COSTUME.
    DbCostume* costume = resetCostume(slot);
    costume->bodyType = int(pktGetBitsPack(p, 1));
    costume->scale = pktGetF32(p);
    costume->boneScale = pktGetF32(p);
    costume->skinColor = pktGetBits(p, 32);
    copyText(slot->mapName, sizeof slot->mapName, pktGetString(p));
    slot->valueD = int(pktGetBitsPack(p, 1));
    slot->valueE = pktGetBits(p, 32);
    slot->lastOnline = pktGetBits(p, 32);
    slot->lockState = int(pktGetBits(p, 2));
    // Checked once at the end: a slot read from a packet that ran out is freed whole and never
    // reaches the list.
    if (p->stream.errorFlags) {
        freeSlot(slot);
        return nullptr;
    }
    // An entry is valid with a real name, a class and an origin; an empty slot stays in the list
    // with valid false.
    slot->valid = slot->name[0] && !isEmptyName(slot->name) && slot->className[0] && slot->originName[0];
    return slot;
}

// The command line a character list carries is the server's: it runs only as far as the ids
// allowed for it reach, and by default not at all.
void runListCommand(const char* line) {
    if (!line[0]) return;
    if (g_listCommandIds.empty()) {
        conPrintf("The character server's command line is not run: %s\n", line);
        return;
    }
    cmdParseRestricted(line, g_listCommandIds.data(), int(g_listCommandIds.size()));
}

// Builds the new list in a local and replaces the stored one only after the whole packet was read.
// Returns 1 for a stored list and -1 for a cut-short one, which ends the wait in dbConnect either
// way.
int receiveCharacterList(Packet* p) {
    const uint32_t accountId = pktGetBitsAuto(p);
    const std::string command = getText(p);
    int flags[3];
    for (int& f : flags) f = int(pktGetBits(p, 1));
    DbCharacterList fresh{};
    const int announced = int(pktGetBitsPack(p, 1));
    fresh.secondCount = int(pktGetBitsPack(p, 1));
    fresh.serverFlag = int(pktGetBitsPack(p, 1));
    fresh.fourthValue = int(pktGetBitsPack(p, 1));
    // Entries are read one by one, so that a count no packet can hold makes no allocation.
    bool ok = !p->stream.errorFlags;
    for (int i = 0; ok && i < announced; ++i) {
        DbSlot* slot = readSlot(p);
        if (!slot) {
            ok = false;
            break;
        }
        // A name with a colon is no character's: the entry is dropped and the later ones move up.
        if (std::strchr(slot->name, ':')) {
            freeSlot(slot);
            continue;
        }
        // Empty slots count towards slotCount but not here: the names "A", empty, "x:y" and "B"
        // give three slots and a characterCount of 2, with "B" at index 2.
        if (!isEmptyName(slot->name)) ++fresh.characterCount;
        eaPush(&fresh.slots, slot);
    }
    if (ok) {
        commGetRawBytes(p, fresh.firstBlock, kDbBlockBytes);
        commGetRawBytes(p, fresh.secondBlock, kDbBlockBytes);
    }
    if (!ok || cutShort(p, DBSERVER_CHARACTER_LIST)) {
        // The list already held stays as it was.
        if (!ok) Errorf("Character server command %d is cut short", DBSERVER_CHARACTER_LIST);
        eaDestroyEx(&fresh.slots, &freeSlot);
        return -1;
    }
    // Runs only once the packet proved whole, and while the previous list is still in place.
    runListCommand(command.c_str());
    g_state.accountId = accountId;
    for (int i = 0; i < 3; ++i) g_state.accountFlags[i] = flags[i];
    // Must come before the assignment below, which overwrites the old array pointer. The
    // assignment then hands the slots of fresh over to the state, so fresh is not freed.
    dbPlayerListFree();
    fresh.slotCount = eaSize(&fresh.slots);
    g_state.list = fresh;
    g_state.list.selectedSlot = 0;
    VTR_CALL_HOOK(g_hooks, slotCacheLoad);
    // Reset after the cache hook, so the first slot starts from a blank costume; runPendingWork
    // then requests it from the server.
    if (DbSlot* first = slotAt(0)) resetCostume(first);
    // Only noted here: the request blocks for a reply, and doing that now would start a second
    // dispatch inside this one.
    g_listPending = true;
    return 1;
}

const char* internOrNone(const char* text) {
    return stringCacheAdd(text && text[0] ? text : kNoneName);
}

// Stores while it reads, unlike the list: with a packet that ends early, the parts already
// complete stay stored and the result is -1.
int receiveSlotCostume(Packet* p) {
    const int index = int(pktGetBitsPack(p, 1));
    // A negative or unknown slot reads its data and stores nothing.
    DbSlot* slot = slotAt(index);
    // An existing costume is kept rather than reset, so parts the message does not mention hold
    // their earlier values.
    DbCostume* costume = slot ? (slot->costume ? slot->costume : resetCostume(slot)) : nullptr;
    const uint32_t parts = pktGetBitsPack(p, 1);
    for (uint32_t i = 0; i < parts && !p->stream.errorFlags; ++i) {
        DbCostumePart part{};
        const uint32_t partIndex = pktGetBits(p, 32);
        part.geometry = getInterned(p);
        part.texture1 = getInterned(p);
        part.texture2 = getInterned(p);
        part.textureExtra = getInterned(p);
        part.fxName = getInterned(p);
        for (uint32_t& color : part.colors) color = pktGetBits(p, 32);
        // A part is stored only when all its fields were read and its index fits. The unsigned
        // comparison also turns away an index that would be negative as an int.
        if (costume && !p->stream.errorFlags && partIndex < uint32_t(costume->partCount))
            costume->parts[partIndex] = part;
    }
    if (costume) {
        // Goes over every part, not just the received ones, so that a name never set or sent empty
        // reads "none" instead of null or "".
        for (int i = 0; i < costume->partCount; ++i) {
            DbCostumePart& part = costume->parts[i];
            part.geometry = internOrNone(part.geometry);
            part.texture1 = internOrNone(part.texture1);
            part.texture2 = internOrNone(part.texture2);
            part.textureExtra = internOrNone(part.textureExtra);
            part.fxName = internOrNone(part.fxName);
        }
    }
    if (pktGetBits(p, 1)) {
        const int bodyType = int(pktGetBitsPack(p, 1));
        const uint32_t skin = pktGetBits(p, 32);
        const uint32_t scales = pktGetBitsPack(p, 1);
        const uint32_t packed = pktGetBitsPack(p, 1);
        if (costume) {
            costume->bodyPresent = true;
            costume->bodyType = bodyType;
            costume->skinColor = skin;
        }
        // Both counts must be non-zero for anything more to follow: 3 scales with 0 packed values
        // end the body data here, and not even the flag bit is read.
        if (scales && packed) {
            for (uint32_t i = 0; i < scales && !p->stream.errorFlags; ++i) {
                const float value = pktGetF32(p);
                // Values beyond the kept number are still read, since skipping them would put the
                // following fields out of step.
                if (costume && i < uint32_t(kDbBodyScalesKept)) costume->bodyScales[i] = value;
            }
            const bool flag = pktGetBits(p, 1) != 0;
            if (costume) costume->costumeFlag = flag;
            for (uint32_t i = 0; i < packed && !p->stream.errorFlags; ++i) {
                const uint32_t value = pktGetBitsPack(p, 1);
                if (costume && i < uint32_t(kDbBoneScalesKept)) costume->packedBoneScales[i] = value;
            }
            // Unpacks all kept entries, including those this message did not send, from whatever
            // value they hold.
            if (costume && VTR_HOOK_INSTALLED(g_hooks, unpackScale))
                for (int i = 0; i < kDbBoneScalesKept; ++i)
                    g_hooks.unpackScale(costume->packedBoneScales[i], costume->boneScaleVectors[i]);
        }
    }
    return cutShort(p, DBSERVER_SLOT_COSTUME) ? -1 : 1;
}

int receiveSlotDetails(Packet* p) {
    const int index = int(pktGetBitsPack(p, 1));
    const std::string a = getText(p);
    const std::string b = getText(p);
    // Both texts are copied and the packet is checked before the slot is touched, so a short
    // message leaves the old details. An unknown slot still answers 1 and ends the wait for the
    // reply.
    if (cutShort(p, DBSERVER_SLOT_DETAILS)) return -1;
    if (DbSlot* slot = slotAt(index)) {
        copyText(slot->detailA, sizeof slot->detailA, a.c_str());
        copyText(slot->detailB, sizeof slot->detailB, b.c_str());
    }
    return 1;
}

// A message key and up to four parameters; a key whose parameters are not all text is shown
// as it stands, since the server's words would be read as numbers or objects.
void receiveErrorText(const char* text) {
    std::string copy = text;
    std::vector<std::string> words;
    size_t at = 0;
    while (at < copy.size()) {
        // Runs of blanks count as one separator: "Key  a b" gives the key and the parameters a and
        // b.
        const size_t start = copy.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        const size_t end = copy.find(' ', start);
        words.push_back(copy.substr(start, end == std::string::npos ? std::string::npos : end - start));
        at = end == std::string::npos ? copy.size() : end;
    }
    // With no words or too many, the error text becomes empty; dbHasError then answers false and
    // dbLostConnMessage falls back to its own key.
    if (words.empty() || words.size() > size_t(kDbErrorWordsMax)) {
        setError("");
        return;
    }
    // Missing words are filled with empty strings, so words[1] to words[4] exist whatever came.
    // That needs kDbErrorWordsMax to be at least 5.
    words.resize(kDbErrorWordsMax);
    const char* key = words[0].c_str();
    if (!msParamsAreText(localizedGetMainStore(), key)) {
        setError(key);
        return;
    }
    setError(localizedPrintf(key, words[1].c_str(), words[2].c_str(), words[3].c_str(), words[4].c_str()));
}

void receiveQueuePosition(Packet* p) {
    const int position = int(pktGetBitsAuto(p));
    const int length = int(pktGetBitsAuto(p));
    if (p->stream.errorFlags) return;
    g_state.queueLength = length;
    // -1 stands for no position yet. After that the stored position only falls: from 7, a report
    // of 9 is ignored and one of 3 is taken, while the length follows every report.
    if (g_state.queuePosition == -1 || position < g_state.queuePosition) {
        // The time is taken once, when the position first becomes 0; repeated reports of 0 do not
        // move it.
        if (position == 0 && g_state.queuePosition != 0) g_state.queueFrontTime = timerMsecsSince2000();
        g_state.queuePosition = position;
    }
}

// What a list leaves to do once its dispatch is over: the first slot's costume, then the
// character-select screen is told.
void runPendingWork() {
    if (!g_listPending || g_inPendingWork) return;
    g_inPendingWork = true;
    // Cleared before the request, so a list that arrives during the wait sets it again and is
    // handled by a later call instead of being lost.
    g_listPending = false;
    dbRequestSlotCostume(0);
    // Called even when the costume request failed or timed out, so the select screen is told of
    // every list handled here.
    VTR_CALL_HOOK(g_hooks, listArrived);
    g_inPendingWork = false;
}

// A timeout of 0 or less waits without limit, until a reply or a failure ends the loop.
bool timedOut(double start, double timeoutSeconds) {
    return timeoutSeconds > 0 && g_seconds() - start > timeoutSeconds;
}

}  // namespace

// The table is copied, so the caller's struct need not outlive the call; null removes all hooks.
void dbSetHooks(const DbClientHooks* hooks) {
    g_hooks = hooks ? *hooks : DbClientHooks{};
}
const DbClientHooks& dbHooks() { return g_hooks; }

void dbSetListCommandIds(const int* ids, int count) {
    // The ids are copied. Null or a count of 0 or less empties the list, which turns server
    // command lines off again.
    g_listCommandIds.assign(ids, ids + (ids && count > 0 ? count : 0));
}

// ---- The link

NetLink* dbLink() {
    // Callers that need an open connection ask dbIsConnected; a link returned here may be fresh
    // and unconnected.
    if (!g_link) g_link = netLinkAlloc();
    return g_link;
}

DbLinkState* dbState() {
    return &g_state;
}

bool dbIsConnected() {
    return g_link && g_link->socket > 0 && (g_link->flags & kLinkFlagConnected);
}

const char* dbServerAddress() {
    return g_state.serverAddress[0] ? g_state.serverAddress : nullptr;
}

// ---- Connecting and waiting

int dbConnect(const char* address, int port, uint32_t accountId, uint32_t cookie, int versionCheckFlag,
              float timeoutSeconds, int noTimeoutFlag) {
    if (!address) address = "";
    loadStartPrintf("Connecting to DbServer %s:%d (UDP) cookie: %x..", address, port, cookie);
    const uint32_t ip = ipFromString(address);
    // Recorded before the attempt, so dbServerAddress names this server even when connecting
    // fails.
    copyText(g_state.serverAddress, sizeof g_state.serverAddress, ipToString(ip));
    g_state.replyValue = 0;
    NetLink* link = dbLink();
    // The link object is reused, so a connection still open is closed before the new one is made.
    if (dbIsConnected()) netSendDisconnect(link, kDbLogoutWaitSeconds);
    // Address 0 would reach this machine, never the server that was named.
    char dotted[16];
    copyText(dotted, sizeof dotted, ipToString(ip));
    if (!ip || !netConnect(link, dotted, port, kNetLinkTypeUdp, timeoutSeconds, &connectProgress, 1)) {
        setError("CantConnectDbServer");
        loadEndPrintf("failed");
        return kDbConnectFailed;
    }
    link->flags |= kLinkFlagNeverHoldBack;
    computeExecutableDigest();
    sendConnect(accountId, cookie, versionCheckFlag, noTimeoutFlag);

    // Reset before the loop, where any value other than -1 means that the server has put this
    // client in its queue.
    g_state.queuePosition = -1;
    g_state.queueLength = 0;
    // Only an error that comes now counts.
    if (dbHasError()) dbLostConnMessage();
    const double start = g_seconds();
    int r = 0;
    for (;;) {
        // A queue position or an error text is not the awaited list, but either one ends the wait,
        // so both are looked at before each receive.
        if (g_state.queuePosition != -1 || g_state.errorText[0]) break;
        r = lnkReceiveAndDispatch(link, DBSERVER_CHARACTER_LIST, 0, &dispatch);
        // Has to run outside the dispatch. It waits for the costume and details of slot 0 under
        // kDbSlotReplySeconds, not under this function's timeout.
        runPendingWork();
        if (r != 0) break;
        if (timedOut(start, timeoutSeconds)) {
            loadEndPrintf("failed");
            return kDbConnectFailed;
        }
        // Idle packets go out during the wait so that the link does not fall silent while the
        // server is slow.
        netLinkSendIdle(link, 1, kDbIdleSeconds, tickNow());
        waitStep();
    }
    // A dispatch result decides first, so a list wins even if a queue position came with it. With
    // r at 0 the loop was left by its first test, and the queue is looked at before the error
    // text.
    const int result = r < 0                            ? kDbConnectError
                       : r > 0                          ? kDbConnectList
                       : g_state.queuePosition >= 0     ? kDbConnectQueued
                       : g_state.errorText[0]           ? kDbConnectError
                                                        : kDbConnectFailed;
    if (result == kDbConnectFailed) {
        loadEndPrintf("failed");
        return result;
    }
    loadEndPrintf("ok");
    return result;
}

// Blocks until the wanted command was handled. Other commands that come in meanwhile are
// dispatched too, so lists, slots and error text may have changed when this returns. False means a
// timeout, a lost link or a handler that answered below 0.
bool dbWaitForReply(int wanted, double timeoutSeconds) {
    NetLink* link = dbLink();
    const double start = g_seconds();
    for (;;) {
        const int r = lnkReceiveAndDispatch(link, wanted, 0, &dispatch);
        runPendingWork();
        if (r > 0) return true;
        if (r < 0) return false;
        if (timedOut(start, timeoutSeconds)) return false;
        netLinkSendIdle(link, 1, kDbIdleSeconds, tickNow());
        waitStep();
    }
}

// Reached through dispatch for each packet on the link. A handler gives 1 when its message was
// taken, -1 to report failure and 0 for an unknown command; the wait loops end on anything but 0.
int dbReceiveCommand(Packet* p, int command) {
    switch (command) {
        case DBSERVER_CHARACTER_LIST:
            return receiveCharacterList(p);
        case DBSERVER_ERROR_TEXT: {
            const std::string text = getText(p);
            if (cutShort(p, command)) return -1;
            receiveErrorText(text.c_str());
            // An error is never a wanted reply: -1 makes the request that is waiting fail at once,
            // and its caller finds the reason in errorText.
            return -1;
        }
        case DBSERVER_MAP_ADDRESS:
            return dbReadMapAddress(p, &g_state.mapAddress) ? 1 : -1;
        case DBSERVER_DELETE_RESULT: {
            const int result = int(pktGetBits(p, 1));
            if (cutShort(p, command)) return -1;
            g_state.deleteResult = result;
            return 1;
        }
        case DBSERVER_SLOT_COSTUME:
            return receiveSlotCostume(p);
        case DBSERVER_SLOT_DETAILS:
            return receiveSlotDetails(p);
        case DBSERVER_TRANSFER_DESTINATIONS:
            return receiveTransferDestinations(p);
        case DBSERVER_WEB_AUTH_A:
        case DBSERVER_WEB_AUTH_B: {
            const int value = int(pktGetBitsAuto(p));
            // The token and the signed answer are handed on where they lie, then wiped there and
            // in the packet's own bits: no clear copy stays behind.
            const uint32_t from = pktReadBitPosition(p);
            // The constness is cast away only so that the text can be overwritten below, after the
            // handler has used it.
            char* text = const_cast<char*>(pktGetString(p));
            const bool whole = !cutShort(p, command);
            if (whole) {
                uiDbWebAuthReply(command == DBSERVER_WEB_AUTH_A, value, text);
            }
            // A cut-short read answers a constant text, which is not the buffer to wipe.
            if (whole && text) explicit_bzero(text, std::strlen(text));
            // Covers the bits from the start of the text to the read position, and runs for a
            // short packet as well.
            pktWipeReadBits(p, from);
            return whole ? 1 : -1;
        }
        case DBSERVER_CONSOLE_TEXT: {
            const std::string text = getText(p);
            if (!cutShort(p, command)) conPrintf("%s", text.c_str());
            return -1;
        }
        case DBSERVER_ERROR_DIALOG: {
            const std::string text = getText(p);
            if (cutShort(p, command)) return -1;
            VTR_CALL_HOOK(g_hooks, errorDialog, text.c_str());
            return 1;
        }
        case DBSERVER_RESERVATION_RESULT: {
            const int first = int(pktGetBitsAuto(p));
            const int second = int(pktGetBitsAuto(p));
            if (cutShort(p, command)) return -1;
            uiDbNameCheckResult(first, second);
            VTR_CALL_HOOK(g_hooks, reservationResult, first, second);
            return 1;
        }
        case DBSERVER_QUEUE_POSITION:
            receiveQueuePosition(p);
            // receiveQueuePosition leaves the state alone when the packet is short; the report and
            // the -1 come from here.
            return cutShort(p, command) ? -1 : 1;
        case DBSERVER_REPLY_VALUE: {
            const int value = int(pktGetBitsPack(p, 1));
            if (cutShort(p, command)) return -1;
            g_state.replyValue = value;
            return 1;
        }
        default:
            conPrintf("Unknown csserver command: %d\n", command);
            return 0;
    }
}

void dbLinkTick() {
    if (!dbIsConnected()) return;
    NetLink* link = dbLink();
    // No particular reply is awaited here; whatever has arrived is dispatched.
    lnkReceiveAndDispatch(link, 0, 0, &dispatch);
    runPendingWork();
    // Asked again because the dispatch or the pending work may have ended the connection.
    if (!dbIsConnected()) return;
    const double now = g_seconds();
    if (now - g_lastKeepAlive >= kDbKeepAliveSeconds) {
        g_lastKeepAlive = now;
        Packet* idle = pktCreateControlCmd(link, kLinkCmdIdle);
        pktSend(&idle, link);
        lnkFlush(link);
    }
}

// ---- Requests

bool dbChoosePlayer(int slot, uint32_t localMapServerIp, int startChoice, double timeoutSeconds) {
    const DbSlot* chosen = slotAt(slot);
    bool ok = false;
    if (chosen && dbIsConnected()) {
        Packet* p = message(DBCLIENT_CHOOSE_PLAYER);
        pktSendBitsPack(p, 1, uint32_t(slot));
        // The address matters only with a local map server; otherwise 0 is sent in its place.
        pktSendBitsPack(p, 1, g_localMapServer ? localMapServerIp : 0);
        pktSendString(p, chosen->name);
        pktSendBitsAuto(p, uint32_t(startChoice));
        sendMessage(p);
        // Cleared before the wait, so that after a failure no address from an earlier choice is
        // left to connect to.
        g_state.mapAddress = DbMapAddress{};
        ok = dbWaitForReply(DBSERVER_MAP_ADDRESS, timeoutSeconds);
    }
    // The reply has no field for errors: two reserved cookie values report them, and each is
    // turned into an error text and a false result.
    if (ok && g_state.mapAddress.cookie == kDbCookieInvalidName) {
        setError("InvalidName");
        ok = false;
    } else if (ok && g_state.mapAddress.cookie == kDbCookieDatabaseFail) {
        setError("S_DATABASE_FAIL");
        ok = false;
    }
    // Sent after success and failure alike, provided that the link is still up.
    if (dbIsConnected()) netLinkSendAckPacket(dbLink());
    return ok;
}

bool dbChoosePlayerAlt(uint32_t visitorTransferValue, double timeoutSeconds) {
    bool ok = false;
    if (dbIsConnected()) {
        Packet* p = message(DBCLIENT_CHOOSE_VISITOR_TRANSFER);
        pktSendBitsAuto(p, visitorTransferValue);
        sendMessage(p);
        // As in dbChoosePlayer, but the transfer value selects the character, so no character list
        // has to be loaded.
        g_state.mapAddress = DbMapAddress{};
        ok = dbWaitForReply(DBSERVER_MAP_ADDRESS, timeoutSeconds);
    }
    if (ok && g_state.mapAddress.cookie == kDbCookieInvalidName) {
        setError("InvalidName");
        ok = false;
    } else if (ok && g_state.mapAddress.cookie == kDbCookieDatabaseFail) {
        setError("S_DATABASE_FAIL");
        ok = false;
    }
    if (dbIsConnected()) netLinkSendAckPacket(dbLink());
    return ok;
}

int dbSendStartChoice(int startChoice, double timeoutSeconds) {
    if (!dbIsConnected()) return 0;
    Packet* p = message(DBCLIENT_START_CHOICE);
    pktSendBitsAuto(p, uint32_t(startChoice));
    sendMessage(p);
    // Nothing is received between the send and this line, so the old value can be cleared without
    // losing a reply. A result of 0 may be the server's answer or a failed wait.
    g_state.replyValue = 0;
    return dbWaitForReply(DBSERVER_REPLY_VALUE, timeoutSeconds) ? g_state.replyValue : 0;
}

bool dbRequestSlotDetails(int slot) {
    const DbSlot* s = slotAt(slot);
    if (!s) return false;
    // An empty slot has nothing to fetch and counts as success without any message.
    if (isEmptyName(s->name)) return true;
    if (!dbIsConnected()) return false;
    Packet* p = message(DBCLIENT_REQ_SLOT_DETAILS);
    pktSendBitsPack(p, 1, uint32_t(slot));
    sendMessage(p);
    return dbWaitForReply(DBSERVER_SLOT_DETAILS, kDbSlotReplySeconds);
}

bool dbRequestSlotCostume(int slot) {
    const DbSlot* s = slotAt(slot);
    if (!s) return false;
    if (isEmptyName(s->name)) return true;
    if (!dbIsConnected()) return false;
    Packet* p = message(DBCLIENT_REQ_SLOT_COSTUME);
    pktSendBitsPack(p, 1, uint32_t(slot));
    sendMessage(p);
    if (!dbWaitForReply(DBSERVER_SLOT_COSTUME, kDbSlotReplySeconds)) return false;
    // Passes the index and not s: a list arriving during the wait frees the old slots, so the slot
    // has to be looked up again. Both waits together can take twice kDbSlotReplySeconds.
    return dbRequestSlotDetails(slot);
}

// Sends the name along with the index. The local list is not changed, and 0 covers a bad slot, no
// connection and a failed wait as well as a refusal.
int dbDeleteCharacter(int slot, double timeoutSeconds) {
    const DbSlot* s = slotAt(slot);
    if (!s || !dbIsConnected()) return 0;
    Packet* p = message(DBCLIENT_DELETE_PLAYER);
    pktSendBitsPack(p, 1, uint32_t(slot));
    pktSendString(p, s->name);
    sendMessage(p);
    g_state.deleteResult = 0;
    return dbWaitForReply(DBSERVER_DELETE_RESULT, timeoutSeconds) ? g_state.deleteResult : 0;
}

// Does not wait: the answer comes through a later dispatch and reaches the caller by the transfer
// hooks.
void dbRequestTransferDestinations() {
    if (dbIsConnected()) sendMessage(message(DBCLIENT_REQ_TRANSFER_DESTINATIONS));
}

void dbTransferCharacter(uint32_t accountId, const char* name, uint32_t value, const char* text) {
    if (!dbIsConnected()) return;
    Packet* p = message(DBCLIENT_TRANSFER_CHARACTER);
    pktSendBitsAuto(p, accountId);
    pktSendString(p, name);
    pktSendBitsAuto(p, value);
    pktSendString(p, text);
    sendMessage(p);
}

void dbRenameCharacter(const char* name, const char* newName) {
    if (!dbIsConnected()) return;
    Packet* p = message(DBCLIENT_RENAME_CHARACTER);
    pktSendString(p, name);
    pktSendString(p, newName);
    sendMessage(p);
}

void dbAcknowledgeError() {
    if (dbIsConnected()) sendMessage(message(DBCLIENT_ERROR_ACKNOWLEDGED));
}

void dbReserveName(const char* name, uint32_t value) {
    if (!dbIsConnected()) return;
    Packet* p = message(DBCLIENT_NAME_RESERVATION);
    // The name is escaped before sending, and null is sent as an empty name.
    pktSendString(p, escapeString(name ? name : ""));
    pktSendBitsAuto(p, value);
    sendMessage(p);
}

void dbSendWebAuthorization(uint32_t value, const char* first, const char* second) {
    if (!dbIsConnected()) return;
    Packet* p = message(DBCLIENT_WEB_AUTHORIZATION);
    pktSendBitsAuto(p, value);
    pktSendString(p, first);
    pktSendString(p, second);
    sendMessage(p);
}

// ---- Leaving

void dbLogout() {
    // Tells the server with a logout message before closing the link. Unlike dbDisconnect it keeps
    // the character list.
    if (!dbIsConnected()) return;
    NetLink* link = dbLink();
    sendMessage(message(DBCLIENT_LOGOUT));
    netSendDisconnect(link, kDbLogoutWaitSeconds);
    if (link->socket > 0) lnkFlush(link);
}

// Closes without a logout message and frees the list, so DbSlot pointers taken earlier are invalid
// afterwards.
void dbDisconnect() {
    netSendDisconnect(dbLink(), kDbDisconnectWaitSeconds);
    dbPlayerListFree();
}

// Reading the message also consumes it. With a stored text it is copied to a buffer that lasts
// until the next such call, and the link stays; with none, the link is closed and the key for a
// lost connection is returned. To clear an error without disconnecting, ask dbHasError first, as
// dbConnect does.
const char* dbLostConnMessage() {
    if (!g_state.errorText[0]) {
        dbDisconnect();
        return kLostConnKey;
    }
    copyText(g_lostText, sizeof g_lostText, g_state.errorText);
    g_state.errorText[0] = '\0';
    return g_lostText;
}

bool dbHasError() {
    return g_state.errorText[0] != '\0';
}

int dbSecondsSinceReceive(uint32_t nowSeconds) {
    // g_link can be used here because dbIsConnected has already ruled out null. -1 means no
    // connection or nothing received yet.
    if (!dbIsConnected() || g_link->lastReceiveSeconds == 0) return -1;
    // A receive time ahead of nowSeconds gives 0; the unsigned subtraction would otherwise produce
    // a huge number.
    return nowSeconds >= g_link->lastReceiveSeconds ? int(nowSeconds - g_link->lastReceiveSeconds) : 0;
}

// Only the slots and their counts go; the two data blocks and the remaining list values stay.
void dbPlayerListFree() {
    DbCharacterList& list = g_state.list;
    eaDestroyEx(&list.slots, &freeSlot);
    list.slotCount = 0;
    list.characterCount = 0;
    list.selectedSlot = 0;
}

bool dbReadMapAddress(Packet* p, DbMapAddress* out) {
    uint32_t values[kDbMapAddressValues];
    for (uint32_t& v : values) v = pktGetBitsPack(p, 1);
    // All values are read before out is written, so a short message leaves the caller's address as
    // it was.
    if (cutShort(p, DBSERVER_MAP_ADDRESS)) return false;
    out->ip = values[2];
    out->port = int(values[4]);
    out->cookie = values[6];
    out->unused[0] = values[0];
    out->unused[1] = values[1];
    out->unused[2] = values[3];
    out->unused[3] = values[5];
    return true;
}

// ---- The hand-off to a map server

void dbSetMapConnect(DbMapConnectFn connect) {
    g_mapConnect = connect ? connect : &commConnectMapserver;
}

bool dbConnectToMapserver() {
    // Takes its own copy of the address, then closes this link before the map server is tried. The
    // character list is therefore gone even if that connection fails.
    const DbMapAddress address = g_state.mapAddress;
    dbDisconnect();
    char ip[16];
    copyText(ip, sizeof ip, ipToString(address.ip));
    return g_mapConnect(ip, address.port, address.cookie);
}

// ---- Seams

void dbSetClock(double (*seconds)()) {
    // Null brings back the system clock. Timeouts and the keep-alive compare times from this
    // source, so it should not be swapped during a wait.
    g_seconds = seconds ? seconds : &systemSeconds;
}

void dbSetWaitHook(void (*step)()) {
    g_waitHook = step;
}

void dbResetForTests() {
    if (g_link) {
        netLinkFree(g_link);
        g_link = nullptr;
    }
    // Must run before the state is overwritten, as the slot array is reachable only through it.
    dbPlayerListFree();
    g_state = DbLinkState{};
    g_hooks = DbClientHooks{};
    g_listCommandIds.clear();
    // Makes the next connect read the program file and compute the digest again.
    g_exeDigestKnown = false;
    g_lastKeepAlive = 0;
    g_listPending = false;
    g_inPendingWork = false;
    g_mapConnect = &commConnectMapserver;
    g_waitHook = nullptr;
    g_seconds = &systemSeconds;
}
