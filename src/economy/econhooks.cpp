// The economy's hook table toward the subsystems above it.
#include "economy/econhooks.h"

namespace {
EconomyHooks g_hooks;
}

void economySetHooks(const EconomyHooks& hooks) { g_hooks = hooks; }
const EconomyHooks& economyHooks() { return g_hooks; }
