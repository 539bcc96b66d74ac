// The game commands a player binds to keys and tray buttons: the camera, target selection,
// powers and inspirations from the trays, tray paging, pet commands, costume slots, quitting
// and doors. Each handler takes its arguments from the shared argument variables and calls the
// subsystem that owns the work; the trays, targets, pets, camera offsets, information window,
// costumes and doors are reached through the table below, which their owners install. They
// live with the server connections because many of them end in a client command.
#pragma once

#include "protocol/gamecmdservices.h"

#include <cstdint>

struct Packet;

inline constexpr float kCamResetDistance = 10;
inline constexpr float kCamDistanceMax = 120;
inline constexpr float kCamDistanceBaseMax = 800;
inline constexpr float kCamWheelMax = 80;
inline constexpr float kCamWheelBaseModeThreeMax = 1500;
inline constexpr int kCamWheelStep = -3;
inline constexpr int kMapZoomPerStep = 10;
inline constexpr int kOptionClickToMove = 27;
inline constexpr int kTrayMain = 0;
inline constexpr int kTraySecond = 1;
inline constexpr int kTrayThird = 2;
inline constexpr int kTrayFourth = 3;
inline constexpr int kTrayKindBlockedA = 6;      // not used from a key while the trays flag is set
inline constexpr int kTrayKindBlockedB = 17;
inline constexpr int kTrayPages = 10;
inline constexpr int kTrayModeServer = 0;        // in the character's tray modes: the server tray
inline constexpr int kQuitToLogin = 1;           // the player's quit targets
inline constexpr int kQuitToCharacterSelect = 2;
inline constexpr int kMenuWebBrowser = 28;
inline constexpr int kMenuManage = 12;
inline constexpr int kMenuTailorSg = 15;
inline constexpr int kMenuLevel = 9;
inline constexpr float kWindowScaleMin = 0.65f;
inline constexpr float kWindowScalePerPixel = 0.00112f;  // above 800 pixels of screen width
inline constexpr int kDialogAnswerYes = 0;
inline constexpr int kDialogAnswerNo = 1;
inline constexpr int kDialogAnswerText = 2;
inline constexpr int kArchitectFixErrors = 0;
inline constexpr int kArchitectExit = 1;
inline constexpr int kArchitectRepublish = 2;
inline constexpr int kArchitectPromptTest = 1;  // the file-name prompt's modes
inline constexpr int kArchitectPromptExit = 4;

// Target selection: what and which.
enum class TargetSet { Enemy, Friend, Custom };
enum class TargetPick { Near, Far, Next, Prev };

struct PlayerCmdServices {
    // ---- The camera and the player's facing (graphics frame, player movement)
    void (*camClearOffsets)() = nullptr;  // pitch, yaw and the third offset word
    float (*camYawOffset)() = nullptr;
    void (*camClearYawOffset)() = nullptr;
    void (*playerAddYaw)(float radians) = nullptr;  // wrapped into -pi..pi
    bool (*cameraLocked)() = nullptr;
    void (*cameraLeftFirstPerson)() = nullptr;  // the wheel zoomed out of first person
    int (*mouseWheelDelta)() = nullptr;  // this frame's
    bool (*mapZoomMode)() = nullptr;
    void (*mapZoomAdd)(float amount) = nullptr;
    int (*baseEditingMode)() = nullptr;  // 0 none, 1 to 3
    int (*followedEntity)() = nullptr;   // 0 none
    void (*playerSetFollow)(int entity) = nullptr;  // 0 stops
    void (*playerStickyUpdate)() = nullptr;
    void (*cameraFollowSelected)() = nullptr;
    void (*detachCamera)(int detach) = nullptr;

    // ---- Targets (HUD)
    void (*targetSelect)(TargetSet set, TargetPick pick, const char* words) = nullptr;
    void (*targetClear)(bool alsoPrevious) = nullptr;
    void (*targetAssist)(const char* name) = nullptr;  // null: the target's target
    void (*targetByName)(const char* name) = nullptr;
    void (*teamSelectMember)(int position) = nullptr;
    void (*petSelect)(int position, const char* name) = nullptr;  // name null: by position
    void (*toggleSelectAnyEntity)() = nullptr;
    void (*setConfusionFactor)(float factor) = nullptr;

    // ---- Trays and powers (HUD, characters). Slots, trays and pages 0-based.
    bool (*trayLayoutSwitch)() = nullptr;
    bool (*traysFlag)() = nullptr;
    int (*traySlotKind)(int tray, int slot) = nullptr;  // 0 empty or outside
    bool (*characterHasTrayMode)(int mode) = nullptr;
    // The tray number a tray row shows (-1 none). Until installed a row stands for itself.
    int (*trayRowTray)(int row) = nullptr;
    void (*trayExecSlot)(int tray, int slot) = nullptr;
    void (*trayExecServerSlot)(int slot) = nullptr;
    void (*trayExecPowerByName)(const char* name) = nullptr;
    void (*trayTogglePower)(const char* name, int direction) = nullptr;  // +1 on, -1 off
    void (*traySetAutoPower)(const char* name) = nullptr;                // null clears it
    // After the cancel went out: waiting inspirations, the location pick and the stance dropped.
    void (*trayClearQueuedPower)() = nullptr;
    void (*clearDefaultPower)() = nullptr;  // before its clear command goes out
    void (*inspExec)(int row, int column) = nullptr;
    void (*inspExecName)(const char* name) = nullptr;
    void (*inspGivePet)(const char* pet, const char* inspiration) = nullptr;  // pet null: the target
    void (*inspDelete)(const char* name) = nullptr;
    void (*inspCombine)(const char* first, const char* second) = nullptr;
    void (*trayCycle)(int tray, int direction) = nullptr;
    void (*trayGoto)(int tray, int page) = nullptr;
    void (*trayAltToggle)(int mode, int held) = nullptr;
    // Row 1..3: its bit on (1), off (0) or flipped (-1); row 0 with -1: the "alttraysticky" step.
    void (*traySetSticky)(int row, int sticky) = nullptr;
    void (*trayClear)() = nullptr;
    void (*trayMacro)(const char* name, const char* command, int slot) = nullptr;  // flat slot; -1 first free
    void (*showNewTray)() = nullptr;

    // ---- Pets (HUD): kinds 0 current, 1 by name, 2 by power, 3 all
    void (*petCommand)(int kind, const char* name, const char* text) = nullptr;
    void (*petSay)(int kind, const char* name, const char* text) = nullptr;
    void (*petRename)(const char* pet, const char* name) = nullptr;  // pet null: the current
    void (*petOptionsOpen)() = nullptr;

    // ---- Information, costumes, doors, world editor
    void (*infoEntity)(bool self, int tab) = nullptr;  // self, or the target (self without one)
    bool (*costumeChangeSlot)(int slot) = nullptr;
    // The checks of a slot change the map server makes with an emote; the time is noted.
    bool (*costumeCheckSlotChange)(int slot) = nullptr;
    bool (*playerDefeated)() = nullptr;
    void (*closeDoorChoice)() = nullptr;
    bool (*doorChoiceBaseMode)() = nullptr;
    void (*enterDoor)(const float* position, const char* destination) = nullptr;  // position null: the volume
    void (*enterBaseChoice)(int supergroup, const char* name) = nullptr;
    void (*quickPlaceOnMe)() = nullptr;

    // ---- The interface's commands: the player and the map as reports and tags name them,
    // the screen, hide options, chat options and the petition window
    bool (*playerPosition)(float out[3]) = nullptr;  // false without a player
    const char* (*mapFileName)() = nullptr;
    const char* (*mapNameShown)() = nullptr;  // translated
    // A JPEG of the screen into "screenshots" carrying the APP13 block; a TGA without tags.
    void (*screenshotJpeg)(const uint8_t* app13, int size) = nullptr;
    void (*screenshotTga)() = nullptr;
    int (*hideWord)() = nullptr;  // the player's
    void (*hideWordSet)(int word) = nullptr;  // stored before "hide_all" and "unhide_all" send it
    void (*hideOptionsOpen)() = nullptr;
    void (*chatOptionsOpen)(int window) = nullptr;
    const char* (*systemSpecs)() = nullptr;    // the system description line
    void (*petitionOpen)(bool bug, const char* text) = nullptr;
    // The chat windows' channel-name checks before a create or join; true when refused (they
    // said why).
    bool (*chatChannelNameRefused)(const char* name) = nullptr;
    bool (*mailboxFull)() = nullptr;
    void (*windowShowByName)(const char* name) = nullptr;
    void (*windowCloseByName)(const char* name) = nullptr;
    void (*windowToggleByName)(const char* name) = nullptr;
    void (*windowSetScale)(const char* name, float scale) = nullptr;  // scalable windows only
    int (*screenWidth)() = nullptr;
    int (*currentMenu)() = nullptr;
    int (*uiSkin)() = nullptr;
    void (*setUISkin)(int skin) = nullptr;
    bool (*remoteAuctionUnavailable)() = nullptr;
    // The personal storage window opened from anywhere (it then never closes by distance).
    void (*personalStorageOpen)() = nullptr;
    void (*contextMenuActivate)(int entry) = nullptr;
    void (*returnToGame)() = nullptr;
    void (*architectSetValidationSwitch)(int word) = nullptr;
    void (*mmScrollSet)(bool toggleRegion, const char* name) = nullptr;
    void (*sgKickConfirm)(const char* name) = nullptr;
    void (*levelingPactLeaveConfirm)() = nullptr;
    const char* (*serverNameShown)() = nullptr;  // translated
    const char* (*mapZoneName)() = nullptr;

    // ---- Chat input and tabs (chat windows)
    void (*chatStartInput)(const char* text) = nullptr;  // null: empty
    void (*chatSendInput)(const char* text) = nullptr;   // the tab's default channel
    void (*chatStartTellReply)() = nullptr;
    void (*chatCycleChannel)() = nullptr;
    void (*chatSetChannel)(const char* letter) = nullptr;
    void (*chatResizePrimary)() = nullptr;
    void (*chatCopyTab)(const char* tab) = nullptr;
    void (*chatClear)() = nullptr;
    bool (*quickChatBlocked)() = nullptr;
    void (*contextMenuOpen)(const char* name, bool atQuickChat) = nullptr;  // else at the mouse
    void (*chatTabCreate)(int window, int flags, const char* name) = nullptr;
    void (*chatTabClose)(const char* name) = nullptr;
    void (*chatTabSelect)(const char* name) = nullptr;
    void (*chatTabToggle)() = nullptr;
    void (*chatTabStep)(int window, int direction) = nullptr;  // window -1: over all windows

    // ---- Windows, menus, dialogs and options (interface)
    void (*windowShowDebug)(const char* name) = nullptr;
    void (*windowListNames)() = nullptr;
    void (*windowResetDefaults)() = nullptr;
    void (*windowSetAllColors)(int red, int green, int blue, int alpha) = nullptr;
    void (*windowAddChildButton)(const char* window, const char* button) = nullptr;
    // The tray window's child button of that label goes.
    void (*windowRemoveChildButton)(const char* window, const char* button) = nullptr;
    void (*simpleStatsToggle)() = nullptr;
    void (*dockMenuOpen)() = nullptr;
    void (*customWindowCreate)(const char* name) = nullptr;
    void (*customWindowToggle)(const char* name) = nullptr;
    void (*dialogAnswer)(int answer, const char* text) = nullptr;  // kDialogAnswer*; text for the last
    void (*optionList)() = nullptr;
    void (*optionSetByName)(const char* name, const char* value) = nullptr;
    void (*optionToggleByName)(const char* name) = nullptr;
    // The creator's tailor commands: the command's id and its number (0 without one).
    void (*tailorCommand)(int command, int value) = nullptr;
    // The embedded browser: an address opened in its window; the library started once; the web
    // reset data of an address fetched, the answer handed to received.
    void (*browserOpenUrl)(const char* url) = nullptr;
    bool (*webBrowserStarted)() = nullptr;
    void (*webBrowserInit)() = nullptr;
    void (*webGetResetData)(const char* address, void (*received)(int item, const char* name)) = nullptr;
    void (*newFeaturesWebResetDataReceived)(int item, const char* name) = nullptr;

    // ---- Social windows, chat links, the event queue and the combat monitor
    void (*playerNoteOpen)(const char* name, bool global) = nullptr;
    void (*textLinkInteract)(const char* text) = nullptr;
    void (*textLinkOpenInfo)(const char* text) = nullptr;
    void (*textLinkInteractGlobal)(const char* text) = nullptr;
    void (*textLinkChannel)(const char* channel, const char* text) = nullptr;
    void (*emailView)(const char* message) = nullptr;
    void (*turnstileRequestEventList)() = nullptr;
    void (*turnstileQueueForEvents)(const char* events) = nullptr;
    void (*turnstileLeaveQueue)() = nullptr;
    void (*turnstileSendAccept)(const char* answer) = nullptr;
    void (*combatMonitorAttribute)(const char* name, bool add) = nullptr;

    // ---- The architect's editor
    void (*missionMakerEnter)() = nullptr;
    void (*architectFileNamePrompt)(int mode) = nullptr;
    void (*architectEditorAction)(int action) = nullptr;  // kArchitect*
    void (*architectSetCompressedCostumes)(int on) = nullptr;

    // ---- Settings files: path null loads or saves the default file, else a resolved path
    bool (*windowsLoad)(const char* path) = nullptr;
    bool (*windowsSave)(const char* path) = nullptr;
    bool (*chatLoadSettings)(const char* path) = nullptr;
    bool (*chatSaveSettings)(const char* path) = nullptr;
    bool (*optionsLoad)(const char* path) = nullptr;
    bool (*optionsSave)(const char* path) = nullptr;
};

// How far the camera zooms out: 80, 800 while editing a base, 1500 in its third editing mode.
float camZoomMax();

void commSetPlayerCmdServices(const PlayerCmdServices& table);
const PlayerCmdServices& commPlayerCmdServices();
void commResetPlayerCmdServices();

// Calls a member of the installed table (see serviceCall).
inline const char* standInLost(const PlayerCmdServices*) { return "the command does nothing of it"; }
template <auto Member, class... A>
inline auto playerCall(A... args) {
    return serviceCall<Member>(commPlayerCmdServices(), args...);
}

// Installs the handlers into the game command table.
void playerCmdsInstallHandlers();

// A slot of that tray may be used from a key (the trays flag blocks two kinds).
bool cmdTrayPowerAllowed(int tray, int slot);
