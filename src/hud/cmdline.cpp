// Quoted console lines.
#include "hud/cmdline.h"

#include <cstring>

#include "app/cmdparse.h"

namespace {
// Builds a console line from a verb and quoted arguments and hands it to the parser or the test
// runner; a refused argument stops it before either sees it.
void (*g_runner)(const char* line) = nullptr;
}  // namespace

bool cmdArgSafe(const char* text) {
    if (!text || std::strstr(text, "$$")) return false;
    // Bytes are read unsigned, so UTF-8 bytes from 0x80 up aren't taken for negative values that
    // would fail the 0x20 test.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p == '"' || *p < 0x20 || *p == 0x7F) return false;
    return true;
}

bool cmdLineBuild(std::string* out, const char* verb, std::initializer_list<const char*> args) {
    out->assign(verb ? verb : "");
    for (const char* arg : args) {
        if (!cmdArgSafe(arg)) {
            out->clear();
            return false;
        }
        *out += " \"";
        *out += arg;
        *out += '"';
    }
    return true;
}

bool cmdLineRun(const char* verb, std::initializer_list<const char*> args) {
    std::string line;
    if (!cmdLineBuild(&line, verb, args)) return false;
    if (g_runner) g_runner(line.c_str());
    else cmdParseDefault(line.c_str());
    return true;
}

void cmdLineSetRunnerForTests(void (*fn)(const char* line)) { g_runner = fn; }
