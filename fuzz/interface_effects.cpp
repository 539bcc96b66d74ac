// Fuzzes the interface effects with scripts of what the map server announces: attention texts,
// priority alerts and fading texts of any bytes (format characters included), flashes and
// frames of any time step. Texts are kept whole up to their 127 bytes and printed as they are;
// never more than three alerts are shown, and the queues empty once their time has passed.
#include "fuzzutil.h"

#include "app/mainloop.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "movement/player.h"
#include "ui/sprite.h"
#include "widgets/uifx.h"

#include <cstring>
#include <string>

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0, g_at = 0;

uint8_t next() { return g_at < g_size ? g_data[g_at++] : 0; }

std::string text() {
    const size_t n = next();
    std::string out;
    while (out.size() < n && g_at < g_size) out += char(next());
    return out;
}

void printNothing(TTDrawContext*, float, float, float, float, int, uint32_t, uint32_t, const char* t) {
    fuzz::check(std::strlen(t) < kFxTextMax);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    static Entity* player = [] {
        Entity* e = entCreate();
        playerSetEnt(e);
        UiFxText seam;
        seam.width = [](TTDrawContext*, const char* t) { return int(std::strlen(t)) * 7; };
        seam.print = &printNothing;
        uiFxSetText(seam);
        uiFxPinSeed(true);
        return e;
    }();
    (void)player;
    uiFx_ClearAll();
    uiFxSeed(1);
    g_data = data;
    g_size = size;
    g_at = 0;
    while (g_at < g_size) {
        const uint8_t op = next();
        const uint32_t colour = uint32_t(next()) << 24 | uint32_t(next()) << 8;
        switch (op % 6) {
            case 0: attentionText_Add(text().c_str(), colour, next() % 4, (next() & 1) ? "Chime" : nullptr); break;
            case 1: priorityAlertText_Add(text().c_str(), colour); break;
            case 2:
                fadingText_AddSimple(text().c_str(), int(int8_t(next())), float(next()), float(next()), 0, 1,
                                     colour, colour);
                break;
            case 3: electricFlash_AddMany(next() % 8, nullptr, float(next()), float(next()), 0, 1, next() & 1,
                                          int(int8_t(next())));
                break;
            case 4: TIMESTEP = float(next() % 40) / 4; break;
            default:
                uiFx_UpdateAll();
                spriteListReset();
                break;
        }
    }
    int shown = 0;
    for (int i = 0; i < priorityAlertCount(); ++i) shown += priorityAlertShown(i) ? 1 : 0;
    fuzz::check(shown <= kPriorityAlertsShown);
    // Long enough for everything with a lifetime to run out.
    TIMESTEP = 30;
    for (int i = 0; i < 20000 && (attentionTextCount() || priorityAlertCount() || fadingTextCount()); ++i) {
        uiFx_UpdateAll();
        spriteListReset();
    }
    fuzz::check(attentionTextCount() == 0 && priorityAlertCount() == 0 && fadingTextCount() == 0);
    electricFlash_ClearAll();
    return 0;
}
