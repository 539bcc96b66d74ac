/*
 * Creates, copies, frees and converts auction transaction commands, and groups them into
 * transactions. Both record kinds come from memory pools made on first use, so a record has to go
 * back through its matching destroy function. A command travels either as packet fields in a fixed
 * order or as escaped text driven by the ParseXactCmd table, which also serves to initialise, copy
 * and clear it. Each command owns its context string.
 */
#include "bases/xact.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/mempool.h"
#include "core/staticdefine.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "system/timing.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"

namespace {

constexpr int kPoolChunk = 64;

// Stored in this order: 8 follows 10.
constexpr StaticDefine kTypeNames[] = {
    staticDefineIntRows(),
    staticDefineInt("None", kXactCmd_None),
    staticDefineInt("Test", kXactCmd_Test),
    staticDefineInt("DropAucEnt", kXactCmd_DropAucEnt),
    staticDefineInt("SetInvSize", kXactCmd_SetInvSize),
    staticDefineInt("AddInv", kXactCmd_AddInv),
    staticDefineInt("GetInv", kXactCmd_GetInv),
    staticDefineInt("ChangeInvStatus", kXactCmd_ChangeInvStatus),
    staticDefineInt("ChangeInvAmount", kXactCmd_ChangeInvAmount),
    staticDefineInt("GetInfStored", kXactCmd_GetInfStored),
    staticDefineInt("GetAmtStored", kXactCmd_GetAmtStored),
    staticDefineInt("FulfillAuction", kXactCmd_FulfillAuction),
    staticDefineInt("ShardJump", kXactCmd_ShardJump),
    staticDefineInt("SlashCmd", kXactCmd_SlashCmd),
    staticDefineInt("FulfillAutoBuy", kXactCmd_FulfillAutoBuy),
    staticDefineInt("FulfillAutoSell", kXactCmd_FulfillAutoSell),
    staticDefineEnd(),
};
constexpr StaticDefine kResNames[] = {
    staticDefineIntRows(),          staticDefineInt("None", kXactRes_None),
    staticDefineInt("Waiting", kXactRes_Waiting), staticDefineInt("Yes", kXactRes_Yes),
    staticDefineInt("No", kXactRes_No),           staticDefineEnd(),
};

// The first call through a slot creates the pool; later calls return it and ignore the name and
// size.
MemoryPool* pool(MemoryPool** slot, const char* name, size_t size) {
    if (!*slot) {
        *slot = createMemoryPool(name, __FILE__, __LINE__);
        initMemoryPool(*slot, size, kPoolChunk);
    }
    return *slot;
}
MemoryPool* g_cmdPool = nullptr;
MemoryPool* g_xactionPool = nullptr;
MemoryPool* cmdPool() { return pool(&g_cmdPool, "XactCmd", sizeof(XactCmd)); }
MemoryPool* xactionPool() { return pool(&g_xactionPool, "Xaction", sizeof(Xaction)); }

// Builds one parse row from a field's offset in XactCmd; sub is the name table for enum values, or
// null for plain fields.
#define XC(name, type, field, sub) {name, type, offsetof(XactCmd, field), 0, sub, 0}

}  // namespace

const ParseTableRow ParseXactCmd[] = {
    XC("xid", TOK_INT, xid, nullptr),
    XC("subid", TOK_INT, subid, nullptr),
    XC("Type", TOK_INT, Type, kTypeNames),
    XC("res", TOK_INT, res, kResNames),
    XC("context", TOK_FIXEDSTRING | INDIRECT, context, nullptr),
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The record is zeroed by hand before the table initialises it, so nothing depends on what the
// pool hands out.
XactCmd* xactCmdCreate() {
    auto* cmd = static_cast<XactCmd*>(mpAlloc(cmdPool()));
    std::memset(cmd, 0, sizeof *cmd);
    StructInitFields(0, cmd, ParseXactCmd);
    cmd->Type = kXactCmd_None;
    return cmd;
}

void xactCmdDestroy(XactCmd* cmd) {
    if (!cmd) return;
    StructClearFields(ParseXactCmd, cmd);
    mpFree(cmdPool(), cmd);
}

// Reads the pool pointer directly, so asking for the count never creates the pool.
int xactCmdPoolInUse() { return g_cmdPool ? mpGetAllocatedCount(g_cmdPool) : 0; }

// The field order here is the wire format and must match xactCmdReceive: xid, subid, Type, res,
// context.
void xactCmdSend(const XactCmd* cmd, Packet* packet) {
    if (!cmd || !packet) return;
    pktSendBitsAuto(packet, uint32_t(cmd->xid));
    pktSendBitsAuto(packet, uint32_t(cmd->subid));
    pktSendBitsAuto(packet, uint32_t(cmd->Type));
    pktSendBitsAuto(packet, uint32_t(cmd->res));
    pktSendString(packet, cmd->context);
}

void xactCmdReceive(Packet* packet, XactCmd** holder) {
    if (!holder || !packet) return;
    // The holder's previous command is freed first, so it must hold null or a live command, and
    // old pointers to it become invalid.
    xactCmdDestroy(*holder);
    XactCmd* cmd = xactCmdCreate();
    cmd->xid = int32_t(pktGetBitsAuto(packet));
    cmd->subid = int32_t(pktGetBitsAuto(packet));
    cmd->Type = int32_t(pktGetBitsAuto(packet));
    cmd->res = int32_t(pktGetBitsAuto(packet));
    // The string is duplicated because the command must own its context.
    const char* context = pktGetString(packet);
    cmd->context = context ? strdup(context) : nullptr;
    *holder = cmd;
}

// A command with xid 0 counts as having no text form and yields false.
bool xactCmdToText(const XactCmd* cmd, char** estr) {
    if (!cmd || !cmd->xid || !estr) return false;
    ParserWriteTextEscaped(estr, ParseXactCmd, cmd);
    return true;
}

// A missing command is created before the text is checked, so even a false result can leave one in
// the holder for the caller to destroy.
bool xactCmdFromText(const char* text, XactCmd** holder) {
    if (!holder) return false;
    if (!*holder) *holder = xactCmdCreate();
    const char* cursor = text;
    return text && ParserReadTextEscaped(&cursor, ParseXactCmd, *holder);
}

// The old context is freed before the new text is copied, so text must not point into the
// command's own context.
void xactCmdSetContext(XactCmd* cmd, const char* text) {
    if (!cmd) return;
    std::free(cmd->context);
    cmd->context = text ? strdup(text) : nullptr;
}

XactCmd* xactCmdCopy(const XactCmd* source, const char* context) {
    if (!source) return nullptr;
    XactCmd* cmd = xactCmdCreate();
    if (!StructCopyFields(ParseXactCmd, source, cmd, 0, 0)) {
        xactCmdDestroy(cmd);
        return nullptr;
    }
    // A null context leaves the one from the struct copy; an empty string replaces it.
    if (context) xactCmdSetContext(cmd, context);
    return cmd;
}

Xaction* XactionCreate() {
    auto* x = static_cast<Xaction*>(mpAlloc(xactionPool()));
    std::memset(x, 0, sizeof *x);
    x->state = 1;
    // The sum is made in 64 bits and narrowed only once the server offset is in.
    x->created = int32_t(int64_t(timerSecondsSince2000()) + int64_t(commServerTimeOffset()));
    return x;
}

void XactionDestroy(Xaction* xaction) {
    if (!xaction) return;
    // The array holds only pointers, so the commands are destroyed before it.
    for (int i = 0; i < eaSize(&xaction->commands); ++i) xactCmdDestroy(xaction->commands[i]);
    eaDestroy(&xaction->commands);
    mpFree(xactionPool(), xaction);
}

const char* xactCmdTypeValueText(const char* name) { return name ? StaticDefineLookup(kTypeNames, name) : nullptr; }

// The table yields the value as text, so "AddInv" ends as 4; null or unknown names give -1,
// because 0 is already None.
int xactCmdTypeFromName(const char* name) {
    const char* value = xactCmdTypeValueText(name);
    return value ? std::atoi(value) : -1;
}

const char* xactCmdTypeName(int value) { return StaticDefineIntRevLookupOrNumber(kTypeNames, value); }

// The unsigned cast folds both bounds into one test: 14 passes, 15 fails, and -1 turns into a huge
// number and fails.
bool xactCmdTypeValid(int value) { return unsigned(value) < unsigned(kXactCmd_Count); }
