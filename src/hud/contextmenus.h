// The entity context menus (player, listed player, offline player, critter, NPC, dismissable
// pet, object), the six action lists of the target actions window built beside them, the menu
// picked for an entity, and the team commands (invite, kick, make leader, league from team).
// Every entry acts on the current target; names reach the console only as quoted arguments.
// Main thread only.
#pragma once

struct ContextMenu;
struct Entity;
struct ActionList;

inline constexpr int kChatChannelsMax = 15;
inline constexpr int kSupergroupMembersMax = 150;
inline constexpr int kWindowTeam = 6;
inline constexpr int kWindowFriends = 10;
inline constexpr int kWindowLeague = 115;

// What the menus ask of chat and social, the arena, the event queue, the waypoints and the
// economy (each neutral until its owner installs it).
struct EntMenuHooks {
    void (*chatStartTell)(const char* format, const char* name) = nullptr;  // "/t %s, " pre-filled
    void (*infoOpen)(Entity* e) = nullptr;
    bool (*chatLoggedIn)() = nullptr;
    bool (*isGlobalFriend)(const char* nameOrHandle, bool isHandle) = nullptr;
    const char* (*ownChatHandle)() = nullptr;
    bool (*leagueFocusHas)(int dbId) = nullptr;
    void (*leagueFocusSet)(int dbId, bool add) = nullptr;
    bool (*arenaTakesPart)() = nullptr;
    // An arena event the player created is being edited: 1 full or the id takes part, 3 room.
    int (*arenaInviteState)(int dbId) = nullptr;
    bool (*playerNoteHas)(const char* name) = nullptr;
    void (*playerNoteOpen)(const char* name) = nullptr;
    // The player's chat channel i (0..14): its name, and whether it allows inviting.
    const char* (*chatChannelInvitable)(int index) = nullptr;
    int (*eventInstanceState)() = nullptr;  // the map's event-instance state; 0 none
    bool (*teamTaskSameSideOnly)() = nullptr;
    void (*waypointToTarget)() = nullptr;
    void (*petMenuOpen)(Entity* pet) = nullptr;  // an own commandable pet
    bool (*petCommandable)(Entity* pet) = nullptr;
    bool (*isPet)(Entity* e) = nullptr;
    // The friend, supergroup, coalition and note rows answer and act with the social lists'
    // own rules (their owner keeps the records they read); unset, the menu answers from the
    // entity records itself. Each takes the row's data.
    int (*friendCanAdd)(void* data) = nullptr;
    void (*friendAdd)(void* data) = nullptr;
    int (*friendCanRemove)(void* data) = nullptr;
    void (*friendRemove)(void* data) = nullptr;
    int (*sgCanInvite)(void* data) = nullptr;
    void (*sgInvite)(void* data) = nullptr;
    int (*sgIsJunior)(void* data) = nullptr;  // kick, promote and demote of a listed player
    int (*sgCanKick)(void* data) = nullptr;
    void (*sgKick)(void* data) = nullptr;
    int (*sgCanPromote)(void* data) = nullptr;
    void (*sgPromote)(void* data) = nullptr;
    int (*sgCanDemote)(void* data) = nullptr;
    void (*sgDemote)(void* data) = nullptr;
    int (*coalitionCanInvite)(void* data) = nullptr;
    void (*coalitionInvite)(void* data) = nullptr;
    const char* (*noteText)(void* data) = nullptr;
    void (*noteAction)(void* data) = nullptr;
    // The channel-invite sub-menu of the player menus (the channel members tab's); unset, the
    // menus build their own from chatChannelInvitable.
    ContextMenu* (*channelInviteSubmenu)() = nullptr;
};
void entMenuSetHooks(const EntMenuHooks& hooks);
const EntMenuHooks& entMenuHooks();

enum EntActionList { kActionsPlayer, kActionsListed, kActionsOffline, kActionsCritter, kActionsNpc, kActionsObject,
                     kActionListCount };
enum EntMenu { kMenuPlayer, kMenuListed, kMenuOffline, kMenuCritter, kMenuNpc, kMenuPetDismiss, kMenuObject,
               kEntMenuCount };

void entContextMenusBuild();
ContextMenu* entContextMenu(int which);
ActionList* entActionList(int which);
// The list the actions window shows for the target (null: a player known only by id).
const ActionList* entActionListFor(const Entity* target);
// Which menu an entity opens (-1 none; kEntMenuCount for the pet window's commandable-pet menu).
int entContextMenuFor(Entity* e);
void entContextMenuOpen(Entity* e);
bool targetIsOffline();
void targetContextMenuOpen();

// The target's name (entity, else the stored name), or null.
const char* entMenuTargetName();
int entMenuTargetDbId();

int teamInviteVisible(void* data);
void teamInviteTarget(void* data);
int teamKickVisible(void* data);
void teamKickTarget(void* data);
int teamMakeLeagueVisible(void* data);
void teamMakeLeagueTarget(void* data);
int teamMakeLeaderVisible(void* data);
void teamMakeLeaderTarget(void* data);
bool teamTargetIsMember(const Entity* e);

// The rows' visibility answers by label key (menu label), for the windows' rows and tests.
int entMenuRowVisible(const char* menuLabel);
void entMenuRowRun(const char* menuLabel);
// The menus' own installs (the pet test).
void entMenusInstall();
void entMenusResetForTests();
