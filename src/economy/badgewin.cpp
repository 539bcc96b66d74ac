/*
 * Keeps the badge window's selection and turns the badge definitions and state words it gets
 * through hooks into ordered rows, icon looks, names and tool tips; it draws nothing itself.
 * badgeSelectCategory writes the selection, badgeWindowList reads it and builds the rows, and the
 * helpers after it judge a single badge from its word and the display mode. Changes of the
 * selection raise redrawAll, which the drawing code lowers once it has laid out the rows.
 */
#include "economy/badgewin.h"
#include "core/standin.h"

#include <algorithm>

#include "app/cmdparse.h"
#include "core/nocase.h"
#include "entity/entity.h"
#include "entity/entplayer.h"

namespace {

BadgeWindowState g_window;
BadgeWindowHooks g_hooks;

uint32_t progressOf(uint32_t word) { return word & kBadgeWordProgress; }
bool owned(uint32_t word) { return (word & kBadgeWordIsOwned) != 0; }

uint32_t wordFor(int id, bool supergroup) { return VTR_CALL_HOOK(g_hooks, word, id, supergroup); }

std::vector<BadgeView> definitions(bool supergroup) {
    std::vector<BadgeView> out;
    VTR_CALL_HOOK(g_hooks, definitions, supergroup, &out);
    return out;
}

// The result points into defs and lasts only as long as that vector is left unchanged.
const BadgeView* findId(const std::vector<BadgeView>& defs, int id) {
    for (const BadgeView& d : defs)
        if (d.id == id) return &d;
    return nullptr;
}

}  // namespace

void badgeWindowSetHooks(const BadgeWindowHooks& hooks) { g_hooks = hooks; }
const BadgeWindowHooks& badgeWindowHooks() { return g_hooks; }

BadgeWindowState* badgeWindowState() { return &g_window; }
void badgeWindowResetForTests() { g_window = BadgeWindowState{}; }

// The row heights cached by the drawing belong to the old selection, hence redrawAll.
void badgeSelectCategory(uint32_t value) {
    g_window.collection = int(value & 0xffffu);
    g_window.category = int(int16_t(uint16_t(value >> 16)));
    g_window.redrawAll = true;
}

// The category is left alone: the menu offers the supergroup only categories that the first
// collection has too.
void badgeWindowCheckSupergroup(bool supergroupBadges) {
    if (g_window.collection == kBadgeCollectionSupergroup && !supergroupBadges) {
        g_window.collection = kBadgeCollectionPlain;
        g_window.redrawAll = true;
    }
}

std::vector<BadgeListEntry> badgeWindowList() {
    std::vector<BadgeListEntry> out;
    const int mode = VTR_CALL_HOOK(g_hooks, displayMode);
    if (g_window.category == kBadgeCategoryNearCompletion) {
        for (const BadgeView& d : definitions(false)) {
            const uint32_t w = wordFor(d.id, false);
            if (!owned(w) && progressOf(w) > 0) out.push_back({d, w, 0});
        }
        // Nearest to completion first; equal progress is ordered by internal name without regard
        // to case, a null name counting as empty.
        std::sort(out.begin(), out.end(), [](const BadgeListEntry& a, const BadgeListEntry& b) {
            if (progressOf(a.word) != progressOf(b.word)) return progressOf(a.word) > progressOf(b.word);
            return nocase::compare(a.def.name ? a.def.name : "", b.def.name ? b.def.name : "") < 0;
        });
    } else if (g_window.category == kBadgeCategoryRecent) {
        const std::vector<BadgeView> defs = definitions(false);
        int id = 0;
        uint32_t time = 0;
        // An id below 1 ends the list just as the hook's false does. The order is the hook's own.
        for (int i = 0; VTR_HOOK_INSTALLED(g_hooks, recent) && g_hooks.recent(i, &id, &time) && id >= 1; ++i) {
            // The list comes from the server: only ids of known badges are shown.
            const BadgeView* d = findId(defs, id);
            if (d && d->category) out.push_back({*d, wordFor(id, false), time});
        }
    } else {
        const bool sg = g_window.collection == kBadgeCollectionSupergroup;
        for (const BadgeView& d : definitions(sg))
            if (d.collection == g_window.collection && d.category == g_window.category)
                out.push_back({d, wordFor(d.id, sg), 0});
        std::stable_sort(out.begin(), out.end(),
                         [](const BadgeListEntry& a, const BadgeListEntry& b) { return a.def.id < b.def.id; });
    }
    // Applied last, so it holds for all three kinds of list.
    if (mode == 0)
        out.erase(std::remove_if(out.begin(), out.end(), [](const BadgeListEntry& e) { return e.word == 0; }), out.end());
    return out;
}

// The tests are in order of rank: owned beats everything, and dark beats the question mark. A word
// with only the question bit set still gives the dark look in display mode 1.
BadgeIconLook badgeIconLook(uint32_t word, int displayMode) {
    if (owned(word)) return kBadgeIconOwn;
    if ((word & kBadgeWordDark) || displayMode == 1) return kBadgeIconDarkUnderQuestion;
    if ((word & kBadgeWordQuestion) || displayMode == 2) return kBadgeIconQuestion;
    return kBadgeIconOwn;
}

// Collections 1 to 3 show their display text even when not owned; the first and the supergroup
// collection hide it. The internal name is returned as def.name itself, which badgeRowDraw
// recognises by its address.
const char* badgeRowNameKey(const BadgeView& def, uint32_t word, int displayMode, bool villain) {
    if (owned(word) || (def.collection >= kBadgeCollectionMarket && def.collection <= kBadgeCollectionIncarnate))
        return villain && def.displayTextVillain ? def.displayTextVillain : def.displayText;
    return displayMode ? def.name : "UnknownBadge";
}

// Only a badge under way gets a tip: owned, untouched and full ones keep the null key. A progress
// of 250000 with a maximum of 50 gives 25 percent and a count of 13, as 12.5 is rounded up; the
// percentage is cut, not rounded.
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

bool badgeTitleClickable(const BadgeView& def, uint32_t word, bool hasButton) {
    return owned(word) && def.collection == kBadgeCollectionPlain && def.category != kBadgeCategoryGladiator &&
           !hasButton;
}

// The local title changes at once, and the command is issued with the id as given, even without a
// player.
void badgeSetTitle(Entity* player, int id) {
    const bool known = id > 0 && findId(definitions(false), id);
    if (player && player->pl) player->pl->badgeTitle = known && owned(wordFor(id, false)) ? uint32_t(id) : 0;
    cmdParsef("set_title_id %d", id);
}
