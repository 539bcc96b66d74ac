// The load costume screen. The reading, checks and dressing are the file module's
// (costumefile); this screen lists, picks, explains, deletes and ends the visit.
#include "charcreate/costumeload.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/mainloop.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/costumefile.h"
#include "charcreate/costumemodel.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/previewcamera.h"
#include "charcreate/spritehelpers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumemenu.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "font/smf.h"
#include "renderer/texlib.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uiclipper.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"

namespace {

// Works as a per-frame screen: loadCostumeMenuOpen keeps a copy of the worn costume and the editor
// state, loadCostumeMenu draws and handles input each frame, and loadCostumeCancel or
// loadCostumeAccept ends the visit. Everything shares the screen record g. Row clicks and the
// force box raise g.loadPending and a delete raises g.relist, and the frame function acts on those
// flags at fixed points. The load itself leaves its error bits and slot lists in costumeLoad(),
// from which the message, the force box and the Load arrow take their state.
constexpr float kListTop = 150, kListWidth = 500, kListHeight = 470;
constexpr float kEntryStep = 39.9f, kEntryFirst = 18.9f;
constexpr float kTitleScale = 1.3f;
constexpr char kSuffix[] = ".costume";

CostumeLoadScreen g;
// Runs parallel to g.entries, one widget per file, so the two must be resized together as relist
// does. Each widget's name points into the matching entry's string.
std::vector<SelectionEntry> g_tabs;
SelectionEntry g_delete{}, g_cancel{}, g_load{};
SMFBlock* g_errorBlock = nullptr;

void toScreen(float* x, float* y) { scaleToScreen(x, y, true); }

bool endsWithNoCase(const std::string& s, const char* suffix) {
    // The length test comes first because the subtraction after it is unsigned and would wrap for
    // a name shorter than the suffix.
    const size_t n = std::strlen(suffix);
    return s.size() >= n && nocase::compare(s.c_str() + s.size() - n, suffix) == 0;
}

// The error bits in the order the screen names them: the first set one is the message.
struct ErrorKey {
    int bit;
    const char* key;
    int list;  // 0 none, 1 the bad parts, 2 the colours
};
constexpr ErrorKey kErrorKeys[] = {
    {kCostumeLoadUnreadable, "InvalidCostumeErrorString", 0}, {kCostumeLoadScale, "CostumeScalesErrorString", 0},
    {kCostumeLoadPartCount, "CostumeInvalidNumPartString", 0}, {kCostumeLoadBodyType, "CostumeGenderErrorString", 0},
    {kCostumeLoadLongPart, "CostumeBadPartString", 1},         {kCostumeLoadBadPart, "CostumeMatchingErrorString", 1},
    {kCostumeLoadBadColor, "CostumeColorErrorString", 2},
};

// A negative slot, a slot without a body part and a part with no name all read as "unknown", so a
// bad index from a load still gives a readable message.
std::string partName(int bodyPart) {
    const BodyPart* bp = bodyPart >= 0 ? bodyPartAt(bodyPart) : nullptr;
    return localizedPrintf(bp && bp->name && *bp->name ? bp->name : "unknown");
}

// Both lists show slots counted from 1. Slot 3 in badParts prints as 3 + 1 = 4; a bad colour on
// slot 3 is stored as 4 already, so it prints unchanged and the name comes from v - 1. Colour
// value 0 is the skin and has no slot.
std::string pairs(int list) {
    std::string out;
    const CostumeLoadState& s = costumeLoad();
    if (list == 1)
        for (int n : s.badParts) out += std::string(localizedPrintf("CostumeBadPartPair", n + 1, partName(n).c_str())) + " ";
    else
        for (int v : s.badColors)
            out += std::string(localizedPrintf("CostumeBadPartPair", v,
                                               v == 0 ? localizedPrintf("SkinColor") : partName(v - 1).c_str())) +
                   " ";
    return out;
}

// Has to run before any file is loaded, since dressing the entity makes the editor follow the new
// costume. restoreEditorState puts back these same three values on Cancel.
void keepEditorState() {
    g.keptBodySet = costumeEditor().curBodySet;
    g.keptOriginSet = costumeEditor().curOriginSet;
    g.keptBodyType = creation().bodyType;
}

void restoreEditorState() {
    costumeEditor().curBodySet = g.keptBodySet;
    costumeEditor().curOriginSet = g.keptOriginSet;
    creation().bodyType = g.keptBodyType;
}

// The developers' NPC editing follows the costume's body type with the body screens' index.
int bodyIndexOfCostume(int bodyType) {
    // Indexed by the costume's body type: type 4 gives 2 and type 6 gives 3. A type outside the
    // table, such as -1 or 9, falls back to 1.
    static constexpr int kIndex[] = {1, 0, 1, 0, 2, 5, 3, 6, 7};
    return bodyType >= 0 && bodyType < int(std::size(kIndex)) ? kIndex[bodyType] : 1;
}

void relist() {
    g.relist = false;
    g.entries = costumeLoadListFolder(costume_GetDir());
    // The selection is an index, not a name, so it is dropped when the new list is too short to
    // hold it.
    if (g.selected >= int(g.entries.size())) g.selected = -1;
    g_tabs.assign(g.entries.size(), SelectionEntry{});
}

void loadSelected() {
    // Cleared before the range check, so a request with a stale selection is dropped instead of
    // being retried each frame.
    g.loadPending = false;
    if (g.selected < 0 || g.selected >= int(g.entries.size())) return;
    const std::string path = std::string(costume_GetDir()) + "/" + g.entries[g.selected].fileName;
    g.loaded = costumeFileLoad(path.c_str(), false);
}

void previewCameraFrame() {
    float view[3];
    const Costume* c = costumeEditCostume();
    if (previewCamera().zoomedIn) {
        costumeZoomView(c && c->bodyType == kCostumeBodyFemale ? 1 : c && c->bodyType == kCostumeBodyHuge ? 2 : 0,
                        view);
    } else {
        const CostumeGeoSet* geo = costumeMenuGetCurrentPart(0);
        // A default view of all zeros counts as not set; one non-zero component is enough for the
        // part's own view to be used.
        if (geo && (geo->defaultView[0] != 0 || geo->defaultView[1] != 0 || geo->defaultView[2] != 0))
            std::copy(std::begin(geo->defaultView), std::end(geo->defaultView), view);
        else
            costumeDefaultView(false, view);
    }
    // The first component is zeroed whichever of the three sources filled the view.
    view[0] = 0;
    costumeCameraMove(view, false);
}

// The box is 24 by 24 units centred on the given point. A click flips the flag and asks for the
// selected file to be loaded again, because forcing changes the outcome of a load, not a result
// already there. The box is drawn after this frame's load step, so the reload happens on the next
// frame.
void forceLoadToggle(float x, float y) {
    const bool on = costumeLoad().forceLoad;
    toScreen(&x, &y);
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    CBox box;
    cornerBoxFromScreen(&box, x - 12 * sx, y - 12 * sy, 24 * sx, 24 * sy);
    const bool over = mouseCollision(&box);
    const bool held = over && mouseDown(0);
    const char* art = on ? (held ? "costume_button_link_check_press.tga" : "costume_button_link_check.tga")
                         : (held ? "costume_button_link_off_press.tga" : "costume_button_link_off.tga");
    if (over) displaySpriteAnchored(0xFFFFFFFFu, uiArt("costume_button_link_glow.tga"), x, y, 5000, sx, sy, 1, 1);
    displaySpriteAnchored(0xFFFFFFFFu, uiArt(art), x, y, 5001, sx, sy, 1, 1);
    float tx = x + 20 * sx, ty = y + 6 * sy;
    uiTextPrint(kUiFontDefault, tx, ty, 5001, 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, localizedPrintf("ForceLoadString"));
    if (mouseClickHit(&box, 0)) {
        costumeLoad().forceLoad = !on;
        g.loadPending = true;
    }
}

void deleteYes(void*) { costumeLoadDeleteSelected(); }

void showErrors() {
    const std::string text = costumeLoadErrorText();
    if (text.empty()) return;
    // Created at the first error and reused for later ones; costumeLoadResetForTests frees it.
    if (!g_errorBlock) g_errorBlock = smfblock_Create();
    float x = 730, y = 100;
    toScreen(&x, &y);
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    // Our own message over names from the body-part data: shown as text, never as links.
    smf_ParseAndFormat(text.c_str(), g_errorBlock, x, y, 5001, 250 * sx, 300 * sy, false, false, false,
                       &smfDefaultAttribs, nullptr);
}

// Draws the rows inside a clip box, then the scroll bar if they do not fit. While a dialog is up
// the rows are disabled, so the selection cannot change under a delete question that is waiting
// for its answer.
void theList(bool dialog) {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    float cx = 0, cy = kListTop;
    toScreen(&cx, &cy);
    CBox clip;
    cornerBoxFromScreen(&clip, cx, cy, kListWidth * sx, kListHeight * sy);
    clipperPushCorners(&clip);
    // How far the list can scroll. Eleven rows take 438.9 of the 470 units and give a negative
    // value, so no bar; twelve take 478.8 and leave 8.8 to scroll.
    const float content = float(g.entries.size()) * kEntryStep - kListHeight;
    for (int i = 0; i < int(g.entries.size()); ++i) {
        SelectionEntry& tab = g_tabs[size_t(i)];
        tab.name = g.entries[size_t(i)].name.c_str();
        tab.labelFlags = kLabelAsGiven;
        float x = 50, y = kListTop - g.scroll + kEntryFirst + float(i) * kEntryStep;
        toScreen(&x, &y);
        const int flags = kSelTipLeft | (dialog ? kSelDisabled : 0);
        // The draw call stands first in the condition so that the row is drawn even when a dialog
        // makes the click count for nothing.
        if (drawSelectionTab(&tab, g.selected == i, x, y, 5000, 300, 0.7f, flags, 1, 0) == kCreatorClicked &&
            !dialog) {
            g.selected = i;
            // Forcing is chosen per file: picking a row turns it off, so the new file is first
            // judged by the normal checks.
            costumeLoad().forceLoad = false;
            g.loadPending = true;
        }
    }
    clipperPop();
    if (content > 0) {
        float bx = 340, by = kListTop + kListHeight / 2;
        toScreen(&bx, &by);
        // The bar runs from 1 at the top to -1 at the bottom. With 20 rows content is 328, so a
        // scroll of 82 gives 1 - 2 * 0.25 = 0.5, and the line after next turns 0.5 back into 82.
        const float position = 1 - 2 * std::clamp(g.scroll / content, 0.0f, 1.0f);
        const float moved = drawScrollKnobBar(bx, by, 5000, kListHeight, position);
        g.scroll = std::clamp((1 - moved) / 2 * content, 0.0f, content);
    } else {
        g.scroll = 0;
    }
}

bool arrowButton(SelectionEntry* entry, const char* label, bool back, bool disabled) {
    entry->name = label;
    float x = back ? 55.0f : 969.0f, y = 741;
    toScreen(&x, &y);
    const int flags = (back ? kArrowLeft : kArrowRight) | (disabled ? kArrowDisabled : 0);
    // The disabled flag is tested here as well as passed to the widget, so a disabled arrow cannot
    // report a click.
    return drawArrowTab(entry, x, y, 5000, 150, 0.55f, 0, flags) == kCreatorClicked && !disabled;
}

}  // namespace

CostumeLoadScreen& costumeLoadScreen() { return g; }

std::vector<CostumeLoadEntry> costumeLoadListFolder(const char* folder) {
    std::vector<CostumeLoadEntry> out;
    std::error_code ec;
    // Uses the error-code forms, so a missing or unreadable folder throws nothing here: the loop
    // ends and the files found so far, perhaps none, are returned. A null folder becomes an empty
    // path and gives an empty list.
    for (std::filesystem::directory_iterator it(folder ? folder : "", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !endsWithNoCase(name, kSuffix)) continue;
        std::error_code typeError;
        // A link could point anywhere: only the folder's own files are listed.
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(it->path(), typeError))) continue;
        // The suffix check guarantees a dot to cut at. Only the last one counts, so
        // "My.Hero.costume" is shown as "My.Hero".
        out.push_back({name.substr(0, name.rfind('.')), name});
    }
    // Directory order is unspecified, so the sort keeps rows steady between listings. It compares
    // characters by value, which puts "Zed" before "amy".
    std::sort(out.begin(), out.end(),
              [](const CostumeLoadEntry& a, const CostumeLoadEntry& b) { return a.fileName < b.fileName; });
    return out;
}

// Shows one message even when several bits are set, following the table's order and not the bit
// values. With bits 0x003 the bad part entry comes before the colour entry, so the parts are
// listed and the colours are not mentioned.
std::string costumeLoadErrorText() {
    const int bits = costumeLoad().errors;
    for (const ErrorKey& k : kErrorKeys) {
        if (!(bits & k.bit)) continue;
        if (k.list == 0) return localizedPrintf(k.key);
        const std::string list = pairs(k.list);
        return localizedPrintf(k.key, list.c_str());
    }
    return {};
}

bool costumeLoadForceOffered() {
    const int bits = costumeLoad().errors;
    // The flag keeps the box on screen once it is ticked, so it can be unticked whatever the bits
    // are then. Otherwise every set bit must be repairable: 0x003 qualifies, while 0x011 is 17 and
    // does not.
    return costumeLoad().forceLoad || (bits >= 1 && bits < kCostumeLoadRepairable);
}

// Runs as the Yes answer of the delete dialog. The selection is cleared and a relist requested
// even when nothing was removed, so the next frame shows what the folder really holds.
void costumeLoadDeleteSelected() {
    if (g.selected >= 0 && g.selected < int(g.entries.size())) {
        const std::string& fileName = g.entries[size_t(g.selected)].fileName;
        const std::filesystem::path path = std::filesystem::path(costume_GetDir()) / fileName;
        std::error_code ec;
        // Only a plain file the list named; a link put there since is left alone.
        if (fileName.find('/') == std::string::npos &&
            std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)))
            std::filesystem::remove(path, ec);
    }
    g.selected = -1;
    g.relist = true;
}

void loadCostumeMenuOpen(int returnMenu) {
    g.returnMenu = returnMenu;
    // The preview's textures load at once while the screen shows it.
    texForegroundBegin();
    costumeLoad().forceLoad = false;
    Entity* e = costumeEditEntity();
    if (costumeLoad().kept) costume_Destroy(costumeLoad().kept);
    // A clone owned by the load state, because loading a file changes the entity's own record. A
    // copy left from an earlier visit is destroyed just before, or it would leak.
    costumeLoad().kept = e && e->costume ? costume_Clone(e->costume) : nullptr;
    keepEditorState();
    start_menu(MENU_LOADCOSTUME);
}

void loadCostumeCancel() {
    restoreEditorState();
    texForegroundEnd();
    Entity* e = costumeEditEntity();
    Costume* kept = costumeLoad().kept;
    // Ownership moves to the local pointer, so the shared state does not keep a pointer to the
    // record destroyed below.
    costumeLoad().kept = nullptr;
    if (e && kept) {
        costumeFileWear(e, kept);
        // From the costume editor the first slot holds the costume being made.
        if (g.returnMenu == MENU_COSTUME && e->pl && e->pl->costumes[0] && e->pl->costumes[0] != e->costume) {
            Costume* copy = costume_Clone(kept);
            // Swapping contents keeps the slot's record at its address for whoever points to it;
            // the old contents leave with the copy and are destroyed. The test above skips this
            // when the slot and the entity share one record, which costumeFileWear has already
            // restored.
            std::swap(*e->pl->costumes[0], *copy);
            costume_Destroy(copy);
        }
        costumeMenuFollowBodyType(e, false);
        costumeMenuRefreshParts(false);
        costume_Apply(e);
    }
    costume_Destroy(kept);
    g.firstFrame = false;
    setGameState(2);
}

// Keeps what the preview wears: the saved copy is discarded without being worn, and the editor is
// made to follow the entity's present costume before it is applied.
void loadCostumeAccept() {
    texForegroundEnd();
    if (costumeLoad().kept) costume_Destroy(costumeLoad().kept);
    costumeLoad().kept = nullptr;
    Entity* e = costumeEditEntity();
    if (e && e->costume) {
        if (g_editNpc) creation().bodyType = bodyIndexOfCostume(e->costume->bodyType);
        costumeFileFollowWorn(e);
        costume_Apply(e);
    }
    costumeAvatarSize();
    g.firstFrame = false;
    start_menu(g.returnMenu >= 0 ? g.returnMenu : MENU_COSTUME);
    setGameState(2);
}

void loadCostumeMenu() {
    drawCreationScreenBase(kNavNone);
    // Despite its name, the flag is true once the first frame has run. Both exits set it back to
    // false, so the next visit starts with no old errors and a fresh list.
    if (!g.firstFrame) {
        g.firstFrame = true;
        g.loaded = false;
        costumeLoad().errors = 0;
        costumeLoad().badParts.clear();
        costumeLoad().badColors.clear();
        g.relist = true;
    }
    if (g.relist) relist();
    const bool dialog = costumeDialogShown();
    float tx = 50, ty = 120;
    toScreen(&tx, &ty);
    uiTextPrint(kUiFontTitle, tx, ty, 5001, kTitleScale, kTitleScale, 0, 0xFFFFFFFFu, 0xFFFFFFFFu,
                localizedPrintf("LoadingCostume"));
    theList(dialog);
    // Comes after the list so that a row clicked in this frame is loaded, explained and previewed
    // in the same frame.
    if (g.loadPending && g.selected >= 0) loadSelected();
    if (costumeCritterValue() != 0 &&
        drawStdButton(500, 680, 5000, 150, 30, 0x2A77FFFFu, localizedPrintf("LoadSelfString"), 1,
                      dialog ? kStdButtonDisabled : 0) == kStdButtonClicked)
        g.loaded = costumeFileLoad(nullptr, true);
    showErrors();
    avatarRotateButtons(512, 710, true, true);
    previewCameraFrame();
    Entity* e = costumeEditEntity();
    if (g.loaded && e) costume_Apply(e);
    costumeAvatarSize();
    if (costumeLoadForceOffered()) forceLoadToggle(512 + 308, 630);
    g_delete.name = g_delete.help = "DeleteString";
    g_delete.pictures[0] = "icon_loadsave_delete_0";
    float dx = 512 + 288, dy = 710;
    toScreen(&dx, &dy);
    const bool noSelection = g.selected < 0;
    if (drawCircularButton(&g_delete, dx, dy, 5000, 1, noSelection ? 0xFFFFFF55u : 0xFFFFFFFFu, kCircleBase,
                           nullptr) == kCreatorClicked &&
        !noSelection && !dialog) {
        creatorPlaySound("N_Error");
        dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, localizedPrintf("DeleteCostumeConfirmString"), nullptr,
                  &deleteYes, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
    }
    if (arrowButton(&g_cancel, "CancelString", true, false)) {
        creatorPlaySound("N_Deselect");
        loadCostumeCancel();
        start_menu(g.returnMenu >= 0 ? g.returnMenu : MENU_COSTUME);
        // Leaves at once, so the Load arrow cannot also be handled after the kept costume has been
        // put back and released.
        return;
    }
    // A load can succeed and still leave repairable bits; such a costume is previewed, but Load
    // stays disabled until the bits are zero. NPC editing is let through without a loaded file.
    const bool canLoad = g_editNpc || (g.loaded && costumeLoad().errors == 0);
    if (arrowButton(&g_load, "LoadString", false, !canLoad)) {
        creatorPlaySound("N_SelectTab");
        loadCostumeAccept();
    }
}

void costumeLoadInstall() { menuSetHandler(MENU_LOADCOSTUME, &loadCostumeMenu); }

void costumeLoadResetForTests() {
    g = CostumeLoadScreen{};
    // The tabs' name pointers refer to the entries dropped by the line above, so they are cleared
    // along with them.
    g_tabs.clear();
    g_delete = g_cancel = g_load = SelectionEntry{};
    if (g_errorBlock) smfblock_Destroy(g_errorBlock);
    g_errorBlock = nullptr;
}
