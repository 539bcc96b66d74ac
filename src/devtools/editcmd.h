// The edit command table (175 commands bound to EditState), its handler, the editor's key
// profile "Edit Commands" with its default bindings, the value query, and the commands whose
// work the handler does at once.
#pragma once

#include <cstdint>

struct Cmd;
struct CmdList;
struct Model;

inline constexpr const char* kEditProfileName = "Edit Commands";
inline constexpr int kEditBindingCount = 52;
// Rows that write files or start processes need a developer.
inline constexpr int kEditTrustedAccessLevel = 9;

struct EditBinding {
    const char* key;
    const char* command;
};
extern const EditBinding kEditBindings[kEditBindingCount];

// What the handler's commands ask of parts built elsewhere; unset members answer none.
struct EditCmdHooks {
    // The model's trick source file and trick name; false without one.
    bool (*trickSource)(const Model* model, const char** file, const char** trick) = nullptr;
    // Texture n of the model after replacements: its bind's source file and texture name.
    bool (*textureSource)(const Model* model, int n, const char** file, const char** texture) = nullptr;
    // The folder of layer `layer` of texture n's bind, under "texture_library/".
    bool (*materialFolder)(const Model* model, int n, int layer, const char** folder) = nullptr;
    int (*modelTextureCount)(const Model* model) = nullptr;
    const char* (*recentMap)(int n) = nullptr;             // none at or past the list's end
    void (*copyAutoLodParams)() = nullptr;
    void (*lodEditorOpen)() = nullptr;
    void (*libraryShow)(const char* pieceName) = nullptr;
    void (*texWordsEditor)(const char* layout) = nullptr;
    void (*texWordsApply)() = nullptr;
    bool (*editable)(int32_t* field) = nullptr;          // the editability check; unset: editable
    void (*reloadDefinitions)() = nullptr;               // pending file-change notices
    const char* (*branchName)() = nullptr;               // the source-control branch, none here
    // The file of the NPC definition of that name (npcFindByName), none when there is none.
    const char* (*npcFile)(const char* name) = nullptr;
};
EditCmdHooks& editCmdHooks();

// The table (for tests and menus) and its list.
Cmd* editCmdTable();
CmdList* editCmdList();
// Prepares the table, the initial values and the key profile (not pushed).
void editCmdInit();
// The initial values alone.
void editCmdSetDefaults();
// 1: the line was an edit command (or gave a message); 0: no edit command.
int editCmdHandle(const char* line);
int editCmdProfileHandler(const char* line, int x, int y);
// The integer after the last blank of the command's value report; 0 when none.
int editCmdQuery(const char* name);

void editUngroup();
void editGroup();
void editAttach();

// The text-editor command line template: words split at blanks, "%f" the file, "%l" the line.
// Unset: "xdg-open %f".
void editSetTextEditorTemplate(const char* text);
// The line of the first case-insensitive match of search in text (1 when none).
int editLineOfText(const char* text, const char* search);
// The argv of a template for a file and a line.
int editBuildEditorArgv(const char* templ, const char* file, int line, char words[][1024], int max);
// A piece name that may enter file names and console lines.
bool editSafePieceName(const char* name);
// Starts a program (argv, no shell) without waiting; the program's id or 0. Tests replace it.
using EditSpawnFn = int (*)(const char* const* argv);
void editSetSpawn(EditSpawnFn spawn);
