// Chat balloons through the program's installs: a local line routed by chat becomes a balloon
// over its speaker with the channel prefix and name stripped, in the kind and colours of its chat
// type; the balloon option turns it off.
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

class BalloonWiring : public clienttest::Program {
protected:
    maptest::MapServer server;
    Entity* self = nullptr;
    Entity* speaker = nullptr;
    static constexpr int kSpeakerId = 33;
    static constexpr int kSpeakerDbId = 4400;

    void SetUp() override {
        Program::SetUp();
        floatersResetForTests();
        self = enterGame(server);
        ASSERT_NE(self, nullptr);
        speaker = entCreate();
        std::strcpy(speaker->name, "Tasmiri");
        speaker->serverId = kSpeakerId;
        speaker->dbId = kSpeakerDbId;
        entFromServerId[kSpeakerId] = speaker;
        entTrackDbId(speaker);
        optionSet(kOptionShowBalloons, 1, false);
    }
    void TearDown() override {
        if (speaker) {
            entFromServerId[kSpeakerId] = nullptr;
            entUntrackDbId(speaker);
            entFree(speaker);
        }
        floatersResetForTests();
        leave();
        Program::TearDown();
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

// The balloon takes the line's chat type: an NPC's line is blue, a pet's line is the pet kind, a
// tell is the grey kind.
TEST_F(BalloonWiring, EachChatTypeKeepsItsBalloonKindAndColours) {
    struct Case {
        int type;
        int ref;
        int kind;
        uint32_t text, back;
    } cases[] = {
        {4, kSpeakerId, 1, 0x0000FFFFu, 0xFFFFFFFFu},
        {6, kSpeakerId, 8, 0x000000FFu, 0xFFFFFFFFu},
        {7, kSpeakerDbId, 2, 0x000000FFu, 0xDDDDDDFFu},
    };
    for (const Case& c : cases) {
        floatersResetForTests();
        addChatMsgEx("well met", c.type, 6, c.ref, nullptr);
        ASSERT_EQ(balloons(), 1) << c.type;
        const Floater& f = entFloaters(speaker)->list[0];
        EXPECT_EQ(f.type, c.kind) << c.type;
        EXPECT_EQ(f.colors[0], c.text) << c.type;
        EXPECT_EQ(f.colors[1], c.back) << c.type;
        EXPECT_EQ(f.colors[2], 0x000000FFu) << c.type;
    }
}

}  // namespace
