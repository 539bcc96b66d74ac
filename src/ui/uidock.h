// The dock: window 0, which draws nothing and holds the game's main menu, a context menu that
// lists the windows (ticked while open) and a few screens and dialogs.
#pragma once

struct ContextMenu;

int dockWindow();                            // the draw function of window 0
ContextMenu* dockMenuBuild();                // once; later calls answer the same menu
ContextMenu* dockMenu();                     // null before the first build
void dockMenuAddChatEntries(ContextMenu* menu);
void dockMenuCommand();                      // "menu": opens at the status window's "MenuTab"
// Toggling window n: growing when closed or shrinking, else shrinking.
void dockToggleWindow(int id);

void dockInstall();
void dockResetForTests();
