// The launcher's pipe and staged data: the messages and what they change, a conversation with a
// fixture launcher over the pipe, stages advancing as their archives arrive, the archive
// filter, the maps each stage allows, and the stage report.
#include "app/launcher.h"

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "app/startup.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "file/gamefolder.h"
#include "file/pig.h"
#include "net/packet.h"
#include "platform/msgpipe.h"
#include "support/errorcapture.h"
#include "support/lockfolder.h"
#include "support/packetcopy.h"
#include "support/pigwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Feeds launcher messages to the staged-data code and compares the state, the answers and the
// service calls that follow. The doubles write to g_calls or read the globals here, and the
// fixture resets them before each test. Messages go in either directly through lwcHandleMessage or
// over a real local socket, where LWC_Tick picks them up. Time comes from fakeClock, so a test
// moves g_now forward by hand to let a stage's second pass.
uint32_t g_now = 1000;
uint32_t fakeClock() { return g_now; }

// The doubles' calls as text, in call order. Some tests compare the whole list, so an additional
// call or a changed order fails them.
std::vector<std::string> g_calls;
bool g_browserBusy = false;
LauncherPlayerIds g_player{};
bool g_havePlayer = false;

// The lambdas capture nothing, since the service tables hold plain function pointers; whatever a
// double has to remember or answer therefore lives in the globals above.
void installDoubles() {
    SoundServices sound{};
    sound.reloadData = [] { g_calls.push_back("sound reload"); };
    svcSetSound(sound);
    AnimationServices anim{};
    anim.stagedTricksLoad = [](int stage) { g_calls.push_back("tricks " + std::to_string(stage)); };
    anim.clearGeoNameCache = [] { g_calls.push_back("geo names"); };
    svcSetAnimation(anim);
    FrontendServices front{};
    front.webBrowserBusy = [] { return g_browserBusy; };
    svcSetFrontend(front);
    WidgetServices widgets{};
    widgets.dialogOk = [](const char* text) { g_calls.push_back(std::string("dialog ") + text); };
    svcSetWidgets(widgets);
    EntityServices ents{};
    ents.playerLauncherStage = [](LauncherPlayerIds* out) {
        *out = g_player;
        return g_havePlayer;
    };
    // Writes into the record that playerLauncherStage hands out, so the next read sees the stage
    // just stored.
    ents.setPlayerLauncherStage = [](int stage) { g_player.stage = stage; };
    svcSetEntities(ents);
}

class Launcher : public vtrtest::GameFolder {
protected:
    void SetUp() override {
        (void)vtrtest::kLockRuntimeIsolated;
        GameFolder::SetUp();
        svcResetAll();
        lwcResetForTests();
        g_now = 1000;
        // Set after lwcResetForTests, the same order the message table repeats for each of its
        // cases.
        lwcSetClockForTests(&fakeClock);
        g_calls.clear();
        g_browserBusy = false;
        g_havePlayer = false;
        g_player = {};
        g_gameVars.lwcdebug = 0;
        installDoubles();
    }
    void TearDown() override {
        // A test that closes its end itself sets peer back to -1; otherwise this would close a
        // descriptor number that may belong to something else by then.
        if (peer >= 0) ::close(peer);
        lwcResetForTests();
        svcResetAll();
        GameFolder::TearDown();
    }
    // lwcStart with its console lines kept out of the test's output.
    void startQuietly() {
        testing::internal::CaptureStdout();
        lwcStart();
        testing::internal::GetCapturedStdout();
    }
    // The ASSERT lines here and in say() leave just the helper when they fail, and the test body
    // goes on.
    void connectLauncher() {
        char path[sizeof(sockaddr_un::sun_path)];
        ASSERT_TRUE(platMsgPipePath(kLwcPipeName, path, sizeof path));
        // SOCK_SEQPACKET keeps message borders: one send is one receive at the other end, so
        // several messages can wait in the socket without running together.
        peer = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
        ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    void say(const std::string& text) {
        // The terminating zero is sent too, so "END" travels as 4 bytes. MSG_NOSIGNAL turns a
        // write to a closed pipe into an error return instead of a SIGPIPE that would end the test
        // program.
        ASSERT_EQ(::send(peer, text.c_str(), text.size() + 1, MSG_NOSIGNAL), ssize_t(text.size() + 1));
    }
    // The launcher's next answer, or "" when none is waiting.
    std::string answer() {
        char buf[256];
        // MSG_DONTWAIT makes an empty socket return -1 at once instead of blocking the test.
        ssize_t n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT);
        // Drops the terminating zero: "reply Veraviri" arrives as 15 bytes and becomes 14
        // characters.
        return n > 0 ? std::string(buf, std::size_t(n - 1)) : "";
    }
    std::string tick() {
        testing::internal::CaptureStdout();
        LWC_Tick();
        return testing::internal::GetCapturedStdout();
    }
    int peer = -1;
};

TEST_F(Launcher, ProgressMessagesSetTheStagesAndFractionsAndOutOfRangeOnesAreIgnored) {
    struct Case {
        const char* message;
        int desired;                 // afterwards, from desired 1 at stage 1
        float nextFraction;          // -1: unchanged (0)
        double nextEnd;              // seconds after now; -1 unchanged
        float totalFraction;
    };
    // The fractions show how a stage is split: downloading fills the first 0.9 and applying the
    // last tenth. Downloading at 50 gives 0.5 * 0.9 = 0.45, and applying at 50 gives 0.9 + 0.5 *
    // 0.1 = 0.95. A stage still being downloaded makes the one before it the desired stage (3
    // gives 2), while one applied to 100 is desired itself.
    const Case cases[] = {
        {"Downloading Stage 3 - 50 10 of 20 ETA: 30", 2, 0.45f, 30, 0},
        {"downloading stage 2 - 10 1 of 2 ETA: 5", 1, 0.09f, 5, 0},  // the next stage: no change
        {"Downloading Stage 5 - 50 10 of 20 ETA: 30", 1, 0, -1, 0},
        {"Downloading Stage 3 - 50 0 of 20 ETA: 30", 1, 0, -1, 0},
        {"Downloading Stage 3 - 50 10 of 10240 ETA: 30", 1, 0, -1, 0},
        {"Downloading Stage 3 - 101 10 of 20 ETA: 30", 1, 0, -1, 0},
        {"Downloading Stage 3 - 50 10 of 20 ETA: -1", 1, 0, -1, 0},
        {"Downloading Stage 3 - nan 10 of 20 ETA: 30", 1, 0, -1, 0},
        {"Downloading Stage 3 - 50 10 of 20 ETA: inf", 1, 0, -1, 0},
        {"Downloading Stage 3 - 50 10 of 20", 1, 0, -1, 0},
        {"Applying Stage 4 - 100 ETA: 0", 4, 1.0f, -1, 0},
        {"Applying Stage 3 - 50 ETA: 3", 2, 0.95f, -1, 0},
        {"Applying Stage 1 - 50 ETA: 3", 1, 0, -1, 0},
        {"Total Progress - 25 ETA: 100", 1, 0, -1, 0.25f},
        {"TOTAL PROGRESS - 101 ETA: 1", 1, 0, -1, 0},
        {"Downloading Stage", 1, 0, -1, 0},
        {"END", 1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        lwcResetForTests();
        lwcSetClockForTests(&fakeClock);
        startQuietly();
        lwcHandleMessage(c.message);
        const LwcState* s = lwcState();
        EXPECT_EQ(s->desiredStage, c.desired) << c.message;
        EXPECT_NEAR(s->nextStageFraction, c.nextFraction, 1e-5) << c.message;
        // A negative nextEnd skips this comparison. Otherwise the end is an absolute time on the
        // fake clock: ETA 30 at 1000 gives 1030.
        if (c.nextEnd >= 0) {
            EXPECT_DOUBLE_EQ(s->nextStageEnd, g_now + c.nextEnd) << c.message;
        }
        EXPECT_NEAR(s->totalFraction, c.totalFraction, 1e-5) << c.message;
        // A message moves just the desired stage; the stage itself advances in LWC_Tick.
        EXPECT_EQ(s->stage, 1) << c.message;
    }
    lwcHandleMessage("Downloading Stage 3 - 50 10 of 20 ETA: 30");
    EXPECT_FLOAT_EQ(lwcState()->downloadedAmount, 10);
    EXPECT_FLOAT_EQ(lwcState()->downloadTotal, 20);

    g_gameVars.lwcdebug = 1;
    GraphicsServices graphics{};
    graphics.xyprint = [](int column, int row, uint32_t, const char* text) {
        // Keeps one row of the debug display, so the other rows don't have to be spelled out here.
        if (row == 7) g_calls.push_back(std::to_string(column) + " " + text);
    };
    svcSetGraphics(graphics);
    tick();
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls.back(), "10 LWC % Done Next Stage: 45.00%");
}

TEST_F(Launcher, TheLauncherIsAnsweredOverThePipeAndItsHangUpIsNoticed) {
    startQuietly();
    ASSERT_TRUE(lwcState()->pipeOpen);
    connectLauncher();
    say("echo Veraviri");
    say("END");
    say("Download Speed Check");
    // All three messages were sent before this tick, so a single tick has to accept the
    // connection, report it and work through the waiting messages in order.
    std::string out = tick();
    EXPECT_NE(out.find("Pipe connected\n"), std::string::npos);
    EXPECT_TRUE(lwcState()->connected);
    EXPECT_EQ(answer(), "reply Veraviri");
    EXPECT_EQ(answer(), "Download Fastest");
    EXPECT_EQ(answer(), "");  // END gets none

    g_browserBusy = true;
    say("Download Speed Check");
    tick();
    EXPECT_EQ(answer(), "Download Normal");
    EXPECT_EQ(lwcState()->downloadRate, kLwcRateNormal);

    ::close(peer);
    peer = -1;
    EXPECT_NE(tick().find("Pipe disconnected\n"), std::string::npos);
    EXPECT_FALSE(lwcState()->connected);
    // The pipe outlives its launcher: a second one can connect to the same path without another
    // lwcStart.
    connectLauncher();
    EXPECT_NE(tick().find("Pipe connected\n"), std::string::npos);
}

TEST_F(Launcher, StagesAdvanceOnceASecondWhileTheirArchivesAreFoundAndStageFourClosesThePipe) {
    put("piggs/bin.pigg", vtrtest::buildPig({{"bin/a.bin", "bin", false, -1}}));
    put("piggs/maps_stage1.pigg", vtrtest::buildPig({{"maps/one.txt", "1", false, -1}}));
    put("piggs/maps_stage2.pigg", vtrtest::buildPig({{"maps/two.txt", "2", false, -1}}));
    // Has no stage in its name, so it waits for stage 4.
    put("piggs/geometry.pigg", vtrtest::buildPig({{"geo/four.geo", "4", false, -1}}));
    startQuietly();
    start();
    EXPECT_EQ(read("maps/one.txt"), "1");
    EXPECT_EQ(read("maps/two.txt"), "<none>");
    EXPECT_EQ(read("geo/four.geo"), "<none>");
    EXPECT_TRUE(lwcIsStagedDataMissing());

    connectLauncher();
    say("Applying Stage 4 - 100 ETA: 0");
    tick();
    EXPECT_EQ(lwcState()->desiredStage, 4);
    EXPECT_EQ(lwcState()->stage, 1);  // not within the second the stage was asked for

    g_now += 2;
    tick();
    EXPECT_EQ(lwcState()->stage, 2);
    EXPECT_EQ(read("maps/two.txt"), "2");
    // One advance makes exactly these calls, in this order, with the new stage passed to the
    // tricks.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"sound reload", "tricks 2", "geo names"}));
    EXPECT_EQ(g_startup.launcherStage, 2);

    // No archive of stage 3: the stage is taken back and tried a second later.
    g_now += 2;
    // Stage 4 is wanted and geometry.pigg is there, but stage 3 can't be skipped.
    tick();
    EXPECT_EQ(lwcState()->stage, 2);
    put("piggs/maps_stage3.pigg", vtrtest::buildPig({{"maps/three.txt", "3", false, -1}}));
    // The failed try started a new second, so an archive that turns up inside it is not noticed
    // yet.
    tick();
    EXPECT_EQ(lwcState()->stage, 2);  // still within its second
    g_now += 2;
    tick();
    EXPECT_EQ(lwcState()->stage, 3);
    EXPECT_EQ(read("maps/three.txt"), "3");

    g_now += 2;
    std::string out = tick();
    EXPECT_NE(out.find("Pipe disconnected\n"), std::string::npos);
    EXPECT_EQ(read("geo/four.geo"), "4");
    EXPECT_FALSE(lwcState()->active);
    EXPECT_FALSE(lwcState()->pipeOpen);
    // Reaching stage 4 ends staging altogether: the state goes inactive with stage 0, and the
    // filter then lets any archive through.
    EXPECT_EQ(lwcState()->stage, 0);
    EXPECT_FALSE(lwcIsStagedDataMissing());
    EXPECT_EQ(lwcArchiveFilter("anything.pigg"), 1);
    EXPECT_EQ(g_calls.back(), "geo names");
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "tricks 4"), g_calls.end());
}

TEST_F(Launcher, TheArchiveFilterFollowsTheStage) {
    struct Case {
        const char* name;
        const char* allowedAt;  // stages 1..4 while active
    };
    // Base archive names match in any case and behind a path, but the stage suffix is
    // case-sensitive: "a_Stage2.pigg" counts as an ordinary archive and waits for stage 4.
    const Case cases[] = {
        {"bin.pigg", "1111"},       {"FONTS.PIGG", "1111"},     {"misc.pigg", "1111"},
        {"texts.pigg", "1111"},     {"a_stage1.pigg", "1111"},  {"a_stage2.pigg", "0111"},
        {"a_stage3.pigg", "0011"},  {"world.pigg", "0001"},     {"a_Stage2.pigg", "0001"},
        {"./piggs/misc.pigg", "1111"},
    };
    EXPECT_EQ(lwcArchiveFilter("world.pigg"), 1);  // inactive: everything
    startQuietly();
    for (int stage = 1; stage <= 4; ++stage) {
        // The stage as the advance sets it, without archives to read.
        const_cast<LwcState*>(lwcState())->stage = stage;
        for (const Case& c : cases)
            EXPECT_EQ(lwcArchiveFilter(c.name), c.allowedAt[stage - 1] - '0') << c.name << " at " << stage;
    }
}

TEST_F(Launcher, MapsOfLaterStagesAreRefusedWithTheirStage) {
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    msLoadFromMemory(store,
                     "\"LWCDataNotReadyMap\", \"Wait for stage {Stage}\"\r\n"
                     "\"LWCDataNotReadyTutorial\", \"Wait for the tutorial\"\r\n");
    // Declares Stage as a number parameter, which lets the refusal put the stage into the text.
    msReadTypesFromMemory(store, "\"LWCDataNotReadyMap\" {Stage, %d}\n");
    localizedSetMainStore(store);

    EXPECT_FALSE(lwcRefuseMap("City_01_01.txt"));  // inactive
    startQuietly();
    const_cast<LwcState*>(lwcState())->stage = 2;
    EXPECT_TRUE(lwcRefuseMap("city_01_01.TXT"));
    EXPECT_FALSE(lwcRefuseMap("N_City_00_01.txt"));
    const_cast<LwcState*>(lwcState())->stage = 1;
    EXPECT_TRUE(lwcRefuseMap("N_City_00_01.txt"));
    EXPECT_TRUE(lwcRefuseMap("Ostravel_02.txt"));
    // Three of the five calls refuse, and those alone show a dialog. The tutorial map has a text
    // of its own without a stage.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"dialog Wait for stage 3", "dialog Wait for the tutorial",
                                                 "dialog Wait for stage 4"}));
    // The store is detached before it is destroyed, so the localizer isn't left pointing at freed
    // memory.
    localizedSetMainStore(nullptr);
    destroyMessageStore(store);
}

TEST_F(Launcher, ThePlayerRecordFollowsTheStageAndTheReportCarriesItsIds) {
    g_havePlayer = true;
    g_player = {4021, 77, 0};
    startQuietly();
    tick();
    EXPECT_EQ(g_player.stage, 1);
    EXPECT_DOUBLE_EQ(lwcState()->nextReport, g_now + kLwcReportSeconds);

    // Remembers whether the packet layer was already running, so the test shuts it down only if it
    // wasn't.
    const bool packetsStarted = packetIsStarted();
    Packet* packet = pktCreate(__FILE__, __LINE__);
    // The second id has its top bit set, which checks that all 32 bits survive the trip.
    LauncherPlayerIds ids{4021, 0xFEDCBA98u, 3};
    lwcWriteStageReport(packet, &ids);
    Packet* received = vtrtest::receivedCopy(packet);
    EXPECT_EQ(pktGetBitsAuto(received), 4021u);
    EXPECT_EQ(pktGetBitsAuto(received), 0xFEDCBA98u);
    EXPECT_EQ(pktGetBitsAuto(received), 3u);
    // Nothing may follow the three values.
    EXPECT_TRUE(pktEnd(received));
    pktFree(received);
    pktFree(packet);
    // Later tests of the program start the packet layer with settings of their own.
    if (!packetsStarted) packetShutdown();
}

TEST_F(Launcher, APipeThatCannotBeMadeIsReportedAndTheClientStaysStaged) {
    vtrtest::ErrorCapture errors;
    char path[sizeof(sockaddr_un::sun_path)];
    ASSERT_TRUE(platMsgPipePath(kLwcPipeName, path, sizeof path));
    int error = 0;
    // Holding the name first is what makes lwcStart fail to create its own pipe.
    PlatMsgPipe* other = platMsgPipeCreate(kLwcPipeName, &error);  // another client has it
    ASSERT_NE(other, nullptr);
    startQuietly();
    EXPECT_TRUE(errors.saw("Failed to open named pipe . Windows system error message: "));
    EXPECT_FALSE(lwcState()->pipeOpen);
    EXPECT_TRUE(lwcIsStagedDataMissing());
    // Sending without a pipe reports an error and returns.
    lwcSendMessage("reply nobody");
    EXPECT_TRUE(errors.saw("Failed to write to named pipe . Windows system error message: "));
    platMsgPipeDestroy(other);
}

}  // namespace
