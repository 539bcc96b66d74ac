// The follow command through the program's installs: typed with a target selected it starts the
// follow movement, whose step holds the forward key the map server then sees; typed again it
// stops following and the key is let go.
#include <gtest/gtest.h>

#include <cstring>

#include "app/cmdparse.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "hud/targeting.h"
#include "movement/control.h"
#include "movement/follow.h"
#include "program.h"

namespace {

class FollowCommand : public clienttest::Program {
protected:
    maptest::MapServer server;
    Entity* self = nullptr;
    Entity* leader = nullptr;
    static constexpr int kLeaderId = 41;
    float ahead_ = 80.0f;

    void SetUp() override {
        Program::SetUp();
        self = enterGame(server);
        ASSERT_NE(self, nullptr);
        leader = entCreate();
        entTypes[leader->slot].kind = kEntKindPlayer;
        entInitPlayerVars(kEntKindPlayer, leader);
        std::strcpy(leader->name, "Oskavane");
        leader->serverId = kLeaderId;
        // Standing still 80 units ahead, in the catch-up zone: every sample of its history is
        // there, so the frame's interpolation keeps it in place.
        for (EntPosSample& sample : leader->posHistory) {
            sample = EntPosSample{};
            sample.pos[2] = ahead_;
            sample.quat[3] = 1.0f;
        }
        leader->mat[3][2] = ahead_;
        entFromServerId[kLeaderId] = leader;
    }
    void TearDown() override {
        playerStopFollow();
        if (leader) {
            if (targetSelection().target == leader) targetSelection().target = nullptr;
            entFromServerId[kLeaderId] = nullptr;
            entFree(leader);
        }
        leave();
        Program::TearDown();
    }
    // The held keys of the input messages sent over some frames.
    uint8_t heldKeysOver(int frames) {
        const size_t before = server.inputs.size();
        for (int i = 0; i < frames; ++i) Program::frame(server);
        uint8_t held = 0;
        for (size_t i = before; i < server.inputs.size(); ++i)
            if (server.inputs[i].controls.present) held = server.inputs[i].controls.keys;
        return held;
    }
};

TEST_F(FollowCommand, TheCommandFollowsTheTargetAndTypedAgainStops) {
    const uint8_t forward = uint8_t(1u << kControlKeyForward);
    ASSERT_EQ(heldKeysOver(8) & forward, 0) << "nothing holds the key before the command";

    // Without a target the command follows nothing.
    cmdParse("follow", 0, 0);
    EXPECT_FALSE(playerIsFollowingAnything());

    targetSelection().target = leader;
    cmdParse("follow", 0, 0);
    ASSERT_TRUE(playerIsFollowing(leader));
    const float startZ = self->mat[3][2];
    EXPECT_EQ(heldKeysOver(12) & forward, forward) << "the follow step walks the player on";
    EXPECT_GT(self->mat[3][2], startZ) << "towards the leader";

    cmdParse("follow", 0, 0);
    EXPECT_FALSE(playerIsFollowingAnything());
    EXPECT_EQ(heldKeysOver(12) & forward, 0) << "stopping lets the key go";
}

// A leader already beside the player: the follow step arrives at once, tells the map server so
// and holds no key.
class FollowBeside : public FollowCommand {
protected:
    void SetUp() override {
        ahead_ = 0.0f;
        FollowCommand::SetUp();
    }
};

TEST_F(FollowBeside, ArrivingTellsTheServerAndHoldsNoKey) {
    targetSelection().target = leader;
    cmdParse("follow", 0, 0);
    ASSERT_TRUE(playerIsFollowing(leader));
    EXPECT_EQ(heldKeysOver(12) & (1u << kControlKeyForward), 0u);
    EXPECT_FALSE(server.of(kFollowArrivedCmd).empty()) << "the arrival message";
}

}  // namespace
