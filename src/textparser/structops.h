// Record operations over whole parse tables: initialise, apply defaults, clear, copy (plain and
// into one allocator), compare and measure, each handing every row to its element walker; and
// the function-call trees that FUNCTIONCALL fields hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textparser/textparser.h"

// Zeroes size bytes (when size is not 0), then every row's setdefault (REDUNDANTNAME rows too).
void StructInitFields(size_t size, void* rec, const ParseTableRow* table);
// Every row's setdefault, without zeroing.
void StructApplyDefaults(const ParseTableRow* table, void* rec);
// Every row's destroy (REDUNDANTNAME rows too): the record's owned memory is freed; its bytes
// stay, cleared where they pointed at what was freed.
void StructClearFields(const ParseTableRow* table, void* rec);
// StructClearFields, then frees the record.
void StructDestroy(const ParseTableRow* table, void* rec);
// Without dest, allocates size bytes (through the allocator, or zeroed heap; null when that
// fails). Copies size bytes from src, then every non-REDUNDANTNAME row's copyalloc, so that dest
// owns copies of everything src owns. dest's previous owned memory is not freed.
void* StructAllocInit(void* dest, size_t size, const ParseTableRow* table, const void* src,
                      StructAllocator allocator, void* context);
// StructClearFields on dest, then StructAllocInit into dest. True.
bool StructCopy(void* dest, const ParseTableRow* table, const void* src, size_t size);
// Every non-REDUNDANTNAME row's copy (dest's old owned memory freed first). With a non-zero
// include mask only rows sharing a bit with it and none with the exclude mask; with an include
// mask of 0 every row. 1.
int StructCopyFields(const ParseTableRow* table, const void* src, void* dest, uint32_t includeMask,
                     uint32_t excludeMask);
// The first non-zero result of the rows' compare in row order (REDUNDANTNAME rows too), else 0.
int StructCompare(const ParseTableRow* table, const void* a, const void* b);
// size plus every non-REDUNDANTNAME row's memsize: the bytes a deep copy into one allocator takes.
size_t StructGetMemoryUsage(const ParseTableRow* table, const void* rec, size_t size);

// Gives every field that rec's text did not name (by its USEDFIELD row's bits; no bits: none
// was named) a deep copy of defaults' field, after freeing rec's own; the source file, its time,
// the line number and the used-field bits stay. False, nothing changed, for a table without a
// USEDFIELD row.
bool StructApplyDefaultsFrom(const ParseTableRow* table, void* rec, const void* defaults);

// ---- Function-call trees ----

struct FunctionCallNode {
    char* text;                   // owned
    FunctionCallNode** children;  // growable array of owned nodes; null when empty
};

// Frees the text, the children recursively, the children array and the node.
void FunctionCallFree(FunctionCallNode* node);
// A deep copy; node, text, children array and children from the allocator when one is given.
FunctionCallNode* FunctionCallCopy(const FunctionCallNode* node, StructAllocator allocator,
                                   void* context);
// The node, its text + 1, and for a children array its own bytes and each child's size.
size_t FunctionCallMemSize(const FunctionCallNode* node);
// u32 node count, then each node's text as a Pascal string followed by its children in the same
// form. Adds the bytes written to *bytes.
bool FunctionCallWriteBin(SimpleBuf* out, FunctionCallNode* const* nodes, int* bytes);
// The reverse, appending to *nodes; texts up to 11,999 characters. A node whose text is empty is
// not kept: its children are read and dropped with it. False past kFunctionCallDepthMax levels.
bool FunctionCallReadBin(SimpleBuf* in, FunctionCallNode*** nodes, int* bytes);
// Node count with pktSendBitsAuto, then each node's text and its children in the same form.
void FunctionCallSend(Packet* pkt, FunctionCallNode* const* nodes);
// Frees what *nodes held and reads the same form; past kFunctionCallDepthMax levels the packet is
// marked damaged.
void FunctionCallRecv(Packet* pkt, FunctionCallNode*** nodes);
// Absent nodes first; then the texts without regard to case, the child counts (a's less b's)
// and the children in order: the first difference decides.
int FunctionCallCompare(const FunctionCallNode* a, const FunctionCallNode* b);
// Frees every node of the array and the array.
void FunctionCallFreeArray(FunctionCallNode*** nodes);

// b[i] - a[i] (unsigned bytes) at the first of n positions where they differ, else 0.
int bytesCompare(const void* a, int n, const void* b);

// A string from a packet, through its tagged or plain reader; valid until the next string read
// on this thread.
const char* parserRecvString(Packet* pkt);
