// The custom critter creation steps.
#include "frontend/crittersteps.h"

#include "core/earray.h"
#include "ui/uimenu.h"

namespace {

// Two steps share the powers menu: the screen picks position 2 or 3 by the set it edits.
CritterStep g_steps[kCritterStepCount] = {
    {MENU_GENDER, {"CC_GenderString", nullptr, nullptr}, 0, {}, 0, 0, nullptr},
    {MENU_COSTUME, {"CC_CostumeString", nullptr, nullptr}, 0, {}, 0, 0, nullptr},
    {MENU_PCC_POWERS, {"CC_PrimaryPowersString", nullptr, nullptr}, 0, {}, 0, 0, nullptr},
    {MENU_PCC_POWERS, {"CC_SecondaryPowersString", nullptr, nullptr}, 0, {}, 0, 0, nullptr},
    {MENU_PCC_PROFILE, {"CC_ProfileString", nullptr, nullptr}, 0, {}, 0, 0, nullptr},
    {MENU_PCC_RANK, {"RankString", nullptr, nullptr}, 0, {}, 0, 0, nullptr},
};

// Stays null until the first critterStepsGet call has filled every step, and doubles as that
// function's built flag.
CritterStepList* g_list = nullptr;

}  // namespace

CritterStepList* critterStepsGet() {
    if (g_list) return g_list;
    static CritterStepList list{nullptr, 1, 0};
    for (CritterStep& s : g_steps) {
        // A step already in the list is skipped. The table's order gives the positions, so the two
        // MENU_PCC_POWERS entries become positions 2 and 3.
        if (eaFind(eaUntyped(&list.steps), &s) >= 0) continue;
        s.position = eaPush(&list.steps, &s);
        s.list = &list;
    }
    g_list = &list;
    return g_list;
}

// Goes through critterStepsGet, so it works before anything has built the list; editId starts at 0
// and the first edit therefore gets 1.
int critterEditBegin() { return ++critterStepsGet()->editId; }

const char* critterStepTitle(const CritterStep* step, int skin) {
    if (!step) return nullptr;
    // A skin outside 0 to 2 is handled like an entry without a title.
    const char* key = skin >= 0 && skin < 3 ? step->titleKey[skin] : nullptr;
    return key && *key ? key : step->titleKey[0];
}
