// Costume, theme and editor selectors over the scroll selector.
#include "widgets/uiselectors.h"
#include "core/standin.h"

#include "core/tokenize.h"
#include "system/error.h"
#include "widgets/uiscrollselector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <strings.h>

namespace {

// Starts with no hook set. Some hooks go through VTR_CALL_HOOK; the ones called directly are
// guarded by VTR_HOOK_INSTALLED, so that an absent hook means "allowed" or "valid" rather than a
// call through nothing. Keep that guard on new direct calls.
SelectorEditorHooks g_hooks;

bool isNone(const char* s) { return !s || !s[0] || strcasecmp(s, "none") == 0; }
const char* orEmpty(const char* s) { return s ? s : ""; }
// Null and "" compare equal here, but "none" is an ordinary name, unlike in isNone. A test for "no
// texture" therefore needs isNone, not a comparison with "".
bool sameName(const char* a, const char* b) { return strcasecmp(orEmpty(a), orEmpty(b)) == 0; }

int choiceCount(const SelectorGeoSet* geo) { return geo ? int(geo->info.size()) : 0; }
// Null for a missing geo set or an index out of range, so callers can pass an unchecked index and
// test the result. The pointer points into geo->info and lasts only while that vector is
// unchanged.
const SelectorChoice* choiceAt(const SelectorGeoSet* geo, int i) {
    return geo && i >= 0 && i < choiceCount(geo) ? &geo->info[size_t(i)] : nullptr;
}
int maskCount(const SelectorGeoSet* geo) {
    return geo ? int(geo->masks.size()) : 0;
}
const char* maskName(const SelectorGeoSet* geo, int i) {
    if (!geo || i < 0 || i >= int(geo->masks.size())) return nullptr;
    return geo->masks[size_t(i)];
}
// The range test comes first so that the maskHidden hook sees only valid indices.
bool maskOffered(const SelectorPart* part, int i) {
    return i >= 0 && i < maskCount(part->geo) && !(VTR_CALL_HOOK(g_hooks, maskHidden, part->geo, i));
}
// A choice's second texture is its own unless it names a mask.
bool ownSecondTexture(const SelectorChoice* c) { return c && !isNone(c->texName2) && !sameName(c->texName2, "mask"); }
// Not the opposite of ownSecondTexture: a choice flagged isMask whose texName2 is a real texture
// name passes both tests. It then offers the masks and its own texture together, the latter as
// mask -1.
bool takesMask(const SelectorChoice* c) { return c && (c->isMask || sameName(c->texName2, "mask")); }

const char* geometryOf(const SelectorPart* part, int choice) {
    const SelectorChoice* c = choiceAt(part->geo, choice);
    return c ? orEmpty(c->geo) : "";
}

// Offered choices in menu order.
std::vector<int> offered(const SelectorPart* part) {
    std::vector<int> out;
    for (int i = 0; i < choiceCount(part->geo); ++i)
        if (costumeChoiceOffered(part, i)) out.push_back(i);
    return out;
}

// The first choice of each run of offered choices with one geometry name.
std::vector<int> geometryRuns(const SelectorPart* part) {
    // Only neighbours are merged. Offered choices with geometries A, A, B, A at 0 to 3 give {0, 2,
    // 3}, so a geometry split up in the menu appears once for each stretch. Hidden choices are
    // gone already and don't break a run.
    std::vector<int> runs;
    const char* last = nullptr;
    for (int i : offered(part)) {
        if (!last || !sameName(last, geometryOf(part, i))) runs.push_back(i);
        last = geometryOf(part, i);
    }
    return runs;
}

// The offered choices sharing the current geometry, in menu order.
std::vector<int> currentRun(const SelectorPart* part) {
    // Unlike geometryRuns this gathers a split group whole: for geometries A, A, B, A and current
    // choice 0 the result is {0, 1, 3}. The current choice itself is missing from the result if it
    // is not offered.
    std::vector<int> run;
    const char* g = geometryOf(part, part->choice);
    for (int i : offered(part))
        if (sameName(geometryOf(part, i), g)) run.push_back(i);
    return run;
}

// Works on the values in the list, not on positions. With {2, 5, 9}, forward from 9 wraps to 2 and
// back from 2 gives position (0 + 2) % 3 = 2, which is 9. A current value that is not in the list
// enters at the near end, and an empty list changes nothing.
int stepIn(const std::vector<int>& list, int current, bool forward) {
    if (list.empty()) return current;
    auto it = std::find(list.begin(), list.end(), current);
    if (it == list.end()) return forward ? list.front() : list.back();
    const int n = int(list.size());
    const int at = int(it - list.begin());
    return list[size_t((at + (forward ? 1 : n - 1)) % n)];
}

// The texture that names a look across geometries: the second for "base" geometry.
const char* textureKey(const SelectorChoice* c) {
    if (!c) return "";
    // Choices with "base" geometry are told apart by their second texture, so comparing the first
    // would not find the same look again after a geometry step.
    return sameName(c->geo, "base") ? orEmpty(c->texName2) : orEmpty(c->texName1);
}

// A mask of 0 or above is kept as it is, so a caller that wants a fresh default must set the mask
// to -1 first. Otherwise the part takes its first offered mask, unless the tailorKeepsPart hook
// answers true. It stays at -1 when no mask is offered.
void takeDefaultMask(SelectorPart* part) {
    if (part->mask >= 0) return;
    if (VTR_CALL_HOOK(g_hooks, tailorKeepsPart, part)) return;
    const SelectorChoice* c = choiceAt(part->geo, part->choice);
    // For such a choice -1 is a real setting, meaning "use the choice's own texture", and must not
    // be replaced by a mask.
    if (ownSecondTexture(c)) {
        part->mask = -1;
        return;
    }
    for (int i = 0; i < maskCount(part->geo); ++i)
        if (maskOffered(part, i)) {
            part->mask = i;
            return;
        }
}

void refresh() {
    VTR_CALL_HOOK(g_hooks, refreshParts);
}

// ---- Row filling by kind
void fillPart(ScrollSelector* s, SelectorPart* part) {
    switch (s->kind) {
    case SS_PART_GEOMETRY: {
        const char* current = geometryOf(part, part->choice);
        for (int i : geometryRuns(part)) {
            const SelectorChoice* c = choiceAt(part->geo, i);
            // The size before the add is the index of the row about to be added. This pattern is
            // used wherever rows can be skipped: with choice 0 hidden and choice 2 current, the
            // rows are {1, 2} and selected becomes 1, not 2.
            if (sameName(current, c->geo)) s->selected = int(s->items.size());
            scrollSelectorAddItem(s, i, c->displayName ? c->displayName : orEmpty(c->geo), 0, 0, 0, 0, 0, nullptr);
        }
        break;
    }
    case SS_PART_TEXTURE:
        for (int i : offered(part)) {
            if (i == part->choice) s->selected = int(s->items.size());
            scrollSelectorAddItem(s, i, orEmpty(choiceAt(part->geo, i)->displayName), 0, 0, 0, 0, 0, nullptr);
        }
        break;
    case SS_PART_VARIANT: {
        std::vector<int> run = currentRun(part);
        auto at = std::find(run.begin(), run.end(), part->choice);
        // Puts the current choice on row 0 and keeps the cyclic order: run {3, 4, 5} with 4
        // current becomes {4, 5, 3}. If the current choice is not offered, the run keeps its order
        // and row 0 is still the selected one.
        if (at != run.end()) std::rotate(run.begin(), at, run.end());
        for (int i : run) scrollSelectorAddItem(s, i, orEmpty(choiceAt(part->geo, i)->displayName), 0, 0, 0, 0, 0, nullptr);
        s->selected = 0;
        break;
    }
    case SS_PART_MASK: {
        for (int i = 0; i < maskCount(part->geo); ++i) {
            if (!maskOffered(part, i)) continue;
            if (i == part->mask) s->selected = int(s->items.size());
            scrollSelectorAddItem(s, i, orEmpty(maskName(part->geo, i)), 0, 0, 0, 0, 0, nullptr);
        }
        const SelectorChoice* c = choiceAt(part->geo, part->choice);
        if (ownSecondTexture(c)) {
            if (part->mask < 0) s->selected = int(s->items.size());
            // The row for the choice's own texture gets a value above every mask index, which
            // previewRow and partBarAt turn back into mask -1. With 4 masks the mask rows hold 0
            // to 3 and this one holds 5, and 5 > 4 gives -1. The text is a texture name, not a
            // message key, hence literal.
            scrollSelectorAddItem(s, maskCount(part->geo) + 1, c->texName2, 0, 0, 0, 0, 0, nullptr)->literal = 1;
        }
        break;
    }
    default: break;
    }
}

// Called through the scroll selector once a list is made. The kind alone decides which type the
// owner pointer is cast to, so a bar must open its list with the kind that belongs to its owner's
// type.
void fillRows(ScrollSelector* s, void* context) {
    switch (s->kind) {
    case SS_COSTUME_SET: {
        auto* menu = static_cast<SelectorCostumeMenu*>(s->owner);
        if (menu->set < 0) scrollSelectorAddItem(s, kSelectorOriginalValue, "CustomString", 0, 0, 0, 0, 0, nullptr);
        for (size_t i = 0; i < menu->sets.size(); ++i) {
            if (int(i) == menu->set) s->selected = int(s->items.size());
            scrollSelectorAddItem(s, int(i), orEmpty(menu->sets[i]->displayName), 0, 0, 0, 0, 0, nullptr);
        }
        break;
    }
    case SS_BONE_SET: {
        auto* region = static_cast<SelectorRegion*>(s->owner);
        for (int i = 0; region->region && i < int(region->region->boneSets.size()); ++i) {
            // The last argument is true here and false in boneSetStep, so a hook can tell filling
            // the list from stepping with the arrows and may answer differently for each.
            if (VTR_CALL_HOOK(g_hooks, boneSetHidden, region->region, i, true)) continue;
            if (i == region->boneSet) s->selected = int(s->items.size());
            scrollSelectorAddItem(s, i, orEmpty(region->region->boneSets[size_t(i)]->displayName), 0, 0, 0, 0, 0, nullptr);
        }
        break;
    }
    case SS_PART_GEOMETRY: case SS_PART_TEXTURE: case SS_PART_VARIANT: case SS_PART_MASK:
        fillPart(s, static_cast<SelectorPart*>(s->owner));
        break;
    case SS_SHAPE_PRESET: {
        auto* shape = static_cast<SelectorShape*>(s->owner);
        for (int i = 0; shape->faces && i < int(shape->faces->faces.size()); ++i)
            scrollSelectorAddItem(s, i, orEmpty(shape->faces->faces[size_t(i)].displayName), 0, 0, 0, 0, 0, nullptr);
        // No preset is skipped above, so row and preset index are the same and the index can be
        // used directly. Skipping rows here would need the counting used for the other kinds.
        s->selected = shape->preset;
        break;
    }
    case SS_POWERSET_THEME: {
        auto* set = static_cast<SelectorPowerSet*>(s->owner);
        // This row exists only while the set is in the custom state. It comes first, and since
        // neither test below matches the custom value, selected keeps its initial 0 and points at
        // it. Without it, theme 1 sits on row 2: the original row, theme 0, theme 1.
        if (set->theme == kSelectorCustomValue) scrollSelectorAddItem(s, kSelectorCustomValue, "CustomString", 0, 0, 0, 0, 0, nullptr);
        if (set->theme == kSelectorOriginalValue) s->selected = int(s->items.size());
        scrollSelectorAddItem(s, kSelectorOriginalValue, "OriginalString", 0, 0, 0, 0, 0, nullptr);
        for (size_t i = 0; i < set->themes.size(); ++i) {
            if (int(i) == set->theme) s->selected = int(s->items.size());
            scrollSelectorAddItem(s, int(i), powersetThemeKey(set->themes[i]), 0, 0, 0, 0, 0, nullptr);
        }
        break;
    }
    case SS_POWER_THEME: {
        auto* power = static_cast<SelectorPower*>(s->owner);
        scrollSelectorAddItem(s, kSelectorOriginalValue, "OriginalString", 0, 0, 0, 0, 0, nullptr);
        for (size_t i = 0; i < power->themes.size(); ++i) {
            if (int(i) == power->theme) s->selected = int(s->items.size());
            const SelectorPowerTheme& t = power->themes[i];
            scrollSelectorAddItem(s, int(i), t.namesPower ? powerThemeKey(t.name) : powersetThemeKey(t.name), 0, 0, 0,
                                  0, 0, nullptr);
        }
        break;
    }
    case SS_EDITOR_FIELD: {
        auto* field = static_cast<SelectorEditorField*>(s->owner);
        for (size_t i = 0; i < field->options.size(); ++i) {
            const SelectorEditorOption& o = field->options[i];
            // Locked options get no row, so row numbers and option indices can drift apart; the
            // item's value carries the real index. An absent hook leaves every option in.
            if (!field->allowAll && VTR_HOOK_INSTALLED(g_hooks, contentUnlocked) && !g_hooks.contentUnlocked(o.text)) continue;
            if (int(i) == field->current) s->selected = int(s->items.size());
            ScrollSelectorItem* item = scrollSelectorAddItem(s, int(i), o.text, 0, 0, 0, 0, 0, o.colourText);
            item->literal = 1;
            if (VTR_HOOK_INSTALLED(g_hooks, fieldValid) && !g_hooks.fieldValid(field, int(i))) item->textStyle = 1;
        }
        break;
    }
    case SS_STRING_LIST: {
        auto* list = static_cast<SelectorStringList*>(s->owner);
        for (size_t i = 0; i < list->strings.size(); ++i)
            scrollSelectorAddItem(s, int(i), list->strings[i], 0, 0, 0, 0, 0, nullptr);
        s->selected = list->current;
        break;
    }
    case SS_EDITOR_LIST: case SS_EDITOR_LIST_ALT: {
        auto* list = static_cast<SelectorEditorList*>(s->owner);
        for (size_t i = 0; i < list->entries.size(); ++i) {
            if (VTR_HOOK_INSTALLED(g_hooks, contentUnlocked) && !g_hooks.contentUnlocked(list->entries[i])) continue;
            if (int(i) == list->current) s->selected = int(s->items.size());
            scrollSelectorAddItem(s, int(i), list->entries[i], 0, 0, 0, 0, 0, nullptr)->literal = 1;
        }
        break;
    }
    default: break;  // kind 7 and unknown kinds: an empty list
    }
    (void)context;
}

// Shows the hovered row on the costume without touching the part, so the real choice and mask are
// still there when the pointer moves away. The cast holds only for part lists, so this must not be
// installed for other kinds.
void previewRow(ScrollSelector* s, int row) {
    auto* part = static_cast<SelectorPart*>(s->owner);
    if (row < 0 || row >= int(s->items.size())) return;
    const int value = s->items[size_t(row)].value;
    if (s->kind == SS_PART_MASK) {
        costumePartApply(part, part->choice, value > maskCount(part->geo) ? -1 : value);
    } else {
        costumePartApply(part, value, part->mask);
    }
}

float screenY() { return scrollSelectorScreenScale(); }

using OwnerFrame = SelectorOwnerFrame;

// Takes x and y in reference units and scales both by the same factor before handing them on.
// selectorOwnerFrame expects screen units, so calling this with a position already scaled would
// scale it twice.
OwnerFrame creationOwner(void* owner, int kind, const char* text, float x, float y, float z, float scale, float width,
                         bool disabled, bool withExtra) {
    const float sy = screenY();
    return selectorOwnerFrame(owner, kind, text, x * sy, y * sy, z, scale, width, disabled, withExtra);
}

// The editor counterpart of selectorOwnerFrame: the same order of list, then bar, then opening,
// but with the editor's drawing functions and no scaling of the position.
OwnerFrame architectOwner(void* owner, int kind, const char* text, float x, float y, float z, float scale, float width,
                          bool invalid) {
    OwnerFrame f;
    ScrollSelector* list = scrollSelectorFind(owner, kind);
    if (list) {
        const int row = scrollSelectorListArchitect(list);
        if (row >= 0 && row < int(list->items.size())) {
            f.chose = true;
            f.value = list->items[size_t(row)].value;
        }
    }
    f.bar = scrollSelectorBarArchitect(list, x, y, z, scale, width, text, invalid);
    if (f.bar == kBarPrevious || f.bar == kBarNext) scrollSelectorsCloseAll();
    // x is the bar's left edge here, while a list is placed by its centre. For x 100, width 248
    // and scale 1 the list is centred at 224 and is 200 wide.
    if (f.bar == kBarOpenList) scrollSelectorCreate(kind, owner, x + width / 2, y, z, (width - 48) * scale, scale, nullptr);
    return f;
}

// Usable entries of an editor field or list, for stepping with wrap-around.
template <typename Usable>
int stepUsable(int count, int current, bool forward, Usable usable) {
    // Tries each entry once, starting beside the current one; the last try, k == count, comes back
    // to the current one. Adding count after the first remainder keeps the index positive: from 0
    // backwards with count 4, -1 becomes 3. With count 0 the loop never runs, so there is no
    // division by zero.
    for (int k = 1; k <= count; ++k) {
        const int i = ((current + (forward ? k : -k)) % count + count) % count;
        if (usable(i)) return i;
    }
    return current;
}

// Holds the theme key strings for the life of the program. Rows and bars keep plain pointers into
// them, so an entry must not be dropped while one is in use.
std::map<std::string, std::unique_ptr<std::string>>& themeKeys() {
    static auto* keys = new std::map<std::string, std::unique_ptr<std::string>>();
    return *keys;
}

// Builds a message key by joining name and suffix and removing the spaces: "Dark Fire" with
// "PowerTheme" gives "DarkFirePowerTheme". The result is cached and owned here, because
// ScrollSelectorItem does not own its text and needs a pointer that outlives the call.
const char* themeKey(const char* name, const char* suffix) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s%s", orEmpty(name), suffix);
    std::string key;
    for (const char* p = buf; *p; ++p)
        if (*p != ' ') key.push_back(*p);
    // The suffix is part of the cache key, so a power theme and a powerset theme of the same name
    // get separate entries.
    const std::string cacheKey = std::string(suffix) + '\n' + orEmpty(name);
    auto& cache = themeKeys();
    auto it = cache.find(cacheKey);
    if (it == cache.end()) it = cache.emplace(cacheKey, std::make_unique<std::string>(key)).first;
    return it->second->c_str();
}

}  // namespace

// One frame of a bar and its list, in screen units. The open list is handled first and the bar
// second, and the results are only reported: the caller must store f.value in its owner and act on
// f.bar itself.
SelectorOwnerFrame selectorOwnerFrame(void* owner, int kind, const char* text, float x, float y, float z, float scale,
                                      float width, bool disabled, bool withExtra) {
    SelectorOwnerFrame f;
    ScrollSelector* list = scrollSelectorFind(owner, kind);
    if (list) {
        const int row = scrollSelectorList(list);
        if (row >= 0 && row < int(list->items.size())) {
            f.chose = true;
            // The row index is turned into the item's value, since hidden entries have no row:
            // with entry 1 hidden, row 1 stands for entry 2.
            f.value = list->items[size_t(row)].value;
        }
    }
    f.bar = scrollSelectorBar(text, x, y, z, scale, width, disabled, withExtra, list);
    // The arrows change the current choice, which would leave an open list with the wrong row
    // lined up on the bar.
    if (f.bar == kBarPrevious || f.bar == kBarNext) scrollSelectorsCloseAll();
    // The result is not needed: scrollSelectorCreate makes nothing while any list exists, so such
    // a click has no effect, and a new list is found by owner and kind on the next frame.
    if (f.bar == kBarOpenList)
        scrollSelectorCreate(kind, owner, x, y, z, width * scale * screenY(), scale, nullptr);
    return f;
}

// Replaces the whole set. A hook left empty in the argument is no longer installed afterwards, so
// callers that want to change one should start from selectorEditorHooks().
void selectorSetEditorHooks(const SelectorEditorHooks& hooks) { g_hooks = hooks; }
const SelectorEditorHooks& selectorEditorHooks() { return g_hooks; }

// Connects the general scroll selector to the owner types known here. It has to run before a bar
// opens its first list, or that list is not filled by fillRows.
void selectorsInstall() {
    scrollSelectorSetFiller(&fillRows);
    scrollSelectorSetPreview(&previewRow);
    scrollSelectorSetPartRefresh(&refresh);
}

// Drops a leading '!', then one of three prefixes, then everything up to the next underscore:
// "!MM_Hair_Long" becomes "Hair_Long" and then "Long". Only one underscore is used up, so
// "Top_Tight_01" gives "Tight_01". The result points into name and lives no longer than it does.
const char* nameSortKey(const char* name) {
    const char* p = orEmpty(name);
    if (*p == '!') ++p;
    if (strncasecmp(p, "mm_", 3) == 0 || strncasecmp(p, "sm_", 3) == 0 || strncasecmp(p, "sf_", 3) == 0) p += 3;
    if (const char* u = std::strchr(p, '_')) p = u + 1;
    return p;
}

// Names that differ only in the dropped parts compare equal, so "SM_Hair_Long" and "SF_Hair_Long"
// are ties. Zero here does not mean the names are identical.
int nameSortCompare(const char* a, const char* b) { return strcasecmp(nameSortKey(a), nameSortKey(b)); }

const char* powerThemeKey(const char* name) { return themeKey(name, "PowerTheme"); }
const char* powersetThemeKey(const char* name) { return themeKey(name, "PowersetTheme"); }

// False for an index out of range, so the hook is asked only about choices that exist.
bool costumeChoiceOffered(const SelectorPart* part, int choice) {
    if (!choiceAt(part->geo, choice)) return false;
    return !(VTR_CALL_HOOK(g_hooks, choiceHidden, part->geo, choice));
}

// Sends a look to the costume slot without changing the part, which lets previewRow use it for
// looks that are not chosen. The mask matters only for choices that take one; for those, -1 falls
// back to the choice's own second texture.
void costumePartApply(SelectorPart* part, int choice, int mask) {
    const SelectorChoice* c = choiceAt(part->geo, choice);
    if (!c) return;
    const char* tex2 = c->texName2;
    if (takesMask(c)) tex2 = mask >= 0 ? maskName(part->geo, mask) : c->texName2;
    VTR_CALL_HOOK(g_hooks, setPartSlot, part->geo, c->geo, c->texName1, tex2);
}

// Moves the part one step for an arrow click, then settles the mask and refreshes the costume.
// Each kind walks the same candidates that its list shows, so arrows and list agree. Another kind
// returns early, with no refresh.
void partStep(SelectorPart* part, bool forward, int kind) {
    switch (kind) {
    case SS_PART_GEOMETRY: {
        const std::vector<int> runs = geometryRuns(part);
        if (runs.empty()) return;
        const char* g = geometryOf(part, part->choice);
        int at = -1;
        for (size_t i = 0; i < runs.size(); ++i)
            if (sameName(geometryOf(part, runs[i]), g)) at = int(i);
        const int n = int(runs.size());
        // If the current geometry is not among the runs, either arrow goes to the first one.
        // Otherwise adding n - 1 steps back without going negative: from 0 of 3, (0 + 2) % 3 = 2.
        const int next = at < 0 ? 0 : (at + (forward ? 1 : n - 1)) % n;
        // Remembers the look by texture so that a geometry step keeps it where it can. Going from
        // a geometry with "Stripes" to one that also offers "Stripes" lands on that choice; if
        // there is none, pick stays at the first choice of the new run.
        const std::string key = textureKey(choiceAt(part->geo, part->choice));
        const char* newGeo = geometryOf(part, runs[size_t(next)]);
        int pick = runs[size_t(next)];
        for (int i : offered(part))
            if (sameName(geometryOf(part, i), newGeo) && sameName(textureKey(choiceAt(part->geo, i)), key.c_str())) {
                pick = i;
                break;
            }
        part->choice = pick;
        break;
    }
    case SS_PART_TEXTURE: part->choice = stepIn(offered(part), part->choice, forward); break;
    case SS_PART_VARIANT: part->choice = stepIn(currentRun(part), part->choice, forward); break;
    case SS_PART_MASK: {
        std::vector<int> cycle;
        for (int i = 0; i < maskCount(part->geo); ++i)
            if (maskOffered(part, i)) cycle.push_back(i);
        // -1 stands for the choice's own texture and comes last, as its row does in the list.
        if (ownSecondTexture(choiceAt(part->geo, part->choice))) cycle.push_back(-1);
        part->mask = stepIn(cycle, part->mask, forward);
        break;
    }
    default: return;
    }
    // Fills in a mask only if it is -1, so a mask picked earlier survives a change of geometry or
    // texture.
    takeDefaultMask(part);
    refresh();
}

const char* partBarText(const SelectorPart* part, int kind) {
    const SelectorChoice* c = choiceAt(part->geo, part->choice);
    if (!c) return "";
    if (kind == SS_PART_GEOMETRY) return c->displayName ? c->displayName : orEmpty(c->geo);
    if (kind == SS_PART_MASK && part->mask >= 0) return orEmpty(maskName(part->geo, part->mask));
    return orEmpty(c->displayName);
}

// Names the preset that the current values match byte for byte, which works because shapeAdvance
// ends on the exact target values. In mode 1 the first match also becomes the preset, so asking
// for the text can change the shape. In other modes a match with a different preset still reads
// "Custom".
const char* shapeBarText(SelectorShape* shape, int mode) {
    if (shape->adjusting) return "AdjustingString";
    const int n = shape->faces ? int(shape->faces->faces.size()) : 0;
    for (int p = 0; p < n; ++p)
        if (std::memcmp(shape->faces->faces[size_t(p)].scales, shape->values, sizeof shape->values) == 0) {
            if (mode == 1) shape->preset = p;
            if (p == shape->preset) return orEmpty(shape->faces->faces[size_t(p)].displayName);
        }
    return "Custom";
}

// A variant bar needs at least two choices to be of use, while geometry and texture bars need only
// one. The mask bar works only for a choice that takes masks and names a second texture.
bool partBarDisabled(int kind, const SelectorPart* part) {
    if (VTR_CALL_HOOK(g_hooks, clothConflict, part)) return true;
    if (kind == SS_PART_VARIANT) return currentRun(part).size() < 2;
    if (kind == SS_PART_MASK) {
        const SelectorChoice* c = choiceAt(part->geo, part->choice);
        return !c || isNone(c->texName2) || !takesMask(c);
    }
    if (kind == SS_PART_GEOMETRY || kind == SS_PART_TEXTURE) return offered(part).empty();
    return false;
}

// The tailorOriginal hook can supply the saved choice and mask, and then kind plays no part.
// Otherwise a mask bar resets only the mask, and the other kinds go back to the first offered
// choice as well.
void partRevert(SelectorPart* part, int kind) {
    int choice = 0, mask = -1;
    if (VTR_CALL_HOOK(g_hooks, tailorOriginal, part, &choice, &mask)) {
        part->choice = choice;
        part->mask = mask;
    } else if (kind == SS_PART_MASK) {
        // Must come before takeDefaultMask, which leaves any mask of 0 or above alone.
        part->mask = -1;
        takeDefaultMask(part);
    } else {
        const std::vector<int> list = offered(part);
        part->choice = list.empty() ? 0 : list.front();
        part->mask = -1;
        takeDefaultMask(part);
    }
    refresh();
}

// Steps over hidden bone sets by collecting the visible indices first. If all are hidden, stepIn
// hands back the current index and only the refresh happens.
void boneSetStep(SelectorRegion* region, bool forward) {
    if (!region->region) return;
    std::vector<int> sets;
    for (int i = 0; i < int(region->region->boneSets.size()); ++i)
        if (!(VTR_CALL_HOOK(g_hooks, boneSetHidden, region->region, i, false))) sets.push_back(i);
    region->boneSet = stepIn(sets, region->boneSet, forward);
    refresh();
}

// Sets the preset at once but only prepares the change of shape; the values move in later calls to
// shapeAdvance. Until they arrive, adjusting is set and the bar shows the adjusting text.
void shapeStep(SelectorShape* shape, bool forward) {
    const int n = shape->faces ? int(shape->faces->faces.size()) : 0;
    if (n == 0) return;
    shape->preset = (shape->preset + (forward ? 1 : n - 1)) % n;
    std::memcpy(shape->target, shape->faces->faces[size_t(shape->preset)].scales, sizeof shape->target);
    // A twentieth of each slider's own distance, so that all of them arrive together after about
    // 20 calls. From 0.2 to 1.2 the step is 0.05; a slider with half the way to go gets half the
    // step.
    for (int i = 0; i < 21; ++i) shape->stepSize[i] = std::fabs(shape->target[i] - shape->values[i]) * 0.05f;
    shape->adjusting = true;
}

void shapeAdvance(SelectorShape* shape) {
    if (!shape->adjusting) return;
    bool arrived = true;
    for (int i = 0; i < 21; ++i) {
        const float d = shape->target[i] - shape->values[i];
        // Within one step the value is set to the target exactly, since adding the step could
        // overshoot and swing around it, and shapeBarText needs exact equality. A step of 0 means
        // the slider had nowhere to go.
        if (std::fabs(d) <= shape->stepSize[i] || shape->stepSize[i] <= 0) {
            shape->values[i] = shape->target[i];
        } else {
            shape->values[i] += d > 0 ? shape->stepSize[i] : -shape->stepSize[i];
            arrived = false;
        }
    }
    shape->adjusting = !arrived;
}

// ---- Costume sets
namespace {

bool partEmpty(const SelectorNpcPart* p) {
    return isNone(p->geometry) && isNone(p->texture1) && isNone(p->texture2) && isNone(p->fx);
}

// An unset wanted name accepts anything. Otherwise the names are compared by their sort keys, so
// an "SF_" texture can match its "SM_" counterpart.
bool keyMatches(const char* wanted, const char* have) {
    return isNone(wanted) || strcasecmp(nameSortKey(wanted), nameSortKey(orEmpty(have))) == 0;
}

// A choice of -1 means that nothing matched. exact only breaks ties between bone sets and never
// rejects a match.
struct Match {
    int choice = -1, mask = -1;
    bool exact = false;
};

// Takes the first offered choice that passes, even if a later one would be an exact match. The
// geometry test accepts more than equal names, so exact records whether the full names agree.
Match matchPart(const SelectorPart* part, const SelectorNpcPart* npc) {
    Match m;
    for (int i : offered(part)) {
        const SelectorChoice* c = choiceAt(part->geo, i);
        if (!strstri(orEmpty(c->geo), orEmpty(npc->geometry))) continue;
        if (!keyMatches(npc->texture1, c->texName1)) continue;
        int mask = -1;
        if (!isNone(npc->texture2)) {
            if (takesMask(c)) {
                for (int k = 0; k < maskCount(part->geo) && mask < 0; ++k)
                    if (maskOffered(part, k) && keyMatches(npc->texture2, maskName(part->geo, k))) mask = k;
                // A wanted mask that the part does not offer rules out this choice, and the search
                // goes on with the next one. With no wanted second texture the mask stays -1 and
                // the choice is accepted.
                if (mask < 0) continue;
            } else if (!keyMatches(npc->texture2, c->texName2)) {
                continue;
            }
        }
        m.choice = i;
        m.mask = mask;
        m.exact = sameName(c->geo, npc->geometry);
        return m;
    }
    return m;
}

// For a body part the costume does not cover: prefers a choice whose geometry, textures and effect
// are all unset, else takes the first offered one. A mask that is unset or named "none" is
// preferred in the same way.
void takeBlank(SelectorPart* part) {
    const std::vector<int> list = offered(part);
    part->choice = list.empty() ? 0 : list.front();
    for (int i : list) {
        const SelectorChoice* c = choiceAt(part->geo, i);
        if (isNone(c->geo) && isNone(c->texName1) && isNone(c->texName2) && isNone(c->fxName)) {
            part->choice = i;
            break;
        }
    }
    part->mask = 0;
    for (int k = 0; k < maskCount(part->geo); ++k)
        if (isNone(maskName(part->geo, k))) {
            part->mask = k;
            break;
        }
}

}  // namespace

// Rebuilds each region from an NPC's parts. Every bone set is tried in full, with a part for each
// of its geo sets, and the one that matches the most body parts is taken over together with its
// parts. Regions without data or a parts vector are skipped.
void costumeSetMatch(SelectorCostumeMenu* menu, const std::vector<SelectorNpcPart>& npc, const char* npcName) {
    for (SelectorRegion& region : menu->regions) {
        if (!region.region || !region.parts) continue;
        int best = -1, bestCount = -1, bestExact = -1;
        std::vector<std::vector<SelectorPart>> tried;
        const int sets = int(region.region->boneSets.size());
        for (int b = 0; b < sets; ++b) {
            SelectorBoneSet* bs = region.region->boneSets[size_t(b)];
            std::vector<SelectorPart> parts;
            int count = 0, exact = 0;
            for (SelectorGeoSet* geo : bs->geo) {
                SelectorPart part;
                part.geo = geo;
                const char* bodyPart = geo->bodyPartName;
                bool found = false;
                if (bodyPart && !(VTR_CALL_HOOK(g_hooks, bodyPartExcluded, bodyPart))) {
                    for (const SelectorNpcPart& cp : npc) {
                        if (found) break;
                        if (partEmpty(&cp) || !sameName(cp.name, bodyPart)) continue;
                        const Match m = matchPart(&part, &cp);
                        if (m.choice < 0) continue;
                        part.choice = m.choice;
                        part.mask = m.mask;
                        ++count;
                        exact += m.exact ? 1 : 0;
                        found = true;
                    }
                }
                if (!found) takeBlank(&part);
                parts.push_back(part);
            }
            // Added for every bone set, even a useless one, because the winner is later looked up
            // in tried by its bone set index.
            tried.push_back(std::move(parts));
            bool better = count > bestCount;
            // On equal counts the region's current bone set wins, and once it leads no tie can
            // replace it; between other sets, more exact geometry matches decide. With set 2
            // current and sets 0 and 2 both matching 3 parts, 0 leads first and then gives way to
            // 2.
            if (count == bestCount && best != region.boneSet)
                better = b == region.boneSet || exact > bestExact;
            if (count > 0 && better) {
                best = b;
                bestCount = count;
                bestExact = exact;
            }
        }
        // Nothing matched, as a set with a count of 0 cannot win. The region falls back to a bone
        // set named "none" with its blank parts; if there is none, the region keeps what it had
        // and the error is logged.
        if (best < 0) {
            for (int b = 0; b < sets; ++b)
                if (sameName(region.region->boneSets[size_t(b)]->name, "none")) best = b;
            if (best < 0) {
                Errorf("No matching boneset for npc costume %s for region %s", orEmpty(npcName),
                       orEmpty(region.region->name));
                continue;
            }
        }
        // Bone set and parts must change together, since the parts belong to the geo sets of that
        // bone set. The whole vector is replaced, so pointers to its old elements must not be kept
        // across this call.
        region.boneSet = best;
        *region.parts = tried[size_t(best)];
    }
}

void costumeSetApply(SelectorCostumeMenu* menu, int index) {
    if (index < 0 || index >= int(menu->sets.size())) return;
    const SelectorCostumeSet* set = menu->sets[size_t(index)];
    std::vector<SelectorNpcPart> parts;
    const bool known = VTR_CALL_HOOK(g_hooks, npcCostume, orEmpty(set->npcName), &parts);
    // Taken only when leaving a costume that is not one of the sets, and before costumeSetMatch
    // overwrites the regions; afterwards there would be nothing left to save.
    if (menu->set < 0 && VTR_HOOK_INSTALLED(g_hooks, pushSnapshot)) g_hooks.pushSnapshot();
    if (known && !parts.empty()) {
        costumeSetMatch(menu, parts, set->npcName);
        refresh();
    } else {
        Errorf("Unknown npc %s for costume set %s", orEmpty(set->npcName), orEmpty(set->name));
    }
    // Set even if the NPC was unknown, so the arrows move on from this entry instead of stopping
    // at it.
    menu->set = index;
}

void powersetThemeApply(SelectorPowerSet* set) {
    if (set->theme == kSelectorCustomValue) return;  // the powers keep their own themes
    // The original value and any index out of range reset every power in the set; a valid index is
    // left to the applyPowersetTheme hook.
    if (set->theme < 0 || set->theme >= int(set->themes.size())) {
        for (SelectorPower* p : set->powers) p->theme = kSelectorOriginalValue;
        return;
    }
    VTR_CALL_HOOK(g_hooks, applyPowersetTheme, set);
}

void powersetThemeStep(SelectorPowerSet* set, bool forward) {
    const int n = int(set->themes.size()) + 1;  // "OriginalString" and the themes
    // Maps themes to positions 0 to n - 1, with the original at 0, and next - 1 maps back. With 3
    // themes, n is 4: forward from theme 2 is position 3, then 0, which gives -1, the original
    // value. The custom state also starts from position 0. This arithmetic relies on
    // kSelectorOriginalValue being -1.
    const int at = set->theme < 0 ? 0 : set->theme + 1;
    const int next = (at + (forward ? 1 : n - 1)) % n;
    set->theme = next - 1;
    powersetThemeApply(set);
}

void powerThemeStep(SelectorPower* power, bool forward) {
    const int n = int(power->themes.size()) + 1;
    const int at = power->theme < 0 ? 0 : power->theme + 1;
    power->theme = (at + (forward ? 1 : n - 1)) % n - 1;
    // Once one power has been changed by itself, the set's theme no longer describes all its
    // powers. The custom value also makes powersetThemeApply leave them alone.
    if (power->set) power->set->theme = kSelectorCustomValue;
}

bool costumeSetBar(SelectorCostumeMenu* menu, float y, float scale, float width) {
    (void)width;
    const int before = menu->set;
    const char* text = menu->set < 0 ? "CustomString" : orEmpty(menu->sets[size_t(menu->set)]->displayName);
    OwnerFrame f = creationOwner(menu, SS_COSTUME_SET, text, 193, y, 5000, scale, 280, menu->sets.empty(), false);
    const int n = int(menu->sets.size());
    // Ignores the row for the custom costume, whose value is negative. Picking the current set
    // again applies it again, though the function then returns false, because it reports only a
    // changed index.
    if (f.chose && f.value >= 0) costumeSetApply(menu, f.value);
    if (n > 0 && (f.bar == kBarPrevious || f.bar == kBarNext)) {
        // With no set chosen, the start is placed so that next gives the first set (-1 + 1 = 0)
        // and previous gives the last (0 - 1, wrapped to n - 1).
        const int at = menu->set < 0 ? (f.bar == kBarNext ? -1 : 0) : menu->set;
        costumeSetApply(menu, ((at + (f.bar == kBarNext ? 1 : -1)) % n + n) % n);
    }
    return menu->set != before;
}

bool boneSetBar(SelectorRegion* region, float y, float scale) {
    const float sy = screenY();
    return boneSetBarAt(region, 193 * sy, y * sy, scale, 280);
}

// Takes x and y in screen units; boneSetBar does the scaling. An index out of range, or a region
// without data, gives a disabled bar with empty text.
bool boneSetBarAt(SelectorRegion* region, float x, float y, float scale, float width) {
    const int before = region->boneSet;
    const SelectorBoneSet* bs = region->region && region->boneSet >= 0 &&
                                           region->boneSet < int(region->region->boneSets.size())
                                   ? region->region->boneSets[size_t(region->boneSet)]
                                   : nullptr;
    const bool disabled = !bs || (VTR_CALL_HOOK(g_hooks, boneSetClothBlocked, region->region, region->boneSet));
    OwnerFrame f = selectorOwnerFrame(region, SS_BONE_SET, bs ? orEmpty(bs->displayName) : "", x, y, 5000, scale,
                                      width, disabled, false);
    if (f.chose) {
        region->boneSet = f.value;
        refresh();
    }
    if (f.bar == kBarPrevious || f.bar == kBarNext) boneSetStep(region, f.bar == kBarNext);
    return region->boneSet != before;
}

bool partBar(SelectorPart* part, int kind, float y, float scale, float width) {
    const float sy = screenY();
    return partBarAt(part, kind, 193 * sy, y * sy, scale, width, true);
}

// Draws a part's bar in screen units and carries out what it reports. Returns true if the choice
// or the mask differs afterwards, whether through the list, an arrow or the extra button.
bool partBarAt(SelectorPart* part, int kind, float x, float y, float scale, float width, bool withExtra) {
    const int before = part->choice, beforeMask = part->mask;
    OwnerFrame f = selectorOwnerFrame(part, kind, partBarText(part, kind), x, y, 5000, scale, width,
                                      partBarDisabled(kind, part), withExtra);
    if (f.chose) {
        if (kind == SS_PART_MASK) {
            // Turns the own-texture row, whose value lies above maskCount, back into -1.
            part->mask = f.value > maskCount(part->geo) ? -1 : f.value;
        } else {
            part->choice = f.value;
            takeDefaultMask(part);
        }
        costumePartApply(part, part->choice, part->mask);
    }
    if (f.bar == kBarPrevious || f.bar == kBarNext) partStep(part, f.bar == kBarNext, kind);
    if (f.bar == kBarExtra) partRevert(part, kind);
    return part->choice != before || part->mask != beforeMask;
}

bool shapeBar(SelectorShape* shape, float y, float scale, float width, int mode) {
    // Read before shapeBarText runs, so a preset adopted there in mode 1 also counts as a change
    // in the result.
    const int before = shape->preset;
    OwnerFrame f = creationOwner(shape, SS_SHAPE_PRESET, shapeBarText(shape, mode), 193, y, 5000, scale, width,
                                 !shape->faces || int(shape->faces->faces.size()) == 0, false);
    if (f.chose) {
        // Steps back by one so that the forward step lands on the chosen row and starts the
        // gradual change: row 3 gives 2 and then 3, row 0 gives -1 and then 0.
        shape->preset = f.value - 1;
        shapeStep(shape, true);
    }
    if (f.bar == kBarPrevious || f.bar == kBarNext) shapeStep(shape, f.bar == kBarNext);
    return shape->preset != before;
}

bool powerThemeBar(SelectorPower* power, float y, float scale, float width) {
    const int before = power->theme;
    const char* text = "OriginalString";
    if (power->theme >= 0 && power->theme < int(power->themes.size())) {
        const SelectorPowerTheme& t = power->themes[size_t(power->theme)];
        text = t.namesPower ? powerThemeKey(t.name) : powersetThemeKey(t.name);
    }
    OwnerFrame f = creationOwner(power, SS_POWER_THEME, text, 205, y, 5000, scale, width, false, true);
    // Picking the theme the power already has must not turn the whole set to custom.
    if (f.chose && f.value != power->theme) {
        power->theme = f.value;
        if (power->set) power->set->theme = kSelectorCustomValue;
    }
    if (f.bar == kBarPrevious || f.bar == kBarNext) powerThemeStep(power, f.bar == kBarNext);
    if (f.bar == kBarExtra) {
        VTR_CALL_HOOK(g_hooks, powerReset, power);
        scrollSelectorsCloseAll();
    }
    return power->theme != before;
}

bool powersetThemeBar(SelectorPowerSet* set, float y) {
    const int before = set->theme;
    const char* text = set->theme == kSelectorCustomValue ? "CustomString"
                       : set->theme >= 0 && set->theme < int(set->themes.size())
                           ? powersetThemeKey(set->themes[size_t(set->theme)])
                           : "OriginalString";
    OwnerFrame f = creationOwner(set, SS_POWERSET_THEME, text, 205, y, 5200, 0.7f, 300, false, false);
    // Picking the custom row does nothing: it only describes powers with themes of their own and
    // is not a theme that could be applied.
    if (f.chose && f.value != kSelectorCustomValue) {
        set->theme = f.value;
        powersetThemeApply(set);
    }
    if (f.bar == kBarPrevious || f.bar == kBarNext) powersetThemeStep(set, f.bar == kBarNext);
    return set->theme != before;
}

void editorFieldBar(SelectorEditorField* field, float x, float y, float z, float scale, float width) {
    const int n = int(field->options.size());
    const char* text = field->current >= 0 && field->current < n ? field->options[size_t(field->current)].text : "";
    const bool invalid = VTR_HOOK_INSTALLED(g_hooks, fieldValid) && !g_hooks.fieldValid(field, field->current);
    OwnerFrame f = architectOwner(field, SS_EDITOR_FIELD, text, x, y, z, scale, width, invalid);
    const int before = field->current;
    if (f.chose) field->current = f.value;
    if ((f.bar == kBarPrevious || f.bar == kBarNext) && n > 0) {
        // Uses the same rule as the list rows, so the arrows cannot stop on an option that the
        // list leaves out.
        field->current = stepUsable(n, field->current, f.bar == kBarNext, [&](int i) {
            return field->allowAll || !VTR_HOOK_INSTALLED(g_hooks, contentUnlocked) || g_hooks.contentUnlocked(field->options[size_t(i)].text);
        });
    }
    // Only raised here, never cleared, so a change stays marked until the owner resets it. Picking
    // the option that is already current does not count.
    if (field->current != before) field->changed = 1;
}

void editorListBar(SelectorEditorList* list, float x, float y, float z, float scale, float width, bool second) {
    const int n = int(list->entries.size());
    const char* text = list->current >= 0 && list->current < n ? list->entries[size_t(list->current)] : "";
    OwnerFrame f = architectOwner(list, second ? SS_EDITOR_LIST_ALT : SS_EDITOR_LIST, text, x, y, z, scale, width, false);
    const int before = list->current;
    if (f.chose) list->current = f.value;
    if ((f.bar == kBarPrevious || f.bar == kBarNext) && n > 0) {
        list->current = stepUsable(n, list->current, f.bar == kBarNext, [&](int i) {
            return !VTR_HOOK_INSTALLED(g_hooks, contentUnlocked) || g_hooks.contentUnlocked(list->entries[size_t(i)]);
        });
    }
    if (list->current != before) list->changed = 1;
}

// With stepping false the bar is still drawn and its list can still be opened, but neither a
// chosen row nor an arrow changes the list's current entry.
bool stringListBar(SelectorStringList* list, float y, bool stepping) {
    const int before = list->current;
    const int n = int(list->strings.size());
    const char* text = list->current >= 0 && list->current < n ? list->strings[size_t(list->current)] : "";
    // The list has no bar of its own elsewhere: a creation-screen bar where its list opens.
    OwnerFrame f = creationOwner(list, SS_STRING_LIST, text, 981, y, 5200, 1, 232, n == 0, false);
    if (f.chose && stepping) list->current = f.value;
    if (stepping && n > 0 && (f.bar == kBarPrevious || f.bar == kBarNext))
        list->current = ((list->current + (f.bar == kBarNext ? 1 : -1)) % n + n) % n;
    return list->current != before;
}

// Clearing the theme keys ends the life of every pointer that powerThemeKey and powersetThemeKey
// have returned, so no list or bar text may still use one.
void selectorsResetForTests() {
    g_hooks = {};
    themeKeys().clear();
}
