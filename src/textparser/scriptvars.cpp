// Script variables: definition lines and their groups, lookups through scope chains and through
// tables of pushed variables, expansion into every final value, and the check of a scope.
//
// A variable with several values picks one by its group key (the group, or its own name) mixed
// with the seed, so every variable of a group with the same number of values picks the same
// position; a "volatile" variable draws from the process-wide generator on each lookup.
#include "textparser/scriptvars.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/language/msgstore.h"
#include "core/nocase.h"
#include "system/error.h"
#include "system/hash.h"
#include "system/rand.h"

namespace {

constexpr const char* kEquals = "=";  // compared exactly, unlike names and values

// A null line counts as zero words, the same as an empty one, so the functions built on this count
// need no null check of their own.
int wordCount(const ScriptVar* line) { return line ? eaSize(&line->tokens) : 0; }

bool isEquals(const char* word) { return std::strcmp(word, kEquals) == 0; }

// VarGroupName's verdict on a line, with whether it is malformed.
struct GroupVerdict {
    // Null both for a line without a group and for a malformed one; only the flag below tells the
    // two apart.
    const char* group;
    bool malformed;
};

// Accepts "name = value..." and "name group = value...". The shortest good lines are "A = 5"
// (three words) and "A g = 5" (four). The tests run in an order that keeps each index in range:
// words[0] is read only once n is non-zero, words[1] and words[2] only once n is at least 3.
GroupVerdict groupOf(const ScriptVar* line, bool report, const char* sourceName) {
    int n = wordCount(line);
    if (!n) {
        if (report) ErrorFilenamef(sourceName, "VarGroupName: empty var line detected\n");
        return {nullptr, true};
    }
    char* const* words = line->tokens;
    if (n < 3) {
        if (report) ErrorFilenamef(sourceName, "VarGroupName: var %s has an invalid syntax\n", words[0]);
        return {nullptr, true};
    }
    // Tested before words[2], so in "A = = 5" the second "=" is a value and the line has no group.
    if (isEquals(words[1])) return {nullptr, false};
    if (!isEquals(words[2])) {
        if (report) ErrorFilenamef(sourceName, "VarGroupName: couldn't find equals sign for var %s\n", words[0]);
        return {nullptr, true};
    }
    // "A g =" has three words and its equals sign in place, so it passes every test above and
    // needs this one.
    if (n < 4) {
        if (report) ErrorFilenamef(sourceName, "VarGroupName: var %s has no values", words[0]);
        return {nullptr, true};
    }
    return {words[1], false};
}

bool isVolatile(const char* group) { return group && nocase::equal(group, kScriptVarsVolatileGroup); }

// The first matching line wins; a later line of the same name in this scope is not reached.
const ScriptVar* findLine(const ScriptVarsScope* scope, const char* name) {
    for (int i = 0, n = eaSize(&scope->vars); i < n; ++i) {
        const char* own = scriptVarName(scope->vars[i]);
        if (own && nocase::equal(own, name)) return scope->vars[i];
    }
    return nullptr;
}

// The value a line picks for the seed.
const char* pickValue(const ScriptVar* line, uint32_t seed) {
    int count = scriptVarsValueCount(line);
    if (count <= 0) return nullptr;
    // Returning here also means that a single-valued line of the volatile group does not advance
    // the process-wide generator.
    if (count == 1) return scriptVarsValue(line, 0);
    const char* group = VarGroupName(line, false, nullptr);
    bool drawn = isVolatile(group);
    // A volatile line is keyed by its own name, since its group name only marks how it draws.
    const char* key = group && !drawn ? group : scriptVarName(line);
    uint32_t x = drawn ? rule30Next() : seed;
    // Two lines of group "g" with three values each get the same x from the same seed, and so the
    // same index. With two and three values the index is drawn from different ranges and may
    // differ.
    x ^= hashJenkinsSeeded(kScriptVarsGroupHashSeed, key, std::strlen(key));
    return scriptVarsValue(line, int(scriptVarRandom(x, unsigned(count))));
}

// Depth-first walk that appends the final values in the order of the lines' words. path holds only
// the lines between the first name and this one, so a line reached by two separate branches is
// expanded twice: with A = B C, B = D, C = D and D = x, A yields x, x.
void expandInto(const ScriptVarsScope* scope, const char* name, char*** list, std::vector<const ScriptVar*>* path) {
    const ScriptVarsScope* where = scope;
    const ScriptVar* line = nullptr;
    while (where && !(line = findLine(where, name))) where = where->parent;
    // A line already being expanded further up stands for itself rather than recursing forever.
    bool looping = false;
    for (const ScriptVar* seen : *path) looping |= seen == line;
    if (!line || looping) {
        // Every entry is its own copy, because scriptVarsFreeList frees each one.
        eaPush(list, strdup(name));
        return;
    }
    const char* own = scriptVarName(line);
    path->push_back(line);
    for (int i = 0, n = scriptVarsValueCount(line); i < n; ++i) {
        const char* value = scriptVarsValue(line, i);
        // A value equal to its own variable's name is final and is added in the value's spelling.
        // Any other value is searched for from the scope that held the line, not from the starting
        // one: if a parent has A = B and only the child defines B, A expands to "B".
        if (nocase::equal(value, own)) eaPush(list, strdup(value));
        else expandInto(where, value, list, path);
    }
    path->pop_back();
}

// An empty text contains nothing, as the loop body then never runs.
bool containsNoCase(const char* text, const char* piece) {
    size_t n = std::strlen(piece);
    for (; *text; ++text)
        if (nocase::compareN(text, piece, n) == 0) return true;
    return false;
}

// Resetting the slot along with the free keeps a stale pointer or flag from leading to a second
// free.
void freeOwned(ScriptVarsTable* table, int i) {
    if (table->flags[i] & kScriptVarOwned) std::free(const_cast<char*>(table->values[i]));
    table->values[i] = nullptr;
    table->flags[i] = 0;
}

// Steps 1 and 2 of a table lookup; typed also matches variables that are not text.
const char* resolve(const ScriptVarsTable* table, const char* name, bool typed, char* type) {
    *type = kScriptVarText;
    // Each pass replaces name by at most one step and then starts over with the newest variable.
    // With Target = Boss and Boss = Ogre pushed, "Target" becomes "Boss", then "Ogre", and the
    // third pass finds nothing and returns "Ogre".
    for (int step = 0; step < kScriptVarsMaxSteps; ++step) {
        bool moved = false;
        for (int i = table->numVars - 1; i >= 0 && !moved; --i) {
            char letter = table->types[i];
            // A text-only lookup passes over typed variables, so it can still find an older text
            // variable of the same name.
            if (!typed && letter != kScriptVarText) continue;
            const char* varName = table->names[i];
            const char* value = table->values[i];
            if (!varName || !value || !nocase::equal(varName, name)) continue;
            if (letter != kScriptVarText) {
                *type = letter;
                // The address of an object rather than text, so it must leave here before the
                // comparison and renaming below treat it as a string.
                return value;
            }
            // A variable whose value is its own name is already resolved; following it would only
            // use up the steps.
            if (nocase::equal(value, varName)) return value;
            name = value;
            moved = true;
        }
        // Scopes are asked only when no pushed variable matched in this pass, so pushed variables
        // hide scope definitions.
        for (int s = table->numScopes - 1; s >= 0 && !moved; --s) {
            const char* changed = scriptVarsScopeLookup(table->scopes[s], name, table->seed);
            // Compared by address on purpose: scriptVarsScopeLookup hands back the very pointer it
            // was given when it has nothing to change.
            if (changed != name) {
                name = changed;
                moved = true;
            }
        }
        if (!moved) return name;
    }
    return name;
}

const char* hookLookup(ScriptVarsTable* table, const char* name, char* type) {
    return scriptVarsLookupTyped(table, name, type);
}
const char* hookGetString(ScriptVarsTable* table, const char* name) { return scriptVarsLookup(table, name); }
// Has static storage because scriptVarsInstallHooks passes on its address.
constexpr ScriptVarsHooks kHooks{hookLookup, hookGetString};

}  // namespace

// ---- Definition lines ----

const char* VarGroupName(const ScriptVar* line, bool report, const char* sourceName) {
    return groupOf(line, report, sourceName).group;
}

int scriptVarsValueCount(const ScriptVar* line) {
    // Takes off the words before the values: name and "=", or name, group and "=". "A = x y" gives
    // 4 - 2 = 2 and "A g = x" gives 4 - 3 = 1; an empty line would give -2 and is raised to 0.
    int n = wordCount(line) - (VarGroupName(line, false, nullptr) ? 3 : 2);
    return n > 0 ? n : 0;
}

const char* scriptVarsValue(const ScriptVar* line, int i) {
    if (i < 0 || i >= scriptVarsValueCount(line)) return nullptr;
    return line->tokens[i + (VarGroupName(line, false, nullptr) ? 3 : 2)];
}

// ---- Scopes ----

const char* scriptVarsScopeLookup(const ScriptVarsScope* scope, const char* name, uint32_t seed) {
    // The result is never a copy: it is either the caller's pointer or a word of a definition
    // line, and lives only as long as that does.
    if (!name || !*name) return name;
    const ScriptVarsScope* where = scope;
    // Only replacements count as steps, not moves to a parent, so the parent chain itself has to
    // end in null.
    for (int step = 0; where && step < kScriptVarsMaxSteps;) {
        const ScriptVar* line = findLine(where, name);
        if (!line) {
            where = where->parent;
            continue;
        }
        const char* chosen = pickValue(line, seed);
        // Returns name, not the equal chosen text, so that an unchanged name keeps its address for
        // the comparison in resolve.
        if (!chosen || nocase::equal(chosen, scriptVarName(line))) return name;
        // The value may name another variable of this scope or of its parents.
        name = chosen;
        ++step;
    }
    return name;
}

int scriptVarsScopeLookupInt(const ScriptVarsScope* scope, const char* name, uint32_t seed) {
    const char* value = scriptVarsScopeLookup(scope, name, seed);
    // A name that nothing defines is itself the text that gets read: "25" gives 25, while an
    // undefined "HP" gives 0.
    return value ? std::atoi(value) : 0;
}

void scriptVarsExpand(const ScriptVarsScope* scope, const char* name, char*** list) {
    if (!name || !list) return;
    std::vector<const ScriptVar*> path;
    expandInto(scope, name, list, &path);
}

char** scriptVarsExpandNew(const ScriptVarsScope* scope, const char* name) {
    // Stays null when name is null, which scriptVarsFreeList is handed like any other list.
    char** list = nullptr;
    scriptVarsExpand(scope, name, &list);
    return list;
}

void scriptVarsFreeList(char*** list) {
    if (!list) return;
    for (int i = 0, n = eaSize(list); i < n; ++i) std::free((*list)[i]);
    eaDestroy(list);
}

bool ScriptVarsVerifySyntax(const ScriptVarsScope* scope, ScriptVarsNameCheck nameCheck, MessageStore* messageStore,
                            const char* sourceName) {
    if (!scope) return true;
    for (int i = 0, n = eaSize(&scope->groups); i < n; ++i) {
        const ScriptVar* group = scope->groups[i];
        int words = wordCount(group);
        // Has to come before the group search at the end, which reads tokens[0] of each group
        // without checking it.
        if (!words) FatalErrorf("ScriptVarsVerifySyntax: error, missing group name\n");
        if (words > 1) FatalErrorf("ScriptVarsVerifySyntax: error, extra parameters on group %s\n", group->tokens[0]);
    }
    bool ok = true;
    for (int i = 0, n = eaSize(&scope->vars); i < n; ++i) {
        const ScriptVar* line = scope->vars[i];
        // Faults are gathered rather than returned at once, so one run reports every bad line.
        ok &= !groupOf(line, true, sourceName).malformed;
        const char* name = scriptVarName(line);
        if (!name || !*name) {
            ErrorFilenamef(sourceName, "Invalid or Nameless Var");
            ok = false;
            continue;
        }
        if (nameCheck && !nameCheck(name)) {
            ErrorFilenamef(sourceName, "Invalid variable name %s", name);
            ok = false;
        }
        // Translations refer to a variable as its name in braces, so one that merely contains the
        // bare word is not taken for a reference.
        std::string braced = "{" + std::string(name) + "}";
        for (int v = 0, count = scriptVarsValueCount(line); v < count; ++v) {
            const char* value = scriptVarsValue(line, v);
            // Catches only a value that names its own variable. A loop through a second one (A =
            // B, B = A) is not looked for here; lookups end it by their step limit and expansion
            // by its path.
            if (nocase::equal(value, name)) {
                ErrorFilenamef(sourceName, "Circular variable reference in var %s", name);
                ok = false;
            }
            if (!messageStore) continue;
            const char* translation = msFindMessage(messageStore, value);
            if (translation && containsNoCase(translation, braced.c_str())) {
                ErrorFilenamef(sourceName, "Circular variable reference in var %s translation %s", name, translation);
                ok = false;
            }
        }
    }
    for (int i = 0, n = eaSize(&scope->vars); i < n; ++i) {
        // The volatile group gets no exemption: a scope that uses it must list it among its groups
        // exactly once, like any other.
        const char* group = VarGroupName(scope->vars[i], false, nullptr);
        if (!group) continue;
        int defined = 0;
        for (int g = 0, groups = eaSize(&scope->groups); g < groups; ++g)
            defined += nocase::equal(scope->groups[g]->tokens[0], group);
        if (defined > 1) FatalErrorf("ScriptVarsVerifySyntax: error, duplicate group name %s\n", group);
        if (!defined) FatalErrorf("ScriptVarsVerifySyntax: error, missing group name definiton for %s\n", group);
    }
    return ok;
}

// ---- Tables ----

void scriptVarsTableClear(ScriptVarsTable* table) {
    if (!table) return;
    // Must run before the memset, which would otherwise wipe the only pointers to owned values. It
    // reads numVars and flags, so the record must already hold a valid state, such as all zeros.
    scriptVarsClear(table);
    std::memset(table, 0, sizeof *table);
}

void scriptVarsPushScope(ScriptVarsTable* table, const ScriptVarsScope* scope) {
    if (!table) return;
    if (table->numScopes >= kScriptVarsMaxScopes) FatalErrorf("Too many scopes!");
    table->scopes[table->numScopes++] = scope;
}

const ScriptVarsScope* scriptVarsPopScope(ScriptVarsTable* table) {
    if (!table || table->numScopes <= 0) return nullptr;
    const ScriptVarsScope* scope = table->scopes[--table->numScopes];
    table->scopes[table->numScopes] = nullptr;
    return scope;
}

void scriptVarsPush(ScriptVarsTable* table, const char* name, const char* value) {
    scriptVarsPushTyped(table, name, value, kScriptVarText);
}

void scriptVarsPushTyped(ScriptVarsTable* table, const char* name, const void* value, char type) {
    // A push that is skipped here adds no slot, so a matching scriptVarsPop would drop an earlier
    // variable instead.
    if (!table || !name || !value) return;
    if (table->numVars >= kScriptVarsMaxVars) FatalErrorf("Too many variables!");
    int i = table->numVars++;
    // Only the pointers are kept; name and value must stay alive until the variable is popped.
    table->names[i] = name;
    table->values[i] = static_cast<const char*>(value);
    table->types[i] = type;
    table->flags[i] = 0;
}

void scriptVarsPop(ScriptVarsTable* table) {
    if (!table || table->numVars <= 0) return;
    int i = --table->numVars;
    freeOwned(table, i);
    table->names[i] = nullptr;
    table->types[i] = 0;
}

void scriptVarsClear(ScriptVarsTable* table) {
    if (!table) return;
    while (table->numVars > 0) scriptVarsPop(table);
}

void scriptVarsSetSeed(ScriptVarsTable* table, uint32_t seed) {
    if (table) table->seed = seed;
}

void scriptVarsTableCopy(ScriptVarsTable* dst, const ScriptVarsTable* src) {
    // Copying a table onto itself would replace its owned values with duplicates and lose the
    // originals.
    if (!dst || !src || dst == src) return;
    *dst = *src;
    // After the assignment both tables point at the same owned texts; without these duplicates
    // each would free them.
    for (int i = 0; i < dst->numVars; ++i)
        if ((dst->flags[i] & kScriptVarOwned) && dst->values[i]) dst->values[i] = strdup(dst->values[i]);
}

void scriptVarsTableCopyScopes(ScriptVarsTable* dst, const ScriptVarsTable* src) {
    if (!dst || !src || dst == src) return;
    // Zeroing first leaves numVars and the flags at 0, so nothing of src's variables can be freed
    // through dst.
    std::memset(dst, 0, sizeof *dst);
    std::memcpy(dst->scopes, src->scopes, sizeof dst->scopes);
    dst->numScopes = src->numScopes;
    dst->seed = src->seed;
}

const char* scriptVarsLookup(const ScriptVarsTable* table, const char* name) {
    if (!table || !name) return nullptr;
    char type;
    return resolve(table, name, false, &type);
}

const char* scriptVarsLookupTyped(const ScriptVarsTable* table, const char* name, char* type) {
    // Stays 0 when resolve is not called; resolve itself starts by setting the text letter.
    char found = 0;
    const char* value = table && name ? resolve(table, name, true, &found) : nullptr;
    if (type) *type = found;
    return value;
}

int scriptVarsLookupInt(const ScriptVarsTable* table, const char* name) {
    const char* value = scriptVarsLookup(table, name);
    return value ? std::atoi(value) : 0;
}

void scriptVarsInstallHooks() { scriptVarsSetHooks(&kHooks); }
