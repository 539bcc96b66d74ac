// Start-up wiring of the costume subsystem: the costume records the entity code makes and frees,
// the entity data's loading steps of villains, body parts and NPCs, and the shell's loading step
// of the costume menus and menu text files.
#include <cstdlib>
#include "core/standin.h"

#include "app/cmddebug.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "core/language/menumessages.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumedemo.h"
#include "costume/costumenet.h"
#include "costume/costumetailor.h"
#include "costume/costumedev.h"
#include "costume/costumekeys.h"
#include "costume/costumelook.h"
#include "costume/cvgload.h"
#include "costume/pccload.h"
#include "costume/costumesg.h"
#include "costume/npcdef.h"
#include "costume/villaindef.h"
#include "costume/costumemenu.h"
#include "costume/menufile.h"
#include "costume/reciperequest.h"
#include "entity/clientload.h"
#include "entity/entappear.h"
#include "entity/entclientsvc.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "entity/entplayerfull.h"
#include "entity/entservices.h"
#include "file/file.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/playercmds.h"
#include "protocol/dbclient.h"
#include "entity/randomchar.h"
#include "entity/initclient.h"
#include "costume/costumeslot.h"
#include "costume/costumehooks.h"
#include "protocol/mapcmds.h"

namespace {

// Message formatting's questions about an entity: its name, its costume's body type (from which
// the kept genders start), its player side and alignment, its character.
const MenuEntityHooks kMenuEntityHooks = {
    .name = [](const Entity* e) -> const char* { return e->name; },
    .bodyType = [](const Entity* e) { return e->costume ? int(e->costume->bodyType) : 0; },
    .getGenders =
        [](const Entity* e, int* gender, int* nameGender) {
            *gender = e->gender;
            *nameGender = e->nameGender;
        },
    .setGenders =
        [](Entity* e, int gender, int nameGender) {
            e->gender = gender;
            e->nameGender = nameGender;
        },
    .hasPlayer = [](const Entity* e) { return e->pl != nullptr; },
    .playerType = [](const Entity* e) { return e->pl ? int(e->pl->playerType) : 0; },
    .entGetAlignment = &entGetAlignment,
    .character = [](const Entity* e) { return e->pchar; },
};

void costumeInstall() {
    EntCostumeServices ent = entSvcCostume();
    ent.bodyPartCount = &bodyPartCount;
    ent.create = &costume_Create;
    ent.clone = &costume_Clone;
    ent.destroy = &costume_Destroy;
    ent.apply = &costume_Apply;
    // What demos write of an entity's look and put back.
    costumeDemoInstall();
    ent.geoShieldOffsets = [](Vec3 out[2], const char* name) {
        if (!costumeMenu_GeoData(name, out[0], out[1])) zeroVec3(out[0]), zeroVec3(out[1]);
    };
    // The camera entity of the preview screens takes its body type from here.
    ent.changeBodyType = &costume_ChangeBodyType;
    ent.villainDefExists = [](const char* name) { return villainFindByName(name) != nullptr; };
    // A body part that keeps its look keeps its costume effects across a sequencer change.
    ent.partFxKept = [](int part) {
        const BodyPart* bp = bodyPartAt(part);
        return bp && bp->dontClear;
    };
    // The requires word of costume keys: every key counts in NPC editing mode.
    ent.allKeys = [] { return g_editNpc != 0; };
    ent.keyUnlocked = [](const Entity*, const char* key) { return costume_HasUnlockedKey(key, costume_KeySelector()); };
    entSvcSetCostume(ent);
    // The entity update's appearance components read and apply costumes through these.
    costumeLookInstall();
    // Body-type texture variants are chosen by whether the renderer's library has them.
    CostumeApplyHooks apply = costumeApplyHooks();
    apply.textureExists = [](const char* name) {
        const EntTextureServices& textures = entSvcTextures();
        return VTR_CALL_HOOK(textures, exists, name);
    };
    costumeApplySetHooks(apply);

    // Villains, body parts and NPCs load in the entity data's steps, before the menus.
    EntLoadServices load = entSvcLoad();
    load.loadVillainDefs = [] {
        load_VillainDefs();
        VTR_CALL_HOOK(entParts(), villainDefsLoaded);
    };
    load.loadBodyParts = &load_BodyParts;
    load.loadNpcs = &load_NPCs;
    entSvcSetLoad(load);

    CostumeServices shell = svcCostumes();
    shell.loadMenus = [] {
        load_CostumeMenus();
        menuFiles_Load();
        // The player's own critters and villain groups, kept current from their folders.
        pcc_WatchFolder();
        cvg_WatchFolder();
        pcc_LoadFolder();
        cvg_LoadFolder();
    };
    // After the power customisation, the costume-to-geometry links; the costume sets come with
    // the menus' own files, so their step has nothing left to read.
    shell.loadGeometryLinks = &chestGeoLink_Load;
    shell.loadSets = [] {};
    // "costume_build_diff": the menu difference against the validated menus (a non-zero value
    // also replaces the menus with them); a difference is fatal, so the start ends with 0.
    shell.buildDiff = [](const char* value) {
        return costume_Diff(fileDataDirAt(0), value && std::atoi(value) != 0) ? 0 : 1;
    };
    svcSetCostumes(shell);

    // The tailor's price rows go by the character's experience level.
    TailorHooks tailor;
    tailor.experienceLevel = [](const Entity* e) {
        const EntCharacterServices& characters = entSvcCharacter();
        return VTR_CALL_HOOK(characters, experienceLevel, e);
    };
    costumeTailorSetHooks(tailor);

    // A new character's costume goes to the map server with its other choices.
    EntPlayerFullServices full = entPlayerFullServices();
    full.costumeSend = [](Packet* packet, Entity* e) {
        static const Costume blank{};  // keeps the message whole for an entity without one
        costume_Send(packet, e && e->costume ? e->costume : &blank);
    };
    entPlayerFullSetServices(full);

    commSetGameCmdHandler(SERVER_SG_COLOR_DATA, [](Packet* packet, int) { sgColor_Receive(packet); });
    commSetGameCmdHandler(SERVER_HIDE_EMBLEM_UPDATE, [](Packet* packet, int) { sgEmblem_Receive(packet); });

    // "base_recipe_craft": the workshop request for the player's character.
    DevCmdServices dev = devCmdServices();
    dev.baseCraft = [](const char* name) {
        const Entity* player = entPlayerPtr();
        return workshopCraftRecipe(name, player ? player->pchar : nullptr, kRecipeConsoleCraftCount, 0);
    };
    // The developers' costume tools (access level 9).
    dev.costumeSave = [](const char* file) { return costume_SaveImageTool(entPlayerPtr(), file); };
    dev.costumeLoad = [](const char* file) { return costume_LoadValidated(entPlayerPtr(), file); };
    dev.costumeReload = &costumeMenu_Reload;
    dev.costumeDiff = [](int replace) { costume_Diff(fileDataDirAt(0), replace != 0); };
    dev.critterCostumeCycle = [] { npcCostume_Cycle(true); };
    devCmdSetServices(dev);

    // The map server's request to edit a villain's costume selects that NPC's parts.
    GameCmdServices game = commGameCmdServices();
    game.villainCostumeEdit = [](uint32_t index) {
        npcCostume_Select(int(index));
        npcCostume_SetEditing(true);
    };
    commSetGameCmdServices(game);

    menuSetEntityHooks(&kMenuEntityHooks);
    // A costume menu reload outside the editing screens rebuilds every entity's look.
    CostumeEditorHooks editor = costumeMenuEditorHooks();
    editor.resetAllGraphics = &entResetAllGraphics;
    costumeMenuSetEditorHooks(editor);

    // The character list's costumes are made with the layer's part count and unpacked scales.
    DbClientHooks db = dbHooks();
    db.bodyPartCount = &bodyPartCount;
    db.unpackScale = [](uint32_t packed, float out[3]) { costume_UnpackScale(packed, &out[0], &out[1], &out[2]); };
    dbSetHooks(&db);

    // "cc" / "costume_change": the slot switch the command forwards on success.
    PlayerCmdServices commands = commPlayerCmdServices();
    commands.costumeChangeSlot = [](int slot) { return costume_ChangeSlot(entPlayerPtr(), slot) != 0; };
    commands.costumeCheckSlotChange = [](int slot) { return costume_CheckSlotChange(entPlayerPtr(), slot) != 0; };
    commSetPlayerCmdServices(commands);

    // A new player entity starts in a blank costume on the male body.
    GameStartServices start = gameStartServices();
    start.setDefaultCostume = [](Entity* e) {
        if (!e) return;
        if (e->costume) costume_Init(e->costume);
        costume_ChangeBodyType(e, "male");
    };
    gameStartSetServices(start);

    // The random character's look: the keys its powers unlock, blank parts, the seven body
    // scales in the costume's order.
    RandomCharacterHooks random = randomCharacter_Hooks();
    random.costumeAddPowerKeys = [](Entity* e) { costume_AddKeysFromPowers(e, 0); };
    random.costumeResetParts = [](Entity* e) {
        if (e && e->costume) costume_Init(e->costume);
    };
    random.costumeSetScales = [](Entity* e, const float scales[kRandomCharacterScales]) {
        if (!e || !e->costume) return;
        for (int i = 0; i < kRandomCharacterScales; ++i) e->costume->scales[i] = scales[i];
    };
    randomCharacter_SetHooks(random);

    // The menu files' question of the player's reward tokens.
    CostumeCharacterHooks rules = costumeCharacterHooks();
    rules.hasRewardToken = &entHoldsRewardToken;
    // Only the own player's badges are kept.
    rules.ownsBadge = [](const Entity* player, const char* badge) {
        const EntMovementServices& movement = entSvcMovement();
        return player && player == entPlayerPtr() && badge && VTR_CALL_HOOK(movement, badgeOwned, badge);
    };
    costumeSetCharacterHooks(rules);
}

}  // namespace

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemCostume =
    (appRegisterSubsystem("costume", 10, &costumeInstall), true);
