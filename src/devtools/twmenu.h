// The text-on-texture editor's pop-up menu shown as the debug menu: its tree becomes the menu's
// items, whose commands reach the editor through the console parser.
#pragma once

struct DebugMenuItem;
struct TwMenuEntry;

// The debug menu tree of the editor's entries, below parent (null: a new root).
DebugMenuItem* texWordMenuItems(DebugMenuItem* parent, const TwMenuEntry& entry);
// Installs the editor's menu members in its hook table.
void texWordMenuInstall();
