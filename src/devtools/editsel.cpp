// The selection toggle and the order of the selection.
#include "devtools/editsel.h"
#include "core/standin.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "devtools/editstate.h"
#include "system/rand.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

// Keeps the selection as an array of entries, with matching selected and highlight flags on the
// trackers themselves. Entries are added in selectTracker and taken out in editSelRemoveAt; both
// then copy the count and the first tracker into the shared tracker state, so the two views agree.
// An entry starts with an empty path, so editSortSelection must run before anything reads paths or
// relies on the sending order.
void syncWorldState() {
    const EditSel& sel = editSel();
    EditTrackerState& w = editTrackerState();
    w.selectedCount = sel.count;
    w.selected = sel.count > 0 ? sel.entries[0].tracker : nullptr;
}

// Starts at the parent, so a tracker is not its own ancestor, and a null second argument gives
// false.
bool isAncestor(const DefTracker* a, const DefTracker* of) {
    for (const DefTracker* p = of ? of->parent : nullptr; p; p = p->parent)
        if (p == a) return true;
    return false;
}

void clearSizingModes(EditState& s) {
    s.unsel = s.lightsize = s.soundsize = s.fogsize = s.beaconsize = 0;
    s.propertyRadiusMode = false;
    VTR_CALL_HOOK(editUpdateSlots(), foundSoundsClear);
}

void selectTracker(DefTracker* t, int rootId, int mode, int makeActive, bool asPivot) {
    if (!t || editIsFrozen(t)) return;
    EditState& s = editState();
    EditSel& sel = editSel();
    // Set again only when an entry is really added, so a pick that toggles off or finds the
    // selection full leaves it clear.
    t->flags &= ~kTrackerEditorPicked;
    VTR_CALL_HOOK(editUpdateSlots(), propertiesRefresh);
    bool newLayerPick = false;
    if (editIsLayerDef(t->def)) {
        s.selectionChanged = true;
        clearSizingModes(s);
        // A layer that is already selected skips the clearing, so the loop below still finds its
        // entry and can toggle it off.
        if (!(t->flags & kTrackerEditorSelected)) {
            for (int i = sel.count - 1; i >= 0; --i) editSelRemoveAt(i);
            newLayerPick = true;
        }
    } else {
        // Removal shifts later entries down, so the walk runs backwards to avoid skipping one.
        for (int i = sel.count - 1; i >= 0; --i)
            if (sel.entries[i].tracker && editIsLayerDef(sel.entries[i].tracker->def)) editSelRemoveAt(i);
    }
    // Only raises the request; editSetActiveLayer acts on it when the selection step next runs.
    if (makeActive == 1 && newLayerPick) s.setactivelayer = 1;
    s.selectionChanged = true;
    if (mode != kEditSelToggleKeepOpen && (t->flags & kTrackerEditorOpened)) {
        trackerMarkUpdate(t);
        editWaitForServer(1);
    }
    int sibling = -1;
    bool used[kEditSelColours] = {};
    for (int i = 0; i < sel.count; ++i) {
        const DefTracker* other = sel.entries[i].tracker;
        if (other == t) {
            // An already selected tracker stays in add mode and is taken off in both toggle modes;
            // neither adds a second entry.
            if (mode != kEditSelAdd) editSelRemoveAt(i);
            syncWorldState();
            return;
        }
        // Picking a piece inside a selected one replaces the outer entry. The reverse, picking a
        // parent of a selected piece, is let through here and shows up as a 0 from
        // editSortSelection.
        if (isAncestor(other, t)) {
            editSelRemoveAt(i);
            break;
        }
        if (other && other->parent && other->parent == t->parent) sibling = sel.entries[i].colorSlot;
        if (other && other->parent) used[sel.entries[i].colorSlot] = true;
    }
    int colourSlot = sibling;
    // Without a selected sibling the lowest unused slot is taken: with 0 and 1 in use, the new
    // entry gets 2. Once all 15 are taken, a random slot is shared.
    if (colourSlot < 0) {
        for (int i = 0; i < kEditSelColours && colourSlot < 0; ++i)
            if (!used[i]) colourSlot = i;
        if (colourSlot < 0) colourSlot = randInt(kEditSelColours);
    }
    if (sel.count >= kEditSelMax) return;
    EditSelEntry& e = sel.entries[sel.count++];
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    e.colorSlot = colourSlot;
    e.rootId = rootId;
    e.tracker = t;
    e.isPivot = asPivot;
    std::memcpy(e.mat, t->mat, sizeof(Mat4));
    t->flags |= kTrackerEditorSelected | kTrackerEditorPicked;
    uint32_t colour = kEditSelColourTable[colourSlot];
    // Later assignments win: the pivot colour overrides the top-level colour, which overrides the
    // slot's colour.
    if (!t->parent) colour = kEditSelTopColour;
    if (asPivot) colour = kEditSelPivotColour;
    editSetHighlight(t, colour);
    syncWorldState();
}

// The order the map server gets the selection in: at the first differing index the larger
// first; a path before the paths it starts.
bool sendsBefore(const EditSelEntry& a, const EditSelEntry& b) {
    // Paths 2,5 and 2,3 differ at the second index, so 2,5 goes first; path 2 alone goes before
    // both.
    const int n = std::min(a.pathLength, b.pathLength);
    for (int i = 0; i < n; ++i)
        if (a.path[i] != b.path[i]) return a.path[i] > b.path[i];
    return a.pathLength < b.pathLength;
}

// Equal paths count as a match too, and an empty start matches every path.
bool startsWith(const EditSelEntry& whole, const EditSelEntry& start) {
    return start.pathLength <= whole.pathLength &&
           std::equal(start.path, start.path + start.pathLength, whole.path);
}

}  // namespace

bool editIsLayerDef(const GroupDef* def) {
    if (!def || !def->properties) return false;
    const char* value = groupDefFindPropertyValue(def, "Layer");
    return value && value[0];
}

bool editIsFrozen(const DefTracker* t) {
    for (; t; t = t->parent)
        if (t->editInfo && (t->editInfo->editFlags & kTrackerEditFrozen)) return true;
    return false;
}

void editSetFrozen(DefTracker* t, bool frozen) {
    if (!t) return;
    TrackerEditInfo* info = trackerGetEditInfo(t);
    if (frozen)
        info->editFlags |= kTrackerEditFrozen;
    else
        info->editFlags &= ~kTrackerEditFrozen;
}

void editSelRemoveAt(int i) {
    EditSel& sel = editSel();
    if (i < 0 || i >= sel.count) return;
    DefTracker* t = sel.entries[i].tracker;
    if (t) {
        t->flags &= ~kTrackerEditorSelected;
        trackerGetEditInfo(t)->editFlags &= ~kTrackerEditHighlight;
    }
    // With 5 entries and i = 1, three entries move down; removing the last moves none.
    std::memmove(static_cast<void*>(&sel.entries[i]), &sel.entries[i + 1],
                 sizeof(EditSelEntry) * size_t(sel.count - i - 1));
    --sel.count;
    editState().selectionChanged = true;
    syncWorldState();
}

void editSelectTracker(DefTracker* t, int rootId, int mode, int makeActive) {
    selectTracker(t, rootId, mode, makeActive, false);
}

void editLayerList(DefTracker* t, int rootId, int, int) {
    // Named again after the trackers were rebuilt: the opened-group step would end the
    // selection being put back.
    if (!t || !t->def) return;
    // Without this check the toggle mode used below would take the tracker off again.
    if (editSelectionIndex(t) >= 0) {
        t->flags |= kTrackerEditorSelected;   // a refresh resets the flags of what it rebuilds
        return;
    }
    selectTracker(t, rootId, kEditSelToggleKeepOpen, 0, false);
}

void editSelectTrackerAsPivot(DefTracker* t, int rootId) {
    // Add mode returns early for a selected tracker, so the old entry must go first for the pivot
    // flag and colour to be applied.
    const int at = editSelectionIndex(t);
    if (at >= 0) editSelRemoveAt(at);
    selectTracker(t, rootId, kEditSelAdd, 0, true);
}

void editSetHighlight(DefTracker* t, uint32_t colour) {
    if (!t) return;
    TrackerEditInfo* info = trackerGetEditInfo(t);
    const EditState& s = editState();
    // While either tint colour is set, a highlight request removes the highlight, whatever colour
    // was asked for.
    if (colour == 0 || s.tintcolor1 || s.tintcolor2) {
        info->editFlags &= ~kTrackerEditHighlight;
        return;
    }
    // Highlighting also unhides the tracker. A colour of 0xFF8000 is stored as bytes 255, 128, 0,
    // with 255 for alpha.
    info->editFlags = (info->editFlags | kTrackerEditHighlight) & ~kTrackerEditHidden;
    info->highlight[0] = uint8_t(colour >> 16);
    info->highlight[1] = uint8_t(colour >> 8);
    info->highlight[2] = uint8_t(colour);
    info->highlight[3] = 255;
}

int editSelectionIndex(const DefTracker* t) {
    const EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i)
        if (sel.entries[i].tracker == t) return i;
    return -1;
}

int editSortSelection() {
    EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i) {
        EditSelEntry& e = sel.entries[i];
        const int depth = trackerGetPath(e.tracker, e.path, nullptr, false);
        // A negative depth becomes an empty path.
        e.pathLength = depth < 0 ? 0 : depth;
        e.pathLast = e.pathLength > 0 ? e.path[e.pathLength - 1] : 0;
    }
    // One inside another within a root: in (root, path) order such a pair is always adjacent.
    std::vector<int> order(size_t(sel.count));
    // Indexes are sorted rather than entries, so returning 0 leaves the selection's order as it
    // was.
    for (int i = 0; i < sel.count; ++i) order[size_t(i)] = i;
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        const EditSelEntry& a = sel.entries[x];
        const EditSelEntry& b = sel.entries[y];
        if (a.rootId != b.rootId) return a.rootId < b.rootId;
        return std::lexicographical_compare(a.path, a.path + a.pathLength, b.path, b.path + b.pathLength);
    });
    for (size_t k = 1; k < order.size(); ++k) {
        const EditSelEntry& a = sel.entries[order[k - 1]];
        const EditSelEntry& b = sel.entries[order[k]];
        // A path sorts before its extensions, so only the later of two neighbours can lie inside
        // the earlier one.
        if (a.rootId == b.rootId && startsWith(b, a)) return 0;
    }
    // Roots are not compared here, so entries with equal paths under different roots keep their
    // relative order.
    std::stable_sort(sel.entries, sel.entries + sel.count, sendsBefore);
    syncWorldState();
    return 1;
}

void editFlagSelectionParents() {
    // The result is ignored: parents are marked even when the selection is nested and stays
    // unsorted.
    editSortSelection();
    const EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i)
        if (sel.entries[i].tracker && sel.entries[i].tracker->parent) trackerMarkUpdate(sel.entries[i].tracker->parent);
}
