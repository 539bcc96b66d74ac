// What the map server's game-command handlers reach in the subsystems above the server
// connections: chat and social windows, the interface and its dialogs, the front end, entities
// and player movement, characters and powers, costumes, sound, the HUD, missions, the arena
// and bases, and the shell's pop-up help. One table in sections by owner; each owner fills in its members once at start-up (main thread). A member
// left null, and every member before anything is installed, does nothing and answers the
// neutral value given with it, so the handlers and their tests run without the owners.
// Installing copies the table and keeps the members already installed that the new table
// leaves null.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/standin.h"

struct Packet;
struct PlayerGroups;
struct ContactDialog;
struct ContactFinder;
struct VisitedMap;
struct UserOption;
struct TrayObject;
struct StaticDefine;
struct RewardChoice;
struct FriendList;
struct LfgResult;
struct MissionArcHeader;
struct ArchitectInventory;

// SERVER_SEND_FLOATING_DAMAGE for the floater code: minus the amount, or the text when the
// amount is 0, over the target.
struct FloatNumber {
    int source;       // for colouring
    int target;
    int amount;
    const char* text;
    bool hasPosition;
    float position[3];
    int flag;
};

// A floating text over an entity (the floater code's entAddFloater).
struct FloaterDesc {
    int entity;
    const char* text;
    int colours[3];   // plain floaters: 255, -1, 255; combat notices: the colour, 0, 0
    uint32_t colour;  // combat notices; plain floaters 0
    float size;       // the size factor (combat notices) or the default floater size
    float scale;
    float duration;
    bool combat;
};

// The floater code's defaults.
struct FloaterScales {
    float ownScale;     // over the player's own controlled entity
    float otherScale;   // over any other
    float defaultSize;  // plain floaters
};

// The message keys a combat line is worded from.
struct PowerCombatTexts {
    const char* displayName;  // the power's name
    const char* attackerHit;  // the power's own, or the attribute-modifier template's
    const char* victimHit;
};

struct GameCmdServices {
    // ---- Chat and social. Neutral: nothing.
    // A chat line with its source (a map-server id for chat types 4, 5, 6 and 33, else a
    // database id), the value and the pair (a, b), as the chat router takes them.
    void (*chatMessage)(const char* text, int chatType, float value, int source, const float* pair) = nullptr;
    void (*plaquePopup)(const char* text) = nullptr;  // refused when the same text is queued
    void (*titleSelectOpen)(int a, int b) = nullptr;
    void (*leagueWindowRefresh)() = nullptr;
    void (*leagueWindowFree)() = nullptr;  // the league window's member list
    void (*supergroupModeSwitch)() = nullptr;
    void (*sgRegistrationReset)() = nullptr;
    // The supergroup roster is about to be replaced or emptied: the roster list lets go of it.
    void (*sgRosterReset)() = nullptr;
    void (*friendWindowSelectTab)(const char* name) = nullptr;
    // Remembers the friends window's selected entry and flags the friends and leveling-pact
    // lists for rebuild.
    void (*friendListsRebuild)() = nullptr;
    void (*friendWindowRefresh)() = nullptr;  // keeps its selection and rebuilds
    // The chat windows' side of the chat service: a line in a channel's tab (of that type), a
    // channel message, a channel search result, the search refreshed, the chat settings sent
    // again, a tab's default channel, the tabs updated or a channel taken off them, the rename
    // confirmation and the choose-another-handle dialog, the private log lines waiting for a
    // handle's name, and global mail.
    void (*chatChannelLine)(const char* channel, const char* text) = nullptr;
    void (*chatChannelSystemLine)(const char* channel, const char* text, int chatType) = nullptr;
    void (*chatChannelMessage)(const char* channel, const char* sender, const char* text) = nullptr;
    // A member joined a channel (or joined again with other modes), or left it.
    void (*chatChannelMemberSet)(const char* channel, const char* handle, int number, int modes) = nullptr;
    void (*chatChannelMemberGone)(const char* channel, const char* handle) = nullptr;
    void (*channelLineCreate)(const char* channel, int a, int b, const char* description) = nullptr;
    void (*channelSearchRefresh)() = nullptr;
    void (*chatSettingsResend)() = nullptr;
    void (*chatSetDefaultChannel)(const char* channel) = nullptr;
    void (*chatTabsUpdate)() = nullptr;
    void (*chatTabsRemoveChannel)(const char* channel) = nullptr;
    void (*chatHandleChangedDialog)() = nullptr;
    void (*chatHandleChangeAgainDialog)(const char* handle) = nullptr;
    void (*privateChatLogWrite)(const char* handle, const char* name) = nullptr;
    // A global mail header: the seven arguments of the chat service's "Gmail".
    void (*gmailAddHeader)(const char* const* args) = nullptr;
    void (*gmailClaim)(int mailId, const char* attachment) = nullptr;
    // The e-mail window: its selection saved and its list flagged as changed; a header; the
    // open message; the compose window closed after a sent message.
    void (*emailListChanged)() = nullptr;
    void (*emailAddHeader)(uint32_t id, uint32_t time, const char* sender, const char* subject, uint32_t value,
                           int flag) = nullptr;
    void (*emailSetMessage)(uint32_t id, const char* body, const char* recipients) = nullptr;
    void (*emailSendResult)() = nullptr;
    // The looking-for-group window's results; a result whose class or origin is outside its
    // list is dropped there.
    void (*lfgClear)() = nullptr;
    void (*lfgSetTotal)(int total, bool more) = nullptr;
    void (*lfgAddResult)(const LfgResult* result) = nullptr;

    // ---- UI framework, widgets and front end. Neutral: nothing, false, null.
    void (*windowOpen)(int window) = nullptr;  // windowSetMode with the opening mode
    void (*startMenu)(int menu) = nullptr;
    bool (*sgRegistrationMenu)() = nullptr;  // the supergroup-registration menu is current
    bool (*sgCostumeMenu)() = nullptr;       // the supergroup-costume menu is current
    // When a contact opened the costume window: it and its children shrink, and with sendState
    // its state goes to the server (wdwbase_Send).
    void (*contactCostumeWindowShrink)(bool sendState) = nullptr;
    // Every queued box whose first and second buttons run these.
    void (*dialogRemoveByButtons)(void (*first)(), void (*second)()) = nullptr;
    void (*dialogClearQueue)(int dialogClass) = nullptr;
    // The moral-choice box; an empty image name takes the box's own image.
    void (*moralChoice)(const char* left, const char* right, const char* firstImage, const char* secondImage,
                        void (*onLeft)(), void (*onRight)()) = nullptr;
    const char* (*dialogEditText)() = nullptr;  // the shared entry field; null: none
    // After the name prompt's answer: its entry field goes and the prompt may show again.
    void (*namePromptDone)() = nullptr;
    void (*badLocalCharacter)() = nullptr;      // its box returns to the login screen
    void (*priorityAlert)(const char* text, uint32_t colour) = nullptr;
    void (*attentionText)(const char* text, uint32_t colour, int style) = nullptr;
    void (*levelUpDisplayAtLeast)(int state) = nullptr;
    void (*supportArticle)(int id) = nullptr;  // in the embedded browser
    // The browser's web authorisation: the key text enciphered into its buffer, a response
    // handed to the pending request.
    void (*webAuthEncrypt)(int requestId, const char* keyText) = nullptr;
    void (*webAuthResponseReceived)(int requestId, const char* response) = nullptr;
    // Character creation's name check: its state and its change with the answer's time.
    int (*nameCheckState)() = nullptr;
    void (*nameCheckSet)(int state, uint32_t answeredAt) = nullptr;
    void (*setOption)(int id, int value) = nullptr;  // and saves the options
    // The front end's options table (built on first use); null without one.
    UserOption* (*userOption)(int id) = nullptr;
    // The list views' column dividers: stored (and re-read by the views), and read back.
    void (*dividersSet)(const int positions[8]) = nullptr;
    void (*dividersGet)(int positions[8]) = nullptr;
    // The saved window states by index, 0 to windowStateCount - 1; windowSendFields writes
    // one window's state fields (wdwbase_SendFields).
    int (*windowStateCount)() = nullptr;
    uint32_t (*windowColour)(int window) = nullptr;
    void (*windowSetColour)(int window, uint32_t colour) = nullptr;
    void (*windowSendFields)(Packet* packet, int window) = nullptr;
    // A window's mode (1 growing, 2 open, 3 shrinking, 4 closed; 0 unknown); the start of its
    // shrinking (the shrink timer from how far it had grown, its open children shrinking, its
    // mode 3); its state to the server (wdwbase_Send).
    int (*windowMode)(int window) = nullptr;
    void (*windowStartShrinking)(int window) = nullptr;
    void (*windowSend)(int window) = nullptr;
    void (*windowSetMode)(int window, int mode) = nullptr;
    void (*interfaceChanged)() = nullptr;  // the interface's changed flag
    // The kiosk browser view (made on first use) shows the text and is flagged as changed.
    void (*kioskBrowserSetText)(const char* text) = nullptr;

    // ---- Entities and player movement. Neutral: no player, no entity.
    // The player entity's team, league and supergroup, as they are now (a view: what a handler
    // changes of the player's groups goes through the members below).
    const PlayerGroups* (*playerGroups)() = nullptr;
    void (*playerLfgClear)() = nullptr;         // the player no longer looks for a group
    int (*playerDbId)() = nullptr;              // 0 without a player
    int (*playerOfferFlag)() = nullptr;         // the flag of the player's own update
    int (*playerSide)() = nullptr;              // the player's side (0 the first)
    bool (*playerIsVillain)() = nullptr;
    bool (*entityExists)(int index) = nullptr;
    bool (*isControlled)(int index) = nullptr;  // the player's own controlled entity
    // The name of the entity of that database id on this map; null when it is not here.
    const char* (*entityNameByDbId)(int dbId) = nullptr;
    void (*floatNumber)(const FloatNumber* number) = nullptr;
    void (*addFloater)(const FloaterDesc* floater) = nullptr;
    // Neutral: 1, 1, 1.
    void (*floaterScales)(FloaterScales* out) = nullptr;
    void (*faceEntity)(int index) = nullptr;  // 0: stop facing
    void (*faceLocation)(const float position[3]) = nullptr;
    // The client state and its flag changed (clientStateCurrent has them).
    void (*clientStateChanged)(int state, int flag) = nullptr;
    FriendList* (*playerFriends)() = nullptr;  // null without a player entity
    bool (*newFeatureVersion)(int* version) = nullptr;  // false without a player record
    void (*entitySetPetState)(int index, int state) = nullptr;
    void (*setBaseInteractTarget)(int target) = nullptr;  // in the player's record

    // ---- Characters and powers. Neutral: no character, no power.
    // The names of the class and origin lists (string-cache texts); null outside the lists.
    const char* (*className)(int index) = nullptr;
    const char* (*originName)(int index) = nullptr;
    // The player's ten monitored combat attributes and their values.
    void (*combatStatsSet)(const int attributes[10], const int values[10]) = nullptr;
    // The character one level up, its build's level with it, the automatic powers granted.
    void (*characterApplyLevelUp)() = nullptr;
    int (*characterLevel)() = nullptr;  // -1 without a character
    bool (*canBuyPower)(int level) = nullptr;
    bool (*canAssignBoost)(int level) = nullptr;
    void (*preparePowerSelection)() = nullptr;
    // Builds that hold only the shared sets get the player's primary and secondary sets.
    void (*fillEmptyBuilds)() = nullptr;
    // character_SelectBuild, then the character's level field.
    void (*selectBuild)(int build, int level) = nullptr;
    // The texts of the base power of that id; modIndex -1 takes the power's own hit texts,
    // else those of its attribute-modifier template. False for an unknown power or index.
    bool (*powerCombatTexts)(uint32_t powerId, int modIndex, PowerCombatTexts* out) = nullptr;

    // ---- Costumes. Neutral: a costume cannot be read.
    // Reads a costume into the supergroup registration costume (made when missing) or the
    // player's supergroup costume; false when it could not be read.
    bool (*receiveSgCostume)(Packet* packet, bool registration) = nullptr;
    void (*restorePlayerCostume)() = nullptr;

    // ---- Sound. Neutral: silence.
    bool (*soundDisabled)() = nullptr;
    void (*play)(const char* name, int owner, float volume) = nullptr;  // sndPlayEx, mode 3
    void (*fadeOwner)(int owner, float seconds) = nullptr;  // a queued stop request
    // sndPlaySpatial with the five parameters.
    void (*playSpatial)(const char* name, int owner, const int parameters[5]) = nullptr;
    int (*soundFlags)(const char* name) = nullptr;  // the sound definition's flags; 0 unknown

    // ---- HUD and navigation. Neutral: nothing.
    void (*waypointsResend)() = nullptr;  // both destinations when set, and every stored one
    void (*waypointMove)(int id, const float position[3]) = nullptr;
    void (*staticMapFog)(const uint32_t* words, int bits) = nullptr;  // mode 1, the current map
    void (*visitedMapApply)(const VisitedMap* map) = nullptr;
    void (*visitedMapSave)(const VisitedMap* map) = nullptr;
    void (*missionDisplayRefresh)() = nullptr;
    void (*badgeDisplayRefresh)() = nullptr;
    void (*tooltipFree)(void* tooltip) = nullptr;  // a script-UI widget's
    // The pet window's entry of that pet entity takes both values.
    void (*petWindowUpdate)(int pet, int stance, int action) = nullptr;

    // ---- Inventory, enhancements and economy. Neutral: nothing, null, false.
    void (*tradeInit)(int partner) = nullptr;  // the trade state cleared, the partner kept
    void (*tradeCancelled)() = nullptr;        // the window closed and the state cleared
    void (*tradeClose)() = nullptr;
    void (*combineResult)(int side, int success) = nullptr;
    // The store's list replaced by copies of the names.
    void (*storeOpen)(int entity, int count, const char* const* names) = nullptr;
    void (*salvageUseStatus)(const char* name, int status, const char* message) = nullptr;
    const void* (*salvageFind)(const char* name) = nullptr;      // the salvage definition
    void (*salvageOpenConfirm)(const void* salvage) = nullptr;   // null: an unknown salvage
    void (*salvageOpenSelect)(const char* name) = nullptr;
    void (*salvageOpenAddResult)(const char* item, const char* kind, int amount) = nullptr;
    const StaticDefine* (*itemKinds)() = nullptr;  // the item-kind list
    // A reward choice arrived (no entries: the choice ended); the record stays the protocol's.
    void (*rewardChoiceArrived)(const RewardChoice* choice) = nullptr;
    // The respec screen's check: too low, it cancels the respec itself and says so.
    bool (*respecTooLow)() = nullptr;
    // The server opened a respec (levelUp: for the next level); nothing is pending any more.
    void (*respecOpened)(bool levelUp) = nullptr;
    void (*trayAdd)(const TrayObject* object) = nullptr;  // into the first empty slot
    // The player's reward token of that name (added when missing) in the second list or the
    // first takes the value; nothing without a player.
    void (*rewardTokenSet)(const char* name, int value, bool secondList) = nullptr;

    void (*storeClose)() = nullptr;
    // The information window: it reads its own blocks (false when it could not); a player that
    // was not found; one line of the statistics text.
    bool (*infoReceivePlayer)(Packet* packet) = nullptr;
    bool (*infoReceiveSalvageDrops)(Packet* packet) = nullptr;
    void (*infoNotFound)() = nullptr;
    void (*infoSetStatsText)(int flag, const char* label, const char* text) = nullptr;

    // ---- Character creation and costumes. Neutral: false, nothing.
    bool (*playerShapeshifted)() = nullptr;
    void (*tailorSetFullMode)() = nullptr;
    bool (*canChooseBodyType)() = nullptr;
    bool (*villainCostumeEditing)(uint32_t index) = nullptr;  // that costume is in the editor
    void (*villainCostumeEdit)(uint32_t index) = nullptr;

    // ---- Missions and contacts. Neutral: nothing.
    void (*contactDialogOpen)(const ContactDialog* dialog) = nullptr;
    void (*contactDialogClose)() = nullptr;
    void (*contactFinderOpen)(const ContactFinder* finder) = nullptr;
    void (*contactTaskforceTimeLimits)(int a, int b, int c) = nullptr;
    void (*contactFlashbackDetails)(const char* a, const char* b, const char* c) = nullptr;
    // The mission-server search window: a page begins (not for category -1), the comments of
    // every arc or of one go, a comment is added (author null unless by one), an arc is set,
    // a text line joins a category's results, the page ends; a known arc turns unavailable.
    void (*missionSearchBegin)(int category, const char* context, int first, int second) = nullptr;
    void (*missionCommentsClearAll)() = nullptr;
    void (*missionCommentsClear)(int arcId) = nullptr;
    void (*missionCommentAdd)(int arcId, int flagA, int kind, const char* author, const char* text) = nullptr;
    void (*missionSearchSetArc)(const MissionArcHeader* header) = nullptr;
    void (*missionSearchAddText)(int category, const char* text) = nullptr;
    void (*missionSearchEnd)(int category) = nullptr;
    void (*missionArcUnavailable)(int arcId) = nullptr;
    // A downloaded arc's text kept by the search window; the arc whose file the player asked
    // for (0 none) and its clearing.
    void (*missionSaveArcLocally)(int arcId, const char* text) = nullptr;
    int (*missionPendingDownload)() = nullptr;
    void (*missionClearPendingDownload)() = nullptr;
    // The player's arcs folder; an arc's text written to a file (read with the story-arc parse
    // table when asked, else built by the arc model): kArcSave*.
    const char* (*playerArcFolder)() = nullptr;
    int (*playerArcWrite)(const char* text, const char* path, bool parseTable) = nullptr;
    void (*architectOpenWindow)() = nullptr;
    int (*missionPlayingArc)() = nullptr;  // the arc being played; 0 none
    void (*missionArcSetCompleted)() = nullptr;
    // The souvenir added or replaced (copies) and the list saved.
    void (*souvenirSet)(int id, const char* title, const char* text) = nullptr;
    // The player's architect inventory, made on first use; null without a player entity.
    ArchitectInventory* (*playerArchitectInventory)() = nullptr;
    void (*playerArcUnlockKey)(const char* key) = nullptr;
    // Either count not 0: the invalid-arcs notice, at most once a day.
    void (*missionSearchInvalidArcs)(int f, int g) = nullptr;

    // ---- Arena, bases and raids.
    // arenaRequestKioskList with the window's list settings: CLIENTINP_ARENA_REQKIOSK, the
    // event list emptied. Neutral: nothing.
    void (*arenaRequestKioskList)() = nullptr;
    uint32_t (*baseRentPeriod)() = nullptr;  // seconds; neutral 0
    void (*baseEditSetMode)(int mode) = nullptr;
    bool (*arenaInEvent)() = nullptr;  // the player takes part in an arena event

    // ---- Shell: pop-up help. Neutral: nothing.
    void (*popHelpTrigger)(const char* tag) = nullptr;
    void (*popHelpActivate)(uint32_t entry) = nullptr;
};

void commSetGameCmdServices(const GameCmdServices& table);
const GameCmdServices& commGameCmdServices();
void commResetGameCmdServices();

// The map server's commands that reach a missing member do nothing of it.
inline const char* standInLost(const GameCmdServices*) { return "the map server's command does nothing of it"; }

// Calls a member of a service table; a null member answers R{} (0, false, null) and says once
// that it is missing.
template <auto Member, class T, class... A>
inline auto serviceCall(const T& table, A... args) {
    return standin::call<Member>(table, args...);
}

// A member of the installed table.
template <auto Member, class... A>
inline auto gameCall(A... args) {
    return serviceCall<Member>(commGameCmdServices(), args...);
}
