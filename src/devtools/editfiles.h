// The world editor's map file commands: saving through the map server, the client's own copy
// of the map (or of the base being edited), timed autosaves, the window title, the scene file and
// loading screen, and the VRML export of the selection with its list of models.
#pragma once

#include <cstdint>
#include <string>

struct GenericMesh;
struct MenuEntry;
struct Model;

inline constexpr const char* kEditNoCustomGroup = "A map must contain at least one custom group.";
inline constexpr const char* kEditAutosaveQuestion = "Enter number of minutes between autosaves.";
inline constexpr int64_t kEditMinuteMs = 60000;
inline constexpr float kEditVrmlBoxStart = 8e8f;

// "maps/city.txt" and "maps/city" -> "maps/city.autosave.txt"; "" -> "noname.autosave.txt".
std::string editAutosaveName(const char* mapName);
// The client save's name; mapName keeps or gets the ending ".txt" (mapName is that size).
std::string editClientSaveName(char* mapName, int size);
// The minutes of an autosave answer: -1 unless only '0'..'9'; held to what fits 64 bits.
int64_t editAutosaveMinutes(const char* answer);

// The base editor beside the tools: whether a supergroup base is being edited, and writing it
// as a ".base" text (the bytes written, -1 on failure). The program's wiring fills it; unset, no
// base is being edited.
struct EditBaseSaveHooks {
    bool (*baseEditing)() = nullptr;
    int (*baseSave)(const char* path) = nullptr;
};
EditBaseSaveHooks& editBaseSaveHooks();

bool editHasCustomGroup();
// True when the save (not savesel) went to the map server.
bool editSaveClient();
void editClientSave();
void editAutosave(MenuEntry* menuEntry);
void editSetWindowTitle();
// The title the window gets for the current map (translated when it is a message key).
std::string editWindowTitleText();
void editSceneFile();
void editLoadScreen();
void editExportVrml();
// Step 5 of the frame: new, savelibs, the saves, exportsel, clientsave, autosave, scene file and
// loading screen.
void editFileRequestsStep();

// ---- VRML

struct EditVrmlOptions {
    bool editorOnly = false;
    int lodMode = 0;        // 0 highest, 1 lowest textured, 2 every LOD
    bool snap = false;
};
// The ".wrl" text of a mesh (z already negated, centred).
std::string editVrmlText(const GenericMesh* mesh);
// Adds a model's triangles under mat to the mesh and its "%s/%s" name to the list.
void editVrmlAddModel(GenericMesh* mesh, Model* model, const float mat[4][3]);
// Negates z and subtracts the centre: the single item's position (its z negated) when given,
// else the middle of the positions' box.
void editVrmlCentre(GenericMesh* mesh, const float* singleItemPos);
// The models the last export listed (emptied by the next export's end).
const std::string& editVrmlModelListText();
void editFilesResetForTests();
