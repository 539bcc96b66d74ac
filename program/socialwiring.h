// The program's wiring of chat and social: what chat reads of the characters (powers, classes,
// salvage, the player's level, origin and class), filled from the character code, and what the
// characters and the costume code ask of chat.
#pragma once

#include "social/socialhooks.h"

// The character table as the program installs it (tests install it themselves).
SocialCharacterHooks socialWiringCharacterHooks();

// The supergroup windows' table (base items, emblems, palette) and the economy's supergroup
// values; run by the social wiring's start-up.
SocialSupergroupHooks sgWiringHooks();
void sgWiringInstall();
