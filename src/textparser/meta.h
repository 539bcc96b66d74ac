// Meta commands: variables and functions exposed under names to the command line, the console
// and remote calls, the per-thread stack of call contexts, and the route header that outgoing
// remote calls carry.
#pragma once

#include <cstddef>
#include <cstdint>

struct Cmd;
struct NetLink;
struct Packet;

// Categories of the registry.
inline constexpr int kMetaCategories = 5;
inline constexpr int kMetaCommandLine = 2;
inline constexpr int kMetaConsole = 3;
inline constexpr int kMetaRemoteCall = 4;

// Item and parameter types.
enum MetaType : int {
    kMetaTypeInt = 1,       // int32_t variable
    kMetaTypeFloat = 2,     // float variable
    kMetaTypeString = 3,    // char* variable holding a malloc'd copy (or null)
    kMetaTypeReserved = 4,  // every front end treats it as a fatal error
    kMetaTypeFunction = 5,
};

inline constexpr int kMetaMaxArgs = 4;
inline constexpr int kMetaMaxRouteSteps = 8;

union MetaArg {
    int32_t i;
    float f;
    const char* s;  // valid while the call runs
};

struct MetaParam {
    int type;  // kMetaTypeInt, kMetaTypeFloat or kMetaTypeString
    const char* name;
};

using MetaFunction = void (*)(MetaArg a0, MetaArg a1, MetaArg a2, MetaArg a3);
// Reads a remote call's arguments itself instead of the typed reading.
using MetaPacketHandler = void (*)(Packet* packet);

// One exposed item; static, and it must outlive the registry. Members have defaults so that
// static descriptors may leave trailing fields out.
struct MetaDescriptor {
    const char* name = nullptr;
    int type = 0;
    const MetaParam* params = nullptr;  // numParams records, at most kMetaMaxArgs
    int numParams = 0;
    int accessLevel = 0;
    const char* help = nullptr;
    int minParams = 0;
    void* variable = nullptr;           // int32_t*, float* or char** by type
    MetaFunction function = nullptr;
    MetaPacketHandler packetHandler = nullptr;  // remote calls only
};

// Where the call being handled came from.
enum MetaCallerKind : int {
    kMetaCallerNone = 0,
    kMetaCallerCommandLine = 2,
    kMetaCallerConsole = 3,
    kMetaCallerRemote = 4,
};

struct MetaCallContext {
    int kind;
    int callerId;
    NetLink* link;
    int numSteps;
    int steps[kMetaMaxRouteSteps];
    int accessLevel;
};

// ---- Registry (one thread: it has no lock) ----

// Files the descriptor under name in the category's table. A console item is filed with every
// underscore removed and also gets a row in the console command list. False for a category out
// of range, a missing name or descriptor, more than kMetaMaxArgs parameters, or a name already
// filed in that category (the first stays).
bool metaRegister(int category, const MetaDescriptor* descriptor, const char* name);
const MetaDescriptor* metaFind(int category, const char* name);
// The console items as command rows (access level, name, help), ended by a row whose name is
// null; valid until the next console registration.
const Cmd* metaConsoleCommands();

// ---- Call contexts (one stack per thread) ----

void metaContextPush(const MetaCallContext* context);
void metaContextPop();
// The innermost call; a zero-filled context while none is in progress.
const MetaCallContext* metaContextCurrent();

// ---- Replies ----

using MetaPrintCallback = void (*)(const MetaCallContext* caller, const char* text);
// The sink for replies to remote callers (null: the console).
void metaSetPrintCallback(MetaPrintCallback callback);
// Leaves out the warnings about callers that cannot be answered.
void metaSetQuiet(bool quiet);
// Prints to the current caller; nothing without a call in progress.
void metaCallerPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Front ends ----

void metaParseCommandLine(int argc, const char* const* argv);
// 1 when the command was carried out (or the line was empty), 0 when usage was printed, -1 for
// a command that is unknown or above accessLevel. reply (may be null) gets the answer.
int metaConsoleCommand(const char* line, int accessLevel, char* reply, int replySize);
// Handles one incoming remote call. accessLevel is what this end grants the link's caller: a
// level named inside the packet is never trusted. With addStep the caller id is added to the
// route as the step back.
void metaReceiveRemoteCall(NetLink* link, Packet* packet, bool addStep, int accessLevel);

// Writes the current context's route header ahead of an outgoing call's name and arguments.
void metaSendRouteList(Packet* packet);

// One argument by its parameter's type. A text from metaReadArg lives in the packet layer's
// per-thread buffer until the next string read. False when the text is missing.
bool metaParseArg(const MetaParam* parameter, const char* text, MetaArg* slot);
void metaReadArg(const MetaParam* parameter, Packet* packet, MetaArg* slot);
