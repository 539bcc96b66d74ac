// Value writers of the text form.
#include "textparser/parserwrite.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/staticdefine.h"
#include "file/file.h"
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
    if (!text) text = "";
    if (needsEscape(text)) {
        std::string escaped(2 * std::strlen(text) + 5, '\0');
        escaped.resize(size_t(tokenizerEscape(escaped.data(), text)));
        parserWriteRawText(out, escaped.c_str());
    } else if (needsQuotes(text)) {
        parserWriteRawText(out, "\"");
        parserWriteRawText(out, text);
        parserWriteRawText(out, "\"");
    } else {
        parserWriteRawText(out, text);
    }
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
