// The editor's context menus, the "Command" menu and the recent lists.
#include "devtools/editmenus.h"
#include "core/standin.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "anim/model.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "core/earray.h"
#include "devtools/editcmd.h"
#include "devtools/editdestruct.h"
#include "devtools/editfiles.h"
#include "devtools/editlib.h"
#include "devtools/editstate.h"
#include "devtools/tkmenu.h"
#include "file/parsetable.h"
#include "file/regreader.h"
#include "platform/settingsstore.h"
#include "renderer/modelsetup.h"
#include "renderer/texbind.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/parserload.h"
#include "ui/uitoolkit.h"
#include "world/group.h"
#include "world/texswap.h"
#include "world/tracker.h"

namespace {

constexpr size_t kMenuFileMax = 1 << 20;   // a developer's file; more is cut

// Both strings belong to the struct that the parse tables fill. editMenuParseCustom copies them
// into std::string before it clears the file struct, so these pointers must not be kept past that
// call.
struct CustomEntry {
    char* text;
    char* command;
};
struct CustomFile {
    CustomEntry** entries;
};
constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;

}  // namespace

// Text and Command are both positional, so the order of these two rows decides which value on an
// entry's line goes to which field. The "\n" row is the end token, and the empty row closes the
// table.
const ParseTableRow ParseEditMenuEntry[] = {
    {"Text", kText | STRUCTPARAM, uint32_t(offsetof(CustomEntry, text)), 0, nullptr, 0},
    {"Command", kText | STRUCTPARAM, uint32_t(offsetof(CustomEntry, command)), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};
// Repeated Entry keywords gather into one array of pointers, which is why the field carries EARRAY
// as well as the size and table of the element.
const ParseTableRow ParseEditMenuFile[] = {
    {"Entry", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, uint32_t(offsetof(CustomFile, entries)), sizeof(CustomEntry),
     ParseEditMenuEntry, 0},
    {},
};

namespace {

// The one shared state of the menus. Once buildContext has run, the toolkit menus hold the address
// of each EditMenuRow in main and object, including the rows inside submenus. From then on,
// adding, removing or moving rows would leave the callbacks with dangling pointers. The x and y
// are the place of the last editMenuOpen call, kept for cmdParse.
struct Menus {
    std::vector<EditMenuRow> main, object;
    bool mainBuilt = false, objectBuilt = false;
    ContextMenu* mainMenu = nullptr;
    ContextMenu* objectMenu = nullptr;
    std::string filePath;
    Menu* command = nullptr;
    RecentList* maps = nullptr;
    int x = 0, y = 0;
} g_m;

EditState& st() { return editState(); }

// The one selected piece's def, or none.
const GroupDef* single() {
    // Null covers several cases alike: nothing selected, more than one piece selected, an entry
    // without a tracker, and a tracker without a def. The row tests and labels below lean on that,
    // so each needs just one null check.
    const EditSel& sel = editSel();
    if (sel.count != 1 || !sel.entries[0].tracker) return nullptr;
    return sel.entries[0].tracker->def;
}
const Model* singleModel() {
    const GroupDef* def = single();
    return def ? def->model : nullptr;
}

// Like the tests that follow, this matches the signature of EditMenuRow::enabled, whose argument
// is the row's param. It has no use for the param and reads the selection anew on each call, so a
// row follows the selection without being rebuilt. Either of the two bits is enough.
bool hasLight(int) {
    const GroupDef* d = single();
    return d && (d->contentFlags & (kGroupContentAmbient | kGroupContentOmni));
}
bool hasCubemap(int) {
    const GroupDef* d = single();
    return d && (d->contentFlags & kGroupContentCubemap);
}
bool hasReplaceTex(int) {
    const GroupDef* d = single();
    return d && (d->stateFlags & (kGroupStateReplaceTex0 | kGroupStateReplaceTex1));
}
// Looks at the def's own swaps only; those of its parents, which modelBinding does apply, do not
// make this group appear.
bool hasSwaps(int) {
    const GroupDef* d = single();
    return d && eaSize(&d->texSwaps) > 0;
}
bool hasTint(int) {
    const GroupDef* d = single();
    return d && (d->stateFlags & kGroupStateTint);
}
bool hasFog(int) {
    const GroupDef* d = single();
    return d && (d->contentFlags & kGroupContentFog);
}
bool hasSound(int) {
    const GroupDef* d = single();
    return d && (d->stateFlags & kGroupStateSound);
}
bool hasType(int) {
    const GroupDef* d = single();
    return d && d->type && d->type[0];
}
bool hasVolume(int) {
    const GroupDef* d = single();
    return d && (d->contentFlags & kGroupContentVolume);
}
bool hasLods(int) {
    const Model* m = singleModel();
    return m && m->lodInfo;
}
bool isLibrary(int) {
    const GroupDef* d = single();
    return d && groupDefIsObjectLibrary(d);
}
bool hasModel(int) { return singleModel() != nullptr; }
bool oneSelected(int) { return single() != nullptr; }
// Here the param matters: it is the index in the recent list. A list shorter than the fixed number
// of rows hides the surplus ones, because editRecentMap returns null out of range.
bool recentShown(int n) { return editRecentMap(n) != nullptr; }

// Shows the file name only, so "maps/city/a.txt" gives "a.txt"; a path without a slash is shown
// whole.
std::string recentLabel(int n) {
    const char* map = editRecentMap(n);
    if (!map) return "";
    const char* slash = std::strrchr(map, '/');
    return slash ? slash + 1 : map;
}
// The result is appended to the row's text, hence the leading space: "Autosave" becomes "Autosave
// OFF..." or, with a period of five minutes, "Autosave ON: 5m". The integer division drops any
// part of a minute.
std::string autosaveLabel(int) {
    char text[64];
    if (st().autosave)
        std::snprintf(text, sizeof text, " ON: %lldm", static_cast<long long>(st().autosavePeriodMs / kEditMinuteMs));
    else
        std::snprintf(text, sizeof text, " OFF...");
    return text;
}

// A null command becomes an empty string, as a std::string must not be assigned from null. An
// empty command is what marks a heading or a separator in editMenuItemState. The flag is kept as a
// pointer and read at display time, so it must outlive the row; the callers pass fields of the
// editor state.
EditMenuRow row(const char* text, const char* command, int32_t* flag = nullptr) {
    EditMenuRow r;
    r.text = text;
    r.command = command ? command : "";
    r.flag = flag;
    return r;
}
// The row has no command of its own. Having a non-empty submenu is what makes it count as active,
// and buildContext gives it no run callback.
EditMenuRow sub(const char* text, std::vector<EditMenuRow> rows) {
    EditMenuRow r;
    r.text = text;
    r.submenu = std::move(rows);
    return r;
}
// The test replaces whatever test the row itself had, but a child that already has its own keeps
// it. Only the direct children are reached, so deeper submenus would need their own tests.
EditMenuRow when(EditMenuRow r, bool (*test)(int)) {
    r.enabled = test;
    for (EditMenuRow& s : r.submenu)
        if (!s.enabled) s.enabled = test;
    return r;
}

// The burn speed follows the row's name.
EditMenuRow speedRow() {
    // The label is a function and not fixed text because the speed can change after the rows are
    // built; it is asked for each time the row's text is made.
    EditMenuRow r = row("Speed", "speed 1");
    r.label = [](int) { return std::string(editDestructSpeedLabel()); };
    return r;
}

// A quick group: its rows and the closing separator, shown when the test holds.
void quick(std::vector<EditMenuRow>* out, bool (*test)(int), std::vector<EditMenuRow> rows) {
    // The separator gets the same test as its group, so a hidden group does not leave a stray line
    // behind.
    for (EditMenuRow& r : rows) out->push_back(when(std::move(r), test));
    out->push_back(when(row("-", nullptr), test));
}

// Runs once, on the first call of editMainMenuRows. The quick groups come first, so what applies
// to the selected piece stands at the top of the menu. The flag pointers lead into the object
// returned by editState(), which has to stay at one address for as long as the rows live.
void buildMain() {
    EditState& s = st();
    std::vector<EditMenuRow>& m = g_m.main;
    // Rows whose command starts with "++" can carry a flag, which editMenuItemText reads to add
    // the "on" suffix. Without the flag the command still runs but the row shows no state, as with
    // "++beaconradii" and "++plane" further down.
    quick(&m, &hasLight,
          {row("Set Ambient", "setambient 1"), row("Remove Ambient", "unsetambient 1"), row("maxbright", "maxbright 1"),
           row("Light Color", "lightcolor 1"), row("Light Size", "++lightsize", &s.lightsize)});
    quick(&m, &hasCubemap, {row("Adjust Cubemap", "adjustcubemap 1")});
    quick(&m, &hasReplaceTex,
          {row("Replace Tex1", "replacetex1 1"), row("Replace Tex2", "replacetex2 1"), row("Remove Tex", "removetex 1")});
    quick(&m, &hasSwaps, {row("Texture Swap", "textureswap 1")});
    quick(&m, &hasTint, {row("Tint Color 1", "tintcolor1 1"), row("Tint Color 2", "tintcolor2 1")});
    quick(&m, &hasFog,
          {row("Fog Near Distance", "fognear 1"), row("Fog Far Distance", "fogfar 1"), row("Fog Color 1", "fogcolor1 1"),
           row("Fog Color 2", "fogcolor2 1"), row("Fog Size", "++fogsize", &s.fogsize),
           row("Fog Fade Speed", "fogspeed 1")});
    quick(&m, &hasSound,
          {row("Sound Volume", "soundvol 1"), row("Sound Size", "++soundsize", &s.soundsize),
           row("Sound Ramp", "soundramp 1"), row("Sound Name", "soundname 1"), row("Sound Find", "soundfind 1"),
           row("Sound Exclude", "soundexclude 1"), row("Sound Script", "soundscript 1")});
    quick(&m, &hasType, {row("Set Type...", "settype 1"), row("Set FX...", "setfx 1")});
    quick(&m, &hasVolume, {row("Set Volume Size...", "boxscale 1")});
    quick(&m, &hasLods, {row("Edit LODs...", "editlods")});
    quick(&m, &isLibrary, {row("Find In Library", "findlibpiece")});

    std::vector<EditMenuRow> recent;
    // Counts down, so list entry 4 is the top row and entry 0 the bottom one. All five rows are
    // made whatever the list holds now, and recentShown decides on display, so maps added later
    // appear without a rebuild.
    for (int n = 4; n >= 0; --n) {
        // The temporary string is gone at the end of this statement, which is fine because row
        // copies the command. The text stays empty since recentLabel supplies the whole name.
        EditMenuRow r = row("", ("loadRecent " + std::to_string(n)).c_str());
        r.param = n;
        r.enabled = &recentShown;
        r.label = &recentLabel;
        recent.push_back(r);
    }
    EditMenuRow autosave = row("Autosave", "++autosave");
    autosave.label = &autosaveLabel;
    m.push_back(sub("File", {sub("Load Recent", recent), row("Load...", "load 1"), row("Import...", "import 1"),
                             row("New", "new 1"), row("Save (F7)", "save 1"), row("Save Selection...", "savesel 1"),
                             row("Export Selection To VRML...", "exportsel 1"), row("Save As...", "saveas 1"),
                             row("Scene File...", "scenefile 1"), row("Loadscreen...", "loadscreen 1"),
                             row("Client Save", "clientsave 1"), autosave}));
    m.push_back(sub(
        "Group",
        {sub("LOD Parameters",
             {row("Copy AutoLOD Trick", "copyAutoLodParams"), row("Scale...", "lodscale 1"),
              row("Far Distance...", "lodfar 1"), row("Farfade...", "lodfarfade 1"), row("Disable", "loddisable 1"),
              row("Enable", "lodenable 1"), row("Fade Node", "lodfadenode 1"), row("Fade Node 2", "lodfadenode2 1")}),
         row("Group (&g)", "group 1"), row("Ungroup (&u)", "ungroup 1"), row("Delete (del)", "del 1"),
         row("libdel", "libdel 1"), row("Open (&[)", "open 1"), row("Close (&])", "close 1"),
         row("Set As Parent", "setparent 1"), row("Attach", "attach 1"), row("Detach", "detach 1"),
         row("Name...", "name 1"), row("Make Libs", "makelibs 1"), row("Save Libs...", "savelibs 1"),
         row("Set Pivot (F8)", "setpivot 1"), row("Set Type...", "settype 1"), row("Set FX...", "setfx 1"),
         row("Tray Swap", "trayswap 1"), row("Set NoFogClip", "noFogClip 1"), row("Set NoColl", "editNoColl 1"),
         row("Make Lib Piece into Costume", "makeDestructibleObject")}));
    m.push_back(sub(
        "Adjust",
        {sub("Beacons", {row("Name", "beaconname 1"), row("Size (&b)", "++beaconsize", &s.beaconsize),
                         row("Show Connection", "showconnection 1"), row("Radii", "++beaconradii"),
                         row("Select (&0)", "++beaconselect", &s.beaconselect)}),
         sub("Light", {row("Ambient", "setambient 1"), row("Remove Ambient", "unsetambient 1"),
                       row("maxbright", "maxbright 1"), row("Color", "lightcolor 1"),
                       row("Size", "++lightsize", &s.lightsize)}),
         sub("Volume", {row("Set Volume Size...", "boxscale 1")}),
         sub("Fog", {row("Near Distance", "fognear 1"), row("Far Distance", "fogfar 1"), row("Color 1", "fogcolor1 1"),
                     row("Color 2", "fogcolor2 1"), row("Size", "++fogsize", &s.fogsize),
                     row("Fade Speed", "fogspeed 1")}),
         sub("Tint", {row("Color 1", "tintcolor1 1"), row("Color 2", "tintcolor2 1")}),
         sub("Texture", {row("Replace Tex1", "replacetex1 1"), row("Replace Tex2", "replacetex2 1"),
                         row("Remove Tex", "removetex 1"), row("Texture Swap", "textureswap 1"),
                         row("Edit TexWord", "editTexWord")}),
         sub("Sound", {row("Volume", "soundvol 1"), row("Size", "++soundsize", &s.soundsize),
                       row("Ramp", "soundramp 1"), row("Name", "soundname 1"), row("Find", "soundfind 1"),
                       row("Exclude", "soundexclude 1"), row("Script", "soundscript 1")}),
         sub("Properties", {row("Add (&a)", "addProp 1"), row("Remove", "removeProp 1"),
                            row("Show As Radius", "showAsRadius 1"), row("Show As String", "showAsString 1"),
                            row("Copy", "copyProperties 1"), row("Paste", "pasteProperties 1")}),
         sub("Burning Buildings", {row("Destroy", "destroy 1"), row("Repair", "repair 1"), speedRow(),
                                   row("Stop", "stop 1")})}));
    m.push_back(sub(
        "Select",
        {row("Cut (&x)", "cut 1"), row("Copy (&c)", "copy 1"), row("Paste (&v)", "paste 1"),
         row("Undo (F12)", "undo 1"), row("Select All", "selectall 1"),
         when(row("Select All Instances Of This Object", "selectallinstancesoffthisobject 1"), &hasModel),
         row("Unselect (ESC)", "unsel 1"), row("Hide (&h)", "hide 1"), row("Hide Others", "hideothers 1"),
         row("Unhide All (&j)", "unhide 1"), row("Freeze", "freeze 1"), row("Freeze Others", "freezeothers 1"),
         row("Unfreeze All", "unfreeze 1"), row("Invert Selection", "invertSelection 1"), row("Search", "search 1"),
         row("Set View (ALT)", "setview 1"), row("Ground Snap (&z)", "groundsnap 1"),
         row("Slope Snap", "slopesnap 1"), row("Select Contents", "selcontents 1"),
         row("Set Quick Object (&6)", "setquickobject 1"), row("Toggle Quickplace (&7)", "togglequickplace 1")}));
    m.push_back(sub(
        "Knobs",
        {sub("Edit", {row("Position/Rotation (&q)", "++posrot", &s.posrot),
                      row("Increase Grid Size (&m)", "gridsize"), row("Decrease Grid Size (&n)", "gridshrink"),
                      row("Working Plane (TAB)", "++plane"), row("Snap Type (&s)", "++snaptype", &s.snaptype),
                      row("NoSnap (F5)", "++nosnap", &s.nosnap), row("SnapToVert (F6)", "++snaptovert", &s.snaptovert),
                      row("Axis (1/2/3)", "++singleaxis"), row("Local Rotation", "++localrot", &s.localrot),
                      row("Use Object Axes", "++useObjectAxes", &s.useObjectAxes),
                      row("Zero Grid", "++zerogrid", &s.zerogrid), row("Snap3", "++snap3", &s.snap3)}),
         sub("Misc", {row("Show All", "++showall", &s.showall), row("Edit Original", "++editorig", &s.editorig),
                      row("Edit Lib", "editlib"), row("Toggle Show Fog", "++showfog", &s.showfog),
                      row("Toggle Show Vis", "++showvis", &s.showvis),
                      row("Ignore Tray", "++ignoretray", &s.ignoretray),
                      row("Color By Number", "++colorbynumber", &s.colorbynumber),
                      row("Color Memory", "++colormemory", &s.colormemory),
                      row("Toggle Object Info (&o)", "++objinfo", &s.objinfo),
                      row("Toggle No Error Check", "++noerrcheck", &s.noerrcheck),
                      row("Profiler", "++profiler", &s.profiler),
                      row("Camera Placement", "++cameraPlacement", &s.cameraPlacement),
                      row("Live Tray Linking", "++liveTrayLink", &s.liveTrayLink),
                      row("Show Group Bounds", "++showGroupBounds", &s.showGroupBounds),
                      row("Hide Collision Volumes", "++hideCollisionVolumes", &s.hideCollisionVolumes)})}));

    // The user's own rows.
    std::ifstream in(editMenuFilePath(), std::ios::binary);
    // A file that cannot be opened is no error; the menu just has no "Custom" submenu. The file is
    // read during this one build, so editMenuSetFilePath has to be called before the rows are
    // first asked for to have an effect on them.
    if (in) {
        // The extra parentheses round the first iterator keep this from being read as the
        // declaration of a function named text.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The cut is made before parsing and goes by bytes, so it can fall in the middle of an
        // entry.
        if (text.size() > kMenuFileMax) text.resize(kMenuFileMax);
        std::vector<EditMenuRow> custom;
        // These rows have neither a test nor a flag, so they show whatever is selected. One
        // without a command appears like a heading and does nothing when run.
        for (const auto& e : editMenuParseCustom(text.c_str())) custom.push_back(row(e.first.c_str(), e.second.c_str()));
        if (!custom.empty()) m.push_back(sub("Custom", custom));
    }
    g_m.mainBuilt = true;
}

std::string defNameLabel(int) {
    const GroupDef* d = single();
    return d && d->name ? d->name : "NONE";
}
// Gives the model's name and, in brackets, the file without its folders: name "box" in
// "props/crate.geo" reads "box (crate.geo)". Null strings are replaced by empty ones, since a
// std::string cannot be built from null.
std::string modelLabel(int) {
    const Model* m = singleModel();
    if (!m) return "";
    const char* file = m->fileName ? m->fileName : "";
    const char* slash = std::strrchr(file, '/');
    return std::string(m->name ? m->name : "") + " (" + (slash ? slash + 1 : file) + ")";
}
// The trick's name comes from a hook that fills the two pointers; the file is asked for but not
// shown. They start as null, so no model, no answer from the hook and an answer without a trick
// all end in "NONE".
std::string trickLabel(int) {
    const Model* m = singleModel();
    const char* file = nullptr;
    const char* trick = nullptr;
    const EditCmdHooks& h = editCmdHooks();
    if (m && VTR_CALL_HOOK(h, trickSource, m, &file, &trick) && trick) return trick;
    return "NONE";
}
// The selected piece's binding n as drawn, with its name after the replacements and swaps.
const TexBind* singleBinding(int n, std::string* name = nullptr) {
    const EditSel& sel = editSel();
    return sel.count == 1 ? editMenuBinding(sel.entries[0].tracker, n, name) : nullptr;
}
bool bindingShown(int n) { return singleBinding(n) != nullptr; }
// When there is no such binding the string is never written and the label stays empty, so the
// return value can be ignored here.
std::string bindingLabel(int n) {
    std::string name;
    singleBinding(n, &name);
    return name;
}
// The mode is taken out of the blend value by blendModeOf, while the three marks are separate bits
// in the same value. They are tested one by one, so several can follow the name.
std::string blendLabel(int n) {
    const TexBind* b = singleBinding(n);
    if (!b) return "";
    std::string text = rtBlendModeName(blendModeOf(b->blend));
    if (b->blend & kBlendFlagSM) text += " (SINGLE MATERIAL)";
    if (b->blend & kBlendFlagBldg) text += " (BUILDING)";
    if (b->blend & kBlendFlagOTM) text += " (OLD TINT)";
    return text;
}
// A layer row's parameter: the layer times 8 plus the binding.
constexpr int layerParam(int layer, int n) { return layer * 8 + n; }
// Undoes layerParam: layer 3 of binding 5 is 3 * 8 + 5 = 29, and 29 / 8 is 3 while 29 % 8 is 5.
// This holds as long as bindings stay in 0 to 7.
bool layerShown(int param) {
    const int layer = param / 8;
    const TexBind* b = singleBinding(param % 8);
    if (!b || !b->layers[layer]) return false;
    // This is a range test on the layer constants, so it hides every layer numbered from
    // kLayerMask to kLayerDualColor2. Renumbering them or putting a new layer in between changes
    // which rows a single material shows.
    if ((b->blend & kBlendFlagSM) && layer >= kLayerMask && layer <= kLayerDualColor2) return false;
    if ((b->blend & kBlendFlagBldg) && (layer == kLayerBase2 || layer == kLayerBumpMap2 || layer == kLayerDualColor2))
        return false;
    return true;
}
// The row's own text, such as "Base1: ", goes in front of this name. An empty layer gives an empty
// name, though layerShown already hides that row.
std::string layerLabel(int param) {
    const TexBind* b = singleBinding(param % 8);
    const BasicTexture* t = b ? b->layers[param / 8] : nullptr;
    return t && t->name ? t->name : "";
}

// The layer rows in menu order: text and layer.
constexpr struct {
    const char* text;
    int layer;
} kLayerRows[] = {
    {"Base1: ", kLayerBase1}, {"Mul1:  ", kLayerMultiply1}, {"Bump1: ", kLayerBumpMap1},
    {"Dual1: ", kLayerDualColor1}, {"AddGlow: ", kLayerAddGlow1}, {"Mask:  ", kLayerMask},
    {"Base2: ", kLayerBase2}, {"Mul2:  ", kLayerMultiply2}, {"Bump2: ", kLayerBumpMap2},
    {"Dual2: ", kLayerDualColor2}, {"Cubemap: ", kLayerCubeMap},
};

// Runs once, like buildMain, and bakes in nothing about the current selection: tests and labels
// look it up on display. The pattern is a heading without a command followed by a row whose whole
// text comes from its label.
void buildObject() {
    std::vector<EditMenuRow>& o = g_m.object;
    o.push_back(when(row("Group", nullptr), &oneSelected));
    EditMenuRow name = when(row("", "setview 1"), &oneSelected);
    name.label = &defNameLabel;
    o.push_back(name);
    o.push_back(when(row("Model", nullptr), &hasModel));
    EditMenuRow model = when(row("", "editModel"), &hasModel);
    model.label = &modelLabel;
    o.push_back(model);
    o.push_back(when(row("Trick", nullptr), &hasModel));
    EditMenuRow trick = when(row("", "editTrick"), &hasModel);
    trick.label = &trickLabel;
    o.push_back(trick);
    o.push_back(when(row("Materials", nullptr), &hasModel));
    // Eight submenus are made for any model, and bindingShown hides those the model lacks. The
    // limit is tied to the 8 in layerParam, layerShown and layerLabel; with a binding of 8 or more
    // the packed parameters would run into the next layer.
    for (int n = 0; n < 8; ++n) {
        EditMenuRow edit = row("Edit ", ("editTexBind " + std::to_string(n)).c_str());
        edit.label = &bindingLabel;
        edit.param = n;
        // No command, so the blend mode is shown for information only and cannot be run.
        EditMenuRow blend = row("", nullptr);
        blend.label = &blendLabel;
        EditMenuRow binding = sub("", {edit, row("-", nullptr), blend});
        binding.enabled = &bindingShown;
        binding.label = &bindingLabel;
        binding.param = n;
        // Must come before the layer rows are added. It sets the same test and the plain binding
        // number on each row present so far, and would overwrite the packed parameter and the
        // layerShown test of the layer rows.
        for (EditMenuRow& r : binding.submenu) {
            r.enabled = &bindingShown;
            r.param = n;
        }
        for (const auto& l : kLayerRows) {
            // Layer and binding are written next to each other as digits: layer 2 of binding 5
            // gives "editMaterial 25" and layer 10 of it "editMaterial 105". The last digit is the
            // binding, which works because n has a single digit.
            EditMenuRow layer = row(l.text, ("editMaterial " + std::to_string(l.layer) + std::to_string(n)).c_str());
            layer.enabled = &layerShown;
            layer.label = &layerLabel;
            layer.param = layerParam(l.layer, n);
            binding.submenu.push_back(layer);
        }
        o.push_back(binding);
    }
    g_m.objectBuilt = true;
}

// Binding n of the model, renamed by the tracker's defs when one is given.
const TexBind* modelBinding(const Model* m, const DefTracker* tracker, int n, std::string* name);

}  // namespace

// Without a tracker or def it returns null and leaves the name as it was. modelBinding does the
// remaining checks, including that of a def with no model.
const TexBind* editMenuBinding(const DefTracker* tracker, int n, std::string* name) {
    return tracker && tracker->def ? modelBinding(tracker->def->model, tracker, n, name) : nullptr;
}

namespace {
const TexBind* modelBinding(const Model* m, const DefTracker* tracker, int n, std::string* name) {
    // Every way out here leaves *name untouched, so callers must start with a string that makes
    // sense on failure. The index is checked against the render data's count before the array is
    // read.
    if (!m || !m->render || n < 0 || n >= m->render->count || !m->render->binds[n]) return nullptr;
    const TexBind* bind = m->render->binds[n];
    std::string text = bind->name ? bind->name : "";
    // A replaceable texture takes the nearest def's replacement above it, then every def's swaps
    // from the piece up, in order.
    if (bind->layers[kLayerBase1] && (bind->layers[kLayerBase1]->flags & kTexReplaceableFlag))
        for (const DefTracker* t = tracker; t; t = t->parent)
            if (t->def && t->def->replaceTex[0] && t->def->replaceTex[0][0]) {
                text = t->def->replaceTex[0];
                break;
            }
    // With no tracker this loop and the one above do nothing, and the binding keeps its own name.
    for (const DefTracker* t = tracker; t; t = t->parent)
        for (int i = 0; t->def && i < eaSize(&t->def->texSwaps); ++i) {
            const TexSwap* swap = t->def->texSwaps[i];
            // Each swap is compared with the name as changed so far, so swaps chain: with A to B
            // on the piece and B to C on its parent, a texture A ends up as C. In the opposite
            // order it would stop at B. The comparison is exact, including case.
            if (swap && swap->source && swap->dest && text == swap->source) text = swap->dest;
        }
    // The lookup is needed only when the name really changed. If no composite of the new name is
    // found, the original binding is returned together with the new name, so the two need not
    // agree.
    if (text != (bind->name ? bind->name : "")) {
        if (const TexBind* found = texFindComposite(text.c_str())) {
            bind = found;
            if (bind->name) text = bind->name;
        }
    }
    if (name) *name = text;
    return bind;
}
}  // namespace

// The selection matters only if the single selected piece uses this very model; then its
// replacements and swaps apply. For any other model the tracker is dropped, so that one piece's
// swaps are not applied to an unrelated model.
const TexBind* editModelBinding(const Model* model, int n, std::string* name) {
    const EditSel& sel = editSel();
    const DefTracker* t = sel.count == 1 ? sel.entries[0].tracker : nullptr;
    return modelBinding(model, t && t->def && t->def->model == model ? t : nullptr, n, name);
}

int editModelBindingCount(const Model* model) { return model && model->render ? model->render->count : 0; }

namespace {

// Searches depth first, testing a row before its submenu, and the first match wins. In the main
// menu "Set Type..." therefore finds the quick row, not the one under "Group". It compares the
// stored text, without label or "on" suffix. The pointer leads into the vector and is good only
// while that is unchanged.
EditMenuRow* findIn(std::vector<EditMenuRow>& rows, const std::string& text) {
    for (EditMenuRow& r : rows) {
        if (r.text == text) return &r;
        if (EditMenuRow* f = findIn(r.submenu, text)) return f;
    }
    return nullptr;
}

// The toolkit's callbacks carry an untyped pointer. It is the row address handed over in
// buildContext, so the cast back must stay in step with what is passed there.
int stateOf(void* r) { return editMenuItemState(static_cast<EditMenuRow*>(r)); }
void runOf(void* r) { editMenuItemRun(static_cast<EditMenuRow*>(r)); }
const char* textOf(void* r) {
    auto* row = static_cast<EditMenuRow*>(r);
    // The text is stored in the row because the caller gets a bare pointer; a local string would
    // be destroyed on return. The pointer holds until the text of the same row is asked for again.
    row->shown = editMenuItemText(row);
    return row->shown.c_str();
}

// Checks the three hooks before creating anything, so a null result means no partly filled menu
// was made. Calls itself for each submenu. The rows must be a long-lived vector taken by
// reference, as &r is kept by the menu; a copy would leave it with dead addresses.
ContextMenu* buildContext(std::vector<EditMenuRow>& rows) {
    const UiToolkitServices& ui = uiToolkitServices();
    if (!VTR_HOOK_INSTALLED(ui, contextMenuCreate) || !VTR_HOOK_INSTALLED(ui, contextMenuAddRow) || !VTR_HOOK_INSTALLED(ui, contextMenuAddDivider)) return nullptr;
    ContextMenu* menu = ui.contextMenuCreate();
    for (EditMenuRow& r : rows) {
        if (r.text == "-")
            ui.contextMenuAddDivider(menu, &stateOf, &r);
        else
            ui.contextMenuAddRow(menu, &stateOf, r.submenu.empty() ? &runOf : nullptr, &textOf, &r,
                                 r.submenu.empty() ? nullptr : buildContext(r.submenu));
    }
    return menu;
}

// ---- The "Command" menu

struct CommandItem {
    // The type decides how editCommandMenuPicked forms the command from the word: 0 gives "word
    // 1", 1 gives the bare word, and 2 gives "++word" and keeps an " ON" mark on the entry. It
    // travels as the entry's data.
    const char* path;
    int type;
};
// Slashes separate the levels, and the last part begins with the command word. Whatever follows
// the first space in it is for display: "save    ^2f7" runs "save 1". A new command must therefore
// have no space in its word.
const CommandItem kCommandItems[] = {
    {"file/load", 0}, {"file/import", 0}, {"file/new", 0}, {"file/save    ^2f7", 0}, {"file/savesel", 0},
    {"file/exportsel", 0}, {"file/saveas", 0}, {"file/scenefile", 0}, {"file/loadscreen", 0}, {"file/clientsave", 0},
    {"group/group      ^2g", 0}, {"group/ungroup    ^2u", 0}, {"group/del        ^2del", 0}, {"group/libdel", 0},
    {"group/open       ^2[", 0}, {"group/close      ^2]", 0}, {"group/setparent", 0}, {"group/attach", 0},
    {"group/detach", 0}, {"group/name", 0}, {"group/makelibs", 0}, {"group/savelibs", 0},
    {"group/setpivot   ^2f8", 0}, {"group/settype", 0}, {"group/setfx", 0}, {"group/trayswap", 0},
    {"group/noFogClip", 0}, {"group/noColl", 0}, {"group/makeDestructibleObject", 0},
    {"group/lod/copyAutoLodParams", 1}, {"group/lod/lodscale", 0}, {"group/lod/lodfar", 0},
    {"group/lod/lodfarfade", 0}, {"group/lod/loddisable", 0}, {"group/lod/lodenable", 0},
    {"group/lod/lodfadenode", 0}, {"group/lod/lodfadenode2", 0},
    {"adjust/beacons/beaconname", 0}, {"adjust/beacons/beaconsize     ^2b", 2},
    {"adjust/beacons/showconnection ^2o", 0}, {"adjust/beacons/beaconradii", 2}, {"adjust/beacons/beaconselect   ^20", 2},
    {"adjust/volumes/boxscale", 0}, {"adjust/light/setambient", 0}, {"adjust/light/unsetambient", 0},
    {"adjust/light/maxbright", 0}, {"adjust/light/lightcolor", 0}, {"adjust/light/lightsize", 2},
    {"adjust/fog/fognear", 0}, {"adjust/fog/fogfar", 0}, {"adjust/fog/fogcolor1", 0}, {"adjust/fog/fogcolor2", 0},
    {"adjust/fog/fogsize", 2}, {"adjust/fog/fogspeed", 0}, {"adjust/tinttex/tintcolor1", 0},
    {"adjust/tinttex/tintcolor2", 0}, {"adjust/tinttex/replacetex1", 0}, {"adjust/tinttex/replacetex2", 0},
    {"adjust/tinttex/removetex", 0}, {"adjust/tinttex/textureSwap", 0}, {"adjust/tinttex/editTexWord", 1},
    {"adjust/sound/soundvol", 0}, {"adjust/sound/soundsize", 2}, {"adjust/sound/soundramp", 0},
    {"adjust/sound/soundname", 0}, {"adjust/sound/soundfind", 0}, {"adjust/sound/soundexclude", 0},
    {"adjust/sound/soundscript", 0}, {"adjust/properties/addProp      ^2a", 0}, {"adjust/properties/removeProp", 0},
    {"adjust/properties/showAsRadius", 0}, {"adjust/properties/showAsString", 0},
    {"adjust/properties/copyProperties", 0}, {"adjust/properties/pasteProperties", 0},
    {"adjust/burningBuildings/controller", 0}, {"adjust/burningBuildings/destroy", 0},
    {"adjust/burningBuildings/repair", 0}, {"adjust/burningBuildings/speed 0%", 0}, {"adjust/burningBuildings/stop", 0},
    {"select/cut              ^2x", 0}, {"select/copy             ^2c", 0}, {"select/paste            ^2v", 0},
    {"select/undo             ^2f12", 0}, {"select/redo", 0}, {"select/unsel            ^2esc", 0},
    {"select/hide             ^2h", 0}, {"select/hideothers", 0}, {"select/unhide           ^2j", 0},
    {"select/freeze", 0}, {"select/freezeothers", 0}, {"select/unfreeze", 0}, {"select/invertSelection", 0},
    {"select/search", 0}, {"select/setview          ^2alt", 0}, {"select/groundsnap       ^2z", 0},
    {"select/slopesnap", 0}, {"select/selectall", 0}, {"select/selcontents", 0},
    {"select/setquickobject   ^26", 0}, {"select/togglequickplace ^27", 0},
    {"knobs/edit/posrot     ^2q", 2}, {"knobs/edit/gridsize   ^2m", 1}, {"knobs/edit/gridshrink ^2n", 1},
    {"knobs/edit/plane      ^2tab", 2}, {"knobs/edit/snaptype   ^2s", 2}, {"knobs/edit/nosnap     ^2f5", 2},
    {"knobs/edit/snaptovert ^2f6", 2}, {"knobs/edit/singleaxis ^2123", 2}, {"knobs/edit/localrot", 2},
    {"knobs/edit/useObjectAxes", 2}, {"knobs/edit/zerogrid", 2}, {"knobs/edit/snap3", 2}, {"knobs/misc/showall", 2},
    {"knobs/misc/editorig", 2}, {"knobs/misc/editlib", 1}, {"knobs/misc/showfog", 2}, {"knobs/misc/showvis", 2},
    {"knobs/misc/ignoretray", 2}, {"knobs/misc/colorbynumber", 2}, {"knobs/misc/colormemory", 2},
    {"knobs/misc/objinfo    ^2o", 2}, {"knobs/misc/noerrcheck", 2}, {"knobs/misc/profiler", 2},
    {"knobs/misc/cameraPlacement", 2}, {"knobs/misc/liveTrayLink", 2}, {"knobs/misc/showGroupBounds", 2},
};

// Without a space, find returns npos and substr then yields the whole name.
std::string commandWord(const std::string& name) { return name.substr(0, name.find(' ')); }

void autosavePicked(MenuEntry* entry, const MenuClick*) { editAutosave(entry); }
// As "loadRecent": the map's path is taken and a pending load or import forgotten.
void recentPicked(MenuEntry* entry, const MenuClick*) {
    // The data is the list index stored by editRecentMapsRefresh. It is valid only as long as the
    // entries are rebuilt after each change of the list, as that function does. A null result ends
    // the pick without touching the state.
    const char* map = entry ? editRecentMap(entry->data) : nullptr;
    if (!map) return;
    EditState& s = editState();
    // A path longer than the buffer is cut and still ends in a null byte.
    std::snprintf(s.dialogPath, sizeof s.dialogPath, "%s", map);
    s.load = s.import = 0;
}

void recentPiecePicked(MenuEntry* entry, const MenuClick*) {
    if (!entry || entry->firstChild) return;
    libraryRecentAdd(entry->name.c_str(), entry->color ? entry->color >> 8 : kEditRecentDefaultColour, true);
    editSelectByName(entry->name.c_str());
}

}  // namespace

// ---- Rows

int editMenuItemState(const EditMenuRow* row) {
    // The test is asked first, so a refused row is 0 even if it has a command. Otherwise a command
    // or a submenu gives 3, and a row with neither, such as the "Materials" heading, gives 1.
    if (!row) return 0;
    if (row->enabled && !row->enabled(row->param)) return 0;
    if (!row->command.empty() || !row->submenu.empty()) return 3;
    return 1;
}

void editMenuItemRun(EditMenuRow* row) {
    if (!row || !row->submenu.empty() || row->command.empty()) return;
    // Both ways run at the caller's own access level.
    if (!editCmdHandle(row->command.c_str())) cmdParse(row->command.c_str(), g_m.x, g_m.y);
}

std::string editMenuItemText(const EditMenuRow* row) {
    if (!row) return "";
    // A label takes precedence over the flag: a row with both shows the label and no "on" suffix.
    if (row->label) return row->text + row->label(row->param);
    if (row->flag && *row->flag) return row->text + kEditOnSuffix;
    return row->text;
}

// Builds on first use and hands out the live rows by reference. Callers may read or search them,
// but must not change the number of rows once the menu has been opened, since the context menu
// keeps their addresses.
std::vector<EditMenuRow>& editMainMenuRows() {
    if (!g_m.mainBuilt) buildMain();
    return g_m.main;
}

std::vector<EditMenuRow>& editObjectMenuRows() {
    if (!g_m.objectBuilt) buildObject();
    return g_m.object;
}

EditMenuRow* editMenuFindRow(std::vector<EditMenuRow>& rows, const std::string& text) { return findIn(rows, text); }

bool editMenuOpen(int x, int y, bool objectMenu) {
    // The position is stored before anything can fail, as editMenuItemRun has no other way to
    // learn it.
    g_m.x = x;
    g_m.y = y;
    const UiToolkitServices& ui = uiToolkitServices();
    ContextMenu** menu = &g_m.mainMenu;
    std::vector<EditMenuRow>* rows = nullptr;
    if (objectMenu) {
        // The object menu needs exactly one selected piece with a def; otherwise nothing is built
        // or opened.
        if (!single()) return false;
        menu = &g_m.objectMenu;
        rows = &editObjectMenuRows();
    } else {
        rows = &editMainMenuRows();
    }
    // The toolkit menu is built once and reused. That works because states and texts are fetched
    // through callbacks and not copied in. If the build returned null, the slot stays empty and
    // the next call tries again.
    if (!*menu) *menu = buildContext(*rows);
    if (!*menu || !VTR_HOOK_INSTALLED(ui, contextMenuOpen)) return false;
    ui.contextMenuOpen(*menu, float(x), float(y));
    return true;
}

// A path set by hand wins. Otherwise the file lies in the user's settings folder, or, if that is
// empty, the bare name is used, relative to the current directory.
std::string editMenuFilePath() {
    if (!g_m.filePath.empty()) return g_m.filePath;
    const std::string folder = settingsUserFolder();
    return folder.empty() ? std::string(kEditMenuFileName) : folder + "/" + kEditMenuFileName;
}

// Null or an empty string removes the override and brings back the default path.
void editMenuSetFilePath(const char* path) { g_m.filePath = path ? path : ""; }

std::vector<std::pair<std::string, std::string>> editMenuParseCustom(const char* text) {
    std::vector<std::pair<std::string, std::string>> out;
    // Zeroed at the start so that the entry array begins as null, not as garbage.
    CustomFile file{};
    ParserReadText(text ? text : "", ParseEditMenuFile, &file);
    for (int i = 0; i < eaSize(&file.entries); ++i) {
        const CustomEntry* e = file.entries[i];
        // Entries without a text are dropped, while a missing command becomes an empty string.
        // Both strings are copied here, before the parsed struct is cleared below.
        if (e && e->text) out.emplace_back(e->text, e->command ? e->command : "");
    }
    StructClearAndZero(ParseEditMenuFile, &file, sizeof file);
    return out;
}

// ---- The "Command" menu

Menu* editCommandMenu() { return g_m.command; }

// Later calls return the existing menu and add nothing, so items are never doubled.
Menu* editCommandMenuCreate() {
    if (g_m.command) return g_m.command;
    Menu* m = menuCreate(-235, -76, 222, 215, "Command");
    // Set before the items are added, and above all before editRecentMapsRefresh, which finds the
    // menu through g_m.command and would otherwise add no recent entries.
    g_m.command = m;
    for (const CommandItem& item : kCommandItems) {
        std::string path = item.path;
        // The autosave item is added from here so that it follows "file/clientsave" directly. Its
        // text holds a number and it has its own callback, so it cannot stand in the table.
        if (path == "file/clientsave") {
            menuAddItem(m, path.c_str(), &editCommandMenuPicked, item.type);
            char text[64];
            std::snprintf(text, sizeof text, "file/autosave ON: %lldm",
                          static_cast<long long>(editState().autosavePeriodMs / kEditMinuteMs));
            menuAddItem(m, text, &autosavePicked, 0);
            continue;
        }
        menuAddItem(m, path.c_str(), &editCommandMenuPicked, item.type);
    }
    // The game variable can only switch the state on. This must happen before the next item is
    // made, as its starting text depends on the state; the " ON" there is the same ending that
    // editCommandMenuPicked takes off and puts back.
    if (g_gameVars.hideCollisionVolumes) editState().hideCollisionVolumes = 1;
    menuAddItem(m, editState().hideCollisionVolumes ? "knobs/misc/hideCollisionVolumes ON"
                                                    : "knobs/misc/hideCollisionVolumes",
                &editCommandMenuPicked, 2);
    editRecentMapsRefresh(nullptr);
    return m;
}

// For the entry "objinfo    ^2o" of type 2 the word is "objinfo", the command "++objinfo", and
// afterwards the name reads "objinfo    ^2o ON" or is back without the ending, depending on the
// state.
void editCommandMenuPicked(MenuEntry* entry, const MenuClick*) {
    if (!entry) return;
    const std::string word = commandWord(entry->name);
    if (word.empty()) return;
    if (entry->data == 0)
        editCmdHandle((word + " 1").c_str());
    else if (entry->data == 1)
        editCmdHandle(word.c_str());
    else
        editCmdHandle(("++" + word).c_str());
    if (entry->data == 2) {
        std::string name = entry->name;
        // The old mark is taken off first so that marks cannot pile up. The size check keeps
        // size() - 3 from wrapping round for short names.
        if (name.size() >= 3 && name.compare(name.size() - 3, 3, " ON") == 0) name.resize(name.size() - 3);
        // Asked after the command has run, so the mark shows the resulting state and not an
        // assumed flip.
        if (editCmdQuery(word.c_str())) name += " ON";
        entry->name = name;
    }
}

// ---- Recent lists

RecentList* editRecentMaps() {
    // The list is created on first use, so a recent row's test or label can be what triggers it.
    // The result is checked for null by the users below.
    if (!g_m.maps) g_m.maps = recentListCreate("RecentMaps", "RecentMapsMRU", kEditRecentMaps, kEditRecentMapSize);
    return g_m.maps;
}

const char* editRecentMap(int n) {
    RecentList* list = editRecentMaps();
    if (!list || n < 0 || n >= list->count) return nullptr;
    return list->entries[n];
}

// Does two jobs: records mapPath if one is given, then refills the "loadRecent" branch of the
// Command menu. A null or empty path only refills. Without a Command menu the list is still
// updated, and the menu picks it up when it is created.
void editRecentMapsRefresh(const char* mapPath) {
    Menu* m = g_m.command;
    bool open = false;
    if (m) {
        // Removing the branch would also lose whether it was open, so that is read first and put
        // back on the new entry.
        if (MenuEntry* e = menuFindByName(m->root, "loadRecent")) open = e->isOpen;
        menuRemoveItem("file/loadRecent", m);
        if (MenuEntry* e = menuAddItem(m, "file/loadRecent", nullptr, 0)) e->isOpen = open;
    }
    RecentList* list = editRecentMaps();
    if (mapPath && mapPath[0] && list) {
        std::string path = mapPath;
        // Slashes are made uniform before the comparison, so "maps\a.txt" and "maps/a.txt" count
        // as the same map, provided the list holds the forward form.
        std::replace(path.begin(), path.end(), '\\', '/');
        bool present = false;
        for (int i = 0; i < list->count; ++i)
            if (list->entries[i] && path == list->entries[i]) present = true;
        // A map already in the list is not added again, so reloading it leaves the list's order as
        // it is.
        if (!present) recentListAdd(list, path.c_str());
    }
    if (!m || !list) return;
    for (int i = list->count - 1; i >= 0; --i) {
        const char* entry = list->entries[i];
        if (!entry || !entry[0]) continue;
        const char* slash = std::strrchr(entry, '/');
        std::string shown = slash ? slash + 1 : entry;
        std::replace(shown.begin(), shown.end(), '/', '\\');
        // The index i goes along as data because recentPicked needs the full path, which the shown
        // file name no longer holds. Skipped empty entries do not shift it, since it is the list's
        // own index.
        menuAddItem(m, ("file/loadRecent/" + shown).c_str(), &recentPicked, i);
    }
}

void editLibraryRecentFill(Menu* favourites) {
    if (!favourites) return;
    // The branch is thrown away and rebuilt each time, so pieces that dropped out of the list
    // vanish. Setting the colour callback here lets editRecentColour see the colours stored below.
    menuRemoveItem("Recent", favourites);
    menuAddItem(favourites, "Recent", nullptr, 0);
    favourites->colorCallback = &editRecentColour;
    RecentList* list = editRecentItems();
    // A missing list starts the loop at -1, so it ends at once with an empty "Recent" branch.
    for (int i = list ? list->count - 1 : -1; i >= 0; --i) {
        const char* item = list->entries[i];
        if (!item || !item[0]) continue;
        std::string text = item;
        uint32_t colour = kEditRecentDefaultColour;
        // An entry has the form "Recent/name/hex" as written by libraryRecentAdd. The last slash
        // is used, so "Recent/crate/ff8000" yields the colour 0xff8000 and leaves "Recent/crate".
        const size_t slash = text.rfind('/');
        if (slash != std::string::npos) {
            const std::string hex = text.substr(slash + 1);
            char* end = nullptr;
            const unsigned long v = std::strtoul(hex.c_str(), &end, 16);
            // The colour counts only if the whole tail is a hexadecimal number; otherwise the
            // default stays. The tail is cut from the text in either case.
            if (!hex.empty() && end && !*end) colour = uint32_t(v);
            text.resize(slash);
        }
        std::string name = text;
        // The prefix is taken off, if present, and put back when the item is added, so entries
        // stored without it land in the same branch. The 7 is the length of "Recent/".
        if (name.rfind("Recent/", 0) == 0) name = name.substr(7);
        if (name.empty()) continue;
        // The colour moves up by eight bits and the low byte is filled with 0xFF: 0xff8000 becomes
        // 0xff8000ff. recentPiecePicked shifts it back down. The filled byte also keeps the value
        // from being 0, which editRecentColour takes as no colour.
        if (MenuEntry* e = menuAddItem(favourites, ("Recent/" + name).c_str(), &recentPiecePicked, 0))
            e->color = (colour << 8) | 0xFFu;
    }
}

// The heading is recognised as a "Recent" entry directly below the root, and a piece by having a
// parent of that name. Anything else, including a piece with colour 0, gets the normal library
// colour.
uint32_t editRecentColour(MenuEntry* entry, void* rowContext) {
    if (entry && entry->parent && !entry->parent->parent && entry->name == "Recent") return kEditRecentLineColour;
    if (entry && entry->parent && entry->parent->name == "Recent" && entry->color) return entry->color;
    return editLibraryColour(entry, rowContext);
}

void libraryRecentAdd(const char* pieceName, uint32_t colour, bool colourGiven) {
    RecentList* list = editRecentItems();
    if (pieceName && pieceName[0] && list) {
        char text[kEditRecentItemSize];
        std::snprintf(text, sizeof text, "Recent/%s/%x", pieceName, colourGiven ? colour : kEditRecentDefaultColour);
        // Only entry 0 is compared, so using the same piece several times in a row adds it once.
        // The colour is part of the text, so the same piece in another colour is a different
        // entry.
        if (list->count == 0 || std::strcmp(list->entries[0], text) != 0) recentListAdd(list, text);
    }
    // Refills even when nothing was added, so a call without a name still brings the menu in line
    // with the list.
    editLibraryRecentFill(editFavoritesMenu());
}

void editSelectByName(const char* defName) {
    if (!defName) return;
    char name[kEditSelectNameMax + 1];
    // Names longer than kEditSelectNameMax characters are cut, and the placing call works on this
    // local copy.
    std::snprintf(name, sizeof name, "%s", defName);
    editPlaceLibraryPiece(name);
}

void editMenusResetForTests() {
    if (g_m.maps) recentListDestroy(g_m.maps);
    menuFree(g_m.command);
    // The file path is carried over the reset, so a path chosen by a test stays in force. With the
    // built flags cleared, the next request for rows builds them anew and reads that file.
    const std::string path = g_m.filePath;
    g_m = Menus{};
    g_m.filePath = path;
}
