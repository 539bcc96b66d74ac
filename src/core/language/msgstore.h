// Message stores: one locale's table of message keys, their texts and declared parameters,
// built from ".ms" and ".types" files or read from their bin cache, with the edit mode of the
// texture-word editor and the two-text command-message store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/stashtable.h"

struct ArrayOld;
struct MemoryPool;
struct SimpleBuf;
struct StaticDefine;
struct StringTable;
struct AttrCondContext;

// Load flags.
inline constexpr int MSLOAD_EDIT = 0x01;        // entries carry edit flags and a comment
inline constexpr int MSLOAD_SERVER_BIN = 0x02;  // the bin lies under "server/"
inline constexpr int MSLOAD_REBUILD = 0x04;     // "-createbins": rebuild the bin from the texts
inline constexpr int MSLOAD_BIN_ONLY = 0x08;    // never parse texts
inline constexpr int MSLOAD_RELOAD = 0x10;      // treat the load as a reload

// The bin cache: its path pattern (server folder, bin name, locale code) and format version.
inline constexpr char kMsBinPathFormat[] = "%sbin/%s-%s.bin";
inline constexpr uint32_t kMsBinVersion = 20090521;
// The name parse errors carry for texts that did not come from a file.
inline constexpr char kMsMemoryFileName[] = "read from mem";

inline constexpr int kMsInitialTableSize = 100;  // messages table slots, pool entries a chunk
inline constexpr int kMsTypeHandlerLetters = 26;
inline constexpr int kMsTypesLineMax = 1023;  // characters a ".types" line holds

// Edit flags of an entry (edit mode).
inline constexpr int kMsEditNew = 0x1;
inline constexpr int kMsEditChanged = 0x2;

// A parameter-type handler (Part of message formatting): fills the context's output, or its
// scratch record for an attribute, and sets its handled flag when the output is final.
using MsgTypeHandler = void (*)(AttrCondContext* context);
// How a parameter's value is taken from the caller's arguments: by its declared type, since
// 64-bit arguments cannot be walked by offset.
enum MsgArgKind : unsigned char { kMsgArgPointer = 0, kMsgArgInt = 1, kMsgArgInt64 = 2, kMsgArgDouble = 3 };

struct MessageEntry {
    const char* key;       // the messages table's own copy
    int textIndex;         // in texts
    int secondTextIndex;   // in texts; an empty text when the line had none
    ArrayOld* params;      // per declared parameter, the index of its name in paramNames
};

// The entry record of an edit-mode store.
struct MessageEditEntry {
    MessageEntry base;
    int editFlags;   // kMsEditNew, kMsEditChanged
    char* comment;   // written above a new message when the store is saved
};

struct MessageStore {
    int locale;
    bool twoTexts;          // every line carries two texts; the first is also a key
    StashTable messages;    // key -> MessageEntry, case-insensitive, keys copied
    StashTable byText;      // first text -> MessageEntry, in a two-text store only
    MemoryPool* entryPool;
    StringTable* texts;
    StringTable* paramNames;  // name at i, its format at i + 1
    char* prefix;             // tried before the plain key
    char* fileName;           // the message file parsed last: the save target in edit mode
    bool sharedReady;         // the tables live in a shared block
    void* sharedHandle;       // that block
    MsgTypeHandler typeHandlers[kMsTypeHandlerLetters][2];  // [letter][0 lower, 1 upper case]
    MsgArgKind typeArgKinds[kMsTypeHandlerLetters];         // what an upper-case handler's argument is
    const StaticDefine* attribNames;    // attribute name -> attribute index
    const StaticDefine* const* attribValues;  // per attribute index, the names of its values
    const int* attribOffsets;  // per attribute index, its int's offset in the scratch record
    bool editMode;
    int emptyTextIndex;        // the shared empty second text, -1 until one is needed
    char* keyBlock;            // the keys of a store read from a bin
};

// Process-wide switches: message-file errors hidden ("-hidetrans"), and whether the last lookup
// or formatting missed its key.
void msSetHideErrors(bool hide);
bool msGetHideErrors();
extern bool msMessageMissing;

// ---- Records ----

// An empty record (no tables yet).
MessageStore* msCreate(bool editMode);
// Builds the empty tables and sets locale and prefix.
void initMessageStore(MessageStore* store, int locale, const char* prefix);
// Frees everything the store owns; null does nothing.
void destroyMessageStore(MessageStore* store);
void msSetPrefix(MessageStore* store, const char* prefix);
bool msIsShared(const MessageStore* store);
// The attribute tables that clauses name after a '.', filled by the game's message module.
void msSetAttribTables(MessageStore* store, const StaticDefine* names, const StaticDefine* const* values,
                       const int* offsets);

// ---- Loading ----

// Replaces the store in *slot. files is a flat list of pairs {message file, types file or
// null} ended by a null message file; folders (null-terminated, or null) are scanned in every
// data folder for further message files. A bin name reads "%sbin/%s-%s.bin"; when the bin is
// missing, damaged, reloaded or rebuilt the texts are parsed and the bin written anew.
MessageStore* loadMessageStore(MessageStore** slot, const char* const* files, const char* const* folders, int locale,
                               const char* prefix, const char* binName, const char* sharedName, int flags);
// Reads and parses one message file, then its types file. True when both were read.
bool msLoadFiles(const char* messageFile, MessageStore* store, int flags, const char* typesFile);
// The parsers over a zero-terminated text: false for null, true for an empty text.
bool messageStoreParseFile(MessageStore* store, int flags, const char* text, const char* fileName);
bool messageStoreReadTypesFile(const char* text, MessageStore* store, int flags, const char* fileName);
// The same under the file name "read from mem"; a store without tables gets them first.
bool msLoadFromMemory(MessageStore* store, const char* text);
bool msReadTypesFromMemory(MessageStore* store, const char* text);

// The bin path for a bin name and locale, in the caller's buffer.
char* msBinPath(char* buffer, size_t size, const char* binName, int locale, int flags);
// Fills an empty record from bin bytes at the buffer's position; false (and the record left
// empty) on a wrong version, a bad string table, no messages, a short read or a repeated key.
bool msReadBin(MessageStore* store, SimpleBuf* buffer);
// Appends the bin form of a store with tables.
bool msWriteBin(const MessageStore* store, SimpleBuf* buffer);

// ---- Lookup ----

// Adds one entry; false when the key is present.
bool msAddMessage(MessageStore* store, const char* key, const char* text, const char* secondText);
// The raw text of the key (no prefix tried). The key itself, with msMessageMissing set, when
// there is no store or no such key; null when the entry's text index is out of range.
const char* msFindMessage(MessageStore* store, const char* key);
// The same copied into the caller's buffer (cut to fit); false when nothing was found.
bool msFindMessageCopy(MessageStore* store, const char* key, char* buffer, size_t size);
MessageEntry* msFindEntry(MessageStore* store, const char* key);
const char* msEntryText(const MessageStore* store, const MessageEntry* entry);
const char* msEntrySecondText(const MessageStore* store, const MessageEntry* entry);
bool msHasMessage(MessageStore* store, const char* key);
int msMessageCount(const MessageStore* store);

// The store localizedPrintf and localizedFindMessage use, installed by its loader.
void localizedSetMainStore(MessageStore* store);
MessageStore* localizedGetMainStore();
// msFindMessage in the main store; null for a null key.
const char* localizedFindMessage(const char* key);

// ---- Shared memory ----

// A store loaded with a shared-memory name lives in the shared heap's block of that name: the
// first client to load it copies its tables in, later ones point at them. Without the shared
// heap, and for edit-mode stores, every store stays private.
// Points the store at the tables another client published; false when there are none. When
// this client is the first, the store keeps the block (the heap stays locked) for msSharedPublish.
bool msSharedAttach(MessageStore* store, const char* blockName);
// Copies a freshly loaded store into the block; false leaves it private. Unlocks the heap.
bool msSharedPublish(MessageStore* store, const char* blockName);

// ---- Edit mode (texture-word store); nothing happens outside edit mode ----

bool msAddNewMessage(MessageStore* store, const char* key, const char* text, const char* comment);
void msSetChanged(MessageStore* store, const char* key, bool changed);
bool msIsChanged(MessageStore* store, const char* key);
void msSetNew(MessageStore* store, const char* key, bool isNew);
bool msIsNew(MessageStore* store, const char* key);
void msSetComment(MessageStore* store, const char* key, const char* comment);
const char* msGetComment(MessageStore* store, const char* key);
void msClearEditFlags(MessageStore* store);
// Writes changed and new messages back into the store's message file.
bool msSaveMessageStore(MessageStore* store);

// ---- Command-message store: two texts a line (command name, help text) ----

// Replaces the store with one loaded from the file (no types file).
void cmdMsgLoad(const char* file, int locale);
MessageStore* cmdMsgStore();
// The first text, the second text, and the key of a shown first text; one result buffer
// shared by the three, overwritten by the next call.
const char* cmdMsgTranslate(const char* key, ...);
const char* cmdMsgHelp(const char* key, ...);
const char* cmdMsgKeyFromText(const char* text, ...);
