// The pet window, its controls and the pet menus.
#include "hud/petwindow.h"
#include "core/standin.h"
#include "core/stringutil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "app/cmdparse.h"
#include "character/character.h"
#include "character/petsbuilds.h"
#include "character/targetrel.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entref.h"
#include "entity/tray.h"
#include "frontend/useroptions.h"
#include "graphics/atlas.h"
#include "hud/buffs.h"
#include "hud/combatnumbers.h"
#include "hud/contextmenus.h"
#include "hud/hudhooks.h"
#include "hud/pets.h"
#include "hud/powerswindow.h"
#include "hud/statuswindow.h"
#include "hud/targeting.h"
#include "hud/traywindow.h"
#include "protocol/playercmds.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

// Colours here are packed with alpha in the low byte, which is how drawPetRow splits them. The bar
// limit replaces only that byte: an opaque 0xff becomes 0x88, while kFaded already ends in 0x88
// and stays as it is.
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kFaded = 0xffffff88u;
constexpr uint32_t kGreyBar = 0x888888ffu;
constexpr uint32_t kBarAlphaMax = 0x88;
// Layout lengths are for scale 1 and are multiplied by the window scale when used. A row is drawn
// 22 high in a step of 25, which leaves a gap of 3. The bar spans 6 to 176 from the row's left, so
// the first control, centred at 185 with its box starting at 177, just clears it.
constexpr float kRowStep = 25;
constexpr float kHeaderHeight = 25;
constexpr float kBarWidth = 170;
constexpr float kControlsLeft = 185;
constexpr float kControlStep = 20;
constexpr int kAlignMenu = 2;

// One stance or action as the window shows it. wordKey serves both as the tooltip and as the word
// put into a macro, menuKey is the text of the menu entry, and value is what is compared with the
// pet's or group's record and sent as the command.
struct CommandRow {
    int value;
    const char* wordKey;
    const char* menuKey;
    const char* icon;
};
constexpr CommandRow kStances[] = {
    {1, "PassiveCommandParameter", "CMSetPetPassiveString", "PetCommand_Stance_Passive.tga"},
    {2, "DefensiveCommandParameter", "CMSetPetDefensiveString", "PetCommand_Stance_Defensive.tga"},
    {3, "AggressiveCommandParameter", "CMSetPetAggressiveString", "PetCommand_Stance_Aggressive.tga"},
};
// There is no row for kPetActionSpecial, so a pet doing it is drawn with the conflicting icon.
// Dismiss is kept apart below because it is added to menus separately, after a divider, and only
// where dismissal is offered.
constexpr CommandRow kActions[] = {
    {kPetActionAttack, "AttackCommandParameter", "CMPetAttackMyTargetString", "PetCommand_Action_Attack.tga"},
    {kPetActionGoto, "GotoCommandParameter", "CMPetGoToString", "PetCommand_Action_Goto.tga"},
    {kPetActionFollow, "FollowCommandParameter", "CMPetFollowMeString", "PetCommand_Action_Follow.tga"},
    {kPetActionStay, "StayCommandParameter", "CMPetStayString", "PetCommand_Action_Stay.tga"},
};
constexpr CommandRow kDismiss = {kPetActionDismiss, "DismissCommandParameter", "CMPetDismissString",
                                 "PetCommand_Action_Dismiss.tga"};
constexpr const char* kConflicting = "PetCommand_ConflictingCommand.tga";

// The simple controls: the pet commands of the powers window, with their words.
struct SimpleButton {
    const char* action;
    const char* stance;
};
// Paired by index with the array powersWindowPetCommands returns: entry i holds the words that
// button i sends, so the two orders must stay the same.
constexpr SimpleButton kSimple[kPetCommandPowers] = {
    {"AttackString", "AggressiveString"}, {"FollowString", "AggressiveString"}, {"FollowString", "PassiveString"}};

// Carried from one frame to the next: the height, group count and commandable flag measured while
// drawing decide the size and the extra header of the following frame.
PetWindowState g_state{};
// The record behind the "all pets" header. Its power stays null, and that is what makes the
// dispatch and macro code address every pet instead of one group.
PetGroup g_allGroup{};
PetEntry g_allEntry{};
bool g_allMade = false;
// The window's rectangle, stored by petWindow before any row is drawn; the rows use it as the
// anchor of their buff icons.
UIBox g_rect{};

// Each menu is built once and then reused for every pet or group. The pet or group it acts on is
// not part of the menu but the data pointer handed over when it is opened.
ContextMenu* g_petMenu = nullptr;
ContextMenu* g_dismissMenu = nullptr;
ContextMenu* g_optionsMenu = nullptr;
ContextMenu* g_petStance = nullptr;
ContextMenu* g_petActionDismiss = nullptr;
ContextMenu* g_petAction = nullptr;
ContextMenu* g_groupStance = nullptr;
ContextMenu* g_groupActionDismiss = nullptr;
ContextMenu* g_groupAction = nullptr;

// Each row's tooltip, by the place it was drawn in.
ToolTip* g_tips[kPetListMax] = {};

bool arenaRule() { return VTR_CALL_HOOK(hudHooks(), arenaPetRule); }
Entity* entityOf(const PetEntry* p) { return p ? erGetEnt(p->entity) : nullptr; }

void copyText(char* dest, size_t size, const char* src) { utf8CopyWhole(dest, size, src ? src : ""); }

// Runs its body once although petWindow calls it every frame, so whatever is written to the shared
// group later is not put back to the defaults by the next frame.
void setAllPets() {
    if (g_allMade) return;
    g_allMade = true;
    g_allGroup = PetGroup{};
    g_allGroup.stance = 2;
    g_allGroup.action = 2;
    g_allGroup.power = nullptr;
    copyText(g_allGroup.name, sizeof g_allGroup.name, localizedPrintf("AllPets"));
    g_allEntry = PetEntry{};
    g_allEntry.group = &g_allGroup;
}

// The all-pets entry is recognised by its address, since it has no entity or server id of its own;
// a copy of it would be taken for an ordinary entry.
bool isAllPets(const PetEntry* e) { return e == &g_allEntry; }

// The mode change of a window with its animation carried over, told to the server.
void setWindowMode(int mode) {
    WindowState* w = windowState(kWdwPetWindow);
    if (!w) return;
    // The old mode decides where the animation starts, so it is read before windowSetMode changes
    // it. From closed or none, opening starts at 0; when turned round midway it goes on from the
    // mirrored point, so a quarter of the way through closing becomes three quarters of the way
    // through opening.
    const bool wasClosed = w->base.mode == kWdwClosed || w->base.mode == kWdwModeNone;
    const bool wasOpen = w->base.mode == kWdwOpen;
    if (mode == kWdwOpen) w->animTime = wasClosed ? 0 : kWdwAnimTime - w->animTime;
    else w->animTime = wasOpen ? 0 : kWdwAnimTime - w->animTime;
    windowSetMode(kWdwPetWindow, mode);
    if (mode == kWdwOpen) windowBringToFront(kWdwPetWindow);
    windowSendState(kWdwPetWindow);
}

void makeTarget(Entity* e) {
    targetReplaceEntity(e);
    // Other entities can be targeted too, but only a commandable pet replaces the pet that later
    // "current pet" commands go to.
    if (entIsCommandablePet(e)) targetSelection().lastTargetedPet = erGetRef(e);
}

// The name the group goes by in commands ("%s" of the all-pets entry: no name).
const char* groupName(const PetGroup* g) { return g ? localizedPrintf(g->name) : localizedPrintf("ZoneEventPet"); }

// The console line of a control of a pet, a group or all pets with its words, and the label
// of its macro: who it commands, a blank and labelWord.
bool controlMacro(PetEntry* entry, bool pet, const char* words, const char* labelWord, char* command, size_t size,
                  char* label, size_t labelSize) {
    // A pet is addressed by its display name, a group by its power's name, and the all-pets entry
    // or a group without a power by no name at all. For a pet "Rex" and the word "Stay" the
    // command is petcom_name "Rex" Stay and the label "Rex Stay".
    char who[kPetGroupNameSize];
    bool ok = false;
    if (pet) {
        copyText(who, sizeof who, entry->displayName);
        ok = petCommandMacro(kPetTargetName, who, words, command, size);
    } else if (isAllPets(entry) || !entry->group || !entry->group->power) {
        copyText(who, sizeof who, localizedPrintf("AllString"));
        ok = petCommandMacro(kPetTargetAll, nullptr, words, command, size);
    } else {
        copyText(who, sizeof who, groupName(entry->group));
        ok = petCommandMacro(kPetTargetPower, who, words, command, size);
    }
    // The label is filled in even when the command was refused, so callers must go by the return
    // value before using either buffer.
    std::string full = std::string(who) + " " + (labelWord ? labelWord : "");
    if (full.size() > size_t(kPetMacroLabelMax)) full.resize(size_t(kPetMacroLabelMax));
    copyText(label, labelSize, full.c_str());
    return ok;
}

void startMacroDrag(const char* command, const char* label, const char* icon) {
    TrayObj obj{};
    trayobj_Init(false, &obj, command, label, icon);
    // The macro is newly made and not lifted out of a tray, so its tray position is set to -1
    // instead of 0, which is an ordinary index.
    obj.trayKind = obj.trayNum = obj.slotNum = -1;
    trayObjStartDrag(&obj, uiArt(icon), 0, 1.0f);
}

void drawControl(AtlasTex* icon, float cx, float cy, float z, float s, uint32_t colour, bool hover) {
    // The height is the divisor below, so an icon without one is skipped.
    if (!icon || icon->height <= 0) return;
    // Scales the icon to a fixed height whatever its own size: at scale 1 an icon 32 high gets k =
    // 0.5 and is drawn 16 high. Under the mouse it shrinks to 14 and moves one unit right, still
    // centred vertically on cy.
    const float h = (hover ? 14 : 16) * s;
    const float k = h / float(icon->height);
    const float shift = hover ? s : 0;
    displaySpriteClipped(icon, cx - icon->width * k / 2 + shift, cy - h / 2, z + 1, k, k, colour);
}

void openMenuAtMouse(ContextMenu* menu, void* data) { contextMenu_displayAtMouseEx(menu, data); }

// The hit area round a control's centre, used for hover, click, drag and tooltip alike. A centre
// of (100, 50) gives 92 to 109 across and 42 to 58 down.
CBox controlBox(float cx, float cy) { return CBox{cx - 8, cy - 8, cx - 8 + 17, cy - 8 + 16}; }

// Null for a value outside 1 to 3; the drawing code then falls back to the conflicting icon and
// does not offer the control as a macro.
const CommandRow* stanceRow(int v) {
    for (const CommandRow& r : kStances)
        if (r.value == v) return &r;
    return nullptr;
}
const CommandRow* actionRow(int v) {
    for (const CommandRow& r : kActions)
        if (r.value == v) return &r;
    return v == kPetActionDismiss ? &kDismiss : nullptr;
}

// ---- Menu callbacks: the value an entry stands for is its template argument (one family).

PetEntry* entryOfData(void* data) { return petEntryFind(static_cast<Entity*>(data)); }
PetGroup* groupOfData(void* data) { return static_cast<PetGroup*>(data); }

// The value a record holds for an entry: a pet's entry or a group, its stance or action.
template <class Record, bool Stance>
int held(const Record* r) {
    return Stance ? r->stance : r->action;
}
template <class Record, bool Stance, int V>
int entryState(const Record* r) {
    // No record, such as for a pet that left the list while its menu was open, hides the entry.
    if (!r) return CM_HIDDEN;
    return held<Record, Stance>(r) == V ? CM_AVAILABLE_CHECKED : CM_AVAILABLE;
}

// Sets the current pet without changing the player's target. Null data leaves the earlier current
// pet in place.
void makeCurrentPet(void* data) {
    if (Entity* e = static_cast<Entity*>(data)) targetSelection().lastTargetedPet = erGetRef(e);
}

// A group without a power (all pets, event pets) is commanded as all pets.
void groupDispatch(const PetGroup* g, int action, int stance) {
    // Callers set either action or stance and pass -1 for the other, so one menu choice changes
    // one of them and leaves the other alone.
    if (g && g->power) {
        char name[32];
        copyText(name, sizeof name, localizedPrintf(g->name));
        return petCommandDispatch(action, nullptr, name, kPetTargetPower, stance);
    }
    petCommandDispatch(action, nullptr, nullptr, kPetTargetAll, stance);
}

// A pet's entries (data: the entity): the pet becomes the current pet and is sent the value.
template <bool Stance, int V>
struct PetEntryRow {
    static int state(void* data) { return entryState<PetEntry, Stance, V>(entryOfData(data)); }
    static void act(void* data) {
        makeCurrentPet(data);
        // Stance has to be tested before V is compared with an action: the passive stance and
        // kPetActionGoto are both 1, so in the other order choosing Passive would start a go-to.
        if (Stance) return petCommandDispatch(-1, nullptr, nullptr, kPetTargetCurrent, V);
        // Go-to still needs a place from the player, so it is prepared here instead of being
        // dispatched like the other actions, which go out at once without a location.
        if (V == kPetActionGoto) return petCommandPrepareGoto(entryOfData(data), nullptr);
        petCommandDispatch(V, nullptr, nullptr, kPetTargetCurrent, -1);
    }
};
// A group's entries (data: the group): its pets by power, or all pets.
template <bool Stance, int V>
struct GroupEntryRow {
    static int state(void* data) { return entryState<PetGroup, Stance, V>(groupOfData(data)); }
    static void act(void* data) {
        PetGroup* g = groupOfData(data);
        if (Stance) return groupDispatch(g, -1, V);
        // A group without a power is passed on as null; with the pet null as well,
        // petCommandPrepareGoto takes it as all pets.
        if (V == kPetActionGoto) return petCommandPrepareGoto(nullptr, g && g->power ? g : nullptr);
        groupDispatch(g, V, -1);
    }
};

// A menu callback receives only the data pointer, so each value gets its own pair of functions
// through the template argument. The order of V is the order in the menu. Every V needs a row in
// kStances or kActions, because the result of rowOf is dereferenced unchecked; 4, for example, has
// none.
template <template <bool, int> class Entry, bool Stance, int... V>
void addEntries(ContextMenu* m) {
    const auto rowOf = [](int v) { return Stance ? stanceRow(v) : actionRow(v); };
    (contextMenu_addCheckIcon(m, &Entry<Stance, V>::state, &Entry<Stance, V>::act, rowOf(V)->menuKey,
                              uiArt(rowOf(V)->icon)),
     ...);
}
void addPetStances(ContextMenu* m) { addEntries<PetEntryRow, true, 1, 2, 3>(m); }
void addPetActions(ContextMenu* m) { addEntries<PetEntryRow, false, 0, 1, 2, 3>(m); }
void addGroupStances(ContextMenu* m) { addEntries<GroupEntryRow, true, 1, 2, 3>(m); }
void addGroupActions(ContextMenu* m) { addEntries<GroupEntryRow, false, 0, 1, 2, 3>(m); }

void petDismissDo(void* data) {
    makeCurrentPet(data);
    petCommandDispatch(kPetActionDismiss, nullptr, nullptr, kPetTargetCurrent, -1);
}
void groupDismissDo(void* data) { groupDispatch(groupOfData(data), kPetActionDismiss, -1); }

// The four actions, then (given a dismissal) a divider and the dismissal.
ContextMenu* actionMenu(void (*addActions)(ContextMenu*), CMCodeFn dismiss) {
    ContextMenu* m = contextMenu_Create(nullptr);
    addActions(m);
    if (!dismiss) return m;
    contextMenu_addDivider(m);
    contextMenu_addCodeIcon(m, &contextMenu_alwaysAvailable, nullptr, dismiss, nullptr, kDismiss.menuKey,
                            uiArt(kDismiss.icon));
    return m;
}

int petDismissVisible(void* data) {
    Entity* e = static_cast<Entity*>(data);
    return e && entity_IsPet(e) && (e->entFlags & kEntFlagPet2) ? CM_AVAILABLE : CM_HIDDEN;
}
int petRenameVisible(void* data) {
    Entity* e = static_cast<Entity*>(data);
    // The order of the tests matters: e and its pchar are read only after entIsCommandablePet has
    // accepted e. A pet without a creating power is not offered a rename.
    return entityIsMastermind() && entIsCommandablePet(e) && e->pchar->creatingPower ? CM_AVAILABLE : CM_HIDDEN;
}
// The rename runs on the current pet: the menu's pet becomes it.
void petRenameOpen(void* data) {
    makeCurrentPet(data);
    // Any rename dialog still waiting is removed first, so choosing the entry twice does not leave
    // two of them. The entry field is limited to kPetRenameMax characters, and Cancel has no
    // callback, so it runs no rename.
    dialogRemove("PetRenameDialog", &petRenameDialogDone, nullptr);
    dialogQueue("PetRenameDialog", DIALOG_TEXT_ENTRY, 0, 0, "OkString", &petRenameDialogDone, "CancelString", nullptr,
                nullptr, nullptr, 0, nullptr, nullptr, 0, 0, kPetRenameMax, nullptr);
}
int petInfoVisible(void* data) {
    Entity* e = static_cast<Entity*>(data);
    // The id must still lead back to this same entity; if it now belongs to another one, or to
    // none, the entry is hidden.
    return e && entServerIdValid(e->serverId) && entFromIdValid(e->serverId) == e ? CM_AVAILABLE : CM_HIDDEN;
}
void petInfoDo(void* data) {
    Entity* e = static_cast<Entity*>(data);
    // The check is made again because the dismiss menu lists this entry as always available, so
    // there nothing has tested the entity before the click.
    if (petInfoVisible(data) == CM_AVAILABLE && VTR_HOOK_INSTALLED(entMenuHooks(), infoOpen)) entMenuHooks().infoOpen(e);
}
int petNumbersVisible(void* data) {
    Entity* e = static_cast<Entity*>(data);
    return entIsCommandablePet(e) && petEntryFind(e) ? CM_AVAILABLE : CM_HIDDEN;
}
void petNumbersDo(void* data) {
    const PetEntry* p = entryOfData(data);
    // Tested again at the click, since the pet may have left the list or stopped being commandable
    // after the menu was shown.
    if (!p || !entIsCommandablePet(static_cast<Entity*>(data))) return;
    char line[64];
    std::snprintf(line, sizeof line, "petViewAttributes %i", p->serverId);
    cmdParseDefault(line);
    combatNumbersOpen();
}

void flipOption(int id) { optionToggle(id, true); }
const char* simpleOrAdvanced(void*) {
    // The text names the mode a click switches to, not the one in force. It is asked for through a
    // callback so that it follows the option, though the menu is built only once.
    return optionGet(kOptionIdAdvancedPetControls) ? "SwitchToSimple" : "SwitchToAdvances";
}
const char* hideOrShow(void*) {
    return optionGet(kOptionIdShowPetControls) ? "HideIndividualControl" : "ShowIndividualControl";
}

}  // namespace

const PetWindowState& petWindowState() { return g_state; }

// ---- Menus

ContextMenu* petMenuBuild() {
    // petWindow calls this every frame; after the first time it only returns the finished menu.
    if (g_petMenu) return g_petMenu;
    g_petMenu = contextMenu_Create(nullptr);
    contextMenu_addTitle(g_petMenu, "StanceString");
    addPetStances(g_petMenu);
    contextMenu_addDivider(g_petMenu);
    contextMenu_addTitle(g_petMenu, "ActionString");
    addPetActions(g_petMenu);
    contextMenu_addDivider(g_petMenu);
    contextMenu_addCodeIcon(g_petMenu, &petDismissVisible, nullptr, &petDismissDo, nullptr, kDismiss.menuKey,
                            uiArt(kDismiss.icon));
    contextMenu_addCode(g_petMenu, &petRenameVisible, nullptr, &petRenameOpen, nullptr, "CMRenamePet", nullptr);
    contextMenu_addCode(g_petMenu, &petInfoVisible, nullptr, &petInfoDo, nullptr, "CMInfoString", nullptr);
    contextMenu_addCode(g_petMenu, &petNumbersVisible, nullptr, &petNumbersDo, nullptr, "CMInfoNumbersString", nullptr);
    return g_petMenu;
}

ContextMenu* petDismissMenuBuild() {
    if (g_dismissMenu) return g_dismissMenu;
    g_dismissMenu = contextMenu_Create(nullptr);
    contextMenu_addCode(g_dismissMenu, &contextMenu_alwaysAvailable, nullptr, &petDismissDo, nullptr, kDismiss.menuKey,
                        nullptr);
    contextMenu_addCode(g_dismissMenu, &contextMenu_alwaysAvailable, nullptr, &petInfoDo, nullptr, "CMInfoString",
                        nullptr);
    return g_dismissMenu;
}

void petOptionsMenuBuild() {
    // This one pointer stands for all seven menus made below. They must be built together here,
    // because the getters return the other six on the strength of this test alone.
    if (g_optionsMenu) return;
    g_optionsMenu = contextMenu_Create(nullptr);
    contextMenu_addTitle(g_optionsMenu, "PetWindowOptions");
    contextMenu_addCodeVariableText(g_optionsMenu, &contextMenu_alwaysAvailable, nullptr,
                                    [](void*) { flipOption(kOptionIdAdvancedPetControls); }, nullptr, &simpleOrAdvanced,
                                    nullptr, nullptr);
    contextMenu_addCodeVariableText(g_optionsMenu, &contextMenu_alwaysAvailable, nullptr,
                                    [](void*) { flipOption(kOptionIdShowPetControls); }, nullptr, &hideOrShow, nullptr,
                                    nullptr);

    g_petActionDismiss = actionMenu(&addPetActions, &petDismissDo);
    g_petAction = actionMenu(&addPetActions, nullptr);
    g_petStance = contextMenu_Create(nullptr);
    addPetStances(g_petStance);
    g_groupActionDismiss = actionMenu(&addGroupActions, &groupDismissDo);
    g_groupAction = actionMenu(&addGroupActions, nullptr);
    g_groupStance = contextMenu_Create(nullptr);
    addGroupStances(g_groupStance);
}

ContextMenu* petOptionsMenu() {
    petOptionsMenuBuild();
    return g_optionsMenu;
}
ContextMenu* petStanceMenu(bool group) {
    petOptionsMenuBuild();
    return group ? g_groupStance : g_petStance;
}
ContextMenu* petActionMenu(bool group, bool withDismiss) {
    petOptionsMenuBuild();
    if (group) return withDismiss ? g_groupActionDismiss : g_groupAction;
    return withDismiss ? g_petActionDismiss : g_petAction;
}

void petOptionsOpen() {
    const WindowState* w = windowState(kWdwPetWindow);
    float x = 0, y = 0;
    // The menu hangs from the window's first child button, which is where petWindow inserts the
    // options button. Without a window or a child it opens at 0, 0.
    if (w && w->childCount > 0) windowChildAttachPoint(w, 0, &x, &y);
    contextMenu_setAlign(nullptr, petOptionsMenu(), x, y, kAlignMenu, 0);
}

void petMenuOpen(Entity* pet) { openMenuAtMouse(petMenuBuild(), pet); }

void petRenameDialogDone(void*) {
    const char* text = dialogGetEntryText();
    char line[64];
    // A name that would break out of its quotes or add a command is refused, nothing run.
    if (text && petRenameMacro(text, line, sizeof line)) {
        int mx = 0, my = 0;
        mouseGetPos(&mx, &my);
        // The line names no pet: typing Rex runs pet_rename "Rex" on the current pet, which
        // petRenameOpen set when it opened the dialog.
        cmdParse(line, mx, my);
    }
    dialogDestroyEntry();
}

// ---- Controls

void drawPetCommandIcons(PetEntry* entry, float x, float y, float z, float s, bool pet) {
    if (!entry) return;
    // The simple controls take over completely when the advanced option is off; everything below
    // is for the two-icon form, stance first and then action.
    if (!optionGet(kOptionIdAdvancedPetControls)) return drawPetCommandButtons(entry, x, y, z, s, pet);
    PetGroup* group = entry->group;
    int stance = entry->stance, action = entry->action;
    bool stanceAgrees = true, actionAgrees = true;
    // With pet false the entry only stands for its group, so the group's own stance and action are
    // shown instead of those of the pet that was passed.
    if (!pet && group) {
        stanceAgrees = petGroupUniformStance(group);
        actionAgrees = petGroupUniformAction(group);
        stance = group->stance;
        action = group->action;
    }
    // Worked out for pet rows too, because it decides their fading. It needs both stance and
    // action to agree across the group.
    const bool groupAgrees = group && petGroupUniformStance(group) && petGroupUniformAction(group);
    const bool controlsShown = optionGet(kOptionIdShowPetControls) || arenaRule();
    const bool prevent = optionGet(kOptionIdPreventPetIconDrag) != 0;
    struct Control {
        bool stance;
        bool agrees;
        const CommandRow* row;
    };
    const Control controls[2] = {{true, stanceAgrees, stanceRow(stance)}, {false, actionAgrees, actionRow(action)}};
    for (int i = 0; i < 2; ++i) {
        const Control& c = controls[i];
        const float cx = x + float(i) * kControlStep * s;
        const CBox box = controlBox(cx, y);
        const bool conflicting = !pet && !c.agrees;
        // The conflicting icon has two causes: a header whose pets differ, or a value without a
        // row in the tables. Both still open the menu on a click, but neither can be dragged off
        // as a macro, since there is no single word for it.
        const char* iconName = conflicting || !c.row ? kConflicting : c.row->icon;
        const char* tip = conflicting || !c.row ? "ConflictingTip" : c.row->wordKey;
        uint32_t colour = kWhite;
        // Fading shows where to look. If all pets of a group follow defensively, the header's
        // icons are full and the rows' icons faded. If one turns aggressive, the header's stance
        // icon fades, provided the individual controls are shown, and both icons of every row in
        // that group become full.
        if ((!pet && !c.agrees && controlsShown) || (pet && groupAgrees)) colour = kFaded;
        const bool hover = mouseCollision(&box);
        setWindowToolTip(box.lx, box.ly, box.hx - box.lx, box.hy - box.ly, tip, nullptr, kWdwPetWindow);
        AtlasTex* icon = uiArt(iconName);
        drawControl(icon, cx, y, z, s, colour, hover);
        // The pointer has to fit the menu opened below: an entity for the pet menus, a group for
        // the group menus, chosen by the same flag.
        void* data = pet ? static_cast<void*>(entityOf(entry)) : static_cast<void*>(group);
        if (mouseClickHit(&box, kMouseButtonLeft) || mouseClickHit(&box, kMouseButtonRight)) {
            // A click is tested before a drag, and a drag starts only while nothing else is being
            // dragged. The arena rule gets the menu without a dismissal.
            openMenuAtMouse(c.stance ? petStanceMenu(!pet) : petActionMenu(!pet, !arenaRule()), data);
        } else if (!conflicting && !prevent && c.row && !trayDrag().dragging && mouseDragHit(&box)) {
            char word[64], command[kTrayCommandSize], label[kPetMacroLabelMax + 1];
            copyText(word, sizeof word, localizedPrintf(c.row->wordKey));
            if (controlMacro(entry, pet, word, word, command, sizeof command, label, sizeof label))
                startMacroDrag(command, label, iconName);
        }
    }
}

void drawPetCommandButtons(PetEntry* entry, float x, float y, float z, float s, bool pet) {
    if (!entry) return;
    const PseudoPower* buttons = powersWindowPetCommands();
    const bool prevent = optionGet(kOptionIdPreventPetIconDrag) != 0;
    for (int i = 0; i < kPetCommandPowers; ++i) {
        const float cx = x + float(i) * kControlStep * s;
        const CBox box = controlBox(cx, y);
        const bool hover = mouseCollision(&box);
        setWindowToolTip(box.lx, box.ly, box.hx - box.lx, box.hy - box.ly, buttons[i].displayKey, nullptr,
                         kWdwPetWindow);
        drawControl(uiArt(buttons[i].iconName), cx, y, z, s, kWhite, hover);
        char words[96], command[kTrayCommandSize], label[kPetMacroLabelMax + 1];
        std::snprintf(words, sizeof words, "%s", localizedPrintf(kSimple[i].action));
        // The length is measured in the buffer after the first word was written, so it is at most
        // 95 even if that word was cut, and at least one byte is left for the second call.
        const size_t used = std::strlen(words);
        std::snprintf(words + used, sizeof words - used, " %s", localizedPrintf(kSimple[i].stance));
        char labelWord[64];
        copyText(labelWord, sizeof labelWord, localizedPrintf(buttons[i].displayKey));
        // If the name cannot go into a command, the button stays visible with its tooltip but
        // reacts to neither click nor drag.
        if (!controlMacro(entry, pet, words, labelWord, command, sizeof command, label, sizeof label)) continue;
        if (mouseClickHit(&box, kMouseButtonLeft) || mouseClickHit(&box, kMouseButtonRight)) {
            int mx = 0, my = 0;
            mouseGetPos(&mx, &my);
            // The click runs the same line that a dragged macro would store, so button and macro
            // do the same thing.
            cmdParse(command, mx, my);
        } else if (!prevent && !trayDrag().dragging && mouseDragHit(&box)) {
            startMacroDrag(command, label, buttons[i].iconName);
        }
    }
}

// ---- Rows and headers

void drawPetGroupHeader(PetEntry* entry, float x, float y, float z, float s, float height) {
    if (!entry) return;
    const char* name = entry->group ? entry->group->name : "ZoneEventPet";
    uiTextPrint(kUiFontDefault, x + 10 * s, y + height / 2, z + 1, s, s, kUiPrintCentreY, kWhite, kWhite,
                localizedPrintf(name));
    if (isAllPets(entry) || entIsCommandablePet(entityOf(entry)))
        drawPetCommandIcons(entry, x + (kControlsLeft + 10) * s, y + height / 2, z, s, false);
}

int drawPetRow(PetEntry* entry, float x, float y, float z, float s, float width, float height, bool rightSide) {
    Entity* e = entityOf(entry);
    Entity* me = entPlayerPtr();
    if (!e) return 1;
    const CBox box{x + 6 * s, y, x + 6 * s + kBarWidth * s, y + height};
    if (mouseCollision(&box)) {
        if (mouseClickHit(&box, kMouseButtonLeft)) makeTarget(e);
        TrayDragState& drag = trayDrag();
        // A drag that is still on while the left button is up means something was dropped on this
        // row. An inspiration goes to the pet unless the arena rule holds; the drag ends in any
        // case, whatever was dropped.
        if (drag.dragging && !mouseIsDown(kMouseButtonLeft) && entityIsMastermind()) {
            if (drag.obj.type == kTrayItemType_Inspiration && !arenaRule() && VTR_HOOK_INSTALLED(hudHooks(), giftGive))
                hudHooks().giftGive(e->serverId, &drag.obj);
            trayObjClearDrag();
        }
    }
    if (mouseClickHit(&box, kMouseButtonRight) && entIsPlayerPet(e)) {
        makeTarget(e);
        if (entIsCommandablePet(e)) targetSelection().lastTargetedPet = erGetRef(e);
        entContextMenuOpen(e);
    }
    const Entity* target = targetSelection().target;
    const bool selected = target && target->serverId == e->serverId;
    float health = 0, absorb = 0, endurance = 0;
    uint32_t colour = kFaded;
    const char* icon = nullptr;
    char tip[128] = {};
    if (const Character* c = e->pchar) {
        if (c->attrCur.fHitPoints <= 0) {
            icon = "teamup_skull.tga";
            copyText(tip, sizeof tip, localizedPrintf("deadTip"));
            // A dead pet whose entity name differs from the name in the list has the list marked,
            // so that the next petListUpdateNames makes the names again.
            if (std::strcmp(e->name, entry->displayName) != 0) petListSetDirty();
        } else {
            health = statusFraction(c->attrCur.fHitPoints, c->attrMax.fHitPoints);
            // Absorption is measured against the maximum hit points, so it shares the scale of the
            // health bar: 50 absorption on a pet with 200 maximum hit points is set against 200.
            absorb = statusFraction(c->attrCur.fAbsorb, c->attrMax.fHitPoints);
            endurance = statusFraction(c->attrCur.fEndurance, c->attrMax.fEndurance);
            colour = me && entVisionPhasesMatch(me, e) ? healthBarColor(health) : kGreyBar;
            copyText(tip, sizeof tip,
                     localizedPrintf("HealthTip", double(c->attrCur.fHitPoints), double(c->attrMax.fHitPoints)));
        }
        const int row = g_state.rowsDrawn;
        if (row >= 0 && row < kPetListMax) {
            // A reference into the array, so a tooltip made here is kept for this place on screen
            // and reused by whichever pet is drawn there next. petWindow must therefore raise
            // rowsDrawn only after the row is drawn.
            ToolTip*& t = g_tips[row];
            if (!t && (t = toolTipCreate())) addToolTip(t);
            const float area[4] = {box.lx, box.ly, box.hx, box.hy};
            if (t) setToolTipEx(t, area, tip, nullptr, kToolTipGameMenu, kWdwPetWindow, 0, kToolTipVerbatim);
        }
    }
    const uint32_t alpha = std::min(colour & 0xffu, kBarAlphaMax);
    if (VTR_HOOK_INSTALLED(hudHooks(), memberBar))
        hudHooks().memberBar(box.lx, box.ly, z + 1, kBarWidth * s, height, s, health, absorb, endurance,
                             (colour & 0xffffff00u) | alpha, entry->displayName, selected, icon, entry->groupSlot,
                             optionGet(kOptionIdUseOldTeamUI) != 0);
    if (entIsCommandablePet(e) && optionGet(kOptionIdShowPetControls))
        drawPetCommandIcons(entry, x + kControlsLeft * s, y + height / 2, z, s, true);
    if (optionGet(kOptionIdShowPetBuffs) && e->pchar) {
        // A copy is handed over because drawBuffRow takes a pointer; g_rect stays unchanged for
        // the rows that follow.
        UIBox anchor = g_rect;
        drawBuffRow(2, e, x, y, z, width + 9 * s, s, rightSide ? 1 : 0, &anchor);
    }
    return 1;
}

// ---- The window

int petWindow() {
    Entity* me = entPlayerPtr();
    if (!me) return 0;
    const bool arena = arenaRule();
    if (arena && windowGetMode(kWdwPetWindow) != kWdwOpen) setWindowMode(kWdwOpen);
    // Goes backwards because removing an entry changes the list being walked; the indices still to
    // visit lie before it.
    for (int i = petListCount() - 1; i >= 0; --i) {
        const PetEntry* p = petListEntry(i);
        if (p && !entIsPlayerPet(entityOf(p))) petListRemove(p->serverId);
    }
    petListUpdateNames();
    const bool mastermind = entityIsMastermind();
    // Last frame's answer, saved because the flag is cleared and found again in the row loop,
    // while the width, the options button and the all-pets header are decided before that loop.
    const bool seenBefore = g_state.commandablePetsSeen;
    WindowState* ws = windowState(kWdwPetWindow);
    if (ws && windowIsOpen(kWdwPetWindow)) {
        const bool controls = arena || (optionGet(kOptionIdShowPetControls) && (mastermind || seenBefore));
        // The simple controls need 20 more than the advanced ones: three buttons instead of two
        // icons, one kControlStep apart.
        const float width = controls ? (optionGet(kOptionIdAdvancedPetControls) ? 255.0f : 275.0f) : 218.0f;
        ws->base.width = int(width);
        // The content height was measured with the scale included, while the window's base size is
        // without it: 300 measured at scale 1.5 gives 200. A scale of 0 or less counts as 1, which
        // avoids a division by zero.
        ws->base.height = int(g_state.contentHeight / (ws->base.scale > 0 ? ws->base.scale : 1));
    }
    float x = 0, y = 0, z = 0, w = 0, h = 0, s = 1;
    uint32_t colour = 0, back = 0;
    if (windowGetDims(kWdwPetWindow, &x, &y, &z, &w, &h, &s, &colour, &back)) {
        g_rect = UIBox{x, y, w, h};
        petMenuBuild();
        petDismissMenuBuild();
        petOptionsMenuBuild();
        powersWindowPetCommands();
        if (ws) {
            if (mastermind || arena || seenBefore) {
                bool present = false;
                // Looked up by label first, as this code runs every frame and would otherwise add
                // another button each time.
                for (int i = 0; i < ws->childCount; ++i) present |= std::strcmp(ws->children[i].label, "PetOptions") == 0;
                if (!present) windowAddChildButton(ws, 0, "PetOptions", "petoptions");
            } else {
                windowRemoveChildButton(ws, "PetOptions");
            }
        }
        setAllPets();
        drawFrame(4, 2, x, y, z, w, h, s, colour, back, kFrameModeNormal);
        UIBox clip{x + 3 * s, y + 3 * s, w - 6 * s, h - 6 * s};
        // Pushed after the frame so that only the rows and headers are clipped, and popped before
        // the arrows, one of which lies outside the window's edge. Push and pop must stay paired
        // on every path.
        clipperPush(&clip);
        int screenW = 0, screenH = 0;
        windowScreenSize(&screenW, &screenH);
        const bool rightSide = x + w / 2 > float(screenW) / 2;
        float cursor = y + 6 * s;
        // Reads the group count of the last frame, so it has to come before the reset below. A
        // second group therefore brings up the all-pets header one frame later.
        if ((g_state.groupCount > 1 && mastermind) || (petListCount() > 0 && seenBefore)) {
            drawPetGroupHeader(&g_allEntry, x + 3 * s, cursor, z, s, kHeaderHeight * s);
            cursor += kHeaderHeight * s;
        }
        g_state.groupCount = 0;
        g_state.commandablePetsSeen = false;
        g_state.rowsDrawn = 0;
        const BasePower* previous = nullptr;
        for (int i = 0; i < petListCount(); ++i) {
            PetEntry* p = petListEntry(i);
            Entity* e = entityOf(p);
            // Skipped pets take no space and no tooltip place, which is why rows are counted in
            // rowsDrawn and not by the list index.
            if (!e || p->dismissed) continue;
            if (entIsCommandablePet(e)) g_state.commandablePetsSeen = true;
            const BasePower* power = p->group ? p->group->power : nullptr;
            // Relies on the list being sorted by group: a header comes wherever the power changes,
            // so pets of powers A, A, B get headers before the first and the third. Pets without a
            // power at the top of the list get none, as previous starts out null.
            if (power != previous && !arena) {
                drawPetGroupHeader(p, x + 3 * s, cursor, z, s, kHeaderHeight * s);
                ++g_state.groupCount;
                cursor += kHeaderHeight * s;
            }
            previous = power;
            drawPetRow(p, x + 13 * s, cursor, z, s, w - 22 * s, 22 * s, rightSide);
            ++g_state.rowsDrawn;
            cursor += kRowStep * s;
        }
        clipperPop();
        // Places used by an earlier, longer list lose their tooltips, which would otherwise stay
        // active over empty space.
        for (int i = g_state.rowsDrawn; i < kPetListMax; ++i) {
            freeToolTip(g_tips[i]);
            g_tips[i] = nullptr;
        }
        // The arrows and the new content height wait until the window is fully open; until then
        // the last measured height is kept.
        if (windowIsOpen(kWdwPetWindow)) {
            if (g_state.rowsDrawn == 0) {
                uiTextPrint(kUiFontDefault, x + w / 2, y + h / 2, z + 1, s, s, kUiPrintCentre, kWhite, kGreyBar,
                            localizedPrintf("NoPetsString"));
                g_state.groupCount = 0;
                g_state.contentHeight = kPetWindowEmptyHeight;
            } else {
                const bool buffs = optionGet(kOptionIdShowPetBuffs) != 0;
                const char* arrowName =
                    buffs == rightSide ? "teamup_arrow_expand.tga" : "teamup_arrow_contract.tga";
                if (AtlasTex* arrow = uiArt(arrowName)) {
                    const float ax = rightSide ? x + 5 * s : x + w - (float(arrow->width) + 5) * s;
                    const float ay = y + h / 2 - float(arrow->height) * s / 2;
                    if (drawSpriteButtonRotated(colour, arrow, ax, ay, z + 2, s, 0x00ff00ffu, true, 0) == kButtonClicked)
                        optionToggle(kOptionIdShowPetBuffs, true);
                }
                if (!arena) {
                    if (AtlasTex* arrow = uiArt("chat_separator_arrow_down.tga")) {
                        const float turn = std::numbers::pi_v<float> / 2;
                        const float angle = optionGet(kOptionIdShowPetControls) ? turn : -turn;
                        // A window in the upper half hangs from the top: the arrow goes below it.
                        const bool below = y + h / 2 < float(screenH) / 2;
                        const float py = below ? y + h : y - float(arrow->height) * s;
                        if (drawSpriteButtonRotated((colour & 0xffffff00u) | 0x88u, arrow, x + 165 * s, py, z + 2, s,
                                                    colour | 0xffu, true, angle) == kButtonClicked)
                            optionToggle(kOptionIdShowPetControls, true);
                    }
                }
                // Covers the top margin, headers and rows. At scale 1, three pets in two groups
                // with the all-pets header give 6 + 3 * 25 + 3 * 25 = 156.
                g_state.contentHeight = cursor - y;
            }
        }
    }
    const bool keep = optionGet(kOptionIdShowPets) || mastermind || g_state.commandablePetsSeen;
    if (!keep && windowGetMode(kWdwPetWindow) != kWdwClosed) setWindowMode(kWdwClosed);
    return 0;
}

// ---- Wiring

void petWindowInstall() {
    windowSetDrawFunction(kWdwPetWindow, &petWindow);
    // The whole set is fetched, changed and put back, so services and hooks that other code has
    // already installed are kept.
    PlayerCmdServices s = commPlayerCmdServices();
    s.petOptionsOpen = &petOptionsOpen;
    commSetPlayerCmdServices(s);
    EntMenuHooks m = entMenuHooks();
    m.petMenuOpen = &petMenuOpen;
    m.petCommandable = &entIsCommandablePet;
    entMenuSetHooks(m);
}

void petWindowResetForTests() {
    // Clears the values carried between frames and has the all-pets record made anew at the next
    // draw. The tooltip pointers are set to null after freeing so that drawPetRow creates new
    // ones; the menus stay built.
    g_state = PetWindowState{};
    g_allMade = false;
    for (ToolTip*& t : g_tips) {
        freeToolTip(t);
        t = nullptr;
    }
}
