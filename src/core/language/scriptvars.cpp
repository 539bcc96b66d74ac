// Script-variable lookups forwarded to the text parser once it installs them.
#include "core/language/scriptvars.h"

#include <atomic>

namespace {
// The release store pairs with the acquire loads, so a thread that sees the pointer also sees the
// record's fields as they were filled in before installation.
std::atomic<const ScriptVarsHooks*> g_hooks{nullptr};
}

void scriptVarsSetHooks(const ScriptVarsHooks* hooks) { g_hooks.store(hooks, std::memory_order_release); }
const ScriptVarsHooks* scriptVarsHooks() { return g_hooks.load(std::memory_order_acquire); }

const char* scriptVarsLookup(ScriptVarsTable* vars, const char* name, char* type) {
    if (type) *type = 0;
    // Loaded once, so the null check and the call use the same record even if another is installed
    // meanwhile.
    const ScriptVarsHooks* hooks = g_hooks.load(std::memory_order_acquire);
    if (!vars || !name || !hooks || !hooks->lookup) return name;
    char found = 0;
    const char* value = hooks->lookup(vars, name, &found);
    if (type) *type = found;
    return value;
}

const char* scriptVarsGetString(ScriptVarsTable* vars, const char* name) {
    if (!vars || !name) return nullptr;
    const ScriptVarsHooks* hooks = g_hooks.load(std::memory_order_acquire);
    if (!hooks || !hooks->getString) return name;
    return hooks->getString(vars, name);
}
