// The embedded browser's page-to-pixels latency: a page change on a WebKitGTK page (an 800 x 600
// loopback page with a moving caret) until its RGBA buffer is ready for the texture, beside the
// scripted engine the logic tests use, which hands over a buffer it already holds. Both go
// through the engine table, as the browser draws; the texture upload after it is the same for
// both and not measured. WebKitGTK needs a display (run under xvfb-run); without one it is
// skipped.
#include "platform/web/webengine.h"

#include <benchmark/benchmark.h>
#include <libsoup/soup.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;

bool g_changed = false;
int partner(int kind, const WebEvent*) {
    if (kind == kWebPageChanged) g_changed = true;
    return 1;
}

void serve(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer) {
    static const char kPage[] =
        "<html><body style='margin:0;background:#3366cc'><input autofocus style='margin:200px'></body></html>";
    soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_STATIC, kPage, std::strlen(kPage));
    soup_server_message_set_status(msg, 200, nullptr);
}

// The WebKitGTK engine with the page loaded, or null when it cannot start here.
const WebEngine* webkitPage() {
    static const WebEngine* ready = [] () -> const WebEngine* {
        if (!std::getenv("DISPLAY")) return nullptr;
        const WebEngine& e = webEngineWebKit();
        WebPolicy policy{"127.0.0.1", "", "en"};
        if (!e.systemInit(&policy) || !e.create(kWidth, kHeight)) return nullptr;
        e.setPartner(&partner);
        SoupServer* server = soup_server_new(nullptr, nullptr);
        soup_server_add_handler(server, nullptr, &serve, nullptr, nullptr);
        if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr)) return nullptr;
        GSList* uris = soup_server_get_uris(server);
        char* url = g_uri_to_string(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        e.gotoUrl(url);
        g_free(url);
        e.activate();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int w = 0, h = 0;
        while (std::chrono::steady_clock::now() < end && !e.render(&w, &h)) e.tick(10);
        return e.render(&w, &h) ? &e : nullptr;
    }();
    return ready;
}

void BM_WebKitPageToPixels(benchmark::State& state) {
    const WebEngine* e = webkitPage();
    if (!e) {
        state.SkipWithError("no display for WebKitGTK");
        return;
    }
    int x = 0;
    for (auto _ : state) {
        g_changed = false;
        e->mouseEvent(kWebMouseMove, 100 + (x++ & 63), 100);  // a change asks for a fresh snapshot
        while (!g_changed) e->tick(1);
        int w = 0, h = 0;
        benchmark::DoNotOptimize(e->render(&w, &h));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_WebKitPageToPixels)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The scripted engine: its buffer is ready as soon as the change is reported.
std::vector<uint8_t> g_fakePixels(size_t(kWidth) * kHeight * 4, 0x80);
const WebEngine& fakeEngine() {
    static const WebEngine fake = [] {
        WebEngine e = webEngineNone();
        e.mouseEvent = [](int, int, int) { g_changed = true; };
        e.render = [](int* w, int* h) -> const uint8_t* {
            *w = kWidth;
            *h = kHeight;
            return g_fakePixels.data();
        };
        return e;
    }();
    return fake;
}

void BM_FakePageToPixels(benchmark::State& state) {
    const WebEngine* e = &fakeEngine();
    int x = 0;
    for (auto _ : state) {
        g_changed = false;
        e->mouseEvent(kWebMouseMove, 100 + (x++ & 63), 100);
        while (!g_changed) e->tick(1);
        int w = 0, h = 0;
        benchmark::DoNotOptimize(e->render(&w, &h));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_FakePageToPixels)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
