/*
 * Loads the departments, items and stores of NPC trade and answers what a store sells or buys and
 * at which markup. Loading runs in a fixed order: departments give the defines the other texts are
 * parsed with, items are resolved to powers and grouped by department, and stores become slots
 * indexed by department. All of it sits in g_data, and the records handed out point into it, so
 * they last only until storeClearAll, which both loaders call first. Each store gets, on first
 * use, a table from item to pricing department, through which iterators, list lookups and trades
 * find item markups. A trade checks the price before it touches the character's items and changes
 * the influence last.
 */
#include "economy/storedata.h"
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <strings.h>
#include <unordered_map>
#include "character/boostinv.h"
#include "character/character.h"
#include "character/inspiration.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/boost.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/staticdefine.h"
#include "file/parsetable.h"
#include "system/error.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"

namespace {

// kString is a field pointing to text; kList is an earray of pointers to records, whose rows also
// give the size of one record and the table that reads it.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;

// The set structs are the roots handed to the parser, each with the one list that its set table
// fills.
struct DeptSet {
    StoreDepartment** departments;
};
struct ItemSet {
    StoreItem** items;
};
// A store as written in the file. It is needed only while loading: convertStores copies it into a
// Store, and finishLoad then clears it.
struct StoreText {
    const char* name;
    StoreDeptEntry** sell;
    StoreDeptEntry** buy;
    const char** items;
    float salvage;
    float recipe;
};
struct StoreTextSet {
    StoreText** stores;
};

// A record ending at the newline takes its values from the rest of its line, in row order. An
// empty row closes each of these tables.
const ParseTableRow ParseDepartment[] = {
    {"Name", kString | STRUCTPARAM, offsetof(StoreDepartment, name), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow ParseDeptSet[] = {
    {"Department", kList, offsetof(DeptSet, departments), sizeof(StoreDepartment), ParseDepartment, 0},
    {},
};
// The three names find the base power, and the level is the other half of the itemByPower key.
const ParseTableRow ParsePowerNameRef[] = {
    {"PowerCategory", kString | STRUCTPARAM, offsetof(StorePowerNameRef, category), 0, nullptr, 0},
    {"PowerSet", kString | STRUCTPARAM, offsetof(StorePowerNameRef, set), 0, nullptr, 0},
    {"Power", kString | STRUCTPARAM, offsetof(StorePowerNameRef, power), 0, nullptr, 0},
    {"Level", TOK_INT | STRUCTPARAM, offsetof(StorePowerNameRef, level), 0, nullptr, 0},
    {"Remove", TOK_INT | STRUCTPARAM, offsetof(StorePowerNameRef, remove), 0, nullptr, 0},
    {"DontSetStance", TOK_INT | STRUCTPARAM, offsetof(StorePowerNameRef, dontSetStance), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};
// StoreItem's basePower and index have no row here: they mean something only in this process, and
// resolveItems fills them in on its own copies. storeWriteBins writes through this same table, so
// a changed row changes the binary form too.
const ParseTableRow ParseStoreItem[] = {
    {"Name", kString | STRUCTPARAM, offsetof(StoreItem, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Power", TOK_EMBEDDEDSTRUCT, offsetof(StoreItem, power), sizeof(StorePowerNameRef), ParsePowerNameRef, 0},
    {"Sell", TOK_INT, offsetof(StoreItem, sell), 0, nullptr, 0},
    {"Buy", TOK_INT, offsetof(StoreItem, buy), 0, nullptr, 0},
    {"CountPerStore", TOK_INT, offsetof(StoreItem, countPerStore), 0, nullptr, 0},
    {"Departments", TOK_INT | EARRAY, offsetof(StoreItem, departments), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow ParseItemSet[] = {
    {"Item", kList, offsetof(ItemSet, items), sizeof(StoreItem), ParseStoreItem, 0},
    {},
};
// The department is a number, but the text may use a name from departmentDefines instead.
const ParseTableRow ParseDeptEntry[] = {
    {"Department", TOK_INT | STRUCTPARAM, offsetof(StoreDeptEntry, department), 0, nullptr, 0},
    {"Markup", TOK_F32 | STRUCTPARAM, offsetof(StoreDeptEntry, markup), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow ParseStoreText[] = {
    {"Name", kString | STRUCTPARAM, offsetof(StoreText, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Sell", kList, offsetof(StoreText, sell), sizeof(StoreDeptEntry), ParseDeptEntry, 0},
    {"Buy", kList, offsetof(StoreText, buy), sizeof(StoreDeptEntry), ParseDeptEntry, 0},
    {"Item", kString | EARRAY, offsetof(StoreText, items), 0, nullptr, 0},
    {"Salvage", TOK_F32, offsetof(StoreText, salvage), 0, nullptr, 0},
    {"Recipe", TOK_F32, offsetof(StoreText, recipe), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow ParseStoreTextSet[] = {
    {"Store", kList, offsetof(StoreTextSet, stores), sizeof(StoreText), ParseStoreText, 0},
    {},
};

// Power and level as two fields: a key made of one word could make two items collide.
struct PowerLevelHash {
    // The standard library has no hash for a pair. The map still compares both fields, so two keys
    // with the same hash stay apart.
    size_t operator()(const std::pair<const BasePower*, int>& k) const {
        return std::hash<const void*>()(k.first) * 31 + std::hash<int>()(k.second);
    }
};

// resolved, stores and lookups own what they point to, and storeClearAll deletes it; the maps and
// contents only borrow. An item's index is its place in resolved, a store's index its place in
// both stores and lookups.
struct StoreData {
    DeptSet depts{};
    ItemSet items{};  // as parsed; a shared copy when another client published it
    std::vector<StoreItem*> resolved;  // this process's copies of the items whose power is known
    StoreTextSet texts{};
    // Indexed by department; the items of each keep their order in resolved.
    std::vector<std::vector<const StoreItem*>> contents;
    std::vector<Store*> stores;
    std::unordered_map<std::string, const StoreItem*, nocase::Hash, nocase::Equal> itemByName;
    std::unordered_map<std::string, const Store*, nocase::Hash, nocase::Equal> storeByName;
    std::unordered_map<std::pair<const BasePower*, int>, const StoreItem*, PowerLevelHash> itemByPower;
    std::vector<StoreLookup*> lookups;  // one slot per store, made on first use
    bool loaded = false;
};
StoreData g_data;

// Fits the define lookup to the callback form the tokenizer takes; context is the DefineContext
// that readText passes along.
const char* lookupDefine(const void* context, const char* name) {
    return defineContextLookup(static_cast<const DefineContext*>(context), name);
}

// Lets the texts name a department instead of numbering it: if the third one is called Arms, kArms
// stands for 2. A department without a name is skipped but still uses up its number. The caller
// destroys the result.
DefineContext* departmentDefines() {
    DefineContext* d = defineContextCreate(nullptr, 100);
    for (int i = 0; i < eaSize(&g_data.depts.departments); ++i) {
        const char* name = g_data.depts.departments[i]->name;
        if (!name) continue;
        char value[16];
        std::snprintf(value, sizeof value, "%d", i);
        defineContextAdd(d, ("k" + std::string(name)).c_str(), value);  // the first of a name keeps it
    }
    return d;
}

bool readText(const char* text, const ParseTableRow* table, void* root, const DefineContext* defines) {
    // A null or empty text leaves root as it was.
    if (!text || !*text) return false;
    Tokenizer* t = TokenizerCreateString(text, -1);
    if (!t) return false;
    // Has to be set before the parse, because names are replaced by their values as the tokens are
    // read.
    if (defines) tokenizerSetDefineContext(t, &lookupDefine, defines);
    const bool ok = ParserReadTokenizer(t, table, root, nullptr);
    tokenizerDestroy(t);
    return ok;
}

int departmentCount() { return eaSize(&g_data.depts.departments); }

// Items whose power is unknown are left out; the others keep their order and get a name. The
// parsed records may be a read-only copy another client shares, and the power dictionary is this
// process's own, so each item is resolved into a copy of its record here (its texts and lists
// stay with the parsed set).
void resolveItems() {
    for (int i = 0; i < eaSize(&g_data.items.items); ++i) {
        const StoreItem* record = g_data.items.items[i];
        const StorePowerNameRef& p = record->power;
        const BasePower* power = p.category && p.set && p.power
                                     ? powerdict_GetBasePowerByName(&g_PowerDictionary, p.category, p.set, p.power, false)
                                     : nullptr;
        // Reported and left out, so every item in resolved has a base power, which store_BuyItem
        // uses without a check.
        if (!power) {
            errorFilenamef(kStoreItemsFile, "Item %s: There is no power named \"%s.%s.%s\"",
                           record->name ? record->name : "", p.category ? p.category : "", p.set ? p.set : "",
                           p.power ? p.power : "");
            continue;
        }
        // A shallow copy: its pointers still lead into the parsed set, which therefore has to live
        // as long as the copy.
        StoreItem* item = new StoreItem(*record);
        item->basePower = power;
        g_data.resolved.push_back(item);
    }
    for (size_t i = 0; i < g_data.resolved.size(); ++i) {
        StoreItem* item = g_data.resolved[i];
        // Numbered after the gaps are closed: if the second of three records has no power, the
        // others get 0 and 1. buildTable uses the number to index a table as long as resolved.
        item->index = int32_t(i);
        const std::string name = item->name ? item->name : "";
        // The first item of a name keeps it. A later one is reported, but it stays in resolved and
        // can still be listed through its departments.
        if (!g_data.itemByName.emplace(name, item).second)
            errorFilenamef(kStoreItemsFile, "Duplicate item name \"%s\"", name.c_str());
    }
}

void buildContents() {
    g_data.contents.assign(size_t(departmentCount()), {});
    for (const StoreItem* item : g_data.resolved) {
        for (int k = 0; k < eaSize(&item->departments); ++k) {
            const int d = item->departments[k];
            // An item naming two departments goes into both lists; a number outside the loaded
            // departments is ignored.
            if (d >= 0 && d < departmentCount()) g_data.contents[size_t(d)].push_back(item);
        }
    }
}

// Needs itemByName, so it runs after resolveItems. The stores made here own their names and slots
// and no longer depend on the parsed text.
void convertStores() {
    const int depts = departmentCount();
    for (int i = 0; i < eaSize(&g_data.texts.stores); ++i) {
        const StoreText* t = g_data.texts.stores[i];
        Store* s = new Store;
        s->name = t->name ? t->name : "";
        s->index = int(g_data.stores.size());
        // One slot per department, so the slot number is the department number. A department of -1
        // in the slot marks one the store does not trade in.
        s->sell.assign(size_t(depts), StoreDeptEntry{-1, 0});
        s->buy.assign(size_t(depts), StoreDeptEntry{-1, 0});
        auto place = [&](StoreDeptEntry** entries, std::vector<StoreDeptEntry>& slots) {
            for (int k = 0; k < eaSize(&entries); ++k) {
                const StoreDeptEntry* e = entries[k];
                // A zero markup does not fill a slot, nor does it undo an earlier entry for the
                // same department.
                if (e->markup == 0) continue;
                // A later entry replaces an earlier one: 1.5 and then 1.2 for department 2 leaves
                // 1.2.
                if (e->department >= 0 && e->department < depts) slots[size_t(e->department)] = *e;
            }
        };
        place(t->buy, s->buy);
        place(t->sell, s->sell);
        for (int k = 0; k < eaSize(&t->items); ++k) {
            // An unknown name costs the store only that entry; the store itself is still loaded.
            const StoreItem* item = item_FindByName(t->items[k]);
            if (item) s->items.push_back(item);
            else errorFilenamef(kStoreStoresFile, "Store %s: There is no item named \"%s\"", s->name.c_str(), t->items[k]);
        }
        s->salvage = t->salvage;
        s->recipe = t->recipe;
        g_data.stores.push_back(s);
    }
}

void buildIndexes() {
    for (const StoreItem* item : g_data.resolved) {
        // Where two items share power and level, the first in file order is the one found.
        g_data.itemByPower.emplace(std::make_pair(item->basePower, item->power.level), item);
    }
    // Sized now and filled by lookupOf, which treats an index beyond this size as no store.
    g_data.lookups.assign(g_data.stores.size(), nullptr);
    for (const Store* s : g_data.stores)
        if (!g_data.storeByName.emplace(s->name, s).second)
            errorFilenamef(kStoreStoresFile, "Duplicate store name \"%s\"", s->name.c_str());
    g_data.loaded = true;
}

// For each item, the department with the highest markup among those in the slots, or -1 when none
// has it. An item in departments 0 at 1.0 and 2 at 1.5 gets 2; at equal markups the lower
// department stays, as only a strictly higher one replaces it.
std::vector<int32_t> buildTable(const std::vector<StoreDeptEntry>& slots) {
    std::vector<int32_t> table(g_data.resolved.size(), -1);
    for (size_t d = 0; d < slots.size(); ++d) {
        if (slots[d].department < 0) continue;
        for (const StoreItem* item : g_data.contents[d]) {
            int32_t& recorded = table[size_t(item->index)];
            if (recorded < 0 || slots[size_t(recorded)].markup < slots[d].markup) recorded = int32_t(d);
        }
    }
    return table;
}

const StoreLookup* lookupOf(const Store* s) {
    if (!s || s->index < 0 || size_t(s->index) >= g_data.lookups.size()) return nullptr;
    // A reference, so the table built below is stored in g_data and reused by later calls.
    // Building it reads the department contents, which must be complete by then.
    StoreLookup*& slot = g_data.lookups[size_t(s->index)];
    if (!slot) slot = new StoreLookup{buildTable(s->buy), buildTable(s->sell)};
    return slot;
}

// The department that prices the item in the table; -1 for none.
int pricingDepartment(const std::vector<int32_t>& table, const StoreItem* item) {
    if (!item || item->index < 0 || size_t(item->index) >= table.size()) return -1;
    return table[size_t(item->index)];
}

// The item when the table prices it, with that department's markup.
const StoreItem* priced(const std::vector<int32_t>& table, const std::vector<StoreDeptEntry>& slots,
                        const StoreItem* item, float* markup) {
    const int d = pricingDepartment(table, item);
    if (d < 0) return nullptr;
    // Written only when the item is priced; otherwise the caller's value stays as it was.
    if (markup) *markup = slots[size_t(d)].markup;
    return item;
}

// The part both loaders share, run once departments and items are parsed. The order matters: the
// contents need the resolved items, the stores need the item names and the department count, and
// the indexes need the finished stores.
void finishLoad(const char* storesText, bool fromFiles) {
    resolveItems();
    buildContents();
    DefineContext* defines = departmentDefines();
    if (fromFiles)
        ParserLoadFiles(nullptr, kStoreStoresFile, "stores.bin", 0, ParseStoreTextSet, &g_data.texts, defines, nullptr,
                        nullptr);
    else
        readText(storesText, ParseStoreTextSet, &g_data.texts, defines);
    convertStores();
    // The stores hold their own copies by now, so the parsed text can go.
    StructClearFields(ParseStoreTextSet, &g_data.texts);
    buildIndexes();
    defineContextDestroy(defines);
}

}  // namespace

// Everything handed out earlier becomes invalid here: items, stores, iterators and the references
// from storeDepartmentContents. The owned records are deleted before the assignment, which would
// otherwise drop the last pointers to them.
void storeClearAll() {
    for (StoreLookup* l : g_data.lookups) delete l;
    for (Store* s : g_data.stores) delete s;
    for (StoreItem* item : g_data.resolved) delete item;  // their texts belong to the parsed set
    StructClearFields(ParseStoreTextSet, &g_data.texts);
    StructClearAndZero(ParseItemSet, &g_data.items, sizeof g_data.items);
    StructClearAndZero(ParseDeptSet, &g_data.depts, sizeof g_data.depts);
    g_data = StoreData{};
}

void load_Stores() {
    storeClearAll();
    // Departments and items are plain parsed records: later clients attach to the first one's
    // copies. The stores and the contents hold this process's resolved items and are built here.
    ParserLoadFilesShared("depts.bin", &g_data.depts, kStoreDeptsShared, nullptr, kStoreDeptsFile, 0, ParseDeptSet,
                          sizeof g_data.depts, nullptr, nullptr, nullptr, nullptr);
    // The items refer to departments by name, so this comes after the departments are loaded;
    // finishLoad builds its own set for the stores.
    DefineContext* defines = departmentDefines();
    ParserLoadFilesShared("items.bin", &g_data.items, kStoreItemsShared, nullptr, kStoreItemsFile, 0, ParseItemSet,
                          sizeof g_data.items, defines, nullptr, nullptr, nullptr);
    defineContextDestroy(defines);
    finishLoad(nullptr, true);
}

// The same stages as load_Stores, but read from memory. The results of the reads are not looked
// at: a null or empty text gives an empty set, and the load still completes.
void storeLoadFromText(const char* departments, const char* items, const char* stores) {
    storeClearAll();
    readText(departments, ParseDeptSet, &g_data.depts, nullptr);
    DefineContext* defines = departmentDefines();
    readText(items, ParseItemSet, &g_data.items, defines);
    defineContextDestroy(defines);
    finishLoad(stores, false);
}

bool storeWriteBins(const char* folder) {
    if (!folder) return false;
    const std::string depts = std::string(folder) + "/depts.bin", items = std::string(folder) + "/items.bin";
    DefineContext* defines = departmentDefines();  // the items' checksum covers it, as the load's does
    // Writes the sets as parsed, not the resolved copies, so items whose power is unknown here are
    // included too. If the departments fail, the items are not written.
    const bool ok = ParserWriteBinaryFile(nullptr, depts.c_str(), ParseDeptSet, &g_data.depts, nullptr, 0) &&
                    ParserWriteBinaryFile(defines, items.c_str(), ParseItemSet, &g_data.items, nullptr, 0);
    defineContextDestroy(defines);
    return ok;
}

bool store_IsLoaded() { return g_data.loaded; }
int storeDepartmentCount() { return departmentCount(); }
int storeItemCount() { return int(g_data.resolved.size()); }

const std::vector<const StoreItem*>& storeDepartmentContents(int department) {
    // One shared empty list, so a department out of range still yields a valid reference.
    static const std::vector<const StoreItem*> none;
    return department >= 0 && size_t(department) < g_data.contents.size() ? g_data.contents[size_t(department)] : none;
}

const Store* store_FindByName(const char* name) {
    // The map's key is a std::string, which must not be built from null.
    if (!name) return nullptr;
    auto it = g_data.storeByName.find(name);
    return it == g_data.storeByName.end() ? nullptr : it->second;
}

const StoreItem* item_FindByName(const char* name) {
    if (!name) return nullptr;
    auto it = g_data.itemByName.find(name);
    return it == g_data.itemByName.end() ? nullptr : it->second;
}

// Both parts must match exactly: an item recorded at level 10 is not found for level 11.
const StoreItem* item_FindByPowerLevel(int level, const BasePower* power) {
    if (!power) return nullptr;
    auto it = g_data.itemByPower.find({power, level});
    return it == g_data.itemByPower.end() ? nullptr : it->second;
}

// Starts just before the first item of department 0. The result is null for an unknown store,
// which the other iterator functions accept, so callers can pass it on unchecked.
StoreIter* storeIter_Create(const Store* store) {
    const StoreLookup* lookup = lookupOf(store);
    if (!lookup) return nullptr;
    return new StoreIter{store, lookup, 0, -1};
}

StoreIter* storeIter_CreateByName(const char* name) { return storeIter_Create(store_FindByName(name)); }
void storeIter_Destroy(StoreIter* iter) { delete iter; }

const StoreItem* storeIter_First(StoreIter* iter, float* markup) {
    if (!iter) return nullptr;
    iter->department = 0;
    iter->item = -1;
    return storeIter_Next(iter, markup);
}

// Walks the departments in order and resumes from the position kept in the iterator. Once past the
// last department it stays there, so further calls keep answering null.
const StoreItem* storeIter_Next(StoreIter* iter, float* markup) {
    if (!iter) return nullptr;
    const Store* s = iter->store;
    const int depts = int(s->sell.size());
    while (iter->department < depts) {
        const int d = iter->department;
        if (s->sell[size_t(d)].department >= 0) {
            const auto& items = g_data.contents[size_t(d)];
            while (++iter->item < int(items.size())) {
                const StoreItem* item = items[size_t(iter->item)];
                // An item in several sold departments is offered only under the one that prices
                // it: with 0 at 1.0 and 2 at 1.5 it is skipped in 0 and returned in 2 at 1.5.
                if (pricingDepartment(iter->lookup->sell, item) == d) {
                    if (markup) *markup = s->sell[size_t(d)].markup;
                    return item;
                }
            }
        }
        ++iter->department;
        // Back to just before the first item, since the next department has a list of its own.
        iter->item = -1;
    }
    return nullptr;
}

const StoreItem* store_GetSellMarkup(const StoreIter* iter, const StoreItem* item, float* markup) {
    return iter ? priced(iter->lookup->sell, iter->store->sell, item, markup) : nullptr;
}

const StoreItem* store_GetBuyMarkup(const StoreIter* iter, float* markup, const StoreItem* item) {
    // A miss therefore leaves 0 here, while store_GetSellMarkup leaves the caller's value alone.
    if (markup) *markup = 0;
    return iter ? priced(iter->lookup->buy, iter->store->buy, item, markup) : nullptr;
}

const StoreItem* store_GetSellMarkupByPower(const StoreIter* iter, int level, const BasePower* power, float* markup) {
    return store_GetSellMarkup(iter, item_FindByPowerLevel(level, power), markup);
}

const StoreItem* store_GetBuyMarkupByPower(const StoreIter* iter, float* markup, int level, const BasePower* power) {
    return store_GetBuyMarkup(iter, markup, item_FindByPowerLevel(level, power));
}

float store_GetSalvageMarkup(const StoreIter* iter) { return iter ? iter->store->salvage : 0; }
float store_GetRecipeMarkup(const StoreIter* iter) { return iter ? iter->store->recipe : 0; }

StoreListIter* storeListIter_Create(const StoreList* list) {
    if (!list) return nullptr;
    auto* iter = new StoreListIter;
    // Only the pointer is kept, so the list and its names have to outlive the iterator. The
    // per-store iterators are made when the walk reaches them.
    iter->list = list;
    iter->store = -1;
    iter->iters.assign(size_t(list->count > 0 ? list->count : 0), nullptr);
    return iter;
}

void storeListIter_Destroy(StoreListIter* iter) {
    if (!iter) return;
    // Slots that were not reached or whose name is unknown are null, which the call accepts.
    for (StoreIter* i : iter->iters) storeIter_Destroy(i);
    delete iter;
}

const StoreItem* storeListIter_First(StoreListIter* iter, float* markup) {
    if (!iter) return nullptr;
    iter->store = -1;
    return storeListIter_Next(iter, markup);
}

// Goes on in the current store and moves to the next when that one runs out. Stores are not
// merged, so an item sold by two of them comes up for each with its own markup.
const StoreItem* storeListIter_Next(StoreListIter* iter, float* markup) {
    if (!iter) return nullptr;
    if (iter->store >= 0 && size_t(iter->store) < iter->iters.size())
        if (const StoreItem* item = storeIter_Next(iter->iters[size_t(iter->store)], markup)) return item;
    while (size_t(++iter->store) < iter->iters.size()) {
        StoreIter*& s = iter->iters[size_t(iter->store)];
        // An unknown store name leaves the slot null, yields no item and the walk moves on.
        if (!s) s = storeIter_CreateByName(iter->list->names[iter->store]);
        if (const StoreItem* item = storeIter_First(s, markup)) return item;
    }
    return nullptr;
}

namespace {

// The first store in list order that prices the item decides, not the best one: if the first buys
// at 0.5 and the second at 0.8, the answer is 0.5. The iterator serves only as a handle on the
// store and its table, so making one per call is cheap once the table exists.
template <class Get>
const StoreItem* firstInList(const StoreList* list, const StoreItem* item, float* markup, Get get) {
    if (!list || !item) return nullptr;
    for (int i = 0; i < list->count; ++i) {
        StoreIter* iter = storeIter_CreateByName(list->names[i]);
        const StoreItem* found = iter ? get(iter, item, markup) : nullptr;
        storeIter_Destroy(iter);
        if (found) return found;
    }
    return nullptr;
}

// Only the first name is considered; if it is unknown, the salvage and recipe markups are 0
// whatever stores follow.
const Store* firstStore(const StoreList* list) {
    return list && list->count > 0 ? store_FindByName(list->names[0]) : nullptr;
}

}  // namespace

const StoreItem* storeList_GetBuyMarkup(const StoreList* list, const StoreItem* item, float* markup) {
    // The lambda only reorders the arguments, since store_GetBuyMarkup takes the markup before the
    // item.
    return firstInList(list, item, markup,
                       [](const StoreIter* i, const StoreItem* it, float* m) { return store_GetBuyMarkup(i, m, it); });
}

const StoreItem* storeList_GetSellMarkup(const StoreList* list, const StoreItem* item, float* markup) {
    return firstInList(list, item, markup, &store_GetSellMarkup);
}

const StoreItem* storeList_GetBuyMarkupByPower(const StoreList* list, int level, const BasePower* power, float* markup) {
    return storeList_GetBuyMarkup(list, item_FindByPowerLevel(level, power), markup);
}

const StoreItem* storeList_GetSellMarkupByPower(const StoreList* list, int level, const BasePower* power, float* markup) {
    return storeList_GetSellMarkup(list, item_FindByPowerLevel(level, power), markup);
}

float storeList_GetSalvageMarkup(const StoreList* list) {
    const Store* s = firstStore(list);
    return s ? s->salvage : 0;
}

float storeList_GetRecipeMarkup(const StoreList* list) {
    const Store* s = firstStore(list);
    return s ? s->recipe : 0;
}

int64_t storePrice(int base, float markup) {
    // Fractions round up: 10 at 0.25 is 2.5 and becomes 3. Computed in double, so a large product
    // does not overflow before the limits below apply.
    const double price = std::ceil(double(base) * double(markup));
    // A broken markup can make any product: it saturates, and one that is no number costs the most.
    if (std::isnan(price) || price > kStorePriceMax) return int64_t(kStorePriceMax);
    if (price < -kStorePriceMax) return -int64_t(kStorePriceMax);
    return int64_t(price);
}

// Fails without taking influence when the store does not sell the item, the price is too high or
// the grant fails. A price equal to the whole influence is accepted.
bool store_BuyItem(const Store* store, Character* c, const StoreItem* item) {
    if (!store || !c || !item) return false;
    StoreIter* iter = storeIter_Create(store);
    float markup = 0;
    const bool sold = store_GetSellMarkup(iter, item, &markup) != nullptr;
    storeIter_Destroy(iter);
    if (!sold) return false;
    const int64_t price = storePrice(item->sell, markup);
    // A negative price (a broken file) would pay the buyer: refused.
    if (price < 0 || int64_t(c->influence) < price) return false;
    bool granted = false;
    const BasePower* p = item->basePower;
    if (p->eType == kPowerType_Inspiration) granted = character_FindInspiration(c, p) >= 0;
    else if (p->eType == kPowerType_Boost) granted = character_AddBoost(c, p, item->power.level) >= 0;
    else granted = character_AddRewardPower(p, c) != nullptr;
    // Only what was granted is paid for, and only then does the purchase count.
    if (!granted) return false;
    // The price lies between 0 and the current influence, so the difference fits back into 32
    // bits.
    c->influence = int32_t(int64_t(c->influence) - price);
    return true;
}

bool store_BuyItemByName(const Store* store, Character* c, const char* itemName) {
    return store_BuyItem(store, c, item_FindByName(itemName));
}

bool storeList_BuyItem(const char* itemName, const StoreList* list, int count, Character* c) {
    if (!list) return false;
    // Stops at the first store where the purchase goes through. A refusal moves on to the next:
    // with 100 influence, a store asking 120 is passed over for a later one asking 90. The shorter
    // of count and the list's own length applies.
    for (int i = 0; i < count && i < list->count; ++i)
        if (store_BuyItemByName(store_FindByName(list->names[i]), c, itemName)) return true;
    return false;
}

// For an inspiration a is the row and b the column; for an enhancement a is the slot and b is not
// used. The item leaves the character only after the store is known to buy it and the price has
// passed its checks.
bool store_SellItem(const Store* store, Character* c, int kind, int a, int b) {
    if (!store || !c) return false;
    const BasePower* power = nullptr;
    int level = 0;
    if (kind == kStoreSellInspiration) {
        if (a < 0 || b < 0 || a >= c->inspirationRows || b >= c->inspirationCols || a >= kInspirationRowsMax ||
            b >= kInspirationColsMax)
            return false;
        // Stored column by column, so the column is multiplied by the fixed row maximum, not by
        // the character's own row count.
        power = c->inspirations[b * kInspirationRowsMax + a];
    } else if (kind == kStoreSellEnhancement) {
        if (a < 0 || a >= kCharacterBoostSlots || !c->boosts[a]) return false;
        power = c->boosts[a]->ppowBase;
        // Read before the boost is destroyed below. Inspirations keep level 0 for the lookup.
        level = c->boosts[a]->iLevel;
    } else {
        return false;
    }
    if (!power) return false;
    // May be null for a store without a table; store_GetBuyMarkup then finds no buyer and the sale
    // is refused.
    StoreIter* iter = storeIter_Create(store);
    float markup = 0;
    const StoreItem* item = store_GetBuyMarkup(iter, &markup, item_FindByPowerLevel(level, power));
    storeIter_Destroy(iter);
    if (!item) return false;
    const int64_t price = storePrice(item->buy, markup);
    // A sale that would carry the influence past what it can hold is refused, keeping the item.
    if (price < 0 || int64_t(c->influence) + price > kStoreInfluenceLimit) return false;
    if (kind == kStoreSellInspiration) {
        // Removal comes before payment, so an inspiration that could not be removed pays nothing.
        // The column goes first in this call.
        if (!character_RemoveInspiration(c, b, a)) return false;
    } else {
        character_DestroyBoost(c, a);
    }
    c->influence = int32_t(int64_t(c->influence) + price);
    return true;
}

bool storeList_SellItem(const StoreList* list, int count, Character* c, int kind, int a, int b) {
    if (!list) return false;
    // The first store to complete the sale ends the loop, so the item is sold once, at that
    // store's markup, even if a later one pays more.
    for (int i = 0; i < count && i < list->count; ++i)
        if (store_SellItem(store_FindByName(list->names[i]), c, kind, a, b)) return true;
    return false;
}
