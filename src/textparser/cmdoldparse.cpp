// Command tables and the command parser: name lookup, prefixes, typed parameters, usage and value
// messages, values by server index and the string variables kept in the registry.
//
// A line is "[prefix]name args...". Prefixes: "+" (first argument 1) and "-" (0) for key press
// and release, "++" toggles or cycles the variable, "&" and "|" AND or OR into a bit-field. An
// exact number of words stores the values and runs the handler, the bare name asks for the
// value, any other number is a usage error.
#include "textparser/cmdoldparse.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/nocase.h"
#include "core/strtable.h"
#include "core/tokenize.h"
#include "file/conprint.h"
#include "file/regreader.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "system/error.h"
#include "system/strprintf.h"

namespace {

// The comma counts as a delimiter, so "1,2,3" gives the same three words as "1 2 3".
// splitNamespace uses the same set to find where the first word ends.
constexpr const char* kWordDelimiters = " \n,\t";
constexpr int kIndexSlotsPerRow = 2;
constexpr int kRowsPerTableMax = 0xFFFF;  // row numbers share the index value with the table's

// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// hooks that were filled in before it was set.
std::atomic<const CmdTextParserHooks*> g_textParser{nullptr};
Cmd* g_controlDebugTable;
CmdList* g_serverValueList;
// Server index i lives in slot i - 1; slots skipped over by a growing table keep index 0 and an
// empty name.
std::vector<CmdServerIndexEntry> g_serverIndex;
int g_serverIndexHighest;

// Counts typed words, not bytes: a matrix is nine values plus a three-value translation. A
// sentence or a block counts as one word, however long its text is.
int wordsOf(int type) {
    switch (type) {
        case CMDTYPE_MAT4:
            return 12;
        case CMDTYPE_VEC3:
            return 3;
        default:
            return 1;
    }
}

// The parameter slot that argument word n falls in, or -1 past the last.
int slotOfWord(const Cmd* row, int n) {
    // Sums the words of the slots until the total passes n. With an int followed by a vec3, word 0
    // gives slot 0, words 1 to 3 give slot 1 (the total is then 4) and word 4 gives -1.
    int words = 0;
    for (int i = 0; i < kCmdMaxParams && row->params[i].type; ++i) {
        words += wordsOf(row->params[i].type);
        if (n < words) return i;
    }
    return -1;
}

// The index key of a name: underscores stripped and ASCII letters folded to lower case (cut to
// size). Keys are folded once here, so the index compares them as plain bytes: the same
// matches as a comparison without regard to case, without folding at every probe.
// Answers the key's length. Without branches on the bytes: every byte is stored folded and an
// underscore is then written over, as a branch at each underscore of a name would mostly be
// guessed wrong.
size_t indexKey(char* out, size_t size, const char* text) {
    size_t n = 0;
    for (; *text && n + 1 < size; ++text) {
        // Unsigned arithmetic makes a character below 'A' wrap to a huge number, so one comparison
        // tests both ends of the range. For a capital the result 1 shifted by 5 adds 32: "Set_Foo"
        // becomes "setfoo".
        const unsigned c = static_cast<unsigned char>(*text);
        out[n] = char(c + (unsigned(c - 'A' < 26u) << 5));
        n += c != '_';
    }
    // After a trailing underscore n still points at it, so the terminator replaces it.
    out[n] = '\0';
    return n;
}

// ---- Messages ----

__attribute__((format(printf, 3, 4))) void appendf(char* buffer, int size, const char* format,
                                                   ...) {
    // Appends after the text already in the buffer, so the buffer must hold a terminated string.
    // When it is full the call adds nothing.
    int used = int(std::strlen(buffer));
    if (used >= size - 1) return;
    va_list args;
    va_start(args, format);
    bufPrintfArgs(buffer + used, size - used, format, args);
    va_end(args);
}

// A message-store text with its typed parameters, into the context's message.
void setMessage(CmdContext* c, const char* key, ...) {
    va_list args;
    va_start(args, key);
    localizedVPrintfBuf(c->message, kCmdMessageSize, key, args);
    va_end(args);
    // The last byte is forced to zero so that appendf, which starts with strlen, finds an end
    // inside the buffer.
    c->message[kCmdMessageSize - 1] = '\0';
}

// ---- Values ----

// The C runtime of the original platform read only decimal text: no "inf", "nan" or
// hexadecimal forms, which would otherwise slip into settings as odd floats.
float decimalAtof(const char* text) {
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* q = p + (*p == '+' || *p == '-');
    // Looks past the sign before strtod sees the text, since strtod itself would accept "inf",
    // "nan" and "0x10". "-.5" passes because a digit follows the point; "0x10" and "abc" give 0.
    bool digit = std::isdigit(static_cast<unsigned char>(*q)) ||
                 (*q == '.' && std::isdigit(static_cast<unsigned char>(q[1])));
    if (!digit || (q[0] == '0' && (q[1] == 'x' || q[1] == 'X'))) return 0.0f;
    return float(std::strtod(p, nullptr));
}

// Variables arrive as untyped addresses, so this and the three helpers below copy the bytes
// instead of dereferencing a cast pointer, which would assume alignment and type.
int32_t load32(const void* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void store32(void* p, int32_t v) {
    std::memcpy(p, &v, sizeof v);
}
float loadFloat(const void* p) {
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void storeFloat(void* p, float v) {
    std::memcpy(p, &v, sizeof v);
}

// Cuts the text to fit with its terminator: "hello" into 4 bytes gives "hel". A size of 0 or less
// writes nothing, so a text parameter whose maxValue is 0 leaves its variable alone.
void copyText(char* out, int size, const char* text) {
    if (size <= 0) return;
    size_t n = std::strlen(text);
    if (n > size_t(size - 1)) n = size_t(size - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// The address a store to variable goes to: through the context's redirects.
void* redirected(const CmdContext* c, void* variable) {
    if (!c) return variable;
    uintptr_t at = reinterpret_cast<uintptr_t>(variable);
    // The first range that contains the address wins, and the offset inside it is kept: with a
    // range starting at 0x1000, 64 bytes long, a variable at 0x1010 goes to replacement + 0x10.
    // This lets one row address a field inside a redirected structure.
    for (int i = 0; i < c->redirectCount && i < kCmdMaxRedirects; ++i) {
        const CmdRedirect& r = c->redirects[i];
        uintptr_t start = reinterpret_cast<uintptr_t>(r.start);
        if (at >= start && at - start < uintptr_t(r.length))
            return static_cast<char*>(r.replacement) + (at - start);
    }
    return variable;
}

// A variable's angle may lie any number of turns out (and one that is not finite counts as 0):
// it is wrapped by whole turns first, and the 14-bit code is then the network's own.
uint32_t angleToBits(float angle) {
    // std::remainder brings the angle to within half a turn of zero: 7.0 becomes about 0.717. The
    // finite test comes first because the remainder of an infinity is not a number.
    return uint32_t(quantizeAngle14(std::isfinite(angle) ? std::remainder(angle, kTwoPi) : 0.0f));
}

// The hook clears the fields while the record still exists; the block itself is released
// afterwards. Null is accepted, which cmdOldFreeArgs relies on for a record that could not be
// made.
void freeRecord(const ParseTableRow* table, void* record) {
    if (!record) return;
    const CmdTextParserHooks* hooks = g_textParser.load(std::memory_order_acquire);
    if (hooks && hooks->clearFields) hooks->clearFields(table, record);
    std::free(record);
}

// A zeroed record filled from the block text.
void* readRecord(const CmdParam& p, const char* text) {
    // For a block parameter maxValue is the size of the record and ptr is its parse table, not a
    // variable. Without a reader hook the record stays zeroed.
    if (p.maxValue <= 0) return nullptr;
    void* record = std::calloc(1, size_t(p.maxValue));
    if (!record) return nullptr;
    const CmdTextParserHooks* hooks = g_textParser.load(std::memory_order_acquire);
    if (hooks && hooks->readTextEscaped) {
        const char* cursor = text;
        hooks->readTextEscaped(&cursor, static_cast<const ParseTableRow*>(p.ptr), record);
    }
    return record;
}

// ---- The name index ----

void indexTable(CmdList* list, int t) {
    const CmdListEntry& e = list->entries[t];
    // The row limit keeps r within the low 16 bits, so that it cannot run into the table number
    // stored above them.
    for (int r = 0; e.table[r].name && r < kRowsPerTableMax; ++r) {
        // A table with a namespace is indexed under "ns.name", the same form that cmdOldLookup
        // puts together from its prefix.
        std::string key = e.ns[0] ? std::string(e.ns) + "." + e.table[r].name : e.table[r].name;
        char stripped[kCmdMaxNameLength * 2];
        indexKey(stripped, sizeof stripped, key.c_str());
        // The first row of a name in list order stays.
        stashAddInt(list->index, stripped, (t << 16) + r, false);
    }
}

// Runs at the first lookup in a list. The rows are counted beforehand so that the hash table is
// made with two slots for each.
void buildIndex(CmdList* list) {
    int rows = 0;
    for (const CmdListEntry& e : list->entries)
        for (int r = 0; e.table && e.table[r].name; ++r)
            ++rows;
    // Keys are copied because indexTable builds them in a local buffer. Case-sensitive comparison
    // is enough because indexKey has already folded both the stored and the sought names.
    list->index = stashTableCreateWithStringKeys(rows * kIndexSlotsPerRow,
                                                 kStashCreateCopyKeys | kStashCreateCaseSensitive,
                                                 __FILE__, __LINE__);
    for (int t = 0; t < kCmdListTables; ++t)
        if (list->entries[t].table) indexTable(list, t);
}

// The command-name message store's translation of a typed name; the name when it has none.
const char* translateName(const char* name) {
    // A missing store, a missing entry and an entry without text all fall back to the name as
    // typed.
    MessageStore* store = cmdMsgStore();
    MessageEntry* entry = store ? msFindEntry(store, name) : nullptr;
    const char* text = entry ? msEntryText(store, entry) : nullptr;
    return text ? text : name;
}

// ---- Words ----

const TokenSet& wordDelimiters() {
    // Built at the first call and then shared, so the delimiter string is not turned into a set
    // again for each word.
    static const TokenSet s_set(kWordDelimiters);
    return s_set;
}

char* cutWord(char** cursor) {
    return strTokQuotedIn(wordDelimiters(), nullptr, cursor, wordDelimiters());
}

// The rest of the line after leading blanks and line feeds, up to the next line feed, without
// trailing blanks and one pair of surrounding quotes.
char* takeSentence(char** cursor) {
    // Unlike cutWord, this does not skip commas or tabs, so a sentence may begin with one. Given `
    // "hello there" ` it yields hello there, without the quotes.
    char* p = *cursor;
    while (*p == ' ' || *p == '\n')
        ++p;
    if (!*p) {
        *cursor = p;
        // Null means no sentence is left. A typed pair of quotes with nothing between them yields
        // an empty string instead, which still counts as a word.
        return nullptr;
    }
    char* end = std::strchr(p, '\n');
    if (end) {
        *end = '\0';
        *cursor = end + 1;
    } else {
        *cursor = p + std::strlen(p);
    }
    size_t n = std::strlen(p);
    while (n && p[n - 1] == ' ')
        p[--n] = '\0';
    // The length test keeps a lone quote from being taken for both the opening and the closing
    // one.
    if (n >= 2 && p[0] == '"' && p[n - 1] == '"') {
        p[n - 1] = '\0';
        ++p;
    }
    return p;
}

// From the cursor through the next "&>"; the record reader stops there, so nothing is cut.
char* takeBlock(char** cursor) {
    char* end = std::strstr(*cursor, "&>");
    // A block without its end marker yields null, which ends the word loop in cmdOldParse and
    // leaves the line short of its word count.
    if (!end) return nullptr;
    char* block = *cursor;
    *cursor = end + 2;
    return block;
}

// Where the values of parameters without a variable go while the handler runs. The texts are
// made only for text parameters (room for all at the first, so the addresses handed out stay).
struct Scratch {
    // Each slot has room for the largest numeric type, a matrix of 12 floats, and is aligned
    // because a handler reads it through a typed pointer.
    alignas(float) unsigned char bytes[kCmdMaxParams][sizeof(float) * 12];
    std::vector<std::string> texts;
};

// Works out one integer in one of three ways: toggling, a plain store, or a bit-field combination
// with the old value. The result also goes into the handler's argument when there is one.
void storeInteger(const Cmd* row, const CmdParam& p, void* target, const char* word, bool toggle,
                  bool* complement, CmdContext* c, int32_t mode, CmdArg* arg) {
    int32_t old = load32(target);
    int32_t value;
    if (toggle) {
        // The sum is made in 64 bits so that the highest 32-bit value does not wrap before the
        // comparison. With maxValue 3 a variable goes 0, 1, 2, 3 and then back to 0.
        bool past = p.type == CMDTYPE_UINT
                        ? uint64_t(uint32_t(old)) + 1 > uint64_t(uint32_t(p.maxValue))
                        : int64_t(old) + 1 > int64_t(p.maxValue);
        // A maxValue of 0 means a plain switch: 0 becomes 1 and any other value becomes 0.
        if (p.maxValue == 0)
            value = old == 0 ? 1 : 0;
        else
            value = past ? 0 : int32_t(uint32_t(old) + 1);
    } else {
        // The flag belongs to the caller and is not reset here, so a "!" on one integer also
        // complements the integers after it on the line.
        if (word[0] == '!') {
            ++word;
            *complement = true;
        }
        value = strToIntSimple(word);
        // The complement is taken before the combination, so "&name !4" clears one bit: an old
        // value of 7 becomes 7 & ~4 = 3.
        if (*complement) value = ~value;
        if (mode == kCmdModeAnd || mode == kCmdModeOr) {
            // The old value is reported for "&" and "|" even on a row without CMDF_BITWISE, where
            // the new value is stored uncombined.
            if (c) c->previousValue = uint32_t(old);
            if (row->flags & CMDF_BITWISE)
                value = mode == kCmdModeAnd ? (old & value) : (old | value);
        }
    }
    store32(target, value);
    if (arg) arg->i = value;
}

// The float counterpart of storeInteger, without complement or bit modes. When toggling with
// maxValue 2, 1.0 becomes 2.0, while 1.5 would reach 2.5 and so becomes 0.
void storeFloatParam(const CmdParam& p, void* target, const char* word, bool toggle, CmdArg* arg) {
    float value;
    if (toggle) {
        float old = loadFloat(target);
        if (p.maxValue == 0)
            value = old == 0.0f ? 1.0f : 0.0f;
        else
            value = old + 1.0f > float(p.maxValue) ? 0.0f : old + 1.0f;
    } else {
        value = decimalAtof(word);
    }
    storeFloat(target, value);
    if (arg) arg->f = value;
}

// Stores every parameter from its words (the count is known to be right).
void storeParams(Cmd* row, CmdContext* c, const char* const* args, int given, bool noHandler,
                 bool toggle, int32_t mode, Scratch* scratch) {
    // When no handler will run, the context's arguments stay untouched and the values go to their
    // variables alone.
    const bool fillArgs = c && !noHandler;
    // A first argument "!..." complements every integer of the line, whatever its type.
    bool complement = given > 0 && args[0][0] == '!';
    // w counts words while i counts parameters; they drift apart after a vector (3 words) or a
    // matrix (12). Each case must consume exactly what wordsOf reports for its type.
    int w = 0;
    for (int i = 0; i < kCmdMaxParams && row->params[i].type; ++i) {
        const CmdParam& p = row->params[i];
        CmdArg* arg = fillArgs ? &c->args[i] : nullptr;
        void* target = p.ptr ? redirected(c, p.ptr) : scratch->bytes[i];
        // Cleared so that a toggle or a bit mode on a parameter without a variable starts from an
        // old value of 0.
        if (!p.ptr) std::memset(scratch->bytes[i], 0, sizeof scratch->bytes[i]);
        switch (p.type) {
            case CMDTYPE_INT:
            case CMDTYPE_UINT:
                storeInteger(row, p, target, args[w++], toggle, &complement, c, mode, arg);
                break;
            case CMDTYPE_FLOAT:
            case CMDTYPE_ANGLE:
                storeFloatParam(p, target, args[w++], toggle, arg);
                break;
            case CMDTYPE_VEC3: {
                // The three numbers are gathered in a local array and copied as bytes, so the
                // target needs no particular alignment.
                float v[3];
                for (float& x : v)
                    x = decimalAtof(args[w++]);
                std::memcpy(target, v, sizeof v);
                if (arg) arg->p = target;
                break;
            }
            case CMDTYPE_MAT4: {
                // Translation first on the line, last in the matrix.
                float m[12];
                // Words 0 to 2 go to m[9] to m[11] and words 3 to 11 to m[0] to m[8].
                // cmdOldPrintValues prints in this same order, so a printed matrix can be typed
                // back.
                for (int k = 0; k < 3; ++k)
                    m[9 + k] = decimalAtof(args[w++]);
                for (int k = 0; k < 9; ++k)
                    m[k] = decimalAtof(args[w++]);
                std::memcpy(target, m, sizeof m);
                if (arg) arg->p = target;
                break;
            }
            case CMDTYPE_STRING:
            case CMDTYPE_SENTENCE: {
                // The text may sit in a per-thread buffer that the next cmdStringVarGet call
                // overwrites, so it is copied out before the following parameter is handled.
                const char* text = cmdStringVarGet(args[w++]);
                if (p.ptr) {
                    copyText(static_cast<char*>(target), p.maxValue, text);
                } else {
                    // Growing the vector later would move its strings, and short ones keep their
                    // characters inside the string object, so addresses already given to the
                    // arguments would dangle.
                    if (scratch->texts.empty()) scratch->texts.reserve(kCmdMaxParams);
                    target = scratch->texts.emplace_back(text).data();
                }
                if (arg) arg->p = target;
                break;
            }
            case CMDTYPE_TPBLOCK: {
                const char* text = args[w++];
                // Without a context nobody could receive the record, so it is not read; its word
                // has been consumed all the same.
                if (!c) break;
                void* record = readRecord(p, text);
                // A record handed to the handler is released by cmdOldFreeArgs after the handler
                // returns. With no argument to hold it, it is released here.
                if (arg)
                    arg->p = record;
                else
                    freeRecord(static_cast<const ParseTableRow*>(p.ptr), record);
                break;
            }
            // An unknown type still uses up one word, matching the default in wordsOf.
            default:
                ++w;
                break;
        }
    }
}

void usageMessage(const Cmd* row, CmdContext* c, const char* typed, int given) {
    setMessage(c, "IncorrectUsage", typed, row->wordCount, given, row->help ? row->help : "");
    appendf(c->message, kCmdMessageSize, "\n %s", typed);
    // Indexed directly by the parameter type, so the entries must stay in the order of the CMDTYPE
    // values.
    static const char* const kUsageWords[] = {
        "",        " <int>",  " <unsignedint>", " <float>",  " <float>",
        " <vec3>", " <mat4>", " <string>",      " <string>", " <tpblock>"};
    // wordCount counts words, not slots: one matrix makes it 12. The loop is therefore also
    // bounded by kCmdMaxParams, and unused slots of type 0 print nothing.
    for (int i = 0; i < row->wordCount && i < kCmdMaxParams; ++i) {
        int type = row->params[i].type;
        if (type > 0 && type <= CMDTYPE_TPBLOCK)
            appendf(c->message, kCmdMessageSize, "%s", kUsageWords[type]);
    }
}

}  // namespace

// ---- Tables and parsing ----

void cmdOldInitTable(Cmd* table) {
    // Fills in wordCount, which cmdOldParse compares with the number of words typed, so it must
    // run before a table is parsed against. cmdRegistryAddTable does this itself. The table ends
    // at a row without a name.
    for (Cmd* row = table; row && row->name; ++row) {
        int words = 0;
        for (int i = 0; i < kCmdMaxParams && row->params[i].type; ++i)
            words += wordsOf(row->params[i].type);
        row->wordCount = words;
    }
}

Cmd* cmdOldLookup(CmdList* list, const char* name, const char* prefix, CmdHandler* handler) {
    // Cleared first, so the caller sees a null handler whenever the lookup fails.
    if (handler) *handler = nullptr;
    if (!list || !name) return nullptr;
    char full[kCmdMaxNameLength];
    // Includes the full stop: for "ui" and "show" the prefix takes 3 characters and the name is
    // copied to offset 3, giving "ui.show".
    size_t prefixLength = prefix ? std::strlen(prefix) + 1 : 0;
    size_t nameLength = std::strlen(name);
    // An overlong name is refused, not cut, since a cut name could match some other command.
    if (prefixLength + nameLength >= size_t(kCmdMaxNameLength)) return nullptr;
    if (prefix) {
        std::memcpy(full, prefix, prefixLength - 1);
        full[prefixLength - 1] = '.';
    }
    // Without a prefix the name is the full name already.
    if (prefix) std::memcpy(full + prefixLength, name, nameLength + 1);
    char key[kCmdMaxNameLength * 2];
    // The full name, namespace included, is translated first and folded afterwards, so a
    // translation needs no particular case or underscores to match.
    const size_t keyLength = indexKey(key, sizeof key, translateName(prefix ? full : name));
    if (!list->index) buildIndex(list);
    StashElement found;
    if (!stashFindElementWithLength(list->index, key, keyLength, &found)) return nullptr;
    // Undoes the packing of indexTable: table 2, row 5 was stored as 2 * 65536 + 5 = 131077, and
    // the shift and the mask give back 2 and 5.
    const int value = int(reinterpret_cast<intptr_t>(stashElementGetValue(found)));
    CmdListEntry& e = list->entries[value >> 16];
    // The table's handler comes before the list's default. A handler on the row itself outranks
    // both, but that choice is made in cmdOldParse.
    if (handler) *handler = e.handler ? e.handler : list->defaultHandler;
    return &e.table[value & 0xFFFF];
}

// Parses one line and stores its values. noHandler stores without calling a handler; checkOnly
// stops before storing as well. Null does not always mean failure: a value query also returns
// null, with its answer in the message, unless the row has CMDF_QUIET_USAGE.
Cmd* cmdOldParse(const char* nsPrefix, CmdList* list, const char* line, CmdContext* c,
                 bool noHandler, bool checkOnly) {
    if (!line || !list) return nullptr;
    int32_t mode = kCmdModePlain;
    if (c) {
        c->mode = kCmdModePlain;
        c->message[0] = '\0';
    }
    const int access = c ? c->accessLevel : 0;

    // Cutting words writes terminators into the text, so it is done on a copy; the caller's line
    // stays whole for messages and the handler. The words in args point into this buffer and end
    // with the call.
    char work[kCmdLineBufferSize];
    copyText(work, sizeof work, line);
    char* cursor = work;
    char* first = strTokQuotedIn(wordDelimiters(), work, &cursor, wordDelimiters());
    if (!first) return nullptr;

    // Prefix characters, on the namespace when one is given.
    const char* args[kCmdMaxWords];
    int given = 0;
    bool toggle = false;
    // splitNamespace turns "+ui.show" into the namespace "+ui" and the command "show", so in that
    // case the prefix characters stand on the namespace.
    const char* examined = nsPrefix ? nsPrefix : first;
    int skip = 0;
    if (examined[0] == '+') {
        // The prefix supplies the first argument, so "+name" already satisfies a row of one word.
        args[given++] = "1";
        skip = 1;
        if (examined[1] == '+') {
            // The "1" stays as the first argument to make the word count right; its value is
            // ignored, as toggling works from the variable.
            toggle = true;
            skip = 2;
        }
    } else if (examined[0] == '-') {
        args[given++] = "0";
        skip = 1;
    } else if (examined[0] == '&') {
        // "&" and "|" add no argument of their own, so the operand must still follow the name.
        mode = kCmdModeAnd;
        skip = 1;
    } else if (examined[0] == '|') {
        mode = kCmdModeOr;
        skip = 1;
    }
    if (c) c->mode = mode;
    const char* ns = nsPrefix ? nsPrefix + skip : nullptr;
    const char* typed = nsPrefix ? first : first + skip;

    CmdHandler listHandler = nullptr;
    Cmd* row = cmdOldLookup(list, typed, ns, &listHandler);
    // A row above the caller's access level gets the same answer as a name that does not exist.
    // Without a context the level is 0.
    if (!row || row->accessLevel > access) {
        if (c) setMessage(c, "UnknownCommandString", line);
        return nullptr;
    }
    // Counting and marking happen before the arguments are looked at, so a value query or a wrong
    // number of words marks the row as changed too.
    ++row->useCount;
    row->changed = 1;
    if (c) c->found = 1;

    // Arguments: every word is counted, at most 128 words with the name.
    for (;;) {
        if (given >= kCmdMaxWords - 1) break;
        // The next parameter's type decides how the next word is cut. Words past the expected
        // count have no slot and are cut as plain words, just to be counted for the usage message.
        int slot = given < row->wordCount ? slotOfWord(row, given) : -1;
        int type = slot >= 0 ? row->params[slot].type : CMDTYPE_NONE;
        char* word;
        if (type == CMDTYPE_SENTENCE) {
            word = takeSentence(&cursor);
        } else if (type == CMDTYPE_TPBLOCK) {
            word = takeBlock(&cursor);
        } else {
            word = cutWord(&cursor);
            // A lone "=" is dropped without being counted, so "name = 5" reads like "name 5".
            if (word && std::strcmp(word, "=") == 0) continue;
        }
        if (!word) break;
        args[given++] = word;
    }

    // A row without parameters expects 0 words, so its bare name lands here and runs the handler
    // instead of being taken for a value query.
    if (given == row->wordCount) {
        if (checkOnly) return row;
        // Must outlive the handler call, since the arguments of parameters without a variable
        // point into it.
        Scratch scratch;
        storeParams(row, c, args, given, noHandler, toggle, mode, &scratch);
        CmdHandler handler = row->handler ? row->handler : listHandler;
        if (!noHandler && handler) {
            if (c) c->line = line;
            handler(row, c);
            // The pointer belongs to the caller, so it is withdrawn once the handler is done.
            if (c) c->line = nullptr;
        }
        // With noHandler set there is nothing to release, as storeParams has then already freed
        // the records it read.
        if (c && !noHandler) cmdOldFreeArgs(row, c);
        return row;
    }

    if (given == 0 && !(row->flags & CMDF_ARGS_REQUIRED)) {
        // A value query.
        if (c && row->params[0].ptr && row->params[0].type != CMDTYPE_TPBLOCK)
            cmdOldPrintValues(row, c->message, kCmdMessageSize);
        return (row->flags & CMDF_QUIET_USAGE) ? row : nullptr;
    }

    if (c && row->name[0] && !(row->flags & CMDF_QUIET_USAGE)) usageMessage(row, c, typed, given);
    return (row->flags & CMDF_QUIET_USAGE) ? row : nullptr;
}

// Stores the values but leaves the command itself to the caller, who acts on the returned row.
// With a null context a zeroed one stands in: access level 0, and its message is dropped.
Cmd* cmdOldExecute(CmdContext* context, CmdList* list, const char* line) {
    if (context) return cmdOldParse(nullptr, list, line, context, true, false);
    CmdContext local{};
    return cmdOldParse(nullptr, list, line, &local, true, false);
}

bool cmdOldExecuteOwnLine(CmdContext* context, CmdList* list, const char* line, Cmd** row) {
    *row = cmdOldExecute(context, list, line);
    // Three outcomes: a message for a found command (a value or a usage text) is printed here and
    // row becomes null; an unknown name returns false so the caller can try elsewhere; no message
    // with a row means the caller must carry out the command.
    if (context->message[0]) {
        if (!context->found || strncasecmp(context->message, "Unknown", 7) == 0) return false;
        // The message is passed as an argument, not as the format, because it can contain percent
        // signs from typed text.
        conPrintf("%s", context->message);
        *row = nullptr;
        return true;
    }
    return *row != nullptr;
}

// Writes the name and then the value of each parameter that has a variable. appendf stops at the
// buffer's end, so a long row is cut short.
void cmdOldPrintValues(const Cmd* row, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    buffer[0] = '\0';
    if (!row || !row->name) return;
    appendf(buffer, size, "%s ", row->name);
    char value[kCmdPrintValueSize];
    for (int i = 0; i < kCmdMaxParams && row->params[i].type; ++i) {
        const CmdParam& p = row->params[i];
        if (!p.ptr) continue;
        value[0] = '\0';
        const float* f = static_cast<const float*>(p.ptr);
        switch (p.type) {
            case CMDTYPE_INT:
                bufPrintf(value, sizeof value, " %d", load32(p.ptr));
                break;
            case CMDTYPE_UINT:
                bufPrintf(value, sizeof value, " %u", uint32_t(load32(p.ptr)));
                break;
            case CMDTYPE_FLOAT:
            case CMDTYPE_ANGLE:
                bufPrintf(value, sizeof value, " %f", double(f[0]));
                break;
            case CMDTYPE_VEC3:
                bufPrintf(value, sizeof value, " %f %f %f", double(f[0]), double(f[1]),
                          double(f[2]));
                break;
            case CMDTYPE_MAT4:
                bufPrintf(value, sizeof value, " %f %f %f, %f %f %f, %f %f %f, %f %f %f",
                          double(f[9]), double(f[10]), double(f[11]), double(f[0]), double(f[1]),
                          double(f[2]), double(f[3]), double(f[4]), double(f[5]), double(f[6]),
                          double(f[7]), double(f[8]));
                break;
            case CMDTYPE_STRING:
            case CMDTYPE_SENTENCE:
                // The quotes let a text with blanks be typed back as a single word.
                bufPrintf(value, sizeof value, " \"%s\"", static_cast<const char*>(p.ptr));
                break;
            default:
                break;
        }
        appendf(buffer, size, "%s", value);
    }
}

// Releases block records alone: the other pointer arguments refer to variables or to the parser's
// scratch space. Setting the pointer to null makes a second call do nothing.
void cmdOldFreeArgs(Cmd* row, CmdContext* c) {
    if (!row || !c) return;
    for (int i = 0; i < kCmdMaxParams && row->params[i].type; ++i) {
        if (row->params[i].type != CMDTYPE_TPBLOCK) continue;
        freeRecord(static_cast<const ParseTableRow*>(row->params[i].ptr), c->args[i].p);
        c->args[i].p = nullptr;
    }
}

bool cmdContextAddRedirect(CmdContext* c, void* start, int length, void* replacement) {
    if (!c) return false;
    // A count outside the array's range, as in a context that was not zeroed, is treated as empty.
    if (c->redirectCount < 0 || c->redirectCount > kCmdMaxRedirects) c->redirectCount = 0;
    for (int i = 0; i < c->redirectCount; ++i) {
        // Adding the same start again replaces its entry, so repeated calls do not use up the
        // array. When it is full, a new start is refused.
        if (c->redirects[i].start == start) {
            c->redirects[i] = CmdRedirect{start, length, replacement};
            return true;
        }
    }
    if (c->redirectCount == kCmdMaxRedirects) return false;
    c->redirects[c->redirectCount++] = CmdRedirect{start, length, replacement};
    return true;
}

// Keeps the pointer and copies nothing, so the hooks must stay alive while commands can be parsed.
void cmdSetTextParserHooks(const CmdTextParserHooks* hooks) {
    g_textParser.store(hooks, std::memory_order_release);
}
const CmdTextParserHooks* cmdTextParserHooks() { return g_textParser.load(std::memory_order_acquire); }

// ---- String variables ----

namespace {

// The registry record: one in-place text per variable.
struct StringVars {
    char text[kCmdStringVars][kCmdStringVarSize];
};
// Describes variable n as a fixed-size text at its place in the record: row 3 is named "var3" and
// starts 3 * kCmdStringVarSize bytes into it.
#define VTR_STRING_VAR_ROW(n)                                                                    \
    {                                                                                            \
        "var" #n, TOK_FIXEDSTRING, uint32_t(offsetof(StringVars, text) + n * kCmdStringVarSize), \
            kCmdStringVarSize, nullptr, 0                                                        \
    }
const ParseTableRow kStringVarTable[] = {
    VTR_STRING_VAR_ROW(0), VTR_STRING_VAR_ROW(1),          VTR_STRING_VAR_ROW(2),
    VTR_STRING_VAR_ROW(3), VTR_STRING_VAR_ROW(4),          VTR_STRING_VAR_ROW(5),
    VTR_STRING_VAR_ROW(6), VTR_STRING_VAR_ROW(7),          VTR_STRING_VAR_ROW(8),
    VTR_STRING_VAR_ROW(9), {nullptr, 0, 0, 0, nullptr, 0},
};
#undef VTR_STRING_VAR_ROW

}  // namespace

const char* cmdStringVarGet(const char* word) {
    // Accepts exactly "%0" to "%9"; "%10" comes back unchanged. The tests run left to right, so a
    // lone "%" fails at the digit test before anything past its terminator is read.
    if (!word || word[0] != '%' || word[1] < '0' || word[1] > '9' || word[2] != '\0') return word;
    // One buffer per thread, so the returned text holds until the next such call on that thread.
    // It is cleared and read from the registry again each time, so a variable missing there reads
    // as empty.
    static thread_local StringVars vars;
    std::memset(&vars, 0, sizeof vars);
    ParserReadRegistry(kCmdStringVarKey, kStringVarTable, &vars);
    const char* text = vars.text[word[1] - '0'];
    // An unset or empty variable leaves the word as typed, so "%3" then stays "%3".
    return text[0] ? text : word;
}

void cmdStringVarSet(int index, const char* text) {
    if (index < 0 || index >= kCmdStringVars) return;
    // Read first, so that the other nine keep what the registry holds.
    auto* vars = static_cast<StringVars*>(std::calloc(1, sizeof(StringVars)));
    if (!vars) return;
    ParserReadRegistry(kCmdStringVarKey, kStringVarTable, vars);
    // A null text stores an empty one, after which cmdStringVarGet returns the typed word again.
    copyText(vars->text[index], kCmdStringVarSize, text ? text : "");
    ParserWriteRegistry(kCmdStringVarKey, kStringVarTable, vars);
    std::free(vars);
}

// ---- Values by server index ----

bool cmdServerIndexSet(int index, const char* name) {
    // Indices start at 1 because 0 means "not found" in cmdServerIndexFind and ends the list in a
    // packet.
    if (index < 1 || index > kCmdServerIndexMax || !name) return false;
    size_t need = size_t(index);
    if (g_serverIndex.size() < need) {
        // Grows to about twice the need so that rising indices do not resize each time: index 1
        // gives 1 slot, index 5 on an empty table gives max(1, 2 * 4) = 8.
        size_t grown = std::max<size_t>(1, 2 * (need - 1));
        g_serverIndex.resize(std::max(grown, need), CmdServerIndexEntry{});
    }
    CmdServerIndexEntry& e = g_serverIndex[need - 1];
    copyText(e.name, kCmdServerNameSize, name);
    e.index = index;
    if (index > g_serverIndexHighest) g_serverIndexHighest = index;
    return true;
}

// Both must be reset together, since cmdReceiveValues uses the highest index as its bound when
// reading the vector.
void cmdServerIndexClear() {
    g_serverIndex.clear();
    g_serverIndexHighest = 0;
}

int cmdServerIndexFind(const char* name) {
    if (!name) return 0;
    // Searches in index order, skipping slots that were never set; of two equal names the lower
    // index is returned.
    for (const CmdServerIndexEntry& e : g_serverIndex)
        if (e.index && strCmpIgnoreUnderscore(e.name, name) == 0) return e.index;
    return 0;
}

int cmdServerIndexHighest() {
    return g_serverIndexHighest;
}

void cmdSetControlDebugTable(Cmd* table) {
    g_controlDebugTable = table;
}
void cmdSetServerValueList(CmdList* list) {
    g_serverValueList = list;
}

// Sends the index and then the fields in row order, with no types or lengths, so cmdReceiveValues
// must have a row with the same parameters. For a row without a server index nothing is written.
bool cmdOldSendValues(Packet* pak, const Cmd* row) {
    if (!pak || !row || !row->name) return false;
    int index = cmdServerIndexFind(row->name);
    if (!index) return false;
    pktSendBitsPack(pak, 1, uint32_t(index));
    for (int i = 0; i < kCmdMaxParams && row->params[i].type; ++i) {
        const CmdParam& p = row->params[i];
        const float* f = static_cast<const float*>(p.ptr);
        static const float kZero[3] = {0, 0, 0};
        // A parameter without a variable is sent as zeros, so that the fields after it keep their
        // place.
        if (!f) f = kZero;
        switch (p.type) {
            case CMDTYPE_INT:
            case CMDTYPE_UINT:
                // A negative number travels as its 32-bit pattern, and store32 at the receiver
                // turns it back into the same value.
                pktSendBitsPack(pak, 1, uint32_t(p.ptr ? load32(p.ptr) : 0));
                break;
            case CMDTYPE_FLOAT:
                pktSendF32(pak, f[0]);
                break;
            case CMDTYPE_ANGLE:
                pktSendBits(pak, kCmdAngleBits, angleToBits(f[0]));
                break;
            case CMDTYPE_VEC3:
                for (int k = 0; k < 3; ++k)
                    pktSendF32(pak, f[k]);
                break;
            case CMDTYPE_STRING:
            case CMDTYPE_SENTENCE:
                pktSendString(pak, p.ptr ? static_cast<const char*>(p.ptr) : "");
                break;
            default:
                break;  // matrices and records do not travel
        }
    }
    return true;
}

// Sends the rows marked as changed and leaves their marks in place; cmdFlagControlDebug is what
// resets them. Answers whether anything besides the end mark was written.
bool cmdSendChangedControlDebug(Packet* pak) {
    bool sent = false;
    for (Cmd* row = g_controlDebugTable; row && row->name; ++row)
        if (row->changed && cmdOldSendValues(pak, row)) sent = true;
    // Index 0 belongs to no command and ends the list, so it is written even when no row was sent.
    pktSendBitsPack(pak, 1, 0);
    return sent;
}

// 0 clears the marks after sending; a non-zero value marks the whole table for the next
// cmdSendChangedControlDebug.
void cmdFlagControlDebug(int value) {
    for (Cmd* row = g_controlDebugTable; row && row->name; ++row)
        row->changed = value;
}

// Reads one command's values. True means another may follow, so a caller can loop until false,
// which comes at the end mark and at an index or a name that is not known here.
bool cmdReceiveValues(Packet* pak, CmdContext* c) {
    if (!pak) return false;
    int index = int(pktGetBitsPack(pak, 1));
    // A value too large for an int turns negative in the conversion and is refused along with 0.
    // Up to the highest index the vector has a slot, though a gap has an empty name.
    if (index <= 0 || index > g_serverIndexHighest) return false;
    const CmdServerIndexEntry& e = g_serverIndex[size_t(index - 1)];
    Cmd* row = e.name[0] ? cmdOldLookup(g_serverValueList, e.name, nullptr, nullptr) : nullptr;
    if (!row) {
        // Without the row its fields cannot be read, so nothing after them can be either.
        errorTrackCallSite(__FILE__, __LINE__);
        errorPrintf("Server set the command \"%s\" (index %d), which this client does not have",
                    e.name, index);
        return false;
    }
    // Fields are read from the packet even when the caller's level is too low, because skipping
    // them would leave the next read in the wrong place. They are then simply not stored.
    const bool apply = (c ? c->accessLevel : 0) >= row->accessLevel;
    for (int i = 0; i < kCmdMaxParams && row->params[i].type; ++i) {
        const CmdParam& p = row->params[i];
        void* target = apply && p.ptr ? redirected(c, p.ptr) : nullptr;
        switch (p.type) {
            case CMDTYPE_INT:
            case CMDTYPE_UINT: {
                uint32_t v = pktGetBitsPack(pak, 1);
                if (target) store32(target, int32_t(v));
                break;
            }
            case CMDTYPE_FLOAT: {
                float v = pktGetF32(pak);
                if (target) storeFloat(target, v);
                break;
            }
            case CMDTYPE_ANGLE: {
                float v = unquantizeAngle14(int(pktGetBits(pak, kCmdAngleBits)));
                if (target) storeFloat(target, v);
                break;
            }
            case CMDTYPE_VEC3: {
                float v[3];
                for (float& x : v)
                    x = pktGetF32(pak);
                if (target) std::memcpy(target, v, sizeof v);
                break;
            }
            case CMDTYPE_STRING:
            case CMDTYPE_SENTENCE: {
                const char* text = pktGetString(pak);
                if (target)
                    copyText(static_cast<char*>(target), p.maxValue,
                             cmdStringVarGet(text ? text : ""));
                break;
            }
            // The sender writes nothing for matrices and records, so nothing may be read for them
            // here.
            default:
                break;
        }
    }
    return true;
}

// ---- The process-wide table registry ----

namespace {

CmdList g_registry[kCmdRegistryLists];
// The default executor for cmdRegistryRunf. A value query gives 0 here even though its answer is
// printed, because cmdRegistryRun returns null for it.
int runRegistered(const char* line) {
    return cmdRegistryRun(line) != nullptr;
}
std::atomic<CmdExecHook> g_execHook{runRegistered};

// "namespace.command": the namespace is what stands before the first full stop of the first
// word (a stop among the arguments, as in "scale 1.5", names none).
const char* splitNamespace(const char* text, char (&ns)[kCmdNamespaceSize]) {
    ns[0] = '\0';
    const char* dot = std::strchr(text, '.');
    const char* blank = std::strpbrk(text, kWordDelimiters);
    // "ui.show 1" splits into "ui" and "show 1". In "scale 1.5" the blank comes before the stop,
    // so the text stays whole. A namespace too long for its buffer is left on the name, where
    // cmdOldLookup still sees the full "ns.name".
    if (!dot || dot == text || (blank && blank < dot) || dot - text >= kCmdNamespaceSize)
        return text;
    std::memcpy(ns, text, size_t(dot - text));
    ns[dot - text] = '\0';
    return dot + 1;
}

}  // namespace

CmdList* cmdRegistryList(int which) {
    return which >= 0 && which < kCmdRegistryLists ? &g_registry[which] : nullptr;
}

bool cmdRegistryAddTable(int which, Cmd* table, CmdHandler handler, const char* ns) {
    CmdList* list = cmdRegistryList(which);
    if (!list || !table) return false;
    // The word counts must be in place before a line can reach the table.
    cmdOldInitTable(table);
    int slot = -1;
    // The whole list is searched for the same table before a free slot is taken, so registering it
    // again updates its handler and namespace and does not use a second slot.
    for (int t = 0; t < kCmdListTables && slot < 0; ++t)
        if (list->entries[t].table == table) slot = t;
    for (int t = 0; t < kCmdListTables && slot < 0; ++t)
        if (!list->entries[t].table) slot = t;
    if (slot < 0) {
        errorTrackCallSite(__FILE__, __LINE__);
        errorPrintf("Too many command tables registered (%d)", kCmdListTables);
        return false;
    }
    CmdListEntry& e = list->entries[slot];
    e.table = table;
    e.handler = handler;
    copyText(e.ns, kCmdNamespaceSize, ns ? ns : "");
    // Once a lookup has built the index, new rows must be added to it here. Before that, the first
    // lookup collects every registered table by itself.
    if (list->index) indexTable(list, slot);
    return true;
}

// Runs the text against list 0 with a fresh context, storing values and calling the handler.
// Messages, including the answers to value queries, go to the console.
Cmd* cmdRegistryRun(const char* text) {
    if (!text) return nullptr;
    char ns[kCmdNamespaceSize];
    const char* command = splitNamespace(text, ns);
    CmdContext c{};
    c.accessLevel = kCmdRegistryAccessLevel;
    Cmd* row = cmdOldParse(ns[0] ? ns : nullptr, &g_registry[0], command, &c, false, false);
    if (c.message[0]) consolePrintf("%s\n", c.message);
    return row;
}

bool cmdRegistryCheck(CmdList* list, const char* text) {
    if (!list || !text) return false;
    char ns[kCmdNamespaceSize];
    const char* command = splitNamespace(text, ns);
    CmdContext c{};
    c.accessLevel = kCmdRegistryAccessLevel;
    // The message is tested as well because a row with CMDF_QUIET_USAGE is returned even for a
    // bare value query. Nothing is stored and no handler runs.
    return cmdOldParse(ns[0] ? ns : nullptr, list, command, &c, true, true) && !c.message[0];
}

void cmdRegistrySetExecHook(CmdExecHook hook) {
    // Null brings back the built-in executor, so cmdRegistryRunf can call the hook without testing
    // it.
    g_execHook.store(hook ? hook : runRegistered);
}

int cmdRegistryRunf(const char* format, ...) {
    char line[kCmdFormattedLineSize];
    va_list args;
    va_start(args, format);
    bufPrintfArgs(line, sizeof line, format, args);
    va_end(args);
    // Goes through the hook instead of calling cmdRegistryRun, so a replaced executor receives
    // these lines too, and its result is returned.
    return g_execHook.load()(line);
}

const char* cmdRegistryComplete(const char* typed, int* position, bool backwards) {
    if (!typed || !position) return nullptr;
    // Collected afresh at each call, in table order and without hidden rows. The names belong to
    // the tables, so the returned pointer outlives this vector.
    std::vector<const char*> matches;
    for (const CmdListEntry& e : g_registry[0].entries)
        for (const Cmd* row = e.table; row && row->name; ++row)
            if (!(row->flags & CMDF_HIDDEN) && nocase::startsWith(row->name, typed))
                matches.push_back(row->name);
    if (matches.empty()) return nullptr;
    int count = int(matches.size());
    int at = *position;
    // The position counts from 1, with 0 for not started. One left over from a longer list of
    // matches starts again.
    if (at < 0 || at > count) at = 0;
    // With 3 matches, going forwards gives 0 to 1, 1 to 2, 2 to 3 and 3 back to 1; going
    // backwards, 0 and 1 both lead to 3, and 3 leads to 2.
    at = backwards ? (at <= 1 ? count : at - 1) : at % count + 1;
    *position = at;
    return matches[size_t(at - 1)];
}
