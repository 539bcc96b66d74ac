// Containers: the client's copies of server records, kept by container id in a store and
// read from (and written to) the servers' database line text through container descriptions.
//
// Container text has one line per stored value: a field name, optionally an index in square
// brackets and a dot and a member name ("Badges[3].Owned"), then a blank and the value (text
// values in double quotes, escaped).
#pragma once

#include <cstdint>

struct Packet;
struct StashTableImp;

// ---- Descriptions ----

// Row types: how a field's value is stored in the record and written as text.
enum ContainerFieldType : int {
    kContainerEnd = 0,              // ends a description's rows
    kContainerInt = 1,              // 32-bit integer, decimal
    kContainerFloat = 2,            // float, decimal
    kContainerAttribute = 3,        // the row's converters, or a pooled string without them
    kContainerInt4 = 4,             // 32-bit integer, decimal
    kContainerDate = 5,             // seconds since 2000, as date text
    kContainerNested = 6,           // nested records in place (size: their count)
    kContainerArray = 7,            // a growing array of nested records (construct makes one)
    kContainerUnicodeBuffer = 8,    // text in a buffer of size bytes in place
    kContainerAnsiBuffer = 9,
    kContainerUnicodeEString = 10,  // a growing string (core/estring.h)
    kContainerAnsiEString = 11,
    kContainerUnicodePooled = 12,   // a string of the string cache
    kContainerAnsiPooled = 13,
    kContainerBytes = 14,           // size bytes in place, two hexadecimal digits a byte
    kContainerBlock = 15,           // a ContainerBlock, in escaped text
    kContainerUnicodeEStringMax = 16,
    kContainerAnsiEStringMax = 17,
    kContainerText = 18,            // an owned copy of a text (malloc; the record frees it)
};

// Row flags.
inline constexpr int kContainerIndexed = 1;
inline constexpr int kContainerNeverWritten = 2;

// Array kinds of a description whose records are elements.
inline constexpr int kContainerNotArray = 0;
inline constexpr int kContainerInPlace = 1;        // elements side by side, elementSize apart
inline constexpr int kContainerPointers = 2;       // an array of element pointers in place
inline constexpr int kContainerArrayPointer = 3;   // a pointer to a growing array (core/earray.h)

// A first path step with this offset marks a field that is known and ignored.
inline constexpr int kContainerIgnored = -1;
// The highest index a line may name in a growing array is one below this: the text comes from
// outside, and every lower element is made for it.
inline constexpr int kContainerMaxArrayIndex = 9999;
// Growing arrays in schema names.
inline constexpr int kContainerSchemaArrayIndex = 9999;
inline constexpr int kContainerPackInitialSize = 16 * 1024;

// From a base address: add the offset, then (when deref) load the pointer stored there. Unused
// steps are {0, false}; a null address at any step makes the whole path null.
struct ContainerPathStep {
    int offset;
    bool deref;
};
inline constexpr int kContainerPathSteps = 4;
struct ContainerPath {
    ContainerPathStep steps[kContainerPathSteps];
};

// The bytes of a kContainerBlock field (malloc; the record frees them).
struct ContainerBlock {
    uint8_t* data;
    int length;
};

// Text to a 32-bit value stored at the member; or the converter stores it itself.
using ContainerConvert = int (*)(const char* text);
using ContainerConvertWithContext = void (*)(const char* text, void* record, void* member);

struct ContainerDescription;

struct ContainerLineRow {
    int type;                                 // ContainerFieldType
    int size;                                 // buffer and block sizes, nested record count
    const char* name;
    ContainerPath path;                       // to the member, from the record
    const ContainerDescription* nested;       // types 6 and 7
    void* (*construct)();                     // type 7: a new zeroed element
    ContainerConvert convert;                 // type 3
    ContainerConvertWithContext convertWithContext;
    int flags;                                // kContainerIndexed, kContainerNeverWritten
    int schemaSize;                           // string column size (0: size)
    const char* description;
};

struct ContainerDescription {
    int elementSize;                          // for kContainerInPlace
    int arrayKind;
    ContainerPath path;                       // to the array (or record), from the outer record
    const ContainerLineRow* rows;             // ended by a row of type kContainerEnd
    const char* description;
};

// Applies every line of text to the record; a line for a field no row knows is dropped, an
// unparsable line ends the text.
void containerUnpack(const ContainerDescription* description, void* record, const char* text);
// The record as container text, in a new growing string (estrDestroy).
char* containerPack(const ContainerDescription* description, const void* record);
// One line per leaf row: its name and database type.
char* containerSchema(const ContainerDescription* description);
char* containerHtml(const ContainerDescription* description, const char* title);
// False only for a text of a level above 10 whose "Badges[0].Owned " line says nothing is owned.
bool containerTextIsEstablished(const char* text);

// ---- Stores ----

// A deleted id keeps this value in the table; every operation treats it as absent.
inline void* const kContainerTombstone = reinterpret_cast<void*>(intptr_t(31));

struct ContainerStore {
    StashTableImp* table;                     // id -> record; made on first use
    int lastId;                               // the last id cstoreAdd handed out
    const ContainerDescription* description;
    void* (*create)(int id);
    void (*destroy)(void* record);
    void (*update)(void* record, int id);     // before text is applied (may be null)
};

void* cstoreAdd(ContainerStore* store);
// The record of id; a missing one is made when create is set. Null (with a console message)
// for id 0 or no store.
void* cstoreGet(ContainerStore* store, int id, bool create);
void cstoreDelete(ContainerStore* store, int id);
int cstoreCount(const ContainerStore* store);
void cstoreForEach(const ContainerStore* store, void (*fn)(void* record, int id));
// Destroys every record and frees the table.
void cstoreClear(ContainerStore* store);
// For each id: deletes it, or gets (or makes) its record and applies the packet's next string.
// ids is a growing int array (core/earray.h).
void cstoreHandleUpdate(ContainerStore* store, int* const* ids, bool deleted, Packet* packet);
void cstoreUnpack(ContainerStore* store, void* record, int id, const char* text);
char* cstorePack(const ContainerStore* store, const void* record);
char* cstoreSchema(const ContainerStore* store);
char* cstoreHtml(const ContainerStore* store, const char* title);

// ---- Reflection lists ----

struct ContainerReflectInfo {
    int a, b, c;
    int flags;   // bit 1: kept here, not sent
};
inline constexpr int kContainerReflectLocal = 2;

// list is a growing array of entries (core/earray.h), taken from the pool "ContainerReflectInfo".
void containerReflectAdd(ContainerReflectInfo*** list, int a, int b, int c, int flags);
void containerReflectFree(ContainerReflectInfo*** list);
// The count of entries without kContainerReflectLocal, then per such entry a, b and c packed
// (start width 1) and one flag bit.
void containerReflectSend(Packet* packet, ContainerReflectInfo* const* const* list);
void containerReflectRecv(Packet* packet, ContainerReflectInfo*** list);
void containerSendFive(Packet* packet, const int values[5]);
void containerRecvFive(Packet* packet, int values[5]);
