// Character creation at start-up: the skin colours the start-up stage and the front end ask for,
// the per-frame tidy-up after the menus (the shared tooltip, the creation frame's sprite modes),
// the loading screen's arrow tabs, the first steps' screens, the power step and the pool and epic
// set screen (menu 10), the costume editor's reset and reload answer, the body step with its
// configurations and poses, the quick random character's costume, the redirect command, the
// tailor commands and the character server's name-check answer, and power customisation's reset,
// edit rows, preview target (the combat conditions' "Target") and the preview's clear when every
// entity goes; the answer whether a villain costume is already in the editor, the costume
// tools' failure dialog, and the interface's depth test while the preview figure shows.
#include "app/cmddebug.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "character/charlinks.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/bodyscreen.h"
#include "charcreate/costumechoosers.h"
#include "charcreate/costumeload.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumesave.h"
#include "charcreate/costumescreen.h"
#include "charcreate/costumesets.h"
#include "charcreate/creation.h"
#include "charcreate/creatorchoices.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/genderscreen.h"
#include "charcreate/loadpowercust.h"
#include "charcreate/namecheck.h"
#include "charcreate/powercustmodel.h"
#include "charcreate/powercustpreview.h"
#include "charcreate/powerlist.h"
#include "charcreate/previewcamera.h"
#include "charcreate/powerstep.h"
#include "charcreate/powercustscreen.h"
#include "charcreate/redirect.h"
#include "charcreate/register.h"
#include "charcreate/tailor.h"
#include "charcreate/uiutilmenu.h"
#include "costume/costumedev.h"
#include "costume/costumemenu.h"
#include "anim/seqinst.h"
#include "entity/entclientsvc.h"
#include "entity/entlooksvc.h"
#include "entity/entplayerfull.h"
#include "entity/initclient.h"
#include "entity/randomchar.h"
#include "graphics/loadscreen.h"
#include "net/packet.h"
#include "protocol/gamecmdservices.h"
#include "protocol/playercmds.h"
#include "renderer/rdrsprite.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "widgets/uidialog.h"

namespace {

// direction 0 the leave tab (round), -1 left, 1 right; each keeps its own fade.
int loadScreenArrowTab(int direction, float x, float y, float z, float scale) {
    static SelectionEntry tabs[3] = {};
    SelectionEntry& tab = tabs[direction < 0 ? 0 : direction == 0 ? 1 : 2];
    const int flags = direction < 0 ? kArrowLeft : direction > 0 ? kArrowRight : 0;
    return drawArrowTab(&tab, x, y, z, 150, scale, 0, flags);
}

void charCreateInstall() {
    CharCreateServices services = svcCharCreate();
    services.setSkinColors = &uiSetSkinColors;
    services.defaultBodyCfgLoad = &defaultBodyCfgLoad;
    services.menuAnimationsLoad = &menuAnimationsLoad;
    svcSetCharCreate(services);
    UiCharCreateHooks ui = uiCharCreateHooks();
    ui.frameTidy = &creationFrameTidy;
    uiSetCharCreateHooks(ui);
    LoadScreenUiHooks load = loadScreenUiHooks();
    load.arrowTab = &loadScreenArrowTab;
    loadScreenSetUiHooks(load);

    // The first steps' screens, their leave actions and reset parts; the name field's reset.
    menuSetHandler(MENU_ORIGIN, &originMenu);
    menuSetHandler(MENU_PLAYSTYLE, &playstyleMenu);
    menuSetHandler(MENU_ARCHETYPE, &archetypeMenu);
    menuSetHandler(MENU_REDIRECT, &redirectMenu);
    menuSetHandler(MENU_LEVEL_POOL_EPIC, &levelPoolEpicMenu);
    creatorChoicesInstall();
    // The power step; the costume editor's reset in the creator's; a costume menu reload on an
    // editing screen selects the edited costume's choices again.
    powerStepInstall();
    creationSetResetStep(kResetCostume, &costumeCreationReset);
    CostumeEditorHooks editor = costumeMenuEditorHooks();
    editor.editScreenShown = &costumeEditScreenShown;
    // The choosers' mirrors point into the old menus: they are made again.
    editor.reapplyParts = [] {
        costumeChoosersForget();
        tailorReselectParts(costumeEditEntity());
    };
    costumeMenuSetEditorHooks(editor);
    creationSetNameCheckReset(&nameFieldReset);
    // The body step; the quick random character's body type and costume.
    bodyScreenInstall();
    RandomCharacterHooks random = randomCharacter_Hooks();
    random.setBodyType = &creatorSetBodyType;
    random.creatorRandomizeCostume = &creatorRandomizeCostume;
    randomCharacter_SetHooks(random);
    // The character server's answer to the name check.
    GameCmdServices game = commGameCmdServices();
    game.nameCheckState = &nameCheckState;
    game.nameCheckSet = &nameCheckSet;
    commSetGameCmdServices(game);
    DevCmdServices dev = devCmdServices();
    dev.redirect = &creatorRedirect;
    devCmdSetServices(dev);
    // "ultra_tailor" and "gender": both open the body step in body-edit mode.
    PlayerCmdServices player = commPlayerCmdServices();
    player.tailorCommand = [](int, int) { tailorCommand(); };
    commSetPlayerCmdServices(player);

    // Power customisation: its reset part, the edit table's pool and incarnate rows, the
    // preview's target for the combat conditions and its clear when the entities go.
    creationSetResetStep(kResetPowerCust, &powerCustReset);
    creationSetStepActions(1, MENU_POWER_CUST_POWERPOOL, &powerCustPoolRowMayEnter, nullptr, nullptr);
    creationSetStepActions(1, MENU_POWER_CUST_INCARNATE, &powerCustIncarnateRowMayEnter, nullptr, nullptr);
    CharServices chars = charServices();
    chars.customizationPreviewTarget = &powerCustPreviewTarget;
    charSetServices(chars);
    EntScreenServices screens = entSvcScreens();
    screens.powerCustClearPreview = &powerCustClearPreview;
    entSvcSetScreens(screens);

    // The costume screen: its step actions, which screen edits the look, and the preview's
    // skeleton following the camera entity while any costume screen is open.
    costumeScreenInstall();
    costumeSaveInstall();
    costumeLoadInstall();
    // The classic body step (menu 7) and the load power customisation screen (menu 27).
    genderScreenInstall();
    loadPowerCustInstall();
    // The tailor and the supergroup costume screen; the power customisation screen.
    tailorInstall();
    powerCustScreenInstall();
    EntLookCostumeServices look = entLookCostume();
    look.costumeScreen = &costumeScreenKind;
    entLookSetCostume(look);
    RdrSpriteSource sprites = rdrSpriteSource();
    sprites.figureBehind = &costumeFigureShown;
    rdrSetSpriteSource(sprites);
    SeqInstServices seq = seqInstServices();
    seq.inCostumeScreens = &costumeScreensOpen;
    seqSetInstServices(&seq);
    // Registration and the entry into the game: the loading screen's uniform scale while an
    // entry is under way, and the creator's step usable again after a failed connection.
    registerInstall();
    UiCharCreateHooks launched = uiCharCreateHooks();
    launched.creatorLaunched = &registerCreatorLaunched;
    uiSetCharCreateHooks(launched);
    // The connect message that carries the new character must arrive, and in its order.
    EntPlayerFullServices full = entPlayerFullServices();
    full.markNewCharacter = [](Packet* packet) { pktSetOrdered(packet, 1); };
    entPlayerFullSetServices(full);
    GameStartServices start = gameStartServices();
    start.creationFailed = &registerEntryFailed;
    gameStartSetServices(start);
    // The map server's villain costume request is dropped while that costume is already in the
    // editor; a face-scale save that failed says so in a dialog.
    GameCmdServices villain = commGameCmdServices();
    villain.villainCostumeEditing = [](uint32_t index) {
        return npcCostume_Editing() && uint32_t(npcCostume_Index()) == index && menuIsCurrent(MENU_COSTUME);
    };
    commSetGameCmdServices(villain);
    CostumeDevHooks tools = costumeDevHooks();
    tools.dialog = [](const char* text) {
        dialogStd(DIALOG_OK, 0, 0, text, nullptr, nullptr, nullptr, nullptr, DLGFLAG_LITERAL_TEXT, nullptr, nullptr, 0,
                  0, 0, nullptr);
    };
    costumeDevSetHooks(tools);
}

}  // namespace

extern "C" const bool vtrSubsystemCharCreate = (appRegisterSubsystem("charcreate", 26, &charCreateInstall), true);
