/*
 * Keeps one shared copy of the owner hooks, replaced whole.
 */
#include "widgets/uiownerhooks.h"

namespace {
WidgetOwnerHooks s_hooks;
}

void widgetSetOwnerHooks(const WidgetOwnerHooks& hooks) { s_hooks = hooks; }
const WidgetOwnerHooks& widgetOwnerHooks() { return s_hooks; }
