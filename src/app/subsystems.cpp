// The registry of the subsystems above the shell.
#include "app/subsystems.h"

#include <algorithm>

namespace {

constexpr int kMaxSubsystems = 32;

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
    if (!install || g_count >= kMaxSubsystems) return;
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
