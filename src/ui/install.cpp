// Start-up wiring of the interface (fonts, UI framework, widgets): one registrar for the
// target, installing what the lower subsystems ask of the shell menus and the frame step.
#include "app/pophelp.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "entity/entlooksvc.h"
#include "graphics/atlas.h"
#include "graphics/gfxframe.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "font/install.h"
#include "widgets/install.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"

namespace {

void installShell() {
    UiServices ui = svcUi();
    ui.gameViewActive = [] { return menuIsCurrent(MENU_GAME); };
    ui.registerMenuActive = [] { return menuIsCurrent(MENU_REGISTER); };
    ui.serveMenus = &serve_menus;
    ui.usesUniformScale = &menuUsesUniformScale;
    svcSetUi(ui);

    DemoServices demo = svcDemo();
    demo.showGameMenu = &menuSetGame;
    svcSetDemo(demo);

    EntLookUiServices look = entLookUi();
    look.shellMenuActive = &shellMenuActive;
    entLookSetUi(look);

    MapLinkServices map = commMapServices();
    map.menuClear = &menuClear;
    commSetMapServices(map);

    GameCmdServices game = commGameCmdServices();
    game.startMenu = &start_menu;
    game.sgRegistrationMenu = [] { return menuIsCurrent(MENU_SUPER_REG); };
    game.sgCostumeMenu = [] { return menuIsCurrent(MENU_SUPERCOSTUME); };
    commSetGameCmdServices(game);

    PlayerCmdServices player = commPlayerCmdServices();
    player.currentMenu = &menuCurrent;
    player.returnToGame = &returnToGame;
    commSetPlayerCmdServices(player);
}

// The pop-up help icons draw and take clicks in the game view's window pixels.
void installPopHelp() {
    PopHelpServices help = popHelpServices();
    help.spriteHeight = [](const char* sprite) {
        AtlasTex* texture = atlasLoadTexture(sprite);
        return texture ? float(texture->height) : 0.0f;
    };
    help.drawSprite = [](const char* sprite, float x, float y, float z, float scale, int alpha) {
        displaySpriteClipped(atlasLoadTexture(sprite), x, y, z, scale, scale, 0xffffff00u | (uint32_t(alpha) & 0xffu));
    };
    help.mouseOver = [](float x, float y, float width, float height) {
        CBox box;
        BuildCBox(&box, x, y, width, height);
        return mouseCollision(&box);
    };
    help.mouseClicked = [](float x, float y, float width, float height) {
        CBox box;
        BuildCBox(&box, x, y, width, height);
        return mouseClickHit(&box, kMouseButtonLeft);
    };
    // The help text's window: the standard frame at the window's scale.
    help.drawFrame = [](float x, float y, float z, float width, float height, float scale) {
        drawFrame(10, 3, x, y, z, width, height, scale, 0xffffffffu, 0x000000ccu, kFrameModeNormal);
    };
    // A used click reaches no later control of the frame, the game view included.
    help.clickUsed = [] { uiMouseCaptured = 1; };
    popHelpSetServices(help);
}

// The frame's 2-D viewport sits at the reference screen's letterbox offsets.
void installFrame() {
    gfxUpperHooks().calcScreenScaleOffset = [](float* scaleX, float* scaleY, float* offsetX, float* offsetY) {
        calcScreenScaleOffset(offsetX, scaleX, scaleY, offsetY);
    };
}

// Box borders of the widgets are the frame module's bars.
void installFrames() {
    uiBoxSetBorderDrawer([](float lx, float ly, float hx, float hy, float z, uint32_t colour, uint32_t fillColour,
                            float thickness) {
        const CBox box = {lx, ly, hx, hy};
        drawBoxBorder(&box, colour, int(z), fillColour, thickness);
    });
}

void interfaceInstall() {
    fontInstall();
    installShell();
    installFrame();
    installPopHelp();
    installFrames();
    widgetsInstall();
}

}  // namespace

extern "C" const bool vtrSubsystemInterface = (appRegisterSubsystem("interface", 18, &interfaceInstall), true);
