// The installed pieces of the entity and character library.
#include "entity/entparts.h"

namespace {

EntPartHooks g_parts;

}  // namespace

void entSetPartHooks(const EntPartHooks& hooks) { g_parts = hooks; }

const EntPartHooks& entParts() { return g_parts; }
