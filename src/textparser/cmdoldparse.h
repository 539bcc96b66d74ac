// Command tables: rows of typed parameters bound to variables, the parser that runs a line
// against a list of tables, command values sent by server index, and the "%0".."%9" string
// variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/stashtable.h"
#include "file/parsetable.h"

struct Packet;
struct Cmd;
struct CmdContext;

// Called after a successful parse; the context may be null.
using CmdHandler = void (*)(Cmd* row, CmdContext* context);

// Parameter types; a row's list ends at the first slot of type 0.
enum CmdType : int32_t {
    CMDTYPE_NONE = 0,
    CMDTYPE_INT = 1,   // int32
    CMDTYPE_UINT = 2,  // 32-bit word, read as CMDTYPE_INT
    CMDTYPE_FLOAT = 3,
    CMDTYPE_ANGLE = 4,     // float radians; 14 bits on the wire
    CMDTYPE_VEC3 = 5,      // float[3], three words
    CMDTYPE_MAT4 = 6,      // float[4][3], twelve words: the translation (row 3) first
    CMDTYPE_STRING = 7,    // char["maximum"], one word
    CMDTYPE_SENTENCE = 8,  // char["maximum"], the rest of the line
    CMDTYPE_TPBLOCK = 9,   // "<&" record text "&>": the variable slot holds the parse table and
                           // "maximum" the record's size
};

// Row flags.
inline constexpr int32_t CMDF_ARGS_REQUIRED = 1;  // the bare name is a usage error, not a query
inline constexpr int32_t CMDF_BITWISE = 2;        // "&" and "|" combine with the old value
inline constexpr int32_t CMDF_QUIET_USAGE = 4;    // no usage message; the row comes back anyway
inline constexpr int32_t CMDF_HIDDEN = 8;         // left out of listings and completion

// Context modes set by the line's prefix.
inline constexpr int32_t kCmdModePlain = 0;
inline constexpr int32_t kCmdModeAnd = 1;  // "&"
inline constexpr int32_t kCmdModeOr = 2;   // "|"

inline constexpr int kCmdMaxParams = 11;
inline constexpr int kCmdListTables = 32;
inline constexpr int kCmdNamespaceSize = 32;
inline constexpr int kCmdMessageSize = 1000;
inline constexpr int kCmdMaxRedirects = 4;
inline constexpr int kCmdLineBufferSize = 10000;
inline constexpr int kCmdMaxWords = 128;       // the name included
inline constexpr int kCmdMaxNameLength = 128;  // names this long or longer are never found
inline constexpr int kCmdPrintValueSize = 4000;
inline constexpr int kCmdAngleBits = 14;
inline constexpr int kCmdServerNameSize = 32;
// Indices above this from a server are refused rather than grown to.
inline constexpr int kCmdServerIndexMax = 65536;
inline constexpr int kCmdStringVars = 10;
inline constexpr int kCmdStringVarSize = 1024;  // the longest text a registry value holds
inline constexpr const char* kCmdStringVarKey = "VTR";
inline constexpr int kCmdRegistryLists = 2;
inline constexpr int kCmdRegistryAccessLevel = 10;
inline constexpr int kCmdFormattedLineSize = 1024;

// Members have defaults so that static tables may leave trailing fields out.
struct CmdParam {
    int32_t type = CMDTYPE_NONE;
    void* ptr = nullptr;   // the variable, or null (the value then only reaches the handler)
    int32_t maxValue = 0;  // numbers: the toggle's upper bound (0: a 0/1 switch); texts: the size
};

// One command row; a table ends at a row whose name is null.
struct Cmd {
    int32_t accessLevel = 0;     // the caller's level must be at least this
    const char* name = nullptr;  // compared without regard to case and underscores
    int32_t id = 0;              // what the table's owner switches on; 0 only sets variables
    CmdParam params[kCmdMaxParams] = {};
    int32_t flags = 0;
    const char* help = nullptr;
    CmdHandler handler = nullptr;
    int32_t changed = 0;    // set by every parse past the access check; cleared by the owner
    int32_t wordCount = 0;  // computed by cmdOldInitTable
    int32_t useCount = 0;
};

struct CmdListEntry {
    Cmd* table;
    CmdHandler handler;  // for this table's rows that have none
    char ns[kCmdNamespaceSize];
};

// The tables one executor searches, in order. Zeroed entries are empty.
struct CmdList {
    CmdListEntry entries[kCmdListTables];
    CmdHandler defaultHandler;  // for rows of tables whose entry has none
    StashTable index;           // built on the first lookup; tables must be complete by then
};

// A range of variables whose stores go to a copy instead (applying a line to a copy of a block
// of settings).
struct CmdRedirect {
    void* start;
    int32_t length;
    void* replacement;
};

union CmdArg {
    int32_t i;
    uint32_t u;
    float f;
    void* p;  // the vector, matrix, text or record
};

// The state of one execution; the caller makes a zeroed one (CmdContext c{}) for every line.
struct CmdContext {
    // Every field zero, the message an empty text: its bytes past the terminator are never
    // read, and leaving them be spares a line four fifths of the context's clearing.
    CmdContext() {
        message[0] = '\0';
        clear(args, sizeof args);
        clear(redirects, sizeof redirects);
    }

    int32_t mode = 0;
    uint32_t previousValue = 0;     // an integer variable's value before an "&" or "|" assignment
    char message[kCmdMessageSize];  // the reply for the user; empty when all went well
    uint8_t found = 0;              // the name was found and the access level allowed it
    int32_t accessLevel = 0;
    CmdArg args[kCmdMaxParams];  // filled only when handlers are called
    CmdRedirect redirects[kCmdMaxRedirects];
    int32_t redirectCount = 0;
    const char* line = nullptr;  // the line being executed, while the handler runs

private:
    // Zeroes n bytes (at least 16) in 16-byte stores: the compiler's own clearing of a few
    // dozen bytes is a string instruction whose start-up alone costs more.
    static void clear(void* at, size_t n) {
        using Block = long long __attribute__((vector_size(16)));
        const Block zero = {};
        char* bytes = static_cast<char*>(at);
        size_t i = 0;
#pragma GCC unroll 8
        for (; i + sizeof zero <= n; i += sizeof zero) std::memcpy(bytes + i, &zero, sizeof zero);
        if (i < n) std::memcpy(bytes + n - sizeof zero, &zero, sizeof zero);
    }
};

// ---- Tables and parsing ----

// Computes every row's word count; runs once per table before it is parsed against.
void cmdOldInitTable(Cmd* table);
// Parses one command line against the list (see cmdoldparse.cpp for the rules). nsPrefix, when
// given, names the namespace and carries the prefix characters. noHandler leaves handlers
// uncalled; checkOnly returns a row whose word count is right without storing anything.
// The row, or null (with the reason in the context's message).
Cmd* cmdOldParse(const char* nsPrefix, CmdList* list, const char* line, CmdContext* context,
                 bool noHandler, bool checkOnly);
// cmdOldParse without a prefix and without handlers; a null context stands for a zeroed one of
// access level 0. The caller acts on the returned row's id.
Cmd* cmdOldExecute(CmdContext* context, CmdList* list, const char* line);
// A key profile's line through its own table: false when the line is not the table's (an unknown
// name, for the next profile down); true when it is, with the row to act on in *row, or null
// when the parse's message (printed to the console) is the whole answer.
bool cmdOldExecuteOwnLine(CmdContext* context, CmdList* list, const char* line, Cmd** row);
// The name lookup alone. *handler gets the table entry's handler, else the list's default.
Cmd* cmdOldLookup(CmdList* list, const char* name, const char* prefix, CmdHandler* handler);
// "name " and then a space and the value of every parameter that has a variable.
void cmdOldPrintValues(const Cmd* row, char* buffer, int size);
// Clears and frees the CMDTYPE_TPBLOCK records a parse left in the context's arguments.
void cmdOldFreeArgs(Cmd* row, CmdContext* context);
// Adds a redirect, or replaces the one with the same start; false when all four are in use.
bool cmdContextAddRedirect(CmdContext* context, void* start, int length, void* replacement);

// The text parser's record reader for CMDTYPE_TPBLOCK arguments. It installs both at start-up:
// readTextEscaped reads the first "<&" ... "&>" record after *cursor into the zeroed record and
// moves the cursor past it; clearFields frees what the record's fields own. Until then a block
// argument gives a zeroed record.
using CmdReadTextEscapedFn = bool (*)(const char** cursor, const ParseTableRow* table,
                                      void* record);
using CmdClearFieldsFn = void (*)(const ParseTableRow* table, void* record);
struct CmdTextParserHooks {
    CmdReadTextEscapedFn readTextEscaped;
    CmdClearFieldsFn clearFields;
};
// The record must stay valid; null uninstalls.
void cmdSetTextParserHooks(const CmdTextParserHooks* hooks);
const CmdTextParserHooks* cmdTextParserHooks();

// ---- String variables "%0".."%9": registry values var0..var9 under kCmdStringVarKey ----

// A word of exactly "%" and a digit is replaced by that variable when it is set and not empty
// (read from the registry each time, into a buffer of this thread); any other word comes back.
const char* cmdStringVarGet(const char* word);
// Replaces variable index (0..9) with a copy of text (null clears it) and stores all ten.
void cmdStringVarSet(int index, const char* text);

// ---- Values by server index ----

struct CmdServerIndexEntry {
    char name[kCmdServerNameSize];
    int32_t index;
};
// Index n (1 and up) names entry n - 1; the array grows to max(1, 2 x (n - 1)) entries when
// short. False for an index out of 1..kCmdServerIndexMax.
bool cmdServerIndexSet(int index, const char* name);
void cmdServerIndexClear();
// The index of the name (compared without regard to case and underscores), or 0.
int cmdServerIndexFind(const char* name);
int cmdServerIndexHighest();

// The shell's control-debug table and its list of tables that the server may set (the
// control-debug and the time/server tables), installed at start-up.
void cmdSetControlDebugTable(Cmd* table);
void cmdSetServerValueList(CmdList* list);
// One row's index and values; false (nothing written) when the server knows no such name.
bool cmdOldSendValues(Packet* packet, const Cmd* row);
// Every changed control-debug row, then a packed 0; true when a row was sent.
bool cmdSendChangedControlDebug(Packet* packet);
void cmdFlagControlDebug(int value);
// Reads one row's values; they are stored only when the context's access level reaches the
// row's. False at the end of the list (or at an index whose row this client lacks).
bool cmdReceiveValues(Packet* packet, CmdContext* context);

// ---- The process-wide table registry ----

CmdList* cmdRegistryList(int which);
// Prepares the table and files it (once) in list which, under a namespace of at most 31
// characters; false when the list is full.
bool cmdRegistryAddTable(int which, Cmd* table, CmdHandler handler, const char* ns);
// Runs "namespace.command args" (or a plain command line) against the first list at access
// level 10, printing a non-empty message on the console.
Cmd* cmdRegistryRun(const char* text);
// Whether the text would parse against the list without a message; nothing is stored.
bool cmdRegistryCheck(CmdList* list, const char* text);
// Formats a line (at most 1024 characters) and hands it to the execution hook, whose default
// runs it with cmdRegistryRun; answers the hook's result.
using CmdExecHook = int (*)(const char* line);
void cmdRegistrySetExecHook(CmdExecHook hook);
int cmdRegistryRunf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The next (or previous) name in the first list that begins with typed, ignoring case;
// *position keeps the place between calls (0 before the first). Null when none matches.
const char* cmdRegistryComplete(const char* typed, int* position, bool backwards);
