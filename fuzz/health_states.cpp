// Fuzzes the server-fed state bytes of breakable world objects and the health properties of
// their children through the health-state test, frame after frame with fades running: a child
// is shown or hidden, and a fade's alpha stays between 0 and 1 whatever the bytes and the clock.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "fuzzutil.h"
#include "graphics/groupdraw.h"
#include "graphics/groupextras.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/tracker.h"

namespace {

uint32_t g_now = 0;

// A property value of up to 7 bytes from the input, printable or not.
std::string text(const uint8_t*& p, const uint8_t* end) {
    if (p >= end) return "";
    const size_t n = std::min<size_t>(size_t(*p++ % 8), size_t(end - p));
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    s.erase(std::find(s.begin(), s.end(), '\0'), s.end());
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::kQuietRun;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    groupExtrasReset();
    groupHealthSetClock([] { return g_now; });
    static bool fades = true;
    groupHealthSetFadesOn([] { return fades; });
    GroupDef def{};
    for (const char* name : {"MinHealth", "MaxHealth", "Repairing"}) {
        const std::string v = text(p, end);
        if (!v.empty()) groupDefSetProperty(&def, name, v.c_str());
    }
    DefTracker tracker{};
    tracker.def = &def;
    // Each frame: a state byte, a clock step and whether fades run.
    while (end - p >= 4) {
        groupHealthInForce().state = p[0];
        groupHealthInForce().on = true;
        uint16_t step;
        std::memcpy(&step, p + 1, 2);
        g_now += uint32_t(step) * 16u + (p[3] & 0x80 ? 0xFFFF0000u : 0);  // big jumps wrap the clock
        fades = (p[3] & 1) != 0;
        p += 4;
        GroupDrawCtx ctx{};
        const int shown = groupHealthStateTest(&tracker, &def, (p[-1] & 2) ? &ctx : nullptr);
        fuzz::check(shown == 0 || shown == 1);
        fuzz::check(std::isfinite(ctx.alpha) && ctx.alpha >= 0 && ctx.alpha <= 1);
    }
    fuzz::check(groupHealthStateOf(int(size) + 1000) == kHealthFull);
    for (int i = 0; i < eaSize(&tracker.renderData); ++i) std::free(tracker.renderData[i]);
    eaDestroy(&tracker.renderData);
    groupDefFreeProperties(&def);
    return 0;
}
