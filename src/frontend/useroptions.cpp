// The user options table, its look-ups and setters, the console's by-name operations and the
// options file.
#include "frontend/useroptions.h"
#include "core/standin.h"

#include "app/cmdparse.h"
#include "app/keybind.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startup.h"
#include "character/genericinv.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "core/tokenize.h"
#include "entity/entplayerfull.h"
#include "file/fileops.h"
#include "platform/settingsstore.h"
#include "protocol/gamecmdservices.h"
#include "protocol/playercmds.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A row carries both an integer and a float start value, and the width in bits decides which of
// the two counts. MouseSpeed, for instance, has 0 and 1.0f, and as a float row its 1.0f is the
// live one.
struct InitialRow {
    int id;
    const char* name;  // null: a reserved row
    int value;
    float fvalue;
    int bits;
    // Nonzero keeps the row out of the by-name scan, the listing and the saved file, and makes the
    // setters leave its value alone.
    int locked;
};

// The rows in id order with their initial values; widths are those of the options message.
constexpr InitialRow kInitial[kUserOptionCount] = {
    {1, "MouseSpeed", 0, 1.0f, kOptionFloatBits, 0},
    {2, "SpeedTurn", 0, 3.0f, kOptionFloatBits, 0},
    {3, "MouseInvert", 0, 0, 1, 0},
    {4, "ChatFade", 0, 0, 1, 0},
    {5, "Chat1Fade", 0, 0, 1, 0},
    {6, "Chat2Fade", 0, 0, 1, 0},
    {7, "Chat3Fade", 0, 0, 1, 0},
    {8, "Chat4Fade", 0, 0, 1, 0},
    {9, "CompassFade", 0, 0, 1, 0},
    {10, "UseToolTips", 1, 0, 1, 0},
    {11, "AllowProfanity", 0, 0, 1, 0},
    {12, "ShowBallons", 1, 0, 1, 0},
    {13, "DeclineGifts", 0, 0, 1, 0},
    {14, "DeclineGiftsFromTeammates", 0, 0, 1, 0},
    {15, "PromptTeleportFromTeammates", 0, 0, 1, 0},
    {16, "ShowPets", 0, 0, 1, 0},
    {17, "ShowSalvage", 0, 0, 1, 1},
    {18, "WebHideBasics", 0, 0, 1, 1},
    {19, "WebHideStats", 0, 0, 1, 0},
    {20, "WebHidePowers", 0, 0, 1, 0},
    {21, "WebHideBadges", 0, 0, 1, 0},
    {22, "WebHideFriends", 0, 0, 1, 0},
    {23, "WindowFade", 0, 0, 1, 0},
    {24, "EnableChatLog", 0, 0, 1, 0},
    {25, "HideHeader", 0, 0, 1, 0},
    {26, "HideButtons", 0, 0, 1, 0},
    {27, "EnableClickToMove", 0, 0, 1, 0},
    {28, "DisableDrag", 0, 0, 1, 0},
    {29, "gShowPetBuffs", 0, 0, 1, 0},
    {30, "PreventPetIconDrag", 0, 0, 1, 0},
    {31, "ShowPetControls", 0, 0, 1, 0},
    {32, "AdvancedPetControls", 0, 0, 1, 0},
    {33, "ChatDisablePetSay", 0, 0, 1, 0},
    {34, "ChatEnablePetTeamSay", 0, 0, 1, 0},
    {35, "TeamComplete", 0, 0, 2, 0},
    {36, "HidePetNames", 0, 0, 1, 0},
    {37, "HidePromptPlaceEnhancement", 0, 0, 1, 0},
    {38, "HidePromptDeleteEnhancement", 0, 0, 1, 0},
    {39, "HidePromptDeleteSalvage", 0, 0, 1, 0},
    {40, "HidePromptDeleteRecipe", 0, 0, 1, 0},
    {41, "HideInspirationFullMsg", 0, 0, 1, 0},
    {42, "HideSalvageFullMsg", 0, 0, 1, 0},
    {43, "HideRecipeFullMsg", 0, 0, 1, 0},
    {44, "HideEnhancementFullMsg", 0, 0, 1, 0},
    {45, "ShowEnemyTells", 1, 0, 1, 0},
    {46, "SeeEnemyBroadcast", 1, 0, 1, 0},
    {47, "DoNotSeeEnemyLocal", 0, 0, 1, 0},
    {48, "HidePromptCoop", 0, 0, 1, 0},
    {49, "StaticColorsPerName", 0, 0, 1, 0},
    {50, "ContactSort", 0, 0, 4, 0},
    {51, "RecipeHideMissingParts", 0, 0, 1, 0},
    {52, "RecipeHideUnowned", 0, 0, 1, 0},
    {53, "RecipeHideMissingPartsBench", 0, 0, 1, 0},
    {54, "RecipeHideUnownedBench", 0, 0, 1, 0},
    {55, "AutoDeclineSuperGroupInvite", 0, 0, 1, 0},
    {56, "AutoDeclineTradeInvite", 0, 0, 1, 0},
    {57, "CamFree", 0, 0, 1, 0},
    {58, "ToolTipDelaySec", 0, 0.6f, kOptionFloatBits, 0},
    {59, "ShowArchetype", 2, 0, 3, 0},
    {60, "ShowSupergroup", 2, 0, 3, 0},
    {61, "ShowPlayerName", 1, 0, 3, 0},
    {62, "ShowPlayerBars", 6, 0, 3, 0},
    {63, "ShowVillainName", 6, 0, 3, 0},
    {64, "ShowVillainBars", 6, 0, 3, 0},
    {65, "ShowPlayerReticles", 6, 0, 3, 0},
    {66, "ShowVillainReticles", 6, 0, 3, 0},
    {67, "ShowAssistReticles", 6, 0, 3, 0},
    {68, "ShowOwnerName", 0, 0, 3, 0},
    {69, "MousePitchSetting", 0, 0, 3, 0},
    {70, "MapOptions", 0, 0, 32, 0},
    {71, "BuffSettings", 0, 0, 32, 0},
    {72, "ChatBubbleColor1", 0, 0, 32, 0},
    {73, "ChatBubbleColor2", int(0xFFFFFFFFu), 0, 32, 0},
    {74, "DefaultChatFontSize", 12, 0, 8, 0},
    {75, "MouseButtonReverse", 0, 0, 1, 0},
    {76, "DisableCameraShake", 0, 0, 1, 0},
    {77, "DisableMouseScroll", 0, 0, 1, 0},
    {78, "LogPrivateMessages", 0, 0, 1, 0},
    {79, "ShowPlayerRating", 6, 0, 3, 0},
    {80, "DisableLoadingTips", 0, 0, 1, 0},
    {81, "MouseScrollSpeed", 0, 20.0f, kOptionFloatBits, 0},
    {82, "EnableJoystick", 1, 0, 1, 0},
    {83, "FadeExtraTrays", 0, 0, 1, 0},
    {84, "ArchitectNav", 1, 0, 1, 0},
    {85, "ArchitectToolTips", 1, 0, 1, 0},
    {86, "ArchitectAutoSave", 1, 0, 1, 0},
    {87, "NoXP", 0, 0, 1, 0},
    {88, "ArchitectBlockComment", 0, 0, 1, 0},
    {89, "AutoAcceptTeamLevelAbove", 0, 0, 6, 0},
    {90, "AutoAcceptTeamLevelBelow", 0, 0, 6, 0},
    {91, "DisableEmail", 0, 0, 1, 0},
    {92, "FriendSGEmailOnly", 0, 0, 1, 0},
    {93, "NoXPExemplar", 0, 0, 1, 0},
    {94, "PopHelpDisable", 0, 0, 1, 0},
    {95, "HideFee", 0, 0, 1, 0},
    {96, "HideSalvageWarning", 0, 0, 1, 0},
    {97, "ForcedPopHelpDisable", 0, 0, 1, 0},
    {98, "GmailFriendOnly", 0, 0, 1, 0},
    {99, "UseOldTeamUI", 0, 0, 1, 0},
    {100, nullptr, 0, 0, 1, 0},
    {101, nullptr, 0, 0, 1, 0},
    {102, nullptr, 0, 0, 1, 0},
    {103, nullptr, 0, 0, 1, 0},
    {104, "HidePromptUnslotEnhancement", 0, 0, 1, 0},
    {105, "MapOptionRevision", 0, 0, 16, 0},
    {106, "MapOptions2", 0, 0, 32, 0},
    {107, "OpenSalvageWarning", 0, 0, 1, 0},
    {108, nullptr, 0, 0, 1, 0},
    {109, nullptr, 0, 0, 1, 0},
    {110, nullptr, 0, 0, 1, 0},
    {111, "HideConvertConfirmPrompt", 0, 0, 1, 0},
    {112, nullptr, 0, 0, 3, 0},
    {113, "CursorScale", 0, 1.0f, kOptionFloatBits, 0},
};

// The row for an id sits at index id - 1. Rows are rewritten in place and never move, so pointers
// from optionFind and those held in the look-up table stay valid, even across a reset.
UserOption g_rows[kUserOptionCount];
StashTable g_lookup = nullptr;
// Derived from the two pet chat options: 0 when pet speech is disabled, 2 when team pet speech is
// enabled, otherwise 1. It is a cached answer, so changing either option has no effect here until
// optionRecomputePetSayMode runs.
int g_petSayMode = 1;
OptionBuffCopies g_buffCopies{};

// Each row is replaced as a whole, so members not given here, such as the mirror and the pending
// mark, go back to their defaults along with the value.
void resetRows() {
    for (int i = 0; i < kUserOptionCount; ++i) {
        const InitialRow& r = kInitial[i];
        g_rows[i] = UserOption{r.id, r.name, r.value, r.fvalue, r.bits};
        g_rows[i].locked = r.locked;
    }
}

// The rows hold their initial values before anything reads them, whatever the start-up order.
const bool kRowsReady = (resetRows(), true);

// A negative width is the mark of a float row. Such a row keeps its setting in floatValue, and its
// integer value is not what the file or the mirror sees.
bool isFloatRow(const UserOption* row) { return row->bitCount < 0; }

void chat(const char* text, int type) {
    VTR_CALL_HOOK(svcChat(), systemMessage, text, type);
}

// While the game state is the demo one, optionSetValue does not send. It marks the row pending
// instead.
bool sendingHeld() { return g_frame.gameState == kGameStateDemo; }

// The mirror is an untyped pointer to a variable outside the table, so its real type must agree
// with the row's kind: a float for a float row, an int for the others. A mismatch would write the
// wrong bit pattern there.
void storeMirror(UserOption* row) {
    if (!row->mirror) return;
    if (isFloatRow(row)) *static_cast<float*>(row->mirror) = row->floatValue;
    else *static_cast<int*>(row->mirror) = row->value;
}

// The scan order of the console and the file: from id 113 down, unlocked and named rows only.
template <class Match>
UserOption* scanByName(Match&& match) {
    // The order matters when two rows match the same word, for example one by its own name and
    // another by its translated label: the row with the higher id wins.
    for (int id = kUserOptionCount; id >= 1; --id) {
        UserOption* row = optionFind(id);
        if (!row || row->locked || !row->name) continue;
        if (match(row)) return row;
    }
    return nullptr;
}

// The table name is tried before the translated label, both without regard to case, so a player
// may type either. A label with no translation matches by its table name alone.
bool nameMatches(const UserOption* row, const char* name) {
    if (nocase::equal(row->name, name)) return true;
    const char* translated = localizedFindMessage(row->name);
    return translated && nocase::equal(translated, name);
}

// ---- Words of the file and the console

// Decimal, as a C reader takes it: an optional sign, then digits up to the first other
// character; none gives 0. Wider values wrap as the 32-bit field they end up in.
uint32_t readDecimal(const char* word) {
    const char* p = word;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + uint32_t(*p - '0');
    return negative ? 0u - value : value;
}

// Hexadecimal with an optional "0x"; false for a word with no hexadecimal digit at all.
bool readHex(const char* word, uint32_t* out) {
    const char* p = word;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    uint32_t value = 0;
    const char* start = p;
    for (;; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9') digit = *p - '0';
        else if (*p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
        else break;
        value = value * 16u + uint32_t(digit);
    }
    if (p == start) return start != word;  // "0x" alone reads as the 0 before the x
    *out = value;
    return true;
}

// A float the way the C reader stops at the first character that does not fit (a word that
// is no number reads 0), in the C locale whatever the process's.
float readFloat(const char* word) {
    const char* p = word;
    // from_chars takes a leading minus but no plus, so the plus has to be stepped over here, or
    // "+2" would read as 0.
    if (*p == '+') ++p;
    double value = 0;
    const std::from_chars_result r = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return NAN;  // refused like infinity
    if (r.ec != std::errc()) return 0.0f;
    // The range is checked while the value is still a double, because converting a double beyond
    // the float range to float is undefined.
    if (std::fabs(value) > double(FLT_MAX)) return value < 0 ? -HUGE_VALF : HUGE_VALF;
    return float(value);
}

// Fixed notation with six decimals, independent of the locale, so the decimal point is never a
// comma that readFloat would stop at. 0.6f becomes "0.600000". The longest float needs a sign, 39
// digits, the point and six decimals, 47 characters in all, which fits the buffer.
std::string formatFloat(float value) {
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, r.ptr);
}

// Lower-case digits without a "0x" prefix, which readHex accepts as it stands: 255 is written
// "ff".
std::string formatHex(uint32_t value) {
    char buffer[16];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return std::string(buffer, r.ptr);
}

std::string formatDecimal(int value) {
    char buffer[16];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// A file line's value straight into the row: no mirror, no pending, nothing sent. False for a
// value that is refused (not finite).
bool storeFileWord(UserOption* row, const char* word) {
    if (isFloatRow(row)) {
        const float value = readFloat(word);
        if (!std::isfinite(value)) return false;
        row->floatValue = value;
    } else if (row->bitCount == kOptionHexBits) {
        uint32_t value = 0;
        if (readHex(word, &value)) row->value = int(value);  // no hexadecimal word: the value stays
    } else {
        row->value = int(readDecimal(word));  // as read: only the message is cut to the row's width
    }
    return true;
}

// Each of the three groups takes one byte of the option word. For w = 1 the shift is 8, so setting
// 0 is bit 8, setting 2 is bit 10, and settings 3 and 4 are bits 11 and 12. When both 3 and 4 are
// on, 3 wins and stacking is 1.
void refreshBuffCopies() {
    const uint32_t bits = uint32_t(optionGet(kOptionIdBuffSettings));
    for (int w = 0; w < 3; ++w) {
        const auto setting = [&](int s) { return (bits >> (s + 8 * w)) & 1u; };
        g_buffCopies.setting0[w] = int(setting(0));
        g_buffCopies.setting2[w] = int(setting(2));
        g_buffCopies.stacking[w] = setting(3) ? 1 : setting(4) ? 2 : 0;
    }
}

// The command layer hands a named file as a path in the player's folder: only its bare name
// counts, and only inside the settings folder.
const char* bareNameOf(const char* path) {
    if (!path) return nullptr;
    const std::string folder = std::string(cmdPlayerFolder()) + "/";
    return std::strncmp(path, folder.c_str(), folder.size()) == 0 ? path + folder.size() : path;
}

// Separators, the colon and the two dot names are refused so that the name cannot lead out of the
// settings folder once it is joined to it.
bool bareFileName(const char* name) {
    if (!name || !*name || std::strlen(name) > 255) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    // Read as unsigned, bytes from 0x80 up are not mistaken for control characters, so names with
    // accented or other non-ASCII letters pass.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':' || *p < 0x20) return false;
    return true;
}

// Binary mode hands over line ends as they are stored, so a "\r" may still stand before the "\n"
// in the text. The output is left alone when the file cannot be opened.
bool readWholeFile(const std::string& path, std::string* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[4096];
    out->clear();
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out->append(buffer, n);
    std::fclose(f);
    return true;
}

}  // namespace

// ---- Look-ups

void optionsInit() {
    if (g_lookup) return;
    (void)kRowsReady;
    g_lookup = stashTableCreateInt(kOptionLookupSlots, __FILE__, __LINE__);
    for (int id = kUserOptionCount; id >= 1; --id) stashIntAddPointer(g_lookup, id, &g_rows[id - 1], false);
}

// The table holds each id's own row and nothing else, so the row is found by its index: the
// interface reads options many times a frame (a name plate's colour alone reads several).
UserOption* optionFind(int id) {
    optionsInit();
    return id >= 1 && id <= kUserOptionCount ? &g_rows[id - 1] : nullptr;
}

// An unknown id reads as 0, the same as an option that is off. On a float row this gives the
// integer member, not the setting; use optionGetf for that.
int optionGet(int id) {
    const UserOption* row = optionFind(id);
    return row ? row->value : 0;
}

float optionGetf(int id) {
    const UserOption* row = optionFind(id);
    return row ? row->floatValue : 0.0f;
}

// The answer is the masked bit, not 1. Bit 35 lives in the second map word as bit 35 & 31 = 3, so
// it reads 8 when set. Compare with zero, never with 1.
uint32_t optionGetBit(int n) {
    if (n < 0 || n >= 64) return 0;
    const uint32_t word = uint32_t(optionGet(n < 32 ? kOptionIdMapOptions : kOptionIdMapOptions2));
    return word & (1u << (n & 31));
}

UserOption* optionFindByName(const char* name) {
    if (!name) return nullptr;
    return scanByName([name](const UserOption* row) { return nameMatches(row, name); });
}

bool optionReserved(const UserOption* row) { return row && !row->name; }

// ---- Setters

void optionSetValue(UserOption* row, int value, bool send) {
    if (!row) return;
    if (!row->locked) {
        row->value = value;  // as given: only the message is cut to the row's width
        // A float row's mirror follows floatValue, which this setter does not change, so there is
        // nothing to copy.
        if (!isFloatRow(row)) storeMirror(row);
    }
    // A pending row sends even when the caller did not ask. If a change was held back during the
    // demo state, the next set of the same row after it, with send false, delivers the message and
    // clears the mark.
    if (!send && !row->pending) return;
    if (sendingHeld()) {
        row->pending = 1;
        return;
    }
    uiNet_sendOptions(false);
    row->pending = 0;
}

void optionSet(int id, int value, bool send) { optionSetValue(optionFind(id), value, send); }

// Infinity and NaN are dropped without a word and the old value stays, so optionGetf and the
// mirror do not receive them from here.
void optionSetf(int id, float value, bool send) {
    UserOption* row = optionFind(id);
    if (!row || row->locked || !std::isfinite(value)) return;
    row->floatValue = value;
    storeMirror(row);
    if (send) uiNet_sendOptions(false);
}

// Anything nonzero turns to 0, and 0 turns to 1. A row with more than two states does not come
// back: ShowPlayerBars goes from 6 to 0 to 1.
void optionToggle(int id, bool send) {
    UserOption* row = optionFind(id);
    if (row) optionSetValue(row, row->value ? 0 : 1, send);
}

// Changes the stored word alone, without mirror or message, so several bits can be set before the
// caller sends once. Bits 0 to 31 go to the first map word and 32 to 63 to the second; others are
// ignored.
void optionSetBit(int n, bool on) {
    if (n < 0 || n >= 64) return;
    UserOption* row = optionFind(n < 32 ? kOptionIdMapOptions : kOptionIdMapOptions2);
    const uint32_t bit = 1u << (n & 31);
    row->value = int(on ? uint32_t(row->value) | bit : uint32_t(row->value) & ~bit);
}

// Replaces the whole first map word; the second one, bits 32 to 63, keeps its state.
void mapOptionsReset() { optionFind(kOptionIdMapOptions)->value = int(kMapOptionsResetValue); }

// The two defaults are set before the files are read, so a saved value for either one overrides
// it. They are set without a send, since a successful optionsLoad sends the whole table. In safe
// mode the defaults stand and no settings file is read.
void optionsSetNewCharacterDefaults(bool mastermind) {
    optionSet(kOptionIdShowPets, mastermind ? 1 : 0, false);
    optionSet(kOptionIdWebHideFriends, 1, false);
    if (g_safeMode) return;
    optionsLoad(nullptr);
    windowsLoad(nullptr);
    // Null asks each loader for its default; for optionsLoad this also means that a missing file
    // is passed over without a message, as is normal for a new player.
    VTR_CALL_HOOK(commPlayerCmdServices(), chatLoadSettings, nullptr);
    keybind_loadFile(nullptr, true);
}

// The caller's mouse and turning values go in first for the same reason: a line in the options
// file must be able to replace them.
void optionsNewCharacter(int mouseInvert, float mouseSpeed, float speedTurn, bool mastermind) {
    optionSet(kOptionIdMouseInvert, mouseInvert, false);
    optionSetf(kOptionIdMouseSpeed, mouseSpeed, false);
    optionSetf(kOptionIdSpeedTurn, speedTurn, false);
    optionsSetNewCharacterDefaults(mastermind);
}

int optionPetSayMode() { return g_petSayMode; }

// Disabling pet speech outranks the team setting: with both options on the mode is 0.
void optionRecomputePetSayMode() {
    if (optionGet(kOptionIdChatDisablePetSay)) g_petSayMode = 0;
    else g_petSayMode = optionGet(kOptionIdChatEnablePetTeamSay) ? 2 : 1;
}

const OptionBuffCopies& optionBuffCopies() { return g_buffCopies; }

// ---- Console

void optionToggleByName(const char* name) {
    // The width test sits inside the match, so a row of another kind with a fitting name is passed
    // over and the scan goes on to lower ids.
    UserOption* row = name ? scanByName([name](const UserOption* r) { return r->bitCount > 0 && nameMatches(r, name); })
                           : nullptr;
    if (!row) {
        chat(localizedPrintf("OptionNotFound", name ? name : ""), kOptionChatError);
        return;
    }
    optionSetValue(row, row->value ? 0 : 1, true);
    chat(localizedPrintf("OptionSet", name, formatDecimal(row->value).c_str()), kOptionChatInfo);
}

void optionSetByName(const char* name, const char* text) {
    UserOption* row = optionFindByName(name);
    if (!row) {
        chat(localizedPrintf("OptionNotFound", name ? name : ""), kOptionChatError);
        return;
    }
    // A missing value counts as an empty word, which reads as 0 for integer and float rows alike.
    const char* word = text ? text : "";
    if (isFloatRow(row)) {
        const float value = readFloat(word);
        // Tested here as well as in optionSetf, because that one refuses silently and the player
        // would otherwise be told the option was set.
        if (!std::isfinite(value)) {
            chat(localizedPrintf("InvalidOptionLine", (std::string(row->name) + " " + word).c_str()), kOptionChatError);
            return;
        }
        optionSetf(row->id, value, true);
    } else {
        optionSet(row->id, int(readDecimal(word)), true);
    }
    chat(localizedPrintf("OptionSet", name, word), kOptionChatInfo);
}

void optionList() {
    for (int id = kUserOptionCount; id >= 1; --id) {
        const UserOption* row = optionFind(id);
        if (row && !row->locked && row->name) chat(localizedPrintf("OptionName", row->name), kOptionChatInfo);
    }
}

// ---- The file

std::string optionsFilePath(const char* name) {
    const char* file = name ? name : kOptionsFileName;
    if (!bareFileName(file)) return {};
    const std::string folder = settingsUserFolder();
    if (folder.empty()) return {};
    return folder + "/" + file;
}

// One "name value" line per row in ascending id order, starting with "MouseSpeed 1.000000" for
// untouched options. The table name is written, not its translation, so the file still loads after
// a change of language.
std::string optionsFileText() {
    std::string text;
    for (int id = 1; id <= kUserOptionCount; ++id) {
        const UserOption* row = optionFind(id);
        if (!row || row->locked || !row->name) continue;
        text += row->name;
        text += ' ';
        if (isFloatRow(row)) text += formatFloat(row->floatValue);
        else if (row->bitCount == kOptionHexBits) text += formatHex(uint32_t(row->value));
        else text += formatDecimal(row->value);
        text += '\n';
    }
    return text;
}

// Each good line takes effect at once and a bad one is reported and skipped, so an error halfway
// keeps the lines before and after it. When a name appears twice the later line wins. The return
// value counts accepted lines, repeats included.
int optionsApplyText(const char* text, size_t size) {
    int applied = 0;
    std::vector<char> line;
    for (size_t at = 0; text && at < size;) {
        // The reader takes at most 1000 characters a line; a longer one comes in pieces.
        size_t n = 0;
        while (at + n < size && n < size_t(kOptionsLineMax - 1) && (n == 0 || text[at + n - 1] != '\n')) ++n;
        line.assign(text + at, text + at + n);
        line.push_back('\0');
        // Copied before the split, because tokenizeLine works on the line's own buffer and
        // messages should show the line as it was written.
        at += n;
        // The line's own text for messages: up to its end of line or a NUL.
        const std::string shown(line.data(), std::strcspn(line.data(), "\r\n"));
        // Room for three words although two are wanted, so that a surplus word shows up in the
        // count and the line is refused rather than cut short.
        char* words[3] = {};
        const int count = tokenizeLine(line.data(), words, 3, nullptr);
        if (count != 2) {
            chat(localizedPrintf("InvalidOptionLine", shown.c_str()), kOptionChatError);
            continue;
        }
        UserOption* row = optionFindByName(words[0]);
        if (!row) {
            chat(localizedPrintf("InvalidOption", words[0]), kOptionChatError);
            continue;
        }
        if (!storeFileWord(row, words[1])) {
            chat(localizedPrintf("InvalidOptionLine", shown.c_str()), kOptionChatError);
            continue;
        }
        ++applied;
    }
    return applied;
}

// Null saves under the default name. An empty path stops before the write, and both failures give
// the same message.
bool optionsSave(const char* path) {
    const char* name = bareNameOf(path);
    const std::string file = optionsFilePath(name);
    const std::string text = optionsFileText();
    if (file.empty() || !fileWriteReplacing(file.c_str(), text.data(), text.size())) {
        chat(localizedPrintf("UnableOptionSave"), kOptionChatError);
        return false;
    }
    chat(localizedPrintf("OptionsSaved", file.c_str()), kOptionChatInfo);
    return true;
}

bool optionsLoad(const char* path) {
    const char* name = bareNameOf(path);
    const std::string file = optionsFilePath(name);
    std::string text;
    if (file.empty() || !readWholeFile(file, &text)) {
        // Only a file asked for by name is reported as missing. The message shows the full path if
        // one could be formed, else the name as given.
        if (name) chat(localizedPrintf("DidNotLoadOptions", file.empty() ? name : file.c_str()), kOptionChatError);
        return false;
    }
    optionsApplyText(text.data(), text.size());
    // The order counts: the file's values must be in the rows before the pet speech mode and the
    // buff copies are derived from them, and the send comes last. Bad lines do not make the load
    // fail.
    optionRecomputePetSayMode();
    refreshBuffCopies();
    chat(localizedPrintf("OptionsLoaded", file.c_str()), kOptionChatInfo);
    uiNet_sendOptions(true);
    return true;
}

// The look-up table is kept, since it points at the rows and these are refilled in place.
void optionsResetForTests() {
    resetRows();
    g_petSayMode = 1;
    g_buffCopies = OptionBuffCopies{};
}

// ---- Start-up

void optionsInstall() {
    OptionServices options;
    options.get = &optionGet;
    options.setUnsaved = [](int id, int value) { optionSet(id, value, false); };
    options.getf = &optionGetf;
    svcSetOptions(options);

    // The current hooks are fetched, changed and put back, here and in the blocks below, so that
    // entries installed by other modules survive. Starting from an empty structure would wipe
    // them.
    UiFrontendHooks ui = uiFrontendHooks();
    ui.optionGet = &optionGet;
    ui.optionGetf = &optionGetf;
    ui.cursorScale = [] { return optionGetf(kOptionIdCursorScale); };
    uiSetFrontendHooks(ui);

    WindowHooks windows = windowHooks();
    windows.optionsSend = [] { uiNet_sendOptions(false); };
    // By-name access follows the console's rules: a locked or unknown name gives 0, and a
    // translated label works too.
    windows.optionGet = [](const char* name) {
        const UserOption* row = optionFindByName(name);
        return row ? row->value : 0;
    };
    windowSetHooks(windows);

    GameCmdServices game = commGameCmdServices();
    game.setOption = [](int id, int value) {
        // A float row keeps the float its command stored; the change goes out as any other.
        const UserOption* row = optionFind(id);
        // The integer argument is ignored for a float row. Storing its own float again has a
        // purpose: optionSetf copies it to the mirror and sends the options.
        if (row && isFloatRow(row)) optionSetf(id, row->floatValue, true);
        else optionSet(id, value, true);
    };
    game.userOption = &optionFind;
    commSetGameCmdServices(game);

    PlayerCmdServices player = commPlayerCmdServices();
    player.optionList = &optionList;
    player.optionSetByName = &optionSetByName;
    player.optionToggleByName = &optionToggleByName;
    player.optionsLoad = &optionsLoad;
    player.optionsSave = &optionsSave;
    commSetPlayerCmdServices(player);

    EntPlayerFullServices full = entPlayerFullServices();
    full.defaultOptions = &optionsNewCharacter;
    entPlayerFullSetServices(full);

    GenericInvServices inventory = genericinv_Services();
    // The inventory side passes its send flag as an int, so any nonzero value counts as a request
    // to send.
    inventory.optionSet = [](int id, int value, int send) { optionSet(id, value, send != 0); };
    genericinv_SetServices(inventory);

    DemoServices demo = svcDemo();
    demo.mouseSpeed = [] { return optionGetf(kOptionIdMouseSpeed); };
    svcSetDemo(demo);
}
