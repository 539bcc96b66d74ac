// Script variables: named texts resolved through scopes of definition lines (with groups that
// pick consistently from a seed) and through tables of pushed variables that message texts use.
#pragma once

#include <cstdint>

#include "core/language/scriptvars.h"
#include "core/tpsupport.h"

struct MessageStore;

inline constexpr int kScriptVarsMaxScopes = 10;
inline constexpr int kScriptVarsMaxVars = 40;
inline constexpr uint32_t kScriptVarsGroupHashSeed = 0xFACEFACE;
// A group of this name picks anew on every lookup instead of from the seed.
inline constexpr const char* kScriptVarsVolatileGroup = "volatile";
// Resolution steps before a lookup gives up on a chain of names that loops back on itself
// (A = B, B = A); the name reached by then is the answer.
inline constexpr int kScriptVarsMaxSteps = 64;

// Type letters of pushed variables; other letters are the callers' own.
inline constexpr char kScriptVarText = 's';
inline constexpr char kScriptVarEntity = 'E';
inline constexpr char kScriptVarPower = 'P';

// Flag bits of pushed variables.
inline constexpr uint8_t kScriptVarOwned = 1;  // the value is a malloc'd text the table frees

// Definition lines are ScriptVar records (core/tpsupport.h): "name = value..." or
// "name group = value...". A scope does not own its lines or its parent.
struct ScriptVarsScope {
    ScriptVar** groups;              // each line's first word names a group
    ScriptVar** vars;
    const ScriptVarsScope* parent;   // may be null
};

// A plain record owned and copied by value by its user, usually a local: clear it, push the
// variables of one message, format, clear it again. Names are not copied.
struct ScriptVarsTable {
    const ScriptVarsScope* scopes[kScriptVarsMaxScopes];
    int numScopes;
    const char* names[kScriptVarsMaxVars];
    // Text, or for a type other than 's' the address of the object the variable stands for.
    const char* values[kScriptVarsMaxVars];
    int numVars;
    uint32_t seed;  // for scope lookups
    char types[kScriptVarsMaxVars];
    uint8_t flags[kScriptVarsMaxVars];
};

// ---- Definition lines ----

// The line's group, or null. With report set a malformed line is reported as a data-file
// error naming sourceName.
const char* VarGroupName(const ScriptVar* line, bool report, const char* sourceName);
int scriptVarsValueCount(const ScriptVar* line);
// Null for i out of range.
const char* scriptVarsValue(const ScriptVar* line, int i);

// ---- Scopes ----

// The name resolved through the scope chain; the name itself when nothing defines it.
const char* scriptVarsScopeLookup(const ScriptVarsScope* scope, const char* name, uint32_t seed);
// The same, read as a decimal integer; 0 for a null result.
int scriptVarsScopeLookupInt(const ScriptVarsScope* scope, const char* name, uint32_t seed);
// Appends a malloc'd copy of every final value name leads to (the name itself when no scope
// defines it) to *list, an EArray; free the list with scriptVarsFreeList.
void scriptVarsExpand(const ScriptVarsScope* scope, const char* name, char*** list);
char** scriptVarsExpandNew(const ScriptVarsScope* scope, const char* name);
void scriptVarsFreeList(char*** list);
// Checks a scope's definitions. Group lines that are malformed, duplicated or missing are
// fatal; other faults are data-file errors naming sourceName. nameCheck (may be null) answers
// whether a variable name is acceptable; with a message store, translations of values that
// refer back to their own variable are reported too. True when nothing was reported.
using ScriptVarsNameCheck = bool (*)(const char* name);
bool ScriptVarsVerifySyntax(const ScriptVarsScope* scope, ScriptVarsNameCheck nameCheck, MessageStore* messageStore,
                            const char* sourceName);

// ---- Tables ----

// Frees owned values and zeroes the whole record.
void scriptVarsTableClear(ScriptVarsTable* table);
// At most kScriptVarsMaxScopes; one more is a fatal error.
void scriptVarsPushScope(ScriptVarsTable* table, const ScriptVarsScope* scope);
// The last scope pushed, or null.
const ScriptVarsScope* scriptVarsPopScope(ScriptVarsTable* table);
// A text variable, not owned; nothing happens without a name and a value. At most
// kScriptVarsMaxVars; one more is a fatal error.
void scriptVarsPush(ScriptVarsTable* table, const char* name, const char* value);
void scriptVarsPushTyped(ScriptVarsTable* table, const char* name, const void* value, char type);
// Drops the last variable (freeing an owned value).
void scriptVarsPop(ScriptVarsTable* table);
// Frees owned values and drops every variable; scopes and seed stay.
void scriptVarsClear(ScriptVarsTable* table);
void scriptVarsSetSeed(ScriptVarsTable* table, uint32_t seed);
// dst becomes a copy of src with its own copies of owned values; what dst held is overwritten
// without being freed.
void scriptVarsTableCopy(ScriptVarsTable* dst, const ScriptVarsTable* src);
// The same with no variables.
void scriptVarsTableCopyScopes(ScriptVarsTable* dst, const ScriptVarsTable* src);
// The name resolved through the text variables (most recent first) and the scopes (last pushed
// first); the name itself when nothing matches, null for a null table or name.
const char* scriptVarsLookup(const ScriptVarsTable* table, const char* name);
// The same over variables of every type: *type gets the letter of the variable the result came
// from ('s' from the scopes or for the name itself; 0 with a null result). Resolution follows
// text variables only and stops at an entity or power value.
const char* scriptVarsLookupTyped(const ScriptVarsTable* table, const char* name, char* type);
int scriptVarsLookupInt(const ScriptVarsTable* table, const char* name);

// Installs the lookups above for message formatting (core/language/scriptvars.h).
void scriptVarsInstallHooks();
