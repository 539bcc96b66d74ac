// Named volumes entered and left between two volume lists, and neighbourhood properties.
#include "movement/volumes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <cstdlib>
#include <utility>

#include "anim/seqstate.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "movement/player.h"
#include "world/collgrid.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

// A group definition carrying the given properties, plus a tracker that refers to it. The tracker
// holds the address of the def inside the same object, so a copied or moved Volume would have a
// tracker pointing into the old one. The tests therefore keep volumes as named locals and hand out
// their addresses.
struct Volume {
    GroupDef def{};
    DefTracker tracker{};
    explicit Volume(std::initializer_list<std::pair<const char*, const char*>> props) {
        for (auto& [k, v] : props) groupDefSetProperty(&def, k, v);
        tracker.def = &def;
    }
    ~Volume() { groupDefFreeProperties(&def); }
};

// The entries borrow the trackers of the volumes passed in, so those volumes must outlive the
// vector. The second member of an entry stays null.
std::vector<VolumeEntry> list(std::initializer_list<Volume*> volumes) {
    std::vector<VolumeEntry> out;
    for (Volume* v : volumes) out.push_back({&v->tracker, nullptr});
    return out;
}

class Volumes : public ::testing::Test {
protected:
    // The named-volume state is global and outlives a fixture, so it is reset on both sides of a
    // test. Otherwise a lobby flag or fade count left by one test would be the starting point of
    // the next.
    void SetUp() override { volumeResetForTests(); }
    void TearDown() override { volumeResetForTests(); }
    // One step of the named-volume logic: what is in `to` but not in `from` is entered, and the
    // reverse is left. The function keeps no list of its own here, so a test has to pass the last
    // step's `to` as the next step's `from`. Passing false for `controlled` plays the part of some
    // other entity.
    void move(const std::vector<VolumeEntry>& from, const std::vector<VolumeEntry>& to, bool controlled = true) {
        volumeNamedUpdate(from.data(), int(from.size()), to.data(), int(to.size()), controlled);
    }
};

TEST_F(Volumes, EnterAndLeaveByNameOnlyForTheControlledEntity) {
    Volume lobbyA({{"NamedVolume", "ArenaLobby"}});
    Volume lobbyB({{"NamedVolume", "arenalobby"}});
    Volume sky({{"NamedVolume", "SkyFade"}, {"SkyFade1", "3"}, {"SkyFadeWeight", "0.25"}});
    Volume plain({{"NHoodName", "Roreduzaro"}});
    // A reference to the live state, so the checks after each move see what that move changed.
    const VolumeNamedState& s = volumeNamedState();

    move({}, list({&lobbyA, &plain}));
    EXPECT_TRUE(s.inArenaLobby);
    // Overlapping volumes of the same name (any case): walking from one into the other neither
    // leaves nor enters.
    move(list({&lobbyA, &plain}), list({&lobbyA, &lobbyB}));
    move(list({&lobbyA, &lobbyB}), list({&lobbyB}));
    EXPECT_TRUE(s.inArenaLobby);
    move(list({&lobbyB}), {});
    EXPECT_FALSE(s.inArenaLobby);

    move({}, list({&sky}));
    EXPECT_EQ(s.skyFadeCount, 1);
    EXPECT_EQ(s.skyFade1, 3);
    EXPECT_EQ(s.skyFade2, 1);  // default
    EXPECT_FLOAT_EQ(s.skyFadeWeight, 0.25f);
    move(list({&sky}), {});
    EXPECT_EQ(s.skyFadeCount, 0);

    // Another entity's lists change nothing.
    move({}, list({&lobbyA, &sky}), false);
    EXPECT_FALSE(s.inArenaLobby);
    EXPECT_EQ(s.skyFadeCount, 0);
}

// Unlike the lobby flag this is a counter: entering takes it from 0 to 1 and leaving takes it back
// to 0.
TEST_F(Volumes, ArchitectEntranceCounts) {
    Volume dj({{"NamedVolume", "DJ_Architect"}});
    move({}, list({&dj}));
    EXPECT_EQ(volumeNamedState().architectEntrances, 1);
    move(list({&dj}), {});
    EXPECT_EQ(volumeNamedState().architectEntrances, 0);
}

TEST_F(Volumes, NeighborhoodProperties) {
    // Has a single neighbourhood property and no name, which is already enough for the lookup to
    // succeed.
    Volume onlyTeam({{"NHoodMinTeam", "3"}});
    Volume full({{"NHoodName", "Veraviri"}, {"NHoodSound", "ding"}, {"NHoodVillainMin", "5"},
                 {"NHoodVillainMax", "12"}, {"NHoodMaxTeam", "8"}});
    Volume none({{"NamedVolume", "SkyFade"}});

    int minTeam = -1;
    // Outputs the caller does not want are passed as null and skipped.
    EXPECT_TRUE(neighborhoodGetProperties(&onlyTeam.tracker, nullptr, nullptr, nullptr, nullptr, &minTeam, nullptr));
    EXPECT_EQ(minTeam, 3);

    const char *name = nullptr, *sound = nullptr;
    int vmin = 0, vmax = 0, maxTeam = 0;
    // The call above left 3 here. Going back to -1 shows whether the next lookup writes a value
    // for a property that `full` does not have.
    minTeam = -1;
    ASSERT_TRUE(neighborhoodGetProperties(&full.tracker, &name, &sound, &vmin, &vmax, &minTeam, &maxTeam));
    EXPECT_STREQ(name, "Veraviri");
    EXPECT_STREQ(sound, "ding");
    EXPECT_EQ(vmin, 5);
    EXPECT_EQ(vmax, 12);
    EXPECT_EQ(minTeam, -1);  // absent: left as it was
    EXPECT_EQ(maxTeam, 8);

    // A volume with properties but none for a neighbourhood gives false, as does a null tracker.
    EXPECT_FALSE(neighborhoodGetProperties(&none.tracker, &name, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(neighborhoodGetProperties(nullptr, &name, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// The world's probe stood in for: the volumes at a point come from a table of boxes along x,
// with the world's list handling (the current entries become the previous ones).
struct Box {
    // The range includes x0 and excludes x1: with boxes 0 to 10 and 8 to 20, x = 9 is in both and
    // x = 10 is in the second alone.
    float x0, x1;
    Volume* volume;
};
std::vector<Box> g_boxes;
// Counts the probes, so that a test can tell a skipped update from one that found the same volumes
// again.
int g_probes = 0;
float g_surfaceY = 0.0f;

DefTracker* fakeFindVolumes(const Vec3 pos, bool*, int, VolumeList* list) {
    ++g_probes;
    // The buffers trade places instead of being copied, and the older one is filled again. Each
    // capacity has to travel with its buffer, because the growth check below relies on it to know
    // how much room there is.
    std::swap(list->entries, list->previous);
    std::swap(list->capacity, list->previousCapacity);
    list->previousCount = list->count;
    list->count = 0;
    for (const Box& b : g_boxes) {
        if (pos[0] < b.x0 || pos[0] >= b.x1) continue;
        if (list->count == list->capacity) {
            // An empty list grows to 4 entries, then 12, then 28. The first growth passes a null
            // pointer to realloc, which then acts as malloc, so the buffers must come from the
            // malloc family.
            list->capacity = list->capacity * 2 + 4;
            list->entries = static_cast<VolumeEntry*>(
                std::realloc(list->entries, sizeof(VolumeEntry) * size_t(list->capacity)));
        }
        list->entries[list->count++] = {&b.volume->tracker, nullptr};
    }
    return nullptr;
}
DefTracker* noInside(const Vec3) { return nullptr; }
// Reports a hit whatever the segment, directly above or below its start at height g_surfaceY. Just
// the up axis and the position are filled in; the other two axes stay zero.
bool flatSurface(DefTracker*, const Vec3 start, const Vec3, Mat4 surface) {
    for (int r = 0; r < 4; ++r) surface[r][0] = surface[r][1] = surface[r][2] = 0.0f;
    surface[1][1] = 1.0f;
    surface[3][0] = start[0];
    surface[3][1] = g_surfaceY;
    surface[3][2] = start[2];
    return true;
}

EntSeqData g_seqData;
// Ignores its argument and returns the one shared record, so an entity's seq pointer need not
// refer to a real sequencer instance.
EntSeqData* seqData(SeqInst*) { return &g_seqData; }

class EntityVolumes : public Volumes {
protected:
    Entity* me = nullptr;
    // The hooks go in after the resets and before the first update, so that no probe reaches the
    // real world. Making `me` the player's entity is what lets its volumes act on the named state.
    void SetUp() override {
        Volumes::SetUp();
        entResetForTests();
        playerResetForTests();
        g_boxes.clear();
        g_probes = 0;
        g_surfaceY = 0.0f;
        VolumeHooks h;
        h.findVolumes = &fakeFindVolumes;
        h.findInside = &noInside;
        h.surfaceHit = &flatSurface;
        volumeSetHooks(h);
        me = entCreate();
        entTypes[me->slot].kind = kEntKindPlayer;
        playerSetEnt(me);
    }
    void TearDown() override {
        volumeResetForTests();
        entSvcResetAll();
        playerResetForTests();
        entResetForTests();
        Volumes::TearDown();
    }
    // Writes the position straight into the matrix and runs one volume update. Repeating the same
    // x therefore counts as standing still.
    void at(Entity* e, float x, float y = 0.0f) {
        e->mat[3][0] = x;
        e->mat[3][1] = y;
        e->mat[3][2] = 0.0f;
        entUpdateVolumes(e);
    }
};

TEST_F(EntityVolumes, RebuiltOnMoveOrWorldChangeAndReenteredAfterReload) {
    Volume lobby({{"NamedVolume", "ArenaLobby"}, {"NHoodName", "Veraviri"}, {"NHoodSound", "gong"}});
    Volume lobby2({{"NamedVolume", "ARENALOBBY"}});
    // The overlap from 8 to 10 lets the entity pass from one lobby to the other without a step
    // outside both.
    g_boxes = {{0, 10, &lobby}, {8, 20, &lobby2}};
    const VolumeNamedState& s = volumeNamedState();

    at(me, 5);
    EXPECT_TRUE(s.inArenaLobby);
    const char *name = nullptr, *sound = nullptr;
    ASSERT_TRUE(neighborhoodForEnt(me, &name, &sound));
    EXPECT_STREQ(name, "Veraviri");
    EXPECT_STREQ(sound, "gong");

    // Standing still (or moving no more than 0.001) probes nothing.
    const int probes = g_probes;
    at(me, 5.0005f);
    EXPECT_EQ(g_probes, probes);

    // Through the overlap into the same-named volume: no leave.
    at(me, 9);
    at(me, 15);
    EXPECT_TRUE(s.inArenaLobby);
    EXPECT_FALSE(neighborhoodForEnt(me, &name, &sound));  // the second has no neighbourhood
    // Out into the open: the last volume is left.
    at(me, 30);
    EXPECT_FALSE(s.inArenaLobby);

    // A reload empties the lists (the world change calls what movement installed); the next
    // update without moving enters again.
    at(me, 5);
    EXPECT_TRUE(s.inArenaLobby);
    const WorldEntityServices before = worldSvcEntities();
    WorldEntityServices world{};
    world.clearVolumes = &entClearAllVolumes;
    worldSvcSetEntities(world);
    groupWorldChanged();
    worldSvcSetEntities(before);
    EXPECT_EQ(entVolumes(me)->list->count, 0);
    // The position is the same as before the reload, so it must be the world change that causes
    // this probe.
    at(me, 5);
    EXPECT_EQ(entVolumes(me)->list->count, 1);
    EXPECT_TRUE(s.inArenaLobby);

    // A world change alone also empties the list for the neighbourhood question.
    groupWorldChanged();
    // No update has run since the change, so the answer must not come from the list built for the
    // old world.
    EXPECT_FALSE(neighborhoodForEnt(me, &name, &sound));
}

TEST_F(EntityVolumes, OtherEntitiesKeepListsButActOnNothing) {
    Volume sky({{"NamedVolume", "SkyFade"}});
    g_boxes = {{0, 10, &sky}};
    Entity* other = entCreate();
    other->uniqueId = 41;  // as the server stamps it
    entTypes[other->slot].kind = kEntKindPlayer;
    at(other, 5);
    EXPECT_EQ(volumeNamedState().skyFadeCount, 0);
    ASSERT_NE(entVolumes(other), nullptr);
    EXPECT_EQ(entVolumes(other)->list->count, 1);
    // A new entity in the slot starts with an empty list.
    const int slot = other->slot;
    // The freed slot is handed out again, and the volume data is looked up by entity. The new
    // occupant must not inherit the one entry left by the old one.
    entFree(other);
    Entity* again = entCreate();
    again->uniqueId = 42;
    ASSERT_EQ(again->slot, slot);
    ASSERT_NE(entVolumes(again), nullptr);
    EXPECT_EQ(entVolumes(again)->list->count, 0);
}

TEST_F(EntityVolumes, LiquidStateBitsAndSwimDepth) {
    // Starts from the installed services and replaces one member, which leaves the others working.
    EntSeqServices seq = entSvcSeq();
    seq.data = &seqData;
    entSvcSetSeq(seq);
    // The state numbers come from the sequencer's table, as its start-up installs it.
    EntAnimationServices anim = entSvcAnimation();
    anim.stateBitFromName = &seqGetStateNumberFromName;
    entSvcSetAnimation(anim);
    me->seq = reinterpret_cast<SeqInst*>(&g_seqData);
    struct Case {
        uint32_t flags;
        // The entity stands at y = 0, so this is also the depth of the liquid: 3.0 is still wading
        // and 3.5 is swimming.
        float surfaceY;
        int bit;
        bool swim;
    };
    const Case cases[] = {
        {kGroupStateWaterVolume, 3.0f, kStateInWater, false},
        {kGroupStateWaterVolume, 3.5f, kStateInWater, true},
        {kGroupStateSewerWaterVolume, 5.0f, kStateInSewerWater, true},
        {kGroupStateRedWaterVolume, 5.0f, kStateInRedWater, true},
        {kGroupStateLavaVolume, 5.0f, kStateInLava, false},  // lava: no swimming
    };
    float x = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        Volume pool({});
        pool.def.stateFlags = c.flags;
        g_boxes = {{0, 100, &pool}};
        g_surfaceY = c.surfaceY;
        // Cleared for each case, so a bit set by the previous liquid cannot satisfy the checks.
        g_seqData = EntSeqData{};
        // Each case steps 1 further along x, from 2 to 6, because an entity that has not moved
        // would not be probed again. The box reaches 100, so all the steps stay inside the pool.
        at(me, x += 1.0f);
        EXPECT_TRUE(seqGetState(g_seqData.state, c.bit));
        EXPECT_EQ(seqGetState(g_seqData.state, kStateSwim), c.swim);
        EXPECT_EQ(seqGetState(g_seqData.state, kStateInDeep), c.swim);
    }
    // The surface found is kept, with the one before it.
    EXPECT_FLOAT_EQ(entVolumes(me)->surface[3][1], 5.0f);
    // The last cases all use a surface at 5.0, which is why both heights agree.
    EXPECT_FLOAT_EQ(entVolumes(me)->previousSurface[3][1], 5.0f);
    // The pointer refers to a plain test record, so it is taken away before TearDown clears the
    // entities.
    me->seq = nullptr;
    entSvcSetAnimation(EntAnimationServices{});
}

}  // namespace
