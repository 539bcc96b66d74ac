// Fuzzes the readers of the link, reference, function-call and unparsed token types: a record
// of each (single and array where the type allows both) read from bin-file bytes, from a
// received packet, or from text, with links into a small fixed data set and references into a
// dictionary of names.
//
// The first byte picks the source (0 binary, 1 packet, 2 text) and, for packets, bit 2 asks for
// differences and bit 3 for receive-id slots. Whatever was read, a deep copy compares equal, a
// copy into one allocator takes exactly the measured bytes, the record's text reads back, and
// clearing the record frees everything (the leak checker sees the rest).
#include "core/earray.h"
#include "core/estring.h"
#include "core/refdict.h"
#include "core/simplebuf.h"
#include "fuzzutil.h"
#include "recordfuzz.h"
#include "net/packet.h"
#include "system/error.h"
#include "textparser/parserlink.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"
#include "textparser/tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Power {
    const char* name;
};
struct Set {
    const char* name;
    Power** powers;
};

Power g_sezanti = {"Sezanti"}, g_toruvel = {"Toruvel"}, g_again = {"Sezanti"}, g_nemari = {"Nemari"};
Set g_vokarim = {"Vokarim", nullptr}, g_ulvoro = {"Ulvoro", nullptr};
Set** g_sets = nullptr;
ParseLinkDesc g_links = {
    &g_sets, {{offsetof(Set, name), offsetof(Set, powers)}, {offsetof(Power, name), 0}}, nullptr,
    nullptr};

constexpr char kZones[] = "FuzzZones";

struct Record {
    Power* link;
    Power** links;
    void* zone;
    void** zones;
    FunctionCallNode** calls;
    char*** lines;
    int level;
};

const ParseTableRow kTable[] = {
    {"Link", TOK_LINK_X | INDIRECT, offsetof(Record, link), 0, &g_links, 0},
    {"Links", TOK_LINK_X | INDIRECT | EARRAY, offsetof(Record, links), 0, &g_links, 0},
    {"Zone", TOK_REFERENCE_X | INDIRECT, offsetof(Record, zone), 0, kZones, 0},
    {"Zones", TOK_REFERENCE_X | INDIRECT | EARRAY, offsetof(Record, zones), 0, kZones, 0},
    {"Calls", TOK_FUNCTIONCALL_X | INDIRECT | EARRAY, offsetof(Record, calls), 0, nullptr, 0},
    {"Line", TOK_UNPARSED_X | INDIRECT | EARRAY, offsetof(Record, lines), 0, nullptr, 0},
    {"Level", TOK_INT, offsetof(Record, level), 0, nullptr, 0},
    {},
};
constexpr int kRows = int(sizeof kTable / sizeof kTable[0]) - 1;

void setUp() {
    packetStartup(0);
    errorSetCallback(&fuzz::quiet);
    refRegisterStringDictionaryNoLookup(kZones, false);
    eaPush(&g_vokarim.powers, &g_sezanti);
    eaPush(&g_vokarim.powers, &g_toruvel);
    eaPush(&g_vokarim.powers, &g_again);  // a like-named record: the later one wins
    eaPush(&g_ulvoro.powers, &g_nemari);
    eaPush(&g_sets, &g_vokarim);
    eaPush(&g_sets, &g_ulvoro);
}

void readText(Record* rec, const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    ParserReadText(text.c_str(), kTable, rec);
}

// An allocator's copy holds registered handles at the allocator's addresses: they go first.
void releaseHandles(Record* copy) {
    refClearHandle(&copy->zone);
    for (int i = 0; i < eaSize(&copy->zones); ++i)
        refClearHandle(&copy->zones[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    static const bool started = (setUp(), true);
    (void)started;
    fuzz::quietConsole();
    if (size < 1 || size > (1u << 16)) return 0;
    uint8_t mode = in[0];
    Record rec;
    StructInitFields(sizeof rec, &rec, kTable);
    switch (mode & 3) {
        case 0:
            fuzz::readRowsBinary(kTable, kRows, &rec, in + 1, size - 1);
            break;
        case 1:
            fuzz::readRowsPacket(kTable, kRows, &rec, in + 1, size - 1, mode & 4, mode & 8);
            break;
        default:
            readText(&rec, in + 1, size - 1);
            break;
    }
    parserClearErrorFlag();

    Record copy;
    StructInitFields(sizeof copy, &copy, kTable);
    StructCopy(&copy, kTable, &rec, sizeof rec);
    fuzz::check(StructCompare(kTable, &rec, &copy) == 0);
    {
        fuzz::CountingArena arena;
        auto* shared = static_cast<Record*>(
            StructAllocInit(nullptr, sizeof rec, kTable, &rec, fuzz::CountingArena::allocate, &arena));
        fuzz::check(arena.total == StructGetMemoryUsage(kTable, &rec, sizeof rec));
        fuzz::check(StructCompare(kTable, &rec, shared) == 0);
        releaseHandles(shared);
    }

    char* text = nullptr;
    ParserWriteTextString(&text, kTable, &rec);
    Record back;
    StructInitFields(sizeof back, &back, kTable);
    ParserReadText(text, kTable, &back);
    estrDestroy(&text);

    StructClearFields(kTable, &back);
    StructClearFields(kTable, &copy);
    StructClearFields(kTable, &rec);
    parserClearErrorFlag();
    return 0;
}
