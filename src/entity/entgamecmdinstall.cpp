// The player entity's answers to the map server's game commands (its team, league and
// supergroup, its offer flag and side, the entities of the map, its friends, its reward tokens),
// to the console's player and developer commands, and to the pop-up help.

#include "character/rewardtoken.h"
#include "core/earray.h"
#include "app/cmddebug.h"
#include "app/mainloop.h"
#include "app/pophelp.h"
#include "character/character.h"
#include "character/powerinfo.h"
#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entnetfx.h"
#include "entity/entplayer.h"
#include "entity/entpowercmd.h"
#include "entity/initclient.h"
#include "entity/randomchar.h"
#include "protocol/gamecmdservices.h"
#include "protocol/groups.h"
#include "protocol/playercmds.h"

namespace {

static_assert(kEntPopHelpWords == kPopHelpStateWords && kEntPopHelpExtraWords == kPopHelpQueueSize,
              "the player data holds the pop-up help's state and queue");

EntPlayer* playerData() {
    Entity* e = entPlayerPtr();
    return e ? e->pl : nullptr;
}

// The player's groups as the game commands read them: a view rebuilt at every call from the
// entity's own records (whose pointers it shares), so it is never stale.
const PlayerGroups* playerGroups() {
    static PlayerGroups view;
    const Entity* e = entPlayerPtr();
    if (!e) return nullptr;
    view = PlayerGroups{};
    view.teamId = e->teamId;
    view.teamup = e->teamup;
    view.leagueId = e->leagueId;
    view.league = e->league;
    view.supergroupId = e->supergroupId;
    view.supergroup = e->supergroup;
    view.memberStats = e->sgMemberList;
    if (e->sgStats) view.ownStats = *e->sgStats;
    if (e->pl) {
        view.taskforceMode = e->pl->taskforceMode;
        view.lfgStatus = e->pl->lfgStatus;
        view.supergroupMode = e->pl->sgMode;
    }
    return &view;
}

// SERVER_SEND_TOKEN: the token of that name in the chosen list, added when missing, takes the
// value.
void setRewardToken(const char* name, int value, bool secondList) {
    EntPlayer* pl = playerData();
    if (!pl || !name) return;
    auto** list = reinterpret_cast<RewardToken***>(secondList ? &pl->rewardList2 : &pl->rewardList1);
    const int index = rewardtoken_Award(list, name, value);
    if (index >= 0 && index < eaSize(list)) (*list)[index]->val = value;
}

}  // namespace

void entGameCmdInstall() {
    GameCmdServices game{};
    game.playerGroups = &playerGroups;
    game.playerLfgClear = [] {
        if (EntPlayer* pl = playerData()) pl->lfgStatus = 0;
    };
    game.playerDbId = [] {
        const Entity* e = entPlayerPtr();
        return e ? int(e->dbId) : 0;
    };
    // The 1-bit player-data flag of the player's own full update.
    game.playerOfferFlag = [] {
        const EntPlayer* pl = playerData();
        return pl ? int(pl->fullUpdateFlag) : 0;
    };
    // The side: 1 and 2 are the two Roreduzaro sides of the progress value.
    game.playerSide = [] {
        const EntPlayer* pl = playerData();
        return pl ? int(pl->roreduzaroProgress) : 0;
    };
    game.playerIsVillain = [] {
        const EntPlayer* pl = playerData();
        return pl && pl->playerType == 1;
    };
    game.entityExists = [](int index) { return entFromIdValid(index) != nullptr; };
    game.isControlled = [](int index) {
        const Entity* e = entFromIdValid(index);
        return e && e == entPlayerPtr();
    };
    game.entityNameByDbId = [](int dbId) -> const char* {
        const Entity* e = dbId > 0 ? entFromDbId(dbId) : nullptr;
        return e ? e->name : nullptr;
    };
    game.playerFriends = []() -> FriendList* {
        Entity* e = entPlayerPtr();
        return e && e->friends ? &e->friends->list : nullptr;
    };
    game.newFeatureVersion = [](int* version) {
        const EntPlayer* pl = playerData();
        if (!pl) return false;
        *version = pl->newFeatureVersion;
        return true;
    };
    game.rewardTokenSet = &setRewardToken;
    // A player wearing an NPC's look is shapeshifted.
    game.playerShapeshifted = [] {
        const Entity* e = entPlayerPtr();
        return e && e->pl && e->npcIndex != 0;
    };
    commSetGameCmdServices(game);

    PlayerCmdServices player = commPlayerCmdServices();
    player.playerPosition = [](float out[3]) {
        const Entity* e = entPlayerPtr();
        if (!e) return false;
        copyVec3(out, e->mat[3]);
        return true;
    };
    commSetPlayerCmdServices(player);

    DevCmdServices dev = devCmdServices();
    dev.playerServerId = [] {
        const Entity* e = entPlayerPtr();
        return e ? int(e->serverId) : 0;
    };
    // The entity whose network effects are printed.
    dev.setDebugEntity = [](int id) { entNetFxDebug().entity = entFromId(id); };
    // The next frame reloads every sequencer.
    dev.setSeqReload = [] { g_reloadSeqsRequested = 1; };
    devCmdSetServices(dev);

    // The pop-up help state lives in the player data: the help bits and the five queued entries.
    PopHelpServices help = popHelpServices();
    help.player = [](PopHelpPlayer* out) {
        Entity* e = entPlayerPtr();
        if (!e || !e->pl) return false;
        out->states = e->pl->popHelpState;
        out->queue = e->pl->popHelpExtra;
        out->hasCharacter = e->pchar != nullptr;
        out->entityId = e->serverId;
        out->health = e->pchar ? e->pchar->attrCur.fHitPoints : 0;
        out->roreduzaro = e->pl->roreduzaroProgress == 1 || e->pl->roreduzaroProgress == 2;
        out->heroName = e->pchar ? e->name : nullptr;
        return true;
    };
    popHelpSetServices(help);

    // The stance the power information confirms stamps the last power request.
    PowerInfoServices powers = powerInfoServices();
    powers.stanceConfirmed = &entPower_SetRequestTime;
    powerInfoSetServices(powers);

    RandomCharacterHooks random = randomCharacter_Hooks();
    random.connectMap = [] { initClientConnectMap(); };
    randomCharacter_SetHooks(random);
}
