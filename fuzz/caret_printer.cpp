// Fuzzes the overlays' caret printer: any text (caret codes, tabs, gauges, rules, bytes that are
// not UTF-8) is measured and printed without touching memory outside its copy, and the measured
// height is the line count times the line height.
#include <string>

#include "devtools/entdebugtext.h"
#include "fuzzutil.h"
#include "graphics/colorbox.h"
#include "ui/sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 30000) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    int measured[2] = {0, 0};
    entDebugPrintColoredText(text.c_str(), 10, 700, 1.0f, 10, -1, 0, 255, measured);
    size_t lines = 1;
    for (char c : text.substr(0, text.find('\0'))) lines += c == '\n';
    if (text.find('\0') == std::string::npos && size < size_t(kEntDebugCopyMax))
        fuzz::check(measured[1] == int(lines) * 10);
    fuzz::check(measured[0] >= 0);
    entDebugPrintColoredText(text.c_str(), 10, 700, 1.5f, 11, int(size % 13) - 2, int(size % 11), 200, nullptr);
    frameBoxesReset();
    spriteListReset();
    return 0;
}
