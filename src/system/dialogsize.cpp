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
