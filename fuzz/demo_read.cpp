// Fuzzes the demo reader: any bytes as a demo file, read into subjects and keyframes, then
// played from its first time to its last over doubles of the world that make entities and
// know one effect, one NPC and a small base record.
#include "app/demo.h"
#include "app/demodata.h"
#include "app/services.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "textparser/textparser.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct FuzzBase {
    int rooms;
    char name[16];
};
const ParseTableRow kFuzzBase[] = {
    {"Rooms", TOK_INT, offsetof(FuzzBase, rooms), 0, nullptr, 0},
    {"Name", TOK_FIXEDSTRING, offsetof(FuzzBase, name), 16, nullptr, 0},
    {},
};
FuzzBase g_base;

Entity* fakeEntity(int id) {
    return reinterpret_cast<Entity*>(uintptr_t(0x10000) + uintptr_t(id) * 16);
}

bool setUp() {
    fuzz::quietConsole();
    errorSetCallback(&fuzz::quiet);
    DemoServices d = svcDemo();
    d.create = [](const DemoEntitySetup* s) {
        fuzz::check(s->serverId >= 1 && s->serverId < kDemoEntityIds && s->name);
        return fakeEntity(s->serverId);
    };
    d.applyLook = [](Entity*, const DemoLook* look) {
        fuzz::check(look->partCount >= 0 && (look->partCount == 0 || look->parts));
        return look->kind != kDemoLookCostume || look->partCount < 3;
    };
    d.fxFind = [](const char* name) { return std::string(name) == "fx/Blast.fx" ? 1 : 0; };
    d.npcFind = [](const char* name) { return std::string(name) == "Thugzor" ? 4 : -1; };
    d.hasFx = [](Entity*, int id) { return id % 2 == 0; };
    d.ragdollStart = [](Entity*, const DemoRagdoll* r, int) {
        fuzz::check(r->boneCount >= 0 && (r->boneCount == 0 || r->values));
    };
    d.dynGroupCount = [] { return 3; };
    d.baseTable = [] { return kFuzzBase; };
    d.baseForRead = []() -> void* {
        g_base = {};
        return &g_base;
    };
    d.baseSetUp = [] { return true; };
    svcSetDemo(d);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!demoReadText(text.data(), int(text.size()), "fuzz.vtrdemo")) {
        fuzz::check(demoData().subjects.empty());
        return 0;
    }
    DemoData& d = demoData();
    fuzz::check(d.firstTime <= d.lastTime);
    for (auto& s : d.subjects) {
        for (size_t i = 1; i < s->keys.size(); ++i)
            fuzz::check(s->keys[i - 1].time < s->keys[i].time);
        for (const DemoKeyframe& k : s->keys) {
            fuzz::check(k.ragdollValues.size() == size_t(k.ragdollCount) * 3);
            fuzz::check(!(k.flags & kDemoKeyLook) || k.look);
        }
    }
    // Playback over the whole demo, in steps that also land between keyframes.
    int64_t span = d.lastTime - d.firstTime;
    for (int i = 0; i <= 40; ++i) {
        demoSetTime(d.firstTime + span * i / 40);
        demoApplyEntities();
        demoApplyDynGroups();
        demoApplySky();
        demoCameraUpdate();
    }
    demoStop();
    return 0;
}
