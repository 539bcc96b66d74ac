// Value writers of the text form.
#include "textparser/parserwrite.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "core/estring.h"
#include "core/simplebuf.h"
#include "core/staticdefine.h"
#include "core/stuffbuff.h"
#include "file/file.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"
#include "textparser/tokenizer.h"

namespace {

constexpr int kRawDigitBase = 85;
constexpr char kRawZeroWord = 'z';
constexpr int kRawDigitTop = 121;  // a digit d is written as the character 121 - d

void writeNumberText(FileWrapper* out, const char* text, const StaticDefine* defines) {
    const char* name = defines ? StaticDefineRevLookupText(defines, text) : nullptr;
    parserWriteRawText(out, name ? name : text);
}

bool needsEscape(const char* text) {
    return std::strpbrk(text, "\n\r\"") != nullptr;
}

bool needsQuotes(const char* text) {
    if (!text[0] || text[0] == '#' || text[0] == '/' || text[0] == '<') return true;
    return std::strpbrk(text, " ,\n\r\t") != nullptr;
}

// A function call's text is split at parentheses unless it is a string of its own.
void writeText(FileWrapper* out, const char* text, bool quoteParens) {
    if (!text) text = "";
    if (needsEscape(text)) {
        std::string escaped(2 * std::strlen(text) + 5, '\0');
        escaped.resize(size_t(tokenizerEscape(escaped.data(), text)));
        parserWriteRawText(out, escaped.c_str());
    } else if (needsQuotes(text) || (quoteParens && std::strpbrk(text, "()"))) {
        parserWriteRawText(out, "\"");
        parserWriteRawText(out, text);
        parserWriteRawText(out, "\"");
    } else {
        parserWriteRawText(out, text);
    }
}

// A StuffBuff behind a wrapped file, for text made in memory.
class MemoryText {
public:
    MemoryText() {
        growBufInit(128, &buffer_);
        file_ = fileOpenStuffBuff(&buffer_);
    }
    ~MemoryText() {
        x_fclose(file_);
        growBufFree(&buffer_);
    }
    MemoryText(const MemoryText&) = delete;
    MemoryText& operator=(const MemoryText&) = delete;
    FileWrapper* file() { return file_; }
    const char* text() const { return buffer_.text ? buffer_.text : ""; }
    int length() const { return buffer_.length; }

private:
    StuffBuff buffer_{};
    FileWrapper* file_ = nullptr;
};

bool writtenRow(uint32_t type, uint32_t includeMask, uint32_t excludeMask) {
    if (type & REDUNDANTNAME) return false;
    if (includeMask && !(type & includeMask)) return false;
    return !(excludeMask && (type & excludeMask));
}

// Types whose values, written without their keyword, begin with their own blank: arrays (a
// blank before each element) and FLAGS (its set bits as a list). Single values do not.
bool writesOwnBlank(uint32_t type) {
    return tokenHandlerFamily(type) != kTokenFamilySingle || tokenTypeOf(type) == TOK_FLAGS;
}

}  // namespace

void parserWriteRawText(FileWrapper* out, const char* text) {
    if (out && text && text[0]) x_fwrite(text, 1, std::strlen(text), out);
}

void parserEndLine(FileWrapper* out) {
    parserWriteRawText(out, "\r\n");
}

void parserWriteLine(int indent, FileWrapper* out, const char* text, bool endLine) {
    for (int i = 0; i < indent; ++i)
        parserWriteRawText(out, "\t");
    parserWriteRawText(out, text);
    if (endLine) parserEndLine(out);
}

void parserWriteString(FileWrapper* out, const char* text) {
    writeText(out, text, false);
}

void parserWriteInt(FileWrapper* out, int value, const StaticDefine* defines) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    writeNumberText(out, text, defines);
}

void parserWriteInt64(FileWrapper* out, int64_t value, const StaticDefine* defines) {
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    writeNumberText(out, text, defines);
}

void parserWriteUInt(FileWrapper* out, uint32_t value, const StaticDefine* defines) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    writeNumberText(out, text, defines);
}

void parserWriteFloat(FileWrapper* out, float value, const StaticDefine* defines) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", double(value));
    writeNumberText(out, text, defines);
}

void parserEncodeRaw(int count, FileWrapper* out, const void* bytes) {
    auto* data = static_cast<const unsigned char*>(bytes);
    std::string text = "U";
    for (int at = 0; at < count; at += 4) {
        int n = count - at < 4 ? count - at : 4;
        uint32_t word = 0;
        for (int i = 0; i < n; ++i)
            word |= uint32_t(data[at + i]) << (8 * i);
        if (!word) {
            text += kRawZeroWord;
            continue;
        }
        int digits = n + 1 < 5 ? n + 1 : 5;
        for (int d = 0; d < digits; ++d) {
            char c = char(kRawDigitTop - int(word % kRawDigitBase));
            text += c == ',' ? '$' : c;  // a comma would split the token
            word /= kRawDigitBase;
        }
    }
    parserWriteRawText(out, text.c_str());
}

void parserWriteFunctionCall(FileWrapper* out, FunctionCallNode* const* nodes) {
    bool first = true;
    for (int i = 0, n = eaSize(&nodes); i < n; ++i) {
        const FunctionCallNode* node = nodes[i];
        if (!node || !node->text || !node->text[0]) continue;
        if (!first) parserWriteRawText(out, ", ");
        first = false;
        writeText(out, node->text, true);
        if (eaSize(&node->children)) {
            parserWriteRawText(out, "( ");
            parserWriteFunctionCall(out, node->children);
            parserWriteRawText(out, " )");
        }
    }
}

// ---- Records ----

int ParserWriteText(FileWrapper* out, const ParseTableRow* table, const void* rec, int indent,
                    uint32_t includeMask, uint32_t excludeMask) {
    if (!table || !rec) return 1;
    // The caller has written the record's keyword on a line of its own unless at the top.
    bool lineOpen = indent >= 0;
    int startRow = -1, endRow = -1;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        uint32_t type = table[i].type;
        if (tokenTypeOf(type) == TOK_START && startRow < 0) startRow = i;
        if (tokenTypeOf(type) == TOK_END && endRow < 0) endRow = i;
        if (!(type & STRUCTPARAM) || !writtenRow(type, includeMask, excludeMask)) continue;
        if (!writesOwnBlank(type)) parserWriteRawText(out, " ");
        if (TokenWriteTextFn op = tokenWalker(type).writetext)
            op(out, table, i, rec, 0, 0, indent, includeMask, excludeMask);
        lineOpen = true;
    }
    if (startRow >= 0) {
        parserEndLine(out);
        parserWriteLine(indent, out, table[startRow].name, true);
        lineOpen = false;
    }
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        uint32_t type = table[i].type;
        int token = tokenTypeOf(type);
        if ((type & STRUCTPARAM) || token == TOK_START || token == TOK_END) continue;
        if (!writtenRow(type, includeMask, excludeMask)) continue;
        if (lineOpen) {
            parserEndLine(out);
            lineOpen = false;
        }
        if (TokenWriteTextFn op = tokenWalker(type).writetext)
            op(out, table, i, rec, 0, 1, indent, includeMask, excludeMask);
    }
    const char* endName = endRow >= 0 && table[endRow].name ? table[endRow].name : nullptr;
    if (endName && std::strcmp(endName, "\n") == 0) return 1;  // the caller ends the line
    if (lineOpen) parserEndLine(out);
    if (endName) parserWriteLine(indent, out, endName, true);
    parserEndLine(out);
    return 1;
}

int ParserWriteTextFile(const char* path, const ParseTableRow* table, const void* rec) {
    if (!path) return 0;
    MemoryText text;
    ParserWriteText(text.file(), table, rec, -1, 0, 0);
    // The serialisation buffer writes its file whole beside the old one and renames it over:
    // a failed write leaves the old file, and is reported as a failure.
    SimpleBuf* buffer = SimpleBufOpenWrite(path);
    if (!buffer) return 0;
    bool ok = SimpleBufWrite(buffer, size_t(text.length()), text.text()) == size_t(text.length());
    ok = SimpleBufClose(buffer) && ok;
    return ok ? 1 : 0;
}

int ParserWriteTextString(char** string, const ParseTableRow* table, const void* rec) {
    MemoryText text;
    int result = ParserWriteText(text.file(), table, rec, -1, 0, 0);
    if (string) estrAppendBytes(string, text.text(), text.length());
    return result;
}

int ParserWriteTextEscaped(char** string, const ParseTableRow* table, const void* rec) {
    MemoryText text;
    int result = ParserWriteText(text.file(), table, rec, -1, 0, 0);
    std::string escaped(2 * size_t(text.length()) + 5, '\0');
    escaped.resize(size_t(tokenizerEscape(escaped.data(), text.text())));
    if (string) estrAppendBytes(string, escaped.data(), int(escaped.size()));
    return result;
}
