// Start-up wiring of the mail and new-features windows to the layers beside them: the own
// player's level, influence and account, the front end's fetch and page, and what the return
// to the login screen empties.
#include "app/subsystems.h"
#include "character/character.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "frontend/quit.h"
#include "frontend/weblinks.h"
#include "protocol/authclient.h"
#include "social/email.h"
#include "social/newfeatures.h"
#include "social/smfpopup.h"

namespace {

constexpr int kWebLinkNewFeaturesPage = 11;

const Character* ownCharacter() {
    const EntMovementServices& movement = entSvcMovement();
    const Entity* player = movement.playerPtr ? movement.playerPtr() : nullptr;
    return player ? player->pchar : nullptr;
}

void mailWiringInstall() {
    QuitResetHooks quit = quitResetHooks();
    quit.emailClear = &emailClearAll;
    quit.smallTextWindowClear = &smfPopupClear;
    quitSetResetHooks(quit);

    EmailPlayerHooks player = emailPlayerHooks();
    player.levelIndex = [] {
        const Character* c = ownCharacter();
        return c ? int(c->level) : -1;
    };
    player.influence = [] {
        const Character* c = ownCharacter();
        return c ? int64_t(c->influence) : int64_t(0);
    };
    player.accountId = [] { return int(authLastAccountId()); };
    emailSetPlayerHooks(player);

    NewFeaturesHooks features;
    features.fetch = [](void (*received)(int, const char*)) { return webGetResetData(received); };
    features.openPage = [] { return webOpenLink(nullptr, kWebLinkNewFeaturesPage, 0, nullptr); };
    newFeaturesSetHooks(features);
}

}  // namespace

extern "C" const bool vtrSubsystemMailWiring = (appRegisterSubsystem("mail wiring", 25, &mailWiringInstall), true);
