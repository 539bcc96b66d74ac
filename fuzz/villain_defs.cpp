// Fuzzes villain group and definition texts: the input is split at the first NUL byte into the
// groups and the definitions; whatever loads keeps its indexes inside the loaded sets.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/earray.h"
#include "costume/villaindef.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "textparser/parserread.h"

// Loads the groups, then the definitions, into global sets, running each set's finish step before
// going on, and then queries the result. The sets outlive the call, so they are cleared at both
// ends to keep one input from reaching the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool setUp = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)setUp;
    const fuzz::TwoParts parts = fuzz::splitAtZero(data, size);
    const std::string& groups = parts.first;
    const std::string& defs = parts.rest;
    villain_Clear();
    ParserReadText(groups.c_str(), ParseVillainGroupList, &g_VillainGroups);
    villainGroups_Finish();
    ParserReadText(defs.c_str(), ParseVillainDefList, &g_VillainDefList);
    villainDefs_Finish();
    for (int i = 0; i < eaSize(&g_VillainDefList.villainDefs); ++i) {
        const VillainDef* def = g_VillainDefList.villainDefs[i];
        // With duplicate names the lookup need only find some definition, not this one.
        if (def->name) fuzz::check(villainFindByName(def->name) != nullptr);
        villainDefLevelOne(def);
        villainDefFirstDisplayName(def);
        villainRankValue(def->rank);
    }
    // Both bounds overshoot on purpose: with two groups, g runs -1, 0, 1, 2, so the lookup also
    // meets indexes outside the set.
    for (int g = -1; g <= villainGroupCount(); ++g)
        for (int rank = 0; rank <= kVillainRankCount + 1; ++rank) {
            // Starting at -1 makes a lookup that never sets the count fail the check below.
            int count = -1;
            const VillainDef* const* list = villainDefsOfGroupAndRank(g, rank, &count);
            fuzz::check(count >= 0 && (count == 0 || list));
            for (int i = 0; i < count; ++i) fuzz::check(list[i]->group == g && list[i]->rank == rank);
        }
    villain_Clear();
    return 0;
}
