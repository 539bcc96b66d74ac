// The economy's hook table toward the subsystems above it.
#include "economy/econhooks.h"

#include "core/standin.h"
#include "graphics/atlas.h"

namespace {
EconomyHooks g_hooks;
}

void economySetHooks(const EconomyHooks& hooks) { g_hooks = hooks; }
const EconomyHooks& economyHooks() { return g_hooks; }

AtlasTex* economyArt(const char* name) {
    if (!name) return nullptr;
    return VTR_HOOK_INSTALLED(g_hooks, atlasTexture) ? g_hooks.atlasTexture(name) : atlasLoadTexture(name);
}
