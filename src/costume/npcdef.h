// NPC definitions: named looks for critters, contacts and pedestrians, each with one or more
// full costumes ("Defs/*.nd", bin "VillainCostume.bin"). The map server names them by index:
// the list is sorted by name and index 0 is "debug", a copy of the first.
#pragma once

#include "file/parsetable.h"

struct Costume;
struct Entity;
struct Packet;

struct NPCDef {
    const char* name;
    const char* displayName;
    Costume** costumes;  // EArray, in file order
    const char* fileName;
    const Costume* fixedCostume;  // overrides the list when set; not filled here
};

struct NPCDefList {
    NPCDef** npcDefs;  // index 0: "debug", a copy of the first by name
};

extern const ParseTableRow ParseNPCDef[];
extern const ParseTableRow ParseNPCDefList[];
extern NPCDefList g_NPCDefList;

// What the definitions need of the player-made story arcs. Neutral until installed.
struct NpcHooks {
    // The arc's costume for its custom contact when index is that contact's; else null.
    const Costume* (*customContactCostume)(int index) = nullptr;
};
void npcSetHooks(const NpcHooks& hooks);
const NpcHooks& npcHooks();

// The rank words of ".nd" files.
inline constexpr int kNpcRankMinion = 2;
inline constexpr int kNpcRankLieutenant = 3;
inline constexpr int kNpcRankBoss = 5;

void load_NPCs();
// After the list was filled (by a load or a test): sorts it, puts the debug entry in front,
// completes the costumes and builds the name index.
void npc_FinishLoad();
void npc_Clear();
// The definition files' defines ("MINION", "LIEUTENAENT", "BOSS"); the caller destroys it.
struct DefineContext* npc_CreateRankDefines();

int npcDefCount();
const NPCDef* npcDefFromIndex(int index);
const Costume* npcGetDef(int index, int costumeIndex, const NPCDef** def);
const NPCDef* npcFindByName(const char* name, int* index);
bool npcInitClassOrigin(Entity* e, const char* className);
void npcRefreshEntityCostumes();
