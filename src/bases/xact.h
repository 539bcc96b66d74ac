// Auction transactions as the servers carry them between each other: transaction commands
// (XactCmd) with their type and outcome names, text and network forms, and the transactions
// (Xaction) that group them. The client shares the records; nothing here sends them.
#pragma once

#include <cstdint>

#include "file/parsetable.h"

struct Packet;

enum XactCmdType : int {
    kXactCmd_None = 0,
    kXactCmd_Test = 1,
    kXactCmd_DropAucEnt = 2,
    kXactCmd_SetInvSize = 3,
    kXactCmd_AddInv = 4,
    kXactCmd_GetInv = 5,
    kXactCmd_ChangeInvStatus = 6,
    kXactCmd_ChangeInvAmount = 7,
    kXactCmd_FulfillAuction = 8,
    kXactCmd_GetInfStored = 9,
    kXactCmd_GetAmtStored = 10,
    kXactCmd_ShardJump = 11,
    kXactCmd_SlashCmd = 12,
    kXactCmd_FulfillAutoBuy = 13,
    kXactCmd_FulfillAutoSell = 14,
    kXactCmd_Count = 15,
};
enum XactCmdRes : int { kXactRes_None = 0, kXactRes_Waiting = 1, kXactRes_Yes = 2, kXactRes_No = 3 };

struct XactCmd {
    int32_t xid;
    int32_t subid;
    int32_t Type;
    int32_t res;
    char* context;  // owned; may be null
};

struct Xaction {
    int32_t id;
    XactCmd** commands;
    int32_t state;
    int32_t created;  // seconds since 2000 on the server's clock
    int32_t spare;
};

extern const ParseTableRow ParseXactCmd[];

XactCmd* xactCmdCreate();
void xactCmdDestroy(XactCmd* cmd);
void xactCmdSend(const XactCmd* cmd, Packet* packet);
void xactCmdReceive(Packet* packet, XactCmd** holder);
bool xactCmdToText(const XactCmd* cmd, char** estr);
bool xactCmdFromText(const char* text, XactCmd** holder);
void xactCmdSetContext(XactCmd* cmd, const char* text);
XactCmd* xactCmdCopy(const XactCmd* source, const char* context);
int xactCmdPoolInUse();

Xaction* XactionCreate();
void XactionDestroy(Xaction* xaction);

const char* xactCmdTypeValueText(const char* name);
int xactCmdTypeFromName(const char* name);
const char* xactCmdTypeName(int value);
bool xactCmdTypeValid(int value);
