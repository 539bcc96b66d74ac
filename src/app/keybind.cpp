// Key bindings: key names, profiles on a stack, dispatch and the release check, the bindings
// file and the default sets.
//
// Every action of the player is a console command; a key only names one. A key has four
// commands, one per modifier variant (alone, Ctrl, Shift, Alt). A command beginning with one
// "+" runs on the press and its "-" form on the release, so movement keys start and stop.
#include "app/keybind.h"

#include "app/cmdparse.h"
#include "app/input.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "file/conprint.h"
#include "file/fileops.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/strprintf.h"
#include "system/timing.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {


// Keyboard rows carry the scan code of the key's name; mouse and controller rows the input
// layer's codes; 2049..2051 are either side of a modifier.
KeyNameRow g_keyNames[kKeyNameRows] = {
    {2, "INP_1", nullptr}, {3, "INP_2", nullptr}, {4, "INP_3", nullptr}, {6, "INP_5", nullptr},
    {7, "INP_6", nullptr}, {8, "INP_7", nullptr}, {9, "INP_8", nullptr}, {55, "INP_MULTIPLY", nullptr},
    {11, "INP_0", nullptr}, {14, "INP_BACKSPACE", nullptr}, {16, "INP_Q", nullptr}, {17, "INP_W", nullptr},
    {18, "INP_E", nullptr}, {19, "INP_R", nullptr}, {21, "INP_Y", nullptr}, {22, "INP_U", nullptr},
    {23, "INP_I", nullptr}, {24, "INP_O", nullptr}, {25, "INP_P", nullptr}, {30, "INP_A", nullptr},
    {31, "INP_S", nullptr}, {32, "INP_D", nullptr}, {33, "INP_F", nullptr}, {34, "INP_G", nullptr},
    {35, "INP_H", nullptr}, {36, "INP_J", nullptr}, {37, "INP_K", nullptr}, {38, "INP_L", nullptr},
    {29, "INP_LCONTROL", nullptr}, {42, "INP_LSHIFT", nullptr}, {44, "INP_Z", nullptr}, {45, "INP_X", nullptr},
    {46, "INP_C", nullptr}, {47, "INP_V", nullptr}, {48, "INP_B", nullptr}, {49, "INP_N", nullptr},
    {50, "INP_M", nullptr}, {54, "INP_RSHIFT", nullptr}, {57, "INP_SPACE", nullptr}, {74, "INP_SUBTRACT", nullptr},
    {58, "INP_CAPITAL", nullptr}, {59, "INP_F1", nullptr}, {60, "INP_F2", nullptr}, {61, "INP_F3", nullptr},
    {62, "INP_F4", nullptr}, {63, "INP_F5", nullptr}, {64, "INP_F6", nullptr}, {65, "INP_F7", nullptr},
    {66, "INP_F8", nullptr}, {67, "INP_F9", nullptr}, {68, "INP_F10", nullptr}, {69, "INP_NUMLOCK", nullptr},
    {70, "INP_SCROLL", nullptr}, {71, "INP_NUMPAD7", nullptr}, {72, "INP_NUMPAD8", nullptr},
    {73, "INP_NUMPAD9", nullptr}, {75, "INP_NUMPAD4", nullptr}, {76, "INP_NUMPAD5", nullptr},
    {77, "INP_NUMPAD6", nullptr}, {78, "INP_ADD", nullptr}, {79, "INP_NUMPAD1", nullptr},
    {80, "INP_NUMPAD2", nullptr}, {81, "INP_NUMPAD3", nullptr}, {82, "INP_NUMPAD0", nullptr},
    {83, "INP_DECIMAL", nullptr}, {87, "INP_F11", nullptr}, {88, "INP_F12", nullptr}, {100, "INP_F13", nullptr},
    {101, "INP_F14", nullptr}, {102, "INP_F15", nullptr}, {112, "INP_KANA", nullptr}, {121, "INP_CONVERT", nullptr},
    {148, "INP_KANJI", nullptr}, {157, "INP_RCONTROL", nullptr}, {5, "INP_4", nullptr}, {20, "INP_T", nullptr},
    {181, "INP_DIVIDE", nullptr}, {10, "INP_9", nullptr}, {15, "INP_TAB", nullptr}, {199, "INP_HOME", nullptr},
    {200, "INP_UP", nullptr}, {203, "INP_LEFT", nullptr}, {205, "INP_RIGHT", nullptr}, {207, "INP_END", nullptr},
    {208, "INP_DOWN", nullptr}, {210, "INP_INSERT", nullptr}, {211, "INP_DELETE", nullptr},
    {219, "INP_LWIN", nullptr}, {220, "INP_RWIN", nullptr}, {221, "INP_APPS", nullptr},
    {INP_LBUTTON, "INP_LBUTTON", nullptr}, {INP_RBUTTON, "INP_RBUTTON", nullptr},
    {INP_MBUTTON, "INP_MBUTTON", nullptr}, {INP_BUTTON4, "INP_BUTTON4", nullptr},
    {INP_BUTTON5, "INP_BUTTON5", nullptr}, {INP_BUTTON6, "INP_BUTTON6", nullptr},
    {INP_BUTTON7, "INP_BUTTON7", nullptr}, {INP_BUTTON8, "INP_BUTTON8", nullptr},
    {INP_MOUSEWHEEL, "INP_MOUSEWHEEL", nullptr}, {INP_CONTROL, "INP_CONTROL", nullptr},
    {197, "INP_PAUSE", nullptr}, {183, "INP_SYSRQ", nullptr}, {51, "INP_COMMA", nullptr},
    {13, "INP_EQUALS", nullptr}, {INP_NUMPADENTER, "INP_NUMPADENTER", nullptr},
    {INP_PRIOR, "INP_PRIOR", "PAGEUP"}, {INP_NEXT, "INP_NEXT", "PAGEDOWN"}, {27, "INP_RBRACKET", "]"},
    {41, "INP_TILDE", "`"}, {26, "INP_LBRACKET", "["}, {12, "INP_MINUS", "-"}, {39, "INP_SEMICOLON", ";"},
    {40, "INP_APOSTROPHE", "'"}, {43, "INP_BACKSLASH", "\\"}, {53, "INP_SLASH", "/"}, {52, "INP_PERIOD", "."},
    {INP_RETURN, "INP_RETURN", "ENTER"}, {INP_ESCAPE, "INP_ESCAPE", "ESC"}, {INP_LMENU, "INP_LMENU", "LALT"},
    {INP_RMENU, "INP_RMENU", "RALT"}, {INP_ALT, "INP_ALT", "ALT"}, {INP_CONTROL, "INP_CONTROL", "CTRL"},
    {INP_LCONTROL, "INP_LCONTROL", "LCTRL"}, {INP_RCONTROL, "INP_RCONTROL", "RCTRL"},
    {INP_SHIFT, "INP_SHIFT", "SHIFT"}, {INP_UP, "INP_UP", "UPARROW"}, {INP_DOWN, "INP_DOWN", "DOWNARROW"},
    {INP_LEFT, "INP_LEFT", "LEFTARROW"}, {INP_RIGHT, "INP_RIGHT", "RIGHTARROW"},
    {90, "INP_JOY1", nullptr}, {91, "INP_JOY2", nullptr}, {92, "INP_JOY3", nullptr}, {93, "INP_JOY4", nullptr},
    {94, "INP_JOY5", nullptr}, {95, "INP_JOY6", nullptr}, {96, "INP_JOY7", nullptr}, {97, "INP_JOY8", nullptr},
    {98, "INP_JOY9", nullptr}, {99, "INP_JOY10", nullptr}, {127, "INP_JOY11", nullptr}, {128, "INP_JOY12", nullptr},
    {129, "INP_JOY13", nullptr}, {130, "INP_JOY14", nullptr}, {131, "INP_JOY15", nullptr},
    {132, "INP_JOY16", nullptr}, {133, "INP_JOY17", nullptr}, {134, "INP_JOY18", nullptr},
    {135, "INP_JOY19", nullptr}, {136, "INP_JOY20", nullptr}, {137, "INP_JOY21", nullptr},
    {138, "INP_JOY22", nullptr}, {139, "INP_JOY23", nullptr}, {140, "INP_JOY24", nullptr},
    {INP_JOY25, "INP_JOY25", nullptr}, {INP_JOYPAD_UP, "INP_JOYPAD_UP", nullptr},
    {INP_JOYPAD_DOWN, "INP_JOYPAD_DOWN", nullptr}, {INP_JOYPAD_LEFT, "INP_JOYPAD_LEFT", nullptr},
    {INP_JOYPAD_RIGHT, "INP_JOYPAD_RIGHT", nullptr}, {INP_POV1_UP, "INP_POV1_UP", nullptr},
    {INP_POV1_DOWN, "INP_POV1_DOWN", nullptr}, {INP_POV1_LEFT, "INP_POV1_LEFT", nullptr},
    {INP_POV1_RIGHT, "INP_POV1_RIGHT", nullptr}, {INP_POV2_UP, "INP_POV2_UP", nullptr},
    {INP_POV2_DOWN, "INP_POV2_DOWN", nullptr}, {INP_POV2_LEFT, "INP_POV2_LEFT", nullptr},
    {INP_POV2_RIGHT, "INP_POV2_RIGHT", nullptr}, {INP_POV3_UP, "INP_POV3_UP", nullptr},
    {INP_POV3_DOWN, "INP_POV3_DOWN", nullptr}, {INP_POV3_LEFT, "INP_POV3_LEFT", nullptr},
    {INP_POV3_RIGHT, "INP_POV3_RIGHT", nullptr}, {INP_JOYSTICK1_UP, "INP_JOYSTICK1_UP", nullptr},
    {INP_JOYSTICK1_DOWN, "INP_JOYSTICK1_DOWN", nullptr}, {INP_JOYSTICK1_LEFT, "INP_JOYSTICK1_LEFT", nullptr},
    {INP_JOYSTICK1_RIGHT, "INP_JOYSTICK1_RIGHT", nullptr}, {INP_JOYSTICK2_UP, "INP_JOYSTICK2_UP", nullptr},
    {INP_JOYSTICK2_DOWN, "INP_JOYSTICK2_DOWN", nullptr}, {INP_JOYSTICK2_LEFT, "INP_JOYSTICK2_LEFT", nullptr},
    {INP_JOYSTICK2_RIGHT, "INP_JOYSTICK2_RIGHT", nullptr}, {INP_JOYSTICK3_UP, "INP_JOYSTICK3_UP", nullptr},
    {INP_JOYSTICK3_DOWN, "INP_JOYSTICK3_DOWN", nullptr}, {INP_JOYSTICK3_LEFT, "INP_JOYSTICK3_LEFT", nullptr},
    {INP_JOYSTICK3_RIGHT, "INP_JOYSTICK3_RIGHT", nullptr}, {INP_MOUSE_CHORD, "INP_MOUSE_CHORD", "MouseChord"},
    {INP_LCLICK, "INP_LCLICK", "LeftClick"}, {INP_MCLICK, "INP_MCLICK", "MiddleClick"},
    {INP_RCLICK, "INP_RCLICK", "RightClick"}, {INP_LDRAG, "INP_LDRAG", "LeftDrag"},
    {INP_MDRAG, "INP_MDRAG", "MiddleDrag"}, {INP_RDRAG, "INP_RDRAG", "RightDrag"},
    {INP_MOUSEWHEEL_FORWARD, "INP_MOUSEWHEEL_FORWARD", "wheelplus"},
    {INP_MOUSEWHEEL_BACKWARD, "INP_MOUSEWHEEL_BACKWARD", "wheelminus"},
    {INP_LDBLCLICK, "INP_LDBLCLICK", "LeftDoubleClick"}, {INP_MDBLCLICK, "INP_MDBLCLICK", "MiddleDoubleClick"},
    {INP_RDBLCLICK, "INP_RDBLCLICK", "RightDoubleClick"},
};
// Copied during static initialisation, before a lookup can sort the table. keybindResetForTests
// copies it back, so each test starts from the order written above.
const std::vector<KeyNameRow> g_keyNamesAsBuilt(std::begin(g_keyNames), std::end(g_keyNames));
bool g_keyNamesSorted = false;

// Its command strings are malloc'ed by setCommand and belong to this profile. Empty it through
// keybindClearProfile, since overwriting the struct first would lose the pointers.
KeyBindProfile g_gameProfile;
// The profile name the game profile was last loaded by: the player's profile name while the
// player data holds no stored bindings to carry it.
char g_profileName[kKeyBindProfileNameSize] = "";
// The back is the top. The stack does not own its profiles, and a profile pushed twice has two
// entries.
std::vector<KeyBindProfile*> g_stack;
// Freed through keybindFreeProfileSet. Bindings made from it are copied into the profiles, so
// reloading this set leaves existing bindings intact.
KeyProfileSet g_defaults;
KeyProfileLoader g_loader = nullptr;
// The number of keybind_loadFile calls in progress. runLines compares it with kKeyBindFileDepthMax
// so that a file whose lines load files cannot recurse without end.
int g_loadDepth = 0;

// Indexed by modifier variant: 0 alone, 1 Ctrl, 2 Shift, 3 Alt. The text before each plus sign
// must stay a name that keyNameToCode knows, because parseKeyText reads it back: "CTRL" gives
// 2049, which keyModifierOfCode turns into 1.
constexpr const char* kModifierPrefix[kKeyBindVariants] = {"", "CTRL+", "SHIFT+", "ALT+"};

const char* nameWithoutPrefix(const char* name) { return std::strncmp(name, "INP_", 4) == 0 ? name + 4 : name; }

// Sorts in place by shown text, once. Lookups scan linearly and do not depend on the order, but it
// decides the order of lines in a saved file. Rows move when this first runs, so a row pointer
// taken earlier may then show another key.
void sortKeyNames() {
    if (g_keyNamesSorted) return;
    g_keyNamesSorted = true;
    std::sort(std::begin(g_keyNames), std::end(g_keyNames), [](const KeyNameRow& a, const KeyNameRow& b) {
        return nocase::compare(keyNameText(&a), keyNameText(&b)) < 0;
    });
}

bool containsNoCase(const char* text, const char* word) {
    size_t n = std::strlen(word);
    for (const char* p = text; *p; ++p)
        if (nocase::compareN(p, word, n) == 0) return true;
    return false;
}

int newStamp() { return svcWidgets().nextId(); }

// A null command frees the buffer, while an empty one keeps it as an empty string. The two differ
// for callers: an empty command is still stored and sent, yet never fires. The buffer has one
// fixed size, so a later command overwrites it without reallocating.
void setCommand(KeyBind& kb, int modifier, const char* command) {
    if (command) {
        if (!kb.command[modifier]) kb.command[modifier] = static_cast<char*>(std::malloc(kKeyBindCommandMax + 1));
        bufPrintf(kb.command[modifier], kKeyBindCommandMax + 1, "%s", command);
    } else {
        std::free(kb.command[modifier]);
        kb.command[modifier] = nullptr;
    }
}

// The player's stored copy follows a binding that is sent.
void storeBinding(KeyBindStore* store, int code, int modifier, const char* command, int slot) {
    // Key and modifier together identify a record, so rebinding updates it in place. A null
    // command is kept as an empty record, which lets a removed binding go on overriding the
    // default when the profile is loaded again.
    for (int i = 0; i < store->count && i < kKeyBindStoredMax; ++i) {
        StoredKeyBind& b = store->binds[i];
        if (b.key != code || b.modifier != modifier) continue;
        bufPrintf(b.command, sizeof b.command, "%s", command ? command : "");
        b.slot = slot;
        b.stamp = newStamp();
        return;
    }
    // Removing a binding that was never stored needs no record. When the store is full, a new
    // binding is dropped here, though the profile already has it.
    if (!command || store->count >= kKeyBindStoredMax) return;
    StoredKeyBind& b = store->binds[store->count++];
    b.key = code;
    b.modifier = modifier;
    b.slot = slot;
    b.stamp = newStamp();
    bufPrintf(b.command, sizeof b.command, "%s", command);
}

// Key text: "MODIFIER+KEY" or "KEY"; a third piece is ignored.
void parseKeyText(const char* keyText, int* modifier, int* key) {
    // strtok_r writes into its input, so it works on a copy. A null text becomes empty and yields
    // modifier 0 and key 0.
    char copy[kKeyBindCommandMax + 1];
    bufPrintf(copy, sizeof copy, "%s", keyText ? keyText : "");
    char* save = nullptr;
    char* first = strtok_r(copy, "+", &save);
    char* second = first ? strtok_r(nullptr, "+", &save) : nullptr;
    *modifier = 0;
    *key = 0;
    // "CTRL+F1" gives modifier 1 and key 59, and "F1" alone gives modifier 0 and key 59. An
    // unknown name gives key 0, which keybind_setKey refuses. A first piece that is not a modifier
    // counts as 0, so "A+B" means plain B.
    if (second) {
        *modifier = keyModifierOfCode(keyNameToCode(first));
        *key = keyNameToCode(second);
    } else if (first) {
        *key = keyNameToCode(first);
    }
}

// Runs a binding's command (a copy: the command may rebind its own key).
bool fire(KeyBindProfile* profile, int code, int modifier, bool pressed, uint32_t time, int x, int y) {
    // The result says whether this variant has a command, not whether anything ran. The release of
    // a key with a one-shot command therefore returns true too, and dispatch does not pass it on
    // to lower profiles.
    KeyBind& kb = profile->keys[code];
    const char* command = kb.command[modifier];
    if (!command || !*command) return false;
    std::string text(command);
    cmdSetCommandTime(time);
    // "+forward" runs as written on the press and as "-forward" on the release. A command starting
    // with "++" is not of this kind: it goes to the else branch and runs once, on the press.
    if (text[0] == '+' && text[1] != '+') {
        // Recorded before the command runs, because the command may change bindings.
        // bindCheckKeysReleased later reads this flag to find commands still waiting for their
        // release.
        kb.held[modifier] = pressed;
        if (!pressed) text[0] = '-';
        cmdParse(text.c_str(), x, y);
    } else if (pressed) {
        cmdParse(text.c_str(), x, y);
    }
    return true;
}

// Ends a held command without a key event, so it carries no time or pointer position, unlike the
// release path in fire.
void runRelease(KeyBindProfile* profile, int code, int modifier) {
    KeyBind& kb = profile->keys[code];
    // Cleared before the early return as well, so a binding whose command has gone is not visited
    // again on the next check.
    kb.held[modifier] = 0;
    const char* command = kb.command[modifier];
    if (!command || !*command) return;
    std::string text(command);
    text[0] = '-';
    cmdParseDefault(text.c_str());
}

void chat(const char* text, int type) { svcChat().systemMessage(text, type); }

}  // namespace

// ---- Key names ----

const KeyNameRow* keyNameTable() { return g_keyNames; }

const char* keyNameText(const KeyNameRow* row) { return row->display ? row->display : nameWithoutPrefix(row->name); }

// Accepts the name without "INP_" or the display text, ignoring case: "PRIOR" and "PAGEUP" both
// give 201. The result 0 means unknown, which works because no row has code 0.
int keyNameToCode(const char* text) {
    if (!text) return 0;
    sortKeyNames();
    for (const KeyNameRow& row : g_keyNames)
        if (nocase::equal(nameWithoutPrefix(row.name), text) || (row.display && nocase::equal(row.display, text)))
            return row.code;
    return 0;
}

// These numbers index KeyBind's command and held arrays and kModifierPrefix, so all of them must
// change together. Either side and the virtual code map to the same variant.
int keyModifierOfCode(int code) {
    switch (code) {
        case INP_LCONTROL: case INP_RCONTROL: case INP_CONTROL: return 1;
        case INP_LSHIFT: case INP_RSHIFT: case INP_SHIFT: return 2;
        case INP_LMENU: case INP_RMENU: case INP_ALT: return 3;
        default: return 0;
    }
}

// Reads the live key levels, so the answer can change between a key's press and its release.
// Variant 0 is never reported as held.
bool keyModifierHeld(int modifier) {
    switch (modifier) {
        case 1: return inpLevel(INP_LCONTROL) || inpLevel(INP_RCONTROL);
        case 2: return inpLevel(INP_LSHIFT) || inpLevel(INP_RSHIFT);
        case 3: return inpLevel(INP_LMENU) || inpLevel(INP_RMENU);
        default: return false;
    }
}

// ---- Profiles ----

KeyBindProfile* keybindGameProfile() { return &g_gameProfile; }

void keybind_pushProfile(KeyBindProfile* profile) {
    if (profile) g_stack.push_back(profile);
}

void keybind_popProfile(KeyBindProfile* profile) {
    if (g_stack.empty()) return;
    if (!profile) {
        g_stack.pop_back();
        return;
    }
    // Searches from the top, so of two entries for the same profile the upper one goes. A profile
    // that is not on the stack changes nothing.
    for (size_t i = g_stack.size(); i-- > 0;) {
        if (g_stack[i] == profile) {
            g_stack.erase(g_stack.begin() + long(i));
            return;
        }
    }
}

// The array belongs to the vector: a push or pop can invalidate the pointer. With an empty stack,
// rely on the count and not on the pointer.
KeyBindProfile* const* keybindStack(int* count) {
    if (count) *count = int(g_stack.size());
    return g_stack.data();
}

KeyBindProfile* keybindTopProfile() { return g_stack.empty() ? nullptr : g_stack.back(); }

void keybindClearProfile(KeyBindProfile* profile) {
    if (!profile) return;
    for (KeyBind& kb : profile->keys)
        for (char*& command : kb.command) std::free(command);
    // Must follow the frees, since it wipes the pointers. It also clears the held flags, so
    // commands in progress get no "-" form from bindCheckKeysReleased afterwards. The profile's
    // flags and unhandledKey stay as they were.
    std::memset(profile->keys, 0, sizeof profile->keys);
}

// ---- Binding ----

void keybind_setKey(int code, KeyBindProfile* profile, int modifier, const char* command, int slot, bool send) {
    if (!profile || code < 1 || code >= kKeyBindKeys || modifier < 0 || modifier >= kKeyBindVariants) return;
    KeyBind& kb = profile->keys[code];
    // The same command, ignoring case, only gets a new stamp. The slot stays as it was, and
    // nothing is sent or stored.
    if (command && kb.command[modifier] && nocase::equal(kb.command[modifier], command)) {
        kb.stamp = newStamp();
        return;
    }
    setCommand(kb, modifier, command);
    kb.slot = slot;
    kb.stamp = newStamp();
    // Loading a profile passes send as false, so defaults change only the local profile. Without a
    // player there is no one to send for.
    if (!send || !svcEntities().playerExists()) return;
    KeyBindStore* store = svcEntities().playerKeyBinds();
    // Sent even when the player has no store, under the name last given to
    // keybind_loadProfileByName. Only the local stored copy is skipped in that case.
    svcConnections().sendKeyBind(store ? store->profileName : g_profileName, code, modifier, slot, command);
    if (!store) {
        conPrintf("Failure to bind key");
        return;
    }
    storeBinding(store, code, modifier, command, slot);
}

void keybind_setFromString(const char* command, KeyBindProfile* profile, const char* keyText, bool send, int slot) {
    int modifier = 0, key = 0;
    parseKeyText(keyText, &modifier, &key);
    // A virtual modifier binds both of its keys.
    int keys[2] = {key, 0};
    // Profiles are bound by physical key, so "SHIFT" becomes keys 42 and 54. "CTRL+SHIFT" binds
    // the same two keys under modifier 1. Other keys leave the second entry 0, which the loop
    // below skips.
    switch (key) {
        case INP_CONTROL: keys[0] = INP_LCONTROL, keys[1] = INP_RCONTROL; break;
        case INP_SHIFT: keys[0] = INP_LSHIFT, keys[1] = INP_RSHIFT; break;
        case INP_ALT: keys[0] = INP_LMENU, keys[1] = INP_RMENU; break;
        default: break;
    }
    for (int k : keys)
        if (k) keybind_setKey(k, profile, modifier, command, slot, send);
}

void keybind_bindf(const char* keyText, const char* command, bool send) {
    KeyBindProfile* top = keybindTopProfile();
    if (!top || !keyText) return;
    char* encoded = nullptr;
    estrCreate(&encoded);
    if (command) svcFonts().encodeSpaces(&encoded, command);
    int slot = command ? svcShell().keymapSlot(encoded) : 0;
    // Unbinding leaves an empty command, which the server stores like any other.
    keybind_setFromString(encoded, top, keyText, send, slot);
    estrDestroy(&encoded);
    // A real command ends here. Only unbinding (a null command) goes on to look up the default.
    if (command || !svcEntities().playerExists()) return;
    // The key goes back to what the player's default set binds it to.
    KeyBindStore* store = svcEntities().playerKeyBinds();
    const char* profileName = store ? store->profileName : "";
    for (int p = 0; p < eaSize(&g_defaults.profiles); ++p) {
        KeyProfileDef* def = g_defaults.profiles[p];
        if (!def->name || !nocase::equal(def->name, profileName)) continue;
        for (int b = 0; b < eaSize(&def->keyBinds); ++b) {
            KeyBindDef* bind = def->keyBinds[b];
            // Compares the key texts and not their codes, so the default returns only when keyText
            // is spelled as in the set, apart from case. Should several entries match, each is
            // applied in turn and the last one stays.
            if (bind->key && nocase::equal(bind->key, keyText))
                keybind_setFromString(bind->command, top, bind->key, true, 0);
        }
    }
}

void keybind_showBind(const char* keyText) {
    char copy[kKeyBindCommandMax + 1];
    bufPrintf(copy, sizeof copy, "%s", keyText ? keyText : "");
    int modifier = 0, key = 0;
    parseKeyText(copy, &modifier, &key);
    // Only the top profile is consulted. A binding in a lower profile is not shown, even if
    // dispatch would reach it.
    KeyBindProfile* top = keybindTopProfile();
    if (key < 1 || key >= kKeyBindKeys || !top) {
        chat(localizedPrintf("InvalidKeyString"), kKeyBindChatInfo);
        return;
    }
    const char* command = top->keys[key].command[modifier];
    if (!command || !*command) {
        chat(localizedPrintf("NothingString"), kKeyBindChatInfo);
        return;
    }
    char* encoded = nullptr;
    estrCreate(&encoded);
    svcFonts().encodeSpaces(&encoded, command);
    chat(localizedPrintf("ShowBindString", copy, encoded), kKeyBindChatInfo);
    estrDestroy(&encoded);
}

void keybind_loadProfileByName(const char* name, const KeyBindStore* stored) {
    // Compares pointers, not text: keybind_reset may pass g_profileName itself, and the buffer
    // must not be printed onto itself.
    if (name != g_profileName) bufPrintf(g_profileName, sizeof g_profileName, "%s", name ? name : "");
    KeyProfileDef* chosen = nullptr;
    for (int p = 0; p < eaSize(&g_defaults.profiles); ++p) {
        KeyProfileDef* def = g_defaults.profiles[p];
        // No early exit, so the last set with the name wins. The fallback loop below stops at the
        // first set called "default". If neither is found, the profile holds only the stored
        // bindings.
        if (def->name && name && nocase::equal(def->name, name)) chosen = def;
    }
    for (int p = 0; !chosen && p < eaSize(&g_defaults.profiles); ++p) {
        KeyProfileDef* def = g_defaults.profiles[p];
        if (def->name && nocase::equal(def->name, "default")) chosen = def;
    }
    KeyBindProfile* game = &g_gameProfile;
    keybindClearProfile(game);
    for (int b = 0; chosen && b < eaSize(&chosen->keyBinds); ++b) {
        KeyBindDef* bind = chosen->keyBinds[b];
        if (!bind->command || !bind->key) continue;
        // A command keeps at most its primary and its alternate key.
        int count = 0;
        for (const KeyBind& kb : game->keys)
            for (const char* command : kb.command)
                if (command && nocase::equal(command, bind->command)) ++count;
        // The count taken before binding becomes the slot: the first key gets 0, the second 1, and
        // a third is skipped. All variants count. A command bound to "SHIFT" fills keys 42 and 54
        // at once, so it already counts as two.
        if (count < 2) keybind_setFromString(bind->command, game, bind->key, false, count);
    }
    // Runs after the defaults so the player's own bindings replace them, empty commands included.
    // It walks the whole array without using count, and unused records drop out through their key
    // of 0.
    for (int i = 0; stored && i < kKeyBindStoredMax; ++i) {
        const StoredKeyBind& b = stored->binds[i];
        if (b.modifier < 0 || b.modifier >= kKeyBindVariants || b.key <= 0 || b.key >= kKeyBindKeys) continue;
        KeyBind& kb = game->keys[b.key];
        char text[kKeyBindCommandMax + 1];
        bufPrintf(text, sizeof text, "%s", b.command);
        // Goes round keybind_setKey on purpose of effect: the stored slot is applied even if the
        // default has the same command, and nothing is sent back.
        setCommand(kb, b.modifier, text);
        kb.slot = b.slot;
        kb.stamp = newStamp();
    }
    svcShell().keymapClearChanges();
}

void keybind_reset() {
    if (!svcEntities().playerExists()) return;
    KeyBindStore* store = svcEntities().playerKeyBinds();
    if (store) {
        // Both the count and the records must be wiped before the reload below.
        // keybind_loadProfileByName ignores count and would bring back every record left in the
        // array. The profile name is kept, and it selects the default set.
        store->count = 0;
        std::memset(store->binds, 0, sizeof store->binds);
    }
    keybindClearProfile(&g_gameProfile);
    keybind_loadProfileByName(store ? store->profileName : g_profileName, store);
    svcConnections().sendKeyBindReset();
}

// ---- Keys ----

void keybind_dispatch(int code, bool pressed, uint32_t time, int x, int y) {
    if (code < 0 || code >= kKeyBindKeys) return;
    // A command may push or pop a profile: walk the stack as it stood.
    std::vector<KeyBindProfile*> stack(g_stack);
    // Zero for an ordinary key; otherwise the variant this key switches on or off for the other
    // keys held.
    const int m = keyModifierOfCode(code);
    KeyBindProfile* last = nullptr;
    bool handled = false;
    for (size_t i = stack.size(); i-- > 0 && !handled;) {
        KeyBindProfile* profile = stack[i];
        last = profile;
        bool any = false;
        // Each held modifier gets its turn, because fire stands before the || and is not
        // short-circuited. With Ctrl and Shift down, F1 runs both its Ctrl and its Shift command.
        // The plain command runs only if none of these variants has one.
        if (keyModifierHeld(1)) any = fire(profile, code, 1, pressed, time, x, y) || any;
        if (keyModifierHeld(2)) any = fire(profile, code, 2, pressed, time, x, y) || any;
        if (keyModifierHeld(3)) any = fire(profile, code, 3, pressed, time, x, y) || any;
        if (!any) any = fire(profile, code, 0, pressed, time, x, y);
        handled = any;
        // A modifier arriving while keys are held fires their variant of it; the key itself
        // was tried above.
        if (m) {
            // With W (17) held, pressing Shift fires W's Shift command, and releasing Shift sends
            // that command its release. The test of the key's level leaves out keys that are up.
            for (int k = 0; k < kKeyBindKeys; ++k) {
                if (k == code || !inpLevel(k)) continue;
                const char* command = profile->keys[k].command[m];
                if (command && *command && fire(profile, k, m, pressed, time, x, y)) handled = true;
            }
        }
        // An unhandled key goes down to the next profile only if this one has the trickle flag.
        // Without it, the profile hides everything below.
        if (!handled && !(profile->flags & kKeyBindTrickle)) break;
    }
    // The handler belongs to the lowest profile the walk reached, which need not be the top one.
    // Releases do not call it.
    if (!handled && pressed && code < kKeyBindUnhandledBelow && last && last->unhandledKey) last->unhandledKey();
}

bool keybind_isReturnKey(int code) {
    if (code < 0 || code >= kKeyBindKeys) return false;
    // Only Alt selects another variant here; Ctrl and Shift are ignored, unlike in dispatch. The
    // commands are matched as substrings, so either word may stand anywhere in a longer command.
    int variant = keyModifierHeld(3) ? 3 : 0;
    for (size_t i = g_stack.size(); i-- > 0;) {
        const char* command = g_stack[i]->keys[code].command[variant];
        if (command && (containsNoCase(command, "gamereturn") || containsNoCase(command, "windowcloseextra")))
            return true;
        if (!(g_stack[i]->flags & kKeyBindTrickle)) break;
    }
    return false;
}

// Dispatch ends a held command when it sees the release. This pass ends those still marked held by
// comparing the flags with the live levels. It covers only profiles on the stack.
void bindCheckKeysReleased() {
    // A release command may push or pop profiles, so the walk uses a copy.
    std::vector<KeyBindProfile*> stack(g_stack);
    for (size_t i = stack.size(); i-- > 0;) {
        KeyBindProfile* profile = stack[i];
        for (int code = 0; code < kKeyBindKeys; ++code) {
            KeyBind& kb = profile->keys[code];
            // The plain variant lasts as long as its key, whatever modifiers come or go. The
            // variants below need both: a "+" command on CTRL+W ends when either W or the last
            // Ctrl key is up.
            if (kb.held[0] && !inpLevel(code)) runRelease(profile, code, 0);
            for (int m = 1; m < kKeyBindVariants; ++m)
                if (kb.held[m] && !(inpLevel(code) && keyModifierHeld(m))) runRelease(profile, code, m);
        }
    }
}

// ---- Files ----

void keybindDefaultPath(char* out, int size) { bufPrintf(out, size, "%s/%s", cmdPlayerFolder(), kKeyBindFileName); }

bool keybind_saveFile(const char* path, bool silent) {
    char defaultPath[4096];
    if (!path) {
        keybindDefaultPath(defaultPath, sizeof defaultPath);
        path = defaultPath;
    }
    std::string text;
    // Goes from the bottom of the stack to the top, so the lines of upper profiles come later in
    // the file.
    for (KeyBindProfile* profile : g_stack) {
        // Goes by name, so a code without a row is not saved, and one with two rows is written
        // under both: key 200 appears as UP and as UPARROW.
        for (const KeyNameRow& row : g_keyNames) {
            if (row.code < 0 || row.code >= kKeyBindKeys) continue;
            const KeyBind& kb = profile->keys[row.code];
            for (int m = 0; m < kKeyBindVariants; ++m) {
                // Empty commands are left out, so the file does not record that a key was unbound.
                if (!kb.command[m] || !kb.command[m][0]) continue;
                text += kModifierPrefix[m];
                text += keyNameText(&row);
                text += " \"";
                text += kb.command[m];
                text += "\"\n";
            }
        }
    }
    if (!fileWriteReplacing(path, text.data(), text.size())) {
        if (!silent) chat(localizedPrintf("UnableKeybindSave"), kKeyBindChatError);
        return false;
    }
    if (!silent) chat(localizedPrintf("KeybindSaved", path), kKeyBindChatInfo);
    return true;
}

namespace {

// Ties the count to the scope, so every return from keybind_loadFile lowers it again.
struct LoadDepth {
    LoadDepth() { ++g_loadDepth; }
    ~LoadDepth() { --g_loadDepth; }
};

// Lines as a reader of 995 characters at a time hands them out: a longer one in pieces, and a
// NUL ends what is read of its line.
void runLines(const char* text, size_t size, bool silent) {
    char line[kKeyBindFileLineMax + 1];
    for (size_t at = 0; at < size;) {
        // The piece keeps its newline and stops after it. A line of 1000 characters plus newline
        // comes out as 995 characters and then 6, and each piece is run as a bind command of its
        // own.
        size_t n = 0;
        while (at + n < size && n < size_t(kKeyBindFileLineMax) && (n == 0 || text[at + n - 1] != '\n')) ++n;
        std::memcpy(line, text + at, n);
        line[n] = '\0';
        at += n;
        // Too deep: the text is still walked to its end, but none of it runs.
        if (g_loadDepth > kKeyBindFileDepthMax) continue;
        std::string command = "bind ";
        command += line;
        if (!cmdParseDefault(command.c_str()) && !silent) chat(command.c_str(), kKeyBindChatError);
    }
}

}  // namespace

bool keybind_loadFile(const char* path, bool silent) {
    LoadDepth depth;
    char defaultPath[4096];
    const char* open = path;
    if (!open) {
        keybindDefaultPath(defaultPath, sizeof defaultPath);
        open = defaultPath;
    }
    FILE* f = std::fopen(open, "r");
    if (!f) {
        // Only a path the caller named is reported. A missing default file is normal for a player
        // who has not saved one, so it just returns false.
        if (path && !silent) chat(localizedPrintf("CantReadKeybind", path), kKeyBindChatError);
        return false;
    }
    // The file is read whole and closed before its first line runs, so a command in it may open or
    // replace the same file.
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    // Read as text: a file saved on Windows has CR LF line ends.
    text.resize(strCrLfToLf(text.data(), text.size()));
    runLines(text.data(), text.size(), silent);
    if (!silent) chat(localizedPrintf("KeybindLoaded", open), kKeyBindChatInfo);
    return true;
}

// ---- Default sets ----

void keybindSetDefaultsLoader(KeyProfileLoader loader) { g_loader = loader; }

namespace {

// Each row ties a word of the file to a field by its offset. The offsets follow the structs, but a
// field of another kind also needs its token changed. The empty row ends the table.
const ParseTableRow kKeyBindDefTable[] = {
    {"key", TOK_FIXEDSTRING | INDIRECT, offsetof(KeyBindDef, key), 0, nullptr, 0},
    {"command", TOK_FIXEDSTRING | INDIRECT, offsetof(KeyBindDef, command), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow kKeyProfileDefTable[] = {
    {"DisplayName", TOK_FIXEDSTRING | INDIRECT, offsetof(KeyProfileDef, displayName), 0, nullptr, 0},
    {"Name", TOK_FIXEDSTRING | INDIRECT, offsetof(KeyProfileDef, name), 0, nullptr, 0},
    {"KeyBind", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(KeyProfileDef, keyBinds), sizeof(KeyBindDef),
     kKeyBindDefTable, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

}  // namespace

// The same table drives loading and StructClearFields, so what a load allocates is found again
// when the set is freed.
const ParseTableRow kKeyProfileSetTable[] = {
    {"KeyProfile", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(KeyProfileSet, profiles), sizeof(KeyProfileDef),
     kKeyProfileDefTable, 0},
    {},
};

void keybindFreeProfileSet(KeyProfileSet* set) {
    if (set) StructClearFields(kKeyProfileSetTable, set);
}

bool keybindLoadProfileSet(const char* folder, const char* binFile, KeyProfileSet* set) {
    return ParserLoadFiles(folder, kKeyProfileFileEnding, binFile, 0, kKeyProfileSetTable, set, nullptr, nullptr,
                           nullptr);
}

void keybind_loadDefaults(bool buildCacheMode) {
    verbosePrintf("Load Keybind ");
    int timer = timerAlloc(__FILE__, __LINE__);
    if (buildCacheMode) {
        // Loaded only to see that it can be, then freed at once; it never reaches g_defaults.
        KeyProfileSet korea{};
        bool ok = g_loader && g_loader("menu/Koreakey", "kbkorea.bin", &korea);
        keybindFreeProfileSet(&korea);
        if (!ok) FatalErrorf("Couldn't load default keybindings!");
    }
    keybindFreeProfileSet(&g_defaults);
    // A loader that was never set counts as a failed load. Outside build mode the game goes on
    // with an empty set, and profiles then hold only stored bindings.
    if (!(g_loader && g_loader("menu/Defaultkey", "kb.bin", &g_defaults))) {
        // A failed load may have filled part of the set, so it is emptied before anyone reads it.
        keybindFreeProfileSet(&g_defaults);
        if (buildCacheMode) FatalErrorf("Couldn't load default keybindings!");
        consolePrintf("Couldn't load default keybindings!\n");
    }
    verbosePrintf("Time to load: %2.3f\n", timerElapsed(timer));
    timerFree(timer);
}

const KeyProfileSet* keybindDefaults() { return &g_defaults; }

int keybindNewStamp() { return newStamp(); }
void keybindSetCommand(KeyBind* kb, int modifier, const char* command) {
    if (kb && modifier >= 0 && modifier < kKeyBindVariants) setCommand(*kb, modifier, command);
}
void keybindStoreBinding(KeyBindStore* store, int code, int modifier, const char* command, int slot) {
    if (store) storeBinding(store, code, modifier, command, slot);
}

void keybindResetForTests() {
    g_stack.clear();
    // Must come before the assignment below, which would overwrite the command pointers without
    // freeing them.
    keybindClearProfile(&g_gameProfile);
    g_gameProfile = KeyBindProfile{};
    g_profileName[0] = '\0';
    keybindFreeProfileSet(&g_defaults);
    g_loader = nullptr;
    g_loadDepth = 0;
    std::copy(g_keyNamesAsBuilt.begin(), g_keyNamesAsBuilt.end(), g_keyNames);
    // Cleared along with restoring the table, so the next name lookup sorts it again.
    g_keyNamesSorted = false;
}
