// The power dictionary's tables, indexes and look-ups.
#include "character/powerdict.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

#include "character/boostset.h"
#include "core/earray.h"
#include "core/stashtable.h"
#include "system/error.h"
#include "textparser/crc32c.h"
#include "textparser/textparser.h"

// Keeps the live power dictionary and answers look-ups into it by name, numeric id, position and
// dotted text. Loaded records sit in three lists; powerdict_BuildIndexes hashes categories by
// name, sets by full name and powers by the CRC of their full name, and must run again after the
// lists change, since the name look-ups consult just these tables. Dotted text is cut into pieces
// by DottedText, the pieces are joined again by FullName, and the joined text goes to the set
// table or, hashed, to the power table. Look-ups by position bypass the indexes and walk category,
// set and power arrays. The shared-set list is a separate global with its own rebuild call.
PowerDictionary g_PowerDictionary;
// Holds pointers to the dictionary's own set records, so it is valid only as long as those records
// are and must be rebuilt when they are replaced.
const BasePowerSet** g_SharedPowerSets;

namespace {
// The field type of a record list: an earray of pointers to structs, each struct parsed by the
// sub-table named in the same row.
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
}  // namespace

// The offset is into PowerDictionary, so parsing with this table fills one list of the dictionary
// and has no row for the other two. The empty row ends the table.
const ParseTableRow ParsePowerCategoryList[] = {
    {"PowerCategory", kStructList, offsetof(PowerDictionary, ppPowerCategories),
     sizeof(PowerCategory), ParsePowerCategory, 0},
    {},
};

const ParseTableRow ParseBasePowerSetList[] = {
    {"PowerSet", kStructList, offsetof(PowerDictionary, ppPowerSets), sizeof(BasePowerSet),
     ParseBasePowerSet, 0},
    {},
};

const ParseTableRow ParseBasePowerList[] = {
    {"Power", kStructList, offsetof(PowerDictionary, ppPowers), sizeof(BasePower), ParseBasePower,
     0},
    {},
};

// Repeats the rows of the three tables above, so a change to one of those rows has to be made here
// as well.
const ParseTableRow ParsePowerDictionary[] = {
    {"PowerCategory", kStructList, offsetof(PowerDictionary, ppPowerCategories),
     sizeof(PowerCategory), ParsePowerCategory, 0},
    {"PowerSet", kStructList, offsetof(PowerDictionary, ppPowerSets), sizeof(BasePowerSet),
     ParseBasePowerSet, 0},
    {"Power", kStructList, offsetof(PowerDictionary, ppPowers), sizeof(BasePower), ParseBasePower,
     0},
    {},
};

namespace {

// Passing a null pointer to a %s conversion is undefined, and FullName runs strlen on its parts,
// so names that may be null go through here first.
const char* orNull(const char* text) {
    return text ? text : "(null)";
}

// A full name, its parts joined by dots, in a stack buffer of N bytes, moved to the heap when it
// is longer. Joined by hand: the look-ups by name run per condition word, and a formatted print
// cost more than the look-up itself.
template <size_t N>
class FullName {
public:
    // Each part must be exactly a const char*; a char* or std::string argument does not compile.
    // The parts must not be null, since their lengths are read straight away.
    template <class... Parts>
        requires(std::is_same_v<Parts, const char*> && ...)
    explicit FullName(Parts... parts) {
        const char* const list[] = {parts...};
        size_t lengths[sizeof...(Parts)];
        size_t length = 0;
        for (size_t i = 0; i < sizeof...(Parts); ++i) {
            lengths[i] = std::strlen(list[i]);
            // The extra byte per part pays for the dots and the terminator together: n parts need
            // n - 1 dots and one null. "ab" and "cde" give 3 + 4 = 7 bytes, which is "ab.cde" plus
            // its null.
            length += lengths[i] + 1;
        }
        char* out = stack_;
        // The length already includes the terminator, so a text of exactly N bytes still fits the
        // stack buffer.
        if (length > N) {
            heap_.resize(length);
            out = heap_.data();
        }
        text_ = out;
        for (size_t i = 0; i < sizeof...(Parts); ++i) {
            if (i) *out++ = '.';
            std::memcpy(out, list[i], lengths[i]);
            out += lengths[i];
        }
        *out = '\0';
    }
    const char* c_str() const { return text_; }

private:
    char stack_[N];
    std::string heap_;
    // Points into this object, at stack_ or at the heap string's data, so the text from c_str()
    // must not be used after the object is gone.
    const char* text_ = stack_;
};

using PowerFullName = FullName<512>;
using SetFullName = FullName<256>;

// One and a half slots per record, rounded up: 3 records give (9 + 1) / 2 = 5, 10 give 15, and
// none give 0.
int indexSize(int count) {
    return (count * 3 + 1) / 2;
}

uint32_t indexFlags(bool inSharedHeap) {
    return inSharedHeap ? kStashCreateSharedMemory : 0;
}

// The dotted text cut at its first three dots: up to three names and the rest. Copied into a
// stack buffer when it fits, as the look-ups by name run per condition word.
struct DottedText {
    char stack[256];
    std::string heap;
    // The pieces point into the buffer of this same object, which is why copying is deleted; they
    // die with it. Entries from count onwards stay null.
    const char* piece[4] = {};
    int count = 0;

    explicit DottedText(const char* text) {
        // Null text leaves count at 0, which the callers treat as having no category name.
        if (!text) return;
        const size_t length = std::strlen(text);
        char* at = stack;
        // 255 characters plus the terminator are the most the stack buffer takes; from 256 on the
        // text moves to the heap string, which keeps its own terminator.
        if (length >= sizeof stack) {
            heap.assign(text, length);
            at = heap.data();
        } else {
            std::memcpy(stack, text, length + 1);
        }
        piece[count++] = at;
        // Each dot found is overwritten with a null, ending the piece before it. The loop stops at
        // four pieces, so later dots stay in the last one: "A.B.C.5.x" gives "A", "B", "C" and
        // "5.x".
        while (count < 4) {
            char* dot = std::strchr(at, '.');
            if (!dot) break;
            *dot = '\0';
            at = dot + 1;
            piece[count++] = at;
        }
    }
    DottedText(const DottedText&) = delete;
    DottedText& operator=(const DottedText&) = delete;
};

}  // namespace

// ---- Indexes ----

void powerdict_BuildSharedSetList(const PowerDictionary* dict) {
    // The old list goes before the null check, so a null dictionary leaves the list empty rather
    // than holding sets of an earlier load.
    eaDestroy(&g_SharedPowerSets);
    if (!dict) return;
    for (int i = 0; i < eaSize(&dict->ppPowerSets); ++i) {
        const BasePowerSet* set = dict->ppPowerSets[i];
        if (set && set->bIsShared) eaPush(&g_SharedPowerSets, set);
    }
}

int powerdict_SharedSetCount() {
    return eaSize(&g_SharedPowerSets);
}

// Frees the three look-up tables and leaves the records and the enhancement-set tables alone. The
// handles are cleared so that a second call, or the one at the start of powerdict_BuildIndexes,
// does not destroy the same table twice.
void powerdict_FreeIndexes(PowerDictionary* dict) {
    if (!dict) return;
    stashTableDestroy(dict->haCategoryNames);
    stashTableDestroy(dict->haSetNames);
    stashTableDestroy(dict->haPowerCRCs);
    dict->haCategoryNames = nullptr;
    dict->haSetNames = nullptr;
    dict->haPowerCRCs = nullptr;
}

bool powerdict_BuildIndexes(PowerDictionary* dict, bool inSharedHeap) {
    if (!dict) return false;
    powerdict_FreeIndexes(dict);
    uint32_t flags = indexFlags(inSharedHeap);
    // The counts are taken once and serve both the table sizes and the loops below.
    int categories = eaSize(&dict->ppPowerCategories);
    int sets = eaSize(&dict->ppPowerSets);
    int powers = eaSize(&dict->ppPowers);
    dict->haCategoryNames =
        stashTableCreate(indexSize(categories), flags, kStashKeyString, 0, __FILE__, __LINE__);
    dict->haSetNames =
        stashTableCreate(indexSize(sets), flags, kStashKeyString, 0, __FILE__, __LINE__);
    dict->haPowerCRCs =
        stashTableCreate(indexSize(powers), flags, kStashKeyInt, sizeof(int), __FILE__, __LINE__);

    // A duplicate does not stop the build: the remaining records are still inserted, so one run
    // reports every clash and the tables stay usable with the first holder of each key.
    bool ok = true;
    for (PowerCategory* category : std::span(dict->ppPowerCategories, size_t(categories))) {
        // Records without a name are skipped without a message and do not make the result false.
        if (!category || !category->pchName) continue;
        if (!stashAddPointer(dict->haCategoryNames, category->pchName, category, false)) {
            ErrorFilenamef(category->pchSourceFile, "Duplicate power category name: %s",
                           category->pchName);
            ok = false;
        }
    }
    for (BasePowerSet* set : std::span(dict->ppPowerSets, size_t(sets))) {
        if (!set || !set->pchFullName) continue;
        if (!stashAddPointer(dict->haSetNames, set->pchFullName, set, false)) {
            ErrorFilenamef(set->pchSourceFile, "Duplicate power set name: %s", set->pchFullName);
            ok = false;
        }
    }
    for (BasePower* power : std::span(dict->ppPowers, size_t(powers))) {
        // A power without a name has id 0, which no index can hold; validation reports it.
        int crc = power ? basePower_CRC(power) : 0;
        if (!crc) continue;
        // Clashes are judged by the id, not the text, so two names with the same CRC count as
        // duplicates, and the later power cannot be found by name or id.
        if (!stashIntAddPointer(dict->haPowerCRCs, crc, power, false)) {
            ErrorFilenamef(power->pchSourceFile, "Duplicate power name: %s", power->pchFullName);
            ok = false;
        }
    }
    return ok;
}

// ---- By name, full name and numeric id ----

const PowerCategory* powerdict_GetCategoryByName(const PowerDictionary* dict, const char* name,
                                                 bool report) {
    // Starts as null so that a missing dictionary, a missing name and a failed search all end in
    // the same miss below.
    PowerCategory* category = nullptr;
    if (dict && name) stashFindPointer(dict->haCategoryNames, name, &category);
    if (!category && report) Errorf("Category name not found: <%s>\n", orNull(name));
    return category;
}

const BasePowerSet* powerdict_GetBasePowerSetByFullName(const PowerDictionary* dict,
                                                        const char* fullName, bool report) {
    BasePowerSet* set = nullptr;
    if (dict && fullName) stashFindPointer(dict->haSetNames, fullName, &set);
    if (!set && report) Errorf("Powerset full name not found: <%s>\n", orNull(fullName));
    return set;
}

const BasePower* powerdict_GetBasePowerByCRC(const PowerDictionary* dict, int crc, bool report) {
    BasePower* power = nullptr;
    // Id 0 stands for no name and is never inserted, so it is treated as a miss without searching.
    if (dict && crc) stashIntFindPointer(dict->haPowerCRCs, crc, &power);
    if (!power && report) Errorf("Power full name not found: <%d>\n", crc);
    return power;
}

const BasePower* powerdict_GetBasePowerByFullName(const PowerDictionary* dict,
                                                  const char* fullName, bool report) {
    // The inner look-up is kept quiet because its message would show the number; the one below
    // shows the name that was sought. The hash must be the one basePower_CRC uses when the index
    // is built, or no power would be found.
    const BasePower* power = powerdict_GetBasePowerByCRC(dict, int(fileNameCrc(fullName)), false);
    if (!power && report) Errorf("Power full name not found: <%s>\n", orNull(fullName));
    return power;
}

const BasePowerSet* powerdict_GetBasePowerSetByName(const PowerDictionary* dict,
                                                    const char* categoryName, const char* setName,
                                                    bool report) {
    const BasePowerSet* set = nullptr;
    if (categoryName && setName) {
        // The set table is keyed by full name, so category "A" and set "B" are looked up as "A.B".
        SetFullName fullName(categoryName, setName);
        set = powerdict_GetBasePowerSetByFullName(dict, fullName.c_str(), false);
    }
    if (!set && report)
        Errorf("BasePowerSet name not found: <%s.%s>\n", orNull(categoryName), orNull(setName));
    return set;
}

const BasePower* powerdict_GetBasePowerByName(const PowerDictionary* dict, const char* categoryName,
                                              const char* setName, const char* powerName,
                                              bool report) {
    // Joined before the null check so that the message can show which name is missing: "A", null
    // and "C" print as "A.(null).C". The check then returns, so the placeholder text is never
    // looked up.
    PowerFullName fullName(orNull(categoryName), orNull(setName), orNull(powerName));
    if (!categoryName || !setName || !powerName) {
        if (report) Errorf("Power full name not found: <%s>\n", fullName.c_str());
        return nullptr;
    }
    return powerdict_GetBasePowerByFullName(dict, fullName.c_str(), report);
}

// ---- By position ----

const BasePower* powerdict_GetBasePowerByIndices(PowerCategory* const* categories, int icat,
                                                 int iset, int ipow, const char** categoryName,
                                                 const char** setName) {
    const BasePower* power = nullptr;
    if (icat >= 0 && icat < eaSize(&categories) && categories[icat]) {
        const PowerCategory* category = categories[icat];
        // Names are written as each level is reached, and an out that is not reached keeps its old
        // value. With a valid icat but iset out of range, the category name is written, setName is
        // untouched and the call returns null, so callers should initialise both.
        if (categoryName) *categoryName = category->pchName;
        if (iset >= 0 && iset < eaSize(&category->ppPowerSets) && category->ppPowerSets[iset]) {
            const BasePowerSet* set = category->ppPowerSets[iset];
            if (setName) *setName = set->pchName;
            // The entry itself may be null; that ends in the same report as an index out of range.
            if (ipow >= 0 && ipow < eaSize(&set->ppPowers)) power = set->ppPowers[ipow];
        }
    }
    if (!power) {
        Errorf("BasePower not found: <%d.%d.%d>\nNOTE: this is likely due to a data mismatch "
               "between the client and the server.\n",
               icat, iset, ipow);
    }
    return power;
}

const BasePower* powerdict_GetBasePowerByRef(const BasePowerRef* ref, const char** categoryName,
                                             const char** setName) {
    // A null ref returns null without a message and without touching the outs.
    if (!ref) return nullptr;
    return powerdict_GetBasePowerByIndices(g_PowerDictionary.ppPowerCategories, ref->icat,
                                           ref->iset, ref->ipow, categoryName, setName);
}

// ---- By dotted text ----

const BasePowerSet* powerdict_FindBasePowerSet(const PowerCategory* category, const char* setName) {
    // A null category is passed on as a null name, which the look-up reports and rejects.
    const BasePowerSet* set = powerdict_GetBasePowerSetByName(
        &g_PowerDictionary, category ? category->pchName : nullptr, setName, true);
    if (!set) Errorf("BaseSet name not found: <%s>\n", orNull(setName));
    return set;
}

const BasePower* powerdict_GetPowerInSet(const BasePowerSet* set, const char* powerName) {
    // The set's own power list is not searched: the names are joined and looked up through the id
    // index, so the set needs its parent link in place. A null set or parent becomes a null name
    // and is reported as a miss.
    const char* categoryName = set && set->pcatParent ? set->pcatParent->pchName : nullptr;
    return powerdict_GetBasePowerByName(&g_PowerDictionary, categoryName,
                                        set ? set->pchName : nullptr, powerName, true);
}

bool powerdict_SetExists(const PowerCategory* category, const char* setName) {
    // Goes through the reporting look-up, so it is not a silent probe: each miss writes two
    // messages.
    return powerdict_FindBasePowerSet(category, setName) != nullptr;
}

const BasePower* powerdict_GetBasePowerByString(const char* text, int* level) {
    // For "A.B.C.12" the steps find category A, set A.B and power A.B.C, then write 12 to level.
    // Each step runs only if the one before succeeded, so an unknown set gives the two set
    // messages and the final one, but none about the power. "A.B" alone resolves the set and then
    // fails with just the final message.
    DottedText names(text);
    const PowerCategory* category =
        names.count >= 1 ? powerdict_GetCategoryByName(&g_PowerDictionary, names.piece[0], true)
                         : nullptr;
    const BasePowerSet* set =
        category && names.count >= 2 ? powerdict_FindBasePowerSet(category, names.piece[1])
                                     : nullptr;
    const BasePower* power =
        set && names.count >= 3 ? powerdict_GetPowerInSet(set, names.piece[2]) : nullptr;
    // The level is written only when the power was found and a fourth piece exists; otherwise the
    // caller's value stands.
    if (power && names.count == 4 && level) *level = std::atoi(names.piece[3]);
    if (!power) Errorf("BasePower name not found: <%s>\n", orNull(text));
    return power;
}

bool powerdict_ParseFullName(const char* text, bool report, const PowerCategory** category,
                             const BasePowerSet** set, const BasePower** power, int* level) {
    // The inner look-ups are quiet so that a miss gives at most one message, with the whole text.
    DottedText names(text);
    const PowerCategory* foundCategory =
        names.count >= 1 ? powerdict_GetCategoryByName(&g_PowerDictionary, names.piece[0], false)
                         : nullptr;
    if (!foundCategory) {
        if (report) Errorf("Category name not found: <%s>\n", orNull(text));
        return false;
    }
    if (category) *category = foundCategory;
    // Success means that the names given were resolved, not that a power was found: "A" returns
    // true with set, power and level untouched. A caller that needs a power has to start with a
    // null pointer and check it.
    if (names.count < 2) return true;

    const BasePowerSet* foundSet =
        powerdict_GetBasePowerSetByName(&g_PowerDictionary, names.piece[0], names.piece[1], false);
    if (!foundSet) {
        if (report) Errorf("Set name not found: <%s>\n", orNull(text));
        return false;
    }
    // Written before the power is tried, so "A.B.X" with an unknown X returns false but leaves
    // category and set filled in.
    if (set) *set = foundSet;
    if (names.count < 3) return true;

    const BasePower* foundPower = powerdict_GetBasePowerByName(
        &g_PowerDictionary, names.piece[0], names.piece[1], names.piece[2], false);
    if (!foundPower) {
        if (report) Errorf("Power name not found: <%s>\n", orNull(text));
        return false;
    }
    if (power) *power = foundPower;
    if (names.count == 4 && level) *level = std::atoi(names.piece[3]);
    return true;
}

const char* powerdict_DescribeMissingPower(const char* categoryName, const char* setName,
                                           const char* powerName) {
    static char s_text[1024];
    // The three look-ups are independent rather than chained, so the text can tell which parts
    // exist: a known category with an unknown set gives "A(found).B(not found).C(not found)". The
    // result depends on the power alone, as "No error." is chosen whenever it is found.
    const PowerCategory* category =
        powerdict_GetCategoryByName(&g_PowerDictionary, categoryName, true);
    const BasePowerSet* set =
        powerdict_GetBasePowerSetByName(&g_PowerDictionary, categoryName, setName, true);
    const BasePower* power =
        powerdict_GetBasePowerByName(&g_PowerDictionary, categoryName, setName, powerName, true);
    if (power) {
        std::snprintf(s_text, sizeof s_text, "No error.");
    } else {
        // The last "not found" is fixed because this branch is reached only without a power.
        // Longer text is cut to fit the buffer.
        std::snprintf(s_text, sizeof s_text, "BasePower name not found: <%s(%s).%s(%s).%s(%s)>",
                      orNull(categoryName), category ? "found" : "not found", orNull(setName),
                      set ? "found" : "not found", orNull(powerName), "not found");
    }
    return s_text;
}

// ---- A power's own names, indices and id ----

int basePower_GetNames(const BasePower* power, const char** powerName, const char** setName,
                       const char** categoryName) {
    const BasePowerSet* set = power ? power->psetParent : nullptr;
    const PowerCategory* category = set ? set->pcatParent : nullptr;
    // Each out that is given is written, with null where the chain from power to set to category
    // breaks, so no stale value remains. The return value is 0 in every case.
    if (powerName) *powerName = power ? power->pchName : nullptr;
    if (setName) *setName = set ? set->pchName : nullptr;
    if (categoryName) *categoryName = category ? category->pchName : nullptr;
    return 0;
}

// Stores the numbers as given, without comparing them with the dictionary's lists; the caller must
// keep them in step with the record's actual position.
void basePower_SetIndices(BasePower* power, int icat, int iset, int ipow) {
    if (!power) return;
    power->id.icat = icat;
    power->id.iset = iset;
    power->id.ipow = ipow;
}

int basePower_CRC(const BasePower* power) {
    return power ? int(fileNameCrc(power->pchFullName)) : 0;
}

// ---- Enhancement-set name indexes ----

void boostset_IndexPowerNames(StashTable groupNames, StashTable displayNames,
                              const BasePower* power) {
    const BoostSet* set = power ? power->pBoostSetMember : nullptr;
    if (!set || !set->pchGroupName || !power->pchFullName) return;
    // Unlike the main indexes, these inserts replace an existing entry, so the last call for a
    // power wins. The const_cast is there because the table holds non-const pointers; the look-ups
    // below hand the text out as const again.
    stashAddPointer(groupNames, power->pchFullName, const_cast<char*>(set->pchGroupName), true);
    stashAddPointer(displayNames, power->pchFullName, const_cast<char*>(set->pchDisplayName), true);
}

// Reads the live dictionary's table, whereas boostset_IndexPowerNames fills whichever tables it is
// given. An unknown power gives null without a message.
const char* boostset_GroupNameByPower(const char* fullName) {
    char* name = nullptr;
    if (fullName) stashFindPointer(g_PowerDictionary.haBoostSetGroupNameByPower, fullName, &name);
    return name;
}

const char* boostset_DisplayNameByPower(const char* fullName) {
    char* name = nullptr;
    if (fullName)
        stashFindPointer(g_PowerDictionary.haBoostSetDisplayNameByPower, fullName, &name);
    return name;
}
