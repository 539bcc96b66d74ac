// Message stores: the ".ms" and ".types" parsers, the bin cache, the loader that chooses
// between them, key lookup, the edit mode and the command-message store.
#include "core/language/msgstore.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/arrayold.h"
#include "core/language/locale.h"
#include "core/language/msgformat.h"
#include "core/language/msinternal.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/sharedheap.h"
#include "core/stashtable.h"
#include "core/simplebuf.h"
#include "core/stringutil.h"
#include "core/strtable.h"
#include "core/tokenize.h"
#include "net/endian.h"
#include "system/error.h"
#include "system/log.h"
#include "system/strprintf.h"

// Turns message and types text, or a bin made from them, into tables that map keys to texts, and
// answers lookups from them. loadMessageStore tries a shared block first, then a bin, then the
// texts, and may write a new bin and publish its tables to shared memory. Text lines pass through
// parseMessageLine and parseText to msAddMessage, while readBinInto fills the same tables
// directly. Entries hold indices into the store's string tables, so entries and string tables must
// be replaced together. Edit-mode stores use larger entries, whose flags steer msSaveMessageStore.
// The command functions share one store and one result buffer.
bool msMessageMissing = false;

namespace {

constexpr char kUtf8Signature[] = "\xEF\xBB\xBF";
constexpr size_t kUtf8SignatureLength = 3;
constexpr char kServerBinFolder[] = "server/";
constexpr char kPoolNameText[] = "initMessageStore";
constexpr char kPoolNameBin[] = "msReadBin";
constexpr int kBinPathSize = 512;
constexpr int kSaveLineMaxWords = 10;
// The smallest message record of a bin: key length, text, second text and parameter count.
constexpr size_t kBinMinRecordBytes = 16;

// Read and written with relaxed order: the flag stands alone, and no other data is published
// through it.
std::atomic<bool> g_hideErrors{false};
MessageStore* g_mainStore = nullptr;
MessageStore* g_cmdStore = nullptr;
// One buffer serves the three command functions, so a result they return lasts only until the next
// of them is called.
std::string g_cmdResult;

// A message-file error that "-hidetrans" silences.
__attribute__((format(printf, 2, 3))) void reportHideable(const char* file, const char* format, ...) {
    if (g_hideErrors.load(std::memory_order_relaxed)) return;
    va_list args;
    va_start(args, format);
    errorTrackCallSite(__FILE__, __LINE__);
    errorFilenameVf(file, format, args);
    va_end(args);
}

char* dupOrNull(const char* text) { return text ? strdup(text) : nullptr; }

// The copy is made before the old string is freed because text may be the field's own value:
// initMessageStore is called with store->prefix and hands it on to msSetPrefix. Freeing first
// would copy from released memory. A null text leaves the field null.
void replaceString(char** field, const char* text) {
    char* copy = dupOrNull(text);
    std::free(*field);
    *field = copy;
}

// The pool hands out blocks of this size, and editEntry casts them to the larger type, so editMode
// must not change once a store has entries.
size_t entrySize(const MessageStore* store) {
    return store->editMode ? sizeof(MessageEditEntry) : sizeof(MessageEntry);
}

// Gate for the edit functions: a store without editMode gives null, since its entries have no room
// for flags or a comment. The cast relies on the plain entry being the first member of the edit
// entry.
MessageEditEntry* editEntry(MessageStore* store, const char* key) {
    if (!store || !store->editMode) return nullptr;
    return reinterpret_cast<MessageEditEntry*>(msFindEntry(store, key));
}

// Frees what an entry owns on the heap, not the entry, which belongs to the pool. The parameter
// list holds string-table indices stored as pointers, so its elements need no freeing.
void freeEntryContents(MessageStore* store, MessageEntry* entry) {
    if (entry->params) arrayOldDestroy(entry->params);
    entry->params = nullptr;
    if (store->editMode) {
        auto* edit = reinterpret_cast<MessageEditEntry*>(entry);
        std::free(edit->comment);
        edit->comment = nullptr;
    }
}

// Frees the tables and entries, leaving the record empty but keeping its settings.
void clearTables(MessageStore* store) {
    if (store->sharedReady) {
        // The tables belong to the shared block; only the reference goes.
        store->messages = nullptr;
        store->texts = nullptr;
        store->paramNames = nullptr;
    }
    // The entries are walked while both the table and the pool still exist, since the pool does
    // not know about the parameter lists and comments that hang from its blocks.
    if (store->messages) {
        StashTableIterator it;
        StashElement element;
        stashGetIterator(store->messages, &it);
        while (stashGetNextElement(&it, &element)) {
            freeEntryContents(store, static_cast<MessageEntry*>(stashElementGetValue(element)));
        }
        stashTableDestroy(store->messages);
        store->messages = nullptr;
    }
    if (store->byText) stashTableDestroy(store->byText);
    store->byText = nullptr;
    if (store->entryPool) mpDestroy(store->entryPool);
    store->entryPool = nullptr;
    if (store->texts) strTableDestroy(store->texts);
    store->texts = nullptr;
    if (store->paramNames) strTableDestroy(store->paramNames);
    store->paramNames = nullptr;
    // Freed after the messages table, whose keys point into this block when the store was read
    // from a bin.
    std::free(store->keyBlock);
    store->keyBlock = nullptr;
    // The index refers to the texts table just dropped, so the next store content has to add its
    // own empty string.
    store->emptyTextIndex = -1;
}

// Adds the empty string on first need and reuses its index, so messages without a second text
// share one entry of the texts table.
int emptyTextIndex(MessageStore* store) {
    if (store->emptyTextIndex < 0) store->emptyTextIndex = strTableAddIndexed(store->texts, "");
    return store->emptyTextIndex;
}

// ---- The ".ms" parser ----

bool isBlankOrEol(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bounded search, so a missing quote on one line is not satisfied by a quote on a later one. Gives
// null when c is absent.
const char* findInRange(const char* from, const char* to, char c) {
    const void* found = std::memchr(from, c, size_t(to - from));
    return static_cast<const char*>(found);
}

// The next '"' or "<<" in [from, to); null when neither is there.
const char* findTextStart(const char* from, const char* to) {
    // Whatever stands before the text is passed over, so the comma and blanks between a key and
    // its text need no parsing of their own.
    for (const char* p = from; p < to; ++p) {
        if (*p == '"') return p;
        if (*p == '<' && p + 1 < to && p[1] == '<') return p;
    }
    return nullptr;
}

// Line breaks are CR LF, CR or LF: files from Windows and from anywhere else read alike.
bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// Whether the break character at p starts a line break (an LF right after a CR does not).
bool startsLineBreak(const char* p, char before) { return *p == '\r' || (*p == '\n' && before != '\r'); }

// The first break character at or after p; the terminator when there is none.
const char* nextLineBreak(const char* p) { return p + std::strcspn(p, "\r\n"); }

// Counts CR LF once: for "a\r\nb\nc" the CR counts, the LF after it does not, and the second LF
// does, giving 2.
int countLineBreaks(const char* from, const char* to) {
    int n = 0;
    for (const char* p = from; p < to; ++p) n += isLineBreak(*p) && startsLineBreak(p, p > from ? p[-1] : '\0');
    return n;
}

// Every '{' needs a later '}' with no other '{' between them, and no '}' stands alone. A brace
// after a backslash is text, as the formatter prints it.
bool bracesPair(const std::string& text) {
    // One flag is enough because nesting is refused. "a {b} c" opens and closes and passes, "{a
    // {b}}" fails at the second '{', and "a }" fails because nothing is open.
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}')) {
            // Steps onto the escaped brace, and the loop's own increment then passes it.
            ++i;
            continue;
        }
        if (c == '{') {
            if (open) return false;
            open = true;
        } else if (c == '}') {
            if (!open) return false;
            open = false;
        }
    }
    return !open;
}

// Tries each clause in braces once at load time, with an empty parameter value, so that a
// malformed condition is reported with its key and line. Only the success flag is used: the
// message is added whether or not its clauses parse.
void checkClauses(MessageStore* store, const std::string& text, const std::string& key, const char* fileName,
                  int line) {
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}')) {
            i += 2;
            continue;
        }
        if (c != '{') {
            ++i;
            continue;
        }
        size_t close = text.find('}', i + 1);
        // bracesPair has accepted the text before this runs, so an opening brace has a closing one
        // after it; the test keeps the substr below from working on npos.
        if (close == std::string::npos) return;
        std::string clause = text.substr(i + 1, close - i - 1);
        if (!ParseAttrCond(store, clause.c_str(), MsgParamValue{}, 's', nullptr, 0, fileName, key.c_str(), line,
                           nullptr)) {
            // Worded as a follow-up because it adds the key and place to whatever ParseAttrCond
            // has reported.
            reportHideable(fileName, "The previous error occurred in messageID %s in file %s, line %i", key.c_str(),
                           fileName, line);
        }
        i = close + 1;
    }
}

struct ParsedText {
    std::string text;
    const char* resume;  // where the current line continues to be skipped
    bool ok;
};

// A text in either form starting at `at` (a '"' or "<<") on the line [.., lineEnd).
ParsedText parseText(const char* at, const char* lineEnd, const std::string& key, const char* fileName,
                     int messageLine, int* line) {
    // The failure result is set up first: no text, the rest of the line skipped, ok false. The
    // early returns below depend on it.
    ParsedText out{{}, lineEnd, false};
    if (*at == '"') {
        const char* start = at + 1;
        const char* close = nullptr;
        // Searches backwards, so the last unescaped quote on the line ends the text and inner
        // quotes survive: "say "hi" now" gives the text say "hi" now. The loop stops at start,
        // where p[-1] is still the opening quote, so the look-behind stays inside the line.
        for (const char* p = lineEnd; p > start;) {
            --p;
            if (*p == '"' && p[-1] != '\\') {
                close = p;
                break;
            }
        }
        if (!close) {
            reportHideable(fileName, "No terminator for MessageID: \"%s\" found on line %i in file %s\n", key.c_str(),
                           messageLine, fileName);
            return out;
        }
        // Trailing characters only cause a warning; the text found so far is still accepted.
        for (const char* p = close + 1; p < lineEnd; ++p) {
            if (!isBlankOrEol(*p)) {
                reportHideable(fileName,
                               "Warning: Extra characters after message for MessageID: \"%s\" found on line %i in "
                               "file %s\n",
                               key.c_str(), messageLine, fileName);
                break;
            }
        }
        out.text.reserve(size_t(close - start));
        for (const char* p = start; p < close; ++p) {
            // Drops just the backslash; the quote after it is pushed on the next turn, so \"
            // becomes ". Other backslashes stay, which is how "\{" reaches bracesPair and
            // checkClauses still escaped.
            if (*p == '\\' && p + 1 < close && (p[1] == '\n' || p[1] == '\r' || p[1] == '"')) continue;
            out.text.push_back(*p);
        }
        out.ok = true;
        return out;
    }
    // "<<" ... ">>": may span lines and hold anything.
    const char* start = at + 2;
    // Searches the rest of the file, not the line, so the input must end in a null character.
    // Without a ">>" the caller skips just the current line and goes on parsing the lines below it
    // as messages.
    const char* close = std::strstr(start, ">>");
    if (!close) {
        // Reported directly and not through reportHideable, so hiding errors does not silence this
        // one.
        errorTrackCallSite(__FILE__, __LINE__);
        errorFilenamef(fileName, "Unable to find >> terminator for MessageID \"%s\" on line %d in file %s\n",
                       key.c_str(), messageLine, fileName);
        return out;
    }
    out.text.assign(start, size_t(close - start));
    // Its line breaks as a file with LF ends gives them.
    out.text.resize(strCrLfToLf(out.text.data(), out.text.size()));
    *line += countLineBreaks(start, close);
    // Anything after ">>" on the closing line is skipped. The resume point is a line break or the
    // end of the input, which is where the caller's break skipping expects to start.
    out.resume = nextLineBreak(close + 2);
    out.ok = true;
    return out;
}

// Last checks before a message enters the store. second is null for a one-text store, and points
// to a possibly empty string for a two-text store. The first message under a key wins: a later one
// is dropped, whatever its text.
void addParsedMessage(MessageStore* store, int flags, const std::string& key, const std::string& text,
                      const std::string* second, const char* fileName, int line) {
    // A mismatch drops the message altogether, and it has to be tested before checkClauses, which
    // counts on paired braces.
    if (!bracesPair(text) || (second && !bracesPair(*second))) {
        reportHideable(fileName, "Found a {} mismatch in messageID %s in file %s, line %i", key.c_str(), fileName,
                       line);
        return;
    }
    checkClauses(store, text, key, fileName, line);
    if (second) checkClauses(store, *second, key, fileName, line);
    if (MessageEntry* existing = msFindEntry(store, key.c_str())) {
        const char* stored = msEntryText(store, existing);
        // A repeat with the same text, ignoring case, is accepted in silence. Only the first text
        // is compared.
        if (stored && nocase::equal(stored, text.c_str())) return;
        // A rebuild does not report duplicates as errors, but they can still reach the log below.
        if (!(flags & MSLOAD_REBUILD)) {
            reportHideable(fileName, "Duplicate MessageID: \"%s\" found on line %i in file %s\n", key.c_str(), line,
                           fileName);
        }
        if (logIsEnabled(kLogDuplicateMessageIds, 0)) {
            logPrintf(kLogDuplicateMessageIds, 0, 0, "Duplicate MessageID: \"%s\" found on line %i in file %s\n",
                      key.c_str(), line, fileName);
        }
        return;
    }
    msAddMessage(store, key.c_str(), text.c_str(), second ? second->c_str() : nullptr);
}

// One line [p, lineEnd); answers where the line ends for the caller's skipping of line breaks.
const char* parseMessageLine(MessageStore* store, int flags, const char* p, const char* lineEnd,
                             const char* fileName, int* line) {
    // Remembered because parseText moves *line past a multi-line block, while reports should name
    // the line where the message began.
    int messageLine = *line;
    if (p == lineEnd || *p == '#' || (lineEnd - p >= 2 && p[0] == '/' && p[1] == '/')) return lineEnd;
    // The quote has to be the first character: a line that starts with blanks is reported and
    // skipped as well.
    if (*p != '"') {
        reportHideable(fileName, "Unable to find MessageID on line %d in file %s\n", messageLine, fileName);
        return lineEnd;
    }
    // The key ends at the next quote, with no escapes, so a key cannot contain one.
    const char* keyEnd = findInRange(p + 1, lineEnd, '"');
    if (!keyEnd) {
        reportHideable(fileName, "Unable to find MessageID terminator on line %d in file %s\n", messageLine,
                       fileName);
        return lineEnd;
    }
    std::string key(p + 1, size_t(keyEnd - p - 1));
    const char* at = findTextStart(keyEnd + 1, lineEnd);
    if (!at) {
        reportHideable(fileName, "Unable to find message for MessageID \"%s\" on line %d in file %s\n", key.c_str(),
                       messageLine, fileName);
        return lineEnd;
    }
    // The first of two quoted texts must end at the nearest quote. parseText looks for the last
    // quote on the line, so for "k", "first", "second" it would return first", "second as one
    // text. It is therefore used only for the text that comes last.
    if (store->twoTexts && *at == '"') {
        const char* firstEnd = findInRange(at + 1, lineEnd, '"');
        if (!firstEnd) {
            reportHideable(fileName, "Unable to find Message terminator on line %d in file %s\n", messageLine,
                           fileName);
            return lineEnd;
        }
        std::string first(at + 1, size_t(firstEnd - at - 1));
        std::string second;
        const char* resume = lineEnd;
        // A line with one text is valid here: second stays empty and the message is still added.
        if (const char* secondAt = findTextStart(firstEnd + 1, lineEnd)) {
            ParsedText parsed = parseText(secondAt, lineEnd, key, fileName, messageLine, line);
            if (!parsed.ok) return lineEnd;
            second = std::move(parsed.text);
            resume = parsed.resume;
        }
        addParsedMessage(store, flags, key, first, &second, fileName, messageLine);
        return resume;
    }
    ParsedText parsed = parseText(at, lineEnd, key, fileName, messageLine, line);
    if (!parsed.ok) return lineEnd;
    // A first text in block form ends the message, since the rest of its line is skipped; the
    // second text is passed as empty.
    if (store->twoTexts) {
        std::string second;
        addParsedMessage(store, flags, key, parsed.text, &second, fileName, messageLine);
    } else {
        addParsedMessage(store, flags, key, parsed.text, nullptr, fileName, messageLine);
    }
    return parsed.resume;
}

// ---- The ".types" parser ----

struct ParamGroup {
    std::string name;
    std::string format;
};

const char* skipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Attaches parameter names and formats to messages already loaded, so the message file must be
// parsed before its types file. A line without a quoted key is passed over in silence.
void parseTypesLine(MessageStore* store, int flags, const std::string& lineText, const char* fileName, int line) {
    const char* text = lineText.c_str();
    if (*text == '#') return;
    const char* keyStart = std::strchr(text, '"');
    if (!keyStart) return;
    const char* keyEnd = std::strchr(keyStart + 1, '"');
    if (!keyEnd) return;
    std::string key(keyStart + 1, size_t(keyEnd - keyStart - 1));

    std::vector<ParamGroup> groups;
    for (const char* p = keyEnd + 1;;) {
        const char* open = std::strchr(p, '{');
        // An unclosed or absent group ends the list; the groups collected before it still count.
        if (!open) break;
        const char* close = std::strchr(open + 1, '}');
        if (!close) break;
        std::string group(open + 1, size_t(close - open - 1));
        // Splits at the first comma only, so a format may hold further commas. For "{ Name, %s}"
        // the group is " Name, %s", giving the name "Name" and the format "%s". Without a comma
        // the whole group is the name and the format stays empty.
        size_t comma = group.find(',');
        ParamGroup g;
        g.name = skipBlanks(group.substr(0, comma).c_str());
        if (comma != std::string::npos) g.format = skipBlanks(group.c_str() + comma + 1);
        if (g.name.empty()) {
            // A group without a name would shift every later argument onto the wrong parameter.
            reportHideable(fileName, "Empty parameter group for MessageID \"%s\" found on line %i in file %s\n",
                           key.c_str(), line, fileName);
            return;
        }
        groups.push_back(std::move(g));
        p = close + 1;
    }

    // One types line serves the key and its prefixed variants: for Foo it looks up Foo, v_Foo,
    // p_Foo and l_Foo and keeps those that exist. The array size must match the number of
    // prefixes.
    MessageEntry* found[4];
    int foundCount = 0;
    static constexpr const char* kVariantPrefixes[] = {"", "v_", "p_", "l_"};
    for (const char* variant : kVariantPrefixes) {
        std::string variantKey = std::string(variant) + key;
        if (MessageEntry* entry = msFindEntry(store, variantKey.c_str())) found[foundCount++] = entry;
    }
    if (!foundCount) {
        // During a rebuild an unknown key is dropped without a report.
        if (!(flags & MSLOAD_REBUILD)) {
            reportHideable(fileName, "Unknown MessageID: \"%s\" found on line %i in file %s\n", key.c_str(), line,
                           fileName);
        }
        return;
    }
    for (const ParamGroup& g : groups) {
        // The name goes into the table first and its format straight after. Only the name's index
        // is kept on the entries, so the two calls must stay together and in this order.
        int nameIndex = strTableAddIndexed(store->paramNames, g.name.c_str());
        strTableAddIndexed(store->paramNames, g.format.c_str());
        if (nameIndex < 0) continue;
        for (int i = 0; i < foundCount; ++i) {
            // Created on demand, so a message without parameters keeps a null list, which the
            // writer and the shared-memory code treat as a count of zero. Each variant gets a list
            // of its own, since each entry frees its own.
            if (!found[i]->params) found[i]->params = arrayOldCreate();
            // The element is the index itself in a pointer's clothing, not an address. That lets
            // the lists be copied byte for byte into a shared block.
            arrayOldPush(found[i]->params, reinterpret_cast<void*>(intptr_t(nameIndex)));
        }
    }
}

// ---- Bin cache ----

// Bins are little-endian whatever the host's order, as every shipped one is.
void putU32(SimpleBuf* buffer, uint32_t value) { serWriteU32(buffer, value); }

// A short read counts as failure, so a truncated file cannot pass off a partial number.
bool getU32(SimpleBuf* buffer, uint32_t* value) { return serReadU32(buffer, value) == 4; }

size_t bytesLeft(const SimpleBuf* buffer) {
    // The comparison comes first because the sizes are unsigned: a position past the end would
    // otherwise wrap round to a huge remainder.
    return buffer->position < buffer->size ? buffer->size - buffer->position : 0;
}

// May stop halfway and leave tables partly filled. msReadBin is the entry point that clears the
// store before and after a failure, so call this through it.
bool readBinInto(MessageStore* store, SimpleBuf* buffer) {
    uint32_t version = 0;
    // A bin of another version is refused outright, and the loader then falls back to the texts
    // where it is allowed to.
    if (!getU32(buffer, &version) || version != kMsBinVersion) return false;
    store->texts = strTableRead(buffer);
    if (!store->texts) return false;
    store->paramNames = strTableRead(buffer);
    if (!store->paramNames) return false;
    uint32_t count = 0;
    // An empty bin is treated as unusable; writeBinFile does not write one either.
    if (!getU32(buffer, &count) || count == 0) return false;
    // Counts come from the file: no more records than bytes to hold them.
    if (count > bytesLeft(buffer) / kBinMinRecordBytes) return false;
    store->entryPool = createMemoryPool(kPoolNameBin, __FILE__, __LINE__);
    initMemoryPool(store->entryPool, entrySize(store), count);
    // The records are read in place; the keys go to one block of the store's own, so the table
    // need not copy them one by one.
    const unsigned char* at = buffer->data + buffer->position;
    const unsigned char* end = buffer->data + buffer->size;
    // The keys together cannot exceed the remaining bytes, and each needs one more for its
    // terminator. With 40 bytes left and 2 records, 42 bytes are enough, so the copying below
    // needs no further size check.
    store->keyBlock = static_cast<char*>(std::malloc(size_t(end - at) + count));
    if (!store->keyBlock) return false;
    char* nextKey = store->keyBlock;
    // Created without the copy flag, so the table refers to keys in keyBlock; that block must live
    // as long as the table. The size leaves half as much again free: 100 records ask for 150
    // slots.
    store->messages = stashTableCreateWithStringKeys(int(count + count / 2), 0, __FILE__, __LINE__);
    auto take = [&](uint32_t* value) {
        if (end - at < 4) return false;
        *value = endianReadLe32(at);
        at += 4;
        return true;
    };
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t keyLength = 0, textIndex = 0, secondIndex = 0, paramCount = 0;
        // The length is compared with what remains before anything is copied, which also keeps the
        // writes within keyBlock.
        if (!take(&keyLength) || keyLength > size_t(end - at)) return false;
        std::memcpy(nextKey, at, keyLength);
        nextKey[keyLength] = 0;
        at += keyLength;
        if (!take(&textIndex) || !take(&secondIndex) || !take(&paramCount)) return false;
        // Written as a division so that a huge count cannot overflow a multiplication. With 10
        // bytes left at most 2 parameters pass. Because of this test the take calls in the loop
        // below cannot run short.
        if (paramCount > size_t(end - at) / 4) return false;
        auto* entry = static_cast<MessageEntry*>(mpAlloc(store->entryPool));
        if (!entry) return false;
        entry->textIndex = int(textIndex);
        entry->secondTextIndex = int(secondIndex);
        if (paramCount) {
            entry->params = arrayOldCreate();
            arrayOldSetCapacity(entry->params, int(paramCount));
            for (uint32_t k = 0; k < paramCount; ++k) {
                uint32_t nameIndex = 0;
                take(&nameIndex);
                arrayOldPush(entry->params, reinterpret_cast<void*>(intptr_t(int32_t(nameIndex))));
            }
        }
        if (!stashAddWithLength(store->messages, nextKey, std::strlen(nextKey), entry, false)) {
            // The entry is not in the table, so the walk in clearTables would not reach it; its
            // parameter list has to be freed here.
            freeEntryContents(store, entry);
            return false;
        }
        entry->key = nextKey;
        // Steps over the key and its terminator. The block stays tightly packed, as its size
        // calculation assumes.
        nextKey += keyLength + 1;
    }
    // The records were read through a raw pointer, so the buffer's position is brought up to date
    // by hand.
    buffer->position = size_t(at - buffer->data);
    return true;
}

// ---- Loader ----

namespace {

// The bin caches the texts: one older than a text file it was made from would show the texts
// as they were (a message added or changed since is missing or old).
bool binOlderThanTexts(const char* binDisk, const char* const* files, const std::vector<std::string>& collected) {
    std::error_code error;
    const auto binTime = std::filesystem::last_write_time(binDisk, error);
    // A bin whose time cannot be read counts as current, and is used.
    if (error) return false;
    auto newer = [&](const char* gamePath) {
        char disk[kBinPathSize];
        // A text that cannot be located, or a null types name, says nothing about the bin's age.
        if (!gamePath || !msFileLocateRead(gamePath, disk, sizeof disk)) return false;
        std::error_code e;
        const auto t = std::filesystem::last_write_time(disk, e);
        // Strictly newer: a text with the same time as the bin does not make it stale.
        return !e && t > binTime;
    };
    if (files)
        for (int i = 0; files[i]; i += 2)
            if (newer(files[i]) || newer(files[i + 1])) return true;
    for (const std::string& file : collected)
        if (newer(file.c_str())) return true;
    return false;
}

}  // namespace

// Carries the paths through the void pointer of the folder scan's callback; collectFile casts it
// back.
struct FileCollector {
    std::vector<std::string> files;
};

void collectFile(const char* path, void* user) { static_cast<FileCollector*>(user)->files.emplace_back(path); }

// The located path may name an archive entry: the file layer reads either.
bool readBinFile(MessageStore* store, const char* locatedPath) {
    int length = 0;
    char* bytes = msFileAlloc(locatedPath, &length);
    if (!bytes) return false;
    SimpleBuf* buffer = SimpleBufSetData(bytes, size_t(length));
    std::free(bytes);
    if (!buffer) return false;
    bool ok = msReadBin(store, buffer);
    SimpleBufClose(buffer);
    return ok;
}

void writeBinFile(const MessageStore* store, const char* gamePath) {
    // An empty store leaves no bin behind, in step with the reader, which rejects a record count
    // of zero.
    if (!msMessageCount(store)) return;
    char disk[kBinPathSize];
    if (!msFileLocateWrite(gamePath, disk, sizeof disk)) {
        errorTrackCallSite(__FILE__, __LINE__);
        errorFilenamef(gamePath, "Unable to write %s", gamePath);
        return;
    }
    SimpleBuf* buffer = SimpleBufOpenWrite(nullptr);
    // The bin is first built whole in memory, and the file is touched only if that succeeded.
    bool ok = buffer && msWriteBin(store, buffer) && msFileWriteReplacing(disk, buffer->data, buffer->size);
    SimpleBufClose(buffer);
    if (!ok) {
        errorTrackCallSite(__FILE__, __LINE__);
        errorFilenamef(disk, "Unable to write %s", disk);
    }
}

// ---- Saving an edited store ----

void appendMessageLine(std::string* out, const MessageStore* store, const MessageEntry* entry) {
    const char* text = msEntryText(store, entry);
    if (!text) text = "";
    out->append("\"").append(entry->key).append("\", ");
    // A text holding a quote cannot be quoted without changing it: the block form keeps it whole.
    if (std::strchr(text, '"')) {
        out->append("<<").append(text).append(">>");
    } else {
        out->append("\"").append(text).append("\"");
    }
    out->append("\r\n");
}

}  // namespace

// ---- Switches and records ----

void msSetHideErrors(bool hide) { g_hideErrors.store(hide, std::memory_order_relaxed); }
bool msGetHideErrors() { return g_hideErrors.load(std::memory_order_relaxed); }

MessageStore* msCreate(bool editMode) {
    auto* store = static_cast<MessageStore*>(std::calloc(1, sizeof(MessageStore)));
    if (!store) return nullptr;
    // calloc has zeroed the other fields, so pointers are null and sharedReady is false. The
    // empty-text index needs -1 because 0 is a valid index.
    store->editMode = editMode;
    store->emptyTextIndex = -1;
    return store;
}

// Makes an empty store ready for text input, dropping earlier content first. twoTexts must already
// be set, since it decides whether the by-text table is created; cmdMsgLoad sets it before
// calling.
void initMessageStore(MessageStore* store, int locale, const char* prefix) {
    if (!store) return;
    clearTables(store);
    // This table copies its keys, because the parser passes keys from temporary strings.
    store->messages = stashTableCreateWithStringKeys(kMsInitialTableSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    if (store->twoTexts) {
        store->byText = stashTableCreateWithStringKeys(kMsInitialTableSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    }
    store->entryPool = createMemoryPool(kPoolNameText, __FILE__, __LINE__);
    initMemoryPool(store->entryPool, entrySize(store), kMsInitialTableSize);
    store->texts = strTableCreate(kStrTableIndexed);
    store->paramNames = strTableCreate(kStrTableIndexed);
    store->locale = locale;
    msSetPrefix(store, prefix);
}

void destroyMessageStore(MessageStore* store) {
    if (!store) return;
    // A shared store drops its reference to the block (the last one frees it); a first caller's
    // block that was never filled goes the same way.
    if (store->sharedHandle) {
        // A first caller whose block was never published still holds the heap lock, so it is taken
        // only when it is not already held.
        if (!sharedHeapIsLocked()) sharedHeapLock("destroyMessageStore", __FILE__, __LINE__);
        sharedHeapReleaseMemory(static_cast<SharedHeapBlock*>(store->sharedHandle));
        sharedHeapUnlock();
        store->sharedHandle = nullptr;
    }
    clearTables(store);
    std::free(store->prefix);
    std::free(store->fileName);
    std::free(store);
}

void msSetPrefix(MessageStore* store, const char* prefix) {
    // An empty prefix is stored as null, so there is one way to say "no prefix".
    if (store) replaceString(&store->prefix, prefix && *prefix ? prefix : nullptr);
}

bool msIsShared(const MessageStore* store) { return store && store->sharedReady; }

// Only the pointers are kept, so the tables must outlive the store.
void msSetAttribTables(MessageStore* store, const StaticDefine* names, const StaticDefine* const* values,
                       const int* offsets) {
    if (!store) return;
    store->attribNames = names;
    store->attribValues = values;
    store->attribOffsets = offsets;
}

// ---- Shared memory ----

namespace {

// The block: this record, then the packed texts, the packed parameter names, the messages
// table (and the by-text table of a two-text store) with their keys, the entries and their
// parameter lists. Every client maps it at the same address, so it holds plain pointers.
struct SharedStoreHeader {
    StashTable messages;
    StashTable byText;
    StringTable* texts;
    StringTable* paramNames;
    int32_t twoTexts;
    int32_t emptyTextIndex;
};

constexpr size_t kSharedAlign = 16;
// Rounds up to a multiple of 16: 20 becomes 32, 32 stays 32 and 0 stays 0. The mask works only
// while the alignment is a power of two.
size_t aligned(size_t bytes) { return (bytes + kSharedAlign - 1) & ~(kSharedAlign - 1); }

// Hands out consecutive pieces of the block. It rounds sizes just as the size calculation in
// msSharedPublish does; if the two differ, the block runs out and take gives null.
struct BlockCursor {
    char* at;
    char* end;
    void* take(size_t bytes) {
        bytes = aligned(bytes);
        if (size_t(end - at) < bytes) return nullptr;
        void* p = at;
        at += bytes;
        return p;
    }
};

// Lets stashTableCopy draw its memory from the same cursor as the other parts of the block.
void* takeFromCursor(void* cursor, size_t bytes) { return static_cast<BlockCursor*>(cursor)->take(bytes); }

// A table of copied keys with the same elements: the shared copy must carry its keys, and a
// store read from a bin keeps them in a block of its own.
StashTable withCopiedKeys(StashTable table) {
    StashTable copy = stashTableCreateWithStringKeys(std::max(int(stashGetValidElementCount(table)), 8),
                                                     kStashCreateCopyKeys, __FILE__, __LINE__);
    StashTableIterator it;
    StashElement element;
    stashGetIterator(table, &it);
    while (stashGetNextElement(&it, &element))
        stashAddPointer(copy, stashElementGetKey(element), stashElementGetValue(element), true);
    return copy;
}

// Must add up the same pieces that moveEntries takes: the entry and, if it has a list, the array
// record and its elements, each rounded up on its own.
size_t entryBytes(const MessageEntry* entry) {
    size_t bytes = aligned(sizeof(MessageEntry));
    if (entry->params) bytes += aligned(sizeof(ArrayOld)) + aligned(size_t(entry->params->count) * sizeof(void*));
    return bytes;
}

// Copies the entries behind the table's values into the block and points the values at them.
bool moveEntries(StashTable table, BlockCursor* cursor, std::unordered_map<const MessageEntry*, MessageEntry*>* moved) {
    StashTableIterator it;
    StashElement element;
    stashGetIterator(table, &it);
    while (stashGetNextElement(&it, &element)) {
        const auto* from = static_cast<const MessageEntry*>(stashElementGetValue(element));
        MessageEntry*& to = (*moved)[from];
        if (!to) {
            to = static_cast<MessageEntry*>(cursor->take(sizeof(MessageEntry)));
            if (!to) return false;
            *to = *from;
            // Taken from the table being walked, whose keys are already in the block. The messages
            // table must therefore go first: starting with the by-text table would store the text
            // as the key.
            to->key = static_cast<const char*>(stashElementGetKey(element));
            if (from->params) {
                auto* params = static_cast<ArrayOld*>(cursor->take(sizeof(ArrayOld)));
                auto** items = static_cast<void**>(cursor->take(size_t(from->params->count) * sizeof(void*)));
                // A list with no elements needs no storage, so a null items pointer counts as
                // failure only when the count is above zero.
                if (!params || (from->params->count && !items)) return false;
                params->count = params->capacity = from->params->count;
                params->items = items;
                if (from->params->count)
                    std::memcpy(items, from->params->items, size_t(from->params->count) * sizeof(void*));
                to->params = params;
            }
        }
        stashElementSetValue(element, to);
    }
    return true;
}

void releaseBlock(MessageStore* store) {
    sharedHeapReleaseMemory(static_cast<SharedHeapBlock*>(store->sharedHandle));
    store->sharedHandle = nullptr;
}

}  // namespace

// Tries to take over tables that another client has published. False means the caller must load
// the store itself; if sharedHandle is then set, this client is the first one and is expected to
// fill the block through msSharedPublish.
bool msSharedAttach(MessageStore* store, const char* blockName) {
    // Edit stores stay private, because their entries are larger and are changed in place.
    if (!store || !blockName || store->editMode) return false;
    SharedHeapBlock* block = nullptr;
    const int result = sharedHeapAcquireEx(&block, blockName, __FILE__, __LINE__);
    if (result == kSharedHeapFirstCaller) {
        // Kept on the store until msSharedPublish fills the block or destroyMessageStore releases
        // it. The heap lock is not given up here; those two functions unlock it.
        store->sharedHandle = block;
        return false;
    }
    if (result != kSharedHeapAttached) return false;
    const auto* header = static_cast<const SharedStoreHeader*>(block->data);
    // A block without a usable header is treated as not published, and the reference just acquired
    // is given back.
    if (!header || block->size < sizeof(SharedStoreHeader) || !header->messages) {
        sharedHeapLock(blockName, __FILE__, __LINE__);
        sharedHeapReleaseMemory(block);
        sharedHeapUnlock();
        return false;
    }
    clearTables(store);
    store->messages = header->messages;
    store->byText = header->byText;
    store->texts = header->texts;
    store->paramNames = header->paramNames;
    store->twoTexts = header->twoTexts != 0;
    store->emptyTextIndex = header->emptyTextIndex;
    store->sharedReady = true;
    store->sharedHandle = block;
    return true;
}

// Copies a loaded store into the shared block and then switches the store over to that copy. On
// false the store keeps its private tables and remains usable, so the loader can ignore the
// result.
bool msSharedPublish(MessageStore* store, const char* blockName) {
    if (!store || !blockName || store->sharedReady) return false;
    if (!store->sharedHandle) {
        // A reload or rebuild: the block is looked up only now. Another client's copy is of
        // older texts; ours stays private.
        SharedHeapBlock* block = nullptr;
        const int result = sharedHeapAcquireEx(&block, blockName, __FILE__, __LINE__);
        if (result == kSharedHeapAttached) {
            sharedHeapLock(blockName, __FILE__, __LINE__);
            sharedHeapReleaseMemory(block);
            sharedHeapUnlock();
        }
        // Only the first caller gets a block it may fill; otherwise there is nothing to publish
        // into.
        if (result != kSharedHeapFirstCaller) return false;
        store->sharedHandle = block;
    }
    auto* block = static_cast<SharedHeapBlock*>(store->sharedHandle);
    // Reached with the heap lock held, so both the block and the lock must be given up before
    // leaving.
    if (store->editMode || !store->messages || !store->texts || !store->paramNames) {
        releaseBlock(store);
        sharedHeapUnlock();
        return false;
    }
    StashTable messages = withCopiedKeys(store->messages);
    StashTable byText = store->byText ? withCopiedKeys(store->byText) : nullptr;
    // This sum has to cover what the cursor hands out below, piece by piece and with the same
    // rounding: pieces of 20 and 40 bytes count as 32 + 48 = 80, not 60 rounded to 64.
    size_t bytes = aligned(sizeof(SharedStoreHeader)) + aligned(strTableGetPackedSize(store->texts)) +
                   aligned(strTableGetPackedSize(store->paramNames)) + aligned(stashGetCopySize(messages)) +
                   (byText ? aligned(stashGetCopySize(byText)) : 0);
    {
        StashTableIterator it;
        StashElement element;
        stashGetIterator(messages, &it);
        // Only the messages table is walked, since the by-text table refers to the same entries
        // and moveEntries copies each one once.
        while (stashGetNextElement(&it, &element))
            bytes += entryBytes(static_cast<const MessageEntry*>(stashElementGetValue(element)));
    }
    bool done = false;
    if (bytes <= UINT32_MAX && sharedHeapAllocMemory(block, bytes)) {
        BlockCursor cursor{static_cast<char*>(block->data), static_cast<char*>(block->data) + bytes};
        auto* header = static_cast<SharedStoreHeader*>(cursor.take(sizeof(SharedStoreHeader)));
        const size_t textBytes = strTableGetPackedSize(store->texts);
        const size_t nameBytes = strTableGetPackedSize(store->paramNames);
        header->texts = strTableCopyToBlock(textBytes, cursor.take(textBytes), store->texts);
        header->paramNames = strTableCopyToBlock(nameBytes, cursor.take(nameBytes), store->paramNames);
        header->messages = stashTableCopy(messages, &takeFromCursor, &cursor);
        header->byText = byText ? stashTableCopy(byText, &takeFromCursor, &cursor) : nullptr;
        std::unordered_map<const MessageEntry*, MessageEntry*> moved;
        // The && chain fixes the order: both tables must exist before their entries move, and
        // messages go before byText so that entry keys come from the right table.
        done = header->texts && header->paramNames && header->messages && (!byText || header->byText) &&
               moveEntries(header->messages, &cursor, &moved) &&
               (!header->byText || moveEntries(header->byText, &cursor, &moved));
        if (done) {
            // The text indices stay valid in the block because the entries are copied with their
            // index values unchanged, so the empty-text index carries over too.
            header->twoTexts = store->twoTexts;
            header->emptyTextIndex = store->emptyTextIndex;
            // Set only after the copying has succeeded; from here on the string tables are shared
            // and must not grow.
            strTableSetReadOnly(header->texts);
            strTableSetReadOnly(header->paramNames);
        } else {
            releaseBlock(store);
        }
    } else {
        // The heap removed the record.
        store->sharedHandle = nullptr;
    }
    stashTableDestroy(messages);
    if (byText) stashTableDestroy(byText);
    if (done) {
        const auto* header = static_cast<const SharedStoreHeader*>(block->data);
        // Saved because clearTables resets it to -1. The private tables can go now, as the shared
        // ones hold the same content.
        const int emptyText = store->emptyTextIndex;
        store->sharedHandle = nullptr;  // clearTables keeps it; it is set again below
        clearTables(store);
        store->messages = header->messages;
        store->byText = header->byText;
        store->texts = header->texts;
        store->paramNames = header->paramNames;
        store->emptyTextIndex = emptyText;
        store->sharedReady = true;
        store->sharedHandle = block;
    }
    // Unlocked at the very end, after the header is complete and this store has switched over.
    sharedHeapUnlock();
    return done;
}

// ---- Parsers ----

bool messageStoreParseFile(MessageStore* store, int flags, const char* text, const char* fileName) {
    if (!text || !store) return false;
    if (!store->messages) initMessageStore(store, store->locale, store->prefix);
    if (!fileName) fileName = kMsMemoryFileName;
    replaceString(&store->fileName, fileName);
    const char* p = text;
    if (std::strncmp(p, kUtf8Signature, kUtf8SignatureLength) == 0) p += kUtf8SignatureLength;
    int line = 1;
    // Passes over a run of line breaks, counting lines as it goes. For "\r\n\n" the CR counts, the
    // LF after it does not, and the last LF does, so line grows by 2 and blank lines are included.
    auto skipBreaks = [&]() {
        char before = '\0';
        while (isLineBreak(*p)) {
            line += startsLineBreak(p, before);
            before = *p++;
        }
    };
    skipBreaks();
    // parseMessageLine stops at a line break or the end, so after skipBreaks p is at the start of
    // a line with content or at the terminator.
    while (*p) {
        const char* lineEnd = nextLineBreak(p);
        p = parseMessageLine(store, flags, p, lineEnd, fileName, &line);
        skipBreaks();
    }
    return true;
}

bool messageStoreReadTypesFile(const char* text, MessageStore* store, int flags, const char* fileName) {
    if (!text || !store) return false;
    if (!store->messages) initMessageStore(store, store->locale, store->prefix);
    if (!fileName) fileName = kMsMemoryFileName;
    int line = 0;
    std::string lineText;
    for (const char* p = text; *p;) {
        ++line;
        // A line buffer of 1,024 bytes: a longer line continues as the next one.
        const char* lf = std::strchr(p, '\n');
        size_t length = lf ? size_t(lf - p) + 1 : std::strlen(p);
        if (length > size_t(kMsTypesLineMax)) length = kMsTypesLineMax;
        lineText.assign(p, length);
        p += length;
        // The break is removed only when it made it into this piece; a CR goes only together with
        // its LF.
        if (!lineText.empty() && lineText.back() == '\n') {
            lineText.pop_back();
            if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
        }
        parseTypesLine(store, flags, lineText, fileName, line);
    }
    return true;
}

bool msLoadFromMemory(MessageStore* store, const char* text) {
    return messageStoreParseFile(store, 0, text, kMsMemoryFileName);
}

bool msReadTypesFromMemory(MessageStore* store, const char* text) {
    return messageStoreReadTypesFile(text, store, 0, kMsMemoryFileName);
}

bool msLoadFiles(const char* messageFile, MessageStore* store, int flags, const char* typesFile) {
    if (!messageFile || !store) return false;
    char* text = msFileAlloc(messageFile, nullptr);
    bool ok = messageStoreParseFile(store, flags, text, messageFile);
    // Freed before the result is tested, so both outcomes release it. A null pointer from a failed
    // load is fine for free.
    std::free(text);
    if (!ok) return false;
    // Read after the messages, because its lines are matched to keys already in the store.
    if (typesFile) {
        char* types = msFileAlloc(typesFile, nullptr);
        ok = messageStoreReadTypesFile(types, store, flags, typesFile);
        std::free(types);
    }
    return ok;
}

// ---- Bin cache ----

char* msBinPath(char* buffer, size_t size, const char* binName, int locale, int flags) {
    bufPrintf(buffer, int(size), kMsBinPathFormat, (flags & MSLOAD_SERVER_BIN) ? kServerBinFolder : "",
              binName ? binName : "", locGetCode(locale));
    return buffer;
}

// Clears the store before reading, and again after a failure, so the caller gets either the
// complete bin or an empty store.
bool msReadBin(MessageStore* store, SimpleBuf* buffer) {
    if (!store || !buffer) return false;
    clearTables(store);
    if (readBinInto(store, buffer)) return true;
    clearTables(store);
    return false;
}

// The field order here must match readBinInto, and a change of layout needs a new kMsBinVersion so
// that older bins are refused. Key "Hi" without parameters takes 4 + 2 + 4 + 4 + 4 = 18 bytes; one
// parameter makes it 22.
bool msWriteBin(const MessageStore* store, SimpleBuf* buffer) {
    if (!store || !buffer || !store->messages || !store->texts || !store->paramNames) return false;
    putU32(buffer, kMsBinVersion);
    strTableWrite(buffer, store->texts);
    strTableWrite(buffer, store->paramNames);
    // Records in key order: the same texts always give the same bin.
    std::vector<const MessageEntry*> entries;
    entries.reserve(stashGetValidElementCount(store->messages));
    StashTableIterator it;
    StashElement element;
    stashGetIterator(store->messages, &it);
    while (stashGetNextElement(&it, &element)) {
        entries.push_back(static_cast<const MessageEntry*>(stashElementGetValue(element)));
    }
    std::sort(entries.begin(), entries.end(), [](const MessageEntry* a, const MessageEntry* b) {
        return nocase::compare(a->key, b->key) < 0;
    });
    putU32(buffer, uint32_t(entries.size()));
    for (const MessageEntry* entry : entries) {
        size_t keyLength = std::strlen(entry->key);
        putU32(buffer, uint32_t(keyLength));
        // Written without its terminator; the reader adds one as it copies the key.
        SimpleBufWrite(buffer, keyLength, entry->key);
        putU32(buffer, uint32_t(entry->textIndex));
        putU32(buffer, uint32_t(entry->secondTextIndex));
        int paramCount = entry->params ? entry->params->count : 0;
        putU32(buffer, uint32_t(paramCount));
        for (int k = 0; k < paramCount; ++k) {
            putU32(buffer, uint32_t(reinterpret_cast<intptr_t>(entry->params->items[k])));
        }
    }
    return true;
}

// ---- Loader ----

MessageStore* loadMessageStore(MessageStore** slot, const char* const* files, const char* const* folders, int locale,
                               const char* prefix, const char* binName, const char* sharedName, int flags) {
    if (!slot) return nullptr;
    MessageStore* store = msCreate((flags & MSLOAD_EDIT) != 0);
    // A store already in the slot makes this a reload, even without the flag. Reloads and rebuilds
    // skip both the shared block and the bin, and read the texts.
    bool reload = *slot || (flags & MSLOAD_RELOAD);
    bool rebuild = (flags & MSLOAD_REBUILD) != 0;
    bool haveTexts = (files && files[0]) || (folders && folders[0]);
    // A bin is a cache of the texts: whenever the texts are at hand they can stand in for it.
    bool textAllowed = !(flags & MSLOAD_BIN_ONLY) && (!binName || haveTexts);
    if (reload && *slot) {
        destroyMessageStore(*slot);
        *slot = nullptr;
    }

    char binPath[kBinPathSize] = "";
    char binDisk[kBinPathSize] = "";
    bool binFound = false;
    if (binName) {
        msBinPath(binPath, sizeof binPath, binName, locale, flags);
        binFound = msFileLocateRead(binPath, binDisk, sizeof binDisk) ||
                   msFileLocateRead(binPath, binDisk, sizeof binDisk);
        if (!binFound && !textAllowed) FatalErrorFilenamef(binPath, "Unable to locate %s", binPath);
    }

    char blockName[kBinPathSize] = "";
    if (sharedName) {
        bufPrintf(blockName, sizeof blockName, "%s-%d", sharedName, locale);
        if (!reload && !rebuild && msSharedAttach(store, blockName)) {
            store->locale = locale;
            msSetPrefix(store, prefix);
            *slot = store;
            return store;
        }
    }

    FileCollector collected;
    // The folders are scanned before the bin is considered, because the list is needed for the age
    // check as well as for loading.
    if (textAllowed && folders) {
        for (const char* const* folder = folders; *folder; ++folder) {
            msScanDataFolders(*folder, collectFile, &collected);
        }
    }

    bool fromBin = false;
    if (binName && !reload && !rebuild && binFound && !(textAllowed && binOlderThanTexts(binDisk, files, collected.files))) {
        fromBin = readBinFile(store, binDisk);
        if (!fromBin) {
            // The shared handle is moved to the fresh store. Left in place, destroyMessageStore
            // would release the block and the lock that msSharedPublish still needs.
            void* handle = store->sharedHandle;
            store->sharedHandle = nullptr;
            destroyMessageStore(store);
            store = msCreate((flags & MSLOAD_EDIT) != 0);
            store->sharedHandle = handle;
        }
    }

    if (!fromBin) {
        if (!textAllowed) FatalErrorFilenamef(binPath, "Could not load %s", binPath);
        initMessageStore(store, locale, prefix);
        if (files) {
            // files holds pairs of a message file and its types file, which may be null, and ends
            // at a null message file: {a.ms, a.types, b.ms, null, null} loads two pairs.
            for (int i = 0; files[i]; i += 2) msLoadFiles(files[i], store, flags, files[i + 1]);
        }
        // Loaded after the listed files, so a listed file wins when a key occurs in both.
        for (const std::string& file : collected.files) msLoadFiles(file.c_str(), store, flags, nullptr);
        if (binName) writeBinFile(store, binPath);
    }

    if (sharedName) msSharedPublish(store, blockName);
    // Set again here because a store read from a bin has not been through initMessageStore.
    store->locale = locale;
    msSetPrefix(store, prefix);
    *slot = store;
    return store;
}

// ---- Lookup ----

bool msAddMessage(MessageStore* store, const char* key, const char* text, const char* secondText) {
    if (!store || !key || !text) return false;
    if (!store->messages) initMessageStore(store, store->locale, store->prefix);
    // A shared store is refused because other clients read the same tables.
    if (store->sharedReady || msFindEntry(store, key)) return false;
    // A store read from a bin keeps its keys in its own block; later keys must be copied.
    if (!(stashGetCopyFlags(store->messages) & kStashCreateCopyKeys)) {
        stashTableSetFlags(store->messages, kStashCreateCopyKeys);
    }
    auto* entry = static_cast<MessageEntry*>(mpAlloc(store->entryPool));
    if (!entry) return false;
    entry->textIndex = strTableAddIndexed(store->texts, text);
    entry->secondTextIndex =
        secondText && *secondText ? strTableAddIndexed(store->texts, secondText) : emptyTextIndex(store);
    if (!stashAddPointer(store->messages, key, entry, false)) {
        mpFree(store->entryPool, entry);
        return false;
    }
    // The entry must point at the key as the table holds it, since the caller's string may be gone
    // after this call.
    const void* storedKey = nullptr;
    stashGetKey(store->messages, key, &storedKey);
    entry->key = static_cast<const char*>(storedKey);
    if (store->byText) stashAddPointer(store->byText, text, entry, false);
    return true;
}

MessageEntry* msFindEntry(MessageStore* store, const char* key) {
    if (!store || !store->messages || !key) return nullptr;
    void* entry = nullptr;
    return stashFindPointer(store->messages, key, &entry) ? static_cast<MessageEntry*>(entry) : nullptr;
}

const char* msEntryText(const MessageStore* store, const MessageEntry* entry) {
    return store && entry ? strTableGetString(store->texts, entry->textIndex) : nullptr;
}

const char* msEntrySecondText(const MessageStore* store, const MessageEntry* entry) {
    return store && entry ? strTableGetString(store->texts, entry->secondTextIndex) : nullptr;
}

const char* msFindMessage(MessageStore* store, const char* key) {
    MessageEntry* entry = msFindEntry(store, key);
    if (!entry) {
        // The functions here only raise this flag, so a caller testing a single lookup has to
        // clear it beforehand. The key itself comes back as the visible text, and a null key comes
        // back as null.
        msMessageMissing = true;
        return key;
    }
    return msEntryText(store, entry);
}

// A missing message copies the key and still returns true, as msFindMessage gives the key in its
// place. Longer text is cut to fit: with size 5, "Hello!" becomes "Hell" and its terminator.
bool msFindMessageCopy(MessageStore* store, const char* key, char* buffer, size_t size) {
    const char* text = msFindMessage(store, key);
    if (!text || !buffer || !size) return false;
    size_t n = std::strlen(text);
    if (n >= size) n = size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return true;
}

bool msHasMessage(MessageStore* store, const char* key) { return msFindEntry(store, key) != nullptr; }

int msMessageCount(const MessageStore* store) {
    return store && store->messages ? int(stashGetValidElementCount(store->messages)) : 0;
}

void localizedSetMainStore(MessageStore* store) { g_mainStore = store; }
MessageStore* localizedGetMainStore() { return g_mainStore; }

const char* localizedFindMessage(const char* key) {
    if (!key) return nullptr;
    // Works before a main store is set: the lookup then fails and gives back the key.
    return msFindMessage(g_mainStore, key);
}

// ---- Edit mode ----

bool msAddNewMessage(MessageStore* store, const char* key, const char* text, const char* comment) {
    if (!store || !store->editMode || !msAddMessage(store, key, text, nullptr)) return false;
    // Cannot be null here, since the message was just added to an edit store.
    MessageEditEntry* entry = editEntry(store, key);
    entry->editFlags |= kMsEditNew;
    replaceString(&entry->comment, comment);
    return true;
}

void msSetChanged(MessageStore* store, const char* key, bool changed) {
    if (MessageEditEntry* entry = editEntry(store, key)) {
        // Touches only its own bit, so a message can be new and changed at once.
        entry->editFlags = changed ? entry->editFlags | kMsEditChanged : entry->editFlags & ~kMsEditChanged;
    }
}

bool msIsChanged(MessageStore* store, const char* key) {
    MessageEditEntry* entry = editEntry(store, key);
    return entry && (entry->editFlags & kMsEditChanged);
}

void msSetNew(MessageStore* store, const char* key, bool isNew) {
    if (MessageEditEntry* entry = editEntry(store, key)) {
        entry->editFlags = isNew ? entry->editFlags | kMsEditNew : entry->editFlags & ~kMsEditNew;
    }
}

bool msIsNew(MessageStore* store, const char* key) {
    MessageEditEntry* entry = editEntry(store, key);
    return entry && (entry->editFlags & kMsEditNew);
}

void msSetComment(MessageStore* store, const char* key, const char* comment) {
    if (MessageEditEntry* entry = editEntry(store, key)) replaceString(&entry->comment, comment);
}

const char* msGetComment(MessageStore* store, const char* key) {
    MessageEditEntry* entry = editEntry(store, key);
    return entry ? entry->comment : nullptr;
}

void msClearEditFlags(MessageStore* store) {
    if (!store || !store->editMode || !store->messages) return;
    StashTableIterator it;
    StashElement element;
    stashGetIterator(store->messages, &it);
    while (stashGetNextElement(&it, &element)) {
        static_cast<MessageEditEntry*>(stashElementGetValue(element))->editFlags = 0;
    }
}

// Rewrites the store's file line by line: untouched lines are kept, lines of edited messages are
// replaced, and new messages are appended. The file must already exist, since its content is the
// starting point.
bool msSaveMessageStore(MessageStore* store) {
    if (!store || !store->editMode || !store->fileName) return false;
    char disk[kBinPathSize];
    if (!msFileLocateWrite(store->fileName, disk, sizeof disk)) {
        errorTrackCallSite(__FILE__, __LINE__);
        errorFilenamef(store->fileName, "Error opening %s for writing", store->fileName);
        return false;
    }
    int length = 0;
    char* old = msFileAlloc(disk, &length);
    if (!old) {
        errorTrackCallSite(__FILE__, __LINE__);
        errorFilenamef(store->fileName, "Error reading in old %s", store->fileName);
        return false;
    }
    // The parser accepts a text without the signature, but saving refuses one and leaves the file
    // as it is.
    if (size_t(length) < kUtf8SignatureLength || std::memcmp(old, kUtf8Signature, kUtf8SignatureLength) != 0) {
        consolePrintf("Unable to read file \"%s\" because it is not a UTF8 file!\n", store->fileName);
        std::free(old);
        return false;
    }
    std::string out(kUtf8Signature, kUtf8SignatureLength);
    const char* end = old + length;
    for (const char* p = old + kUtf8SignatureLength; p < end;) {
        // strcspn also stops at a null character, so the result is clamped to the end of the data.
        const char* cr = p + std::min(std::strcspn(p, "\r\n"), size_t(end - p));
        const char* next = cr < end ? cr + 1 : end;
        // Takes CR LF as one break, so the LF does not turn up as a blank line of its own.
        if (cr < end && *cr == '\r' && next < end && *next == '\n') ++next;
        std::string line(p, size_t(next - p));
        p = next;
        if (isLineBreak(line[0]) || line[0] == '#') {
            out += line;
            if (line.back() != '\n') out += '\n';
            continue;
        }
        // The tokenizer gets a copy with pointers into it, so the original line can be written
        // back exactly as it was read.
        std::string words = line;
        char* parts[kSaveLineMaxWords];
        int count = tokenizeLine(words.data(), parts, kSaveLineMaxWords, nullptr);
        if (count < 2) {
            errorTrackCallSite(__FILE__, __LINE__);
            errorFilenamef(store->fileName, "Invalid format: found %d tokens, expected 2 or more", count);
            // A line that cannot be understood is reported but kept, so saving does not lose it.
            out += line;
            continue;
        }
        MessageEditEntry* entry = editEntry(store, parts[0]);
        if (entry && (entry->editFlags & (kMsEditNew | kMsEditChanged))) {
            appendMessageLine(&out, store, &entry->base);
            // Clearing the new flag as well keeps the pass below from appending the same message a
            // second time.
            entry->editFlags &= ~(kMsEditNew | kMsEditChanged);
            continue;
        }
        out += line;
    }
    std::free(old);
    // A last line without its break would swallow the first appended line.
    bool anyNew = false;
    StashTableIterator it;
    StashElement element;
    stashGetIterator(store->messages, &it);
    while (!anyNew && stashGetNextElement(&it, &element)) {
        anyNew = static_cast<MessageEditEntry*>(stashElementGetValue(element))->editFlags & kMsEditNew;
    }
    if (anyNew && out.size() > kUtf8SignatureLength && out.back() != '\n' && out.back() != '\r') out += "\r\n";
    stashGetIterator(store->messages, &it);
    while (stashGetNextElement(&it, &element)) {
        auto* entry = static_cast<MessageEditEntry*>(stashElementGetValue(element));
        if (!(entry->editFlags & kMsEditNew)) continue;
        // The comment is written as given, with no '#' added, so its text must bring its own
        // comment mark to be skipped by the parser. Without a comment, a blank line comes before
        // the message.
        if (entry->comment) out += entry->comment;
        out += "\r\n";
        appendMessageLine(&out, store, &entry->base);
        entry->editFlags &= ~kMsEditNew;
    }
    if (!msFileWriteReplacing(disk, out.data(), out.size())) {
        errorTrackCallSite(__FILE__, __LINE__);
        errorFilenamef(store->fileName, "Error opening %s for writing", store->fileName);
        return false;
    }
    return true;
}

// ---- Command-message store ----

void cmdMsgLoad(const char* file, int locale) {
    destroyMessageStore(g_cmdStore);
    g_cmdStore = msCreate(false);
    // Must come before initMessageStore, which creates the by-text table only for a two-text
    // store.
    g_cmdStore->twoTexts = true;
    initMessageStore(g_cmdStore, locale, nullptr);
    msLoadFiles(file, g_cmdStore, 0, nullptr);
}

MessageStore* cmdMsgStore() { return g_cmdStore; }

namespace {

const char* cmdMsgFormat(int flags, const char* key, va_list args) {
    if (!key) return nullptr;
    // Formatting goes to a local string first, so an argument may point at the previous result in
    // g_cmdResult without being overwritten while it is read.
    std::string result;
    msVFormatToString(g_cmdStore, &result, key, flags, args);
    // The shared buffer only grows: to the longer of the result and the key.
    size_t keyLength = std::strlen(key);
    // The key is measured before the resize, because it may itself point into the shared buffer. A
    // result of 5 characters with a key of 12 asks for 13 bytes.
    size_t need = (result.size() > keyLength ? result.size() : keyLength) + 1;
    if (g_cmdResult.size() < need) g_cmdResult.resize(need);
    std::memcpy(g_cmdResult.data(), result.c_str(), result.size() + 1);
    return g_cmdResult.c_str();
}

}  // namespace

const char* cmdMsgTranslate(const char* key, ...) {
    va_list args;
    va_start(args, key);
    const char* out = cmdMsgFormat(0, key, args);
    va_end(args);
    return out;
}

// Same path as cmdMsgTranslate, but the flag selects the second text of the message.
const char* cmdMsgHelp(const char* key, ...) {
    va_list args;
    va_start(args, key);
    const char* out = cmdMsgFormat(MSPRINTF_SECOND_TEXT, key, args);
    va_end(args);
    return out;
}

// Reverse lookup: text takes the place of the key and the flag tells the formatter to search by
// text.
const char* cmdMsgKeyFromText(const char* text, ...) {
    va_list args;
    va_start(args, text);
    const char* out = cmdMsgFormat(MSPRINTF_BY_TEXT, text, args);
    va_end(args);
    return out;
}
