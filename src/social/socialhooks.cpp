// The tables through which chat and social reach the subsystems it may not include.
#include "social/socialhooks.h"

namespace {
SocialCharacterHooks g_characters;
SocialRecipeHooks g_recipes;
SocialInfoHooks g_info;
}  // namespace

void socialSetCharacterHooks(const SocialCharacterHooks& hooks) { g_characters = hooks; }
const SocialCharacterHooks& socialCharacterHooks() { return g_characters; }
void socialSetRecipeHooks(const SocialRecipeHooks& hooks) { g_recipes = hooks; }
const SocialRecipeHooks& socialRecipeHooks() { return g_recipes; }
void socialSetInfoHooks(const SocialInfoHooks& hooks) { g_info = hooks; }
const SocialInfoHooks& socialInfoHooks() { return g_info; }
