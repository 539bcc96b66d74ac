// The registry of the subsystems above the shell.
#include "app/subsystems.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMaxSubsystems = 64;

struct Registered {
    const char* name;
    int order;
    SubsystemInstallFn install;
};

// Plain storage filled by static initialisers: no constructor may run after them and clear it.
Registered g_registered[kMaxSubsystems];
int g_count;
bool g_installed;

}  // namespace

void appRegisterSubsystem(const char* name, int order, SubsystemInstallFn install) {
    if (!install) return;
    // Static initialisers run before any log exists: a full registry says so on stderr rather
    // than leaving a subsystem silently uninstalled.
    if (g_count >= kMaxSubsystems) {
        std::fprintf(stderr, "subsystem registry full: \"%s\" is not installed\n", name ? name : "");
        return;
    }
    g_registered[g_count++] = {name, order, install};
    std::stable_sort(g_registered, g_registered + g_count,
                     [](const Registered& a, const Registered& b) { return a.order < b.order; });
}

void appInstallSubsystems() {
    if (g_installed) return;
    g_installed = true;
    for (int i = 0; i < g_count; ++i)
        g_registered[i].install();
}

int appSubsystemCount() {
    return g_count;
}

const char* appSubsystemName(int index) {
    return index >= 0 && index < g_count ? g_registered[index].name : nullptr;
}
