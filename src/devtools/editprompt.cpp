// One-setting commands on the selected defs, the property search and the volume-size window.
//
// Every change travels as a changed copy of the live def ("updatetracker" or "updatedef"), so
// the def in memory stays as it was until the map server's update brings the new one. The
// sizing modes are the exception: the mouse has already changed the live def, which the send
// puts back from the editor's property snapshot.
#include "devtools/editprompt.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/winmsg.h"
#include "core/earray.h"
#include "core/stringutil.h"
#include "devtools/editchecks.h"
#include "devtools/editgizmo.h"
#include "devtools/editmsg.h"
#include "devtools/editpick.h"
#include "devtools/editsel.h"
#include "devtools/editselops.h"
#include "devtools/editstate.h"
#include "devtools/tkpanel.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "file/file.h"
#include "graphics/camera.h"
#include "graphics/groupdraw.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderer/twedit.h"
#include "system/registry.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/groupwalk.h"
#include "world/tracker.h"

// Turns the editor's command variables into edit messages. Two step functions, one for properties
// and one for sounds, test the variables and call the handlers, which drop the request, run the
// edit checks, ask for a value in a dialog where one is needed, and send the result. The sizing
// modes instead stay on over many frames and send when their variable reaches 2. The found sounds,
// the property search and the volume-size window keep their state in globals, because window
// callbacks and later frames have to find it again.
const char* const kBuiltinPropertyNames[kBuiltinPropertyCount] = {
    "Generator", "GeneratorGroup", "SpawnArea", "ThreatMax", "ThreatMin", "Untracked", "Door", "DoorInfo",
    "EncounterGroup", "EncounterSpawn", "EncounterPosition", "CutSceneCamera", "SpawnProbability", "CanSpawn1",
    "EncounterEnableStart", "EncounterEnableDuration", "PersistentNPC", "SpawnLocation", "LocationName",
    "LairType", "RadiusOverride", "ItemGroup", "MissionObjective", "MissionEnd", "MissionStart", "ItemPosition",
    "MissionRoom", "ScriptMarker", "PersonObjective", "EncounterAutospawnEnd", "EncounterAutospawnStart",
    "VillainRadius", "SingleUse", "GroupName", "DontSubdivide", "HonorGrouping", "ManualSpawn", "SquadRenumber",
    "AutoSpawn", "EmergeAnimationBits", "EmergeFromMe", "EnterAnimationBits", "EnterMe", "ExitPoint",
    "Breakable", "Global", "Plaque", "dbSrvrTracked", "NHoodName", "IndoorLighting", "NamedVolume", "Kiosk",
    "ArenaKiosk", "VisitLocation", "MarkerName", "MarkerAI", "BeaconGroup", "NPCNoAutoConnect", "TypeNumber",
    "KillerBeacon", "EntryPoint", "Radius", "NoGroundConnections", "OverrideEntryMin", "OverrideEntryMax",
    "MonorailLine", "Icon", "GotoSpawn", "GotoMap", "ExitToSpawn", "ExitToMap", "hiddenInFog", "specialMapIcon",
    "miniMapLocation", "extentsMarkerGroup", "Layer", "AutoGroup", "TexWordLayout", "TexWordParam1",
    "TexWordParam2", "TexWordParam3", "TexWordParam4", "Health", "Repairing", "MaxHealth", "MinHealth", "Effect",
    "MinimapTextureName", "IgnoreRadiusVolumeTriggeredStealthCameraMovement", "StealthCameraArc",
    "StealthCameraSpeed", "Interact", "VisTray", "VisOutside", "VisOutsideOnly", "SoundOccluder", "DoWelding",
    "Requires1", "AllowThrough1", "LockedText1", "Requires2", "AllowThrough2", "LockedText2", "Requires3",
    "AllowThrough3", "LockedText3", "Requires4", "AllowThrough4", "LockedText4",
};

namespace {

EditPromptHooks g_dialogs;
EditPropertySearch g_search;
EditVolumeSize g_volume;
std::vector<EditFoundSound> g_sounds;
int g_soundCycle = 0;
// Empty until the first use, when the dialog starts at the texture library.
std::string g_replacePath;   // the replacement dialog's path, kept between uses
// When set, it receives the box and its matrix in place of the real drawing.
void (*g_boxHook)(const GroupDef*, const float[4][3], uint32_t, uint32_t) = nullptr;

EditState& st() { return editState(); }
EditSel& sel() { return editSel(); }
// Null past the end of the selection, which lets callers ask for entry 0 without checking the
// count first. Negative indexes are not caught.
DefTracker* selTracker(int i) { return i < sel().count ? sel().entries[i].tracker : nullptr; }
GroupDef* selDef(int i) {
    DefTracker* t = selTracker(i);
    return t ? t->def : nullptr;
}

bool ask(const char* prompt, const char* initial, char* out, int size) {
    const TwEditDialogs& d = twEditDialogs();
    return VTR_CALL_HOOK(d, ask, prompt, initial, out, size);
}

bool openDataFile(const char* filter, const char* folder, char* out, int size) {
    const TwEditDialogs& d = twEditDialogs();
    return VTR_CALL_HOOK(d, openFile, filter, folder, out, size);
}

bool openTexture(const char* start, const char* filter, char* out, int size) {
    if (g_dialogs.openTexture) return g_dialogs.openTexture(start, filter, out, size);
    // The buffer goes both ways: it carries the start path in and the chosen path out.
    char path[kFileDialogPathMax + 1];
    std::snprintf(path, sizeof path, "%s", start);
    // The Windows dialog wants pairs of description and pattern, each ended by a null, with one
    // more null closing the list. The nulls are added one by one because a plain literal would
    // stop at the first.
    std::string pairs = std::string(filter) + '\0' + "*.tga" + '\0' + '\0';
    if (!winFileDialog(path, pairs.c_str(), false)) return false;
    std::snprintf(out, size_t(size), "%s", path);
    return true;
}

void gameCommand(const char* text) {
    if (g_dialogs.gameCommand)
        g_dialogs.gameCommand(text);
    else
        cmdParseDefault(text);
}

// A panel handle still naming the window it was made for (slots are reused).
bool windowAlive(int handle, int serial) {
    // A handle is the slot index plus 1, so 0 means no window. The serial tells the window apart
    // from a later one that took over the same slot.
    const EditorUIWindowSlot* slot = handle > 0 ? editorUISlot(handle - 1) : nullptr;
    return slot && slot->inUse && !slot->closeRequested && slot->serial == serial;
}

// The file name after the last separator.
const char* afterSeparator(const char* path) {
    // Either kind of slash may occur, even mixed, and the later one wins: "a\b/c.tga" gives
    // "c.tga". A path without a separator is returned whole. The result points into the argument.
    const char* a = std::strrchr(path, '\\');
    const char* b = std::strrchr(path, '/');
    const char* last = a > b ? a : b;
    return last ? last + 1 : path;
}
std::string cutAtLastDot(const char* name) {
    std::string s = name;
    // Only the last extension goes: "boom.loop.ogg" becomes "boom.loop". A name without a dot is
    // unchanged.
    const size_t dot = s.rfind('.');
    if (dot != std::string::npos) s.resize(dot);
    return s;
}

// The edit permission of a one-shot step: asked again every time.
bool permission() {
    EditState& s = st();
    if (s.noerrcheck) return true;
    // Forgetting the confirmed field makes a sizing mode that was confirmed earlier ask again.
    s.confirmedField = nullptr;
    return editCheckSelection(0);
}

// The permission of a mode that stays on for many frames: asked once while the field stays on.
bool permissionOnce(int32_t* field) {
    EditState& s = st();
    // The address of the command variable identifies the mode, so switching to another mode asks
    // again. A refusal leaves nothing confirmed.
    if (s.noerrcheck || s.confirmedField == field) return true;
    s.confirmedField = nullptr;
    if (!editCheckSelection(0)) return false;
    s.confirmedField = field;
    return true;
}

// Sends a changed copy of the tracker's def; the live def is left alone.
template <class Change>
void sendChanged(DefTracker* t, Change change) {
    if (!t || !t->def) return;
    // Pointers put into the copy may aim at the caller's local buffers, so those buffers must live
    // until the send returns.
    GroupDef copy = *t->def;
    change(copy);
    editSendUpdateTracker(t, &copy);
}

void waitForServer() { editWaitForServer(2); }

bool askNumber(const char* prompt, float current, float* out) {
    char initial[64], answer[256];
    std::snprintf(initial, sizeof initial, "%f", double(current));
    // Leaves *out alone when the dialog is abandoned. Text that is not a number reads as 0.
    if (!ask(prompt, initial, answer, sizeof answer)) return false;
    *out = float(std::atof(answer));
    return true;
}

float cameraDistanceTo(const DefTracker* t) {
    const float* p = t->mat[3];
    const float* c = st().viewpos;
    const float dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// ---- Fog

void fogDistance() {
    EditState& s = st();
    // Taken before the requests are cleared. Clearing comes ahead of the checks, so a refusal or
    // an abandoned dialog does not bring the prompt back on the next frame. If both are set, the
    // far distance is the one edited.
    const bool farDist = s.fogfar != 0;
    s.fognear = s.fogfar = 0;
    // The count is tested first because the rest reads entry 0, and all checks come before the
    // dialog, so the user is not asked for a value that could not be sent.
    if (sel().count <= 0 || !editCheckFog() || !editCheckOneGroup() || !permission()) return;
    DefTracker* t = selTracker(0);
    float v = 0;
    if (!askNumber(kPromptFogDistance, farDist ? t->def->fogFar : t->def->fogNear, &v)) return;
    sendChanged(t, [&](GroupDef& d) { (farDist ? d.fogFar : d.fogNear) = v; });
    waitForServer();
}

void fogSpeed() {
    EditState& s = st();
    s.fogspeed = 0;
    if (sel().count <= 0 || !editCheckFog() || !editCheckOneGroup() || !permission()) return;
    DefTracker* t = selTracker(0);
    float v = 0;
    if (!askNumber(kPromptFogSpeed, t->def->fogSpeed, &v)) return;
    // Slower values, zero and negative ones included, are raised to the minimum.
    sendChanged(t, [&](GroupDef& d) { d.fogSpeed = std::max(v, kFogSpeedMin); });
    waitForServer();
}

// A sizing mode: 1 sizes with the mouse (the transform tool), 2 sends what it sized.
void sizingCommit(int32_t* field, bool (*kindCheck)(), bool oneGroup, bool once, bool everyItem) {
    if (!*field) return;
    // The checks run on every frame the mode is on, and the first failure turns it off. The once
    // flag picks the permission that is remembered, so that a long drag does not ask again each
    // frame.
    const bool ok = kindCheck() && (!oneGroup || editCheckOneGroup()) && (once ? permissionOnce(field) : permission());
    if (!ok) {
        *field = 0;
        return;
    }
    // At 1 the mouse is still sizing and there is nothing to send yet.
    if (*field != 2) return;
    *field = 0;
    // Modes without everyItem send the first selected piece only.
    const int n = everyItem ? sel().count : std::min(sel().count, 1);
    // The live def is passed rather than a changed copy, because it already carries the new size.
    for (int i = 0; i < n; ++i)
        if (DefTracker* t = selTracker(i)) editSendUpdateTracker(t, t->def);
    waitForServer();
}

// ---- Lights

void lightColour() {
    EditState& s = st();
    // If several requests are set, the light colour comes before ambient and ambient before the
    // maximum brightness. The pointer also serves below to tell which one is being handled.
    int32_t* active = s.lightcolor ? &s.lightcolor : s.setambient ? &s.setambient : &s.maxbright;
    const char* key = s.lightcolor ? "lightcolor" : s.setambient ? "setambient" : "maxbright";
    const int index = s.maxbright != 0 ? 1 : 0;
    auto clear = [&] { s.lightcolor = s.setambient = s.maxbright = 0; };
    if (sel().count <= 0) {
        clear();
        return;
    }
    GroupDef* first = selDef(0);
    bool ok = editCheckOneGroupCached(key);
    if (ok && active == &s.lightcolor) ok = editCheckLights(false);
    // Only the first selected piece is tested for the ambient flag.
    if (ok && active == &s.maxbright && !(first->contentFlags & kGroupContentAmbient)) {
        editAlert(kEditMaxbrightNeedsAmbient);
        ok = false;
    }
    if (!ok) {
        clear();
        return;
    }
    // The picker opens with the first piece's colour and writes the choice back into this buffer.
    uint8_t rgba[4];
    std::memcpy(rgba, first->color[index], 4);
    const TwEditDialogs& d = twEditDialogs();
    const bool chosen = VTR_CALL_HOOK(d, pickColour, rgba);
    const bool ambient = active == &s.setambient, light = active == &s.lightcolor;
    clear();
    s.sel = 0;
    if (!chosen) return;   // abandoned: nothing changes
    // The one chosen colour goes to every selected piece, whatever colour each had before. Ambient
    // and light also switch on the matching content flag; the maximum brightness does not, since
    // it asked for ambient beforehand.
    for (int i = 0; i < sel().count; ++i)
        sendChanged(selTracker(i), [&](GroupDef& g) {
            std::memcpy(g.color[index], rgba, 4);
            if (ambient) g.contentFlags |= kGroupContentAmbient;
            if (light) g.contentFlags |= kGroupContentOmni;
        });
    waitForServer();
}

void unsetAmbient() {
    st().unsetambient = 0;
    // Pieces without the flag are left out, and if none has it no message goes out.
    std::vector<DefTracker*> items;
    for (int i = 0; i < sel().count; ++i)
        if (GroupDef* d = selDef(i); d && (d->contentFlags & kGroupContentAmbient)) items.push_back(selTracker(i));
    if (items.empty()) return;
    // The one message reads the live defs: the flag goes for the send and comes back after it.
    std::vector<uint32_t> saved;
    // All flags are saved before any is cleared. Two selected pieces may share one def, and saving
    // and clearing in the same loop would store the already cleared flags for the second and then
    // restore those.
    for (DefTracker* t : items) saved.push_back(t->def->contentFlags);
    for (DefTracker* t : items) t->def->contentFlags &= ~kGroupContentAmbient;
    editSendUpdateTrackers(items.data(), int(items.size()));
    for (size_t i = 0; i < items.size(); ++i) items[i]->def->contentFlags = saved[i];
}

// ---- Levels of detail

void lodDistances() {
    EditState& s = st();
    // The scale form works on exactly one piece and takes precedence; the two distance forms
    // accept one or more.
    const bool scale = s.lodscale != 0, farDist = s.lodfar != 0;
    s.lodscale = s.lodfar = s.lodfarfade = 0;
    const int n = sel().count;
    if (scale ? n != 1 : n < 1) {
        editAlert(kEditOneGroupOnly);
        return;
    }
    DefTracker* t = selTracker(0);
    if (scale) {
        if (!editCheckOneGroup() || !permission()) return;
    } else if (!t->def->model) {
        editAlert(kEditNotRootGroup);
        return;
    }
    const float d = cameraDistanceTo(t);
    if (scale) {
        GroupDef copy = *t->def;
        // The scale is the camera distance over two thirds of the radius: radius 30 seen from 40
        // away gives 40 / 20 = 2. A def with no radius keeps its old scale, which also avoids
        // dividing by zero.
        const float r = copy.radius * 2.0f / 3.0f;
        if (r > 0) copy.lodScale = d / r;
        editSendUpdateDef(&copy, nullptr, nullptr);
    } else {
        // The fade is how far the camera stands beyond the first piece's far distance: a far
        // distance of 100 seen from 130 gives 30, and from 80 it gives 0.
        const float fade = std::max(0.0f, d - t->def->lodFar);
        // All selected pieces get the same number, measured from the first one. The automatic flag
        // is taken off each copy along with the change.
        for (int i = 0; i < n; ++i) {
            GroupDef* live = selDef(i);
            if (!live) continue;
            GroupDef copy = *live;
            (farDist ? copy.lodFar : copy.lodFarFade) = farDist ? d : fade;
            copy.stateFlags &= ~kGroupStateAutoLod;
            // Without replacement names the message uses the def's own file and name.
            editSendUpdateDef(&copy, nullptr, nullptr);
        }
    }
    waitForServer();
}

void lodFadeNode(int32_t* field, uint32_t bit) {
    *field = 0;
    if (sel().count != 1) {
        editAlert(kEditOneGroupOnly);
        return;
    }
    sendChanged(selTracker(0), [&](GroupDef& d) {
        // The two fade nodes share one small bit field. If it holds anything, the request only
        // empties it, whichever node was asked for; if it is 0, the asked bit is set. Going from
        // node 1 to node 2 therefore takes two requests.
        const uint32_t fade = (d.editFlags & kGroupEditFadeNodeMask) >> kGroupEditFadeNodeShift;
        d.editFlags &= ~kGroupEditFadeNodeMask;
        if (fade == 0) d.editFlags |= bit << kGroupEditFadeNodeShift;
    });
    waitForServer();
}

void toggleEvery(int32_t* field, uint32_t flag) {
    *field = 0;
    if (sel().count <= 0) return;
    // Each piece flips its own flag, so a mixed selection stays mixed with the roles exchanged.
    for (int i = 0; i < sel().count; ++i) sendChanged(selTracker(i), [&](GroupDef& d) { d.contentFlags ^= flag; });
    waitForServer();
}

// ---- Beacons

void beaconName() {
    EditState& s = st();
    s.beaconname = 0;
    if (!editCheckOneGroup() || !permission()) return;
    DefTracker* t = selTracker(0);
    // With the error checks switched off, a piece that is not yet a beacon can be named, and the
    // flag set below makes it one.
    if (!editIsBeaconGroup(t->def) && !s.noerrcheck) return;
    char answer[256];
    if (!ask(kPromptBeaconName, t->def->beaconName ? t->def->beaconName : "", answer, sizeof answer)) return;
    // Any folder in the answer is dropped. The copy's beacon name points at this buffer, which has
    // to outlast the send.
    char name[256];
    std::snprintf(name, sizeof name, "%s", afterSeparator(answer));
    sendChanged(t, [&](GroupDef& d) {
        d.beaconName = name;
        d.contentFlags |= kGroupContentBeacon;
    });
    waitForServer();
}

bool beaconSizeChecks() { return editCheckOneGroup() && permission() && editCheckBeacons(); }

void showConnection() {
    EditState& s = st();
    s.showconnection = 0;
    // A negative number means no beacon is being shown.
    if (s.shownbeacon < 0) return;
    char text[512];
    if (sel().count > 0) {
        // At most two positions are added. A float printed with %f takes no more than 47
        // characters, so six of them with their spaces and the command itself stay well under the
        // 512 bytes, and at never runs past the buffer.
        int at = std::snprintf(text, sizeof text, "entcontrol -1 beacon %i ", s.shownbeacon);
        for (int i = 0; i < std::min(sel().count, 2); ++i) {
            const float* p = selTracker(i)->mat[3];
            at += std::snprintf(text + at, sizeof text - size_t(at), "%f %f %f ", double(p[0]), double(p[1]),
                                double(p[2]));
        }
    } else {
        Entity* e = entPlayerPtr();
        // With nothing selected the position is the player's, or the camera's when there is no
        // player.
        const float* p = e ? e->mat[3] : st().viewpos;
        std::snprintf(text, sizeof text, "entcontrol -1 beacon %i %f %f %f", s.shownbeacon, double(p[0]),
                      double(p[1]), double(p[2]));
    }
    gameCommand(text);
}

void beaconPath() {
    EditState& s = st();
    // Called on every step, so it tests its own variables. When both are set, the start is handled
    // now and the continue waits for the next step.
    if (s.beaconpathstart) {
        s.beaconpathstart = 0;
        // The path runs from the first selected beacon to the second, so there must be exactly
        // two.
        if (sel().count != 2 || !editIsBeaconGroup(selDef(0)) || !editIsBeaconGroup(selDef(1))) return;
        const float* a = selTracker(0)->mat[3];
        const float* b = selTracker(1)->mat[3];
        char text[256];
        std::snprintf(text, sizeof text, "beaconpathdebug 1 %f %f %f %f %f %f", double(a[0]), double(a[1]),
                      double(a[2]), double(b[0]), double(b[1]), double(b[2]));
        gameCommand(text);
    } else if (s.beaconpathcontinue) {
        s.beaconpathcontinue = 0;
        gameCommand("beaconpathdebug 0 0 0 0 0 0 0");
    }
}

// ---- Replacement textures

void removeTextures() {
    EditState& s = st();
    s.removetex = 0;
    if (!editCheckOneGroup() || !permission()) return;
    sendChanged(selTracker(0), [](GroupDef& d) {
        // The names and their state flags go together, for both texture slots at once.
        d.replaceTex[0] = d.replaceTex[1] = nullptr;
        d.stateFlags &= ~(kGroupStateReplaceTex0 | kGroupStateReplaceTex1);
    });
    waitForServer();
}

void replaceTexture() {
    EditState& s = st();
    // Picks the slot; the second wins when both requests are set.
    const int index = s.replacetex2 ? 1 : 0;
    s.replacetex1 = s.replacetex2 = 0;
    if (!editCheckOneGroup() || !permission()) return;
    DefTracker* t = selTracker(0);
    const std::string root = editTextureSourceRoot();
    // The root already ends in a slash, so the folder can be added directly.
    if (g_replacePath.empty()) g_replacePath = root + "texture_library/*";
    const char* current = t->def->replaceTex[index];
    // If the current texture is known, the dialog opens on its file: folder "walls" and name
    // "brick" give "texture_library/walls/brick.tga" under the root. Otherwise it opens where the
    // last choice was made.
    if (current && *current)
        if (const BasicTexture* tex = texFind(current))
            g_replacePath = root + "texture_library/" + (tex->dirname ? tex->dirname : "") + "/" + current + ".tga";
    char chosen[kFileDialogPathMax + 1];
    if (!openTexture(g_replacePath.c_str(), kTargaFilter, chosen, sizeof chosen)) return;
    g_replacePath = chosen;
    char name[kGroupStringSize];
    std::snprintf(name, sizeof name, "%s", afterSeparator(chosen));
    sendChanged(t, [&](GroupDef& d) {
        d.replaceTex[index] = name;
        d.stateFlags |= index ? kGroupStateReplaceTex1 : kGroupStateReplaceTex0;
    });
    waitForServer();
}

// ---- Sounds

void soundVolume() {
    EditState& s = st();
    // The ramp is a plain float and is sent as typed. The volume is stored as one byte and shown
    // to the user divided by the scale.
    const bool ramp = s.soundramp != 0;
    s.soundvol = s.soundramp = 0;
    if (sel().count <= 0 || !editCheckSounds(true) || !editCheckOneGroup() || !permission()) return;
    DefTracker* t = selTracker(0);
    float v = 0;
    if (ramp) {
        if (!askNumber(kPromptSoundRamp, t->def->soundRamp, &v)) return;
        sendChanged(t, [&](GroupDef& d) { d.soundRamp = v; });
        return;
    }
    if (!askNumber(kPromptSoundVolume, float(t->def->soundVolume) / kSoundVolumeScale, &v)) return;
    // Truncated, then held to the byte (the product may be far outside any int).
    const double steps = std::trunc(double(v) * kSoundVolumeScale);
    // After scaling, 12.9 is stored as 12, 300 as 255 and -4 as 0. NaN needs its own case because
    // clamp would hand it through and converting it to a byte is undefined.
    const uint8_t volume = uint8_t(std::isnan(steps) ? 0 : std::clamp(steps, 0.0, 255.0));
    sendChanged(t, [&](GroupDef& d) { d.soundVolume = volume; });
}

void soundFile() {
    EditState& s = st();
    const bool script = s.soundscript != 0;
    s.soundname = s.soundscript = 0;
    if (sel().count <= 0 || !editCheckSounds(false) || !editCheckOneGroup() || !permission()) return;
    DefTracker* t = selTracker(0);
    std::string folder;
    // The dialog opens at the current script, or at the whole script folder if there is none. For
    // a sound, the hook turns the stored name into a file; without a name or a hook the start
    // stays empty.
    if (script) {
        const char* current = t->def->soundScript;
        folder = std::string("sound/scripts/") + (current && *current ? current : "*");
    } else {
        const char* file = t->def->soundName && VTR_HOOK_INSTALLED(g_dialogs, soundFile) ? g_dialogs.soundFile(t->def->soundName) : nullptr;
        folder = file ? file : "";
    }
    char chosen[kEditPathSize];
    if (!openDataFile("*", folder.c_str(), chosen, sizeof chosen)) return;
    char name[kGroupStringSize];
    // A script keeps its extension: the sound code opens it by that name.
    utf8CopyWhole(name, sizeof name, script ? afterSeparator(chosen) : cutAtLastDot(afterSeparator(chosen)).c_str());
    sendChanged(t, [&](GroupDef& d) {
        (script ? d.soundScript : d.soundName) = name;
        // The flag is what makes the piece a sound, and collectSounds looks for it.
        d.stateFlags |= kGroupStateSound;
    });
    waitForServer();
}

void soundFind() {
    st().soundfind = 0;
    const int n = int(g_sounds.size());
    if (n <= 0) return;
    // Each use begins one place further round the list: with 3 sounds and the counter at 0, index
    // 1 is tried first, then 2, then 0. Hidden pieces are passed over, and if all are hidden
    // nothing is selected.
    ++g_soundCycle;
    for (int k = 0; k < n; ++k) {
        DefTracker* t = g_sounds[size_t((g_soundCycle + k) % n)].tracker;
        if (!t || editIsHidden(t)) continue;
        editWaitForServer(1);
        editSelectTracker(t, trackerGetRootId(t), kEditSelAdd, 0);
        return;
    }
}

void soundExclude() {
    st().soundexclude = 0;
    if (!editCheckSounds(false) || !editCheckOneGroup() || !permission()) return;
    // Flips the flag, so a second request takes the exclusion off again.
    sendChanged(selTracker(0), [](GroupDef& d) { d.stateFlags ^= kGroupStateSoundExclude; });
    waitForServer();
}

void collectSounds(DefTracker* t) {
    if (!t || !t->def) return;
    // The position is copied, so a sound that moves later keeps its old place here until the list
    // is refreshed.
    if (t->def->stateFlags & kGroupStateSound)
        g_sounds.push_back({t, {t->mat[3][0], t->mat[3][1], t->mat[3][2]}, t->def->soundRadius});
    // Only pieces already opened are searched; closed groups add none of their inner sounds.
    for (int i = 0; t->entries && i < t->count; ++i) collectSounds(&t->entries[i]);
}

// Sends the whole list each time, so it has to be called after every change to g_sounds or the
// drawn spheres fall behind.
void publishSpheres() {
    std::vector<EditSoundSphere> spheres;
    for (const EditFoundSound& f : g_sounds) {
        EditSoundSphere s{};
        copyVec3(s.pos, f.pos);
        s.radius = f.radius;
        s.tracker = f.tracker;
        spheres.push_back(s);
    }
    editSoundSpheresSet(spheres.data(), int(spheres.size()));
}

// ---- Volume size

void volumeClosed() {
    EditVolumeSize& v = g_volume;
    // Runs when the window goes. Resetting the handle allows the window to be opened again, and
    // clearing the request stops the next step from doing so at once.
    v = EditVolumeSize{};
    st().boxscale = 0;
}

void volumeFinish(bool send) {
    EditVolumeSize& v = g_volume;
    if (!v.window) return;
    // Must come before the size is put back: the typed numbers live in the live def, and the
    // message is built from it.
    if (send && v.tracker && v.def) editSendUpdateTracker(v.tracker, v.def);
    // The server's answer brings the new size.
    if (v.def) copyVec3(v.def->volumeSize, v.saved);
    // The buttons run inside the window's drawing: it goes at the end of that draw.
    editorUIWindowClose(v.window);
}

void volumeSizeOpen() {
    EditState& s = st();
    EditVolumeSize& v = g_volume;
    // The request stays on as long as the window is open, so this is reached every step and must
    // not open a second one.
    if (v.window) return;
    DefTracker* t = sel().count == 1 ? selTracker(0) : nullptr;
    // Needs exactly one selected piece, and it has to be a volume. Otherwise the request is
    // dropped.
    if (!t || !t->def || !(t->def->contentFlags & kGroupContentVolume)) {
        s.boxscale = 0;
        return;
    }
    const int w = editorUIWindowCreate(kVolumeSizeTitle);
    if (!w) {
        s.boxscale = 0;
        return;
    }
    v.window = w;
    v.tracker = t;
    v.def = t->def;
    // The matrix is copied for drawing the preview box, and the original size is kept so that
    // closing with either button can restore it.
    std::memcpy(v.mat, t->mat, sizeof v.mat);
    copyVec3(v.saved, t->def->volumeSize);
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(v.fields[i], sizeof v.fields[i], "%.2f", double(t->def->volumeSize[i]));
        // The text field edits this buffer in place, so the buffer has to live as long as the
        // window. One byte is held back for the ending null.
        editorUIAddTextField(w, v.fields[i], kVolumeSizeFieldSize - 1, &editVolumeSizeTyped, kAxes[i]);
    }
    editorUIAddButtons(w, nullptr, {{"OK", [](const char*) { editVolumeSizeOk(); }},
                                    {"Cancel", [](const char*) { editVolumeSizeCancel(); }}});
    editorUIWindowSetCloseCallback(w, &volumeClosed);
}

}  // namespace

EditPromptHooks& editPromptHooks() { return g_dialogs; }

std::string editTextureSourceRoot() {
    char buffer[kRegAppStringSize];
    // Takes the registry setting first, then the data folder, then the current folder. Callers add
    // their subfolder straight on, so the result uses forward slashes and ends in one: "C:\art"
    // becomes "C:/art/".
    std::string root = regGetAppString(buffer, kTextureSourceRootKey);
    if (root.empty()) root = fileDataDir() ? fileDataDir() : ".";
    for (char& c : root)
        if (c == '\\') c = '/';
    if (root.back() != '/') root += '/';
    return root;
}

// Every request is looked at on each step. The sizing modes are called without a test here because
// sizingCommit returns at once when its variable is 0, and while it is on the checks have to be
// repeated.
void editPropertyRequestsStep() {
    EditState& s = st();
    if (s.lodscale || s.lodfar || s.lodfarfade) lodDistances();
    s.loddisable = 0;   // no render state of a tracker keeps a level-of-detail switch
    s.lodenable = 0;
    if (s.lodfadenode) lodFadeNode(&s.lodfadenode, 1);
    if (s.lodfadenode2) lodFadeNode(&s.lodfadenode2, 2);
    if (s.noFogClip) toggleEvery(&s.noFogClip, kGroupContentNoFogClip);
    if (s.editNoColl) toggleEvery(&s.editNoColl, kGroupContentNoColl);
    if (s.beaconname) beaconName();
    sizingCommit(&s.beaconsize, &beaconSizeChecks, false, false, true);
    if (s.showconnection) showConnection();
    beaconPath();
    if (s.unsetambient) unsetAmbient();
    if (s.setambient || s.lightcolor || s.maxbright) lightColour();
    sizingCommit(&s.lightsize, [] { return editCheckLights(true); }, true, true, true);
    editAdjustCubemap();
    if (s.fognear || s.fogfar) fogDistance();
    sizingCommit(&s.fogsize, &editCheckFog, true, true, false);
    if (s.fogspeed) fogSpeed();
    if (s.removetex) removeTextures();
    if (s.replacetex1 || s.replacetex2) replaceTexture();
}

void editSoundRequestsStep() {
    EditState& s = st();
    // The list is filled here, ahead of soundFind, which only reads it. While the sound display is
    // on and no sound is found, the search is repeated on each step.
    if (g_gameVars.soundInfo && g_sounds.empty()) editFoundSoundsRefresh();
    if (s.soundname || s.soundscript) soundFile();
    if (s.soundvol || s.soundramp) soundVolume();
    // Only the first selected sound is sent.
    sizingCommit(&s.soundsize, [] { return editCheckSounds(true); }, true, true, false);
    if (s.soundfind) soundFind();
    if (s.soundexclude) soundExclude();
    if (s.boxscale) volumeSizeOpen();
}

// ---- Property search

EditPropertySearch& editPropertySearch() { return g_search; }

namespace {

// State of one pass over the world: hit counts the defs met so far that have the property, and
// target is the number of the one to show, counted from 0.
struct SearchWalk {
    const char* name;
    int hit = 0;
    int target = 0;
    bool matched = false;
};
// The traversal callback takes nothing but the traverser, so the state reaches it through this
// pointer, which is set only while a pass is running.
SearchWalk* g_walk = nullptr;

int searchVisit(GroupDefTraverser* trav) {
    SearchWalk& w = *g_walk;
    const GroupDef* def = trav->def;
    if (def && groupDefHasProperty(def, w.name)) {
        // Moves the camera to the wanted match but goes on counting afterwards.
        if (w.hit == w.target) {
            copyVec3(st().viewpos, trav->mat[3]);
            w.matched = true;
        }
        ++w.hit;
    }
    // The answer tells the traversal whether to go below this def. Branches not marked as having
    // properties further down are left out, so the search depends on that flag being up to date.
    return def && (def->contentFlags & kGroupContentPropertiesBelow) ? 1 : 0;
}

void choicePicked(int) {
    // The list was built from the array in the same order, so the choice is an index into it. The
    // name is copied into the text field's buffer, where it can still be edited.
    const int i = g_search.dialogChoice;
    if (i >= 0 && i < kBuiltinPropertyCount)
        std::snprintf(g_search.dialogName, sizeof g_search.dialogName, "%s", kBuiltinPropertyNames[i]);
}

// The buttons run inside the window's drawing: it goes at the end of that draw, and the handle
// is forgotten now.
void closeSearchDialog() {
    if (windowAlive(g_search.window, g_search.windowSerial)) editorUIWindowClose(g_search.window);
    g_search.window = 0;
}

void openSearchDialog() {
    // A second request leaves a dialog that is still open as it is.
    if (windowAlive(g_search.window, g_search.windowSerial)) return;
    const int w = editorUIWindowCreate("Add Property");
    if (!w) return;
    g_search.window = w;
    // Stored with the handle so that windowAlive can notice when the slot has been reused.
    g_search.windowSerial = editorUISlot(w - 1)->serial;
    // Every new dialog starts from the defaults, and they are written before the fields that show
    // them are added.
    std::snprintf(g_search.dialogName, sizeof g_search.dialogName, "%s", kPropertySearchDefaultName);
    std::snprintf(g_search.dialogValue, sizeof g_search.dialogValue, "%s", kPropertySearchDefaultValue);
    g_search.dialogChoice = 0;
    // An editable combo box: the name is typed, or taken from the list of known properties.
    editorUIAddTextField(w, g_search.dialogName, kPropertyDialogTextMax, nullptr, "Name");
    editorUIAddCombo(w, &g_search.dialogChoice, "Known", &choicePicked,
                     std::vector<std::string>(kBuiltinPropertyNames, kBuiltinPropertyNames + kBuiltinPropertyCount));
    editorUIAddTextField(w, g_search.dialogValue, kPropertyDialogTextMax, nullptr, "Value");
    editorUIAddButtons(w, nullptr, {{"OK", [](const char*) { editPropertySearchOk(); }},
                                    {"Cancel", [](const char*) { editPropertySearchCancel(); }}});
    editorUIWindowCenter(w);
}

}  // namespace

void editPropertySearchStep() {
    // Does nothing until a name has been accepted in the dialog.
    if (!g_search.name[0]) return;
    SearchWalk w;
    w.name = g_search.name;
    w.target = g_search.target;
    g_walk = &w;
    GroupDefTraverser trav{};
    groupTreeTraverse(&trav, groupInfo(), &searchVisit);
    g_walk = nullptr;
    // Moves on by one match per search. With three matches, successive searches show numbers 0, 1
    // and 2; the fourth finds no number 3, leaves the camera where it is and sets the target back
    // to 0, so the fifth shows the first match again.
    g_search.target = w.matched ? g_search.target + 1 : 0;
}

void editPropertySearchOk() {
    std::snprintf(g_search.name, sizeof g_search.name, "%.*s", kPropertySearchNameMax, g_search.dialogName);
    // A newly accepted name always starts from its first match.
    g_search.target = 0;
    closeSearchDialog();
    editPropertySearchStep();
}

void editPropertySearchCancel() {
    // Only the dialog's texts are cleared. The accepted name and target stay, so a following "find
    // next" carries on with the earlier search.
    g_search.dialogName[0] = g_search.dialogValue[0] = 0;
    closeSearchDialog();
}

void editFindNextProperty(int value) {
    // Only the value 1 asks for a name; any other goes on to the next match of the current one.
    if (value == 1) {
        openSearchDialog();   // its OK runs the search
        return;
    }
    editPropertySearchStep();
}

// ---- Volume size

EditVolumeSize& editVolumeSize() { return g_volume; }
void editVolumeSizeOk() { volumeFinish(true); }
void editVolumeSizeCancel() { volumeFinish(false); }

void editVolumeSizeTyped(int) {
    EditVolumeSize& v = g_volume;
    if (!v.def) return;
    // The typed numbers go straight into the live def, so the preview box follows the typing. Text
    // that is not a number counts as 0.
    for (int i = 0; i < 3; ++i) v.def->volumeSize[i] = float(std::atof(v.fields[i]));
}

void editSetCollisionBoxDrawHook(void (*hook)(const GroupDef*, const float[4][3], uint32_t, uint32_t)) {
    g_boxHook = hook;
}

void editCollisionBoxDraw() {
    const EditVolumeSize& v = g_volume;
    // Drawn only while the size window is open and the editor is in use.
    if (!v.window || !v.def || !editIsEditing()) return;
    // The first child decides which box model is used: the tray box if it is a tray, the plain one
    // otherwise.
    const GroupDef* firstChild = v.def->count > 0 && v.def->entries ? v.def->entries[0].def : nullptr;
    const bool tray = firstChild && (firstChild->contentFlags & kGroupContentVisTray);
    GroupDef* box = groupDefFindWithLoad(tray ? kTrayCollisionBoxModel : kCollisionBoxModel);
    if (!box) return;
    Mat4 m;
    std::memcpy(m, v.mat, sizeof m);
    for (int i = 0; i < 3; ++i) {
        const float extent = box->max[i] - box->min[i];
        // Stretches the model to the typed size on each axis: a size of 20 with a model 2 units
        // wide gives a scale of 10. An axis with practically no extent keeps scale 1, which avoids
        // dividing by zero.
        scaleVec3(m[i], extent > 1e-6f ? v.def->volumeSize[i] / extent : 1.0f, m[i]);
    }
    if (g_boxHook) {
        g_boxHook(box, m, kCollisionBoxTint1, kCollisionBoxTint2);
        return;
    }
    // Drawn tinted in the two preview colours (0xAARRGGBB), the def's own colours put back.
    uint8_t saved[2][4];
    // The box def comes from a lookup and may be used elsewhere, so its colours and flags are
    // saved here and must be restored after the draw.
    std::memcpy(saved, box->color, sizeof saved);
    const uint32_t savedFlags = box->stateFlags;
    const uint32_t tints[2] = {kCollisionBoxTint1, kCollisionBoxTint2};
    for (int i = 0; i < 2; ++i) {
        // The tint is unpacked into the def's order of red, green, blue, alpha: 0x80FF4000 gives
        // FF, 40, 00 and then 80.
        box->color[i][0] = uint8_t(tints[i] >> 16);
        box->color[i][1] = uint8_t(tints[i] >> 8);
        box->color[i][2] = uint8_t(tints[i]);
        box->color[i][3] = uint8_t(tints[i] >> 24);
    }
    box->stateFlags |= kGroupStateTint;
    Mat4 modelView;
    mulMat4(m, cam_info.viewMat, modelView);
    const uint8_t alpha = 255;
    groupDrawDefMat(nullptr, &alpha, box, modelView, nullptr, 1.0f, nullptr, -1);
    std::memcpy(box->color, saved, sizeof saved);
    box->stateFlags = savedFlags;
}

// ---- Found sounds

const std::vector<EditFoundSound>& editFoundSounds() { return g_sounds; }

void editFoundSoundsClear() {
    g_sounds.clear();
    // The drawn spheres point at the same trackers, so they have to go together with the list.
    editSoundSpheresSet(nullptr, 0);
}

void editFoundSoundsTrackerClosed(DefTracker* closed) {
    const size_t before = g_sounds.size();
    g_sounds.erase(std::remove_if(g_sounds.begin(), g_sounds.end(),
                                  [&](const EditFoundSound& f) {
                                      // Climbs from each sound to its root, so closing a group
                                      // drops every sound below it too. The parent links are
                                      // followed here, so this has to be called while the trackers
                                      // still exist.
                                      for (const DefTracker* t = f.tracker; t; t = t->parent)
                                          if (t == closed) return true;
                                      return false;
                                  }),
                   g_sounds.end());
    // Republishes only if something was dropped.
    if (g_sounds.size() != before) publishSpheres();
}

void editFoundSoundsRefresh() {
    // Starts from an empty list, so repeated refreshes do not enter a sound twice. Without world
    // data the list and the spheres end up empty.
    g_sounds.clear();
    const GroupInfo* info = groupInfo();
    for (int i = 0; info && i < info->refCount; ++i) collectSounds(info->refs[i]);
    publishSpheres();
}

void editPromptResetForTests() {
    const auto soundFile = g_dialogs.soundFile;   // the program's, kept
    // The windows are destroyed before the state is reset, since their handles are stored in it.
    // No window is being drawn here, so they go at once instead of at the end of a draw.
    if (g_volume.window) {
        editorUIWindowDestroy(g_volume.window);
    }
    if (windowAlive(g_search.window, g_search.windowSerial)) editorUIWindowDestroy(g_search.window);
    g_volume = EditVolumeSize{};
    g_search = EditPropertySearch{};
    g_sounds.clear();
    g_soundCycle = 0;
    g_replacePath.clear();
    g_dialogs = EditPromptHooks{};
    g_dialogs.soundFile = soundFile;
    g_boxHook = nullptr;
}
