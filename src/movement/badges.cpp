// Badges: the lookups of the two definition sets, the player's words and texts, the updates of
// the own player's entity update, the recent list and the monitor list.
#include "movement/badges.h"
#include "core/standin.h"

#include <algorithm>
#include <cstring>

#include "app/steam.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/stashtable.h"
#include "entity/entity.h"
#include "movement/player.h"
#include "net/packet.h"
#include "system/error.h"

namespace {

// The sets hold lookup tables and a borrowed array; the records belong to the lists given to
// badgeLoadDefSet.
BadgeDefSet g_defs, g_sgDefs;
// Words are indexed directly by badge number, so each access needs a range check first. The text
// arrays own their strings.
BadgeState g_state;
BadgeHooks g_hooks;

// A stream error stays visible here after the reads, so a group of fields can be read first and
// judged once.
bool failed(const Packet* p) { return p->stream.errorFlags != 0; }

// Passes a null key through as null, which lets callers fall back to another text.
const char* tr(const char* key) {
    if (!key) return nullptr;
    return localizedPrintf(key);
}

bool villain(const Entity* e) { return VTR_CALL_HOOK(g_hooks, isVillain, e); }

// Copies the value, so the caller's string may go away afterwards. Null removes the old text
// rather than leaving it beside the new state.
void setText(char** text, const char* value) {
    if (value) estrCopyCString(text, value);
    else estrDestroy(text);
}

// One item of an update: owned with its award string, or the visible, hinted and progress
// state with an optional award string. Numbers at or above the limit are read and dropped.
void receiveItem(Packet* packet, Entity* e, int id, bool supergroup) {
    // All fields of the item are read before anything is checked; returning earlier would leave
    // the stream in the middle of the item and garble the ones after it.
    const bool owned = pktGetBits(packet, 1);
    uint32_t word = kBadgeWordOwned;
    bool hasAward = false;
    const char* award = nullptr;
    if (owned) {
        hasAward = pktGetBits(packet, 1);
        if (hasAward) award = pktGetString(packet);
    } else {
        const uint32_t visible = pktGetBits(packet, 1);
        const uint32_t hinted = pktGetBits(packet, 1);
        // Progress is sent only when its own flag bit is set: one bit for none, otherwise the flag
        // and 20 bits.
        const uint32_t progress = pktGetBits(packet, 1) ? pktGetBits(packet, 20) : 0;
        // Visible and hinted are single bits, so multiplying yields either the flag or 0. The mask
        // keeps progress from spilling into the flag bits.
        word = visible * kBadgeVisible + hinted * kBadgeHinted + (progress & kBadgeProgress);
        hasAward = pktGetBits(packet, 1);
        if (hasAward) award = pktGetString(packet);
    }
    // Nothing is stored from an item that was cut short; the badge keeps its earlier state.
    if (failed(packet)) return;
    const int limit = supergroup ? kSgBadgeMax : kBadgeMax;
    // The id comes from the packet and indexes the state arrays below. It can also be negative,
    // since the caller converts it from an unsigned number.
    if (id < 0 || id >= limit) return;
    // May be null for a number the local definitions don't have; the word is still stored and the
    // text becomes the unknown one.
    const BadgeDef* def = badgeFromIndex(supergroup ? &g_sgDefs : &g_defs, id);
    const bool isVillain = !supergroup && villain(e);
    const char* display = nullptr;
    if (owned) {
        // Own badges use the villain text when there is one and the common text otherwise.
        // Supergroup badges use only the common text, as isVillain is false for them.
        display = def ? tr(isVillain && def->displayTextVillain ? def->displayTextVillain : def->displayText) : nullptr;
    } else if ((word & kBadgeHinted) && def) {
        display = tr(isVillain && def->displayHintVillain ? def->displayHintVillain : def->displayHint);
    }
    // Covers a badge that is neither owned nor hinted, one without a definition and one without a
    // text.
    if (!display) display = tr("UnknownBadgeText");
    if (supergroup) {
        g_state.sgWords[id] = word;
        setText(&g_state.sgDisplayText[id], display);
        setText(&g_state.sgAwardText[id], award);
        return;
    }
    // Replaces the whole word, so flags and progress from an earlier update do not linger.
    g_state.words[id] = word;
    setText(&g_state.displayText[id], display);
    // A badge no longer owned loses its button text here, because null clears it.
    setText(&g_state.buttonText[id], owned && def ? tr(def->displayButton) : nullptr);
    setText(&g_state.awardText[id], award);
    // Only the own player's badges count. The test of e matters when there is no player: two null
    // pointers would compare equal.
    if (owned && def && def->steamExport && e && e == playerPtr()) steamGrantBadgeAchievement(def->steamExport);
}

// Loops of items end where the stream does.
void receiveItems(Packet* packet, Entity* e, bool supergroup) {
    // Each item is preceded by a 1 bit and the list ends with a 0. The error test follows the
    // read, so a bit taken past the end does not start another item.
    while (pktGetBits(packet, 1) == 1 && !failed(packet)) {
        const int id = int(pktGetBitsPack(packet, 6));
        receiveItem(packet, e, id, supergroup);
    }
}

// Numbers out of range give 0, which reads as not owned, not visible and without progress.
uint32_t wordOf(int id, bool supergroup) {
    if (supergroup) return id >= 0 && id < kSgBadgeMax ? g_state.sgWords[id] : 0;
    return id >= 0 && id < kBadgeMax ? g_state.words[id] : 0;
}

}  // namespace

BadgeDefSet& badgeDefs() { return g_defs; }
BadgeDefSet& badgeSgDefs() { return g_sgDefs; }
BadgeState& badgeState() { return g_state; }
void badgeSetHooks(const BadgeHooks& hooks) { g_hooks = hooks; }
const BadgeHooks& badgeHooks() { return g_hooks; }

// Destroys only the lookup tables; the records stay with their list. Resetting to a default set
// clears the table pointers, so clearing twice does no harm.
void badgeDefSetClear(BadgeDefSet* set) {
    if (set->byName) stashTableDestroy(set->byName);
    if (set->byIndex) stashTableDestroy(set->byIndex);
    *set = BadgeDefSet{};
}

// Borrows defs, which must stay alive as long as the set. Badges whose index is outside 0 to limit
// - 1 are left out of both tables but remain in the array, so code walking set->defs has to check
// the index itself.
void badgeDefSetBuild(BadgeDefSet* set, const BadgeDef* const* defs, int limit) {
    badgeDefSetClear(set);
    set->defs = defs;
    set->limit = limit;
    set->loadedCleanly = true;
    const int n = eaSize(&defs);
    // Half as many slots again as entries, rounded up: 5 badges give 8.
    const int size = (n * 3 + 1) / 2;
    set->byName = stashTableCreateWithStringKeys(size, kStashCreateCopyKeys, __FILE__, __LINE__);
    set->byIndex = stashTableCreateInt(size, __FILE__, __LINE__);
    bool reported = false;
    for (int i = 0; i < n; ++i) {
        const BadgeDef* d = defs[i];
        if (d->index < 0 || d->index >= limit) {
            // Reported once per build, however many badges are out of range; loadedCleanly tells
            // the caller about it.
            if (!reported) Errorf("max id %d exceeded by %s. Bug a programmer.", limit, d->name ? d->name : "");
            reported = true;
            set->loadedCleanly = false;
            continue;
        }
        // A badge without a name can be found only by its index.
        if (d->name) stashAddPointer(set->byName, d->name, const_cast<BadgeDef*>(d), false);
        stashIntAddPointer(set->byIndex, d->index, const_cast<BadgeDef*>(d), false);
        set->maxIndex = std::max(set->maxIndex, d->index);
    }
    // The array must already be in the set at this point, because the words are rebuilt from
    // g_defs.defs.
    badgeRebuildWords();
}

const BadgeDef* badgeFromName(const BadgeDefSet* set, const char* name) {
    BadgeDef* d = nullptr;
    // Null for a set that was never built, for a null name and for an unknown one.
    return set->byName && name && stashFindPointer(set->byName, name, &d) ? d : nullptr;
}

const BadgeDef* badgeFromIndex(const BadgeDefSet* set, int index) {
    BadgeDef* d = nullptr;
    return set->byIndex && stashIntFindPointer(set->byIndex, index, &d) ? d : nullptr;
}

// Searches the player's own set only; supergroup badges are not found by this function.
int badgeGetIdxFromName(const char* name) {
    const BadgeDef* d = badgeFromName(&g_defs, name);
    return d ? d->index : -1;
}

bool badgeExists(const char* name) { return badgeFromName(&g_defs, name) != nullptr; }

bool badgeOwnedByName(const char* name) {
    const int id = badgeGetIdxFromName(name);
    return id >= 0 && (wordOf(id, false) & kBadgeOwned);
}

// Wipes what the server sent about the player's badges, ownership and progress included, and
// leaves just the defined flag. After a reload the badges read as not owned until the next update.
// Supergroup words and all texts are untouched.
void badgeRebuildWords() {
    std::memset(g_state.words, 0, sizeof g_state.words);
    for (int i = 0; i < eaSize(&g_defs.defs); ++i) {
        const int id = g_defs.defs[i]->index;
        // The array still holds badges that badgeDefSetBuild rejected, hence the range check.
        if (id >= 0 && id < kBadgeMax) g_state.words[id] |= kBadgeDefined;
    }
}

// Reads, in this order, the window value, the player's items, an optional recent list and optional
// supergroup items. Items take effect one by one, so those before a stream error remain in force.
void badgeReceiveUpdate(Packet* packet, Entity* e) {
    g_state.windowValue = int32_t(pktGetBitsPack(packet, 4));
    receiveItems(packet, e, false);
    if (pktGetBits(packet, 1) && !failed(packet)) {
        const int count = int(pktGetBits(packet, 8));
        // Up to 255 may come; the list holds 50 and the rest is read and dropped.
        BadgeRecent recent[kBadgeRecentMax] = {};
        for (int i = 0; i < count && !failed(packet); ++i) {
            const uint16_t id = uint16_t(pktGetBits(packet, 16));
            const uint32_t time = pktGetBits(packet, 32);
            if (i < kBadgeRecentMax) recent[i] = BadgeRecent{id, time};
        }
        // The recent list is replaced as a whole or not at all. With 3 entries sent, the remaining
        // places become zero.
        if (!failed(packet)) std::memcpy(g_state.recent, recent, sizeof recent);
    }
    if (pktGetBits(packet, 1) && !failed(packet)) receiveItems(packet, e, true);
}

// Each slot has two flag bits, for id and order; a field whose flag is 0 stays 0. The list is
// taken over only if the entire packet was read.
void badgeReceiveMonitorUpdate(Packet* packet, Entity*) {
    BadgeMonitorEntry list[kBadgeMonitorMax] = {};
    for (BadgeMonitorEntry& m : list) {
        if (pktGetBits(packet, 1)) m.id = int32_t(pktGetBitsPack(packet, 8));
        if (pktGetBits(packet, 1)) m.order = int32_t(pktGetBits(packet, 4));
    }
    if (failed(packet)) return;
    std::memcpy(g_state.monitor, list, sizeof list);
    // Drops entries by the badge words known now, so the update that makes a badge visible has to
    // be applied before the monitor list that names it.
    badgeMonitorTidy();
}

// Writes the command number, then the slots in the layout badgeReceiveMonitorUpdate reads. Only
// the low four bits of an order travel, so 1 to 15 arrive unchanged.
void badgeMonitorSend(Packet* packet) {
    pktSendBitsPack(packet, 1, kBadgeMonitorCommand);
    for (const BadgeMonitorEntry& m : g_state.monitor) {
        pktSendBits(packet, 1, m.id != 0);
        if (m.id) pktSendBitsPack(packet, 8, uint32_t(m.id));
        pktSendBits(packet, 1, (m.order & 0xf) != 0);
        if (m.order & 0xf) pktSendBits(packet, 4, uint32_t(m.order & 0xf));
    }
}

// Monitoring is for badges still being worked on: visible ones the player does not own yet.
bool badgeIsMonitorable(int id, bool supergroup) {
    const uint32_t w = wordOf(id, supergroup);
    return !(w & kBadgeOwned) && (w & kBadgeVisible);
}

bool badgeMonitorContains(int id, bool supergroup) {
    // The supergroup flag is part of the stored id, so badge 7 of the player and badge 7 of the
    // supergroup are different entries.
    const int32_t key = id | (supergroup ? kBadgeMonitorSupergroup : 0);
    for (const BadgeMonitorEntry& m : g_state.monitor)
        if (m.id == key) return true;
    return false;
}

// Restores the list's rules: no owned or hidden badges, used slots first, orders counting from 1
// without gaps. Id 0 marks an empty slot.
void badgeMonitorTidy() {
    BadgeMonitorEntry* list = g_state.monitor;
    for (int i = 0; i < kBadgeMonitorMax; ++i) {
        const bool sg = list[i].id & kBadgeMonitorSupergroup;
        // The supergroup flag is masked off because the word arrays are indexed by the plain
        // number.
        if (list[i].id && !badgeIsMonitorable(list[i].id & ~kBadgeMonitorSupergroup, sg)) list[i] = {};
        if (!list[i].id) list[i].order = 0;
    }
    std::stable_sort(list, list + kBadgeMonitorMax, [](const BadgeMonitorEntry& a, const BadgeMonitorEntry& b) {
        // Puts used slots before empty ones; two empty slots compare as equal, which the sort
        // needs for a consistent order.
        if (!a.id || !b.id) return a.id && !b.id;
        return a.order < b.order;
    });
    // Orders 5 and 2 around an empty slot come out as 2 and 5 after the sort and become 1 and 2
    // here.
    for (int i = 0; i < kBadgeMonitorMax; ++i)
        if (list[i].id) list[i].order = i + 1;
}

// Refuses badges that are undefined, not monitorable or already listed. It changes only the local
// list; sending it is up to the caller through badgeMonitorSend.
bool badgeMonitorAdd(int id, bool supergroup) {
    const BadgeDef* def = badgeFromIndex(supergroup ? &g_sgDefs : &g_defs, id);
    if (!def || !badgeIsMonitorable(id, supergroup) || badgeMonitorContains(id, supergroup)) return false;
    int top = 0, slot = -1;
    // Runs over all slots even after finding a free one, since the highest order may come later.
    // With orders 1, 2 and 3 the new badge gets 4 and so goes last.
    for (int i = 0; i < kBadgeMonitorMax; ++i) {
        if (!g_state.monitor[i].id && slot < 0) slot = i;
        top = std::max(top, int(g_state.monitor[i].order));
    }
    if (slot < 0) return false;
    g_state.monitor[slot] = BadgeMonitorEntry{id | (supergroup ? kBadgeMonitorSupergroup : 0), top + 1};
    return true;
}

// Returns a message key, not translated text, or null when the category does not belong to the
// collection. The negative categories stand for computed lists and are answered before the
// collection is looked at.
const char* badgeGetCategoryText(int collection, int category, bool villainSide) {
    if (category == -1) return "MostRecentString";
    if (category == -2) return "NearCompletionString";
    static const char* const kBadgeTexts[] = {
        nullptr, "TourismString", "HistoryString", "AccomplishmentString", "AchievementString",
        "AccoladeString", "GladiatorString", "VeteranString", "PVPString", "InventionString",
        "DefeatString", "EventString", "FlashbackString", "VeroroviviString", "DayJobString",
        "ArchitectString"};
    switch (collection) {
        case kBadge:
        case kSupergroup:
            // Category 13 is the only one whose heading depends on the side.
            if (category == 13 && villainSide) return "BlackMarketString";
            return category >= 1 && category <= 15 ? kBadgeTexts[category] : nullptr;
        case kMarket:
            if (category == 17) return "CollectionMarketContentString";
            if (category == 18) return "CollectionMarketSSA1String";
            if (category == 19) return "CollectionMarketSSA2String";
            return nullptr;
        case kSuperPack:
            if (category == 20) return "CollectionSuperPackHeroesAndVillainsString";
            if (category == 21) return "CollectionSuperPackRoguesAndVigilantesString";
            return nullptr;
        case kIncarnate:
            if (category == 22) return "CollectionIncarnateEmpyreanString";
            if (category == 23) return "CollectionIncarnateAstralString";
            return nullptr;
        default: return nullptr;
    }
}

const char* badgeGetCollectionText(int collection) {
    // Indexed by the collection value, so the names must stay in the order of the constants, with
    // kSupergroup last.
    static const char* const kNames[] = {"CollectionBadgeString", "CollectionMarketString", "CollectionSuperPackString",
                                         "CollectionIncarnateString", "CollectionSupergroupString"};
    return collection >= 0 && collection <= kSupergroup ? kNames[collection] : "Unknown";
}

void badgeResetForTests() {
    // The strings must be released before the memset below, which would otherwise lose the only
    // pointers to them.
    for (int i = 0; i < kBadgeMax; ++i) {
        estrDestroy(&g_state.displayText[i]);
        estrDestroy(&g_state.buttonText[i]);
        estrDestroy(&g_state.awardText[i]);
    }
    for (int i = 0; i < kSgBadgeMax; ++i) {
        estrDestroy(&g_state.sgDisplayText[i]);
        estrDestroy(&g_state.sgAwardText[i]);
    }
    std::memset(&g_state, 0, sizeof g_state);
    badgeDefSetClear(&g_defs);
    badgeDefSetClear(&g_sgDefs);
    g_hooks = BadgeHooks{};
}
