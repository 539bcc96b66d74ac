// Named volumes entered and left between two volume lists, and neighbourhood properties.
#include "movement/volumes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "world/collgrid.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/tracker.h"

namespace {

struct Volume {
    GroupDef def{};
    DefTracker tracker{};
    explicit Volume(std::initializer_list<std::pair<const char*, const char*>> props) {
        for (auto& [k, v] : props) groupDefSetProperty(&def, k, v);
        tracker.def = &def;
    }
    ~Volume() { groupDefFreeProperties(&def); }
};

std::vector<VolumeEntry> list(std::initializer_list<Volume*> volumes) {
    std::vector<VolumeEntry> out;
    for (Volume* v : volumes) out.push_back({&v->tracker, nullptr});
    return out;
}

class Volumes : public ::testing::Test {
protected:
    void SetUp() override { volumeResetForTests(); }
    void TearDown() override { volumeResetForTests(); }
    void move(const std::vector<VolumeEntry>& from, const std::vector<VolumeEntry>& to, bool controlled = true) {
        volumeNamedUpdate(from.data(), int(from.size()), to.data(), int(to.size()), controlled);
    }
};

TEST_F(Volumes, EnterAndLeaveByNameOnlyForTheControlledEntity) {
    Volume lobbyA({{"NamedVolume", "ArenaLobby"}});
    Volume lobbyB({{"NamedVolume", "arenalobby"}});
    Volume sky({{"NamedVolume", "SkyFade"}, {"SkyFade1", "3"}, {"SkyFadeWeight", "0.25"}});
    Volume plain({{"NHoodName", "Roreduzaro"}});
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

TEST_F(Volumes, ArchitectEntranceCounts) {
    Volume dj({{"NamedVolume", "DJ_Architect"}});
    move({}, list({&dj}));
    EXPECT_EQ(volumeNamedState().architectEntrances, 1);
    move(list({&dj}), {});
    EXPECT_EQ(volumeNamedState().architectEntrances, 0);
}

TEST_F(Volumes, NeighborhoodProperties) {
    Volume onlyTeam({{"NHoodMinTeam", "3"}});
    Volume full({{"NHoodName", "Veraviri"}, {"NHoodSound", "ding"}, {"NHoodVillainMin", "5"},
                 {"NHoodVillainMax", "12"}, {"NHoodMaxTeam", "8"}});
    Volume none({{"NamedVolume", "SkyFade"}});

    int minTeam = -1;
    EXPECT_TRUE(neighborhoodGetProperties(&onlyTeam.tracker, nullptr, nullptr, nullptr, nullptr, &minTeam, nullptr));
    EXPECT_EQ(minTeam, 3);

    const char *name = nullptr, *sound = nullptr;
    int vmin = 0, vmax = 0, maxTeam = 0;
    minTeam = -1;
    ASSERT_TRUE(neighborhoodGetProperties(&full.tracker, &name, &sound, &vmin, &vmax, &minTeam, &maxTeam));
    EXPECT_STREQ(name, "Veraviri");
    EXPECT_STREQ(sound, "ding");
    EXPECT_EQ(vmin, 5);
    EXPECT_EQ(vmax, 12);
    EXPECT_EQ(minTeam, -1);  // absent: left as it was
    EXPECT_EQ(maxTeam, 8);

    EXPECT_FALSE(neighborhoodGetProperties(&none.tracker, &name, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(neighborhoodGetProperties(nullptr, &name, nullptr, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
