/*
 * Turns auction holdings into escaped text and back through parse tables, recycles the records of
 * price histories, and works out the amount a holding brings after fees. Received text passes a
 * length check, is parsed into a fresh record and has its contents checked; then it replaces the
 * caller's record, so a refused text leaves the old one in place. Item identifiers point into the
 * string cache and are not freed with their record. Price records go back to a shared free list
 * instead of the heap.
 */
#include "bases/aucinv.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "character/defsets.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/staticdefine.h"
#include "core/stringcache.h"
#include "economy/auctionhouse.h"
#include "net/packet.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"

namespace {

// Marks the identifier as a pooled string, matching the cached pointer that aucInvItemCreateFor
// stores in the same field.
constexpr uint32_t kPool = TOK_FIXEDSTRING | INDIRECT | POOL_STRING;

// Lets the text carry a status by name while the field holds the number. aucInvItemStatusName
// reads the same table backwards.
constexpr StaticDefine kStatusNames[] = {
    staticDefineIntRows(),
    staticDefineInt("None", kAucInvStatusNone),
    staticDefineInt("Stored", kAucInvStatusStored),
    staticDefineInt("ForSale", kAucInvStatusForSale),
    staticDefineInt("Sold", kAucInvStatusSold),
    staticDefineInt("Bidding", kAucInvStatusBidding),
    staticDefineInt("Bought", kAucInvStatusBought),
    staticDefineEnd(),
};
constexpr StaticDefine kSideNames[] = {
    staticDefineIntRows(),
    staticDefineInt("Heroes/Villains", kAucMapSideHeroesVillains),
    staticDefineInt("Deprecated", kAucMapSideDeprecated),
    staticDefineEnd(),
};

#define AI(name, type, field, sub) {name, type, offsetof(AuctionInvItem, field), 0, sub, 0}

}  // namespace

// Rows need not follow the struct's order, since each takes its place from offsetof:
// CancelledCount is last here but fourth in the struct. The row names are the text format, so
// renaming one changes what both ends must agree on.
const ParseTableRow ParseAuctionInvItem[] = {
    AI("ID", TOK_INT, ID, nullptr),
    AI("Item", kPool, Item, nullptr),
    AI("Status", TOK_INT, Status, kStatusNames),
    AI("StoredCount", TOK_INT, StoredCount, nullptr),
    AI("StoredInf", TOK_INT, StoredInf, nullptr),
    AI("OtherCount", TOK_INT, OtherCount, nullptr),
    AI("Price", TOK_INT, Price, nullptr),
    AI("MapSideIdx", TOK_INT, MapSideIdx, kSideNames),
    AI("DeleteMe", TOK_BOOL, DeleteMe, nullptr),
    AI("MergedBid", TOK_BOOL, MergedBid, nullptr),
    AI("CancelledCount", TOK_INT, CancelledCount, nullptr),
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseAuctionInv[] = {
    {"InventorySize", TOK_INT, offsetof(AuctionInv, InventorySize), 0, nullptr, 0},
    {"Items", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(AuctionInv, Items), sizeof(AuctionInvItem),
     ParseAuctionInvItem, 0},
    {},
};

namespace {

// The limit is 1 << 20, or 1,048,576 bytes without the terminator, and is tested before parsing
// starts.
bool textWithinCaps(const char* text) { return text && std::strlen(text) <= size_t(kAucInvTextMax); }

// A holding without an identifier passes; one longer than 256 bytes does not.
bool itemWithinCaps(const AuctionInvItem* item) {
    return item && (!item->Item || std::strlen(item->Item) <= size_t(kAucItemIdMax));
}

bool inventoryWithinCaps(const AuctionInv* inv) {
    if (eaSize(&inv->Items) > kAucInvItemsMax) return false;
    for (int i = 0; i < eaSize(&inv->Items); ++i)
        if (!itemWithinCaps(inv->Items[i])) return false;
    return true;
}

template <class T>
T* zeroed(const ParseTableRow* table) {
    // Memory is zeroed before the table sets its defaults, so bytes no row covers, such as
    // AuctionInv's unused field, are zero too.
    auto* rec = static_cast<T*>(std::calloc(1, sizeof(T)));
    StructInitFields(0, rec, table);
    return rec;
}

}  // namespace

AuctionInvItem* aucInvItemCreate() { return zeroed<AuctionInvItem>(ParseAuctionInvItem); }

AuctionInvItem* aucInvItemCreateFor(const char* identifier) {
    // The cache is initialised before the identifier is added to it. The record keeps the cached
    // pointer, so the caller's string may go away.
    stringCacheInit(kAucStringCacheSize);
    AuctionInvItem* item = aucInvItemCreate();
    item->Item = stringCacheAddOrNull(identifier);
    return item;
}

void aucInvItemDestroy(AuctionInvItem* item) {
    if (item) StructDestroy(ParseAuctionInvItem, item);
}

void aucInvItemToText(const AuctionInvItem* item, char** estr) {
    if (!item || !estr) return;
    estrClear(estr);
    ParserWriteTextEscaped(estr, ParseAuctionInvItem, item);
}

bool aucInvItemFromText(const char* text, AuctionInvItem** holder) {
    if (!text || !holder || !textWithinCaps(text)) return false;
    AuctionInvItem* parsed = aucInvItemCreate();
    const char* cursor = text;
    if (!ParserReadTextEscaped(&cursor, ParseAuctionInvItem, parsed) || !itemWithinCaps(parsed)) {
        aucInvItemDestroy(parsed);
        return false;
    }
    // The old record is destroyed only here, after the parse and the checks have succeeded.
    aucInvItemDestroy(*holder);
    *holder = parsed;
    return true;
}

// Reuses the record in *holder or makes one. The target is cleared before copying, so source must
// be a different record. With a null source or a failed copy the target is destroyed and *holder
// becomes null, which is also the return value.
AuctionInvItem* aucInvItemCopy(AuctionInvItem** holder, const AuctionInvItem* source) {
    if (!holder) return nullptr;
    if (!*holder) *holder = aucInvItemCreate();
    StructClearFields(ParseAuctionInvItem, *holder);
    if (!source || !StructCopy(*holder, ParseAuctionInvItem, source, sizeof(AuctionInvItem))) {
        aucInvItemDestroy(*holder);
        *holder = nullptr;
    }
    return *holder;
}

// The unsigned comparison rejects negatives as well: -1 becomes 4294967295, far above the last
// status, 5.
bool aucInvItemStatusValid(int status) { return unsigned(status) <= unsigned(kAucInvStatusBought); }
const char* aucInvItemStatusName(int status) { return StaticDefineIntRevLookupOrNumber(kStatusNames, status); }
// The deprecated side still has a name for printing but is not accepted as valid.
bool aucMapSideValid(int side) { return side == kAucMapSideHeroesVillains; }
const char* aucMapSideName(int side) { return StaticDefineIntRevLookupOrNumber(kSideNames, side); }

AuctionInv* aucInvCreate() { return zeroed<AuctionInv>(ParseAuctionInv); }

void aucInvDestroy(AuctionInv* inv) {
    if (inv) StructDestroy(ParseAuctionInv, inv);
}

// Does not clear *estr, unlike aucInvItemToText; aucInvSend hands it a newly created string.
void aucInvToText(const AuctionInv* inv, char** estr) {
    if (!inv || !estr) return;
    ParserWriteTextEscaped(estr, ParseAuctionInv, inv);
}

bool aucInvFromText(const char* text, AuctionInv** holder) {
    if (!text || !holder || !textWithinCaps(text)) return false;
    AuctionInv* parsed = aucInvCreate();
    const char* cursor = text;
    // An empty text is an empty inventory; anything else must parse whole.
    const bool ok = !*text || (ParserReadTextEscaped(&cursor, ParseAuctionInv, parsed) && inventoryWithinCaps(parsed));
    if (!ok) {
        aucInvDestroy(parsed);
        return false;
    }
    aucInvDestroy(*holder);
    *holder = parsed;
    return true;
}

void aucInvSend(const AuctionInv* inv, Packet* packet) {
    char* text = nullptr;
    estrCreate(&text);
    aucInvToText(inv, &text);
    pktSendString(packet, text);
    estrDestroy(&text);
}

// False means the packet gave no text or the text was refused; *holder is then unchanged.
bool aucInvReceive(AuctionInv** holder, Packet* packet) {
    if (!holder || !packet) return false;
    const char* text = pktGetString(packet);
    return text && aucInvFromText(text, holder);
}

// ---- Price histories ----

namespace {
// Released price records wait here for aucHistoryItemGet, which allocates only when the list is
// empty.
AucHistoryItem** g_historyFree = nullptr;
void freeTexts(AucHistoryItem* record) {
    std::free(record->text1);
    std::free(record->text2);
    // Nulling both pointers lets the record pass through here again, as happens on release and
    // then reuse, without a second free.
    record->text1 = record->text2 = nullptr;
}
}  // namespace

// Frees the record's old texts first, so the record must be zeroed or already initialised, not raw
// memory.
void aucHistoryItemInit(AucHistoryItem* record, int date, int price) {
    if (!record) return;
    freeTexts(record);
    record->date = date;
    record->price = price;
}

AucHistoryItem* aucHistoryItemGet(int date, int price) {
    AucHistoryItem* record = eaSize(&g_historyFree) ? eaPop(&g_historyFree)
                                                    : static_cast<AucHistoryItem*>(std::calloc(1, sizeof(AucHistoryItem)));
    aucHistoryItemInit(record, date, price);
    return record;
}

// The record belongs to the free list afterwards. Releasing it twice would hand the same memory to
// two owners.
void aucHistoryItemRelease(AucHistoryItem* record) {
    if (!record) return;
    freeTexts(record);
    eaPush(&g_historyFree, record);
}

int aucHistoryFreeCount() { return eaSize(&g_historyFree); }

AucHistory* aucHistoryCreate(const char* identifier) {
    auto* h = static_cast<AucHistory*>(std::calloc(1, sizeof(AucHistory)));
    stringCacheInit(kAucStringCacheSize);
    h->item = stringCacheAddOrNull(identifier);
    return h;
}

// Sales go back to the free list; only the array and the history itself are freed. The identifier
// stays in the cache.
void aucHistoryDestroy(AucHistory* history) {
    if (!history) return;
    for (int i = 0; i < eaSize(&history->sales); ++i) aucHistoryItemRelease(history->sales[i]);
    eaDestroy(&history->sales);
    std::free(history);
}

// ---- Fees ----

int64_t auctionNetAmount(int price, int storedInf, int otherCount, int cancelledCount) {
    const double minFee = double(uint32_t(g_AuctionConfig.iMinFee));
    // The fee per unit is the price's share, raised to the minimum and cut to a whole number. With
    // a share of 0.0625 and a minimum of 5, a price of 1000 gives 62.5, so 62.
    const int64_t fee = int64_t(std::trunc(std::max(double(price) * g_AuctionConfig.fSellFeePercent, minFee)));
    // Continuing that case with a buy factor of 0.875, 4000 stored and 4 others: 3500 - 62 * 4 =
    // 3252.
    int64_t r = int64_t(std::trunc(double(storedInf) * g_AuctionConfig.fBuyFeePercent - double(fee * otherCount)));
    // The minimum applies only when something is stored, and before cancelled units are charged,
    // so the final amount can still fall below it.
    if (storedInf != 0 && r < int64_t(uint32_t(g_AuctionConfig.iMinFee))) r = int64_t(uint32_t(g_AuctionConfig.iMinFee));
    if (cancelledCount != 0) r -= auctionFeeForAmount(price) * cancelledCount;
    return r;
}
