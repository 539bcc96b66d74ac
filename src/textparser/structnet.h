// Struct differences over packets: records sent as the list of their changed fields, each named
// by its row index, and read back with one receive id per row so that a late packet never
// overwrites newer values; the signed difference encoding the token types send their deltas
// with; and the exchange of a parse table's shape with a peer whose table may differ.
//
// Wire form of one record (ParserSendStructDiff):
//   [tagged packets: 1 bit absolute]
//   per field: 1 bit 1, the row index packed from width 1, the row's senddiff
//   1 bit 0
// ParserSendStruct puts its mode bits in front ([tagged: 1 bit modeImplied], and without
// modeImplied 1 bit deltas-follow).
#pragma once

#include <cstdint>

#include "textparser/textparser.h"

struct Packet;

// 1 bit non-zero; when non-zero, 1 bit positive and the magnitude packed from width 1. Zero
// costs one bit. The value is a 32-bit difference taken modulo 2^32, so new = old + delta holds
// for any two 32-bit values.
void pktSendSignedDelta(Packet* packet, int32_t value);
int32_t pktGetSignedDelta(Packet* packet);

// Bits between the read position and the end of the data.
uint64_t pktBitsLeft(const Packet* packet);

// True when the packet carries type tags (its values must be read back with the tagged readers).
bool pktIsTyped(const Packet* packet);

// Marks a packet whose data cannot be what its sender wrote: every later read fails and pktEnd
// answers 1, so the caller stops instead of reading the rest out of step.
void pktMarkDamaged(Packet* packet);

// Nested records (received through a record's fields, or described inside a table description)
// deeper than this mark the packet damaged: a peer cannot exhaust the stack.
inline constexpr int kParserMaxNesting = 100;

// ---- Sending ----

// The full sender: the mode header, then ParserSendStructDiff without masks. The values are
// absolute when sendAll is set, deltas are not allowed, or there is no old record. modeImplied
// means the receiver knows the mode: ParserRecvStruct reads such a record, with absolute values.
void ParserSendStruct(Packet* packet, const ParseTableRow* table, const void* oldRec,
                      const void* newRec, bool sendAll, bool allowDelta, bool modeImplied);

// Writes the fields of newRec that differ from oldRec (every field with sendAll or without
// oldRec), then the end bit. Rows of type IGNORE, START and END, REDUNDANTNAME rows, rows sharing
// no bit with a non-zero includeMask and rows sharing a bit with a non-zero excludeMask are never
// sent. Without newRec only the header and the end bit are written.
void ParserSendStructDiff(Packet* packet, const ParseTableRow* table, const void* oldRec,
                          const void* newRec, bool sendAll, bool allowDelta, uint32_t includeMask,
                          uint32_t excludeMask);

// ---- Receiving ----

// A receive-id array: one slot per row of a table, made zeroed by the first receive into an
// owner (one per entity, say) and released by ParserFreeRecvIds. A scalar field's slot holds the
// id of the packet that last set it with an absolute value; array and nested-record fields keep
// their own slots behind theirs.

// Reads a record sent with modeImplied (absolute values) into dest. receiveIds is the address of
// the owner's array pointer, or null for no packet-age check. Answers false when a field arrived
// through an "outOfSyncName" row of a received table (the value was stored all the same), else
// true. A damaged record leaves the packet marked damaged (pktEnd answers 1).
bool ParserRecvStruct(const ParseTableRow* table, Packet* packet, void* dest,
                      ParseRecvSlot** receiveIds);

// Reads fields until the end bit; with deltas the values add to what dest holds. Without dest
// every value is read and dropped. A value from a packet older than the one that last set its
// field is read and dropped. A row index outside the table marks the packet damaged and ends the
// reading: nothing after it can be read in step.
void ParserRecvStructFields(const ParseTableRow* table, Packet* packet, void* dest,
                            ParseRecvSlot** receiveIds, bool deltas);

// Releases a receive-id array (the nested ones first) and nulls the pointer; nothing when either
// is null. table must be the one the array was received with.
void ParserFreeRecvIds(const ParseTableRow* table, ParseRecvSlot** receiveIds);

// For the token types' recvdiff: whether the value just read stays out of the record, because
// the packet is older than the one that last set the field or the read failed (a damaged packet
// changes nothing it could not read whole).
bool parserRecvDropped(const Packet* packet, const ParseRecvSlot* slot);
// An absolute value was stored: the field's slot takes the packet's id.
void parserRecvTakeId(const Packet* packet, ParseRecvSlot* slot);

// The nested receive-id array held in an embedded-struct field's slot, in the form the calls
// above take.
inline ParseRecvSlot** ParserNestedRecvIds(ParseRecvSlot* slot) {
    return reinterpret_cast<ParseRecvSlot**>(slot);
}

// Drops what the senders and receivers worked out once about a table's rows; called with the
// table's cached row count (ParserTableForgetRowCount), by builders of tables at reusable
// addresses.
void parserForgetNetPlan(const ParseTableRow* table);
// The rows of a table in use were changed in place (a type word, an offset or a name): what the
// senders and receivers worked out about any table is worked out again at its next use. Whoever
// edits a table after it has been sent or received calls it.
void parserNetTablesEdited();
// Off: every field goes through its row's handlers, the plain numeric ones too (on at start).
// The bits are the same either way; tests compare the two.
void parserSetPlainNetPaths(bool on);

// ---- Table descriptions ----

// The names a received table gives rows, compared by address (a local row that happens to carry
// the same text is an ordinary row): the sender's field has no counterpart here and its value is
// read and dropped; the field matched a local one by name only, its value is stored and
// ParserRecvStruct answers false.
extern const char kParserIncompatibleDataType[];
extern const char kParserOutOfSyncName[];

// The row count (packed from width 1), then per row its name, its type word in 32 bits and its
// param (pktSendBitsAuto, the low 32 bits); right after an EMBEDDEDSTRUCT row, its subtable's
// description. A subtable already being described further out (a table that holds itself) is
// described as empty: the format has no way to refer back.
void ParserSendTableDesc(const ParseTableRow* table, Packet* packet);

// Builds a table from a peer's description whose rows keep the sender's row indices and land at
// localTable's offsets: each row takes the first local row ParserRowsCompatible accepts (its type
// word, param, offset, format and subtable); failing that, unless byTypeOnly, the first local row
// of the same name (ignoring case), renamed kParserOutOfSyncName; otherwise it keeps the sender's
// type word and param and is renamed kParserIncompatibleDataType. A nested description is matched
// against the local row's subtable. Without localTable every row is incompatible. Null, with the
// packet marked damaged, for a description that cannot be read or that holds a row no table could
// (an unknown token type, a storage kind the type does not allow). The caller frees the table
// with ParserFreeRecvTable.
ParseTableRow* ParserRecvTableDesc(const ParseTableRow* localTable, Packet* packet,
                                   bool byTypeOnly);

// Frees a table ParserRecvTableDesc built: its names, its nested tables and the rows.
void ParserFreeRecvTable(ParseTableRow* table);

// A built table serves to receive records only: its incompatible rows are the sender's, at no
// place in the local record, and local rows the sender lacks are missing from it. Everything else
// done to a received record (destroying it, or a nested record a packet removes) goes through
// the local table its rows land in, which this answers; any other table answers itself.
const ParseTableRow* ParserRecvTableLocal(const ParseTableRow* table);

// Same name ignoring case, same precision byte, same FIXED_ARRAY and EARRAY bits, for fixed
// arrays the same element count, and the same token type or both among U8, INT16, INT and BOOL
// (the integer types that share a wire form).
bool ParserRowsCompatible(const ParseTableRow* a, const ParseTableRow* b);
