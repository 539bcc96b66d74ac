// Chat routing: lines filed into 20 tabs that all show their type (each tab keeps 1000 lines),
// beside Boost's circular buffer holding the same 20 x 1000 lines; and whole tells routed
// (formatting, sender link, filing) per second.
#include <benchmark/benchmark.h>

#include <boost/circular_buffer.hpp>

#include <string>
#include <vector>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/chattypes.h"
#include "chatbench.h"

namespace {

using chatbench::kTabs;

// One set of 20 tabs for every benchmark here: a second set would double the tabs filed into.
void twentyTabsOnce() {
    static const bool made = (chatbench::twentyTabs({kChatLocal, kChatPrivate}), true);
    (void)made;
}

const std::string kLine =
    "<color #ffffff><link #ffffff><a href='cmd:link_interact Veraviri'>Veraviri</a>:  over by the plaza fountain";

void BM_FileInto20Tabs(benchmark::State& state) {
    twentyTabsOnce();
    int showing = 0;
    // The tabs start empty, as the circular buffers do, whatever the tells left in them.
    for (ChatFilter* t : chatFilters()) {
        showing += chatTypeMaskHas(t->typeMask, kChatLocal);
        t->lines.clear();
    }
    if (showing != kTabs) {
        state.SkipWithError(("the line would be filed into " + std::to_string(showing) + " tabs, not 20").c_str());
        return;
    }
    for (auto _ : state) chatRouteToFilters(kChatLocal, kLine.c_str());
    state.counters["tabs"] = double(showing);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FileInto20Tabs);

void BM_BoostCircularBuffer20Tabs(benchmark::State& state) {
    std::vector<boost::circular_buffer<std::string>> tabs(kTabs, boost::circular_buffer<std::string>(1000));
    for (auto _ : state)
        for (auto& t : tabs) t.push_back(kLine);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoostCircularBuffer20Tabs);

void BM_RouteTellInto20Tabs(benchmark::State& state) {
    twentyTabsOnce();
    for (auto _ : state) addChatMsgEx("Veraviri: over by the plaza fountain [Olorin]", kChatPrivate, 8.0f, 0, nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteTellInto20Tabs);

}  // namespace

BENCHMARK_MAIN();
