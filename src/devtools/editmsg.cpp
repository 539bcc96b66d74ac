// Edit messages: every request of the world editor travels to the map server as one of these,
// and the editor waits for the answer.
#include "devtools/editmsg.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/input.h"
#include "app/winmsg.h"
#include "devtools/editsel.h"
#include "devtools/editstate.h"
#include "devtools/editstatus.h"
#include "file/conprint.h"
#include "file/file.h"
#include "net/netlink.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "protocol/clientcomm.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/texswap.h"
#include "world/tracker.h"
#include "core/earray.h"
#include <strings.h>

namespace {

// Receives finished messages in place of the map server while it is set. A request runs in one
// order: editMsgBegin opens the packet and writes the message name, the sender adds its fields in
// a fixed order, waitOnly puts the editor into its wait, and editMsgSend hands the packet over.
// Only "save" and "autosave" leave out the wait. Fields carry no tags, so their order and count
// are the format.
EditMsgSink g_sink = nullptr;

// A link counts as up only with a positive socket and without the disconnected flag; a null link
// is simply down, so callers pass commMapLink's result unchecked.
bool linkUp(const NetLink* link) { return link && link->socket > 0 && !(link->flags & kLinkFlagDisconnected); }
EditGroupTargets g_targets;
EditClipboardHooks g_clip;

// ---- The def's fixed part, laid out as the 32-bit record

struct FixedWriter {
    // The caller's buffer, written without bounds checks: it must have room for each field put
    // through this writer.
    uint8_t* out;
    int at = 0;
    void u32(uint32_t v) {
        // Lowest byte first, whatever the host's own byte order: 0x12345678 goes out as 78 56 34
        // 12.
        for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
        at += 4;
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float v) {
        // The float's bit pattern is copied, not its value converted, so 1.0f goes out as
        // 0x3F800000.
        uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    void vec3(const Vec3 v) {
        for (int i = 0; i < 3; ++i) f32(v[i]);
    }
    // A pointer keeps its four-byte slot but goes as zero, since a local address means nothing to
    // the receiver. Dropping the slot would shift each later field.
    void ptr() { u32(0); }
    void u8(uint8_t v) {
        out[at] = v;
        at += 4;   // the next field starts at the next 4-byte boundary
    }
    void bytes(const uint8_t* b, int n) {
        std::memcpy(out + at, b, size_t(n));
        at += n;
    }
};

// Turns a slot in the loaded refs table into the id stored in that ref: slot 2 holding a ref with
// id 57 gives 57. A negative slot, one past refCount, an empty one or a missing table gives -1.
int rootListId(int rootId) {
    const GroupInfo* g = groupInfo();
    if (rootId < 0 || !g || rootId >= g->refCount || !g->refs[rootId]) return -1;
    return g->refs[rootId]->id;
}

void waitOnly() {
    // editWaitForServer(2) empties the selection; a message that keeps it enters the wait
    // through the state directly.
    EditState& s = editState();
    // The start time is set only on entering the wait, so a second message sent while waiting does
    // not restart the clock.
    if (!s.waitingForServer) {
        s.waitingForServer = true;
        s.waitStartMs = editNowMs();
    }
    // A negative value means no window is up; setting it to 1 keeps the hook from being called
    // again for the same wait.
    if (s.pleaseWaitWindow < 0) {
        VTR_CALL_HOOK(editUpdateSlots(), pleaseWait, true);
        s.pleaseWaitWindow = 1;
    }
    std::snprintf(s.statusText, sizeof s.statusText, "%s", kEditWaitingText);
}

// Writes a root id and a tracker path for each selected item, but no count: the caller sends
// sel.count first. With rootList the id is the one stored in the ref, as "delete" sends it;
// without it, the slot number goes as it stands.
void sendSelectionRefs(Packet* pkt, bool rootList) {
    const EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i) {
        const EditSelEntry& e = sel.entries[i];
        pktSendBitsPack(pkt, 1, uint32_t(rootList ? rootListId(e.rootId) : e.rootId));
        editSendTrackerRef(pkt, e.tracker);
    }
}

// Finds the nearest group that holds all selected items, by climbing from the first item's parent
// and testing each ancestor against the other items' parent chains. An item is never its own
// ancestor here. With A in G in R, and B directly in R, the answer is R. Null when nothing is
// selected, when the first item has no parent, or when no group is shared.
const DefTracker* commonAncestor() {
    const EditSel& sel = editSel();
    if (sel.count <= 0) return nullptr;
    for (const DefTracker* a = sel.entries[0].tracker ? sel.entries[0].tracker->parent : nullptr; a; a = a->parent) {
        bool all = true;
        for (int i = 1; i < sel.count && all; ++i) {
            bool inside = false;
            for (const DefTracker* p = sel.entries[i].tracker ? sel.entries[i].tracker->parent : nullptr; p; p = p->parent)
                if (p == a) inside = true;
            all = inside;
        }
        if (all) return a;
    }
    return nullptr;
}

// With editorig on, a def used both by a selected item (or its ancestors) and by another
// selected item's ancestor makes grouping meaningless.
bool defsRepeat() {
    // Trackers are compared by def name, and b != a lets two items share one and the same
    // ancestor. It answers true when, say, one selected item is a "wall" and another sits inside a
    // different placement of "wall". Defs without a name never match.
    const EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i)
        for (const DefTracker* a = sel.entries[i].tracker; a; a = a->parent)
            for (int j = 0; j < sel.count; ++j)
                for (const DefTracker* b = sel.entries[j].tracker ? sel.entries[j].tracker->parent : nullptr; b;
                     b = b->parent)
                    if (b != a && a->def && b->def && a->def->name && b->def->name &&
                        std::strcmp(a->def->name, b->def->name) == 0)
                        return true;
    return false;
}

const char* defName(const DefTracker* t) { return t && t->def && t->def->name ? t->def->name : ""; }

// Removes the autosave whose path editAutosavePath derives from the saved path and the current
// map's name. An empty path or a file that can't be located ends it quietly, and the result of the
// removal is ignored.
void deleteAutosaveBeside(const char* savedPath) {
    char autosave[kEditPathSize];
    editAutosavePath(savedPath, editState().currentMapName, autosave, sizeof autosave);
    if (!autosave[0]) return;
    char disk[kFileDiskPathSize];
    if (!fileLocateRead(autosave, disk, sizeof disk)) return;
    std::remove(disk);
}

}  // namespace

void editSetMessageSink(EditMsgSink sink) { g_sink = sink; }
EditGroupTargets& editGroupTargets() { return g_targets; }

// Forgets the active layer. The group target goes with it only if it is that layer or a layer's
// default group; a target picked elsewhere stays. The test must run before activeLayer is cleared,
// as it compares against it.
void editClearActiveLayer() {
    EditGroupTargets& t = g_targets;
    if (t.groupUnder && (t.groupUnder == t.activeLayer || t.groupUnderIsLayerDefault)) {
        t.groupUnder = nullptr;
        t.groupUnderIsLayerDefault = false;
    }
    t.activeLayer = nullptr;
    t.activeLayerRootId = 0;
    t.layerDefault = nullptr;
}
EditClipboardHooks& editClipboardHooks() { return g_clip; }

namespace {
// While set, it takes alert texts in place of the message box; null brings the box back.
void (*g_alertSink)(const char*) = nullptr;
}

void editSetAlertSink(void (*sink)(const char* text)) { g_alertSink = sink; }

void editAlert(const char* text) {
    if (g_alertSink) {
        g_alertSink(text);
        return;
    }
    winMsgAlert(text);
}

// Flattens a def into a record with fixed offsets, so the order of the calls is the layout and
// must not change. They write 71 four-byte words, 284 bytes, which the buffer must hold. Strings,
// texture swaps and properties are only zero slots here; editSendDefData sends their contents
// after the record.
void editWriteDefFixed(const GroupDef* d, uint8_t out[kEditDefFixedBytes]) {
    // Clears the padding too: u8 writes one byte and skips three, which would otherwise carry
    // whatever was in the caller's buffer.
    std::memset(out, 0, kEditDefFixedBytes);
    FixedWriter w{out};
    w.vec3(d->min);
    w.vec3(d->max);
    w.vec3(d->mid);
    w.f32(d->visDist);
    w.f32(d->radius);
    w.f32(d->lodScale);
    w.f32(d->radiusExt);
    w.i32(d->subtreeCount);
    w.u32(d->contentFlags);
    w.i32(d->count);
    w.ptr();   // entries
    w.ptr();   // name
    w.ptr();   // type
    w.i32(d->version);
    w.u32(d->stateFlags);
    w.u32(d->editFlags);
    w.i32(d->fileIndex);
    w.f32(d->lodNear);
    w.f32(d->lodFar);
    w.f32(d->lodNearFade);
    w.f32(d->lodFarFade);
    w.ptr();   // model
    for (int i = 0; i < 3; ++i) w.ptr();   // draw lists
    w.i32(d->largestChild);
    w.f32(d->lightRadius);
    // The one single-byte field: it lands at offset 132, and soundRadius follows at 136.
    w.u8(d->soundVolume);
    w.f32(d->soundRadius);
    w.f32(d->soundRamp);
    w.ptr();   // sound name
    // Eight raw bytes from the start of the colour array, at offsets 148 to 155, so the words
    // after them stay aligned.
    w.bytes(&d->color[0][0], 8);
    w.f32(d->fogNear);
    w.f32(d->fogFar);
    w.f32(d->fogRadius);
    w.f32(d->fogSpeed);
    w.f32(d->alpha);
    w.ptr();   // beacon name
    w.f32(d->beaconRadius);
    w.ptr();   // replacement textures
    w.ptr();
    w.ptr();   // composite texture
    w.ptr();   // base texture
    w.ptr();   // texture swaps
    w.ptr();   // properties
    w.ptr();   // file
    w.ptr();   // physics shape
    w.i32(0);  // physics actors: the server's own count
    w.ptr();   // sound script
    w.vec3(d->volumeSize);
    w.i32(d->cubemapSize);
    w.i32(d->cubemapCaptureSize);
    w.f32(d->cubemapBlur);
    w.f32(d->cubemapTime);
    w.u32(0);  // walk mark: only inside one walk
    w.f32(d->textLodFar);
    w.f32(d->textLodFarFade);
    w.f32(d->textLodScale);
    w.f32(d->textLodNear);
    w.f32(d->shadowDist);
    w.u32(d->loadFlags);
    w.ptr();   // library file
}

Packet* editMsgBegin(const char* name) {
    // With a sink set the link is left null on purpose, so the message is built as a loose packet
    // even while a server is connected.
    NetLink* link = g_sink ? nullptr : commMapLink();
    Packet* pkt = nullptr;
    if (linkUp(link)) {
        pkt = pktCreateEx(link, kEditPacketCommand);
    } else {
        pkt = pktCreate(__FILE__, __LINE__);
        // A loose packet has no link to be created for, so the edit command is written by hand as
        // its first field, ahead of the name.
        pktSendBitsPack(pkt, 1, uint32_t(kEditPacketCommand));
    }
    pktSendString(pkt, name);
    return pkt;
}

// Gives the packet away on each path: to the sink, to the link, or freed when the link is down.
// Callers must not touch it afterwards. True means it was handed over, not that the server has
// answered.
bool editMsgSend(Packet* pkt) {
    if (g_sink) {
        g_sink(pkt);
        return true;
    }
    NetLink* link = commMapLink();
    if (!linkUp(link)) {
        pktFree(pkt);
        return false;
    }
    pktSend(&pkt, link);
    return true;
}

void editSendTrackerRef(Packet* pkt, const DefTracker* t) {
    int indexes[kTrackerPathMax];
    char* names[kTrackerPathMax];
    // No tracker is sent as depth -1, and neither loop below then runs. For a path of two levels
    // the order is 2, index, index, name, name: all indexes first, then all names.
    const int depth = t ? trackerGetPath(t, indexes, names, false) : -1;
    pktSendBitsPack(pkt, 1, uint32_t(depth));
    for (int i = 0; i < depth; ++i) pktSendBitsPack(pkt, 1, uint32_t(indexes[i]));
    for (int i = 0; i < depth; ++i) pktSendString(pkt, names[i]);
}

// The root id comes from the tracker itself; for null both it and the depth go as -1, which stands
// for no parent.
void editSendRootAndRef(Packet* pkt, const DefTracker* t) {
    pktSendBitsPack(pkt, 1, uint32_t(t ? trackerGetRootId(t) : -1));
    editSendTrackerRef(pkt, t);
}

// Names a def by its file's index and its index within that file. A null def gives 0 and 0, and a
// def without a file gives 0 for the file only.
void editSendDefIdentity(Packet* pkt, const GroupDef* def) {
    pktSendBitsPack(pkt, 1, uint32_t(def && def->file ? def->file->index : 0));
    pktSendBitsPack(pkt, 1, uint32_t(def ? def->fileIndex : 0));
}

void editSendDefData(Packet* pkt, const GroupDef* def, const char* fileName, const char* name) {
    uint8_t fixed[kEditDefFixedBytes];
    editWriteDefFixed(def, fixed);
    // The record's size goes first in bytes, while the array call below takes its length in bits.
    pktSendBitsPack(pkt, 1, uint32_t(kEditDefFixedBytes));
    pktSendBitsArray(pkt, kEditDefFixedBytes * 8, fixed);
    const char* file = def->file && def->file->fullName ? def->file->fullName : "";
    // A null override falls back to the def's own file or name. An empty string is not null and is
    // sent as it is.
    pktSendString(pkt, fileName ? fileName : file);
    pktSendString(pkt, name ? name : def->name ? def->name : "");
    // These strings have only zero slots in the fixed record. Six are always sent, null ones as
    // empty, so each keeps its position.
    const char* texts[6] = {def->type, def->beaconName, def->soundName, def->soundScript, def->replaceTex[0],
                            def->replaceTex[1]};
    for (const char* t : texts) pktSendString(pkt, t ? t : "");
    if (def->properties) groupPropertiesSend(pkt, def->properties);
    const int swaps = eaSize(&def->texSwaps);
    pktSendBitsPack(pkt, 1, uint32_t(swaps));
    for (int i = 0; i < swaps; ++i) {
        const TexSwap* s = def->texSwaps[i];
        pktSendString(pkt, s->source ? s->source : "");
        pktSendString(pkt, s->dest ? s->dest : "");
        pktSendBits(pkt, 1, s->composite ? 1u : 0u);
    }
}

void editSendUngroup() {
    EditSel& sel = editSel();
    // One selected item without a tracker, def or children cancels the whole request; nothing is
    // sent for the others.
    for (int i = 0; i < sel.count; ++i)
        if (!sel.entries[i].tracker || !sel.entries[i].tracker->def || sel.entries[i].tracker->def->count <= 0) return;
    editSortSelection();
    Packet* pkt = editMsgBegin("ungroup");
    pktSendBitsPack(pkt, 1, uint32_t(editState().editorig));
    pktSendBitsPack(pkt, 1, uint32_t(sel.count));
    sendSelectionRefs(pkt, false);
    waitOnly();
    editMsgSend(pkt);
    // Comes after the references are written, because this call empties the selection they are
    // read from.
    editWaitForServer(2);
}

// Sends "group" or "attach" for the selection. The target comes from the shared g_targets, not
// from a parameter, which is why editSendDetach changes that state before calling. Both refusals
// return before a packet exists, so nothing needs undoing.
void editSendGroup(bool attach) {
    EditSel& sel = editSel();
    const EditState& s = editState();
    if (s.editorig && defsRepeat()) {
        editAlert("This operation makes no sense with a def that appears both inside and above the selection. "
                  "Turn off editlib and editorig (ask the map tools maintainer if unsure).");
        return;
    }
    DefTracker* target = g_targets.groupUnder;
    if (target && editSelectionIndex(target) >= 0) {
        editAlert("Object can't be it's own parent!");
        return;
    }
    if (target)
        conPrintf("Group under: %s\n", defName(target));
    else
        conPrintf("Group Under: NULL\n");
    for (int i = 0; i < sel.count; ++i) conPrintf("%s\n", defName(sel.entries[i].tracker));
    conPrintf("\n");
    // Must come before the pivot is looked up: the pivot goes as an index into the references,
    // which are written in the sorted order.
    editSortSelection();
    Packet* pkt = editMsgBegin(attach ? "attach" : "group");
    pktSendBitsPack(pkt, 1, uint32_t(s.editorig));
    pktSendBitsPack(pkt, 1, uint32_t(sel.count));
    // Stays -1 when no entry is marked; if several are, the last one counts.
    int pivot = -1;
    for (int i = 0; i < sel.count; ++i)
        if (sel.entries[i].isPivot) pivot = i;
    pktSendBitsPack(pkt, 1, uint32_t(pivot));
    // A layer's default group is used as the target only for "attach". A plain "group" skips it
    // and goes under the items' nearest shared ancestor, or under no tracker when there is none.
    if (target && (!g_targets.groupUnderIsLayerDefault || attach)) {
        editSendRootAndRef(pkt, target);
    } else {
        pktSendBitsPack(pkt, 1, uint32_t(sel.count > 0 ? sel.entries[sel.count - 1].rootId : -1));
        editSendTrackerRef(pkt, commonAncestor());
    }
    sendSelectionRefs(pkt, false);
    waitOnly();
    editMsgSend(pkt);
    editWaitForServer(2);
}

void editSendDetach() {
    EditSel& sel = editSel();
    if (sel.count != 1) return;
    DefTracker* item = sel.entries[0].tracker;
    // Climbs to the top of the item's tree, since the "Layer" property is looked up on the topmost
    // def.
    const DefTracker* root = item;
    while (root && root->parent) root = root->parent;
    if (root && root->def && groupDefFindPropertyValue(root->def, "Layer") && g_targets.layerDefault) {
        // Inside a layer the item moves to the active layer's default group instead.
        const EditGroupTargets saved = g_targets;
        g_targets.groupUnder = g_targets.layerDefault;
        g_targets.groupUnderIsLayerDefault = true;
        editSendGroup(true);
        g_targets = saved;
        return;
    }
    GroupDef* placement = nullptr;
    // The hook may supply a def to place in the item's stead. If it answers false the detach is
    // dropped before any packet is made; without a hook, or with placement left null, the item's
    // own def is sent.
    if (VTR_HOOK_INSTALLED(g_clip, cutSelection) && !g_clip.cutSelection(&placement)) return;
    Packet* pkt = editMsgBegin("detach");
    const EditState& s = editState();
    pktSendBitsPack(pkt, 1, 0);
    pktSendBitsPack(pkt, 1, uint32_t(s.editorig));
    pktSendBits(pkt, 1, sel.count > 0 ? 1u : 0u);
    pktSendBitsPack(pkt, 1, 1);
    // Root -1 with an empty path is the same pair editSendRootAndRef writes for null: the piece is
    // placed under no parent.
    pktSendBitsPack(pkt, 1, uint32_t(-1));
    editSendTrackerRef(pkt, nullptr);
    const GroupDef* def = placement ? placement : item->def;
    editSendDefIdentity(pkt, def);
    pktSendOptionalF32(pkt, placement ? 0.0f : item->def ? item->def->lightRadius : 0.0f);
    pktSendMat4(pkt, item->mat);
    // From here the fields have the same shape as the body of "delete" for one item: the editorig
    // flag, a count of 1, the ref's stored id and the item's path.
    pktSendBitsPack(pkt, 1, uint32_t(s.editorig));
    pktSendBitsPack(pkt, 1, 1);
    pktSendBitsPack(pkt, 1, uint32_t(rootListId(sel.entries[0].rootId)));
    editSendTrackerRef(pkt, item);
    waitOnly();
    editMsgSend(pkt);
    editWaitForServer(2);
    sel.count = 0;
    editState().selectionReset = true;
}

// Places copies of the selection, or placementDef when at most one item is selected. It never
// calls editWaitForServer(2), so the selection is kept.
void editPaste(bool cut, GroupDef* placementDef, const Mat4 transform) {
    const EditSel& sel = editSel();
    const EditState& s = editState();
    if (sel.count == 0 && !placementDef) return;
    Packet* pkt = editMsgBegin("paste");
    pktSendBitsPack(pkt, 1, uint32_t(s.editorig));
    // With nothing selected, placementDef still makes one entry, hence at least 1. The cut flag is
    // then forced to 0, as there is no original to remove.
    pktSendBitsPack(pkt, 1, uint32_t(std::max(1, sel.count)));
    pktSendBitsPack(pkt, 1, cut && sel.count > 0 ? 1u : 0u);
    // Three items with a placementDef take this branch and the def is ignored; one item with a
    // placementDef takes the other, where transform is sent as it is instead of being combined
    // with the item's matrix.
    if (sel.count > 1 || (sel.count == 1 && !placementDef)) {
        for (int i = 0; i < sel.count; ++i) {
            const EditSelEntry& e = sel.entries[i];
            editSendRootAndRef(pkt, e.tracker ? e.tracker->parent : nullptr);
            pktSendBitsPack(pkt, 1, uint32_t(e.rootId));
            editSendTrackerRef(pkt, e.tracker);
            editSendDefIdentity(pkt, e.tracker ? e.tracker->def : nullptr);
            Mat4 moved;
            mulMat4(e.mat, transform, moved);   // the item relative to the gizmo, then the gizmo
            pktSendMat4(pkt, moved);
        }
    } else {
        const DefTracker* item = sel.count > 0 ? sel.entries[0].tracker : nullptr;
        // A selected item is pasted beside itself, under its own parent; with none, the chosen
        // group target becomes the parent, or no parent if that is null.
        editSendRootAndRef(pkt, item ? item->parent : g_targets.groupUnder);
        // With nothing selected the first slot holds no item: it goes as none.
        pktSendBitsPack(pkt, 1, uint32_t(item ? sel.entries[0].rootId : -1));
        editSendTrackerRef(pkt, item);
        editSendDefIdentity(pkt, placementDef);
        pktSendMat4(pkt, transform);
    }
    waitOnly();
    editMsgSend(pkt);
}

void editSendDelete() {
    EditSel& sel = editSel();
    if (sel.count <= 0) return;
    editSortSelection();
    Packet* pkt = editMsgBegin("delete");
    pktSendBitsPack(pkt, 1, uint32_t(editState().editorig));
    pktSendBitsPack(pkt, 1, uint32_t(sel.count));
    sendSelectionRefs(pkt, true);
    waitOnly();
    editMsgSend(pkt);
    editWaitForServer(2);
    sel.count = 0;
    editState().selectionReset = true;
}

void editSendUpdateTracker(DefTracker* tracker, const GroupDef* def) {
    if (!tracker || !def) return;
    EditState& s = editState();
    Packet* pkt = editMsgBegin("updatetracker");
    pktSendBitsPack(pkt, 1, uint32_t(s.editorig));
    editSendRootAndRef(pkt, tracker);
    editSendDefIdentity(pkt, def);
    editSendDefData(pkt, def, nullptr, nullptr);
    waitOnly();
    // The send must come before the rollback below: def may be the tracker's live def, and
    // restoring it first would send the old values.
    editMsgSend(pkt);
    // The local def changes only when the server's update arrives.
    const EditSel& sel = editSel();
    // The rollback needs the tracker to be the first selected item and a snapshot that holds a
    // name; an unfilled one would wipe the live def.
    if (sel.count > 0 && sel.entries[0].tracker == tracker && tracker->def && s.propertySnapshot.name) {
        GroupDef* live = tracker->def;
        // The copy below overwrites the whole struct, pointers included, so the live swap array is
        // saved and put back.
        TexSwap** swaps = live->texSwaps;
        std::memcpy(static_cast<void*>(live), &s.propertySnapshot, sizeof(GroupDef));
        live->texSwaps = swaps;
        if (VTR_CALL_HOOK(g_clip, panelTable)) {
            live->contentFlags |= kGroupContentProperties;
            // Runs after the copy, which also replaces the properties pointer; the installed hook
            // then gives the def its own copy of the snapshot's table.
            VTR_CALL_HOOK(g_clip, panelApply, live);
        }
    }
}

void editSendUpdateTrackers(DefTracker* const* trackers, int count) {
    std::vector<DefTracker*> sorted;
    // Trackers without a def are dropped here, so the count sent below is the size of the sorted
    // list, not the count passed in.
    for (int i = 0; i < count; ++i)
        if (trackers[i] && trackers[i]->def) sorted.push_back(trackers[i]);
    std::stable_sort(sorted.begin(), sorted.end(), [](const DefTracker* a, const DefTracker* b) {
        return std::strcmp(defName(a), defName(b)) < 0;
    });
    Packet* pkt = editMsgBegin("updatetrackers");
    pktSendBitsPack(pkt, 1, uint32_t(editState().editorig));
    pktSendBitsPack(pkt, 1, uint32_t(sorted.size()));
    // All names go first, then all bodies in the same order, so the nth name belongs to the nth
    // body. The stable sort keeps trackers with equal names in the order they were given.
    for (const DefTracker* t : sorted) pktSendString(pkt, defName(t));
    for (const DefTracker* t : sorted) {
        editSendRootAndRef(pkt, t);
        editSendDefIdentity(pkt, t->def);
        editSendDefData(pkt, t->def, nullptr, nullptr);
    }
    waitOnly();
    editMsgSend(pkt);
}

void editSendUpdateDef(const GroupDef* def, const char* fileName, const char* name) {
    if (!def) return;
    Packet* pkt = editMsgBegin("updatedef");
    editSendDefIdentity(pkt, def);
    editSendDefData(pkt, def, fileName, name);
    waitOnly();
    editMsgSend(pkt);
}

void editSendSaveSel(const char* fileName) {
    EditSel& sel = editSel();
    editSortSelection();
    Packet* pkt = editMsgBegin("savesel");
    pktSendString(pkt, fileName ? fileName : "");
    pktSendBitsPack(pkt, 1, uint32_t(sel.count));
    sendSelectionRefs(pkt, false);
    waitOnly();
    editMsgSend(pkt);
    editWaitForServer(2);
    editState().unsavedChanges = false;
}

bool editSendSave(const char* fileName) {
    Packet* pkt = editMsgBegin("save");
    pktSendString(pkt, fileName ? fileName : "");
    // A failed send returns at once, leaving the recent list, the autosave file and the unsaved
    // mark as they were.
    if (!editMsgSend(pkt)) return false;
    VTR_CALL_HOOK(g_clip, recentMapAdd, fileName);
    // Only the saved map's own autosave goes, once the save is on its way.
    deleteAutosaveBeside(fileName);
    editState().unsavedChanges = false;
    return true;
}

// Sends without entering the wait, and leaves the unsaved mark alone: an autosave does not count
// as a save.
void editSendAutosave(const char* fileName) {
    Packet* pkt = editMsgBegin("autosave");
    pktSendString(pkt, fileName ? fileName : "");
    editMsgSend(pkt);
}

void editSendSaveLibs() { editSendSimple("savelibs"); }

void editSendNew() {
    const int yes = winMsgYesNo("OK to delete world?");
    // Clears input right after the dialog, before the answer is looked at, so it happens for "no"
    // as well.
    inpClear();
    if (!yes) return;
    Packet* pkt = editMsgBegin("new");
    waitOnly();
    editMsgSend(pkt);
    editWaitForServer(2);
}

void editSendSceneFile(const char* path) {
    editWaitForServer(1);
    Packet* pkt = editMsgBegin("scenefile");
    pktSendString(pkt, path ? path : "");
    waitOnly();
    editMsgSend(pkt);
}

void editSendLoadScreen(const char* path) {
    editWaitForServer(1);
    Packet* pkt = editMsgBegin("loadscreen");
    pktSendString(pkt, path ? path : "");
    waitOnly();
    editMsgSend(pkt);
}

void editDefLoad(const char* defName) {
    Packet* pkt = editMsgBegin("defload");
    pktSendString(pkt, defName ? defName : "");
    waitOnly();
    editMsgSend(pkt);
}

void editSendTraySwap(const char* trayName) {
    EditSel& sel = editSel();
    editSortSelection();
    Packet* pkt = editMsgBegin("trayswap");
    pktSendString(pkt, trayName ? trayName : "");
    pktSendBitsPack(pkt, 1, uint32_t(sel.count));
    sendSelectionRefs(pkt, false);
    waitOnly();
    editMsgSend(pkt);
    editWaitForServer(2);
}

void editSendUndo() {
    editWaitForServer(1);
    editSendSimple("undo");
    const EditUndoCounts n = editStatusUndoCounts();
    editStatusSetUndoCounts(n.undos + 1, n.redos);
}

void editSendRedo() {
    editWaitForServer(1);
    editSendSimple("redo");
    const EditUndoCounts n = editStatusUndoCounts();
    editStatusSetUndoCounts(n.undos, n.redos + 1);
}

// For requests that are only a name with no fields; it enters the wait and keeps the selection.
void editSendSimple(const char* name) {
    Packet* pkt = editMsgBegin(name);
    waitOnly();
    editMsgSend(pkt);
}

// Joins the folder of savedPath with the base name of currentMap. Saving to "maps\new.txt" while
// "maps/old.txt" is current gives "maps/old.autosave.txt"; with no current map it gives
// "maps/new.autosave.txt". An empty or null savedPath leaves out empty, and a result longer than
// size is cut short.
void editAutosavePath(const char* savedPath, const char* currentMap, char* out, int size) {
    out[0] = 0;
    if (!savedPath || !savedPath[0]) return;
    std::string saved = savedPath;
    std::replace(saved.begin(), saved.end(), '\\', '/');
    const size_t slash = saved.rfind('/');
    // Keeps the trailing slash, so a bare file name gives an empty folder and the parts can be
    // joined without a separator.
    const std::string folder = slash == std::string::npos ? "" : saved.substr(0, slash + 1);
    std::string base = currentMap && currentMap[0] ? currentMap : saved;
    std::replace(base.begin(), base.end(), '\\', '/');
    if (const size_t s = base.rfind('/'); s != std::string::npos) base = base.substr(s + 1);
    // Only a final ".txt" is dropped, in any letter case; another extension stays in the name, so
    // "a.map" becomes "a.map.autosave.txt".
    if (base.size() >= 4 && strcasecmp(base.c_str() + base.size() - 4, ".txt") == 0) base.resize(base.size() - 4);
    std::snprintf(out, size_t(size), "%s%s.autosave.txt", folder.c_str(), base.c_str());
}
