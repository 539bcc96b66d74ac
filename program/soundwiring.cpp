// Start-up wiring of sound: what it needs of the subsystems above it (the controlled entity's
// velocity, the frame's time step, the loading screen's fade, the staged-data check, the vis
// trays' reach of a sound, the reading of its group definitions), and the shell's sound
// services, the pop-up help's and the developer commands' sounds through the sound system.
#include "app/cmddebug.h"
#include "app/gfxsettings.h"
#include "app/launcher.h"
#include "app/mainloop.h"
#include "app/pophelp.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/subsystems.h"
#include "app/window.h"
#include "app/winmsg.h"
#include "entity/entity.h"
#include "entity/motion.h"
#include "fx/fxinfo.h"
#include "graphics/gfxsettings.h"
#include "graphics/loadscreen.h"
#include "graphics/sky.h"
#include "graphics/vistray.h"
#include "hud/plates.h"
#include "movement/player.h"
#include "program/sounddefs.h"
#include "protocol/gamecmdservices.h"
#include "world/group.h"
#include "world/tracker.h"
#include "world/worldreceive.h"
#include "sound/sndambient.h"
#include "sound/sndchannel.h"
#include "sound/sndcommands.h"
#include "sound/sndfiles.h"
#include "sound/sndhost.h"
#include "sound/sndsettings.h"
#include "sound/sndvolume.h"
#include "sound/sound.h"

namespace {

bool playerVelocity(float out[3]) {
    const Entity* player = playerPtr();
    if (!player || !player->motion) {
        out[0] = out[1] = out[2] = 0.0f;
        return false;
    }
    for (int i = 0; i < 3; ++i) out[i] = player->motion->vel[i];
    return true;
}

// The ambient walk's view of the world's placed groups.
bool groupView(const void* tracker, SoundGroupView* out) {
    const auto* t = static_cast<const DefTracker*>(tracker);
    const GroupDef* def = t ? t->def : nullptr;
    if (!def) return false;
    out->def = def;
    out->defName = def->name ? def->name : "";
    out->hasSound = (def->stateFlags & kGroupStateSound) != 0;
    out->exclude = (def->stateFlags & kGroupStateSoundExclude) != 0;
    // A tracker the editor hides (its optional edit record's flag 0x2000) gives no ambient sound.
    out->noAmbient = t->editInfo && (t->editInfo->editFlags & kTrackerEditHidden) != 0;
    out->soundName = def->soundName ? def->soundName : "";
    out->volumeByte = def->soundVolume;
    out->radius = def->soundRadius;
    out->ramp = def->soundRamp;
    out->scriptName = def->soundScript ? def->soundScript : "";
    for (int i = 0; i < 3; ++i) {
        out->position[i] = t->mat[3][i];
        out->centre[i] = t->mid[i];
    }
    return true;
}

void groupChildren(const void* tracker, void (*visit)(const void* child, int entryFlags, void* context),
                   void* context) {
    auto* t = const_cast<DefTracker*>(static_cast<const DefTracker*>(tracker));
    const GroupDef* def = t->def;
    if (!def || def->count <= 0) return;
    if (!t->entries) trackerOpen(t);
    for (int i = 0; i < t->count && i < def->count; ++i)
        if (t->entries[i].def) visit(&t->entries[i], def->entries[i].flags, context);
}

void worldRoots(void (*visit)(const void* tracker, void* context), void* context) {
    const GroupInfo* info = groupInfo();
    for (int i = 0; info && i < info->refCount; ++i)
        if (info->refs[i] && info->refs[i]->def) visit(info->refs[i], context);
}

void installHost() {
    SoundHost host = sndHost();
    host.listenerVelocity = &playerVelocity;
    host.frameTimeStep = [] { return TIMESTEP; };
    // Ambient scripts run by the clock of the world's day.
    host.timeOfDay = &skyTime;
    host.stagedDataMissing = &lwcIsStagedDataMissing;
    host.loadGroupDefs = &progLoadSoundDefs;
    host.freeGroupDefs = &progFreeSoundDefs;
    // Music fades out as loading starts; the other classes are silent while the screen is up.
    host.loadScreenFade = [](bool isMusic) { return loadScreenFadeLevel(isMusic); };
    // Asked once a frame on the main thread; the sound thread reads the answer.
    host.hasFocus = [] { return !g_gameWindow.inactive; };
    host.worldLoadCounter = [] { return groupInfo()->loadCounter; };
    // Through the open portals of the vis trays: a sound in a closed-off room stays there.
    host.canHear = [](const float listener[3], const float position[3]) { return vistraySoundReaches(listener, position); };
    host.worldRoots = &worldRoots;
    host.groupView = &groupView;
    host.groupChildren = &groupChildren;
    host.scriptErrors = [](const char* title, const char* text) { winErrorPrint("sound", text, title, nullptr); };
    host.debugText = [](int column, int row, const char* text) { svcGraphics().xyprint(column, row, 0xFFFFFFFFu, text); };
    sndSetHost(host);
    sndSetPlayback(sndChannelPlayback());
}

void installShell() {
    SoundServices sound = svcSound();
    sound.freeAll = &sndFreeAll;
    // The start-up's "noaudio" option (set on the command line, in "config.txt" or by the answer
    // to "asknoaudio") is the sound system's own switch: every load of the sound data reads it.
    sound.init = [] {
        if (g_noAudio) sndSettings().noaudio.store(1);
        sndInit();
    };
    sound.takeReloadRequest = &sndTakeReloadRequest;
    sound.updateListener = &sndUpdateListener;
    sound.applySwitches = [](int forceSoftwareAudio, int enable3DSound) {
        sndSettings().forceSoftwareAudio = forceSoftwareAudio;
        sndSetRequested3D(enable3DSound);
    };
    sound.reloadData = &sndReloadAll;
    sound.applyEffectsVolume = [] {
        GfxSettings settings{};
        svcGraphics().getSettings(&settings);
        sndSetUserVolume(kSndClassEffects, settings.fxSoundVolume);
    };
    svcSetSound(sound);

    // Applied settings bring the player's three volumes.
    GfxSettingsHooks settings = gfxSettingsHooks();
    settings.soundVolumes = [](const float volumes[3]) {
        for (int i = 0; i < kSndClassCount; ++i) sndSetUserVolume(i, volumes[i]);
    };
    gfxSettingsSetHooks(settings);

    PopHelpServices help = popHelpServices();
    help.playSound = [](const char* name) { sndPlay(name, kSndIdInterface); };
    popHelpSetServices(help);

    DevCmdServices dev = devCmdServices();
    dev.playSound = [](const char* name, int owner) { sndPlay(name, owner); };
    dev.stopSound = [](int owner, float fade) { sndStop(owner, fade); };
    dev.playMusic = [](const char* name, int owner, float volume, int flags) {
        sndPlayEx(owner, uint16_t(flags), name, sndClampVolume(volume));
    };
    dev.playVoice = [](const char* name, int owner, float volume) {
        sndPlayEx(owner, kSndFlagRestart, name, sndClampVolume(volume));
    };
    dev.setVolume = &sndSetUserVolume;
    dev.muteType = &sndMuteType;
    // The option follows the command, so a later reload of the sound data keeps its choice.
    dev.soundDisable = [](bool disable) {
        g_noAudio = disable ? 1 : 0;
        sndDisable(disable);
    };
    devCmdSetServices(dev);
}

// The map server's sound commands.
void installServerCommands() {
    GameCmdServices game = commGameCmdServices();
    game.soundDisabled = [] { return sndSettings().noaudio.load() != 0; };
    game.play = &sndServerPlay;
    game.fadeOwner = &sndServerFade;
    // The five parameters: inner and outer radius, volume, maximum volume and flags.
    game.playSpatial = [](const char* name, int owner, const int parameters[5]) {
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        sndPlaySpatial(origin, name, owner, kSndDimensionById, float(parameters[0]), float(parameters[1]),
                       float(parameters[2]), float(parameters[3]), uint16_t(parameters[4]), nullptr, 0.0f);
    };
    game.soundFlags = [](const char* name) {
        const SoundFile* file = sndFindSoundFile(name);
        return file ? int(file->flags) : 0;
    };
    commSetGameCmdServices(game);
}

}  // namespace

void soundInstall() {
    installHost();
    WorldReceiveServices world = worldReceiveServices();
    world.soundWorldChanged = &sndAmbientWorldChanged;
    worldSetReceiveServices(world);
    installShell();
    installServerCommands();
    // The neighbourhood banner's sound.
    PlateHooks plates = plateHooks();
    plates.playSound = [](const char* name) { sndPlay(name, kSndIdInterface); };
    plateSetHooks(plates);
    // An effect's sound events note whether their sound loops.
    FxInfoHooks fx = fxInfoHooks();
    fx.soundIsLooping = &sndIsLooping;
    fxInfoSetHooks(fx);
}

extern "C" const bool vtrSubsystemSound = (appRegisterSubsystem("sound", 23, &soundInstall), true);
