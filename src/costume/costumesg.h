// Supergroup looks: the 2-bit colour codes of the six mask words, the supergroup-mode costume
// with its emblem, the saved colours of the costume screens, and the two map-server messages
// that carry colour sets and emblem parts.
#pragma once

#include <cstdint>

struct Costume;
struct Entity;
struct Packet;

inline constexpr int kCostumeSgMaskWords = 6;
inline constexpr uint32_t kCostumeSgOwnColors = 0x55555555u;

// What the costume screens give (Part of the character creator). Neutral until installed.
struct CostumeSgHooks {
    Costume* (*editedSgCostume)() = nullptr;  // the supergroup costume being edited
    // The 36 received words, set by set, for the supergroup colour screen.
    void (*colorSetsReceived)(const uint32_t words[6][6]) = nullptr;
};
void costumeSgSetHooks(const CostumeSgHooks& hooks);
const CostumeSgHooks& costumeSgHooks();

// Codes of colours 1..4 of the first parts of a costume against the two supergroup colours
// (costume byte order).
void costume_EncodeSgMasks(const Costume* costume, uint32_t sg1, uint32_t sg2, uint32_t out[6]);
void costume_DecodeSgMasks(Costume* costume, uint32_t sg1, uint32_t sg2, const uint32_t masks[6]);
// The supergroup's colours in costume byte order; false without a supergroup.
bool costume_SgColors(const Entity* e, uint32_t* sg1, uint32_t* sg2);

Costume* costume_MakeSupergroupCostume(Entity* e);
void costume_ApplySgColors(Entity* e);
void costume_ComputeSgColorMasks(Entity* e, uint32_t out[6]);
void costume_ApplySgColorMasks(Entity* e, const uint32_t masks[6]);
void costume_SaveColors(const Costume* costume);
void costume_RestoreColors(Costume* costume);

// SERVER_SG_COLOR_DATA; a message that ends early changes nothing.
void sgColor_Receive(Packet* packet);
// SERVER_HIDE_EMBLEM_UPDATE and its counterpart.
void sgEmblem_Receive(Packet* packet);
void sgEmblem_Send(const Costume* costume, Packet* packet);
