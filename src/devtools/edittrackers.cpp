// The tracker list, the property definitions and the editor's per-frame list step.
#include "devtools/edittrackers.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_set>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/staticdefine.h"
#include "devtools/editgizmo.h"
#include "devtools/editlib.h"
#include "devtools/editmenus.h"
#include "devtools/editmsg.h"
#include "devtools/editpick.h"
#include "devtools/editprops.h"
#include "devtools/editsel.h"
#include "devtools/editstate.h"
#include "devtools/tklist.h"
#include "devtools/tkmenu.h"
#include "file/conprint.h"
#include "file/foldercache.h"
#include "file/parsetable.h"
#include "textparser/parserload.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/tracker.h"

namespace {

constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStrings = TOK_FIXEDSTRING | INDIRECT | EARRAY;
constexpr uint32_t kList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;

// Type is stored as the integer paired with its word, so "Slider" in a definition reads as
// kPropSlider. A new kind needs a row here before a definition can name it.
constexpr StaticDefine kPropertyTypes[] = {
    staticDefineIntRows(),
    staticDefineInt("Category", kPropCategory),
    staticDefineInt("TextBox", kPropTextBox),
    staticDefineInt("ComboBox", kPropComboBox),
    staticDefineInt("RadioButtons", kPropRadioButtons),
    staticDefineInt("Slider", kPropSlider),
    staticDefineInt("IntegerSlider", kPropIntegerSlider),
    staticDefineInt("CheckBox", kPropCheckBox),
    staticDefineInt("CheckBoxList", kPropCheckBoxList),
    staticDefineInt("Button", kPropButton),
    staticDefineInt("ComboTextBox", kPropComboTextBox),
    staticDefineEnd(),
};

}  // namespace

#define PD(name, type, field, param, sub) {name, type, uint32_t(offsetof(EditPropertyDef, field)), param, sub, 0}
// The Property row names this same table as its sub-table, so definitions can nest to any depth.
// Offsets come from offsetof, so fields may be reordered in the struct without touching the rows,
// and the empty row ends the table.
const ParseTableRow ParseEditPropertyDef[] = {
    PD("Name", kText | STRUCTPARAM, name, 0, nullptr),
    PD("Type", TOK_INT, type, 0, kPropertyTypes),
    PD("Strings", kStrings, strings, 0, nullptr),
    PD("Callback", kText, callback, 0, nullptr),
    PD("ForceAutoSave", TOK_BOOLFLAG, forceAutoSave, 0, nullptr),
    PD("Min", TOK_INT, min, 0, nullptr),
    PD("Max", TOK_INT, max, 0, nullptr),
    PD("Property", kList, properties, sizeof(EditPropertyDef), ParseEditPropertyDef),
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef PD
const ParseTableRow ParseEditPropertyDefList[] = {
    {"Property", kList, uint32_t(offsetof(EditPropertyDefList, defs)), sizeof(EditPropertyDef),
     ParseEditPropertyDef, 0},
    {},
};

namespace {

// One instance holds everything that outlasts a call. The fill fields are scratch:
// editTrackerListFill sets them and emit reads and advances them through its recursion, so two
// fills must not overlap.
struct Trackers {
    // Property definitions.
    EditPropertyDefList file{};
    bool loaded = false;
    bool reload = false;
    bool watching = false;
    // Sorted view that owns nothing: it points into file.defs and at blank and other, so freeing
    // file leaves it dangling until sortDefs runs again.
    std::vector<EditPropertyDef*> defs;
    EditPropertyDef blank{}, other{};
    // The tracker list.
    EditTextList* list = nullptr;
    std::unordered_set<const DefTracker*> selected;
    std::vector<int> selectedLines;
    DefTracker* lastClicked = nullptr;
    // The fill in progress.
    int first = 0, last = 0, line = 0, range = 0, clickedLine = -1;
    EditListSlots* slots = nullptr;
    // Copy of lastClicked taken as the fill begins, because a click handled during the walk may
    // overwrite lastClicked while the shift range still needs the old anchor.
    DefTracker* lastClickedAtStart = nullptr;
    bool shift = false, control = false;
    int rootIndex = 0;
    int openGroupsLine = -1;
    bool started = false;
} g_t;

char g_blankName[] = " ";
char g_otherName[] = "Other...";

// Definitions without a name are left out, since the comparison reads the name. The two built-in
// entries are sorted in with the rest and are there even when the file gave nothing. The stable
// sort keeps names that differ only in case in file order.
void sortDefs() {
    g_t.defs.clear();
    for (int i = 0; i < eaSize(&g_t.file.defs); ++i)
        if (g_t.file.defs[i] && g_t.file.defs[i]->name) g_t.defs.push_back(g_t.file.defs[i]);
    g_t.blank.name = g_blankName;
    g_t.other.name = g_otherName;
    g_t.defs.push_back(&g_t.blank);
    g_t.defs.push_back(&g_t.other);
    std::stable_sort(g_t.defs.begin(), g_t.defs.end(), [](const EditPropertyDef* a, const EditPropertyDef* b) {
        return nocase::compare(a->name, b->name) < 0;
    });
}

// Just raises a flag. The reload frees every definition, so it waits for the start of the next
// editListPanelsUpdate, before the menus there run.
void propertiesChanged(const char* path, int) {
    if (path && nocase::endsWith(path, "properties.def")) editPropertyDefsRequestReload();
}

bool held(int which) {
    const EditEnvironment& env = editEnvironment();
    return VTR_CALL_HOOK(env, modifierHeld, which);
}

bool isWhite(uint32_t c) { return c == kEditTrackerWhite; }

void emit(DefTracker* t, int depth) {
    if (!t || !t->def) return;
    if (!t->def->name) {
        conPrintf("No def should be without a name!\n");
        return;
    }
    if (t == g_t.lastClickedAtStart && g_t.shift) ++g_t.range;
    const int line = ++g_t.line;
    const bool inRange = line >= g_t.first && line <= g_t.last;
    uint32_t colour = kEditTrackerWhite;
    if (inRange) {
        std::string text = editTrackerLineText(t, depth, &colour);
        EditTextList* list = g_t.list;
        if (list && list->hasMouse && list->hoverRow >= 0 && g_t.first + list->hoverRow == line) {
            colour = isWhite(colour) ? kEditTrackerHoverWhite : kEditTrackerHover;
            editDrawRuler(t->mat[3], nullptr);
        }
        if (g_t.selected.count(t)) {
            text += "*";
            colour = kEditTrackerWhite;
            g_t.selectedLines.push_back(line);
        }
        if (g_t.slots) g_t.slots->set(line - g_t.first, text, colour);
    } else if (g_t.selected.count(t)) {
        g_t.selectedLines.push_back(line);
    }
    // The fill has already consumed the click, so one made while waiting for the server is
    // dropped, not kept for later.
    if (!editState().waitingForServer) {
        const bool clicked = g_t.clickedLine >= 0 && line == g_t.clickedLine;
        if (clicked || g_t.range == 1) {
            editSetFrozen(t, false);
            if (clicked && g_t.shift) ++g_t.range;
            editSelectTracker(t, g_t.rootIndex, (g_t.shift || g_t.control) ? kEditSelAdd : kEditSelToggle, 0);
            // A tracker already selected when the fill began was turned white above, so clicking
            // it again leaves the range anchor where it was.
            if (clicked && !isWhite(colour)) g_t.lastClicked = t;
        }
    }
    if ((t->flags & kTrackerEditorOpened) && t->count > 0)
        for (int i = 0; i < t->count; ++i) emit(&t->entries[i], depth + 1);
}

// The depth-first line of a tracker among the opened groups (library pieces counted), -1 when
// it is not there.
int openGroupsLineOf(const DefTracker* t, const DefTracker* want, int* counter) {
    // Counts from 0 with no header line, and the counter is shared by all roots. With A opened
    // over B and C, then root D, the lines are A 0, B 1, C 2, D 3.
    if (!t || !t->def) return -1;
    const int line = (*counter)++;
    if (t == want) return line;
    if ((t->flags & kTrackerEditorOpened) && t->count > 0)
        for (int i = 0; i < t->count; ++i) {
            const int found = openGroupsLineOf(&t->entries[i], want, counter);
            if (found >= 0) return found;
        }
    return -1;
}

void startLists() {
    if (g_t.started) return;
    g_t.started = true;
    editCommandMenuCreate();
    editPropertyDefsLoad();
    if (!g_t.watching) {
        // The callback registers only where changed files are reported (not from shared memory).
        FolderCacheSetCallback(kFolderCacheReasonUpdated, "defs/properties.def", &propertiesChanged);
        g_t.watching = true;
    }
    g_t.list = editTrackerListCreate();
    if (g_t.list) {
        g_t.list->provider = &editTrackerListFill;
        g_t.list->selectedRows = &editTrackerListSelected;
    }
}

}  // namespace

// ---- Property definitions

bool editPropertyDefsParse(const char* text, EditPropertyDefList* out) {
    if (!out) return false;
    // Zeroed without freeing, so out must not still own an earlier result. The caller releases the
    // new one with editPropertyDefsFree.
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    return text && ParserReadText(text, ParseEditPropertyDefList, out);
}

void editPropertyDefsFree(EditPropertyDefList* list) {
    if (list) StructClearAndZero(ParseEditPropertyDefList, list, sizeof *list);
}

void editPropertyDefsLoad() {
    editPropertyDefsFree(&g_t.file);
    ParserLoadFiles(nullptr, kEditPropertiesFile, nullptr, PARSER_OPTIONALFILES | PARSER_QUIET | PARSER_NOVARIANTS,
                    ParseEditPropertyDefList, &g_t.file, nullptr, nullptr, nullptr);
    // Set whatever the parser returned, so a missing file is not read again on each
    // editPropertyDefs call.
    g_t.loaded = true;
    sortDefs();
}

void editPropertyDefsRequestReload() { g_t.reload = true; }

const std::vector<EditPropertyDef*>& editPropertyDefs() {
    if (!g_t.loaded) editPropertyDefsLoad();
    return g_t.defs;
}

// ---- The tracker list

std::string editTrackerLineText(const DefTracker* t, int depth, uint32_t* colour) {
    const GroupDef* def = t->def;
    // The last leading space is the slot for the + or - sign, so at least one is kept even at
    // depth 0. An opened root "Yard" at depth 2 reads " -Yard".
    std::string text(size_t(std::max(depth, 1)), ' ');
    text += def->name ? def->name : "";
    uint32_t c = kEditTrackerWhite;
    // Later tests win: frozen replaces hidden and the active layer replaces both, while a plain
    // layer takes its colour only if the line is still white.
    if (editIsHidden(t)) c = kEditTrackerHidden;
    if (editIsFrozen(t)) c = kEditTrackerFrozen;
    if (def->properties) {
        if (groupDefHasProperty(def, "Layer")) {
            if (editGroupTargets().activeLayer == t) {
                text += " Active";
                c = kEditTrackerActiveLayer;
            }
            text += " Layer";
            if (isWhite(c)) c = kEditTrackerLayer;
        } else {
            text += "#";
        }
    }
    if (def->count > 0) text[size_t(std::max(depth, 1)) - 1] = ((t->flags & kTrackerEditorOpened) && t->count > 0) ? '-' : '+';
    if (def->contentFlags & kGroupContentAmbient) text += "-AMB";
    if (def->stateFlags & kGroupStateTint) text += "-TINT";
    if ((def->stateFlags & (kGroupStateReplaceTex0 | kGroupStateReplaceTex1)) || eaSize(&def->texSwaps) > 0)
        text += "-TEX";
    const uint32_t fade = (def->editFlags & kGroupEditFadeNodeMask) >> kGroupEditFadeNodeShift;
    if (fade == 1) text += "-FADE";
    if (fade == 2) text += "-FADE2";
    if (def->contentFlags & kGroupContentNoFogClip) text += "-NOFOGCLIP";
    if (def->contentFlags & kGroupContentNoColl) text += "-NOCOLL";
    // Floats next to 1 are about 0.00000006 or more away, so this tolerance lets only exactly 1
    // pass without the mark.
    if (std::fabs(def->lodScale - 1.0f) >= 0.000000001f) text += "-LOD";
    if (colour) *colour = c;
    return text;
}

void editTrackerListFill(EditTextList* list, int first, int last, EditListSlots* slots, int* total, void*) {
    g_t.list = list;
    g_t.selected.clear();
    const EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i) g_t.selected.insert(sel.entries[i].tracker);
    g_t.selectedLines.clear();
    g_t.first = first;
    g_t.last = last;
    g_t.slots = slots;
    g_t.clickedLine = list && list->clickedRow >= 0 ? first + list->clickedRow : -1;
    // Cleared at once so that one click acts in one fill only.
    if (list) list->clickedRow = -1;
    if (first <= 0 && slots) slots->set(0 - first, kEditTrackersHeader, kEditTrackerHeaderColour);
    if (g_t.clickedLine == 0) {
        editClearActiveLayer();
        g_t.clickedLine = -1;
    }
    g_t.shift = held(1);
    g_t.control = held(0);
    g_t.lastClickedAtStart = g_t.lastClicked;
    g_t.range = 0;
    g_t.line = 0;
    const GroupInfo* info = groupInfo();
    for (int r = 0; info && r < info->refCount; ++r) {
        DefTracker* root = info->refs[r];
        if (!root) continue;
        // A Layer root starts the range afresh, so a shift range can't run from an earlier root
        // into a layer. Other roots carry the count on. At -1, the shift-click itself only brings
        // range to 0, so just the clicked line is selected.
        if (!g_t.lastClickedAtStart || !root->def)
            g_t.range = -1;
        else if (groupDefHasProperty(root->def, "Layer"))
            g_t.range = 0;
        g_t.rootIndex = r;
        emit(root, 2);
    }
    g_t.slots = nullptr;
    if (total) *total = g_t.line + 1;
    if (list && editState().setview && g_t.selectedLines.size() == 1) {
        const int visible = std::max(1, list->height / std::max(1, list->rowHeight));
        list->scroll = std::max(0, (g_t.selectedLines[0] - visible / 2) * list->rowHeight);
    }
}

// Reports what the latest fill gathered, so a selection changed during that fill shows up after
// the next one.
int editTrackerListSelected(EditTextList*, int* rows, int max, void*) {
    int n = 0;
    for (int line : g_t.selectedLines) {
        if (n >= max) break;
        rows[n++] = line;
    }
    return n;
}

DefTracker* editTrackerListLastClicked() { return g_t.lastClicked; }

// ---- The frame step

bool editListPanelsUpdate(bool mouseFree) {
    startLists();
    if (g_t.reload) {
        g_t.reload = false;
        conPrintf("ERRORLOG FILERELOAD: %s\n", kEditPropertiesFile);
        editPropertyDefsLoad();
    }
    editLibraryUpdate();
    const GroupInfo* info = groupInfo();
    editOpenGroupRowsBegin(std::max(0, g_t.openGroupsLine - kEditOpenGroupsAbove));
    for (int r = 0; info && r < info->refCount; ++r) editOpenGroupRows(r, info->refs[r], 0);
    editPropertiesMenuUpdate();
    bool over = false;
    for (int i = 0; i < kEditMenuTreesMax; ++i) {
        EditTextList* list = editListAt(i);
        if (!list) continue;
        // Without a free mouse the lists take no input but are still drawn.
        if (mouseFree) editListUpdate(list);
        editListDraw(list);
        over = over || list->hasMouse;
    }
    return over;
}

void editOpenGroupsScrollToSelection() {
    const EditSel& sel = editSel();
    if (sel.count <= 0) return;
    const GroupInfo* info = groupInfo();
    int counter = 0, line = -1;
    for (int r = 0; info && r < info->refCount && line < 0; ++r)
        line = openGroupsLineOf(info->refs[r], sel.entries[0].tracker, &counter);
    // A selection inside a closed group isn't found, and both scroll positions then stay as they
    // were.
    if (line < 0) return;
    g_t.openGroupsLine = line;
    if (g_t.list) g_t.list->scroll = std::max(0, line * g_t.list->rowHeight - g_t.list->height / 2);
}

int editOpenGroupsScrollLine() { return g_t.openGroupsLine; }

void editTrackersResetForTests() {
    // Must come before the assignment, which would overwrite the pointers to the parsed
    // definitions without freeing them. Clearing started makes the next frame step set the lists
    // up again.
    editPropertyDefsFree(&g_t.file);
    g_t = Trackers{};
}
