// The installed table of the game-command handlers' services.
#include "protocol/gamecmdservices.h"

namespace {

// Every member, for the merge of a new table into the installed one.
#define GAME_CMD_SERVICE_MEMBERS(X) \
    X(chatMessage) X(plaquePopup) X(titleSelectOpen) X(leagueWindowRefresh) X(leagueWindowFree) \
    X(supergroupModeSwitch) X(sgRegistrationReset) X(sgRosterReset) X(friendWindowSelectTab) \
    X(friendListsRebuild) X(windowOpen) X(startMenu) X(sgRegistrationMenu) X(sgCostumeMenu) \
    X(contactCostumeWindowShrink) X(dialogRemoveByButtons) X(dialogClearQueue) X(moralChoice) \
    X(dialogEditText) X(badLocalCharacter) X(priorityAlert) X(attentionText) \
    X(levelUpDisplayAtLeast) X(supportArticle) X(setOption) X(userOption) X(dividersSet) X(dividersGet) \
    X(windowStateCount) X(windowColour) X(windowSetColour) X(windowSendFields) X(windowMode) \
    X(windowStartShrinking) X(windowSend) X(tradeInit) X(tradeCancelled) X(tradeClose) X(combineResult) \
    X(storeOpen) X(salvageUseStatus) X(salvageFind) X(salvageOpenConfirm) X(salvageOpenSelect) \
    X(salvageOpenAddResult) X(itemKinds) X(rewardChoiceArrived) X(respecTooLow) X(respecOpened) X(trayAdd) X(rewardTokenSet) \
    X(playerShapeshifted) X(tailorSetFullMode) X(canChooseBodyType) X(villainCostumeEditing) \
    X(villainCostumeEdit) X(friendWindowRefresh) X(emailListChanged) X(emailAddHeader) \
    X(emailSetMessage) X(emailSendResult) X(lfgClear) X(lfgSetTotal) X(lfgAddResult) X(windowSetMode) \
    X(kioskBrowserSetText) X(playerFriends) X(entitySetPetState) X(setBaseInteractTarget) X(className) \
    X(originName) X(combatStatsSet) X(storeClose) X(infoReceivePlayer) X(infoReceiveSalvageDrops) \
    X(infoNotFound) X(infoSetStatsText) X(contactTaskforceTimeLimits) X(contactFlashbackDetails) \
    X(baseEditSetMode) X(petWindowUpdate) X(namePromptDone) X(newFeatureVersion) \
    X(characterApplyLevelUp) X(missionSearchBegin) X(missionCommentsClearAll) X(missionCommentsClear) \
    X(missionCommentAdd) X(missionSearchSetArc) X(missionSearchAddText) X(missionSearchEnd) \
    X(missionArcUnavailable) X(missionSaveArcLocally) X(missionPendingDownload) X(missionClearPendingDownload) \
    X(playerArcFolder) X(playerArcWrite) X(architectOpenWindow) X(missionPlayingArc) X(missionArcSetCompleted) \
    X(souvenirSet) X(playerArchitectInventory) X(playerArcUnlockKey) X(missionSearchInvalidArcs) \
    X(interfaceChanged) X(chatChannelLine) X(chatChannelSystemLine) X(chatChannelMessage) \
    X(chatChannelMemberSet) X(chatChannelMemberGone) \
    X(channelLineCreate) X(channelSearchRefresh) X(chatSettingsResend) X(chatSetDefaultChannel) \
    X(chatTabsUpdate) X(chatTabsRemoveChannel) X(chatHandleChangedDialog) X(chatHandleChangeAgainDialog) \
    X(privateChatLogWrite) X(gmailAddHeader) X(gmailClaim) X(arenaInEvent) X(webAuthEncrypt) \
    X(webAuthResponseReceived) X(nameCheckState) X(nameCheckSet) X(playerGroups) X(playerLfgClear) \
    X(playerDbId) X(playerOfferFlag) X(playerSide) X(playerIsVillain) X(entityExists) \
    X(isControlled) X(entityNameByDbId) X(floatNumber) X(addFloater) X(floaterScales) \
    X(faceEntity) X(faceLocation) X(clientStateChanged) X(characterLevel) X(canBuyPower) \
    X(canAssignBoost) X(preparePowerSelection) X(fillEmptyBuilds) X(selectBuild) X(powerCombatTexts) \
    X(receiveSgCostume) X(restorePlayerCostume) X(soundDisabled) X(play) X(fadeOwner) \
    X(playSpatial) X(soundFlags) X(waypointsResend) X(waypointMove) X(staticMapFog) \
    X(visitedMapApply) X(visitedMapSave) X(missionDisplayRefresh) X(badgeDisplayRefresh) \
    X(tooltipFree) X(contactDialogOpen) X(contactDialogClose) X(contactFinderOpen) \
    X(arenaRequestKioskList) X(baseRentPeriod) X(popHelpTrigger) X(popHelpActivate)

// Each listed name expands to +1, so three names give 0 +1 +1 +1, which is 3.
#define COUNT_MEMBER(member) +1
// Every member is a function pointer taken to be as large as void*, so the size of the table
// reveals its member count: with 8-byte pointers, three members make 24 bytes. A member added to
// the struct but not to the list breaks the build here, where it would otherwise never be
// installed. The check compares totals, not names, and a member of another size would upset it.
static_assert(sizeof(GameCmdServices) == (0 GAME_CMD_SERVICE_MEMBERS(COUNT_MEMBER)) * sizeof(void*),
              "every member of the table is in the merge list");
#undef COUNT_MEMBER

// Every member starts as null through its initialiser in the struct, so handlers can run before
// any owner has installed anything.
GameCmdServices g_services;

}  // namespace

// Owners can install their parts separately and in any order: if one table sets windowOpen and a
// later one only startMenu, both are in place afterwards. When two tables set the same member, the
// later one wins. A null never removes a member; commResetGameCmdServices does that, for all of
// them at once. Nothing here locks, so installing belongs on the main thread, as do the calls.
void commSetGameCmdServices(const GameCmdServices& table) {
#define MERGE(member) \
    if (table.member) g_services.member = table.member;
    // The list expands to one test and one assignment per member. A name in the list that the
    // struct lacks does not compile.
    GAME_CMD_SERVICE_MEMBERS(MERGE)
#undef MERGE
}

// The reference is to the live table, so a caller that holds it sees later installs and resets. A
// function pointer copied out of it does not follow them.
const GameCmdServices& commGameCmdServices() { return g_services; }

// After this each gameCall answers its neutral value again, until an owner installs its table
// anew.
void commResetGameCmdServices() { g_services = GameCmdServices{}; }
