// Path-search recordings from hand-encoded packets (frames, linking, caps, the panel's steps and
// switches, the 3-D lines of a frame) and the beacon debug lines with their buttons, each also
// reached through the map server's debug command and the overlay passes.
#include "devtools/astardebug.h"

#include "devtools/viewerfixture.h"
#include "devtools/viewerwriter.h"

#include <cstdlib>
#include <fstream>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/serverdebug.h"
#include "core/earray.h"
#include "devtools/install.h"
#include "renderthread/rdrcmd.h"
#include "ui/uihooks.h"

namespace {

using devtest::AStarRecordingIn;
using devtest::Prim;
using devtest::world;

class AStarDebug : public devtest::ViewerFixture {
protected:
    // The base fixture is set up first and torn down last, so the viewer's surroundings exist
    // whenever the recording and the beacon lines are reset.
    void SetUp() override {
        ViewerFixture::SetUp();
        aStarResetForTests();
        // A fixed number in place of a random one makes the colour of the target line predictable:
        // 0x123456 shows up as 0xff123456 in the drawing test.
        aStarSetRandom([] { return 0x123456u; });
        beaconDebugLinesClear();
        // These settings belong to the whole program and some tests change them, so they are saved
        // here and restored afterwards.
        savedSee_ = g_gameVars.seeEverything;
        savedRadius_ = g_gameVars.beaconRadius;
        savedLook_ = g_canLook;
    }
    void TearDown() override {
        aStarResetForTests();
        beaconDebugLinesClear();
        g_gameVars.seeEverything = savedSee_;
        g_gameVars.beaconRadius = savedRadius_;
        g_canLook = savedLook_;
        ViewerFixture::TearDown();
    }
    // Takes the same way as a recording from the server: it is encoded into a packet, turned into
    // a received one and read back. The caller frees the packet after the read.
    static void receive(const AStarRecordingIn& r) {
        Packet* in = received([&](Packet* out) { devtest::writeAStarRecording(out, r); });
        aStarRecordingReceive(in);
        pktFree(in);
    }
    // The pointer leads into the live recording and is good only until that recording is replaced
    // or cleared.
    static AStarRecordingSet* frameAt(int i) { return aStarRecording().frames[i]; }
    static int frames() { return eaSize(&aStarRecording().frames); }
    // A frame of the recording with the mouse at a window pixel near the panel.
    void frame(int x, int y, bool click = false) {
        // The mouse is placed before the draw, because the panel decides during drawing whether it
        // is in view and which button was clicked.
        mouseAt(x, y, click);
        displayAStarRecording();
    }
    // Keeps the order in which the lines were drawn and leaves out triangles and everything else.
    static std::vector<Prim> lines3D() {
        std::vector<Prim> out;
        for (const Prim& p : prims())
            if (p.id == RDRCMD_DRAW_LINE_3D) out.push_back(p);
        return out;
    }
    int savedSee_ = 0;
    float savedRadius_ = 0;
    int savedLook_ = 0;
};

// ---- Receiving and linking

TEST_F(AStarDebug, ReadsBlocksTargetAndFramesAndStandsOnTheLast) {
    receive(devtest::sampleAStar());
    const AStarRecording& r = aStarRecording();
    ASSERT_EQ(eaSize(&r.blocks), 2);
    EXPECT_EQ(eaSize(&r.blocks[0]->points), 2);
    EXPECT_FLOAT_EQ(r.blocks[1]->top, 12);
    EXPECT_FLOAT_EQ(r.target[0], 100);
    ASSERT_EQ(frames(), 3);
    // Frames count from 0, so the last of three is 2.
    EXPECT_EQ(r.current, 2);
    const AStarRecordingSet* f = frameAt(1);
    EXPECT_EQ(f->index, 1);
    EXPECT_EQ(f->costSoFar, 10);
    EXPECT_EQ(f->connectionCount, 2);
    ASSERT_EQ(eaSize(&f->connections), 2);
    const AStarConnectionInfo* c = f->connections[0];
    EXPECT_EQ(c->ids[0], 3);
    EXPECT_EQ(c->ids[1], 5) << "the second 24-bit field is the second id";
    EXPECT_EQ(c->ids[2], 7) << "the first 24-bit field is the third id";
    ASSERT_EQ(eaSize(&f->points), 2);
    EXPECT_FLOAT_EQ(f->points[0]->extra[1], 3);
    // Each point leads back to its frame, so a frame may not be freed or moved without its points.
    EXPECT_EQ(f->points[0]->owner, f);
    EXPECT_FLOAT_EQ(frameAt(2)->points[0]->extra[0], 0) << "absent extras are 0";
}

TEST_F(AStarDebug, RecordingsCutShortOrPastACapAreRefusedWhole) {
    // A good recording is shown first. Each bad packet must then leave it untouched, which is why
    // the checks look for its three frames and its target.
    receive(devtest::sampleAStar());
    struct Case {
        const char* what;
        void (*write)(Packet*);
    };
    const Case cases[] = {
        {"block points past the cap",
         [](Packet* p) {
             // A 1 bit announces a block, then come four floats and the number of points. The
             // number alone is past the cap, so the packet ends there: it must be refused before
             // any point is read or room made for it.
             pktSendBits(p, 1, 1);
             devtest::writeF32s(p, {0, 0, 0, 1});
             pktSendBitsPack(p, 8, kAStarPointsMax + 1);
         }},
        {"cut inside a frame",
         [](Packet* p) {
             // A 0 bit ends the blocks and three floats give the target, so the reader has already
             // taken in valid data when the frame breaks off. A reader that stored values as it
             // went would have changed the shown target by then.
             pktSendBits(p, 1, 0);
             devtest::writeF32s(p, {1, 2, 3});
             pktSendBits(p, 1, 1);
             pktSendBitsPack(p, 10, 1);
             pktSendBitsPack(p, 10, 2);
             pktSendBitsPack(p, 10, 3);
             pktSendBits(p, 1, 1);
             pktSendBits(p, 1, 0);
             // The packet ends after this float, in the middle of the frame.
             pktSendF32(p, 4);
         }},
        {"frame points past the cap",
         [](Packet* p) {
             pktSendBits(p, 1, 0);
             devtest::writeF32s(p, {1, 2, 3});
             pktSendBits(p, 1, 1);
             pktSendBitsPack(p, 10, 0);
             pktSendBitsPack(p, 10, 0);
             pktSendBitsPack(p, 10, 0);
             pktSendBits(p, 1, 0);
             // The loop includes kAStarPointsMax itself and so writes one point too many. Each
             // point has its own 1 bit in front, so all of them are sent, unlike the block's
             // points above.
             for (int i = 0; i <= kAStarPointsMax; ++i) {
                 pktSendBits(p, 1, 1);
                 devtest::writeF32s(p, {0, 0, 0, 0});
                 pktSendBits(p, 1, 0);
             }
         }},
    };
    for (const Case& c : cases) {
        Packet* in = received(c.write);
        // Called directly and not through receive(), which can only encode well-formed recordings.
        aStarRecordingReceive(in);
        pktFree(in);
        EXPECT_EQ(frames(), 3) << c.what << ": the shown recording stays";
        EXPECT_FLOAT_EQ(aStarRecording().target[0], 100) << c.what;
    }
}

TEST_F(AStarDebug, FramesLinkToParentChildrenAndConnectionsOnce) {
    receive(devtest::sampleAStar());
    AStarRecordingSet* first = frameAt(0);
    // Links are worked out for one frame at a time, when asked for; receiving a recording does not
    // have to make them all.
    aStarRecordingLink(first);
    EXPECT_EQ(first->parent, nullptr) << "a frame of one point has no parent";
    ASSERT_EQ(eaSize(&first->children), 1);
    // Only the next frame is a child of the first. Frame 2 hangs from frame 1, as the checks below
    // show.
    EXPECT_EQ(first->children[0], frameAt(1));

    AStarRecordingSet* f = frameAt(1);
    aStarRecordingLink(f);
    EXPECT_EQ(f->parent, first);
    ASSERT_EQ(eaSize(&f->children), 1);
    EXPECT_EQ(f->children[0], frameAt(2));
    EXPECT_EQ(f->connections[0]->linked, first) << "the latest frame standing where it leads";
    EXPECT_EQ(f->connections[1]->linked, nullptr) << "leads where no frame stands";
    // A second call must not add the child again, as a frame shown repeatedly would otherwise
    // gather duplicates.
    aStarRecordingLink(f);
    EXPECT_EQ(eaSize(&f->children), 1) << "linked once";

    // With the list shown, frame 2 draws: the linked connection white to green from frame 0's
    // raised first point, the other red to its own position.
    aStarRecordingView().current = 1;
    // The connection lines belong to the list, so it has to be on for them to be drawn.
    aStarRecordingView().showList = true;
    frame(900, 700);
    bool linked = false, red = false, child = false;
    // Each flag is set when any line matches, because the frame's own lines are among these too.
    // color1 is the colour at the line's start and color2 the one at its end, with a first byte of
    // 0x80 making the line half transparent.
    for (const Prim& p : lines3D()) {
        linked |= p.p.color1 == 0x80ffffffu && p.p.color2 == 0x8000ff00u && p.p.x1 == 0 && p.p.x2 == 10;
        red |= p.p.color1 == 0x80ff0000u && p.p.x2 == 500 && p.p.z2 == 500;
        child |= p.p.color2 == 0x80ff8000u && p.p.x1 == 20;
    }
    EXPECT_TRUE(linked);
    EXPECT_TRUE(red);
    EXPECT_TRUE(child);
    // The panel counts frames from 1, so the parent with index 0 reads "1".
    EXPECT_TRUE(textShown("parent: 1"));
    EXPECT_TRUE(textShown("1/3: 5, 7"));
    EXPECT_TRUE(textShown("0/1: 2, 0"));
}

// ---- Drawing and the panel

TEST_F(AStarDebug, AFrameDrawsItsPointsOutlineAndTargetLine) {
    // The mouse is near the panel, so if nothing appears it is for want of a recording and not
    // because the panel has slid away.
    frame(512, 30);
    EXPECT_TRUE(prims().empty()) << "no recording: nothing drawn";
    EXPECT_EQ(entDebugRunCount(), 0) << "and no panel";

    receive(devtest::sampleAStar());
    aStarRecordingView().current = 1;
    frame(512, 30);
    const std::vector<Prim> p = prims();
    int stalks = 0, magenta = 0, outline = 0, triangles = 0, target = 0;
    // The lines are told apart by colour, with a height or a position added where that is needed
    // to pin the line down.
    for (const Prim& q : p) {
        if (q.id == RDRCMD_DRAW_TRIANGLE_3D) ++triangles;
        if (q.id != RDRCMD_DRAW_LINE_3D) continue;
        stalks += q.p.color1 == 0xffff0000u && q.p.y2 - q.p.y1 == 5;
        if (q.p.color1 == 0xffff00ffu) {
            ++magenta;
            EXPECT_FLOAT_EQ(q.p.y2, 1.1f) << "raised to w + 0.1";
        }
        outline += q.p.color1 == 0xff0000ffu;
        // The fixed random number with full opacity, on a line that starts at the target's x of
        // 100.
        target += q.p.color1 == 0xff123456u && q.p.x1 == 100;
    }
    EXPECT_EQ(stalks, 2);
    EXPECT_EQ(magenta, 2);
    EXPECT_EQ(outline, 4) << "the first point's extras raise an outline to the second";
    EXPECT_EQ(triangles, 2);
    EXPECT_EQ(target, 1);
    EXPECT_TRUE(textShown("Frame: "));
    // Distances are measured from the current frame: the target is at 100 and the frame at 10.
    EXPECT_TRUE(textShown("90 "));  // to target: 100 - 10

    // Blocks: joined to the previous at the positions and tops, a stalk each, a line per point.
    aStarRecordingView().showBlocks = true;
    frame(512, 30);
    int joins = 0, perPoint = 0;
    for (const Prim& q : lines3D()) {
        // The joins between blocks come in two colours, one at the positions and one at the tops,
        // and are added into one count. Two blocks have one gap between them, hence one of each.
        joins += q.p.color2 == 0xffff0000u && q.p.x2 == 20 && q.p.color1 == 0xffffffffu;
        joins += q.p.color2 == 0xff00ff66u;
        perPoint += q.p.color2 == 0xc000ff00u;
    }
    EXPECT_EQ(joins, 2);
    EXPECT_EQ(perPoint, 2);
}

TEST_F(AStarDebug, StepsOfAHundredStopAtTheEndsAndTheButtonsHideThere) {
    // Sixty frames, fewer than one step of a hundred, so any such step has to stop at an end.
    receive(devtest::sampleAStar(60));
    AStarRecording& v = aStarRecordingView();
    // An index, shown on the panel as frame 50.
    v.current = 49;
    frame(260, 20, true);  // "100 <<"
    EXPECT_EQ(v.current, 0) << "frame 50 back 100 is frame 1";
    // Drawn once more without a click: the buttons on offer are judged from the frame that is
    // current now, after the step.
    frame(512, 30);
    EXPECT_FALSE(textShown("100 <<")) << "not offered at the first frame";
    v.current = 49;
    frame(670, 20, true);  // ">> 100"
    // The last index of 60 frames, not 149.
    EXPECT_EQ(v.current, 59);
    frame(512, 30);
    EXPECT_FALSE(textShown(">> 100"));
    EXPECT_TRUE(textShown("100 <<"));

    // Far from the mouse the panel slides down out of view.
    frame(512, 760);
    EXPECT_FALSE(textShown("Clear"));
}

TEST_F(AStarDebug, OffSwitchesTheServerOffAndClearFreesAtTheFramesEnd) {
    receive(devtest::sampleAStar());
    frame(457, 20, true);  // "^1Off"
    // Closing the panel is not enough, as the server would go on sending recordings, so the
    // commands that stop it have to go out as well.
    EXPECT_TRUE(commandRun("beaconpathdebug 0"));
    EXPECT_TRUE(commandRun("setdebugentity 0"));
    EXPECT_EQ(frames(), 0);

    // Off freed the recording, so a new one is needed before Clear can be tried, and again after
    // Clear.
    receive(devtest::sampleAStar());
    frame(380, 20, true);  // "^7Clear"
    // The click is handled while the frame is being drawn from the recording. The freeing has to
    // wait until the drawing is over, so this frame is complete and only the next finds nothing.
    EXPECT_FALSE(prims().empty()) << "the frame was drawn";
    EXPECT_EQ(frames(), 0);

    receive(devtest::sampleAStar());
    frame(540, 20, true);  // "Block ON"
    EXPECT_TRUE(aStarRecording().showBlocks);
    frame(220, 80, true);  // "Show"
    EXPECT_TRUE(aStarRecording().showList);
}

// ---- Beacon debug lines

TEST_F(AStarDebug, BeaconLinesNearThePlayerWithTheirSwitches) {
    // With the player at x = 0, a line's start x is its distance: 100 lies within the radius of
    // 250 and 300 does not.
    player_.mat[3][0] = 0;
    beaconDebugLineNew()->start[0] = 100;  // near
    BeaconDebugLine* far = beaconDebugLineNew();
    far->start[0] = 300;
    beaconDebugLines()[0]->startColor = 0xff00ff00u;
    // Starts off so that the click further down can be seen to turn it on.
    beaconLineSwitches().culling = false;
    auto drawn = [&] {
        // Throws away what earlier calls drew, so the count covers this call alone.
        debugPrimDiscard();
        displayBeaconDebugLines();
        return lines3D().size();
    };
    g_gameVars.beaconRadius = 250;
    g_gameVars.seeEverything = 0;
    EXPECT_EQ(drawn(), 0u) << "see_everything bits 1 and 2 are off";
    // The value 2 is bit 1 alone, and one of the two bits is enough to show the lines.
    g_gameVars.seeEverything = 2;
    EXPECT_EQ(drawn(), 1u) << "within the radius of 250 only";
    EXPECT_EQ(lines3D()[0].p.color1, 0xff00ff00u);
    // The far line at 300 comes within reach, and the radius is read anew for each draw.
    g_gameVars.beaconRadius = 400;
    EXPECT_EQ(drawn(), 2u);
    g_canLook = 1;
    EXPECT_EQ(drawn(), 0u) << "not while the mouse steers the camera";
    // This switch lifts the rule above, while g_canLook is still 1.
    beaconLineSwitches().showOnMouse = true;
    EXPECT_EQ(drawn(), 2u);

    // The buttons: "Show Lines" sets bit 2, "Clear Lines" frees them all.
    g_canLook = 0;
    mouseAt(512, 105, true);
    displayBeaconDebugButtons();
    // 2 was set already and bit 2 adds 4, so the earlier setting is kept.
    EXPECT_EQ(g_gameVars.seeEverything, 6);
    mouseAt(512, 75, true);
    displayBeaconDebugButtons();
    EXPECT_TRUE(beaconLineSwitches().culling);
    mouseAt(512, 15, true);
    displayBeaconDebugButtons();
    EXPECT_EQ(beaconDebugLineCount(), 0);
    // The same place without a click. The text left from the drawing before does not count: with
    // no lines there is nothing to draw.
    mouseAt(512, 15, false);
    displayBeaconDebugButtons();
    EXPECT_EQ(entDebugRunCount(), 0) << "no lines: no buttons";
}

// ---- Through the tables below

TEST_F(AStarDebug, InstalledIntoTheDebugCommandAndTheOverlayPasses) {
    // devtoolsInstall writes into tables shared by the whole program, so all three are saved and
    // put back at the end. The checks in between are EXPECTs, which do not leave the test early
    // and skip that.
    const DevToolsServices saved = svcDevTools();
    const EntDebugSteps savedSteps = entDebugSteps();
    const UiDevHooks savedUi = uiDevHooks();
    devtoolsInstall();
    EXPECT_EQ(entDebugSteps().aStarRecording, &displayAStarRecording);
    EXPECT_EQ(entDebugSteps().beaconLines, &displayBeaconDebugLines);
    EXPECT_EQ(entDebugSteps().beaconDebugButtons, &displayBeaconDebugButtons);

    Packet* in = received([](Packet* out) {
        // The name comes first in the packet, as it is what the receiver chooses the reader by.
        // The rest is the recording exactly as the direct tests send it.
        pktSendString(out, kDebugCmdAStarRecording);
        devtest::writeAStarRecording(out, devtest::sampleAStar());
    });
    commReceiveDebugCmd(in);
    pktFree(in);
    EXPECT_EQ(frames(), 3);

    frameReset();
    debugPrimDiscard();
    // Set directly and without a click, low in the window and away from the panel, since only the
    // 3-D lines matter here.
    world().mouseX = 512;
    world().mouseY = 740;
    displayDebug3D();
    EXPECT_FALSE(lines3D().empty()) << "the 3-D pass draws the current frame";

    // With the interface asking the overlays whether they hold the mouse, a debug button still
    // takes its own click: "^1Off" frees the recording.
    frame(457, 20, true);
    EXPECT_TRUE(commandRun("beaconpathdebug 0"));
    EXPECT_EQ(frames(), 0);
    EXPECT_TRUE(uiDevHooks().debugMenuOwnsMouse()) << "and the interface is kept off the mouse";

    svcSetDevTools(saved);
    entDebugSteps() = savedSteps;
    uiSetDevHooks(savedUi);
}

// The seeds of fuzz/corpus/astar_recording, written by VTR_DEVTOOLS_SEED_DIR=<fuzz/corpus>.
TEST_F(AStarDebug, EverySeedIsReadWhole) {
    // Null when the variable is not set. The test then writes no files and only checks that each
    // seed is read.
    const char* dir = std::getenv("VTR_DEVTOOLS_SEED_DIR");
    // Besides full recordings there is an empty one, with neither blocks nor frames, which must be
    // read as valid and leave no frames behind.
    const std::pair<const char*, AStarRecordingIn> seeds[] = {
        {"three_frames", devtest::sampleAStar()}, {"one_frame", devtest::sampleAStar(1)}, {"empty", AStarRecordingIn{}}};
    for (const auto& [name, rec] : seeds) {
        Packet* out = pktCreate(__FILE__, __LINE__);
        devtest::writeAStarRecording(out, rec);
        if (dir) {
            // The astar_recording folder has to exist already, because an ofstream creates files
            // but not directories.
            std::ofstream file(std::string(dir) + "/astar_recording/" + name, std::ios::binary);
            // The length is in bits and is rounded up to whole bytes, so 13 bits are written as 2
            // bytes and the last bits are not lost.
            file.write(reinterpret_cast<const char*>(out->stream.data),
                       std::streamsize((out->stream.bitLength + 7) / 8));
        }
        // The packet just written is copied into a received one, because reading is done from that
        // side.
        Packet* in = vtrtest::receivedCopy(out);
        aStarRecordingReceive(in);
        // Reading stops exactly at the end: bits left over would mean that writer and reader
        // disagree about the format, even if the frame count came out right.
        EXPECT_EQ(pktReadBitPosition(in), in->stream.bitLength) << name;
        EXPECT_EQ(frames(), int(rec.frames.size())) << name;
        pktFree(in);
        pktFree(out);
    }
}

}  // namespace
