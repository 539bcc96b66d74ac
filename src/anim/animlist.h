// Animation lists: named bundles of state names (and "key:value" substitutions for FX names)
// that the game gives an entity as a whole; the word "variation" picks one of two variation
// states at random so that a crowd on the same list does not move in step.
#pragma once

#include <cstdint>

#include "anim/seqstate.h"
#include "entity/entseq.h"

struct ParseTableRow;

// One "AnimList: NAME WORDS..." line of "sequencers/AnimLists/*.al" (cache "animlists.bin").
struct AnimList {
    char* name;
    char** words;
    char* fileName;
};
struct AnimListFiles {
    AnimList** lists;
};
extern const ParseTableRow ParseAnimListFiles[];


// Start-up: loads the lists, fills the table by name and the sorted name array.
void animListLoadAll();
// Reloads one changed file, then rebuilds the table and the names from every list.
void animListReload(const char* path);

// Sets the list named newName (empty counts as none) into state and *nameSlot: false, changing
// nothing, when it is the current name (any case) or both are none.
bool seqSetAnimList(uint32_t* state, char** nameSlot, const char* newName);
// seqSetAnimList on the entity's own set and name; changed takes the result.
void entSetAnimList(EntAnimLists* entity, const char* newName);
// Sets the states of the list's words, last to first; "variation" draws VARIATIONA or
// VARIATIONB (or neither).
void seqApplyAnimList(const char* listName, uint32_t* state);
// The text after ':' of the list's first word that starts with key (any case) and ':'.
const char* animListLookup(const char* listName, const char* key);
int animListCount();
const char* animListName(int index);

// The program-wide variation draw in [-1, 1).
float animListVariationRand();
void animListSetVariationSeed(uint32_t seed);   // 0xF244F343 at start

// Frees every list, the table and the names. For tests.
void animListResetForTests();
