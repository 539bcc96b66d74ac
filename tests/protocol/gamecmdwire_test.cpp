// The wire of the game commands: the test writer against bits worked out by hand, and every
// command, in each of its shapes, read by the client to exactly the end of what was written,
// alone and in one recorded run.
#include "gamecmdtest.h"
#include "protocol/servertext.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace gctest;
using vtrtest::fieldBits;

namespace {

// Holds the test writer against bits worked out by hand, then has the client read what that writer
// produced. This function turns commands into a string of 0s and 1s, closing 0 included, for the
// hand-worked cases. The list of shapes feeds the reading tests, which run it one command at a
// time and then as one long packet. A new command needs both a shape in that list and its id in
// the table of owned ids, or the coverage checks fail.
std::string writerBits(const std::vector<gcw::Command>& commands) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    gcw::write(p, commands);
    // The bits are copied into a string of their own while the packet still exists.
    std::string out = vtrtest::bitString(p, p->stream.bitLength);
    pktFree(p);
    return out;
}

// Bits stand in sending order, the lowest of each group first. The groups are 1, 2, 4 and 8 bits
// wide; one that is all ones adds its maximum and passes on to the next. 34 - 1 - 3 - 15 leaves
// 15, which in eight bits is 11110000.
const std::string kPack34 = "1" "11" "1111" "11110000";     // pack(1) 34: 1 + 3 + 15 + 15
// 203 is 1 + 2 + 8 + 64 + 128, hence ones in the first, second, fourth, seventh and eighth places.
const std::string kPack222 = "1" "11" "1111" "11010011";   // 1 + 3 + 15 + 203
const std::string kPack144 = "1" "11" "1111" "10111110";   // 1 + 3 + 15 + 125
const std::string kPack93 = "1" "11" "1111" "01010010";    // 1 + 3 + 15 + 74
// A string is sent as eight bits for each character and then this zero byte, so an empty string is
// these eight bits alone.
const std::string kNul = "00000000";

// Every command of these handlers in each shape its fields can take.
std::vector<gcw::Command> everyShape() {
    using namespace gcw;
    const float pos[3] = {1.5f, -2, 3};
    const std::string finder[4] = {"Ixatrel", "Kovumane", "Ruvendi", "Osquel"};
    std::vector<uint32_t> karmaValues = {4, 0, 12};
    // The duration stays 0, so the camera's own angles and position are written but no target
    // follows.
    Cutscene still;
    still.camera = true;
    still.pos[0] = 10;
    still.focus = -1;
    still.music = "EndMusic";
    // The copy keeps the camera and the music; the duration of 5 is what brings the seven target
    // floats onto the wire.
    Cutscene moving = still;
    moving.duration = 5;
    moving.targetPos[3] = 0.25f;
    moving.sound = "Whoosh";
    moving.focus = 0;
    // With no camera, music or sound, four 0 bits and the 32 bits of the focus are all that
    // follows the id.
    Cutscene off;
    off.active = false;
    const std::string pet = "Tobbelin";
    return {
        chatMsg(812, 4, 1.25f, "Veraviri waves", 3, 4),
        consoleOutput("a line"),
        conPrintfCmd("100% sure"),
        plaque("<b>plaque</b>"),
        dialog("Roreduzaro wants a word"),
        sendDialog("again"),
        dialogWidth("wide", 420),
        dialogNag("wait", 9),
        dialogIgnorable("co-op", 0),
        dialogIgnorable("co-op", 5),
        dialogPowreq("Accept the summons?", 300, 20),
        teamLevel(14, 20),
        moralChoice("Spare", "Strike", "a.tga", "", 1),
        moralChoice("", "", "", "", 0),
        renameBuild(),
        confirmSgPromote("Veraviri"),
        popHelpTag("FirstHit"),
        popHelpByTag("FirstDoor"),
        popHelpN(77),
        supportKb(123456),
        teamOffer(11, "Veraviri", 0),
        leagueOffer(12, "Kovumane", 2),
        supergroupOffer(13, "Ruvendi"),
        allianceOffer(5, 14, "Osquel", "Blue Lantern Ring"),
        tradeOffer(15, "Ixatrel"),
        arenaOffer(16, "Veraviri", 70, 71),
        pactInvite(900, "Kovumane"),
        taskforceKick("Ruvendi", 33, 1),
        taskforceQuit(),
        leagueTeamKick("Osquel", 34, 0),
        leagueErQuit(),
        arenaError(102, 8, 9, "ArenaJoinNow"),
        arenaError(104, 8, 9, "ArenaFull"),
        combat(3, 0, 1, 42, 1, "a gnarl", 12.5f, 0),
        combat(3, 2, 0, 42, 0, "a gnarl", 0.75f, 0.5f, &pet),
        combat(3, 9, 0, 99999, 0, "", 0, 0),
        registerSupergroup("ignored"),
        sgCreateReply(false),
        sgCreateReply(true, 6),
        supergroupCostume(7),
        updatePrestige(250),
        sgPermissions(1),
        scriptUiAdd(4, 2, 0, {"0", "Time left"}),
        scriptUiAdd(5, 1, 1, {}),
        scriptUiUpdate({{4, 0, {{1, "Soon"}, {7, "out of range"}}}, {99, 1, {{0, "parked"}}}}),
        scriptUiUpdate({}),
        scriptUiRemove(5),
        karma(&karmaValues),
        karma(nullptr),
        contactOpen(2, "Greetings", {{1, 5, "Tell me more", "more"}, {2, 0, "Leave", ""}}),
        contactOpen(0, "Nothing to say", {}),
        contactClose(),
        contactOk("Done", 3),
        contactYesNo("Ready?", 0),
        missionEntry("Enter"),
        missionExit("Exit"),
        brokerContact("Broker"),
        teamCompletePrompt(),
        deadNoGurney(),
        levelUp(1, 9),
        levelUpRespec(0, 9),
        newTitle(1, 0),
        selectBuild(3, 40),
        visitorData("Ostrava", 1, 2, 3, 4, 5),
        visitorJump(),
        contactFinder(17, finder, 1, 2, 3),
        bugReport("a report"),
        floatingDamage(1, 2, 30, "", nullptr, 0),
        floatingDamage(1, 2, 0, "Miss", pos, 1),
        floatingInfo(2, "FloatFoundClue", 6, 2.5f, 0),
        playSound("Clue1", 100001, 0.5f),
        fadeSound(100000, 1.5f),
        desaturate(1, 0, 1, 2),
        faceEntity(5),
        faceLocation(1, 2, 3),
        clientState(3, 1),
        visitLocations({"a door", "a statue"}),
        staticFog(40, {0xffffffffu, 0xffu}),
        visitedCells(17, 1, 1),
        allStaticCells(88, {{3, 1, 0x0f0f0f0fu}, {0, 0, 0}}),
        resendWaypoints(),
        updateWaypoint(2, 1, 2, 3),
        cutscene(still),
        cutscene(moving),
        cutscene(off),
    };
}

}  // namespace

class GameCmdWire : public GameCmdTest {};

// Reading back only shows that writer and reader agree, so a mistake shared by both would pass;
// these strings tie the writer to the layout itself. In the combat case 7 is too big for two bits,
// so it takes selector 1, sent as 10, and ten bits. 1.0f is 0x3f800000, which lowest bit first is
// 23 zeros, seven ones and two zeros. In the update, widget id 2 is a full first group and then 1
// in two bits: 110.
TEST_F(GameCmdWire, TheWriterLaysFieldsAsWorkedOutByHand) {
    // bits(32), str, bits(2) behind the packed id, then the closing 0.
    EXPECT_EQ(writerBits({gcw::teamOffer(5, "Ab", 1)}),
              kPack34 + fieldBits(5, 32) + "10000010" "01000110" + kNul + "10" + "0");
    // auto takes 2, 10, 24 or 32 bits behind a 2-bit selector; floats are their 32 bits.
    EXPECT_EQ(writerBits({gcw::combat(3, 2, 0, 7, 0, "", 1.0f, 0.5f)}),
              kPack222 + "00" "11" + "00" "01" + "0" + "10" "1110000000" + "00" "00" + kNul +
                  std::string(23, '0') + std::string(7, '1') + "00" + std::string(24, '0') + std::string(6, '1') +
                  "00" + "0" + "0");
    // Repeats end with a 0 bit, each level its own.
    EXPECT_EQ(writerBits({gcw::scriptUiUpdate({{2, 1, {{0, "x"}}}})}),
              kPack144 + "1" + "110" + "1" + "1" + "0" + "00011110" + kNul + "0" + "0" + "0");
}

// The dialog has to exist before it can be answered, so the command runs first. 300 is below
// 65535, so the 16-bit first group holds it whole and no further group follows.
TEST_F(GameCmdWire, AnAnswerIsTheClientCommandWorkedOutByHand) {
    runOk({gcw::dialogPowreq("Accept the summons?", 300, 20)});
    lastDialog().onYes();
    // pack(1) 93, pack(16) 300, bits(1) 1.
    EXPECT_EQ(sentBits(), kPack93 + fieldBits(300, 16) + "1");
}

// Each shape runs alone, so a field read too short or too long shows at the command that caused it
// and not at a later one.
TEST_F(GameCmdWire, EveryCommandIsReadToExactlyItsEnd) {
    std::set<int> ids;
    for (const gcw::Command& c : everyShape()) {
        SCOPED_TRACE(getServerCmdName(c.id));
        // A set, because several shapes share one id, as the two arena errors do.
        ids.insert(c.id);
        const RunResult r = run({c});
        EXPECT_TRUE(r.done);
        EXPECT_TRUE(r.exact);
    }
    // Every id these handlers own is among the shapes, and has its handler.
    const int owned[] = {16,  17,  18,  19,  20,  21,  24,  25,  26,  27,  28,  29,  30,  31,  32,  34,  35,  36,
                         37,  38,  39,  41,  42,  43,  44,  45,  46,  53,  54,  55,  56,  63,  64,  66,  67,  68,
                         71,  72,  73,  74,  75,  76,  83,  84,  85,  91,  99,  106, 117, 118, 143, 144, 156, 160,
                         180, 186, 188, 189, 194, 196, 200, 202, 204, 205, 216, 217, 218, 222, 223, 229};
    for (int id : owned) {
        EXPECT_TRUE(ids.count(id)) << id;
        EXPECT_NE(commGameCmdHandler(id), nullptr) << id;
    }
    // The loop shows that each listed id has a shape. As no id is listed twice, equal sizes also
    // show the reverse: no shape has an id that is missing from the list.
    EXPECT_EQ(ids.size(), std::size(owned));
}

TEST_F(GameCmdWire, ARecordedRunOfEveryCommandEndsAtTheStreamsEnd) {
    // Twice over, so that the second pass meets the state the first one left (a pending offer,
    // a pending power request, widgets that exist).
    std::vector<gcw::Command> recorded = everyShape();
    // A second list is built because a vector may not insert a range of its own elements into
    // itself.
    const std::vector<gcw::Command> again = everyShape();
    recorded.insert(recorded.end(), again.begin(), again.end());
    const RunResult r = run(recorded);
    EXPECT_TRUE(r.done);
    EXPECT_TRUE(r.exact);
}

// No length goes before a command's fields, so once the costume cannot be read, the start of the
// next command is unknown. The dialog behind it must therefore not appear.
TEST_F(GameCmdWire, ACostumeNobodyCanReadStopsThePacketThere) {
    game().costumeReadable = false;
    const RunResult r = run({gcw::supergroupCostume(7), gcw::dialog("never shown")});
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(rec().dialogs.empty());
    EXPECT_TRUE(maptest::saw(rec().logs, "Cannot read a supergroup costume"));
}
