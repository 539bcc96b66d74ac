/*
 * Shows server text in a scrollless-looking plain window over a faint logo, using one text view
 * that is created on first need and kept. New text arrives through the game command services, is
 * copied into the shared state and marked for parsing and layout, and is then drawn by the
 * window's draw function. The view only points at the stored string, so the two must change
 * together.
 */
#include "ui/uikiosk.h"
#include "core/standin.h"

#include <string>

#include "entity/entservices.h"
#include "font/smf.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uismfview.h"
#include "widgets/uistdbutton.h"

namespace {

struct State {
    SMFView* view = nullptr;
    std::string text;
    SmfTextDefaults attribs{};
};

State& st() {
    static State s;
    return s;
}

constexpr int kTextMargin = 10;

}  // namespace

const char* kioskLogoName(int skin) {
    // Any other skin, including the 0 used when there is no player, gets the last logo.
    if (skin == 2) return "Kiosk_DizavozirLogo.tga";
    if (skin == 1) return "Kiosk_SkarrowLogo.tga";
    return "Kiosk_VestralLogo.tga";
}

void kioskBrowserInit() {
    State& s = st();
    if (s.view) return;
    s.view = smfView_Create(kKioskWindow);
    s.view->x = kTextMargin;
    s.view->y = kTextMargin;
    s.text.reserve(1024);
    s.view->text = s.text.c_str();
}

void kioskBrowserSetText(const char* text) {
    kioskBrowserInit();
    State& s = st();
    s.text.clear();
    s.text += text ? text : "";
    smfView_SetReparse(s.view);
    smfView_SetRelayout(s.view);
    // Appending may have moved the string's buffer, so the view's pointer is taken again after
    // every change.
    s.view->text = s.text.c_str();
}

const char* kioskBrowserText() { return st().text.c_str(); }
SMFView* kioskBrowserView() { return st().view; }


void kioskBrowserClose() {
    windowSetMode(kKioskWindow, kWdwShrinking);
    windowSendState(kKioskWindow);
}

int kioskBrowserWindow() {
    float x = 0, y = 0, z = 0, w = 0, h = 0, sc = 1;
    uint32_t colour = 0, back = 0;
    // Nothing is drawn, and no view is created, when the window gives no dimensions.
    if (!windowGetDims(kKioskWindow, &x, &y, &z, &w, &h, &sc, &colour, &back)) return 0;
    // Colours keep alpha in the low byte, so this makes the background fully opaque.
    drawFrame(10, 3, x, y, z, w, h, sc, colour, back | 0xFFu, kFrameModeNormal);
    kioskBrowserInit();
    State& s = st();
    UIBox clip;
    // Keeps the logo inside the 3 pixel border; at scale 2 that is 6 on each side.
    uiBoxSet(&clip, x + 3 * sc, y + 3 * sc, w - 6 * sc, h - 6 * sc);
    clipperPush(&clip);
    const EntMovementServices& movement = entSvcMovement();
    const Entity* player = VTR_CALL_HOOK(movement, playerPtr);
    AtlasTex* logo = uiArt(kioskLogoName(player ? entGetUISkin(player) : 0));
    const float lw = artWidth(logo) * sc, lh = artHeight(logo) * sc;
    displaySpriteClipped(logo, x + (w - lw) / 2, y + (h - lh) / 2, z, sc, sc, 0xFFFFFF44u);
    clipperPop();
    const int width = int(w - 11 * sc), height = int(h - 26 * sc);
    // Line breaks depend on the width, so only a change of width asks for a new layout.
    if (width != s.view->width) smfView_SetRelayout(s.view);
    smfView_SetSize(s.view, width, height);
    smfView_Draw(s.view);
    return 0;
}

void kioskInstall() {
    windowSetDrawFunction(kKioskWindow, &kioskBrowserWindow);
    // Copies the installed services and changes one entry, so that the others survive.
    GameCmdServices game = commGameCmdServices();
    game.kioskBrowserSetText = &kioskBrowserSetText;
    commSetGameCmdServices(game);
    commSetGameCmdHandler(SERVER_BROWSER_CLOSE, [](Packet*, int) { kioskBrowserClose(); });
}

void kioskResetForTests() {
    State& s = st();
    if (s.view) smfView_Destroy(s.view);
    // Cleared so that the next init builds a new view instead of using the destroyed one.
    s.view = nullptr;
    s.text.clear();
}
