// Script-variable lookups that message formatting needs from the text parser, which owns the
// variable stacks and installs the lookups when it starts.
#pragma once

// The text parser's stack of script variables; opaque here.
struct ScriptVarsTable;

// The value of the most recently pushed variable of that name (without regard to case), with
// the variable's type letter ('s' for text; for other letters the value is the address of the
// object the variable holds). The name itself when nothing matches: callers compare.
using ScriptVarsLookupFn = const char* (*)(ScriptVarsTable* vars, const char* name, char* type);
// The text of the most recent text variable of that name; the name itself when none matches.
using ScriptVarsGetStringFn = const char* (*)(ScriptVarsTable* vars, const char* name);

struct ScriptVarsHooks {
    ScriptVarsLookupFn lookup;
    ScriptVarsGetStringFn getString;
};
// The record must stay valid; null uninstalls. While nothing is installed no variable is ever
// found.
void scriptVarsSetHooks(const ScriptVarsHooks* hooks);
const ScriptVarsHooks* scriptVarsHooks();

// The name itself (type 0) for a null stack or name, or while the text parser has installed
// nothing.
const char* scriptVarsLookup(ScriptVarsTable* vars, const char* name, char* type);
// Null for a null stack or name.
const char* scriptVarsGetString(ScriptVarsTable* vars, const char* name);
