// The application shell's console lines, for the library below it: conPrintf formats a text and
// hands it, line by line, to the printer the shell installs (its debug console or the chat
// window); until one is installed the lines go to standard output.
#include "file/conprint.h"

#include "system/strprintf.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <memory>

namespace {

std::atomic<ConsoleLinePrinter> g_printer{nullptr};

}  // namespace

void conSetLinePrinter(ConsoleLinePrinter printer) { g_printer.store(printer); }

int conPrintf(const char* format, ...) {
    auto text = std::make_unique<char[]>(kConPrintfBufferSize);
    va_list args;
    va_start(args, format);
    int n = bufVPrintf(text.get(), kConPrintfBufferSize, -1, format, args);
    va_end(args);
    ConsoleLinePrinter printer = g_printer.load();
    // A line feed ends a line; text after the last one is a line of its own.
    char* line = text.get();
    while (*line) {
        char* end = std::strchr(line, '\n');
        if (end) *end = '\0';
        if (printer) printer(line);
        else consolePrintf("%s\n", line);
        if (!end) break;
        line = end + 1;
    }
    return n < 0 ? int(std::strlen(text.get())) : n;
}
