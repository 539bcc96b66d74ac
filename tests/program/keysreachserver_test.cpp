// A key pressed on the keyboard reaches the map server: the input layer fires its binding, the
// frame's input step predicts the steps, and CLIENT_INPUT carries the key change, the view
// angles, the step records and the held keys, through the program's own installs.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/cmdparse.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "movement/control.h"
#include "movement/player.h"
#include "program.h"

namespace {

using namespace clienttest;

constexpr int kKeyW = 17;

class KeysReachServer : public Program {
protected:
    maptest::MapServer server;

    void frame() { Program::frame(server); }
    static bool has(const maptest::Controls& c, int kind, int value) {
        return std::any_of(c.changes.begin(), c.changes.end(),
                           [&](const maptest::Change& ch) { return ch.kind == kind && ch.value == value; });
    }
    static int count(const maptest::Controls& c, int kind) {
        return int(std::count_if(c.changes.begin(), c.changes.end(),
                                 [&](const maptest::Change& ch) { return ch.kind == kind; }));
    }
};

TEST_F(KeysReachServer, APressedKeyArrivesWithItsAnglesAndPredictedSteps) {
    Entity* me = enterGame(server);
    ASSERT_NE(me, nullptr);
    ASSERT_EQ(playerGetEntForInput(), me) << "the movement code controls what the entity code made";
    cmdParseDefault("bind w +forward");  // as config.txt would

    // The first message starts the control clock; the ones after carry controls.
    for (int i = 0; i < 6 && server.inputs.empty(); ++i) frame();
    ASSERT_FALSE(server.inputs.empty()) << "CLIENT_INPUT goes out ten times a second";
    EXPECT_TRUE(g_controlState.started);

    Keyboard::get().press(kKeyW, cmdControlClockMs());
    const size_t before = server.inputs.size();
    for (int i = 0; i < 12; ++i) frame();
    ASSERT_GT(server.inputs.size(), before);

    maptest::Controls all;
    uint8_t heldKeys = 0;
    for (size_t i = before; i < server.inputs.size(); ++i) {
        const maptest::InputMessage& m = server.inputs[i];
        EXPECT_TRUE(m.exact) << "every bit of message " << i << " read";
        if (!m.controls.present) continue;
        all.changes.insert(all.changes.end(), m.controls.changes.begin(), m.controls.changes.end());
        all.angles = all.angles || m.controls.angles;
        heldKeys |= m.controls.keys;
    }
    EXPECT_TRUE(has(all, kControlKeyForward, 1)) << "the key change";
    EXPECT_TRUE(count(all, kControlChangePitch) + count(all, kControlChangeYaw) > 0 || all.angles)
        << "the view angles";
    EXPECT_GE(count(all, kControlChangeStep), 5) << "a step record for every predicted tick";
    EXPECT_EQ(heldKeys & (1u << kControlKeyForward), 1u << kControlKeyForward) << "the held keys";
    // The steps were predicted on the entity the keys drive.
    EXPECT_GT(movementState().stepsThisFrame, 0);

    Keyboard::get().release(kKeyW, cmdControlClockMs());
    const size_t released = server.inputs.size();
    for (int i = 0; i < 6; ++i) frame();
    maptest::Controls after;
    for (size_t i = released; i < server.inputs.size(); ++i)
        after.changes.insert(after.changes.end(), server.inputs[i].controls.changes.begin(),
                             server.inputs[i].controls.changes.end());
    EXPECT_TRUE(has(after, kControlKeyForward, 0)) << "the release follows";
    leave();
}

}  // namespace
