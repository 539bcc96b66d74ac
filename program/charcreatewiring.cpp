// The program's wiring of character creation to the front end: character select resets the
// creation state (a male body to start with) and the skin change refreshes the creation colours.
#include "app/subsystems.h"
#include "charcreate/creation.h"
#include "charcreate/uiutilmenu.h"
#include "frontend/login.h"

namespace {

void charCreateWiringInstall() {
    LoginCreationHooks hooks;
    hooks.reset = [] {
        creationReset();
        creation().bodyType = 1;
    };
    hooks.applySkinColours = &uiSetSkinColors;
    loginSetCreationHooks(hooks);
}

}  // namespace

extern "C" const bool vtrSubsystemCharCreateWiring =
    (appRegisterSubsystem("charcreate wiring", 26, &charCreateWiringInstall), true);
