// The selection operations and the edit permission checks. Every operation is started by its
// command variable and clears it, also when it refuses.
#include "devtools/editselops.h"
#include "core/standin.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "anim/model.h"
#include "app/cmdgamevars.h"
#include "app/input.h"
#include "app/winmsg.h"
#include "core/estring.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "devtools/editgizmo.h"
#include "devtools/editmsg.h"
#include "devtools/editpick.h"
#include "devtools/editsel.h"
#include "devtools/editstate.h"
#include "devtools/edittransform.h"
#include "file/conprint.h"
#include "file/file.h"
#include "renderer/rdrframe.h"
#include "renderer/twedit.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/objlib.h"
#include "world/tracker.h"

namespace {

// Carries out the editor's commands on selected groups: opening, renaming, making library pieces,
// choosing targets, copying, deleting and moving properties between groups. Three step functions
// test the command variables in a fixed order and call the matching operation. Operations that
// change a group typically check first, send the change to the map server, then drop the selection
// and wait for the update. Answers and copied properties that must outlast one command live in
// g_ops.
constexpr const char* kSharedLayer =
    "You can't make changes to a shared layer.\nRemove the layer's SharedFrom property to make a local copy instead.";
constexpr const char* kUseEditLib = "You must use editlib to edit this, not editorig";
constexpr const char* kAskLibrary = "Are you sure you want to do this operation on the library piece?";
constexpr const char* kLibGroupOnly =
    "You can only do this on a lib group with editlib or editorig- you probably want to make a container group and "
    "do this operation on it.";
constexpr const char* kOneGroupOnly = "Only works with 1 group selected";
constexpr const char* kRootGeo = "You can't do that on a root-geo group";
constexpr const char* kNameUsed = "Name already used, try again";
constexpr const char* kOneLayerOnly = "Must only select one group for this operation";

// The clipboard owns prop through a raw pointer, and copying this struct copies only the pointer.
// clipboardClear is where the entries are destroyed; dropping an element any other way loses its
// property.
struct PropertyCopy {
    std::string name;
    PropertyEnt* prop = nullptr;
};

struct Ops {
    std::string lastPrompt;        // the prompt whose check passed last
    // Offered as the initial text the next time the tray prompt opens.
    std::string trayAnswer;
    // Where the save dialog starts. It is kept between calls and is empty until a path has been
    // located.
    char makeLibsStart[kEditMakeLibsPathSize] = "";
    std::vector<PropertyCopy> clipboard;
} g_ops;

bool quiet(int mode) { return (mode & kEditCheckQuiet) != 0; }

// An installed hook answers in place of the message box.
bool yesNo(const char* text) {
    const EditEnvironment& env = editEnvironment();
    return VTR_HOOK_INSTALLED(env, yesNo) ? env.yesNo(text) != 0 : winMsgYesNo(text) != 0;
}

bool ask(const char* prompt, const char* initial, char* out, int size) {
    const TwEditDialogs& d = twEditDialogs();
    return VTR_CALL_HOOK(d, ask, prompt, initial, out, size);
}

bool isTray(const GroupDef* def) { return def && (def->contentFlags & kGroupContentVisTray); }
bool isGeoGroup(const GroupDef* def) { return def && def->model; }
// Gives an empty string when the def, its file or the file's name is missing, so callers can test
// prefixes without null checks.
const char* fileOf(const GroupDef* def) { return def && def->file && def->file->fullName ? def->file->fullName : ""; }

void clearSelection() {
    EditSel& sel = editSel();
    // Goes from the end because each removal shifts the later entries down.
    for (int i = sel.count - 1; i >= 0; --i) editSelRemoveAt(i);
}

DefTracker* rootOf(DefTracker* t) {
    while (t && t->parent) t = t->parent;
    return t;
}

// Climbs from the last clicked piece while its parent is not opened and selects what it reaches
// under its top ancestor's id.
void reselectClicked() {
    DefTracker* clicked = editLastClicked();
    if (!clicked) return;
    DefTracker* t = editClimbClosed(clicked);
    DefTracker* top = rootOf(t);
    editSelectTracker(t, top ? top->id : 0, kEditSelAdd, 0);
}

void clearOpenedTree(DefTracker* t) {
    if (!t) return;
    // Clears the given tracker as well as everything below it, so closing a group also closes
    // groups opened inside it.
    t->flags &= ~(kTrackerEditorOpened | kTrackerEditorSelected);
    for (int i = 0; i < t->count; ++i) clearOpenedTree(&t->entries[i]);
}

}  // namespace

// ---- Permission checks

bool editCheckTracker(DefTracker* tracker, int mode) {
    // A null tracker passes, which lets an unset default parent through. The noerrcheck setting is
    // not consulted here; callers that honour it skip the call.
    if (!tracker) return true;
    // The property's mere presence on the piece or any ancestor refuses the edit, whatever its
    // value. This comes before the editorig test, so that mode does not lift it.
    for (const DefTracker* a = tracker; a; a = a->parent)
        if (a->def && groupDefFindProperty(a->def, "SharedFrom")) {
            if (!quiet(mode)) editAlert(kSharedLayer);
            return false;
        }
    const GroupDef* def = tracker->def;
    // The library rules below apply only to a def in use, with a name not starting with grp, whose
    // file lies in the library folder. Everything else is editable from here on.
    if (!groupDefInUse(def) || (def->name && nocase::startsWith(def->name, "grp")) ||
        !nocase::startsWith(fileOf(def), kEditLibraryFolder))
        return true;
    const EditState& s = editState();
    const bool ungroupable = (def->editFlags & kGroupEditUngroupable) != 0;
    if (s.editorig) {
        // Only an editorig value of exactly 1 is refused here; other nonzero values go on to the
        // question or pass.
        if (ungroupable && std::strstr(fileOf(def), "/omni") && s.editorig == 1) {
            if (!quiet(mode)) editAlert(kUseEditLib);
            return false;
        }
        // The question is asked even in quiet mode, which silences only the alerts.
        if (mode & kEditCheckAskLibrary) return yesNo(kAskLibrary);
        return true;
    }
    // Without editorig, an ungroupable piece or a tray may still be edited as a whole, provided
    // its parent is not itself a library group.
    if (ungroupable || isTray(def)) {
        const DefTracker* parent = tracker->parent;
        if (!parent || !groupDefIsObjectLibrary(parent->def)) return true;
    }
    if (!quiet(mode)) editAlert(kLibGroupOnly);
    return false;
}

bool editCheckSelection(int mode) {
    // This mode looks at the default parent alone and ignores what is selected.
    if (mode & kEditCheckDefaultParent) return editCheckTracker(editGroupTargets().groupUnder, mode);
    const EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i) {
        DefTracker* t = sel.entries[i].tracker;
        // Moving to the parent tests the group whose contents would change. A top-level entry has
        // no parent and is skipped.
        if (mode & kEditCheckParent) {
            if (!t || !t->parent) continue;
            t = t->parent;
        }
        // Stops at the first refusal, so a selection with several forbidden pieces raises one
        // alert, not one for each.
        if (!editCheckTracker(t, mode)) return false;
    }
    return true;
}

bool editCheckOneGroup() {
    const EditSel& sel = editSel();
    if (sel.count != 1) {
        editAlert(kOneGroupOnly);
        return false;
    }
    const GroupDef* def = sel.entries[0].tracker ? sel.entries[0].tracker->def : nullptr;
    // A group with its own model is refused unless it is also a tray.
    if (isGeoGroup(def) && !isTray(def)) {
        editAlert(kRootGeo);
        return false;
    }
    return true;
}

bool editCheckOneGroupCached(const char* prompt) {
    if (!editCheckOneGroup()) return false;
    // The one-group test has already run and is never skipped; only the permission check is saved
    // when the same prompt passed last. Prompts are compared by text, and a null prompt is checked
    // each time.
    if (editState().noerrcheck || (prompt && g_ops.lastPrompt == prompt)) return true;
    if (!editCheckSelection(0)) return false;
    g_ops.lastPrompt = prompt ? prompt : "";
    return true;
}

// ---- Open and close

void editOpenSelection() {
    EditState& s = editState();
    s.open = 0;
    EditSel& sel = editSel();
    // The trackers are gathered first because clearSelection empties the entries they are read
    // from.
    std::vector<DefTracker*> opened;
    for (int i = 0; i < sel.count; ++i) {
        DefTracker* t = sel.entries[i].tracker;
        if (!t || !t->def) continue;
        // Beacon groups stay closed unless noerrcheck is on.
        if (!s.noerrcheck && (t->def->contentFlags & kGroupContentBeacon)) continue;
        opened.push_back(t);
    }
    clearSelection();
    for (DefTracker* t : opened) {
        trackerOpen(t);
        t->flags |= kTrackerEditorOpened;
    }
    DefTracker* clicked = editLastClicked();
    if (!clicked) return;
    // When the clicked piece has just been opened and has children, nothing is selected again,
    // leaving its contents to be picked.
    if ((clicked->flags & kTrackerEditorOpened) && clicked->count > 0) return;
    reselectClicked();
}

void editCloseSelection() {
    EditState& s = editState();
    s.close = s.closeinst = 0;
    editSortSelection();
    EditSel& sel = editSel();
    // Closing acts on the parents: selecting a child closes the group around it. Top-level entries
    // contribute nothing.
    std::vector<DefTracker*> parents;
    for (int i = 0; i < sel.count; ++i)
        if (DefTracker* t = sel.entries[i].tracker)
            if (t->parent) parents.push_back(t->parent);
    clearSelection();
    // Siblings put the same parent in the list more than once; clearing it again changes nothing.
    for (DefTracker* p : parents) clearOpenedTree(p);
    s.selectionChanged = true;
    // With the parents no longer opened, the climb from the clicked piece can now end at the
    // closed group instead of the child.
    reselectClicked();
}

void editMouseWheelOpenClose(int wheelStep) {
    EditState& s = editState();
    s.mousewheelopenclose = 0;
    if (s.pan) return;
    if (g_gameVars.ortho) {
        // In the orthographic view the wheel zooms instead: a step of 2 lowers orthoZoom by 60.
        rdrViewFacts().orthoZoom -= 30 * wheelStep;
        return;
    }
    // A negative step opens; zero and positive steps close.
    if (wheelStep < 0)
        editOpenSelection();
    else
        editCloseSelection();
}

// ---- Tray swap, type and effect

void editTraySwap() {
    editState().trayswap = 0;
    char answer[256];
    if (!ask("Swap", g_ops.trayAnswer.c_str(), answer, sizeof answer)) return;
    g_ops.trayAnswer = answer;
    // Sends only the part after the last backslash, so trays\room1 becomes room1. The remembered
    // answer keeps the full text.
    const char* slash = std::strrchr(answer, '\\');
    editSendTraySwap(slash ? slash + 1 : answer);
    clearSelection();
    editWaitForServer(2);
}

void editSetTypeOrFx() {
    EditState& s = editState();
    // Read before both variables are cleared, since it decides how the chosen path is cut.
    const bool fx = s.setfx != 0;
    s.settype = s.setfx = 0;
    if (!editCheckOneGroup()) return;
    if (!s.noerrcheck && !editCheckSelection(0)) return;
    DefTracker* t = editSel().entries[0].tracker;
    GroupDef* def = t->def;
    const TwEditDialogs& d = twEditDialogs();
    char chosen[kEditPathSize];
    if (!VTR_HOOK_INSTALLED(d, openFile) || !d.openFile("*", def->type ? def->type : "", chosen, sizeof chosen)) return;
    const char* keep = chosen;
    // An effect keeps its path below the fx folder: C:\data\fx\fire\big.fx becomes fire\big.fx. A
    // type keeps only its file name. If the separator is not found, the whole choice is stored.
    if (fx) {
        if (const char* at = strstri(chosen, "\\fx\\")) keep = at + 4;
    } else if (const char* slash = std::strrchr(chosen, '\\')) {
        keep = slash + 1;
    }
    groupSetString(&def->type, keep);
    editSendUpdateTracker(t, def);
    clearSelection();
    editWaitForServer(2);
}

// ---- Rename

bool editGroupPrefix(const char* name, char* prefix, int size) {
    // The order matters: grp would match every longer prefix, so it comes last, and grpa comes
    // just before it.
    static const char* const kPrefixes[] = {"grpsound", "grplite", "grpcubemap", "grpvolume", "grpfog", "grpa", "grp"};
    for (const char* p : kPrefixes) {
        const char* after = groupNameAfterPrefix(p, name);
        if (!after) continue;
        // The prefix is cut from the name itself rather than taken from the table, so it keeps the
        // name's spelling.
        std::string cut(name, size_t(after - name));
        if (std::strcmp(p, "grpa") == 0) cut.resize(cut.size() - 1);   // "grpa" becomes "grp"
        std::snprintf(prefix, size_t(size), "%s", cut.c_str());
        return true;
    }
    return false;
}

// Returns null when the answer is acceptable. The length message still contains %d, which the
// caller has to fill in before showing it.
const char* editRenameRefusal(const char* answer) {
    static const char* const kBanned[] = {" ", "grp", "maps", "object_library", "&"};
    if (!answer || !answer[0]) return "No new name given";
    // Matches anywhere in the answer, so roadmaps is refused because it contains maps.
    for (const char* b : kBanned)
        if (strstri(answer, b))
            return "Just to be on the safe side, you can't have ' ', '&', 'Maps', 'grp', or 'object_library' "
                   "anywhere in your name";
    if (std::strlen(answer) > size_t(kEditRenameMax)) return "New name is %d characters max";
    return nullptr;
}

// The answer swamp after the prefix grpfog gives grpfog_swamp. When no prefix is recognised it
// returns false and leaves out untouched.
bool editRenamedName(const char* current, const char* answer, char* out, int size) {
    char prefix[256];
    if (!editGroupPrefix(current, prefix, sizeof prefix)) return false;
    std::snprintf(out, size_t(size), "%s_%s", prefix, answer);
    return true;
}

// The last step of both renaming and making a library piece. It checks nothing itself, so callers
// must have validated the name and the file.
void editDefRename(const char* newName, const char* libraryFile, GroupDef* def) {
    editSendUpdateDef(def, libraryFile, newName);
    clearSelection();
    editWaitForServer(2);
}

void editRenameSelection() {
    editState().name = 0;
    EditSel& sel = editSel();
    if (sel.count != 1) {
        editAlert("Need one group only selected to rename it");
        return;
    }
    GroupDef* def = sel.entries[0].tracker->def;
    if (!def || groupDefIsObjectLibrary(def) || isGeoGroup(def) || (def->name && std::strchr(def->name, '&'))) {
        editAlert("Can't rename geo-groups, library pieces, or things inside a library piece");
        return;
    }
    char prompt[512], answer[256];
    std::snprintf(prompt, sizeof prompt, "Rename %s to grp_XXXXXX", def->name ? def->name : "");
    if (!ask(prompt, "", answer, sizeof answer)) return;
    // Outer spaces are trimmed before the check, which refuses any space: " door " is accepted as
    // door, while "big door" is refused.
    std::string trimmed = answer;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(trimmed.begin());
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (const char* refusal = editRenameRefusal(trimmed.c_str())) {
        char text[256];
        if (std::strstr(refusal, "%d"))
            std::snprintf(text, sizeof text, "New name is %d characters max", kEditRenameMax);
        else
            std::snprintf(text, sizeof text, "%s", refusal);
        editAlert(text);
        return;
    }
    char name[512];
    if (!editRenamedName(def->name ? def->name : "", trimmed.c_str(), name, sizeof name)) {
        char text[512];
        std::snprintf(text, sizeof text, "Renaming '%s' Doesn't have a correct group name. I'm confused, and not doing it",
                      def->name ? def->name : "");
        editAlert(text);
        return;
    }
    const GroupDef* existing = groupDefFind(name);
    // A def that exists but is no longer referenced does not block the name.
    if (existing && groupDefCountReferences(existing) > 0) {
        editAlert(kNameUsed);
        return;
    }
    // The old name stays in the world's name table until the server's update renames the def:
    // the def's name is the table's own copy, and removing it would leave the def pointing at
    // freed text.
    editDefRename(name, fileOf(def), def);
}

// ---- Make library piece

const char* editMakeLibsTarget(const char* chosen, char* libraryFile, int fileSize, char* name, int nameSize) {
    // Backslashes become slashes first, so the splitting below needs to handle one separator. A
    // choice of City\Walls\BrickA under the library folder gives the file City/Walls/Walls.txt
    // there and the name BrickA.
    std::string path = chosen ? chosen : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string piece = slash == std::string::npos ? path : path.substr(slash + 1);
    if (nocase::startsWith(piece.c_str(), "grp")) return "Lib name can't start with \"grp\"";
    // Stricter than a rename: a loaded def blocks the name even when nothing references it, and so
    // does an entry in the object library.
    if (groupDefFind(piece.c_str()) || objectLibraryFindEntry(piece.c_str())) return kNameUsed;
    // Only a folder inside the data folder's library: no parent steps, no absolute paths.
    const char* lib = strstri(folder.c_str(), kEditLibraryFolder);
    if (!lib || lib != folder.c_str() || folder.find("..") != std::string::npos || piece.empty())
        return "Name must be under the object_library dir";
    // The library file is named after the folder holding it, so pieces chosen in one folder share
    // one file.
    const size_t last = folder.rfind('/');
    const std::string leaf = last == std::string::npos ? folder : folder.substr(last + 1);
    std::snprintf(libraryFile, size_t(fileSize), "%s/%s.txt", lib, leaf.c_str());
    std::snprintf(name, size_t(nameSize), "%s", piece.c_str());
    return nullptr;
}

void editMakeLibs() {
    editState().makelibs = 0;
    EditSel& sel = editSel();
    if (sel.count != 1) return;
    DefTracker* t = sel.entries[0].tracker;
    GroupDef* def = t->def;
    if (!def) return;
    std::string dir = fileOf(def);
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
    // The group's own folder and name, used to tell map groups from library pieces and to find
    // where the dialog starts.
    const std::string path = dir + "/" + (def->name ? def->name : "");
    if (t->parent) {
        editAlert("You can only makelibs on a root level group.");
        return;
    }
    // A group that bears its model's name is tied to that geometry and cannot be renamed.
    if (def->model && def->name && nocase::equal(def->name, def->model->name)) {
        editAlert("Can't rename geo-groups!");
        return;
    }
    char located[kEditMakeLibsPathSize];
    // A path outside maps only brings a warning, and the work goes on. The start path is then
    // replaced on each call, whereas for map groups it is set once and reused.
    if (!nocase::startsWith(path.c_str(), "maps")) {
        editAlert("Warning! You are renaming an existing library piece! This can cause terrible things to happen! Make "
                  "sure you know what you're doing!");
        if (fileLocateWrite(path.c_str(), located, sizeof located))
            std::snprintf(g_ops.makeLibsStart, sizeof g_ops.makeLibsStart, "%s", located);
    } else if (!g_ops.makeLibsStart[0] && fileLocateWrite(path.c_str(), located, sizeof located)) {
        std::snprintf(g_ops.makeLibsStart, sizeof g_ops.makeLibsStart, "%s", located);
    }
    std::string start = g_ops.makeLibsStart;
    if (!start.empty() && start.back() == '\\')
        start += "pick_a_name";
    else if (start.find("pick_a_name") == std::string::npos)
        start += "\\pick_a_name";
    const TwEditDialogs& d = twEditDialogs();
    char chosen[kEditMakeLibsPathSize];
    // With no dialog installed, or a cancelled one, nothing is sent.
    if (!VTR_HOOK_INSTALLED(d, saveFile) || !d.saveFile("*.txt", start.c_str(), chosen, sizeof chosen)) return;
    char file[kEditMakeLibsPathSize], name[256];
    if (const char* refusal = editMakeLibsTarget(chosen, file, sizeof file, name, sizeof name)) {
        editAlert(refusal);
        return;
    }
    editDefRename(name, file, def);
}

// ---- Active layer and default parent

void editSetActiveLayer() {
    editState().setactivelayer = 0;
    EditSel& sel = editSel();
    EditGroupTargets& g = editGroupTargets();
    if (sel.count == 0) {
        editClearActiveLayer();
        return;
    }
    if (sel.count > 1) {
        editAlert(kOneLayerOnly);
        return;
    }
    DefTracker* t = sel.entries[0].tracker;
    // Choosing a hidden layer clears the active layer instead of setting it.
    if (t->editInfo && (t->editInfo->editFlags & kTrackerEditHidden)) {
        editClearActiveLayer();
        return;
    }
    if (!editIsLayerDef(t->def)) {
        editAlert("Only layers can be set as the active layer!");
        return;
    }
    // A layer without children is refused unless it is a tray.
    if (t->def->count == 0 && !isTray(t->def)) {
        editAlert("Not good idea to set this as an active layer!");
        return;
    }
    g.activeLayer = t;
    g.activeLayerRootId = sel.entries[0].rootId;
    // The active layer also becomes the default parent, which is what the paste permission check
    // looks at.
    g.groupUnder = t;
}

void editSetParent() {
    editState().setparent = 0;
    EditSel& sel = editSel();
    EditGroupTargets& g = editGroupTargets();
    if (sel.count == 0) {
        // With nothing selected, the default parent falls back to the active layer, which may be
        // null.
        g.groupUnder = g.activeLayer;
        return;
    }
    if (sel.count > 1) {
        editAlert(kOneLayerOnly);
        return;
    }
    DefTracker* t = sel.entries[0].tracker;
    g.groupUnder = t;
    clearSelection();
    // Only a warning: the empty group has already been made the default parent. The tracker
    // pointer was taken before the selection was cleared, so it can still be read.
    if (t->def && t->def->count == 0 && !isTray(t->def)) editAlert("Not good idea to set this as a parent!");
}

// ---- Copy, cut, paste

void editCopyOrCut() {
    EditState& s = editState();
    // Must be read before the next line clears it, or a cut would be treated as a copy.
    const bool cut = s.cut != 0;
    s.copy = s.cut = 0;
    if (editSel().count == 0) return;
    // Copying is checked against the parents as well, the same as cutting.
    if (!s.noerrcheck && !editCheckSelection(kEditCheckParent)) return;
    editPlacementSetCut(cut);
    editPlacementClear();
    editTransform(nullptr);
}

void editPasteSelection() {
    EditState& s = editState();
    s.paste = 0;
    GroupDef* placement = editPlacementDef();
    // A placement def can be pasted with nothing selected.
    if (editSel().count == 0 && !placement) return;
    // The check concerns the group that receives the paste, not the selected pieces. When it
    // refuses, the patrol name still advances and the placement is still cleared.
    if (s.noerrcheck || editCheckSelection(kEditCheckDefaultParent)) {
        Mat4 transform;
        editGizmoTransform(transform);
        editPaste(editPlacementCut(), placement, transform);
        editTransformDelete();
    }
    editPatrolAdvance();
    editPlacementClear();
}

// ---- Quick object and patrol numbering

void editSetQuickObject() {
    EditState& s = editState();
    s.setquickobject = 0;
    EditSel& sel = editSel();
    // If the selection is not exactly one named group, the quick object stays the same and only a
    // patrol name moves on.
    if (sel.count == 1 && sel.entries[0].tracker && sel.entries[0].tracker->def &&
        sel.entries[0].tracker->def->name) {
        std::snprintf(s.quickplacementobject, sizeof s.quickplacementobject, "%s", sel.entries[0].tracker->def->name);
        // With quick placement on, the object keeps the selected piece's rotation; otherwise it
        // starts unrotated.
        if (s.quickplacement)
            copyMat3(s.quickRotation, sel.entries[0].tracker->mat);
        else
            identityMat3(s.quickRotation);
    }
    editPatrolAdvance();
}

void editPatrolAdvance() {
    char* name = editState().quickplacementobject;
    // The three starting markers lead to Patrol_2. After that the number rises by one: Patrol_2
    // gives Patrol_3 and Patrol_19 gives Patrol_20, where it stops.
    if (!std::strcmp(name, "Patrol_Circle") || !std::strcmp(name, "Patrol_OneWay") || !std::strcmp(name, "Patrol_PingPong")) {
        std::snprintf(name, kEditQuickObjectSize + 1, "Patrol_2");
        return;
    }
    int n = 0;
    char rest = 0;
    // The extra %c catches trailing text: Patrol_2b converts two items instead of one and is left
    // alone.
    if (std::sscanf(name, "Patrol_%d%c", &n, &rest) == 1 && n >= 2 && n <= 19)
        std::snprintf(name, kEditQuickObjectSize + 1, "Patrol_%d", n + 1);
}

// ---- Delete

void editDeleteConfirm() {
    EditState& s = editState();
    s.del = 0;
    EditSel& sel = editSel();
    if (sel.count == 0) return;
    if (!s.noerrcheck && !editCheckSelection(kEditCheckParent)) return;
    // Asks at most once, for the first childless piece inside a group whose name starts with an
    // underscore. Refusing cancels the whole delete, and accepting covers any further such pieces.
    for (int i = 0; i < sel.count; ++i) {
        const DefTracker* t = sel.entries[i].tracker;
        if (!t || !t->def || !t->def->name || t->def->name[0] != '_' || t->def->count != 0 || !t->parent) continue;
        char text[512];
        std::snprintf(text, sizeof text,
                      "You are about to delete a lowest-level underscore piece (%s).  Are you sure you want to do this?",
                      t->def->name);
        const bool yes = yesNo(text);
        inpClearMouseButtons();
        if (!yes) return;
        break;
    }
    editSendDelete();
}

void editLibDelete() {
    EditState& s = editState();
    if (!yesNo("Warning! Deleting a library piece could that's still used can cause lots of problems.\n OK to "
               "permanently delete library piece?")) {
        s.libdel = 0;
        return;
    }
    EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i) {
        GroupDef* def = sel.entries[i].tracker ? sel.entries[i].tracker->def : nullptr;
        if (!def) continue;
        const int uses = groupDefCountReferences(def);
        // A count of 0 or 1 lets the piece go; with 2 or more an alert gives the count and the def
        // is left unchanged.
        if (uses < 2) {
            // The in-use bits are cleared before the update is sent, so the def is sent already
            // marked as unused.
            def->stateFlags &= ~kGroupStateInUseMask;
            editSendUpdateDef(def, nullptr, nullptr);
        } else {
            char text[512];
            std::snprintf(text, sizeof text, "Cant delete %s from library because you have %d references to it in your map.",
                          def->name ? def->name : "", uses);
            editAlert(text);
        }
    }
    editSendDelete();
    s.libdel = 0;
}

// ---- Property clipboard

int editPropertyClipboardCount() { return int(g_ops.clipboard.size()); }
// An index out of range gives null. The clipboard keeps ownership, so the pointer is good only
// until the next copy.
const PropertyEnt* editPropertyClipboardAt(int i) {
    return i >= 0 && i < editPropertyClipboardCount() ? g_ops.clipboard[size_t(i)].prop : nullptr;
}

namespace {
void clipboardClear() {
    // The properties must be destroyed before the vector is emptied, since the elements hold bare
    // pointers.
    for (PropertyCopy& c : g_ops.clipboard) destroyPropertyEnt(c.prop);
    g_ops.clipboard.clear();
}
}  // namespace

void editCopyProperties() {
    editState().copyProperties = 0;
    EditSel& sel = editSel();
    if (sel.count == 0 || !sel.entries[0].tracker || !sel.entries[0].tracker->def) return;
    const GroupDef* def = sel.entries[0].tracker->def;
    // Tested before the clipboard is cleared, so copying from a group without properties keeps
    // what was copied earlier.
    if (!def->properties || stashGetValidElementCount(def->properties) == 0) return;
    clipboardClear();
    StashTableIterator it;
    stashGetIterator(def->properties, &it);
    StashElement element;
    int skipped = 0;
    while (stashGetNextElement(&it, &element)) {
        const auto* p = static_cast<const PropertyEnt*>(stashElementGetValue(element));
        // The clipboard holds 256 entries: more are refused, and said so, rather than written
        // past its end.
        if (int(g_ops.clipboard.size()) >= kEditPropertyClipboardMax) {
            // Counting goes on past the limit so the alert can give the number left out: 260
            // properties leave 4.
            ++skipped;
            continue;
        }
        // A separate copy, so later edits to the group do not reach the clipboard.
        PropertyEnt* copy = createPropertyEnt();
        propertyEntSet(copy, p->name, p->value, p->kind);
        g_ops.clipboard.push_back({p->name, copy});
    }
    if (skipped) {
        char text[256];
        std::snprintf(text, sizeof text, "Only %d properties fit the clipboard: %d were not copied.",
                      kEditPropertyClipboardMax, skipped);
        editAlert(text);
    }
}

void editPasteProperties() {
    editState().pasteProperties = 0;
    EditSel& sel = editSel();
    if (g_ops.clipboard.empty() || sel.count == 0 || !sel.entries[0].tracker || !sel.entries[0].tracker->def) return;
    DefTracker* t = sel.entries[0].tracker;
    GroupDef* def = t->def;
    // A group without properties gets a table first, along with the content flag that says it has
    // one.
    if (!def->properties) {
        def->properties = groupPropertiesCreate(kPropertyTableMinSlots);
        def->contentFlags |= kGroupContentProperties;
    }
    for (const PropertyCopy& c : g_ops.clipboard) {
        // A property of the same name is removed and destroyed before its replacement goes in.
        // Properties with other names stay, so pasting merges rather than replaces the table.
        void* old = nullptr;
        if (stashRemovePointer(def->properties, c.name.c_str(), &old) && old)
            destroyPropertyEnt(static_cast<PropertyEnt*>(old));
        // Each paste makes new copies that belong to the table, so the clipboard can be pasted
        // again.
        PropertyEnt* p = createPropertyEnt();
        propertyEntSet(p, c.prop->name, c.prop->value, c.prop->kind);
        stashAddPointer(def->properties, p->name, p, true);
    }
    editSendUpdateTracker(t, def);
}

// ---- Frame steps

void editPropertyClipboardStep() {
    const EditState& s = editState();
    // Copy runs before paste, so with both requested in one frame the paste uses the new copy.
    if (s.copyProperties) editCopyProperties();
    if (s.pasteProperties) editPasteProperties();
}

void editSelectionOpsStep() {
    EditState& s = editState();
    // Opening comes before closing, so if both are requested in one frame, closing works on what
    // opening left selected.
    if (s.open) editOpenSelection();
    if (s.close || s.closeinst) editCloseSelection();
    // The wheel movement is measured from its value at the start of the frame.
    if (s.mousewheelopenclose) editMouseWheelOpenClose(inpWheel() - inpWheelAtFrameStart());
    if (s.trayswap) editTraySwap();
    if (s.settype || s.setfx) editSetTypeOrFx();
    if (s.name) editRenameSelection();
    if (s.makelibs) editMakeLibs();
    if (s.setactivelayer) editSetActiveLayer();
    if (s.setparent) editSetParent();
    if (s.setquickobject) editSetQuickObject();
}

void editClipboardStep() {
    const EditState& s = editState();
    // Copy or cut is handled before paste, and delete after both, so requests made in the same
    // frame run in that order.
    if (s.copy || s.cut) editCopyOrCut();
    if (s.paste) editPasteSelection();
    if (s.del) editDeleteConfirm();
    if (s.libdel) editLibDelete();
}

void editSelOpsResetForTests() {
    // Must come before the reset, because replacing g_ops drops the property pointers without
    // destroying what they point to.
    clipboardClear();
    g_ops = Ops{};
}
