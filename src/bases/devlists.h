// The developers' console lists of the invention and inventory records: every salvage, concept
// and recipe definition, the player's salvage, concepts, recipes and base details, the
// invention in progress and one enhancement of the inventory with its power-up slots.
#pragma once

// ls_salvagedefs (403) .. ls_detail (409) and ls_invent (418); other ids print nothing.
void devListDefinitions(int id);
// ls_boost: the enhancement in inventory slot (0..69) of the player's character.
void devListBoost(int slot);
// Installs both as the developer commands' services.
void devListsInstall();
