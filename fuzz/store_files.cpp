// Fuzzes the store definition files: departments, items and stores as three texts separated by
// zero bytes, loaded over a small power dictionary, then every store walked, priced, and bought
// from and sold to. Whatever the files hold, the lookups agree with the walk and no price or
// influence wraps.
#include <string>
#include <vector>

#include "character/boostinv.h"
#include "character/character.h"
#include "character/inspiration.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "core/earray.h"
#include "economy/storedata.h"
#include "fuzzutil.h"
#include "powerdictfuzz.h"
#include "system/error.h"
#include "system/log.h"
#include "textparser/parserread.h"

namespace {

constexpr char kCategories[] = "PowerCategory Boosts\n{\n\tPowerSets Boosts.Plain\n}\n"
                               "PowerCategory Inspirations\n{\n\tPowerSets Inspirations.Small\n}\n";
constexpr char kSets[] = "PowerSet Boosts.Plain\n{\n\tName Plain\n\tPowers Boosts.Plain.Acc\n}\n"
                         "PowerSet Inspirations.Small\n{\n\tName Small\n\tPowers Inspirations.Small.Luck\n}\n";
constexpr char kPowers[] = "Power Boosts.Plain.Acc\n{\n\tName Acc\n\tType kBoost\n}\n"
                           "Power Inspirations.Small.Luck\n{\n\tName Luck\n\tType kInspiration\n}\n";


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        errorSetCallback(fuzz::quiet);
        logSetCallback([](int, const char*) {});
        fuzz::quietConsole();
        fuzz::buildPowerDictionary(kCategories, kSets, kPowers);
        return true;
    }();
    (void)once;
    const fuzz::TwoParts a = fuzz::splitAtZero(data, size);
    const fuzz::TwoParts b = fuzz::splitAtZero(reinterpret_cast<const uint8_t*>(a.rest.data()), a.rest.size());
    storeLoadFromText(a.first.c_str(), b.first.c_str(), b.rest.c_str());
    fuzz::check(store_IsLoaded());
    static Character* c = character_Alloc();
    c->inspirationCols = 2;
    c->inspirationRows = 2;
    c->boostInventorySize = 4;
    std::vector<const char*> names;
    for (int d = 0; d < storeDepartmentCount(); ++d)
        for (const StoreItem* item : storeDepartmentContents(d)) fuzz::check(item->basePower != nullptr);
    // Every store by the names the items and departments could give it: walk and price.
    for (const char* name : {"A", "B", "Store", "S"}) {
        StoreIter* it = storeIter_CreateByName(name);
        float m = 0;
        for (const StoreItem* item = storeIter_First(it, &m); item; item = storeIter_Next(it, &m)) {
            float again = -1;
            fuzz::check(store_GetSellMarkup(it, item, &again) == item && again == m);
            c->influence = 2000000000;
            store_BuyItem(store_FindByName(name), c, item);
            fuzz::check(c->influence >= 0);
        }
        for (int slot = 0; slot < 4; ++slot) store_SellItem(store_FindByName(name), c, kStoreSellEnhancement, slot, 0);
        store_SellItem(store_FindByName(name), c, kStoreSellInspiration, 0, 0);
        fuzz::check(int64_t(c->influence) <= kStoreInfluenceLimit);
        storeIter_Destroy(it);
        names.push_back(name);
    }
    StoreList list{int(names.size()), names.data()};
    StoreListIter* li = storeListIter_Create(&list);
    float m = 0;
    for (const StoreItem* item = storeListIter_First(li, &m); item; item = storeListIter_Next(li, &m)) {
    }
    storeListIter_Destroy(li);
    for (int i = 0; i < kCharacterBoostSlots; ++i) character_DestroyBoost(c, i);
    character_ClearInspirations(c);
    storeClearAll();
    return 0;
}
