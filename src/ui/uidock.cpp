/*
 * Builds the game's main menu once as a context menu and opens it on command at a child button of
 * the status window. Menu entries carry pointers into two static id tables, and the callbacks read
 * the window or menu id back through them, so the tables are filled before a callback can run.
 * Ticks and clicks on window entries both go by the window's mode, while other entries start a
 * menu screen, send a command, call a hook or raise a dialog. dockInstall ties this to the rest:
 * the dock window's draw function builds the menu, and the player command opens it.
 */
#include "ui/uidock.h"

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "protocol/chatclient.h"
#include "protocol/playercmds.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uitabcontrol.h"

namespace {

// Stable data pointers: each entry points at the slot holding its id.
int s_windowIds[kWdwBuiltinCount];
int s_menuIds[MENU_COUNT];
ContextMenu* s_menu = nullptr;

// These ids index s_windowIds through windowSlot, which checks no range, so each must stay below
// kWdwBuiltinCount.
constexpr int kChatWindow = 4, kFriendWindow = 10, kTeamWindow = 6, kLeagueWindow = 115, kLfgWindow = 116,
              kSuperWindow = 13, kEmailWindow = 14, kTrayWindow = 3, kPowerWindow = 5, kInspWindow = 12,
              kCompassWindow = 7, kMapWindow = 8, kContactWindow = 16, kMissionWindow = 17, kClueWindow = 18,
              kBadgeWindow = 36, kTargetWindow = 2, kHelpWindow = 22, kCostumeWindow = 34, kOptionsWindow = 61,
              kPetitionWindow = 30, kQuitWindow = 20, kChanSearchWindow = 70;
constexpr int kEnhanceMenu = 12, kIdCardMenu = 6;
constexpr int kMenuTabChild = 4;  // the status window's fifth child button

void* windowSlot(int id) { return &s_windowIds[id]; }

// A growing window already counts as open, so the tick agrees with what a click does:
// dockToggleWindow shrinks a growing or open window and grows a closed or shrinking one.
int windowOpenState(void* data) {
    const int mode = windowGetMode(*static_cast<int*>(data));
    return mode == kWdwGrowing || mode == kWdwOpen ? CM_AVAILABLE_CHECKED : CM_AVAILABLE;
}

// Hides the entry, rather than greying it, while there is no chat state or no connection.
int chatLoginState(void*) {
    const ChatClientState* chat = chatClientState();
    return chat && chat->connected ? CM_AVAILABLE : CM_HIDDEN;
}

void toggleWindow(void* data) { dockToggleWindow(*static_cast<int*>(data)); }
void switchMenu(void* data) { start_menu(*static_cast<int*>(data)); }
void arenaList(void*) { cmdParse("arena_list", 0, 0); }
void personalInfo(void*) { uiHookCall<&UiEconomyHooks::infoShowSelf>(uiEconomyHooks()); }
void changeHandle(void*) { uiHookCall<&UiChatHooks::chatHandleChange>(uiChatHooks()); }

// Works without a chat state too, showing an empty handle. The text is already translated when it
// reaches the dialog, hence the literal flag, and the rename button appears only if the state
// allows renaming.
void chatHandleDialog(void*) {
    const ChatClientState* chat = chatClientState();
    const std::string handle = chat ? chat->handle : std::string();
    const char* text = localizedPrintf("DisplayChatHandleDialog", handle.c_str());
    if (chat && chat->mayRename)
        dialogStd(DIALOG_TWO_BUTTONS, 0, 0, text, "OkString", nullptr, "ChangeChatHandle", &changeHandle,
                  DLGFLAG_LITERAL_TEXT, nullptr, nullptr, 0, 0, 0, nullptr);
    else
        dialogStd(DIALOG_OK, 0, 0, text, nullptr, nullptr, nullptr, nullptr, DLGFLAG_LITERAL_TEXT, nullptr, nullptr,
                  0, 0, 0, nullptr);
}

void channelWindow(void*) {
    // The friends window's owner knows its tabs; without it, by the tab control alone.
    if (VTR_HOOK_INSTALLED(uiChatHooks(), friendsOpenChannels)) return uiChatHooks().friendsOpenChannels();
    // The window is opened, not toggled, so choosing the entry again does not close it. Tab index
    // 3 is selected only when it exists and a tab before it is current; a later tab stays
    // selected.
    windowSetMode(kFriendWindow, kWdwGrowing);
    UITabControl* tabs = uiHookCall<&UiChatHooks::friendsTabControl>(uiChatHooks());
    if (tabs && uiTabControlCount(tabs) > 3 && uiTabControlGetCurrentIndex(tabs) < 3)
        uiTabControlSelectByData(tabs, tabs->tabs[3]->data);
}

// The same slot serves the tick test and the click, so both speak of one window.
void check(ContextMenu* m, const char* key, int window) {
    contextMenu_addCheck(m, &windowOpenState, windowSlot(window), &toggleWindow, windowSlot(window), key);
}

void code(ContextMenu* m, const char* key, CMCodeFn fn, void* data, CMVisibleFn visible = &contextMenu_alwaysAvailable) {
    contextMenu_addCode(m, visible, nullptr, fn, data, key, nullptr);
}

}  // namespace

// A click during an animation reverses it: a shrinking window grows again, a growing one shrinks.
void dockToggleWindow(int id) {
    const int mode = windowGetMode(id);
    windowSetMode(id, mode == kWdwClosed || mode == kWdwShrinking ? kWdwGrowing : kWdwShrinking);
}

ContextMenu* dockMenu() { return s_menu; }

// The id tables are filled before the entries are added, and s_menu is set last, so later calls
// leave at the first line.
ContextMenu* dockMenuBuild() {
    if (s_menu) return s_menu;
    for (int i = 0; i < kWdwBuiltinCount; ++i) s_windowIds[i] = i;
    for (int i = 0; i < MENU_COUNT; ++i) s_menuIds[i] = i;
    ContextMenu* m = contextMenu_Create(nullptr);
    contextMenu_addTitle(m, "CMMenuTitle");
    check(m, "CMChatWindow", kChatWindow);
    check(m, "CMFriendWindow", kFriendWindow);
    check(m, "CMTeamWindow", kTeamWindow);
    check(m, "CMLeagueWindow", kLeagueWindow);
    check(m, "CMLFGWindow", kLfgWindow);
    check(m, "CMSuperWindow", kSuperWindow);
    check(m, "CMEmailWindow", kEmailWindow);
    contextMenu_addDivider(m);
    check(m, "CMTrayWindow", kTrayWindow);
    check(m, "CMPowerWindow", kPowerWindow);
    check(m, "CMInspWindow", kInspWindow);
    code(m, "CMEnhanceMenu", &switchMenu, &s_menuIds[kEnhanceMenu]);
    contextMenu_addDivider(m);
    check(m, "CMCompassWindow", kCompassWindow);
    check(m, "CMMapWindow", kMapWindow);
    check(m, "CMContactWindow", kContactWindow);
    check(m, "CMMissionWindow", kMissionWindow);
    check(m, "CMClueWindow", kClueWindow);
    check(m, "CMBadgeWindow", kBadgeWindow);
    contextMenu_addDivider(m);
    check(m, "CMTargetWindow", kTargetWindow);
    check(m, "CMHelpWindow", kHelpWindow);
    check(m, "CMCostumeWindow", kCostumeWindow);
    code(m, "CMArenaWindow", &arenaList, nullptr);
    code(m, "CMIDCard", &switchMenu, &s_menuIds[kIdCardMenu]);
    code(m, "CMPersonalInfo", &personalInfo, nullptr);
    code(m, "CMChatHandle", &chatHandleDialog, nullptr, &chatLoginState);
    // These three windows toggle like the others but are added as plain entries, so they show no
    // tick.
    code(m, "CMOptionsMenu", &toggleWindow, windowSlot(kOptionsWindow));
    code(m, "CMSupport", &toggleWindow, windowSlot(kPetitionWindow));
    code(m, "CMQuitWindow", &toggleWindow, windowSlot(kQuitWindow));
    s_menu = m;
    return m;
}

void dockMenuAddChatEntries(ContextMenu* menu) {
    if (!menu) return;
    // Filled here as well, since this can run on another menu before dockMenuBuild has.
    for (int i = 0; i < kWdwBuiltinCount; ++i) s_windowIds[i] = i;
    code(menu, "CMChannelWindow", &channelWindow, nullptr, &chatLoginState);
    code(menu, "CMChanSearchWindow", &toggleWindow, windowSlot(kChanSearchWindow), &chatLoginState);
}

int dockWindow() {
    dockMenuBuild();
    return 0;
}

void dockMenuCommand() {
    // Building here lets the command work before the dock window has been drawn.
    ContextMenu* m = dockMenuBuild();
    float x = 0, y = 0;
    windowChildAttachPoint(windowState(kWdwStatus), kMenuTabChild, &x, &y);
    contextMenu_setAlign(nullptr, m, x, y, 2, 0);
}

void dockInstall() {
    windowSetDrawFunction(kWdwDock, &dockWindow);
    // The whole services table is read, changed in one entry and written back, so the other
    // commands' entries survive.
    PlayerCmdServices player = commPlayerCmdServices();
    player.dockMenuOpen = &dockMenuCommand;
    commSetPlayerCmdServices(player);
}

void dockResetForTests() { s_menu = nullptr; }
