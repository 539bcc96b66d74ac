// The embedded web engine behind the in-game browser: one page at a time rendered into an RGBA
// buffer, fed mouse, wheel and key events, reporting back through one partner callback. The
// front end talks only to this table, so tests put a scripted engine in its place.
#pragma once

#include <cstdint>

// Partner events (their numbers are what the browser screen switches on).
enum WebEventKind {
    kWebLoadStarted = 0,
    kWebProgress = 1,
    kWebLoadFinished = 2,   // value 0: the load was cancelled
    kWebPageChanged = 3,
    kWebLinkHover = 4,      // text: the link under the mouse, empty when none
    kWebCursor = 7,         // value: kWebCursor* below
    kWebAuthNeeded = 8,     // url and text (the challenge)
    kWebFeatureOpened = 10, // value: the feature's number
};
inline constexpr int kWebCursorArrow = 0, kWebCursorBusy = 1, kWebCursorHand = 3, kWebCursorProgress = 5;

// Actions and mouse event kinds.
enum WebAction { kWebBack = 0, kWebForward = 1, kWebCut = 4, kWebCopy = 5, kWebPaste = 6 };
enum WebMouseKind {
    kWebMouseMove = 0,
    kWebRightPress = 1, kWebRightRelease = 2,
    kWebLeftPress = 4, kWebLeftRelease = 5,
};
// Key event modifiers.
inline constexpr int kWebModShift = 1, kWebModCtrl = 2, kWebModAlt = 4;
// Special key codes (special = 1): F1..F12 are 1..12.
enum WebKey {
    kWebKeyLeft = 100, kWebKeyUp = 101, kWebKeyRight = 102, kWebKeyDown = 103, kWebKeyPageUp = 104,
    kWebKeyPageDown = 105, kWebKeyHome = 106, kWebKeyEnd = 107, kWebKeyInsert = 108, kWebKeyDelete = 109,
    kWebKeyTab = 110, kWebKeyReturn = 111, kWebKeyEnter = 112, kWebKeyEscape = 113, kWebKeyBackspace = 114,
};

struct WebEvent {
    const char* url;   // never null
    int value;
    const char* text;  // never null
};
using WebPartnerFn = int (*)(int kind, const WebEvent* event);
// One item of fetched data: its number and name.
using WebDataFn = void (*)(int item, const char* name);

// Hosts that a page may be opened on and that may be handed a signed answer: https only.
// The list is comma-separated; a leading "." also allows subdomains.
struct WebPolicy {
    const char* allowedHosts;
    const char* dataFolder;   // cookies and the cache; no other state is kept
    const char* language;     // e.g. "en", "en-gb"
};

struct WebEngine {
    // Once per process. False: no engine here (no display, library missing); the browser stays
    // closed.
    bool (*systemInit)(const WebPolicy* policy);
    bool (*create)(int width, int height);
    void (*setPartner)(WebPartnerFn partner);
    void (*gotoUrl)(const char* url);
    void (*triggerAction)(int action);
    void (*mouseEvent)(int kind, int x, int y);
    void (*wheelEvent)(int delta, int x, int y);  // 120 a notch, positive away from the user
    void (*keyEvent)(int special, int code, int modifiers);
    void (*activate)();
    void (*deactivate)();
    void (*tick)(int budgetMs);
    void (*tickInactive)(int budgetMs);
    // The page's pixels, width x height RGBA rows top first, or null. Valid until the next call.
    const uint8_t* (*render)(int* width, int* height);
    void (*authorize)(const char* account, const char* answer, const char* challenge);
    void (*setSessionTicket)(const char* ticket, int length);
    void (*destroy)();
    // Fetches the page's data without showing it; the callback is called on a later tick.
    bool (*getResetData)(WebDataFn received, const char* url);
    void (*resetDataDestroy)();
};

// An engine that shows nothing: it starts, takes every event and never has a page. Programs
// that need a quiet engine copy it and replace the members they watch.
const WebEngine& webEngineNone();

// The engine over WebKitGTK; its members answer false or do nothing when it cannot start.
const WebEngine& webEngineWebKit();
// Why the last systemInit failed ("" when it did not).
const char* webEngineWebKitFailure();
// Trusts one certificate (PEM) for one host, beside the system's authorities: for a test server
// on the loopback.
bool webEngineWebKitAllowCertificate(const char* pem, const char* host);
