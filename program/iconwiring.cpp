// Start-up wiring of the characters' icons: the power, badge and class icons the character code
// names are interface atlas entries, and a missing one is the atlas's white; formatted text's
// "pow:" images are sized and drawn from the power dictionary.
#include "app/subsystems.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powerdisplay.h"
#include "font/smf.h"
#include "graphics/atlas.h"

namespace {

void iconsInstall() {
    CharServices characters = charServices();
    characters.defaultTexture = [] { return atlasLoadTexture("white"); };
    characters.atlasLoadTexture = &atlasLoadTexture;
    charSetServices(characters);

    // Formatted text names powers by "pow:" images: their kind sizes them, their icons draw them.
    SmfImageHooks smf = smfImageHooks();
    smf.powerKind = [](const char* fullName) {
        const BasePower* p = powerdict_GetBasePowerByFullName(&g_PowerDictionary, fullName, false);
        return p ? (p->eType == kPowerType_Boost ? 1 : 0) : -1;
    };
    smf.powerIcon = [](const char* text, AtlasTex** icon, bool* enhancement) {
        int level = 0;
        const BasePower* p = powerdict_GetBasePowerByString(text, &level);
        if (!p) return false;
        *enhancement = p->eType == kPowerType_Boost;
        *icon = *enhancement ? nullptr : basePower_GetIconTexture(p);
        return true;
    };
    smfSetImageHooks(smf);
}

}  // namespace

extern "C" const bool vtrSubsystemCharacterIcons = (appRegisterSubsystem("character icons", 16, &iconsInstall), true);
