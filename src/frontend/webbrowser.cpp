// The embedded web browser over the web engine table.
#include "frontend/webbrowser.h"
#include "core/standin.h"

#include "app/cmdparse.h"
#include "app/input.h"
#include "app/services.h"
#include "app/steam.h"
#include "core/language/msgformat.h"
#include "file/conprint.h"
#include "frontend/login.h"
#include "frontend/weblinks.h"
#include "platform/fs.h"
#include "protocol/clientcmds.h"
#include "protocol/dbclient.h"
#include "protocol/gamecmdservices.h"
#include "protocol/playercmds.h"
#include "renderer/texgen.h"
#include "renderthread/rtqueue.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uicursor.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Runs the one embedded page and shows it on the full-screen browser menu or in the in-game
// window. Each frame the menu or window function places the page, feeds it input, draws it and
// sets the cursor, in that order, because the mouse test and the drawing both use the placed
// position. The engine reports back through webBrowserPartner, which records most events as fields
// of g for later steps to read. Navigation has an effect only after webBrowserOpen has succeeded,
// and webBrowserInstall connects these functions to the menu, window, front-end and command
// tables.
WebBrowserState g;
const WebEngine* g_engine = nullptr;
WebPages g_pages;
std::string g_dataFolder;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Resolved on each call, so webBrowserSetEngine acts at once. A swap while a page is open would
// send that page's calls to an engine that did not create it.
const WebEngine& engine() { return g_engine ? *g_engine : webEngineWebKit(); }

int focusLoss(void*, void*) { return 1; }  // the browser always lets go

// Guards console messages only; no page behaviour depends on the access level.
bool verbose() { return accessLevel() > 0; }

// The address of g is what identifies the browser as focus owner. Focus already held skips the
// request but still activates the engine; a refused request leaves the engine untouched.
void requestInputFocus() {
    if (!uiHasFocus(&g) && !UI_TAKE_FOCUS(&g, 0, &focusLoss)) return;
    VTR_CALL_HOOK(engine(), activate);
}

// The screen box of the page in reference units.
CBox pageBox() {
    // One page pixel covers one reference unit, so the box is as large as the visible part of the
    // texture. The windowed page, with left 7, right 800, top 43 and bottom 600, is 793 by 557
    // units.
    CBox box;
    box.lx = g.x;
    box.ly = g.y;
    box.hx = g.x + float(g.right - g.left);
    box.hy = g.y + float(g.bottom - g.top);
    return box;
}

// Page pixels of a reference-unit point.
void toPage(int mx, int my, int* px, int* py) {
    // The page starts at left, top inside the texture, so that offset is added back after the
    // screen position is taken off. With g.x at 107 and left at 7, an unscaled x of 117 gives page
    // pixel 17.
    float x = float(mx), y = float(my);
    unscaleFromScreen(&x, &y, true);
    *px = int(x - g.x) + g.left;
    *py = int(y - g.y) + g.top;
}

// Scan codes of the keys the engine knows by number; -1 for any other.
int keyCode(int scan) {
    // Codes 59 to 68 reach the default branch and become 1 to 10; 87 and 88 do not follow on from
    // them, so they need their own cases for 11 and 12. The caller passes a -1 on to the engine as
    // it is.
    switch (scan) {
    case 1: return kWebKeyEscape;
    case 14: return kWebKeyBackspace;
    case 15: return kWebKeyTab;
    case 28: return kWebKeyReturn;
    case 87: return 11;
    case 88: return 12;
    case 156: return kWebKeyEnter;
    case 199: return kWebKeyHome;
    case 200: return kWebKeyUp;
    case 201: return kWebKeyPageUp;
    case 203: return kWebKeyLeft;
    case 205: return kWebKeyRight;
    case 207: return kWebKeyEnd;
    case 208: return kWebKeyDown;
    case 209: return kWebKeyPageDown;
    case 210: return kWebKeyInsert;
    case 211: return kWebKeyDelete;
    default: return scan >= 59 && scan <= 68 ? scan - 58 : -1;
    }
}

// Translates the input system's modifier bits one by one, because the engine's bits are a separate
// set; any other bit in the record is dropped.
int modifiers(int record) {
    return (record & kInpModCtrl ? kWebModCtrl : 0) | (record & kInpModAlt ? kWebModAlt : 0) |
           (record & kInpModShift ? kWebModShift : 0);
}

// Both branches end in the timeout check, so a challenge that gets no answer expires even while
// the page lacks the keyboard focus.
void tickAndCheck(bool focused) {
    if (focused) {
        VTR_CALL_HOOK(engine(), tick, kWebTickFocused);
    } else if (VTR_HOOK_INSTALLED(engine(), tickInactive)) {
        engine().tickInactive(kWebTickInactive);
    }
    webAuthCheckTimeout();
}

// A fresh Steam ticket for a page that asks who the player is.
void handSessionTicket() {
    // Without a running Steam session, or with an engine that takes no ticket, nothing is renewed
    // and the page simply goes without.
    const VTRSteamState* steam = VTRSteam_GetState();
    if (!steam || !steam->active || !VTR_HOOK_INSTALLED(engine(), setSessionTicket)) return;
    uint8_t ticket[kSteamTicketBufferSize];
    uint32_t length = 0;
    // The reported length is checked against the buffer before it is used as a loop bound; zero
    // counts as no ticket. Each byte becomes two lower-case hex digits, high half first, so 0x4F
    // is written as "4f".
    if (steamRenewHeldTicket(ticket, &length) && length && length <= sizeof ticket) {
        std::string text(length * 2, '0');
        static const char kHex[] = "0123456789abcdef";
        for (uint32_t i = 0; i < length; ++i) {
            text[2 * i] = kHex[ticket[i] >> 4];
            text[2 * i + 1] = kHex[ticket[i] & 15];
        }
        engine().setSessionTicket(text.c_str(), int(text.size()));
        // The hex text is as good as the ticket itself, so both copies are overwritten after use.
        // The raw buffer is cleared even when the renewal failed, as it may be partly filled.
        explicit_bzero(text.data(), text.size());
    }
    explicit_bzero(ticket, sizeof ticket);
}

bool inGame() { return menuCurrent() == MENU_GAME; }

// With a page already open, webBrowserOpen returns at once and the old size stays. In the game the
// page appears in the web window; elsewhere it needs the browser menu, which is started unless it
// is already current.
void openWindowed() {
    webBrowserOpen(601, 801, kWebWindowPageTop, kWebWindowPageLeft, 600, 800);
    g.windowWanted = true;
    if (inGame()) windowSetMode(kWebWindow, kWdwGrowing);
    else if (menuCurrent() != MENU_WEB_BROWSER) start_menu(MENU_WEB_BROWSER);
}

}  // namespace

const WebBrowserState& webBrowserState() { return g; }

void webBrowserSetEngine(const WebEngine* e) { g_engine = e; }
const WebEngine& webBrowserEngine() { return engine(); }
void webBrowserSetPages(const WebPages& pages) { g_pages = pages; }
const WebPages& webBrowserPages() { return g_pages; }

// Only success is remembered, so a failed start is tried again by the next call that needs the
// engine.
bool webBrowserInit() {
    if (g.libraryReady) return true;
    if (g_dataFolder.empty()) {
        char data[1024];
        if (fsDataDir(data, sizeof data)) g_dataFolder = std::string(data) + "/vtr/web";
    }
    // The policy borrows its strings. The host list belongs to the stored web configuration, which
    // a later webConfig() call may reassign, so the pointer is meant for this call alone.
    WebPolicy policy{webConfig().trustedHosts.c_str(), g_dataFolder.c_str(), webLanguage()};
    g.libraryReady = VTR_CALL_HOOK(engine(), systemInit, &policy);
    return g.libraryReady;
}

bool webBrowserStarted() { return g.libraryReady; }

// Mind the argument order: height comes before width, and the page edges run top, left, bottom,
// right. A second call while a page is open changes nothing, which lets webBrowserMenu call this
// every frame.
void webBrowserOpen(int height, int width, int top, int left, int bottom, int right) {
    if (g.open) return;
    if (!webBrowserInit()) {
        if (verbose()) conPrintf("browser: *warning* - no web engine: %s\n", webEngineWebKitFailure());
        return;
    }
    g.width = width;
    g.height = height;
    g.top = top;
    g.left = left;
    g.bottom = bottom;
    g.right = right;
    if (!g.texture) g.texture = texGenNew("web_browser", width, height);
    // Clears what the previous page left behind. A progress of 0 makes the new page count as busy,
    // null pixels keep webBrowserDraw from showing anything before the first rendering, and the
    // mouse position of -1 lies outside any page, so the first position inside it is sent as a
    // move.
    g.dirty = g.secure = g.overLink = g.closeRequested = false;
    g.progress = 0;
    g.cursorKind = 0;
    g.pixels = nullptr;
    g.lastMouseX = g.lastMouseY = -1;
    if (!VTR_HOOK_INSTALLED(engine(), create) || !engine().create(width, height)) {
        if (verbose()) conPrintf("browser: *warning* - the web engine could not make a page\n");
        return;
    }
    VTR_CALL_HOOK(engine(), setPartner, &webBrowserPartner);
    requestInputFocus();
    // Set last, after the engine has made its page. Most entry points test this flag before they
    // call the engine, so a failure above leaves them all without effect.
    g.open = true;
}

// An address given while no page is open is logged but otherwise dropped, not kept for later. The
// log shows the redacted form, since a built link can carry the player's token.
void webBrowserGoto(const char* url) {
    if (!url || !*url) {
        if (verbose()) conPrintf("browser: *warning* - goto requested on a blank url!\n");
        return;
    }
    if (verbose()) conPrintf("browser: goto '%s'\n", webRedactLink(url).c_str());
    if (g.open && VTR_HOOK_INSTALLED(engine(), gotoUrl)) engine().gotoUrl(url);
}

// Linux has no "C:" drive: the held-Shift local home page is the web home page too.
void webBrowserHome() {
    const char* home = g_pages.home.c_str();
    if (verbose()) conPrintf("home: %s", home);
    webBrowserGoto(home);
}

void webBrowserAction(int action) {
    if (g.open && VTR_HOOK_INSTALLED(engine(), triggerAction)) engine().triggerAction(action);
}

// A null account becomes an empty string; the answer and the challenge are passed on as they come,
// so callers must supply both.
void webBrowserAuthorize(const char* account, const char* answer, const char* challenge) {
    if (g.open && VTR_HOOK_INSTALLED(engine(), authorize)) engine().authorize(account ? account : "", answer, challenge);
}

// Needs a started engine but no open page; webBrowserIdle then provides the ticks that let the
// answer arrive. The address must pass webTrustedUrl, and false means that nothing was asked.
bool webBrowserFetchData(const char* url, WebDataFn received) {
    if (!url || !received || !webBrowserInit() || !VTR_HOOK_INSTALLED(engine(), getResetData)) return false;
    if (!webTrustedUrl(url)) {
        if (verbose()) conPrintf("browser: *warning* - data of '%s' not fetched\n", webRedactLink(url).c_str());
        return false;
    }
    return engine().getResetData(received, url);
}

void webBrowserPlace(float x, float y, float z) {
    g.x = x;
    g.y = y;
    g.z = z;
}

bool webBrowserOwnsFocus() { return uiHasFocus(&g); }

// The two halves are independent: the engine is deactivated even when another control has already
// taken the focus.
void webBrowserReleaseFocus() {
    if (uiHasFocus(&g)) uiReleaseFocus();
    if (g.open && VTR_HOOK_INSTALLED(engine(), deactivate)) engine().deactivate();
}

// The mouse goes first because a press can gain or lose the focus, and that decides whether this
// frame's keys reach the page.
void webBrowserHandleInput() {
    if (!g.open) return;
    const CBox box = pageBox();
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    g.mouseInside = mouseCollision(&box);
    if (g.mouseInside) {
        int px = 0, py = 0;
        toPage(mx, my, &px, &py);
        bool used = false;
        // Moves are sent only when the page pixel changes, so a resting mouse does not flood the
        // engine with events.
        if (px != g.lastMouseX || py != g.lastMouseY) {
            engine().mouseEvent(kWebMouseMove, px, py);
            g.lastMouseX = px;
            g.lastMouseY = py;
        }
        // Button 1 (right) is the engine's first button pair, button 0 (left) its second.
        static constexpr struct {
            int button, press, release;
        } kButtons[] = {{kMouseButtonRight, kWebRightPress, kWebRightRelease},
                        {kMouseButtonLeft, kWebLeftPress, kWebLeftRelease}};
        for (const auto& b : kButtons) {
            if (mouseDown(b.button)) {
                engine().mouseEvent(b.press, px, py);
                requestInputFocus();
                used = true;
            }
            if (mouseUp(b.button)) {
                engine().mouseEvent(b.release, px, py);
                used = true;
            }
        }
        // The engine receives 120 for each unit turned, so a turn of 2 is passed on as 240; the
        // sign is kept.
        if (const int turned = mouseWheelTurned()) {
            engine().wheelEvent(turned * 120, px, py);
            used = true;
        }
        // Only presses, releases and wheel turns are consumed, which stops controls handled later
        // in the frame from reacting to them as well. Plain movement stays available to the
        // others.
        if (used) {
            uiMouseCaptured = 1;
            mouseConsumeEvents();
        }
    } else if (!mouseInputBlocked() && (mouseDownAny(kMouseButtonLeft) || mouseDownAny(kMouseButtonRight))) {
        // A press outside the page gives the keyboard back, unless mouse input is blocked, when
        // the press is not meant for what lies beneath.
        webBrowserReleaseFocus();
    }

    // Without the focus (or while another control reads the keys) the page only ticks.
    if (!uiHasFocus(&g)) {
        tickAndCheck(false);
        return;
    }
    for (const InpTextRecord* r = inpTextBuffer(); r && r->type != kInpTextEnd; r = inpTextNext(r)) {
        // Ctrl with C, V or X becomes an editing action, and the key itself is then skipped so
        // that the page does not handle it twice. Other Ctrl combinations go on as ordinary keys
        // with their modifier.
        if (r->type == kInpTextKey && (r->modifiers & kInpModCtrl)) {
            const int action = r->code == INP_C ? kWebCopy : r->code == INP_V ? kWebPaste : r->code == INP_X ? kWebCut : -1;
            if (action >= 0) {
                engine().triggerAction(action);
                continue;
            }
        }
        // The first argument tells the engine how to read the second: 1 for a key number from
        // keyCode, 0 for the record's code unchanged.
        if (r->type == kInpTextKey) engine().keyEvent(1, keyCode(r->code), modifiers(r->modifiers));
        else engine().keyEvent(0, r->code, modifiers(r->modifiers));
    }
    tickAndCheck(true);
}

void webBrowserDraw() {
    if (!g.open) return;
    // The texture keeps the last picture, so the engine renders again only after a page change was
    // reported. Between changes the same texture is drawn without a new upload.
    if (g.dirty && VTR_HOOK_INSTALLED(engine(), render)) {
        int w = 0, h = 0;
        g.pixels = engine().render(&w, &h);
        g.pixelWidth = w;
        g.pixelHeight = h;
        if (g.pixels && g.texture) texGenUpdateBrowser(g.texture, w, h, g.pixels);
        g.dirty = false;
    }
    // The pixel pointer also serves as the sign that a picture exists. It belongs to the engine
    // and is neither freed nor written here.
    if (!g.pixels || !g.texture || g.width <= 0 || g.height <= 0) return;
    const float w = float(g.width), h = float(g.height);
    // Only the page's part of the texture is shown, and the scale is that same share. The windowed
    // page runs from 7/801 to 800/801, a scale of 793/801; the menu page fills its texture, so its
    // scale is 1.
    const float u0 = float(g.left) / w, u1 = float(g.right) / w;
    const float v0 = float(g.top) / h, v1 = float(g.bottom) / h;
    display_sprite_ex(nullptr, g.texture, g.x, g.y, g.z, u1 - u0, v1 - v0, kWhite, kWhite, kWhite, kWhite, u0, v0,
                      u1, v1, 0, 0, nullptr, 1, 0, 0);
}

const char* webBrowserCursor() {
    const char* image = "cursor_select.tga";
    // The first match wins. Below 75 percent the wait cursor hides links; from 75 on they show the
    // pointing cursor again, although webBrowserBusy still reports the page as loading until 100.
    if (g.open && g.mouseInside) {
        if (g.progress < kWebProgressBusy) image = "cursor_wait.tga";
        else if (g.overLink) image = "cursor_point.tga";
        else if (g.cursorKind == kWebCursorBusy || g.cursorKind == kWebCursorProgress) image = "cursor_wait.tga";
        else if (g.cursorKind == kWebCursorHand) image = "cursor_point.tga";
    }
    cursorSet(nullptr, image, 0, 2, 2);
    return image;
}

void webBrowserShutdown() {
    // Must come before open is cleared, because the engine is deactivated only while a page is
    // open.
    webBrowserReleaseFocus();
    if (g.open) {
        // Rendering work already queued is finished before the engine destroys the page that owns
        // the pixel buffer. The tick afterwards gives the engine time to carry out the
        // destruction.
        rdrQueueFlush();
        VTR_CALL_HOOK(engine(), destroy);
        VTR_CALL_HOOK(engine(), tick, kWebTickShutdown);
    }
    // The started library and returnMenu are left alone: the next open needs no new start, and
    // webBrowserMenu still reads the menu to go back to.
    g.open = false;
    g.closeRequested = false;
    g.windowWanted = false;
    g.pixels = nullptr;
    if (g.texture) texGenFree(g.texture);
    g.texture = nullptr;
    cursorSet(nullptr, "cursor_select.tga", 0, 2, 2);
}

bool webBrowserBusy() { return g.open && g.progress < 100; }

void webBrowserIdle() {
    if (g.libraryReady && !g.open && VTR_HOOK_INSTALLED(engine(), tickInactive)) engine().tickInactive(kWebTickIdle);
}

// A null event, or null strings within one, are read as empty, so no case needs its own test.
// Unknown kinds are ignored, and the result is 1 for each kind.
int webBrowserPartner(int kind, const WebEvent* e) {
    static const WebEvent kNone{"", 0, ""};
    if (!e) e = &kNone;
    const char* url = e->url ? e->url : "";
    const char* text = e->text ? e->text : "";
    switch (kind) {
    case kWebLoadStarted:
        if (verbose()) conPrintf(" loadStarted:\n");
        g.progress = 0;
        g.secure = false;
        break;
    case kWebProgress: g.progress = e->value; break;
    case kWebLoadFinished:
        if (verbose())
            conPrintf(" loadFinished: %s%s\n", e->value == 0 ? "*canceled* " : "", webRedactLink(url).c_str());
        // Decided from the final address, so no "SSL" label shows while a page loads. A canceled
        // load also reaches 100, which ends the busy state.
        g.secure = strncasecmp(url, "https", 5) == 0;
        g.progress = 100;
        break;
    case kWebPageChanged: g.dirty = true; break;
    // The engine reports leaving a link as a hover with empty text.
    case kWebLinkHover: g.overLink = *text != 0; break;
    case kWebCursor: g.cursorKind = e->value; break;
    case kWebAuthNeeded:
        if (verbose())
            conPrintf(" onVantaAuth: url: '%s' challenge: '%s'\n", webRedactLink(url).c_str(), text);
        handSessionTicket();
        webAuthOnChallenge(text, url);
        break;
    case kWebFeatureOpened: uiNet_sendNewFeatureOpen(e->value); break;
    default: break;
    }
    return 1;
}

void webOpenUrl(const char* url) {
    openWindowed();
    webBrowserGoto(url);
}

// Opens the page before building the link, since webBrowserGoto would drop an address that arrives
// first.
void webOpenHelpArticleWindow() {
    openWindowed();
    webOpenHelpArticle(-1);
}

void webOpenKbArticleWindow(int articleId) {
    openWindowed();
    webOpenHelpArticle(articleId);
}

// An open page counts as shown when the web window was asked for or the browser menu is current;
// otherwise webOpenUrl brings up the window or menu first.
void webBrowserUrlCommand(const char* url) {
    if (g.open && (g.windowWanted || menuCurrent() == MENU_WEB_BROWSER)) webBrowserGoto(url);
    else webOpenUrl(url);
}

void webBrowserMenu() {
    // The Cancel button only sets this flag, and the closing happens at the start of the next
    // frame. Closing on the spot would free the texture in the middle of the frame that has just
    // drawn it.
    if (g.closeRequested) {
        webBrowserShutdown();
        // Read before it is set back to -1, the mark for "not recorded", so that the next visit
        // notes its own origin. The game, or no recorded menu, leads to returnToGame.
        const int back = g.returnMenu;
        g.returnMenu = -1;
        if (back == MENU_GAME || back < 0) returnToGame();
        else start_menu(back);
        return;
    }
    // Recorded on the first frame only; later frames find a menu number and keep it.
    if (g.returnMenu < 0) g.returnMenu = menuPrevious();
    webBrowserOpen(kWebMenuHeight, kWebMenuWidth, 0, 0, kWebMenuHeight, kWebMenuWidth);
    webBrowserPlace(kWebMenuX, kWebMenuY, kWebMenuZ);
    webBrowserHandleInput();
    webBrowserDraw();
    webBrowserCursor();

    displaySpriteClipped(uiArt("background_skyline_light2.tga"), 0, 0, 1, 1, 1, kWhite);
    const uint32_t c = 0x3F6FFFFFu;
    if (drawStdButton(90, 30, 10, 100, 24, c, "Home", 1, 0) == kStdButtonClicked) webBrowserHome();
    if (drawStdButton(200, 30, 10, 100, 24, c, "Back", 1, 0) == kStdButtonClicked) webBrowserAction(kWebBack);
    if (drawStdButton(310, 30, 10, 100, 24, c, "Forward", 1, 0) == kStdButtonClicked) webBrowserAction(kWebForward);
    if (drawStdButton(330, 725, 10, 100, 24, c, "Google", 1, 0) == kStdButtonClicked)
        webBrowserGoto(g_pages.search.c_str());
    if (drawStdButton(440, 725, 10, 100, 24, c, "Google SSL", 1, 0) == kStdButtonClicked)
        webBrowserGoto(g_pages.searchSecure.c_str());
    if (drawStdButton(550, 725, 10, 100, 24, c, "Copy", 1, 0) == kStdButtonClicked) webBrowserAction(kWebCopy);
    if (drawStdButton(660, 725, 10, 100, 24, c, "Paste", 1, 0) == kStdButtonClicked) webBrowserAction(kWebPaste);
    if (drawStdButton(770, 725, 10, 100, 24, c, "Cut", 1, 0) == kStdButtonClicked) webBrowserAction(kWebCut);
    if (loginArrowTab("CancelString", 90, 725, 20, 140, 0.7f, 0x002797D8u, kLoginTabNormal) == kLoginTabClicked)
        g.closeRequested = true;
    const int skin = uiSkin();
    const uint32_t title = skin == 2 ? kWhite : skin == 1 ? 0xFF944FFFu : 0x4F94FFFFu;
    uiTextPrint(kUiFontDefault, 26, 40, 20, 1, 1, 0, title, title, localizedPrintf("Web Browser"));
    if (g.progress < 100) {
        char loading[64];
        snprintf(loading, sizeof loading, "loading: %d%%", g.progress);
        uiTextPrint(kUiFontDefault, 880, 40, 20, 1, 1, 0, kWhite, kWhite, loading);
    }
    if (g.secure) uiTextPrint(kUiFontDefault, 960, 740, 20, 1, 1, 0, kWhite, kWhite, "SSL");
}

int webBrowserWindow() {
    float x = 0, y = 0, z = 0, w = 0, h = 0, sc = 1;
    uint32_t colour = 0, back = 0;
    // Without dimensions for the window there is nowhere to place the page, so the frame does no
    // work, not even input or ticks.
    if (!windowGetDims(kWebWindow, &x, &y, &z, &w, &h, &sc, &colour, &back)) return 0;
    if (!g.open) return 0;
    // The offsets 7 and 43 equal the page's left and top inside its texture, so a page pixel
    // matches the distance from the window's corner. The page lies one unit above the window in
    // depth.
    webBrowserPlace(x + float(kWebWindowPageLeft), y + float(kWebWindowPageTop), z + 1);
    webBrowserHandleInput();
    webBrowserDraw();
    webBrowserCursor();
    return 0;
}

void webBrowserInstall() {
    menuSetHandler(MENU_WEB_BROWSER, &webBrowserMenu);
    windowSetDrawFunction(kWebWindow, &webBrowserWindow);

    // Each table is fetched, changed in its own entries and stored back, which preserves what
    // other subsystems installed. Building a fresh table here would wipe their entries.
    FrontendServices frontend = svcFrontend();
    frontend.webBrowserBusy = &webBrowserBusy;
    frontend.webBrowserIdle = &webBrowserIdle;
    svcSetFrontend(frontend);

    GameCmdServices game = commGameCmdServices();
    // An id of -1 asks for the support page as a whole, not for a single article.
    game.supportArticle = [](int id) {
        if (id == -1) webOpenHelpArticleWindow();
        else webOpenKbArticleWindow(id);
    };
    game.webAuthEncrypt = [](int time, const char* text) { webAuthEncrypt(uint32_t(time), text); };
    game.webAuthResponseReceived = &webAuthResponseReceived;
    commSetGameCmdServices(game);

    PlayerCmdServices player = commPlayerCmdServices();
    player.browserOpenUrl = &webBrowserUrlCommand;
    player.webBrowserStarted = &webBrowserStarted;
    // The lambdas here drop a bool result that the table's function types have no room for.
    player.webBrowserInit = [] { webBrowserInit(); };
    player.webGetResetData = [](const char* url, void (*received)(int, const char*)) {
        webBrowserFetchData(url, received);
    };
    commSetPlayerCmdServices(player);
}

void webBrowserReset() {
    // The shutdown has to come first, as it needs the state to release the page and texture. The
    // chosen engine, the page addresses and the data folder lie outside g and are kept.
    webBrowserShutdown();
    g = WebBrowserState{};
}
