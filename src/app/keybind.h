// Key bindings: the key-name table, binding profiles and their stack, the dispatch of key
// presses and releases to the bound commands, the release check, "keybinds.txt" and the
// default binding sets.
#pragma once

#include <cstdint>

struct ParseTableRow;

inline constexpr int kKeyNameRows = 194;
inline constexpr int kKeyBindKeys = 256;
inline constexpr int kKeyBindVariants = 4;  // 0 the key alone, 1 with Ctrl, 2 Shift, 3 Alt
inline constexpr int kKeyBindCommandMax = 255;
inline constexpr int kKeyBindTrickle = 2;  // profile flag: pass what it does not handle on
inline constexpr int kKeyBindFileLineMax = 995;
inline constexpr int kKeyBindFileDepthMax = 5;
inline constexpr int kKeyBindStoredMax = 256;
inline constexpr int kKeyBindProfileNameSize = 128;
inline constexpr int kKeyBindUnhandledBelow = 238;  // keyboard, controller and a few mouse codes
inline constexpr const char* kKeyBindFileName = "keybinds.txt";
inline constexpr const char* kGameProfileName = "Game Commands";

// Chat types of the binding messages.
inline constexpr int kKeyBindChatInfo = 3;
inline constexpr int kKeyBindChatError = 15;

struct KeyNameRow {
    int code;
    const char* name;     // "INP_A"
    const char* display;  // or null
};

struct KeyBind {
    int slot;   // 0 primary; non-zero the alternate (1, or 0xF00 as the server sends it)
    int stamp;  // the running id of the last change
    int held[kKeyBindVariants];
    char* command[kKeyBindVariants];  // heap texts owned by the profile, or null
};

// Offered every command that passes the profile; non-zero when it handled it.
using KeyBindCommandHandler = int (*)(const char* command, int x, int y);

struct KeyBindProfile {
    int flags;
    void (*unhandledKey)();  // a key press that reached this profile last and nobody took
    KeyBind keys[kKeyBindKeys];
    KeyBindCommandHandler handler;  // null: the game's command handler on first use
    const char* name;               // null shows as "Unnamed"
};

// The player's bindings as the server stores them.
struct StoredKeyBind {
    int key;
    int modifier;
    int slot;
    int stamp;
    char command[kKeyBindCommandMax + 1];
};
struct KeyBindStore {
    char profileName[kKeyBindProfileNameSize];
    int count;
    StoredKeyBind binds[kKeyBindStoredMax];
};

// The default binding sets ("KeyProfile" blocks of "kb.bin").
struct KeyBindDef {
    char* key;      // "key": a key name, optionally "MODIFIER+" before it
    char* command;  // "command"
};
struct KeyProfileDef {
    char* displayName;     // "DisplayName"
    char* name;            // "Name"
    KeyBindDef** keyBinds;  // EArray, "KeyBind" blocks
};
struct KeyProfileSet {
    KeyProfileDef** profiles;  // EArray
};

// ---- Key names ----

// The rows in their current order: as built until the first lookup, sorted by text after it.
const KeyNameRow* keyNameTable();
// The display name, else the name without "INP_".
const char* keyNameText(const KeyNameRow* row);
// The code of the first row (sorted) whose text or name without "INP_" equals the text, any
// case; 0 when none.
int keyNameToCode(const char* text);
// 1 Ctrl, 2 Shift, 3 Alt for the modifier keys and their virtual codes, else 0.
int keyModifierOfCode(int code);
// The state a modifier variant needs: Ctrl, Shift or Alt held (either side).
bool keyModifierHeld(int modifier);

// ---- Profiles and their stack ----

// The game's own profile, which cmdGameInit pushes at the bottom.
KeyBindProfile* keybindGameProfile();
void keybind_pushProfile(KeyBindProfile* profile);
// Removes the profile wherever it stands (searched from the top); null: the top one.
void keybind_popProfile(KeyBindProfile* profile);
// The stack, bottom first.
KeyBindProfile* const* keybindStack(int* count);
KeyBindProfile* keybindTopProfile();
// Frees every command of the profile and zeroes its keys.
void keybindClearProfile(KeyBindProfile* profile);

// ---- Binding ----

// Binds the key of the key text (modifier and key) in the profile; a virtual modifier code
// stands for both of its keys.
void keybind_setFromString(const char* command, KeyBindProfile* profile, const char* keyText, bool send,
                           int slot);
void keybind_setKey(int code, KeyBindProfile* profile, int modifier, const char* command, int slot, bool send);
// Binds in the top profile; command null unbinds, which restores the key's default binding.
void keybind_bindf(const char* keyText, const char* command, bool send);
void keybind_showBind(const char* keyText);
// Rebinds the game profile from the default set of that name (else "default") and then the
// stored bindings, when given.
void keybind_loadProfileByName(const char* name, const KeyBindStore* stored);
void keybind_reset();

// ---- Keys ----

void keybind_dispatch(int code, bool pressed, uint32_t time, int x, int y);
bool keybind_isReturnKey(int code);
// Once a frame: "-" forms for the "+" commands whose keys (or modifiers) were let go unseen.
void bindCheckKeysReleased();

// ---- Files ----

// "<player folder>/keybinds.txt" (the program's folder).
void keybindDefaultPath(char* out, int size);
// Writes every profile's bindings, bottom first, through a temporary file that replaces the
// old one only once complete. Null path: the default path. True when written.
bool keybind_saveFile(const char* path, bool silent);
// Runs each line as "bind <line>"; nested loads stop running lines past depth 5.
bool keybind_loadFile(const char* path, bool silent);

// ---- Default sets ----

// Fills set from the named definition folder and its bin file; false when the bin could not be
// read. Until the data-set loader installs one, no defaults load.
using KeyProfileLoader = bool (*)(const char* folder, const char* binFile, KeyProfileSet* set);
void keybindSetDefaultsLoader(KeyProfileLoader loader);
// Loads "menu/Defaultkey" from "kb.bin"; in the build-time cache mode "menu/Koreakey" from
// "kbkorea.bin" first, and a failure of either is fatal.
void keybind_loadDefaults(bool buildCacheMode);
const KeyProfileSet* keybindDefaults();
// Frees a set's records and empties it.
void keybindFreeProfileSet(KeyProfileSet* set);

// The definition files' form: a list of "KeyProfile" blocks, each with its "KeyBind" blocks,
// every block closed by "End".
extern const ParseTableRow kKeyProfileSetTable[];
inline constexpr const char* kKeyProfileFileEnding = ".kb";
// The data-set loader's way: the set from its bin file alone, as every load naming a bin
// reads it (the ".kb" files of the folder are the bin's source, which the client never
// parses). False, with the set empty, when the bin is missing or refused.
bool keybindLoadProfileSet(const char* folder, const char* binFile, KeyProfileSet* set);

// For the key-mapping page, which edits the game profile and the stored copy directly: the
// running stamp of changes, a key's command text for one variant (null empties it; at most 255
// characters are kept), and the stored copy following a binding as a sent one does.
int keybindNewStamp();
void keybindSetCommand(KeyBind* kb, int modifier, const char* command);
void keybindStoreBinding(KeyBindStore* store, int code, int modifier, const char* command, int slot);

// Everything back to a fresh process (tests): the stack empty, the game profile and the
// defaults cleared, the table unsorted, the loader removed.
void keybindResetForTests();
