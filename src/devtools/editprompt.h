// The editor's one-setting commands on the selected groups' defs: fog, sound, light colour, LOD,
// beacon, replacement-texture and flag settings, each checked, asked for (a text prompt, a file
// dialog, the colour picker), sent to the map server as a changed copy of the def and waited for;
// the sizing modes' commit, the beacon debug commands, the search for groups by property name,
// the volume-size window and its collision-box preview, and the sound emitters that "soundfind"
// cycles through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DefTracker;
struct GroupDef;

inline constexpr const char* kPromptFogDistance = "Fog Distance";
inline constexpr const char* kPromptFogSpeed = "Fog Speed";
inline constexpr const char* kPromptSoundVolume = "Sound Volume";
inline constexpr const char* kPromptSoundRamp = "Sound Ramp in feet";
inline constexpr const char* kPromptBeaconName = "Beacon Name";
inline constexpr const char* kEditOneGroupOnly = "Must only select one group for this operation";
inline constexpr const char* kEditNotRootGroup = "Cant use this on non-root group. Try lodscale instead.";
inline constexpr const char* kEditMaxbrightNeedsAmbient = "You cant use maxbright unless you've already set an ambient";
inline constexpr float kFogSpeedMin = 0.001f;
inline constexpr float kSoundVolumeScale = 128.0f;
inline constexpr int kPropertySearchNameMax = 127;
inline constexpr int kPropertyDialogTextMax = 256;
inline constexpr int kVolumeSizeFieldSize = 256;
inline constexpr const char* kPropertySearchDefaultName = "PropertyToLookFor";
inline constexpr const char* kPropertySearchDefaultValue = "ValueSearchNotYetImplemented";
inline constexpr const char* kVolumeSizeTitle = "Volume Size";
inline constexpr const char* kCollisionBoxModel = "collision_box_16x16";
inline constexpr const char* kTrayCollisionBoxModel = "tray_collision_box_16x16";
inline constexpr uint32_t kCollisionBoxTint1 = 0xff9f0000u;
inline constexpr uint32_t kCollisionBoxTint2 = 0xff806f5fu;
inline constexpr const char* kTargaFilter = "Targa files (.tga)";
// The settings value naming the folder that holds "texture_library" with the source images;
// unset, the developer data root (the first data folder).
inline constexpr const char* kTextureSourceRootKey = "TextureSourceRoot";

// The 109 property names the search dialog offers, in its order.
inline constexpr int kBuiltinPropertyCount = 109;
extern const char* const kBuiltinPropertyNames[kBuiltinPropertyCount];

// What the steps ask beyond the editor's text prompt and file chooser: a file dialog over the
// texture sources (a full path in, the chosen full path out), the console for the beacon debug
// commands (null: the shell's dialog and the console's command line), and the sound table's
// file of a sound name, which the program's wiring fills (null: none known).
struct EditPromptHooks {
    bool (*openTexture)(const char* start, const char* filter, char* out, int size) = nullptr;
    void (*gameCommand)(const char* line) = nullptr;
    const char* (*soundFile)(const char* soundName) = nullptr;
};
EditPromptHooks& editPromptHooks();

// The folder holding "texture_library/" with the source images, ending in '/'.
std::string editTextureSourceRoot();

// The editor frame's steps: the property requests (11), the sound requests and the volume size
// (14), and the property search (22) with its value.
void editPropertyRequestsStep();
void editSoundRequestsStep();
void editFindNextProperty(int value);

// Property search.
struct EditPropertySearch {
    char name[kPropertySearchNameMax + 1] = "";
    int target = 0;
    int window = 0;   // the "Add Property" dialog, 0 closed
    int windowSerial = 0;
    char dialogName[kPropertyDialogTextMax + 1] = "";
    char dialogValue[kPropertyDialogTextMax + 1] = "";
    int dialogChoice = 0;
};
EditPropertySearch& editPropertySearch();
// The dialog's two buttons.
void editPropertySearchOk();
void editPropertySearchCancel();
// One step of the search with the current name: the camera moves to the target-th hit.
void editPropertySearchStep();

// The volume-size window.
struct EditVolumeSize {
    int window = 0;
    DefTracker* tracker = nullptr;
    GroupDef* def = nullptr;
    float mat[4][3] = {};
    float saved[3] = {};
    char fields[3][kVolumeSizeFieldSize] = {};
};
EditVolumeSize& editVolumeSize();
void editVolumeSizeOk();
void editVolumeSizeCancel();
// The typed fields parsed into the def at once.
void editVolumeSizeTyped(int);
// Each 3-D frame while a volume is sized: the collision box scaled to the size.
void editCollisionBoxDraw();
// Tests record the box instead of drawing it.
void editSetCollisionBoxDrawHook(void (*hook)(const GroupDef* box, const float mat[4][3], uint32_t tint1,
                                              uint32_t tint2));

// The sound emitters "soundfind" cycles through: the sound groups of the open world while
// "sound_info" is on, rebuilt after each wait empties them; the editor's sound spheres follow.
struct EditFoundSound {
    DefTracker* tracker;
    float pos[3];
    float radius;
};
const std::vector<EditFoundSound>& editFoundSounds();
void editFoundSoundsClear();
void editFoundSoundsRefresh();
// A tracker is closing (its subtree still alive): it and everything below it leave the list.
void editFoundSoundsTrackerClosed(DefTracker* tracker);

void editPromptResetForTests();
