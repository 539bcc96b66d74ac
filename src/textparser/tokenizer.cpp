// The text tokenizer every data file is read with: a fixed window over a file or a string,
// include directives, comments, quoted, multi-line and escaped strings, define substitution and
// line-aware peeks.
#include "textparser/tokenizer.h"

#include "core/nocase.h"
#include "core/pathutil.h"
#include "core/staticdefine.h"
#include "core/stringutil.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "system/error.h"
#include "system/loadprogress.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>

const char kTokenizerEndOfLine[] = "\n";

namespace {

enum class TokenKind : uint8_t { Plain, Quoted, MultiLine, Escaped };

// Character classes of the scanner.
constexpr uint8_t kSeparator = 1;   // blank, comma, LF, tab, CR
constexpr uint8_t kPlainEnd = 2;    // what ends a plain token: a separator, '"' or NUL

constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> c{};
    for (unsigned char s : {' ', ',', '\n', '\t', '\r'}) c[s] = kSeparator | kPlainEnd;
    c['"'] = kPlainEnd;
    c[0] = kPlainEnd;
    return c;
}
constexpr std::array<uint8_t, 256> kClass = makeClasses();

inline bool isSeparator(unsigned char c) { return kClass[c] & kSeparator; }
inline bool endsPlain(unsigned char c) { return kClass[c] & kPlainEnd; }

bool g_errorFlag = false;
FileList* g_fileList = nullptr;
char g_location[kTokenizerLocationSize];

}  // namespace

struct TokenizerSource {
    FileWrapper* file = nullptr;     // null for a string source
    // Source offset of window[0] while this source is current; the offset to go on from while
    // an included source sits above it.
    int64_t windowOffset = 0;
    int64_t readOffset = 0;          // a file's read position
    TokenizerSource* including = nullptr;
    int tokenLine = 1;
    int runningLine = 1;
    int64_t lastLineFeed = -1;       // source offset of the last line feed passed
    bool tokenSeen = false;          // a token (or an include) was read from this source
    bool isString = false;
    const char* text = nullptr;
    int64_t length = -1;             // measured on the first refill
    char path[kTokenizerPathMax + 1] = {};
};

struct Tokenizer {
    TokenizerSource* source = nullptr;
    int depth = 0;                   // included sources above the first
    int includes = 0;                // include directives followed so far
    TokenizerDefineLookup defineLookup = nullptr;
    const void* defineContext = nullptr;
    const StaticDefine* fieldDefines = nullptr;

    int pos = 0;                     // scan position in the window
    int valid = 0;                   // bytes of source text in the window
    int partOffset = 0;              // of tokenizerPeekPart inside the current token

    bool lineBreakPassed = false;
    bool quoteStartsHere = false;
    bool lineBreakPending = false;
    bool quotePending = false;
    bool inComment = false;          // a comment line runs on past the window

    // The current token, once scanned: its text stays cut in the window (or the escaped
    // buffer) until it is consumed, so peeking again returns it without scanning.
    bool haveToken = false;
    TokenKind kind = TokenKind::Plain;
    const char* token = nullptr;
    int tokenEnd = 0;                // where consuming it moves the scan position

    // The window and the buffer of unescaped text, each capacity + 1 bytes. The capacity starts
    // at kTokenizerWindowSize and grows only for a single token that does not fit in it.
    int capacity = 0;
    char* window = nullptr;
    char* escaped = nullptr;
    // The line the current token starts on, taken as the source's token line when it is
    // consumed: a token peeked after a line break does not move the place messages name.
    int scannedLine = 1;

    ~Tokenizer() {
        delete[] window;
        delete[] escaped;
    }
};

namespace {

int64_t absoluteOffset(const Tokenizer* t, int index) { return t->source->windowOffset + index; }

// A string source copies one byte less than a file reads.
int windowCapacity(const Tokenizer* t) { return t->source->isString ? t->capacity - 1 : t->capacity; }

// The window holds as much as a refill brings, so the source may go on past its end.
bool windowFull(const Tokenizer* t) { return t->valid >= windowCapacity(t); }

bool allocateWindow(Tokenizer* t, int capacity) {
    char* window = new (std::nothrow) char[static_cast<size_t>(capacity) + 1];
    char* escaped = new (std::nothrow) char[static_cast<size_t>(capacity) + 1];
    if (!window || !escaped) {
        delete[] window;
        delete[] escaped;
        return false;
    }
    if (t->window) std::memcpy(window, t->window, static_cast<size_t>(t->valid) + 1);
    delete[] t->window;
    delete[] t->escaped;
    t->window = window;
    t->escaped = escaped;
    t->capacity = capacity;
    return true;
}

// A token longer than the window: the text the writer produces for a long value must read back
// whole, so the window doubles (up to kTokenizerWindowMax) until the token fits.
bool growWindow(Tokenizer* t) {
    if (t->capacity >= kTokenizerWindowMax) return false;
    int capacity = t->capacity > kTokenizerWindowMax / 2 ? kTokenizerWindowMax : 2 * t->capacity;
    return allocateWindow(t, capacity);
}

size_t readFully(FileWrapper* f, char* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        size_t r = x_fread(out + got, 1, n - got, f);
        if (r == 0) break;
        got += r;
    }
    return got;
}

// Moves the window so that it starts at source offset windowOffset + at, and the scan position
// to 0. A file read on from where the window ends keeps the bytes already in view (they are
// still the file's: tokens are cut only behind the scan position); fresh reads seek.
void refill(Tokenizer* t, int at, bool fresh = false) {
    TokenizerSource* s = t->source;
    int64_t start = s->windowOffset + at;
    if (s->isString) {
        if (s->length < 0) s->length = static_cast<int64_t>(std::strlen(s->text));
        int64_t n = s->length - start;
        if (n < 0) n = 0;
        if (n > windowCapacity(t)) n = windowCapacity(t);
        if (n) std::memmove(t->window, s->text + start, static_cast<size_t>(n));
        t->valid = static_cast<int>(n);
    } else {
        int kept = 0;
        if (!fresh && at >= 0 && at <= t->valid && s->readOffset == s->windowOffset + t->valid) {
            kept = t->valid - at;
            if (kept) std::memmove(t->window, t->window + at, static_cast<size_t>(kept));
        } else if (x_fseek(s->file, start, SEEK_SET) == 0) {
            s->readOffset = start;
        } else {
            s->readOffset = -1;   // unreadable from here: the source ends
        }
        size_t got = 0;
        if (s->readOffset >= 0)
            got = readFully(s->file, t->window + kept, static_cast<size_t>(t->capacity - kept));
        if (s->readOffset >= 0) s->readOffset += static_cast<int64_t>(got);
        t->valid = kept + static_cast<int>(got);
    }
    s->windowOffset = start;
    t->window[t->valid] = '\0';
    t->pos = 0;
}

void addToFileList(const char* path) {
    if (g_fileList) fileListAddSorted(path, g_fileList, 0);
}

enum class OpenResult { Opened, Missing, Empty, Unicode };

// Opens a file source and applies the encoding signature: UTF-16 is refused, a UTF-8 signature
// skipped. The window is not touched: an include that fails leaves the including file in view.
OpenResult openFileSource(const char* path, TokenizerSource** out) {
    *out = nullptr;
    if (!path || std::strlen(path) > static_cast<size_t>(kTokenizerPathMax)) return OpenResult::Missing;
    FileWrapper* f = fileOpen(path, "rb");
    if (!f) return OpenResult::Missing;
    unsigned char head[3] = {};
    size_t n = readFully(f, reinterpret_cast<char*>(head), 3);
    if (n == 0) {
        x_fclose(f);
        return OpenResult::Empty;
    }
    if (n >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
        x_fclose(f);
        ErrorFilenamef(path, "Tokenizer: %s is a unicode file and cannot be opened\n", path);
        return OpenResult::Unicode;
    }
    auto* s = new TokenizerSource;
    s->file = f;
    s->readOffset = static_cast<int64_t>(n);
    if (n == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        verbosePrintf("Tokenizer: skipping UTF-8 header on %s\n", path);
        s->windowOffset = 3;
    }
    std::snprintf(s->path, sizeof s->path, "%s", path);
    addToFileList(path);
    *out = s;
    return OpenResult::Opened;
}

void destroySource(TokenizerSource* s) {
    if (s->file) x_fclose(s->file);
    delete s;
}

// Reading goes on in the including source where its include directive ended.
bool popSource(Tokenizer* t) {
    TokenizerSource* done = t->source;
    if (!done->including) return false;
    t->source = done->including;
    destroySource(done);
    --t->depth;
    refill(t, 0, true);
    t->lineBreakPassed = true;
    t->inComment = false;
    return true;
}

void passLineFeed(Tokenizer* t, int index) {
    ++t->source->runningLine;
    t->source->lastLineFeed = absoluteOffset(t, index);
}

void setToken(Tokenizer* t, TokenKind kind, const char* text, int end) {
    t->haveToken = true;
    t->kind = kind;
    t->token = text;
    t->tokenEnd = end;
    t->source->tokenSeen = true;
}

// Lexical errors name the line of the token being scanned, which is not yet the token line.
const char* scanLocation(const Tokenizer* t) {
    std::snprintf(g_location, sizeof g_location, "%s, line %i", t->source->path, t->scannedLine);
    return g_location;
}

// Found: the token is current. Failed: reported, and scanning resumes where the error put it.
// NeedRoom: the window ended before the token did while the source goes on; nothing reported.
enum class Scan { Found, Failed, NeedRoom };

void reportNoEndOfString(Tokenizer* t) {
    ErrorFilenamef(t->source->path, "Tokenizer: no end of string found in %s\n", scanLocation(t));
    parserSetErrorFlag();
}

// A quoted string whose text starts at index start (just after its opening quote). Failed when
// it has no closing quote on its line: scanning resumes at that line feed.
Scan scanQuoted(Tokenizer* t, int start) {
    char* begin = t->window + start;
    char* limit = t->window + t->valid;
    for (char* p = begin; p < limit; ++p) {
        if (*p == '"') {
            *p = '\0';
            setToken(t, TokenKind::Quoted, begin, static_cast<int>(p - t->window) + 1);
            return Scan::Found;
        }
        if (*p == '\n') {
            reportNoEndOfString(t);
            t->pos = static_cast<int>(p - t->window);
            return Scan::Failed;
        }
    }
    if (windowFull(t)) return Scan::NeedRoom;
    reportNoEndOfString(t);
    t->pos = t->valid;
    return Scan::Failed;
}

void reportUnclosed(Tokenizer* t) {
    ErrorFilenamef(t->source->path, "Tokenizer: no end of multi-line string started on %s, line %i\n",
                   t->source->path, t->scannedLine);
    parserSetErrorFlag();
    t->pos = t->valid;
}

// "<<" at index at: the text up to ">>", without one line break right after the opening pair.
Scan scanMultiLine(Tokenizer* t, int at) {
    int i = at + 2;
    if (t->window[i] == '\n') {
        passLineFeed(t, i);
        ++i;
    } else if (t->window[i] == '\r' && t->window[i + 1] == '\n') {
        passLineFeed(t, i + 1);
        i += 2;
    }
    int begin = i;
    for (; i < t->valid; ++i) {
        char c = t->window[i];
        if (c == '\n') {
            passLineFeed(t, i);
        } else if (c == '>' && t->window[i + 1] == '>') {
            t->window[i] = '\0';
            t->window[i + 1] = '\0';
            // A file written on Windows reads as text would: its CR LF line ends are LF.
            char* text = t->window + begin;
            text[strCrLfToLf(text, size_t(i - begin))] = '\0';
            setToken(t, TokenKind::MultiLine, text, i + 2);
            return Scan::Found;
        }
    }
    return Scan::NeedRoom;
}

// Backslash pairs decoded from [in, end) into out; answers the length written.
int unescapeRange(char* out, const char* in, const char* end) {
    char* o = out;
    while (in < end) {
        char c = *in++;
        if (c == '<' && in < end && *in == '&') {
            ++in;   // an opening pair is dropped
            continue;
        }
        if (c == '\\' && in < end) {
            char e = *in++;
            *o++ = e == 'n' ? '\n' : e == 'r' ? '\r' : e;
            continue;
        }
        *o++ = c;
    }
    *o = '\0';
    return static_cast<int>(o - out);
}

// "<&" at index at: the text up to the first "&>", unescaped into the second buffer.
Scan scanEscaped(Tokenizer* t, int at) {
    for (int i = at + 2; i < t->valid; ++i) {
        char c = t->window[i];
        if (c == '\n') {
            passLineFeed(t, i);
        } else if (c == '&' && t->window[i + 1] == '>') {
            unescapeRange(t->escaped, t->window + at + 2, t->window + i);
            setToken(t, TokenKind::Escaped, t->escaped, i + 2);
            return Scan::Found;
        }
    }
    return Scan::NeedRoom;
}

// Brings a token starting at index at that runs past the window's end into view whole: the
// window moves to its start, or, when it starts there already, grows. False when it cannot.
bool makeRoom(Tokenizer* t, int at) {
    if (at > 0) {
        refill(t, at);
        return true;
    }
    if (!growWindow(t)) return false;
    refill(t, 0);
    return true;
}

bool atLineStart(const Tokenizer* t, int index) {
    return !t->source->tokenSeen || absoluteOffset(t, index) == t->source->lastLineFeed + 1;
}

bool startsInclude(const Tokenizer* t, int at) {
    return at + 8 <= t->valid && nocase::compareN(t->window + at, "include ", 8) == 0 && atLineStart(t, at);
}

// "include " at index at. Answers false when the window had to move to the directive's start
// (the caller scans again from there); otherwise the directive is done and the scan goes on.
bool scanInclude(Tokenizer* t, int at) {
    TokenizerSource* s = t->source;
    int i = at + 8;
    while (i < t->valid && (t->window[i] == ' ' || t->window[i] == '\t')) ++i;
    int nameStart = i;
    while (!isSeparator(static_cast<unsigned char>(t->window[i])) && t->window[i] != '\0') ++i;
    int nameEnd = i;
    if (nameEnd >= t->valid && windowFull(t)) {
        if (at > 0) {
            refill(t, at);
            return false;
        }
        ErrorFilenamef(s->path, "Tokenizer: error reading include file name in %s, line %i\n", s->path,
                       s->runningLine);
        parserSetErrorFlag();
        t->pos = at + 8;
        return true;
    }
    s->tokenSeen = true;
    char name[kTokenizerPathMax + 1];
    int length = nameEnd - nameStart;
    t->pos = nameEnd;
    if (length > kTokenizerPathMax) {
        ErrorFilenamef(s->path, "Tokenizer: error opening include file %.*s referenced in %s, line %i\n",
                       length, t->window + nameStart, s->path, s->runningLine);
        parserSetErrorFlag();
        return true;
    }
    std::memcpy(name, t->window + nameStart, static_cast<size_t>(length));
    name[length] = '\0';
    forwardSlashes(name);
    if (FolderCacheIsExcluded(name)) {
        addToFileList(name);
        return true;
    }
    if (t->depth >= kTokenizerIncludeDepthMax) {
        ErrorFilenamef(s->path, "Tokenizer: include file %s nested too deeply in %s, line %i\n", name, s->path,
                       s->runningLine);
        parserSetErrorFlag();
        return true;
    }
    if (t->includes >= kTokenizerIncludeCountMax) {
        ErrorFilenamef(s->path, "Tokenizer: too many include files, %s not read in %s, line %i\n", name,
                       s->path, s->runningLine);
        parserSetErrorFlag();
        return true;
    }
    ++t->includes;
    TokenizerSource* child = nullptr;
    OpenResult r = openFileSource(name, &child);
    if (r == OpenResult::Empty) return true;   // nothing to read in it
    if (r != OpenResult::Opened) {
        if (r == OpenResult::Missing)
            ErrorFilenamef(s->path, "Tokenizer: error opening include file %s referenced in %s, line %i\n", name,
                           s->path, s->runningLine);
        parserSetErrorFlag();
        return true;
    }
    s->windowOffset = absoluteOffset(t, nameEnd);
    child->including = s;
    t->source = child;
    ++t->depth;
    refill(t, 0, true);
    t->lineBreakPassed = true;
    return true;
}

// Scans up to the next token and makes it current; false at the end of all input.
bool scan(Tokenizer* t) {
    for (;;) {
        if (t->pos >= t->valid || t->pos > kTokenizerScanLimit) {
            refill(t, t->pos);
            if (t->valid == 0) {
                if (t->quoteStartsHere) {
                    t->quoteStartsHere = false;
                    t->scannedLine = t->source->runningLine;
                    reportNoEndOfString(t);
                }
                if (popSource(t)) continue;
                t->inComment = false;
                return false;
            }
        }
        if (t->quoteStartsHere) {
            // The previous token ended at this string's opening quote.
            t->quoteStartsHere = false;
            if (t->pos > kTokenizerQuotedLimit) refill(t, t->pos);
            t->scannedLine = t->source->runningLine;
            Scan r = scanQuoted(t, t->pos);
            if (r == Scan::Found) return true;
            if (r == Scan::NeedRoom) {
                // The window moves to the text; its opening quote stays behind the position.
                if (makeRoom(t, t->pos)) {
                    t->quoteStartsHere = true;
                    continue;
                }
                reportNoEndOfString(t);
                t->pos = t->valid;
            }
            continue;
        }
        if (t->inComment) {
            const void* lf = std::memchr(t->window + t->pos, '\n', static_cast<size_t>(t->valid - t->pos));
            if (lf) {
                t->pos = static_cast<int>(static_cast<const char*>(lf) - t->window);
                t->inComment = false;
            } else {
                t->pos = t->valid;
            }
            continue;
        }

        // Separators run up to the NUL after the window's text at the latest.
        const auto* w = reinterpret_cast<const unsigned char*>(t->window);
        int p = t->pos;
        while (isSeparator(w[p])) {
            if (w[p] == '\n') {
                t->lineBreakPassed = true;
                passLineFeed(t, p);
            }
            ++p;
        }
        t->pos = p;
        const unsigned char c = w[p];
        if (c == '\0') {
            if (p < t->valid) ++t->pos;   // a NUL byte in the text separates too
            continue;
        }
        if (p > kTokenizerScanLimit) continue;   // the window moves to this token first

        int at = t->pos;
        char next = t->window[at + 1];
        if (c == '"') {
            if (at > kTokenizerQuotedLimit) {
                refill(t, at);
                at = 0;
            }
            t->scannedLine = t->source->runningLine;
            Scan r = scanQuoted(t, at + 1);
            if (r == Scan::Found) return true;
            if (r == Scan::NeedRoom && !makeRoom(t, at)) {
                reportNoEndOfString(t);
                t->pos = t->valid;
            }
            continue;
        }
        if (c == '<' && (next == '<' || next == '&')) {
            if (at > kTokenizerLongStringLimit) {
                refill(t, at);
                at = 0;
            }
            TokenizerSource* s = t->source;
            t->scannedLine = s->runningLine;
            int lines = s->runningLine;
            int64_t lastLineFeed = s->lastLineFeed;
            Scan r = next == '<' ? scanMultiLine(t, at) : scanEscaped(t, at);
            if (r == Scan::Found) return true;
            if (windowFull(t) && makeRoom(t, at)) {
                // Scanned again from its start: the line feeds inside count once.
                s->runningLine = lines;
                s->lastLineFeed = lastLineFeed;
                continue;
            }
            reportUnclosed(t);
            continue;
        }
        if (c == '#' || (c == '/' && next == '/')) {
            if (at > kTokenizerQuotedLimit) refill(t, at);
            t->inComment = true;
            continue;
        }
        if ((c == 'i' || c == 'I') && startsInclude(t, at)) {
            scanInclude(t, at);
            continue;
        }

        // A plain token.
        t->scannedLine = t->source->runningLine;
        int end = at;
        while (!endsPlain(static_cast<unsigned char>(t->window[end]))) ++end;
        if (end >= t->valid && windowFull(t)) {
            if (makeRoom(t, at)) continue;   // read it whole from the window's start
            ErrorFilenamef(t->source->path, "Tokenizer: token too long in %s\n", scanLocation(t));
            parserSetErrorFlag();
            t->pos = t->valid;
            continue;
        }
        int after = end;
        const char ender = t->window[end];
        if (end < t->valid) {
            if (ender == '\n') {
                t->lineBreakPending = true;
                passLineFeed(t, end);
            } else if (ender == '"') {
                t->quotePending = true;
            }
            t->window[end] = '\0';
            after = end + 1;
        }
        setToken(t, TokenKind::Plain, t->window + at, after);
        return true;
    }
}

const char* substituteDefines(const Tokenizer* t, const char* text) {
    if (t->defineLookup) {
        if (const char* v = t->defineLookup(t->defineContext, text)) return v;
    }
    if (t->fieldDefines) {
        if (const char* v = StaticDefineLookup(t->fieldDefines, text)) return v;
    }
    return text;
}

}  // namespace

// ---- Creation ----

Tokenizer* tokenizerCreateFile(const char* path, bool quiet) {
    TokenizerSource* s = nullptr;
    switch (openFileSource(path, &s)) {
    case OpenResult::Opened: break;
    case OpenResult::Missing: verbosePrintf("Tokenizer: couldn't open %s\n", path ? path : ""); return nullptr;
    case OpenResult::Empty:
        if (!quiet) ErrorFilenamef(path, "Tokenizer: %s is empty\n", path);
        return nullptr;
    case OpenResult::Unicode: return nullptr;
    }
    auto* t = new (std::nothrow) Tokenizer;
    if (!t || !allocateWindow(t, kTokenizerWindowSize)) {
        delete t;
        destroySource(s);
        return nullptr;
    }
    t->source = s;
    refill(t, 0, true);
    return t;
}

Tokenizer* TokenizerCreateString(const char* text, int length) {
    if (!text || length == 0 || (length < 0 && !text[0])) {
        Errorf("Empty string passed into TokenizerCreateString()");
        return nullptr;
    }
    auto* t = new (std::nothrow) Tokenizer;
    if (!t || !allocateWindow(t, kTokenizerWindowSize)) {
        delete t;
        return nullptr;
    }
    auto* s = new TokenizerSource;
    s->isString = true;
    s->text = text;
    s->length = length;
    t->source = s;
    refill(t, 0, true);
    return t;
}

void tokenizerDestroy(Tokenizer* t) {
    if (!t) return;
    while (TokenizerSource* s = t->source) {
        t->source = s->including;
        destroySource(s);
    }
    delete t;
}

// ---- Tokens ----

const char* tokenizerPeek(Tokenizer* t, bool ignoreLineBreaks) {
    if (!t) return nullptr;
    if (!t->haveToken && !scan(t)) return nullptr;
    if (!ignoreLineBreaks && t->lineBreakPassed) return kTokenizerEndOfLine;
    // Defines are looked up at every peek: the field's list may change between two of them.
    return t->kind == TokenKind::Plain ? substituteDefines(t, t->token) : t->token;
}

const char* tokenizerGet(Tokenizer* t, bool ignoreLineBreaks) {
    const char* token = tokenizerPeek(t, ignoreLineBreaks);
    if (!token) return nullptr;
    if (!ignoreLineBreaks && t->lineBreakPassed) {
        t->lineBreakPassed = false;
        return kTokenizerEndOfLine;
    }
    t->pos = t->tokenEnd;
    t->haveToken = false;
    t->source->tokenLine = t->scannedLine;
    t->partOffset = 0;
    t->lineBreakPassed = t->lineBreakPending;
    t->quoteStartsHere = t->quotePending;
    t->lineBreakPending = false;
    t->quotePending = false;
    return token;
}

namespace {

// The part of the current token at the piece offset; whether it reaches the token's end.
const char* currentPart(Tokenizer* t, int* length, bool* last) {
    *last = true;
    const char* token = tokenizerPeek(t, false);
    if (!token || token == kTokenizerEndOfLine || t->kind != TokenKind::Plain) {
        if (length) *length = token ? static_cast<int>(std::strlen(token)) : 0;
        return token;
    }
    int size = static_cast<int>(std::strlen(token));
    if (t->partOffset >= size) {
        Errorf("Internal tokenizer error");
        if (length) *length = size;
        return token;
    }
    const char* part = token + t->partOffset;
    int n = 1;
    if (*part != '(' && *part != ')') {
        while (part[n] && part[n] != '(' && part[n] != ')') ++n;
    }
    *last = t->partOffset + n >= size;
    if (length) *length = n;
    return part;
}

}  // namespace

const char* tokenizerPeekPart(Tokenizer* t, int* length) {
    bool last;
    return currentPart(t, length, &last);
}

const char* tokenizerGetPart(Tokenizer* t, int* length) {
    bool last;
    int n = 0;
    const char* part = currentPart(t, &n, &last);
    if (length) *length = n;
    if (!part) return nullptr;
    if (last) {
        tokenizerGet(t, false);
    } else {
        t->partOffset += n;
    }
    return part;
}

bool tokenizerCurrentIsString(Tokenizer* t) {
    return tokenizerPeek(t, true) && t->kind != TokenKind::Plain;
}

// ---- Places and settings ----

const char* tokenizerFileName(const Tokenizer* t) { return t && t->source ? t->source->path : ""; }

int tokenizerLine(const Tokenizer* t) { return t && t->source ? t->source->tokenLine : 0; }

bool tokenizerReadsFile(const Tokenizer* t) { return t && t->source && !t->source->isString; }

const char* tokenizerLocation(const Tokenizer* t) {
    if (!t || !t->source) {
        g_location[0] = '\0';
        return g_location;
    }
    std::snprintf(g_location, sizeof g_location, "%s, line %i", t->source->path, t->source->tokenLine);
    return g_location;
}

void tokenizerSetDefineContext(Tokenizer* t, TokenizerDefineLookup lookup, const void* context) {
    if (!t) return;
    t->defineLookup = lookup;
    t->defineContext = context;
}

void tokenizerSetStaticDefines(Tokenizer* t, const StaticDefine* list) {
    if (t) t->fieldDefines = list;
}

void tokenizerSetFileList(FileList* list) { g_fileList = list; }

// ---- Escaped strings ----

int tokenizerEscape(char* out, const char* text) {
    char* o = out;
    *o++ = '<';
    *o++ = '&';
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '\n': *o++ = '\\'; *o++ = 'n'; break;
        case '\r': *o++ = '\\'; *o++ = 'r'; break;
        case '&':
        case '>':
        case '\\': *o++ = '\\'; *o++ = *p; break;
        default: *o++ = *p; break;
        }
    }
    *o++ = '&';
    *o++ = '>';
    *o = '\0';
    return static_cast<int>(o - out);
}

int tokenizerUnescape(char* out, const char* escaped) {
    if (!escaped) {
        *out = '\0';
        return 0;
    }
    // Ends where the tokenizer ends an escaped string: at the first "&>".
    const char* end = escaped;
    while (*end && !(end[0] == '&' && end[1] == '>')) ++end;
    return unescapeRange(out, escaped, end);
}

// ---- The parser's side ----

int parserUnrecognizedToken(Tokenizer* t) {
    const char* token = tokenizerGet(t, true);
    ErrorFilenamef(tokenizerFileName(t), "Parser: unrecognized token %s in %s\n", token ? token : "",
                   tokenizerLocation(t));
    parserSetErrorFlag();
    return 1;
}

void parserSetErrorFlag() { g_errorFlag = true; }
void parserClearErrorFlag() { g_errorFlag = false; }
bool parserErrorFlag() { return g_errorFlag; }
