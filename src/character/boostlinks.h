// What the enhancement and enhancement-set rules reach in the character's inventories and in
// the buying and level rules, which their own modules install. Each member left null does
// nothing and answers the neutral value given with it. Installing copies the table; main
// thread only.
#pragma once

struct BasePower;
struct Boost;
struct Character;
struct Power;
struct Salvage;

struct BoostLinks {
    // Grants a power as a reward (into the sets it belongs to). Neutral: none.
    Power* (*addRewardPower)(Character* c, const BasePower* power) = nullptr;
    // Puts a new enhancement into an enhancement inventory slot without the room checks.
    // Neutral: the record is created in the slot directly.
    Boost* (*addBoostAtUnchecked)(Character* c, const BasePower* base, int level, int combines,
                                  int slot) = nullptr;
    // How many of a salvage item the character holds. Neutral: 0.
    int (*salvageHeld)(const Character* c, const Salvage* item) = nullptr;
    // Changes the amount held by change, noting the reason. Neutral: nothing.
    void (*adjustSalvage)(Character* c, const Salvage* item, int change,
                          const char* reason) = nullptr;
    // The level the character's experience reaches (0-based). Neutral: its level.
    int (*experienceLevel)(const Character* c) = nullptr;
};

void boost_SetLinks(const BoostLinks& links);
const BoostLinks& boost_Links();
