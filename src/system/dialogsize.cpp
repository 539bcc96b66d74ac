// Text measures that the dialogs use to size their windows to the message they show.
#include "system/dialogsize.h"

#include <cstring>

int countLines(const char* text) {
    int lines = 1;
    if (!text) return lines;
    for (const char* p = text; *p; ++p)
        if (*p == '\n') ++lines;
    return lines;
}

int longestWordLen(const char* text) {
    if (!text) return 0;
    int longest = 0, run = 0;
    for (const char* p = text;; ++p) {
        if (*p == ' ' || *p == '\0') {
            if (run > longest) longest = run;
            run = 0;
            if (!*p) break;
        } else {
            ++run;
        }
    }
    return longest;
}

int dialogTextFitLength(const char* text, int max) {
    if (!text || max <= 0) return 0;
    std::size_t n = std::strlen(text);
    if (n <= std::size_t(max)) return int(n);
    // A continuation byte at the cut belongs to the character before it.
    while (max > 0 && (static_cast<unsigned char>(text[max]) & 0xC0) == 0x80) --max;
    return max;
}

std::string dialogWrapLines(const char* text, int columns) {
    std::string out;
    if (!text) return out;
    if (columns < 1) return text;
    int lineLength = 0;
    for (const char* p = text; *p;) {
        if (*p == '\n') {
            out += '\n';
            lineLength = 0;
            ++p;
            continue;
        }
        const char* end = p;
        while (*end && *end != ' ' && *end != '\n') ++end;
        const int word = int(end - p);
        if (lineLength > 0 && lineLength + 1 + word > columns) {
            out += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            out += ' ';
            ++lineLength;
        }
        out.append(p, size_t(word));
        lineLength += word;
        p = end;
        // The blanks between words: one stands for them, or the break does.
        if (*p == ' ') {
            while (*p == ' ') ++p;
            if (!*p || *p == '\n') continue;
        }
    }
    return out;
}
