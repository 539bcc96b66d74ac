// Command categories for the key-mapping page's tests, made as the loader makes them (heap
// records the page frees on its reset).
#pragma once

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "app/keymap.h"
#include "core/earray.h"

namespace keymaptest {

inline KeymapCommand* command(const char* cmd, const char* label) {
    auto* c = static_cast<KeymapCommand*>(calloc(1, sizeof(KeymapCommand)));
    c->cmdString = strdup(cmd);
    c->displayName = strdup(label);
    return c;
}

// A category of (command, label) pairs added to the page's list.
inline void addCategory(const char* title, std::initializer_list<std::pair<const char*, const char*>> commands) {
    auto* cat = static_cast<KeymapCategory*>(calloc(1, sizeof(KeymapCategory)));
    cat->displayName = strdup(title);
    for (const auto& [cmd, label] : commands) eaPush(&cat->commands, command(cmd, label));
    eaPush(&keymapCategories()->categories, cat);
}

}  // namespace keymaptest
