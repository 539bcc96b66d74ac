// Start-up wiring of the characters' icons: the power, badge and class icons the character code
// names are interface atlas entries, and a missing one is the atlas's white.
#include "app/subsystems.h"
#include "character/charlinks.h"
#include "graphics/atlas.h"

namespace {

void iconsInstall() {
    CharServices characters = charServices();
    characters.defaultTexture = [] { return atlasLoadTexture("white"); };
    characters.atlasLoadTexture = &atlasLoadTexture;
    charSetServices(characters);
}

}  // namespace

extern "C" const bool vtrSubsystemCharacterIcons = (appRegisterSubsystem("character icons", 16, &iconsInstall), true);
