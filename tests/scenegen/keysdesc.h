// The run folder's default key bindings: the one binding set named "default" that a new
// character's profile falls back to, as the text of its ".kb" definitions (the client reads
// only the bin made from it).
#pragma once

#include <string>

namespace keys {

struct Bind {
    const char* key;
    const char* command;
};

// Walking and turning, the camera, chat, the menu, targeting, the windows and the tray.
inline const Bind kDefaults[] = {
    {"W", "+forward"},
    {"S", "+backward"},
    {"A", "+turnleft"},
    {"D", "+turnright"},
    {"Q", "+left"},
    {"E", "+right"},
    {"UPARROW", "+forward"},
    {"DOWNARROW", "+backward"},
    {"LEFTARROW", "+turnleft"},
    {"RIGHTARROW", "+turnright"},
    {"SPACE", "+up"},
    {"X", "+down"},
    {"R", "++autorun"},
    {"PAGEUP", "+lookup"},
    {"PAGEDOWN", "+lookdown"},
    {"wheelplus", "camdistadjust -2"},
    {"wheelminus", "camdistadjust 2"},
    {"ENTER", "startchat"},
    {"NUMPADENTER", "startchat"},
    {"/", "slashchat"},
    {"ESC", "windowcloseextra$$menu"},
    {"TAB", "target_enemy_next"},
    {"SHIFT+TAB", "target_enemy_prev"},
    {"F1", "target_friend_next"},
    {"C", "chat"},
    {"M", "map"},
    {"N", "nav"},
    {"P", "powers"},
    {"T", "target"},
    {"ALT+T", "tray"},
    {"1", "powexec_slot 1"},
    {"2", "powexec_slot 2"},
    {"3", "powexec_slot 3"},
    {"4", "powexec_slot 4"},
    {"5", "powexec_slot 5"},
    {"6", "powexec_slot 6"},
    {"7", "powexec_slot 7"},
    {"8", "powexec_slot 8"},
    {"9", "powexec_slot 9"},
    {"0", "powexec_slot 10"},
    {"ALT+1", "powexec_altslot 1"},
    {"ALT+2", "powexec_altslot 2"},
    {"ALT+3", "powexec_altslot 3"},
    {"ALT+4", "powexec_altslot 4"},
    {"ALT+5", "powexec_altslot 5"},
    {"ALT+6", "powexec_altslot 6"},
    {"ALT+7", "powexec_altslot 7"},
    {"ALT+8", "powexec_altslot 8"},
    {"ALT+9", "powexec_altslot 9"},
    {"ALT+0", "powexec_altslot 10"},
    {"CTRL+1", "powexec_alt2slot 1"},
    {"CTRL+2", "powexec_alt2slot 2"},
    {"CTRL+3", "powexec_alt2slot 3"},
};

inline std::string profileText() {
    std::string out = "KeyProfile\n\tDisplayName \"Veraviri keys\"\n\tName default\n";
    for (const Bind& b : kDefaults)
        out += std::string("\tKeyBind\n\t\tkey \"") + b.key + "\"\n\t\tcommand \"" + b.command + "\"\n\tEnd\n";
    return out + "End\n";
}

}  // namespace keys
