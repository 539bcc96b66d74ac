// The base editor's command table and its key profile: while base editing, the profile sits on
// top of the key-profile stack, so its keys and every command line pass through its handler,
// which runs the table's rows as the editor's operations at the mouse.

#include "app/keybind.h"
#include "bases/baseedit.h"
#include "textparser/cmdoldparse.h"

namespace {

int g_value1, g_value2;

Cmd g_rows[] = {
    {0, "quit", 0, {}, 0, "Stop base editing."},
    {0, "mousedrag", 11, {{CMDTYPE_INT, &g_value1}}, 0, "Start a mouse drag."},
    {0, "baseselect", 12, {}, 0, "Selects at mouse position."},
    {0, "dragroom", 13, {{CMDTYPE_INT, &g_value1}, {CMDTYPE_INT, &g_value2}}, 0, "Drags a room around <x,y>"},
    {0, "center", 14, {}, 0, "Centers view on current x/y."},
    {0, "rotate", 15, {{CMDTYPE_INT, &g_value1}}, 0, "Rotate Selection."},
    {0, "centersel", 16, {}, 0, "Center on current selection."},
    {0, "sell", 17, {}, 0, "Sell current selection."},
    {0, "select_next", 19, {}, 0, "Select next visible detail"},
    {0, "select_last", 20, {}, 0, "Select previous visible detail"},
    {},
};
CmdList g_list;
bool g_tableReady = false;

// Held left button drags, a click selects; the rest name the table's rows.
struct Binding {
    const char* key;
    const char* command;
};
constexpr Binding kBindings[] = {
    {"lbutton", "+mousedrag"}, {"LeftClick", "baseselect"}, {"MiddleClick", "center"},
    {"c", "centersel"},        {"r", "rotate 1"},           {"shift+r", "rotate 0"},
    {"delete", "sell"},        {"tab", "select_next"},      {"shift+tab", "select_last"},
    {"esc", "quit"},
};

KeyBindProfile g_profile{};
bool g_profileReady = false;

void ensureTable() {
    if (g_tableReady) return;
    cmdOldInitTable(g_rows);
    g_list = CmdList{};
    g_list.entries[0].table = g_rows;
    g_tableReady = true;
}

}  // namespace

int baseEditCmdHandle(const char* line, int mouseX, int mouseY) {
    ensureTable();
    g_value1 = g_value2 = 0;
    CmdContext c{};
    Cmd* row = nullptr;
    if (!cmdOldExecuteOwnLine(&c, &g_list, line, &row)) return 0;
    if (row) baseEditCommand(row->id, g_value1, g_value2, mouseX, mouseY);
    return 1;
}

void baseEditInitKeybinds() {
    if (!g_profileReady) {
        g_profileReady = true;
        keybind_pushProfile(&g_profile);
        keybindClearProfile(&g_profile);
        g_profile.flags = kKeyBindTrickle;
        g_profile.name = "Base Edit Commands";
        g_profile.handler = &baseEditCmdHandle;
        for (const Binding& b : kBindings) keybind_setFromString(b.command, &g_profile, b.key, false, 0);
        keybind_popProfile(&g_profile);
    }
    // Once on the stack it stays there until editing ends: a context menu may go over it.
    int count = 0;
    KeyBindProfile* const* stack = keybindStack(&count);
    for (int i = 0; i < count; ++i)
        if (stack[i] == &g_profile) return;
    keybind_pushProfile(&g_profile);
}

void baseEditKeybindsRelease() { keybind_popProfile(&g_profile); }
