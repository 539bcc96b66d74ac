// The world editor's operations on the selection: the edit permission checks every change runs
// first, opening and closing groups, tray swap, type and effect names, renaming, making library
// pieces, the active layer and the default parent, copy, cut and paste, deletion, the property
// clipboard and the quick-placement object with its patrol numbering.
#pragma once

#include <cstdint>

struct DefTracker;
struct GroupDef;
struct PropertyEnt;

inline constexpr int kEditCheckAskLibrary = 1;
inline constexpr int kEditCheckParent = 2;
inline constexpr int kEditCheckDefaultParent = 4;
inline constexpr int kEditCheckQuiet = 8;
inline constexpr int kEditRenameMax = 20;
inline constexpr int kEditPropertyClipboardMax = 256;
inline constexpr int kEditMakeLibsPathSize = 1024;
inline constexpr const char* kEditLibraryFolder = "object_library";

bool editCheckTracker(DefTracker* tracker, int mode);
bool editCheckSelection(int mode);
bool editCheckOneGroup();
bool editCheckOneGroupCached(const char* prompt);

void editOpenSelection();
void editCloseSelection();
void editMouseWheelOpenClose(int wheelStep);
void editTraySwap();
void editSetTypeOrFx();
void editRenameSelection();
void editMakeLibs();
void editSetActiveLayer();
void editSetParent();
void editCopyOrCut();
void editPasteSelection();
void editSetQuickObject();
void editPatrolAdvance();
void editDeleteConfirm();
void editLibDelete();
void editCopyProperties();
void editPasteProperties();
void editDefRename(const char* newName, const char* libraryFile, GroupDef* def);

// The group prefix a name carries ("grpa" counts as "grp"), and where the name is cut after it;
// false without one.
bool editGroupPrefix(const char* name, char* prefix, int size);
// The answer check of a rename: 0 when it may be used, else the refusal text.
const char* editRenameRefusal(const char* answer);
// The new name of a rename ("%s_%s" of prefix and answer); false when the name has no prefix.
bool editRenamedName(const char* current, const char* answer, char* out, int size);
// The library file of a makelibs choice (a data-folder path, '/'-separated): folder and name
// out; 0, or the refusal text.
const char* editMakeLibsTarget(const char* chosen, char* libraryFile, int fileSize, char* name, int nameSize);

int editPropertyClipboardCount();
const PropertyEnt* editPropertyClipboardAt(int i);

// The per-frame steps that run the command variables: the selection operations (step 8), the
// property clipboard (6) and the clipboard and deletion (23).
void editSelectionOpsStep();
void editPropertyClipboardStep();
void editClipboardStep();

void editSelOpsResetForTests();
