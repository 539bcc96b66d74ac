// The target services table.
#include "entity/enttargetsvc.h"

namespace {
EntTargetServices g_target;
}

void entSvcSetTarget(const EntTargetServices& table) { g_target = table; }
// Refers to the live table, so a later install shows through a held reference.
const EntTargetServices& entSvcTarget() { return g_target; }
void entSvcResetTarget() { g_target = {}; }
