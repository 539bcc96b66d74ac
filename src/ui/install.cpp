// Start-up wiring of the interface (fonts, UI framework, widgets): one registrar for the
// target, installing what the lower subsystems ask of the shell menus and the frame step.
#include <cmath>

#include "app/input.h"
#include "app/pophelp.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "core/language/menumessages.h"
#include "entity/dooranim.h"
#include "entity/entlooksvc.h"
#include "graphics/atlas.h"
#include "graphics/gfxframe.h"
#include "graphics/loadscreen.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "renderer/rdrsprite.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uifont.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "ui/uicustomwindow.h"
#include "ui/uidock.h"
#include "ui/uihelp.h"
#include "ui/uikiosk.h"
#include "font/install.h"
#include "font/ttdebug.h"
#include "font/ttsize.h"
#include "widgets/install.h"
#include "ui/uiidle.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"

namespace {

void installShell() {
    UiServices ui = svcUi();
    ui.gameViewActive = [] { return menuIsCurrent(MENU_GAME); };
    ui.registerMenuActive = [] { return menuIsCurrent(MENU_REGISTER); };
    // The font test screen replaces the frame's 2-D layer while it is on.
    ui.serveMenus = [] {
        serve_menus();
        if (!ttDebugTestMode()) return;
        spriteListReset();
        int width = 0, height = 0, mouseX = 0, mouseY = 0;
        screenTargetSize(&width, &height);
        mouseGetPos(&mouseX, &mouseY);
        ttDebugDrawTestScreen(width, height, mouseY);
    };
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

// The frame's 2-D viewport sits at the reference screen's letterbox offsets; a viewport's
// background is drawn at once, at whole-number scales from the top-left corner.
void installFrame() {
    GfxUpperHooks& frame = gfxUpperHooks();
    frame.calcScreenScaleOffset = [](float* scaleX, float* scaleY, float* offsetX, float* offsetY) {
        calcScreenScaleOffset(offsetX, scaleX, scaleY, offsetY);
    };
    frame.clearSpriteCounters = &spriteListReset;
    frame.drawBackground = [](BasicTexture* image, float width, float height) {
        AtlasTex* texture = atlasTexFromTexture(image);
        if (!texture || texture->width <= 0 || texture->height <= 0) return;
        const float xscale = std::trunc(width / float(texture->width));
        const float yscale = std::trunc(height / float(texture->height));
        constexpr uint32_t kWhite = 0xffffffffu;
        display_sprite_immediate_ex(texture, 0, 0, 0, xscale, yscale, kWhite, kWhite, kWhite, kWhite,
                                    clipperGetCurrent(), kPosModePixels);
    };
}

// The atlas's debug pages draw as interface sprites; its skin variant is the interface skin,
// so villain and third-city art loads its prefixed textures.
void installAtlas() {
    AtlasUiHooks atlas;
    atlas.sprite = [](AtlasTex* texture, float x, float y, float z, float scaleX, float scaleY, uint32_t rgba) {
        displaySpriteClipped(texture, x, y, z, scaleX, scaleY, rgba);
    };
    atlas.mousePos = [](int* x, int* y) { return !inpMousePos(x, y); };
    atlas.skinVariant = &menuMessagesGetUiSkin;
    atlasSetUiHooks(atlas);
}

// The loading screen draws through the sprite layer inside a whole-screen clip, and switches
// menus through the shell.
void installLoadScreen() {
    LoadScreenUiHooks load = loadScreenUiHooks();
    load.sprite = [](AtlasTex* texture, float x, float y, float z, float scaleX, float scaleY, uint32_t rgba) {
        displaySpriteClipped(texture, x, y, z, scaleX, scaleY, rgba);
    };
    load.fillScreen = [](uint32_t rgba, float z) { drawScreenBackdrop(z, rgba); };
    load.clipFullScreen = [] {
        UIBox box;
        uiBoxSet(&box, 0, 0, kRefScreenWidth, kRefScreenHeight);
        clipperPush(&box);
    };
    load.clipPop = &clipperPop;
    load.currentMenu = &menuCurrent;
    load.startMenu = &start_menu;
    loadScreenSetUiHooks(load);
}

uint32_t packRgba(const uint8_t c[4]) {
    return uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | uint32_t(c[3]);
}

// The font set, the current text colours and the print calls of the lower subsystems.
void installPrinting() {
    UiServices ui = svcUi();
    ui.fontsLoad = &fontsLoad;
    ui.setup2DText = [] { fontSetDefaultColors(0xffffffffu, 0xffffffffu); };
    // The text arrives translated: drawn as it is, centred on x.
    ui.printText = [](float x, float y, float z, float scaleX, float scaleY, uint32_t rgba, const char* text) {
        fontColor(rgba, rgba);
        printTextRaw(x, y, z, scaleX, scaleY, kPrintCenterX, text);
    };
    svcSetUi(ui);

    EntFontServices font = entSvcFont();
    font.setTextColors = [](const uint8_t top[4], const uint8_t bottom[4]) { fontColor(packRgba(top), packRgba(bottom)); };
    font.printTextFlags = [](float x, float y, int flags, float scaleX, float scaleY, const char* key, int argument) {
        printTextEx(x, y, 90, scaleX, scaleY, flags, key, argument);
    };
    entSvcSetFont(font);

    // The frame step's status lines: the title font (role 0) or the default font, the key's
    // text centred on x with its two colours; the text scale follows the interface's scale.
    UiStepSlots slots = uiStepSlots();
    slots.printLine = [](int fontRole, float x, float y, float z, float scale, uint32_t top, uint32_t bottom,
                         const char* key) {
        fontSet(fontRole == 0 ? &fontTitle18Scaled : &defaultFont);
        fontColor(top, bottom);
        printTextFlags(x, y, z, scale, scale, key);  // our own message keys
    };
    slots.setTextScale = &ttSetGlobalScale;
    // The status window's scale is the interface's global scale.
    slots.globalScale = [] {
        const WindowState* status = windowState(kWdwStatus);
        return status && status->base.scale > 0 ? status->base.scale : 1.0f;
    };
    uiSetStepSlots(slots);
}

// The frame's sprite list reaches the renderer as quad batches: an atlas sprite carries its
// page's name and coordinates inside the page, a library texture its own.
bool toRendererSprite(const SpriteRecord* s, RdrSprite* out) {
    if (!s) return false;
    *out = RdrSprite{};
    out->atlas = s->atlasTexture;
    out->texture = s->texture;
    float u[2] = {s->uMin, s->uMax}, v[2] = {s->vMin, s->vMax};
    if (s->atlasTexture && s->atlasTexture->data) {
        out->atlasTexture = uint32_t(atlasBindTexture(s->atlasTexture));
        if (const AtlasTexInternal* d = s->atlasTexture->data)
            for (int i = 0; i < 2; ++i) {
                u[i] = d->uOffset + u[i] * d->uScale;
                v[i] = d->vOffset + v[i] * d->vScale;
            }
    }
    out->depth = s->depth;
    out->sortKey = s->sortZ;
    out->x0 = s->x0;
    out->y0 = s->y0;
    out->x1 = s->x1;
    out->y1 = s->y1;
    for (int i = 0; i < 4; ++i) out->rgba[i] = s->rgba[i];
    out->uMin = u[0];
    out->uMax = u[1];
    out->vMin = v[0];
    out->vMax = v[1];
    out->angle = s->angle;
    for (int i = 0; i < 4; ++i) out->scissor[i] = s->scissor[i];
    out->flags = ((s->flags & kSpriteAdditive) ? kRdrSpriteAdditive : 0u) | ((s->flags & kSpriteScissor) ? kRdrSpriteScissor : 0u);
    return true;
}

bool spriteForRenderer(int index, RdrSprite* out) {
    return toRendererSprite(spriteListGet(index), out);
}

}  // namespace

// Also run by the interface's GL test, which draws a frame through it without the program.
void uiInstallSpriteFlush() {
    RdrSpriteSource source = rdrSpriteSource();  // what the screens above installed stays
    source.next = &spriteListNext;
    source.get = &spriteForRenderer;
    source.reset = &spriteListReset;
    rdrSetSpriteSource(source);
    spriteSetImmediateSink([](const SpriteRecord* sprite) {
        RdrSprite s;
        if (toRendererSprite(sprite, &s)) spriteSubmitOne(s);
    });
}

namespace {

// Box borders of the widgets are the frame module's bars.
void installFrames() {
    uiBoxSetBorderDrawer([](float lx, float ly, float hx, float hy, float z, uint32_t colour, uint32_t fillColour,
                            float thickness) {
        const CBox box = {lx, ly, hx, hy};
        drawBoxBorder(&box, colour, int(z), fillColour, thickness);
    });
}

static_assert(kUiPrintCentreX == kPrintCenterX && kUiPrintCentreY == kPrintCenterY, "one set of print flags");

TTDrawContext* drawingFont(int font) {
    switch (font) {
        case kUiFontSmall: return &smallFont;
        case kUiFontTitle: return &titleFont;
        case kUiFontDemi9: return &fontDemi9;
        case kUiFontDemi12: return &fontDemi12Scaled;
        case kUiFontDemi18: return &fontDemi18Scaled;
        case kUiFontTitle18: return &fontTitle18Scaled;
        case kUiFontTitle12: return &fontTitle12Flat;
        case kUiFontTitle9: return &fontTitle9;
        case kUiFontSans12:
        case kUiFontSans18: return &fontSans12Scaled;
        default: return &defaultFont;
    }
}

// The sans face at 18 is its scaled 12-point record drawn half as large again.
float fontRoleScale(int font) { return font == kUiFontSans18 ? 1.5f : 1.0f; }

// The drawing modules measure and print through the font set; their text is drawn as given.
void installDrawingText() {
    UiTextSeam seam;
    seam.width = [](int font, float scale, const char* text) {
        scale *= fontRoleScale(font);
        return float(textWidthNoTranslate(text, drawingFont(font), scale, scale));
    };
    seam.height = [](int font, float scale) {
        scale *= fontRoleScale(font);
        return textHeight(drawingFont(font), scale, scale, "Ag");
    };
    seam.print = [](int font, float x, float y, float z, float xScale, float yScale, int flags, uint32_t top,
                    uint32_t bottom, const char* text) {
        // Under a position mode of screen pixels the caller placed its sprites in pixels, and its
        // text beside them: the print maps reference units, so the pixels are taken back first.
        if (callerScalesPositions()) unscaleFromScreen(&x, &y, false);
        fontSet(drawingFont(font));
        fontColor(top, bottom);
        printTextRaw(x, y, z, xScale * fontRoleScale(font), yScale * fontRoleScale(font),
                     flags & (kPrintCenterX | kPrintCenterY), text);
    };
    seam.setOutline = [](int font, bool on) {
        TTDrawContext* previous = fontGet();
        fontSet(drawingFont(font));
        fontOutline(on ? 1 : 0);
        if (previous) fontSet(previous);
    };
    uiTextSetSeam(seam);
}

void interfaceInstall() {
    fontInstall();
    installPrinting();
    installShell();
    installFrame();
    installAtlas();
    uiInstallSpriteFlush();
    installLoadScreen();
    installPopHelp();
    installFrames();
    installDrawingText();
    windowsInstall();
    customWindowsInstall();
    dockInstall();
    helpInstall();
    kioskInstall();
    widgetsInstall();
    idleAndFxInstall();
}

}  // namespace

extern "C" const bool vtrSubsystemInterface = (appRegisterSubsystem("interface", 18, &interfaceInstall), true);
