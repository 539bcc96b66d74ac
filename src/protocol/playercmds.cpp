// The handlers of the camera, targeting, power, tray, pet, costume, quit and door commands.
#include "protocol/playercmds.h"

#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "protocol/playersettings.h"
#include "protocol/uinet.h"
#include "system/strprintf.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// Carries out the player's console commands for camera, targets, powers, trays, pets, costumes and
// leaving. The kRows table ties command ids to handlers, and playerCmdsInstallHandlers registers
// them. A handler takes its arguments from the shared g_cmdArgs and then works through hooks in
// g_services, changes game variables or options, or writes to the input packet for the server.
// Other modules supply the hooks through commSetPlayerCmdServices, which merges their tables into
// the one kept here. This list of member names drives both that merge and the size check below it.
#define PLAYER_CMD_MEMBERS(X)                                                                                  \
    X(camClearOffsets) X(camYawOffset) X(camClearYawOffset) X(playerAddYaw) X(cameraLocked) X(cameraLeftFirstPerson) X(mouseWheelDelta) \
    X(mapZoomMode) X(mapZoomAdd) X(baseEditingMode) X(followedEntity) X(playerSetFollow) X(playerStickyUpdate)  \
    X(cameraFollowSelected) X(detachCamera) X(targetSelect) X(targetClear) X(targetAssist) X(targetByName)      \
    X(teamSelectMember) X(petSelect) X(toggleSelectAnyEntity) X(setConfusionFactor) X(trayLayoutSwitch)         \
    X(traysFlag) X(traySlotKind) X(characterHasTrayMode) X(trayRowTray) X(trayExecSlot) X(trayExecServerSlot)                 \
    X(trayExecPowerByName) X(trayTogglePower) X(traySetAutoPower) X(trayClearQueuedPower) X(clearDefaultPower)  \
    X(inspExec) X(inspExecName) X(inspGivePet) X(inspDelete) X(inspCombine) X(trayCycle) X(trayGoto)            \
    X(trayAltToggle) X(traySetSticky) X(trayClear) X(trayMacro) X(showNewTray) X(petCommand) X(petSay)          \
    X(petRename) X(petOptionsOpen) X(infoEntity) X(costumeChangeSlot) X(costumeCheckSlotChange)             \
    X(playerDefeated) X(closeDoorChoice) X(doorChoiceBaseMode) X(enterDoor)                  \
    X(enterBaseChoice) X(quickPlaceOnMe) X(playerPosition) X(mapFileName) X(mapNameShown) \
    X(screenshotJpeg) X(screenshotTga) X(hideWord) X(hideWordSet) X(hideOptionsOpen) X(chatOptionsOpen) X(systemSpecs) \
    X(petitionOpen) X(chatChannelNameRefused) X(mailboxFull) X(windowShowByName) \
    X(windowCloseByName) X(windowToggleByName) X(windowSetScale) X(screenWidth) X(currentMenu) \
    X(uiSkin) X(setUISkin) X(remoteAuctionUnavailable) X(personalStorageOpen) X(contextMenuActivate) X(returnToGame) \
    X(architectSetValidationSwitch) X(mmScrollSet) X(sgKickConfirm) X(levelingPactLeaveConfirm) \
    X(serverNameShown) X(mapZoneName) X(chatStartInput) X(chatSendInput) X(chatStartTellReply) \
    X(chatCycleChannel) X(chatSetChannel) X(chatResizePrimary) X(chatCopyTab) X(chatClear) X(quickChatBlocked) \
    X(contextMenuOpen) X(chatTabCreate) X(chatTabClose) X(chatTabSelect) X(chatTabToggle) X(chatTabStep) \
    X(windowShowDebug) X(windowListNames) X(windowResetDefaults) X(windowSetAllColors) X(windowAddChildButton) \
    X(windowRemoveChildButton) X(simpleStatsToggle) X(dockMenuOpen) X(customWindowCreate) X(customWindowToggle) \
    X(dialogAnswer) \
    X(optionList) X(optionSetByName) X(optionToggleByName) X(tailorCommand) X(browserOpenUrl) \
    X(webBrowserStarted) X(webBrowserInit) X(webGetResetData) X(newFeaturesWebResetDataReceived) \
    X(playerNoteOpen) X(textLinkInteract) X(textLinkOpenInfo) X(textLinkInteractGlobal) X(textLinkChannel) \
    X(emailView) X(turnstileRequestEventList) X(turnstileQueueForEvents) X(turnstileLeaveQueue) \
    X(turnstileSendAccept) X(combatMonitorAttribute) X(missionMakerEnter) X(architectFileNamePrompt) \
    X(architectEditorAction) X(architectSetCompressedCostumes) X(windowsLoad) X(windowsSave) \
    X(chatLoadSettings) X(chatSaveSettings) X(optionsLoad) X(optionsSave)

#define COUNT_MEMBER(member) +1
// Compares the table's size with the number of listed names times the size of a pointer. If the
// table had four hooks and the list three, a 64-bit build would compare 32 with 24 and stop.
// Without this check, a hook left off the list would be skipped by the merge without notice.
static_assert(sizeof(PlayerCmdServices) == (0 PLAYER_CMD_MEMBERS(COUNT_MEMBER)) * sizeof(void*),
              "every member of the table is in the merge list");
#undef COUNT_MEMBER

// The single table that all handlers call through. It fills up piece by piece as modules merge in
// their hooks.
PlayerCmdServices g_services;

// The argument types are deduced from the call. That is why callers write (const char*)nullptr for
// "no text": a bare nullptr would be deduced as std::nullptr_t and not as a text pointer.
template <auto Member, class... A>
auto call(A... args) {
    return serviceCall<Member>(g_services, args...);
}

// The arguments are shared by all commands, not owned by one, so a handler has to read them while
// its own command is running.
CmdSharedArgs& args() { return g_cmdArgs; }
const char* text1() { return g_cmdArgs.text1; }
const char* text2() { return g_cmdArgs.text2; }

void systemLine(const char* key) { svcChat().systemMessage(localizedPrintf(key), 3); }

// The tray one step further down while the layout switch is on.
int shifted(int tray, int switched) { return call<&PlayerCmdServices::trayLayoutSwitch>() ? switched : tray; }

// ---- Camera

void camReset(Cmd*, CmdContext*) {
    // Clearing the offsets and restoring the distance are separate steps, since the distance lives
    // in g_gameVars and not behind a hook.
    call<&PlayerCmdServices::camClearOffsets>();
    g_gameVars.camdist = kCamResetDistance;
}

// The argument variable is the distance itself: what is stored is what it reads back.
void camDist(Cmd*, CmdContext*) {
    float& d = g_gameVars.camdist;
    // The variable already holds what the player typed, so it is corrected in place: -5 becomes 0,
    // and a value above the limit becomes the limit. Base editing has a limit of its own.
    if (d < 0) d = 0;
    const float max = svcBases().editMode() ? kCamDistanceBaseMax : kCamDistanceMax;
    d = std::min(d, max);
}

// Applies one turn of the mouse wheel. Map zoom, if active, takes its share first, and the camera
// distance still changes afterwards, because that branch does not return.
void camDistAdjust(Cmd*, CmdContext*) {
    if (call<&PlayerCmdServices::cameraLocked>()) return;
    const int step = call<&PlayerCmdServices::mouseWheelDelta>() * kCamWheelStep;
    if (call<&PlayerCmdServices::mapZoomMode>()) call<&PlayerCmdServices::mapZoomAdd>(float(step * kMapZoomPerStep));
    // The flag's address may be null, so it is tested before it is read.
    int* firstPerson = cmdFirstPersonFlag();
    float& d = g_gameVars.camdist;
    // Zooming out of first person goes to third person first, from right behind the head.
    if (step > 0 && firstPerson && *firstPerson) {
        *firstPerson = 0;
        // Starting from 0 makes the first step out of first person land exactly one step behind
        // the head, whatever distance was stored before.
        d = 0;
        uiNet_sendThird(0);
        call<&PlayerCmdServices::cameraLeftFirstPerson>();
    }
    // The wheel has its own limit from camZoomMax, separate from the one camDist uses. Zooming in
    // stops at 0: a distance of 2 with a step of -5 gives 0. A distance above the wheel's limit is
    // pulled back to it on the next adjustment.
    d = std::clamp(d + float(step), 0.0f, camZoomMax());
}

// Drops the camera's yaw offset without touching the player's yaw, whereas playerTurn hands the
// offset over to the player first.
void camTurn(Cmd*, CmdContext*) { call<&PlayerCmdServices::camClearYawOffset>(); }

void playerTurn(Cmd*, CmdContext*) {
    const float yaw = call<&PlayerCmdServices::camYawOffset>();
    // The remainder brings the offset into the range from -pi to pi, so the player gets the short
    // way round: an offset of 270 degrees becomes -90.
    call<&PlayerCmdServices::playerAddYaw>(std::remainder(yaw, 2 * std::numbers::pi_v<float>));
    // The offset is cleared after it has been read and added. Left in place, it would count twice,
    // once in the player's yaw and once in the camera's.
    call<&PlayerCmdServices::camClearYawOffset>();
}

// Gives 0 for "no target", which the callers rely on as a plain truth test.
int targetId() {
    int id = 0;
    return commMapServices().currentTarget(&id) ? id : 0;
}

// Works as a toggle. The command on the entity already followed stops following, on another target
// it switches over, and with no target it ends any following.
void follow(Cmd*, CmdContext*) {
    const int target = targetId();
    const int followed = call<&PlayerCmdServices::followedEntity>();
    if (target && target == followed) {
        call<&PlayerCmdServices::playerSetFollow>(0);
        return;
    }
    // When switching, the old follow is ended with 0 before the new one is set.
    if (followed) call<&PlayerCmdServices::playerSetFollow>(0);
    if (target) call<&PlayerCmdServices::playerSetFollow>(target);
}

// Follows for one movement update, which turns the player to the target, and back.
void face(Cmd* row, CmdContext* c) {
    // Remembered before follow runs, as follow changes it. The value may be 0, in which case the
    // last line ends the following again.
    const int before = call<&PlayerCmdServices::followedEntity>();
    follow(row, c);
    call<&PlayerCmdServices::playerStickyUpdate>();
    call<&PlayerCmdServices::playerSetFollow>(before);
}

// Sets the option and tells the player the new state. Both click-to-move commands end here: one
// passes its argument reduced to 0 or 1, the other the opposite of the current setting.
void clickToMoveReport(int on) {
    gameCall<&GameCmdServices::setOption>(kOptionClickToMove, on);
    systemLine(on ? "ClickToMoveEnabled" : "ClickToMoveDisabled");
}

void clickToMove(Cmd*, CmdContext*) { clickToMoveReport(args().int1 ? 1 : 0); }
void ctmToggle(Cmd*, CmdContext*) { clickToMoveReport(svcOptions().get(kOptionClickToMove) ? 0 : 1); }

void floatOption(int id, float value) {
    // The fraction goes straight into the option's float field, if the option is found, because
    // setOption below receives a whole number: 0.75 reaches it as 0.
    if (UserOption* o = gameCall<&GameCmdServices::userOption>(id)) o->floatValue = value;
    gameCall<&GameCmdServices::setOption>(id, int(value));
}

// ---- Targets

TargetPick pickOf(int id, int first) { return TargetPick(id - first); }

// Four consecutive command ids share this handler, and the id's distance from the first one is the
// pick: 126 gives 0 and 129 gives 3. The ids must stay consecutive and in the order of TargetPick.
void targetEnemy(Cmd* row, CmdContext*) { call<&PlayerCmdServices::targetSelect>(TargetSet::Enemy, pickOf(row->id, 126), (const char*)nullptr); }
void targetFriend(Cmd* row, CmdContext*) { call<&PlayerCmdServices::targetSelect>(TargetSet::Friend, pickOf(row->id, 130), (const char*)nullptr); }
// Ids 134 to 137 map to picks 0 to 3 in the same way. Here the command's text goes along, where
// the enemy and friend sets pass none.
void targetCustom(Cmd* row, CmdContext*) { call<&PlayerCmdServices::targetSelect>(TargetSet::Custom, pickOf(row->id, 134), text1()); }

// The argument is true when nothing is targeted at the moment, so the hook can tell a repeated
// unselect from one that drops a target.
void unselect(Cmd*, CmdContext*) { call<&PlayerCmdServices::targetClear>(targetId() == 0); }

// ---- Powers and trays

bool trayPowerAllowed(int tray, int slot) { return cmdTrayPowerAllowed(tray, slot); }

void execSlot(int tray, int slot) {
    // A negative tray is refused before the slot is looked up. It arises when a command's tray
    // argument, counted from 1, is 0 and becomes -1.
    if (tray >= 0 && trayPowerAllowed(tray, slot)) call<&PlayerCmdServices::trayExecSlot>(tray, slot);
}

// The slot commands of a row run the tray that row shows.
void execRowSlot(int row, int slot) {
    const PlayerCmdServices& s = g_services;
    // The hook is tested directly because the fallback is the row number itself: with no hook
    // installed, row and tray are taken to be the same.
    execSlot(VTR_HOOK_INSTALLED(s, trayRowTray) ? s.trayRowTray(row) : row, slot);
}

void powexecSlot(Cmd*, CmdContext*) {
    // Players count slots from 1 and the hooks from 0, so slot 1 becomes 0. The other slot
    // commands convert in the same way.
    const int slot = args().int1 - 1;
    // The server tray mode takes precedence. The slot then goes to the server tray, without the
    // row lookup or the check in cmdTrayPowerAllowed.
    if (call<&PlayerCmdServices::characterHasTrayMode>(kTrayModeServer)) {
        call<&PlayerCmdServices::trayExecServerSlot>(slot);
        return;
    }
    execRowSlot(shifted(kTrayMain, kTrayFourth), slot);
}

// The server is told to cancel and the local queue is cleared as well, so that both sides agree.
void powexecUnqueue(Cmd*, CmdContext*) {
    pktSendBitsPack(commInputPacket(), 1, CLIENTINP_CANCEL_QUEUED_POWER);
    call<&PlayerCmdServices::trayClearQueuedPower>();
}

// The windup, the queue and the stance cancelled, and the default power dropped.
void powexecAbort(Cmd* row, CmdContext* c) {
    pktSendBitsPack(commInputPacket(), 1, CLIENTINP_CANCEL_WINDUP_POWER);
    // Reuses the unqueue handler, so the commands enter the packet in the order windup, queue,
    // default power.
    powexecUnqueue(row, c);
    call<&PlayerCmdServices::clearDefaultPower>();
    pktSendBitsPack(commInputPacket(), 1, CLIENTINP_CLEAR_DEFAULT_POWER);
}

void traySticky(Cmd*, CmdContext*) {
    const int tray = args().int1;
    // Trays outside 1 to 3 are ignored. The second argument is reduced to 0 or 1 because ids 327
    // and 401 pass -1 to the same hook: a typed -1 arrives as 1 and cannot be mistaken for theirs.
    if (tray >= 1 && tray <= 3) call<&PlayerCmdServices::traySetSticky>(tray, args().int2 ? 1 : 0);
}

// ---- Character and leaving

void costumeChange(Cmd*, CmdContext* c) {
    // The hook's answer decides whether the command goes on to the server. The line is forwarded
    // as it was entered, and not at all if there is no context or no line.
    if (call<&PlayerCmdServices::costumeChangeSlot>(args().int1) && c && c->line) commSendCmdString(c->line);
}

void costumeChangeEmote(Cmd*, CmdContext* c) {
    // The map server changes the costume with the emote; the client only checks.
    if (call<&PlayerCmdServices::costumeCheckSlotChange>(args().int1) && c && c->line) commSendCmdString(c->line);
}

void release(Cmd*, CmdContext*) {
    // Ignored while the player is not defeated, so the transfer request does not reach the server
    // then.
    if (!call<&PlayerCmdServices::playerDefeated>()) return;
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, CLIENTINP_REQUEST_GURNEY_XFER);
    // This single bit belongs to the request and has to follow the command number directly in the
    // shared input packet.
    pktSendBits(packet, 1, 0);
}

// As the shell's own "quit": the player's quit target, then the logout.
void quitTo(int target) {
    // The target must be in place before the quit is requested, as mainQuitRequest is not given
    // it.
    svcEntities().setQuitTarget(target);
    mainQuitRequest(false);
}

void enterDoor(Cmd*, CmdContext*) {
    // The text "-1" ends the command before the door choice is closed, so the choice stays open.
    // The std::string makes this a comparison of characters and not of addresses.
    if (std::string(text1()) == "-1") return;
    call<&PlayerCmdServices::closeDoorChoice>();
    // Passes the command's position along with the text. The cast gives the hook a const float
    // pointer, the same type enterDoorVolume uses for its null.
    call<&PlayerCmdServices::enterDoor>(static_cast<const float*>(args().vec), text1());
}

void enterDoorVolume(Cmd*, CmdContext*) {
    if (std::string(text1()) == "-1") return;
    call<&PlayerCmdServices::closeDoorChoice>();
    // The null pointer marks an entry without a position. This is the one difference from
    // enterDoor.
    call<&PlayerCmdServices::enterDoor>(static_cast<const float*>(nullptr), text1());
}

void enterBase(Cmd*, CmdContext*) {
    // Outside the door choice's base mode the command has no effect, so a late or stray one does
    // not choose a base.
    if (call<&PlayerCmdServices::doorChoiceBaseMode>()) call<&PlayerCmdServices::enterBaseChoice>(args().int1, text1());
}

// Holds plain function pointers. The lambdas in the table fit because they capture nothing, so
// anything they need has to come from g_cmdArgs or the hooks.
struct Row {
    int id;
    CmdGameIdHandler handler;
};

// Each command's handler by id; the ids are the game command table's.
const Row kRows[] = {
    // Camera and movement
    {97, &camReset},
    {176, &camDist},
    {177, &camDistAdjust},
    {463, &camTurn},
    {464, &playerTurn},
    {116, &follow},
    {465, &face},
    {158, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::cameraFollowSelected>(); }},
    {549, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::detachCamera>(args().int1); }},
    {387, &clickToMove},
    {388, &ctmToggle},
    {509, [](Cmd*, CmdContext*) { floatOption(kOptionMouseSpeed, args().float1); }},
    {510, [](Cmd*, CmdContext*) { gameCall<&GameCmdServices::setOption>(kOptionMouseInvert, args().int1); }},
    {511, [](Cmd*, CmdContext*) { floatOption(kOptionSpeedTurn, args().float1); }},
    // Targets
    {126, &targetEnemy}, {127, &targetEnemy}, {128, &targetEnemy}, {129, &targetEnemy},
    {130, &targetFriend}, {131, &targetFriend}, {132, &targetFriend}, {133, &targetFriend},
    {134, &targetCustom}, {135, &targetCustom}, {136, &targetCustom}, {137, &targetCustom},
    {148, &unselect},
    {377, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::targetAssist>((const char*)nullptr); }},
    {378, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::targetAssist>(text1()); }},
    {379, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::targetByName>(text1()); }},
    {333, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::teamSelectMember>(args().int1); }},
    {334, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::petSelect>(args().int1, (const char*)nullptr); }},
    {335, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::petSelect>(0, text1()); }},
    {159, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::toggleSelectAnyEntity>(); }},
    {389, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::setConfusionFactor>(args().float1); }},
    // Powers, inspirations and trays
    {283, [](Cmd*, CmdContext*) {
         // An empty name is dropped here and does not reach the hook.
         if (text1()[0]) call<&PlayerCmdServices::trayExecPowerByName>(text1());
     }},
    {284, &powexecSlot},
    {287, [](Cmd*, CmdContext*) { execRowSlot(shifted(kTraySecond, kTrayMain), args().int1 - 1); }},
    {390, [](Cmd*, CmdContext*) { execRowSlot(shifted(kTrayThird, kTraySecond), args().int1 - 1); }},
    {288, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayExecServerSlot>(args().int1 - 1); }},
    {289, [](Cmd*, CmdContext*) { execSlot(args().int2 - 1, args().int1 - 1); }},
    {285, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayTogglePower>(text1(), 1); }},
    {286, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayTogglePower>(text1(), -1); }},
    {290, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::traySetAutoPower>(text1()); }},
    {291, &powexecAbort},
    {292, &powexecUnqueue},
    {293, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::inspExec>(0, args().int1 - 1); }},
    {294, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::inspExec>(args().int1 - 1, args().int2 - 1); }},
    {295, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::inspExecName>(text1()); }},
    {296, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::inspGivePet>(text1(), text2()); }},
    {297, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::inspGivePet>((const char*)nullptr, text1()); }},
    {482, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::inspDelete>(text1()); }},
    {483, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::inspCombine>(text1(), text2()); }},
    {328, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayCycle>(shifted(kTrayMain, kTrayFourth), 1); }},
    {329, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayCycle>(shifted(kTrayMain, kTrayFourth), -1); }},
    {330, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayCycle>(shifted(kTraySecond, kTrayMain), 1); }},
    {331, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayCycle>(shifted(kTraySecond, kTrayMain), -1); }},
    {398, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayCycle>(shifted(kTrayThird, kTraySecond), 1); }},
    {399, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayCycle>(shifted(kTrayThird, kTraySecond), -1); }},
    {394, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayCycle>(args().int1 - 1, 1); }},
    {395, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayCycle>(args().int1 - 1, -1); }},
    {332, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayGoto>(shifted(kTrayMain, kTrayFourth), args().int1 - 1); }},
    {393, [](Cmd*, CmdContext*) {
         const int page = args().int2;
         // The page counts from 1 and is checked before it is converted, so 1 to kTrayPages become
         // 0 to kTrayPages - 1 and anything else is ignored.
         if (page >= 1 && page <= kTrayPages) call<&PlayerCmdServices::trayGoto>(args().int1 - 1, page - 1);
     }},
    {396, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayGoto>(kTraySecond, args().int1 - 1); }},
    {397, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayGoto>(kTrayThird, args().int1 - 1); }},
    {391, [](Cmd*, CmdContext*) {
         // Has no effect while the layout switch is on. In that state id 392 below is the command
         // that passes 2.
         if (!call<&PlayerCmdServices::trayLayoutSwitch>()) call<&PlayerCmdServices::trayAltToggle>(2, args().int1);
     }},
    {392, [](Cmd*, CmdContext*) {
         // The layout switch selects the first argument: 2 when it is on, 4 when it is off.
         call<&PlayerCmdServices::trayAltToggle>(call<&PlayerCmdServices::trayLayoutSwitch>() ? 2 : 4, args().int1);
     }},
    {327, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::traySetSticky>(0, -1); }},
    {400, &traySticky},
    {401, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::traySetSticky>(2, -1); }},
    {402, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayClear>(); }},
    {274, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayMacro>(text1(), text2(), -1); }},
    {275, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::trayMacro>(text1(), text2(), args().int1); }},
    {486, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::showNewTray>(); }},
    // Pets
    {438, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::petCommand>(0, (const char*)nullptr, text1()); }},
    {439, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::petCommand>(1, text1(), text2()); }},
    {440, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::petCommand>(2, text1(), text2()); }},
    {441, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::petCommand>(3, (const char*)nullptr, text1()); }},
    {442, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::petSay>(0, (const char*)nullptr, text1()); }},
    {443, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::petSay>(1, text1(), text2()); }},
    {444, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::petSay>(2, text1(), text2()); }},
    {445, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::petSay>(3, (const char*)nullptr, text1()); }},
    {446, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::petRename>((const char*)nullptr, text1()); }},
    {447, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::petRename>(text1(), text2()); }},
    {315, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::petOptionsOpen>(); }},
    {437, [](Cmd*, CmdContext*) { uiNet_sendArenaManagepets(); }},
    // Character, costume and leaving
    {140, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::infoEntity>(false, 0); }},
    {141, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::infoEntity>(false, args().int1 - 1); }},
    {142, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::infoEntity>(true, 0); }},
    {143, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::infoEntity>(true, args().int1 - 1); }},
    {340, &costumeChange},
    {341, &costumeChangeEmote},
    {338, &release},
    {101, [](Cmd*, CmdContext*) { quitTo(kQuitToLogin); }},
    {102, [](Cmd*, CmdContext*) { quitTo(kQuitToCharacterSelect); }},
    {265, &enterDoor},
    {266, &enterDoorVolume},
    {267, &enterBase},
    {262, [](Cmd*, CmdContext*) { call<&PlayerCmdServices::quickPlaceOnMe>(); }},
};

}  // namespace

// The wheel's limit depends on the state at the moment of the call: one value outside base
// editing, another in editing mode 3, and the camera's base limit in the remaining editing modes.
float camZoomMax() {
    if (!svcBases().editMode()) return kCamWheelMax;
    return call<&PlayerCmdServices::baseEditingMode>() == 3 ? kCamWheelBaseModeThreeMax : kCamDistanceBaseMax;
}

// Adds hooks to the table and does not replace it as a whole. Members left null keep what an
// earlier call installed, so several modules can each supply their part, and where two supply the
// same hook the later one wins.
void commSetPlayerCmdServices(const PlayerCmdServices& table) {
#define MERGE(member) \
    if (table.member) g_services.member = table.member;
    PLAYER_CMD_MEMBERS(MERGE)
#undef MERGE
}

// Returns the live table and not a copy, so a caller that keeps the reference also sees hooks
// merged later.
const PlayerCmdServices& commPlayerCmdServices() { return g_services; }
// Empties the whole table. This is the way to remove a hook, since merging a null leaves the old
// one in place.
void commResetPlayerCmdServices() { g_services = PlayerCmdServices{}; }

// Registers the rows by id. A handler that is missing from kRows is not reached from the console
// through this table.
void playerCmdsInstallHandlers() {
    for (const Row& row : kRows) cmdGameSetHandler(row.id, row.handler);
}

bool cmdTrayPowerAllowed(int tray, int slot) {
    // With the flag off every slot is allowed and its kind is not even asked for. With it on, the
    // two blocked kinds are refused and all others pass.
    if (!call<&PlayerCmdServices::traysFlag>()) return true;
    const int kind = call<&PlayerCmdServices::traySlotKind>(tray, slot);
    return kind != kTrayKindBlockedA && kind != kTrayKindBlockedB;
}
