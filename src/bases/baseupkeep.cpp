// The base upkeep table: its parse table, load, check and rent rate.
#include "bases/baseupkeep.h"

#include <cstddef>
#include <cstdint>

#include "core/earray.h"
#include "system/error.h"
#include "textparser/parserload.h"

// Static storage leaves this record zeroed until a load, so upkeepRentRate returns 0 before then.
BaseUpkeepTable g_BaseUpkeep;

namespace {

// Both values are positional and the line end closes the record, so "RentRange 100 1.5" gives
// iRentMax 100 and fRate 1.5.
const ParseTableRow ParseRentRange[] = {
    {"RentMax", TOK_INT | STRUCTPARAM, offsetof(RentRange, iRentMax), 0, nullptr, 0},
    {"Rate", TOK_F32 | STRUCTPARAM, offsetof(RentRange, fRate), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The period stands on the opening line. The two flags go inside the braces.
const ParseTableRow ParseLatePeriod[] = {
    {"Period", TOK_INT | STRUCTPARAM, offsetof(LatePeriod, iPeriod), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"ShutBaseDown", TOK_BOOLFLAG, offsetof(LatePeriod, bShutBaseDown), 0, nullptr, 0},
    {"DenyBaseEntry", TOK_BOOLFLAG, offsetof(LatePeriod, bDenyBaseEntry), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

}  // namespace

const ParseTableRow ParseBaseUpkeepTable[] = {
    {"filename", TOK_CURRENTFILE_X | INDIRECT, offsetof(BaseUpkeepTable, filename), 0, nullptr, 0},
    {"RentPeriodSeconds", TOK_INT, offsetof(BaseUpkeepTable, iRentPeriodSeconds), 0, nullptr, 0},
    {"RentRange", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(BaseUpkeepTable, ppRanges), sizeof(RentRange),
     ParseRentRange, 0},
    {"RentDueDateResetPeriod", TOK_INT, offsetof(BaseUpkeepTable, iRentDueDateResetPeriod), 0, nullptr, 0},
    {"LatePeriod", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(BaseUpkeepTable, ppLatePeriods),
     sizeof(LatePeriod), ParseLatePeriod, 0},
    {},
};

// A bad period returns at once, while a bad range only clears ok, so one load reports every
// misordered pair. Equal maxima fail too: 100 followed by 100 is rejected.
bool baseUpkeepCheck(const BaseUpkeepTable* table) {
    if (!table) return false;
    const char* file = table->filename ? table->filename : "defs/v_bases/baseupkeep.def";
    if (table->iRentPeriodSeconds <= 0) {
        ErrorFilenamef(file, "rent %d period must be greater than 0", table->iRentPeriodSeconds);
        return false;
    }
    bool ok = true;
    for (int i = 0; i + 1 < eaSize(&table->ppRanges); ++i) {
        const int here = table->ppRanges[i]->iRentMax;
        const int next = table->ppRanges[i + 1]->iRentMax;
        if (here < 0 || here >= next) {
            ErrorFilenamef(file, "rent range %d is not greater than %d, or < 0", next, here);
            ok = false;
        }
    }
    return ok;
}

// Finds the first range whose maximum is above the prestige and interpolates from the range before
// it. With ranges (100, 1.0) and (300, 3.0), prestige 200 stops at the second: 1.0 + 2.0 * 100 /
// 200 = 2.0. Prestige 100 gives exactly 1.0. The search relies on the rising order that
// baseUpkeepCheck tests.
float upkeepRentRate(int prestige) {
    const int n = eaSize(&g_BaseUpkeep.ppRanges);
    if (!n) return 0;
    int found = 0;
    while (found < n && g_BaseUpkeep.ppRanges[found]->iRentMax <= prestige) ++found;
    if (found == n) return g_BaseUpkeep.ppRanges[n - 1]->fRate;
    const RentRange* hi = g_BaseUpkeep.ppRanges[found];
    const RentRange zero{0, 0};
    const RentRange* lo = found ? g_BaseUpkeep.ppRanges[found - 1] : &zero;
    // Widened to 64 bits before subtracting, so distant limits cannot overflow an int.
    const double span = double(int64_t(hi->iRentMax) - lo->iRentMax);
    // Reached when the first maximum is 0 and the prestige is negative; it prevents a division by
    // zero.
    if (span == 0) return hi->fRate;
    return float(lo->fRate + double(hi->fRate - lo->fRate) * double(int64_t(prestige) - lo->iRentMax) / span);
}

void baseUpkeepClear() { StructClearAndZero(ParseBaseUpkeepTable, &g_BaseUpkeep, sizeof g_BaseUpkeep); }

bool baseUpkeepLoad(bool fromText) {
    // The old record goes first, so the parse starts from an empty table and a failed load does
    // not leave the former rates behind.
    baseUpkeepClear();
    const bool loaded = ParserLoadFilesShared(fromText ? nullptr : "baseupkeep.bin", &g_BaseUpkeep, "SM_Upkeeps",
                                              nullptr, "defs/v_bases/baseupkeep.def", PARSER_NOSHAREDMEMORY,
                                              ParseBaseUpkeepTable, sizeof g_BaseUpkeep, nullptr, nullptr,
                                              [](const ParseTableRow*, void* root) {
                                                  return baseUpkeepCheck(static_cast<BaseUpkeepTable*>(root));
                                              },
                                              nullptr);
    return loaded;
}
