// The LOD editor: a panel window that edits the automatic levels of detail of the one selected
// group's model, applied to the model at once, and saves them into the model's LOD-info file in
// a handshake with the outside geometry tool; and the "Please Wait" window shown while the
// editor waits for that tool or for the map server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DefTracker;
struct LODInfo;
struct Model;

inline constexpr int kLodEditLevels = 4;
inline constexpr int kLodEditNameSize = 128;
inline constexpr int kLodEditGeoVersionWithReductions = 7;
// A lock the geometry tool never gives back ends the save after this long.
inline constexpr uint32_t kLodEditLockTimeoutMs = 60000;
inline constexpr int kLodEditLockSleepMs = 500;

enum LodEditMode { kLodSpecify = 0, kLodGenerate = 1 };

struct LodEditEntry {
    float distance;
    float fadeIn, fadeOut;
    int mode;
    int useFallback;
    float triangles;
    char modelName[kLodEditNameSize];
};

using LodEditAction = void (*)();

struct LodEditState {
    int window;  // 0 closed
    DefTracker* tracker;
    Model* model;
    LODInfo* working;
    LODInfo* stored;  // the model's own LOD info when the editor opened
    int automatic;
    int showSelected;
    float numLods;
    float numLodsSlider;
    int selected;
    LodEditEntry lods[kLodEditLevels];
    // What was loaded last: a hot reload replaces the def's model or the model's LOD info.
    Model* seenModel;
    LODInfo* seenInfo;
    int saveStep;
    LodEditAction success, failure;
    uint32_t lockWaitStart;
    int forcedLod;  // the level shown while show-selected is on (level + 1), 0 by distance
    int browserWindow;
    int browserTree;
    std::vector<int> browserPath;
    bool browserCopy;
    int modelNameFields[kLodEditLevels];
};
LodEditState& lodEditState();

// The edit command "editLODs" and the menu entry: one selected group whose model has LOD info.
void lodEditorOpen();
void lodEditorClose();
void lodEditorLoadFromModel();
void lodEditorApply(bool rebuild);
// The slider "Number of LODs" changed.
void lodEditorLevelCountChanged();
void lodEditorAutomaticChanged();
void lodEditorShowSelectedChanged();
void lodEditorFrame();
// "Ok": the save with the editor's close as its success action.
void lodEditorSave(LodEditAction success, LodEditAction failure);
void lodEditorSaveStep();
// "LOD Near: %4d    LOD Far: %4d" of the selected level.
std::string lodEditorRangeText();

// The model browser: object-library paths and the tree's index paths.
bool lodBrowserPathToIndices(const char* path, std::vector<int>* indices);
// The node's name (a folder, a ".geo" file or a model) and its number of children; false for a
// path that leads nowhere.
bool lodBrowserIndicesToPath(const std::vector<int>& indices, std::string* name, std::string* path, int* children);
void lodBrowserOpen();
void lodBrowserOpenCopy();
// "Ok" of the browser with the name chosen in its tree.
void lodBrowserChoose(const char* name);

// The geometry tool as the save sees it; tests put fakes in.
struct LodEditGetVrml {
    bool (*running)() = nullptr;
    bool (*lockTry)() = nullptr;
    void (*release)() = nullptr;
};
void lodEditSetGetVrml(const LodEditGetVrml* tool);  // null: the real one

// The "Please Wait" window.
void waitWindowOpen();
void waitWindowSetText(const char* text);
void waitWindowClose();
void waitWindowServer(bool on);
int waitWindowHandle();
float waitWindowProgress();
void waitWindowFrame();

void lodEditorResetForTests();
