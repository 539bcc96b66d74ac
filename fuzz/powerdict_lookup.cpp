// Fuzzes the power dictionary's look-ups by dotted text (a "pow:" image name, a requires
// word, a console argument) over a small invented dictionary: category.set.power[.level].
#include "character/powerdict.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "core/earray.h"
#include "fuzzutil.h"
#include "system/error.h"

namespace {

// Owns the records that g_PowerDictionary points to. Deques are used because emplace_back leaves
// existing elements where they are; a vector would move them as it grows and leave the pointers
// between records dangling. The same holds for texts, as a short string keeps its characters
// inside the object.
struct Dictionary {
    std::deque<std::string> texts;
    std::deque<PowerCategory> categories;
    std::deque<BasePowerSet> sets;
    std::deque<BasePower> powers;

    const char* text(const std::string& s) { return texts.emplace_back(s).c_str(); }

    Dictionary() {
        const struct {
            const char* category;
            const char* set;
            const char* powers[3];
        } layout[] = {
            {"Arcane_Blast", "Flame", {"Scorch", "Sear/Glow", "Veraviri"}},
            {"Arcane_Blast", "Frost", {"Rime", nullptr, nullptr}},
            {"Inherent", "Inherent", {"Rest", "Sprint", nullptr}},
            {"Pool", "Leaping", {"Bound", "Combat_Jumping", nullptr}},
        };
        for (const auto& entry : layout) {
            // Rows of one category must stand together, since only the last category is compared:
            // the two Arcane_Blast rows share one record with two sets.
            if (categories.empty() || std::string(categories.back().pchName) != entry.category) {
                PowerCategory& c = categories.emplace_back();
                c.pchName = text(entry.category);
                eaPush(&g_PowerDictionary.ppPowerCategories, &c);
            }
            PowerCategory& c = categories.back();
            BasePowerSet& s = sets.emplace_back();
            s.pchName = text(entry.set);
            s.pchFullName = text(std::string(entry.category) + "." + entry.set);
            s.pcatParent = &c;
            // The position in the category's own list, not in the dictionary's list of all sets.
            int iset = eaPush(&c.ppPowerSets, &s);
            eaPush(&g_PowerDictionary.ppPowerSets, &s);
            for (const char* name : entry.powers) {
                if (!name) continue;
                BasePower& p = powers.emplace_back();
                p.pchName = text(name);
                p.pchFullName = text(std::string(s.pchFullName) + "." + name);
                p.psetParent = &s;
                int ipow = eaPush(&s.ppPowers, &p);
                // Rime gets 0, 1, 0: first category, its second set, first power.
                basePower_SetIndices(&p, int(categories.size()) - 1, iset, ipow);
                eaPush(&g_PowerDictionary.ppPowers, &p);
            }
        }
        // Comes last so that the indexes cover every record pushed above.
        powerdict_BuildIndexes(&g_PowerDictionary, false);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the whole process, because the global dictionary goes
    // on pointing into it.
    static Dictionary* dictionary = [] {
        errorSetCallback(fuzz::quiet);
        return new Dictionary;
    }();
    (void)dictionary;
    // The input has no terminator, so it is copied. A zero byte inside it ends the text the
    // look-ups see.
    std::string text(reinterpret_cast<const char*>(data), size);

    int level = -1;
    const BasePower* byString = powerdict_GetBasePowerByString(text.c_str(), &level);
    if (byString) {
        // The full name of whatever was found must lead back to the very same record.
        fuzz::check(powerdict_GetBasePowerByFullName(&g_PowerDictionary, byString->pchFullName,
                                                     false) == byString);
    }

    const PowerCategory* category = nullptr;
    const BasePowerSet* set = nullptr;
    const BasePower* power = nullptr;
    int parsedLevel = -1;
    bool ok = powerdict_ParseFullName(text.c_str(), true, &category, &set, &power, &parsedLevel);
    if (power) fuzz::check(ok && set == power->psetParent && category == set->pcatParent);
    // Compared only when both found a power, so one may refuse a text the other accepts.
    if (byString && power) fuzz::check(byString == power && level == parsedLevel);

    const char* categoryName = nullptr;
    const char* setName = nullptr;
    // Signed, so that negative indices are tried too: 0xFF gives -1. A missing byte counts as 0.
    int icat = size > 0 ? int(int8_t(data[0])) : 0;
    int iset = size > 1 ? int(int8_t(data[1])) : 0;
    int ipow = size > 2 ? int(int8_t(data[2])) : 0;
    const BasePower* byIndices = powerdict_GetBasePowerByIndices(
        g_PowerDictionary.ppPowerCategories, icat, iset, ipow, &categoryName, &setName);
    if (byIndices) fuzz::check(byIndices->id.icat == icat && byIndices->id.ipow == ipow);
    return 0;
}
