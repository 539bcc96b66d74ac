// Fuzzes the console and command-line front ends of the meta commands. The first byte picks
// the front end (bit 7) and the console caller's access level (the rest); the other bytes are a
// console line, or command-line arguments separated by NULs.
#include "textparser/meta.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzutil.h"
#include "system/error.h"

namespace {

struct Vars {
    int32_t i, god;
    float f;
    char* text;
} v;

void takeArgs(MetaArg, MetaArg a1, MetaArg a2, MetaArg) {
    fuzz::check(!a1.s || std::strlen(a1.s) < (1u << 20));
    fuzz::check(!a2.s || std::strlen(a2.s) < (1u << 20));
}

const MetaParam kParams[] = {
    {kMetaTypeInt, "n"}, {kMetaTypeString, "a"}, {kMetaTypeString, "b"}, {kMetaTypeFloat, "x"}};
const MetaDescriptor kItems[] = {
    {"i", kMetaTypeInt, nullptr, 0, 0, nullptr, 0, &v.i},
    {"god_mode", kMetaTypeInt, nullptr, 0, 9, "developers", 0, &v.god},
    {"f", kMetaTypeFloat, nullptr, 0, 0, nullptr, 0, &v.f},
    {"text", kMetaTypeString, nullptr, 0, 0, nullptr, 0, &v.text},
    {"call", kMetaTypeFunction, kParams, 4, 0, nullptr, 1, nullptr, takeArgs},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();  // the warnings about bad options
        metaSetQuiet(true);
        for (int category : {kMetaCommandLine, kMetaConsole})
            for (const MetaDescriptor& d : kItems) metaRegister(category, &d, d.name);
        return true;
    }();
    (void)ready;
    if (!size) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 0x80) {
        std::vector<std::string> words{"vtrclient"};
        for (size_t at = 0; at <= text.size();) {
            size_t end = text.find('\0', at);
            if (end == std::string::npos) end = text.size();
            words.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        std::vector<const char*> argv;
        for (const std::string& w : words) argv.push_back(w.c_str());
        metaParseCommandLine(int(argv.size()), argv.data());
    } else {
        char reply[256];
        int result = metaConsoleCommand(text.c_str(), data[0] % 12, reply, sizeof reply);
        fuzz::check(result >= -1 && result <= 1);
        fuzz::check(std::memchr(reply, 0, sizeof reply) != nullptr);
    }
    fuzz::check(metaContextCurrent()->kind == 0);
    fuzz::check(!v.text || std::strlen(v.text) < (1u << 20));
    return 0;
}
