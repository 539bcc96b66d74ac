// Chat text links: the power, recipe and salvage key tables built at start-up, the bracketed link
// text for an item, whether a key resolves, the link markup of a key, and opening the info window
// for a key ("link_info").
#pragma once

#include <string>

struct BasePower;
struct CharacterClass;
struct DetailRecipe;
struct Salvage;

// Builds the three tables (again, when called again).
void textLinkInit();
void textLinkFree();
// Adds the keys of one power (with a class: only the class-qualified key).
void textLinkAddPower(const BasePower* power, const CharacterClass* characterClass);

bool textLinkExists(const char* key);
// The link text ("[key]", or the plain display name when no key names this item).
std::string textLinkPowerText(const BasePower* power, int level);
std::string textLinkRecipeText(const DetailRecipe* recipe);
std::string textLinkSalvageText(const Salvage* salvage);
// The formatted text of a bracketed key in a chat line: a bold "link_info" link when the key
// resolves and holds nothing that could leave the link's attribute or command, else the key in
// its brackets as plain, escaped text.
std::string textLinkMarkup(const char* key);
void textLinkOpenInfo(const char* key);

// The items the tables map to, or null.
const BasePower* textLinkFindPower(const char* key);
const DetailRecipe* textLinkFindRecipe(const char* key);
const Salvage* textLinkFindSalvage(const char* key);
