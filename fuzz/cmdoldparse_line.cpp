// Fuzzes the command parser with arbitrary command lines, as the console, key bindings, the
// command line and "config.txt" hand them over, against a table holding every parameter type.
#include "textparser/cmdoldparse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzzutil.h"
#include "system/error.h"

namespace {

struct Vars {
    int i, bits, cycle;
    uint32_t u;
    float f, angle, vec[3], mat[4][3];
    char word[8], sentence[32];
} v;
struct Record {
    char* text;
};
const ParseTableRow kRecordTable[] = {{"text", 9, 0, 0, nullptr, 0}, {nullptr, 0, 0, 0, nullptr, 0}};

// A record reader as the text parser's: the first "<&" ... "&>" after the cursor.
bool readRecord(const char** cursor, const ParseTableRow*, void* record) {
    const char* open = std::strstr(*cursor, "<&");
    const char* close = open ? std::strstr(open + 2, "&>") : nullptr;
    if (!close) return false;
    static_cast<Record*>(record)->text = strndup(open + 2, size_t(close - open - 2));
    *cursor = close + 2;
    return true;
}
void clearRecord(const ParseTableRow*, void* record) {
    std::free(static_cast<Record*>(record)->text);
    static_cast<Record*>(record)->text = nullptr;
}
const CmdTextParserHooks kHooks{readRecord, clearRecord};

void onRow(Cmd* row, CmdContext* c) {
    // Every argument the row promises is there while the handler runs.
    for (int i = 0; c && i < kCmdMaxParams && row->params[i].type; ++i) {
        int type = row->params[i].type;
        if (type != CMDTYPE_STRING && type != CMDTYPE_SENTENCE) continue;
        fuzz::check(c->args[i].p != nullptr);
        fuzz::check(std::strlen(static_cast<const char*>(c->args[i].p)) < kCmdLineBufferSize);
    }
}

Cmd table[] = {
    {0, "int", 1, {{CMDTYPE_INT, &v.i}}, 0, "int"},
    {0, "bits", 2, {{CMDTYPE_INT, &v.bits}}, CMDF_BITWISE, "bits"},
    {0, "cycle", 3, {{CMDTYPE_INT, &v.cycle, 3}, {CMDTYPE_FLOAT, &v.f, 2}}, 0, "cycle"},
    {0, "uint", 4, {{CMDTYPE_UINT, &v.u}}, CMDF_ARGS_REQUIRED, "uint"},
    {0, "angle", 5, {{CMDTYPE_ANGLE, &v.angle}}, 0, nullptr},
    {0, "vec", 6, {{CMDTYPE_VEC3, v.vec}}, CMDF_QUIET_USAGE, "vec"},
    {0, "mat", 7, {{CMDTYPE_MAT4, v.mat}}, 0, "mat"},
    {0, "word", 8, {{CMDTYPE_STRING, v.word, 8}, {CMDTYPE_INT, nullptr}}, 0, "word"},
    {0, "say", 9, {{CMDTYPE_SENTENCE, v.sentence, 32}}, 0, "say"},
    {0, "rec", 10, {{CMDTYPE_STRING, nullptr, 4}, {CMDTYPE_TPBLOCK, const_cast<ParseTableRow*>(kRecordTable),
                                                    int(sizeof(Record))}}, 0, "rec"},
    {5, "dev_only", 11, {{CMDTYPE_SENTENCE, nullptr}}, 0, "dev"},
    {0, nullptr},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CmdList list = [] {
        errorSetCallback(fuzz::quiet);
        cmdSetTextParserHooks(&kHooks);
        cmdOldInitTable(table);
        CmdList l{};
        l.entries[0].table = table;
        // The same rows again under a namespace, for lines parsed with a prefix.
        l.entries[1].table = table;
        std::strcpy(l.entries[1].ns, "ns");
        l.defaultHandler = onRow;
        return l;
    }();
    // The first byte picks the caller: access level, handlers, check-only, a namespace prefix.
    uint8_t options = size ? data[0] : 0;
    std::string line(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);
    line = line.c_str();  // a line ends at its first NUL

    CmdContext c{};
    c.accessLevel = options & 7;
    Vars copy{};
    if (options & 0x40) cmdContextAddRedirect(&c, &v, int(sizeof v), &copy);
    const char* prefix = (options & 0x20) ? ((options & 0x80) ? "++ns" : "&ns") : nullptr;
    cmdOldParse(prefix, &list, line.c_str(), &c, options & 8, options & 0x10);
    fuzz::check(std::memchr(c.message, 0, sizeof c.message) != nullptr);
    cmdOldExecute(nullptr, &list, line.c_str());
    return 0;
}
