// Tailor cost: the price of a costume change from the level's tailor cost rows and the body
// regions that changed against the costume saved in the player's current slot.
#pragma once

struct Costume;
struct CostumePart;
struct Entity;
struct TailorCostSet;

// What the price needs of the characters and the tailor screens. Neutral until installed.
struct TailorHooks {
    // The character's experience level (0 based). Neutral: 0.
    int (*experienceLevel)(const Entity* e) = nullptr;
    // The supergroup costume being edited, and the tailor's costume compared with it.
    const Costume* (*editedSgCostume)() = nullptr;
    const Costume* (*tailorCostume)() = nullptr;
};
void costumeTailorSetHooks(const TailorHooks& hooks);
const TailorHooks& costumeTailorHooks();

const TailorCostSet* costume_TailorRow(const Entity* e);
const TailorCostSet* costume_TailorNextRow(const Entity* e);
int costume_RegionTailorCost(const Entity* e, const char* region);
int costume_PartTailorCost(const Entity* e, const CostumePart* part);
int costume_EntryFee(const Entity* e);
int costume_PartChangeCost(const Entity* e, const CostumePart* part, const CostumePart* old);
int costume_RegionChangeCost(const Costume* costume, const Entity* e, const char* region, bool reversed);
int costume_TailorCost(int mode, const Costume* costume, const Entity* e);
// Forgets the cached rows (after the tailor costs reload, and in tests).
void costume_TailorResetCache();
