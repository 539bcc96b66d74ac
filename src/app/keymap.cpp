// The key-mapping page: categories, capture, apply, the profile chooser and the options
// window's snapshot, revert and send.
#include "app/keymap.h"
#include "core/standin.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/input.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "file/conprint.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
}  // namespace

const ParseTableRow ParseKeymapCommand[] = {
    {"CmdString", kString, offsetof(KeymapCommand, cmdString), 0, nullptr, 0},
    {"DisplayName", kString, offsetof(KeymapCommand, displayName), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseKeymapCategory[] = {
    {"DisplayName", kString, offsetof(KeymapCategory, displayName), 0, nullptr, 0},
    {"Command", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(KeymapCategory, commands), sizeof(KeymapCommand),
     ParseKeymapCommand, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The outermost level holds only blocks, so it has no "End" row, unlike the two tables nested in
// it. The empty row ends the table.
const ParseTableRow ParseKeymapCategoryList[] = {
    {"CommandCategory", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(KeymapCategoryList, categories),
     sizeof(KeymapCategory), ParseKeymapCategory, 0},
    {},
};

namespace {

constexpr uint32_t kTitleTop = 0xFFFF00FF, kTitleBottom = 0xFF0000FF;
constexpr uint32_t kBound = 0xFFFFFFFF, kUnbound = 0xA0A0A0FF, kCapturing = 0x00FF00FF;
constexpr uint32_t kResetColour = 0x990000FF;

// The names of the capture table without their "INP_", in table order; the first is "NotSet".
constexpr const char* kCaptureNames[] = {
    "NotSet", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "MINUS", "EQUALS", "TAB", "Q", "W", "E", "R", "T",
    "Y", "U", "I", "O", "P", "LBRACKET", "RBRACKET", "RETURN", "LCONTROL", "A", "S", "D", "F", "G", "H", "J", "K",
    "L", "SEMICOLON", "APOSTROPHE", "LSHIFT", "BACKSLASH", "Z", "X", "C", "V", "B", "N", "M", "COMMA", "PERIOD",
    "SLASH", "RSHIFT", "SPACE", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "NUMLOCK", "SCROLL",
    "NUMPAD7", "NUMPAD8", "NUMPAD9", "NUMPAD4", "NUMPAD5", "NUMPAD6", "NUMPAD1", "NUMPAD2", "NUMPAD3", "NUMPAD0",
    "OEM_102", "F11", "F12", "F13", "F14", "F15", "NUMPADEQUALS", "ABNT_C1", "ABNT_C2", "COLON", "UNDERLINE",
    "NEXTTRACK", "NUMPADENTER", "RCONTROL", "MUTE", "CALCULATOR", "PLAYPAUSE", "MEDIASTOP", "VOLUMEDOWN",
    "VOLUMEUP", "WEBHOME", "NUMPADCOMMA", "SYSRQ", "PAUSE", "HOME", "END", "INSERT", "DELETE", "APPS", "WEBSEARCH",
    "WEBFAVORITES", "WEBREFRESH", "WEBSTOP", "WEBFORWARD", "WEBBACK", "MYCOMPUTER", "MAIL", "MEDIASELECT",
    "BACKSPACE", "NUMPADSTAR", "LALT", "CAPSLOCK", "NUMPADMINUS", "NUMPADPLUS", "NUMPADPERIOD", "NUMPADSLASH",
    "RALT", "UPARROW", "PGUP", "LEFTARROW", "RIGHTARROW", "DOWNARROW", "PGDN", "MBUTTON", "RBUTTON", "BUTTON4",
    "BUTTON5", "BUTTON6", "BUTTON7", "BUTTON8", "TILDE", "JOY1", "JOY2", "JOY3", "JOY4", "JOY5", "JOY6", "JOY7",
    "JOY8", "JOY9", "JOY10", "JOY11", "JOY12", "JOY13", "JOY14", "JOY15", "JOY16", "JOY17", "JOY18", "JOY19",
    "JOY20", "JOY21", "JOY22", "JOY23", "JOY24", "JOY25", "JOYPAD_UP", "JOYPAD_DOWN", "JOYPAD_LEFT", "JOYPAD_RIGHT",
    "POV1_UP", "POV1_DOWN", "POV1_LEFT", "POV1_RIGHT", "POV2_UP", "POV2_DOWN", "POV2_LEFT", "POV2_RIGHT", "POV3_UP",
    "POV3_DOWN", "POV3_LEFT", "POV3_RIGHT", "JOYSTICK1_UP", "JOYSTICK1_DOWN", "JOYSTICK1_LEFT", "JOYSTICK1_RIGHT",
    "JOYSTICK2_UP", "JOYSTICK2_DOWN", "JOYSTICK2_LEFT", "JOYSTICK2_RIGHT", "JOYSTICK3_UP", "JOYSTICK3_DOWN",
    "JOYSTICK3_LEFT", "JOYSTICK3_RIGHT", "MOUSE_CHORD",
};
// Page::capture is filled by walking this array and kKeymapCaptureKeys together, so a name added
// or removed here must change the constant too.
static_assert(std::size(kCaptureNames) == kKeymapCaptureKeys);

// Keyboard constants of the names the key-name table does not have.
struct NamedCode {
    const char* name;
    int code;
};
// Names are written without "INP_". buildCaptureTable consults this list only for a name that got
// no code from the key-name table, so an entry here cannot override that table.
constexpr NamedCode kExtraCodes[] = {
    {"OEM_102", 86},      {"NUMPADEQUALS", 141}, {"ABNT_C1", 115},    {"ABNT_C2", 126},     {"COLON", 146},
    {"UNDERLINE", 147},   {"NEXTTRACK", 153},    {"MUTE", 160},       {"CALCULATOR", 161},  {"PLAYPAUSE", 162},
    {"MEDIASTOP", 164},   {"VOLUMEDOWN", 174},   {"VOLUMEUP", 176},   {"WEBHOME", 178},     {"NUMPADCOMMA", 179},
    {"WEBSEARCH", 229},   {"WEBFAVORITES", 230}, {"WEBREFRESH", 231}, {"WEBSTOP", 232},     {"WEBFORWARD", 233},
    {"WEBBACK", 234},     {"MYCOMPUTER", 235},   {"MAIL", 236},       {"MEDIASELECT", 237}, {"NUMPADSTAR", 55},
    {"LALT", 56},         {"CAPSLOCK", 58},      {"NUMPADMINUS", 74}, {"NUMPADPLUS", 78},   {"NUMPADPERIOD", 83},
    {"NUMPADSLASH", 181}, {"RALT", 184},         {"UPARROW", 200},    {"PGUP", 201},        {"LEFTARROW", 203},
    {"RIGHTARROW", 205},  {"DOWNARROW", 208},    {"PGDN", 209},
};

// The page's whole state, one instance per process. The bindings in the list's commands are a view
// that keymapRefresh derives from the game profile; the profile and the player's store hold the
// real data. Changes go through apply, which keeps view, profile, store and change flags in step.
struct Page {
    KeymapCategoryList list{};
    bool loaded = false;
    // The capture rows' messageKey pointers point into these strings, so the vector must not
    // change once the table is built.
    std::vector<std::string> keyNames;  // "INP_..." of the capture table
    KeymapCaptureKey capture[kKeymapCaptureKeys] = {};
    bool captureBuilt = false;
    // Set by startCapture together with captured and capturing. It says which of the command's two
    // bindings finish writes and which column keymapDraw highlights.
    int captureColumn = 0;  // 0 primary, 1 alternate
    bool capturing = false;
    // Points into list, and is non-null only while capturing is true. The command's own
    // captureState holds the step: 0 idle, 1 waiting for a first key, 2 first key chosen and
    // waiting for its release or a second key.
    KeymapCommand* captured = nullptr;
    KeymapBinding chosen{};  // the capture's key so far
    // Unsent edits, as kKeymapChanged flags per key code and modifier variant. apply adds flags,
    // keymapSendChanges turns them into messages, and keymapClearChanges drops them. One entry can
    // carry several flags, for instance a key taken from one command and then given to another.
    uint8_t changes[kKeyBindKeys][kKeyBindVariants] = {};
    // The player's store as keymapSnapshot found it, which keymapRevert copies back. It means
    // nothing until haveWorking is true.
    KeyBindStore working{};
    bool haveWorking = false;
    // Runs parallel to choiceNames, so the index the combo box returns picks from both. The
    // definitions and their texts belong to the set of keybindDefaults, so these pointers hold
    // only as long as its records do.
    std::vector<const KeyProfileDef*> choices;
    std::vector<const char*> choiceNames;
};
Page g_page;
KeymapServices g_services;

// Builds the rows on first use and keeps them. The key-name table is searched by full name, so it
// does not matter whether its rows have been sorted yet. A name found in neither table keeps code
// 0, which the capture loop skips.
void buildCaptureTable() {
    if (g_page.captureBuilt) return;
    g_page.keyNames.clear();
    g_page.keyNames.reserve(kKeymapCaptureKeys);
    for (const char* name : kCaptureNames) g_page.keyNames.push_back(std::strcmp(name, "NotSet") ? std::string("INP_") + name : name);
    const KeyNameRow* rows = keyNameTable();
    for (int i = 0; i < kKeymapCaptureKeys; ++i) {
        const std::string& key = g_page.keyNames[size_t(i)];
        int code = 0;
        // Row 0, "NotSet", is kept out of both searches and stays at code 0. That lets
        // keymapKeyText find it as the first row for an unset binding.
        for (int r = 0; i > 0 && r < kKeyNameRows && !code; ++r)
            if (rows[r].name && nocase::equal(rows[r].name, key.c_str())) code = rows[r].code;
        // The comparison starts at character 4, just past "INP_", because the extra names lack the
        // prefix: "INP_UPARROW" matches "UPARROW" and gets 200.
        for (const NamedCode& extra : kExtraCodes)
            if (!code && i > 0 && key.compare(4, std::string::npos, extra.name) == 0) code = extra.code;
        g_page.capture[i] = KeymapCaptureKey{code, g_page.keyNames[size_t(i)].c_str()};
    }
    g_page.captureBuilt = true;
}

// Null without a player. Callers either return or, as apply does, go on with the profile alone, so
// the store must stay optional in new code as well.
KeyBindStore* playerStore() {
    if (!svcEntities().playerExists()) return nullptr;
    return svcEntities().playerKeyBinds();
}

template <class F>
void forEachCommand(F f) {
    for (int c = 0; c < eaSize(&g_page.list.categories); ++c) {
        KeymapCategory* cat = g_page.list.categories[c];
        for (int i = 0; i < eaSize(&cat->commands); ++i) f(cat->commands[i]);
    }
}

KeymapBinding& column(KeymapCommand* c, int k) { return k ? c->alternate : c->primary; }

void endCapture() {
    forEachCommand([](KeymapCommand* c) { c->captureState = 0; });
    g_page.capturing = false;
    g_page.captured = nullptr;
    VTR_CALL_HOOK(svcWidgets(), mouseReset);
}

// The state is read before the cancel, which zeroes it for every command. The test covers the
// command and not the column, so a click on either column of the command being captured ends the
// capture.
void startCapture(KeymapCommand* c, int k) {
    const bool running = c->captureState != 0;
    keymapCancelCapture();
    if (running) return;  // a click on the running capture cancels it
    c->captureState = 1;
    g_page.captureColumn = k;
    g_page.captured = c;
    g_page.capturing = true;
    g_page.chosen = KeymapBinding{};
}

// Updates the record of this key and modifier, or appends one if there is none. A negative slot
// means "leave the slot alone": an existing record keeps its own and a new one gets 0. Texts
// longer than the command buffer are cut.
void storeFor(KeyBindStore* store, int code, int modifier, const char* command, int slot, int stamp) {
    for (int i = 0; i < store->count && i < kKeyBindStoredMax; ++i) {
        StoredKeyBind& b = store->binds[i];
        if (b.key != code || b.modifier != modifier) continue;
        std::snprintf(b.command, sizeof b.command, "%s", command);
        b.stamp = stamp;
        if (slot >= 0) b.slot = slot;
        return;
    }
    // An empty list stays empty: the player has never had bindings stored.
    if (store->count < 1 || store->count >= kKeyBindStoredMax) return;
    StoredKeyBind& b = store->binds[store->count++];
    b = StoredKeyBind{};
    b.key = code;
    b.modifier = modifier;
    b.slot = slot < 0 ? 0 : slot;
    b.stamp = stamp;
    std::snprintf(b.command, sizeof b.command, "%s", command);
}

// Gives the key to column k of the command and takes it from whatever held it, in the profile, the
// store and the change flags. The caller must have set the column's stamp already, since only the
// key and modifier are written here before the stamp is copied to the profile.
void apply(KeymapCommand* c, int k, int key, int modifier) {
    KeyBindProfile* game = keybindGameProfile();
    KeyBindStore* store = playerStore();
    if (!c || !c->cmdString || key <= 0 || key >= kKeyBindKeys || modifier < 0 || modifier >= kKeyBindVariants) return;
    KeymapBinding& col = column(c, k);
    // The column must change before the loop below, which spares only the command's current two
    // keys. With primary 200 and alternate 208, a new primary of 201 makes 200 match neither, so
    // it is emptied, while 208 stays.
    col.key = key;
    col.modifier = modifier;
    // Every other key holding this command is emptied.
    for (int code = 1; code < kKeyBindKeys; ++code) {
        for (int v = 0; v < kKeyBindVariants; ++v) {
            const char* text = game->keys[code].command[v];
            if (!text || !nocase::equal(text, c->cmdString)) continue;
            const bool own = (code == c->primary.key && v == c->primary.modifier) ||
                             (code == c->alternate.key && v == c->alternate.modifier);
            if (own) continue;
            // The profile gets an empty text, while the store gets "nop" in a record that stays in
            // place with its old slot.
            keybindSetCommand(&game->keys[code], v, "");
            g_page.changes[code][v] |= kKeymapChangedCleared;
            if (store) storeFor(store, code, v, "nop", -1, 0);
        }
    }
    // Another command's same column loses the key.
    forEachCommand([&](KeymapCommand* other) {
        if (other == c) return;
        KeymapBinding& o = column(other, k);
        if (o.key == key && o.modifier == modifier) o = KeymapBinding{0, 0, keybindNewStamp()};
    });
    KeyBind& kb = game->keys[key];
    keybindSetCommand(&kb, modifier, c->cmdString);
    // A key has a single slot and stamp for its four variants, so these two values are not
    // specific to the modifier just bound.
    kb.slot = k;
    kb.stamp = col.stamp;
    if (k) g_page.changes[key][modifier] |= kKeymapChangedAlternate;
    else if (c->primary.key > 0 && c->primary.key < kKeyBindKeys)
        g_page.changes[c->primary.key][c->primary.modifier & 3] |= kKeymapChangedPrimary;
    if (store) keybindStoreBinding(store, key, modifier, c->cmdString, k);
    c->captureState = 0;
    // Rebuilds the view from the profile. If the key was already the command's other binding, it
    // has moved: with primary 200 and alternate 208, making 208 the primary leaves the alternate
    // unset.
    keymapRefresh();
}

// The key and modifier a second key makes of the chosen one, or false when it changes nothing.
bool combine(int held, int pressed, KeymapBinding* out) {
    const int heldModifier = keyModifierOfCode(held);
    const int pressedModifier = keyModifierOfCode(pressed);
    if (heldModifier) {
        if (pressedModifier) return false;
        *out = KeymapBinding{pressed, heldModifier, 0};
        return true;
    }
    *out = pressedModifier ? KeymapBinding{held, pressedModifier, 0} : KeymapBinding{pressed, 0, 0};
    return true;
}

// The stamp goes into the column first because apply copies it from there into the profile.
// keymapSlotFor later compares these stamps to find the older binding.
void finish(KeymapCommand* c, KeymapBinding b) {
    b.stamp = keybindNewStamp();
    column(c, g_page.captureColumn).stamp = b.stamp;
    apply(c, g_page.captureColumn, b.key, b.modifier);
}

}  // namespace

const KeymapServices& keymapServices() { return g_services; }
void keymapSetServices(const KeymapServices& table) { g_services = table; }

// The list is emptied before parsing, so a repeated load starts from nothing instead of from the
// earlier categories. A failed load is only reported, and the caller gets no result.
void keybind_loadCommandCategories() {
    StructClearFields(ParseKeymapCategoryList, &g_page.list);
    g_page.list = KeymapCategoryList{};
    g_page.loaded = ParserLoadFiles("menu", ".cat", "command.bin", 0, ParseKeymapCategoryList, &g_page.list,
                                    nullptr, nullptr, nullptr);
    if (!g_page.loaded) conPrintf("Couldn't load default keybindings!\n");
}

KeymapCategoryList* keymapCategories() { return &g_page.list; }

// Returns a static buffer that the next call overwrites, so use or copy the text before asking for
// another. The localized modifier name is followed directly by the key name, with no separator
// added here.
const char* keymapKeyText(int modifier, int code) {
    static char text[256];
    text[0] = 0;
    static const char* const kModifierKeys[] = {nullptr, "INP_CONTROL", "INP_SHIFT", "INP_ALT"};
    if (modifier >= 1 && modifier <= 3) std::snprintf(text, sizeof text, "%s", localizedPrintf(kModifierKeys[modifier]));
    buildCaptureTable();
    for (const KeymapCaptureKey& row : g_page.capture) {
        if (row.code != code) continue;
        const size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, "%s", localizedPrintf(row.messageKey));
        break;
    }
    // Reached with an empty text when there is no modifier and the code matches no capture row.
    // Code 0 normally finds row 0 and shows its localized text instead.
    if (!text[0]) std::snprintf(text, sizeof text, "NotSet");
    return text;
}

// Resets both columns of each command and searches all 256 keys and 4 variants for its text,
// ignoring case. If several keys with the same kind of slot hold the command, the last one found
// wins, that is the highest code and then the highest variant.
void keymapRefresh() {
    const KeyBindProfile* game = keybindGameProfile();
    forEachCommand([&](KeymapCommand* c) {
        c->primary = c->alternate = KeymapBinding{};
        if (!c->cmdString) return;
        for (int code = 0; code < kKeyBindKeys; ++code) {
            const KeyBind& kb = game->keys[code];
            for (int v = 0; v < kKeyBindVariants; ++v) {
                if (!kb.command[v] || !nocase::equal(kb.command[v], c->cmdString)) continue;
                (kb.slot == 0 ? c->primary : c->alternate) = KeymapBinding{code, v, kb.stamp};
            }
        }
    });
}

// Picks the column a new binding should take: an empty one first, with the primary preferred, else
// the one changed longer ago. With primary stamp 12 and alternate stamp 7 the answer is 1. An
// unknown or null command gives 0.
int keymapSlotFor(const char* command) {
    keymapRefresh();
    KeymapCommand* found = nullptr;
    forEachCommand([&](KeymapCommand* c) {
        if (!found && c->cmdString && command && nocase::equal(c->cmdString, command)) found = c;
    });
    if (!found || !found->primary.key) return 0;
    if (!found->alternate.key) return 1;
    return found->primary.stamp < found->alternate.stamp ? 0 : 1;
}

void keymapInit() {
    g_page.choices.clear();
    g_page.choiceNames.clear();
    const KeyProfileSet* defaults = keybindDefaults();
    const bool dev = svcEntities().playerAccessLevel() >= 9;
    for (int i = 0; defaults && i < eaSize(&defaults->profiles); ++i) {
        const KeyProfileDef* def = defaults->profiles[i];
        // The "Dev" set is offered only from access level 9 up. Skipping it before either push
        // keeps the two lists parallel.
        if (!dev && def->name && nocase::equal(def->name, "Dev")) continue;
        g_page.choices.push_back(def);
        g_page.choiceNames.push_back(def->displayName ? def->displayName : "");
    }
}

// Draws the combo box and, when another profile is picked, tells the server, renames the store's
// profile and reloads the game profile. The refresh comes last because it reads the reloaded keys.
void keymapProfileChooser(float x) {
    KeyBindStore* store = playerStore();
    if (!store || g_page.choices.empty()) return;
    int selected = 0;
    for (size_t i = 0; i < g_page.choices.size(); ++i)
        if (g_page.choices[i]->name && nocase::equal(g_page.choices[i]->name, store->profileName)) selected = int(i);
    const int picked = VTR_HOOK_INSTALLED(g_services, comboBox)
                           ? g_services.comboBox(g_page.choiceNames.data(), int(g_page.choiceNames.size()), selected, x)
                           : selected;
    if (picked < 0 || picked >= int(g_page.choices.size())) return;
    const char* name = g_page.choices[size_t(picked)]->name;
    if (!name || nocase::equal(name, store->profileName)) return;
    VTR_CALL_HOOK(g_services, sendKeyProfile, name);
    std::snprintf(store->profileName, sizeof store->profileName, "%s", name);
    // The store is passed along so that the player's stored bindings go on top of the chosen
    // default set.
    keybind_loadProfileByName(store->profileName, store);
    keymapRefresh();
}

// Draws the categories as rows from y downward and returns the height used, so the caller can
// place or scroll what follows. Drawing hooks may be absent: the row height then falls back to 20
// * scale and nothing counts as clicked.
float keymapDraw(float x, float y, float z, float scale, float width) {
    // The capture advances before the rows are drawn, so a binding finished now shows at once. A
    // capture started by a click below takes its first step on the next call, not with the input
    // of the click itself.
    keymapCaptureFrame();
    const float row = VTR_HOOK_INSTALLED(g_services, rowHeight) ? g_services.rowHeight(scale) : 20 * scale;
    float at = y;
    for (int ci = 0; ci < eaSize(&g_page.list.categories); ++ci) {
        KeymapCategory* cat = g_page.list.categories[ci];
        if (VTR_HOOK_INSTALLED(g_services, drawTitle))
            g_services.drawTitle(localizedPrintf(cat->displayName ? cat->displayName : ""), x, at, z, scale, kTitleTop,
                                 kTitleBottom);
        at += row;
        for (int i = 0; i < eaSize(&cat->commands); ++i) {
            KeymapCommand* c = cat->commands[i];
            const bool label = VTR_HOOK_INSTALLED(g_services, textButton) &&
                               g_services.textButton(localizedPrintf(c->displayName ? c->displayName : ""), x, at, z, scale);
            // A click on the command's label acts like one on its primary key.
            bool clicked[2] = {label, false};
            for (int k = 0; k < 2; ++k) {
                const KeymapBinding& b = column(c, k);
                const bool capturing = c->captureState && g_page.captureColumn == k;
                const uint32_t colour = capturing ? kCapturing : b.key ? kBound : kUnbound;
                const float size = capturing ? scale * 1.1f : scale;
                // Columns sit at fixed shares of the width: with width 500 they start at x + 200
                // and x + 350.
                const float cx = x + width * (k ? 0.7f : 0.4f);
                if (VTR_CALL_HOOK(g_services, keyButton, keymapKeyText(b.modifier, b.key), cx, at, z, size, colour))
                    clicked[k] = true;
            }
            if (clicked[0]) startCapture(c, 0);
            else if (clicked[1]) startCapture(c, 1);
            at += row;
        }
    }
    return at - y;
}

void keybind_resetAll(float x, float y, float z, float scale) {
    if (!VTR_HOOK_INSTALLED(g_services, resetButton) || !g_services.resetButton("ResetKeyBinds", x, y, z, 100 * scale, kResetColour)) return;
    keybind_reset();
    keymapRefresh();
}

// Leaves the bindings as they were, because nothing is written before finish. Unlike endCapture it
// does not call the mouse reset.
void keymapCancelCapture() {
    forEachCommand([](KeymapCommand* c) { c->captureState = 0; });
    g_page.capturing = false;
    g_page.captured = nullptr;
}

bool keymapCaptureRunning() { return g_page.capturing; }

// One step of the capture per frame. The first key pressed is only remembered; letting it go binds
// it alone, and pressing a second key while it is held binds what combine makes of the two. This
// is also how a modifier key can be bound by itself.
void keymapCaptureFrame() {
    KeymapCommand* c = g_page.captured;
    if (!g_page.capturing || !c || c->captureState == 0) return;
    buildCaptureTable();
    if (c->captureState == 1) {
        int key = 0;
        // There is no early exit, so of several keys pressed in the same frame the last in table
        // order is taken.
        for (int i = 1; i < kKeymapCaptureKeys; ++i)
            if (g_page.capture[i].code && inpEdge(g_page.capture[i].code)) key = g_page.capture[i].code;
        if (!key) return;
        g_page.chosen = KeymapBinding{key, 0, 0};
        c->captureState = 2;
        return;
    }
    const int held = g_page.chosen.key;
    // The release is checked before new presses. If the first key goes up in the frame in which
    // another goes down, the first is bound alone.
    if (!inpLevel(held)) {
        finish(c, KeymapBinding{held, 0, 0});
        endCapture();
        return;
    }
    bool done = false;
    for (int i = 1; i < kKeymapCaptureKeys; ++i) {
        const int code = g_page.capture[i].code;
        if (!code || code == held || !inpEdge(code)) continue;
        KeymapBinding b{};
        if (!combine(held, code, &b)) continue;
        finish(c, b);
        done = true;
    }
    if (done) endCapture();
}

void keymapSnapshot() {
    KeyBindStore* store = playerStore();
    if (!store) return;
    g_page.working = *store;
    g_page.haveWorking = true;
}

// Pending changes are dropped even when there is nothing to restore. The snapshot stays valid
// afterwards, so a second revert returns to the same state.
void keymapRevert() {
    keymapClearChanges();
    KeyBindStore* store = playerStore();
    if (!store || !g_page.haveWorking) return;
    *store = g_page.working;
    // Empty commands become "nop", the same text apply stores for a key it empties, before the
    // profile is rebuilt from the store.
    for (int i = 0; i < store->count && i < kKeyBindStoredMax; ++i)
        if (!store->binds[i].command[0]) std::snprintf(store->binds[i].command, sizeof store->binds[i].command, "nop");
    keybind_loadProfileByName(store->profileName, store);
    keymapRefresh();
}

// Turns the change flags into messages, then clears them. Without a player the flags are dropped
// unsent.
void keymapSendChanges() {
    KeyBindStore* store = playerStore();
    if (store) {
        for (int code = 0; code < kKeyBindKeys; ++code) {
            for (int v = 0; v < kKeyBindVariants; ++v) {
                const uint8_t flags = g_page.changes[code][v];
                // The clear goes out before any binding of the same key. A key taken from one
                // command and then given to another carries both flags, and its new binding is the
                // last message sent.
                if ((flags & kKeymapChangedCleared) && VTR_HOOK_INSTALLED(g_services, sendKeyBindClear))
                    g_services.sendKeyBindClear(store->profileName, code, v);
                for (int slot = 0; slot < 2; ++slot) {
                    if (!(flags & (slot ? kKeymapChangedAlternate : kKeymapChangedPrimary))) continue;
                    for (int i = 0; i < store->count && i < kKeyBindStoredMax; ++i) {
                        const StoredKeyBind& b = store->binds[i];
                        // The text sent comes from the store, and the record's slot must agree
                        // with the flag. A key flagged as primary and later as alternate is
                        // therefore sent only for the slot its record now has.
                        if (b.key == code && b.modifier == v && (b.slot != 0) == (slot != 0))
                            svcConnections().sendKeyBind(store->profileName, code, v, slot, b.command);
                    }
                }
            }
        }
    }
    keymapClearChanges();
}

void keymapClearChanges() { std::memset(g_page.changes, 0, sizeof g_page.changes); }

// Returns 0 for a code or modifier outside the table, so callers need no range check.
uint8_t keymapChangeFlags(int code, int modifier) {
    if (code < 0 || code >= kKeyBindKeys || modifier < 0 || modifier >= kKeyBindVariants) return 0;
    return g_page.changes[code][modifier];
}

// Takes the current shell table, replaces four entries and sets it back, so hooks that others
// installed in it survive.
void keymapInstall() {
    ShellServices shell = svcShell();
    shell.keyCaptureRunning = &keymapCaptureRunning;
    shell.keymapSlot = &keymapSlotFor;
    shell.keymapClearChanges = &keymapClearChanges;
    shell.loadCommandCategories = &keybind_loadCommandCategories;
    svcSetShell(shell);
}

void keymapResetForTests() {
    // Must run before the assignment, while the list still holds its pointers; a fresh Page would
    // simply overwrite them.
    StructClearFields(ParseKeymapCategoryList, &g_page.list);
    g_page = Page{};
    g_services = KeymapServices{};
}
