// The event queue tests' fixture: the HUD fixture with the queue's state fresh and its handlers
// installed, the player set, and a clock the tests move on by whole seconds.
#pragma once

#include "hud/eventqueue.h"
#include "hudfixture.h"
#include "movement/player.h"
#include "system/timing.h"

namespace hudtest {

class EventQueueTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        eventQueueResetForTests();
        eventQueueInstall();
        playerSetEnt(me);
        takeSent();
    }
    void TearDown() override {
        timerSetDebugOffset(0);
        eventQueueResetForTests();
        playerSetEnt(nullptr);
        HudTest::TearDown();
    }
    // The clock moved on by seconds from where the test began.
    void advance(int seconds) {
        offset_ += seconds;
        timerSetDebugOffset(offset_);
    }
    int offset_ = 0;
};

}  // namespace hudtest
