// Text measures that the dialogs use to size their windows to the message they show.
#include "system/dialogsize.h"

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
