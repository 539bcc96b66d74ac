// The overlay frame (rings, passes, load covering), the entity debug blocks and the debug
// power, and the start-up install reached through the lower subsystems' tables.
#include "devtools/devfixture.h"
#include "devtools/devtoolswriter.h"
#include "devtools/install.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/cmddebug.h"
#include "app/mainloop.h"
#include "app/cmdgamevars.h"
#include "app/cmdcontrol.h"
#include "entity/entservices.h"
#include "graphics/gfxframe.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "system/profiler.h"
#include "ui/uihooks.h"

namespace {

using devtest::DevFixture;
using devtest::world;

// Both helpers write a block with the test writer, add a marker after it, run the reader and then
// read the marker. A reader that takes one bit too many or too few spoils the marker.
class EntDebug : public DevFixture {
protected:
    void readEntity(Entity* e, const devtest::EntityBlock& block, uint32_t packetId, bool trailer = true) {
        Packet* p = received([&](Packet* out) {
            devtest::writeEntityBlock(out, block);
            if (trailer) pktSendBits(out, 13, 0x1abc);
        });
        // The packet id is set by hand because the reader decides by it whether a block is older
        // than the one it holds.
        p->id = packetId;
        entDebugReceiveEntity(e, p);
        if (trailer) {
            EXPECT_EQ(pktGetBits(p, 13), 0x1abcu) << "the next field is intact";
            EXPECT_EQ(p->stream.errorFlags, 0);
        }
        pktFree(p);
    }
    void readGlobal(const devtest::GlobalBlock& g) {
        Packet* p = received([&](Packet* out) {
            devtest::writeGlobalBlock(out, g);
            pktSendBits(out, 9, 0x155);
        });
        // Despite its name this reads the whole global block: lines, texts, statistics and beacons
        // as well as buttons.
        entDebugReceiveButtons(p);
        EXPECT_EQ(pktGetBits(p, 9), 0x155u);
        EXPECT_EQ(p->stream.errorFlags, 0);
        pktFree(p);
    }
};

TEST_F(EntDebug, TheLineRingOverwritesItsOldestAndTheTextRingCutsTexts) {
    const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    // The colour carries the loop index, so a slot shows which add filled it. The next add wraps
    // to slot 0 and leaves the write index at 1, while the count stays full.
    for (int i = 0; i < kEntDebugLineMax; ++i) entDebugAddLine(a, b, uint32_t(i), 0);
    EXPECT_EQ(entDebugLineCount(), kEntDebugLineMax);
    EXPECT_EQ(entDebugLineAt(0)->startColour, 0u);
    entDebugAddLine(b, a, 0xdeadu, 0);
    EXPECT_EQ(entDebugLineCount(), kEntDebugLineMax) << "the count stays 10,000";
    EXPECT_EQ(entDebugLineAt(0)->startColour, 0xdeadu) << "the 10,001st replaced the first";
    EXPECT_EQ(entDebugLineAt(0)->start[0], 4);
    EXPECT_EQ(entDebugLineWriteIndex(), 1);

    const std::string longText(80, 'v');
    // Two texts past the end: index kEntDebugTextMax lands in slot 0 and kEntDebugTextMax + 1 in
    // slot 1. Of the 80 letters, 49 are kept.
    for (int i = 0; i < kEntDebugTextMax + 2; ++i) entDebugAddText(a, longText.c_str(), uint32_t(i));
    EXPECT_EQ(entDebugTextCount(), kEntDebugTextMax);
    EXPECT_EQ(std::string(entDebugTextAt(0)->text), std::string(49, 'v'));
    EXPECT_EQ(entDebugTextAt(1)->value, uint32_t(kEntDebugTextMax + 1));
}

TEST_F(EntDebug, TheLoadCoveringFadesOverSixtyTicksAndRestartsOnALoad) {
    TIMESTEP = 6;
    entDebugRequestLoadCover();
    const int want[] = {0, 10, 20};  // coverage d of each frame
    for (int d : want) {
        frameReset();
        const float before = entDebugLoadCoverTicksLeft();
        displayCrazyLoadCovering();
        // The first frame is checked against the full length rather than against the value before
        // it: 60 - 6 = 54. The next two leave 48 and 42.
        if (d == 0) EXPECT_FLOAT_EQ(entDebugLoadCoverTicksLeft(), kLoadCoverTicks - 6);
        else EXPECT_FLOAT_EQ(entDebugLoadCoverTicksLeft(), before - 6);
    }
    entDebugRequestLoadCover();
    displayCrazyLoadCovering();
    EXPECT_FLOAT_EQ(entDebugLoadCoverTicksLeft(), kLoadCoverTicks - 6) << "a second load starts from opaque";
    // 20 frames of 6 ticks are 120, more than the 54 left, so the fade has run out.
    for (int i = 0; i < 20; ++i) displayCrazyLoadCovering();
    EXPECT_LE(entDebugLoadCoverTicksLeft(), 0);
    frameReset();
    displayCrazyLoadCovering();
    EXPECT_EQ(spriteListCount(), 0) << "nothing after the fade";
    TIMESTEP = 0;
}

// Globals, because the steps that count in them are lambdas that capture nothing.
int g_infoText, g_devSteps;

TEST_F(EntDebug, The2DPassDrawsForPlayersAndDevelopersAndNothingElsewhere) {
    EntDebugSteps& steps = entDebugSteps();
    const EntDebugSteps saved = steps;
    steps.entDebugInfoText = [] { ++g_infoText; };
    steps.bitGraph = [] { ++g_devSteps; };
    const struct {
        // Access 9 gets both the info text and the bit graph, access 0 only the text. Disabling
        // 2-D or being outside the game stops both.
        int access;
        int disable2D;
        bool game;
        int info, dev;
    } cases[] = {
        {9, 0, true, 1, 1},
        {0, 0, true, 1, 0},
        {9, 1, true, 0, 0},
        {9, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        g_infoText = g_devSteps = 0;
        world().access = c.access;
        g_gameVars.disable2D = c.disable2D;
        menuResetForTests();
        if (c.game) menuSetGame();
        displayDebugUI();
        EXPECT_EQ(g_infoText, c.info) << c.access << c.disable2D << c.game;
        EXPECT_EQ(g_devSteps, c.dev) << c.access << c.disable2D << c.game;
    }
    g_gameVars.disable2D = 0;
    steps = saved;
}

TEST_F(EntDebug, AnOlderBlockIsReadAndDroppedAndTheNextFieldIsIntact) {
    Entity e{};
    e.slot = 7;
    e.serverId = 70;
    devtest::EntityBlock first;
    first.text = "^2Veraviri\nhp 10";
    first.points = {{1, 2, 3, true, false, true, false, 4, 0}, {5, 6, 7, false, true, false, false, 0, 0}};
    first.labelled = {{0xff00ff00u, 1, 1, 1, "spawn"}, {0xff0000ffu, 2, 2, 2, "goal"}};
    first.lines = {{9, 9, 9, 0xffffffffu}};
    first.related = {3, 300};
    readEntity(&e, first, 20);
    const EntDebugInfo* info = entDebugInfoOf(&e);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text, first.text);
    ASSERT_EQ(info->points.size(), 2u);
    EXPECT_EQ(info->points[0].up, 4);
    EXPECT_EQ(info->points[0].flag, 0u);
    EXPECT_EQ(info->points[1].flag, 1u);
    // Labelled points and lines go into one list: two labelled and one line make 3. The second
    // labelled one carries the joined flag, and the line carries its own.
    ASSERT_EQ(info->items.size(), 3u);
    EXPECT_EQ(info->items[0].flags, 0u);
    EXPECT_EQ(info->items[1].flags, kEntDebugItemJoined);
    EXPECT_EQ(info->items[2].flags, kEntDebugItemLine);
    EXPECT_EQ(info->relatedEntities, (std::vector<int>{3, 300}));

    devtest::EntityBlock older;
    older.text = "stale";
    older.points = {{0, 0, 0, false, false, false, false, 0, 0}};
    // The marker check in readEntity applies to a dropped block too: it must be read to its end,
    // because the next field follows in the same packet.
    readEntity(&e, older, 19);
    EXPECT_EQ(entDebugInfoOf(&e)->text, first.text) << "an older block changes nothing";
    EXPECT_EQ(entDebugInfoOf(&e)->points.size(), 2u);

    g_serverTimeValues.pause = 1;
    // Packet 25 is newer but is dropped for the pause, and it does not become the record's id:
    // packet 20 is still accepted further down.
    readEntity(&e, older, 25);
    g_serverTimeValues.pause = 0;
    EXPECT_EQ(entDebugInfoOf(&e)->text, first.text) << "nor one that arrives while logic is paused";

    readEntity(&e, older, 20);
    EXPECT_EQ(entDebugInfoOf(&e)->text, "stale") << "the same packet id applies";
    // The record is tied to the server id as well as the slot, so a reused slot does not show the
    // old entity's data.
    e.serverId = 71;
    EXPECT_EQ(entDebugInfoOf(&e), nullptr) << "a new entity in the slot has no record";
}

// With profiling on, each read is one run of its timer, the dropped block too; the timers close
// so that what the entity update reads next is timed beside them, not inside.
TEST_F(EntDebug, TheReadersRunUnderTheirProfilerTimers) {
    profilerRequestEnable(true);
    autoTimerTickBegin();
    ASSERT_TRUE(profilerIsEnabled());
    Entity e{};
    e.slot = 6;
    e.serverId = 60;
    devtest::EntityBlock block;
    block.text = "Veraviri";
    readEntity(&e, block, 5);
    readEntity(&e, block, 4);  // older: read and dropped, still timed
    readGlobal(devtest::GlobalBlock{});
    EXPECT_EQ(profilerTimerDepth(), 0);
    std::vector<std::pair<std::string, uint32_t>> runs;
    // Both timers must be roots with no child, as nesting would put one under the other. The count
    // comes from the current history slot: two entity reads and one global read.
    for (PerformanceInfo* n = profilerRoots(); n; n = n->sibling) {
        runs.emplace_back(n->name, n->history[n->historyIndex].count);
        EXPECT_EQ(n->child, nullptr) << n->name;
        EXPECT_GT(n->history[n->historyIndex].cycles, 0u) << n->name;
    }
    EXPECT_EQ(runs, (std::vector<std::pair<std::string, uint32_t>>{{"receiveEntDebugInfo", 2},
                                                                    {"receiveGlobalEntDebugInfo", 1}}));
    autoTimerTickEnd();
    profilerRequestStop();
    // After the stop request two tick begins are run before the timer tree is expected to be gone.
    autoTimerTickBegin();
    autoTimerTickBegin();
    EXPECT_EQ(profilerRoots(), nullptr);
}

TEST_F(EntDebug, DamagedEntityCountsStopAtThePacketEnd) {
    Entity e{};
    e.slot = 8;
    e.serverId = 80;
    Packet* p = received([](Packet* out) {
        pktSendString(out, "t");
        // A count of 4,000,000,000 with no point data behind it. The reader has to stop when the
        // packet runs out, not when the count does: at most one point may be kept, and having no
        // record at all passes too.
        pktSendBitsPack(out, 1, 4000000000u);  // points nobody could send
    });
    p->id = 1;
    entDebugReceiveEntity(&e, p);
    EXPECT_LE(entDebugInfoOf(&e) ? entDebugInfoOf(&e)->points.size() : 0u, 1u);
    pktFree(p);
}

TEST_F(EntDebug, TheGlobalBlockFillsTheRingsStatisticsBeaconsAndButtons) {
    // A fixed random value makes the small shift of the post in x and z exact, here 0.02.
    entDebugSetRandom([] { return 20; });
    devtest::GlobalBlock g;
    // The first point draws a post of two lines, the second a single line back to the point before
    // it, which makes 3 lines.
    g.lines = {{0, 0, 0, 0xff112233u, false, true}, {10, 0, 0, 0xff445566u, true, false}};
    g.texts = {{1, 2, 3, "Veraviri", 7}};
    g.stats = true;
    g.beaconsPresent = true;
    // One beacon more than the table holds, with empty names on the even ones. The marker in
    // readGlobal shows that the beacon past the limit is still read through.
    for (int i = 0; i < 201; ++i) g.beacons.push_back({float(i), 0, 0, 0xffu, i, i % 2 ? "b" : "", uint32_t(i)});
    g.buttons = {{"Spawn", "nosuch_spawn"}, {std::string(150, 'L'), std::string(250, 'C')}};
    readGlobal(g);
    // The post at the origin: from 0.5 up (x and z moved by 10 x 0.002) down to it, and from 1 below.
    ASSERT_EQ(entDebugLineCount(), 3);
    const EntDebugLine* top = entDebugLineAt(0);
    EXPECT_FLOAT_EQ(top->start[0], 0.02f);
    EXPECT_FLOAT_EQ(top->start[1], 0.5f);
    EXPECT_FLOAT_EQ(top->end[1], 0);
    EXPECT_FLOAT_EQ(entDebugLineAt(1)->start[1], -1);
    EXPECT_FLOAT_EQ(entDebugLineAt(2)->start[0], 10) << "P to the previous point";
    EXPECT_EQ(entDebugLineAt(2)->endColour, 0xff445566u);
    EXPECT_EQ(entDebugTextCount(), 1);
    EXPECT_TRUE(entDebugEncounterStats().present);
    EXPECT_EQ(entDebugEncounterStats().index, 1);
    EXPECT_EQ(entDebugBeaconCount(), kEntDebugBeaconMax) << "the first 200 kept, the 201st read to the end";
    EXPECT_EQ(entDebugBeaconAt(199)->spin, 199);
    ASSERT_EQ(entDebugButtonCount(), 2);
    EXPECT_EQ(std::string(entDebugButtonAt(1)->label).size(), 99u);
    EXPECT_EQ(std::string(entDebugButtonAt(1)->command).size(), 199u);

    // Clearing the flag removes nothing by itself; the 2-D pass that follows drops the buttons.
    entReceiveState()->entDebugFollows = false;
    displayDebugUI();
    EXPECT_EQ(entDebugButtonCount(), 0) << "without the server's flag the buttons go";
}

TEST_F(EntDebug, StartUpInstallsReachTheToolsThroughTheLowerTables) {
    // Copies are taken before devtoolsInstall() overwrites entries in these tables, and are put
    // back at the end so that later tests find the earlier hooks.
    const MapLinkServices savedLink = commMapServices();
    const EntDevServices savedEnt = entSvcDev();
    const UiDevHooks savedUi = uiDevHooks();
    const DevCmdServices savedDev = devCmdServices();
    const GfxUpperHooks savedFrame = gfxUpperHooks();
    const GameCmdHandler savedPower = commGameCmdHandler(SERVER_SETDEBUGPOWER);
    devtoolsInstall();

    Packet* menu = received([](Packet* out) { devtest::writeMenu(out, devtest::sampleMenu(), "hi"); });
    // The calls go through the tables the lower subsystems use rather than to the tools by name,
    // so an entry the install did not fill would fail here.
    commMapServices().debugMenuLoad(menu);
    pktFree(menu);
    EXPECT_TRUE(uiDevHooks().debugMenuOpen());
    EXPECT_TRUE(uiDevHooks().debugMenuOwnsMouse());

    Entity e{};
    e.slot = 9;
    e.serverId = 90;
    devtest::EntityBlock block;
    block.text = "through the entity table";
    Packet* p = received([&](Packet* out) { devtest::writeEntityBlock(out, block); });
    entSvcDev().debugReceiveEntity(&e, p);
    pktFree(p);
    ASSERT_NE(entDebugInfoOf(&e), nullptr);
    EXPECT_EQ(entDebugInfoOf(&e)->text, block.text);

    devtest::GlobalBlock g;
    g.buttons = {{"One", "nosuch_one"}};
    Packet* q = received([&](Packet* out) { devtest::writeGlobalBlock(out, g); });
    entSvcDev().debugReceiveButtons(q);
    pktFree(q);
    EXPECT_EQ(entDebugButtonCount(), 1);

    // The frame's 2-D hook runs the pass: the menu draws its panel.
    frameReset();
    world().now += 200;
    gfxUpperHooks().debugOverlay2D();
    EXPECT_GT(frameBoxCount(), 0);
    EXPECT_NE(gfxUpperHooks().debugOverlay3D, nullptr);
    EXPECT_NE(commGameCmdHandler(SERVER_SETDEBUGPOWER), nullptr);
    EXPECT_NE(devCmdServices().reloadEntDebugMenus, nullptr);

    commSetMapServices(savedLink);
    entSvcSetDev(savedEnt);
    uiSetDevHooks(savedUi);
    devCmdSetServices(savedDev);
    gfxUpperHooks() = savedFrame;
    commSetGameCmdHandler(SERVER_SETDEBUGPOWER, savedPower);
}

// The seeds of fuzz/corpus/{debug_menu_tree,entity_debug_blocks,caret_printer}, written by
// VTR_DEVTOOLS_SEED_DIR=<fuzz/corpus>.
TEST_F(EntDebug, EverySeedIsReadWhole) {
    // Without the variable save() writes nothing, and the round-trip checks still run.
    const char* dir = std::getenv("VTR_DEVTOOLS_SEED_DIR");
    auto save = [&](const char* folder, const char* name, const Packet* p) {
        if (!dir) return;
        std::ofstream out(std::string(dir) + "/" + folder + "/" + name, std::ios::binary);
        // The bit length is rounded up to whole bytes: 9 bits give (9 + 7) / 8 = 2.
        out.write(reinterpret_cast<const char*>(p->stream.data), std::streamsize((p->stream.bitLength + 7) / 8));
    };
    {
        Packet* out = pktCreate(__FILE__, __LINE__);
        devtest::writeMenu(out, devtest::sampleMenu(), "Veraviri");
        save("debug_menu_tree", "sample", out);
        Packet* in = vtrtest::receivedCopy(out);
        DebugMenuItem* root = debugMenuReadTree(in);
        EXPECT_NE(root, nullptr);
        // "Veraviri" is 8 letters and a terminator, 9 bytes or 72 bits, and the tree reader must
        // stop exactly that far from the end.
        EXPECT_EQ(pktReadBitPosition(in) + 8 * 9, in->stream.bitLength) << "only the message of the day is left";
        debugMenuItemFree(root);
        pktFree(in);
        pktFree(out);
    }
    {
        Packet* out = pktCreate(__FILE__, __LINE__);
        devtest::EntityBlock block;
        block.text = "^2Veraviri";
        block.points = {{1, 2, 3, true, false, true, true, 1, 2}};
        block.labelled = {{0xffu, 1, 2, 3, "x"}};
        block.lines = {{4, 5, 6, 0xffffffffu}};
        block.related = {5};
        // The fuzz input: the entity block, then the global block.
        devtest::writeEntityBlock(out, block);
        devtest::GlobalBlock g;
        g.lines = {{0, 0, 0, 1, true, true}};
        g.texts = {{0, 1, 0, "t", 2}};
        g.stats = true;
        g.beaconsPresent = true;
        g.beacons = {{1, 1, 1, 2, 3, "b", 4}};
        g.buttons = {{"B", "c"}};
        devtest::writeGlobalBlock(out, g);
        save("entity_debug_blocks", "both", out);
        Packet* in = vtrtest::receivedCopy(out);
        Entity e{};
        e.slot = 3;
        // The readers run in the order the blocks were written. The second starts at the bit where
        // the first stopped, so the final position check covers both.
        entDebugReceiveEntity(&e, in);
        entDebugReceiveButtons(in);
        EXPECT_EQ(in->stream.errorFlags, 0);
        EXPECT_EQ(pktReadBitPosition(in), in->stream.bitLength);
        pktFree(in);
        pktFree(out);
    }
    // This seed is plain text rather than a packet, so it is written directly and only when a
    // folder is given; nothing here reads it back.
    if (dir) {
        std::ofstream(std::string(dir) + "/caret_printer/codes")
            << "Keep State Is ^2ON\n^#(1,2,3)a^b10/25b^l40l\t^t30t\t^s^h^r^dz^n^b7b^#(9,9)^q^";
    }
}

}  // namespace
