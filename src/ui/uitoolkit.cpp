// The table the developer tools' panel toolkit reaches the widgets and the HUD through.
#include "ui/uitoolkit.h"

namespace {
UiToolkitServices g_toolkit;
}

void uiSetToolkitServices(const UiToolkitServices& services) { g_toolkit = services; }
const UiToolkitServices& uiToolkitServices() { return g_toolkit; }
