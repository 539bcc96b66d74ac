// The front end's start-up install: the login screen as shell menu 0, and the ways back to it
// that the entity code and the interface take.
#include "app/subsystems.h"
#include "entity/initclient.h"
#include "frontend/login.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"

namespace {

void frontendInstall() {
    menuSetHandler(MENU_LOGIN, &loginUpdate);

    GameStartServices start = gameStartServices();
    start.loginScreen = &loginScreenReset;
    gameStartSetServices(start);

    UiFrontendHooks ui = uiFrontendHooks();
    ui.loginState = &loginState;
    uiSetFrontendHooks(ui);
}

}  // namespace

extern "C" const bool vtrSubsystemFrontend = (appRegisterSubsystem("frontend", 21, &frontendInstall), true);
