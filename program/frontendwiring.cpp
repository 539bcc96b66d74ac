// Start-up wiring of the front end's way out of the game: what the tear-down back to the login
// screen resets in the sound and chat subsystems above it.
#include "app/subsystems.h"
#include "frontend/quit.h"
#include "social/chatmodel.h"
#include "sound/sndambient.h"

namespace {

void frontendWiringInstall() {
    QuitResetHooks hooks = quitResetHooks();
    // The login scene replaces the world: the ambient walk starts over on the sound thread.
    hooks.sceneChangedForSound = &sndAmbientWorldChanged;
    hooks.chatReset = &chatReset;
    quitSetResetHooks(hooks);
}

}  // namespace

extern "C" const bool vtrSubsystemFrontendWiring =
    (appRegisterSubsystem("frontend wiring", 24, &frontendWiringInstall), true);
