// Ambient spheres and sound scripts over a small fake world handed in through the sound host:
// what is collected, how loud, where merged emitters sit, which slot each keeps, and the script
// file format.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "sound/sndambient.h"
#include "soundfixture.h"

namespace {

// One group of the fake world. view is what the host hands out for it; children holds indices into
// World::nodes, each with the flags of that entry.
struct Node {
    SoundGroupView view;
    std::vector<std::pair<int, int>> children;   // node, entry flags
};

// Everything the host hooks report. Raising counter announces a newly loaded world, and hour is
// the time of day that script entries are checked against.
struct World {
    std::vector<Node> nodes;
    std::vector<int> roots;
    int counter = 1;
    float hour = 12.0f;
};
World g_world;
std::vector<std::string> g_errorBoxes;

// A placed sphere at x on the x axis.
int sphere(const char* sound, float x, float radius, int volumeByte = 128, const char* script = "") {
    // Adds a node and returns its index, not its address, so that roots and children can be
    // written as plain numbers. With an empty sound name the sphere is silent and serves only to
    // carry a script or child nodes.
    Node n;
    // A stand-alone identity for the definition, not the address of an object. Adding 1 keeps the
    // first node's value from being null.
    n.view.def = reinterpret_cast<const void*>(uintptr_t(g_world.nodes.size() + 1));
    n.view.defName = "grp_Veraviri";
    n.view.hasSound = sound[0] != 0;
    n.view.soundName = sound;
    n.view.volumeByte = volumeByte;
    n.view.radius = radius;
    n.view.scriptName = script;
    n.view.position[0] = n.view.centre[0] = x;
    g_world.nodes.push_back(n);
    return int(g_world.nodes.size() - 1);
}

// A copy of one queued request that outlives it, since frame() destroys the requests as it reads
// them.
struct Played {
    std::string name;
    int32_t id;
    float volume, position[3];
    uint16_t flags;
};

// Runs the ambient code against g_world through host hooks that capture nothing. A test places
// nodes, calls begin() once, then frame() for each step, and compares the requests that come out.
class Ambient : public soundtest::SoundFolder {
protected:
    void SetUp() override {
        SoundFolder::SetUp();
        g_world = World{};
        // Node addresses serve as trackers, so the vector must not reallocate while the ambient
        // code may remember one. The reserve keeps them fixed for up to 64 nodes and has to follow
        // the assignment above, which replaces the vector.
        g_world.nodes.reserve(64);
        g_errorBoxes.clear();
        SoundHost host;
        host.worldLoadCounter = [] { return g_world.counter; };
        host.worldRoots = [](void (*visit)(const void*, void*), void* context) {
            for (int r : g_world.roots) visit(&g_world.nodes[size_t(r)], context);
        };
        // The tracker is the node address passed by worldRoots or groupChildren, so the cast
        // simply undoes that.
        host.groupView = [](const void* tracker, SoundGroupView* out) {
            *out = static_cast<const Node*>(tracker)->view;
            return true;
        };
        host.groupChildren = [](const void* tracker, void (*visit)(const void*, int, void*), void* context) {
            for (const auto& [child, flags] : static_cast<const Node*>(tracker)->children)
                visit(&g_world.nodes[size_t(child)], flags, context);
        };
        host.timeOfDay = [] { return g_world.hour; };
        // Keeps title and text in one string, so that a test can both count the boxes and search
        // them.
        host.scriptErrors = [](const char* title, const char* text) {
            g_errorBoxes.push_back(std::string(title) + "|" + text);
        };
        sndSetHost(host);
        // The files need only exist under these names. A script naming another sound, such as
        // "Nowhere", gets the error for a missing sound.
        for (const char* name : {"Drizzle_loop", "Wind_loop", "Birds_loop", "Bell", "Owl", "Crickets_loop"})
            writeText(std::string("sound/ogg/") + name + ".ogg", "x");
    }
    void TearDown() override {
        // Goes before the base TearDown, so that the ambient state is dropped while the sound
        // folder is still there.
        sndAmbientResetForTests();
        SoundFolder::TearDown();
    }
    // spheres is the largest number of ambient sounds played at once. The setting is changed after
    // start() and then applied through the mode request.
    void begin(int spheres = 16) {
        start();
        sndSettings().maxSoundSpheres = spheres;
        sndApplyRequestedMode();
    }
    // One frame at x; the ambient requests it queued.
    std::vector<Played> frame(float x = 0.0f) {
        Mat4 m{};
        m[0][0] = m[1][1] = m[2][2] = 1.0f;
        m[3][0] = x;
        // Moving the listener is what runs the ambient pass and fills the request queue read
        // below. The matrix has no rotation and holds the position in its last row.
        sndUpdateListener(m);
        std::vector<Played> out;
        // The whole queue is taken over as a linked list and freed here, so next has to be read
        // before its request is destroyed.
        for (SoundPlaySpatialInfo* r = sndTakeRequests(); r;) {
            SoundPlaySpatialInfo* next = r->next;
            // nameOffset skips the folder part of the path, leaving the bare file name.
            std::string name = sndFileAt(r->sound)->path + sndFileAt(r->sound)->nameOffset;
            name.resize(name.size() - 4);   // ".ogg"
            Played p{name, r->id, r->volume, {}, r->flags};
            std::memcpy(p.position, r->position, sizeof p.position);
            out.push_back(p);
            destroySoundPlaySpatialInfo(r);
            r = next;
        }
        return out;
    }
    static AmbientCandidate candidate(const char* name, float x, float volume) {
        AmbientCandidate c;
        // All candidates share one tracker, so the merge and sort tests cannot tell them apart by
        // it.
        c.tracker = &g_world;
        c.name = name;
        c.volume = volume;
        c.position[0] = x;
        return c;
    }
};

TEST(AmbientRadii, InnerRadiusFromRadiusAndRamp) {
    // Radius 100 without a ramp gives 55 by the formula (r capped at 45), not 50.
    const struct {
        // With a ramp the inner radius is the radius less the ramp: 100 - 30 = 70, while 20 - 50
        // is held at 0. Without one the cap of 45 shows at 200 as well: 200 - 45 = 155.
        float radius, ramp, inner;
    } cases[] = {{100, 0, 55}, {40, 0, 15}, {200, 0, 155}, {10, 0, 0}, {100, 30, 70}, {20, 50, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(sndAmbientInnerRadius(c.radius, c.ramp), c.inner) << c.radius;
}

TEST(AmbientScripts, ScriptNamesFromMapsStayInTheScriptFolder) {
    const struct {
        const char* name;
        // Two dots count only as a whole path part, so "..hidden.txt" is accepted and "zones/.."
        // is not. Absolute paths, drive letters and the empty name are refused, and both kinds of
        // slash separate parts.
        bool safe;
    } cases[] = {{"town.txt", true},       {"zones/dock.txt", true}, {"..hidden.txt", true},
                 {"../config.txt", false},  {"a\\..\\..\\b", false}, {"/etc/passwd", false},
                 {"\\\\server\\x", false}, {"C:\\x.txt", false},    {"c:x", false},
                 {"", false},               {"zones/..", false}};
    for (const auto& c : cases) EXPECT_EQ(sndScriptNameIsSafe(c.name), c.safe) << c.name;
}

TEST_F(Ambient, ScriptsParseTheirEntriesAndReportTheirErrors) {
    begin();
    const struct {
        // An unknown word right before "end" costs the entry, but with another word between them
        // the entry is kept. A sound that cannot be found is reported and its entry stays. Words
        // after "end" are passed over without an error, and a missing final "end" still yields the
        // entry.
        const char* text;
        size_t entries;
        std::vector<std::string> errors;
    } cases[] = {
        {"# night\nsound periodic name Owl period 2 volume 0.5 end\nsound window name Bell start 20 stop 6 end", 2, {}},
        {"sound periodic name Owl bogus end", 0, {"Unrecognized token \"bogus\""}},
        {"sound periodic name Owl bogus wibble volume 1 end", 1, {"Unrecognized token \"bogus\""}},
        {"sound periodic name Nowhere end", 1, {"Could not find sound Nowhere"}},
        {"sound hourly sound window name Bell end", 1, {"Unrecognized token \"hourly\""}},
        {"sound periodic name Owl end trailing sound window name Bell end", 1, {}},
        {"sound periodic name Owl", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string errors;
        const std::vector<SoundScriptEntry> entries = sndParseScript(c.text, &errors);
        EXPECT_EQ(entries.size(), c.entries);
        for (const std::string& e : c.errors) EXPECT_NE(errors.find(e), std::string::npos) << errors;
        // Each error takes one line, so counting line breaks also catches errors that the table
        // does not list.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), std::ptrdiff_t(c.errors.size())) << errors;
    }
    // 34 names, two more than an entry holds. The first 32 are kept, and current ends on the last
    // index, 31.
    std::string many = "sound periodic";
    for (int i = 0; i < 34; ++i) many += " name Owl";
    std::string errors;
    const auto entries = sndParseScript((many + " end").c_str(), &errors);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].names.size(), 32u);
    EXPECT_EQ(entries[0].current, 31);
    EXPECT_NE(errors.find("Too many names in script, max count is 32."), std::string::npos);
    // The error text is optional: null is accepted. A window entry that gives no ramp gets 30 and
    // the interrupt flag.
    const auto window = sndParseScript("sound window name Bell end", nullptr);
    EXPECT_TRUE(window[0].flags & kSndScriptInterrupt);
    EXPECT_FLOAT_EQ(window[0].ramp, 30.0f);
}

TEST(AmbientScripts, AWindowIsDueInsideItOnly) {
    const struct {
        // A window may run past midnight: from 20 to 6 it is due at 23 and at 3 but not at 12. The
        // stop hour itself is outside, and equal start and stop make an empty window.
        float start, stop, hour;
        bool due;
    } cases[] = {{20, 6, 23, true}, {20, 6, 3, true}, {20, 6, 12, false}, {8, 8, 8.5f, false},
                 {8, 17, 12, true}, {8, 17, 17, false}, {8, 17, 7, false}};
    for (const auto& c : cases) {
        SoundScriptEntry e;
        e.kind = kSndScriptWindow;
        e.start = c.start;
        e.stop = c.stop;
        EXPECT_EQ(sndScriptIsDue(e, c.hour), c.due) << c.start << "-" << c.stop << " at " << c.hour;
    }
}

TEST_F(Ambient, APeriodicEntryPlaysAboutOnceAGameHourNeverTwoFramesRunning) {
    writeText("sound/scripts/night.txt", "sound periodic name Owl period 1 volume 0.8 end\n");
    begin();
    // A silent sphere with the listener at its centre; only its script can produce a sound.
    g_world.roots.push_back(sphere("", 0.0f, 100.0f, 0, "night.txt"));
    int plays = 0;
    bool previous = false, twoRunning = false;
    g_world.hour = 0.5f;
    // 1000 steps of 0.01 take the clock from 0.5 to 10.5, so it never passes midnight. At a period
    // of 1 hour that makes about 10 plays, and the limits of 9 and 11 leave room for one either
    // way.
    for (int f = 0; f < 1000; ++f) {   // 10 game hours
        g_world.hour += 0.01f;
        const std::vector<Played> played = frame();
        const bool now = !played.empty();
        if (now) {
            EXPECT_EQ(played[0].name, "Owl");
            EXPECT_GT(played[0].id, kSndIdScriptEntry);
            // No restart flag here, unlike the window entry in the changed script test: a periodic
            // sound is a single play.
            EXPECT_EQ(played[0].flags, 0);
        }
        plays += now;
        twoRunning = twoRunning || (now && previous);
        previous = now;
    }
    EXPECT_GE(plays, 9);
    EXPECT_LE(plays, 11);
    EXPECT_FALSE(twoRunning);
    EXPECT_TRUE(g_errorBoxes.empty());
}

TEST_F(Ambient, AScriptNameThatLeavesTheFolderIsRefusedAndNothingIsRead) {
    // The file really exists where the name leads, two folders above the scripts, so the silence
    // comes from the refusal and not from a missing file.
    writeText("secret.txt", "sound window name Bell end\n");
    begin();
    g_world.roots.push_back(sphere("", 0.0f, 100.0f, 0, "../../secret.txt"));
    EXPECT_TRUE(frame().empty());
    ASSERT_EQ(g_errorBoxes.size(), 1u);
    EXPECT_NE(g_errorBoxes[0].find("Sound Script Errors"), std::string::npos);
    frame();
    EXPECT_EQ(g_errorBoxes.size(), 1u) << "refused once, not every frame";
}

TEST_F(Ambient, MergedEmittersSitAtTheirWeightedCentre) {
    begin();
    const float listener[3] = {0, 0, 0};
    // The sounds stand at 10 and 30 and pull by volume. In the second case (0.9 * 10 + 0.3 * 30) /
    // 1.2 = 15, and the summed volume of 1.2 is cut to 1. In the third, 0.2 + 0.2 = 0.4 stays as
    // it is.
    const struct {
        float volumeA, volumeB, x, volume, spread;
    } cases[] = {
        // Equal and loud: the midpoint, volume capped at 1.
        {0.8f, 0.8f, 20.0f, 1.0f, 100.0f},
        {0.9f, 0.3f, 15.0f, 1.0f, 75.0f},
        {0.2f, 0.2f, 20.0f, 0.4f, 100.0f},
    };
    for (const auto& c : cases) {
        // The names differ only in case and still merge; the first spelling is the one that
        // remains.
        std::vector<AmbientCandidate> list = {candidate("Drizzle_loop", 10, c.volumeA), candidate("drizzle_LOOP", 30, c.volumeB),
                                              candidate("Wind_loop", 50, 0.5f)};
        sndAmbientMerge(list, listener);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].name, "Drizzle_loop");
        EXPECT_NEAR(list[0].position[0], c.x, 1e-4f);
        EXPECT_FLOAT_EQ(list[0].volume, c.volume);
        EXPECT_NEAR(list[0].spread, c.spread, 1e-2f);
        EXPECT_FLOAT_EQ(list[1].position[0], 50.0f);
    }
    SoundScriptEntry periodic;
    periodic.kind = kSndScriptPeriodic;
    std::vector<AmbientCandidate> list = {candidate("Owl", 10, 0.5f), candidate("Owl", 30, 0.5f), candidate("", 5, 0.5f),
                                          candidate("", 6, 0.5f)};
    // Both candidates share a name and an entry, so the entry's periodic kind is the reason they
    // stay apart.
    list[0].entry = list[1].entry = &periodic;
    sndAmbientMerge(list, listener);
    EXPECT_EQ(list.size(), 4u) << "periodic entries and unnamed candidates never merge";
}

TEST_F(Ambient, TheLoudestComeFirstAndNearEqualVolumesKeepTheirOrder) {
    // a, b and d differ by less than a thousandth and count as equal, so they keep the order a, b,
    // d behind the louder c. A strict sort by volume would put b before a.
    std::vector<AmbientCandidate> list = {candidate("a", 0, 0.5f), candidate("b", 0, 0.5003f), candidate("c", 0, 0.9f),
                                          candidate("d", 0, 0.4995f)};
    sndAmbientSort(list);
    std::string order;
    for (const auto& c : list) order += c.name;
    EXPECT_EQ(order, "cabd");
}

TEST_F(Ambient, AnExclusionSphereMufflesThoseOutsideIt) {
    begin();
    const float listener[3] = {0, 0, 0};
    std::vector<AmbientCandidate> list = {candidate("Drizzle_loop", 0, 0.75f), candidate("Wind_loop", 10, 0.6f),
                                          candidate("Birds_loop", 80, 0.8f)};
    list[0].view.exclude = true;
    list[0].view.volumeByte = 128;
    // Wind at 10 lies within this radius of 40 and Birds at 80 does not. Birds is scaled to 0.8 *
    // 0.25 = 0.2, where 0.25 equals 1 less the excluding sphere's volume of 0.75.
    list[0].outerRadius = 40.0f;
    sndAmbientExclude(list, listener);
    EXPECT_FLOAT_EQ(list[0].exclusion, 1.0f);
    EXPECT_FLOAT_EQ(list[1].exclusion, 1.0f) << "inside the exclusion sphere";
    EXPECT_FLOAT_EQ(list[2].exclusion, 0.25f);
    EXPECT_FLOAT_EQ(list[2].volume, 0.2f);
}

TEST_F(Ambient, KeptSoundsKeepTheirSlotsAndTheOneBeyondTheCountIsNotPlayed) {
    begin(2);
    g_world.roots = {sphere("Drizzle_loop", -30.0f, 100.0f), sphere("Wind_loop", 30.0f, 100.0f),
                     sphere("Birds_loop", 90.0f, 100.0f)};
    std::map<std::string, int32_t> ids;
    for (const Played& p : frame(-20.0f)) ids[p.name] = p.id;
    ASSERT_EQ(ids.size(), 2u);
    // count() does not insert, whereas ids["Birds_loop"] would add an entry and spoil the
    // membership check in the second frame.
    EXPECT_EQ(ids.count("Birds_loop"), 0u) << "beyond the sphere count";
    EXPECT_EQ(ids["Drizzle_loop"], kSndIdAmbientSlot);
    EXPECT_EQ(ids["Wind_loop"], kSndIdAmbientSlot + 1);
    // Now Wind is the louder: it stays on its slot and id.
    for (const Played& p : frame(20.0f)) {
        // At 20 Wind is 10 away, Drizzle 50 and Birds 70. Birds is now within its radius of 100
        // but comes third for two places, so it must still be missing.
        ASSERT_TRUE(ids.count(p.name)) << p.name;
        EXPECT_EQ(p.id, ids[p.name]) << p.name;
        EXPECT_EQ(p.flags, kSndFlagRestart);
    }
    // A new world forgets them.
    ++g_world.counter;
    // Wind held the second slot before. With the slots forgotten it is the first sound of the new
    // world and takes the first one.
    g_world.roots = {sphere("Wind_loop", 30.0f, 100.0f)};
    const std::vector<Played> played = frame(20.0f);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].id, kSndIdAmbientSlot);
}

TEST_F(Ambient, TheWalkSkipsSubtreesOutOfReachAndHiddenChildren) {
    begin();
    // Silent, but its radius of 500 reaches the listener, so the walk goes on to its children.
    const int street = sphere("", 0.0f, 500.0f);
    const int near = sphere("Drizzle_loop", 10.0f, 100.0f);
    const int hidden = sphere("Wind_loop", 20.0f, 100.0f);
    const int shown = sphere("Birds_loop", 30.0f, 100.0f);
    const int far = sphere("Crickets_loop", 400.0f, 100.0f);
    // Entry flag 8 hides a child, and 0x80 beside it makes the child count again. Crickets at 400
    // is dropped by distance instead, as its radius of 100 does not reach the listener at 0.
    g_world.nodes[size_t(street)].children = {{near, 0}, {hidden, 8}, {shown, 8 | 0x80}, {far, 0}};
    g_world.roots = {street};
    std::vector<std::string> names;
    for (const Played& p : frame()) names.push_back(p.name);
    // Sorted because only the set of sounds matters here, not the order in which they were queued.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Birds_loop", "Drizzle_loop"}));
}

TEST_F(Ambient, AChangedScriptIsReadAgain) {
    writeText("sound/scripts/day.txt", "sound window name Bell start 0 stop 24 end\n");
    begin();
    // The window from 0 to 24 covers the whole day, so the fixture's hour of 12 is always inside
    // it.
    g_world.roots.push_back(sphere("", 0.0f, 100.0f, 0, "day.txt"));
    std::vector<Played> played = frame();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "Bell");
    EXPECT_EQ(played[0].flags, kSndFlagRestart);
    writeText("sound/scripts/day.txt", "sound window name Owl start 0 stop 24 end\n");
    // The world counter does not change, so it is this notice and not a new world that makes the
    // next frame read the script again.
    sndFileChanged("sound/scripts/day.txt", 1);
    played = frame();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "Owl");
}

}  // namespace
