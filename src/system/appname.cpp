// The application's short name, which names its settings key and its files.
#include "system/appname.h"

#include <cstring>

namespace {
char g_shortName[kAppShortNameMax + 1] = "VtR";
}

void appSetShortName(const char* name) {
    if (!name) name = "";
    std::strncpy(g_shortName, name, kAppShortNameMax);
    g_shortName[kAppShortNameMax] = '\0';
}

const char* appShortName() { return g_shortName; }
