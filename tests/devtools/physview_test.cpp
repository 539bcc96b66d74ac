// The physics recording viewer over real motion recordings: rows sorted by name, the first
// row's switches, stepping with its highlight, seeking by control id, "go", "clear all", and
// the 3-D lines of the current step; reached through the overlay passes.
#include "devtools/physview.h"

#include "devtools/viewerfixture.h"

#include "app/cmdcontrol.h"
#include "core/earray.h"
#include "devtools/debugmenu.h"
#include "devtools/install.h"
#include "entity/motion.h"
#include "movement/motionrec.h"
#include "renderthread/rdrcmd.h"

namespace {

using devtest::Prim;
using devtest::world;

int64_t g_ms = 0;
constexpr int kCx = 512;

class PhysView : public devtest::ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        physViewResetForTests();
        motionRecordClear();
        g_ms = 1000;
        physViewSetClock([] { return g_ms; });
        savedRecord_ = g_controlState.settings.recordMotion;
        savedMovement_ = svcMovement();
        motionRecordInstall();
        player_.motion = motionStateAlloc();
    }
    void TearDown() override {
        g_controlState.settings.recordMotion = savedRecord_;
        svcSetMovement(savedMovement_);
        motionRecordClear();
        physViewResetForTests();
        motionStateFree(player_.motion);
        player_.motion = nullptr;
        ViewerFixture::TearDown();
    }
    // Steps under a label: step i moves the player from x = i to x = i + 1, its control id from
    // the list (0 when the list is shorter).
    void record(const char* label, int steps, std::vector<uint16_t> ids = {}) {
        g_controlState.settings.recordMotion = 1;
        for (int i = 0; i < steps; ++i) {
            player_.mat[3][0] = float(i);
            player_.motion->vel[1] = 2;
            player_.motion->flags = i == 0 ? 4u : 0u;
            motionRecordBefore(&player_, label, nullptr);
            player_.mat[3][0] = float(i + 1);
            motionRecordAfter(&player_, label);
        }
        MotionRecord** records = motionRecordArray(&player_, label);
        for (size_t i = 0; i < ids.size() && int(i) < eaSize(&records); ++i) records[i]->stepId = ids[i];
        g_controlState.settings.recordMotion = 0;
    }
    void frame2D(int x, int y, bool click = false) {
        mouseAt(x, y, click);
        displayPhysicsRecording(0);
    }
    std::vector<Prim> frame3D(int64_t advanceMs) {
        debugPrimDiscard();
        g_ms += advanceMs;
        displayPhysicsRecording(1);
        std::vector<Prim> out;
        for (const Prim& p : prims())
            if (p.id == RDRCMD_DRAW_LINE_3D) out.push_back(p);
        return out;
    }
    // Row k (1 the lowest recording) at window y 5 + 30 k; a button's centre at an offset.
    void clickRow(int k, int offset, int width = 25) { frame2D(kCx + offset + width / 2, 5 + 30 * k + 12, true); }
    int savedRecord_ = 0;
    MovementServices savedMovement_;
};

TEST_F(PhysView, NoRecordingsDrawNothingAndRowsAreSortedByName) {
    frame2D(kCx, 20);
    EXPECT_EQ(entDebugRunCount(), 0);
    EXPECT_TRUE(prims().empty());

    record("beta", 3);
    record("Alpha", 2);
    frame2D(kCx, 700);
    EXPECT_TRUE(textShown("clear all"));
    // Hidden rows show the name and count, in name order from the bottom.
    int alphaY = -1, betaY = -1;
    for (int i = 0; i < entDebugRunCount(); ++i) {
        const EntDebugRunRecord* r = entDebugRunAt(i);
        if (std::strstr(r->text, "1.Alpha")) alphaY = int(r->y);
        if (std::strstr(r->text, "1.beta")) betaY = int(r->y);
    }
    ASSERT_GE(alphaY, 0);
    EXPECT_LT(alphaY, betaY) << "Alpha's row lies below beta's (y up)";
    EXPECT_FALSE(textShown("go"));

    clickRow(1, -400);  // Alpha ON
    frame2D(kCx, 700);
    EXPECT_TRUE(physRecordingView("1.Alpha")->flags & kPhysShown);
    EXPECT_TRUE(textShown("go"));
    EXPECT_TRUE(textShown("1.Alpha"));
    EXPECT_TRUE(textShown("3D off"));
}

TEST_F(PhysView, SteppingBackAHundredStopsAtZeroAndHighlightsTheRange) {
    record("client", 21);
    frame2D(kCx, 700);
    clickRow(1, -400);
    PhysRecordingView* v = physRecordingView("1.client");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->current, 20) << "without stay: the newest step";
    clickRow(1, -370, 45);  // 3D on
    clickRow(1, -190);      // back 100
    EXPECT_EQ(v->current, 0);
    EXPECT_TRUE(v->flags & kPhysStay);
    EXPECT_EQ(std::min(v->highlightStart, v->highlightEnd), 0);
    EXPECT_EQ(std::max(v->highlightStart, v->highlightEnd), 20);
    EXPECT_EQ(v->highlightMs, kPhysHighlightMs);

    frame3D(0);  // starts the clock
    const std::vector<Prim> lines = frame3D(20);
    auto whiteToRed = [](const std::vector<Prim>& drawn, uint32_t alpha) {
        int n = 0;
        for (const Prim& p : drawn) n += p.p.color1 == ((alpha << 24) | 0xffffffu) && p.p.color2 == ((alpha << 24) | 0xff0000u);
        return n;
    };
    EXPECT_EQ(whiteToRed(lines, 255), 21 + 1) << "steps 0 to 20 and the current one";
    EXPECT_EQ(v->highlightMs, kPhysHighlightMs - 20);
    EXPECT_EQ(whiteToRed(frame3D(500), (kPhysHighlightMs - 20) / 4), 21) << "fading with the time left";
    EXPECT_EQ(v->highlightMs, kPhysHighlightMs - 520);
    // The current step (0): before to after, two guides down, velocity; no input velocity.
    bool step = false, cyan = false, guide = false;
    for (const Prim& p : lines) {
        step |= p.p.x1 == 0 && p.p.x2 == 1 && p.p.color2 == 0xffff0000u;
        cyan |= p.p.color2 == 0xff00ffffu && p.p.y2 - p.p.y1 == 2;
        guide |= p.p.color1 == 0x40ffffffu && p.p.y1 - p.p.y2 == 20;
    }
    EXPECT_TRUE(step);
    EXPECT_TRUE(cyan);
    EXPECT_TRUE(guide);

    // Forward 10 from 0; the stay flag holds the step against newer ones.
    clickRow(1, 135);
    EXPECT_EQ(v->current, 10);
    record("client", 1);
    frame2D(kCx, 700);
    EXPECT_EQ(v->current, 10);
    clickRow(1, 195);  // ">|" off: follows the newest again
    frame2D(kCx, 700);
    EXPECT_EQ(v->current, 21);
}

TEST_F(PhysView, SeekingAControlIdMovesEveryStayedRecordingAndCountsSameIds) {
    record("client", 5, {1, 2, 2, 3, 2});
    record("server", 4, {0, 3, 2, 9});
    frame2D(kCx, 700);
    clickRow(1, -400);
    clickRow(2, -400);
    PhysRecordingView* c = physRecordingView("1.client");
    PhysRecordingView* s = physRecordingView("1.server");
    clickRow(1, -130);  // client back 1: step 3 (id 3), stayed
    clickRow(2, -130);  // server back 1: step 2 (id 2), stayed
    ASSERT_EQ(c->current, 3);
    ASSERT_EQ(s->current, 2);
    frame2D(kCx, 700);
    EXPECT_TRUE(textShown("client"));
    // The server's name button seeks id 2: next frame the client stands on its first id 2.
    clickRow(2, -100, 200);
    frame2D(kCx, 700);
    EXPECT_EQ(c->current, 1);
    EXPECT_EQ(s->current, 2);
    EXPECT_EQ(physViewSwitches().seekId, -1) << "a seek lasts one frame";

    // Client step 1 (id 2): none earlier, two later; ">" jumps to the first of them.
    clickRow(1, 225);
    EXPECT_EQ(c->current, 2);
    clickRow(1, -220);
    EXPECT_EQ(c->current, 1);
}

TEST_F(PhysView, GoMovesThePlayerAndTheFirstRowsSwitchesWork) {
    record("client", 3);
    frame2D(kCx, 700);
    clickRow(1, -400);
    clickRow(1, -130);  // step 1: before at x = 1
    clickRow(1, -320);  // go
    EXPECT_TRUE(commandRun("setpos 1.000 0.000 0.000"));
    EXPECT_FLOAT_EQ(player_.mat[3][0], 1);

    frame2D(kCx - 340 + 12, 17, true);  // "vel"
    EXPECT_TRUE(physViewSwitches().hideVelocity);
    frame2D(kCx - 310 + 22, 17, true);  // "inpVel"
    EXPECT_TRUE(physViewSwitches().hideInputVelocity);
    frame2D(kCx + 300 + 37, 17, true);  // "record"
    EXPECT_TRUE(commandRun("recordmotion 1"));
    g_controlState.settings.recordMotion = 1;
    frame2D(kCx, 700);
    EXPECT_TRUE(physViewSwitches().showEmpty) << "while recording empty recordings show";
    EXPECT_TRUE(textShown("pause"));
    // The server names a recording and sends no steps: its row offers no "go".
    Packet* in = received([](Packet* out) {
        pktSendBitsPack(out, 1, 1);
        pktSendString(out, "empty");
        pktSendBits(out, 1, 0);
    });
    motionRecordReceive(in, &player_);
    pktFree(in);
    frame2D(kCx, 700);
    clickRow(2, -400);  // "1.empty" ON
    frame2D(kCx, 700);
    ASSERT_TRUE(physRecordingView("1.empty")->flags & kPhysShown);
    int goes = 0;
    for (int i = 0; i < entDebugRunCount(); ++i) goes += std::strcmp(entDebugRunAt(i)->text, "go") == 0;
    EXPECT_EQ(goes, 1) << "only the recording with steps";
    g_controlState.settings.recordMotion = 0;

    frame2D(kCx - 400 + 27, 17, true);  // "clear all"
    EXPECT_EQ(motionRecordingCount(), 0);
    frame2D(kCx, 700);
    EXPECT_EQ(entDebugRunCount(), 0);
}

TEST_F(PhysView, InstalledIntoBothOverlayPassesAndSilentUnderADebugMenu) {
    const EntDebugSteps saved = entDebugSteps();
    devtoolsInstall();
    ASSERT_NE(entDebugSteps().physicsRecording2D, nullptr);
    ASSERT_NE(entDebugSteps().physicsRecording3D, nullptr);
    record("client", 2);
    frameReset();
    displayDebugUI();
    EXPECT_TRUE(textShown("1.client"));

    PhysRecordingView* v = physRecordingView("1.client");
    v->flags |= kPhysShown | kPhys3D;
    debugPrimDiscard();
    displayDebug3D();
    bool drawn = false;
    for (const Prim& p : prims()) drawn |= p.id == RDRCMD_DRAW_LINE_3D && p.p.x2 == 2;
    EXPECT_TRUE(drawn) << "the newest step";
    entDebugSteps() = saved;
}

}  // namespace
