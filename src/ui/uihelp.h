// The help window (window 22): help categories read from the language's help.txt, each opening
// to its entries, the chosen entry's text, and the helper status control.
#pragma once

#include <string>
#include <vector>

inline constexpr int kHelpWindow = 22;

enum HelpType { kHelpAll = 0, kHelpHeroOnly = 1, kHelpVillainOnly = 2, kHelpRoreduzaroOnly = 3 };
enum HelperStatus { kHelperUnset = 0, kHelperWantsHelp = 1, kHelperHelps = 2, kHelperNone = 3 };

struct HelpItem {
    std::string name, text, villainText, roreduzaroText;  // message keys
    int type = kHelpAll;
    std::vector<HelpItem> subItems;
};

struct HelpCategory {
    std::string name;
    int type = kHelpAll;
    std::vector<HelpItem> items;
    int expanded = 0;
};

// Who is looking: the side, the Roreduzaro status and the helper status of the controlled
// character (false: none).
struct HelpViewer {
    bool villain = false;
    int roreduzaro = 0;
    int helperStatus = 0;
    const void* character = nullptr;  // who was asked
};

// What the help window reads of the character and the map, beyond the entity record.
struct HelpHooks {
    int (*helperStatus)() = nullptr;        // 0: never chose; the player record's value
    bool (*mapForbidsQuestion)() = nullptr; // a map kind or flag that holds the question back
};
void helpSetHooks(const HelpHooks& hooks);
const HelpHooks& helpHooks();

// The categories of a help text; false when the text is no valid help file.
bool helpParse(const char* text, std::vector<HelpCategory>* out);
bool help_Load();
const std::vector<HelpCategory>& helpCategories();
bool helpViewer(HelpViewer* out);
bool helpCategoryVisible(const HelpCategory& c, const HelpViewer& v);
bool helpItemVisible(const HelpItem& item, const HelpViewer& v);
// The text key the viewer is shown for an entry.
const std::string& helpItemText(const HelpItem& item, const HelpViewer& v);
int helpWindow();
void helpOpenArenaTopic();
void helperStatusAsk();
// Runs "sethelperstatus %i" with the value.
void helperStatusSet(int value);
void helpSelect(int category, int item);
void helpInstall();
void helpResetForTests();
