// Parse tables as data: the registry of tables with their structures' names and sizes; schemas,
// the text description of a table and every table it reaches, and the tables built back from
// one at run time; and BIT rows placed at run time.
//
// A schema is a text file of "ParseInfo" records, one per table, the first reached table named
// "root" and a table reached through row R of table T named T's name, ".", R's keyword:
//   ParseInfo root
//   {
//   	Column NAME( Level ), INT, DEFAULT( 3 )
//   	Column NAME( Part ), STRUCT, SUBTABLE( root.Part )
//   }
// Each "Column" line describes one row as a function-call value: its options, each a word with
// its parameter in parentheses where it takes one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textparser/textparser.h"

struct FunctionCallNode;

// ---- The table registry ----

struct ParseTableInfo {
    const ParseTableRow* table;
    size_t size;       // of the structure the table describes
    const char* name;  // the structure's name; kept, not copied
};

// Registers a table; a table registered before keeps its first entry. True.
bool ParserRegisterTableInfo(const ParseTableRow* table, size_t size, const char* name);
// The table's entry; for a table not registered whose first row is an info row, the entry that
// row's subtable points to (null when it points to none). Null otherwise.
const ParseTableInfo* ParserTableInfo(const ParseTableRow* table);

// ---- Schema records (read and written with the text reader and writer) ----

struct ParseInfoColumn {
    FunctionCallNode** options;
};
struct ParseInfo {
    char* name;
    ParseInfoColumn** columns;
};
// A whole schema: its tables' records in order.
struct ParseInfoDescriptor {
    ParseInfo** infos;
};
extern const ParseTableRow kParseInfoTable[];
extern const ParseTableRow kParseInfoDescriptorTable[];

// Fills descriptor (which must be empty) with the records of table and of every table reached
// through its rows' subtables, in the order they were first reached. True when every table was
// described (a row of an unknown token type fails its table). The caller clears the descriptor
// with StructClearFields(kParseInfoDescriptorTable, ...).
bool ParserDescribeSchema(const ParseTableRow* table, ParseInfoDescriptor* descriptor);
// The description written as a text file (ParserWriteTextFile); true when both succeeded.
bool ParserWriteSchema(const ParseTableRow* table, const char* path);

// ---- Tables built from schemas ----

// Built structures, and each size a built row gives its field, are at most this large.
inline constexpr uint32_t kParseInfoSizeMax = 1u << 16;

// A new table of one row per column and the terminator; null for a record without columns.
// Errors in options are reported and the option left out; a column whose type word names no
// token type, or a storage its type does not allow, is reported and becomes an IGNORE row. Its
// sub-tables are not linked nor its rows laid out: that is ParseInfoFromDescriptor's work.
ParseTableRow* ParseInfoFromTable(const ParseInfo* info);
// Builds every table of the schema, the "root" table first in *tables (a growing array the
// caller frees with ParseInfoFreeTables), links sub-tables by name, lays the rows out through
// their types' layout (sub-tables first, each structure's size rounded up to its largest
// alignment; tables the root does not reach too) and gives REDUNDANTNAME rows the storage of the
// row they name. A column's param and subtable keep only what its final type reads there (type
// names given twice are ORed). *rootSize gets the
// root structure's size. False, with nothing left built, when a record has no columns, there is
// no root, a sub-table is missing, a field's size is out of range (or a structure holds itself
// in place), or a REDUNDANTNAME row names no field with storage like its own.
bool ParseInfoFromDescriptor(const ParseInfoDescriptor* descriptor, ParseTableRow*** tables,
                             size_t* rootSize);
// Reads the schema file at path and builds its tables as ParseInfoFromDescriptor does.
bool ParserReadSchema(const char* path, ParseTableRow*** tables, size_t* rootSize);
// Frees a table built here with its names, default texts and dictionary names (not the tables
// its rows point to). Only for tables built here.
void ParseInfoFreeTable(ParseTableRow* table);
// Frees every table of the list and the list.
void ParseInfoFreeTables(ParseTableRow*** tables);

// ---- BIT rows placed at run time ----

inline constexpr int kBitRowMaskBytes = 36;
// The offset BIT rows carry until they are placed.
inline constexpr uint32_t kBitRowUnplaced = 9;
// Every BIT row at offset kBitRowUnplaced takes the position of the mask's first set bit:
// offset its byte, param its bit. Nothing changes for a mask without a set bit.
void ParseTableFixupBitRow(ParseTableRow* table, const uint8_t mask[kBitRowMaskBytes]);
