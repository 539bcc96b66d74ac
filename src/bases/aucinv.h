// A character's auction-house holdings as the map server sends them (one escaped text string),
// the per-item price histories the auction window keeps, and the amount a sold holding brings
// after fees. The holding records are named AuctionInv* here: the character's inventory update
// already has a wire record of its own called AucInvItem.
#pragma once

#include <cstdint>

#include "file/parsetable.h"

struct Packet;

enum AucInvItemStatus : int {
    kAucInvStatusNone = 0,
    kAucInvStatusStored = 1,
    kAucInvStatusForSale = 2,
    kAucInvStatusSold = 3,
    kAucInvStatusBidding = 4,
    kAucInvStatusBought = 5,
};
enum AucMapSide : int { kAucMapSideHeroesVillains = 0, kAucMapSideDeprecated = 1 };

struct AuctionInvItem {
    int32_t ID;
    const char* Item;  // the item identifier, in the string cache
    int32_t Status;
    int32_t CancelledCount;
    int32_t StoredCount;
    int32_t StoredInf;
    int32_t OtherCount;
    int32_t Price;
    int32_t MapSideIdx;
    uint8_t DeleteMe;
    uint8_t MergedBid;
};

struct AuctionInv {
    AuctionInvItem** Items;
    int32_t InventorySize;
    int32_t unused;
};

// Hostile text is refused before or while parsing: at most this many bytes and holdings.
inline constexpr int kAucInvTextMax = 1 << 20;
inline constexpr int kAucInvItemsMax = 4096;
inline constexpr int kAucItemIdMax = 256;
inline constexpr int kAucStringCacheSize = 4096;

extern const ParseTableRow ParseAuctionInvItem[];
extern const ParseTableRow ParseAuctionInv[];

AuctionInvItem* aucInvItemCreate();
AuctionInvItem* aucInvItemCreateFor(const char* identifier);
void aucInvItemDestroy(AuctionInvItem* item);
void aucInvItemToText(const AuctionInvItem* item, char** estr);
bool aucInvItemFromText(const char* text, AuctionInvItem** holder);
AuctionInvItem* aucInvItemCopy(AuctionInvItem** holder, const AuctionInvItem* source);
bool aucInvItemStatusValid(int status);
const char* aucInvItemStatusName(int status);
bool aucMapSideValid(int side);
const char* aucMapSideName(int side);

AuctionInv* aucInvCreate();
void aucInvDestroy(AuctionInv* inv);
void aucInvToText(const AuctionInv* inv, char** estr);
// Replaces *holder only with a wholly parsed inventory; false (the old one kept) otherwise.
bool aucInvFromText(const char* text, AuctionInv** holder);
void aucInvSend(const AuctionInv* inv, Packet* packet);
bool aucInvReceive(AuctionInv** holder, Packet* packet);

// ---- Price histories ----

struct AucHistoryItem {
    char* text1;  // never filled by the client
    char* text2;
    int32_t date;   // seconds since 2000
    int32_t price;
};
struct AucHistory {
    const char* item;  // the identifier, in the string cache
    AucHistoryItem** sales;
};

void aucHistoryItemInit(AucHistoryItem* record, int date, int price);
AucHistoryItem* aucHistoryItemGet(int date, int price);
void aucHistoryItemRelease(AucHistoryItem* record);
int aucHistoryFreeCount();
AucHistory* aucHistoryCreate(const char* identifier);
void aucHistoryDestroy(AucHistory* history);

// ---- Fees (the listing fee is the economy's auctionFeeForAmount) ----

// Kept in 64 bits: a large sale would wrap in 32.
int64_t auctionNetAmount(int price, int storedInf, int otherCount, int cancelledCount);
