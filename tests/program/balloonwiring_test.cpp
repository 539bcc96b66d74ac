// Chat balloons through the program's installs: a local line routed by chat becomes a balloon
// over its speaker with the channel prefix and name stripped; the balloon option turns it off.
#include <gtest/gtest.h>

#include <cstring>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "frontend/useroptions.h"
#include "movement/floaters.h"
#include "program.h"
#include "social/chatroute.h"
#include "widgets/uiballoon.h"

namespace {

class BalloonWiring : public ::testing::Test {
protected:
    Entity* self = nullptr;
    Entity* speaker = nullptr;
    static constexpr int kSpeakerId = 33;

    void SetUp() override {
        clienttest::installProgram();
        floatersResetForTests();
        self = entCreate();
        entInitPlayerVars(kEntKindPlayer, self);
        entSetOwnPlayer(self);
        speaker = entCreate();
        std::strcpy(speaker->name, "Tasmiri");
        speaker->serverId = kSpeakerId;
        entFromServerId[kSpeakerId] = speaker;
        optionSet(kOptionShowBalloons, 1, false);
    }
    void TearDown() override {
        entFromServerId[kSpeakerId] = nullptr;
        entSetOwnPlayer(nullptr);
        entFree(speaker);
        entFree(self);
        floatersResetForTests();
    }
    int balloons() {
        floaterQueueDeliver(speaker);
        EntFloaters* f = entFloaters(speaker);
        return f ? f->count : 0;
    }
};

TEST_F(BalloonWiring, ALocalLineShowsOverItsSpeaker) {
    ASSERT_NE(chatRouteHooks().showBubble, nullptr);
    addChatMsgEx("[Local] Tasmiri: well met", 4, 6, kSpeakerId, nullptr);
    ASSERT_EQ(balloons(), 1);
    EXPECT_STREQ(entFloaters(speaker)->list[0].text, "well met");

    optionSet(kOptionShowBalloons, 0, false);
    addChatMsgEx("[Local] Tasmiri: again", 4, 6, kSpeakerId, nullptr);
    EXPECT_EQ(balloons(), 1);
}

}  // namespace
