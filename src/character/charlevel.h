// What a character's level allows it to own, from the level schedules: powers bought, pool and
// epic power sets, placed enhancement slots; and the finalisation after a level change, which
// clamps a player's level and experience to the table and sizes the inspiration grid.
#pragma once

struct Character;

// Powers of powerSets whose definition is not Free.
int character_CountBoughtPowers(const Character* c);
// Owned sets of powerSets in the class's pool (epic) category.
int character_CountPoolPowerSets(const Character* c);
int character_CountEpicPowerSets(const Character* c);
// Slots bought (iExtraSlots) over every power of powerSets.
int character_CountBoostSlots(const Character* c);

// The checks at a level.
bool character_CanBuyPower(int level, const Character* c);
bool character_CanBuyPoolPowerSet(int level, const Character* c);
bool character_CanBuyEpicPowerSet(int level, const Character* c);
bool character_CanAssignBoost(int level, const Character* c);
// What the level allows less what is owned; negative when more is owned than allowed.
int character_CountBuyablePowers(int level, const Character* c);
int character_CountAssignableBoosts(int level, const Character* c);

// The highest of the level and the eight build levels; 0 without a character.
int character_MaxBuildLevel(const Character* c);
// The level becomes the experience table's last level (at most 49), then the character is
// finalised with the auto-issue grants.
void character_SetMaxLevel(Character* c);
// A player above level 49 is first set to the maximum level; a player's experience is then
// brought within its level's requirement and the top level's. The inspiration grid follows the
// highest build level; with grant set the auto-issue powers up to the level are granted.
void character_LevelFinalize(Character* c, bool grantAutoIssue);

// Installs the level finalisation, the auto-issue grants and the stacking test into the rule
// links, for the modules that reach them there (character creation, the entity update, the
// requires vocabulary).
void charlevel_InstallRuleLinks();
