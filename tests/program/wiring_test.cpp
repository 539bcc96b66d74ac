// The program's wiring. The install sequence vtrclient runs at start-up, then every member of
// every hook and service table of the program checked against the subsystem that owns it: a
// member whose owner is linked into the program is installed; a member whose owner is not built
// yet is still the table's neutral value, and its row names that subsystem. An issue that
// builds an owner installs its members; one that moves a member to another owner edits its row.
// Every struct of three or more functions in the headers of src/ is a table here or is named as
// none; a new member or table is one line.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "economy/badgewin.h"
#include "bases/arenawindows.h"
#include "economy/auctioncat.h"
#include "economy/econhooks.h"
#include "economy/salvagewin.h"
#include "economy/trade.h"
#include "social/friendwindow.h"
#include "social/groupwindow.h"
#include "social/gifts.h"
#include "economy/infowin.h"
#include "widgets/uiselectors.h"
#include "hud/compass.h"
#include "hud/waypoints.h"
#include "app/subsystems.h"
#include "frontend/quit.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/chatsettings.h"
#include "protocol/chatclient.h"
#include "social/chatwindow.h"
#include "social/sgraid.h"
#include "social/socialhooks.h"
#include "social/email.h"
#include "social/newfeatures.h"
#include "platform/media/audiodevice.h"
#include "platform/media/events.h"
#include "platform/thread.h"
#include "sound/sndcommands.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "sound/sndvoice.h"
#include "sound/sndvolume.h"
#include "file/conprint.h"
#include "file/file.h"
#include "costume/costume.h"
#include "entity/entity.h"
#include "anim/enttype.h"
#include "devtools/editfiles.h"
#include "devtools/editprompt.h"
#include "devtools/editswap.h"
#include "devtools/entdebugview.h"
#include "devtools/mapgen.h"
#include "devtools/mapgenwin.h"
#include "world/collgrid.h"
#include "graphics/atlas.h"
#include "graphics/imagecapture.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/genderscreen.h"
#include "charcreate/namecheck.h"
#include "charcreate/powerstep.h"
#include "charcreate/costumescreen.h"
#include "charcreate/register.h"
#include "frontend/login.h"
#include "graphics/portraits.h"
#include "widgets/uipicturebrowser.h"
#include "graphics/loadscreen.h"
#include "renderer/rdrsprite.h"
#include "graphics/groupdraw.h"
#include "app/cmdgamevars.h"
#include "graphics/camera.h"
#include "renderer/clothdraw.h"
#include "renderer/rendertree.h"
#include "world/tracker.h"
#include "graphics/gfxview.h"
#include "app/cmdcontrol.h"
#include "app/window.h"
#include "movement/control.h"
#include "protocol/scenecmds.h"
#include "font/smf.h"
#include "app/cmdparse.h"
#include "program.h"
#include "app/keybind.h"
#include "costume/menufile.h"
#include "textparser/parserread.h"
#include "widgets/uicontextmenu.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"
#include "ui/uitoolkit.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "ui/uicustomwindow.h"
#include "ui/uihelp.h"
#include "widgets/uiclipper.h"
#include "widgets/uidialog.h"
#include "widgets/uifx.h"
#include "widgets/uiworldclick.h"
#include "widgets/uicursor.h"
#include "hud/contextmenus.h"
#include "hud/hudhooks.h"
#include "hud/maprender.h"
#include "hud/mapwindow.h"
#include "hud/zonemap.h"
#include "hud/plates.h"
#include "hud/powerrules.h"
#include "ui/uiidle.h"
#include "movement/follow.h"
#include "movement/player.h"
#include "entity/entclient.h"
#include "protocol/gamecmdservices.h"
#include "widgets/uiedit.h"
#include "widgets/uiime.h"
#include "widgets/uiownerhooks.h"

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/georeload.h"
#include "anim/gfxtree.h"
#include "anim/modelcoll.h"
#include "anim/modellod.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "anim/seqskel.h"
#include "anim/trick.h"
#include "app/cmddebug.h"
#include "app/keymap.h"
#include "frontend/optionswindow.h"
#include "app/mainloop.h"
#include "app/renderqueue.h"
#include "app/pophelp.h"
#include "app/services.h"
#include "core/standin.h"
#include "character/charlinks.h"
#include "character/charnet.h"
#include "character/genericinv.h"
#include "character/loaddef.h"
#include "character/powerinfo.h"
#include "core/language/menumessages.h"
#include "core/language/msgstore.h"
#include "core/language/scriptvars.h"
#include "core/sharedmem.h"
#include "costume/costumeapply.h"
#include "costume/costumedev.h"
#include "costume/costumehooks.h"
#include "costume/costumemenu.h"
#include "costume/costumesg.h"
#include "costume/costumetailor.h"
#include "costume/menufile.h"
#include "costume/npcdef.h"
#include "protocol/gamesettings.h"
#include "support/settingsfolder.h"
#include "system/registry.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "graphics/mainbuffer.h"
#include "costume/pccservices.h"
#include "costume/reciperequest.h"
#include "entity/clientload.h"
#include "entity/dooranim.h"
#include "entity/entclientsvc.h"
#include "entity/entlooksvc.h"
#include "entity/entgfx.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "entity/entplayerfull.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "entity/enttargetsvc.h"
#include "entity/initclient.h"
#include "entity/randomchar.h"
#include "movement/badges.h"
#include "movement/control.h"
#include "movement/follow.h"
#include "movement/player.h"
#include "movement/playerstate.h"
#include "movement/ragdoll.h"
#include "movement/view.h"
#include "movement/volumes.h"
#include "net/netlink.h"
#include "net/sock.h"
#include "physics/nwwrapper.h"
#include "protocol/dbclient.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "system/error.h"
#include "system/sysinfo.h"
#include "textparser/cmdoldparse.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtcloth.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtdispatch.h"
#include "renderer/rdrview.h"
#include "renderer/reflectionviews.h"
#include "world/minimap.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "renderer/shadowmap.h"
#include "renderer/rdrrequests.h"
#include "renderer/rdrfeatures.h"
#include "renderthread/rtpbuffer.h"
#include "graphics/gfxsettings.h"
#include "graphics/sky.h"
#include "renderer/texlib.h"
#include "renderer/twcompose.h"
#include "renderer/twedit.h"
#include "renderthread/rdrcmd.h"
#include "renderer/treewalk.h"
#include "renderer/stencilshadow.h"
#include "renderthread/rtstencil.h"
#include "graphics/splat.h"
#include "file/file.h"
#include "sound/sndfiles.h"
#include "sound/sndhost.h"
#include "sound/sound.h"
#include "support/scopedcwd.h"
#include "core/nocase.h"
#include "fx/cloth.h"
#include "fx/fxengine.h"
#include "fx/fxgeo.h"
#include "fx/particle.h"
#include "fx/fxinfo.h"
#include "entity/entnetfx.h"
#include "world/worldservices.h"
#include "support/testutil.h"
#include "support/child.h"
#include "app/mainloop.h"
#include "file/archiveprovider.h"
#include "app/entry.h"
#include "frontend/webbrowser.h"
#include "system/log.h"
#include "world/scene.h"
#include "bases/baseedit.h"
#include "core/estring.h"
#include "devtools/editcmd.h"
#include "devtools/editmsg.h"
#include "devtools/editstate.h"
#include "devtools/entdebug.h"
#include "devtools/tklist.h"
#include "file/archiveprovider.h"
#include "file/pig.h"
#include "fx/clothnode.h"
#include "fx/fxdebris.h"
#include "graphics/gfxframe.h"
#include "graphics/sky.h"
#include "platform/steamclient.h"
#include "platform/web/webengine.h"
#include "renderer/gpucounters.h"
#include "renderer/rdrfeaturechange.h"
#include "renderer/rdrsprite.h"
#include "renderthread/rtmodel.h"
#include "sound/sndplayback.h"
#include "ui/uiart.h"
#include "world/groupdyn.h"
#include "world/maploader.h"
#include "../graphics/queuerecorder.h"
#include "../renderer/texkit.h"

namespace {

// ---- The tables

// A table starts out as its owner makes it: empty, a table of stand-ins, or its own target's
// functions (which reach what is installed elsewhere). builtIn, where given, makes that table
// afresh; otherwise it is what the table held before anything was installed.
struct Table {
    // The type's name as TABLE's stringizing spells it. Row::table, the kNotTables check and the
    // header scan all match it by text, so it has to be the plain name that stands after "struct"
    // in the header, without a namespace or an alias.
    const char* name;
    // Bytes in the whole table. The snapshot copies this many, and the listing test compares it
    // with the number of rows times the size of a function pointer, which is how a member added to
    // a struct is noticed.
    std::size_t size;
    // Called afresh at each look instead of keeping an address, so a table that is reached through
    // a pointer is followed when the program puts another table there.
    const void* (*current)();  // null: the table is not there (a pointer never set)
    // Null for an entry made with TABLE; memberAsMade then goes to the snapshot. Where it is set
    // it takes precedence over the snapshot.
    const void* (*builtIn)();
};

// The lambda captures nothing, so it converts to the plain function pointer that Table holds. expr
// is evaluated inside it at each call: an accessor that returns a reference is written with & in
// front, one that returns a pointer is written bare.
#define TABLE(T, expr) {#T, sizeof(T), []() -> const void* { return expr; }, nullptr}
// The comparison table is made once, at the first call, and lives until the process ends, so its
// address may be handed out. made is a macro argument: a braced initializer with commas in it
// would be split into several arguments and has to be wrapped in parentheses or come from a
// function, as groupLoaderServices() does.
#define TABLE_BUILTIN(T, expr, made) \
    {#T, sizeof(T), []() -> const void* { return expr; }, []() -> const void* { static const T own = made; return &own; }}

// The position of an entry matters: Snapshot stores the bytes in this order and memberAsMade finds
// them again by the entry's index. The order is otherwise free, and a type may stand here once,
// since rows find their table by name.
const Table kTables[] = {
    TABLE(AuctionHooks, &auctionHooks()),
    TABLE(BadgeWindowHooks, &badgeWindowHooks()),
    TABLE(EconomyHooks, &economyHooks()),
    TABLE(SalvageBaseHooks, &salvageBaseHooks()),
    TABLE(TradeHooks, &tradeHooks()),
    TABLE(GiftHooks, &giftHooks()),
    TABLE(InfoHooks, &infoHooks()),
    TABLE(PictureCaptureSeam, &pictureBrowserCaptureSeam()),
    TABLE(PortraitHooks, &portraitHooks()),
    TABLE(SelectorEditorHooks, &selectorEditorHooks()),
    TABLE(WaypointHooks, &waypointHooks()),
    TABLE(CompassHooks, &compassHooks()),
    TABLE(ArenaWindowServices, &arenaWindowServices()),
    TABLE(GeoRendererHooks, geoRendererHooks()),
    TABLE(GeoFrameHooks, geoFrameHooks()),
    TABLE(GeoReleaseHooks, geoReleaseHooks()),
    TABLE(GeoReloadHooks, geoReloadHooks()),
    TABLE(GfxTreeServices, gfxTreeServices()),
    TABLE(ModelReductionHooks, &modelReductionHooks()),
    TABLE(SeqServices, seqServices()),
    TABLE(SeqInstServices, &seqInstServices()),
    TABLE(SeqSkelServices, seqSkelServices()),
    TABLE(RenderTreeEntityServices, rendertreeEntityServices()),
    TABLE(RenderTreeSplatServices, rendertreeSplatServices()),
    TABLE(ShadowMapViewportServices, shadowMapViewportServices()),
    TABLE(ShadowMapSceneServices, shadowMapSceneServices()),
    TABLE(TrickServices, trickServices()),
    TABLE(DevCmdServices, &devCmdServices()),
    TABLE(KeymapServices, &keymapServices()),
    TABLE(OptionsWindowHooks, &optionsWindowHooks()),
    TABLE(PopHelpServices, &popHelpServices()),
    TABLE(TexWordFontHooks, &texWordFontHooks()),
    TABLE(TwEditDialogs, &twEditDialogs()),
    TABLE(TwEditHooks, &twEditHooks()),
    TABLE(AnimationServices, &svcAnimation()),
    TABLE(BaseServices, &svcBases()),
    TABLE(CharCreateServices, &svcCharCreate()),
    TABLE(CharacterServices, &svcCharacters()),
    TABLE(ChatServices, &svcChat()),
    TABLE(ConnectionServices, &svcConnections()),
    TABLE(CostumeServices, &svcCostumes()),
    TABLE(DemoServices, &svcDemo()),
    TABLE(DevToolsServices, &svcDevTools()),
    TABLE(EconomyServices, &svcEconomy()),
    TABLE(EntityServices, &svcEntities()),
    TABLE(FontServices, &svcFonts()),
    TABLE(FrontendServices, &svcFrontend()),
    TABLE(QuitResetHooks, &quitResetHooks()),
    TABLE(FxServices, &svcFx()),
    TABLE(GraphicsServices, &svcGraphics()),
    TABLE(HudServices, &svcHud()),
    TABLE(MissionServices, &svcMissions()),
    TABLE(MovementServices, &svcMovement()),
    TABLE(OptionServices, &svcOptions()),
    TABLE(RenderQueueServices, &svcRenderQueue()),
    TABLE(ShellServices, &svcShell()),
    TABLE(SoundServices, &svcSound()),
    TABLE(SoundHost, &sndHost()),
    TABLE(SocialCharacterHooks, &socialCharacterHooks()),
    TABLE(SocialRecipeHooks, &socialRecipeHooks()),
    TABLE(SocialSupergroupHooks, &socialSupergroupHooks()),
    TABLE(SgRaidHooks, &sgRaidHooks()),
    TABLE(SocialInfoHooks, &socialInfoHooks()),
    TABLE(SocialTargetHooks, &socialTargetHooks()),
    TABLE(SocialHudHooks, &socialHudHooks()),
    TABLE(SocialAccountHooks, &socialAccountHooks()),
    TABLE(EmailPlayerHooks, &emailPlayerHooks()),
    TABLE(NewFeaturesHooks, &newFeaturesHooks()),
    TABLE(ChatModelHooks, &chatModelHooks()),
    TABLE(ChatRouteHooks, &chatRouteHooks()),
    TABLE(ChatSettingsHooks, &chatSettingsHooks()),
    TABLE(ChatWindowHooks, &chatWindowHooks()),
    TABLE(ChatClientHooks, &chatClientHooks()),
    TABLE(TextureServices, &svcTextures()),
    TABLE(UiServices, &svcUi()),
    TABLE(WidgetServices, &svcWidgets()),
    TABLE(WorldServices, &svcWorld()),
    TABLE(CharEntityLinks, &charEntityLinks()),
    TABLE(CharRuleLinks, &charRuleLinks()),
    TABLE(CharServices, &charServices()),
    TABLE(CharNetServices, &charNetServices()),
    TABLE(GenericInvServices, &genericinv_Services()),
    TABLE(LoadDefHooks, &loaddef_Hooks()),
    TABLE(PowerInfoServices, &powerInfoServices()),
    TABLE(MenuCharacterHooks, menuCharacterHooks()),
    TABLE(MenuEntityHooks, menuEntityHooks()),
    TABLE(MenuSteamHooks, menuSteamHooks()),
    TABLE(ScriptVarsHooks, scriptVarsHooks()),
    TABLE(SharedMemoryMonitorHooks, sharedMemoryMonitorHooks()),
    TABLE_BUILTIN(CostumeApplyHooks, &costumeApplyHooks(), CostumeApplyHooks{}),
    TABLE(CostumeDevHooks, &costumeDevHooks()),
    TABLE(CostumeCharacterHooks, &costumeCharacterHooks()),
    TABLE(CostumeEditorHooks, &costumeMenuEditorHooks()),
    TABLE(CostumeSgHooks, &costumeSgHooks()),
    TABLE(TailorHooks, &costumeTailorHooks()),
    TABLE(MenuFileWidgetHooks, &menuFilesWidgetHooks()),
    TABLE(NpcHooks, &npcHooks()),
    TABLE(PccServices, &pccServices()),
    TABLE(RecipeHooks, &recipeHooks()),
    TABLE(EntLoadServices, &entSvcLoad()),
    TABLE(DoorGfxServices, &doorGfxServices()),
    TABLE(EntFontServices, &entSvcFont()),
    TABLE(EntDrawServices, &entSvcDraw()),
    TABLE(EntFxServices, &entSvcFx()),
    TABLE(EntPhysicsServices, &entSvcPhysics()),
    TABLE(EntRenderServices, &entSvcRender()),
    TABLE(EntScreenServices, &entSvcScreens()),
    TABLE(EntTextureServices, &entSvcTextures()),
    TABLE(EntLookAnimServices, &entLookAnim()),
    TABLE(EntLookCostumeServices, &entLookCostume()),
    TABLE(EntLookRuleServices, &entLookRules()),
    TABLE(EntLookUiServices, &entLookUi()),
    TABLE(EntPartHooks, &entParts()),
    TABLE(EntPlayerFullServices, &entPlayerFullServices()),
    TABLE(EntSeqServices, &entSvcSeq()),
    TABLE(EntAnimationServices, &entSvcAnimation()),
    TABLE(EntCharacterServices, &entSvcCharacter()),
    TABLE(EntChatServices, &entSvcChat()),
    TABLE(EntCostumeServices, &entSvcCostume()),
    TABLE(EntDevServices, &entSvcDev()),
    TABLE(EntGraphicsServices, &entSvcGraphics()),
    TABLE(EntHudServices, &entSvcHud()),
    TABLE(EntMissionServices, &entSvcMission()),
    TABLE(EntMovementServices, &entSvcMovement()),
    TABLE(EntWorldServices, &entSvcWorld()),
    TABLE(EntTargetServices, &entSvcTarget()),
    TABLE(GameStartServices, &gameStartServices()),
    TABLE(RandomCharacterHooks, &randomCharacter_Hooks()),
    TABLE(BadgeHooks, &badgeHooks()),
    TABLE(MovementHooks, &movementHooks()),
    TABLE(FollowHooks, &followHooks()),
    TABLE(FxGeoPhysicsHooks, &fxGeoPhysicsHooks()),
    TABLE(FxGeoHooks, &fxGeoHooks()),
    TABLE(PartHooks, &partHooks()),
    TABLE(PlayerHooks, &playerHooks()),
    TABLE(PlayerStateHooks, &playerStateHooks()),
    TABLE(ViewHooks, &playerViewHooks()),
    TABLE(VolumeHooks, &volumeHooks()),
    TABLE(SockLogHooks, sockLogHooks()),
    TABLE(NwServices, &nwServices()),
    TABLE(DbClientHooks, &dbHooks()),
    TABLE(GameCmdServices, &commGameCmdServices()),
    TABLE(MapLinkServices, &commMapServices()),
    TABLE(PlayerCmdServices, &commPlayerCmdServices()),
    TABLE(ErrorLogHooks, errorLogHooks()),
    TABLE(ClipboardHooks, clipboardHooks()),
    TABLE(CmdTextParserHooks, cmdTextParserHooks()),
    TABLE(MapMissionServices, mapMissionServices()),
    TABLE(WorldReceiveServices, &worldReceiveServices()),
    TABLE(WorldBaseServices, &worldSvcBases()),
    TABLE_BUILTIN(WorldDefServices, &worldSvcDefs(), WorldDefServices{&groupDynBuildList}),
    TABLE(WorldEditorServices, &worldSvcEditor()),
    TABLE(WorldEffectServices, &worldSvcEffects()),
    TABLE(WorldEntityServices, &worldSvcEntities()),
    TABLE(WorldGraphicsServices, &worldSvcGraphics()),
    TABLE_BUILTIN(WorldLoaderServices, &worldSvcLoader(), groupLoaderServices()),
    TABLE(WorldPhysicsServices, &worldSvcPhysics()),
    TABLE(WorldTextureServices, &worldSvcTextures()),
    TABLE(RtHooks, &rtHooks()),
    TABLE_BUILTIN(RtPlatform, &rtPlatform(), rtPlatformDefaults()),
    TABLE(RdrViewHooks, &rdrViewHooks()),
    TABLE(ReflectionDebugHooks, &reflectionDebugHooks()),
    TABLE(RtClothHooks, &rtClothHooks()),
    TABLE(RdrClothServices, &rdrClothServices()),
    TABLE(GfxFrameSteps, &gfxFrameSteps()),
    TABLE(GfxUpperHooks, &gfxUpperHooks()),
    TABLE(GroupDrawHooks, &groupDrawHooks()),
    TABLE(EditBaseSaveHooks, &editBaseSaveHooks()),
    TABLE(EntDebugHooks, &entDebugHooks()),
    TABLE(EditPromptHooks, &editPromptHooks()),
    TABLE(EditSwapHooks, &editSwapHooks()),
    TABLE(MapGenEnvironment, &mapGenEnvironment()),
    TABLE(MapGenWindowHooks, &mapGenWindowHooks()),
    TABLE(AtlasUiHooks, &atlasUiHooks()),
    TABLE(CameraHooks, &camHooks()),
    TABLE(UiStepSlots, &uiStepSlots()),
    TABLE(ImageCaptureHooks, &imageCaptureHooks()),
    TABLE(LoginStepHooks, &loginStepHooks()),
    TABLE(FxEngineHooks, &fxEngineHooks()),
    TABLE(FxInfoHooks, &fxInfoHooks()),
    TABLE(FxPhysicsHooks, &fxPhysicsHooks()),
    TABLE(LoadScreenUiHooks, &loadScreenUiHooks()),
    TABLE(UiFrontendHooks, &uiFrontendHooks()),
    TABLE(GfxSettingsHooks, &gfxSettingsHooks()),
    TABLE(UiHudHooks, &uiHudHooks()),
    TABLE(UiSoundHooks, &uiSoundHooks()),
    TABLE(UiChatHooks, &uiChatHooks()),
    TABLE(UiEconomyHooks, &uiEconomyHooks()),
    TABLE(UiCharCreateHooks, &uiCharCreateHooks()),
    TABLE(NameTitleHooks, &nameTitleHooks()),
    TABLE(LoginCreationHooks, &loginCreationHooks()),
    TABLE(CreatorPowerInfoHooks, &creatorPowerInfoHooks()),
    TABLE(RegisterHooks, &registerHooks()),
    TABLE(CostumeCritterHooks, &costumeCritterHooks()),
    TABLE(BodyCritterHooks, &bodyCritterHooks()),
    TABLE(GenderCritterHooks, &genderCritterHooks()),
    TABLE(UiMissionHooks, &uiMissionHooks()),
    TABLE(UiBaseHooks, &uiBaseHooks()),
    TABLE(UiDevHooks, &uiDevHooks()),
    TABLE(UiToolkitServices, &uiToolkitServices()),
    TABLE(UiLowerState, &uiLowerState()),
    TABLE(WindowHooks, &windowHooks()),
    TABLE(CustomWindowHooks, &customWindowHooks()),
    TABLE(HelpHooks, &helpHooks()),
    TABLE(SmfImageHooks, &smfImageHooks()),
    TABLE(WidgetOwnerHooks, &widgetOwnerHooks()),
    TABLE(DialogHooks, &dialogHooks()),
    TABLE(WorldClickHooks, &worldClickHooks()),
    TABLE(CursorEffects, &cursorEffects()),
    TABLE(HudHooks, &hudHooks()),
    TABLE(AutomapWorldHooks, &automapWorldHooks()),
    TABLE(AutomapHooks, &automapHooks()),
    TABLE(MapRenderHooks, &mapRenderHooks()),
    TABLE(MapWindowHooks, &mapWindowHooks()),
    TABLE(EntMenuHooks, &entMenuHooks()),
    TABLE(PlateHooks, &plateHooks()),
    TABLE(PowerRulesVillains, &powerRulesVillains()),
    TABLE(BaseEditEnv, &baseEditEnv()),
    TABLE(ClothNodeEnv, &clothNodeEnv()),
    TABLE(FxDebrisEnv, &fxDebrisEnv()),
    TABLE(GfxClock, &gfxClock()),
    TABLE(RtModelPaths, &rtModelPaths()),
    TABLE(RdrFeatureChangeHooks, &rdrFeatureChangeHooks()),
    TABLE(EStringAllocators, estrGetAllocators()),
    TABLE(SoundPlaybackOps, &sndPlayback()),
    TABLE(PlatSteamProvider, platSteamProvider()),
    TABLE(WebEngine, &webBrowserEngine()),
    TABLE(FileArchiveProvider, fileArchiveProvider()),
    TABLE(PigHogReader, pigHogReader()),
    TABLE(GpuCounterProvider, &gpuCounterProvider()),
    TABLE(EditClipboardHooks, &editClipboardHooks()),
    TABLE(EditCmdHooks, &editCmdHooks()),
    TABLE(EditEnvironment, &editEnvironment()),
    TABLE(EditToolkitHooks, &editToolkitHooks()),
    TABLE(EditUpdateSlots, &editUpdateSlots()),
    TABLE(EntDebugSteps, &entDebugSteps()),
    TABLE(SkyHooks, &skyHooks()),
    TABLE(RdrSpriteSource, &rdrSpriteSource()),
    TABLE(UiTextSeam, &uiTextSeam()),
};

// ---- The rows: (table, member, owner). The owner is the folder of src/ of the subsystem that
// fills the member (the subsystem map's names; "missions" and "storyarc" for subsystems 27 and
// 28, which have no folder).
//   ROW      installed by the program's install sequence once its owner is linked; until then
//            it keeps the table's neutral value.
//   BUILTIN  the table's own function, which its owner builds the table with and nothing
//            replaces: it must still be that function after the installs.
//   STARTED  installed by its owner when that part of it starts at run time (the log, the
//            memory monitor...), not by the install sequence; the row names the start, one of
//            kStarts, which the test runs as the program does.
//   LATER    its owner is linked but the part of it that fills the member is not built yet:
//            the row names that part, one of kUnbuiltParts; still neutral. The change that
//            builds the part takes it off the list, and its rows become ROWs.
//   FALLBACK nothing in the program fills it: the table's own subsystem does what the row's note
//            says while it is neutral (only tests put their own in). It must stay neutral
//            through the installs and every start.

enum RowKind { kInstall, kBuiltInMember, kAtStart, kLater, kFallback };

// A row finds its member by table name and byte offset, so the tests can read members of quite
// different function types the same way, as a bare pointer value, without knowing any signature.
struct Row {
    // Has to equal the name of a kTables entry. memberNow and memberAsMade use the look-up's
    // result directly, so a row whose table has no entry must be caught first, as
    // EveryTableIsListedWholeOnce does.
    const char* table;
    // Used in messages; the tests reach the member through offset.
    const char* member;
    // Also the member's identity in the duplicate check: two rows of one table with the same
    // offset are the same member listed twice.
    std::size_t offset;
    // Has to be one of kSubsystems. For an install row it also decides what is expected: with the
    // folder in linked() the member must be filled, without it the member must still be as the
    // table was made.
    const char* owner;
    RowKind kind;
    const char* part = nullptr;  // LATER: the unbuilt part; STARTED: the start; FALLBACK: the note
};

// The parts of linked subsystems that are not built yet, by (owner, part).
struct UnbuiltPart {
    // The same folder name as in the rows. unbuiltPart compares it together with the part, so a
    // row with the right part under another owner is refused.
    const char* owner;
    // Compared letter by letter with the last argument of the LATER rows, and printed when such a
    // row turns out to be filled.
    const char* part;
};
// Checked in both directions by EveryRowNamesASubsystem: a LATER row must name a pair found here,
// and a part listed here must have at least one LATER row waiting on it. Building a part therefore
// means removing its line and turning its rows into ROWs in the same change.
const UnbuiltPart kUnbuiltParts[] = {
    // Render command 55's routine and its record: described nowhere.
    {"renderer", "effect-layer atlas draw"},
    // The window view's set-up and the stencil state's first use: named, not described.
    {"renderer", "main view and stencil set-up"},
    {"graphics", "floater scales"},  // the floating texts' default scales: given nowhere
    // The zoom-limit camera modes, the overhead view and their per-map values: named only.
    {"graphics", "special camera modes"},
    // The refresh-after-move and zone-loaded flags, a cached tracker pointer and a per-map switch
    // of the drawing: nothing names them or what reads them.
    {"graphics", "unnamed drawing flags"},
    {"entity", "helper status"},  // no update the entity reads carries it
    {"entity", "name plate facts"},  // no update the entity reads carries the show-name value
    // How the mission and preparation flags choose the zone map's kind and bounds, and the
    // numbered map kind and map flag that hold the helper question back: described nowhere.
    {"world", "map kinds"},
    {"costume", "body-part exclusion flag"},  // no body part record carries such a flag
    {"anim", "sequencer stance bits"},  // no state record carries a stance list
    // The key list's row height, the pop-help buttons' size and colour: given nowhere.
    {"widgets", "standard buttons"},
    {"economy", "test client level-up"},  // its random choices at a level-up (in no piece)
    {"economy", "developer commands"},  // what selecting a recipe to invent does: unsaid
    {"charcreate", "costume-part cache"},  // what the cache a new player entity empties holds
    // The inventory windows told of the supergroup's items: which, and what they redo, unsaid.
    {"economy", "inventory refresh"},
    {"frontend", "character names"},  // the name check takes the result; no other user is named
    {"frontend", "beta-shard flag"},  // no character-server message names it
    {"hud", "full-update interface values"},  // no Part says what the eight UI values set
    {"hud", "target-cycle state"},  // no Part keeps one: cycling starts from the current target
    {"hud", "name-keyed map cache"},  // the per-map reset names it; no Part says which cache it is
    {"hud", "map wheel zoom"},  // no Part gives the map window a zoom mode the mouse wheel drives
    {"hud", "map names shown"},  // no Part says which translated map and zone names tags and "whereami" show
    {"hud", "interface shown flag"},  // no Part says what hides the interface the view's narrowing reads
    {"hud", "window reset on entering the game"},  // no Part says which windows the loading screen resets
    {"hud", "no-interaction state"},  // no Part says what state stops world clicks from interacting
    {"entity", "Zowie flag"},  // no entity Part says where the player's Zowie flag comes from
    {"devtools", "map image tools"},  // the two mini-map commands' own steps (in no piece)

    {"bases", "arena windows"},  // the creation, list, result and join windows (in no piece)
    {"bases", "raids"},  // the raid records, their server commands, the compass texts (in no piece)
    {"bases", "base windows"},  // the base, room and inventory windows and their bindings (in no piece)
};

// Whether the pair stands in kUnbuiltParts; both halves must match. ("graphics", "special camera
// modes") is found, while ("hud", "special camera modes") is not, though the part exists under
// another owner.
bool unbuiltPart(const char* owner, const char* part) {
    // strcmp may not be given a null pointer, and a row made by ROW or BUILTIN carries none.
    if (!part) return false;
    for (const UnbuiltPart& u : kUnbuiltParts)
        if (std::strcmp(u.owner, owner) == 0 && std::strcmp(u.part, part) == 0) return true;
    // The caller treats this as a fault of the row: a member may wait on a part that is listed,
    // not on one that merely sounds right.
    return false;
}

// ROW(GiftHooks, power, "social") becomes {"GiftHooks", "power", offsetof(GiftHooks, power),
// "social", kInstall}. offsetof makes the compiler check the member's name, so renaming or
// removing a member breaks the build here instead of leaving a stale row. part stays null.
#define ROW(T, m, owner) {#T, #m, offsetof(T, m), owner, kInstall}
// Carries no part either: there is nothing to wait for, since the member must hold its built-in
// function both before and after the installs.
#define BUILTIN(T, m, owner) {#T, #m, offsetof(T, m), owner, kBuiltInMember}
// start has to be the name of a kStarts entry letter for letter; the test finds out by strcmp
// whether it really runs that start.
#define STARTED(T, m, owner, start) {#T, #m, offsetof(T, m), owner, kAtStart, start}
// part is matched together with owner against kUnbuiltParts, so both arguments must be copied from
// one line there.
#define LATER(T, m, owner, part) {#T, #m, offsetof(T, m), owner, kLater, part}
// note ends up in the message "is filled by the program, not left to ...", so it is worded to
// finish that sentence.
#define FALLBACK(T, m, owner, note) {#T, #m, offsetof(T, m), owner, kFallback, note}

// The rows of one table need not stand together: EconomyHooks, DevCmdServices and others are
// continued under later headings. The tests collect them by table name, so the order only decides
// how a list of faults reads. Across the whole array each member of a listed table needs exactly
// one row.
const Row kRows[] = {
    // ---- economy/auctioncat.h
    ROW(AuctionHooks, buildCatalog, "bases"),
    ROW(AuctionHooks, auctionable, "bases"),
    ROW(AuctionHooks, available, "bases"),
    ROW(AuctionHooks, pathParts, "bases"),
    ROW(AuctionHooks, enhancementInfo, "bases"),
    ROW(AuctionHooks, playerCharacter, "bases"),
    ROW(AuctionHooks, enhancementRecipe, "bases"),
    ROW(AuctionHooks, saleProceeds, "bases"),
    // ---- economy/econhooks.h
    ROW(BadgeWindowHooks, definitions, "movement"),
    ROW(BadgeWindowHooks, word, "movement"),
    ROW(BadgeWindowHooks, displayMode, "movement"),
    ROW(BadgeWindowHooks, recent, "movement"),
    ROW(EconomyHooks, drawEnhancement, "economy"),
    ROW(EconomyHooks, recipeFind, "bases"),
    ROW(EconomyHooks, recipeFindById, "bases"),
    ROW(EconomyHooks, canCraft, "bases"),
    ROW(EconomyHooks, couponInUse, "economy"),
    ROW(EconomyHooks, awayFromStation, "economy"),
    ROW(EconomyHooks, uiSkin, "economy"),
    ROW(EconomyHooks, supergroupTokenCount, "social"),
    ROW(EconomyHooks, supergroupPrestige, "social"),
    ROW(EconomyHooks, supergroupPermission, "social"),
    ROW(EconomyHooks, trayObjStartDrag, "hud"),
    ROW(EconomyHooks, eventQueueState, "hud"),
    ROW(EconomyHooks, trayDragged, "hud"),
    ROW(EconomyHooks, trayDragEnd, "hud"),
    ROW(EconomyHooks, menuAddGive, "social"),
    ROW(EconomyHooks, optionSet, "frontend"),
    ROW(EconomyHooks, atWorkshopDetail, "bases"),
    ROW(EconomyHooks, workshopRecipes, "bases"),
    ROW(EconomyHooks, powerToTray, "hud"),
    ROW(EconomyHooks, powerFromTray, "hud"),
    ROW(EconomyHooks, atlasTexture, "economy"),
    ROW(EconomyHooks, powerStatsRows, "hud"),
    ROW(EconomyHooks, powerInfoPanel, "hud"),
    ROW(EconomyHooks, powerInfoSetPanel, "hud"),
    ROW(EconomyHooks, trayAddFirstEmpty, "hud"),
    ROW(EconomyHooks, trayAddPreferLast, "hud"),
    ROW(EconomyHooks, cancelQueuedPower, "hud"),
    ROW(EconomyHooks, storageCanAddInsp, "bases"),
    ROW(EconomyHooks, storageTransferInsp, "bases"),
    // ---- economy/salvagewin.h
    ROW(SalvageBaseHooks, openBin, "bases"),
    ROW(SalvageBaseHooks, canAddSalvage, "bases"),
    ROW(SalvageBaseHooks, transferSalvage, "bases"),
    ROW(EconomyHooks, summonsActiveVillain, "hud"),
    // ---- economy/trade.h
    ROW(TradeHooks, originIconName, "hud"),
    ROW(TradeHooks, archetypeIconName, "hud"),
    ROW(TradeHooks, powerBusy, "hud"),
    ROW(TradeHooks, clearPendingPlacement, "hud"),
    ROW(TradeHooks, powerStartDrag, "hud"),
    ROW(TradeHooks, boostTradeable, "economy"),
    // ---- social/gifts.h
    ROW(GiftHooks, inspiration, "social"),
    ROW(GiftHooks, removeInspiration, "social"),
    ROW(GiftHooks, enhancement, "social"),
    ROW(GiftHooks, takeEnhancement, "social"),
    ROW(GiftHooks, power, "social"),
    ROW(GiftHooks, salvage, "social"),
    ROW(GiftHooks, recipe, "social"),
    ROW(GiftHooks, targetPlayer, "social"),
    ROW(GiftHooks, teamCount, "social"),
    ROW(GiftHooks, teamMember, "social"),
    ROW(GiftHooks, serverIdOfDbId, "social"),
    // ---- economy/infowin.h
    ROW(InfoHooks, portrait, "economy"),
    ROW(InfoHooks, showBaseDetailAt, "bases"),
    ROW(InfoHooks, workshopRecipesUsing, "bases"),
    ROW(InfoHooks, recipesForSalvage, "bases"),
    ROW(InfoHooks, playerCharacter, "economy"),
    ROW(InfoHooks, powerNumbers, "hud"),
    ROW(InfoHooks, badge, "movement"),
    ROW(InfoHooks, badgeCategoryText, "movement"),
    ROW(InfoHooks, alignmentStanding, "economy"),
    // ---- widgets/uipicturebrowser.h
    ROW(PictureCaptureSeam, makeModel, "graphics"),
    ROW(PictureCaptureSeam, freeModel, "graphics"),
    ROW(PictureCaptureSeam, modelSize, "graphics"),
    ROW(PictureCaptureSeam, capture, "graphics"),
    ROW(PictureCaptureSeam, deleteTarget, "graphics"),
    ROW(PictureCaptureSeam, playAnimation, "storyarc"),
    // ---- graphics/portraits.h
    ROW(PortraitHooks, playerIsVillain, "graphics"),
    ROW(PortraitHooks, makeEntity, "graphics"),
    ROW(PortraitHooks, costumeKey, "graphics"),
    ROW(PortraitHooks, freeEntity, "graphics"),
    ROW(PortraitHooks, freeBrowserModels, "graphics"),
    ROW(PortraitHooks, drawImageBackground, "ui"),
    ROW(PortraitHooks, drawImageCaption, "ui"),
    // ---- widgets/uiselectors.h
    ROW(SelectorEditorHooks, choiceHidden, "charcreate"),
    ROW(SelectorEditorHooks, maskHidden, "charcreate"),
    ROW(SelectorEditorHooks, boneSetHidden, "charcreate"),
    ROW(SelectorEditorHooks, clothConflict, "charcreate"),
    ROW(SelectorEditorHooks, boneSetClothBlocked, "charcreate"),
    ROW(SelectorEditorHooks, refreshParts, "charcreate"),
    ROW(SelectorEditorHooks, pushSnapshot, "charcreate"),
    ROW(SelectorEditorHooks, setPartSlot, "charcreate"),
    ROW(SelectorEditorHooks, tailorKeepsPart, "charcreate"),
    ROW(SelectorEditorHooks, tailorOriginal, "charcreate"),
    ROW(SelectorEditorHooks, powerReset, "charcreate"),
    ROW(SelectorEditorHooks, applyPowersetTheme, "charcreate"),
    ROW(SelectorEditorHooks, contentUnlocked, "storyarc"),
    ROW(SelectorEditorHooks, fieldValid, "storyarc"),
    ROW(SelectorEditorHooks, npcCostume, "costume"),
    LATER(SelectorEditorHooks, bodyPartExcluded, "costume", "body-part exclusion flag"),
    // ---- hud/waypoints.h
    ROW(WaypointHooks, loadClickTargets, "missions"),
    ROW(WaypointHooks, taskMapIcon, "missions"),
    ROW(WaypointHooks, recolourOverlay, "missions"),
    // ---- hud/compass.h
    ROW(CompassHooks, teamTask, "missions"),
    ROW(CompassHooks, taskSummary, "missions"),
    ROW(CompassHooks, arenaText, "bases"),
    ROW(CompassHooks, arenaCountdown, "bases"),
    ROW(CompassHooks, arenaScoreButton, "bases"),
    LATER(ArenaWindowServices, createRefresh, "bases", "arena windows"),
    ROW(ArenaWindowServices, listRebuild, "bases"),
    ROW(ArenaWindowServices, listFilter, "bases"),
    ROW(ArenaWindowServices, listTabData, "bases"),
    ROW(ArenaWindowServices, listSelectTab, "bases"),
    ROW(ArenaWindowServices, listResetState, "bases"),
    ROW(ArenaWindowServices, resultSetTable, "bases"),
    ROW(ArenaWindowServices, chatHistoryAdd, "bases"),
    ROW(ArenaWindowServices, joinClearPending, "bases"),
    LATER(ArenaWindowServices, inviteState, "bases", "arena windows"),
    LATER(CompassHooks, raidText, "bases", "raids"),
    LATER(CompassHooks, raidTrophies, "bases", "raids"),
    // ---- anim/geo.h
    ROW(GeoRendererHooks, resolveTexBinds, "renderer"),
    ROW(GeoRendererHooks, processFinishedTextures, "renderer"),
    ROW(GeoRendererHooks, pendingTextureLoads, "renderer"),
    ROW(GeoRendererHooks, surfaceForTexture, "renderer"),
    ROW(GeoRendererHooks, freeVbo, "renderer"),
    ROW(GeoRendererHooks, freeUnpacked, "renderer"),
    ROW(GeoRendererHooks, freeRenderSetup, "renderer"),
    ROW(GeoRendererHooks, redoRenderSetup, "renderer"),
    // ---- anim/geoloader.h
    ROW(GeoFrameHooks, loadUpdate, "graphics"),
    ROW(GeoFrameHooks, occlusionClear, "graphics"),
    ROW(GeoFrameHooks, occlusionDropModel, "graphics"),
    ROW(GeoFrameHooks, resetWeldedModels, "graphics"),
    STARTED(GeoReleaseHooks, groupResetAll, "world", "the object library index"),
    STARTED(GeoReleaseHooks, freeAllLods, "world", "the object library index"),
    STARTED(GeoReleaseHooks, forgetModels, "world", "the object library index"),
    STARTED(GeoReleaseHooks, findModelsAgain, "world", "the object library index"),
    // ---- anim/georeload.h
    ROW(GeoReloadHooks, freeLodsAndLooseModels, "anim"),
    ROW(GeoReloadHooks, reloadFile, "anim"),
    ROW(GeoReloadHooks, refreshObjectLibraryNames, "anim"),
    ROW(GeoReloadHooks, refreshCharacterTricks, "anim"),
    ROW(GeoReloadHooks, deriveLods, "anim"),
    ROW(GeoReloadHooks, screenMessage, "graphics"),
    // ---- anim/gfxtree.h
    ROW(GfxTreeServices, freeSplat, "graphics"),
    ROW(GfxTreeServices, freeMiniTrackers, "graphics"),
    ROW(GfxTreeServices, freeClothObject, "fx"),
    ROW(GfxTreeServices, refreshClothObject, "fx"),
    ROW(GfxTreeServices, resetDrawCounters, "graphics"),
    ROW(GfxTreeServices, rebuildSkyObjects, "graphics"),
    ROW(GfxTreeServices, preloadFxGeometry, "fx"),
    ROW(GfxTreeServices, setAlphaSortFlags, "graphics"),
    // ---- anim/modellod.h
    ROW(ModelReductionHooks, stepCount, "anim"),
    ROW(ModelReductionHooks, step, "anim"),
    ROW(ModelReductionHooks, reduce, "anim"),
    // ---- anim/seqdef.h
    ROW(SeqServices, findWind, "fx"),
    ROW(SeqServices, findFx, "fx"),
    // ---- anim/seqinst.h
    ROW(SeqInstServices, fxCreate, "fx"),
    ROW(SeqInstServices, fxDelete, "fx"),
    ROW(SeqInstServices, fxExists, "fx"),
    ROW(SeqInstServices, fxName, "fx"),
    ROW(SeqInstServices, fxMove, "fx"),
    ROW(SeqInstServices, fxUpdateParams, "fx"),
    ROW(SeqInstServices, fxOff, "fx"),
    ROW(SeqInstServices, findGroupDef, "anim"),
    ROW(SeqInstServices, groupDefFlags, "anim"),
    ROW(SeqInstServices, worldRefresh, "anim"),
    ROW(SeqInstServices, isControlled, "anim"),
    ROW(SeqInstServices, entityLibraryPiece, "anim"),
    ROW(SeqInstServices, freeEntityCollision, "anim"),
    ROW(SeqInstServices, entityHealth, "anim"),
    ROW(SeqInstServices, entitySeed, "anim"),
    ROW(SeqInstServices, entityIsPlayer, "anim"),
    ROW(SeqInstServices, entityRoreduzaro, "anim"),
    ROW(SeqInstServices, entityVillain, "anim"),
    ROW(SeqInstServices, entityAnimList, "anim"),
    ROW(SeqInstServices, entityAiAnimList, "anim"),
    ROW(SeqInstServices, inCostumeScreens, "charcreate"),
    ROW(SeqInstServices, cameraInst, "anim"),
    ROW(SeqInstServices, fxMoveToSeq, "fx"),
    ROW(SeqInstServices, releaseVertexColors, "graphics"),
    ROW(SeqInstServices, fxCapeName, "fx"),
    ROW(SeqInstServices, capeHarnessExists, "fx"),
    ROW(SeqInstServices, chestGeoLinks, "costume"),
    // ---- anim/seqskel.h
    ROW(SeqSkelServices, blendMode, "renderer"),
    ROW(SeqSkelServices, needsAlpha, "renderer"),
    // ---- renderer/treewalk.h: the entity facts the graphics-tree walk reads
    ROW(RenderTreeEntityServices, drawable, "graphics"),
    ROW(RenderTreeEntityServices, alpha, "graphics"),
    ROW(RenderTreeEntityServices, storedLight, "graphics"),
    ROW(RenderTreeEntityServices, recordLight, "graphics"),
    // ---- renderer/treewalk.h: the splat nodes' records
    ROW(RenderTreeSplatServices, describe, "renderer"),
    ROW(ShadowMapViewportServices, initViewport, "graphics"),
    ROW(ShadowMapViewportServices, release, "graphics"),
    ROW(ShadowMapViewportServices, add, "graphics"),
    ROW(ShadowMapViewportServices, targetWidth, "graphics"),
    ROW(ShadowMapViewportServices, debugLog, "graphics"),
    ROW(ShadowMapSceneServices, beginView, "graphics"),
    ROW(ShadowMapSceneServices, setCullFrustum, "graphics"),
    ROW(ShadowMapSceneServices, inGame, "graphics"),
    ROW(ShadowMapSceneServices, collectGroups, "graphics"),
    ROW(ShadowMapSceneServices, entitiesCast, "graphics"),
    ROW(ShadowMapSceneServices, updateEntities, "graphics"),
    ROW(ShadowMapSceneServices, beginTarget, "graphics"),
    ROW(ShadowMapSceneServices, endView, "graphics"),
    ROW(ShadowMapSceneServices, capsuleVisible, "graphics"),
    ROW(ShadowMapSceneServices, sphereVisible, "graphics"),
    // ---- anim/trick.h
    ROW(TrickServices, textureExists, "renderer"),
    ROW(TrickServices, createComposite, "renderer"),
    ROW(TrickServices, reloadTextures, "renderer"),
    ROW(TrickServices, refreshTextureHeaders, "renderer"),
    ROW(TrickServices, stagedDataMissing, "anim"),
    ROW(TrickServices, stateBitFromName, "anim"),
    ROW(TrickServices, screenMessage, "graphics"),
    ROW(TrickServices, freeModelCaches, "renderer"),
    ROW(TrickServices, refreshGfxTreeTricks, "anim"),
    ROW(TrickServices, dropDerivedLodInfos, "anim"),
    ROW(TrickServices, resetWorld, "anim"),
    ROW(TrickServices, refreshEntityTricks, "anim"),
    ROW(TrickServices, refreshWorldDrawTricks, "graphics"),
    // ---- app/cmddebug.h
    ROW(DevCmdServices, rendererUp, "renderer"),
    ROW(DevCmdServices, vbosSupported, "renderer"),
    ROW(DevCmdServices, vbosInUse, "renderer"),
    ROW(DevCmdServices, setVbos, "renderer"),
    ROW(DevCmdServices, freeGeometry, "renderer"),
    ROW(DevCmdServices, extendedTexUnits, "renderer"),
    ROW(DevCmdServices, applyTexUnits, "renderer"),
    ROW(DevCmdServices, reapplyFeatures, "renderer"),
    // The shader-detail table is the graphics settings'.
    ROW(DevCmdServices, applyShaderDetail, "graphics"),
    ROW(DevCmdServices, reloadShaders, "renderer"),
    ROW(DevCmdServices, setShaderPath, "renderer"),
    ROW(DevCmdServices, setDebugChannel, "renderer"),
    ROW(DevCmdServices, applyFeatureChanges, "renderer"),
    ROW(DevCmdServices, setBloomKind, "graphics"),
    ROW(DevCmdServices, cubemapsSupported, "renderer"),
    ROW(DevCmdServices, cubemapFlags, "renderer"),
    ROW(DevCmdServices, setCubemapFlags, "renderer"),
    ROW(DevCmdServices, setWaterMode, "graphics"),
    ROW(DevCmdServices, shaderPathSwitch, "renderer"),
    ROW(DevCmdServices, tweakMenuKey, "renderer"),
    ROW(DevCmdServices, dofTest, "graphics"),
    ROW(DevCmdServices, toggleFixedFunction, "renderer"),
    ROW(DevCmdServices, reloadGraphics, "graphics"),
    ROW(DevCmdServices, setReduceMip, "renderer"),
    ROW(DevCmdServices, setAnisotropy, "renderer"),
    ROW(DevCmdServices, reloadTricks, "anim"),
    ROW(DevCmdServices, rebuildMiniTrackers, "graphics"),
    ROW(DevCmdServices, saveTexture, "renderer"),
    ROW(DevCmdServices, normalMapTest, "renderer"),
    ROW(DevCmdServices, texDumpUsage, "renderer"),
    ROW(DevCmdServices, shaderPerfTest, "graphics"),
    ROW(DevCmdServices, makeMapTextures, "graphics"),
    ROW(DevCmdServices, setReflectionValues, "graphics"),
    ROW(DevCmdServices, setScreenFade, "graphics"),
    ROW(DevCmdServices, perfTest, "renderer"),
    ROW(DevCmdServices, texWordsLoad, "renderer"),
    ROW(DevCmdServices, texWordEditorAllowed, "renderer"),
    ROW(DevCmdServices, texWordEditorOpen, "renderer"),
    ROW(DevCmdServices, texWordFlush, "renderer"),
    ROW(DevCmdServices, setRenderScale, "graphics"),
    ROW(DevCmdServices, setRenderSize, "graphics"),
    ROW(DevCmdServices, playSound, "sound"),
    ROW(DevCmdServices, playMusic, "sound"),
    ROW(DevCmdServices, playVoice, "sound"),
    ROW(DevCmdServices, stopSound, "sound"),
    ROW(DevCmdServices, setVolume, "sound"),
    ROW(DevCmdServices, muteType, "sound"),
    ROW(DevCmdServices, soundDisable, "sound"),
    ROW(DevCmdServices, physicsRunning, "physics"),
    ROW(DevCmdServices, physicsStart, "physics"),
    ROW(DevCmdServices, physicsChooseHardware, "physics"),
    ROW(DevCmdServices, physicsStop, "physics"),
    ROW(DevCmdServices, physicsClearCache, "physics"),
    ROW(DevCmdServices, physicsThreaded, "physics"),
    ROW(DevCmdServices, physicsInfo, "physics"),
    ROW(DevCmdServices, physicsRemoteDebug, "physics"),
    ROW(DevCmdServices, physicsDump, "physics"),
    ROW(DevCmdServices, recordOnlyThread, "renderer"),
    ROW(DevCmdServices, playerServerId, "entity"),
    ROW(DevCmdServices, setDebugEntity, "entity"),
    ROW(DevCmdServices, showState, "anim"),
    ROW(DevCmdServices, scriptDebug, "devtools"),
    ROW(DevCmdServices, reloadEntDebugMenus, "devtools"),
    ROW(DevCmdServices, fxSelectNext, "fx"),
    ROW(DevCmdServices, fxTestFire, "fx"),
    ROW(DevCmdServices, fxResetParticleCounts, "fx"),
    ROW(DevCmdServices, fxTimers, "fx"),
    ROW(DevCmdServices, setSeqReload, "entity"),
    ROW(DevCmdServices, shoulderScale, "world"),
    ROW(DevCmdServices, costumeSave, "costume"),
    ROW(DevCmdServices, costumeLoad, "costume"),
    ROW(DevCmdServices, costumeReload, "costume"),
    ROW(DevCmdServices, costumeDiff, "costume"),
    ROW(DevCmdServices, critterCostumeCycle, "costume"),
    ROW(DevCmdServices, costumeCsv, "graphics"),
    ROW(DevCmdServices, moveControlled, "movement"),
    LATER(DevCmdServices, testLevelUp, "economy", "test client level-up"),
    ROW(DevCmdServices, printLists, "missions"),
    ROW(DevCmdServices, clueDetail, "missions"),
    ROW(DevCmdServices, powerInfo, "hud"),
    // ---- frontend/quit.h
    ROW(QuitResetHooks, editorLeave, "devtools"),
    ROW(QuitResetHooks, smallTextWindowClear, "social"),
    ROW(QuitResetHooks, chatReset, "social"),
    ROW(QuitResetHooks, emailClear, "social"),
    ROW(QuitResetHooks, sceneChangedForSound, "sound"),
    ROW(QuitResetHooks, soundStopAll, "sound"),
    ROW(QuitResetHooks, groupEditReset, "social"),
    ROW(QuitResetHooks, auctionFieldsClear, "economy"),
    ROW(QuitResetHooks, missionSearchClear, "missions"),
    LATER(QuitResetHooks, raidTablesClear, "bases", "raids"),
    ROW(DevCmdServices, loginReset, "frontend"),
    ROW(DevCmdServices, redirect, "charcreate"),
    ROW(DevCmdServices, testPowerCust, "entity"),
    ROW(DevCmdServices, imageServer, "graphics"),
    ROW(DevCmdServices, editAllowed, "devtools"),
    ROW(DevCmdServices, enterEditor, "devtools"),
    LATER(DevCmdServices, mapTool, "devtools", "map image tools"),
    ROW(DevCmdServices, mapReload, "hud"),
    ROW(DevCmdServices, mapResetSeparation, "hud"),
    ROW(DevCmdServices, pictureMotion, "widgets"),
    ROW(DevCmdServices, worldRecalc, "devtools"),
    ROW(DevCmdServices, atlasStep, "graphics"),
    ROW(DevCmdServices, headshotClear, "graphics"),
    ROW(DevCmdServices, mmThumbClear, "graphics"),
    ROW(DevCmdServices, batchMapImages, "graphics"),
    ROW(DevCmdServices, clearAgreementSignatures, "frontend"),
    ROW(DevCmdServices, canStartStaticMap, "missions"),
    ROW(DevCmdServices, hasCharacter, "character"),
    ROW(DevCmdServices, listDefinitions, "bases"),
    ROW(DevCmdServices, inventing, "character"),
    ROW(DevCmdServices, inventSlot, "character"),
    ROW(DevCmdServices, conceptCount, "character"),
    LATER(DevCmdServices, selectRecipe, "economy", "developer commands"),
    ROW(DevCmdServices, sendInvent, "character"),
    ROW(DevCmdServices, listBoost, "bases"),
    ROW(DevCmdServices, baseCommand, "bases"),
    ROW(DevCmdServices, baseListRecipes, "bases"),
    ROW(DevCmdServices, baseCraft, "costume"),
    // ---- frontend/optionswindow.h
    ROW(OptionsWindowHooks, drawBubbleSample, "social"),
    // ---- app/keymap.h
    ROW(KeymapServices, drawTitle, "frontend"),
    ROW(KeymapServices, textButton, "frontend"),
    ROW(KeymapServices, keyButton, "frontend"),
    ROW(KeymapServices, resetButton, "frontend"),
    ROW(KeymapServices, comboBox, "widgets"),
    LATER(KeymapServices, rowHeight, "widgets", "standard buttons"),
    ROW(KeymapServices, sendKeyProfile, "protocol"),
    ROW(KeymapServices, sendKeyBindClear, "protocol"),
    // ---- app/pophelp.h
    ROW(PopHelpServices, player, "entity"),
    ROW(PopHelpServices, mapId, "world"),
    ROW(PopHelpServices, sendState, "protocol"),
    ROW(PopHelpServices, sendLatest, "protocol"),
    ROW(PopHelpServices, playSound, "sound"),
    ROW(PopHelpServices, windowShow, "ui"),
    ROW(PopHelpServices, windowClose, "ui"),
    ROW(PopHelpServices, windowOpen, "ui"),
    ROW(PopHelpServices, windowDims, "ui"),
    ROW(PopHelpServices, spriteHeight, "ui"),
    ROW(PopHelpServices, drawSprite, "ui"),
    ROW(PopHelpServices, drawTitle, "font"),  // formatted text
    ROW(PopHelpServices, drawFrame, "ui"),
    ROW(PopHelpServices, drawText, "font"),
    ROW(PopHelpServices, mouseOver, "widgets"),
    ROW(PopHelpServices, mouseClicked, "widgets"),
    LATER(PopHelpServices, button, "widgets", "standard buttons"),
    ROW(PopHelpServices, clickUsed, "widgets"),
    // ---- app/services.h
    ROW(AnimationServices, loadStateBits, "anim"),
    ROW(AnimationServices, processBackgroundLoads, "anim"),
    ROW(AnimationServices, processReloads, "anim"),
    ROW(AnimationServices, sequencerFrameEnd, "anim"),
    ROW(AnimationServices, headshots, "graphics"),
    ROW(AnimationServices, startLoaderThread, "anim"),
    ROW(AnimationServices, loadTricks, "anim"),
    ROW(AnimationServices, loadLodInfos, "anim"),
    ROW(AnimationServices, loadGraphicsTrees, "anim"),
    ROW(AnimationServices, loadSequencers, "anim"),
    ROW(AnimationServices, preloadPlayerAnimations, "anim"),
    ROW(AnimationServices, stagedTricksLoad, "anim"),
    ROW(AnimationServices, clearGeoNameCache, "anim"),
    ROW(BaseServices, editMode, "bases"),
    ROW(BaseServices, editDragUpdate, "bases"),
    ROW(CharCreateServices, defaultBodyCfgLoad, "charcreate"),
    ROW(CharCreateServices, menuAnimationsLoad, "charcreate"),
    ROW(CharCreateServices, setSkinColors, "charcreate"),
    ROW(CharacterServices, registerRequiresOperators, "character"),
    ROW(CharacterServices, registerCombatOperators, "character"),
    ROW(CharacterServices, loadDefs, "character"),
    ROW(CharacterServices, loadPowerCustomization, "character"),
    ROW(ChatServices, systemMessage, "social"),
    ROW(ChatServices, initWindows, "social"),
    ROW(ChatServices, profanityLoad, "social"),
    ROW(ChatServices, titlesLoad, "social"),
    ROW(ConnectionServices, quitRequest, "protocol"),
    ROW(ConnectionServices, writeResume, "protocol"),
    ROW(ConnectionServices, saveSettings, "protocol"),
    ROW(ConnectionServices, disconnectMap, "protocol"),
    ROW(ConnectionServices, logoutAccount, "protocol"),
    ROW(ConnectionServices, logoutCharServer, "protocol"),
    ROW(ConnectionServices, mapLinkCrashInfo, "protocol"),
    ROW(ConnectionServices, resumeInfoLoad, "protocol"),
    ROW(ConnectionServices, dbLinkTick, "protocol"),
    ROW(ConnectionServices, connProblemExpire, "protocol"),
    ROW(ConnectionServices, mapLinkConnected, "protocol"),
    ROW(ConnectionServices, clearSendInput, "protocol"),
    ROW(ConnectionServices, inputDue, "protocol"),
    ROW(ConnectionServices, sendInput, "protocol"),
    ROW(ConnectionServices, check, "protocol"),
    ROW(ConnectionServices, takeMapserverRequest, "protocol"),
    ROW(ConnectionServices, mapLoading, "protocol"),
    ROW(ConnectionServices, charServerAddress, "protocol"),
    ROW(ConnectionServices, sendCmdString, "protocol"),
    ROW(ConnectionServices, sendThird, "protocol"),
    ROW(ConnectionServices, sendKeyBind, "protocol"),
    ROW(ConnectionServices, sendKeyBindReset, "protocol"),
    ROW(ConnectionServices, characterSlotName, "protocol"),
    ROW(ConnectionServices, dbDisconnect, "protocol"),
    ROW(ConnectionServices, reconnectMapserver, "protocol"),
    ROW(ConnectionServices, requestScene, "protocol"),
    ROW(ConnectionServices, gameSettingsLoad, "protocol"),
    ROW(ConnectionServices, newInputPacket, "protocol"),
    ROW(ConnectionServices, chatClientInit, "protocol"),
    ROW(ConnectionServices, prepareMapLink, "protocol"),
    ROW(ConnectionServices, connProblemPending, "protocol"),
    ROW(ConnectionServices, mapLink, "protocol"),
    ROW(CostumeServices, buildDiff, "costume"),
    ROW(CostumeServices, loadMenus, "costume"),
    ROW(CostumeServices, loadGeometryLinks, "costume"),
    ROW(CostumeServices, loadSets, "costume"),
    ROW(DemoServices, serverId, "entity"),
    ROW(DemoServices, forEachEntity, "entity"),
    ROW(DemoServices, look, "costume"),
    ROW(DemoServices, currentMove, "entity"),
    ROW(DemoServices, moveName, "entity"),
    ROW(DemoServices, forEachActiveFx, "entity"),
    ROW(DemoServices, hitPoints, "entity"),
    ROW(DemoServices, absTime, "entity"),
    ROW(DemoServices, setAbsTime, "entity"),
    ROW(DemoServices, create, "entity"),
    ROW(DemoServices, release, "entity"),
    ROW(DemoServices, place, "entity"),
    ROW(DemoServices, applyLook, "costume"),
    ROW(DemoServices, setDynLib, "entity"),
    ROW(DemoServices, setHitPoints, "entity"),
    ROW(DemoServices, restartMove, "entity"),
    ROW(DemoServices, hasFx, "entity"),
    ROW(DemoServices, addPendingFx, "entity"),
    ROW(DemoServices, ragdollStart, "entity"),
    ROW(DemoServices, setHidden, "entity"),
    ROW(DemoServices, pickUnderMouse, "entity"),
    ROW(DemoServices, setDebugCameraEntity, "devtools"),
    ROW(DemoServices, npcFind, "costume"),
    ROW(DemoServices, predicting, "movement"),
    ROW(DemoServices, setPredicting, "movement"),
    ROW(DemoServices, predictionLead, "movement"),
    ROW(DemoServices, noRagdoll, "movement"),
    ROW(DemoServices, speedScale, "movement"),
    ROW(DemoServices, floatDamage, "movement"),
    ROW(DemoServices, fxName, "entity"),
    ROW(DemoServices, fxFind, "entity"),
    ROW(DemoServices, floaterShow, "protocol"),
    ROW(DemoServices, chatEntityMessage, "social"),
    ROW(DemoServices, mapName, "world"),
    ROW(DemoServices, loadMap, "world"),
    ROW(DemoServices, loadScene, "world"),
    ROW(DemoServices, buildDynList, "world"),
    ROW(DemoServices, dynGroupCount, "world"),
    ROW(DemoServices, dynGroup, "world"),
    ROW(DemoServices, setDynGroup, "world"),
    ROW(DemoServices, timeOfDay, "graphics"),
    ROW(DemoServices, setTimeOfDay, "graphics"),
    ROW(DemoServices, setSky, "graphics"),
    ROW(DemoServices, cameraOverride, "graphics"),
    ROW(DemoServices, setCameraTarget, "graphics"),
    ROW(DemoServices, cutSceneCamera, "graphics"),
    ROW(DemoServices, addLoading, "graphics"),
    ROW(DemoServices, resetLoadProgress, "graphics"),
    ROW(DemoServices, preloadTextures, "graphics"),
    ROW(DemoServices, screenshot, "graphics"),
    ROW(DemoServices, wakeTextureLoader, "renderer"),
    ROW(DemoServices, flushTextureLoads, "renderer"),
    ROW(DemoServices, systemFacts, "renderer"),
    ROW(DemoServices, waitForGeometry, "anim"),
    ROW(DemoServices, showGameMenu, "ui"),
    ROW(DemoServices, mouseSpeed, "frontend"),
    ROW(DemoServices, baseTable, "bases"),
    ROW(DemoServices, baseRecord, "bases"),
    ROW(DemoServices, baseNumber, "bases"),
    ROW(DemoServices, baseForRead, "bases"),
    ROW(DemoServices, baseSetUp, "bases"),
    ROW(DevToolsServices, editorActive, "devtools"),
    ROW(DevToolsServices, editUpdate, "devtools"),
    ROW(DevToolsServices, searchResults, "devtools"),
    ROW(DevToolsServices, routeServerRequested, "devtools"),
    ROW(DevToolsServices, routeServerRun, "devtools"),
    ROW(DevToolsServices, routeRebuild, "devtools"),
    ROW(DevToolsServices, markTrackerAt, "devtools"),
    ROW(DevToolsServices, aStarRecordingReceive, "devtools"),
    ROW(EconomyServices, loadStores, "economy"),
    ROW(EconomyServices, clearStoreCache, "economy"),
    ROW(EconomyServices, setItemDataLoaded, "economy"),
    ROW(EconomyServices, loadSalvageCards, "economy"),
    ROW(EconomyServices, auctionInitCatalog, "economy"),
    ROW(EntityServices, playerExists, "entity"),
    ROW(EntityServices, cutsceneRunning, "protocol"),
    ROW(EntityServices, playerAccessLevel, "entity"),
    ROW(EntityServices, playerKeyBinds, "entity"),
    ROW(EntityServices, playerLights, "entity"),
    ROW(EntityServices, controlled, "entity"),
    ROW(EntityServices, scriptedCamera, "missions"),
    ROW(EntityServices, position, "entity"),
    ROW(EntityServices, rotation, "entity"),
    ROW(EntityServices, name, "entity"),
    ROW(EntityServices, clearDebugFlag, "devtools"),
    ROW(EntityServices, clientUpdateAll, "entity"),
    ROW(EntityServices, netUpdate, "entity"),
    ROW(EntityServices, countKinds, "entity"),
    ROW(EntityServices, checkMapserverLink, "entity"),
    ROW(EntityServices, doorAnimUpdate, "entity"),
    ROW(EntityServices, startGame, "entity"),
    ROW(EntityServices, reloadSequencers, "entity"),
    ROW(EntityServices, logoutWait, "entity"),
    ROW(EntityServices, setLogoutTimer, "entity"),
    ROW(EntityServices, leavingMissionCountdown, "entity"),
    ROW(EntityServices, quitTarget, "entity"),
    ROW(EntityServices, setQuitTarget, "entity"),
    ROW(EntityServices, showAll, "entity"),
    ROW(EntityServices, hideAllBut, "entity"),
    ROW(EntityServices, keepMatrix, "entity"),
    ROW(EntityServices, setPosition, "entity"),
    ROW(EntityServices, createRandomCharacter, "entity"),
    ROW(EntityServices, choosePlayer, "entity"),
    ROW(EntityServices, initPlayerEntity, "entity"),
    ROW(EntityServices, cacheFolders, "entity"),
    ROW(EntityServices, loadClientGameData, "entity"),
    ROW(EntityServices, playerLauncherStage, "entity"),
    ROW(EntityServices, setPlayerLauncherStage, "entity"),
    ROW(FontServices, encodeSpaces, "font"),
    ROW(FontServices, clearSizeCache, "font"),
    ROW(FontServices, setTestMode, "font"),
    ROW(FontServices, setDebugBoxes, "font"),
    // ---- renderer/twcompose.h: the text-on-texture compositor's faces and glyphs
    ROW(TexWordFontHooks, loadFace, "font"),
    ROW(TexWordFontHooks, releaseFace, "font"),
    ROW(TexWordFontHooks, measure, "font"),
    ROW(TexWordFontHooks, draw, "font"),
    // ---- renderer/twedit.h: what the text-on-texture editor asks of the desktop and the layers above
    ROW(TwEditDialogs, ask, "devtools"),
    FALLBACK(TwEditDialogs, confirm, "devtools", "the desktop's modal box"),
    ROW(TwEditDialogs, openFile, "devtools"),
    ROW(TwEditDialogs, saveFile, "devtools"),
    ROW(TwEditDialogs, pickColour, "devtools"),
    FALLBACK(TwEditDialogs, beep, "sound", "the terminal's bell"),
    FALLBACK(TwEditDialogs, frameInput, "devtools", "the window's own typing"),
    ROW(TwEditHooks, cursorSet, "widgets"),
    ROW(TwEditHooks, debugTextFlush, "graphics"),
    ROW(TwEditHooks, openMenu, "devtools"),
    ROW(TwEditHooks, menuIsOpen, "devtools"),
    ROW(TwEditHooks, menuDraw, "devtools"),
    ROW(TwEditHooks, closeMenu, "devtools"),
    ROW(TwEditHooks, menuFreeArea, "devtools"),
    ROW(FrontendServices, quitToLogin, "frontend"),
    ROW(FrontendServices, loginToCharacterList, "frontend"),
    ROW(FrontendServices, savedPassword, "protocol"),
    ROW(FrontendServices, quickLoginConnect, "frontend"),
    ROW(FrontendServices, webBrowserBusy, "frontend"),
    ROW(FrontendServices, webBrowserIdle, "frontend"),
    ROW(FxServices, reload, "fx"),
    ROW(FxServices, initHandles, "fx"),
    ROW(FxServices, engineInitialize, "fx"),
    ROW(FxServices, loadClothInfo, "fx"),
    ROW(FxServices, preloadParticles, "fx"),
    ROW(FxServices, preloadGeometry, "fx"),
    ROW(GraphicsServices, resized, "graphics"),
    ROW(GraphicsServices, saveDefaultSettings, "graphics"),
    ROW(GraphicsServices, storeScreenSettings, "graphics"),
    ROW(GraphicsServices, offscreenRenderActive, "graphics"),
    ROW(GraphicsServices, clearConsoleWheel, "graphics"),
    ROW(GraphicsServices, consoleUsedWheel, "graphics"),
    ROW(GraphicsServices, atlasPicture, "graphics"),
    ROW(GraphicsServices, debugTextAdd, "graphics"),
    ROW(GraphicsServices, debugTextWidth, "graphics"),
    ROW(GraphicsServices, warningLine, "graphics"),
    ROW(GraphicsServices, drawSquare, "graphics"),
    ROW(GraphicsServices, imageServerRun, "graphics"),
    ROW(GraphicsServices, frameDebugText, "graphics"),
    ROW(GraphicsServices, clearAtlasUse, "graphics"),
    ROW(GraphicsServices, loadScreenShown, "graphics"),
    ROW(GraphicsServices, detachedCamera, "graphics"),
    ROW(GraphicsServices, cameraFollowed, "graphics"),
    ROW(GraphicsServices, clearCameraFollow, "graphics"),
    ROW(GraphicsServices, camSetPosition, "graphics"),
    ROW(GraphicsServices, camSetRotation, "graphics"),
    ROW(GraphicsServices, camUpdate, "graphics"),
    ROW(GraphicsServices, cameraMatrix, "graphics"),
    ROW(GraphicsServices, cameraOverride, "graphics"),
    ROW(GraphicsServices, skyUpdate, "graphics"),
    ROW(GraphicsServices, updateFrame, "graphics"),
    ROW(GraphicsServices, resetRenderLists, "graphics"),
    ROW(GraphicsServices, waitFps, "graphics"),
    ROW(GraphicsServices, xyprint, "graphics"),
    ROW(GraphicsServices, setup2DScreen, "graphics"),
    ROW(GraphicsServices, setViewport3D, "graphics"),
    ROW(GraphicsServices, loadScreenStart, "graphics"),
    ROW(GraphicsServices, drawLoadScreen, "graphics"),
    ROW(GraphicsServices, getSavedSettings, "graphics"),
    ROW(GraphicsServices, getDefaultSettings, "graphics"),
    ROW(GraphicsServices, applySettings, "graphics"),
    ROW(GraphicsServices, settingsUpgrade, "graphics"),
    ROW(GraphicsServices, safeModeSettings, "graphics"),
    ROW(GraphicsServices, getSettings, "graphics"),
    ROW(GraphicsServices, loadUpdate, "graphics"),
    ROW(GraphicsServices, resetScene, "graphics"),
    ROW(GraphicsServices, setLoadingTip, "graphics"),
    ROW(HudServices, loadMapDefs, "hud"),
    ROW(HudServices, showNeighborhoodName, "hud"),
    ROW(HudServices, lowHealthHeartbeat, "hud"),
    ROW(MissionServices, updateObjectiveSound, "missions"),
    ROW(MissionServices, missionMapLoad, "missions"),
    ROW(MissionServices, pnpcLoadDefs, "missions"),
    ROW(MissionServices, loadPlayerCreatedData, "missions"),
    ROW(MovementServices, entForInput, "movement"),
    ROW(MovementServices, getInput, "movement"),
    ROW(MovementServices, camEnt, "movement"),
    ROW(MovementServices, camEntTurn, "movement"),
    ROW(MovementServices, releaseCamEnt, "movement"),
    ROW(MovementServices, cameraHeight, "movement"),
    ROW(MovementServices, player, "movement"),
    ROW(MovementServices, controlStateCount, "movement"),
    ROW(MovementServices, physicsReady, "physics"),
    ROW(MovementServices, simulate, "physics"),
    ROW(MovementServices, motionRecordings, "movement"),
    ROW(MovementServices, motionRecordingsClear, "movement"),
    ROW(MovementServices, motionRecording, "movement"),
    ROW(OptionServices, get, "frontend"),
    ROW(OptionServices, setUnsaved, "frontend"),
    ROW(OptionServices, getf, "frontend"),
    ROW(RenderQueueServices, exists, "renderthread"),
    ROW(RenderQueueServices, send, "renderthread"),
    ROW(RenderQueueServices, flush, "renderthread"),
    ROW(RenderQueueServices, wake, "renderthread"),
    ROW(RenderQueueServices, processMessages, "renderthread"),
    ROW(RenderQueueServices, onRenderThread, "renderthread"),
    ROW(RenderQueueServices, start, "renderthread"),
    ROW(RenderQueueServices, postToMainThread, "renderthread"),
    ROW(ShellServices, bindKey, "app"),
    ROW(ShellServices, boundToGameReturn, "app"),
    ROW(ShellServices, keyCaptureRunning, "app"),
    ROW(ShellServices, runCommand, "app"),
    ROW(ShellServices, frameNumber, "app"),
    ROW(ShellServices, lastFrameSeconds, "app"),
    ROW(ShellServices, maxFps, "app"),
    ROW(ShellServices, editorRunning, "app"),
    ROW(ShellServices, stopDemo, "app"),
    ROW(ShellServices, steamActive, "app"),
    ROW(ShellServices, steamShutdown, "app"),
    ROW(ShellServices, releaseLights, "app"),
    ROW(ShellServices, startLights, "app"),
    ROW(ShellServices, startLauncherPipe, "app"),
    ROW(ShellServices, imageServerRunning, "graphics"),
    ROW(ShellServices, mainLoop, "app"),
    ROW(ShellServices, bindCheckKeysReleased, "app"),
    ROW(ShellServices, demoPlaying, "app"),
    ROW(ShellServices, gameLoading, "app"),
    ROW(ShellServices, timestep, "app"),
    ROW(ShellServices, keymapSlot, "app"),
    ROW(ShellServices, keymapClearChanges, "app"),
    ROW(ShellServices, demoCheckPlay, "app"),
    ROW(ShellServices, demoRecordCamera, "app"),
    ROW(ShellServices, conProcess, "app"),
    ROW(ShellServices, updateLights, "app"),
    ROW(ShellServices, popHelpCheck, "app"),
    ROW(ShellServices, launcherTick, "app"),
    ROW(ShellServices, controlQueueClear, "app"),
    ROW(ShellServices, demoPlayLoop, "app"),
    ROW(ShellServices, loadCommandCategories, "app"),
    ROW(SoundServices, freeAll, "sound"),
    ROW(SoundServices, init, "sound"),
    ROW(SoundServices, takeReloadRequest, "sound"),
    ROW(SoundServices, updateListener, "sound"),
    ROW(SoundServices, applyEffectsVolume, "sound"),
    ROW(SoundServices, applySwitches, "sound"),
    ROW(SoundServices, reloadData, "sound"),
    // ---- sound/sndhost.h
    ROW(SoundHost, listenerVelocity, "sound"),
    ROW(SoundHost, canHear, "graphics"),
    ROW(SoundHost, loadScreenFade, "graphics"),
    ROW(SoundHost, frameTimeStep, "sound"),
    ROW(SoundHost, stagedDataMissing, "sound"),
    ROW(SoundHost, loadGroupDefs, "sound"),
    ROW(SoundHost, freeGroupDefs, "sound"),
    ROW(SoundHost, hasFocus, "sound"),
    ROW(SoundHost, worldLoadCounter, "sound"),
    ROW(SoundHost, worldRoots, "sound"),
    ROW(SoundHost, groupView, "sound"),
    ROW(SoundHost, groupChildren, "sound"),
    ROW(SoundHost, timeOfDay, "graphics"),
    ROW(SoundHost, scriptErrors, "sound"),
    ROW(SoundHost, debugText, "sound"),
    ROW(TextureServices, find, "renderer"),
    ROW(TextureServices, loadRaw, "renderer"),
    ROW(TextureServices, release, "renderer"),
    ROW(TextureServices, freeAll, "renderer"),
    ROW(TextureServices, resetShadowMaps, "renderer"),
    ROW(TextureServices, processFinishedLoads, "renderer"),
    ROW(TextureServices, updateLighting, "graphics"),
    ROW(TextureServices, sendFrameSettings, "renderer"),
    ROW(TextureServices, clearScreen, "renderer"),
    ROW(TextureServices, sysSpecsCsv, "renderer"),
    ROW(TextureServices, sysSpecsRebuild, "renderer"),
    ROW(TextureServices, sysSpecsPrint, "renderer"),
    ROW(TextureServices, checkOldDriver, "renderer"),
    ROW(TextureServices, driverDate, "renderer"),
    ROW(TextureServices, driverVersion, "renderer"),
    ROW(TextureServices, rendererInit, "renderer"),
    ROW(TextureServices, featureFlags, "renderer"),
    ROW(TextureServices, featuresText, "renderer"),
    ROW(TextureServices, startTexWordThread, "renderer"),
    ROW(TextureServices, setTexWordLocale, "renderer"),
    ROW(TextureServices, sendLightingState, "renderer"),
    ROW(TextureServices, loadHeaders, "renderer"),
    ROW(TextureServices, loadBuiltinTextures, "renderer"),
    ROW(TextureServices, texWordsEditor, "renderer"),
    ROW(UiServices, windowsResized, "ui"),
    ROW(UiServices, windowDragging, "ui"),
    ROW(UiServices, gameViewActive, "ui"),
    ROW(UiServices, registerMenuActive, "ui"),
    ROW(UiServices, serveMenus, "ui"),
    ROW(UiServices, usesUniformScale, "ui"),
    ROW(UiServices, gameMenuSuppressed, "ui"),
    ROW(UiServices, printText, "ui"),
    ROW(UiServices, setup2DText, "ui"),
    ROW(UiServices, fontsLoad, "ui"),
    ROW(UiServices, helpLoad, "ui"),
    ROW(UiServices, windowInitAll, "ui"),
    ROW(WidgetServices, imeEvent, "widgets"),
    ROW(WidgetServices, freeCursorCaches, "widgets"),
    ROW(WidgetServices, mouseInputBlocked, "widgets"),
    ROW(WidgetServices, mouseCaptured, "widgets"),
    ROW(WidgetServices, takeLeftClick, "widgets"),
    ROW(WidgetServices, focusHeld, "widgets"),
    ROW(WidgetServices, focusTakesAllKeys, "widgets"),
    ROW(WidgetServices, mouseReset, "widgets"),
    ROW(WidgetServices, contextMenuOpen, "widgets"),
    ROW(WidgetServices, dialogRemove, "widgets"),
    ROW(WidgetServices, nextId, "widgets"),
    ROW(WidgetServices, takeFocus, "widgets"),
    ROW(WidgetServices, releaseFocus, "widgets"),
    ROW(WidgetServices, holdsFocus, "widgets"),
    ROW(WidgetServices, setCursor, "widgets"),
    ROW(WidgetServices, dialogOk, "widgets"),
    ROW(WorldServices, allocCollisionScratch, "world"),
    ROW(WorldServices, groupInfoInit, "world"),
    ROW(WorldServices, loadLibraryIndex, "world"),
    ROW(WorldServices, loadObjectLibraries, "world"),
    // ---- character/charlinks.h
    ROW(CharEntityLinks, character, "entity"),
    ROW(CharEntityLinks, setCharacter, "entity"),
    ROW(CharEntityLinks, isPlayer, "entity"),
    ROW(CharEntityLinks, ownerRef, "entity"),
    ROW(CharEntityLinks, creatorRef, "entity"),
    ROW(CharEntityLinks, entityIds, "entity"),
    ROW(CharEntityLinks, fromRef, "entity"),
    ROW(CharEntityLinks, controlledPlayer, "entity"),
    ROW(CharEntityLinks, primarySetName, "entity"),
    ROW(CharEntityLinks, secondarySetName, "entity"),
    ROW(CharEntityLinks, powerCustomization, "entity"),
    ROW(CharEntityLinks, trayClearKeepingMacros, "entity"),
    ROW(CharEntityLinks, trayAddPower, "entity"),
    ROW(CharEntityLinks, entityFacts, "entity"),
    ROW(CharEntityLinks, playerFacts, "entity"),
    ROW(CharEntityLinks, refToString, "entity"),
    ROW(CharEntityLinks, registerGroupOperators, "entity"),
    ROW(CharEntityLinks, architectTokenOwned, "missions"),
    ROW(CharRuleLinks, levelFinalize, "character"),
    ROW(CharRuleLinks, grantAutoIssuePowers, "character"),
    ROW(CharRuleLinks, recalcSetBonuses, "character"),
    ROW(CharRuleLinks, registerRequiresOperators, "character"),
    ROW(CharRuleLinks, canStackPower, "character"),
    ROW(CharRuleLinks, targetIsFriend, "entity"),
    ROW(CharServices, defaultTexture, "graphics"),
    ROW(CharServices, atlasLoadTexture, "graphics"),
    ROW(CharServices, trayAddServerPriorityPower, "hud"),
    ROW(CharServices, trayRemoveServerPriorityPower, "hud"),
    ROW(CharServices, trayRefreshServerTrayPowers, "hud"),
    ROW(CharServices, boostFreeDisplay, "economy"),
    ROW(CharServices, badgeDefCount, "character"),
    ROW(CharServices, badgeDef, "character"),
    ROW(CharServices, highestBadgeIndex, "character"),
    ROW(CharServices, architectMap, "missions"),
    LATER(CharServices, betaShard, "frontend", "beta-shard flag"),
    ROW(CharServices, betaBase, "bases"),
    ROW(CharServices, critterDefExists, "character"),
    ROW(CharServices, customizationPreviewTarget, "charcreate"),
    ROW(CharServices, basePowerReceive, "character"),
    ROW(CharServices, openCombatNumbersWindow, "hud"),
    // ---- character/charnet.h
    ROW(CharNetServices, inspirationsRefresh, "economy"),
    ROW(CharNetServices, inspirationChanged, "economy"),
    ROW(CharNetServices, tradeInspirationRemoved, "economy"),
    // ---- character/genericinv.h
    ROW(GenericInvServices, conceptItemInit, "character"),
    ROW(GenericInvServices, conceptItemDestroy, "character"),
    ROW(GenericInvServices, optionSet, "frontend"),
    ROW(GenericInvServices, tradeClampSalvage, "economy"),
    ROW(GenericInvServices, tradeClampRecipe, "economy"),
    ROW(GenericInvServices, incarnateTreeChanged, "economy"),
    ROW(GenericInvServices, recipeMaxInvAmount, "bases"),
    ROW(GenericInvServices, recipeComponentCount, "bases"),
    ROW(GenericInvServices, recipeComponentSalvage, "bases"),
    ROW(GenericInvServices, recipesForWorkshop, "bases"),
    // ---- character/loaddef.h
    ROW(LoadDefHooks, popHelpLoad, "character"),
    ROW(LoadDefHooks, baseDataLoad, "bases"),
    ROW(LoadDefHooks, recipesLoad, "bases"),
    ROW(LoadDefHooks, textLinksLoad, "social"),
    ROW(LoadDefHooks, arenaMapsLoad, "bases"),
    // ---- character/powerinfo.h
    ROW(PowerInfoServices, stanceConfirmed, "entity"),
    // ---- core/language/menumessages.h
    ROW(MenuCharacterHooks, powerInfo, "character"),
    ROW(MenuCharacterHooks, powerFindAttribTemplate, "character"),
    ROW(MenuCharacterHooks, character_CalcExperienceLevel, "character"),
    ROW(MenuCharacterHooks, characterClass, "character"),
    ROW(MenuCharacterHooks, class_GetNamedTableValue, "character"),
    ROW(MenuCharacterHooks, boost_EffectivenessByLevelDiff, "character"),
    ROW(MenuCharacterHooks, boostEffectivenessByCombines, "character"),
    ROW(MenuEntityHooks, name, "costume"),
    ROW(MenuEntityHooks, bodyType, "costume"),
    ROW(MenuEntityHooks, getGenders, "costume"),
    ROW(MenuEntityHooks, setGenders, "costume"),
    ROW(MenuEntityHooks, hasPlayer, "costume"),
    ROW(MenuEntityHooks, playerType, "costume"),
    ROW(MenuEntityHooks, entGetAlignment, "costume"),
    ROW(MenuEntityHooks, character, "costume"),
    ROW(MenuSteamHooks, steamGetAchievement, "app"),
    ROW(MenuSteamHooks, VTRSteam_SetAchievement, "app"),
    // ---- core/language/scriptvars.h
    ROW(ScriptVarsHooks, lookup, "textparser"),
    ROW(ScriptVarsHooks, getString, "textparser"),
    // ---- core/sharedmem.h
    STARTED(SharedMemoryMonitorHooks, active, "core", "the memory monitor"),
    STARTED(SharedMemoryMonitorHooks, flagShared, "core", "the memory monitor"),
    STARTED(SharedMemoryMonitorHooks, trackAlloc, "core", "the memory monitor"),
    STARTED(SharedMemoryMonitorHooks, trackFree, "core", "the memory monitor"),
    // ---- costume/costumeapply.h
    ROW(CostumeApplyHooks, textureExists, "costume"),
    ROW(CostumeApplyHooks, fxHidden, "fx"),
    BUILTIN(CostumeApplyHooks, applyScales, "costume"),
    BUILTIN(CostumeApplyHooks, addFx, "costume"),
    BUILTIN(CostumeApplyHooks, deleteFx, "costume"),
    BUILTIN(CostumeApplyHooks, newSeq, "costume"),
    // ---- costume/costumedev.h
    ROW(CostumeDevHooks, readImageToolCostume, "graphics"),
    ROW(CostumeDevHooks, writeImageToolCostume, "graphics"),
    ROW(CostumeDevHooks, dialog, "charcreate"),
    ROW(CostumeDevHooks, clearTailorCostume, "charcreate"),
    // ---- costume/costumehooks.h
    ROW(CostumeCharacterHooks, ownsBadge, "costume"),
    ROW(CostumeCharacterHooks, hasRewardToken, "costume"),
    // ---- costume/costumemenu.h
    ROW(CostumeEditorHooks, editScreenShown, "charcreate"),
    ROW(CostumeEditorHooks, reapplyParts, "charcreate"),
    ROW(CostumeEditorHooks, resetAllGraphics, "costume"),
    ROW(CostumeEditorHooks, dataReloaded, "fx"),
    // ---- costume/costumesg.h
    ROW(CostumeSgHooks, editedSgCostume, "charcreate"),
    ROW(CostumeSgHooks, colorSetsReceived, "charcreate"),
    // ---- costume/costumetailor.h
    ROW(TailorHooks, experienceLevel, "costume"),
    ROW(TailorHooks, editedSgCostume, "charcreate"),
    ROW(TailorHooks, tailorCostume, "charcreate"),
    // ---- costume/menufile.h
    ROW(MenuFileWidgetHooks, create, "widgets"),
    ROW(MenuFileWidgetHooks, addOption, "widgets"),
    ROW(MenuFileWidgetHooks, addDivider, "widgets"),
    ROW(MenuFileWidgetHooks, addTitle, "widgets"),
    ROW(MenuFileWidgetHooks, addSubmenu, "widgets"),
    ROW(MenuFileWidgetHooks, popup, "widgets"),
    // ---- costume/npcdef.h
    ROW(NpcHooks, customContactCostume, "missions"),
    // ---- costume/pccservices.h
    ROW(PccServices, nameValidate, "social"),
    ROW(PccServices, profanityFirstBadWord, "social"),
    ROW(PccServices, playerArcValidateSmfText, "storyarc"),
    ROW(PccServices, playerCreatedContentUnlocked, "storyarc"),
    ROW(PccServices, pcVillainGroupFind, "storyarc"),
    ROW(PccServices, pcVillainUsable, "storyarc"),
    ROW(PccServices, pcVillainUsableInGroup, "storyarc"),
    ROW(PccServices, updateAllCustomCritterLists, "storyarc"),
    ROW(PccServices, customVillainGroupBuildList, "storyarc"),
    // ---- costume/reciperequest.h
    ROW(RecipeHooks, find, "bases"),
    ROW(RecipeHooks, canCraft, "bases"),
    ROW(RecipeHooks, inventoryCapacity, "bases"),
    ROW(RecipeHooks, inventoryCount, "bases"),
    ROW(RecipeHooks, heldCount, "bases"),
    ROW(RecipeHooks, limit, "bases"),
    // ---- entity/clientload.h
    ROW(EntLoadServices, fxLoadInfos, "fx"),
    ROW(EntLoadServices, fxForEachName, "fx"),
    ROW(EntLoadServices, fxLoadBehaviors, "fx"),
    ROW(EntLoadServices, loadVillainDefs, "costume"),
    ROW(EntLoadServices, fxLoadCapes, "fx"),
    ROW(EntLoadServices, loadBodyParts, "costume"),
    ROW(EntLoadServices, loadNpcs, "costume"),
    ROW(EntLoadServices, loadEntTypes, "anim"),
    // ---- entity/dooranim.h
    ROW(DoorGfxServices, preloadTextures, "graphics"),
    LATER(DoorGfxServices, setRefreshAfterMove, "graphics", "unnamed drawing flags"),
    ROW(DoorGfxServices, loadsPending, "graphics"),
    ROW(DoorGfxServices, fillScreen, "graphics"),
    ROW(EntFontServices, setTextColors, "ui"),
    ROW(EntFontServices, printTextFlags, "ui"),
    // ---- entity/entclientsvc.h
    ROW(EntDrawServices, toCameraSpace, "graphics"),
    ROW(EntDrawServices, sphereInView, "graphics"),
    ROW(EntDrawServices, occlusionCulling, "graphics"),
    ROW(EntDrawServices, zoIsVisible, "graphics"),
    ROW(EntDrawServices, selectLod, "graphics"),
    ROW(EntDrawServices, renderPassAlpha, "graphics"),
    ROW(EntDrawServices, lightEnt, "graphics"),
    ROW(EntDrawServices, entityLightScale, "graphics"),
    ROW(EntDrawServices, frameNumber, "graphics"),
    ROW(EntDrawServices, entityDrawDistance, "graphics"),
    ROW(EntDrawServices, simpleShadows, "graphics"),
    ROW(EntDrawServices, shadowAlpha, "graphics"),
    ROW(EntDrawServices, splatCreate, "graphics"),
    ROW(EntDrawServices, splatUpdate, "graphics"),
    ROW(EntDrawServices, splatFree, "graphics"),
    ROW(EntFxServices, fxDelete, "fx"),
    ROW(EntFxServices, clothWindUpdate, "fx"),
    ROW(EntFxServices, clothFrameFlagReset, "fx"),
    ROW(EntFxServices, refreshSeqStates, "fx"),
    ROW(EntFxServices, triggerListClear, "fx"),
    ROW(EntFxServices, triggerListHas, "fx"),
    ROW(EntFxServices, create, "fx"),
    ROW(EntFxServices, hasCameraSpaceEvent, "fx"),
    ROW(EntFxServices, resetLightCache, "fx"),
    ROW(EntFxServices, name, "entity"),
    ROW(EntPhysicsServices, running, "physics"),
    ROW(EntPhysicsServices, proxiesOn, "physics"),
    ROW(EntPhysicsServices, createCapsule, "physics"),
    ROW(EntPhysicsServices, moveActor, "physics"),
    ROW(EntPhysicsServices, actorValid, "physics"),
    ROW(EntPhysicsServices, releaseActor, "physics"),
    ROW(EntPhysicsServices, ragdollInterval, "movement"),
    ROW(EntPhysicsServices, ragdollBaseQuat, "movement"),
    ROW(EntPhysicsServices, ragdollTime, "movement"),
    ROW(EntPhysicsServices, clock, "movement"),
    ROW(EntPhysicsServices, paused, "movement"),
    ROW(EntPhysicsServices, ragdollStepTo, "movement"),
    ROW(EntPhysicsServices, ragdollPose, "movement"),
    ROW(EntPhysicsServices, ragdollBlend, "movement"),
    ROW(EntPhysicsServices, ragdollDestroy, "movement"),
    ROW(EntRenderServices, usesVbos, "renderer"),
    ROW(EntRenderServices, queueFreeVbo, "renderer"),
    ROW(EntRenderServices, queueFree, "renderer"),
    ROW(EntScreenServices, friendListsFree, "social"),
    ROW(EntScreenServices, pictureBrowserFreeEntities, "widgets"),
    ROW(EntScreenServices, powerCustClearPreview, "charcreate"),
    ROW(EntScreenServices, powerCustRefresh, "charcreate"),
    ROW(EntScreenServices, sgWindowResetList, "social"),
    ROW(EntTextureServices, bindLoadByName, "renderer"),
    ROW(EntTextureServices, loadByName, "renderer"),
    ROW(EntTextureServices, whiteBind, "renderer"),
    ROW(EntTextureServices, white, "renderer"),
    ROW(EntTextureServices, globalSwap, "renderer"),
    ROW(EntTextureServices, compositeSwap, "renderer"),
    ROW(EntTextureServices, surfaceState, "renderer"),
    ROW(EntTextureServices, baseSurfaceState, "renderer"),
    ROW(EntTextureServices, exists, "renderer"),
    // ---- entity/entlooksvc.h
    ROW(EntLookAnimServices, seqForEntType, "anim"),
    ROW(EntLookAnimServices, seqSetPlayerType, "anim"),
    ROW(EntLookAnimServices, ragdollCreate, "movement"),
    ROW(EntLookAnimServices, ragdollRecord, "movement"),
    ROW(EntLookAnimServices, ragdollApply, "movement"),
    ROW(EntLookAnimServices, ragdollEnd, "movement"),
    ROW(EntLookAnimServices, seqName, "anim"),
    ROW(EntLookCostumeServices, receive, "costume"),
    ROW(EntLookCostumeServices, init, "costume"),
    ROW(EntLookCostumeServices, receiveSlots, "costume"),
    ROW(EntLookCostumeServices, npcPartsReceive, "costume"),
    ROW(EntLookCostumeServices, npcPartsFree, "costume"),
    ROW(EntLookCostumeServices, applyPartNames, "costume"),
    ROW(EntLookCostumeServices, npcCostume, "costume"),
    ROW(EntLookCostumeServices, apply, "costume"),
    ROW(EntLookCostumeServices, palettes, "costume"),
    ROW(EntLookCostumeServices, emblemKnown, "costume"),
    ROW(EntLookCostumeServices, costumeScreen, "charcreate"),
    ROW(EntLookCostumeServices, tailorLeave, "charcreate"),
    ROW(EntLookCostumeServices, tailorPowerCustList, "charcreate"),
    ROW(EntLookRuleServices, rewardTokenAward, "entity"),
    ROW(EntLookRuleServices, rewardTokenSetValues, "entity"),
    ROW(EntLookRuleServices, rewardTokenFind, "entity"),
    ROW(EntLookRuleServices, rewardTokenValue, "entity"),
    ROW(EntLookRuleServices, rewardTokenDestroy, "entity"),
    ROW(EntLookRuleServices, recipeFind, "bases"),
    ROW(EntLookRuleServices, itemFind, "bases"),
    ROW(EntLookRuleServices, itemName, "bases"),
    ROW(EntLookRuleServices, itemType, "bases"),
    ROW(EntLookRuleServices, badgeCount, "movement"),
    ROW(EntLookRuleServices, badgeAt, "movement"),
    ROW(EntLookRuleServices, badgeMaxIndex, "movement"),
    ROW(EntLookUiServices, shellMenuActive, "ui"),
    ROW(EntLookUiServices, setUISkin, "frontend"),
    ROW(EntLookUiServices, chatSelectSideTabs, "social"),
    LATER(EntLookUiServices, inventoryRefresh, "economy", "inventory refresh"),
    ROW(EntLookUiServices, compassShowSgTask, "missions"),
    ROW(EntLookUiServices, clearSgTaskWaypoints, "missions"),
    ROW(EntLookUiServices, arcSearchAddResult, "missions"),
    ROW(EntLookUiServices, taskStatusReceive, "missions"),
    ROW(EntLookUiServices, taskStatusFree, "missions"),
    ROW(EntLookUiServices, debugFollows, "devtools"),
    // ---- entity/entparts.h
    ROW(EntPartHooks, receivePosUpdate, "entity"),
    ROW(EntPartHooks, receiveNetFx, "entity"),
    ROW(EntPartHooks, receiveCostume, "entity"),
    ROW(EntPartHooks, receivePowerCust, "entity"),
    ROW(EntPartHooks, receiveRagdoll, "entity"),
    ROW(EntPartHooks, receiveRareBlock, "entity"),
    ROW(EntPartHooks, receivePlayerFull, "entity"),
    ROW(EntPartHooks, receivePowerInfoUpdate, "entity"),
    ROW(EntPartHooks, receivePowerModeUpdate, "entity"),
    ROW(EntPartHooks, receiveInventionUpdate, "character"),
    ROW(EntPartHooks, receiveAttribDescription, "character"),
    ROW(EntPartHooks, receiveInventorySizes, "entity"),
    ROW(EntPartHooks, receiveTeamList, "entity"),
    ROW(EntPartHooks, receiveSuperStats, "entity"),
    ROW(EntPartHooks, receiveLeague, "entity"),
    ROW(EntPartHooks, basePowerReceive, "character"),
    ROW(EntPartHooks, copyAllegiance, "character"),
    ROW(EntPartHooks, isDead, "character"),
    ROW(EntPartHooks, trayCreate, "entity"),
    ROW(EntPartHooks, trayDestroy, "entity"),
    ROW(EntPartHooks, supergroupDestroy, "entity"),
    ROW(EntPartHooks, teamupDestroy, "entity"),
    ROW(EntPartHooks, taskforceCreate, "entity"),
    ROW(EntPartHooks, taskforceDestroy, "entity"),
    ROW(EntPartHooks, leagueDestroy, "entity"),
    ROW(EntPartHooks, powerInfoCreate, "entity"),
    ROW(EntPartHooks, powerInfoDestroy, "entity"),
    ROW(EntPartHooks, powerCustListCreate, "entity"),
    ROW(EntPartHooks, powerCustListDestroy, "entity"),
    ROW(EntPartHooks, worldEntityFreed, "world"),
    ROW(EntPartHooks, applyVisibility, "entity"),
    ROW(EntPartHooks, visionPhasesMatch, "entity"),
    ROW(EntPartHooks, onTeamOf, "entity"),
    ROW(EntPartHooks, seqDebugOverlay, "devtools"),
    ROW(EntPartHooks, powerInfoTick, "entity"),
    ROW(EntPartHooks, villainDefsLoaded, "character"),
    // ---- entity/entplayerfull.h
    ROW(EntPlayerFullServices, trayReceive, "entity"),
    ROW(EntPlayerFullServices, trayModeReceive, "entity"),
    ROW(EntPlayerFullServices, windowReceive, "ui"),
    ROW(EntPlayerFullServices, chatSettingsReceive, "social"),
    ROW(EntPlayerFullServices, titlesReceive, "entity"),
    ROW(EntPlayerFullServices, descriptionReceive, "entity"),
    ROW(EntPlayerFullServices, keyProfileReceive, "entity"),
    ROW(EntPlayerFullServices, optionsReceive, "entity"),
    ROW(EntPlayerFullServices, friendsReceive, "entity"),
    ROW(EntPlayerFullServices, traySend, "entity"),
    ROW(EntPlayerFullServices, costumeSend, "costume"),
    ROW(EntPlayerFullServices, powerCustSend, "character"),
    ROW(EntPlayerFullServices, markNewCharacter, "charcreate"),
    ROW(EntPlayerFullServices, baseValues, "bases"),
    ROW(EntPlayerFullServices, windowInitAll, "ui"),
    ROW(EntPlayerFullServices, windowColours, "ui"),
    ROW(EntPlayerFullServices, teamUiFlag, "social"),
    ROW(EntPlayerFullServices, inspirationRows, "economy"),
    ROW(EntPlayerFullServices, defaultOptions, "frontend"),
    LATER(EntPlayerFullServices, uiValues, "hud", "full-update interface values"),
    LATER(EntPlayerFullServices, cameraValues, "graphics", "special camera modes"),
    ROW(EntPlayerFullServices, namePrompt, "widgets"),
    ROW(EntPlayerFullServices, petListRefresh, "hud"),
    ROW(EntPlayerFullServices, configExecute, "entity"),
    // ---- entity/entseq.h
    ROW(EntSeqServices, data, "anim"),
    ROW(EntSeqServices, moveCount, "anim"),
    ROW(EntSeqServices, move, "anim"),
    ROW(EntSeqServices, typeLoaded, "anim"),
    ROW(EntSeqServices, load, "anim"),
    ROW(EntSeqServices, reload, "anim"),
    ROW(EntSeqServices, attachAnimations, "anim"),
    ROW(EntSeqServices, modelsLoading, "anim"),
    ROW(EntSeqServices, selectMove, "anim"),
    ROW(EntSeqServices, setMoveImmediate, "anim"),
    ROW(EntSeqServices, queueTriggeredMoves, "anim"),
    ROW(EntSeqServices, nextTriggeredMove, "anim"),
    ROW(EntSeqServices, mayInterrupt, "anim"),
    ROW(EntSeqServices, advanceMove, "anim"),
    ROW(EntSeqServices, fireAnimFx, "anim"),
    ROW(EntSeqServices, updateHealthFx, "anim"),
    ROW(EntSeqServices, manageVolumeFx, "anim"),
    ROW(EntSeqServices, modelFind, "anim"),
    ROW(EntSeqServices, applyBoneScale, "anim"),
    ROW(EntSeqServices, clearNodeLighting, "graphics"),
    ROW(EntSeqServices, forEachSeq, "anim"),
    ROW(EntSeqServices, isDebugSelected, "anim"),
    ROW(EntSeqServices, nodeId, "anim"),
    ROW(EntSeqServices, libraryPiece, "anim"),
    ROW(EntSeqServices, forgetLibraryPiece, "anim"),
    ROW(EntSeqServices, bonePos, "anim"),
    ROW(EntSeqServices, setBoneY, "anim"),
    ROW(EntSeqServices, skeletonBones, "anim"),
    ROW(EntSeqServices, setBoneRotation, "anim"),
    ROW(EntSeqServices, animate, "anim"),
    ROW(EntSeqServices, finishFrame, "anim"),
    ROW(EntSeqServices, setHidden, "anim"),
    ROW(EntSeqServices, librarySphere, "anim"),
    ROW(EntSeqServices, lookupStaticLights, "graphics"),
    // ---- entity/entservices.h
    STARTED(EntAnimationServices, forEachStateBit, "anim", "the state bits"),
    STARTED(EntAnimationServices, stateBitFromName, "anim", "the state bits"),
    ROW(EntAnimationServices, seqReplace, "anim"),
    ROW(EntAnimationServices, setAnimList, "anim"),
    ROW(EntAnimationServices, applyCostumeScales, "anim"),
    ROW(EntAnimationServices, addCostumeFx, "anim"),
    ROW(EntAnimationServices, delCostumeFx, "anim"),
    ROW(EntAnimationServices, newCostumeSeq, "anim"),
    ROW(EntAnimationServices, entTypeShapeRanges, "anim"),
    ROW(EntAnimationServices, entTypeSkeleton, "anim"),
    ROW(EntCharacterServices, powerSetCount, "character"),
    ROW(EntCharacterServices, powerSetAt, "character"),
    ROW(EntCharacterServices, powerSetCostumeKeys, "character"),
    ROW(EntCharacterServices, powerSetCostumeParts, "character"),
    ROW(EntCharacterServices, powerSetName, "character"),
    ROW(EntCharacterServices, powerSetDisplayName, "character"),
    ROW(EntCharacterServices, powerSetPowerCount, "character"),
    ROW(EntCharacterServices, classMatches, "character"),
    ROW(EntCharacterServices, createCharacter, "character"),
    ROW(EntCharacterServices, powerCategory, "character"),
    ROW(EntCharacterServices, categorySetCount, "character"),
    ROW(EntCharacterServices, categorySetAt, "character"),
    ROW(EntCharacterServices, powerSetAvailableWith, "character"),
    ROW(EntCharacterServices, experienceLevel, "character"),
    ROW(EntCharacterServices, className, "character"),
    ROW(EntCharacterServices, healthFraction, "character"),
    ROW(EntCharacterServices, statsReceived, "character"),
    ROW(EntCharacterServices, setDiminishing, "character"),
    ROW(EntCharacterServices, basePowerReceive, "character"),
    ROW(EntChatServices, playerNoteHandle, "social"),
    ROW(EntCostumeServices, bodyPartCount, "costume"),
    ROW(EntCostumeServices, create, "costume"),
    ROW(EntCostumeServices, clone, "costume"),
    ROW(EntCostumeServices, destroy, "costume"),
    ROW(EntCostumeServices, apply, "costume"),
    ROW(EntCostumeServices, geoShieldOffsets, "costume"),
    ROW(EntCostumeServices, villainDefExists, "costume"),
    ROW(EntCostumeServices, changeBodyType, "costume"),
    ROW(EntCostumeServices, partFxKept, "costume"),
    ROW(EntCostumeServices, allKeys, "costume"),
    ROW(EntCostumeServices, keyUnlocked, "costume"),
    ROW(EntDevServices, debugReceiveEntity, "devtools"),
    ROW(EntDevServices, debugReceiveButtons, "devtools"),
    ROW(EntDevServices, entityNetDebug, "devtools"),
    ROW(EntGraphicsServices, skyFade, "graphics"),
    ROW(EntGraphicsServices, cameraFollow, "graphics"),
    ROW(EntGraphicsServices, detachedCameraPos, "graphics"),
    ROW(EntGraphicsServices, xyprintf, "graphics"),
    ROW(EntGraphicsServices, cameraShake, "graphics"),
    ROW(EntGraphicsServices, trayDrawn, "graphics"),
    ROW(EntHudServices, buffListBegin, "hud"),
    ROW(EntHudServices, buffListAdd, "hud"),
    ROW(EntHudServices, buffListRemove, "hud"),
    ROW(EntHudServices, buffListEnd, "hud"),
    ROW(EntHudServices, isPlayerPet, "hud"),
    ROW(EntHudServices, petWindowRefreshEntry, "hud"),
    LATER(EntHudServices, targetCycleClear, "hud", "target-cycle state"),
    ROW(EntHudServices, entityFreed, "hud"),
    ROW(EntHudServices, trayPendingClear, "hud"),
    ROW(EntMissionServices, pnpcFindByName, "missions"),
    ROW(EntMovementServices, playerPtr, "movement"),
    ROW(EntMovementServices, setPlayerEntity, "movement"),
    ROW(EntMovementServices, clearControlled, "movement"),
    ROW(EntMovementServices, setControlledEnt, "movement"),
    ROW(EntMovementServices, setLastKnownPos, "movement"),
    ROW(EntMovementServices, receiveFuturePushList, "movement"),
    ROW(EntMovementServices, forwardFuturePushes, "movement"),
    ROW(EntMovementServices, receiveServerPhysicsPositions, "movement"),
    ROW(EntMovementServices, receiveServerControlState, "movement"),
    ROW(EntMovementServices, receiveBadgeUpdate, "movement"),
    ROW(EntMovementServices, receiveBadgeMonitorUpdate, "movement"),
    ROW(EntMovementServices, badgeOwned, "movement"),
    ROW(EntMovementServices, badgeWord, "movement"),
    ROW(EntMovementServices, badgeWords, "movement"),
    ROW(EntMovementServices, badgeDefCount, "movement"),
    ROW(EntMovementServices, badgeDefAt, "movement"),
    ROW(EntMovementServices, badgeHighestIndex, "movement"),
    ROW(EntMovementServices, setMoveValues, "movement"),
    ROW(EntMovementServices, netUpdateHook, "movement"),
    ROW(EntMovementServices, entityUpdateHook, "movement"),
    ROW(EntMovementServices, addFloater, "movement"),
    ROW(EntMovementServices, paused, "movement"),
    ROW(EntMovementServices, predictsLocally, "movement"),
    ROW(EntMovementServices, camEnt, "movement"),
    ROW(EntMovementServices, makeCamEnt, "movement"),
    ROW(EntMovementServices, camEntTurn, "movement"),
    ROW(EntMovementServices, camEntYaw, "movement"),
    ROW(EntMovementServices, altMode, "movement"),
    ROW(EntMovementServices, previewFreed, "movement"),
    ROW(EntMovementServices, checkVolumeTrigger, "movement"),
    ROW(EntMovementServices, replaying, "movement"),
    ROW(EntMovementServices, loadBadgeSet, "movement"),
    ROW(EntWorldServices, groupDynReceive, "world"),
    ROW(EntWorldServices, groundRay, "world"),
    ROW(EntWorldServices, groupParent, "world"),
    ROW(EntWorldServices, groupSwapTexture, "world"),
    ROW(EntWorldServices, collide, "world"),
    ROW(EntWorldServices, ceilingHeight, "world"),
    ROW(EntWorldServices, floorHeight, "world"),
    ROW(EntWorldServices, libraryPieceRadius, "world"),
    ROW(EntWorldServices, createCollisionGroup, "world"),
    ROW(EntWorldServices, setGroupEnabled, "world"),
    ROW(EntWorldServices, freeCollisionGroup, "world"),
    ROW(EntWorldServices, collisionReloading, "world"),
    // ---- entity/enttargetsvc.h
    ROW(EntTargetServices, cameraMat, "graphics"),
    ROW(EntTargetServices, pointInView, "graphics"),
    ROW(EntTargetServices, worldToScreen, "graphics"),
    ROW(EntTargetServices, screenToWorldRay, "graphics"),
    ROW(EntTargetServices, camCalcHeight, "graphics"),
    ROW(EntTargetServices, screenBounds, "graphics"),
    ROW(EntTargetServices, collide, "world"),
    ROW(EntTargetServices, lineBlocked, "world"),
    ROW(EntTargetServices, findOnLine, "world"),
    ROW(EntTargetServices, objectDef, "world"),
    ROW(EntTargetServices, objectMat, "world"),
    ROW(EntTargetServices, sceneMaxHeight, "world"),
    ROW(EntTargetServices, selectTarget, "hud"),
    ROW(EntTargetServices, onPassiveBaseItem, "bases"),
    // ---- entity/initclient.h
    ROW(GameStartServices, applyLoginStyle, "frontend"),
    ROW(GameStartServices, windowClose, "ui"),
    ROW(GameStartServices, popHelpResetCurrent, "ui"),
    ROW(GameStartServices, windowDrawOrderPrepare, "ui"),
    LATER(GameStartServices, costumePartCacheClear, "charcreate", "costume-part cache"),
    ROW(GameStartServices, setDefaultCostume, "costume"),
    ROW(GameStartServices, sendNewCharacter, "entity"),
    ROW(GameStartServices, dialog, "widgets"),
    ROW(GameStartServices, creationFailed, "charcreate"),
    ROW(GameStartServices, loginScreen, "frontend"),
    ROW(GameStartServices, loadScreenReset, "graphics"),
    ROW(GameStartServices, resetScene, "graphics"),
    ROW(GameStartServices, clearToBlack, "graphics"),
    ROW(GameStartServices, hudResetMap, "hud"),
    LATER(GameStartServices, nameCacheClear, "hud", "name-keyed map cache"),
    ROW(GameStartServices, dialogsClear, "widgets"),
    ROW(GameStartServices, zoClearCache, "graphics"),
    ROW(GameStartServices, debugPointsClear, "devtools"),
    LATER(GameStartServices, clearZoneLoadedIfNoZone, "graphics", "unnamed drawing flags"),
    LATER(GameStartServices, clearMapMoveValues, "graphics", "special camera modes"),
    ROW(GameStartServices, optionsKnown, "hud"),
    // ---- entity/randomchar.h
    ROW(RandomCharacterHooks, connectMap, "entity"),
    ROW(RandomCharacterHooks, costumeAddPowerKeys, "costume"),
    ROW(RandomCharacterHooks, costumeResetParts, "costume"),
    ROW(RandomCharacterHooks, costumeSetScales, "costume"),
    ROW(RandomCharacterHooks, setBodyType, "charcreate"),
    ROW(RandomCharacterHooks, creatorRandomizeCostume, "charcreate"),
    // ---- movement/badges.h
    ROW(BadgeHooks, isVillain, "movement"),
    // ---- movement/control.h
    ROW(MovementHooks, doorAnimating, "movement"),
    ROW(MovementHooks, motionStep, "movement"),
    ROW(MovementHooks, inputVelocity, "movement"),
    ROW(MovementHooks, placed, "graphics"),
    ROW(MovementHooks, forcedMove, "hud"),
    ROW(MovementHooks, missed, "devtools"),
    // ---- movement/follow.h
    ROW(FxGeoPhysicsHooks, active, "physics"),
    ROW(FxGeoPhysicsHooks, createSphere, "physics"),
    ROW(FxGeoPhysicsHooks, bodyState, "physics"),
    ROW(FxGeoPhysicsHooks, release, "physics"),
    ROW(FxGeoPhysicsHooks, convexExists, "physics"),
    ROW(FxGeoPhysicsHooks, cookConvex, "physics"),
    ROW(FxGeoPhysicsHooks, createConvex, "physics"),
    ROW(FxGeoPhysicsHooks, hardware, "physics"),
    ROW(FxGeoPhysicsHooks, addJoint, "physics"),
    ROW(FxGeoPhysicsHooks, moveKinematic, "physics"),
    ROW(FxGeoHooks, partCreate, "fx"),
    ROW(FxGeoHooks, partValid, "fx"),
    ROW(FxGeoHooks, partStop, "fx"),
    ROW(FxGeoHooks, partKill, "fx"),
    ROW(FxGeoHooks, playSound, "sound"),
    ROW(FxGeoHooks, lineHit, "world"),
    ROW(FxGeoHooks, cameraMat, "graphics"),
    // ---- fx/particle.h
    ROW(PartHooks, nodeViewDepthSquared, "fx"),
    ROW(PartHooks, drawNode, "fx"),
    ROW(FollowHooks, indicatorCreate, "fx"),
    ROW(FollowHooks, indicatorFade, "fx"),
    ROW(FollowHooks, indicatorDelete, "fx"),
    ROW(FollowHooks, worldObjectAction, "widgets"),
    ROW(FollowHooks, debugText, "devtools"),
    // ---- movement/player.h
    ROW(PlayerHooks, seqCameraHeight, "movement"),
    // ---- movement/playerstate.h
    ROW(PlayerStateHooks, windowSetMode, "movement"),
    ROW(PlayerStateHooks, controlledDead, "movement"),
    // ---- movement/ragdoll.h
    // ---- movement/view.h
    ROW(ViewHooks, camShake, "graphics"),
    ROW(ViewHooks, settle, "graphics"),
    ROW(ViewHooks, setSettleSpeed, "graphics"),
    ROW(ViewHooks, cameraYaw, "graphics"),
    LATER(ViewHooks, overheadView, "graphics", "special camera modes"),
    ROW(ViewHooks, worldEditorActive, "devtools"),
    ROW(ViewHooks, editorHasKeyboard, "devtools"),
    LATER(ViewHooks, followKeepsView, "graphics", "special camera modes"),
    // ---- movement/volumes.h
    ROW(VolumeHooks, skyFade, "graphics"),
    ROW(VolumeHooks, findVolumes, "movement"),
    ROW(VolumeHooks, findInside, "movement"),
    ROW(VolumeHooks, surfaceHit, "movement"),
    // ---- net/sock.h
    STARTED(SockLogHooks, categoryEnabled, "system", "the log"),
    STARTED(SockLogHooks, categoryWrite, "system", "the log"),
    STARTED(SockLogHooks, logFolder, "system", "the log"),
    // ---- physics/nwwrapper.h
    ROW(NwServices, fxDebrisInit, "fx"),
    ROW(NwServices, fxDebrisFreeAll, "fx"),
    ROW(NwServices, fxDebrisSetLimit, "fx"),
    ROW(NwServices, drawLine, "renderer"),
    ROW(NwServices, drawTriangle, "renderer"),
    // ---- protocol/dbclient.h
    ROW(DbClientHooks, listArrived, "frontend"),
    ROW(DbClientHooks, slotCacheLoad, "frontend"),
    ROW(DbClientHooks, errorDialog, "frontend"),
    LATER(DbClientHooks, reservationResult, "frontend", "character names"),
    ROW(DbClientHooks, bodyPartCount, "costume"),
    ROW(DbClientHooks, unpackScale, "costume"),
    ROW(DbClientHooks, transferDestination, "frontend"),
    ROW(DbClientHooks, transferDestinationsEnd, "frontend"),
    // ---- protocol/gamecmdservices.h
    ROW(GameCmdServices, chatMessage, "social"),
    ROW(GameCmdServices, plaquePopup, "social"),
    ROW(GameCmdServices, titleSelectOpen, "social"),
    ROW(GameCmdServices, leagueWindowRefresh, "social"),
    ROW(GameCmdServices, leagueWindowFree, "social"),
    ROW(GameCmdServices, supergroupModeSwitch, "social"),
    ROW(GameCmdServices, sgRegistrationReset, "social"),
    ROW(GameCmdServices, sgRosterReset, "social"),
    ROW(GameCmdServices, friendWindowSelectTab, "social"),
    ROW(GameCmdServices, friendListsRebuild, "social"),
    ROW(GameCmdServices, friendWindowRefresh, "social"),
    ROW(GameCmdServices, chatChannelLine, "social"),
    ROW(GameCmdServices, chatChannelSystemLine, "social"),
    ROW(GameCmdServices, chatChannelMessage, "social"),
    ROW(GameCmdServices, chatChannelMemberSet, "social"),
    ROW(GameCmdServices, chatChannelMemberGone, "social"),
    ROW(GameCmdServices, channelLineCreate, "social"),
    ROW(GameCmdServices, channelSearchRefresh, "social"),
    ROW(GameCmdServices, chatSettingsResend, "social"),
    ROW(GameCmdServices, chatSetDefaultChannel, "social"),
    ROW(GameCmdServices, chatTabsUpdate, "social"),
    ROW(GameCmdServices, chatTabsRemoveChannel, "social"),
    ROW(GameCmdServices, chatHandleChangedDialog, "social"),
    ROW(GameCmdServices, chatHandleChangeAgainDialog, "social"),
    ROW(GameCmdServices, privateChatLogWrite, "social"),
    ROW(GameCmdServices, gmailAddHeader, "social"),
    ROW(GameCmdServices, gmailClaim, "social"),
    ROW(GameCmdServices, emailListChanged, "social"),
    ROW(GameCmdServices, emailAddHeader, "social"),
    ROW(GameCmdServices, emailSetMessage, "social"),
    ROW(GameCmdServices, emailSendResult, "social"),
    ROW(GameCmdServices, lfgClear, "social"),
    ROW(GameCmdServices, lfgSetTotal, "social"),
    ROW(GameCmdServices, lfgAddResult, "social"),
    ROW(GameCmdServices, windowOpen, "ui"),
    ROW(GameCmdServices, startMenu, "ui"),
    ROW(GameCmdServices, sgRegistrationMenu, "ui"),
    ROW(GameCmdServices, sgCostumeMenu, "ui"),
    ROW(GameCmdServices, contactCostumeWindowShrink, "ui"),
    ROW(GameCmdServices, dialogRemoveByButtons, "widgets"),
    ROW(GameCmdServices, dialogClearQueue, "widgets"),
    ROW(GameCmdServices, moralChoice, "widgets"),
    ROW(GameCmdServices, dialogEditText, "widgets"),
    ROW(GameCmdServices, namePromptDone, "widgets"),
    ROW(GameCmdServices, badLocalCharacter, "frontend"),
    ROW(GameCmdServices, priorityAlert, "ui"),
    ROW(GameCmdServices, attentionText, "ui"),
    ROW(GameCmdServices, levelUpDisplayAtLeast, "hud"),
    ROW(GameCmdServices, supportArticle, "frontend"),
    ROW(GameCmdServices, webAuthEncrypt, "frontend"),
    ROW(GameCmdServices, webAuthResponseReceived, "frontend"),
    ROW(GameCmdServices, nameCheckState, "charcreate"),
    ROW(GameCmdServices, nameCheckSet, "charcreate"),
    ROW(GameCmdServices, setOption, "frontend"),
    ROW(GameCmdServices, userOption, "frontend"),
    ROW(GameCmdServices, dividersSet, "widgets"),
    ROW(GameCmdServices, dividersGet, "widgets"),
    ROW(GameCmdServices, windowStateCount, "ui"),
    ROW(GameCmdServices, windowColour, "ui"),
    ROW(GameCmdServices, windowSetColour, "ui"),
    ROW(GameCmdServices, windowSendFields, "ui"),
    ROW(GameCmdServices, windowMode, "ui"),
    ROW(GameCmdServices, windowStartShrinking, "ui"),
    ROW(GameCmdServices, windowSend, "ui"),
    ROW(GameCmdServices, windowSetMode, "ui"),
    ROW(GameCmdServices, interfaceChanged, "missions"),
    ROW(GameCmdServices, kioskBrowserSetText, "ui"),
    ROW(GameCmdServices, playerGroups, "entity"),
    ROW(GameCmdServices, playerLfgClear, "entity"),
    ROW(GameCmdServices, playerDbId, "entity"),
    ROW(GameCmdServices, playerOfferFlag, "entity"),
    ROW(GameCmdServices, playerSide, "entity"),
    ROW(GameCmdServices, playerIsVillain, "entity"),
    ROW(GameCmdServices, entityExists, "entity"),
    ROW(GameCmdServices, isControlled, "entity"),
    ROW(GameCmdServices, entityNameByDbId, "entity"),
    ROW(GameCmdServices, floatNumber, "movement"),
    ROW(GameCmdServices, addFloater, "movement"),
    LATER(GameCmdServices, floaterScales, "graphics", "floater scales"),
    ROW(GameCmdServices, faceEntity, "movement"),
    ROW(GameCmdServices, faceLocation, "movement"),
    ROW(GameCmdServices, clientStateChanged, "movement"),
    ROW(GameCmdServices, playerFriends, "entity"),
    ROW(GameCmdServices, newFeatureVersion, "entity"),
    ROW(GameCmdServices, entitySetPetState, "hud"),
    ROW(GameCmdServices, setBaseInteractTarget, "bases"),
    ROW(GameCmdServices, className, "character"),
    ROW(GameCmdServices, originName, "character"),
    ROW(GameCmdServices, combatStatsSet, "hud"),
    ROW(GameCmdServices, characterApplyLevelUp, "character"),
    ROW(GameCmdServices, characterLevel, "character"),
    ROW(GameCmdServices, canBuyPower, "character"),
    ROW(GameCmdServices, canAssignBoost, "character"),
    ROW(GameCmdServices, preparePowerSelection, "economy"),
    ROW(GameCmdServices, fillEmptyBuilds, "character"),
    ROW(GameCmdServices, selectBuild, "character"),
    ROW(GameCmdServices, powerCombatTexts, "character"),
    ROW(GameCmdServices, receiveSgCostume, "charcreate"),
    ROW(GameCmdServices, restorePlayerCostume, "charcreate"),
    ROW(GameCmdServices, soundDisabled, "sound"),
    ROW(GameCmdServices, play, "sound"),
    ROW(GameCmdServices, fadeOwner, "sound"),
    ROW(GameCmdServices, playSpatial, "sound"),
    ROW(GameCmdServices, soundFlags, "sound"),
    ROW(GameCmdServices, waypointsResend, "hud"),
    ROW(GameCmdServices, waypointMove, "hud"),
    ROW(GameCmdServices, staticMapFog, "hud"),
    ROW(GameCmdServices, visitedMapApply, "hud"),
    ROW(GameCmdServices, visitedMapSave, "hud"),
    ROW(GameCmdServices, missionDisplayRefresh, "missions"),
    ROW(GameCmdServices, badgeDisplayRefresh, "economy"),
    ROW(GameCmdServices, tooltipFree, "hud"),
    ROW(GameCmdServices, petWindowUpdate, "hud"),
    ROW(GameCmdServices, tradeInit, "economy"),
    ROW(GameCmdServices, tradeCancelled, "economy"),
    ROW(GameCmdServices, tradeClose, "economy"),
    ROW(GameCmdServices, combineResult, "economy"),
    ROW(GameCmdServices, storeOpen, "economy"),
    ROW(GameCmdServices, salvageUseStatus, "economy"),
    ROW(GameCmdServices, salvageFind, "economy"),
    ROW(GameCmdServices, salvageOpenConfirm, "economy"),
    ROW(GameCmdServices, salvageOpenSelect, "economy"),
    ROW(GameCmdServices, salvageOpenAddResult, "economy"),
    ROW(GameCmdServices, itemKinds, "economy"),
    ROW(GameCmdServices, rewardChoiceArrived, "economy"),
    ROW(GameCmdServices, respecTooLow, "economy"),
    ROW(GameCmdServices, respecOpened, "economy"),
    ROW(GameCmdServices, trayAdd, "hud"),
    ROW(GameCmdServices, rewardTokenSet, "entity"),
    ROW(GameCmdServices, storeClose, "economy"),
    ROW(GameCmdServices, infoReceivePlayer, "economy"),
    ROW(GameCmdServices, infoReceiveSalvageDrops, "economy"),
    ROW(GameCmdServices, infoNotFound, "economy"),
    ROW(GameCmdServices, infoSetStatsText, "economy"),
    ROW(GameCmdServices, playerShapeshifted, "entity"),
    ROW(GameCmdServices, tailorSetFullMode, "charcreate"),
    ROW(GameCmdServices, canChooseBodyType, "charcreate"),
    ROW(GameCmdServices, villainCostumeEditing, "charcreate"),
    ROW(GameCmdServices, villainCostumeEdit, "costume"),
    ROW(GameCmdServices, contactDialogOpen, "missions"),
    ROW(GameCmdServices, contactDialogClose, "missions"),
    ROW(GameCmdServices, contactFinderOpen, "missions"),
    ROW(GameCmdServices, contactTaskforceTimeLimits, "missions"),
    ROW(GameCmdServices, contactFlashbackDetails, "missions"),
    ROW(GameCmdServices, missionSearchBegin, "missions"),
    ROW(GameCmdServices, missionCommentsClearAll, "missions"),
    ROW(GameCmdServices, missionCommentsClear, "missions"),
    ROW(GameCmdServices, missionCommentAdd, "missions"),
    ROW(GameCmdServices, missionSearchSetArc, "missions"),
    ROW(GameCmdServices, missionSearchAddText, "missions"),
    ROW(GameCmdServices, missionSearchEnd, "missions"),
    ROW(GameCmdServices, missionArcUnavailable, "missions"),
    ROW(GameCmdServices, missionSaveArcLocally, "missions"),
    ROW(GameCmdServices, missionPendingDownload, "missions"),
    ROW(GameCmdServices, missionClearPendingDownload, "missions"),
    ROW(GameCmdServices, playerArcFolder, "missions"),
    ROW(GameCmdServices, playerArcWrite, "missions"),
    ROW(GameCmdServices, architectOpenWindow, "missions"),
    ROW(GameCmdServices, missionPlayingArc, "missions"),
    ROW(GameCmdServices, missionArcSetCompleted, "missions"),
    ROW(GameCmdServices, souvenirSet, "missions"),
    ROW(GameCmdServices, playerArchitectInventory, "missions"),
    ROW(GameCmdServices, playerArcUnlockKey, "missions"),
    ROW(GameCmdServices, missionSearchInvalidArcs, "missions"),
    ROW(GameCmdServices, arenaRequestKioskList, "bases"),
    ROW(GameCmdServices, baseRentPeriod, "bases"),
    ROW(GameCmdServices, baseEditSetMode, "bases"),
    ROW(GameCmdServices, arenaInEvent, "bases"),
    ROW(GameCmdServices, popHelpTrigger, "protocol"),
    ROW(GameCmdServices, popHelpActivate, "protocol"),
    // ---- protocol/mapservices.h
    ROW(MapLinkServices, receiveEntities, "entity"),
    ROW(MapLinkServices, newCharacterPending, "entity"),
    ROW(MapLinkServices, sendNewCharacter, "entity"),
    ROW(MapLinkServices, gameStarted, "entity"),
    ROW(MapLinkServices, setSceneReceived, "entity"),
    ROW(MapLinkServices, playerQuitTarget, "entity"),
    ROW(MapLinkServices, playerName, "entity"),
    ROW(MapLinkServices, doorExit, "entity"),
    ROW(MapLinkServices, noteSent, "movement"),
    ROW(MapLinkServices, serverPositionId, "movement"),
    ROW(MapLinkServices, serverPositionPending, "movement"),
    ROW(MapLinkServices, clearServerPositionId, "movement"),
    ROW(MapLinkServices, currentTarget, "hud"),
    ROW(MapLinkServices, setControlSuspended, "movement"),
    ROW(MapLinkServices, controlEntity, "movement"),
    ROW(MapLinkServices, controlOwnEntity, "movement"),
    ROW(MapLinkServices, receiveGroups, "world"),
    ROW(MapLinkServices, receiveDynamicDefs, "world"),
    ROW(MapLinkServices, loadUpdate, "graphics"),
    ROW(MapLinkServices, loadScreenReset, "graphics"),
    ROW(MapLinkServices, mapLoadBegin, "renderer"),
    ROW(MapLinkServices, mapLoadFinish, "renderer"),
    ROW(MapLinkServices, flushBackgroundLoads, "renderer"),
    ROW(MapLinkServices, cutsceneClear, "graphics"),
    ROW(MapLinkServices, quitToLogin, "frontend"),
    ROW(MapLinkServices, loginMessage, "frontend"),
    ROW(MapLinkServices, dialogQueue, "widgets"),
    ROW(MapLinkServices, menuClear, "ui"),
    ROW(MapLinkServices, gameEntered, "frontend"),
    ROW(MapLinkServices, windowCloseAll, "ui"),
    ROW(MapLinkServices, respecClear, "economy"),
    ROW(MapLinkServices, arenaClearState, "bases"),
    ROW(MapLinkServices, editServerReplied, "devtools"),
    ROW(MapLinkServices, debugMenuLoad, "devtools"),
    ROW(MapLinkServices, serverPerfReceive, "devtools"),
    ROW(MapLinkServices, serverPerfClear, "devtools"),
    ROW(MapLinkServices, serverDebugCmd, "protocol"),
    ROW(MapLinkServices, chatConnected, "protocol"),
    ROW(MapLinkServices, chatReceive, "protocol"),
    // ---- protocol/playercmds.h
    ROW(PlayerCmdServices, camClearOffsets, "graphics"),
    ROW(PlayerCmdServices, camYawOffset, "movement"),
    ROW(PlayerCmdServices, camClearYawOffset, "movement"),
    ROW(PlayerCmdServices, playerAddYaw, "movement"),
    ROW(PlayerCmdServices, cameraLocked, "graphics"),
    ROW(PlayerCmdServices, cameraLeftFirstPerson, "graphics"),
    ROW(PlayerCmdServices, mouseWheelDelta, "graphics"),
    LATER(PlayerCmdServices, mapZoomMode, "hud", "map wheel zoom"),
    LATER(PlayerCmdServices, mapZoomAdd, "hud", "map wheel zoom"),
    ROW(PlayerCmdServices, baseEditingMode, "bases"),
    ROW(PlayerCmdServices, followedEntity, "movement"),
    ROW(PlayerCmdServices, playerSetFollow, "movement"),
    ROW(PlayerCmdServices, playerStickyUpdate, "movement"),
    ROW(PlayerCmdServices, cameraFollowSelected, "graphics"),
    ROW(PlayerCmdServices, detachCamera, "graphics"),
    ROW(PlayerCmdServices, targetSelect, "hud"),
    ROW(PlayerCmdServices, targetClear, "hud"),
    ROW(PlayerCmdServices, targetAssist, "hud"),
    ROW(PlayerCmdServices, targetByName, "hud"),
    ROW(PlayerCmdServices, teamSelectMember, "social"),
    ROW(PlayerCmdServices, petSelect, "hud"),
    ROW(PlayerCmdServices, toggleSelectAnyEntity, "entity"),
    ROW(PlayerCmdServices, setConfusionFactor, "hud"),
    ROW(PlayerCmdServices, trayLayoutSwitch, "hud"),
    ROW(PlayerCmdServices, traysFlag, "hud"),
    ROW(PlayerCmdServices, traySlotKind, "hud"),
    ROW(PlayerCmdServices, characterHasTrayMode, "hud"),
    ROW(PlayerCmdServices, trayRowTray, "hud"),
    ROW(PlayerCmdServices, trayExecSlot, "hud"),
    ROW(PlayerCmdServices, trayExecServerSlot, "hud"),
    ROW(PlayerCmdServices, trayExecPowerByName, "hud"),
    ROW(PlayerCmdServices, trayTogglePower, "hud"),
    ROW(PlayerCmdServices, traySetAutoPower, "hud"),
    ROW(PlayerCmdServices, trayClearQueuedPower, "hud"),
    ROW(PlayerCmdServices, clearDefaultPower, "hud"),
    ROW(PlayerCmdServices, inspExec, "economy"),
    ROW(PlayerCmdServices, inspExecName, "economy"),
    ROW(PlayerCmdServices, inspGivePet, "hud"),
    ROW(PlayerCmdServices, inspDelete, "economy"),
    ROW(PlayerCmdServices, inspCombine, "economy"),
    ROW(PlayerCmdServices, trayCycle, "hud"),
    ROW(PlayerCmdServices, trayGoto, "hud"),
    ROW(PlayerCmdServices, trayAltToggle, "hud"),
    ROW(PlayerCmdServices, traySetSticky, "hud"),
    ROW(PlayerCmdServices, trayClear, "hud"),
    ROW(PlayerCmdServices, trayMacro, "hud"),
    ROW(PlayerCmdServices, showNewTray, "hud"),
    ROW(PlayerCmdServices, petCommand, "hud"),
    ROW(PlayerCmdServices, petSay, "hud"),
    ROW(PlayerCmdServices, petRename, "hud"),
    ROW(PlayerCmdServices, petOptionsOpen, "hud"),
    ROW(PlayerCmdServices, infoEntity, "economy"),
    ROW(PlayerCmdServices, costumeChangeSlot, "costume"),
    ROW(PlayerCmdServices, costumeCheckSlotChange, "costume"),
    ROW(PlayerCmdServices, playerDefeated, "movement"),
    ROW(PlayerCmdServices, closeDoorChoice, "hud"),
    ROW(PlayerCmdServices, doorChoiceBaseMode, "hud"),
    ROW(PlayerCmdServices, enterDoor, "entity"),
    ROW(PlayerCmdServices, enterBaseChoice, "entity"),
    ROW(PlayerCmdServices, quickPlaceOnMe, "devtools"),
    ROW(PlayerCmdServices, playerPosition, "entity"),
    ROW(PlayerCmdServices, mapFileName, "world"),
    LATER(PlayerCmdServices, mapNameShown, "hud", "map names shown"),
    ROW(PlayerCmdServices, screenshotJpeg, "graphics"),
    ROW(PlayerCmdServices, screenshotTga, "graphics"),
    ROW(PlayerCmdServices, hideWord, "social"),
    ROW(PlayerCmdServices, hideWordSet, "social"),
    ROW(PlayerCmdServices, hideOptionsOpen, "social"),
    ROW(PlayerCmdServices, chatOptionsOpen, "social"),
    ROW(PlayerCmdServices, systemSpecs, "renderer"),
    ROW(PlayerCmdServices, petitionOpen, "social"),
    ROW(PlayerCmdServices, chatChannelNameRefused, "social"),
    ROW(PlayerCmdServices, mailboxFull, "social"),
    ROW(PlayerCmdServices, windowShowByName, "ui"),
    ROW(PlayerCmdServices, windowCloseByName, "ui"),
    ROW(PlayerCmdServices, windowToggleByName, "ui"),
    ROW(PlayerCmdServices, windowSetScale, "ui"),
    ROW(PlayerCmdServices, screenWidth, "ui"),
    ROW(PlayerCmdServices, currentMenu, "ui"),
    ROW(PlayerCmdServices, uiSkin, "frontend"),
    ROW(PlayerCmdServices, setUISkin, "frontend"),
    ROW(PlayerCmdServices, remoteAuctionUnavailable, "economy"),
    ROW(PlayerCmdServices, personalStorageOpen, "economy"),
    ROW(PlayerCmdServices, contextMenuActivate, "widgets"),
    ROW(PlayerCmdServices, returnToGame, "ui"),
    ROW(PlayerCmdServices, architectSetValidationSwitch, "storyarc"),
    ROW(PlayerCmdServices, mmScrollSet, "storyarc"),
    ROW(PlayerCmdServices, sgKickConfirm, "social"),
    ROW(PlayerCmdServices, levelingPactLeaveConfirm, "social"),
    ROW(PlayerCmdServices, serverNameShown, "frontend"),
    LATER(PlayerCmdServices, mapZoneName, "hud", "map names shown"),
    ROW(PlayerCmdServices, chatStartInput, "social"),
    ROW(PlayerCmdServices, chatSendInput, "social"),
    ROW(PlayerCmdServices, chatStartTellReply, "social"),
    ROW(PlayerCmdServices, chatCycleChannel, "social"),
    ROW(PlayerCmdServices, chatSetChannel, "social"),
    ROW(PlayerCmdServices, chatResizePrimary, "social"),
    ROW(PlayerCmdServices, chatCopyTab, "social"),
    ROW(PlayerCmdServices, chatClear, "social"),
    ROW(PlayerCmdServices, quickChatBlocked, "social"),
    ROW(PlayerCmdServices, contextMenuOpen, "widgets"),
    ROW(PlayerCmdServices, chatTabCreate, "social"),
    ROW(PlayerCmdServices, chatTabClose, "social"),
    ROW(PlayerCmdServices, chatTabSelect, "social"),
    ROW(PlayerCmdServices, chatTabToggle, "social"),
    ROW(PlayerCmdServices, chatTabStep, "social"),
    ROW(PlayerCmdServices, windowShowDebug, "ui"),
    ROW(PlayerCmdServices, windowListNames, "ui"),
    ROW(PlayerCmdServices, windowResetDefaults, "ui"),
    ROW(PlayerCmdServices, windowSetAllColors, "ui"),
    ROW(PlayerCmdServices, windowAddChildButton, "ui"),
    ROW(PlayerCmdServices, windowRemoveChildButton, "ui"),
    ROW(PlayerCmdServices, simpleStatsToggle, "devtools"),
    ROW(PlayerCmdServices, dockMenuOpen, "ui"),
    ROW(PlayerCmdServices, customWindowCreate, "ui"),
    ROW(PlayerCmdServices, customWindowToggle, "ui"),
    ROW(PlayerCmdServices, dialogAnswer, "widgets"),
    ROW(PlayerCmdServices, optionList, "frontend"),
    ROW(PlayerCmdServices, optionSetByName, "frontend"),
    ROW(PlayerCmdServices, optionToggleByName, "frontend"),
    ROW(PlayerCmdServices, tailorCommand, "charcreate"),
    ROW(PlayerCmdServices, browserOpenUrl, "frontend"),
    ROW(PlayerCmdServices, webBrowserStarted, "frontend"),
    ROW(PlayerCmdServices, webBrowserInit, "frontend"),
    ROW(PlayerCmdServices, webGetResetData, "frontend"),
    ROW(PlayerCmdServices, newFeaturesWebResetDataReceived, "social"),
    ROW(PlayerCmdServices, playerNoteOpen, "social"),
    ROW(PlayerCmdServices, textLinkInteract, "social"),
    ROW(PlayerCmdServices, textLinkOpenInfo, "social"),
    ROW(PlayerCmdServices, textLinkInteractGlobal, "social"),
    ROW(PlayerCmdServices, textLinkChannel, "social"),
    ROW(PlayerCmdServices, emailView, "social"),
    ROW(PlayerCmdServices, turnstileRequestEventList, "hud"),
    ROW(PlayerCmdServices, turnstileQueueForEvents, "hud"),
    ROW(PlayerCmdServices, turnstileLeaveQueue, "hud"),
    ROW(PlayerCmdServices, turnstileSendAccept, "hud"),
    ROW(PlayerCmdServices, combatMonitorAttribute, "hud"),
    ROW(PlayerCmdServices, missionMakerEnter, "storyarc"),
    ROW(PlayerCmdServices, architectFileNamePrompt, "storyarc"),
    ROW(PlayerCmdServices, architectEditorAction, "storyarc"),
    ROW(PlayerCmdServices, architectSetCompressedCostumes, "storyarc"),
    ROW(PlayerCmdServices, windowsLoad, "ui"),
    ROW(PlayerCmdServices, windowsSave, "ui"),
    ROW(PlayerCmdServices, chatLoadSettings, "social"),
    ROW(PlayerCmdServices, chatSaveSettings, "social"),
    ROW(PlayerCmdServices, optionsLoad, "frontend"),
    ROW(PlayerCmdServices, optionsSave, "frontend"),
    // ---- renderthread/rthooks.h
    ROW(RtHooks, gameWindow, "renderer"),
    ROW(RtHooks, showMessage, "renderer"),
    ROW(RtHooks, frameDone, "renderer"),
    ROW(RtHooks, saveDefaultSettings, "renderer"),
    ROW(RtHooks, exitProcess, "renderer"),
    ROW(RtHooks, cgfxStartup, "renderer"),
    ROW(RtHooks, cgfxShutdown, "renderer"),
    ROW(RtHooks, shaderCacheRebuild, "renderer"),
    ROW(RtHooks, shaderSetsDelete, "renderer"),
    ROW(RtHooks, shaderInitFixedFunction, "renderer"),
    ROW(RtHooks, shaderInitVertexPrograms, "renderer"),
    ROW(RtHooks, cgfxReloadEffect, "renderer"),
    ROW(RtHooks, shaderMode, "renderer"),
    ROW(RtHooks, windowMakeCurrent, "renderer"),
    ROW(RtHooks, deleteAllPBuffers, "renderer"),
    ROW(RtHooks, plainColorSetup, "renderer"),
    ROW(RtHooks, applyTexEnv, "renderer"),
    LATER(RtHooks, cgfxDrawAtlas, "renderer", "effect-layer atlas draw"),
    ROW(RtHooks, addShaderFolder, "renderer"),
    ROW(RtHooks, tweakText, "graphics"),
    ROW(RtHooks, debugText, "graphics"),
    // ---- renderer/rdrview.h, renderer/reflectionviews.h: the frame carries out the renderer's views
    ROW(RdrViewHooks, create, "graphics"),
    ROW(RdrViewHooks, destroy, "graphics"),
    ROW(RdrViewHooks, add, "graphics"),
    ROW(RdrViewHooks, remove, "graphics"),
    ROW(ReflectionDebugHooks, text, "graphics"),
    ROW(ReflectionDebugHooks, sprite, "graphics"),
    // ---- renderthread/rtcloth.h
    ROW(RtClothHooks, updateAttachments, "fx"),
    ROW(RtClothHooks, updateParticles, "fx"),
    ROW(RtClothHooks, freeObject, "fx"),
    ROW(RtClothHooks, drawBlock, "fx"),  // the node's state, freed with the set
    ROW(RtClothHooks, liveObjects, "fx"),
    ROW(RtClothHooks, debugView, "fx"),
    ROW(RdrClothServices, source, "fx"),
    BUILTIN(RtPlatform, createContext, "renderthread"),
    BUILTIN(RtPlatform, destroyContext, "renderthread"),
    BUILTIN(RtPlatform, makeCurrent, "renderthread"),
    BUILTIN(RtPlatform, loadApi, "renderthread"),
    BUILTIN(RtPlatform, swap, "renderthread"),
    BUILTIN(RtPlatform, setSwapInterval, "renderthread"),
    BUILTIN(RtPlatform, getGammaRamp, "renderthread"),
    BUILTIN(RtPlatform, setGammaRamp, "renderthread"),
    BUILTIN(RtPlatform, milliseconds, "renderthread"),
    BUILTIN(RtPlatform, sleepMs, "renderthread"),
    BUILTIN(RtPlatform, pixelFormats, "renderthread"),
    BUILTIN(RtPlatform, displayDevices, "renderthread"),
    BUILTIN(RtPlatform, glxExtensions, "renderthread"),
    BUILTIN(RtPlatform, gluVersion, "renderthread"),
    BUILTIN(RtPlatform, gluExtensions, "renderthread"),
    BUILTIN(RtPlatform, stateFolder, "renderthread"),
    // ---- system/error.h
    STARTED(ErrorLogHooks, logFolder, "system", "the log"),
    STARTED(ErrorLogHooks, categoryEnabled, "system", "the log"),
    STARTED(ErrorLogHooks, categoryWrite, "system", "the log"),
    STARTED(ErrorLogHooks, shutdown, "system", "the log"),
    // ---- system/sysinfo.h
    ROW(ClipboardHooks, setText, "app"),
    ROW(ClipboardHooks, getText, "app"),
    ROW(ClipboardHooks, freeText, "app"),
    // ---- textparser/cmdoldparse.h
    ROW(CmdTextParserHooks, readTextEscaped, "textparser"),
    ROW(CmdTextParserHooks, clearFields, "textparser"),
    // ---- world/minimap.h
    ROW(MapMissionServices, clearMarkers, "missions"),
    ROW(MapMissionServices, flagsAt, "missions"),
    ROW(MapMissionServices, itemCount, "missions"),
    ROW(MapMissionServices, itemAt, "missions"),
    // ---- world/worldreceive.h
    ROW(WorldReceiveServices, occlusionClear, "graphics"),
    LATER(WorldReceiveServices, clearCachedTracker, "graphics", "unnamed drawing flags"),
    LATER(WorldReceiveServices, fullLoadReset, "graphics", "unnamed drawing flags"),
    ROW(WorldReceiveServices, loadScreensChanged, "graphics"),
    ROW(WorldReceiveServices, loadScreenForPath, "graphics"),
    ROW(WorldReceiveServices, lodScaleChanged, "graphics"),
    ROW(WorldReceiveServices, fogReset, "graphics"),
    ROW(WorldReceiveServices, buildLightGrids, "graphics"),
    ROW(WorldReceiveServices, visTraysDetail, "graphics"),
    ROW(WorldReceiveServices, weld, "graphics"),
    ROW(WorldReceiveServices, windowTitle, "devtools"),
    ROW(WorldReceiveServices, crashText, "world"),
    ROW(WorldReceiveServices, loadUpdate, "graphics"),
    ROW(WorldReceiveServices, automapRemoveIcons, "hud"),
    ROW(WorldReceiveServices, automapSetup, "hud"),
    ROW(WorldReceiveServices, soundWorldChanged, "sound"),
    ROW(WorldReceiveServices, zowieLoadLocations, "missions"),
    ROW(WorldReceiveServices, baseClear, "bases"),
    ROW(WorldReceiveServices, baseReceive, "bases"),
    ROW(WorldReceiveServices, baseFinish, "bases"),
    ROW(WorldReceiveServices, baseHasRooms, "bases"),
    ROW(WorldReceiveServices, baseRaidLayout, "bases"),
    ROW(WorldReceiveServices, editorWaiting, "devtools"),
    ROW(WorldReceiveServices, editorMarkUnsaved, "devtools"),
    ROW(WorldReceiveServices, editorRoutesRefresh, "devtools"),
    ROW(WorldReceiveServices, editorNextCutSceneNumber, "devtools"),
    ROW(WorldReceiveServices, editorCutSceneCamerasChanged, "devtools"),
    // ---- world/worldservices.h
    ROW(WorldBaseServices, freeRenderCaches, "bases"),
    ROW(WorldBaseServices, clearCachedBase, "bases"),
    ROW(WorldBaseServices, registerPiece, "bases"),
    ROW(WorldBaseServices, finishPieces, "bases"),
    ROW(WorldBaseServices, roomDefAt, "bases"),
    ROW(WorldBaseServices, rootTracker, "bases"),
    ROW(WorldBaseServices, baseGrid, "bases"),
    ROW(WorldBaseServices, editorGrid, "bases"),
    BUILTIN(WorldDefServices, rebuildDynamicList, "world"),
    ROW(WorldEditorServices, onTrackerClose, "devtools"),
    ROW(WorldEditorServices, layerList, "devtools"),
    ROW(WorldEditorServices, selectedAt, "devtools"),
    ROW(WorldEditorServices, saveTransient, "devtools"),
    ROW(WorldEditorServices, restoreTransient, "devtools"),
    ROW(WorldEditorServices, libraryMenuAdd, "devtools"),
    ROW(WorldEditorServices, libraryMenuRemove, "devtools"),
    ROW(WorldEffectServices, deleteSoft, "fx"),
    ROW(WorldEntityServices, clearVolumes, "movement"),
    ROW(WorldGraphicsServices, vistrayAddTracker, "graphics"),
    ROW(WorldGraphicsServices, vistrayRemoveTracker, "graphics"),
    ROW(WorldGraphicsServices, vistrayRemoveListedTracker, "graphics"),
    ROW(WorldGraphicsServices, vistrayDestroyForTracker, "graphics"),
    ROW(WorldGraphicsServices, vistrayResetAll, "graphics"),
    ROW(WorldGraphicsServices, vistrayFree, "graphics"),
    ROW(WorldGraphicsServices, freeTrayData, "graphics"),
    ROW(WorldGraphicsServices, releaseRenderData, "graphics"),
    ROW(WorldGraphicsServices, releaseVertexColors, "graphics"),
    ROW(WorldGraphicsServices, worldChanged, "graphics"),
    ROW(WorldGraphicsServices, skyLoad, "graphics"),
    ROW(WorldGraphicsServices, applyWorldTexSwaps, "graphics"),
    ROW(WorldGraphicsServices, mapImage, "graphics"),
    ROW(WorldGraphicsServices, hiddenDynamic, "graphics"),
    ROW(WorldGraphicsServices, loadUpdate, "graphics"),
    ROW(WorldGraphicsServices, sceneReloaded, "graphics"),
    BUILTIN(WorldLoaderServices, ensureLoaded, "world"),
    BUILTIN(WorldLoaderServices, loadFile, "world"),
    BUILTIN(WorldLoaderServices, libraryFileOf, "world"),
    BUILTIN(WorldLoaderServices, addLibraryDef, "world"),
    BUILTIN(WorldLoaderServices, checkBounds, "world"),
    BUILTIN(WorldLoaderServices, clearLoadedFlags, "world"),
    ROW(WorldLoaderServices, clearCachedValues, "graphics"),
    BUILTIN(WorldLoaderServices, recalcLod, "world"),
    ROW(WorldLoaderServices, minimapBuild, "world"),
    ROW(WorldPhysicsServices, scenePresent, "physics"),
    ROW(WorldPhysicsServices, shutdownScene, "physics"),
    ROW(WorldPhysicsServices, restartScene, "physics"),
    ROW(WorldPhysicsServices, releaseDefShape, "physics"),
    ROW(WorldPhysicsServices, cookTriangleMesh, "physics"),
    ROW(WorldPhysicsServices, uploadShape, "physics"),
    ROW(WorldPhysicsServices, queueActorRelease, "physics"),
    ROW(WorldPhysicsServices, freeCookingBuffer, "physics"),
    ROW(WorldPhysicsServices, controlledEntity, "physics"),
    ROW(WorldTextureServices, find, "graphics"),
    ROW(WorldTextureServices, findComposite, "graphics"),
    ROW(WorldTextureServices, flags, "graphics"),
    ROW(WorldTextureServices, bindTarget, "graphics"),
    ROW(WorldTextureServices, bindBase, "graphics"),
    ROW(WorldTextureServices, loadByName, "graphics"),
    ROW(WorldTextureServices, bindLoadLayers, "graphics"),
    ROW(WorldTextureServices, whiteBind, "graphics"),
    ROW(WorldTextureServices, wordsGetTexture, "graphics"),
    ROW(WorldTextureServices, wordsFreeTexture, "graphics"),
    ROW(WorldTextureServices, applySwaps, "graphics"),
    ROW(FxEngineHooks, timeOfDay, "fx"),
    ROW(FxEngineHooks, worldEditorOn, "devtools"),
    ROW(FxEngineHooks, playerPosition, "fx"),
    ROW(FxInfoHooks, soundIsLooping, "sound"),
    ROW(FxPhysicsHooks, hardwarePhysics, "fx"),
    ROW(FxPhysicsHooks, clientPhysicsActive, "fx"),
    ROW(FxPhysicsHooks, contact, "fx"),
    ROW(FxPhysicsHooks, clearContact, "fx"),
    ROW(FxPhysicsHooks, speed, "fx"),
    ROW(FxPhysicsHooks, jointBroken, "fx"),
    ROW(FxInfoHooks, particleHuePath, "fx"),
    ROW(LoginStepHooks, agreementScreen, "frontend"),
    ROW(LoginStepHooks, serverList, "frontend"),
    ROW(LoginStepHooks, ndaStep, "frontend"),
    ROW(LoginStepHooks, queueText, "frontend"),
    ROW(LoginStepHooks, charSelectFrame, "frontend"),
    ROW(LoginStepHooks, charSelect, "frontend"),
    ROW(LoginStepHooks, visitorTransfer, "frontend"),
    ROW(LoginStepHooks, visitorTransferPending, "frontend"),
    ROW(LoginStepHooks, webBrowserClose, "frontend"),
    ROW(LoginStepHooks, webOpenUrl, "frontend"),
    FALLBACK(LoginStepHooks, drawArrowTab, "charcreate", "the login screen's own tab"),
    FALLBACK(LoginStepHooks, drawSelectionTab, "charcreate", "the login screen's own tab"),
    FALLBACK(ImageCaptureHooks, drawFrame, "graphics", "the graphics frame"),
    FALLBACK(ImageCaptureHooks, readPixels, "graphics", "the render thread's read-back"),
    FALLBACK(ImageCaptureHooks, loadMap, "graphics", "the world's map load"),
    FALLBACK(ImageCaptureHooks, buildMinimap, "graphics", "the world's minimap build"),
    ROW(ImageCaptureHooks, suspendClip, "graphics"),
    ROW(ImageCaptureHooks, resumeClip, "graphics"),
    ROW(UiStepSlots, smfUpdate, "font"),
    ROW(UiStepSlots, setTextScale, "ui"),
    ROW(UiStepSlots, globalScale, "ui"),
    ROW(UiStepSlots, printLine, "ui"),
    ROW(UiStepSlots, afkCheck, "ui"),
    ROW(UiStepSlots, countdownDisplay, "ui"),
    ROW(UiStepSlots, contextMenuUpdate, "widgets"),
    ROW(UiStepSlots, dialogDisplay, "widgets"),
    ROW(UiStepSlots, toolTipsUpdate, "widgets"),
    ROW(UiStepSlots, fxUpdateAll, "ui"),
    ROW(UiStepSlots, handleCursor, "widgets"),
    LATER(UiStepSlots, stanceBits, "anim", "sequencer stance bits"),
    ROW(UiStepSlots, windowOpenOrOpening, "ui"),
    ROW(UiStepSlots, windowCloseForSwitch, "ui"),
    ROW(UiStepSlots, windowsCloseOnReturn, "ui"),
    ROW(UiStepSlots, dialogClearQueue, "widgets"),
    ROW(UiStepSlots, fxClearAll, "ui"),
    ROW(CameraHooks, editorActive, "devtools"),
    ROW(CameraHooks, editorLocked, "devtools"),
    ROW(CameraHooks, entityCutSceneApply, "devtools"),
    ROW(CameraHooks, detachedActive, "graphics"),
    ROW(CameraHooks, detachedUpdate, "graphics"),
    ROW(CameraHooks, skyDof, "graphics"),
    ROW(CameraHooks, ownEntityInside, "graphics"),
    ROW(AtlasUiHooks, sprite, "ui"),
    ROW(AtlasUiHooks, mousePos, "ui"),
    ROW(AtlasUiHooks, skinVariant, "ui"),
    // ---- graphics/gfxframe.h: the frame's steps, by the subsystem whose work each one runs
    ROW(GfxFrameSteps, cubemapUpdate, "renderer"),
    ROW(GfxFrameSteps, updateReflections, "renderer"),
    ROW(GfxFrameSteps, renderSecondaryViewports, "graphics"),
    ROW(GfxFrameSteps, swayUpdate, "graphics"),
    ROW(GfxFrameSteps, sunVisible, "graphics"),
    ROW(GfxFrameSteps, frameGrab, "renderer"),
    ROW(GfxFrameSteps, frameGrabShow, "renderer"),
    ROW(GfxFrameSteps, dumpBuffers, "graphics"),
    ROW(GfxFrameSteps, texUnloadUnused, "renderer"),
    ROW(GfxFrameSteps, fxFreeDeferredLighting, "fx"),
    ROW(GfxFrameSteps, lightingWorldRefresh, "graphics"),
    ROW(GfxFrameSteps, miniTrackersCleanup, "graphics"),
    ROW(GfxFrameSteps, loadUpdateFinish, "graphics"),
    ROW(GfxFrameSteps, loadScreenDraw, "graphics"),
    ROW(GfxFrameSteps, loadScreenLeave, "graphics"),
    ROW(GfxFrameSteps, loadScreenUp, "graphics"),
    ROW(GfxFrameSteps, loadScreenBrowsing, "graphics"),
    ROW(GfxFrameSteps, shadowMapDebug, "renderer"),
    ROW(GfxFrameSteps, netStatusDisplay, "graphics"),
    ROW(GfxFrameSteps, screenFadeDisplay, "entity"),
    ROW(GfxFrameSteps, entLightReset, "renderer"),
    ROW(GfxFrameSteps, makeTargetCurrent, "renderer"),
    ROW(GfxFrameSteps, mainBufferMakeCurrent, "graphics"),
    ROW(GfxFrameSteps, mainBufferInit, "graphics"),
    ROW(GfxFrameSteps, mainBufferDelete, "graphics"),
    ROW(GfxFrameSteps, mainBufferTarget, "graphics"),
    ROW(GfxFrameSteps, floatColorChanged, "graphics"),
    ROW(GfxFrameSteps, shadowLightDir, "renderer"),
    LATER(GfxFrameSteps, stencilShadowInit, "renderer", "main view and stencil set-up"),
    ROW(GfxFrameSteps, groupDrawWorld, "graphics"),
    ROW(GfxFrameSteps, sortVisTrays, "graphics"),
    ROW(GfxFrameSteps, entClientProcessVisibility, "entity"),
    ROW(GfxFrameSteps, powerRechargeUpdate, "character"),
    ROW(GfxFrameSteps, fxRunEngine, "fx"),
    ROW(GfxFrameSteps, fxUpdateDebris, "fx"),
    ROW(GfxFrameSteps, particlesUpdate, "fx"),
    ROW(GfxFrameSteps, entCollisionDebugDraw, "graphics"),
    ROW(GfxFrameSteps, gfxTreeTraverse, "renderer"),
    ROW(GfxFrameSteps, swapModelLists, "renderer"),
    ROW(GfxFrameSteps, sortModels, "renderer"),
    LATER(GfxFrameSteps, mainViewSetup, "renderer", "main view and stencil set-up"),
    ROW(GfxFrameSteps, drawSky, "graphics"),
    ROW(GfxFrameSteps, drawSortedModels, "renderer"),
    ROW(GfxFrameSteps, ambientOcclusion, "graphics"),
    ROW(GfxFrameSteps, drawReflectionQuads, "renderer"),
    ROW(GfxFrameSteps, stencilShadowFinish, "renderer"),
    ROW(GfxFrameSteps, partDrawAllSystems, "fx"),
    ROW(GfxFrameSteps, sunGlowApply, "graphics"),
    ROW(GfxFrameSteps, texWordsPixelsPerSecond, "renderer"),
    ROW(GfxFrameSteps, fxDeleteAll, "fx"),
    ROW(GfxFrameSteps, fxDebrisFreeAll, "fx"),
    ROW(EditBaseSaveHooks, baseEditing, "bases"),
    ROW(EditBaseSaveHooks, baseSave, "bases"),
    // ---- devtools/entdebugview.h
    ROW(EntDebugHooks, target, "hud"),
    ROW(EntDebugHooks, hovered, "widgets"),
    ROW(EntDebugHooks, controlFlags, "movement"),
    ROW(EntDebugHooks, moveSpeed, "movement"),
    ROW(EntDebugHooks, serverTrail, "movement"),
    ROW(EntDebugHooks, hitPoints, "character"),
    ROW(EntDebugHooks, npcName, "costume"),
    ROW(EntDebugHooks, powerArea, "character"),
    // ---- devtools/editprompt.h, editswap.h, mapgen.h, mapgenwin.h: the program hands over
    // the sound table's files and the developer data root; the rest fall back to the
    // platform's dialogs, the texture tables, the clock and the console.
    FALLBACK(EditPromptHooks, openTexture, "devtools", "the platform's file dialog"),
    FALLBACK(EditPromptHooks, gameCommand, "devtools", "the console"),
    ROW(EditPromptHooks, soundFile, "sound"),
    FALLBACK(EditSwapHooks, findTexture, "devtools", "the texture tables"),
    FALLBACK(EditSwapHooks, findBind, "devtools", "the texture tables"),
    FALLBACK(EditSwapHooks, listFolder, "devtools", "the file layer's folder listing"),
    FALLBACK(EditSwapHooks, randomBelow, "devtools", "the system's random numbers"),
    FALLBACK(MapGenEnvironment, nowMs, "devtools", "the system clock"),
    FALLBACK(MapGenEnvironment, print, "devtools", "the console"),
    ROW(MapGenEnvironment, dataRoot, "character"),
    FALLBACK(MapGenWindowHooks, enterText, "devtools", "the platform's text dialog"),
    FALLBACK(MapGenWindowHooks, chooseFolder, "devtools", "the platform's folder dialog"),
    FALLBACK(MapGenWindowHooks, alert, "devtools", "the platform's message box"),
    FALLBACK(MapGenWindowHooks, makeMap, "devtools", "the map generator itself"),
    ROW(GroupDrawHooks, zoInitFrame, "graphics"),
    ROW(GroupDrawHooks, zoTestBox, "graphics"),
    ROW(GroupDrawHooks, zoAddOccluder, "graphics"),
    ROW(GroupDrawHooks, vistrayDrawCameraTray, "graphics"),
    ROW(GroupDrawHooks, vistrayClearDrawn, "graphics"),
    ROW(GroupDrawHooks, vistrayNoteTracker, "graphics"),
    ROW(GroupDrawHooks, vistrayNoteOutsideTray, "graphics"),
    ROW(GroupDrawHooks, vistraySetInstance, "graphics"),
    ROW(GroupDrawHooks, vistrayDrawVisible, "graphics"),
    ROW(GroupDrawHooks, vistrayDrawTray, "graphics"),
    ROW(GroupDrawHooks, shadowMapCaster, "graphics"),
    ROW(GroupDrawHooks, pieceBinds, "graphics"),
    FALLBACK(GroupDrawHooks, addModel, "graphics", "the render tree"),
    ROW(GroupDrawHooks, basePiece, "bases"),
    STARTED(GroupDrawHooks, visibleObject, "devtools", "a search_visible run"),  // its first frame only
    ROW(GroupDrawHooks, editorFloatingGroups, "devtools"),
    ROW(GroupDrawHooks, baseEditOverlay, "bases"),
    ROW(GfxUpperHooks, calcScreenScaleOffset, "ui"),
    ROW(GfxUpperHooks, drawStuffOnEntities, "hud"),
    ROW(GfxUpperHooks, fontRender, "renderer"),
    ROW(GfxUpperHooks, clearSpriteCounters, "ui"),
    ROW(GfxUpperHooks, editorDraw3D, "devtools"),
    ROW(GfxUpperHooks, debugOverlay2D, "devtools"),
    ROW(GfxUpperHooks, debugOverlay3D, "devtools"),
    ROW(GfxUpperHooks, effectPreview, "charcreate"),
    LATER(GfxUpperHooks, interfaceShown, "hud", "interface shown flag"),
    ROW(GfxUpperHooks, activeVolumeName, "movement"),
    ROW(GfxUpperHooks, drawBackground, "ui"),
    ROW(GfxUpperHooks, debugPointsDraw, "devtools"),
    // ---- graphics/gfxsettings.h
    ROW(GfxSettingsHooks, ambientPreset, "frontend"),
    ROW(GfxSettingsHooks, shadowPreset, "frontend"),
    ROW(GfxSettingsHooks, soundVolumes, "sound"),
    ROW(GfxSettingsHooks, physicsStarted, "physics"),
    ROW(GfxSettingsHooks, physicsRestart, "physics"),
    ROW(GfxSettingsHooks, physicsHardware, "physics"),
    ROW(GfxSettingsHooks, physicsQuality, "physics"),
    ROW(LoadScreenUiHooks, sprite, "ui"),
    ROW(LoadScreenUiHooks, fillScreen, "ui"),
    ROW(LoadScreenUiHooks, clipFullScreen, "widgets"),
    ROW(LoadScreenUiHooks, clipPop, "widgets"),
    ROW(LoadScreenUiHooks, tipsEnabled, "ui"),
    ROW(LoadScreenUiHooks, tipsLoad, "ui"),
    ROW(LoadScreenUiHooks, tipsDraw, "ui"),
    ROW(LoadScreenUiHooks, statusBar, "hud"),
    ROW(LoadScreenUiHooks, arrowTab, "charcreate"),
    ROW(LoadScreenUiHooks, currentMenu, "ui"),
    ROW(LoadScreenUiHooks, startMenu, "ui"),
    LATER(LoadScreenUiHooks, leaveUi, "hud", "window reset on entering the game"),
    ROW(LoadScreenUiHooks, editorRunning, "devtools"),
    ROW(LoadScreenUiHooks, screenTextBusy, "renderer"),
    ROW(UiFrontendHooks, loginState, "frontend"),
    ROW(UiFrontendHooks, charSelectLaunched, "frontend"),
    ROW(UiFrontendHooks, clearLoginResetDone, "frontend"),
    ROW(UiFrontendHooks, clearLaunchFlag, "frontend"),
    ROW(UiFrontendHooks, optionGet, "frontend"),
    ROW(UiFrontendHooks, optionGetf, "frontend"),
    ROW(UiFrontendHooks, cursorScale, "frontend"),
    ROW(UiFrontendHooks, charSelectPagePos, "frontend"),
    ROW(UiFrontendHooks, showCharacterList, "frontend"),
    ROW(UiHudHooks, eventQueueWaiting, "hud"),
    ROW(UiHudHooks, mapFogUpdate, "hud"),
    ROW(UiHudHooks, dragInProgress, "hud"),
    ROW(UiHudHooks, dragStart, "hud"),
    ROW(UiHudHooks, dragObject, "hud"),
    ROW(UiHudHooks, dragClear, "hud"),
    ROW(UiSoundHooks, playSpatial, "sound"),
    ROW(UiSoundHooks, play, "sound"),
    ROW(UiSoundHooks, silence, "sound"),
    ROW(UiChatHooks, newFeaturesStart, "social"),
    ROW(UiChatHooks, newFeaturesAdvance, "social"),
    ROW(UiChatHooks, groupTabControl, "social"),
    ROW(UiChatHooks, chatHandleChange, "social"),
    ROW(UiChatHooks, friendsTabControl, "social"),
    ROW(UiChatHooks, friendsOpenChannels, "social"),
    ROW(UiChatHooks, playerNotesLoad, "social"),
    ROW(UiEconomyHooks, levelSpecClearSlotChoices, "economy"),
    ROW(UiEconomyHooks, sendTradeCancel, "economy"),
    ROW(UiEconomyHooks, infoShowSelf, "economy"),
    ROW(CustomWindowHooks, macroDragStart, "hud"),
    LATER(HelpHooks, helperStatus, "entity", "helper status"),
    LATER(HelpHooks, mapForbidsQuestion, "world", "map kinds"),
    // ---- widgets/uiworldclick.h
    ROW(WorldClickHooks, targetSetEntity, "hud"),
    ROW(WorldClickHooks, contextMenuOpen, "hud"),
    ROW(WorldClickHooks, abortQueuedPower, "hud"),
    ROW(WorldClickHooks, targetingStep, "hud"),
    ROW(WorldClickHooks, placementStep, "hud"),
    ROW(WorldClickHooks, dragging, "hud"),
    ROW(WorldClickHooks, dragEnd, "hud"),
    ROW(WorldClickHooks, slotHolds, "hud"),
    ROW(WorldClickHooks, putBack, "hud"),
    ROW(WorldClickHooks, mastermindPet, "hud"),
    LATER(WorldClickHooks, noInteraction, "hud", "no-interaction state"),
    ROW(WorldClickHooks, confused, "hud"),
    ROW(WorldClickHooks, gift, "social"),
    ROW(WorldClickHooks, visitLocation, "protocol"),
    ROW(WorldClickHooks, baseItem, "bases"),
    ROW(WorldClickHooks, onInteractiveItem, "bases"),
    ROW(WorldClickHooks, arenaForbidsGift, "bases"),
    ROW(WorldClickHooks, binStore, "bases"),
    ROW(WorldClickHooks, storageWindowBin, "bases"),
    ROW(WorldClickHooks, setStorageWindowBin, "bases"),
    ROW(WorldClickHooks, rememberStorage, "economy"),
    ROW(WorldClickHooks, kioskHome, "hud"),
    LATER(WorldClickHooks, zowie, "entity", "Zowie flag"),
    ROW(WorldClickHooks, isFoe, "hud"),
    ROW(WorldClickHooks, objectIdentifier, "bases"),
    ROW(CursorEffects, create, "fx"),
    ROW(CursorEffects, kill, "fx"),
    ROW(CursorEffects, move, "fx"),
    // ---- widgets/uiownerhooks.h
    ROW(WidgetOwnerHooks, mapOptionsCombo, "hud"),
    // ---- widgets/uidialog.h
    ROW(DialogHooks, saveMenuColumn, "storyarc"),
    ROW(WidgetOwnerHooks, friendsList, "social"),
    ROW(WidgetOwnerHooks, chatTabFind, "social"),
    ROW(WidgetOwnerHooks, chatTabName, "social"),
    ROW(WidgetOwnerHooks, chatTabColours, "social"),
    ROW(WidgetOwnerHooks, chatTabSetColours, "social"),
    ROW(WidgetOwnerHooks, chatSettingsSend, "social"),
    ROW(UiCharCreateHooks, creatorLaunched, "charcreate"),
    ROW(UiCharCreateHooks, frameTidy, "charcreate"),
    ROW(NameTitleHooks, baseTitle, "social"),
    // ---- frontend/login.h: character select's creation table
    ROW(LoginCreationHooks, reset, "charcreate"),
    ROW(LoginCreationHooks, setCostumeEditorFlag, "charcreate"),
    ROW(LoginCreationHooks, resetCostumeEditor, "charcreate"),
    ROW(LoginCreationHooks, applySkinColours, "charcreate"),
    // ---- charcreate/powerstep.h
    ROW(CreatorPowerInfoHooks, drawPanel, "hud"),
    ROW(CreatorPowerInfoHooks, setLevel, "hud"),
    ROW(CreatorPowerInfoHooks, setClass, "hud"),
    // ---- charcreate/register.h
    ROW(RegisterHooks, nameCheck, "social"),
    ROW(RegisterHooks, fileNameIllegal, "social"),
    ROW(RegisterHooks, isMastermind, "hud"),
    ROW(RegisterHooks, petCommand, "hud"),
    // ---- charcreate/costumescreen.h
    ROW(CostumeCritterHooks, stepBar, "frontend"),
    ROW(CostumeCritterHooks, editId, "frontend"),
    // ---- charcreate/bodyconfig.h
    ROW(BodyCritterHooks, villainCostumeEdited, "storyarc"),
    // ---- charcreate/genderscreen.h
    ROW(GenderCritterHooks, takeOverCostume, "storyarc"),
    ROW(GenderCritterHooks, fifthKind, "storyarc"),
    ROW(UiMissionHooks, storyArcContactRefresh, "missions"),
    ROW(UiBaseHooks, editMode, "bases"),
    ROW(UiBaseHooks, dragState, "bases"),
    ROW(UiBaseHooks, sendEditMode, "bases"),
    ROW(UiBaseHooks, setEditMode, "bases"),
    LATER(UiBaseHooks, inventoryTabs, "bases", "base windows"),
    ROW(UiDevHooks, debugMenuOpen, "devtools"),
    ROW(UiDevHooks, debugMenuOwnsMouse, "devtools"),
    // ---- ui/uitoolkit.h: what the developer tools' panel toolkit uses of the widgets and the HUD
    ROW(UiToolkitServices, clickHit, "widgets"),
    ROW(UiToolkitServices, pressHit, "widgets"),
    ROW(UiToolkitServices, hover, "widgets"),
    ROW(UiToolkitServices, consumeEvents, "widgets"),
    ROW(UiToolkitServices, mousePos, "widgets"),
    ROW(UiToolkitServices, held, "widgets"),
    ROW(UiToolkitServices, pressed, "widgets"),
    ROW(UiToolkitServices, leftClick, "widgets"),
    ROW(UiToolkitServices, scrollBar, "widgets"),
    ROW(UiToolkitServices, scrollBarFree, "widgets"),
    ROW(UiToolkitServices, scrollBarSet, "widgets"),
    ROW(UiToolkitServices, slider, "widgets"),
    ROW(UiToolkitServices, editCreate, "widgets"),
    ROW(UiToolkitServices, editDestroy, "widgets"),
    ROW(UiToolkitServices, editSetText, "widgets"),
    ROW(UiToolkitServices, editFocus, "widgets"),
    ROW(UiToolkitServices, editFocused, "widgets"),
    ROW(UiToolkitServices, editLines, "widgets"),
    ROW(UiToolkitServices, editRun, "widgets"),
    ROW(UiToolkitServices, comboCreate, "widgets"),
    ROW(UiToolkitServices, comboFree, "widgets"),
    ROW(UiToolkitServices, comboRun, "widgets"),
    ROW(UiToolkitServices, button, "widgets"),
    ROW(UiToolkitServices, clipPush, "widgets"),
    ROW(UiToolkitServices, clipPop, "widgets"),
    ROW(UiToolkitServices, contextMenuCreate, "widgets"),
    ROW(UiToolkitServices, contextMenuAddRow, "widgets"),
    ROW(UiToolkitServices, contextMenuAddDivider, "widgets"),
    ROW(UiToolkitServices, contextMenuOpen, "widgets"),
    ROW(UiToolkitServices, statusBar, "hud"),
    // ---- font/smf.h: game objects named by formatted-text images
    ROW(SmfImageHooks, powerKind, "character"),
    ROW(SmfImageHooks, powerIcon, "character"),
    ROW(SmfImageHooks, drawEnhancement, "economy"),
    ROW(SmfImageHooks, recipeExists, "economy"),
    ROW(SmfImageHooks, drawRecipe, "economy"),
    ROW(SmfImageHooks, portrait, "graphics"),
    ROW(SmfImageHooks, pictureBrowserSize, "widgets"),
    ROW(SmfImageHooks, pictureBrowserDraw, "widgets"),
    ROW(UiLowerState, renderTargetSize, "renderer"),
    ROW(UiLowerState, shellDisabled, "movement"),
    ROW(UiLowerState, notSyncing, "movement"),
    ROW(UiLowerState, notPredicting, "movement"),
    ROW(UiLowerState, overrideEntity, "movement"),
    ROW(UiLowerState, overrideTakesInput, "movement"),
    ROW(UiLowerState, alternateSelected, "movement"),
    ROW(UiLowerState, playerStateStep, "movement"),
    ROW(UiLowerState, followPoint, "movement"),
    ROW(UiLowerState, followEntity, "movement"),
    ROW(UiLowerState, stopFollow, "movement"),
    ROW(WindowHooks, contactDialogCancel, "missions"),
    ROW(WindowHooks, chatOptionsApply, "social"),
    ROW(WindowHooks, optionsSend, "frontend"),
    ROW(WindowHooks, customWindowsReload, "ui"),
    ROW(WindowHooks, customWindowsSave, "ui"),
    ROW(WindowHooks, customWindowCollapsed, "ui"),
    ROW(WindowHooks, optionGet, "frontend"),
    ROW(WindowHooks, chatWindowUpdateDims, "social"),
    ROW(WindowHooks, hasSalvage, "economy"),
    ROW(WindowHooks, inspirationKeepAnchor, "economy"),
    // ---- hud/hudhooks.h
    ROW(HudHooks, chatLoggedIn, "social"),
    ROW(HudHooks, tradeOffersPower, "economy"),
    ROW(HudHooks, clearPendingInspirations, "economy"),
    ROW(HudHooks, infoOpen, "economy"),
    ROW(HudHooks, infoPower, "economy"),
    ROW(HudHooks, petCommandAtLocation, "hud"),
    ROW(HudHooks, trayMenuAddGive, "social"),
    ROW(HudHooks, friendsTabOpen, "social"),
    ROW(HudHooks, inFlashback, "missions"),
    ROW(HudHooks, inPlayerMission, "missions"),
    ROW(HudHooks, arenaEvent, "bases"),
    ROW(HudHooks, onBaseMap, "bases"),
    ROW(HudHooks, baseTransportAllowed, "protocol"),
    ROW(HudHooks, nameValidate, "social"),
    ROW(HudHooks, powerEnhancementStrengths, "economy"),
    ROW(HudHooks, powerPanelFrame, "charcreate"),
    ROW(HudHooks, descriptionFrame, "charcreate"),
    ROW(HudHooks, creatorFade, "charcreate"),
    ROW(HudHooks, giftGive, "social"),
    ROW(HudHooks, memberBar, "social"),
    ROW(HudHooks, arenaPetRule, "bases"),
    ROW(HudHooks, baseItemSupply, "bases"),
    // ---- hud/zonemap.h, hud/maprender.h, hud/mapwindow.h
    LATER(AutomapWorldHooks, mapKind, "world", "map kinds"),
    ROW(AutomapWorldHooks, preparingMapImages, "world"),
    ROW(AutomapHooks, pnpcFindEntity, "missions"),
    ROW(AutomapHooks, phaseVisible, "missions"),
    ROW(AutomapHooks, contactCount, "missions"),
    ROW(AutomapHooks, contactLocation, "missions"),
    ROW(AutomapHooks, taskCount, "missions"),
    ROW(AutomapHooks, task, "missions"),
    ROW(AutomapHooks, testingSpawns, "storyarc"),
    ROW(MapRenderHooks, bases, "bases"),
    ROW(MapRenderHooks, missionMapFind, "missions"),
    ROW(MapRenderHooks, missionMapNames, "missions"),
    ROW(MapRenderHooks, areaCount, "missions"),
    ROW(MapRenderHooks, area, "missions"),
    ROW(MapWindowHooks, inspirationKeepAnchor, "economy"),
    // ---- hud/powerrules.h
    ROW(PowerRulesVillains, find, "costume"),
    ROW(PowerRulesVillains, className, "costume"),
    ROW(PowerRulesVillains, firstDisplayName, "costume"),
    ROW(PowerRulesVillains, powerCount, "costume"),
    ROW(PowerRulesVillains, power, "costume"),
    // ---- hud/contextmenus.h
    ROW(EntMenuHooks, chatStartTell, "social"),
    ROW(EntMenuHooks, infoOpen, "economy"),
    ROW(EntMenuHooks, leagueFocusHas, "social"),
    ROW(EntMenuHooks, leagueFocusSet, "social"),
    ROW(EntMenuHooks, chatLoggedIn, "social"),
    ROW(EntMenuHooks, isGlobalFriend, "social"),
    ROW(EntMenuHooks, ownChatHandle, "social"),
    ROW(EntMenuHooks, arenaTakesPart, "bases"),
    ROW(EntMenuHooks, arenaInviteState, "bases"),
    ROW(EntMenuHooks, playerNoteHas, "social"),
    ROW(EntMenuHooks, playerNoteOpen, "social"),
    ROW(EntMenuHooks, chatChannelInvitable, "social"),
    ROW(EntMenuHooks, eventInstanceState, "hud"),
    ROW(EntMenuHooks, teamTaskSameSideOnly, "missions"),
    ROW(EntMenuHooks, waypointToTarget, "hud"),
    ROW(EntMenuHooks, petMenuOpen, "hud"),
    ROW(EntMenuHooks, petCommandable, "hud"),
    ROW(EntMenuHooks, isPet, "hud"),
    ROW(EntMenuHooks, friendCanAdd, "social"),
    ROW(EntMenuHooks, friendAdd, "social"),
    ROW(EntMenuHooks, friendCanRemove, "social"),
    ROW(EntMenuHooks, friendRemove, "social"),
    ROW(EntMenuHooks, sgCanInvite, "social"),
    ROW(EntMenuHooks, sgInvite, "social"),
    ROW(EntMenuHooks, sgIsJunior, "social"),
    ROW(EntMenuHooks, sgCanKick, "social"),
    ROW(EntMenuHooks, sgKick, "social"),
    ROW(EntMenuHooks, sgCanPromote, "social"),
    ROW(EntMenuHooks, sgPromote, "social"),
    ROW(EntMenuHooks, sgCanDemote, "social"),
    ROW(EntMenuHooks, sgDemote, "social"),
    ROW(EntMenuHooks, coalitionCanInvite, "social"),
    ROW(EntMenuHooks, coalitionInvite, "social"),
    ROW(EntMenuHooks, noteText, "social"),
    ROW(EntMenuHooks, noteAction, "social"),
    ROW(EntMenuHooks, channelInviteSubmenu, "social"),
    // ---- hud/plates.h
    LATER(PlateHooks, showNameValue, "entity", "name plate facts"),
    ROW(PlateHooks, foeInYellow, "entity"),
    LATER(PlateHooks, helperStatus, "entity", "helper status"),
    ROW(PlateHooks, pvpMap, "app"),
    ROW(PlateHooks, playSound, "sound"),
    ROW(PlateHooks, npcDisplayName, "costume"),
    ROW(PlateHooks, timedAction, "missions"),
    ROW(PlateHooks, timedActionDone, "missions"),
    ROW(PlateHooks, playerRating, "social"),
    // ---- social/socialhooks.h
    ROW(SocialSupergroupHooks, holdsBaseItem, "character"),
    // ---- social/sgraid.h: the raid data model of the bases
    LATER(SgRaidHooks, infoCount, "bases", "raids"),
    LATER(SgRaidHooks, infoAt, "bases", "raids"),
    LATER(SgRaidHooks, raidCount, "bases", "raids"),
    LATER(SgRaidHooks, raidAt, "bases", "raids"),
    LATER(SgRaidHooks, windowStarts, "bases", "raids"),
    LATER(SgRaidHooks, notices, "bases", "raids"),
    ROW(SgRaidHooks, zoneHours, "protocol"),
    ROW(SocialSupergroupHooks, emblemCount, "costume"),
    ROW(SocialSupergroupHooks, emblemName, "costume"),
    ROW(SocialSupergroupHooks, paletteCount, "costume"),
    ROW(SocialSupergroupHooks, paletteColour, "costume"),
    ROW(SocialSupergroupHooks, drawColourRing, "charcreate"),
    ROW(SocialSupergroupHooks, drawAcceptCancel, "charcreate"),
    ROW(SocialCharacterHooks, powerCount, "character"),
    ROW(SocialCharacterHooks, powerAt, "character"),
    ROW(SocialCharacterHooks, powerNames, "character"),
    ROW(SocialCharacterHooks, powerRequiresMention, "character"),
    ROW(SocialCharacterHooks, classCount, "character"),
    ROW(SocialCharacterHooks, classAt, "character"),
    ROW(SocialCharacterHooks, classDisplayName, "character"),
    ROW(SocialCharacterHooks, classPowers, "character"),
    ROW(SocialCharacterHooks, salvageCount, "character"),
    ROW(SocialCharacterHooks, salvageAt, "character"),
    ROW(SocialCharacterHooks, salvageName, "character"),
    ROW(SocialCharacterHooks, salvageDisplayName, "character"),
    ROW(SocialCharacterHooks, playerClass, "character"),
    ROW(SocialCharacterHooks, className, "character"),
    ROW(SocialCharacterHooks, level, "character"),
    ROW(SocialCharacterHooks, originName, "character"),
    ROW(SocialCharacterHooks, originCount, "character"),
    ROW(SocialCharacterHooks, originDisplayName, "character"),
    ROW(SocialCharacterHooks, originInternalName, "character"),
    ROW(SocialCharacterHooks, vitals, "character"),
    ROW(SocialCharacterHooks, entityClass, "character"),
    ROW(SocialCharacterHooks, classIcon, "character"),
    ROW(SocialCharacterHooks, originIcon, "character"),
    ROW(SocialRecipeHooks, recipeCount, "bases"),
    ROW(SocialRecipeHooks, recipeAt, "bases"),
    ROW(SocialRecipeHooks, recipeName, "bases"),
    ROW(SocialRecipeHooks, recipeDisplayName, "bases"),
    ROW(SocialRecipeHooks, recipeLevel, "bases"),
    ROW(SocialInfoHooks, showPower, "economy"),
    ROW(SocialInfoHooks, showEnhancement, "economy"),
    ROW(SocialInfoHooks, showRecipe, "economy"),
    ROW(SocialInfoHooks, showSalvage, "economy"),
    ROW(EmailPlayerHooks, levelIndex, "character"),
    ROW(EmailPlayerHooks, influence, "character"),
    ROW(EmailPlayerHooks, accountId, "protocol"),
    ROW(EmailPlayerHooks, canReceiveItem, "economy"),
    ROW(EmailPlayerHooks, tradeableTo, "economy"),
    ROW(EmailPlayerHooks, attachInfo, "economy"),
    ROW(EmailPlayerHooks, drawAttachment, "economy"),
    ROW(EmailPlayerHooks, dragAttachment, "hud"),
    ROW(EmailPlayerHooks, drawCatalogItem, "economy"),
    ROW(NewFeaturesHooks, fetch, "frontend"),
    ROW(NewFeaturesHooks, openPage, "frontend"),
    ROW(SocialTargetHooks, get, "hud"),
    ROW(SocialTargetHooks, setEntity, "hud"),
    ROW(SocialTargetHooks, setById, "hud"),
    ROW(SocialTargetHooks, setHandle, "hud"),
    ROW(SocialTargetHooks, setByHandle, "hud"),
    ROW(SocialTargetHooks, clear, "hud"),
    ROW(SocialTargetHooks, openEntityMenu, "hud"),
    ROW(SocialTargetHooks, openPlayerMenu, "hud"),
    ROW(SocialTargetHooks, targetableFriend, "character"),
    ROW(SocialTargetHooks, menuRowState, "hud"),
    ROW(SocialTargetHooks, menuRowRun, "hud"),
    ROW(SocialHudHooks, healthColour, "hud"),
    ROW(SocialHudHooks, drawBuffs, "hud"),
    ROW(SocialHudHooks, draggedTrayObj, "hud"),
    ROW(SocialHudHooks, dragEnd, "hud"),
    ROW(SocialHudHooks, fillZoneCombo, "hud"),
    ROW(SocialAccountHooks, folder, "frontend"),
    // ---- social/chatmodel.h
    ROW(ChatModelHooks, sendSettings, "social"),
    ROW(ChatModelHooks, sendSelectedTabs, "social"),
    ROW(ChatModelHooks, settingsSlotColors, "social"),
    ROW(ChatModelHooks, channelMembersRefresh, "social"),
    ROW(ChatModelHooks, channelMembersChanged, "social"),
    ROW(ChatModelHooks, channelMembersShown, "social"),
    ROW(ChatModelHooks, channelMembersShow, "social"),
    ROW(ChatModelHooks, channelMembersForgetUser, "social"),
    ROW(ChatModelHooks, tabOptionsRemoveChannel, "social"),
    ROW(ChatModelHooks, tabOptionsCancel, "social"),
    // ---- social/chatroute.h, social/chatsettings.h
    ROW(ChatRouteHooks, playSound, "sound"),
    ROW(ChatRouteHooks, privateLogWrite, "social"),
    ROW(ChatRouteHooks, arenaChatAdd, "bases"),
    ROW(ChatRouteHooks, arenaEventActive, "bases"),
    ROW(ChatRouteHooks, isPet, "hud"),
    ROW(ChatRouteHooks, showBubble, "widgets"),
    ROW(ChatRouteHooks, showCaption, "widgets"),
    ROW(ChatRouteHooks, visionPhasesMatch, "character"),
    ROW(ChatSettingsHooks, hiddenPrimary, "social"),
    ROW(ChatSettingsHooks, setHiddenPrimary, "social"),
    ROW(ChatSettingsHooks, optionSet, "frontend"),
    ROW(ChatSettingsHooks, isMastermind, "character"),
    ROW(ChatModelHooks, createInputLine, "social"),
    ROW(ChatModelHooks, clearInputChannel, "social"),
    ROW(ChatModelHooks, clearWindowTabs, "social"),
    ROW(ChatModelHooks, flagWindowsLayout, "social"),
    ROW(ChatModelHooks, tabMenuAction, "social"),
    ROW(ChatWindowHooks, takeDroppedLink, "hud"),
    ROW(ChatWindowHooks, dragging, "hud"),
    ROW(ChatClientHooks, mayInvite, "social"),
    ROW(ChatClientHooks, globalListsClear, "social"),
    ROW(ChatClientHooks, friendStatus, "social"),
    ROW(ChatClientHooks, friendRemove, "social"),
    ROW(ChatClientHooks, handleRenamed, "social"),
    ROW(ChatClientHooks, ignoreSet, "social"),
    ROW(ChatClientHooks, ignoreRemove, "social"),
    ROW(ChatClientHooks, friendAt, "social"),
    // ---- bases/baseedit.h
    BUILTIN(BaseEditEnv, mouseRay, "bases"),
    BUILTIN(BaseEditEnv, castRay, "bases"),
    BUILTIN(BaseEditEnv, playerPos, "bases"),
    BUILTIN(BaseEditEnv, seconds, "bases"),
    BUILTIN(BaseEditEnv, timeStep, "bases"),
    ROW(BaseEditEnv, mouseOverWindow, "bases"),
    // No part says how the mouse is found over the 3-D view: it always counts as there.
    BUILTIN(BaseEditEnv, mouseIn3DView, "bases"),
    BUILTIN(BaseEditEnv, interfaceHoldsMouse, "bases"),
    BUILTIN(BaseEditEnv, buttonHeld, "bases"),
    ROW(BaseEditEnv, mouseDelta, "bases"),
    ROW(BaseEditEnv, turnKey, "bases"),
    ROW(BaseEditEnv, lookHeld, "bases"),
    BUILTIN(BaseEditEnv, itemVisible, "bases"),
    LATER(BaseEditEnv, itemPropertiesOpen, "bases", "base windows"),
    LATER(BaseEditEnv, roomWindowShowsDecor, "bases", "base windows"),
    LATER(BaseEditEnv, roomWindowSetDecorKind, "bases", "base windows"),
    // ---- fx/clothnode.h
    BUILTIN(ClothNodeEnv, isOwn, "fx"),
    BUILTIN(ClothNodeEnv, playerSeq, "fx"),
    BUILTIN(ClothNodeEnv, seqWind, "fx"),
    BUILTIN(ClothNodeEnv, frameNumber, "fx"),
    BUILTIN(ClothNodeEnv, frameStep, "fx"),
    BUILTIN(ClothNodeEnv, frameStepUnscaled, "fx"),
    // ---- fx/fxdebris.h
    ROW(FxDebrisEnv, physicsActive, "physics"),
    ROW(FxDebrisEnv, bodyKnown, "physics"),
    ROW(FxDebrisEnv, bodyAsleep, "physics"),
    ROW(FxDebrisEnv, bodyPose, "physics"),
    ROW(FxDebrisEnv, releaseBody, "physics"),
    ROW(FxDebrisEnv, pushBody, "physics"),
    BUILTIN(FxDebrisEnv, ownerAlive, "fx"),
    BUILTIN(FxDebrisEnv, playerPosition, "fx"),
    // ---- graphics/gfxframe.h
    BUILTIN(GfxClock, ticks, "graphics"),
    BUILTIN(GfxClock, ticksPerSecond, "graphics"),
    BUILTIN(GfxClock, sleepMs, "graphics"),
    BUILTIN(GfxClock, wallMs, "graphics"),
    // ---- renderthread/rtmodel.h
    BUILTIN(RtModelPaths, multiTexture, "renderthread"),
    BUILTIN(RtModelPaths, water, "renderthread"),
    BUILTIN(RtModelPaths, bump, "renderthread"),
    // ---- renderer/rdrfeaturechange.h
    BUILTIN(RdrFeatureChangeHooks, reloadTricks, "renderer"),
    BUILTIN(RdrFeatureChangeHooks, freeGeometry, "renderer"),
    BUILTIN(RdrFeatureChangeHooks, resetEntityGraphics, "renderer"),
    // ---- core/estring.h
    BUILTIN(EStringAllocators, allocate, "core"),
    BUILTIN(EStringAllocators, reallocate, "core"),
    BUILTIN(EStringAllocators, free, "core"),
    // ---- sound/sndplayback.h
    ROW(SoundPlaybackOps, startRequest, "sound"),
    ROW(SoundPlaybackOps, updateChannels, "sound"),
    ROW(SoundPlaybackOps, refillStreams, "sound"),
    ROW(SoundPlaybackOps, deviceInit, "sound"),
    ROW(SoundPlaybackOps, deviceShutdown, "sound"),
    ROW(SoundPlaybackOps, releaseChannelsOf, "sound"),
    ROW(SoundPlaybackOps, stopVoicesOf, "sound"),
    // ---- platform/steamclient.h
    BUILTIN(PlatSteamProvider, init, "platform"),
    BUILTIN(PlatSteamProvider, shutdown, "platform"),
    BUILTIN(PlatSteamProvider, setCallbacks, "platform"),
    BUILTIN(PlatSteamProvider, runCallbacks, "platform"),
    BUILTIN(PlatSteamProvider, appId, "platform"),
    BUILTIN(PlatSteamProvider, requestCurrentStats, "platform"),
    BUILTIN(PlatSteamProvider, setAchievement, "platform"),
    BUILTIN(PlatSteamProvider, getAchievement, "platform"),
    BUILTIN(PlatSteamProvider, clearAchievement, "platform"),
    BUILTIN(PlatSteamProvider, resetAllStats, "platform"),
    BUILTIN(PlatSteamProvider, storeStats, "platform"),
    BUILTIN(PlatSteamProvider, getAuthSessionTicket, "platform"),
    BUILTIN(PlatSteamProvider, cancelAuthTicket, "platform"),
    BUILTIN(PlatSteamProvider, steamId, "platform"),
    BUILTIN(PlatSteamProvider, personaName, "platform"),
    // ---- platform/web/webengine.h
    BUILTIN(WebEngine, systemInit, "platform"),
    BUILTIN(WebEngine, create, "platform"),
    BUILTIN(WebEngine, setPartner, "platform"),
    BUILTIN(WebEngine, gotoUrl, "platform"),
    BUILTIN(WebEngine, triggerAction, "platform"),
    BUILTIN(WebEngine, mouseEvent, "platform"),
    BUILTIN(WebEngine, wheelEvent, "platform"),
    BUILTIN(WebEngine, keyEvent, "platform"),
    BUILTIN(WebEngine, activate, "platform"),
    BUILTIN(WebEngine, deactivate, "platform"),
    BUILTIN(WebEngine, tick, "platform"),
    BUILTIN(WebEngine, tickInactive, "platform"),
    BUILTIN(WebEngine, render, "platform"),
    BUILTIN(WebEngine, authorize, "platform"),
    BUILTIN(WebEngine, setSessionTicket, "platform"),
    BUILTIN(WebEngine, destroy, "platform"),
    BUILTIN(WebEngine, getResetData, "platform"),
    BUILTIN(WebEngine, resetDataDestroy, "platform"),
    // ---- file/archiveprovider.h
    STARTED(FileArchiveProvider, archiveCount, "file", "the data folders"),
    STARTED(FileArchiveProvider, addNewArchives, "file", "the data folders"),
    STARTED(FileArchiveProvider, archivePath, "file", "the data folders"),
    STARTED(FileArchiveProvider, entryCount, "file", "the data folders"),
    STARTED(FileArchiveProvider, entryInfo, "file", "the data folders"),
    STARTED(FileArchiveProvider, findEntry, "file", "the data folders"),
    STARTED(FileArchiveProvider, acquire, "file", "the data folders"),
    STARTED(FileArchiveProvider, release, "file", "the data folders"),
    STARTED(FileArchiveProvider, setChangeHandlers, "file", "the data folders"),
    STARTED(FileArchiveProvider, open, "file", "the data folders"),
    STARTED(FileArchiveProvider, close, "file", "the data folders"),
    STARTED(FileArchiveProvider, read, "file", "the data folders"),
    STARTED(FileArchiveProvider, getc, "file", "the data folders"),
    STARTED(FileArchiveProvider, gets, "file", "the data folders"),
    STARTED(FileArchiveProvider, seek, "file", "the data folders"),
    STARTED(FileArchiveProvider, tell, "file", "the data folders"),
    STARTED(FileArchiveProvider, size, "file", "the data folders"),
    STARTED(FileArchiveProvider, freeIdle, "file", "the data folders"),
    STARTED(FileArchiveProvider, lockReads, "file", "the data folders"),
    STARTED(FileArchiveProvider, unlockReads, "file", "the data folders"),
    STARTED(FileArchiveProvider, freeBuffer, "file", "the data folders"),
    // ---- file/pig.h
    STARTED(PigHogReader, open, "file", "the archives' first look-up"),
    STARTED(PigHogReader, destroy, "file", "the archives' first look-up"),
    STARTED(PigHogReader, path, "file", "the archives' first look-up"),
    STARTED(PigHogReader, numFiles, "file", "the archives' first look-up"),
    STARTED(PigHogReader, fileName, "file", "the archives' first look-up"),
    STARTED(PigHogReader, fileSize, "file", "the archives' first look-up"),
    STARTED(PigHogReader, timestamp, "file", "the archives' first look-up"),
    STARTED(PigHogReader, checksum, "file", "the archives' first look-up"),
    STARTED(PigHogReader, headerData, "file", "the archives' first look-up"),
    STARTED(PigHogReader, isSpecialFile, "file", "the archives' first look-up"),
    STARTED(PigHogReader, find, "file", "the archives' first look-up"),
    STARTED(PigHogReader, extract, "file", "the archives' first look-up"),
    STARTED(PigHogReader, readEntry, "file", "the archives' first look-up"),
    STARTED(PigHogReader, setCallbacks, "file", "the archives' first look-up"),
    STARTED(PigHogReader, acquireMutex, "file", "the archives' first look-up"),
    STARTED(PigHogReader, releaseMutex, "file", "the archives' first look-up"),
    STARTED(PigHogReader, printInfo, "file", "the archives' first look-up"),
    // ---- renderer/gpucounters.h
    FALLBACK(GpuCounterProvider, shutdown, "renderer", "no counters"),
    FALLBACK(GpuCounterProvider, start, "renderer", "no counters"),
    FALLBACK(GpuCounterProvider, stop, "renderer", "no counters"),
    FALLBACK(GpuCounterProvider, perFrame, "renderer", "no counters"),
    FALLBACK(GpuCounterProvider, display, "renderer", "no counters"),
    // ---- devtools/editmsg.h
    ROW(EditClipboardHooks, cutSelection, "devtools"),
    ROW(EditClipboardHooks, recentMapAdd, "devtools"),
    ROW(EditClipboardHooks, panelTable, "devtools"),
    ROW(EditClipboardHooks, panelApply, "devtools"),
    // ---- devtools/editcmd.h
    ROW(EditCmdHooks, trickSource, "devtools"),
    ROW(EditCmdHooks, textureSource, "devtools"),
    ROW(EditCmdHooks, materialFolder, "devtools"),
    ROW(EditCmdHooks, modelTextureCount, "devtools"),
    ROW(EditCmdHooks, recentMap, "devtools"),
    ROW(EditCmdHooks, copyAutoLodParams, "devtools"),
    ROW(EditCmdHooks, lodEditorOpen, "devtools"),
    ROW(EditCmdHooks, libraryShow, "devtools"),
    ROW(EditCmdHooks, texWordsEditor, "devtools"),
    ROW(EditCmdHooks, texWordsApply, "devtools"),
    ROW(EditCmdHooks, editable, "devtools"),
    ROW(EditCmdHooks, reloadDefinitions, "devtools"),
    FALLBACK(EditCmdHooks, branchName, "devtools", "no source-control branch here"),
    ROW(EditCmdHooks, npcFile, "devtools"),
    // ---- devtools/editstate.h
    FALLBACK(EditEnvironment, nowMs, "devtools", "the steady clock"),
    ROW(EditEnvironment, serverIsLocal, "devtools"),
    ROW(EditEnvironment, popupsAllowed, "devtools"),
    ROW(EditEnvironment, yesNo, "devtools"),
    ROW(EditEnvironment, debugMenuOpen, "devtools"),
    ROW(EditEnvironment, sleepMs, "devtools"),
    ROW(EditEnvironment, rightClicked, "devtools"),
    ROW(EditEnvironment, modifierHeld, "devtools"),
    ROW(EditEnvironment, mouseCapture, "devtools"),
    ROW(EditEnvironment, debugText, "devtools"),
    // ---- devtools/tklist.h
    ROW(EditToolkitHooks, editorOn, "devtools"),
    ROW(EditToolkitHooks, takeEditorClick, "devtools"),
    ROW(EditToolkitHooks, viewMouseOff, "devtools"),
    ROW(EditToolkitHooks, showAll, "devtools"),
    ROW(EditToolkitHooks, clearActiveLayer, "devtools"),
    ROW(EditToolkitHooks, lookHeld, "devtools"),
    ROW(EditToolkitHooks, cameraDragging, "devtools"),
    FALLBACK(EditToolkitHooks, input, "devtools", "the interface's mouse and the desktop"),
    // ---- devtools/editstate.h
    ROW(EditUpdateSlots, selectNotSelectable, "devtools"),
    ROW(EditUpdateSlots, menus, "devtools"),
    ROW(EditUpdateSlots, libraryLoading, "devtools"),
    ROW(EditUpdateSlots, libraryRetry, "devtools"),
    ROW(EditUpdateSlots, pick, "devtools"),
    ROW(EditUpdateSlots, openFileDialog, "devtools"),
    ROW(EditUpdateSlots, fileRequests, "devtools"),
    ROW(EditUpdateSlots, propertyCopyPaste, "devtools"),
    ROW(EditUpdateSlots, selectionOps, "devtools"),
    ROW(EditUpdateSlots, colourPairs, "devtools"),
    ROW(EditUpdateSlots, propertyRequests, "devtools"),
    ROW(EditUpdateSlots, textureSwap, "devtools"),
    ROW(EditUpdateSlots, missionGenerator, "devtools"),
    ROW(EditUpdateSlots, soundRequests, "devtools"),
    ROW(EditUpdateSlots, propertyPanel, "devtools"),
    ROW(EditUpdateSlots, lasso, "devtools"),
    ROW(EditUpdateSlots, selectionRequests, "devtools"),
    ROW(EditUpdateSlots, destructible, "devtools"),
    ROW(EditUpdateSlots, findProperty, "devtools"),
    ROW(EditUpdateSlots, clipboard, "devtools"),
    ROW(EditUpdateSlots, transform, "devtools"),
    ROW(EditUpdateSlots, status, "devtools"),
    ROW(EditUpdateSlots, contextMenu, "devtools"),
    ROW(EditUpdateSlots, pleaseWait, "devtools"),
    ROW(EditUpdateSlots, foundSoundsClear, "devtools"),
    ROW(EditUpdateSlots, pastePreviewDrop, "devtools"),
    ROW(EditUpdateSlots, hasPastePreview, "devtools"),
    ROW(EditUpdateSlots, propertiesRefresh, "devtools"),
    // ---- devtools/entdebug.h
    ROW(EntDebugSteps, entDebugInfoText, "devtools"),
    ROW(EntDebugSteps, netGraph, "devtools"),
    ROW(EntDebugSteps, bitGraph, "devtools"),
    ROW(EntDebugSteps, scriptDebugInfo, "devtools"),
    ROW(EntDebugSteps, performanceInfo, "devtools"),
    ROW(EntDebugSteps, encounterStats, "devtools"),
    ROW(EntDebugSteps, clientStuff, "devtools"),
    ROW(EntDebugSteps, debugCameraEditor, "devtools"),
    ROW(EntDebugSteps, debugButtons, "devtools"),
    ROW(EntDebugSteps, cameraInfo, "devtools"),
    ROW(EntDebugSteps, beaconDebugButtons, "devtools"),
    ROW(EntDebugSteps, physicsRecording2D, "devtools"),
    ROW(EntDebugSteps, beaconLines, "devtools"),
    ROW(EntDebugSteps, debugPowerArea, "devtools"),
    ROW(EntDebugSteps, entDebugLines, "devtools"),
    ROW(EntDebugSteps, aStarRecording, "devtools"),
    ROW(EntDebugSteps, encounterBeacons, "devtools"),
    ROW(EntDebugSteps, physicsRecording3D, "devtools"),
    // ---- graphics/sky.h
    ROW(SkyHooks, mapKindFlags, "graphics"),
    ROW(SkyHooks, mapName, "graphics"),
    ROW(SkyHooks, lwcStage, "graphics"),
    ROW(SkyHooks, volumeLuminance, "graphics"),
    ROW(SkyHooks, volumeFadeCount, "graphics"),
    // ---- renderer/rdrsprite.h
    ROW(RdrSpriteSource, next, "ui"),
    ROW(RdrSpriteSource, get, "ui"),
    ROW(RdrSpriteSource, reset, "ui"),
    ROW(RdrSpriteSource, figureBehind, "charcreate"),
    // ---- ui/uiart.h
    ROW(UiTextSeam, width, "ui"),
    ROW(UiTextSeam, height, "ui"),
    ROW(UiTextSeam, print, "ui"),
    ROW(UiTextSeam, setOutline, "ui"),
};

// Every subsystem a row may name: the folders of the subsystem map.
const char* const kSubsystems[] = {
    "platform", "core",     "system",  "file",   "net",     "textparser", "app",   "protocol",
    "entity",   "character", "costume", "world",  "movement", "physics",  "anim",  "renderthread",
    "renderer", "graphics", "fx",      "font",   "ui",      "widgets",    "frontend", "hud",
    "sound",    "social",   "economy", "charcreate", "bases", "devtools", "missions", "storyarc",
};
// Guards the spelling of a row's owner. A misspelt folder would otherwise look like a subsystem
// that is not linked, and an install row that is really missing would then pass as one that is
// waiting.
bool known(const std::string& owner) {
    for (const char* s : kSubsystems)
        if (owner == s) return true;
    // An unknown name is a fault of the row, not a new subsystem: a new one has to be added to
    // kSubsystems first.
    return false;
}

// The folders the build found in the program's link (VTR_LINKED_SUBSYSTEMS).
const std::set<std::string>& linked() {
    // Split once, at the first call, and kept for the rest of the process. The list comes in at
    // compile time, so it cannot change between two calls.
    static const std::set<std::string> folders = [] {
        std::set<std::string> out;
        // The define is a string with the folder names separated by commas.
        std::stringstream list(VTR_LINKED_SUBSYSTEMS);
        // "app,entity" gives "app" and "entity". Names are taken as they stand between the commas,
        // so a blank beside a comma would become part of a name and the folder would no longer
        // match a row's owner.
        for (std::string folder; std::getline(list, folder, ',');) out.insert(folder);
        return out;
    }();
    return folders;
}

// Returns a pointer into kTables itself, not a copy, because memberAsMade subtracts the array's
// start from it to get the index of the snapshot.
const Table* tableNamed(const char* name) {
    for (const Table& t : kTables)
        if (std::strcmp(t.name, name) == 0) return &t;
    // Null is an ordinary answer for the header scan, which takes it to mean that the struct is
    // not listed; for the name of a row it is a fault.
    return nullptr;
}

// What every table held before anything was installed, taken before the first test runs.
std::vector<std::vector<unsigned char>>& snapshots() {
    // One byte block for each table, in the order of kTables. Plain bytes are enough, as the
    // members are pointers and are compared by value.
    static std::vector<std::vector<unsigned char>> held;
    return held;
}

// GoogleTest runs the set-up of its environments before the first test, so the copies are taken
// before a test here can call appInstallProgram. The bytes are copied, not the tables' addresses,
// because an install changes a table in place and would change the thing it is compared with.
class Snapshot : public ::testing::Environment {
public:
    // Relies on nothing having installed a member during static initialisation that the rows
    // expect to be neutral: whatever a table holds at this moment counts as the way its owner made
    // it.
    void SetUp() override {
        for (const Table& t : kTables) {
            // Null for a table behind a pointer that is not set yet.
            const auto* bytes = static_cast<const unsigned char*>(t.current());
            // The zeroed block is added even when the table is not there. That keeps the blocks in
            // step with kTables, and makes such a table's members count as null before the
            // installs, so a table installed later shows up as filled.
            snapshots().emplace_back(t.size, 0);
            // Skipped for an absent table, whose block stays all zero.
            if (bytes) std::memcpy(snapshots().back().data(), bytes, t.size);
        }
    }
};
// Registering has to happen before RUN_ALL_TESTS, which a namespace-scope initializer guarantees.
// GoogleTest takes ownership of the environment and deletes it, so nothing here may. The variable
// exists for its initializer; the attribute silences the warning that it is not read.
[[maybe_unused]] ::testing::Environment* const g_snapshot = ::testing::AddGlobalTestEnvironment(new Snapshot);

// Reads the pointer stored at offset as a plain value that can be compared but is not called.
// offset plus the size of a pointer must lie inside the table, which offsetof in the row macros
// ensures. A null table gives null, as if the member were empty.
const void* memberValue(const unsigned char* table, std::size_t offset) {
    const void* value = nullptr;
    // Copied byte by byte because the member's real type is some function pointer or, as with
    // RtClothHooks.liveObjects, a data pointer; reading it through a void pointer's type directly
    // would break the aliasing rules. It assumes that both kinds of pointer have the same size,
    // which holds on the desktop platforms.
    if (table) std::memcpy(&value, table + offset, sizeof value);
    return value;
}

// The member now, and what its table held there as its owner made it.
const void* memberNow(const Row& row) {
    // Looked up at each call, so the value is the one of this moment. Calling it before and after
    // a start shows what the start changed.
    const Table* t = tableNamed(row.table);
    // A table that is still absent gives null here, which then counts as a member that is not
    // installed.
    return memberValue(static_cast<const unsigned char*>(t->current()), row.offset);
}
// The reference for "neutral": from a freshly made table where the entry has a maker, otherwise
// from the bytes saved before the first test.
const void* memberAsMade(const Row& row) {
    // The pointer is needed twice, for the maker and for its index in kTables.
    const Table* t = tableNamed(row.table);
    // Preferred over the snapshot because these tables are made by a function: the fresh copy
    // shows the built-in functions even if the live table was empty or already changed when the
    // snapshot was taken.
    if (t->builtIn) return memberValue(static_cast<const unsigned char*>(t->builtIn()), row.offset);
    // The entry's distance from the start of kTables is its index in snapshots(). For the third
    // table the difference is 2 and so is the index of its block.
    return memberValue(snapshots()[std::size_t(t - kTables)].data(), row.offset);
}
bool installed(const Row& row) { return memberNow(row) && memberNow(row) != memberAsMade(row); }
bool neutral(const Row& row) { return memberNow(row) == memberAsMade(row); }

// What is wrong with a row after the installs; started: after every start of kStarts too.
std::string rowFault(const Row& row, bool started) {
    // An empty string means that the row holds; otherwise the text continues the sentence that the
    // caller starts with "Table.member". The result depends on the state of the tables at the time
    // of the call, so the caller must have run the installs, and for started the starts as well.
    const std::string owner = row.owner;
    // Written without a default label, so a compiler that checks switches over enums can point out
    // a kind that was added without a rule here.
    switch (row.kind) {
    // The one kind whose expectation depends on the build. For a row of "social": with the folder
    // linked an unchanged member is a fault, without it a changed member is.
    case kInstall:
        // A linked owner has no excuse: the install sequence alone must have filled the member,
        // whether or not the starts have run.
        if (linked().count(owner)) return installed(row) ? "" : "is not installed (" + owner + ")";
        // Reached when the owner's folder is not in the link. Someone else filling the member
        // means that the row names the wrong owner, so this is reported too and not quietly
        // accepted.
        return installed(row) ? "is installed, but its row waits on \"" + owner + "\", which is not built" : "";
    // For a table that is usable from the beginning, where an install over a member would be an
    // accident.
    case kBuiltInMember:
        // neutral() alone would accept a member that is null now and was null at the start; the
        // first half insists that there really is a function.
        return memberNow(row) && neutral(row) ? "" : "is no longer the function its table was built with (" + owner + ")";
    // The only kind that reads started: its members have to change from neutral to installed
    // between the two checks.
    case kAtStart:
        // Filled too early means that the install sequence does the work, so the row's story is
        // wrong and the message says which kind it should have.
        if (!started) return neutral(row) ? "" : "is installed before \"" + std::string(row.part) + "\": make it a ROW";
        // After the starts the blame lies with the named start: either it no longer installs the
        // member or the row names the wrong one.
        return installed(row) ? "" : "is not installed by \"" + std::string(row.part) + "\" (" + owner + ")";
    // Has to hold before and after the starts alike. A filled member is the signal that the part
    // was built and that the list and the row are out of date.
    case kLater:
        return neutral(row) ? "" : "is installed, but its row waits on the unbuilt \"" + std::string(row.part) + "\" of " + owner;
    // The same test as for a waiting member, but for good: the row says that the neutral value is
    // the finished behaviour, so filling it needs a decision about the row.
    case kFallback:
        return neutral(row) ? "" : "is filled by the program, not left to " + std::string(row.part) + ": give it a ROW";
    }
    // Reached if kind holds a value outside the enum. Returning a fault keeps such a row from
    // passing unseen.
    return "has no kind";
}

// Puts the faults of all rows in one text, so a single failing run shows the full extent. Two
// faulty rows give "2 rows do not hold:" and two indented lines "Table.member fault". Without
// faults the result is the empty string, and comparing against "" prints the whole list when it
// fails.
std::string faults(bool started) {
    std::string text;
    int count = 0;
    for (const Row& row : kRows) {
        // started is passed through unchanged: it states what the caller has run, it does not run
        // anything.
        const std::string fault = rowFault(row, started);
        if (fault.empty()) continue;
        text += std::string("\n  ") + row.table + "." + row.member + " " + fault;
        ++count;
    }
    // The count goes in front after the loop, as it is not known while the lines are gathered.
    return count ? std::to_string(count) + " rows do not hold:" + text : "";
}

// The program's own starts of the parts that install the STARTED rows, as it makes them, in a
// scratch game folder.
struct Start {
    // What the STARTED rows refer to; it has to match their last argument exactly.
    const char* name;
    // A plain function without result, so the lambdas below drop whatever the started call
    // returns.
    void (*run)();
};
// Run from top to bottom, and the order counts. The archives' look-up calls through
// fileArchiveProvider(), whose members "the data folders" installs, so it has to come after that
// entry. The index, the state bits and the search go through service tables that appInstallProgram
// fills, so the installs have to come before the whole list.
const Start kStarts[] = {
    {"the memory monitor", [] { appInstallCrashHooks(); }},  // the entry's first step
    {"the data folders", [] { fileDataDirInit(); }},
    {"the log", [] { logInit("game"); }},
    {"the object library index", [] { svcWorld().loadLibraryIndex(); }},
    {"the state bits", [] { svcAnimation().loadStateBits(); }},
    {"the archives' first look-up", [] { fileArchiveProvider()->archiveCount(); }},
    // The editor's "search_visible" tabulation (the setting the command sets): the frame
    // after it collects what the world walk draws.
    {"a search_visible run", [] {
         g_searchVisible = 2;
         svcDevTools().searchResults();
     }},
};

// Keeps kTables and kRows complete against each other: no table twice, no row without a table, no
// member twice and no member left out. The other tests here rely on it, since they look up a row's
// table without testing for null.
TEST(Wiring, EveryTableIsListedWholeOnce) {
    // insert reports in second whether the name was new, so one call both records a name and finds
    // a repeat.
    std::set<std::string> names;
    for (const Table& t : kTables) EXPECT_TRUE(names.insert(t.name).second) << t.name << " is listed twice";
    // An assertion that ends the test, unlike the expectations around it: the rest makes no sense
    // while a row points to no table.
    for (const Row& row : kRows) ASSERT_NE(tableNamed(row.table), nullptr) << row.table << " has no table entry";
    for (const Table& t : kTables) {
        // Offsets rather than names, because two rows for the same place are the mistake to find,
        // and a set counts a repeated one once.
        std::set<std::size_t> offsets;
        // Goes through all rows for each table, since a table's rows may be spread over several
        // places in kRows.
        for (const Row& row : kRows) {
            if (std::strcmp(row.table, t.name) != 0) continue;
            // A repeated row is reported here and also leaves the set one entry short of the rows,
            // so a second row cannot make up for a forgotten member.
            EXPECT_TRUE(offsets.insert(row.offset).second) << t.name << "." << row.member << " is listed twice";
        }
        // Every member is a function pointer: a member without a row shows in the size.
        EXPECT_EQ(offsets.size() * sizeof(void (*)()), t.size) << t.name << " has members without a row";
    }
}

// Checks the words in the rows, not the tables: owners, parts and starts are plain strings, so a
// typing error in one would otherwise change what is expected of a member without anyone noticing.
TEST(Wiring, EveryRowNamesASubsystem) {
    // Uses expectations, not assertions, so that one run names all the rows at fault.
    for (const Row& row : kRows) {
        // Without this a misspelt owner would never be in linked(), and an install row would turn
        // into one that expects an empty member.
        EXPECT_TRUE(known(row.owner)) << row.table << "." << row.member << ": " << row.owner;
        // What waits for a change under way, or for its owner's start, has a built owner.
        if (row.kind != kInstall) {
            // Only an install row may name a subsystem outside the link. The other kinds describe
            // something an owner does or leaves undone, which needs the owner to be there.
            EXPECT_TRUE(linked().count(row.owner)) << row.table << "." << row.member;
        }
        // Ties the row to the list of parts; the loop further down checks the opposite direction.
        if (row.kind == kLater) {
            // The message prints an empty text for a null part, since streaming a null character
            // pointer is not allowed.
            EXPECT_TRUE(unbuiltPart(row.owner, row.part))
                << row.table << "." << row.member << " waits on \"" << (row.part ? row.part : "") << "\", which is no unbuilt part of " << row.owner;
        }
        // Without a matching start the row could not pass in the fresh process, where it would
        // look like a failed install. Here the message names the real mistake.
        if (row.kind == kAtStart) {
            // Gathers over the whole list; one match is enough.
            bool named = false;
            // Once named is true the comparison is no longer made, but the loop still runs to its
            // end.
            for (const Start& s : kStarts) named = named || std::strcmp(s.name, row.part) == 0;
            // The text lists the unknown start, as the usual cause is a wording that differs from
            // kStarts by a letter.
            EXPECT_TRUE(named) << row.table << "." << row.member << " is installed by \"" << row.part << "\", which is no start the test makes";
        }
    }
    // A part off the list is built: what waited on it is installed. One still listed is waited on.
    for (const UnbuiltPart& u : kUnbuiltParts) {
        // Starts afresh for each listed part.
        bool named = false;
        // The kind is tested first because part is null in the install rows and strcmp needs a
        // real string. The owner is left out: that a row pairs the part with the right owner was
        // checked by unbuiltPart above.
        for (const Row& row : kRows) named = named || (row.kind == kLater && std::strcmp(row.part, u.part) == 0);
        // Fails when the last LATER row of a part became a ROW and the line in kUnbuiltParts was
        // forgotten.
        EXPECT_TRUE(named) << u.owner << ": \"" << u.part << "\" is listed as unbuilt but no member waits on it";
    }
    // The build's list of linked folders is what the program links.
    for (const char* folder : {"app", "entity", "costume"}) EXPECT_TRUE(linked().count(folder)) << folder;
}

// The main check of the installs in a process shared with other tests. It cannot judge the STARTED
// rows, so it goes through the rows itself instead of calling faults(), which includes them.
TEST(Wiring, WhatTheProgramInstallsIsWhatItsOwnersBuilt) {
    // Nearly every test below begins with this call as well, so in one process the sequence runs
    // many times over; an install must therefore bear being repeated and end in the same tables.
    appInstallProgram();
    // Collects every fault before the one expectation at the end, so that a failure shows the
    // complete list.
    std::string text;
    for (const Row& row : kRows) {
        // Whether a part has started depends on the tests before: see the fresh process below.
        if (row.kind == kAtStart) continue;
        // false is the right argument although a start may have happened: the flag matters to the
        // STARTED rows alone, and those were passed over.
        const std::string fault = rowFault(row, false);
        // The row's table and member come first, since the text from rowFault begins with the
        // verb.
        if (!fault.empty()) text += std::string("\n  ") + row.table + "." + row.member + " " + fault;
    }
    // The text is both the condition and the message.
    EXPECT_TRUE(text.empty()) << text;
}

// The STARTED rows are neutral after the installs and installed once the program's parts have
// started; the FALLBACK rows stay neutral all along. In a process of its own: what a start sets
// stays set for the rest of a process.
TEST(Wiring, ThePartsStartedInstallTheirRows) {
    // The child runs this one test by its full name, so the first argument has to follow if the
    // WiringFresh test is renamed.
    vtrtest::ProcessResult r = vtrtest::runTestInFreshProcess("WiringFresh.ThePartsStartedInstallTheirRows");
    // The child's output is shown on failure, because the list of faults is printed there and not
    // in this process.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // An exit code of 0 is not enough: a child whose filter matched nothing, or whose test skipped
    // itself, ends with 0 too. The summary line shows that one test really ran and passed.
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out << r.err;
}

// The body of the test above. It is a test of its own so that the child process can select it by
// name.
TEST(WiringFresh, ThePartsStartedInstallTheirRows) {
    // In an ordinary run of the whole program the test skips itself, because its starts would
    // leave the log, the data folders and the state bits set for the tests that follow.
    if (!vtrtest::inFreshProcess()) GTEST_SKIP() << "run by Wiring.ThePartsStartedInstallTheirRows in a process of its own";
    // Declared before the change of directory and therefore destroyed after it: the process has
    // left the folder by the time the folder is removed.
    vtrtest::TempDir dir;
    // The starts take place in this empty folder, so what they read or write under relative paths
    // does not touch the working directory of the run.
    vtrtest::ScopedCwd cwd(dir.path());
    appInstallProgram();
    // Taken before any start and including the STARTED rows: this is the half of the check that
    // needs a fresh process, since those members must still be neutral here.
    EXPECT_EQ(faults(false), "");
    // In the order of the list; see there why it matters.
    for (const Start& s : kStarts) s.run();
    // The same rows again. STARTED members must now be filled, while LATER and FALLBACK ones must
    // have stayed as they were through every start.
    EXPECT_EQ(faults(true), "");
}

// ---- Every table in the headers

// The structs of three or more function members in src/ that are no hook or service table.
struct NotATable {
    // The struct's name as the header scan finds it.
    const char* name;
    // For the reader who wonders whether a new struct belongs here too; the tests do not read it.
    const char* why;
};
// The exceptions are checked as well: each name must still be declared in a header with three or
// more function members, and must not be in kTables at the same time. An entry therefore has to be
// removed when its struct goes, shrinks or becomes a table.
const NotATable kNotTables[] = {
    // Records handed to one call or kept per object, never installed.
    {"ContainerStore", "a container's own store"},
    {"CreationNavStep", "one step of the step bar"},
    {"GroupDefTraverser", "one walk's state"},
    {"MapDialog", "one queued dialog"},
    {"NpcDefListView", "one list handed to the sort"},
    {"Viewport", "one view"},
    {"SoundDecoderOps", "one voice's decoder"},
    {"PlatSteamCallbacks", "the events handed to a provider"},
    {"NvpmApi", "the vendor counter library's calls, handed over with it (none on this system)"},
    // A test's slot: the program always runs the real functions (the slot is left null).
    {"CpuProbe", "test slot"},
    {"TimerClock", "test slot"},
    {"SysSpecsProbe", "test slot"},
    {"VerifyUi", "test slot"},
    {"LodEditGetVrml", "test slot"},
    {"RdrBadCardActions", "test slot"},
    {"EditColourEnv", "test slot"},
    {"DisplayDriver", "test slot"},
    {"CursorBackend", "test slot"},
    {"TexBindEnv", "test slot"},
    {"InputDevices", "test slot"},
};

// What the scan keeps of one struct; the map's key is its name.
struct HeaderStruct {
    std::string header;   // under src/
    // Counted by lines that look like a function pointer member, so other fields do not add to it.
    // From three up a struct has to be listed somewhere.
    int functionMembers = 0;
};

// Every struct declared at the top of a header of src/, with its function members counted.
const std::map<std::string, HeaderStruct>& headerStructs() {
    // Reading all the headers is slow, so it is done once and shared by the tests that ask.
    // Headers do not change while the program runs.
    static const std::map<std::string, HeaderStruct> found = [] {
        std::map<std::string, HeaderStruct> out;
        // Matches a line that starts at the left edge with "struct Name {", with or without
        // "final". Nested structs are indented and classes begin with another word, so both are
        // passed over, and so is a struct with a base class or with its brace on the next line. A
        // table has to be declared in this form to be found.
        const std::regex open(R"(^struct (\w+)( final)? \{)");
        // Four blanks, then something that is neither a blank nor a slash, then "(*name)(". So "
        // int (*count)(int) = nullptr;" counts, a member that is commented out does not, and
        // neither does one that is indented deeper, inside a nested struct. The pointer's name
        // must be on the first line of its declaration.
        const std::regex member(R"(^    [^ /].*\(\*\s*\w+\)\s*\()");
        // The source folder is compiled in, so the test works from any working directory but needs
        // the sources to be present where the program runs.
        const std::filesystem::path src = std::filesystem::path(VTR_SOURCE_DIR) / "src";
        // Goes through all the subfolders; the order does not matter, because the result is sorted
        // by name.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
            // Structs in source files are local to them and cannot be tables that another
            // subsystem fills.
            if (entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path());
            // An empty name means that the scan is between structs; otherwise it holds the struct
            // whose members are being counted. It is declared for each file, so a struct that was
            // never closed does not run on into the next header.
            std::string line, name;
            std::smatch m;
            // A reader with two states, going line by line: it looks for an opening line, then
            // counts members until the closing one.
            while (std::getline(in, line)) {
                if (name.empty()) {
                    // Between structs all other lines are ignored, including functions, enums and
                    // classes.
                    if (!std::regex_search(line, m, open)) continue;
                    // The first group of the pattern is the bare name; the second is the optional
                    // "final".
                    name = m[1];
                    // Creates the entry at once, so a struct without any function member is in the
                    // map too, with a count of 0. The path is kept relative to src/, the way the
                    // list of tables prints it.
                    out[name].header = std::filesystem::relative(entry.path(), src).string();
                    // A struct written on one line ends where it begins. Without this the scan
                    // would take the lines after it for its members.
                    if (line.find("};") != std::string::npos) name.clear();
                } else if (line.rfind("};", 0) == 0) {
                    // The closing brace counts when it stands at the left edge; that of a nested
                    // struct is indented and leaves the scan inside the outer one.
                    name.clear();
                } else if (std::regex_search(line, member)) {
                    // At most one for a line, so two members declared on one line would count
                    // once.
                    ++out[name].functionMembers;
                }
            }
        }
        // The lambda runs when found is initialised, so its result becomes the shared map without
        // a further copy.
        return out;
    }();
    return found;
}

// A new table of functions gets its TABLE line and its rows, or a line in kNotTables.
TEST(Wiring, EveryTableOfFunctionsInTheHeadersIsListed) {
    // If the folder could not be found or the patterns no longer fitted the headers, the loops
    // below would have nothing to complain about and the test would pass without checking
    // anything.
    ASSERT_GT(headerStructs().size(), 100u) << "the headers of " << VTR_SOURCE_DIR << "/src were not read";
    // All the unlisted structs are gathered into one message.
    std::string missing;
    for (const auto& [name, s] : headerStructs()) {
        // A struct with one or two functions need not be listed, although kTables holds some of
        // those as well, such as BadgeHooks with its single member. A struct that is in kTables is
        // covered by its rows.
        if (s.functionMembers < 3 || tableNamed(name.c_str())) continue;
        // True once the name is found among the exceptions.
        bool excused = false;
        for (const NotATable& n : kNotTables) excused = excused || name == n.name;
        // Gives the header and the count along with the name, which is what one needs to decide
        // between a TABLE line and a line in kNotTables.
        if (!excused) missing += "\n  " + name + " (" + s.header + ", " + std::to_string(s.functionMembers) + " function members)";
    }
    EXPECT_TRUE(missing.empty()) << "tables of functions the wiring test does not list:" << missing;
    // The other direction: the list of exceptions must not outlive the structs it excuses.
    for (const NotATable& n : kNotTables) {
        // end() when no header declares the name any more.
        const auto at = headerStructs().find(n.name);
        // Tests for end() first, as the count can be read only from an entry that exists.
        EXPECT_TRUE(at != headerStructs().end() && at->second.functionMembers >= 3) << n.name << " is gone: take it off kNotTables";
        // A struct in both lists would contradict itself. The loop above skips what is in kTables,
        // so it would not notice.
        EXPECT_EQ(tableNamed(n.name), nullptr) << n.name << " is listed both as a table and as none";
    }
}

// The list of every table with its header and the subsystems that fill it, printed with
// VTR_LIST_TABLES=1 (ARCHITECTURE.md points here instead of keeping a list).
TEST(Wiring, ListsEveryTableWithItsOwners) {
    // Built whether or not it is printed, because the look-up of each table's header on the way is
    // a check in its own right.
    std::ostringstream list;
    for (const Table& t : kTables) {
        // Counts the rows by owner; the map puts the owners in alphabetical order, so the output
        // does not change when rows are moved about.
        std::map<std::string, int> owners;
        for (const Row& row : kRows)
            if (std::strcmp(row.table, t.name) == 0) ++owners[row.owner];
        // Finds the header by the table's name, which also proves that the scan's patterns
        // recognise this struct.
        const auto at = headerStructs().find(t.name);
        // Fails for a table whose struct is written in a form the scan passes over. Such a struct
        // would also escape the search for unlisted tables.
        EXPECT_TRUE(at != headerStructs().end()) << t.name << " is declared in no header of src/";
        // One line for a table, for example "EStringAllocators  core/estring.h  <- core (3)". The
        // question mark stands in when the expectation above has failed, so the iterator is not
        // read at its end.
        list << t.name << "  " << (at != headerStructs().end() ? at->second.header : "?") << "  <-";
        // The number in brackets is how many of the table's members that owner has rows for,
        // whatever their kind.
        for (const auto& [owner, n] : owners) list << " " << owner << " (" << n << ")";
        list << "\n";
    }
    // Passed as an argument to "%s", not as the format itself, so a percent sign in the text would
    // be printed as it is.
    if (std::getenv("VTR_LIST_TABLES")) std::printf("%s", list.str().c_str());
}

// A stand-in the program still calls says so once, naming the member and what is lost: on the
// process's standard output, where the developer reads it, and never as a console line (which
// reaches the player's chat window while the console is closed).
std::vector<std::string>& logged() {
    // Grows with each captureReports call and is not emptied by it. A test clears it before the
    // calls it wants to judge.
    static std::vector<std::string> lines;
    return lines;
}
std::vector<std::string>& consoleLines() {
    // A function's static object rather than a local of the test, because the line printer is a
    // plain function that cannot capture anything.
    static std::vector<std::string> lines;
    return lines;
}
// What the calls wrote on standard output, a line each, and the console lines they printed.
void captureReports(const std::function<void()>& calls) {
    // The console lines are emptied here, unlike logged(), so they always belong to the latest
    // calls.
    consoleLines().clear();
    // Takes the place of the console's printer for the duration of the calls; each line is copied
    // into the vector at once.
    conSetLinePrinter([](const char* line) { consoleLines().emplace_back(line); });
    // Text still waiting in the buffer from before would otherwise be written during the capture
    // and be taken for a report.
    std::fflush(stdout);
    // GoogleTest redirects standard output from here to GetCapturedStdout. Captures cannot be
    // nested, so calls must not start one of its own.
    testing::internal::CaptureStdout();
    // Nothing is undone if this throws; the callers pass plain calls.
    calls();
    // Ends the redirection, so later output reaches the terminal again.
    const std::string out = testing::internal::GetCapturedStdout();
    // Null takes the test's printer away, so that no console line is added to the vector
    // afterwards.
    conSetLinePrinter(nullptr);
    std::istringstream in(out);
    // Appends the lines without their line ends. Output that does not finish with a newline still
    // gives its last line.
    for (std::string line; std::getline(in, line);) logged().push_back(line);
}

TEST(Wiring, AStandInSaysOnceWhatIsMissing) {
    appInstallProgram();
    // Once a process: an earlier test of the same process may have called it already.
    standin::Caller<&MissionServices::updateObjectiveSound>::reported = false;
    // Anything an earlier test captured would spoil the count below.
    logged().clear();
    captureReports([] {
        svcMissions().updateObjectiveSound();
        svcMissions().updateObjectiveSound();
    });
    // The message is evaluated only when the expectation fails, so the first line is read only if
    // there is one.
    EXPECT_TRUE(consoleLines().empty()) << consoleLines()[0];
    // Ends the test when the count is wrong, since the next check reads the first line.
    ASSERT_EQ(logged().size(), 1u);
    // A search within the line rather than an exact match, so only the member's name and the first
    // words of the loss are fixed.
    EXPECT_NE(logged()[0].find("MissionServices.updateObjectiveSound is not installed: no mission data"), std::string::npos)
        << logged()[0];
}

// A table whose members start out null says the same, once a member, at its first call: the
// map server's floater texts ask for their scales, whose part is not built.
struct EmptySeamTable {
    // Has a result, so the test can see what a caller gets from an empty member.
    int (*count)(int) = nullptr;
    // Without a result: the report must come all the same.
    void (*clear)() = nullptr;
    // Not called by the test. It makes sure that the reports belong to the members called and not
    // to the table as a whole.
    void (*other)() = nullptr;
};
// Found through the type of its parameter, so a table says what is lost by offering such a
// function; the pointer itself is not used. The text becomes the end of each report, as the
// expected lines below show.
const char* standInLost(const EmptySeamTable*) { return "the Veraviri counts stay 0"; }

// Covers members that are null instead of holding a reporting function: the report then has to
// come from the helper that makes the call. It does so with a table of its own and with one real
// member of the map server's commands.
TEST(Wiring, AnEmptyMemberSaysOnceWhatIsMissing) {
    appInstallProgram();
    // Once a process: an earlier test of the same process may have shown floaters already.
    standin::Named<&GameCmdServices::floaterScales>::reported = false;
    // The real table's flag was reset above because it lasts as long as the process; the small
    // table's members are called nowhere else.
    logged().clear();
    // Five calls in all: two of count, one of clear and two of floaterScales.
    captureReports([] {
        const EmptySeamTable table;
        // An empty member with a result answers with zero, whatever the argument.
        EXPECT_EQ(standin::call<&EmptySeamTable::count>(table, 3), 0);
        // The second call has the same result and adds no report, although its argument differs:
        // the report is counted by member, not by call.
        EXPECT_EQ(standin::call<&EmptySeamTable::count>(table, 4), 0);
        standin::call<&EmptySeamTable::clear>(table);
        // Somewhere for the call to write, as it would if the member were filled.
        FloaterScales scales{};
        // gameCall reaches the member through the installed GameCmdServices, so this is the path
        // the server's commands take.
        for (int i = 0; i < 2; ++i) gameCall<&GameCmdServices::floaterScales>(&scales);
    });
    EXPECT_TRUE(consoleLines().empty()) << consoleLines()[0];
    // Three members were called, so three lines are expected from the five calls.
    ASSERT_EQ(logged().size(), 3u);
    // The lines come in the order of the first calls, and each is the whole line: table, member,
    // and what standInLost returned.
    EXPECT_EQ(logged()[0], "EmptySeamTable.count is not installed: the Veraviri counts stay 0");
    // The same ending as above, because both members belong to one table; only the member's name
    // differs.
    EXPECT_EQ(logged()[1], "EmptySeamTable.clear is not installed: the Veraviri counts stay 0");
    // This table words its loss differently, which shows that the text is chosen by the table's
    // type.
    EXPECT_EQ(logged()[2], "GameCmdServices.floaterScales is not installed: the map server's command does nothing of it");
    // Leaves nothing behind for a later test that looks at the lines.
    logged().clear();
}

// A caller with an answer of its own for an empty member keeps that answer and says the same,
// once a member: the arena list's filter, whose windows are not built, a name plate's show value
// and the gift menu's row for the target, hidden without a target.
TEST(Wiring, AnEmptyMemberAnsweredByItsCallerSaysOnceWhatIsMissing) {
    // The tables have to be filled before they are copied, as the copies are put back at the end.
    appInstallProgram();
    // A copy and not a reference: the table is about to be changed, and this is what restores it.
    const ArenaWindowServices arena = arenaWindowServices();
    const PlateHooks plates = plateHooks();
    const GiftHooks gifts = giftHooks();
    ArenaWindowServices noFilter = arena;
    // Emptied on purpose, so that the test does not depend on whether the program fills the
    // member.
    noFilter.listFilter = nullptr;
    arenaSetWindowServices(noFilter);
    PlateHooks noShowName = plates;
    // Already neutral according to its row; setting it makes the test independent of the day that
    // changes.
    noShowName.showNameValue = nullptr;
    plateSetHooks(noShowName);
    GiftHooks noTarget = gifts;
    // Its row says that it is installed, so without this the gift menu would look for a real
    // target and report nothing.
    noTarget.targetPlayer = nullptr;
    giftSetHooks(noTarget);
    // One caller to be tried: its flag, the question, the answer it gives by itself and the line
    // it must print.
    struct Site {
        // A pointer to the flag itself, since an atomic cannot be copied and has to be reset in
        // place.
        std::atomic<bool>* reported;
        // A plain function, so the lambdas below call through the installed tables and carry no
        // state.
        int (*ask)();
        // What the caller chooses when the member is empty. The three differ from one another and
        // from the zero that a plain call of an empty member gives.
        int answer;
        const char* report;
    };
    // Callers that do not simply pass the empty member's zero on. The arena filter answers 1, the
    // name plate 255 and the gift row CM_HIDDEN; losing the special case would let the
    // expectations fail with 0 or another value.
    const Site sites[] = {
        {&standin::Named<&ArenaWindowServices::listFilter>::reported, [] { return arenaWindowListFilter(); }, 1,
         "ArenaWindowServices.listFilter is not installed: the arena windows stay as they were"},
        {&standin::Named<&PlateHooks::showNameValue>::reported, [] { return entShowNameValue(nullptr); }, 255,
         "PlateHooks.showNameValue is not installed: what it does is skipped"},
        {&standin::Named<&GiftHooks::targetPlayer>::reported, [] { return giftTargetVisibility(GiftObject{}); },
         CM_HIDDEN, "GiftHooks.targetPlayer is not installed: what it does is skipped"},
    };
    for (const Site& site : sites) {
        // Adds the expected report to every failure in this pass, which tells the three sites
        // apart.
        SCOPED_TRACE(site.report);
        // Once a process: an earlier test of the same process may have asked already.
        *site.reported = false;
        // Done in each pass, because captureReports adds to the lines of the site before.
        logged().clear();
        captureReports([&] {
            // Asked three times: the answer has to stay the same when the report is no longer
            // made.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(site.ask(), site.answer);
        });
        // One line for the three questions.
        ASSERT_EQ(logged().size(), 1u);
        EXPECT_EQ(logged()[0], site.report);
        EXPECT_TRUE(consoleLines().empty()) << consoleLines()[0];
    }
    // The clean-up has to be reached, since the changed tables are shared by the whole process.
    logged().clear();
    // Puts the saved table back as a whole, including the member that was emptied.
    arenaSetWindowServices(arena);
    plateSetHooks(plates);
    giftSetHooks(gifts);
}

// A scratch game folder for the sound tests and the sound thread's device on OpenAL Soft's
// loopback (no sound card here: it plays into memory); sound, the index and the file layer are
// reset on the way out.
class SoundScratch {
public:
    // dir_ is declared before cwd_ and so exists when its path is used here, whatever the order in
    // this list.
    SoundScratch() : cwd_(dir_.path()) {
        // Done once the process is in the scratch folder, so that the file layer starts over there
        // and does not go on using the folders of an earlier test.
        fileResetForTests();
        // The effects volume follows the live graphics settings, which other tests leave as
        // they were: the defaults here.
        sndSetUserVolume(kSndClassEffects, 0.6f);
        // The same values that SoundCommandsSetVolumesMuteAndSwitchSoundOff puts back at its end.
        sndSetUserVolume(kSndClassMusic, 0.6f);
        sndSetUserVolume(kSndClassVoiceOver, 0.8f);
    }
    // The order is the point: first sound is shut down, then the device is taken away from it, and
    // only then closed, so that nothing plays into a closed device. After the body the members go
    // in reverse order, so the working directory is left before the folder is deleted.
    ~SoundScratch() {
        svcSound().freeAll();
        sndFilesResetForTests();
        sndResetForTests();
        // Has to come before the close; the sound system would otherwise still hold the device.
        sndSysUseDevice(nullptr);
        // The object opened the device in start() and closes it here; callers get it to render
        // from, not to keep.
        audioDeviceClose(device_);
        fileResetForTests();
    }
    // The path is relative to the scratch folder. The one-letter default is enough for tests that
    // need a sound to be known by name but do not decode it.
    void write(const std::string& path, const std::string& text = "x") { dir_.write(path, text); }
    // The data folders watched, and the device the next sound start uses.
    AudioDevice* start() {
        // Called after the test has written its files, so they are in place when the data folders
        // are set up.
        fileDataDirInit();
        // Null if the loopback device cannot be opened, which is why the tests assert on the
        // returned pointer.
        device_ = audioDeviceOpenLoopback(kAudioRate);
        sndSysUseDevice(device_);
        // Sound itself is not started yet. The caller still sets the switches and calls init, or
        // starts it through a developer command.
        return device_;
    }

private:
    // Must stay above cwd_: members are made in this order and destroyed in the opposite one.
    vtrtest::TempDir dir_;
    vtrtest::ScopedCwd cwd_;
    // Owned here from start() until the destructor.
    AudioDevice* device_ = nullptr;
};

// Sound starts through the shell's start-up step, and the shell, the pop-up help, the developer
// commands and the map server's sound commands reach its request queue through their tables.
TEST(Wiring, SoundRequestsArriveThroughEveryTableThatPlays) {
    // Follows the requests of four different tables into the one queue. The sound thread is
    // stopped, so that the test can take the requests out itself and compare them in order.
    appInstallProgram();
    SoundScratch scratch;
    // The index reads nothing at start-up: names are enough.
    for (const char* name : {"data/sound/ogg/clue1.ogg", "data/sound/ogg/Music/Veraviri_loop.ogg"}) scratch.write(name);
    // Called after the files are written.
    ASSERT_NE(scratch.start(), nullptr);
    const SoundServices& sound = svcSound();
    // Comes before init here and in the other sound tests.
    sound.applySwitches(0, 0);
    sound.init();
    // Shows that the start-up step brought the thread up; it is stopped right afterwards.
    ASSERT_EQ(sndThreadState(), kSndThreadRunning);
    // With the thread gone, requests stay in the queue until sndTakeRequests fetches them.
    ASSERT_TRUE(sndStopThread()) << "the queue is read below, not by the thread";
    // No rotation and the origin as position, so distances to the listener are plain coordinates.
    const Mat4 camera = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    // A listener step as the main loop makes it, so that sounds with a position have something to
    // refer to.
    sound.updateListener(camera);
    // Asserted once more after the listener step, because from here on the requests must be left
    // for the test to read.
    ASSERT_TRUE(sndStopThread());

    // From this line on, each call that plays or stops adds one request, in the order of the
    // expected array below.
    popHelpServices().playSound("clue1");
    // 12 is the owner the command names; it returns as the id of the request.
    devCmdServices().playSound("clue1", 12);
    // The same owner again, this time to fade it out; it arrives as a request without a sound.
    devCmdServices().stopSound(12, 0.5f);
    // A sound command of the map server, under owner 40.
    gameCall<&GameCmdServices::play>("clue1", 40, 0.5f);
    // Stops owner 40 and so becomes the second stop request in the list.
    gameCall<&GameCmdServices::fadeOwner>(40, 2.0f);
    const int spatial[5] = {100, 100000, 1, 1, 5};
    // Music asked for by the server, under the music id that the interface uses as well.
    gameCall<&GameCmdServices::playSpatial>("Veraviri_loop", kSndIdMusic, spatial);
    // The file holds a single letter, so both flags must come from its path: the folder "Music"
    // and the ending "_loop". This is a question, not a request, and adds nothing to the queue.
    EXPECT_EQ(gameCall<&GameCmdServices::soundFlags>("Veraviri_loop"), kSndFileLoop | kSndFileMusic);
    // Also just a question; sound was started above and must not report itself as switched off.
    EXPECT_FALSE(gameCall<&GameCmdServices::soundDisabled>());
    // The interface's menu music is kept alive every frame; its clicks start afresh.
    uiSoundHooks().playSpatial("Veraviri_loop", kSoundOwnerMusic);
    // The eighth and last request, with the same id and flags as the first, though it comes
    // through another table.
    uiSoundHooks().play("clue1", kSoundOwnerInterface);

    // What is compared of a request. Names and volumes are left out.
    struct Expected {
        int32_t id;
        // Read from the request as a sound index below 0: a stop names an owner but no sound.
        bool stop;
        // Compared as a whole, so an extra flag fails as well as a missing one.
        uint16_t flags;
    };
    // One line for each of the eight calls above, in order: help, command play, command stop,
    // server play, server fade, server music, interface music, interface click. The seventh has no
    // restart flag, which is what lets the interface repeat its music request without beginning
    // the music again.
    const Expected expected[] = {
        {kSndIdInterface, false, kSndFlagRestart | kSndFlagFlat},
        {12, false, kSndFlagRestart},
        {12, true, 0},
        {40, false, kSndFlagRestart | kSndFlagNoKeepAlive},
        {40, true, 0},
        {kSndIdMusic, false, kSndFlagRestart | kSndFlagFlat},
        {kSndIdMusic, false, kSndFlagFlat},
        {kSndIdInterface, false, kSndFlagRestart | kSndFlagFlat},
    };
    // Counts the requests really found, including any beyond the expected ones.
    size_t n = 0;
    // sndTakeRequests hands over the whole list, linked through next; from then on it belongs to
    // the caller.
    for (SoundPlaySpatialInfo* r = sndTakeRequests(); r; ++n) {
        // Read before the request is destroyed below.
        SoundPlaySpatialInfo* next = r->next;
        // A surplus request is still counted and freed, but has no expectation to be compared
        // with; the count after the loop reports it.
        if (n < std::size(expected)) {
            EXPECT_EQ(r->id, expected[n].id) << n;
            EXPECT_EQ(r->sound < 0, expected[n].stop) << n;
            EXPECT_EQ(r->flags, expected[n].flags) << n;
        }
        // Each request taken from the queue has to be freed by the one who took it.
        destroySoundPlaySpatialInfo(r);
        r = next;
    }
    // Catches both too few and too many.
    EXPECT_EQ(n, std::size(expected));

    // Pretends that a definition file changed on disk, without writing one.
    sndFileChanged("sound/defs/interface.def", 1);
    // Asking takes the request: the first call says yes and clears it.
    EXPECT_TRUE(sound.takeReloadRequest());
    // So the second call says no, and one change leads to one reload.
    EXPECT_FALSE(sound.takeReloadRequest());
    // Through the table, as at the program's exit.
    sound.freeAll();
    // The index of sound files is emptied too, not just the playing sounds stopped.
    EXPECT_EQ(sndFileCount(), 0);
}

// The program's start-up installs the real channels and voices: a request made through a table
// of the shell is heard on the device once the sound thread has taken it.
TEST(Wiring, ASoundPlayedThroughTheShellIsHeard) {
    // Unlike the test before, this one leaves the sound thread running and listens to the result,
    // so it covers the path from the request to the samples.
    appInstallProgram();
    SoundScratch scratch;
    // Relative to the scratch folder, so this line has to come after SoundScratch has changed the
    // directory.
    std::filesystem::create_directories("data/sound/ogg");
    // The copy gets a name ending in "_loop", which is what makes the index treat a sound as a
    // loop. It then goes on sounding for as long as the test listens.
    std::filesystem::copy_file(std::string(VTR_TEST_DATA_DIR) + "/sound/Veraviri_tone.ogg",
                               "data/sound/ogg/Veraviri_tone_loop.ogg");
    // The test pulls the samples out of this device itself; nothing is played on a sound card.
    AudioDevice* device = scratch.start();
    ASSERT_NE(device, nullptr);
    const SoundServices& sound = svcSound();
    sound.applySwitches(0, 0);
    sound.init();
    const Mat4 camera = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    // The sum of the absolute sample values over all passes, so silence adds nothing and a wave
    // does not cancel itself out.
    double heard = 0.0;
    // Room for a twentieth of a second of 16-bit stereo: kAudioRate / 20 frames of two samples. At
    // a rate of 48000, for example, that would be 2400 frames and 4800 samples.
    std::vector<int16_t> pcm(size_t(kAudioRate / 20) * 2);
    // Sound fades in from silence over about two seconds of the thread's clock.
    for (int i = 0; i < 200 && heard < 1e6; ++i) {
        // The listener step belongs to every frame of the game, so it is repeated in every pass.
        sound.updateListener(camera);
        // Asked again in each pass under the same owner, the way a command held in a loop would.
        devCmdServices().playSound("Veraviri_tone_loop", 12);
        // The size is given in frames, not samples, hence without the factor of two.
        audioDeviceRender(device, pcm.data(), kAudioRate / 20);
        for (int16_t sample : pcm) heard += std::abs(sample);
        // Gives the sound thread time to take the request and fill its buffers. With up to 200
        // passes the test waits at least 4 seconds before it gives up; it ends sooner once enough
        // was heard.
        threadSleepMs(20);
    }
    // The loop ends either by reaching this sum or by running out of passes; this tells the two
    // apart.
    EXPECT_GE(heard, 1e6);
}

// The ambient walk goes over the world's own trackers: a placed group with a sound near the
// listener is requested on the first ambient slot, owned by its root tracker.
TEST(Wiring, AWorldSoundSphereIsRequestedOnAnAmbientSlot) {
    // Builds a world of one group with a sound, and looks at what the listener step asks for. The
    // expected values come from the group's fields and its position.
    appInstallProgram();
    // Empties the world, so that the count of requests at the end is about this one group.
    groupResetWorld();
    SoundScratch scratch;
    scratch.write("data/sound/ogg/Veraviri_rain_loop.ogg");
    ASSERT_NE(scratch.start(), nullptr);
    // Made by the test kit as a cube; its size plays no part in the sound's reach, which is set
    // below.
    GroupDef* fountain = vtrtest::kitCube("grp_Fountain", 2.0f);
    // The flag marks the definition as one that carries a sound.
    fountain->stateFlags |= kGroupStateSound;
    // Given without folder or extension; the sound index finds the file by its name.
    groupSetString(&fountain->soundName, "Veraviri_rain_loop");
    fountain->soundVolume = 128;
    // The radius up to which the sound is heard; it returns as the outer radius of the request.
    fountain->soundRadius = 100.0f;
    // Called after the fields are set, so the finished definition includes the sound.
    vtrtest::kitFinish(fountain);
    // Placed 30 units along x, well within the radius of 100 around a listener at the origin. The
    // returned tracker is the owner that the request has to name.
    DefTracker* root = vtrtest::kitRoot(fountain, 30.0f, 0.0f, 0.0f);
    const SoundServices& sound = svcSound();
    sound.applySwitches(0, 0);
    sound.init();
    const Mat4 camera = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    // This step runs with the thread alive; what it asks for is thrown away below.
    sound.updateListener(camera);
    ASSERT_TRUE(sndStopThread()) << "the queue is read below, not by the thread";
    // Empties the queue of whatever the first step and the start-up left, so that the next step is
    // judged by itself. The requests are freed one by one, as in the other sound tests.
    for (SoundPlaySpatialInfo* r = sndTakeRequests(); r;) {
        SoundPlaySpatialInfo* next = r->next;
        destroySoundPlaySpatialInfo(r);
        r = next;
    }
    // The step under test: with the thread stopped, its requests wait in the queue.
    sound.updateListener(camera);
    // Counted in the loop's head, once for each request taken.
    int requests = 0;
    for (SoundPlaySpatialInfo* r = sndTakeRequests(); r; ++requests) {
        SoundPlaySpatialInfo* next = r->next;
        // The id of the first ambient slot, since no other world sound competes for one.
        EXPECT_EQ(r->id, kSndIdAmbientSlot);
        // Compared as a pointer: the owner has to be this very tracker.
        EXPECT_EQ(r->owner, root);
        // The sound comes from where the group was placed, not from the listener.
        EXPECT_FLOAT_EQ(r->position[0], 30.0f);
        // The listener at a distance of 30 is inside this radius as well.
        EXPECT_FLOAT_EQ(r->innerRadius, 55.0f);
        EXPECT_FLOAT_EQ(r->outerRadius, 100.0f);
        destroySoundPlaySpatialInfo(r);
        r = next;
    }
    // One group, one request: the same sound must not be asked for twice in a step.
    EXPECT_EQ(requests, 1);
    sound.freeAll();
    // Takes the group out of the world again, as later tests share it.
    groupResetWorld();
}

// The sound commands' members act on the sound system: user volumes, the mute mask, and sound
// switched off and on again.
TEST(Wiring, SoundCommandsSetVolumesMuteAndSwitchSoundOff) {
    // Three things in turn: volumes, muting, and switching sound off and on. The first two need no
    // sound thread; the last one needs files and a device, so the scratch folder is made in
    // between.
    appInstallProgram();
    const DevCmdServices& dev = devCmdServices();
    // The developer command's category numbers differ in kind from the volume classes, so the
    // table pairs them: 0 effects, 1 music, 2 voice-over.
    const struct {
        int category;
        // What is passed in, and what the class must hold afterwards.
        float value, user;
        int volumeClass;
    } volumes[] = {{0, 0.3f, 0.3f, kSndClassEffects}, {1, 0.7f, 0.7f, kSndClassMusic},
                   {2, NAN, 0.0f, kSndClassVoiceOver}, {1, INFINITY, 1.0f, kSndClassMusic}};
    // Ordinary values go through unchanged. A value that is not a number becomes 0, and infinity
    // becomes 1, so the stored volume stays in the range from 0 to 1.
    for (const auto& v : volumes) {
        // Music is set twice in this table, first to 0.7 and later to 1; each pass checks its own
        // value.
        dev.setVolume(v.category, v.value);
        // user is atomic, because the sound thread may read it at the same time, hence the load.
        EXPECT_FLOAT_EQ(sndVolumeClass(v.volumeClass).user.load(), v.user) << v.category;
    }
    // Types here are numbers in the manner of the console command.
    dev.muteType(7, true);
    // Takes one type back out of what the call before has muted.
    dev.muteType(1, false);
    // 62 is 111110 in binary: of the low six bits, the lowest is clear after the second call and
    // the others are still set.
    EXPECT_EQ(sndMuteMask(), 62);
    // Undoes the rest, so no type stays muted for the tests that follow.
    dev.muteType(7, false);
    EXPECT_EQ(sndMuteMask(), 0);

    // Made after the volume checks, because its constructor sets all three volumes.
    SoundScratch scratch;
    scratch.write("data/sound/ogg/clue1.ogg");
    // Sound is not started by init in this test; the switch below does it.
    ASSERT_NE(scratch.start(), nullptr);
    // From here on sound is refused, not merely silent.
    dev.soundDisable(true);
    // Fails although the file exists, so it is the switch that says no.
    EXPECT_FALSE(sndPlay("clue1", 5));
    // The thread is ended as well, not left running without work.
    EXPECT_EQ(sndThreadState(), kSndThreadIdle);
    // Switching it on again has to bring back everything by itself: thread, device and index.
    dev.soundDisable(false);
    EXPECT_EQ(sndThreadState(), kSndThreadRunning);
    // An index of 0 or more means found. The test called no init, so the index can only come from
    // switching sound on.
    EXPECT_GE(sndFindSound("clue1"), 0) << "the index was built again";
    // Back to the values that the scratch folder's constructor uses.
    sndSetUserVolume(kSndClassEffects, 0.6f);
    sndSetUserVolume(kSndClassMusic, 0.6f);
    sndSetUserVolume(kSndClassVoiceOver, 0.8f);
}

// Sound's instance groups are read by the program's reader it installs in the sound host.
TEST(Wiring, SoundGroupsAreReadThroughTheHost) {
    // Checks a reader that lives outside the sound code: the sound system asks its host table to
    // load the groups, and the program's function answers.
    appInstallProgram();
    SoundScratch scratch;
    scratch.write("data/sound/ogg/clue1.ogg");
    // One group with a limit of two instances and a single member, in the text form the definition
    // files use.
    scratch.write("data/sound/defs/interface.def", "Group Clues\n{\n\tmaxInstances 2\n\tSounds clue1\n}\n");
    ASSERT_NE(scratch.start(), nullptr);
    svcSound().applySwitches(0, 0);
    // The groups are read during this step, together with the index.
    svcSound().init();
    // The thread is stopped, so that the groups and the index hold still while they are looked at.
    ASSERT_TRUE(sndStopThread());
    // Exactly the one group of the file.
    ASSERT_EQ(sndGroupCount(), 1);
    // Looks the file up by the name the definition uses for it.
    const SoundFile* clue = sndFindSoundFile("clue1");
    ASSERT_NE(clue, nullptr);
    // The file points to the group object itself, so the limit is found from the sound without a
    // search by name.
    ASSERT_EQ(clue->group, sndGroupAt(0));
    EXPECT_STREQ(clue->group->name, "Clues");
    EXPECT_EQ(clue->group->maxInstances, 2);
    svcSound().freeAll();
    // Freed through the host table too; a group left behind would be counted here.
    EXPECT_EQ(sndGroupCount(), 0);
}

// The sound volumes follow the loading screen: the other classes are silent right after a draw.
TEST(Wiring, SoundFadesWithTheLoadingScreen) {
    appInstallProgram();
    // The state is shared by the whole process and is restored below.
    const int savedState = g_frame.gameState;
    // Starts a loading screen, as logging in does.
    loadScreenStart(kLoginBackground);
    g_frame.gameState = 3;  // loading
    // The fade is measured from the latest draw, so the screen has to be drawn right before the
    // question.
    loadScreenDraw();
    // Zero is full silence for these classes. The question goes through the sound host's table,
    // which is the wiring under test.
    EXPECT_FLOAT_EQ(sndHost().loadScreenFade(false), 0.0f);
    g_frame.gameState = savedState;
    // Drops the loading screen and the atlas entries its drawing asked for.
    loadScreenResetForTests();
    atlasResetForTests();
}

// The frame's 2-D stage is the renderer's screen-text request: while it hands the sprites to the
// render thread, the loading screen reads it as busy.
std::vector<bool>& busyWhileSending() {
    // Outside the test because the sprite source consists of plain functions that cannot capture a
    // local.
    static std::vector<bool> seen;
    return seen;
}

// The flag is true just while the sprites are being sent, so it has to be read from inside the
// sending. The test puts in a sprite source that asks for it at the moment its sprite is fetched.
TEST(Wiring, TheLoadingScreenWaitsWhileTheScreenTextIsSent) {
    appInstallProgram();
    // Tested first, as the callback below calls it without looking.
    ASSERT_NE(loadScreenUiHooks().screenTextBusy, nullptr);
    // A copy of the installed source, put back after the frame stage has run.
    const RdrSpriteSource interfaceSource = rdrSpriteSource();
    busyWhileSending().clear();
    RdrSpriteSource source;
    // A source of one sprite: index 0 is given back as it is, and from 1 on the answer is -1,
    // which ends the walk.
    source.next = [](int i) { return i < 1 ? i : -1; };
    source.get = [](int, RdrSprite* out) {
        // The reading that matters: taken while the renderer is in the middle of collecting
        // sprites.
        busyWhileSending().push_back(loadScreenUiHooks().screenTextBusy());
        *out = RdrSprite{};
        // Gives the sprite an area of 8 by 8, so it is not empty.
        out->x1 = out->y1 = 8;
        // Says that the record was filled.
        return true;
    };
    rdrSetSpriteSource(source);
    // The recorder stands in for the render thread's queue, so the commands are taken up without a
    // graphics device.
    gfxtest::queueRecorderStart();
    // The request the graphics frame makes for its 2-D stage.
    gfxUpperHooks().fontRender(0, 0);
    gfxtest::queueRecorderStop();
    rdrSetSpriteSource(interfaceSource);
    // Exactly one entry and that one true: the sprite was fetched once, while the stage was marked
    // busy.
    EXPECT_EQ(busyWhileSending(), std::vector<bool>{true});
    // Cleared again at the end of the request; otherwise a loading screen would go on waiting.
    EXPECT_FALSE(loadScreenUiHooks().screenTextBusy());
}

// The shell's frame step draws the graphics frame: the debug text the shell, the entities, the
// render thread's tweak menu and its thumbnail labels print reaches the frame's text list, and the
// frame sends it.
std::vector<int>& frameCommands() {
    // Filled by the recorder's callback, which is a plain function here.
    static std::vector<int> ids;
    return ids;
}
// -1 means that no text command was seen, which cannot be confused with a command that carries no
// texts.
int32_t g_textCount = -1;

// Prints one line through each of four tables, draws a frame through the shell's table and looks
// at the commands it queued: their order and the number of texts sent.
TEST(Wiring, TheShellsFrameStepDrawsTheGraphicsFrame) {
    appInstallProgram();
    // Text left by an earlier test would raise the count of four.
    debugTextClear();
    // Started before the printing, so that the whole frame is recorded.
    gfxtest::queueRecorderStart();
    // The four lines go through four different owners' tables and must end up in the same list.
    svcGraphics().xyprint(1, 2, 0xff0000ffu, "shell");
    entSvcGraphics().xyprintf(3, 4, "entity");
    rtHooks().tweakText(10, 20, 1, 2, 3, "tweak");
    rtHooks().debugText(5, 6, "Color");
    // The frame as the main loop asks for it.
    svcGraphics().updateFrame();
    gfxtest::queueRecorderTake([](int command, const unsigned char* payload, std::size_t size) {
        frameCommands().push_back(command);
        // The first four bytes of this command's payload are the number of texts. The size is
        // tested before they are read.
        if (command == 25 && size >= 4) std::memcpy(&g_textCount, payload, 4);
    });
    gfxtest::queueRecorderStop();
    const std::vector<int>& ids = frameCommands();
    // The place of a command's first appearance, or the length of the list if it was not sent. A
    // missing command therefore sorts behind all the others.
    auto position = [&](int id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    // Compared with the length first: the test below needs the command to have been sent.
    ASSERT_NE(position(76), std::ptrdiff_t(ids.size())) << "the frame settings go first";
    EXPECT_EQ(position(76), 0);
    // Compares first appearances, so later repeats of either command do not matter.
    EXPECT_LT(position(6), position(4)) << "the view is set before it is cleared";
    // A frame without the text command would pass this line, as its place would be the end of the
    // list; the count below is then still -1 and fails.
    EXPECT_LT(position(4), position(25)) << "the 3-D view before the 2-D stage";
    // One for each of the four prints above.
    EXPECT_EQ(g_textCount, 4);
    // Sending the texts empties the list, so a line has to be printed again for the next frame.
    EXPECT_EQ(debugTextCount(), 0);
}

// With bloom and ambient occlusion on, the shell's frame draws the main view into the graphics
// frame's scene target, sets up and draws the occlusion after its opaque models, and hands that
// target to the post-processing chain once the window is the target again.
TEST(Wiring, TheShellsFramePostprocessesTheSceneTargetAndAsksForOcclusion) {
    // Looks at a chosen few of the render commands and at their order. The commands appear by
    // number, and the expected run below reads: make the target, draw into it, set up and draw the
    // occlusion, go back to the window, post-process, and the window again.
    appInstallProgram();
    // Four pieces of shared state are changed for this test and are all put back at the end.
    const FrameValues savedFrame = g_frame;
    const uint32_t savedFeatures = rdrFeaturesEnabled;
    const int savedStrength = gfxLiveSettings().ambientStrength;
    // The playing state: the frame then draws the main view of the game.
    g_frame.gameState = kGameModePlay;
    // Assigned, not added: features besides these two would bring further targets and commands
    // into the run.
    rdrFeaturesEnabled = kGfxFeatureBloom | kGfxFeatureAmbient;
    // An odd value that can be recognised in the payload later.
    gfxLiveSettings().ambientStrength = 3;
    // The scene target takes its size from the window, and there is no real one here.
    windowSetForcedSize(640, 480);
    // What is kept of a command. target stays null and strength -1 for commands that do not carry
    // them.
    struct Sent {
        int id;
        const void* target;
        int strength;
    };
    // Static, so the recorder's plain callback can reach it; it is cleared at once in case the
    // test runs more than once.
    static std::vector<Sent> sent;
    sent.clear();
    gfxtest::queueRecorderStart();
    svcGraphics().updateFrame();
    gfxtest::queueRecorderTake([](int command, const unsigned char* payload, std::size_t size) {
        Sent s{command, nullptr, -1};
        // 31, 33 and 98 all begin with the target.
        if ((command == 31 || command == 33 || command == 98) && size >= sizeof(void*)) std::memcpy(&s.target, payload, sizeof(void*));
        // The strength sits in byte 12 of this payload, so at least 13 bytes must be there.
        if (command == 94 && size >= 13) s.strength = payload[12];
        // Other commands of the frame are dropped, which leaves a list short enough to be compared
        // as a whole.
        if (command == 31 || command == 32 || command == 33 || command == 94 || command == 95 || command == 98) sent.push_back(s);
    });
    gfxtest::queueRecorderStop();
    // The target exists once the frame has run; the checks below compare against its address.
    ASSERT_NE(gfxMainBufferScene(), nullptr);
    // Secondary views may make targets and come back to the window first: the main view's run
    // starts where its target is made.
    const auto from = std::find_if(sent.begin(), sent.end(), [](const Sent& s) { return s.id == 33 && s.target == gfxMainBufferScene(); });
    // Without the command that makes the target there would be no start for the run.
    ASSERT_NE(from, sent.end()) << "the scene target is made";
    std::vector<int> run;
    // From the start found to the end of the list, as bare numbers.
    for (auto it = from; it != sent.end(); ++it) run.push_back(it->id);
    // 94 and 95, the occlusion, stand between 31, which makes the scene the target, and 32, which
    // returns to the window. 98 follows after that, because the chain reads the scene target,
    // which must not be the one being drawn to.
    EXPECT_EQ(run, (std::vector<int>{33, 31, 94, 95, 32, 98, 32}));
    for (auto it = from; it != sent.end(); ++it) {
        // Both commands have to name the scene target: the one that draws into it and the one that
        // reads from it.
        if (it->id == 31 || it->id == 98) {
            EXPECT_EQ(it->target, gfxMainBufferScene()) << it->id;
        }
        // Here the settings' value must have come through to the render command.
        if (it->id == 94) {
            EXPECT_EQ(it->strength, 3);
        }
    }
    // Releases what the frame's passes set up, before the sizes and features they were made for
    // change back.
    gfxPassesReset();
    windowClearForcedSize();
    gfxLiveSettings().ambientStrength = savedStrength;
    rdrFeaturesEnabled = savedFeatures;
    g_frame = savedFrame;
}

// A view of the shell's frame runs the steps its owners fill: it starts with empty entity-light
// and matrix pools, gives the entities their graphics pass in the game modes and counts the
// player's recharge down outside them, and its 2-D stage runs the door fade, which a frame
// without a map link clears.
TEST(Wiring, TheFramesViewRunsTheStepsItsOwnersFill) {
    // One frame is drawn in each of two states. Before it, the pools, the fade and the counter are
    // set to values that a frame has to change, so that a step which did not run shows.
    appInstallProgram();
    const FrameValues savedFrame = g_frame;
    const float savedStep = frameTimeStep;
    // A whole entity with player data, since the recharge step works on the controlled player's
    // timers.
    Entity* player = entCreate();
    ASSERT_NE(player, nullptr);
    // Makes the player's part of the entity, including the power information used below.
    entInitPlayerVars(kEntKindPlayer, player);
    // The frame finds the player through this pointer, so it has to be taken back before the
    // entity goes.
    playerSetEnt(player);
    ASSERT_NE(player->powerInfo, nullptr);
    // A timer of one second on the power given by 0, 1 and 2; the same three numbers find it again
    // later.
    powerInfo_SetRecharge(player->powerInfo, 0, 1, 2, 1.0f);

    // The expectations for one game state.
    struct Case {
        int gameState;
        float rechargeLeft;  // after one frame that follows a frame of half a second
        int drawn;           // the entity pass's count; -1 when it did not run
    };
    // The order matters, as both cases share the timer. The first frame counts it down from 1.0 to
    // 0.5; the second, in the playing state, must leave it at 0.5, because there this step does
    // not do the counting.
    for (const Case c : {Case{0, 0.5f, -1}, Case{kGameModePlay, 0.5f, 0}}) {
        g_frame.gameState = c.gameState;
        // Half a second, as 30 of these units make one.
        frameTimeStep = 15;
        // Stays at -1 if the entity pass does not run; a pass that ran and drew nothing leaves 0.
        entGfxFrame().drawn = -1;
        // Puts one light into the pool, so that finding it empty afterwards means something.
        ASSERT_NE(entLightAlloc(), nullptr);
        // A fade that is half up, with no map link to explain it.
        dooranim_SetFade(60);
        // The frame's commands need a queue to go to. Their content does not matter in this test.
        gfxtest::queueRecorderStart();
        svcGraphics().updateFrame();
        // Takes the commands and ignores them, which leaves the queue empty.
        gfxtest::queueRecorderTake([](int, const unsigned char*, std::size_t) {});
        gfxtest::queueRecorderStop();
        renderQueueFrameDone();  // what the render thread says once it has shown the frame
        // Looked up again after the frame, since the step may change the list of timers.
        const PowerRechargeTimer* t = powerInfo_FindRecharge(player->powerInfo, 0, 1, 2);
        ASSERT_NE(t, nullptr) << c.gameState;
        // 1.0 - 0.5 = 0.5 after the first case, and unchanged after the second.
        EXPECT_FLOAT_EQ(t->fRechargeLeft, c.rechargeLeft) << c.gameState;
        // Zero rather than -1 in the playing state: the pass ran, but there was nothing for it to
        // draw.
        EXPECT_EQ(entGfxFrame().drawn, c.drawn) << c.gameState;
        // The light allocated above has been given back at the start of the view.
        EXPECT_EQ(entLightPoolCount(), 0) << c.gameState;
        EXPECT_EQ(dooranim_CurrentFade(), 0) << c.gameState;
    }
    // The rest undoes the changes to state the whole process shares.
    frameTimeStep = savedStep;
    g_frame = savedFrame;
    gfxPassesReset();
    // Comes before the entities are reset, so that no pointer to a freed player remains.
    playerSetEnt(nullptr);
    entResetForTests();
}

// The stencil light comes down at 45 degrees from the sun's side while the sun stands high, and
// the stencil shadows are darkened only in shadow mode 1.
TEST(Wiring, TheFramesStencilShadowStepsAreTheRenderers) {
    // The first half checks the direction of the light, the second the command that darkens the
    // shadows; both go through the frame's table.
    appInstallProgram();
    // Copied number by number, because an array cannot be initialised from another one.
    const Vec4 savedSun = {sun_light.direction[0], sun_light.direction[1], sun_light.direction[2], sun_light.direction[3]};
    Mat4 savedView;
    // The camera's view matrix is replaced as well and needs its own copy.
    std::memcpy(savedView, gfxFrameCamera().viewMatrix, sizeof savedView);
    // A direction of length 1 (0.36 + 0.64 = 1) that points steeply up and towards +x.
    setVec3(sun_light.direction, 0.6f, 0.8f, 0.0f);
    // With this view the direction in view space is the same as in the world.
    identityMat4(gfxFrameCamera().viewMatrix);
    gfxFrameSteps().shadowLightDir();
    // The sine and the cosine of 45 degrees. The sun's horizontal part (0.6, 0) says only "from
    // +x"; with the height set to 45 degrees the sun's side is (k, k, 0), and the light travels
    // the opposite way, (-k, -k, 0).
    const float k = std::sqrt(0.5f);
    EXPECT_NEAR(shadowLight().dir[0], -k, 1e-5f);
    // The sun itself stands steeper, at 0.8. The renderer's light does not follow it beyond 45
    // degrees, which keeps the shadows from shrinking under their casters.
    EXPECT_NEAR(shadowLight().dir[1], -k, 1e-5f);
    EXPECT_NEAR(shadowLight().dir[2], 0.0f, 1e-5f);
    // Equal to the world direction because of the identity view.
    EXPECT_NEAR(shadowLight().dirView[0], -k, 1e-5f);
    // Put back before the second half, which does not need the sun.
    copyVec4(sun_light.direction, savedSun);
    std::memcpy(gfxFrameCamera().viewMatrix, savedView, sizeof savedView);

    const int savedMode = g_gameVars.shadowMode;
    // Mode 2 serves as the counterexample: the step is called, but must send nothing.
    for (const int mode : {1, 2}) {
        g_gameVars.shadowMode = mode;
        // Starts at 0 in each pass.
        int finishes = 0;
        gfxtest::queueRecorderStart();
        gfxFrameSteps().stencilShadowFinish();
        // Counts one kind of command; the comparison gives 1 or 0, which is added.
        gfxtest::queueRecorderTake([&finishes](int id, const unsigned char*, std::size_t) { finishes += id == RDRCMD_STENCIL_SHADOW_FINISH; });
        gfxtest::queueRecorderStop();
        // Exactly one in mode 1, so the shadows are not darkened twice.
        EXPECT_EQ(finishes, mode == 1 ? 1 : 0) << "shadow mode " << mode;
    }
    g_gameVars.shadowMode = savedMode;
}

// The shell's and the game start's scene reset are the graphics frame's: the render thread's
// default state is restored and the default scene is the world's scene again.
// A model's collision triangles freed tell the world queries, which drop the boxes they kept.
TEST(Wiring, FreedCollisionTrianglesReachTheWorldQueries) {
    // This hook is a single function pointer and not a member of a table, so kRows does not cover
    // it and it needs a test of its own.
    appInstallProgram();
    // Compares the function itself. Without the hook the world queries would go on using boxes of
    // triangles that no longer exist.
    EXPECT_EQ(modelCtrisFreedHook(), &collForgetModelBoxes);
}

// The same reset is installed in two tables, for the shell and for the start of a game. Both are
// run, each from a world without a scene, and must lead to the same result.
TEST(Wiring, TheSceneResetLoadsTheDefaultScene) {
    appInstallProgram();
    // An empty game folder, so the name of the scene is what is checked and not the content of a
    // file.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    // The members are plain function pointers, so a list of them can be run through.
    for (void (*reset)() : {svcGraphics().resetScene, gameStartServices().resetScene}) {
        // In each pass, so that the second cannot pass on the scene that the first has loaded.
        sceneResetForTests();
        // The commands of this pass alone.
        std::vector<int> ids;
        gfxtest::queueRecorderStart();
        // Called through the pointer taken from the table.
        reset();
        // Keeps the numbers; the payloads are of no interest here.
        gfxtest::queueRecorderTake([&ids](int command, const unsigned char*, std::size_t) { ids.push_back(command); });
        gfxtest::queueRecorderStop();
        // Searched for anywhere in the list, as the reset may send other commands around it.
        EXPECT_NE(std::find(ids.begin(), ids.end(), 8), ids.end()) << "the render thread's default state";
        // The name by which the world knows its current scene after the reset.
        EXPECT_STREQ(sceneFileName(), "scenes/default_scene.txt");
    }
    // Leaves no scene behind.
    sceneResetForTests();
    fileResetForTests();  // the next test's game folder is another one
}

// The costume code picks a body type's texture variant by asking the entity's texture table,
// which the renderer answers from its library.
TEST(Wiring, CostumeTextureVariantsAreThoseTheLibraryHas) {
    // Small texture files are written, the library reads their headers, and the costume code then
    // asks which names exist. The answers show the three cases: a variant, only the plain texture,
    // and neither.
    appInstallProgram();
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    // "player/SM_Chest_Scales" has the prefix of a body type, while "player/Chest_Plain" has none
    // and no variant beside it.
    for (const char* name : {"system/white", "player/SM_Chest_Scales", "player/Chest_Plain"}) {
        // The smallest block-compressed picture, 4 by 4 texels; only its presence matters.
        textest::Header header;
        header.width = header.height = 4;
        // Relative to the scratch folder, where the library looks for its files.
        const std::string path = std::string("texture_library/") + name + ".texture";
        // The folders are made first, since writing a file does not create them.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        textest::writeFile(path, textest::textureFile(header, name, {},
                                                     textest::ddsPayload(textest::dxt(textest::kFourDxt1), 4, 4, 1,
                                                                         textest::counting(8))));
    }
    // Must have found something, or the questions below would all be answered by the fallback.
    ASSERT_GT(texLoadHeaders(), 0);
    // A costume with all the body parts; only the body type is used.
    Costume* costume = costume_Create(bodyPartCount());
    costume->bodyType = 0;  // "SM" textures
    // The variant exists, so the name comes back with the prefix.
    EXPECT_EQ(costume_BodyTypeTexture(costume, "Chest_Scales"), "SM_Chest_Scales");
    // There is no "SM_Chest_Plain", so the plain name is used.
    EXPECT_EQ(costume_BodyTypeTexture(costume, "Chest_Plain"), "Chest_Plain");
    // Neither exists. The name is returned unchanged rather than empty, so the caller still has
    // something to ask for.
    EXPECT_EQ(costume_BodyTypeTexture(costume, "Chest_Missing"), "Chest_Missing");
    costume_Destroy(costume);
    // The library would otherwise go on listing files of a folder that is about to be removed.
    texLibraryResetForTests();
}

// The interface's frame step reads player movement through the program's wiring: the server's
// shell-disabled bit keeps the game view, and the sync switches raise the game view's notice.
TEST(Wiring, TheInterfaceStepReadsPlayerMovement) {
    // Sets the movement state that the interface is meant to notice and runs its frame step; the
    // texts it prints are caught in place of the real line printer.
    appInstallProgram();
    std::vector<std::string> lines;
    // The printing slot is a plain function and cannot capture the local vector, so it goes
    // through this pointer. It is valid until the end of the test, before which the slots are
    // restored.
    static std::vector<std::string>* s_lines = nullptr;
    // Set anew at each run, since the vector is a new one each time.
    s_lines = &lines;
    UiStepSlots slots = uiStepSlots();
    // Taken before the change, for the restoring below.
    const UiStepSlots saved = slots;
    // Keeps the message key and drops position, size and colours.
    slots.printLine = [](int, float, float, float, float, uint32_t, uint32_t, const char* key) { s_lines->push_back(key); };
    // One slot is replaced; the others stay the program's own.
    uiSetStepSlots(slots);
    // Saved as a whole, as two switches in it are changed.
    const ControlSettings settings = g_controlState.settings;

    // Starts from a menu that is not the game view, so that being forced there is visible.
    menuSetLogin();
    // One step with nothing set lets the login menu settle.
    serve_menus();
    // The bit that the server sends to keep the player out of the other menus.
    movementState().block.flags |= kBlockShellDisabled;
    // Asks for a menu while that bit is set.
    start_menu(MENU_ORIGIN);
    // -1 stands for no pending request: the switch was dropped, not put off.
    EXPECT_EQ(menuRequested(), -1) << "a switch is refused while the shell is disabled";
    // Not syncing, while prediction is still on; the wording of the notice depends on both.
    g_controlState.settings.nosync = 1;
    g_controlState.settings.predict = 1;
    // The same step brings back the game view and prints the notice.
    serve_menus();
    EXPECT_EQ(menuCurrent(), MENU_GAME) << "the game view is forced";
    // Looked for among all printed lines, because the step may print others.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "not syncing to server"), lines.end());
    // Removes the first notice, so that the next search cannot find it again.
    lines.clear();
    // Now neither prediction nor syncing, which has a text of its own.
    g_controlState.settings.predict = 0;
    serve_menus();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "not predicting movement or syncing to server"), lines.end());

    // Clears this one bit and leaves the others of the block alone.
    movementState().block.flags &= ~kBlockShellDisabled;
    g_controlState.settings = settings;
    // Has to happen before lines goes out of scope, as the replaced slot writes into it.
    uiSetStepSlots(saved);
    menuSetLogin();
}

// A server announcement reaches the interface effects and is drawn by the real frame step; the
// loading screen chooses its tip through the interface; the follow layer's arrival action and the
// frame step's idle, countdown, effect and cursor slots are the modules' own.
TEST(Wiring, AnnouncementsTipsAndWorldClicksRunThroughTheInstalls) {
    // Two kinds of checks: some slots are compared with the functions of their modules, and the
    // announcements are followed from the server's table to what the interface shows.
    appInstallProgram();
    // A reference to the live slots, not a copy.
    const UiStepSlots& slots = uiStepSlots();
    // Comparing the address is enough where the function has tests of its own; what could go wrong
    // here is the install.
    EXPECT_EQ(slots.afkCheck, &afkCheck);
    EXPECT_EQ(slots.countdownDisplay, &countdownDisplay);
    EXPECT_EQ(slots.fxUpdateAll, &uiFx_UpdateAll);
    EXPECT_EQ(slots.handleCursor, &handleCursor);
    // The follow layer knows the widgets only through this member, so that arriving at an object
    // leads to the right action.
    EXPECT_EQ(followHooks().worldObjectAction, &worldObjectArrived);

    // The game view is drawn for a player, so one has to exist.
    Entity* player = entCreate();
    ASSERT_TRUE(player);
    playerSetEnt(player);
    // Put in a queue at first, not drawn at once; the frame step below brings it up.
    commGameCmdServices().attentionText("Veraviri rises", 0x00ff0000u, 0);
    commGameCmdServices().priorityAlert("Veraviri alert", 0xff0000ffu);
    // Both are waiting before any frame has run.
    EXPECT_EQ(attentionTextCount(), 1);
    EXPECT_EQ(priorityAlertCount(), 1);
    // The announcements are drawn in the game view, not over the login menu.
    menuSetGame();
    // A single frame step is enough for both effects.
    serve_menus();
    EXPECT_EQ(fadingTextCount(), 1) << "the front announcement started its text";
    // An age above 0 shows that the step really ran over the alert.
    EXPECT_GT(priorityAlertGet(0)->age, 0) << "the alert is shown and ageing";

    // Forgets a tip chosen earlier, so the text below must come from the next call.
    idleResetForTests();
    // Through the loading screen's table, which the interface fills.
    loadScreenUiHooks().tipsLoad();
    // Any text will do, since the choice of the tip may vary.
    EXPECT_STRNE(loadingTipText(), "");
    EXPECT_TRUE(loadScreenUiHooks().tipsEnabled());

    // Removes what was announced here, before the player it was shown to goes.
    uiFx_ClearAll();
    idleResetForTests();
    playerResetForTests();
    entResetForTests();
    menuSetLogin();
}

// The loading screen draws through the interface: its pictures are sprites of the frame's list,
// and its whole-screen clip comes off again.
TEST(Wiring, TheLoadingScreenDrawsThroughTheInterface) {
    // The loading screen belongs to the graphics and does not know the interface; each call here
    // goes through the table that connects them, and the effect is looked up on the interface's
    // side.
    appInstallProgram();
    // Chosen so that a picture of 512 by 384, drawn at twice its size, covers the screen.
    windowSetForcedSize(1024, 768);
    // The sprites are counted below, so the list must start empty.
    spriteListReset();
    // A baseline instead of zero, as other clips may be in place.
    const int clips = clipperGetCount();
    const LoadScreenUiHooks& load = loadScreenUiHooks();
    load.clipFullScreen();
    // The box is read from the top of the stack next, so the push has to have worked.
    ASSERT_EQ(clipperGetCount(), clips + 1);
    // In pixels, and covering the whole window from its corner.
    const UIBox& box = clipperGetCurrent()->box;
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(box.y, 0);
    EXPECT_EQ(box.width, 1024);
    EXPECT_EQ(box.height, 768);
    // Filled in by hand with a size, so that no file has to be loaded.
    AtlasTex picture{};
    picture.width = 512;
    picture.height = 384;
    picture.name = "Veraviri_loading";
    // Scaled by 2 in both directions: 512 * 2 = 1024 and 384 * 2 = 768.
    load.sprite(&picture, 0, 0, 6000, 2, 2, 0xffffffffu);
    // Each full-screen clip must be taken off again, or everything drawn later would be clipped by
    // it.
    load.clipPop();
    // Back at the baseline.
    EXPECT_EQ(clipperGetCount(), clips);
    // One call, one sprite.
    ASSERT_EQ(spriteListCount(), 1);
    const SpriteRecord* sprite = spriteListGet(spriteListNext(0));
    // The list keeps the pointer to the picture, so the picture has to live until the list is
    // cleared.
    EXPECT_EQ(sprite->atlasTexture, &picture);
    // The width on the screen, measured between the two edges of the sprite.
    EXPECT_FLOAT_EQ(sprite->x1 - sprite->x0, 1024.0f) << "stretched over the reference screen";
    // The member for menus is checked in passing.
    load.startMenu(MENU_ORIGIN);
    EXPECT_EQ(menuRequested(), MENU_ORIGIN);
    // Empties the sprite list through the frame's table. It also drops the pointer to the local
    // picture.
    gfxUpperHooks().clearSpriteCounters();
    EXPECT_EQ(spriteListCount(), 0);
    // Withdraws the menu requested above.
    menuSetLogin();
    windowClearForcedSize();
}

// The window offers its events to the input method first: a composition lands in the focused
// edit box, underlined, and the committed result replaces it.
TEST(Wiring, TheWindowsTextEventsReachTheFocusedEditBox) {
    // The events are given to the window as the platform would give them, and the result is read
    // from the edit box.
    appInstallProgram();
    UIEdit* box = uiEditCreateSimple();
    // Text goes to whichever box has the focus, so taking it must succeed; 1 says that it did.
    ASSERT_EQ(uiEditTakeFocus(box), 1);
    // Zeroed first, so that the fields not set below are empty.
    PlatEvent e = {};
    // An input method sends this kind while the user is still composing.
    e.kind = PlatEventKind::TextEditing;
    // One character of three bytes in UTF-8; snprintf also writes the final zero and keeps within
    // the field.
    std::snprintf(e.text, sizeof e.text, "%s", "\xe3\x81\x8b");
    winProcessEvent(&e);
    // The mark of a text that is not yet final.
    EXPECT_TRUE(box->lines[0]->highlightOn);
    // The same event is used again with another kind: now the text is committed.
    e.kind = PlatEventKind::Text;
    std::snprintf(e.text, sizeof e.text, "%s", "\xe5\x8a\xa0");
    winProcessEvent(&e);
    // Just the committed character. Had the composition stayed, there would be two.
    EXPECT_STREQ(uiEditGetUTF8TextTemp(box), "\xe5\x8a\xa0");
    // The underline goes with the composition.
    EXPECT_FALSE(box->lines[0]->highlightOn);
    // Given back before the box is destroyed, so the focus does not stay on a box that is gone.
    uiEditReturnFocus(box);
    uiEditDestroy(box);
}

// The characters name their icons; the program's wiring answers them from the interface atlas,
// with its white for a name the atlas lacks.
TEST(Wiring, CharacterIconsAreAtlasEntries) {
    // The character code asks for icons by bare names through its table.
    appInstallProgram();
    // Asked for without an extension.
    AtlasTex* icon = charServices().atlasLoadTexture("Veraviri_icon");
    ASSERT_NE(icon, nullptr);
    // The same entry, compared by address: the name with ".tga" and the name without lead to one
    // picture.
    EXPECT_EQ(icon, atlasLoadTexture("Veraviri_icon.tga"));
    ASSERT_NE(charServices().defaultTexture(), nullptr);
    // A usable picture, so an icon that is missing is still drawn.
    EXPECT_STREQ(charServices().defaultTexture()->name, "white");
}

// The settings store reads an old record and the graphics frame's upgrade turns it into the
// current one; applying it sends it back to the store.
TEST(Wiring, TheSettingsStoreUpgradesThroughTheGraphicsFrame) {
    // Goes from the stored values through loading and the upgrade to the live settings, and back
    // into the store. The protocol code holds the record, while the graphics code knows how to
    // convert it; the tables bring the two together.
    appInstallProgram();
    // The values are read and written in a folder of the test's own, which leaves the user's
    // settings alone.
    vtrtest::ScopedSettingsFolder folder;
    // Forgets a record held in memory, so that the load really reads.
    gameSettingsResetForTests();
    // A version older than the current one is what calls for the upgrade.
    regSetAppString("3", "version");
    // In version 3 this number stood for stencil shadows; the check below shows what becomes of
    // it.
    regSetAppString("1", "shadowMode");
    regSetAppString("1280", "screenX");
    // Empty at first; the next call fills it.
    GfxSettings s{};
    // Filled with defaults before the load, so that values which the old record does not contain
    // are still sensible.
    svcGraphics().getDefaultSettings(&s);
    // 1 says that a record was found and used.
    ASSERT_EQ(svcConnections().gameSettingsLoad(&s), 1);
    // The upgrade also raises the version, so it is not carried out twice.
    EXPECT_EQ(s.version, 5);
    EXPECT_EQ(s.shadowMode, 2) << "stencil shadows of version 3 became shadow maps";
    EXPECT_EQ(s.shadowMapShader, 1);
    // A value with the same meaning in both versions passes through untouched.
    EXPECT_EQ(s.screenX, 1280);
    // A change made through the live settings, to see it arrive in the store.
    s.screenX = 1600;
    // Applying is the graphics side's call; handing the result to the store is part of it.
    svcGraphics().applySettings(&s);
    // Read from the store's own record, not from s.
    EXPECT_EQ(gameSettingsRecord()->screenX, 1600);
    gameSettingsResetForTests();
}

// The exit's reset reaches the render thread as the ambient-occlusion request with its size and
// strength zeroed.
TEST(Wiring, TheExitSendsTheRenderThreadAZeroedOcclusionRequest) {
    // Sends an ordinary request first, so that the zeroed one can be seen to follow a real one.
    appInstallProgram();
    gfxtest::queueRecorderStart();
    // Has a size and a strength, in contrast to what the reset sends.
    rdrSendAmbientOcclusion(640, 480, 3, 1, 1);
    // The member the exit calls; it is named after the shadow maps but resets the occlusion as
    // well.
    svcTextures().resetShadowMaps();
    std::vector<AmbientOcclusionRequest> requests;
    gfxtest::queueRecorderTake([&](int id, const unsigned char* payload, std::size_t size) {
        // The reset may send other commands too; they are passed over.
        if (id != RDRCMD_AMBIENT_OCCLUSION) return;
        // An assertion inside the lambda leaves the lambda, not the test. The count below then
        // comes out wrong and still stops the test.
        ASSERT_GE(size, sizeof(AmbientOcclusionRequest));
        AmbientOcclusionRequest r;
        // Copied out of the queue's bytes, which need not be aligned for the struct.
        std::memcpy(&r, payload, sizeof r);
        requests.push_back(r);
    });
    gfxtest::queueRecorderStop();
    // The ordinary one and the one from the reset, no more.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].width, 640);
    // A size of zero is how the render thread learns that the occlusion is off.
    EXPECT_EQ(requests[1].width, 0);
    EXPECT_EQ(requests[1].height, 0);
    EXPECT_EQ(requests[1].strength, 0);
}

// The main loop's lighting step runs the shadow-map update with the graphics settings: the
// defaults once, the shared depth target asked of the render thread, and the cascade set.
TEST(Wiring, TheLightingStepMakesTheShadowMapCascadesOfTheSettings) {
    // The lighting step is called through the textures' table, as the main loop does it, and the
    // commands show that the shadow maps were set up from the live settings.
    appInstallProgram();
    const uint32_t savedFeatures = rdrFeaturesAllowed;
    const GameCmdVars savedVars = g_gameVars;
    // Adds the one bit, since the graphics card's own features may be missing in a test.
    rdrFeaturesAllowed |= kGfxFeatureShadowmap;
    // The mode with shadow maps; with another one the step would have no cascades to make.
    g_gameVars.shadowMode = 2;
    // Two cascades, which still need the full atlas checked below.
    g_gameVars.numShadowCascades = 2;
    // The edge of one cascade's map in texels.
    gfxLiveSettings().shadowMapSize = 512;
    // Back to the state before the first use, as the defaults are sent once only.
    shadowMapReset();
    gfxtest::queueRecorderStart();
    svcTextures().updateLighting();
    std::vector<int> ids;
    int targetWidth = 0;
    gfxtest::queueRecorderTake([&](int id, const unsigned char* payload, std::size_t size) {
        ids.push_back(id);
        // The request for the depth target. Its size is tested before the copy.
        if (id == RDRCMD_PBUFFER_INIT && size >= sizeof(PBufferRequest)) {
            PBufferRequest r;
            std::memcpy(&r, payload, sizeof r);
            // Keeps the last one if there were several.
            targetWidth = r.width;
        }
    });
    gfxtest::queueRecorderStop();
    // front() and back() may not be called on an empty list.
    ASSERT_FALSE(ids.empty());
    // The defaults come before anything that relies on them.
    EXPECT_EQ(ids.front(), RDRCMD_SHADOW_DEFAULTS);
    // Two maps side by side: 2 * 512 = 1024. The atlas has two by two places even though two
    // cascades are in use.
    EXPECT_EQ(targetWidth, 1024) << "the 2 x 2 atlas of 512-texel maps";
    // The state is sent last, when the target and the cascades it describes are there.
    EXPECT_EQ(ids.back(), RDRCMD_SHADOW_SET_STATE);
    // Gives the cascades back before the state is reset.
    shadowMapsEnsure(0);
    shadowMapReset();
    rdrFeaturesAllowed = savedFeatures;
    g_gameVars = savedVars;
}

// An entity's ground shadow made, projected and freed through the entities' draw table.
TEST(Wiring, AnEntitysShadowIsASplatOnTheCharacterTree) {
    // The entities hold the shadow as an untyped pointer and hand it back to the graphics; the
    // test looks behind it at the node that was made.
    appInstallProgram();
    // The shadow's node is hung into this tree, so the tree has to exist.
    gfxTreeInitCharacterAndFxTree();
    const EntDrawServices& draw = entSvcDraw();
    // The result is opaque to the caller and is good only for the two calls below.
    void* shadow = draw.splatCreate("white", "PlayerShadowCircle");
    ASSERT_NE(shadow, nullptr);
    // A new node is added at the end, so the tail is the one just made.
    GfxNode* node = gfxTreeCharacters()->tail;
    ASSERT_NE(node, nullptr);
    // The node has to carry a splat, or the renderer would treat it as an ordinary one.
    ASSERT_NE(node->splat, nullptr);
    const Vec3 centre = {0, 2, 0}, size = {1, 4, 1};
    draw.splatUpdate(shadow, centre, size, 200, 0.8f, true);  // nothing under it in an empty world
    // An alpha of 200 was asked for, but without a ground to fall on the shadow is made invisible.
    EXPECT_EQ(node->alpha, 0);
    // Frees the splat together with its node; the pointer must not be used afterwards.
    draw.splatFree(shadow);
    EXPECT_EQ(gfxTreeCharacters()->tail, nullptr) << "its node went with it";
}

// A splat node of the graphics frame reaches the render thread as one command 52 a layer, the
// lower layer first, once the render tree draws its view; a hidden splat sends nothing.
TEST(Wiring, ASplatNodeIsDrawnThroughTheRenderTree) {
    // Builds a splat of two layers by hand and follows it through the render tree to the commands.
    appInstallProgram();
    // One triangle is enough; it lies flat on the ground.
    Vec3 verts[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    Vec2 uv[3] = {{0, 0}, {1, 0}, {0, 1}};
    int32_t tris[1][3] = {{0, 1, 2}};
    uint8_t rgba[3][4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    // This layer has no triangles, which is how the two are told apart in the commands.
    Splat lower{};
    lower.vertCount = 3;
    lower.verts = verts;
    // Both sets of texture coordinates use the same array, so nothing here may free them.
    lower.uv1 = lower.uv2 = uv;
    lower.rgba = rgba;
    // Copied while lower is finished but upper is not, so the two share their vertices and differ
    // in what follows.
    Splat upper = lower;
    upper.triCount = 1;
    upper.tris = tris;
    // A flag on the upper layer alone, to see it translated for the render thread.
    upper.flags = kSplatAdditive;
    // Marks the splat as one to be drawn; the loop sets it to either value.
    upper.drawFrame = 1;
    // The chain runs from the upper layer down, while the commands have to go the other way.
    upper.lower = &lower;
    GfxNode node{};
    node.splat = &upper;

    // How the splat is marked, and how many commands that must give.
    struct Case {
        uint32_t drawFrame;
        std::size_t commands;
    };
    // Marked, the two layers give two commands; with 0 the splat counts as hidden and gives none.
    for (const Case c : {Case{1, 2}, Case{0, 0}}) {
        upper.drawFrame = c.drawFrame;
        gfxtest::queueRecorderStart();
        // The tree keeps one list being built and one being drawn, so the steps are fixed: empty
        // the list, add the node, swap, draw.
        rendertreeResetBuilding();
        rendertreeAddSplatNode(&node);
        // Without the swap the drawing would still see the list from before.
        rendertreeSwapLists();
        rendertreeDrawSplats();
        std::vector<RtSplatCmd> sent;
        gfxtest::queueRecorderTake([&](int id, const unsigned char* payload, std::size_t size) {
            // Returns from the callback for other commands; they are not counted.
            if (id != RDRCMD_DRAW_SPLAT) return;
            // The payload may be longer than this header, as the vertices follow it.
            ASSERT_GE(size, sizeof(RtSplatCmd));
            RtSplatCmd h;
            std::memcpy(&h, payload, sizeof h);
            sent.push_back(h);
        });
        gfxtest::queueRecorderStop();
        // Ends the test before the entries are read if the number is wrong.
        ASSERT_EQ(sent.size(), c.commands) << "drawFrame " << c.drawFrame;
        if (c.commands) {
            // The order matters for the picture: what is sent later is drawn over it.
            EXPECT_EQ(sent[0].triCount, 0) << "the lower layer first";
            EXPECT_EQ(sent[1].triCount, 1);
            // The node's flag and the render thread's flag are separate constants; this shows that
            // one is turned into the other.
            EXPECT_EQ(sent[1].flags, kRtSplatAdditive);
        }
    }
    // The recorder's stop left no queue, as the process had before this test: an inline queue
    // left here would run the later tests' render commands on a driver nobody opened.
    ASSERT_FALSE(rdrQueueExists());
}

// The effects through the tables that reach them: the start-up load and the network name list,
// the handle table and engine made by the shell's steps, effects made, named, moved and deleted
// by the sequencer, the entities and the world, and the frame's step running the engine.
TEST(Wiring, EffectsLoadAndRunThroughTheLowerTables) {
    // One test for the many tables that reach the effects. Two small definitions are loaded, and
    // effects are then made through one table and looked at or ended through another, which works
    // only if they share one engine.
    appInstallProgram();
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    // Has a lifespan of 40, which the engine steps below use to let it die of age.
    dir.write("data/fx/world/spark.fx", "FxInfo\nLifeSpan 40\nCondition\nEvent\nEName S\nGeom Parent\nEnd\nEnd\nEnd\n");
    // Without a lifespan, but with an event in camera space, so the two differ in everything that
    // is asked.
    dir.write("data/fx/world/cam.fx", "FxInfo\nCondition\nEvent\nCameraSpace\nGeom Parent\nEnd\nEnd\nEnd\n");
    // The file layer has to start over in the new folder before the definitions can be found.
    fileResetForTests();
    fileDataDirInit();
    // The shell's own order at start-up: the handle table, then the engine, then the definitions.
    svcFx().initHandles();
    svcFx().engineInitialize();
    entSvcLoad().fxLoadInfos();
    // The names were perhaps gathered before; cleared and built again, the list has just the two
    // files.
    fxHandlesClear();
    fxBuildStringHandles();
    // One handle for each definition file.
    ASSERT_EQ(fxHandleCount(), 2);
    // Handles begin at 1 and follow the names, not the order of writing: "cam" stands before
    // "spark". Both ends of a connection have to arrive at the same numbers.
    EXPECT_TRUE(nocase::equal(fxNameFromHandle(1), "world/cam.fx"));
    // Filled in by the call below.
    bool lifespan = false;
    ASSERT_NE(seqServices(), nullptr);
    EXPECT_TRUE(seqServices()->findFx("world/spark.fx", &lifespan));
    // Set from the definition's LifeSpan line.
    EXPECT_TRUE(lifespan);

    // Must live until the creating calls are over, as the parameters point to it.
    const Vec3 at = {1, 2, 3};
    // Zeroed, so that all parameters not named here are at rest.
    SeqFxParams sp{};
    sp.name = "world/spark.fx";
    sp.position = &at;
    sp.power = 5;
    const SeqInstServices& seq = seqInstServices();
    // 0 is the answer for an effect that could not be made.
    const int fromSeq = seq.fxCreate(&sp);
    ASSERT_NE(fromSeq, 0);
    // Asked by handle. A handle of an ended effect answers no, which the checks further down rely
    // on.
    EXPECT_TRUE(seq.fxExists(fromSeq));
    // Compared without regard to case, since the effect code may store names in another spelling.
    EXPECT_TRUE(nocase::equal(seq.fxName(fromSeq), "world/spark.fx"));
    const Vec3 to = {4, 5, 6};
    // The call has to be harmless for an effect with a plain node.
    seq.fxMove(fromSeq, to);
    // Effects are not switched off, which would explain a missing one.
    EXPECT_FALSE(seq.fxOff());

    // The entities use a parameter record of their own; the table translates it for the engine.
    EntFxParams ep{};
    ep.inputCount = 1;
    ep.power = 3;
    // The number by which the server knows the effect; it returns in the trigger list below.
    ep.netId = 77;
    const int fromEnt = entSvcFx().create(&ep, "world/spark.fx");
    ASSERT_NE(fromEnt, 0);
    // Answered from the definition, without making an effect.
    EXPECT_TRUE(entSvcFx().hasCameraSpaceEvent("world/cam.fx"));
    EXPECT_FALSE(entSvcFx().hasCameraSpaceEvent("world/spark.fx"));
    // A light-cache reset drops the cached vertex colours of the effect's nodes.
    FxObject* made = fxFromHandle(uint32_t(fromEnt));
    // The next line writes to the first node, so it has to exist.
    ASSERT_TRUE(made && made->nodes);
    // From the C allocator, because the node takes over the block and the reset releases it.
    made->nodes->vertexColors = static_cast<uint8_t*>(std::calloc(4, 4));
    entSvcFx().resetLightCache(fromEnt);
    // The colours are gone, and so the node is lit anew the next time it is drawn.
    EXPECT_EQ(made->nodes->vertexColors, nullptr);
    entSvcFx().fxDelete(fromEnt, true);  // its caller id is announced as it ends
    // Ended through the entities' table and missing through the sequencer's: both speak of the
    // same effects.
    EXPECT_FALSE(seq.fxExists(fromEnt));
    // The end of the effect was noted under the number 77 that it was made with.
    EXPECT_TRUE(entSvcFx().triggerListHas(77, 8));
    // Cleared by hand here; the entries would otherwise still be found.
    entSvcFx().triggerListClear();
    EXPECT_FALSE(entSvcFx().triggerListHas(77, 8));

    // Called several times below, so it is tested once beforehand.
    ASSERT_NE(gfxFrameSteps().fxRunEngine, nullptr);
    const float savedStep = frameTimeStep;
    // Each engine step now adds 30 to the age of an effect.
    frameTimeStep = 30;
    // The first step brings the age to 30, which is below the lifespan of 40.
    gfxFrameSteps().fxRunEngine();
    gfxFrameSteps().fxRunEngine();  // age 60 is past the lifespan of 40: killed, then gone
    gfxFrameSteps().fxRunEngine();
    // The handle no longer finds the effect, although nobody has deleted it.
    EXPECT_FALSE(seq.fxExists(fromSeq));
    // sp still points to the name and the position, so the same effect can be made again.
    const int fromWorld = seq.fxCreate(&sp);
    // A soft end: the effect may finish, and the engine step after it takes it away.
    worldSvcEffects().deleteSoft(fromWorld);
    gfxFrameSteps().fxRunEngine();
    EXPECT_FALSE(seq.fxExists(fromWorld));
    // A hard end, without an engine step: the handle goes straight from the creation into the
    // deletion.
    seq.fxDelete(seq.fxCreate(&sp), true);
    // Nothing is left, which makes the count below exact.
    EXPECT_EQ(fxLiveCount(), 0);
    // The frame's scene reset deletes whatever still lives.
    seq.fxCreate(&sp);
    seq.fxCreate(&sp);
    // Two live effects that no one else refers to.
    ASSERT_EQ(fxLiveCount(), 2);
    // The scene reset also sends commands to the render thread, so a queue has to be there.
    gfxtest::queueRecorderStart();
    svcGraphics().resetScene();
    gfxtest::queueRecorderTake([](int, const unsigned char*, std::size_t) {});
    gfxtest::queueRecorderStop();
    // Both went with the scene.
    EXPECT_EQ(fxLiveCount(), 0);
    sceneResetForTests();
    // Gives back what effects leave for the lighting of a later frame.
    gfxFrameSteps().fxFreeDeferredLighting();
    frameTimeStep = savedStep;
    // The definitions and handles belong to this test's folder and must not be found by the next
    // one.
    fxInfoFreeAll();
    fxHandlesClear();
    fileResetForTests();
}

// The program's effects wiring: a costume part's effect is hidden by its definition's flags,
// and following a clicked point shows the click indicator there until it fades.
// A cloth built from its definition text is drawn and freed through the render thread's cloth
// table as the program installs it: the draw's positions get their normals and extra vertices,
// and the free command releases the whole set.
TEST(Wiring, ClothDrawsAndFreesThroughTheRenderThreadsTable) {
    // Uses the render thread's table directly, without a render thread: the two update steps, then
    // the free command.
    appInstallProgram();
    ClothLodSet* set = ClothLodSetCreate();
    // 0 is success. The grid of 3 by 3 gives nine particles, numbered 0 to 8 row by row, so number
    // 4 is the one in the middle.
    ASSERT_EQ(ClothParseDefinition(set, "LOD 0 0 3\nWidth 3\nHeight 3\nGrid 1 -1 0\nConstrain 2\n"), 0);
    Cloth* c = set->objects[0]->cloth;
    // A copy of the record, as the queue would carry it. Its arrays are shared with the cloth,
    // which is why the change below reaches it and the results can be read from the cloth.
    ClothRenderData queued = c->render;
    // Asks for the finer level, the one with additional vertices in the middle of the quads.
    queued.subLod = 1;
    c->render.positions[4][2] = 0.25f;  // the draw's copy: the middle particle pushed out
    // The members are called without a test right after this.
    ASSERT_NE(rtClothHooks().updateAttachments, nullptr);
    ASSERT_NE(rtClothHooks().updateParticles, nullptr);
    // The attachments come first, as the particles are finished from where the attached ones are.
    rtClothHooks().updateAttachments(&queued);
    rtClothHooks().updateParticles(&queued);
    // The additional vertices follow after the nine particles, so number 9 is the centre of the
    // first quad. Its corners are 0, 1, 3 and 4, and only the last was moved: 0.25 / 4 = 0.0625.
    EXPECT_FLOAT_EQ(c->render.positions[9][2], 0.0625f);  // the first quad's centre follows it
    EXPECT_LT(c->render.normals[1][1], 0.0f);  // the edge next to it tilts toward it

    // Counted from a baseline, since other tests may have left some.
    const int live = *rtClothHooks().liveObjects;
    // The command's payload is the pointer itself, so the address of this variable is handed over
    // and not the set.
    void* payload = set;
    // From here on the set belongs to nobody and must not be touched or freed again.
    rtDispatchCommand(RDRCMD_FREE_CLOTH, &payload);
    // One object, because the definition has a single level.
    EXPECT_EQ(*rtClothHooks().liveObjects, live - 1);
}

// Covers the two users of effects that the test before leaves out: the costume code, which asks
// whether a part's effect is to be hidden, and the follow layer, which marks the clicked point.
TEST(Wiring, CostumeEffectsAndTheClickIndicatorGoThroughTheEffects) {
    appInstallProgram();
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    // The indicator is found by this path, so the file has to have exactly this name.
    dir.write("data/fx/generic/clickselection.fx", "FxInfo\nCondition\nEvent\nGeom Parent\nEnd\nEnd\nEnd\n");
    // The flag in the definition is what the costume code is told about.
    dir.write("data/fx/costume/horns.fx",
              "FxInfo\nFlags NotCompatibleWithAnimalHead\nCondition\nEvent\nGeom Parent\nEnd\nEnd\nEnd\n");
    fileResetForTests();
    fileDataDirInit();
    // The same order of steps as at the program's start.
    svcFx().initHandles();
    svcFx().engineInitialize();
    entSvcLoad().fxLoadInfos();

    const CostumeApplyHooks& apply = costumeApplyHooks();
    // Comes from the effects and not from the costume code itself, so it has to have been
    // installed.
    ASSERT_NE(apply.fxHidden, nullptr);
    // The definition's flag and the flag that is asked about belong together, so the effect is
    // hidden.
    EXPECT_TRUE(apply.fxHidden("costume/horns.fx", kCostumeFxFlagAnimalHead));
    // An effect without the flag stays visible.
    EXPECT_FALSE(apply.fxHidden("generic/clickselection.fx", kCostumeFxFlagAnimalHead));
    // An unknown name is not hidden either: the answer is no, and not an error.
    EXPECT_FALSE(apply.fxHidden("costume/none_such.fx", kCostumeFxFlagAnimalHead));

    const FollowHooks& follow = followHooks();
    // On the ground, as a click in the world would give it.
    const Vec3 point = {3, 0, 4};
    const int indicator = follow.indicatorCreate(point);
    ASSERT_NE(indicator, 0) << "the indicator effect is made at the point";
    // Asked through the sequencer's table, to show that the indicator is an ordinary effect of the
    // one engine.
    EXPECT_TRUE(seqInstServices().fxExists(indicator));
    follow.indicatorDelete(indicator);
    // Gone at once, without an engine step.
    EXPECT_FALSE(seqInstServices().fxExists(indicator));
    // Nothing else was made on the way.
    EXPECT_EQ(fxLiveCount(), 0);
    fxInfoFreeAll();
    fxHandlesClear();
    fileResetForTests();
}

}  // namespace

// A bound command keeps its repeated blanks and markup characters through the font layer's
// encoding.
TEST(Wiring, KeyBindingsEncodeTheirCommands) {
    // The binding code cannot encode by itself and asks the font layer through a table.
    appInstallProgram();
    // Zeroed, so no key has a binding at first. Allocated here and freed at the end of the test.
    auto* profile = new KeyBindProfile{};
    // A binding goes into the profile on top, so this one receives it and the player's own stay
    // untouched.
    keybind_pushProfile(profile);
    // Two blanks in a row, a tag and a percent sign: the characters that formatted text would
    // swallow or read as markup.
    keybind_bindf("K", "say  <b>50%", false);
    const char* bound = profile->keys[keyNameToCode("K")].command[0];
    // strcmp-like comparisons need a string, so a missing binding ends the test here.
    ASSERT_NE(bound, nullptr);
    // The first blank stays as it is and the second becomes "&nbsp;"; "<", ">" and "%" become
    // "&lt;", "&gt;" and "&#37;". The command can therefore be shown as text and decoded back
    // without loss.
    EXPECT_STREQ(bound, "say &nbsp;&lt;b&gt;50&#37;");
    // Taken off the stack before its contents and the profile itself are freed, since a key press
    // would otherwise still look into it.
    keybind_popProfile(profile);
    // Frees the bound commands, which the profile owns.
    keybindClearProfile(profile);
    delete profile;
}

// A menu file's menu opened by "popmenu" is a context menu of the widgets; its "&" key runs the
// "ContextMenu" console command through the game command table, which opens the row's sub-menu.
class MenuWiring : public clienttest::Program {};

// Follows a menu from its text through the console command to the widget, and then a key press
// back through the console command table. A break in any of the tables between them would leave
// the menu closed.
TEST_F(MenuWiring, MenuFilesOpenContextMenusChosenByKey) {
    // Removes menus that an earlier test or the program's start has read.
    menuFiles_Clear();
    // Three rows on the first level: an option, a divider and a sub-menu, whose "&" marks M as its
    // key.
    static const char kMenus[] =
        "Menu \"Veraviri\"\n{\n\tOption \"Wave\" \"nop\"\n\tDivider\n\tMenu \"&More\"\n\t{\n"
        "\t\tOption \"Bye\" \"nop\"\n\t}\n}\n";
    // Read from memory with the same grammar as the files.
    ASSERT_TRUE(ParserReadText(kMenus, ParseMenuFileList, &g_MenuFiles));
    // Goes through the command parser like a typed line; the menu is found by the name in its
    // text.
    cmdParse("popmenu Veraviri", 0, 0);
    // The one menu that is open now.
    ContextMenu* menu = contextMenu_openMenu();
    ASSERT_NE(menu, nullptr);
    // The rows are used by their position below.
    ASSERT_EQ(menu->elements.size(), 3u);
    EXPECT_EQ(menu->elements[1]->type, CME_DIVIDER);
    // The third row; its menu exists already but is not open.
    ContextMenu* more = menu->elements[2]->subMenu;
    ASSERT_NE(more, nullptr);
    // While the menu is open its keys come first, so the key pressed next is not taken for a game
    // command.
    EXPECT_EQ(keybindTopProfile(), menu->keyProfile);
    // A key going down, with no mouse position that matters.
    keybind_dispatch(keyNameToCode("M"), true, 0, 0, 0);
    EXPECT_TRUE(more->isOpenSubmenu) << "the key chose the sub-menu's row";
    // Closes the menu, which also has to take its key profile away.
    contextMenuResetForTests();
    EXPECT_EQ(contextMenu_openMenu(), nullptr);
    // The menus of the test's text are forgotten.
    menuFiles_Clear();
}

// The pop-up help's title and text are formatted text: markup in them is laid out and drawn.
TEST(Wiring, PopHelpTextIsFormattedText) {
    // Draws one small picture as text and one as title, and looks at the sprites: if the markup
    // were not read, there would be letters in place of the picture.
    appInstallProgram();
    // Art of a known size in place of the atlas's (which sizes an image once it has loaded).
    uiArtSetLookup(&clienttest::flatWhiteArt);
    // Emptied before each of the two calls, so that each count is about one call.
    spriteListReset();
    // Just an image in the text, because its sprite is easy to recognise by its name.
    popHelpServices().drawText("<img src=white width=10 height=10 border=0>", 100, 50, 5, 200, 1);
    // Exactly the image; the tag itself must not be printed.
    ASSERT_EQ(spriteListCount(), 1);
    const SpriteRecord* text = spriteListGet(spriteListNext(0));
    ASSERT_NE(text->atlasTexture, nullptr);
    // The name given in the markup.
    EXPECT_STREQ(text->atlasTexture->name, "white");
    spriteListReset();
    // The same markup through the title's member.
    popHelpServices().drawTitle("<img src=white width=10 height=10 border=0>", 300, 50, 5, 1, false);
    ASSERT_EQ(spriteListCount(), 1);
    const SpriteRecord* title = spriteListGet(spriteListNext(0));
    EXPECT_LT(title->x1, text->x1 + 300) << "drawn left of the icon";
    spriteListReset();
    // The switch of the developer command, set through the font table and read back from the
    // formatted text.
    svcFonts().setDebugBoxes(2);
    EXPECT_EQ(smf_DebugBoxes(), 2);
    // Off again, or later tests would find additional sprites.
    svcFonts().setDebugBoxes(0);
    // The real atlas answers again from here on.
    uiArtSetLookup(nullptr);
    // "pow:" images ask the live power dictionary.
    ASSERT_NE(smfImageHooks().powerKind, nullptr);
    // -1 for a power that does not exist: the question reached a dictionary, which knows no such
    // name.
    EXPECT_EQ(smfImageHooks().powerKind("No.Such.Power"), -1);
}

// The world walk's cached records follow the world: a world change through the world's own
// call marks them for the next walk to recompute; the entities' view test is the frustum's.
TEST(Wiring, TheWorldWalksCachedRecordsFollowWorldChanges) {
    // Two checks of the connection between the world, its drawing and the entities.
    appInstallProgram();
    // Cleared by hand, so that the flag found below can come only from the change.
    groupDrawState().paramsDirty = false;
    // The call belongs to the world's code, which does not know the walk; the notice goes through
    // a table.
    groupWorldChanged();
    EXPECT_TRUE(groupDrawState().paramsDirty) << "the world's change reached the walk";
    // No walk follows that would clear it.
    groupDrawState().paramsDirty = false;

    // The entities ask the frustum whether a view-space sphere is seen.
    gfxViewReset();
    // A view 90 degrees wide and high, from 1 to 1000 units deep.
    rdrSetPerspective(90.0f, 90.0f, 1.0f, 1000.0f, false);
    // The view looks along negative z: the first point lies 50 units ahead, the second as far
    // behind, and the third just at the near distance.
    const Vec3 ahead = {0, 0, -50}, behind = {0, 0, 50}, nearPlane = {0, 0, -1};
    // 64 alone means that the sphere is wholly in view.
    EXPECT_EQ(entSvcDraw().sphereInView(ahead, 1), 64);
    // 0 means that it is not seen at all.
    EXPECT_EQ(entSvcDraw().sphereInView(behind, 1), 0);
    // The sphere of radius 1 around a point at depth 1 reaches from depth 0 to 2 and so cuts the
    // near plane at 1. It is seen, and 16 is added to say that it crosses.
    EXPECT_EQ(entSvcDraw().sphereInView(nearPlane, 1), 64 + 16);
    // Leaves no view behind that a later test could take for its own.
    gfxViewReset();
}


// Portraits and image capture: the main loop's headshot step empties the request queue, the
// world's map walk reaches the map-picture step, and the picture browser captures through the
// frame.
TEST(Wiring, PortraitRequestsAndMapPicturesRunThroughTheInstalls) {
    // Four small checks in a row that share the costume and the replaced capture hooks. What would
    // draw, load or read pixels is replaced, so no graphics device is needed.
    appInstallProgram();
    // Empties the caches, since thumbnails are counted below.
    portraitsResetForTests();
    // An empty costume is enough: the requests are counted, not looked at.
    Costume costume{};
    seqRequestHeadshot(&costume, 7);
    // The same costume with another number is a request of its own.
    seqRequestHeadshot(&costume, 8);
    ASSERT_EQ(seqRequestedHeadshotCount(), 2);
    // The main loop's step, which has to take all the waiting requests at once.
    svcAnimation().headshots();
    EXPECT_EQ(seqRequestedHeadshotCount(), 0);

    // Static, because the hooks are plain functions and cannot capture locals.
    static std::vector<std::string> loaded, built;
    loaded.clear();
    built.clear();
    // A copy for restoring; h differs from it in two members.
    const ImageCaptureHooks saved = imageCaptureHooks();
    ImageCaptureHooks h = saved;
    // Notes the path and loads nothing.
    h.loadMap = [](const char* path) { loaded.push_back(path); };
    // Notes the name and builds nothing.
    h.buildMinimap = [](const char* name) { built.push_back(name); };
    imageCaptureSetHooks(h);
    // An ordinary map: it is loaded and its picture is made.
    worldSvcGraphics().mapImage("maps/Veraviri/Veraviri_01.txt");
    // Has a further dot in its name, and must be passed over; the lists below therefore contain
    // one map.
    worldSvcGraphics().mapImage("maps/Veraviri/Veraviri.v2.txt");
    // Put back before the expectations are looked at.
    imageCaptureSetHooks(saved);
    EXPECT_EQ(loaded, std::vector<std::string>{"maps/Veraviri/Veraviri_01.txt"});
    EXPECT_EQ(built, std::vector<std::string>{"maps/Veraviri/Veraviri_01.txt"});

    // "batch_create_map_images" walks the data folders' maps, leaving out hidden and saved ones.
    {
        // In a block of its own, so that the folder is gone before the next check starts.
        vtrtest::TempDir dir;
        vtrtest::ScopedCwd cwd(dir.path());
        // The maps are searched for in the data folders, so the file layer must begin in this one.
        fileResetForTests();
        // One proper map and three that do not count: a leading underscore, an automatic save and
        // another extension.
        for (const char* name : {"Veraviri_02.txt", "_Kesuno.txt", "Veraviri_autosave.txt", "notes.ms"})
            dir.write(std::string("data/maps/Veraviri/") + name, "");
        // The names noted by the check before would be counted again.
        loaded.clear();
        built.clear();
        // The same replaced members as above are put in once more.
        imageCaptureSetHooks(h);
        devCmdServices().batchMapImages("maps");
        imageCaptureSetHooks(saved);
        // The folder is about to be removed, so its files must not stay known.
        fileResetForTests();
        // Of the four files one is left.
        ASSERT_EQ(built.size(), 1u);
        // A search within the path, as it may begin with the data folder's own.
        EXPECT_NE(built[0].find("maps/Veraviri/Veraviri_02.txt"), std::string::npos) << built[0];
        // Whatever was built was also loaded, under the same name.
        EXPECT_EQ(loaded, built);
    }

    // "clear_mm_thumb_cache" empties the mission editor's thumbnails: the next one is made anew.
    {
        // These are static so that the plain function that hands out the subject can name them.
        static EntType type{};
        static GfxNode root{};
        static SeqInst seq{};
        static Entity subject{};
        type.selection = 2;
        // A position at rest, so that the portrait's camera has something to aim at.
        identityMat4(root.mat);
        seq.type = &type;
        seq.gfxRoot = &root;
        // The entity and its sequencer have to point to each other, as they do in the game.
        seq.entity = &subject;
        subject.seq = &seq;
        // A second table is changed in this block and needs a copy of its own.
        const PortraitHooks savedPortraits = portraitHooks();
        PortraitHooks fake = savedPortraits;
        // The static subject takes the place of an entity made from the costume.
        fake.makeEntity = [](const Costume*) { return &subject; };
        // Must do nothing, as the subject was not allocated.
        fake.freeEntity = [](Entity*) {};
        portraitSetHooks(fake);
        // Based on the program's own hooks, not on h, so the map members are the real ones again.
        ImageCaptureHooks quiet = saved;
        // There is nothing to draw with; the pixels are made up below.
        quiet.drawFrame = [] {};
        // All the pixels white and opaque, four bytes each, as if the subject filled the picture.
        quiet.readPixels = [](float, float, int w, int h, uint8_t* out) { std::memset(out, 255, size_t(w) * h * 4); };
        imageCaptureSetHooks(quiet);
        // The capture is limited by the window's size, and there is no real window.
        windowSetForcedSize(1024, 768);
        seqGetMMThumb(&costume);
        // The same costume a second time has to be answered from the cache.
        seqGetMMThumb(&costume);
        // Two questions and one picture made.
        EXPECT_EQ(portraitCounters().thumbnails, 1);
        // The member behind the console command.
        devCmdServices().mmThumbClear();
        seqGetMMThumb(&costume);
        // After clearing, the same costume costs a new picture: 1 + 1 = 2.
        EXPECT_EQ(portraitCounters().thumbnails, 2);
        // The rest of the block undoes what it has changed.
        windowClearForcedSize();
        imageCaptureSetHooks(saved);
        portraitSetHooks(savedPortraits);
    }

    // Installed is all that is asked here; the next test calls it.
    EXPECT_NE(pictureBrowserCaptureSeam().capture, nullptr);
    EXPECT_NE(pictureBrowserCaptureSeam().makeModel, nullptr);
    // An unknown figure gives no picture, and the text is laid out without it.
    EXPECT_EQ(smfImageHooks().portrait("npc:NoSuchVeraviri"), nullptr);

    // A costume's key follows what it shows, not where it lies.
    Costume copy = costume;
    // Equal although they are two objects, so a costume that was copied finds the thumbnail of the
    // original.
    EXPECT_EQ(portraitCostumeKey(&copy), portraitCostumeKey(&costume));
    // Any visible difference has to change the key; the skin colour is one.
    copy.skinColor = 0xFF8040FF;
    EXPECT_NE(portraitCostumeKey(&copy), portraitCostumeKey(&costume));
    // Drops the thumbnail, which was made from this test's subject.
    portraitsResetForTests();
}

// The picture browser's still capture goes through the frame's image capture: the preview's box
// is where the subject came out in the capture.
TEST(Wiring, ThePictureBrowsersStillIsTheFramesCapture) {
    // Gives the capture made-up pixels with a known shape and checks the box that comes out.
    appInstallProgram();
    gfxtest::queueRecorderStop();  // no render queue: requests go nowhere, as at start-up
    // The size of the capture depends on the window.
    windowSetForcedSize(1024, 768);
    const ImageCaptureHooks saved = imageCaptureHooks();
    // Two members are replaced, the rest remain the program's.
    ImageCaptureHooks h = saved;
    h.drawFrame = [] {};
    // Called with the size that the capture wants, so the picture is made to fit any size.
    h.readPixels = [](float, float, int w, int height, uint8_t* out) {
        // Everything is transparent at first, with four bytes to a pixel.
        std::memset(out, 0, size_t(w) * height * 4);
        // An opaque rectangle over the middle half: in a picture 512 pixels wide it covers the
        // columns 128 to 383.
        for (int y = height / 4; y < height * 3 / 4; ++y)
            for (int x = w / 4; x < w * 3 / 4; ++x) std::memset(out + (size_t(y) * w + x) * 4, 255, 4);
    };
    imageCaptureSetHooks(h);
    // Locals will do here, because the preview carries the entity and no plain function has to
    // find it. They have to outlive the capture call.
    EntType type{};
    GfxNode root{};
    identityMat4(root.mat);
    SeqInst seq{};
    seq.type = &type;
    seq.gfxRoot = &root;
    Entity e{};
    // Linked in both directions, as the capture starts at the entity and works on its sequencer.
    e.seq = &seq;
    seq.entity = &e;
    PictureBrowserPreview preview;
    // The entity remains the test's; the preview just refers to it.
    preview.entity = &e;
    // Has two results: the picture, and the box that is written into the preview.
    AtlasTex* still = pictureBrowserCaptureSeam().capture(&preview, nullptr, "mmShot_still");
    // Restored before the assertions, so that a failing one does not leave the replaced hooks to
    // the other tests.
    imageCaptureSetHooks(saved);
    windowClearForcedSize();
    ASSERT_NE(still, nullptr);
    // The picture has a size at once, without waiting for a file to load.
    EXPECT_GT(still->width, 0);
    // Left edge: the rectangle begins at a quarter of the width, and the box leaves a margin of
    // 15/512, about 0.029, so it begins near 0.221.
    EXPECT_NEAR(preview.captureBox[0], 0.25f - 15.0f / 512, 0.01f);
    // Right edge: the same margin on the other side, 0.75 + 0.029, or about 0.779. The tolerance
    // of 0.01 is smaller than the margin, so a box without it would fail.
    EXPECT_NEAR(preview.captureBox[2], 0.75f + 15.0f / 512, 0.01f);
}
