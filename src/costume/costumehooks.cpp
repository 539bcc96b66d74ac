// The installed hooks of the costume code.
#include "costume/costumehooks.h"

namespace {
CostumeCharacterHooks g_character;
}  // namespace

void costumeSetCharacterHooks(const CostumeCharacterHooks& hooks) {
    g_character = hooks;
}
const CostumeCharacterHooks& costumeCharacterHooks() {
    return g_character;
}
