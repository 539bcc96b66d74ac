// A small world for the demo tests: entities the recorder reads and playback makes, a camera,
// a clock the test moves, and one journal of what playback asked of the world.
#pragma once

#include "app/demo.h"
#include "app/demodata.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startup.h"
#include "support/quietinput.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "system/osutil.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace demotest {

// The plain data behind an Entity pointer. Tests fill it in for the recorder to read, while
// playback changes its position, its rotation and its effect list through the hooks below.
struct FakeEntity {
    int id = 0;
    std::string name;
    Vec3 position = {};
    Vec3 pyr = {};
    DemoEntityLook look = {};
    std::vector<DemoCostumePart> parts;
    bool hasCharacter = false;
    float hitPoints = 0, maxHitPoints = 0;
    // Null means no move is under way, and currentMove then returns false. The text is not owned,
    // so use a literal.
    const char* move = nullptr;
    int moveNumber = 0;
    std::vector<DemoFxEvent> fx;  // active effects
    bool holdsParts = true;       // playback: its appearance takes a full look
};

struct World {
    // Held by pointer so that an entity keeps its address while the vector grows. The hooks hand
    // these addresses out as Entity pointers.
    std::vector<std::unique_ptr<FakeEntity>> entities;
    // Not owned: either null or one of the entities above.
    FakeEntity* controlled = nullptr;
    bool predicting = false;
    int predictionLead = 0;
    uint32_t absTime = 3000;
    const char* map = "maps/Zurvaneth.txt";
    float timeOfDay = 12.5f;
    // Rows 0 to 2 are the rotation and row 3 the position. The two camera hooks each write their
    // own part.
    Mat4 camera = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    std::vector<std::pair<int, int>> dynGroups;
    std::vector<std::string> journal;  // what playback did
    int64_t ticks = 0;                 // the clock, in milliseconds
    int64_t ticksPerFrame = 0;         // what one frame's wait adds
};

inline World& world() {
    // Being a static in an inline function, this is a single object for all sources that include
    // the header. Captureless hooks can reach it without a context pointer.
    static World w;
    return w;
}

inline Entity* asEntity(FakeEntity* e) {
    // The result is a handle and nothing more. It must go back through fake() before any field is
    // read, because no real Entity lies behind it.
    return reinterpret_cast<Entity*>(e);
}
inline FakeEntity* fake(Entity* e) {
    return reinterpret_cast<FakeEntity*>(e);
}

// The returned pointer stays valid until the entity is released or the world is replaced. Ids are
// not checked for duplicates. Playback's create hook comes through here too, so its entities also
// start with the "male" sequencer.
inline FakeEntity* addEntity(int id, const char* name) {
    auto e = std::make_unique<FakeEntity>();
    e->id = id;
    e->name = name;
    e->look.translucency = 1;
    e->look.look.kind = kDemoLookSequencer;
    e->look.look.sequencer = "male";
    world().entities.push_back(std::move(e));
    return world().entities.back().get();
}

inline void note(const std::string& line) {
    world().journal.push_back(line);
}

inline std::string num(float v) {
    char text[32];
    // %g drops trailing zeros and keeps six significant digits: 12.5 gives "12.5", 3 gives "3",
    // and 1234567 gives "1.23457e+06". Expected journal lines must be written that way.
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

inline int64_t testCounter() {
    return world().ticks;
}

// A keyboard and mouse that report nothing, with the window focused.
inline const InputDevices& kQuietDevices = vtrtest::kQuietInputDevices;

// The frame's wait moves the clock on by the frame's length.
inline void frameWait(int) {
    // The requested wait is ignored. With ticksPerFrame at its default of 0 the clock stands
    // still, and absTime is not moved here either, unlike in advance().
    world().ticks += world().ticksPerFrame;
}

inline void installWorld() {
    svcSetEntities({
        .controlled = []() -> Entity* {
            return world().controlled ? asEntity(world().controlled) : nullptr;
        },
        .position = [](Entity* e, Vec3 out) { copyVec3(out, fake(e)->position); },
        .rotation = [](Entity* e, Mat3 out) { createMat3PYR(out, fake(e)->pyr); },
        .name = [](Entity* e) { return fake(e)->name.c_str(); },
    });
    svcSetGraphics({
        .camSetPosition =
            [](const Vec3 p, bool) {
                copyVec3(world().camera[3], p);
                // Setting the position is journalled but setting the rotation is not, so a test
                // checks the rotation through world().camera.
                note("camera " + num(p[0]) + " " + num(p[1]) + " " + num(p[2]));
            },
        .camSetRotation = [](const Mat3 m) { copyMat3(world().camera, m); },
        .cameraMatrix =
            [](Mat4 out) {
                for (int r = 0; r < 4; ++r)
                    copyVec3(out[r], world().camera[r]);
            },
        .waitFps = &frameWait,
    });
    DemoServices d = {};
    d.serverId = [](Entity* e) { return fake(e)->id; };
    // Walks the live vector, so visit must not create or release entities: either would invalidate
    // the loop's iterators.
    d.forEachEntity = [](void (*visit)(Entity*, void*), void* context) {
        for (auto& e : world().entities)
            visit(asEntity(e.get()), context);
    };
    d.look = [](Entity* e, DemoEntityLook* out) {
        FakeEntity* f = fake(e);
        *out = f->look;
        // The stored look does not hold the part list; pointer and count are filled in at each
        // read. They refer to the entity's own vector and go stale when it changes.
        out->look.parts = f->parts.data();
        out->look.partCount = int(f->parts.size());
        return true;
    };
    d.currentMove = [](Entity* e, const char** name, int* number) {
        *name = fake(e)->move;
        *number = fake(e)->moveNumber;
        return fake(e)->move != nullptr;
    };
    d.moveName = [](Entity*, int index) -> const char* { return index == 4 ? "READY" : nullptr; };
    d.forEachActiveFx = [](Entity* e, void (*visit)(const DemoFxEvent*, void*), void* context) {
        for (const DemoFxEvent& fx : fake(e)->fx)
            visit(&fx, context);
    };
    // Both values are written even for an entity without a character. The return value alone says
    // whether they mean anything.
    d.hitPoints = [](Entity* e, float* hp, float* max) {
        *hp = fake(e)->hitPoints;
        *max = fake(e)->maxHitPoints;
        return fake(e)->hasCharacter;
    };
    d.absTime = [] { return world().absTime; };
    d.setAbsTime = [](uint32_t t) { world().absTime = t; };
    d.create = [](const DemoEntitySetup* s) {
        FakeEntity* e = addEntity(s->serverId, s->name);
        // Gives lines such as "create 7 Ann critter controlled". The controlled mark goes to the
        // journal alone; world().controlled stays as the test set it.
        note("create " + std::to_string(s->serverId) + " " + s->name +
             (s->playerKind ? " player" : " critter") + (s->demoPlayer ? " controlled" : ""));
        return asEntity(e);
    };
    d.release = [](Entity* e) {
        // The id is noted before the erase, because erasing destroys the entity and leaves the
        // handle dangling. The loop must then stop, since its iterator is no longer valid.
        note("release " + std::to_string(fake(e)->id));
        auto& list = world().entities;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == fake(e)) {
                list.erase(it);
                break;
            }
    };
    d.place = [](Entity* e, const Vec3 p, const Vec3 pyr) {
        copyVec3(fake(e)->position, p);
        copyVec3(fake(e)->pyr, pyr);
    };
    d.applyLook = [](Entity* e, const DemoLook* look) {
        std::string text = "look " + std::to_string(fake(e)->id) + " " + std::to_string(look->kind);
        if (look->kind == kDemoLookSequencer) text += std::string(" ") + look->sequencer;
        if (look->kind == kDemoLookNpc)
            text += std::string(" ") + look->npcName + " " + std::to_string(look->costumeNumber);
        if (look->kind == kDemoLookCostume) text += " parts " + std::to_string(look->partCount);
        note(text);
        // Refuses nothing but a costume on an entity whose holdsParts is off, which lets a test
        // see how playback copes with a refused look. The look is journalled, not stored.
        return look->kind != kDemoLookCostume || fake(e)->holdsParts;
    };
    d.setHitPoints = [](Entity* e, float hp, float max) {
        note("hp " + std::to_string(fake(e)->id) + " " + num(hp) + " " + num(max));
    };
    d.restartMove = [](Entity* e, const char* name, int number) {
        note("move " + std::to_string(fake(e)->id) + " " + name + " " + std::to_string(number));
    };
    d.hasFx = [](Entity* e, int id) {
        for (const DemoFxEvent& fx : fake(e)->fx)
            if (fx.id == id) return true;
        return false;
    };
    d.addPendingFx = [](Entity* e, const DemoFxEvent* fx) {
        note("fx " + std::to_string(fake(e)->id) + " " + std::to_string(fx->kind) + " " +
             std::to_string(fx->id));
        // Destroying removes the first effect with that id, and does nothing if there is none.
        // Every other kind is appended without a check for duplicates. hasFx answers from this
        // same list, so playback sees the result of its own requests.
        if (fx->kind == kDemoFxDestroy) {
            auto& list = fake(e)->fx;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->id == fx->id) {
                    list.erase(it);
                    break;
                }
        } else {
            fake(e)->fx.push_back(*fx);
        }
    };
    d.setHidden = [](Entity* e, bool hidden) {
        note((hidden ? "hide " : "show ") + std::to_string(fake(e)->id));
    };
    d.predicting = [] { return world().predicting; };
    d.predictionLead = [] { return world().predictionLead; };
    d.floatDamage = [](Entity* e, Entity* named, float amount, const char* text) {
        note("damage " + std::to_string(fake(e)->id) + " " + std::to_string(fake(named)->id) + " " +
             num(amount) + " " + text);
    };
    d.fxName = [](int definition) -> const char* {
        // Slot 0 stays null because fxFind returns 0 for an unknown name. The two functions mirror
        // each other for 1 and 2, and the second name contains a space, so it also tests how names
        // are written and read back.
        static const char* const kNames[] = {nullptr, "fx/Blast.fx", "fx/Glow aura.fx"};
        return definition >= 1 && definition <= 2 ? kNames[definition] : nullptr;
    };
    d.fxFind = [](const char* name) {
        if (std::string(name) == "fx/Blast.fx") return 1;
        if (std::string(name) == "fx/Glow aura.fx") return 2;
        return 0;
    };
    d.floaterShow = [](Entity* e, int kind, const char* text) {
        note("float " + std::to_string(fake(e)->id) + " " + std::to_string(kind) + " " + text);
    };
    d.chatEntityMessage = [](const char* text, int channel, int id) {
        note("chat " + std::to_string(id) + " " + std::to_string(channel) + " " + text);
    };
    d.mapName = [] { return world().map; };
    d.dynGroupCount = [] { return int(world().dynGroups.size()); };
    // The index is not checked here or in setDynGroup. A test has to size dynGroups first, and
    // callers must stay below dynGroupCount.
    d.dynGroup = [](int i, int* health, int* flag) {
        *health = world().dynGroups[size_t(i)].first;
        *flag = world().dynGroups[size_t(i)].second;
    };
    d.setDynGroup = [](int i, int health, int flag) {
        world().dynGroups[size_t(i)] = {health, flag};
        note("dyn " + std::to_string(i) + " " + std::to_string(health) + " " +
             std::to_string(flag));
    };
    d.timeOfDay = [] { return world().timeOfDay; };
    // Journalled without changing world().timeOfDay, so the timeOfDay hook goes on returning the
    // value the test chose.
    d.setTimeOfDay = [](float t) { note("timeOfDay " + num(t)); };
    d.setSky = [](int a, int b, float fade) {
        note("sky " + std::to_string(a) + " " + std::to_string(b) + " " + num(fade));
    };
    d.setCameraTarget = [](const Mat4 m) {
        // Row 3 is the position; the rotation of the target is left out of the journal.
        note("target " + num(m[3][0]) + " " + num(m[3][1]) + " " + num(m[3][2]));
    };
    d.loadMap = [](const char* name) { note(std::string("loadMap ") + name); };
    // Handed over once every hook is filled in. Any hook not set above stays null from the empty
    // initialiser.
    svcSetDemo(d);
}

// The demo settings, the playback and the recorder as a fresh process has them, the world
// above, a clock of milliseconds that the test moves, and a scratch game folder as the
// working directory.
class DemoTest : public ::testing::Test {
protected:
    // Resets come first, since svcResetAll after installWorld would wipe the tables just
    // installed. The world is renewed before the clock is set, so time starts at 0.
    void SetUp() override {
        svcResetAll();
        demoResetForTests();
        mainLoopReset();
        world() = World{};
        TimerClock clock{&testCounter, 1000, nullptr, nullptr, nullptr};
        timerSetClock(&clock);
        installWorld();
        demoInstall();
        inpSetDevices(&kQuietDevices);
        // A failure here skips the test body, but TearDown still runs. It copes, because resetting
        // the null cwd_ does nothing.
        ASSERT_EQ(inpInit(), 0);
        inpClear();
        cwd_ = std::make_unique<vtrtest::ScopedCwd>(dir_.path());
    }
    void TearDown() override {
        // Leaves the scratch folder before anything else. The folder itself goes later, when dir_
        // is destroyed.
        cwd_.reset();
        demoResetForTests();
        inpClear();
        inpShutdown();
        inpSetDevices(nullptr);
        timerSetClock(nullptr);
        svcResetAll();
        mainLoopReset();
        // Frees the entities of this test; the world outlives the fixture and would otherwise
        // carry them along.
        world() = World{};
    }
    static void advance(int64_t ms) {
        world().ticks += ms;
        // absTime runs at three units a millisecond, so advancing 1000 ms adds 3000. Both clocks
        // must move together, or playback and recorder would disagree about the time passed.
        world().absTime += uint32_t(ms * 3);
    }
    // The demo text as written to "client_demos/<name>.vtrdemo".
    std::string written(const std::string& name) const {
        return vtrtest::readFile(dir_.file("client_demos/" + name + ".vtrdemo"));
    }
    // Reads a demo from text.
    static bool readText(std::string text) {
        // The text is taken by value, which gives the reader a writable buffer of its own and
        // leaves the caller's string untouched.
        return demoReadText(text.data(), int(text.size()), "test.vtrdemo");
    }
    static std::vector<std::string>& journal() { return world().journal; }
    static void press(int code) { inpKeyEvent(code, kInpKeyDown, 0, 0, 0); }

    // Declared before cwd_, so it is built first and destroyed last: the folder exists for as long
    // as it may be the working directory.
    vtrtest::TempDir dir_;
    std::unique_ptr<vtrtest::ScopedCwd> cwd_;
};

}  // namespace demotest
