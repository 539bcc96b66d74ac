// The tray slots' context menu (help line, uses left, remove, info, macro edit), the small info
// menu other windows open on a tray object, and the texts both show. The menu acts on a copy of
// the object it was opened on. Main thread only.
#pragma once

#include "entity/tray.h"

struct CBox;
struct ContextMenu;

const char* trayObjName(void* obj);
const char* trayObjHelpText(void* obj);
int trayObjUseLimited(void* obj);  // a context-menu visibility answer
const char* trayObjUsesLeftText(void* obj);

// The menu built on first use.
ContextMenu* trayContextMenu();
// Opens the menu on a copy of obj, centred on the slot box: below it in the upper half of the
// screen, else above.
void trayContextMenuOpen(const TrayObj* obj, const CBox* slot);
TrayObj* trayContextMenuObj();
void trayCMRemove(void* obj);
void trayCMInfo(void* obj);
void trayCMEditMacro(void* obj);
void trayMacroEditDone(void* data);
// Other windows' menu for any tray object: its name, its help line and the info entry.
void contextMenuAddInfo(const CBox* box, const TrayObj* obj);
