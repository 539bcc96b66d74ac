// Opened salvage packs: the card definitions ("defs/Cards/Cards.def") and their index, the
// results the map server reports for an opened pack, their announcement in chat and the cards
// window (125) in which each card turns over.
#pragma once

#include <string>

#include "file/parsetable.h"

struct StaticDefine;

inline constexpr const char* kCardsFile = "defs/Cards/Cards.def";
inline constexpr const char* kCardsBin = "Cards.bin";
inline constexpr int kWindowCardPack = 125;
inline constexpr int kCardPackMax = 5;
// What one set of results keeps of the server's rewards (the rest is read and dropped).
inline constexpr int kCardPackRewardsMax = 64;
inline constexpr int kOptionAutoFlip = 110;
inline constexpr int kCardChatType = 22;
// Progress runs 0 (face down) to 3 (turned, texts shown); a unit takes a third of a second.
inline constexpr float kCardTurned = 3;

struct Card {
    const char* product;  // the reward's code; only its first 8 characters are compared
    const char* rarity;
    const char* title;
    const char* category;
    int displayCount;
    const char* description;
    const char* border;
    const char* icon;
    int number;
    int count;
};
struct CardSet {
    const char* name;
    const char* displayName;
    const char* icon;
    const char* cardBack;
    const char* salvage;
    Card** cards;
};
struct CardSetList {
    CardSet** sets;
};
extern const ParseTableRow ParseCard[];
extern const ParseTableRow ParseCardSet[];
extern const ParseTableRow ParseCardSetList[];
CardSetList& cardSets();

// Loads the card file (or its bin) and builds the index.
void salvageCardsLoad();
// The index made again from the loaded sets: key "%s %s %d %s" (set name, product, count,
// rarity; case ignored), the later card of one key winning.
void cardIndexBuild();
const Card* cardIndexFind(const char* key);
const CardSet* cardSetOf(const Card* card);
// The server's rarity codes: 1 "Common" .. 4 "VeryRare".
const StaticDefine* cardRarityCodes();

struct CardPackEntry {
    const Card* card = nullptr;
    bool announced = true;
    float progress = 0;
};
struct CardPackState {
    const CardSet* set = nullptr;
    int count = 0;
    CardPackEntry cards[kCardPackMax];
    bool notYetDrawn = false;  // the window has not been drawn since these results came
};
const CardPackState& cardPack();

// New results for the pack salvage of that name (case ignored; nothing changes when no set
// names it): what the old ones still hid is announced first.
void cardPackBegin(const char* salvageName);
// One reward: shown as a card when the index has one; otherwise (or past the fifth card) told
// in chat at once. rarity null: no rarity name.
void cardPackAdd(const char* code, int count, const char* rarity);
void cardAnnounce(const Card* card);
// The announcement text of a card, and of a reward without a card (its code shown as text).
std::string cardAnnouncementText(const Card* card);
std::string cardRewardText(const char* code, int count);
// The cards turn by the frame's time step (ticks): with auto-flip one after another, else
// each card that was clicked.
void cardPackAdvance(float ticks, bool autoFlip);
// A click on a face-down card starts its turn; false for a card already turning or turned.
bool cardPackStartTurn(int index);
// Announces every card not yet announced.
void cardPackAnnounceHidden();

// Window 125's draw function; one card drawn at (x, y) with its progress.
int cardPackWindow();
void cardDraw(const Card* card, float x, float y, float z, float scale, float progress);

// The draw function, the card load, the map server's result members.
void cardPackInstall();

void cardPackResetForTests();
