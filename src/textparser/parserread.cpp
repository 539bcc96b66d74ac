// Value readers of the text form.
#include "textparser/parserread.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/nocase.h"
#include "net/sock.h"
#include "system/error.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"
#include "textparser/tokenstore.h"

namespace {

// Five base-85 digits cover 32 bits, since 85^5 is 4437053125 and 2^32 is 4294967296.
constexpr int kRawDigitBase = 85;
// Digits 0 to 84 run from 'y' down to '%'. 'z' lies just above that range, which leaves it free to
// mark a group of zero bytes.
constexpr int kRawDigitTop = 121;   // the character of digit d is 121 - d
constexpr int kRawCommaDigit = 77;  // written as '$': a ',' would split the token

// The format takes the offending text first and the location second. Value readers still return a
// number after calling this, so the error flag is the only sign the record loop gets that the
// field failed.
void report(Tokenizer* tokenizer, const char* format, const char* text) {
    ErrorFilenamef(tokenizerFileName(tokenizer), format, text, tokenizerLocation(tokenizer));
    parserSetErrorFlag();
}

void reportPlace(Tokenizer* tokenizer, const char* format) {
    ErrorFilenamef(tokenizerFileName(tokenizer), format, tokenizerLocation(tokenizer));
    parserSetErrorFlag();
}

// The signed 64-bit conversion and whether it took the whole text without overflow.
bool wholeInt64(const char* text, int64_t* value) {
    char* end = nullptr;
    // strtoll sets errno only on failure, so a stale ERANGE would make a good number look
    // overflowed.
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    *value = v;
    // The value is stored even when this is false: "12x" yields 12 and an empty text 0, and
    // callers pass those on after reporting.
    return errno == 0 && end != text && *end == '\0';
}

}  // namespace

// Peeks before taking, so a missing value leaves the end-of-line marker in place for whoever
// closes the line. The marker is recognised by its address, not by its text.
const char* parserNextValue(Tokenizer* tokenizer) {
    const char* token = tokenizerPeek(tokenizer, false);
    if (!token || token == kTokenizerEndOfLine) {
        ErrorFilenamef(tokenizerFileName(tokenizer),
                       "Parser: missing parameter value in %s, line %i\n",
                       tokenizerFileName(tokenizer), tokenizerLine(tokenizer));
        parserSetErrorFlag();
        return nullptr;
    }
    return tokenizerGet(tokenizer, false);
}

bool parserLineHasValue(Tokenizer* tokenizer) {
    const char* token = tokenizerPeek(tokenizer, false);
    return token && token != kTokenizerEndOfLine;
}

// Stops in front of the end-of-line marker without taking it; the caller still has to consume
// that.
void parserSkipLine(Tokenizer* tokenizer) {
    while (parserLineHasValue(tokenizer))
        tokenizerGet(tokenizer, false);
}

// Returns a usable number even after an error: "3000000000" is reported and gives 2147483647, and
// null is reported and gives 0.
int parserParseInt(Tokenizer* tokenizer, const char* text) {
    int64_t v = 0;
    bool whole = text && wholeInt64(text, &v);
    // The conversion is 32 bits wide: larger values stop at its limits.
    if (v > INT32_MAX) v = INT32_MAX, whole = false;
    if (v < INT32_MIN) v = INT32_MIN, whole = false;
    if (!whole)
        report(tokenizer, "Parser: got %s, expected integer value in %s\n", text ? text : "");
    return int(v);
}

uint32_t parserParseUInt(Tokenizer* tokenizer, const char* text) {
    bool whole = false;
    uint64_t v = 0;
    if (text) {
        char* end = nullptr;
        errno = 0;
        v = std::strtoull(text, &end, 10);
        whole = errno == 0 && end != text && *end == '\0';
        // strtoull accepts a minus sign after leading blanks and negates in 64 bits, so the sign
        // has to be looked for in the text itself.
        const char* digits = text;
        while (*digits == ' ' || *digits == '\t')
            ++digits;
        // "-1" arrives as 2^64 - 1, has magnitude 1 and becomes 4294967295 without an error.
        // "-5000000000" has a magnitude beyond 32 bits, so it is reported and gives 4294967295 as
        // well.
        if (*digits == '-') {
            // A negated 32-bit value wraps, as the 32-bit conversion does, while it fits.
            uint64_t magnitude = 0u - v;
            if (magnitude > UINT32_MAX)
                v = UINT32_MAX, whole = false;
            else
                v = uint32_t(0u - uint32_t(magnitude));
        } else if (v > UINT32_MAX) {
            v = UINT32_MAX, whole = false;
        }
    }
    if (!whole)
        report(tokenizer, "Parser: got %s, expected integer value in %s\n", text ? text : "");
    return uint32_t(v);
}

// On overflow strtoll returns the nearest 64-bit limit, which is passed back after the report.
int64_t parserParseInt64(Tokenizer* tokenizer, const char* text) {
    int64_t v = 0;
    if (!text || !wholeInt64(text, &v))
        report(tokenizer, "Parser: got %s, expected integer value in %s\n", text ? text : "");
    return v;
}

double parserParseFloat(Tokenizer* tokenizer, const char* text) {
    double v = 0;
    bool whole = false;
    if (text) {
        char* end = nullptr;
        errno = 0;
        v = std::strtod(text, &end);
        whole = errno == 0 && end != text && *end == '\0';
    }
    if (!whole) report(tokenizer, "Parser: got %s, expected float value in %s\n", text ? text : "");
    return v;
}

uint32_t parserParseIP(const char* text, Tokenizer* tokenizer) {
    uint32_t ip = text ? ipFromString(text) : 0;
    if (!ip && !(text && nocase::equal(text, "0.0.0.0")))
        report(tokenizer, "Parser: got %s, expected IP String in the form of x.x.x.x in %s\n",
               text ? text : "");
    return ip;
}

// Decodes exactly count bytes from a 'U' followed by groups of five digits, lowest digit first,
// each group giving four bytes, lowest byte first. For count 4, "Uxyyyy" has the digits 1, 0, 0,
// 0, 0 and gives the bytes 1, 0, 0, 0. When it returns false, dest may already hold the groups
// decoded before the error.
bool parserDecodeRaw(void* dest, Tokenizer* tokenizer, const char* token, int count,
                     bool tolerant) {
    auto* out = static_cast<unsigned char*>(dest);
    if (!token || token[0] != 'U') {
        reportPlace(tokenizer, "Parser: raw data missing head token in %s\n");
        return false;
    }
    const char* p = token + 1;
    for (int at = 0; at < count; at += 4) {
        int n = count - at < 4 ? count - at : 4;
        // One 'z' fills a whole group, including a short last one.
        if (*p == 'z') {
            std::memset(out + at, 0, size_t(n));
            ++p;
            continue;
        }
        // A short last group of n bytes takes n + 1 digits, which is enough because 85^2 exceeds
        // 2^8, 85^3 exceeds 2^16 and 85^4 exceeds 2^24.
        int want = n == 4 ? 5 : n + 1;
        uint64_t value = 0, scale = 1;
        int got = 0;
        for (; got < want && *p; ++got, ++p) {
            int c = static_cast<unsigned char>(*p);
            int digit;
            if (c == '$') {
                digit = kRawCommaDigit;
            } else {
                // The fifth digit of a word can be at most 82: a larger one cannot fit 32 bits.
                int lowest = got == 4 ? '\'' : '%';
                // 82 * 85^4 is 4280451250 and still fits 32 bits; 83 * 85^4 is 4332651875 and does
                // not.
                if (c > kRawDigitTop || c < lowest) {
                    reportPlace(tokenizer, "Parser: raw data has invalid characters in %s\n");
                    return false;
                }
                digit = kRawDigitTop - c;
            }
            value += uint64_t(digit) * scale;
            scale *= kRawDigitBase;
            // The limit on the fifth digit is not enough alone: 82 there with large lower digits
            // still passes 2^32. The sum is kept in 64 bits so that this shows instead of
            // wrapping.
            if (value > UINT32_MAX) {
                reportPlace(tokenizer, "Parser: raw data token overflow in %s\n");
                return false;
            }
        }
        if (got < want) {
            // A tolerant read drops the digits of the unfinished group and zeroes from that group
            // to the end. With count 8 and seven digits, the first four bytes are kept and the
            // last four become zero.
            if (tolerant) {
                std::memset(out + at, 0, size_t(count - at));
                return true;
            }
            reportPlace(tokenizer, n == 4 ? "Parser: raw data underrun in %s\n"
                                          : "Parser: raw data overrun or underrun in %s\n");
            return false;
        }
        // Shifting bytes out one by one gives the same result on any host byte order.
        for (int i = 0; i < n; ++i)
            out[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
    if (*p && !tolerant) {
        reportPlace(tokenizer, "Parser: raw data overrun in %s\n");
        return false;
    }
    return true;
}

// ================= Records =================================================================

namespace {

// A count rather than a flag, so that nested or overlapping reads keep lookups off until the last
// of them ends.
std::atomic<int> g_noFileLookups{0};

bool fileLookupsOff() {
    return g_noFileLookups.load(std::memory_order_relaxed) > 0;
}

// The standard handler of unknown keywords, in the shape of the record reader's callback.
int reportUnknownToken(Tokenizer* tokenizer, const char*, void*) {
    return parserUnrecognizedToken(tokenizer);
}

int typeOfRow(const ParseTableRow& row) {
    return tokenTypeOf(row.type);
}

// The info row carries the structure's name: it is never a keyword. Only IGNORE rows are info
// rows; bit 24 of another row is its precision byte (MINBITS 1, HUNDRETHS), which must not
// make the field unreadable from text.
bool isInfoRow(const ParseTableRow& row) {
    return typeOfRow(row) == TOK_IGNORE && (row.type & kTokenInfoRowBit);
}

// Returns the first row whose name matches without regard to case, or -1. With duplicate names the
// later rows are never reached from text.
int findRow(const ParseTableRow* table, const char* keyword) {
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (isInfoRow(table[i]) || !table[i].name) continue;
        if (nocase::equal(table[i].name, keyword)) return i;
    }
    return -1;
}

// The USEDFIELD row's bit array after preread: one bit per row of the table.
struct UsedBits {
    uint32_t* words = nullptr;
    int count = 0;  // words

    // Row 37 sets bit 5 of word 1. Rows beyond the array, or a record without one, are passed over
    // silently. The words belong to the record, not to this view.
    void set(int row) const {
        if (words && row / 32 < count) words[row / 32] |= 1u << (row % 32);
    }
};

UsedBits usedBitsOf(const ParseTableRow* table, int row, void* rec) {
    UsedBits bits;
    if (row < 0) return bits;
    bits.words = *static_cast<uint32_t**>(tokenStoreField(row, table, rec));
    // The row's param is the offset, within the record, of the array's size in bytes: 12 bytes
    // make 3 words, enough for 96 rows.
    int32_t bytes = *reinterpret_cast<const int32_t*>(static_cast<const char*>(rec) +
                                                       table[row].param);
    bits.count = bits.words && bytes > 0 ? bytes / 4 : 0;
    return bits;
}

}  // namespace

void parserNoFileLookupsBegin() {
    // The static installs the hook once, on the first call. It stays installed afterwards, and the
    // count alone decides its answer.
    static const bool installed = (errorSetVersionControlOffHook(fileLookupsOff), true);
    (void)installed;
    g_noFileLookups.fetch_add(1, std::memory_order_relaxed);
}

// Must be called once for each Begin; a missing call leaves lookups off for the rest of the
// process.
void parserNoFileLookupsEnd() {
    g_noFileLookups.fetch_sub(1, std::memory_order_relaxed);
}

// Nonzero means the field's reader has met the end of the whole record. A type with no text reader
// consumes nothing and returns 0, so values on its line are then reported as extra.
int parserReadField(Tokenizer* tokenizer, const ParseTableRow* table, int row, void* rec,
                    ParserUnknownTokenFn callback) {
    TokenParseFn parse = tokenWalker(table[row].type).parse;
    if (!parse) return 0;
    const StaticDefine* defines = tokenDefineList(table, row);
    if (defines) tokenizerSetStaticDefines(tokenizer, defines);
    int ended = parse(tokenizer, table, row, rec, 0, callback);
    // The list applies to this field alone; left set, its names would also be substituted in the
    // fields that follow.
    if (defines) tokenizerSetStaticDefines(tokenizer, nullptr);
    return ended;
}

// Consumes the end-of-line marker after a field. A leftover value is reported and the rest of its
// line dropped, so reading resumes at the next line's keyword.
void parserEndFieldLine(Tokenizer* tokenizer) {
    const char* token = tokenizerGet(tokenizer, false);
    if (!token || token == kTokenizerEndOfLine) return;
    ErrorFilenamef(tokenizerFileName(tokenizer), "Parser: extra parameter value %s in %s\n", token,
                   tokenizerLocation(tokenizer));
    parserSkipLine(tokenizer);
    parserSetErrorFlag();
    tokenizerGet(tokenizer, false);  // the end of the line
}

// Reads one record in three steps: every row's preread, the values on the opening line, then one
// keyword line after another until a row ends the record, the callback declines or the text runs
// out. Errors do not stop it; later fields are still read and only the result turns false.
bool ParserReadTokenizer(Tokenizer* tokenizer, const ParseTableRow* table, void* rec,
                         ParserUnknownTokenFn callback) {
    if (!tokenizer || !table || !rec) return false;
    int usedRow = -1, endRow = -1;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        const TokenTypeInfo& info = tokenTypeOfRow(table[i]);
        if (info.preread) info.preread(table, i, rec, tokenizer);
        int type = typeOfRow(table[i]);
        if (type == TOK_USEDFIELD_X && usedRow < 0) usedRow = i;
        if (type == TOK_END && endRow < 0) endRow = i;
    }
    // Has to follow the loop above, because the array's pointer and size are taken from the record
    // as the prereads left them.
    UsedBits used = usedBitsOf(table, usedRow, rec);

    // The opening line's values. Their problems are reported but do not fail the record.
    bool ended = false;
    // Values go to the STRUCTPARAM rows in table order. When the line has fewer values, the
    // remaining rows keep what preread gave them and are not marked used.
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (!(table[i].type & STRUCTPARAM)) continue;
        const char* token = tokenizerPeek(tokenizer, false);
        if (!token || token == kTokenizerEndOfLine) continue;
        used.set(i);
        if (parserReadField(tokenizer, table, i, rec, callback)) ended = true;
    }
    if (ended) return true;
    // An end row named "\n" makes a one-line record, so the following lines belong to the
    // enclosing reader.
    if (endRow >= 0 && std::strcmp(table[endRow].name ? table[endRow].name : "", "\n") == 0)
        return true;

    bool ok = true;
    for (;;) {
        // Cleared for each entry so that every field is judged alone and ok gathers the results.
        // This also discards what the opening line raised, which is why its errors do not fail the
        // record.
        parserClearErrorFlag();
        const char* token = tokenizerPeek(tokenizer, true);
        // Running out of text ends the record without an error of its own, even when the table has
        // an end row that was never met.
        if (!token) {
            ok = ok && !parserErrorFlag();
            break;
        }
        int row = findRow(table, token);
        if (row < 0) {
            // The keyword has only been peeked, so a callback that returns true must consume it,
            // or the loop meets it again. Without a callback, an unknown keyword quietly ends the
            // record and stays for the caller.
            bool goOn = callback && callback(tokenizer, token, rec);
            ok = ok && !parserErrorFlag();
            if (!goOn) break;
            continue;
        }
        used.set(row);
        tokenizerGet(tokenizer, true);
        int recordEnded = parserReadField(tokenizer, table, row, rec, callback);
        // A nested record reads its own lines, its closing one included.
        if (!recordEnded && typeOfRow(table[row]) != TOK_EMBEDDEDSTRUCT)
            parserEndFieldLine(tokenizer);
        ok = ok && !parserErrorFlag();
        if (recordEnded) break;
    }
    // Raises the flag again, since a later good field may have cleared it. An enclosing record
    // reads the flag to learn that its nested record failed.
    if (!ok) parserSetErrorFlag();
    return ok;
}

bool ParserReadText(const char* text, const ParseTableRow* table, void* rec) {
    if (!text) return false;
    parserNoFileLookupsBegin();
    bool ok = false;
    if (Tokenizer* tokenizer = TokenizerCreateString(text, -1)) {
        ok = ParserReadTokenizer(tokenizer, table, rec, reportUnknownToken);
        tokenizerDestroy(tokenizer);
    }
    parserNoFileLookupsEnd();
    return ok;
}

// Reads the record between the next "<&" and "&>". The cursor moves past the closing mark before
// parsing, so a caller can go on to the next record even if this one fails; with marks missing or
// nothing between them it stays put.
bool ParserReadTextEscaped(const char** cursor, const ParseTableRow* table, void* rec) {
    if (!cursor || !*cursor) return false;
    const char* open = std::strstr(*cursor, "<&");
    const char* close = open ? std::strstr(open + 2, "&>") : nullptr;
    if (!close) return false;
    std::string text(size_t(close - open) + 1, '\0');
    text.resize(size_t(tokenizerUnescape(text.data(), open)));
    if (text.empty()) {
        ParserReadText("", table, rec);  // refused with the tokenizer's error
        return false;
    }
    *cursor = close + 2;
    return ParserReadText(text.c_str(), table, rec);
}

// ---- Function calls ----

namespace {

// The part is given by pointer and length, so it is copied and terminated here. calloc leaves the
// child list null, ready for the first push. Both blocks come from the C heap and must be released
// with free.
FunctionCallNode* newCallNode(const char* text, int length) {
    auto* node = static_cast<FunctionCallNode*>(std::calloc(1, sizeof(FunctionCallNode)));
    node->text = static_cast<char*>(std::malloc(size_t(length) + 1));
    std::memcpy(node->text, text, size_t(length));
    node->text[length] = '\0';
    return node;
}

// Reports before skipping, while the location is still that of the refused part.
void refuseCallLine(Tokenizer* tokenizer, const char* format) {
    reportPlace(tokenizer, format);
    parserSkipLine(tokenizer);
}

}  // namespace

// Builds a tree from one line: "a(b c) d" gives the nodes a and d, with b and c as children of a.
// Nodes read before a refusal stay in the caller's list, which owns them. Levels still open at the
// end of the line are accepted.
bool parserReadFunctionCall(Tokenizer* tokenizer, FunctionCallNode*** nodes) {
    struct Level {
        FunctionCallNode*** nodes;
        FunctionCallNode* last;  // the node read last on this level, whose children "(" opens
    };
    // Levels are kept here rather than on the call stack: a line of nothing but openings must
    // not exhaust it.
    std::vector<Level> levels{{nodes, nullptr}};
    for (;;) {
        int length = 0;
        const char* part = tokenizerPeekPart(tokenizer, &length);
        if (!part || part == kTokenizerEndOfLine) return true;
        // A parenthesis inside a quoted string is ordinary text and becomes a node.
        bool paren = length == 1 && (*part == '(' || *part == ')') &&
                     !tokenizerCurrentIsString(tokenizer);
        // This reference dies with the push or pop below, so level must not be used after either.
        Level& level = levels.back();
        if (paren && *part == ')') {
            tokenizerGetPart(tokenizer, &length);
            // A closing parenthesis with no matching opening ends the call; whatever follows it on
            // the line is left for the caller.
            if (levels.size() == 1) return true;
            levels.pop_back();
        } else if (paren) {
            tokenizerGetPart(tokenizer, &length);
            if (!level.last) {
                refuseCallLine(tokenizer, "Parser: open paren without function name in %s\n");
                return false;
            }
            // The top level counts too: with a limit of 3, "a(b(c" is read and a third opening is
            // refused.
            if (int(levels.size()) >= kFunctionCallDepthMax) {
                refuseCallLine(tokenizer, "Parser: function call nested too deeply in %s\n");
                return false;
            }
            // Nodes are allocated one by one, so the address of a node's child list stays valid
            // while the lists and the level stack grow.
            levels.push_back({&level.last->children, nullptr});
        } else {
            // Copied while the part is only peeked, before the tokenizer moves on.
            FunctionCallNode* node = newCallNode(part, length);
            eaPush(level.nodes, node);
            level.last = node;
            tokenizerGetPart(tokenizer, &length);
        }
    }
}
