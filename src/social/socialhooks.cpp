// The tables through which chat and social reach the subsystems above them.
#include "social/socialhooks.h"

namespace {
SocialRecipeHooks g_recipes;
SocialInfoHooks g_info;
}  // namespace

void socialSetRecipeHooks(const SocialRecipeHooks& hooks) { g_recipes = hooks; }
const SocialRecipeHooks& socialRecipeHooks() { return g_recipes; }
void socialSetInfoHooks(const SocialInfoHooks& hooks) { g_info = hooks; }
const SocialInfoHooks& socialInfoHooks() { return g_info; }
