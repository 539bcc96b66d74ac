/*
 * Builds a category tree and a word index over the auction items supplied by the buildCatalog
 * hook, then keeps their for-sale and bidding counts and price histories current from server
 * packets. One static catalogue holds the items, and the tree, words and browse nodes point into
 * it, so clearing it leaves earlier pointers dangling. Hooks go in first, then auctionInitCatalog
 * files the items. auctionBuildBrowseTree follows and adds category names to the index, so
 * auctionSortWords has to run after it and before auctionCompleteWord searches the list.
 */
#include "economy/auctioncat.h"
#include "core/standin.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "font/smfutil.h"
#include "net/packet.h"

namespace {

// Leaves and word entries keep raw pointers to elements of items, so that vector must not grow or
// be reordered once filing starts. byId stores positions instead of pointers. words owns its
// entries through unique_ptr, which keeps the pointers in wordList valid while the map grows.
struct Catalog {
    std::vector<AuctionCatalogItem> items;
    std::map<std::string, int, AuctionNoCase> byId;
    AuctionCategory root;
    std::map<std::string, std::unique_ptr<AuctionWordEntry>, AuctionNoCase> words;
    std::vector<AuctionWordEntry*> wordList;  // sorted by text once the browse tree is built
    std::vector<AuctionHistory> history;
};
Catalog g_cat;
AuctionHooks g_hooks;

// Falls back to the key itself when no translation comes back, so callers always have text to sort
// and index.
std::string tr(const std::string& key) {
    const char* t = localizedPrintf(key.c_str());
    return t ? t : key;
}

bool containsNoCase(const std::string& text, const char* part) {
    std::string a = text, b = part;
    for (char& ch : a) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (char& ch : b) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return a.find(b) != std::string::npos;
}

// Without the hook every item counts as available. The character is fetched anew on each call, so
// the answer follows the current player.
bool available(const AuctionCatalogItem* item) {
    const Character* c = VTR_CALL_HOOK(g_hooks, playerCharacter);
    return !VTR_HOOK_INSTALLED(g_hooks, available) || g_hooks.available(item, c);
}

// Null values are dropped, which lets auctionIndexAddWords be called with only an item or only a
// category.
template <class T>
void addOnce(std::vector<T>& list, T value) {
    if (value && std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// Finds or creates the entry for a text after decoding its entities. Lookup ignores case, so
// "Luck" and "luck" share one entry that keeps the spelling seen first. New entries go to the end
// of wordList, which breaks its order until auctionSortWords runs again.
AuctionWordEntry* wordEntry(const std::string& text) {
    const std::string decoded = smfDecodeEntities(text);
    auto it = g_cat.words.find(decoded);
    if (it != g_cat.words.end()) return it->second.get();
    auto entry = std::make_unique<AuctionWordEntry>();
    entry->text = decoded;
    AuctionWordEntry* e = entry.get();
    g_cat.words.emplace(decoded, std::move(entry));
    g_cat.wordList.push_back(e);
    return e;
}

// Walks the path from the root, creating missing levels, and puts the item in the last one.
// {"UiInventoryTypeSalvage", "OtherString", "X"} gives two nested tables and a leaf X. Items with
// equal paths share a leaf, and keys match without regard to case.
void fileItem(const AuctionCatalogItem* item, const std::vector<std::string>& path) {
    AuctionCategory* table = &g_cat.root;
    for (size_t i = 0; i < path.size(); ++i) {
        auto& slot = table->children[path[i]];
        if (!slot) {
            slot = std::make_unique<AuctionCategory>();
            slot->leaf = i + 1 == path.size();
        }
        if (i + 1 == path.size()) slot->items.push_back(item);
        else table = slot.get();
    }
}

// Top-level keys outside these four, such as "FixedPriceString", give 0.
int kindOfTop(const std::string& key) {
    if (!strcasecmp(key.c_str(), "UiInventoryTypeSalvage")) return kAuctionKindSalvage;
    if (!strcasecmp(key.c_str(), "UiInventoryTypeInspiration")) return kAuctionKindInspiration;
    if (!strcasecmp(key.c_str(), "UiInventoryTypeRecipe")) return kAuctionKindRecipe;
    if (!strcasecmp(key.c_str(), "UiInventoryTypeEnhancement")) return kAuctionKindEnhancement;
    return 0;
}

// Counts as the server sends them; an index outside the catalogue is passed over.
void setCounts(int index, int forSale, int bidding) {
    // The sign is tested first because a negative index cast to size_t would become a huge value.
    if (index < 0 || size_t(index) >= g_cat.items.size()) return;
    g_cat.items[size_t(index)].forSale = forSale;
    g_cat.items[size_t(index)].bidding = bidding;
}

}  // namespace

void auctionSetHooks(const AuctionHooks& hooks) { g_hooks = hooks; }
const AuctionHooks& auctionHooks() { return g_hooks; }
const std::vector<AuctionCatalogItem>& auctionCatalog() { return g_cat.items; }
const AuctionCategory& auctionCategoryRoot() { return g_cat.root; }
const std::vector<AuctionHistory>& auctionHistoryCache() { return g_cat.history; }

// Drops the counts and cached histories along with the items; the installed hooks stay.
void auctionCatalogClear() { g_cat = Catalog{}; }

std::string auctionFoldCase(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = char(nocase::fold(static_cast<unsigned char>(c)));
    return out;
}

// The pointer refers into the catalogue and lasts until it is cleared or rebuilt. Ids match
// without regard to case.
AuctionCatalogItem* auctionItemById(const char* id) {
    if (!id) return nullptr;
    auto it = g_cat.byId.find(id);
    return it == g_cat.byId.end() ? nullptr : &g_cat.items[size_t(it->second)];
}

// Picks the second path element by precedence: special set, crafted, attuned, then normal. Crafted
// and attuned enhancements get exactly one path. The others get one per category, multiplied by
// the origins if any were found: Magic and Science with one category give two paths. With no
// category the result is empty and the item is not filed in the tree.
std::vector<std::vector<std::string>> auctionEnhancementPaths(const AuctionEnhancementInfo& info,
                                                              const std::string& itemName) {
    static const char* const special[] = {"vivodov", "hydra", "synthetic", "titan", "yins"};
    static const char* const origins[] = {"Magic", "Science", "Mutation", "Technology", "Natural"};
    const std::string type = "UiInventoryTypeEnhancement";
    bool isSpecial = false;
    for (const char* s : special) isSpecial = isSpecial || containsNoCase(info.setName, s);
    const bool crafted = !strncasecmp(info.setName.c_str(), "crafted_", 8);
    std::string second;
    if (isSpecial) second = "SpecialEnhancementsString";
    else if (crafted) second = "CraftedEnhancementsString";
    else if (info.usePlayerLevel && info.recipeAtNextLevel) second = "AttunedEnhancementsString";
    else second = "NormalEnhancementsString";

    std::vector<std::vector<std::string>> paths;
    if (!isSpecial && (crafted || second == "AttunedEnhancementsString")) {
        if (!info.groupName.empty())
            paths.push_back({type, second, info.groupName,
                             info.setDisplayName.empty() ? "OtherString" : info.setDisplayName, itemName});
        else
            paths.push_back({type, second, "OtherString", itemName});
        return paths;
    }
    std::vector<std::string> originNames, categories;
    for (const AuctionOriginEntry& e : info.allowed) {
        if (!e.origin) {
            categories.push_back(e.name);
            continue;
        }
        // Special sets have no origin level, so their origin entries are ignored.
        if (isSpecial) continue;
        if (containsNoCase(info.setName, "generic")) {
            originNames = {"Generic"};
            break;
        }
        // Stores the spelling from the table, not the entry's own. A name outside the five origins
        // adds nothing.
        for (const char* o : origins)
            if (!strcasecmp(e.name.c_str(), o)) originNames.push_back(o);
    }
    // Categories listed after a generic set's stop still count.
    if (!isSpecial && containsNoCase(info.setName, "generic")) {
        // Starts over because the loop above may already hold categories listed before its stop.
        // For category A, an origin, category B, it holds only A; without the clear, A would be
        // filed twice.
        categories.clear();
        for (const AuctionOriginEntry& e : info.allowed)
            if (!e.origin) categories.push_back(e.name);
    }
    if (!originNames.empty()) {
        for (const std::string& o : originNames)
            for (const std::string& cat : categories) paths.push_back({type, second, o, cat, itemName});
    } else {
        for (const std::string& cat : categories) paths.push_back({type, second, cat, itemName});
    }
    return paths;
}

// An item whose kind is unknown, or an enhancement without details from the hook, gets no path.
// Missing path parts put inspirations, salvage and recipes under "OtherString".
std::vector<std::vector<std::string>> auctionItemPaths(const AuctionCatalogItem& item) {
    std::vector<std::string> parts = VTR_HOOK_INSTALLED(g_hooks, pathParts) ? g_hooks.pathParts(&item) : std::vector<std::string>{};
    const std::string& name = item.displayName;
    switch (item.kind) {
    case kAuctionKindFixedPrice: return {{"FixedPriceString", name}};
    case kAuctionKindInspiration:
        return {{"UiInventoryTypeInspiration", parts.empty() ? std::string("OtherString") : parts[0], name}};
    case kAuctionKindSalvage:
        return {{"UiInventoryTypeSalvage", parts.empty() ? std::string("OtherString") : parts[0], name}};
    case kAuctionKindRecipe:
        // A recipe needs both group and set; one part alone, or an empty group, sends it to
        // "OtherString".
        if (parts.size() >= 2 && !parts[0].empty()) return {{"UiInventoryTypeRecipe", parts[0], parts[1], name}};
        return {{"UiInventoryTypeRecipe", "OtherString", name}};
    case kAuctionKindEnhancement: {
        AuctionEnhancementInfo info;
        if (!VTR_HOOK_INSTALLED(g_hooks, enhancementInfo) || !g_hooks.enhancementInfo(&item, &info)) return {};
        return auctionEnhancementPaths(info, name);
    }
    default: return {};
    }
}

void auctionInitCatalog() {
    auctionCatalogClear();
    VTR_CALL_HOOK(g_hooks, buildCatalog, &g_cat.items);
    for (size_t i = 0; i < g_cat.items.size(); ++i) {
        // The index always equals the position in the vector, whatever the hook wrote; setCounts
        // and byId rely on that.
        g_cat.items[i].index = int(i);
        g_cat.items[i].foldedName = auctionFoldCase(g_cat.items[i].displayName);
        g_cat.byId.emplace(g_cat.items[i].id, int(i));  // the first of an id keeps it
    }
    // A second pass, after the vector has its final size, because from here on addresses of its
    // elements are stored. Items refused by auctionable stay in the catalogue and can be found by
    // id, but get neither words nor a place in the tree.
    for (const AuctionCatalogItem& item : g_cat.items) {
        if (VTR_HOOK_INSTALLED(g_hooks, auctionable) && !g_hooks.auctionable(&item)) continue;
        auctionIndexAddWords(item.displayName.c_str(), &item, nullptr);
        for (const auto& path : auctionItemPaths(item)) fileItem(&item, path);
    }
}

// Indexes the whole phrase, with runs of spaces reduced to one, and then each word split at spaces
// and commas. "Luck  of the, Gambler" gives "Luck of the, Gambler", "Luck", "of", "the" and
// "Gambler". For a single word both steps reach the same entry, and addOnce keeps the item from
// being listed twice.
void auctionIndexAddWords(const char* text, const AuctionCatalogItem* item, const AuctionCategory* category) {
    if (!text) return;
    std::string collapsed;
    for (const char* p = text; *p; ++p)
        if (*p != ' ' || collapsed.empty() || collapsed.back() != ' ') collapsed += *p;
    AuctionWordEntry* whole = wordEntry(collapsed);
    addOnce(whole->items, item);
    addOnce(whole->categories, category);
    std::string word;
    auto flush = [&] {
        // A comma followed by a space flushes twice; the second finds no word and must not create
        // an entry.
        if (word.empty()) return;
        AuctionWordEntry* e = wordEntry(word);
        addOnce(e->items, item);
        addOnce(e->categories, category);
        word.clear();
    };
    for (char ch : collapsed) {
        if (ch == ' ' || ch == ',') flush();
        else word += ch;
    }
    flush();
}

// Unlike wordEntry, this looks the text up as given, without decoding entities.
const AuctionWordEntry* auctionWord(const char* text) {
    if (!text) return nullptr;
    auto it = g_cat.words.find(text);
    return it == g_cat.words.end() ? nullptr : it->second.get();
}

// Uses the same case-blind order as the binary search in auctionCompleteWord; the two must stay in
// step.
void auctionSortWords() {
    std::stable_sort(g_cat.wordList.begin(), g_cat.wordList.end(), [](const AuctionWordEntry* a, const AuctionWordEntry* b) {
        return strcasecmp(a->text.c_str(), b->text.c_str()) < 0;
    });
}

// Finds the first entry not below the prefix, then returns it (0), the one before (-1) or the one
// after (1). With Alpha, Beta, Gamma and prefix "b", the search lands on Beta, so the results are
// Beta, Alpha and Gamma. Only direction 0 requires the prefix to match. The text belongs to the
// entry and lasts until the catalogue is cleared.
const char* auctionCompleteWord(const char* prefix, int direction) {
    if (!prefix) return nullptr;
    const auto& list = g_cat.wordList;
    const auto it = std::lower_bound(list.begin(), list.end(), prefix, [](const AuctionWordEntry* e, const char* p) {
        return strcasecmp(e->text.c_str(), p) < 0;
    });
    if (it == list.end()) return nullptr;
    size_t pos = size_t(it - list.begin());
    const AuctionWordEntry* chosen = nullptr;
    if (direction == 0 && !strncasecmp(list[pos]->text.c_str(), prefix, std::strlen(prefix))) chosen = list[pos];
    else if (direction == -1 && pos > 0) chosen = list[pos - 1];
    else if (direction == 1 && pos + 1 < list.size()) chosen = list[pos + 1];
    if (!chosen) return nullptr;
    // A word that has items is withheld when none of them is available. A word known only from
    // category names has no items and passes.
    if (!chosen->items.empty() &&
        std::none_of(chosen->items.begin(), chosen->items.end(), [](const AuctionCatalogItem* i) { return available(i); }))
        return nullptr;
    return chosen->text.c_str();
}

// Appends to node's children, so a rebuild needs a fresh node. Recursion comes before the hidden
// test because each call decides whether its own node is hidden.
void auctionBuildBrowseTree(AuctionBrowseNode* node, const AuctionCategory* table, int kind) {
    if (!node || !table) return;
    // Kind 0 alone does not mark the root: a top category without a kind also passes 0 down. Its
    // category pointer is set, which tells the two apart.
    const bool top = kind == 0 && node->category == nullptr;
    for (const auto& [key, child] : table->children) {
        // Only the first item is asked; it stands for all items sharing the leaf.
        if (child->leaf && !child->items.empty() && !available(child->items.front())) continue;
        auto n = std::make_unique<AuctionBrowseNode>();
        n->text = key;
        n->kind = top ? kindOfTop(key) : kind;
        n->category = child.get();
        if (!child->leaf) auctionBuildBrowseTree(n.get(), child.get(), n->kind);
        node->children.push_back(std::move(n));
    }
    // Starts true, so a node left without children, for instance when all its leaves were
    // unavailable, is hidden as well. Names of hidden categories stay out of the word index.
    bool allHidden = true;
    for (const auto& c : node->children) {
        if (!c->hidden && !c->category->leaf) auctionIndexAddWords(tr(c->text).c_str(), nullptr, c->category);
        allHidden = allHidden && c->hidden;
    }
    if (allHidden) node->hidden = true;
}

void auctionSortBrowseTree(AuctionBrowseNode* node) {
    if (!node) return;
    std::stable_sort(node->children.begin(), node->children.end(), [](const auto& a, const auto& b) {
        const bool ao = a->text == "OtherString", bo = b->text == "OtherString";
        // "OtherString" sorts ahead of its siblings; the rest follow by translated text.
        if (ao != bo) return ao;
        return strcasecmp(tr(a->text).c_str(), tr(b->text).c_str()) < 0;
    });
    for (auto& c : node->children) auctionSortBrowseTree(c.get());
}

// Searches from the newest record back, so a repeated id yields its latest reply. The pointer is
// good only until the next history arrives, since that shifts the vector.
const AuctionHistory* auctionHistoryFind(const char* id) {
    if (!id) return nullptr;
    for (auto it = g_cat.history.rbegin(); it != g_cat.history.rend(); ++it)
        if (!strcasecmp(it->id.c_str(), id)) return &*it;
    return nullptr;
}

void auctionReceiveItemStatus(Packet* packet, int) {
    const std::string id = pktGetString(packet);
    const int a = int(pktGetBitsAuto(packet));
    const int b = int(pktGetBitsAuto(packet));
    // Checked after all reads, so a truncated packet leaves the counts alone.
    if (packet->stream.errorFlags) return;
    if (AuctionCatalogItem* item = auctionItemById(id.c_str())) setCounts(item->index, a, b);
}

void auctionReceiveBatchItemStatus(Packet* packet, int) {
    const uint32_t count = pktGetBitsAuto(packet);
    // Held in 64 bits so that adding i cannot overflow. A start of -1 with three values skips the
    // first and sets items 0 and 1.
    const int64_t first = int32_t(pktGetBitsAuto(packet));
    const uint32_t n = pktGetBitsAuto(packet);
    // Both lists are read whole before any count changes: a short packet changes nothing.
    std::vector<int> forSale, bidding;
    for (uint32_t i = 0; i < n && !packet->stream.errorFlags; ++i) forSale.push_back(int(pktGetBitsPack(packet, 1)));
    for (uint32_t i = 0; i < n && !packet->stream.errorFlags; ++i) bidding.push_back(int(pktGetBitsPack(packet, 1)));
    if (packet->stream.errorFlags) return;
    // Each list holds n values, so the smaller of count and n bounds the access.
    for (uint32_t i = 0; i < count && i < n; ++i) {
        const int64_t index = first + i;
        if (index >= 0 && index < int64_t(g_cat.items.size())) setCounts(int(index), forSale[i], bidding[i]);
    }
}

void auctionReceiveListItemStatus(Packet* packet, int) {
    const uint32_t count = pktGetBitsAuto(packet);
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        const int index = int(pktGetBitsAuto(packet));
        const int a = int(pktGetBitsAuto(packet));
        const int b = int(pktGetBitsAuto(packet));
        // Records are applied as they arrive: those read before an error keep their effect, unlike
        // in the batch form.
        if (!packet->stream.errorFlags) setCounts(index, a, b);
    }
}

void auctionReceiveHistory(Packet* packet, int) {
    AuctionHistory record;
    record.id = pktGetString(packet);
    const int a = int(pktGetBitsAuto(packet));
    const int b = int(pktGetBitsAuto(packet));
    const uint32_t n = pktGetBitsAuto(packet);
    for (uint32_t i = 0; i < n && !packet->stream.errorFlags; ++i) {
        AuctionHistoryEntry e{};
        e.date = pktGetBitsAuto(packet);
        e.price = int(pktGetBitsAuto(packet));
        // Entries past the limit are still read, so an error later in the packet is noticed, but
        // they are not stored.
        if (!packet->stream.errorFlags && record.entries.size() < kAuctionMaxHistoryEntries) record.entries.push_back(e);
    }
    if (packet->stream.errorFlags) return;
    if (AuctionCatalogItem* item = auctionItemById(record.id.c_str())) {
        // The first number is the bidding count here, the reverse of the order in
        // auctionReceiveItemStatus.
        item->bidding = a;
        item->forSale = b;
        // Older replies are removed only for ids in the catalogue; records of unknown ids can
        // repeat.
        std::erase_if(g_cat.history, [&](const AuctionHistory& h) { return !strcasecmp(h.id.c_str(), record.id.c_str()); });
    }
    while (g_cat.history.size() > size_t(kAuctionHistoryKept - 1)) g_cat.history.erase(g_cat.history.begin());
    // The trim above leaves at most 10 records (11 - 1), oldest dropped first, so this one brings
    // the cache to at most 11.
    g_cat.history.push_back(std::move(record));
}
