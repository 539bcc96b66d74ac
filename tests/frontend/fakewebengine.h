// A scripted web engine: every call is recorded as a line of text, rendering answers a small
// buffer, and the test fires the engine's events through the partner the browser gave it.
#pragma once

#include "platform/web/webengine.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace webtest {

// Keeps its state in one shared instance, because the engine table's entries are plain functions
// without captures and reach it through get(). Calls append lines to the log, setPartner stores
// the callback, and fire() sends an event back through it. The state outlasts a test, so reset()
// is needed between cases.
struct FakeWeb {
    std::vector<std::string> calls;
    WebPartnerFn partner = nullptr;
    bool available = true;
    bool hasPixels = true;
    // Four bytes for each pixel of the 4 by 4 picture that render reports, 64 in all; the two
    // sizes must change together.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(4 * 4 * 4, 0x80);
    WebDataFn fetched = nullptr;
    std::string policyHosts;

    static FakeWeb& get() {
        static FakeWeb fake;
        return fake;
    }
    // Being static, it has no hidden first argument, so the format is argument 1 and the values
    // start at 2.
    static void note(const char* format, ...) __attribute__((format(printf, 1, 2))) {
        char line[512];
        va_list args;
        va_start(args, format);
        // A line longer than 511 characters is cut to fit, with its terminator.
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        get().calls.push_back(line);
    }
    // Also drops the partner and replaces the pixel buffer, so a pointer from an earlier render
    // must not be used afterwards.
    void reset() { *this = FakeWeb{}; }
    // The calls recorded since the last take, and forgets them.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    // Gives back the partner's own answer, or -1 when none is set. The event lives only for the
    // duration of the call.
    int fire(int kind, const char* url = "", int value = 0, const char* text = "") const {
        const WebEvent e{url, value, text};
        return partner ? partner(kind, &e) : -1;
    }
};

inline const WebEngine& fakeWebEngine() {
    static const WebEngine engine = {
        .systemInit = [](const WebPolicy* p) {
            // Copied into a string, so the policy need not outlive the call; a null policy or host
            // list becomes empty.
            FakeWeb::get().policyHosts = p && p->allowedHosts ? p->allowedHosts : "";
            FakeWeb::note("init %s", p && p->language ? p->language : "");
            return FakeWeb::get().available;
        },
        .create = [](int w, int h) {
            FakeWeb::note("create %d %d", w, h);
            return true;
        },
        .setPartner = [](WebPartnerFn fn) { FakeWeb::get().partner = fn; },
        .gotoUrl = [](const char* url) { FakeWeb::note("goto %s", url); },
        .triggerAction = [](int a) { FakeWeb::note("action %d", a); },
        .mouseEvent = [](int k, int x, int y) { FakeWeb::note("mouse %d %d %d", k, x, y); },
        .wheelEvent = [](int d, int x, int y) { FakeWeb::note("wheel %d %d %d", d, x, y); },
        .keyEvent = [](int s, int c, int m) { FakeWeb::note("key %d %d %d", s, c, m); },
        .activate = [] { FakeWeb::note("activate"); },
        .deactivate = [] { FakeWeb::note("deactivate"); },
        .tick = [](int b) { FakeWeb::note("tick %d", b); },
        .tickInactive = [](int b) { FakeWeb::note("tick_inactive %d", b); },
        .render = [](int* w, int* h) -> const uint8_t* {
            FakeWeb::note("render");
            *w = 4;
            *h = 4;
            // The size is filled in even when hasPixels is false and the picture is null.
            return FakeWeb::get().hasPixels ? FakeWeb::get().pixels.data() : nullptr;
        },
        .authorize = [](const char* a, const char* ans, const char* ch) { FakeWeb::note("authorize %s %s %s", a, ans, ch); },
        .setSessionTicket = [](const char*, int n) { FakeWeb::note("ticket %d", n); },
        .destroy = [] { FakeWeb::note("destroy"); },
        .getResetData = [](WebDataFn fn, const char* url) {
            FakeWeb::note("fetch %s", url);
            // Only stored here: the test decides when to call it with data.
            FakeWeb::get().fetched = fn;
            return true;
        },
        .resetDataDestroy = [] { FakeWeb::note("fetch end"); },
    };
    return engine;
}

}  // namespace webtest
