// The entity debug displays: world texts by distance, the target's zoomed text and the player's
// own, the hide button, the server's debug buttons, the client panel, the 3-D entity lines by
// "entdebugclient" bits, the debug power's area, and the lower subsystems' debug hooks reached
// through their tables.
#include "devtools/devfixture.h"
#include "devtools/devtoolswriter.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "anim/enttype.h"
#include "anim/seqdebug.h"
#include "anim/seqinst.h"
#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "devtools/entdebugview.h"
#include "entity/entclient.h"
#include "entity/entlooksvc.h"
#include "entity/entnetfx.h"
#include "entity/entparts.h"
#include "entity/entservices.h"
#include "graphics/camera.h"
#include "graphics/debugtext.h"
#include "graphics/gfxview.h"
#include "renderer/debugprim.h"
#include "renderthread/rdrcmd.h"
#include "widgets/install.h"
#include "widgets/uimouse.h"

namespace {

using devtest::world;

// One batched debug primitive together with the render command id it was queued under, so that
// lines and triangles can be told apart when a test counts them.
struct Prim {
    int id;
    DebugPrimitive p;
};

// The hook lambdas capture nothing and read these two at call time, so a test changes the target
// or the hovered entity by plain assignment, at any point after SetUp.
Entity* g_pickTarget = nullptr;
Entity* g_pickHovered = nullptr;

// The displays work on process-wide state: camera, cull values, game variables, hooks, widgets and
// the primitive batch. SetUp copies what it replaces into the members below and TearDown puts it
// back, so a new global touched here needs both halves. Tests draw a frame and then inspect the
// recorded text runs, boxes and batched primitives.
class EntDebugView : public devtest::DevFixture {
protected:
    void SetUp() override {
        DevFixture::SetUp();
        entResetForTests();
        entReceiveState()->entDebugFollows = true;  // the entity reset cleared it
        entDebugViewResetForTests();
        g_pickTarget = g_pickHovered = nullptr;
        savedHooks_ = entDebugHooks();
        // Emptied before the two picks are filled in, so a hook such as controlFlags, hitPoints or
        // powerArea is present just in the test that sets it.
        entDebugHooks() = EntDebugHooks{};
        entDebugHooks().target = [] { return g_pickTarget; };
        entDebugHooks().hovered = [] { return g_pickHovered; };
        std::memcpy(&savedCam_, &cam_info, sizeof cam_info);
        // With identity matrices the eye sits at the origin, so world coordinates are view
        // coordinates and an entity's distance can be read straight from its position.
        identityMat4(cam_info.viewMat);
        identityMat4(cam_info.mat);
        savedCull_ = gfxCullValues();
        // A tangent of 1 is a half angle of 45 degrees, so a point as far aside as it is deep lies
        // on the window's edge.
        gfxCullValues().tanHalfH = gfxCullValues().tanHalfV = 1;
        savedBits_ = g_gameVars.entdebugclient;
        g_gameVars.entdebugclient = 0;
        savedTimestep_ = TIMESTEP;
        // A fixed frame step keeps whatever advances by frame time the same on each run, which the
        // exact zoom values below rely on.
        TIMESTEP = 5;
        savedWidgets_ = svcWidgets();
        widgetsInstall();
        savedSteps_ = entDebugSteps();
        // Primitives queued earlier go first; then batching holds the new ones back, where
        // debugPrimBatchedAt can read them.
        debugPrimDiscard();
        wasBatching_ = debugPrimSetBatching(true);
        // Low and to the right, away from the top of the window and from the corner controls, so
        // that a test gets zoom, buttons or panel just by moving the mouse there.
        mouse(900, 700);
    }
    void TearDown() override {
        // Discarded while batching is still on, so a test's leftover primitives do not outlive it
        // when the old mode returns.
        debugPrimDiscard();
        debugPrimSetBatching(wasBatching_);
        entDebugSteps() = savedSteps_;
        svcSetWidgets(savedWidgets_);
        TIMESTEP = savedTimestep_;
        g_gameVars.entdebugclient = savedBits_;
        gfxCullValues() = savedCull_;
        std::memcpy(&cam_info, &savedCam_, sizeof cam_info);
        // The sequencer pointers lead into seqs_, a member array of this fixture. They are cleared
        // before the entity reset so that it does not meet storage the entity does not own.
        for (int slot = 1; slot < kEntTableSize; ++slot)
            if (entities[slot]) entities[slot]->seq = nullptr;
        entResetForTests();
        entDebugViewResetForTests();
        entDebugHooks() = savedHooks_;
        DevFixture::TearDown();
    }

    // An entity in the table with graphics, at a place.
    Entity* entity(int id, int kind, float x, float y, float z) {
        // The kind lives in the entTypes table under the entity's slot, not in the entity, so it
        // can be set once entAlloc has given the slot.
        Entity* e = entAlloc();
        e->serverId = id;
        entTypes[e->slot].kind = kind;
        identityMat4(e->mat);
        setVec3(e->mat[3], x, y, z);
        // Slots eight apart would share an instance. A test that needs separate sequencer state
        // for each entity has to stay within eight neighbouring slots.
        e->seq = &seqs_[size_t(e->slot) % 8];
        // Displays that get server ids, such as the related entities, can find the entity through
        // this table.
        entFromServerId[id] = e;
        return e;
    }
    void debugInfo(Entity* e, const devtest::EntityBlock& block) {
        // The block is written to a packet and read back by the real receiver, so the tests cover
        // the wire format too. The packet stays the caller's and is freed here.
        Packet* p = received([&](Packet* out) { devtest::writeEntityBlock(out, block); });
        // Ids rise from 101 within a test, so no two entity blocks carry the same one.
        p->id = ++packetId_;
        entDebugReceiveEntity(e, p);
        pktFree(p);
    }
    void buttons(const std::vector<std::pair<std::string, std::string>>& list) {
        devtest::GlobalBlock g;
        g.buttons = list;
        Packet* p = received([&](Packet* out) { devtest::writeGlobalBlock(out, g); });
        entDebugReceiveButtons(p);
        pktFree(p);
    }
    // The mouse at window pixel (x, y down), clicking when asked.
    static void mouse(int x, int y, bool click = false) {
        // The position is set in two places, the world's mouse and the mouse frame, and both must
        // agree. y counts down here while text runs count y up, hence the 768 - y in many calls.
        world().mouseX = x;
        world().mouseY = y;
        MouseEvent e{x, y, 0, kMouseClick, 0, 0};
        mouseSetFrameForTests(click ? &e : nullptr, click ? 1 : 0, x, y);
    }
    static std::vector<const EntDebugRunRecord*> runs() {
        std::vector<const EntDebugRunRecord*> out;
        for (int i = 0; i < entDebugRunCount(); ++i) out.push_back(entDebugRunAt(i));
        return out;
    }
    // Finds the first run with exactly this text, or null when nothing like it was drawn. Runs are
    // pieces of a line: "^2Guarding" is found as "Guarding", without its colour code, and an id
    // label is split into "ID: " and the number.
    static const EntDebugRunRecord* run(const char* text) {
        for (int i = 0; i < entDebugRunCount(); ++i)
            if (std::strcmp(entDebugRunAt(i)->text, text) == 0) return entDebugRunAt(i);
        return nullptr;
    }
    // Collects the batch in queue order; id 0 takes every kind of primitive. The loop ends at the
    // first index debugPrimBatchedAt refuses.
    static std::vector<Prim> prims(int id = 0) {
        std::vector<Prim> out;
        Prim p{};
        for (int i = 0; debugPrimBatchedAt(i, &p.id, &p.p); ++i)
            if (!id || p.id == id) out.push_back(p);
        return out;
    }
    // Counts by the start colour alone; a line's end colour plays no part. The colours have alpha
    // in the top byte, unlike the 2-D boxes, which have it in the lowest.
    static int linesOf(uint32_t colour) {
        int n = 0;
        for (const Prim& p : prims(RDRCMD_DRAW_LINE_3D)) n += p.p.color1 == colour;
        return n;
    }
    // Clears the recorded frame before drawing, so run() sees this frame's texts alone. Each call
    // is also one step of the zoom.
    static void frame2D() {
        frameReset();
        displayEntDebugInfoText();
    }

    SeqInst seqs_[8]{};
    uint32_t packetId_ = 100;
    CameraInfo savedCam_{};
    GfxCullValues savedCull_{};
    int savedBits_ = 0;
    float savedTimestep_ = 1;
    WidgetServices savedWidgets_{};
    EntDebugSteps savedSteps_{};
    EntDebugHooks savedHooks_{};
    bool wasBatching_ = false;
};

TEST_F(EntDebugView, AWorldTextIsDrawnCloserThanTwoHundredUnitsAtItsDistancesScale) {
    // The expected scales lie on 1.5 - 0.005 x distance: 50 gives 1.25, 100 gives 1 and 199.5
    // gives 0.5025. At 200 the line would still give 0.5, but the text is already dropped, and so
    // is one behind the eye.
    struct Case {
        float z;  // straight ahead is -z
        float scale;  // 0: not drawn
    } cases[] = {{-50, 1.25f}, {-100, 1.0f}, {-199.5f, 0.5025f}, {-200, 0}, {-201, 0}, {150, 0}};
    for (const Case& c : cases) {
        // Empties the text list, so a text from the previous distance cannot satisfy this case.
        entDebugResetForTests();
        const float at[3] = {0, 0, c.z};
        entDebugAddText(at, "Veraviri", 0);
        frame2D();
        const EntDebugRunRecord* r = run("Veraviri");
        if (c.scale == 0) {
            EXPECT_EQ(r, nullptr) << c.z;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.z;
        EXPECT_NEAR(r->scale, c.scale, 1e-4) << c.z;
        EXPECT_FLOAT_EQ(r->x, 512) << "at its projected position";
    }
    // Beside the eye a text projects far off the window; not a number, it is not drawn.
    entDebugResetForTests();
    // At x 5 and depth 1e-7 the projection is 5e7 half-windows aside, about 2.6e10 pixels. The
    // test accepts either no run at all or an x kept within 100,000.
    const float beside[3] = {5, 0, -1e-7f}, nan[3] = {std::nanf(""), 0, -10};
    entDebugAddText(beside, "Beside", 0);
    entDebugAddText(nan, "Nowhere", 0);
    frame2D();
    EXPECT_EQ(run("Nowhere"), nullptr);
    if (const EntDebugRunRecord* r = run("Beside")) {
        EXPECT_LE(std::fabs(r->x), 100000.0f);
    }
    EXPECT_FLOAT_EQ(entDebugWorldTextScale(100), 1);
    EXPECT_EQ(entDebugWorldTextScale(201), 0);
    // A comparison with a NaN is false, so the range test has to be written in a way that rejects
    // it instead of letting it through.
    EXPECT_EQ(entDebugWorldTextScale(std::nanf("")), 0);
}

TEST_F(EntDebugView, NothingIsDrawnWithoutTheServersFlagOrEntdebugclient) {
    entDebugDisplaysInstall();
    Entity* critter = entity(12, kEntKindCritter, 0, 0, -50);
    debugInfo(critter, {"^2Guarding", {}, {}, {}, {}});
    g_pickTarget = critter;
    const float at[3] = {0, 0, -20};
    entDebugAddText(at, "Veraviri", 0);
    // Both ends are the same point: a line without length is still a batched primitive, and this
    // test asks just whether there are any.
    entDebugAddLine(at, at, 0xffffffffu, 0xffffffffu);

    // entdebugclient is 0 from SetUp, so from here both switches are off although texts, a line
    // and a target are waiting to be drawn.
    entReceiveState()->entDebugFollows = false;
    displayDebugUI();
    displayDebug3D();
    EXPECT_EQ(entDebugRunCount(), 0);
    EXPECT_EQ(frameBoxCount(), 0);
    EXPECT_TRUE(prims(RDRCMD_DRAW_LINE_3D).empty());

    // Either switch brings them back; a player of access level 0 still sees the entity texts.
    g_gameVars.entdebugclient = kEntDebugSkeleton;
    // The server's flag is still off at this point, so the client bit alone has to bring the
    // displays back.
    world().access = 0;
    frameReset();
    displayDebugUI();
    displayDebug3D();
    EXPECT_NE(run("Veraviri"), nullptr);
    EXPECT_NE(run("Guarding"), nullptr);
    EXPECT_FALSE(prims(RDRCMD_DRAW_LINE_3D).empty());
}

TEST_F(EntDebugView, StatusLinesStackDownFromTheirFirstPlace) {
    entReceiveState()->entDebugFollows = true;
    // Two of the flags are set, so two lines are expected 15 pixels apart, at y 653 and 638.
    entDebugHooks().controlFlags = [] { return kEntDebugServerDisabledShell | kEntDebugClientIgnoresControls; };
    frame2D();
    const EntDebugRunRecord* shell = run("server says shell is disabled");
    const EntDebugRunRecord* client = run("client says controls are ignored");
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(client, nullptr);
    EXPECT_FLOAT_EQ(shell->y, 768 - 115) << "the first line present takes the top place";
    EXPECT_FLOAT_EQ(client->y, 768 - 130);
    EXPECT_EQ(run("server says controls are ignored"), nullptr);
}

TEST_F(EntDebugView, TheTargetsTextZoomsTowardsTheMouseAndWashesTheWindow) {
    Entity* target = entity(7, kEntKindCritter, 0, 0, -40);
    // The "^4" starts a new colour on the second line; the first has no code, so it is recorded as
    // one run in the default colour.
    debugInfo(target, {"Veraviri\n^4Patrol", {}, {}, {}, {}});
    g_pickTarget = target;
    // 50 pixels from the top, 300 from the left: target (200 - 50) / 200 = 0.75, 0.3 a frame.
    mouse(300, 50);
    // Steps of 0.3 give 0.3 and 0.6; the third would reach 0.9 and is held at the goal of 0.75,
    // where the fourth frame stays.
    const float want[] = {0.3f, 0.6f, 0.75f, 0.75f};
    for (float z : want) {
        frame2D();
        EXPECT_NEAR(entDebugViewState().zoom, z, 1e-5);
    }
    const EntDebugRunRecord* r = run("Veraviri");
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->scale, 2) << "3 x 0.75 x 1.2 kept within 1..2";
    EXPECT_FLOAT_EQ(r->x, 3);
    EXPECT_FLOAT_EQ(r->y, 768 - 5 - 26);
    // The wash: the left band opaque to the zoom, the rest fading to the right.
    int b[4];
    // Box colours carry alpha in the lowest byte: 0.75 x 229.5 is 172, which is the 0xac in the
    // expected values.
    uint32_t c[4];
    ASSERT_TRUE(frameBoxAt(0, b, c));
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[2], 200);
    EXPECT_EQ(c[0], 0x003066acu) << "alpha 0.75 x 229.5";
    EXPECT_EQ(c[2], 0x003077acu);
    ASSERT_TRUE(frameBoxAt(1, b, c));
    EXPECT_EQ(c[0], 0x003066acu);
    EXPECT_EQ(c[1] & 0xff, 0u) << "the right edge clear";

    // When the last frame ended over a debug control (the passes clear the flag before the
    // texts draw) the zoom falls back; a new target starts from 0.
    entDebugMouseOverControl = true;
    entDebugFrameFlags();
    entDebugMouseOverControl = false;
    frame2D();
    // One step down from the goal: 0.75 - 0.3.
    EXPECT_NEAR(entDebugViewState().zoom, 0.45f, 1e-5);
    // Copies the now clear flag, so the next frame may zoom in again.
    entDebugFrameFlags();
    Entity* other = entity(8, kEntKindCritter, 0, 0, -30);
    debugInfo(other, {"Sorenna", {}, {}, {}, {}});
    g_pickTarget = other;
    frame2D();
    // Had the zoom carried over from the old target, 0.45 + 0.3 would give 0.75 here. The slot
    // kept beside the zoom is what tells the view that the target changed.
    EXPECT_NEAR(entDebugViewState().zoom, 0.3f, 1e-5);
    EXPECT_EQ(entDebugViewState().zoomSlot, other->slot);
}

TEST_F(EntDebugView, TheZoomedScaleStaysWithinOneToTwoAndTheWindow) {
    // The scale is 3 x zoom x 1.2 held within 1..2, then cut so that height x scale fits the
    // window. Zoom 0.3 gives 1.08; zoom 1 gives 3.6, held at 2. At height 700 that would need
    // 1,400 pixels, so 768 / 700 applies. The window wins over the lower bound, as 0.768 shows.
    struct Case {
        float zoom;
        int height, window;
        float scale;
    } cases[] = {
        {0, 26, 768, 1}, {0.3f, 26, 768, 1.08f}, {1, 26, 768, 2}, {1, 700, 768, 768.0f / 700},
        {0.5f, 1000, 768, 0.768f},  // taller than the window: it fits
    };
    for (const Case& c : cases)
        EXPECT_NEAR(entDebugTargetTextScale(c.zoom, c.height, c.window), c.scale, 1e-5) << c.zoom << " " << c.height;
}

TEST_F(EntDebugView, ThePlayersTextStandsBesideItAndACritterWithoutTextShowsItsId) {
    Entity* player = entity(1, kEntKindPlayer, 0, 0, -50);
    // Being the controlled entity is what makes this text the player's own; it is not the target
    // here.
    world().controlled = player;
    debugInfo(player, {"^2Veraviri", {}, {}, {}, {}});
    frame2D();
    const EntDebugRunRecord* own = run("Veraviri");
    ASSERT_NE(own, nullptr);
    // An entity straight ahead projects to x 512, the middle of the window, and the text stands
    // 100 further on.
    EXPECT_FLOAT_EQ(own->x, 612) << "100 pixels right of its place";
    EXPECT_FLOAT_EQ(own->scale, 1);

    // A critter target with an empty text shows its id only with bit 0x01, even behind the
    // camera; another kind behind the camera shows nothing.
    Entity* critter = entity(44, kEntKindCritter, 0, 0, 50);
    debugInfo(critter, {"", {}, {}, {}, {}});
    g_pickTarget = critter;
    frame2D();
    EXPECT_EQ(run("44"), nullptr);
    // This bit is shared: it also turns on the target's position history and the capsules in
    // displayEntDebugLines.
    g_gameVars.entdebugclient = kEntDebugHistory;
    frame2D();
    EXPECT_NE(run("ID: "), nullptr);
    EXPECT_NE(run("44"), nullptr);
    Entity* door = entity(45, kEntKindNoExtrapolate, 0, 0, 50);
    debugInfo(door, {"Door", {}, {}, {}, {}});
    g_pickTarget = door;
    frame2D();
    EXPECT_EQ(run("Door"), nullptr);
}

TEST_F(EntDebugView, ItemLabelsAndTheHideButton) {
    Entity* target = entity(7, kEntKindCritter, 0, 0, -40);
    // Item labels shrink by 0.01 a unit from 2, faster than the world texts. "Far" at 250 would
    // come to 2 - 2.5, below zero, so it is not drawn.
    debugInfo(target, {"Veraviri", {}, {{0xff00ff00u, 0, 0, -100, "Cache"}, {0xff00ff00u, 0, 0, -250, "Far"}}, {}, {}});
    g_pickTarget = target;
    // The mouse near the button's corner: it stands at H - 30.
    mouse(50, 30);
    frame2D();
    const EntDebugRunRecord* label = run("Cache");
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->scale, 1) << "2 - 100 x 0.01";
    EXPECT_EQ(run("Far"), nullptr);
    ASSERT_NE(run("Hide Text"), nullptr);
    EXPECT_TRUE(entDebugViewState().textDrawn);

    // The frame with the click flips the flag; that the text is gone is checked on the frame after
    // it.
    mouse(50, 30, true);
    frame2D();
    EXPECT_TRUE(entDebugViewState().textsHidden);
    frame2D();
    EXPECT_EQ(run("Veraviri"), nullptr) << "hidden";
    EXPECT_NE(run("Show Text"), nullptr) << "the button stays to show them again";

    // Far from the corner the button slides up out of the window.
    mouse(900, 700);
    frame2D();
    EXPECT_EQ(run("Show Text"), nullptr);
}

TEST_F(EntDebugView, TheDebugButtonsWidenUnderTheMouseAndSlideAwayToTheRight) {
    // Three buttons make a background 70 pixels high. The second one's middle line is at 35 and
    // its neighbours' are 20 away, which is why the mouse below widens just that one.
    buttons({{"Spawn Veraviri", "nop"}, {"Reset Sorenna", "nop"}, {"Stop", "nop"}});
    // 100 pixels in, at the second button's middle line (y up 35).
    mouse(100, 768 - 35);
    frameReset();
    displayDebugButtons();
    int b[4];
    uint32_t c[4];
    ASSERT_TRUE(frameBoxAt(0, b, c));
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 768 - 70);
    EXPECT_EQ(b[2], 190);
    EXPECT_EQ(c[0], 0x000044c0u);
    std::vector<int> widths;
    // Box 0 is the background, so the search starts behind it. The colour test picks the boxes to
    // measure, and the check for at least three leaves room for further matches.
    for (int i = 1; frameBoxAt(i, b, c); ++i)
        if (c[0] == 0x223322d0u || (c[0] & 0xffff0000u) == 0) widths.push_back(b[2] - b[0]);
    ASSERT_GE(widths.size(), 3u);
    EXPECT_EQ(widths[0], 180) << "20 pixels off: no widening";
    EXPECT_EQ(widths[1], 200) << "under the mouse: 20 wider";

    // 300 pixels in, the list is 0.044 x 100^2 = 440 pixels out to the left: nothing shows.
    mouse(300, 768 - 35);
    frameReset();
    displayDebugButtons();
    // The slide is measured from 200 pixels in, so at 100 the list was still in place. 440 pixels
    // is more than the background's width of 190, which takes the whole list out of the window.
    EXPECT_EQ(run("Stop"), nullptr);
    // A debug menu open keeps them away.
    mouse(100, 768 - 35);
    // The pointer means an open menu just by being non-null; it leads to the fixture, not to a
    // menu item, so it must not be followed. It is cleared right after the draw, before anything
    // is checked.
    debugMenuState().root = reinterpret_cast<DebugMenuItem*>(this);
    frameReset();
    displayDebugButtons();
    debugMenuState().root = nullptr;
    EXPECT_EQ(entDebugRunCount(), 0);
}

TEST_F(EntDebugView, TheClientPanelOpensFromItsButtonAndOffClearsTheSwitch) {
    frameReset();
    displayClientStuff();
    EXPECT_EQ(entDebugRunCount(), 0) << "no panel bit";
    g_gameVars.entdebugclient = kEntDebugServerPos;
    // The clock is in hours with a decimal fraction: 13.5 is shown as "13:30".
    g_serverTimeValues.time = 13.5f;
    // Near the buttons' point (350, 0): they stand at y 10; a click on "show".
    mouse(330, 768 - 30, true);
    frameReset();
    displayClientStuff();
    EXPECT_TRUE(entDebugViewState().panelShown);
    // The same place without a click, so that the panel is drawn open and the button is not
    // pressed a second time.
    mouse(330, 768 - 30);
    frameReset();
    displayClientStuff();
    const EntDebugRunRecord* time = run("Time: ");
    ASSERT_NE(time, nullptr);
    EXPECT_FLOAT_EQ(time->x, 5);
    EXPECT_FLOAT_EQ(time->y, 7);
    EXPECT_NE(run("13:30"), nullptr);
    EXPECT_NE(run("speed: x:"), nullptr) << "without a target, the movement state";
    EXPECT_NE(run("hide"), nullptr);

    Entity* target = entity(9, kEntKindCritter, 3, 0, 4);
    std::strcpy(target->name, "Veraviri");
    // A target takes the place of the movement state in the panel, so "speed: x:" has to
    // disappear.
    g_pickTarget = target;
    frameReset();
    displayClientStuff();
    EXPECT_NE(run("Veraviri"), nullptr);
    EXPECT_EQ(run("speed: x:"), nullptr);

    // 50 pixels right of show and hide is OFF. It clears the whole of entdebugclient, so it ends
    // the other client displays along with the panel.
    mouse(380, 768 - 30, true);
    frameReset();
    displayClientStuff();
    EXPECT_EQ(g_gameVars.entdebugclient, 0) << "OFF";
    // Far away the buttons slide down out of the window.
    g_gameVars.entdebugclient = kEntDebugTrail;
    mouse(900, 100);
    frameReset();
    displayClientStuff();
    EXPECT_EQ(run("OFF"), nullptr);
}

TEST_F(EntDebugView, EntityLinesFollowTheirBitsAndKinds) {
    Entity* player = entity(1, kEntKindPlayer, 0, 0, 0);
    world().controlled = player;
    Entity* critter = entity(2, kEntKindCritter, 10, 0, 0);
    // Half alpha turns the line colour's top byte into 0x7f: 0.5 x 255 is 127.5, cut to 127. The
    // player keeps 0xff, so the two entities' lines can be counted apart.
    critter->alpha = 0.5f;

    // 0x20 alone: only the player's lines.
    g_gameVars.entdebugclient = kEntDebugPlayerPos;
    displayEntDebugLines();
    EXPECT_GT(linesOf(0xff44ff55u), 0);
    EXPECT_EQ(linesOf(0x7fff4455u), 0);
    // linesOf counts the whole batch, so it has to be emptied between two settings of the bits.
    debugPrimDiscard();
    // 0x02: every entity, its kind's colour at its own alpha; the camera heading in yellow.
    g_gameVars.entdebugclient = kEntDebugServerPos;
    displayEntDebugLines();
    EXPECT_EQ(linesOf(0x7fff4455u), 3) << "to the player, facing and up";
    EXPECT_EQ(linesOf(0xffffff00u), 2);
    debugPrimDiscard();
    // 0x08: the marks and the motion vector.
    g_gameVars.entdebugclient = kEntDebugTrail;
    displayEntDebugLines();
    EXPECT_EQ(linesOf(0x7fff4455u), 3) << "the post and the cross";
    // Two entities are in the table, so there is one vector for each.
    EXPECT_EQ(linesOf(0xffeeeeffu), 2) << "each motion vector";

    struct Kind {
        int kind;
        uint32_t rgb;
    } kinds[] = {{1, 0xff00ff}, {2, 0x44ff55}, {4, 0xff4455}, {5, 0x5544ff}, {8, 0xffff00}};
    // The kind's colour comes back without alpha; the entity's own alpha is added when its lines
    // are drawn.
    for (const Kind& k : kinds) EXPECT_EQ(entDebugKindColour(k.kind), k.rgb) << k.kind;
    struct Health {
        float hp, max;
        uint32_t argb;
    } health[] = {{10, 10, 0x8000ff00u}, {5, 10, 0x80ffff00u}, {0, 10, 0x80ff0000u}, {3, 0, 0x80ff0000u}};
    // Half health has both red and green full, which is yellow. A maximum of 0 has to give red and
    // not a division by zero.
    for (const Health& h : health) EXPECT_EQ(entDebugHealthColour(h.hp, h.max), h.argb) << h.hp << "/" << h.max;
}

TEST_F(EntDebugView, TheTargetsHistoryIsCutEveryHundredMillisecondsAndCapsulesAreColouredByRole) {
    Entity* player = entity(1, kEntKindPlayer, 0, 0, 0);
    world().controlled = player;
    Entity* target = entity(2, kEntKindCritter, 10, 0, 0);
    g_pickTarget = target;
    // Two samples 200 ms apart (times in 1/3,000 s): cut at the whole 100 ms between them.
    target->posHistoryIdx = 1;
    // 100 ms is 300 ticks, so the span 3000 to 3600 is cut at 3300, halfway, where x is 7. The two
    // pieces get different colours.
    target->posHistory[0] = {{4, 0, 0}, {0, 0, 0, 1}, 3000, 0};
    target->posHistory[1] = {{10, 0, 0}, {0, 0, 0, 1}, 3600, 0};
    g_gameVars.entdebugclient = kEntDebugHistory;
    displayEntDebugLines();
    EXPECT_EQ(linesOf(0xffffff00u), 1) << "3000..3300";
    EXPECT_EQ(linesOf(0xffff8800u), 2) << "3300..3600 and the older sample's stroke";
    EXPECT_EQ(linesOf(0xff00ff00u), 3) << "the newest stroke and each sample's up axis";
    // Samples more than 3,000 ms apart are not joined.
    debugPrimDiscard();
    // The gap becomes 9,001 ticks, one more than the 9,000 that make 3,000 ms.
    target->posHistory[0].time = 3600 - 9000 - 1;
    displayEntDebugLines();
    EXPECT_EQ(linesOf(0xffffff00u), 0);

    // Capsules: the target's, the hovered entity's, and with 0x40 the near ones.
    Entity* hovered = entity(3, kEntKindCritter, 40, 0, 0);
    // Needs no pick to be drawn: being in the table 2 units from the player is enough once the
    // capsule bit is on.
    Entity* near = entity(4, kEntKindCritter, 2, 0, 0);
    (void)near;
    g_pickHovered = hovered;
    debugPrimDiscard();
    displayEntDebugLines();
    EXPECT_GT(linesOf(0xff88ff55u), 0);
    EXPECT_GT(linesOf(0xff5555ffu), 0);
    EXPECT_EQ(linesOf(0xffff8855u), 0);
    debugPrimDiscard();
    g_gameVars.entdebugclient = kEntDebugCapsules;
    displayEntDebugLines();
    EXPECT_GT(linesOf(0xffff8855u), 0) << "within both radii and 10 units of the player";
    // Equal counts mean just one near capsule. The target, 10 units off, keeps its own colour, and
    // the hovered entity at 40 is too far.
    EXPECT_EQ(linesOf(0xffff8855u), linesOf(0xff88ff55u)) << "one capsule each";
}

TEST_F(EntDebugView, TheFacingBitAndTheRingsLines) {
    Entity* player = entity(1, kEntKindPlayer, 0, 0, 0);
    world().controlled = player;
    const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    // Different colours at the two ends show that the line keeps both. No client bit is set, so
    // the server's flag from SetUp is what lets it be drawn.
    entDebugAddLine(a, b, 0xff010203u, 0xff040506u);
    displayEntDebugLines();
    ASSERT_EQ(prims(RDRCMD_DRAW_LINE_3D).size(), 1u) << "the ring's line only";
    EXPECT_EQ(prims(RDRCMD_DRAW_LINE_3D)[0].p.color2, 0xff040506u);
    debugPrimDiscard();
    g_gameVars.entdebugclient = kEntDebugFacing;
    displayEntDebugLines();
    EXPECT_EQ(linesOf(0xffff0000u), 1);
    EXPECT_EQ(linesOf(0xffffffffu), 1);
}

TEST_F(EntDebugView, TheTargetsPathItemsAndRelatedEntities) {
    Entity* target = entity(7, kEntKindCritter, 0, 0, 0);
    g_pickTarget = target;
    static Entity* hurt = nullptr;
    // Assigned apart from its declaration: a static's initialiser runs once, so a repeated run in
    // the same process would keep the pointer to an old entity. It is static so that the lambda
    // can read it without a capture.
    hurt = entity(8, kEntKindCritter, 5, 0, 0);
    entDebugHooks().hitPoints = [](const Entity* e, float* hp, float* maxHp) {
        *hp = 5;
        *maxHp = 10;
        // The numbers are written even for an entity without a character, so the caller must go by
        // the result and not by the values.
        return e == hurt;  // only it has a character
    };
    devtest::EntityBlock block;
    block.points = {{0, 0, 0, false, false, false, false, 0, 0},
                    {10, 0, 0, true, false, true, true, 3, 1},
                    {20, 0, 0, false, true, false, false, 0, 0}};
    block.labelled = {{0xff112233u, 1, 1, 1, "a"}, {0xff112233u, 2, 2, 2, "b"}};
    block.lines = {{3, 3, 3, 0xff445566u}};
    // Only 8 is in the entity table with hit points; 9 was not created here and 0 names no entity.
    // One line is therefore expected, in the half-health yellow of 5 out of 10.
    block.related = {8, 9, 0};
    debugInfo(target, block);
    displayEntDebugLines();
    EXPECT_EQ(linesOf(0x8044ff55u), 3) << "a post at each point";
    // The flat first segment: two lines; the raised second one: a box of four.
    EXPECT_EQ(linesOf(0x80ff4455u), 6);
    // Items are joined one to the next, so two items give one line and a single item would give
    // none.
    EXPECT_EQ(linesOf(0xff8866ffu), 1) << "the second item joined to the first";
    EXPECT_EQ(linesOf(0xff445566u), 2) << "the line item: its stroke and the line from the target";
    EXPECT_EQ(linesOf(0x80ffff00u), 1) << "one related entity with a character, at half health";
}

TEST_F(EntDebugView, TheDebugPowersAreaByItsEffectArea) {
    Entity* player = entity(1, kEntKindPlayer, 0, 0, 0);
    setVec3(player->mat[2], 0, 0, 1);
    world().controlled = player;
    static EntDebugPowerArea area;
    // The static keeps its contents between runs in one process, so it is set back to the defaults
    // first.
    area = EntDebugPowerArea{};
    area.templateRadii[0] = 30;
    area.templateRadiusCount = 1;
    entDebugHooks().powerArea = [](const BasePower*, EntDebugPowerArea* out) {
        *out = area;
        return true;
    };
    // The power itself is opaque here: any non-null reference makes it the debug power.
    EntCharacterServices saved = entSvcCharacter();
    EntCharacterServices chars = saved;
    // The replaced reader takes nothing from the packet, so an empty one will do below. The
    // pointer it returns is not a real power; the powerArea hook ignores its argument, so nobody
    // looks behind it.
    chars.basePowerReceive = [](Packet*) { return reinterpret_cast<const BasePower*>(&area); };
    entSvcSetCharacter(chars);
    Packet* p = pktCreate(__FILE__, __LINE__);
    entDebugReceivePower(p, 178);
    pktFree(p);
    // Restored as soon as the power has been received; the displays then go through the powerArea
    // hook.
    entSvcSetCharacter(saved);

    // The segment count follows the radius, held within 12..100: 50 gives 50 triangles, the
    // template's 30 gives 30 lines, 0.5 and 0 give 12, and the cone's 200 gives 100.
    struct Case {
        int area;
        float range;
        int triangles, ringLines;
    } cases[] = {
        {kEntDebugAreaSphere, 50, 50, 30},  // a disc of the range, the template's ring
        {kEntDebugAreaLocation, 0.5f, 12, 0},
        {kEntDebugAreaCharacter, 0, 0, 12},  // the radius (0): the fewest segments
        {kEntDebugAreaCone, 200, 0, 100 + 30},
    };
    for (const Case& c : cases) {
        debugPrimDiscard();
        area.effectArea = c.area;
        area.range = c.range;
        area.arc = 3.14159265f / 2;
        displayDebugPowerArea();
        EXPECT_EQ(int(prims(RDRCMD_DRAW_TRIANGLE_3D).size()), c.triangles) << c.area;
        EXPECT_EQ(linesOf(0xff44ff55u), c.ringLines) << c.area;
    }
    // The cone's sides at half the arc either way of the facing.
    std::vector<Prim> yellow;
    // Each case discards the batch before it draws, so what is left after the loop belongs to the
    // last one, the cone.
    for (const Prim& pr : prims(RDRCMD_DRAW_LINE_3D))
        if (pr.p.color1 == 0xffffff00u) yellow.push_back(pr);
    ASSERT_EQ(yellow.size(), 3u);
    // The arc is 90 degrees, so each side stands 45 from the facing along +z and ends 141.4 units
    // out on both axes. The absolute value leaves open which side comes first; the last check
    // demands that they mirror each other.
    EXPECT_NEAR(std::fabs(yellow[1].p.x2), 200 * std::sqrt(0.5f), 1e-3);
    EXPECT_NEAR(yellow[1].p.z2, 200 * std::sqrt(0.5f), 1e-3);
    EXPECT_NEAR(yellow[1].p.x2, -yellow[2].p.x2, 1e-3);

    debugPrimDiscard();
    area.effectArea = kEntDebugAreaBox;
    setVec3(area.boxSize, 2, 3, 4);
    displayDebugPowerArea();
    // A box has 12 edges; drawn face by face, each edge appears twice.
    EXPECT_EQ(linesOf(0xffff0f0fu), 24) << "six faces of four";
    // Forgets the received power, which points at this test's static and not at a power.
    entDebugReceiveResetForTests();
}

TEST_F(EntDebugView, TheLowerSubsystemsHooksAnswerThroughTheirTables) {
    // Copied before the install call, which puts the debug hooks into these tables; a copy taken
    // later would bring them back instead of removing them.
    const EntLookUiServices savedLook = entLookUi();
    const EntPartHooks savedParts = entParts();
    const EntDevServices savedDev = entSvcDev();
    const int savedNetFx = g_gameVars.netfxdebug, savedFloaters = g_gameVars.netfloaters;
    const int savedControl = g_controlState.settings.controldebug;
    entDebugDisplaysInstall();

    // The per-frame flags the main loop clears, keeping the last frame's control flag.
    entDebugViewState().textDrawn = true;
    entDebugMouseOverControl = true;
    svcEntities().clearDebugFlag();
    EXPECT_FALSE(entDebugViewState().textDrawn);
    EXPECT_TRUE(entDebugViewState().overControl);
    entDebugMouseOverControl = false;
    svcEntities().clearDebugFlag();
    EXPECT_FALSE(entDebugViewState().overControl);

    // The network-effects print follows the debug entity while "netfxdebug" is on.
    Entity* e = entity(5, kEntKindCritter, 0, 0, 0);
    Entity* other = entity(6, kEntKindCritter, 0, 0, 0);
    // Two conditions must hold together: the entity is the chosen one, and netfxdebug is on. The
    // checks below leave out one at a time.
    entNetFxDebug().entity = e;
    EXPECT_FALSE(entLookUi().debugFollows(e));
    g_gameVars.netfxdebug = 1;
    EXPECT_TRUE(entLookUi().debugFollows(e));
    EXPECT_FALSE(entLookUi().debugFollows(other));
    entNetFxDebug().entity = nullptr;

    // The update-size floaters.
    g_gameVars.netfloaters = 0;
    EXPECT_FALSE(entSvcDev().entityNetDebug());
    g_gameVars.netfloaters = 1;
    EXPECT_TRUE(entSvcDev().entityNetDebug());

    // The sequencer's state dump for the selected entity, once per change.
    static std::vector<std::string> dumped;
    dumped.clear();
    seqDebugSetPrintHook([](int, const char* text) { dumped.emplace_back(text); });
    static EntType type{};
    static char typeName[] = "veraviri_guard";
    type.name = typeName;
    e->seq->type = &type;
    // The selection is just a part of the type's name "veraviri_guard", so a whole name is not
    // needed to pick an entity.
    seqDebugSetSelection("veraviri", true);
    entParts().seqDebugOverlay(e);
    // Taken after the first dump. The same entity in the same state and the unselected one must
    // then add nothing.
    const size_t once = dumped.size();
    entParts().seqDebugOverlay(e);
    entParts().seqDebugOverlay(other);
    seqDebugResetForTests();
    e->seq->type = nullptr;
    bool noBits = false;
    for (const std::string& s : dumped) noBits |= s.find("NO BITS SET") != std::string::npos;
    // Proves that the first call did print something; without it, the comparison of counts would
    // also pass with nothing dumped at all.
    EXPECT_TRUE(noBits);
    EXPECT_EQ(dumped.size(), once) << "the same state is not dumped again";

    // A prediction miss marks both positions with "controldebug" (the program hands the misses
    // and the follow text over; tests/program reaches them through player movement).
    const Vec3 server = {0, 0, 0}, client = {3, 0, 4};
    g_controlState.settings.controldebug = 0;
    entDebugControlMissed(3, 4500, server, client);
    EXPECT_EQ(entDebugLineCount(), 0);
    g_controlState.settings.controldebug = 4;
    entDebugControlMissed(3, 4500, server, client);
    EXPECT_EQ(entDebugLineCount(), 1);
    ASSERT_EQ(entDebugTextCount(), 1);
    EXPECT_STREQ(entDebugTextAt(0)->text, "3 : 5.00");
    EXPECT_FLOAT_EQ(entDebugTextAt(0)->position[0], 1.5f);
    const std::string banner = entDebugMissedBanner(3, 4500, server, client);
    EXPECT_NE(banner.find("*********************************** missed     3 ************************************\n"),
              std::string::npos);
    EXPECT_NE(banner.find("* abs_time:   4500\n"), std::string::npos);
    EXPECT_NE(banner.find("* diff:       5.000000\n"), std::string::npos);
    // The banner opens with a full row of 85 asterisks; with the line break that is the 86
    // characters compared.
    EXPECT_EQ(banner.substr(0, 86), std::string(85, '*') + "\n");

    // The follow step's lines, while entity debugging is on.
    debugTextClear();
    // SetUp left the server's flag on, so this shows that the follow text goes by entdebugclient
    // and not by that flag.
    g_gameVars.entdebugclient = 0;
    entDebugFollowText(2, "dist: 4.000000");
    EXPECT_EQ(debugTextCount(), 0);
    g_gameVars.entdebugclient = 1;
    entDebugFollowText(2, "dist: 4.000000");
    ASSERT_EQ(debugTextCount(), 1);
    // An entry holds an offset into one shared buffer, so its text is valid until the buffer is
    // cleared or refilled.
    EXPECT_STREQ(debugTextBuffer() + debugTextEntries()[0].textOffset, "dist: 4.000000");
    debugTextClear();

    g_controlState.settings.controldebug = savedControl;
    g_gameVars.netfxdebug = savedNetFx;
    g_gameVars.netfloaters = savedFloaters;
    entLookSetUi(savedLook);
    entSetPartHooks(savedParts);
    entSvcSetDev(savedDev);
}

}  // namespace
