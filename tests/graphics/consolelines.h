// The console's lines while a test looks at them.
#pragma once

#include <string>

#include "file/conprint.h"

namespace gfxtest {

class ConsoleLines {
public:
    ConsoleLines() {
        text_().clear();
        conSetLinePrinter([](const char* line) { text_() += std::string(line) + "\n"; });
    }
    ~ConsoleLines() { conSetLinePrinter(nullptr); }
    const std::string& text() const { return text_(); }

private:
    static std::string& text_() {
        static std::string s;
        return s;
    }
};

}  // namespace gfxtest
