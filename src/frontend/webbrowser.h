// The embedded web browser: one page at a time, drawn from the engine's RGBA buffer into the
// "web_browser" texture, fed the frame's mouse and keys, on the full-screen browser menu or in
// the in-game web window (121).
#pragma once

#include <cstdint>
#include <string>

#include "platform/web/webengine.h"

struct BasicTexture;

inline constexpr int kWebWindow = 121;
inline constexpr int kWebWindowPageLeft = 7, kWebWindowPageTop = 43;
inline constexpr int kWebTickFocused = 100, kWebTickInactive = 25, kWebTickShutdown = 200;
inline constexpr int kWebTickIdle = 5;  // the engine's own work while no page is shown
inline constexpr int kWebProgressBusy = 75;
inline constexpr int kWebMenuWidth = 969, kWebMenuHeight = 653;
inline constexpr float kWebMenuX = 26, kWebMenuY = 50, kWebMenuZ = 500;

struct WebBrowserState {
    bool open = false;
    bool closeRequested = false;
    int width = 0, height = 0;                  // the texture
    int left = 0, top = 0, right = 0, bottom = 0;  // the page inside it
    float x = 0, y = 0, z = 0;                  // on screen, reference units
    BasicTexture* texture = nullptr;
    const uint8_t* pixels = nullptr;            // the last rendered buffer (the engine's)
    int pixelWidth = 0, pixelHeight = 0;
    bool dirty = false;
    int progress = 0;
    bool secure = false;
    bool overLink = false;
    int cursorKind = 0;
    bool mouseInside = false;
    int lastMouseX = -1, lastMouseY = -1;       // page pixels
    bool libraryReady = false;
    bool windowWanted = false;                  // the in-game window (or the menu) shows a page
    int returnMenu = -1;                        // the menu the browser menu was entered from
};
const WebBrowserState& webBrowserState();

// The engine (null: WebKitGTK). Tests put a scripted one in before the first use.
void webBrowserSetEngine(const WebEngine* engine);
const WebEngine& webBrowserEngine();

// Once per process; false when no engine can run here (the browser stays closed).
bool webBrowserInit();
bool webBrowserStarted();
void webBrowserOpen(int height, int width, int top, int left, int bottom, int right);
void webBrowserGoto(const char* url);
void webBrowserHome();
void webBrowserAction(int action);
void webBrowserAuthorize(const char* account, const char* answer, const char* challenge);
bool webBrowserFetchData(const char* url, WebDataFn received);
// Places the page on screen for this frame.
void webBrowserPlace(float x, float y, float z);
void webBrowserHandleInput();
void webBrowserDraw();
// Sets the cursor for the page and answers its image.
const char* webBrowserCursor();
void webBrowserShutdown();
bool webBrowserOwnsFocus();
void webBrowserReleaseFocus();
// Loading or busy (the frame loop does not throttle then).
bool webBrowserBusy();
// Once a frame: a started engine with no page open still gets its ticks, so that a data fetch
// (the new-features data) is answered; an open page is ticked by its own input step.
void webBrowserIdle();

// The engine's events.
int webBrowserPartner(int kind, const WebEvent* event);

// Opening a page in the web window (in the game) or on the browser menu.
void webOpenUrl(const char* url);
void webOpenHelpArticleWindow();
void webOpenKbArticleWindow(int articleId);
// The "url" command: navigates an open page, else opens one.
void webBrowserUrlCommand(const char* url);

// The browser menu's frame (menu 28) and the web window's content function.
void webBrowserMenu();
int webBrowserWindow();

// Addresses of the home and search pages (settings).
struct WebPages {
    std::string home = "https://www.vtr.example/";
    std::string search = "http://search.vtr.example/";
    std::string searchSecure = "https://search.vtr.example/";
};
void webBrowserSetPages(const WebPages& pages);
const WebPages& webBrowserPages();

void webBrowserInstall();
// Closes the browser and forgets everything (tests).
void webBrowserReset();
