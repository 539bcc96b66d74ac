// The developers' game commands and the decisions their handlers take.
#include "app/cmddebug.h"
#include "app/cursor.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/cmdgame.h"
#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/gfxsettings.h"
#include "app/launcher.h"
#include "app/serverdebug.h"
#include "app/services.h"
#include "app/window.h"
#include "core/heapcheck.h"
#include "core/language/locale.h"
#include "core/language/menumessages.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/memmonitor.h"
#include "core/sharedmem.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/memlog.h"
#include "system/loadprogress.h"
#include "system/rand.h"
#include "system/timing.h"
#include "textparser/parsertest.h"

namespace {

// Handlers reach the subsystems through this table. It starts with null pointers, and a handler
// goes through call(), so a command whose owner has not installed its member does nothing or reads
// zero.
DevCmdServices g_dev;

// Per-session state the commands keep between calls.
struct DevState {
    // Channel last sent to the renderer; debugChannel() compares against it to avoid a needless
    // shader reload.
    int debugChannel = 0;
    int positionStep = 0;  // how many of x, y, z the position entry holds
    float position[3] = {};
    // A word of bits, not a plain on/off flag: command 470 flips the bits given in its argument.
    int clickToSource = 0;
    // Holds 0 or 2, the value command 162 last passed to mapTool.
    int mmMotion = 0;
};
DevState g_state;

// The position in this list is the type number mute() sends to the sound code, so reordering or
// inserting a name changes which sounds a command silences. The error text in mute() spells the
// same names out and has to be kept in step.
constexpr const char* kSoundTypes[] = {"none", "fx", "music", "sphere", "script", "vo", "other", "all"};
constexpr int kChatNotice = 15;

// Calls a table member if it is set, otherwise answers a value-initialised result: false, 0 or
// null. R() is also valid when R is void, so one template serves members with and without a
// result. The arguments are evaluated even when the pointer is null, and are passed by value.
template <class F, class... A>
auto call(F f, A... args) {
    using R = decltype(f(args...));
    if (f) return f(args...);
    return R();
}

int arg(const Cmd* row, int i) { return cmdArgInt(row, i); }
float farg(const Cmd* row, int i) { return cmdArgFloat(row, i); }
const char* targ(const Cmd* row, int i) { return cmdArgText(row, i); }
// Gives the variable behind a row's parameter so a handler can write a corrected value back into
// it. The answer is null when the parameter has no variable or is not an int or uint, so callers
// test it before use. An unsigned variable is read as signed, so values above 2147483647 appear
// negative.
int* intVar(Cmd* row, int i) {
    CmdParam& p = row->params[i];
    return p.ptr && (p.type == CMDTYPE_INT || p.type == CMDTYPE_UINT) ? static_cast<int32_t*>(p.ptr) : nullptr;
}

// The flush comes after the free. Callers switch the buffer mode only once this has returned, so
// geometry made under the old mode has been given up by then.
void freeGeometryAndFlush() {
    call(g_dev.freeGeometry);
    VTR_CALL_HOOK(svcRenderQueue(), flush);
}

// Does nothing when buffers are unsupported or already in the requested mode, so repeating a
// command does not throw the geometry away again. With vbosSupported unset the test reads false
// and the switch is ignored.
void setVbos(bool on) {
    if (!call(g_dev.vbosSupported) || call(g_dev.vbosInUse) == on) return;
    freeGeometryAndFlush();
    call(g_dev.setVbos, on);
}

// The shader and material debug channels: the argument is written back as the channel.
void debugChannel(Cmd* row, int channel) {
    // The row's variable arrives as on/off and leaves as the channel number. Command 195 passes
    // channel 4: a typed 1 becomes 4 in the variable, and a typed 0 stays 0. A 0 on one of these
    // rows switches off whichever channel is active, even one chosen by another row. A row without
    // an integer variable also selects 0.
    int* value = intVar(row, 0);
    const int next = value && *value ? channel : 0;
    if (value) *value = next;
    // The write-back above has to come before this return, otherwise repeating a command would
    // leave the variable at the typed 1 instead of the channel.
    if (next == g_state.debugChannel) return;
    g_state.debugChannel = next;
    call(g_dev.setDebugChannel, next);
    call(g_dev.reloadShaders);
}

// The service takes the bits to turn off first and the bits to turn on second, so a nonzero value
// puts the mask in the second place and zero puts it in the first.
void featurePair(int value, uint32_t mask) {
    if (value) call(g_dev.applyFeatureChanges, 0u, mask);
    else call(g_dev.applyFeatureChanges, mask, 0u);
}

// The full mask 4102 is 4096 + 4 + 2. Mode 1 turns all three bits on, mode 2 keeps 2 and drops 4,
// mode 3 does the reverse, and any other number turns all three off. Modes 2 and 3 leave the 4096
// bit as it was, and only modes 1 and 2 choose a bloom kind.
void useHdr(int mode) {
    switch (mode) {
        case 1:
            call(g_dev.applyFeatureChanges, 0u, kDevFeatureHdrAll);
            call(g_dev.setBloomKind, 2);
            break;
        case 2:
            call(g_dev.applyFeatureChanges, 4u, 2u);
            call(g_dev.setBloomKind, 4);
            break;
        case 3: call(g_dev.applyFeatureChanges, 2u, 4u); break;
        default: call(g_dev.applyFeatureChanges, kDevFeatureHdrAll, 0u); break;
    }
}

// Only the first letter counts, in either case: "fx" gives category 0, "Voice" gives 2, and
// anything else, including null or empty text, falls to 1, music. The value is passed on without a
// clamp.
void volume(const char* which, float value) {
    const char c = which ? which[0] : 0;
    const int category = (c == 'f' || c == 'F') ? 0 : (c == 'v' || c == 'V') ? 2 : 1;
    call(g_dev.setVolume, category, value);
}

// Matches the whole name without regard to case and sends its index, so "VO" becomes type 5. An
// unknown name changes nothing and prints the choices.
void mute(const char* type, bool on) {
    for (int i = 0; i < int(std::size(kSoundTypes)); ++i) {
        if (strcasecmp(type, kSoundTypes[i]) == 0) {
            call(g_dev.muteType, i, on);
            return;
        }
    }
    conPrintf("Invalid sound type \"%s\", options are none/fx/music/sphere/script/vo/other/all\n", type);
}

// Collects x, y and z from three separate commands, which must come in that order. After x = 10, a
// second x is ignored and 10 stays; y = 20 and then z = 30 complete the entry. A stray command
// does not reset the progress, so the next expected one still works.
void positionEntry(int step, float value) {
    if (step != g_state.positionStep) return;  // out of order: nothing
    g_state.position[step] = value;
    g_state.positionStep = step + 1;
    if (step < 2) return;
    // Cleared before the command line runs, so the next x starts a fresh entry.
    g_state.positionStep = 0;
    cmdParsef("setpos %f %f %f", g_state.position[0], g_state.position[1], g_state.position[2]);
    call(g_dev.moveControlled, static_cast<const float*>(g_state.position));
}

// Changes the player's live value through the pointer; without a player nothing happens. The sum
// is held within -1 to 1, and anything closer to 0 than 0.025 becomes exactly 0, so stepping back
// and forth can land on the centre despite float rounding. From 0.3 a step of -0.29 gives about
// 0.01, stored as 0. From 0, steps smaller than 0.025 never leave 0.
void shoulderScale(float delta) {
    float* scale = call(g_dev.shoulderScale);
    if (!scale) return;
    float next = std::clamp(*scale + delta, -1.0f, 1.0f);
    if (std::fabs(next) < 0.025f) next = 0;
    *scale = next;
}

// A locale that cannot be selected is refused before anything is stored or loaded, and the player
// gets a chat notice. For a valid one the registry is set first, then the menu texts are loaded
// for the same id.
void locale(int id) {
    if (!locIsSelectable(id)) {
        VTR_CALL_HOOK(svcChat(), systemMessage, localizedPrintf("BadLocale"), kChatNotice);
        return;
    }
    locSetRegistryLocale(id);
    loadMenuMessages(id);
    cmdParsef("playerlocale %i", 0);
}

void timeDebug() {
    char serverTime[128] = "";
    timeSecondsToDateString(timerServerSecondsSince2000(), serverTime, sizeof serverTime);
    conPrintf("localtime:");
    cmdParseDefault("localtime");
    conPrintf("timing debug offset is %i", timerDebugOffset());
    conPrintf("calculated server offset is %i", timerServerOffset());
    conPrintf("client believes the server time is %s", serverTime);
    conPrintf("client believes the different in time zones with server is %i", timeZoneDifferenceHours());
    conPrintf("servertime:");
    cmdParseDefault("servertime");
}

// Guards commands that need a character and prints the caller's message when there is none. An
// unset hasCharacter service counts as no character. The text goes through "%s", so a percent sign
// in it is printed as it stands.
bool requireCharacter(const char* text) {
    if (call(g_dev.hasCharacter)) return true;
    conPrintf("%s", text);
    return false;
}

// Checks a slot request on the client before it is sent. Commands 413 and 414 ignore conceptIndex,
// and an id other than the three below does nothing.
void inventSlotCommand(int id, int slot, int conceptIndex) {
    // Zeroed so that a slot query which fails without filling it in leaves state 0 and a null
    // name, which the prints below can handle.
    DevInventSlot s{};
    switch (id) {
        case 412:  // slot_invent conceptIndex, slot
            // The concept is checked before the slot, so when both are wrong only the concept is
            // reported. With no concepts, or with conceptCount unset, the count is 0 and every
            // index is refused.
            if (conceptIndex < 0 || conceptIndex >= call(g_dev.conceptCount)) {
                conPrintf("%d not a valid conceptIndex index", conceptIndex);
            } else if (slot < 0 || slot >= kInventSlots) {
                conPrintf("%d not a valid slot index", slot);
            } else {
                // Here the request carries the concept first and the slot second; the unslot and
                // harden requests carry the slot first and then 0.
                call(g_dev.sendInvent, id, conceptIndex, slot);
                conPrintf("slotted.");
            }
            break;
        case 413:  // unslot_invent slot
            if (!call(g_dev.inventing)) {
                conPrintf("character not inventing.");
            } else if (slot < 0 || slot >= kInventSlots) {
                conPrintf("%d not a valid slot index", slot);
            } else if (call(g_dev.inventSlot, slot, &s) && s.state == 1) {
                call(g_dev.sendInvent, id, slot, 0);
                conPrintf("slotted.");
            } else {
                conPrintf("Slot %d is not slotted with a conceptIndex. its state is %s", slot, s.stateName ? s.stateName : "");
            }
            break;
        case 414:  // harden_invent slot
            if (slot < 0 || slot >= kInventSlots) {
                conPrintf("%d is out of range.", slot);
            } else if (call(g_dev.inventSlot, slot, &s) && s.state == 1) {
                call(g_dev.sendInvent, id, slot, 0);
                conPrintf("hardened slot %d", slot);
            } else {
                conPrintf("slot %d has no concepts ready to be hardened.", slot);
            }
            break;
        default: break;
    }
}

void steps(std::initializer_list<const char*> lines) {
    for (const char* line : lines) cmdParseDefault(line);
}

// The one handler behind all the ids in kDevIds; the row's id picks the case. Arguments come from
// the row, or from the shared g_cmdArgs for the cases that read s. A new command needs both a case
// here and an entry in kDevIds.
void runDevCommand(Cmd* row, CmdContext* context) {
    const int a = arg(row, 0);
    const int b = arg(row, 1);
    GameCmdVars& v = g_gameVars;
    CmdSharedArgs& s = g_cmdArgs;
    switch (row->id) {
        // Renderer and textures.
        case 38: winSetClientSize(a, b); break;
        case 317: break;  // only a wrapper of another desktop forces it on
        case 70:
            // Without a positive access level the view distance scale is raised to at least the
            // world detail setting and then cut to 4. With world detail 1.0, a scale of 0.5
            // becomes 1.0 and 9 becomes 4. With access the value stays as it was set.
            if (!context || context->accessLevel <= 0) {
                GfxSettings settings{};
                VTR_CALL_HOOK(svcGraphics(), getSettings, &settings);
                v.visScale = std::min(std::max(v.visScale, settings.worldDetailLevel), 4.0f);
            }
            break;
        case 183:
            // One number drives both axes. Exactly 1.0 means no scaling, so it also clears the use
            // flag, while 0.5 sets both axes to 0.5 and the flag on.
            v.renderScaleX = v.renderScaleY = v.renderScale;
            v.useRenderScale = v.renderScale != 1.0f;
            call(g_dev.setRenderScale, v.renderScaleX, v.renderScaleY, v.useRenderScale != 0);
            break;
        case 184: call(g_dev.setRenderSize, v.renderSize[0], v.renderSize[1]); break;
        case 185: setVbos(a != 0); break;
        // The opposite sense of the command above: a nonzero argument switches the buffers off and
        // 0 switches them on.
        case 186: setVbos(a == 0); break;
        case 187: {
            int* units = intVar(row, 0);
            // Without the extended units the request is replaced by 4 in the variable itself,
            // whatever was asked, so the variable shows what is really applied. The queue is
            // flushed before the count changes, and the features are applied again after it.
            if (units && !call(g_dev.extendedTexUnits)) *units = 4;
            VTR_CALL_HOOK(svcRenderQueue(), flush);
            call(g_dev.applyTexUnits, units ? *units : a);
            call(g_dev.reapplyFeatures);
            break;
        }
        case 188: call(g_dev.applyShaderDetail, a); break;
        case 189: cmdParseDefault(a ? "maxTexUnits 4" : "maxTexUnits 16"); break;
        // Sets the path first and then shares the reload below, so the shaders are read again
        // after the change. Before the renderer is up only the path is set.
        case 544: call(g_dev.setShaderPath, targ(row, 0)); [[fallthrough]];
        case 191:
            if (call(g_dev.rendererUp)) call(g_dev.reloadShaders);
            break;
        // Ids 192 to 197 become channels 1 to 6, so the ids must stay consecutive.
        case 192: case 193: case 194: case 195: case 196: case 197: debugChannel(row, row->id - 191); break;
        case 204: useHdr(a); break;
        case 205: featurePair(a, kDevFeatureDof); break;
        case 206: featurePair(a, kDevFeatureBump); break;
        case 207: featurePair(a, kDevFeatureHq); break;
        case 209: featurePair(a, kDevFeatureFp); break;
        case 208:
            // Arguments 1, 2 and 3 become flags 1, 3 and 5: bit 1 is in each of them, with 2 or 4
            // added. Any other argument clears the flags.
            if (call(g_dev.cubemapsSupported)) call(g_dev.setCubemapFlags, a == 1 ? 1 : a == 2 ? 3 : a == 3 ? 5 : 0);
            break;
        case 210: call(g_dev.setWaterMode, a); break;
        case 199: case 200:
            if (row->changed) call(g_dev.shaderPathSwitch, row->id, a);
            break;
        case 201: cmdParseDefault(a ? "shadertest 9" : "shadertest 0"); break;
        case 202: {
            const float values[5] = {farg(row, 1), farg(row, 2), farg(row, 3), farg(row, 4), farg(row, 5)};
            call(g_dev.dofTest, a, values);
            break;
        }
        case 203: conPrintf("The gfxtest command is deprecated.\n"); break;
        case 448: cmdParseDefault(a ? "gfxdebug 256" : "gfxdebug 0"); break;
        case 182:
            // Works one way only: a nonzero argument turns the buffers off if they are in use, and
            // 0 does not turn them back on.
            if (a && call(g_dev.vbosInUse)) {
                freeGeometryAndFlush();
                call(g_dev.setVbos, false);
            }
            break;
        case 460: conPrintf("rdr_caps.use_fixedfunctionfp = %d", int(call(g_dev.toggleFixedFunction, true))); break;
        case 461: conPrintf("rdr_caps.use_fixedfunctionvp = %d", int(call(g_dev.toggleFixedFunction, false))); break;
        case 212: call(g_dev.reloadGraphics); break;
        case 214:
            call(g_dev.setReduceMip, a);  // the renderer makes the world level n + 1 itself
            if (call(g_dev.rendererUp)) call(g_dev.reloadGraphics);
            break;
        case 215: call(g_dev.setAnisotropy, a); break;
        case 216:
            // Levels below 2 are all stored as 1, so 0 and -3 both end up as 1; 2 and above are
            // kept.
            if (int* level = intVar(row, 0); level && *level < 2) *level = 1;
            break;
        case 217: call(g_dev.freeGeometry); break;
        case 218: call(g_dev.reloadTricks); break;
        case 213: call(g_dev.rebuildMiniTrackers); break;
        // Adds bits 1 and 4 to the present flags, so a bit 2 set earlier survives: 3 becomes 7.
        case 98: call(g_dev.setCubemapFlags, call(g_dev.cubemapFlags) | 5); break;
        case 180:
            if (!call(g_dev.saveTexture, targ(row, 0))) conPrintf("Failed to find texture %s", targ(row, 0));
            break;
        case 181: call(g_dev.normalMapTest, targ(row, 0)); break;
        case 68: call(g_dev.texDumpUsage, targ(row, 0), 0, 0); break;
        case 69: call(g_dev.texDumpUsage, static_cast<const char*>(nullptr), a, b); break;
        case 211: call(g_dev.shaderPerfTest); break;
        case 542: call(g_dev.makeMapTextures); break;
        case 198:
            // Sets up one fixed scene: position, camera distance, effects off and time of day. The
            // lines run in the order listed, and the cubemap flags follow, with 3 being what
            // command 208 sends for argument 2.
            steps({"setpospyr -5504.30 -16.00 -1926.04 0.1632 0.0070 0.0000", "camreset", "camdist 30", "usedof 0",
                   "usehdr 0", "timeset 16", "timescale 0", "timeset 16", "separate_reflection_viewport 1"});
            call(g_dev.setCubemapFlags, 3);
            cmdParseDefault("forcecubeface -1");
            call(g_dev.setReflectionValues, 1000.0f, 0.85f);
            break;
        case 264: call(g_dev.setScreenFade, farg(row, 0)); break;
        case 250: call(g_dev.perfTest, 0, a, b); break;
        case 251: call(g_dev.perfTest, 1, a, 0); break;
        case 253: break;  // the switch is the row's variable, which the loaders read
        // Texture words.
        case 221: call(g_dev.texWordsLoad, targ(row, 0)); break;
        case 222:
            if (call(g_dev.texWordEditorAllowed)) call(g_dev.texWordEditorOpen, targ(row, 0));
            break;
        case 223: call(g_dev.texWordFlush); break;
        // Sound.
        case 104: call(g_dev.playSound, targ(row, 0), 1000 + randIntCrt(89000)); break;
        case 106: call(g_dev.playMusic, targ(row, 0), kDevMusicOwner, farg(row, 1), arg(row, 2) ? 3 : 1); break;
        case 107: call(g_dev.playVoice, targ(row, 0), kDevVoiceOwner, 1.0f); break;
        // Names the same owner as command 106, so this fades out the music started there and
        // leaves the voice of command 107 alone.
        case 108: call(g_dev.stopSound, kDevMusicOwner, farg(row, 0)); break;
        case 109: volume(targ(row, 0), farg(row, 1)); break;
        case 110: mute(targ(row, 0), true); break;
        case 111: mute(targ(row, 0), false); break;
        case 114:
            call(g_dev.soundDisable, a != 0);
            break;
        // Physics.
        case 86: call(g_dev.physicsChooseHardware, a != 0); break;
        case 87: call(g_dev.physicsClearCache); break;
        case 88: call(g_dev.physicsThreaded, s.int1 != 0); break;
        case 89:
            // The running test keeps a second start from reaching the physics code while a scene
            // is up.
            if (!call(g_dev.physicsRunning)) call(g_dev.physicsStart, v.nxHardware != 0);
            break;
        case 90:
            if (call(g_dev.physicsRunning)) call(g_dev.physicsStop);
            break;
        case 91: call(g_dev.physicsInfo); break;
        case 93: call(g_dev.physicsRemoteDebug); break;
        case 92: call(g_dev.physicsDump, "nxcore.dmp"); break;
        // Memory, logging and profiling.
        case 169: case 170: conPrintf("This client was not built with memtrack support\n"); break;
        case 171: conPrintf(heapValidateAll() ? "Memory ok\n" : "Memory error\n"); break;
        case 225: memMonitorReportToConsole(); break;
        case 226: memMonitorDumpToLog(); break;
        case 227: memlogEchoToConsole(); break;
        case 228: memlogDump(); break;
        case 230:
            conPrintf("ERROR: Please #define STRING_TABLE_TRACK in stringtable for string table tracking information!\n");
            break;
        case 231:
            conPrintf("ERROR: Please #define STASH_TABLE_TRACK in stashtable for stash table tracking information!\n");
            break;
        case 458: conPrintf("\n\nNot using private parser heaps.\n"); break;
        case 459: {
            // The run's files go to the game's scratch folder beside the data folder.
            char folder[kFileSiblingDirSize];
            ParserRunSelfTest(fileMakeDataSiblingDir(folder, sizeof folder, "tmp"));
            break;
        }
        // Runs the heap check for its own sake and drops the result; command 171 is the one that
        // prints it.
        case 96: heapValidateAll(); break;
        case 252: sharedMemorySetMode(kSharedMemoryOff); break;
        case 174: verboseSetLevel(a); break;
        case 299:
            // Forces the flag to 1 whatever it held, so this command cannot switch it off.
            if (int* flag = intVar(row, 0)) *flag = 1;
            break;
        case 121: break;  // the release-mode flag is the row's variable, read at start-up
        case 220: timeDebug(); break;
        case 219:
            // With a map server link the new scale is sent there as a command line and the local
            // value is left alone; without one it is written locally. The longest finite float
            // prints as 47 characters with its sign, which with the 14 before it and the
            // terminator makes 62, so the 64-byte buffer holds it.
            if (svcConnections().mapLinkConnected()) {
                char line[64];
                std::snprintf(line, sizeof line, "timestepscale %f", farg(row, 0));
                svcConnections().sendCmdString(line);
            } else {
                g_serverTimeValues.timestepscale = farg(row, 0);
            }
            break;
        case 238: call(g_dev.recordOnlyThread); break;
        case 476: std::raise(SIGFPE); break;  // the crash handler's test
        case 95: cmdParsef("nofilechangecheck_server %d", a); break;
        // Entities, scripts and debug displays.
        case 84: {
            const char* what = targ(row, 0);
            // "me" is turned into the player's server id, which becomes the server's debug entity
            // before the state is asked for; both sides are then told "selected". Any other name
            // goes to both unchanged.
            if (strcasecmp(what, "me") == 0) {
                const int me = call(g_dev.playerServerId);
                cmdParsef("setdebugentitysvr %d", me);
                what = "selected";
            }
            call(g_dev.showState, what);
            cmdParsef("showstatesvr %s", what);
            break;
        }
        case 280:
            call(g_dev.setDebugEntity, a);
            cmdParsef("setdebugentitysvr %d", a);
            break;
        case 281: case 282: call(g_dev.scriptDebug, row->id, a, b); break;
        case 157: call(g_dev.reloadEntDebugMenus); break;
        case 160: beaconDebugLinesClear(); break;
        case 168: call(g_dev.fxSelectNext); break;
        case 78: call(g_dev.fxTestFire); break;
        case 83: call(g_dev.fxResetParticleCounts); break;
        case 81: call(g_dev.fxTimers, a != 0); break;
        case 278:
            cmdParseDefault("reloadSeqsSvr 1");
            call(g_dev.setSeqReload);
            break;
        case 279: shoulderScale(farg(row, 0)); break;
        case 383: conPrintf(call(g_dev.costumeSave, targ(row, 0)) ? "Costume Saved" : "Costume save failed"); break;
        case 384: conPrintf(call(g_dev.costumeLoad, targ(row, 0)) ? "Costume Loaded" : "Costume load failed"); break;
        case 385: call(g_dev.costumeReload); break;
        case 462: call(g_dev.costumeDiff, a); break;
        case 469: call(g_dev.critterCostumeCycle); break;
        // Exclusive or, so sending the same number twice restores the word. From 0, an argument of
        // 5 gives 5, then 1 gives 4, then 4 gives 0.
        case 470: g_state.clickToSource ^= a; break;
        case 471: call(g_dev.costumeCsv, targ(row, 0), false); break;
        case 472: call(g_dev.costumeCsv, targ(row, 0), true); break;
        case 165: case 166: case 167: positionEntry(row->id - 165, farg(row, 0)); break;
        case 247:
            cmdParsef("levelupxp %d", a);
            call(g_dev.testLevelUp, a);
            break;
        case 248: case 249: case 336: call(g_dev.printLists, row->id); break;
        case 337: call(g_dev.clueDetail, a); break;
        case 452: case 453: case 507: call(g_dev.powerInfo, row->id, a); break;
        case 454: msSetHideErrors(a != 0); break;
        case 450: case 451: case 545: call(g_dev.loginReset); break;
        case 561: call(g_dev.redirect, a); break;
        case 543: call(g_dev.testPowerCust, a, targ(row, 1), targ(row, 2)); break;
        case 548: break;  // the flag is the row's variable
        case 118: locale(a); break;
        case 117: loadMenuMessages(locGetRegistryLocale()); break;
        case 79:
            call(g_dev.imageServer, targ(row, 0), targ(row, 1));
            call(g_dev.soundDisable, true);
            break;
        case 73:
            if (call(g_dev.editAllowed)) {
                call(g_dev.enterEditor);
                // The world editor has a cursor of its own; a confirmation still pending has not
                // entered it yet.
                if (svcDevTools().editorActive()) cursorTest();
            }
            break;
        case 151: case 152: conPrintf("%s", localizedPrintf("LoadMapsInDevOnly")); break;
        case 298: call(g_dev.mapReload); break;
        case 455: call(g_dev.mapResetSeparation); break;
        case 164: call(g_dev.mapTool, row->id, a, targ(row, 0)); break;
        case 161: call(g_dev.mmThumbClear); break;
        case 163: call(g_dev.batchMapImages, targ(row, 0)); break;
        case 162:
            // The sense is inverted: argument 0 stores 2 and stops the picture motion, while any
            // other argument stores 0 and starts it.
            g_state.mmMotion = a == 0 ? 2 : 0;
            call(g_dev.mapTool, row->id, g_state.mmMotion, "");
            call(g_dev.pictureMotion, g_state.mmMotion == 0 ? 1 : 0);
            break;
        case 456: call(g_dev.worldRecalc, false); break;
        case 457: call(g_dev.worldRecalc, true); break;
        case 421: call(g_dev.atlasStep, 1); break;
        case 422: call(g_dev.atlasStep, -1); break;
        case 560: call(g_dev.headshotClear); break;
        case 557: call(g_dev.clearAgreementSignatures); break;
        case 564:
            // The value is clamped in the row's variable before it is sent, so a typed 7 is both
            // shown and applied as 2. Without an integer variable nothing is sent.
            if (int* rate = intVar(row, 0)) {
                *rate = std::clamp(*rate, 0, 2);
                lwcSetDownloadRate(*rate);
            }
            break;
        case 574: conPrintf("dbCheckCanStartStaticMap(%d) = %d", a, call(g_dev.canStartStaticMap, a)); break;
        // Inventions.
        case 403: case 404: case 405: case 406: case 407: case 408: case 409: case 418:
            call(g_dev.listDefinitions, row->id);
            break;
        case 411:
            if (!requireCharacter("no pchar or no entity for slotting.\n")) break;
            if (!call(g_dev.selectRecipe, a, b)) conPrintf("couldn't select recipe %d\n", a);
            break;
        // The player types the concept first and the slot second, while the function takes the
        // slot first, hence b before a.
        case 412: inventSlotCommand(412, b, a); break;
        case 413: case 414: inventSlotCommand(row->id, a, 0); break;
        case 415: case 416:
            if (requireCharacter("no pchar or no entity")) call(g_dev.sendInvent, row->id, 0, 0);
            break;
        case 417:
            if (a < 0 || a >= kBoostIdsMax) conPrintf("invalid id %d", a);
            else call(g_dev.listBoost, a);
            break;
        // Base building.
        case 425: case 426: case 427: case 429: case 430: case 432: case 433: {
            // These commands read the shared argument record instead of the row. The array is
            // local to this case, so the service must copy the numbers if it needs them after the
            // call.
            const int values[3] = {s.int1, s.int2, s.int3};
            call(g_dev.baseCommand, row->id, static_cast<const int*>(values), static_cast<const float*>(s.vec));
            break;
        }
        case 434: call(g_dev.baseListRecipes); break;
        case 435:
            if (!call(g_dev.baseCraft, targ(row, 0))) conPrintf("can't invent '%s'", targ(row, 0));
            break;
        default: break;
    }
}

// The ids cmdDebugInstall() hooks up. Their order has no effect. A case missing from this list is
// not hooked up by the install, and an id without a case falls to the empty default.
constexpr int kDevIds[] = {
    38,  317, 70,  183, 184, 185, 186, 187, 188, 189, 544, 191, 192, 193, 194, 195, 196, 197, 204, 205, 206,
    207, 209, 208, 210, 199, 200, 201, 202, 203, 448, 182, 460, 461, 212, 214, 215, 216, 217, 218, 213, 98,
    180, 181, 68,  69,  211, 542, 198, 264, 250, 251, 253, 221, 222, 223, 104, 106, 107, 108, 109, 110, 111,
    114, 86,  87,  88,  89,  90,  91,  93,  92,  169, 170, 171, 225, 226, 227, 228, 230, 231, 458, 459, 96,
    252, 174, 299, 121, 220, 219, 238, 476, 95,  84,  280, 281, 282, 157, 160, 168, 78,  83,  81,  278, 279,
    383, 384, 385, 462, 469, 470, 471, 472, 165, 166, 167, 247, 248, 249, 336, 337, 452, 453, 507, 454, 450,
    451, 545, 561, 543, 548, 118, 117, 79,  73,  151, 152, 298, 455, 161, 162, 163, 164, 456, 457, 421, 422,
    560, 557, 564, 574, 403, 404, 405, 406, 407, 408, 409, 418, 411, 412, 413, 414, 415, 416, 417, 425, 426,
    427, 429, 430, 432, 433, 434, 435,
};

}  // namespace

// Refers to the live table, so what it shows changes with the next devCmdSetServices(). Take a
// copy before setting members.
const DevCmdServices& devCmdServices() { return g_dev; }
int cmdDebugClickToSource() { return g_state.clickToSource; }
// Replaces the whole table. Passing a fresh one with a few members set would drop what other
// owners installed earlier.
void devCmdSetServices(const DevCmdServices& table) { g_dev = table; }

// Can run before the services are set, since the handler looks them up in g_dev at each call.
void cmdDebugInstall() {
    for (int id : kDevIds) cmdGameSetHandler(id, &runDevCommand);
}

// Drops the installed services and the session state, including a half-finished position entry.
// The handlers stay in the command table, and the game variables the commands wrote keep their
// values.
void cmdDebugResetForTests() {
    g_dev = DevCmdServices{};
    g_state = DevState{};
}
