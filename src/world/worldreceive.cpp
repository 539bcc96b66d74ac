// Receiving the world from the map server, and loading a map from disk without one.
#include "world/worldreceive.h"
#include "core/standin.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anim/geo.h"
#include "app/demo.h"
#include "app/entry.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "entity/entservices.h"
#include "file/conprint.h"
#include "file/file.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "textparser/structnet.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/groupbounds.h"
#include "world/groupdyn.h"
#include "world/groupprops.h"
#include "world/groupquery.h"
#include "world/groupwalk.h"
#include "world/maploader.h"
#include "world/objlib.h"
#include "world/scene.h"
#include "world/texswap.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

constexpr uint32_t kEndCode = 0xffffffffu;   // the packed all-ones value
// The fewest bits one more item of a list can take: bounds of counts by the bits left.
constexpr uint64_t kStringBits = 8;
// A child costs a name and at least one bit of matrix, so a packet with 90 bits left can announce
// at most 10 children.
constexpr uint64_t kChildBits = kStringBits + 1;
constexpr uint64_t kSwapBits = 2 * kStringBits + 1;
// Counts the three offset floats alone, because the last base entry carries no further words.
constexpr uint64_t kBaseEntryBits = 3 * 32;

WorldMapState g_map;
// Hooks into the rest of the program. Entries may be empty, so they are called through call() or
// the hook macros, or tested first.
WorldReceiveServices g_svc;

// Skips a hook that is not installed and drops any result. The arguments are evaluated either way.
template <class F, class... A>
void call(F f, A... a) {
    if (f) f(a...);
}

// The packet readers hand back a value even on a damaged stream, so callers test this before they
// act on what they read.
bool bad(Packet* pkt) { return bsGetErrorFlags(&pkt->stream) != 0; }

// A count the rest of the packet cannot hold is damage, never an allocation.
bool fits(Packet* pkt, uint64_t count, uint64_t bitsEach) {
    // Dividing the bits left, instead of multiplying the count, cannot overflow on a huge count.
    // With 100 bits left and 9 per item, 11 passes and 12 marks the packet damaged; a count of 0
    // always passes.
    if (count <= pktBitsLeft(pkt) / bitsEach) return true;
    pktMarkDamaged(pkt);
    return false;
}

// Replaces a null string by an empty one, since a std::string must not be built from null.
const char* str(Packet* pkt) {
    const char* s = pktGetString(pkt);
    return s ? s : "";
}

// An empty text clears the field instead of storing an empty string in it.
void setGroupString(char** field, const char* text) {
    if (text && *text)
        groupSetString(field, text);
    else
        groupFreeString(field);
}

// The entries are strdup copies made by receiveLoadingScreens, so each one is released before the
// array itself.
void freeLoadScreens() {
    for (int i = 0; i < eaSize(&g_map.loadScreens); ++i) std::free(g_map.loadScreens[i]);
    eaDestroy(&g_map.loadScreens);
}

// An index outside the table is ignored, and a name too long for its slot is cut off, still
// terminated.
void setReceivedName(int index, const char* name) {
    GroupInfo* g = groupInfo();
    if (index < 0 || index >= g->receivedCount) return;
    std::snprintf(g->receivedNames[index], kGroupReceivedNameSize, "%s", name);
}

// Rebuilds the table at exactly n names. Going from 3 to 5 keeps the three and adds two empty
// ones, as calloc zeroes them; shrinking drops the tail, and 0 leaves a null table.
void resizeReceivedNames(int n) {
    GroupInfo* g = groupInfo();
    if (n == g->receivedCount) return;
    auto* table = n > 0 ? static_cast<char(*)[kGroupReceivedNameSize]>(std::calloc(size_t(n), kGroupReceivedNameSize))
                        : nullptr;
    for (int i = 0; i < std::min(n, g->receivedCount); ++i) std::memcpy(table[i], g->receivedNames[i], kGroupReceivedNameSize);
    std::free(g->receivedNames);
    g->receivedNames = table;
    g->receivedCount = n;
}

// Each root keeps the def it has. Without reopen only roots whose def changed version are rebuilt;
// with it the refresh is forced.
void refreshRoots(bool reopen) {
    GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refCount; ++i)
        if (DefTracker* ref = g->refs[i]) trackerRefresh(ref, ref->def, reopen);
}

// A root with grid slots is left alone, so this can run repeatedly during one load without filing
// a root twice.
void fileRootsNotInGrid() {
    GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refCount; ++i) {
        DefTracker* ref = g->refs[i];
        if (ref && ref->def && !ref->gridIdx) trackerGridAddRef(ref);
    }
}

// Lights and fog send four bytes per colour. The tint sends three, which leaves the fourth byte of
// each colour as it was.
void readColor(Packet* pkt, uint8_t out[2][4], int perColor) {
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < perColor; ++k) out[c][k] = uint8_t(pktGetBits(pkt, 8));
}

// The def fields after the name, in the order the server writes them; false on a bad stream.
bool readDefFields(Packet* pkt, GroupDef* def) {
    // Flags below are only switched on, never off, so those of an earlier version must be gone
    // before this runs; groupReceiveDef calls groupDefFree on the def first.
    def->version = int32_t(pktGetBits(pkt, 32));
    const uint32_t children = pktGetBitsPack(pkt, 1);
    if (!fits(pkt, children, kChildBits)) return false;
    for (uint32_t i = 0; i < children; ++i) {
        const std::string name = str(pkt);
        Mat4 mat;
        pktGetMat4(pkt, mat);
        // Tested before the lookup, so that a damaged name never creates a placeholder def.
        if (bad(pkt)) return false;
        GroupDef* child = groupDefFind(name.c_str());
        // A child can be named before its own def is known, and a placeholder then stands in for
        // it. An empty name adds no child, but its matrix has been read by now, so the stream
        // stays in step.
        if (!child && !name.empty()) child = groupPlaceholderDef(name.c_str());
        if (child) groupDefAddChild(def, child, mat);
    }
    if (pktGetBits(pkt, 1)) {
        const float scale = pktGetOptionalF32(pkt);
        // def still holds its scale from before the update, put back by groupReceiveDef, so the
        // hook runs only when the value differs.
        if (scale != def->lodScale) call(g_svc.lodScaleChanged);
        def->lodScale = scale;
        def->lodNear = pktGetOptionalF32(pkt);
        def->lodFar = pktGetOptionalF32(pkt);
        def->lodNearFade = pktGetOptionalF32(pkt);
        def->lodFarFade = pktGetOptionalF32(pkt);
        def->editFlags |= pktGetBits(pkt, 2) << kGroupEditFadeNodeShift;
        if (pktGetBits(pkt, 1)) def->editFlags |= kGroupEditParentFade;
        if (pktGetBits(pkt, 1)) def->editFlags |= kGroupEditParentFadeBelow;
        if (pktGetBits(pkt, 1)) def->contentFlags |= kGroupContentNoFogClip;
        if (pktGetBits(pkt, 1)) def->contentFlags |= kGroupContentNoColl;
    }
    if (pktGetBits(pkt, 1)) {
        // The order of this table is the order of the bits in the stream: if the third bit read is
        // set, bit 5 of contentFlags goes on. Reordering it would assign the flags wrongly.
        static constexpr int kExtraBits[] = {16, 7, 5, 13, 15, 20};
        for (int bit : kExtraBits)
            if (pktGetBits(pkt, 1)) def->contentFlags |= 1u << bit;
    }
    def->soundRadius = pktGetOptionalF32(pkt);
    def->radiusExt = pktGetOptionalF32(pkt);
    // One bit guards the whole group of optional blocks below, and nearly every block has a bit of
    // its own inside it.
    if (pktGetBits(pkt, 1)) {
        setGroupString(&def->type, str(pkt));
        if (pktGetBits(pkt, 1)) def->editFlags |= kGroupEditUngroupable;
        // Both light bits come before either one's data, so they are read together. An ambient
        // light without omni has a colour pair but no radius.
        const bool omni = pktGetBits(pkt, 1) != 0;
        const bool ambient = pktGetBits(pkt, 1) != 0;
        if (omni) def->contentFlags |= kGroupContentOmni;
        if (ambient) def->contentFlags |= kGroupContentAmbient;
        if (omni || ambient) {
            if (omni) def->lightRadius = pktGetOptionalF32(pkt);
            readColor(pkt, def->color, 4);
        }
        if (pktGetBits(pkt, 1)) {
            def->contentFlags |= kGroupContentCubemap;
            def->cubemapSize = int32_t(pktGetBits(pkt, 16));
            def->cubemapCaptureSize = int32_t(pktGetBits(pkt, 16));
            def->cubemapBlur = pktGetF32(pkt);
            def->cubemapTime = pktGetF32(pkt);
        }
        if (pktGetBits(pkt, 1)) {
            def->stateFlags |= kGroupStateSound;
            setGroupString(&def->soundName, str(pkt));
            setGroupString(&def->soundScript, str(pkt));
            def->soundVolume = uint8_t(pktGetBits(pkt, 8));
            def->soundRamp = pktGetF32(pkt);
            if (pktGetBits(pkt, 1)) def->stateFlags |= kGroupStateSoundExclude;
        }
        if (pktGetBits(pkt, 1)) {
            def->contentFlags |= kGroupContentFog;
            def->fogNear = pktGetF32(pkt);
            def->fogFar = pktGetF32(pkt);
            def->fogRadius = pktGetF32(pkt);
            def->fogSpeed = pktGetF32(pkt);
            // Lights, fog and tint all store into def->color, so the block read last decides. The
            // tint replaces only the first three bytes of each colour.
            readColor(pkt, def->color, 4);
        }
        if (pktGetBits(pkt, 1)) {
            def->contentFlags |= kGroupContentVolume;
            for (int k = 0; k < 3; ++k) def->volumeSize[k] = pktGetF32(pkt);
        }
        if (pktGetBits(pkt, 1)) {
            def->contentFlags |= kGroupContentBeacon;
            setGroupString(&def->beaconName, str(pkt));
            def->beaconRadius = pktGetF32(pkt);
        }
        if (pktGetBits(pkt, 1)) {
            def->stateFlags |= kGroupStateTint;
            readColor(pkt, def->color, 3);
        }
        // Only the low two bits count, and they are kept as bits 28 and 29 of stateFlags. A value
        // of 2 means that one name follows, for replaceTex[1]; 3 means that both follow, in index
        // order.
        const uint32_t replace = pktGetBitsPack(pkt, 1) & 3u;
        def->stateFlags |= replace << 28;
        for (int i = 0; i < 2; ++i)
            if (replace & (1u << i)) setGroupString(&def->replaceTex[i], str(pkt));
        if (pktGetBits(pkt, 1)) {
            def->stateFlags |= kGroupStateAlpha;
            def->alpha = pktGetF32(pkt);
        } else {
            def->alpha = 0;
        }
        if (pktGetBitsPack(pkt, 1) & 1u) {
            def->contentFlags |= kGroupContentProperties;
            def->properties = groupPropertiesReceive(pkt);
        }
        // One test covers the whole group. Whatever was stored before the damage is released by
        // groupReceiveDef when this returns false.
        if (bad(pkt)) return false;
    }
    const uint32_t swaps = pktGetBitsPack(pkt, 1);
    if (!fits(pkt, swaps, kSwapBits)) return false;
    for (uint32_t i = 0; i < swaps; ++i) {
        const std::string source = str(pkt);
        const std::string dest = str(pkt);
        const int composite = int(pktGetBits(pkt, 1));
        if (bad(pkt)) return false;
        // Both names are read and checked first, so a truncated entry never becomes a swap.
        if (TexSwap* swap = createTexSwap(source.c_str(), dest.c_str(), composite)) eaPush(&def->texSwaps, swap);
    }
    groupDefSetTexWords(def);
    groupLoadLibGeometry(def);
    if (pktGetBits(pkt, 1)) {
        const std::string name = str(pkt);
        if (bad(pkt)) return false;
        // The library entry supplies the geometry file and the base part of the name picks the
        // model in it. An unknown name leaves def->model alone, and the trick flags are set in
        // either case.
        if (ObjectLibraryFile* entry = objectLibraryFindEntry(name.c_str()))
            def->model = modelFind(entry->path, groupBaseName(name.c_str()), kGroupLoadModelFlags, kGroupLoadModelUse);
        groupSetTrickFlags(def);
    }
    if (pktGetBits(pkt, 1)) def->editFlags |= kGroupEditHidden;
    return !bad(pkt);
}

// The first bit tells a single base (0) from a layout of several bases, each with its own offset
// (1). The result is false only when the stream is bad.
bool receiveBase(Packet* pkt) {
    if (pktGetBits(pkt, 1) == 0) {
        const Vec3 zero = {0, 0, 0};
        // -1 marks a single base, as opposed to the numbering from 1 used for several. If the hook
        // fails on an undamaged stream, the client asks the server for a world update and still
        // reports success, since the packet itself is not at fault.
        if (!(VTR_CALL_HOOK(g_svc, baseReceive, pkt, -1, true, zero))) {
            if (bad(pkt)) return false;
            g_map.worldUpdateRequested = true;
            pktSendBitsPack(commInputPacket(), 1, CLIENTINP_REQ_WORLD_UPDATE);
            return true;
        }
        // The base scene is loaded only when another one is current; the name may be null before
        // any scene is loaded.
        if (std::strcmp(sceneFileName() ? sceneFileName() : "", kWorldBaseScene) != 0) sceneLoad(kWorldBaseScene);
        call(g_svc.baseFinish);
        return !bad(pkt);
    }
    call(g_svc.baseClear);
    g_map.multiBase = true;
    const uint32_t layout = pktGetBits(pkt, 32);
    g_map.multiBaseKind = layout;
    const uint32_t count = pktGetBits(pkt, 32);
    if (!fits(pkt, count, kBaseEntryBits)) return false;
    // Allocated only after fits() has bounded the count by the packet's size. Both start zeroed,
    // and the last element of each stays 0.
    std::vector<uint32_t> a(count), b(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Every entry but the last has a pair of words before its offset: for a count of 3, pairs
        // are read for entries 0 and 1 and offsets for all three.
        if (i + 1 < count) {
            a[i] = pktGetBits(pkt, 32);
            b[i] = pktGetBits(pkt, 32);
        }
        Vec3 offset;
        for (int k = 0; k < 3; ++k) offset[k] = pktGetF32(pkt);
        if (bad(pkt)) return false;
        VTR_CALL_HOOK(g_svc, baseReceive, pkt, int(i) + 1, i + 1 == count, offset);
        if (bad(pkt)) return false;
    }
    // The two arrays end with this function, so the hook must copy whatever it wants to keep.
    VTR_CALL_HOOK(g_svc, baseRaidLayout, layout, a.data(), b.data(), int(count));
    return true;
}

// The root reference blocks until the end code; false on a bad stream.
bool receiveRefs(Packet* pkt, bool full) {
    GroupInfo* g = groupInfo();
    bool first = true;
    for (;;) {
        // A block starts with its slot number, followed by the def name and, unless that name is
        // empty, the matrix.
        const uint32_t r = pktGetBitsPack(pkt, 1);
        if (bad(pkt)) return false;
        if (r == kEndCode) {
            // Four values follow the end code. They are read and dropped, so that damage in them
            // is still noticed.
            pktGetBitsPack(pkt, 1);
            pktGetBitsPack(pkt, 1);
            pktGetBits(pkt, 32);
            pktGetBits(pkt, 32);
            return !bad(pkt);
        }
        // A slot beyond the list grows it; more slots than the packet has bits is damage.
        if (r >= uint32_t(g->refMax) && !fits(pkt, r - uint32_t(g->refMax), 1)) return false;
        // Doubling the slot number leaves room for more: slot 10 on a list of 8 grows it to 20,
        // and slot 0 on an empty list gives 1. Only the pointer array moves; the trackers stay at
        // their addresses.
        if (int(r) >= g->refMax) {
            const int cap = r == 0 ? 1 : int(2 * r);
            g->refs = static_cast<DefTracker**>(std::realloc(g->refs, sizeof(DefTracker*) * size_t(cap)));
            // realloc leaves the new tail unset, while every walk over the roots relies on null
            // for an unused slot.
            std::fill(g->refs + g->refMax, g->refs + cap, nullptr);
            g->refMax = cap;
        }
        DefTracker*& slot = g->refs[r];
        // Zeroed memory is a valid empty root: no def, no parent, no children and no grid slots.
        if (!slot) slot = static_cast<DefTracker*>(std::calloc(1, sizeof(DefTracker)));
        DefTracker* ref = slot;
        g->refCount = std::max(g->refCount, int(r) + 1);
        ref->id = int(r);
        // Must come before ref->def is replaced, because the old def's flag decides whether there
        // is tray data to free.
        if (ref->def && (ref->def->contentFlags & kGroupContentVisTray)) call(worldSvcGraphics().freeTrayData, ref);
        call(worldSvcGraphics().vistrayRemoveTracker, ref);
        // Only a partial update that really brings a root block counts as an edit of the map, and
        // it is reported once per packet.
        if (!full && first) {
            call(g_svc.editorMarkUnsaved);
            call(g_svc.windowTitle);
        }
        first = false;
        const std::string name = str(pkt);
        if (bad(pkt)) return false;
        // An empty name deletes the root. Its slot and tracker remain with no def, so the numbers
        // of the other roots do not shift.
        if (name.empty()) {
            trackerClose(ref);
            if (ref->def) {
                trackerClose(ref);
                groupRefStamp(ref);
                trackerGridRemoveTree(ref, worldGrid());
                ref->def = nullptr;
            }
        } else {
            GroupDef* def = groupDefFind(groupBaseName(name.c_str()));
            pktGetMat4(pkt, ref->mat);
            if (bad(pkt)) return false;
            ref->def = def;
            // Stays set until worldReceiveGroups clears it after its last refresh.
            ref->flags |= kTrackerReceived;
            ref->defVersion = def ? def->version : 0;
            ++worldGrid()->generation;
            if (!full) call(worldSvcGraphics().vistrayAddTracker, ref);
            // Forced, because defVersion was just set to the def's version and a version check
            // would find no change, while the def or the matrix may be new and the children must
            // follow.
            trackerRefresh(ref, def, true);
        }
        groupChangeFlags |= kGroupChangedWorld;
    }
}

// The list points at live trackers, which an update may have closed and replaced, so it is built
// anew after each one. cutSceneMats[i] belongs to cutSceneCameras[i], and the matrices stay null
// when there are no cameras.
void rebuildCutSceneCameras() {
    eaDestroy(&g_map.cutSceneCameras);
    std::free(g_map.cutSceneMats);
    g_map.cutSceneMats = nullptr;
    groupForEachTracker(
        groupInfo(),
        [](DefTracker* t, void*) -> int {
            if (!t->def) return 1;
            if (const char* v = groupDefFindPropertyValue(t->def, "CutSceneCamera")) {
                // A value of -1 asks for a number. The editor's next one is written into the def's
                // property, so other trackers of the same def then find that number instead of -1.
                if (std::strcmp(v, "-1") == 0 && VTR_HOOK_INSTALLED(g_svc, editorNextCutSceneNumber)) {
                    char number[16];
                    std::snprintf(number, sizeof number, "%d", g_svc.editorNextCutSceneNumber(t));
                    groupDefSetProperty(t->def, "CutSceneCamera", number);
                }
                eaPush(&g_map.cutSceneCameras, t);
            }
            return 1;
        },
        nullptr);
    const int n = eaSize(&g_map.cutSceneCameras);
    if (n) g_map.cutSceneMats = static_cast<Mat4*>(std::calloc(size_t(n), sizeof(Mat4)));
    for (int i = 0; i < n; ++i) trackerGetMat(g_map.cutSceneMats[i], g_map.cutSceneCameras[i]);
    VTR_CALL_HOOK(g_svc, editorCutSceneCamerasChanged);
}

// What the editor had selected, named so that it survives the rebuild of the trackers, with
// what each tracker was, to tell whether the update replaced it; and the transform tool's
// matrices.
struct SavedTracker {
    TrackerHandle handle;
    // Compared by address only and never followed, as the update may have freed the def.
    const GroupDef* def;
    int32_t defVersion;
    Mat4 mat;
};
struct SavedSelection {
    std::vector<SavedTracker> trackers;
    bool hasTransient = false;
    Mat4 transient[3];
};

// Has to run before the update closes trackers: handles are made from live ones, as a root id and
// child indexes.
SavedSelection saveSelection() {
    SavedSelection s;
    const EditTrackerState& edit = editTrackerState();
    const WorldEditorServices& editor = worldSvcEditor();
    auto keep = [&s](DefTracker* t) {
        // Zeroed because trackerHandleFill starts by freeing the names already in the handle, and
        // these must be null.
        SavedTracker saved{};
        if (!t || !trackerHandleFill(t, &saved.handle, false)) return;
        saved.def = t->def;
        saved.defVersion = t->defVersion;
        std::memcpy(saved.mat, t->mat, sizeof(Mat4));
        s.trackers.push_back(saved);
    };
    // An editor can have many trackers selected; without one, only the single tracker in the
    // world's record is saved.
    if (VTR_HOOK_INSTALLED(editor, selectedAt))
        for (int i = 0; i < edit.selectedCount; ++i) keep(editor.selectedAt(i));
    else
        keep(edit.selected);
    s.hasTransient = VTR_CALL_HOOK(editor, saveTransient, s.transient);
    return s;
}

// A new map (a full load) names other trackers by the same ids: nothing is restored then.
void restoreSelection(SavedSelection* s, bool restore) {
    EditTrackerState& edit = editTrackerState();
    const WorldEditorServices& editor = worldSvcEditor();
    bool replaced = false;
    // Without an editor the world's record names the first tracker found again.
    if (!VTR_HOOK_INSTALLED(editor, layerList) && !s->trackers.empty()) edit.selected = nullptr;
    for (SavedTracker& saved : s->trackers) {
        // The handle is freed even when nothing is to be restored. Resolving opens the parents on
        // the way, so a child closed by the update is found again.
        DefTracker* t = restore ? trackerHandleResolve(&saved.handle) : nullptr;
        trackerHandleFree(&saved.handle);
        if (!t || !t->def) continue;
        // One tracker with another def, version or matrix is enough. The matrices are compared
        // byte by byte, so the smallest difference counts.
        replaced = replaced || t->def != saved.def || t->defVersion != saved.defVersion ||
                   std::memcmp(t->mat, saved.mat, sizeof(Mat4)) != 0;
        if (VTR_HOOK_INSTALLED(editor, layerList))
            editor.layerList(t, trackerGetRootId(t), 0, 0);
        else if (!edit.selected)
            edit.selected = t;
    }
    // The hook gets null when no matrices were saved, and is told whether the selected trackers
    // were replaced under them.
    if (restore && VTR_HOOK_INSTALLED(editor, restoreTransient)) editor.restoreTransient(s->hasTransient ? s->transient : nullptr, replaced);
}

void stopPhysics() {
    const WorldPhysicsServices& physics = worldSvcPhysics();
    if (VTR_CALL_HOOK(physics, scenePresent) && VTR_HOOK_INSTALLED(physics, shutdownScene)) physics.shutdownScene();
}

void restartPhysics() { call(worldSvcPhysics().restartScene); }

}  // namespace

WorldMapState& worldMapState() { return g_map; }
void worldSetReceiveServices(const WorldReceiveServices& table) { g_svc = table; }
const WorldReceiveServices& worldReceiveServices() { return g_svc; }

// Beyond the general path check, only letters, digits and _ . / - may appear, so a backslash, a
// colon or a space refuses the name, as does a leading slash. The unsigned cast is needed because
// isalnum is undefined for negative values.
bool worldIsSafeServerPath(const char* name) {
    if (!name || !*name || name[0] == '/' || !fileIsSafeGamePath(name)) return false;
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!std::isalnum(c) && c != '_' && c != '.' && c != '/' && c != '-') return false;
    }
    return true;
}

// The old list goes first, so a cleared bit leaves no screens at all. If a string turns out
// damaged, the ones before it are kept and still announced.
void receiveLoadingScreens(Packet* pkt) {
    freeLoadScreens();
    if (!pktGetBits(pkt, 1)) return;
    const uint32_t count = pktGetBitsAuto(pkt);
    if (!fits(pkt, count, kStringBits)) return;
    for (uint32_t i = 0; i < count; ++i) {
        const char* s = str(pkt);
        if (bad(pkt)) break;
        eaPush(&g_map.loadScreens, strdup(s));
    }
    if (eaSize(&g_map.loadScreens)) call(g_svc.loadScreensChanged);
}

// mapPath is cut to start at the first "maps" and uses forward slashes, while mapFile keeps the
// name as given: data\maps\x.txt yields maps/x.txt and data\maps\x.txt. A name without "maps" is
// kept whole in both.
void worldSetMapName(const char* name) {
    if (!name) name = "";
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    const char* maps = strstri(path.c_str(), "maps");
    std::snprintf(g_map.mapPath, sizeof g_map.mapPath, "%s", maps ? maps : path.c_str());
    std::snprintf(g_map.mapFile, sizeof g_map.mapFile, "%s", name);
    call(g_svc.loadScreenForPath, g_map.mapPath);
    // worldFinishLoad takes the same 2 off again; the floor of 0 on both sides keeps the count
    // from going negative.
    g_map.loadingNest = std::max(0, g_map.loadingNest + 2);
    call(g_svc.crashText, g_map.mapFile);
    groupLoadSetWholeFileMode(true);
    call(g_svc.editorWaiting, true);
    call(g_svc.windowTitle);
}

// A cleared first bit deletes the def at the index, and an index with no def is ignored. Otherwise
// the def is found by name or made, emptied and filled from the packet.
bool groupReceiveDef(Packet* pkt, int defIndex, GroupFile* file) {
    if (!pktGetBits(pkt, 1)) {
        if (defIndex < file->count && file->defs[defIndex]) groupDefFree(file->defs[defIndex], false);
        return !bad(pkt);
    }
    const std::string name = str(pkt);
    if (bad(pkt)) return false;
    GroupDef* def = groupDefAtIndex(groupDefFind(name.c_str()), file, defIndex);
    const float oldScale = def->lodScale;
    // Empties the def in place: the struct is kept and filled again below, so parents and trackers
    // that point at it keep a valid pointer.
    groupDefFree(def, false);
    def->lodScale = oldScale;   // only to tell the drawing code when it changes
    // Replaces the whole in-use field by 1 instead of adding to it, so no earlier in-use bits
    // remain.
    def->stateFlags = (def->stateFlags & ~kGroupStateInUseMask) | (1u << kGroupStateInUseShift);
    def->fileIndex = defIndex;
    def->file = file;
    groupDefAddName(name.c_str(), file->fullName, def);
    if (!readDefFields(pkt, def)) {
        // A half-read def is emptied, so its partial children and strings are not left behind.
        groupDefFree(def, false);
        return false;
    }
    // Saved before groupSetBounds, which may touch lodFar. Zero means that no distance was sent;
    // the default is ten times the radius (a radius of 50 gives 500), and since the radius comes
    // from the bounds, they are computed once before it and once after.
    const float far = def->lodFar;
    groupSetBounds(def);
    if (far == 0) {
        def->lodFar = 10 * def->radius;
        groupSetBounds(def);
    }
    groupDefRecalcFlags(def);
    return true;
}

// Reads one entry of the file list: name and checksum, then either base data or the changed defs.
// mapFile is given only for entry 0, whose disk contents load into that file; other files are
// loaded only if needed. An entry with a cleared first bit is valid and empty.
bool worldReceiveFile(Packet* pkt, int fileIndex, GroupFile* mapFile) {
    worldMapState().multiBase = false;
    call(g_svc.baseRaidLayout, 0u, nullptr, nullptr, 0);
    if (!pktGetBits(pkt, 1)) return !bad(pkt);
    const std::string name = str(pkt);
    const uint32_t checksum = pktGetBits(pkt, 32);
    const uint32_t kind = pktGetBits(pkt, 1);
    if (bad(pkt)) return false;
    setReceivedName(fileIndex, name.c_str());
    if (kind == 1) return receiveBase(pkt);
    const bool safe = worldIsSafeServerPath(name.c_str());
    if (!safe) conPrintf("Refused the server's file name %s\n", name.c_str());
    GroupFile* file = nullptr;
    if (mapFile) {
        if (safe) groupLoadInternal(name.c_str(), mapFile);
        file = mapFile;
    } else if (safe && !groupFileFind(name.c_str()) && !objectLibraryLoadBounds(name.c_str(), checksum)) {
        groupLoadFull(name.c_str());
    }
    for (;;) {
        // Holds the def index plus one, so 5 means index 4 and 0 ends the list.
        const uint32_t v = pktGetBitsPack(pkt, 1);
        if (bad(pkt)) return false;
        if (v == 0) return true;
        // Created only when a first def arrives, so an entry without changes adds no file here.
        if (!file) file = groupFileFindOrCreate(name.c_str());
        // Slots beyond the list are made for the index: never more than the packet could fill.
        if (v - 1 >= uint32_t(file->count) && !fits(pkt, v - 1 - uint32_t(file->count), 1)) return false;
        if (!groupReceiveDef(pkt, int(v - 1), file)) return false;
    }
}

// Applies one world update. Physics stops and the selection is saved while the old trackers still
// exist; then come the header, the files with their defs, and the roots that use them. The second
// half runs even after damage, so the steps there must cope with a partly received world.
void worldReceiveGroups(Packet* pkt) {
    GroupInfo* g = groupInfo();
    stopPhysics();
    call(g_svc.occlusionClear);
    SavedSelection selection = saveSelection();
    call(g_svc.editorWaiting, true);
    call(g_svc.soundWorldChanged);
    ++worldGrid()->generation;

    g_map.updateSerial = int(pktGetBitsPack(pkt, 1));
    g_map.updateKind = int(pktGetBitsPack(pkt, 1));
    groupLoadSetWholeFileMode(false);
    // Brings the roots level with defs changed since the last refresh, before the packet alters
    // more of them.
    refreshRoots(false);
    call(g_svc.clearCachedTracker);

    const bool full = pktGetBits(pkt, 1) != 0;
    bool ok = !bad(pkt);
    if (ok && full) {
        g_map.mapType = int(pktGetBits(pkt, 2));
        g_map.mapInstance = int(pktGetBitsPack(pkt, 1));
        g_map.noAutoGroup = int(pktGetBitsPack(pkt, 1));
        groupLoadSetNoAutoGroup(g_map.noAutoGroup != 0);
        g_map.valueB = int(pktGetBitsPack(pkt, 1));
        g_map.valueC = pktGetBitsAuto(pkt);
        g_map.interfaceSkin = int(pktGetBitsPack(pkt, 3));
        receiveLoadingScreens(pkt);
        groupResetWorld();
        // Fetched again, since the world record was just reset.
        g = groupInfo();
        call(g_svc.baseClear);
        for (int i = 0; i < g->fileCount; ++i) g->files[i]->received = 0;
        call(g_svc.fullLoadReset);
        std::snprintf(g->loadScreen, sizeof g->loadScreen, "%s", str(pkt));
        const std::string mapName = str(pkt);
        ok = !bad(pkt);
        if (ok) {
            GroupFile* mapFile = g->fileCount ? g->files[0] : groupFileNew();
            groupFileSetName(mapFile, mapName.c_str());
            worldSetMapName(mapName.c_str());
        }
    }
    uint32_t n = 0;
    if (ok) {
        // Only the lowest bit comes from the server; the other map flags keep their values.
        g_map.mapFlags = (g_map.mapFlags & ~1u) | pktGetBits(pkt, 1);
        n = pktGetBitsPack(pkt, 1);
        ok = !bad(pkt) && fits(pkt, n, 1);
    }
    if (ok) {
        resizeReceivedNames(int(n));
        // Entry 0, the map's own file, comes last in the stream. With n = 4 the order is 1, 2, 3,
        // 0, so the defs of the other files have been received before the map's defs name them.
        for (uint32_t i = 1; ok && i < n; ++i) ok = worldReceiveFile(pkt, int(i), nullptr);
        if (ok && n > 0) {
            GroupFile* mapFile = g->fileCount ? g->files[0] : groupFileNew();
            ok = worldReceiveFile(pkt, 0, mapFile);
        }
    }
    if (ok) ok = receiveRefs(pkt, full);
    // A damaged update still leaves a consistent world: what arrived is filed and finished.
    if (!ok) pktMarkDamaged(pkt);

    groupRecalcAll();
    for (int i = 0; i < g->refCount; ++i) {
        DefTracker* ref = g->refs[i];
        if (!ref) continue;
        // Not forced: this reaches roots that had no block in the packet but whose def changed
        // version through a file entry.
        trackerRefresh(ref, ref->def, false);
        if (ref->def && !ref->gridIdx) trackerGridAddRef(ref);
        ref->flags &= ~kTrackerReceived;
    }
    // Waits until all roots are refreshed, as the saved paths must lead through the new trackers.
    restoreSelection(&selection, !full);
    if (full) worldFinishLoad(false);
    groupRecalcAll();
    groupWorldChanged();
    if (full && !(VTR_CALL_HOOK(g_svc, baseHasRooms))) {
        groupPrebuildCollision();
        restartPhysics();
    }
    call(g_svc.editorRoutesRefresh);
    if (!full) {
        call(g_svc.fogReset);
        call(worldSvcGraphics().applyWorldTexSwaps);
    }
    rebuildCutSceneCameras();
}

void receiveDynamicDefs(Packet* pkt) {
    const uint32_t count = pktGetBitsPack(pkt, 1);
    if (bad(pkt) || !fits(pkt, count, kStringBits)) return;
    for (uint32_t i = 0; i < count; ++i) {
        GroupDef* def = groupDefFind(str(pkt));
        if (bad(pkt)) return;
        if (!def) continue;
        const uint32_t value = pktGetBitsPack(pkt, 1);
        if (bad(pkt)) return;
        // Changes the flag in place and leaves the def's version alone, so this does not make a
        // later refresh reopen its trackers.
        if (value)
            def->editFlags |= kGroupEditHidden;
        else
            def->editFlags &= ~kGroupEditHidden;
    }
    call(g_svc.fogReset);
}

// The last stage of a load, shared by the server's full update and a map from disk. Roots are
// refreshed and filed in the grid before the later steps. reapplyTextures is for the disk path,
// since readDefFields already sets the texture words of each def it receives.
void worldFinishLoad(bool reapplyTextures) {
    GroupInfo* g = groupInfo();
    call(g_svc.automapRemoveIcons);
    sceneLoad(g->sceneFile[0] ? g->sceneFile : kWorldDefaultScene);
    call(g_svc.automapSetup);
    call(worldSvcTextures().applySwaps);
    g_map.loadingNest = std::max(0, g_map.loadingNest - 2);
    g_map.worldLoaded = true;
    refreshRoots(false);
    fileRootsNotInGrid();
    call(g_svc.buildLightGrids);
    call(g_svc.editorWaiting, false);
    call(g_svc.fogReset);
    ++worldGrid()->generation;
    groupChangeFlags &= ~kGroupChangedVisTray;
    call(g_svc.visTraysDetail);
    call(g_svc.loadUpdate, "Welding interior models.. ");
    // Without a weld hook the count is printed as 0.
    const int welds = VTR_HOOK_INSTALLED(g_svc, weld) ? g_svc.weld() : 0;
    conPrintf("%d welded\n", welds);
    if (reapplyTextures) {
        for (int f = 0; f < g->fileCount; ++f) {
            GroupFile* file = g->files[f];
            for (int d = 0; d < file->count; ++d) {
                GroupDef* def = file->defs[d];
                // Every bit of the in-use field must be set, not just one, for the def to be
                // handled here.
                if (groupDefInUse(def) && (def->stateFlags & kGroupStateInUseMask) == kGroupStateInUseMask)
                    groupDefSetTexWords(def);
            }
        }
        fileRootsNotInGrid();
    }
    call(worldSvcGraphics().applyWorldTexSwaps);
    call(g_svc.zowieLoadLocations);
}

bool worldLoadLocalMap(const char* name) {
    // Refused before worldSetMapName runs, so the current map's name and the loading count stay as
    // they were.
    if (!worldIsSafeServerPath(name)) {
        conPrintf("Refused the map name %s\n", name ? name : "");
        return false;
    }
    worldSetMapName(name);
    GroupFile* file = groupFileFindOrCreate(name);
    groupLoadInternal(name, file);
    groupRecalcFile(file);
    objectLibraryCheckBounds(file);
    worldFinishLoad(true);
    // Comes after worldFinishLoad, which files the roots in the grid, and before physics starts
    // again.
    groupPrebuildCollision();
    restartPhysics();
    return true;
}

bool mapIsOutdoor() {
    return (g_map.mapType || g_map.secondMapSwitch) && !strstri(g_map.mapPath, "outdoor");
}

// ---- Tracker handles

bool trackerHandleFill(DefTracker* tracker, TrackerHandle* handle, bool withNames) {
    trackerHandleFree(handle);
    if (!tracker) return false;
    char* names[kTrackerPathMax] = {};
    // With names the path holds strdup copies, which pass to the handle below and are freed by
    // trackerHandleFree. A depth of -1 means nothing was written, so there is nothing to release.
    const int depth = trackerGetPath(tracker, handle->indexes, withNames ? names : nullptr, withNames);
    if (depth < 0) return false;
    handle->depth = depth;
    handle->rootId = trackerGetRootId(tracker);
    if (withNames && depth) {
        handle->names = static_cast<char**>(std::calloc(size_t(depth), sizeof(char*)));
        for (int i = 0; i < depth; ++i) handle->names[i] = names[i];
    }
    // A negative root id makes the result false although the path and names are already stored, so
    // a caller that asked for names still has to free the handle.
    return handle->rootId >= 0;
}

// Orders by root id, then by child indexes, then by depth, so a parent comes just before its
// descendants: [1], [1,0], [2]. Names play no part.
int trackerHandleCompare(const TrackerHandle* a, const TrackerHandle* b) {
    if (a->rootId != b->rootId) return a->rootId < b->rootId ? -1 : 1;
    for (int i = 0; i < std::min(a->depth, b->depth); ++i)
        if (a->indexes[i] != b->indexes[i]) return a->indexes[i] < b->indexes[i] ? -1 : 1;
    return a->depth == b->depth ? 0 : (a->depth < b->depth ? -1 : 1);
}

// Not a pure lookup: every closed tracker along the path is opened. At depth 0 the root is
// returned even if it has no def, so callers check that themselves.
DefTracker* trackerHandleResolve(const TrackerHandle* handle) {
    if (handle->rootId < 0) return nullptr;
    DefTracker* root = groupRefFromId(handle->rootId);
    if (!root) return nullptr;
    return handle->depth ? trackerFromPath(handle->indexes, root, handle->depth, handle->names) : root;
}

// The names are duplicated, so each handle frees its own. src and dst must be different handles,
// because dst is emptied before src is read.
void trackerHandleCopy(const TrackerHandle* src, TrackerHandle* dst) {
    trackerHandleFree(dst);
    dst->rootId = src->rootId;
    dst->depth = src->depth;
    std::memcpy(dst->indexes, src->indexes, sizeof dst->indexes);
    if (src->names) {
        dst->names = static_cast<char**>(std::calloc(size_t(src->depth), sizeof(char*)));
        for (int i = 0; i < src->depth; ++i) dst->names[i] = src->names[i] ? strdup(src->names[i]) : nullptr;
    }
}

// depth bounds the loop over the names, so it is reset only afterwards. The result is an empty
// handle that resolves to null, and freeing it again does nothing.
void trackerHandleFree(TrackerHandle* handle) {
    if (handle->names)
        for (int i = 0; i < handle->depth; ++i) std::free(handle->names[i]);
    std::free(handle->names);
    handle->names = nullptr;
    handle->depth = 0;
    handle->rootId = -1;
}

// ---- Installation

void worldReceiveInstall() {
    // Each table is copied, changed in a few entries and set again, so that the entries others
    // installed survive.
    MapLinkServices map = commMapServices();
    map.receiveGroups = &worldReceiveGroups;
    map.receiveDynamicDefs = &receiveDynamicDefs;
    commSetMapServices(map);

    EntWorldServices ent = entSvcWorld();
    ent.groupDynReceive = &groupDynReceive;
    entSvcSetWorld(ent);

    // The crash report names the map being loaded.
    g_svc.crashText = &mainSetCrashMapName;

    DemoServices demo = svcDemo();
    // The pointer leads into g_map itself, so its text changes with the next map.
    demo.mapName = [] { return static_cast<const char*>(g_map.mapFile); };
    demo.loadMap = [](const char* name) { worldLoadLocalMap(name); };
    demo.loadScene = [](const char* name) {
        if (name && std::strcmp(name, sceneFileName() ? sceneFileName() : "") != 0) sceneLoad(name);
    };
    demo.buildDynList = &groupDynBuildList;
    demo.dynGroupCount = &groupDynStateCount;
    demo.dynGroup = [](int index, int* health, int* flag) {
        // The demo code counts groups from 0 and the state lookup from 1, so index 0 reads entry
        // 1. The top bit of the byte is the flag.
        const uint8_t s = groupDynState(index + 1);
        *health = s & kDynHealthMask;
        *flag = s >> 7;
    };
    demo.setDynGroup = &groupDynSetState;
    svcSetDemo(demo);
}

// What g_map owns is released before the defaults overwrite its pointers. The hooks are dropped
// too, so worldReceiveInstall must run again to get the crash text back.
void worldReceiveResetForTests() {
    freeLoadScreens();
    eaDestroy(&g_map.cutSceneCameras);
    std::free(g_map.cutSceneMats);
    g_map = WorldMapState{};
    g_svc = WorldReceiveServices{};
}
