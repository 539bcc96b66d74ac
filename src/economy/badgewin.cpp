#include "economy/badgewin.h"

#include <algorithm>

#include "app/cmdparse.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "movement/badges.h"

namespace {

BadgeWindowState g_window;

uint32_t progressOf(uint32_t word) { return word & kBadgeProgress; }
bool owned(uint32_t word) { return (word & kBadgeOwned) != 0; }

// The server's bits of the player's (or the supergroup's) word for a badge id, without the
// client's own bookkeeping bits; 0 outside the words kept.
uint32_t wordFor(int id, bool supergroup) {
    const BadgeState& s = badgeState();
    if (supergroup) return id >= 0 && id < kSgBadgeWords ? s.sgWords[id] & kBadgeWordOwned : 0;
    return id >= 0 && id < kBadgeMax ? s.words[id] & kBadgeWordOwned : 0;
}

}  // namespace

BadgeWindowState* badgeWindowState() { return &g_window; }
void badgeWindowResetForTests() { g_window = BadgeWindowState{}; }

void badgeSelectCategory(uint32_t value) {
    g_window.collection = int(value & 0xffffu);
    g_window.category = int(int16_t(uint16_t(value >> 16)));
    g_window.redrawAll = true;
}

void badgeWindowCheckSupergroup(bool supergroupBadges) {
    if (g_window.collection == kSupergroup && !supergroupBadges) {
        g_window.collection = kBadge;
        g_window.redrawAll = true;
    }
}

std::vector<BadgeListEntry> badgeWindowList() {
    std::vector<BadgeListEntry> out;
    const int mode = badgeState().windowValue;
    const BadgeDefSet& player = badgeDefs();
    const int count = eaSize(&player.defs);
    if (g_window.category == kBadgeCategoryNearCompletion) {
        for (int i = 0; i < count; ++i) {
            const uint32_t w = wordFor(player.defs[i]->index, false);
            if (!owned(w) && progressOf(w) > 0) out.push_back({player.defs[i], w, 0});
        }
        std::sort(out.begin(), out.end(), [](const BadgeListEntry& a, const BadgeListEntry& b) {
            if (progressOf(a.word) != progressOf(b.word)) return progressOf(a.word) > progressOf(b.word);
            return nocase::compare(a.def->name ? a.def->name : "", b.def->name ? b.def->name : "") < 0;
        });
    } else if (g_window.category == kBadgeCategoryRecent) {
        for (const BadgeRecent& r : badgeState().recent) {
            if (r.id < 1) break;
            // The list comes from the server: only ids of known badges are shown.
            const BadgeDef* d = badgeFromIndex(&player, r.id);
            if (d && d->category) out.push_back({d, wordFor(r.id, false), r.time});
        }
    } else {
        const bool sg = g_window.collection == kSupergroup;
        const BadgeDefSet& set = sg ? badgeSgDefs() : player;
        for (int i = 0; i < eaSize(&set.defs); ++i) {
            const BadgeDef* d = set.defs[i];
            if (d->collection == g_window.collection && d->category == g_window.category)
                out.push_back({d, wordFor(d->index, sg), 0});
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const BadgeListEntry& a, const BadgeListEntry& b) { return a.def->index < b.def->index; });
    }
    if (mode == 0)
        out.erase(std::remove_if(out.begin(), out.end(), [](const BadgeListEntry& e) { return e.word == 0; }), out.end());
    return out;
}

BadgeIconLook badgeIconLook(uint32_t word, int displayMode) {
    if (owned(word)) return kBadgeIconOwn;
    if ((word & kBadgeHinted) || displayMode == 1) return kBadgeIconDarkUnderQuestion;
    if ((word & kBadgeVisible) || displayMode == 2) return kBadgeIconQuestion;
    return kBadgeIconOwn;
}

const char* badgeRowNameKey(const BadgeDef* def, uint32_t word, int displayMode, bool villain) {
    if (owned(word) || (def->collection >= kMarket && def->collection <= kIncarnate))
        return villain && def->displayTextVillain ? def->displayTextVillain : def->displayText;
    return displayMode ? def->name : "UnknownBadge";
}

BadgeToolTip badgeToolTip(uint32_t word, int rangeMaximum) {
    BadgeToolTip t;
    const uint32_t progress = progressOf(word);
    if (owned(word) || progress == 0 || progress >= kBadgeProgressFull) return t;
    t.percent = int(progress / 10000);
    if (rangeMaximum) {
        t.key = "BadgeToolTipRange";
        // The product in 64 bits: a maximum past about 4300 overflows 32 near full progress.
        const int64_t product = int64_t(progress) * rangeMaximum;
        t.count = int(double(product) / kBadgeProgressFull + 0.5);
        t.maximum = rangeMaximum;
    } else {
        t.key = "BadgeToolTip";
    }
    return t;
}

bool badgeTitleClickable(const BadgeDef* def, uint32_t word, bool hasButton) {
    return def && owned(word) && def->collection == kBadge && def->category != kBadgeCategoryGladiator && !hasButton;
}

void badgeSetTitle(Entity* player, int id) {
    const BadgeDef* d = id > 0 ? badgeFromIndex(&badgeDefs(), id) : nullptr;
    if (player && player->pl) player->pl->badgeTitle = d && owned(wordFor(id, false)) ? uint32_t(id) : 0;
    cmdParsef("set_title_id %d", id);
}
