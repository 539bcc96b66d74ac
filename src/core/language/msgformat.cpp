// Message formatting: key lookup with the store's prefixes, clause substitution, conditionals,
// typed-parameter handlers, script variables and the rotating result buffers.
#include "core/language/msgformat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/arrayold.h"
#include "core/language/msinternal.h"
#include "core/language/scriptvars.h"
#include "core/nocase.h"
#include "core/staticdefine.h"
#include "core/strtable.h"
#include "system/error.h"
#include "system/log.h"
#include "system/strprintf.h"

namespace {

// Letters with a built-in meaning. msSetTypeHandler already refuses everything outside 'A' to 'Z',
// so of these it is 'G' that this list keeps out.
constexpr char kRefusedHandlerLetters[] = "srfgG";
// Printed in place of an 'r' parameter whose pointer is null.
constexpr char kInvalidStringParameter[] = "Invalid String Parameter";
constexpr char kLPrefix[] = "L_";
constexpr char kPPrefix[] = "P_";
// Parameter lists this long live on the stack; longer ones on the heap.
constexpr int kInlineParams = 16;

// One parameter of the call being formatted.
struct ParamView {
    // Name and format are borrowed from the caller's parameter list or the store's string table
    // and must outlive the call. The value is filled in afterwards, from the variable arguments.
    const char* name;
    const char* format;
    char type;
    MsgParamValue value;
};

// What stays the same for all clauses of one message, passed to msPrintParam. The depth counts
// messages nested through script variables.
struct FormatCall {
    MessageStore* store;
    const char* key;
    const ParamView* params;
    int paramCount;
    ScriptVarsTable* vars;
    int depth;
    int flags;
};

// Takes the last letter in the whole format: "%E" gives 'E', "%lld" gives 'd', and a null format
// or one without letters gives 0.
char typeLetterOf(const char* format) {
    char type = 0;
    for (const char* p = format; p && *p; ++p) {
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) type = *p;
    }
    return type;
}

// Column 1 of the table holds the handlers of capital letters, column 0 those of small ones. Any
// other type, 0 included, has no handler.
MsgTypeHandler handlerOf(const MessageStore* store, char type) {
    if (!store) return nullptr;
    if (type >= 'A' && type <= 'Z') return store->typeHandlers[type - 'A'][1];
    if (type >= 'a' && type <= 'z') return store->typeHandlers[type - 'a'][0];
    return nullptr;
}

// The test for 0 is needed because strchr also finds the terminator and would accept a missing
// conversion.
bool isIntConversion(char c) { return c && std::strchr("diuxXoc", c) != nullptr; }
bool isDoubleConversion(char c) { return c && std::strchr("fFeEgGaA", c) != nullptr; }

// The one printf directive of a parameter format, taken apart so it can be rebuilt with exactly
// the argument that was read: a format from a data file must never decide what is read.
struct Directive {
    size_t begin = 0, end = 0;  // [begin, end) of the directive in the format
    // The precision keeps its dot, so the three texts can be joined again as they were: ".2" for
    // "%.2f".
    std::string flags, width, precision;
    bool wide64 = false;        // "ll", "I64", "j", "z", "t"
    bool shortInt = false;      // "h", "hh"
    char conversion = 0;
    bool valid = false;
};

// Accepts a format with exactly one directive and otherwise returns a record with valid false.
// "%.1f%%" gives begin 0, end 4, precision ".1" and conversion 'f'; the doubled percent sign is
// plain text.
Directive parseDirective(const char* format) {
    Directive d;
    int found = 0;
    for (size_t i = 0; format[i]; ++i) {
        if (format[i] != '%') continue;
        if (format[i + 1] == '%') {
            ++i;
            continue;
        }
        // A second directive would read an argument that was not supplied for it, so the whole
        // format is refused.
        if (++found > 1) return Directive{};
        size_t j = i + 1;
        while (format[j] && std::strchr("-+ #0", format[j])) d.flags += format[j++];
        while (format[j] >= '0' && format[j] <= '9') d.width += format[j++];
        if (format[j] == '.') {
            d.precision += format[j++];
            while (format[j] >= '0' && format[j] <= '9') d.precision += format[j++];
        }
        // Four digits of width, and a dot with four digits of precision, are the most that pass,
        // which bounds the padding a data file can ask for.
        if (d.width.size() > 4 || d.precision.size() > 5) return Directive{};
        // Length modifiers are consumed here and kept as two flags. A single 'l' leaves the
        // argument an int, and I64 and I32 are the Microsoft spellings of the sizes.
        for (;;) {
            if (format[j] == 'h') {
                d.shortInt = true;
                ++j;
            } else if (format[j] == 'l' || format[j] == 'L' || format[j] == 'w') {
                if (format[j] == 'l' && format[j + 1] == 'l') {
                    d.wide64 = true;
                    ++j;
                }
                ++j;
            } else if (format[j] == 'j' || format[j] == 'z' || format[j] == 't') {
                d.wide64 = true;
                ++j;
            } else if (format[j] == 'I') {
                if (format[j + 1] == '6' && format[j + 2] == '4') {
                    d.wide64 = true;
                    j += 3;
                } else if (format[j + 1] == '3' && format[j + 2] == '2') {
                    j += 3;
                } else {
                    ++j;
                }
            } else {
                break;
            }
        }
        d.conversion = format[j];
        // The format ended inside the directive, as in "%5".
        if (!d.conversion) return Directive{};
        d.begin = i;
        d.end = j + 1;
        // Continues behind the conversion, since the loop adds one.
        i = j;
    }
    // A '*' or an 'n' arrives here as the conversion and is refused: the first would read another
    // argument, the second would write through one.
    d.valid = found == 1 && (isIntConversion(d.conversion) || isDoubleConversion(d.conversion) ||
                             d.conversion == 's' || d.conversion == 'p');
    return d;
}

// A format that does not parse counts as a pointer, so a parameter declared without a format takes
// a pointer from the argument list.
MsgArgKind kindOfFormat(const char* format) {
    Directive d = parseDirective(format ? format : "");
    if (!d.valid) return kMsgArgPointer;
    if (isDoubleConversion(d.conversion)) return kMsgArgDouble;
    if (isIntConversion(d.conversion)) return d.wide64 ? kMsgArgInt64 : kMsgArgInt;
    return kMsgArgPointer;
}

MsgArgKind kindOf(const MessageStore* store, char type, const char* format) {
    // The handler is asked before the format. With one registered, "%E" takes the kind given at
    // registration; without one the same text is a printf directive for a double.
    if (type >= 'A' && type <= 'Z' && handlerOf(store, type)) return store->typeArgKinds[type - 'A'];
    if (type == 'f' || type == 'g' || type == 'G') return kMsgArgDouble;
    if (type == 's' || type == 'r') return kMsgArgPointer;
    return kindOfFormat(format);
}

// Takes a pointer to the list so that each read advances it for the next parameter. The kind must
// match what the caller passed; a wrong one also spoils the arguments that follow.
MsgParamValue readArg(va_list* args, MsgArgKind kind) {
    MsgParamValue v{};
    if (!args) return v;  // a nested message has no arguments of its own
    switch (kind) {
        case kMsgArgInt: v.integer = va_arg(*args, int); break;
        case kMsgArgInt64: v.integer = va_arg(*args, long long); break;
        case kMsgArgDouble: v.real = va_arg(*args, double); break;
        case kMsgArgPointer: v.pointer = va_arg(*args, const void*); break;
    }
    return v;
}

// Cuts the text to size - 1 bytes and always terminates it when there is a buffer. A null text
// gives an empty string; its length is 0, so memcpy is not called with the null pointer.
void copyOut(char* output, int size, const char* text) {
    if (!output || size <= 0) return;
    size_t n = std::strlen(text ? text : "");
    if (n >= size_t(size)) n = size_t(size) - 1;
    if (n) std::memcpy(output, text, n);
    output[n] = 0;
}

// The value printed with the parameter's format; a format that does not hold exactly one
// directive of a known kind is printed as it stands.
void printWithFormat(char* out, int size, const char* format, MsgArgKind kind, const MsgParamValue& value) {
    Directive d = parseDirective(format ? format : "");
    bool matches = d.valid && ((kind == kMsgArgDouble && isDoubleConversion(d.conversion)) ||
                               ((kind == kMsgArgInt || kind == kMsgArgInt64) && isIntConversion(d.conversion)) ||
                               (kind == kMsgArgPointer && (d.conversion == 's' || d.conversion == 'p')));
    // Value and format disagree, or the format has no usable directive: the format itself is
    // printed and the value is left alone.
    if (!matches) {
        copyOut(out, size, format ? format : "");
        return;
    }
    // The directive is put together again with the length modifier that fits the value as it was
    // read: "%I64d" becomes "%lld" and "%ld" becomes "%d". The text before and after it, "%%"
    // included, is kept.
    std::string rebuilt(format, d.begin);
    rebuilt += '%';
    rebuilt += d.flags + d.width + d.precision;
    if (kind == kMsgArgInt && d.shortInt) rebuilt += 'h';
    if (kind == kMsgArgInt64) rebuilt += "ll";
    rebuilt += d.conversion;
    rebuilt += format + d.end;
    switch (kind) {
        case kMsgArgDouble: bufPrintf(out, size, rebuilt.c_str(), value.real); break;
        case kMsgArgInt: bufPrintf(out, size, rebuilt.c_str(), int(value.integer)); break;
        case kMsgArgInt64: bufPrintf(out, size, rebuilt.c_str(), static_cast<long long>(value.integer)); break;
        case kMsgArgPointer:
            if (d.conversion == 's') {
                const char* text = static_cast<const char*>(value.pointer);
                // A null pointer for %s is undefined in C, so a fixed text takes its place.
                bufPrintf(out, size, rebuilt.c_str(), text ? text : "(null)");
            } else {
                bufPrintf(out, size, rebuilt.c_str(), value.pointer);
            }
            break;
    }
}

void trimTrailingBlanks(std::string* s) {
    while (!s->empty() && (s->back() == ' ' || s->back() == '\t')) s->pop_back();
}

void trimTrailingBlanks(char* s) {
    size_t n = std::strlen(s);
    while (n && (s[n - 1] == ' ' || s[n - 1] == '\t')) s[--n] = 0;
}

const char* skipLeadingBlanks(const char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    return s;
}

__attribute__((format(printf, 2, 3))) void reportLoadError(const char* file, const char* format, ...) {
    // Hiding errors silences the report alone; ParseAttrCond still refuses the clause.
    if (msGetHideErrors()) return;
    va_list args;
    va_start(args, format);
    errorTrackCallSite(__FILE__, __LINE__);
    errorFilenameVf(file, format, args);
    va_end(args);
}

// The entry the key names, trying the prefixes the flags ask for.
MessageEntry* findWithPrefixes(MessageStore* store, const char* key, int flags) {
    // The search by text stands apart: it tries no prefix and does not fall back to the key.
    if (flags & MSPRINTF_BY_TEXT) {
        void* entry = nullptr;
        if (store->byText && stashFindPointer(store->byText, key, &entry)) return static_cast<MessageEntry*>(entry);
        return nullptr;
    }
    if (store->prefix && !(flags & MSPRINTF_NO_PREFIX)) {
        // Keeps its capacity between calls, so that building a prefixed key does not allocate each
        // time.
        thread_local std::string prefixed;
        size_t keyLength = std::strlen(key);
        auto tryPrefix = [&](const char* prefix) -> MessageEntry* {
            size_t n = std::strlen(prefix);
            // A prefixed key that would be too long counts as not found, and the search goes on to
            // the next candidate.
            if (n + keyLength + 1 > size_t(kMsPrefixedKeySize)) return nullptr;
            prefixed.assign(prefix, n);
            prefixed.append(key, keyLength);
            return msFindEntry(store, prefixed.c_str());
        };
        // With the L flag the order is "L_" + key, "P_" + key, key; with the P flag alone "P_" +
        // key, key; with neither, the store's own prefix and then the key. A store without a
        // prefix skips all of this and ignores both flags.
        if (flags & MSPRINTF_L_PREFIX) {
            if (MessageEntry* e = tryPrefix(kLPrefix)) return e;
        }
        const char* prefix = (flags & (MSPRINTF_P_PREFIX | MSPRINTF_L_PREFIX)) ? kPPrefix : store->prefix;
        if (MessageEntry* e = tryPrefix(prefix)) return e;
    }
    return msFindEntry(store, key);
}

// Declared ahead because it and msPrintParam call each other: a text variable named in a clause is
// itself formatted as a message.
void formatToString(MessageStore* store, const char* key, ArrayOld* params, ScriptVarsTable* vars, int depth,
                    int flags, va_list* args, std::string* result);

// Prints one clause without its braces. The name is sought among the message's parameters first,
// then among the script variables, and if neither has it the name itself is printed.
void msPrintParam(const FormatCall& call, const char* clause, char* out, int outSize) {
    out[0] = 0;
    const char* dot = std::strchr(clause, '.');
    const char* eq = std::strchr(dot ? dot : clause, '=');
    const char* nameEnd = eq ? eq : clause + std::strlen(clause);
    if (eq) {
        while (nameEnd > clause && (nameEnd[-1] == ' ' || nameEnd[-1] == '\t')) --nameEnd;
    }
    // For "Hero.Gender = male him|her" the full name is "Hero.Gender" and the base name "Hero";
    // without a dot the two are equal.
    std::string fullName(clause, size_t(nameEnd - clause));
    std::string baseName = dot && dot < nameEnd ? std::string(clause, size_t(dot - clause)) : fullName;

    const ParamView* param = nullptr;
    for (int i = 0; i < call.paramCount && !param; ++i) {
        const ParamView& p = call.params[i];
        // A parameter with a handler can have attributes, so it is matched by the part before the
        // dot. For the others a dot belongs to the name and the full name must match. Case is
        // ignored and the first match wins.
        const std::string& candidate = handlerOf(call.store, p.type) ? baseName : fullName;
        if (p.name && nocase::equal(p.name, candidate.c_str())) param = &p;
    }

    if (param && param->type == 'r') {
        // The caller's word that this is a text is all there is: nothing probes the memory.
        const char* text = static_cast<const char*>(param->value.pointer);
        if (!text) {
            Errorf("Bad parameter for: %s:%s", call.key, param->name);
            copyOut(out, outSize, kInvalidStringParameter);
            return;
        }
        // The text is tried as a key of its own, without the flags of the outer call. The entry's
        // raw text is printed, so clauses in it are not expanded; a text that is no key is printed
        // as it is.
        MessageEntry* entry = findWithPrefixes(call.store, text, 0);
        const char* raw = entry ? msEntryText(call.store, entry) : nullptr;
        bufPrintf(out, outSize, "%s", raw ? raw : text);
        return;
    }
    if (param && handlerOf(call.store, param->type)) {
        // The whole clause goes along, because the attribute and the condition are taken apart in
        // ParseAttrCond. The null file name marks this as printing, not loading.
        ParseAttrCond(call.store, clause, param->value, param->type, out, outSize, nullptr, call.key, 0, call.vars);
        return;
    }
    if (param) {
        printWithFormat(out, outSize, param->format, kindOf(call.store, param->type, param->format), param->value);
        // The printed value is compared as text: "Count=1 point|points" prints "1" first and then
        // "point", while 3 gives "points". The copy is needed because ParseAttrCond writes into
        // the same output.
        if (eq) {
            std::string printed(out);
            MsgParamValue text{};
            text.pointer = printed.c_str();
            ParseAttrCond(call.store, clause, text, 's', out, outSize, nullptr, call.key, 0, call.vars);
        }
        return;
    }
    if (call.vars) {
        // A variable's text may name that variable again, and without a limit this would recurse
        // until the stack ran out. At the limit the clause is printed as it stands.
        if (call.depth >= kMsMaxRecursionDepth) {
            logWrite(kLogError, 0, 0, "msPrintParam exceeded recursion depth");
            copyOut(out, outSize, clause);
            return;
        }
        char type = 0;
        const char* value = scriptVarsLookup(call.vars, fullName.c_str(), &type);
        // Compared by address: the lookup hands back the very pointer it was given when it knows
        // no such variable.
        bool found = value != fullName.c_str();
        // The second try serves attributes of a variable, such as "Hero.Gender" when the variable
        // is called "Hero".
        if (!found && dot && dot < nameEnd) {
            value = scriptVarsLookup(call.vars, baseName.c_str(), &type);
            found = value != baseName.c_str();
        }
        if (found) {
            if (type == 's') {
                std::string nested;
                // The variable's text is used as a key, one level deeper. There is no argument
                // list to pass on, so parameters the nested message declares are read as zero.
                formatToString(call.store, value ? value : "", nullptr, call.vars, call.depth + 1, call.flags,
                               nullptr, &nested);
                // Whether the nested key was found says nothing about the outer one.
                msMessageMissing = false;
                if (eq) {
                    MsgParamValue text{};
                    text.pointer = nested.c_str();
                    ParseAttrCond(call.store, clause, text, 's', out, outSize, nullptr, call.key, 0, call.vars);
                } else {
                    copyOut(out, outSize, nested.c_str());
                }
            } else {
                // Any other type is an object. Its type letter selects the handler, just as for a
                // parameter.
                MsgParamValue object{};
                object.pointer = value;
                ParseAttrCond(call.store, clause, object, type, out, outSize, nullptr, call.key, 0, call.vars);
            }
            return;
        }
    }
    copyOut(out, outSize, fullName.c_str());
}

// A screen that looks up a key its message files lack shows the key itself: said once a key, on
// the console, so that a missing sentence is found. A key is one word that begins with a letter:
// texts handed on as they are (a server's line, a name, a value such as "60%") are not reported.
void reportMissingKey(MessageStore* store, const char* key, int depth, int flags) {
    // Nested messages, texts passed in place of keys and stores other than the main one are not
    // reported.
    if (depth != 0 || (flags & MSPRINTF_KEY_IS_TEXT) || !store || store != localizedGetMainStore()) return;
    // An empty key gives 0 here, which is no letter, so it drops out in the test below.
    const unsigned char first = static_cast<unsigned char>(*key);
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) || std::strpbrk(key, " \t\r\n%"))
        return;
    static std::mutex guard;
    static std::unordered_set<std::string> reported;
    {
        // The lock covers the set alone and is released before printing. The first caller to
        // insert a key is the one that reports it.
        std::lock_guard<std::mutex> lock(guard);
        if (!reported.insert(key).second) return;
    }
    std::printf("Missing message key: \"%s\"\n", key);
    std::fflush(stdout);
}

// English sentences of the messages the start itself, the login screen and the game view's
// connection lines need, for a game folder whose message files are missing or damaged. Each format takes the arguments its callers pass.
struct BuiltInSentence {
    // The key is matched without regard to case. The format is a printf format and not a message
    // text, so it has no clauses in braces.
    const char* key;
    const char* format;
};
constexpr BuiltInSentence kBuiltInSentences[] = {
    {"BadInstall", "The game's files are incomplete or damaged. Install the game again."},
    {"CommandLineErr", "The command-line option \"%s\" was not accepted."},
    {"IncorrectUsage", "%s takes %d words, not %d. %s"},
    {"UnknownCommandString", "Unknown command: %s"},
    {"DirectInputDied", "The keyboard and mouse could not be opened."},
    {"RegistryMunged", "The saved settings were damaged; the game starts with its default settings."},
    {"ResolutionNotSupported", "The screen cannot show %d x %d in full screen; the game uses the desktop's %d x %d."},
    {"FullscreenFailure", "The screen could not change to full screen (%s); the game goes on in a window."},
    {"UnsupportedGraphics", "the display does not offer that mode"},
    {"DriverFailed", "the graphics driver refused the change"},
    {"UnknownFailure", "an unknown failure"},
    {"RunIn32BitorDie", "Set the desktop to 32-bit colour: the game may look wrong in fewer colours."},
    {"LWCStartupMsgStage2", "The game is still downloading: the tutorial becomes playable when its next part arrives."},
    {"LWCStartupMsgStage3", "The game is still downloading: the first cities become playable when its next part arrives."},
    {"LWCStartupMsgStage4", "The game is still downloading: every map becomes playable when its last part arrives."},
    {"LWCDataNotReadyTutorial", "The tutorial's data has not been downloaded yet. Please wait."},
    {"LWCDataNotReadyMap", "This map needs the download's stage %d, which has not arrived yet. Please wait."},
    {"AccountString", "Account name"},
    {"PasswordString", "Password"},
    {"RememberAccountName", "Remember account name"},
    {"LinkToExistingAccountString", "Link an existing account"},
    {"LoginString", "Log in"},
    {"ExitString", "Exit"},
    {"CreateAccountString", "Create an account"},
    {"ManageAccountString", "Manage your account"},
    {"SettingsString", "Settings"},
    {"OkString", "OK"},
    {"YesString", "Yes"},
    {"NoString", "No"},
    {"CancelString", "Cancel"},
    {"AccountInfoRequired", "Enter your account name and password."},
    {"AuthConnectFail", "The account server cannot be reached."},
    {"AuthTimeout", "The account server did not answer."},
    {"MapserverDown", "The map server is not answering."},
    {"MapserverDisconnected", "The connection to the map server is closed."},
    {"NetStatusNoLink", "Not connected to the map server."},
    {"NetStatusLost", "Connection lost: no packet for %d seconds."},
    {"NetStatusWaiting", "Connection problem: no packet for %d seconds."},
    {"NetStatusPacketLoss", "Connection problem: packets were lost."},
    {"NetStatusCharServer", "The character server is not answering."},
    {"NetStatusStats", "Round trip %d ms, %d packets lost, %d resent"},
};

const char* builtInSentence(const char* key) {
    for (const BuiltInSentence& s : kBuiltInSentences)
        if (nocase::equal(s.key, key)) return s.format;
    return nullptr;
}

void formatBuiltIn(const char* format, va_list* args, std::string* result) {
    // vsnprintf uses up the list it is given. The first pass measures with a copy so that the
    // second can read the same arguments from the start.
    va_list sizing;
    va_copy(sizing, *args);
    const int needed = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    // Negative means the format failed and 0 means there is nothing to print; both leave an empty
    // result.
    if (needed <= 0) {
        result->clear();
        return;
    }
    // One byte more for the terminator that vsnprintf writes; the last resize takes it off again.
    result->assign(size_t(needed) + 1, '\0');
    std::vsnprintf(result->data(), result->size(), format, *args);
    result->resize(size_t(needed));
}

// The core behind the formatting calls: it finds the text, reads the arguments in the declared
// order, then copies the text and replaces each clause in braces. msMessageMissing tells the
// caller afterwards whether the key was found; a null key yields an empty result with the flag
// off.
void formatToString(MessageStore* store, const char* key, ArrayOld* params, ScriptVarsTable* vars, int depth,
                    int flags, va_list* args, std::string* result) {
    msMessageMissing = false;
    result->clear();
    if (!key) return;
    if (!store) {
        msMessageMissing = true;
        // The built-in sentences stand in when no main store is set at all. If there is one and
        // the caller merely passed null, the key is returned as it is.
        const char* builtIn = localizedGetMainStore() ? nullptr : builtInSentence(key);
        if (builtIn && !(flags & MSPRINTF_KEY_IS_TEXT)) formatBuiltIn(builtIn, args, result);
        else result->assign(key);
        return;
    }
    MessageEntry* entry = findWithPrefixes(store, key, flags);
    const char* text;
    if (!entry) {
        if (!(flags & MSPRINTF_KEY_IS_TEXT)) {
            // Keys may come from a server: shown as they are, never used as a format.
            msMessageMissing = true;
            reportMissingKey(store, key, depth, flags);
            const char* builtIn = store == localizedGetMainStore() ? builtInSentence(key) : nullptr;
            if (builtIn) formatBuiltIn(builtIn, args, result);
            else result->assign(key);
            return;
        }
        // The flag says that the key may itself be a message text, so an unknown one is formatted
        // with its clauses.
        text = key;
    } else if (flags & MSPRINTF_SECOND_TEXT) {
        text = msEntrySecondText(store, entry);
    } else if (flags & MSPRINTF_BY_TEXT) {
        // The search went from text to entry, so the answer is the key.
        text = entry->key;
    } else {
        text = msEntryText(store, entry);
    }
    if (!text) text = "";

    ParamView inlineParams[kInlineParams];
    std::vector<ParamView> heapParams;
    ParamView* views = inlineParams;
    int count = 0;
    // A caller's list replaces the one stored with the entry.
    if (params) {
        count = params->count;
        if (count > kInlineParams) {
            // Sized once before the pointer is taken; resizing later would leave views dangling.
            heapParams.resize(size_t(count));
            views = heapParams.data();
        }
        for (int i = 0; i < count; ++i) {
            const auto* p = static_cast<const MessageParamType*>(params->items[i]);
            // A null item still fills a slot. It has no name to match, but its kind comes out as a
            // pointer, so one argument is read for it.
            views[i] = ParamView{p ? p->name : nullptr, p ? p->format : nullptr, p ? p->type : char(0), {}};
        }
    } else if (entry && entry->params) {
        count = entry->params->count;
        if (count > kInlineParams) {
            heapParams.resize(size_t(count));
            views = heapParams.data();
        }
        for (int i = 0; i < count; ++i) {
            // The entry keeps indices disguised as pointers, not strings. A parameter's format is
            // the string that follows its name in the table.
            int nameIndex = int(reinterpret_cast<intptr_t>(entry->params->items[i]));
            const char* name = strTableGetString(store->paramNames, nameIndex);
            const char* format = nameIndex >= 0 ? strTableGetString(store->paramNames, nameIndex + 1) : nullptr;
            views[i] = ParamView{name, format ? format : "", typeLetterOf(format), {}};
        }
    }
    // Declaration order is argument order.
    for (int i = 0; i < count; ++i) {
        // Parameters the text does not mention are read as well, because skipping one would hand
        // its argument to the next.
        views[i].value = readArg(args, kindOf(store, views[i].type, views[i].format));
    }

    FormatCall call{store, key, views, count, vars, depth, flags};
    result->reserve(std::strlen(text) + 1);
    // One clause can print no more than this buffer holds; the result as a whole has no such
    // limit.
    char clauseOut[kMsClauseOutputSize];
    char clause[kMsClauseMax + 1];
    for (const char* p = text; *p;) {
        // Message files write a line break as a backslash and an 'n'; the two characters become
        // one newline.
        if (*p == '\\' && p[1] == 'n') {
            result->push_back('\n');
            p += 2;
            continue;
        }
        // An escaped brace is printed without its backslash and opens no clause.
        if (*p == '\\' && (p[1] == '{' || p[1] == '}')) {
            result->push_back(p[1]);
            p += 2;
            continue;
        }
        if (*p != '{') {
            result->push_back(*p++);
            continue;
        }
        // The first closing brace ends the clause, so clauses cannot be nested.
        const char* close = std::strchr(p + 1, '}');
        if (!close) {
            ++p;  // an unpaired brace starts nothing
            continue;
        }
        size_t length = size_t(close - p - 1);
        // Just the opening brace is dropped here, so the rest of the overlong clause appears as
        // ordinary text.
        if (length > size_t(kMsClauseMax)) {
            Errorf("Error processing clause in Message %s, clause is too long", key);
            ++p;
            continue;
        }
        std::memcpy(clause, p + 1, length);
        clause[length] = 0;
        msPrintParam(call, clause, clauseOut, sizeof clauseOut);
        // The printed value is appended and not scanned again: braces or backslashes inside a
        // parameter's value stay as they are.
        result->append(clauseOut);
        p = close + 1;
    }
    // Nested messages may have set the flag; what counts is this key, which was found.
    msMessageMissing = false;
}

}  // namespace

// Tells a caller that has nothing but texts to pass whether they fit the message. An unknown key
// or a message without parameters fits; a parameter with a handler, or one that takes a number,
// does not.
bool msParamsAreText(MessageStore* store, const char* key) {
    if (!store || !key) return true;
    const MessageEntry* entry = findWithPrefixes(store, key, 0);
    if (!entry || !entry->params) return true;
    for (int i = 0; i < entry->params->count; ++i) {
        const int nameIndex = int(reinterpret_cast<intptr_t>(entry->params->items[i]));
        const char* format = nameIndex >= 0 ? strTableGetString(store->paramNames, nameIndex + 1) : nullptr;
        const char type = typeLetterOf(format);
        if (handlerOf(store, type) || kindOf(store, type, format ? format : "") != kMsgArgPointer) return false;
    }
    return true;
}

int msVFormatToString(MessageStore* store, std::string* result, const char* key, int flags, va_list args) {
    va_list copy;
    // Where va_list is an array type, the parameter has decayed to a pointer and its address is no
    // va_list*. The local copy has the right type and also leaves the caller's list unread.
    va_copy(copy, args);
    formatToString(store, key, nullptr, nullptr, 0, flags, &copy, result);
    va_end(copy);
    return int(result->size());
}

namespace {

// Returns the length of the whole result even when the buffer was too small, so a return of size
// or more means the text was cut. A null buffer just measures.
int deliver(const std::string& result, char* buffer, int size) {
    if (buffer && size > 0) copyOut(buffer, size, result.c_str());
    return int(result.size());
}

// The shared path of the calls that fill a caller's buffer. The text is built at full length first
// and shortened just on delivery.
int formatV(MessageStore* store, char* buffer, int size, const char* key, ArrayOld* params, ScriptVarsTable* vars,
            int depth, int flags, va_list args) {
    va_list copy;
    va_copy(copy, args);
    std::string result;
    formatToString(store, key, params, vars, depth, flags, &copy, &result);
    va_end(copy);
    return deliver(result, buffer, size);
}

// Results of localizedVPrintf live here in turn. A returned pointer holds until kMsRotatingBuffers
// further calls have come round to its slot; callers that keep a text longer must copy it.
struct RotatingBuffers {
    std::vector<char> buffers[kMsRotatingBuffers];
    int next = 0;
};
RotatingBuffers g_rotating;

}  // namespace

// ---- Formatting ----

int msPrintfInternal(MessageStore* store, char* buffer, int size, const char* key, ArrayOld* params,
                     ScriptVarsTable* vars, int depth, int flags, va_list args) {
    return formatV(store, buffer, size, key, params, vars, depth, flags, args);
}

int msPrintf(MessageStore* store, char* buffer, int size, const char* key, ...) {
    va_list args;
    va_start(args, key);
    int n = formatV(store, buffer, size, key, nullptr, nullptr, 0, 0, args);
    va_end(args);
    return n;
}

// The variable arguments begin after flags. Names the message does not declare as parameters are
// looked up in vars.
int msPrintfEx(MessageStore* store, char* buffer, int size, const char* key, ScriptVarsTable* vars, int flags, ...) {
    va_list args;
    va_start(args, flags);
    int n = formatV(store, buffer, size, key, nullptr, vars, 0, flags, args);
    va_end(args);
    return n;
}

int msVPrintfEx(MessageStore* store, char* buffer, int size, const char* key, int flags, va_list args) {
    return formatV(store, buffer, size, key, nullptr, nullptr, 0, flags, args);
}

// The argument types come from params, so the call does not depend on what the message file
// declares. The list stays the caller's.
int msVPrintfWithTypes(MessageStore* store, char* buffer, int size, const char* key, ArrayOld* params,
                       va_list args) {
    return formatV(store, buffer, size, key, params, nullptr, 0, 0, args);
}

int localizedVPrintfBuf(char* buffer, int size, const char* key, va_list args) {
    return formatV(localizedGetMainStore(), buffer, size, key, nullptr, nullptr, 0, 0, args);
}

const char* localizedVPrintf(int flags, const char* key, va_list args) {
    // The slot is taken before the key is checked, so a null key uses up a turn as well.
    std::vector<char>& slot = g_rotating.buffers[g_rotating.next];
    g_rotating.next = (g_rotating.next + 1) % kMsRotatingBuffers;
    if (!key) return nullptr;
    va_list copy;
    va_copy(copy, args);
    std::string result;
    MessageStore* store = localizedGetMainStore();
    // Formatted into a string of its own first: an argument may be an earlier result that sits in
    // this very slot, and it must be read before the slot is overwritten or resized.
    formatToString(store, key, nullptr, nullptr, 0, flags, &copy, &result);
    va_end(copy);
    size_t keyLength = std::strlen(key);
    // Room for the longer of result and key, plus slack. Slots grow and are not shrunk, so later
    // calls seldom allocate.
    size_t need = (result.size() > keyLength ? result.size() : keyLength) + kMsRotatingSlack;
    if (slot.size() < need) slot.resize(need);
    std::memcpy(slot.data(), result.c_str(), result.size() + 1);
    return slot.data();
}

const char* localizedPrintf(const char* key, ...) {
    va_list args;
    va_start(args, key);
    const char* out = localizedVPrintf(0, key, args);
    va_end(args);
    return out;
}

// A text that is no key comes back as the caller's own pointer, without a missing-key report; a
// translated one lies in the rotating buffers. Null gives null.
const char* localizedCaption(const char* text) {
    return text && msHasMessage(localizedGetMainStore(), text) ? localizedPrintf(text) : text;
}

const char* localizedPrintfEx(int flags, const char* key, ...) {
    va_list args;
    va_start(args, key);
    const char* out = localizedVPrintf(flags, key, args);
    va_end(args);
    return out;
}

// ---- Parameter lists ----

ArrayOld* msParseParamTypes(const char* description) {
    ArrayOld* list = arrayOldCreate();
    if (!description) return list;
    // The description is cut to this buffer; a group whose closing brace falls behind the cut is
    // not added.
    char copy[kMsParamDescriptionSize];
    copyOut(copy, sizeof copy, description);
    for (const char* p = copy;;) {
        const char* open = std::strchr(p, '{');
        if (!open) break;
        const char* close = std::strchr(open + 1, '}');
        if (!close) break;
        // "{Hero, %E}{Count, %d}" gives two parameters, "Hero" with type 'E' and "Count" with type
        // 'd'. Their order is the order in which the arguments are read.
        std::string group(open + 1, size_t(close - open - 1));
        size_t comma = group.find(',');
        // Allocated with calloc and strdup, which msDestroyParamTypes matches with free.
        auto* param = static_cast<MessageParamType*>(std::calloc(1, sizeof(MessageParamType)));
        param->name = strdup(skipLeadingBlanks(group.substr(0, comma).c_str()));
        // Without a comma the format is empty, the type 0, and the argument is read as a pointer.
        param->format = strdup(comma == std::string::npos ? "" : skipLeadingBlanks(group.c_str() + comma + 1));
        param->type = typeLetterOf(param->format);
        arrayOldPush(list, param);
        p = close + 1;
    }
    return list;
}

// Frees the texts and records before the array. It suits lists from msParseParamTypes; an entry's
// own list holds string indices instead of records.
void msDestroyParamTypes(ArrayOld* params) {
    if (!params) return;
    for (int i = 0; i < params->count; ++i) {
        auto* param = static_cast<MessageParamType*>(params->items[i]);
        if (!param) continue;
        std::free(param->name);
        std::free(param->format);
        std::free(param);
    }
    arrayOldDestroy(params);
}

// Handler and argument kind are stored together because kindOf trusts the kind as soon as a
// handler exists. A null handler removes the letter's handler again.
bool msSetTypeHandler(MessageStore* store, char letter, MsgTypeHandler handler, MsgArgKind kind) {
    if (!store || letter < 'A' || letter > 'Z' || std::strchr(kRefusedHandlerLetters, letter)) return false;
    store->typeHandlers[letter - 'A'][1] = handler;
    store->typeArgKinds[letter - 'A'] = kind;
    return true;
}

MsgTypeHandler msGetTypeHandler(const MessageStore* store, char letter) { return handlerOf(store, letter); }

// ---- Clauses ----

bool ParseAttrCond(MessageStore* store, const char* clauseText, MsgParamValue value, char type, char* output,
                   int outputSize, const char* fileName, const char* key, int line, ScriptVarsTable* vars) {
    // Two uses in one function: with a file name and no output it checks a clause while its file
    // loads, otherwise it prints the clause.
    bool loading = !output && fileName;
    if (!clauseText) clauseText = "";
    if (!key) key = "";
    std::string s(clauseText);

    std::string elseText, cond, thenText, attrib;
    bool hasElse = false, hasCond = false, hasThen = false, hasAttrib = false;
    // The order of the cuts matters: '|' first, so that an '=' in the else text is not taken for
    // the condition, then '=', then the blank after the compared word. "Hero.Gender = female
    // her|his" gives the name "Hero.Gender", the condition "female", the text "her" and the else
    // text "his".
    size_t bar = s.find('|');
    if (bar != std::string::npos) {
        elseText = skipLeadingBlanks(s.c_str() + bar + 1);
        s.resize(bar);
        trimTrailingBlanks(&s);
        hasElse = true;
    }
    std::string name;
    size_t eq = s.find('=');
    if (eq != std::string::npos) {
        name = s.substr(0, eq);
        trimTrailingBlanks(&name);
        std::string rest = skipLeadingBlanks(s.c_str() + eq + 1);
        // The compared value is one word; what follows the first blank is the text to print,
        // further blanks included.
        size_t blank = rest.find(' ');
        cond = rest.substr(0, blank);
        if (blank != std::string::npos) thenText = rest.substr(blank + 1);
        hasCond = true;
    } else {
        size_t blank = s.find(' ');
        name = s.substr(0, blank);
        if (blank != std::string::npos) thenText = s.substr(blank + 1);
    }
    hasThen = !thenText.empty();
    // A plain text has no attributes, so a dot in its name stays part of the name.
    if (type != 's') {
        size_t dot = name.find('.');
        if (dot != std::string::npos) {
            attrib = name.substr(dot + 1);
            hasAttrib = true;
        }
    }

    if (loading) {
        if (hasCond && !hasThen) {
            reportLoadError(fileName,
                            "Found conditional but no clause to print based on the outcome, file %s, message %s, "
                            "line %i",
                            fileName, key, line);
            return false;
        }
        // An else text needs both a condition and a text for when it holds, so "Name|other" is
        // refused.
        if (hasElse && (!hasThen || !hasCond)) {
            reportLoadError(fileName,
                            "Found | but no text if conditional is true, or no conditional test, file %s, message "
                            "%s, line %i",
                            fileName, key, line);
            return false;
        }
        // Without '=' the name was already cut at its first blank, so this concerns names in front
        // of a condition.
        if (hasAttrib && attrib.find(' ') != std::string::npos) {
            reportLoadError(fileName, "Found an illegal space, file %s, message %s, line %i", fileName, key, line);
            return false;
        }
    }

    // Stays -1 for a word the table lacks. That is no error yet: the handler sees the word in
    // attribName and may serve it itself, as powerHandler does.
    int attribIndex = -1;
    if (hasAttrib && store && store->attribNames) {
        const char* text = StaticDefineLookup(store->attribNames, attrib.c_str());
        if (text) attribIndex = std::atoi(text);
    }
    MsgTypeHandler handler = handlerOf(store, type);
    // Zeroed, so handled starts false and scratch ints a handler does not fill read as 0. The
    // context points into local strings, so a handler must not keep those pointers.
    AttrCondContext context{};
    context.store = store;
    context.fileName = fileName;
    context.line = line;
    context.value = value;
    context.clause = clauseText;
    context.key = key;
    context.attribName = hasAttrib ? attrib.c_str() : nullptr;
    context.output = loading ? nullptr : output;
    context.outputSize = loading ? 0 : outputSize;
    context.vars = vars;
    context.attribIndex = attribIndex;
    if (loading) {
        // Handlers may have something to say about a clause they cannot serve at all.
        if (handler) handler(&context);
        return true;
    }
    if (!output || outputSize <= 0) return false;

    if (handler) {
        // Cleared first, so that a handler that prints nothing leaves an empty text and not the
        // remains of the previous clause.
        output[0] = 0;
        handler(&context);
        // The handler printed the final text, so the attribute and condition steps are skipped.
        if (context.handled) return true;
    } else if (type == 's') {
        copyOut(output, outputSize, static_cast<const char*>(value.pointer));
    } else {
        if (fileName) {
            Errorf("Unknown paramType in ParseAttrCond while parsing %s, file %s, message %s, line %i", clauseText,
                   fileName, key, line);
        } else {
            Errorf("Unknown paramType in ParseAttrCond while parsing %s", clauseText);
        }
        // A type with neither a handler nor the letter 's' prints nothing.
        output[0] = 0;
        return false;
    }

    if (hasAttrib) {
        // The index is tested first, which protects the array accesses behind it; it can be 0 or
        // more just when the store exists. The offset must leave room for a whole int inside the
        // scratch record.
        if (attribIndex < 0 || !store->attribValues || !store->attribOffsets ||
            store->attribOffsets[attribIndex] < 0 ||
            size_t(store->attribOffsets[attribIndex]) + sizeof(int) > sizeof context.scratch) {
            Errorf("Unsupported attribute value %s", attrib.c_str());
            output[0] = 0;
            return false;
        }
        int attribValue;
        // Copied bytewise because the scratch record need not be aligned for an int.
        std::memcpy(&attribValue, context.scratch + store->attribOffsets[attribIndex], sizeof attribValue);
        // The number becomes its word from the attribute's table, for example gender 3 becomes
        // "female". That word is printed, or compared below.
        copyOut(output, outputSize,
                StaticDefineIntRevLookupOrNumber(store->attribValues[attribIndex], attribValue));
    }

    if (hasCond) {
        // The compared word must occur in the attribute's table. A misspelt one is reported here
        // instead of quietly choosing the else text on each call.
        if (hasAttrib && !StaticDefineLookup(store->attribValues[attribIndex], cond.c_str())) {
            Errorf("Unsupported conditional value %s", cond.c_str());
            output[0] = 0;
            return false;
        }
        if (!hasThen) {
            if (fileName) {
                Errorf("Found conditional but no rest; String: %s, Conditional: %s, file %s, message %s, line %i",
                       clauseText, cond.c_str(), fileName, key, line);
            } else {
                Errorf("Found conditional but no rest; String: %s", clauseText);
            }
            output[0] = 0;
            return false;
        }
        std::string current(output);
        // The whole printed value is compared without regard to case. When the clause has no '|',
        // the else text is empty and a failed condition prints nothing.
        copyOut(output, outputSize, nocase::equal(current.c_str(), cond.c_str()) ? thenText.c_str() : elseText.c_str());
    }
    trimTrailingBlanks(output);
    return true;
}

// ---- Korean particles ----

bool isHangulSyllable(char16_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

// Decides which last characters msKoreanEndsInVowel can judge at all.
bool isHangulOrAlnum(char16_t c) { return isHangulSyllable(c) || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'z'); }

// Tells which form of a particle follows a word, by the word's last character. It returns false
// and leaves *vowel untouched when the character cannot be judged; particle and vowel may both be
// null.
bool msKoreanEndsInVowel(char16_t last, const char* particle, bool* vowel) {
    // The particle pair written with its consonant form first: U+C73C U+B85C U+B85C.
    static constexpr char kRoParticle[] = "\xEC\x9C\xBC\xEB\xA1\x9C\xEB\xA1\x9C";
    constexpr int kHangulFinals = 28;
    constexpr int kFinalRieul = 8;
    if (!isHangulOrAlnum(last)) return false;
    bool isVowel;
    if (isHangulSyllable(last)) {
        // Unicode orders the syllables in runs of 28, one for each final consonant, and the first
        // of a run has none. U+AC00 gives 0, a vowel ending; U+B9D0 gives 3536 % 28 = 8, the final
        // rieul.
        int final = (last - 0xAC00) % kHangulFinals;
        // This particle takes its vowel form after a final rieul too, unlike the other pairs.
        isVowel = final == 0 || (final == kFinalRieul && particle && std::strcmp(particle, kRoParticle) == 0);
    } else if (last >= '0' && last <= '9') {
        // Digits go by their Korean readings: 2, 4, 5 and 9 are read i, sa, o and gu, which end in
        // a vowel.
        isVowel = std::strchr("2459", char(last)) != nullptr;
    } else {
        // Latin words are judged by their spelling, with y counted as a vowel.
        isVowel = std::strchr("aeiouyAEIOUY", char(last)) != nullptr;
    }
    if (vowel) *vowel = isVowel;
    return true;
}
