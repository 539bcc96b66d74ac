// The map server's messages and game commands as the client reads them: routing by id, the
// game-command loop and where it stops, and the link's own commands.
#include "protocol/clientcommreceive.h"

#include "app/clienterror.h"
#include "maplinktest.h"
#include "mapserver.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace maptest;

namespace {

// A packet as the server would send it, in read mode.
Packet* incoming(const std::function<void(Packet*)>& write) {
    // The writer fills a fresh packet and the reader gets a separate copy of it. The first packet
    // is freed here, and the returned copy belongs to the caller, who must free it.
    Packet* p = pktCreate(__FILE__, __LINE__);
    write(p);
    Packet* r = vtrtest::receivedCopy(p);
    pktFree(p);
    return r;
}

// The handlers are plain functions without captures, so they report through this one static list.
// It outlives a single test, which is why SetUp empties it.
std::vector<int>& ran() {
    static std::vector<int> r;
    return r;
}
// A handler of a command of one packed field.
void recordOne(Packet* p, int id) {
    // The field has to be taken even though its value is dropped: a bit left behind would be read
    // as part of the next command's id.
    pktGetBitsPack(p, 1);
    ran().push_back(id);
}

class MapReceive : public MapLinkTest {
protected:
    void SetUp() override {
        MapLinkTest::SetUp();
        ran().clear();
    }
    // Runs the commands written after firstId (the writer ends them); answers the loop's result.
    static bool runCommands(const std::function<void(Packet*)>& write) {
        // The -1 stands for "no id read yet", so the loop takes its first id from the packet
        // itself.
        Packet* p = incoming(write);
        const bool done = commReceiveCommands(p, -1);
        pktFree(p);
        return done;
    }
    // The message id goes in as an argument, so the writer here supplies only the body that
    // follows it.
    static int handle(int command, const std::function<void(Packet*)>& write) {
        Packet* p = incoming(write);
        const int r = commHandleMapserverPacket(p, command, nullptr);
        pktFree(p);
        return r;
    }
};

TEST_F(MapReceive, CommandNames) {
    // Several valid ids sit right beside invalid ones: 166 before 167, 173 after 172 and 232
    // before 233. A name table shifted by one entry would show up here.
    EXPECT_STREQ(getServerCmdName(0), "COMM_CONTROLCOMMAND");
    EXPECT_STREQ(getServerCmdName(23), "SERVER_DOOR_CMD");
    EXPECT_STREQ(getServerCmdName(166), "SERVER_AUCTION_BANNED_UPDATE");
    EXPECT_STREQ(getServerCmdName(173), "SERVER_FLASHBACK_LIST");
    EXPECT_STREQ(getServerCmdName(232), "SERVER_START_FORCED_MOVEMENT");
    for (int id : {-1, 167, 172, 179, 214, 226, 230, 233, 100000}) EXPECT_STREQ(getServerCmdName(id), "Invalid cmd index");
}

TEST_F(MapReceive, TheLoopRunsHandlersUntilIdZero) {
    commSetGameCmdHandler(SERVER_TEAM_OFFER, &recordOne);
    commSetGameCmdHandler(SERVER_TRADE_OFFER, &recordOne);
    // Two of the ids carry a field and have a handler from this test. The other three are written
    // bare, and the loop must step over them without reading a field, or the ids after them would
    // come out wrong.
    EXPECT_TRUE(runCommands([](Packet* p) {
        for (int id : {SERVER_TEAM_OFFER, SERVER_MISSION_SURVEY, SERVER_TRADE_OFFER, SERVER_GAME_CMDS,
                       SERVER_FLASHBACK_CONFIRM, SERVER_TEAM_OFFER}) {
            pktSendBitsPack(p, 1, uint32_t(id));
            if (id == SERVER_TEAM_OFFER || id == SERVER_TRADE_OFFER) pktSendBitsPack(p, 1, 77);
        }
        pktSendBitsPack(p, 1, 0);
    }));
    EXPECT_EQ(ran(), (std::vector<int>{SERVER_TEAM_OFFER, SERVER_TRADE_OFFER, SERVER_TEAM_OFFER}));
    // An empty run handles nothing.
    EXPECT_TRUE(runCommands([](Packet* p) { pktSendBitsPack(p, 1, 0); }));
    // The list is not cleared between the two runs, so a size still at 3 means the second run
    // added nothing.
    EXPECT_EQ(ran().size(), 3u);
}

TEST_F(MapReceive, AnIdWithoutAHandlerStopsThePacketAndIsLogged) {
    commSetGameCmdHandler(SERVER_TEAM_OFFER, &recordOne);
    // 150 has no handler, 167 is reserved, 27 belongs to a subsystem that has not installed
    // it, 240 is beyond the range, 3 is a message id.
    for (int bad : {150, 167, 27, 240, 3}) {
        SCOPED_TRACE(bad);
        // Both records are emptied for each id, otherwise the entry or log line of an earlier
        // round could satisfy the checks below.
        ran().clear();
        rec().logs.clear();
        EXPECT_FALSE(runCommands([bad](Packet* p) {
            // One good command goes first, so that there is something to list under "Previous
            // Commands" and the loop is seen to stop midway, not at the start.
            pktSendBitsPack(p, 1, SERVER_TEAM_OFFER);
            pktSendBitsPack(p, 1, 1);
            pktSendBitsPack(p, 1, uint32_t(bad));
            pktSendBitsPack(p, 1, SERVER_TEAM_OFFER);  // never reached
            pktSendBitsPack(p, 1, 2);
            pktSendBitsPack(p, 1, 0);
        }));
        // Fields carry no length of their own, so an id without a handler cannot be skipped. The
        // good command written after it must therefore not run, which would leave a second entry
        // here.
        EXPECT_EQ(ran(), std::vector<int>{SERVER_TEAM_OFFER});
        // 240 lies outside the id range and gets its own wording. The reserved id 167 and the
        // message id 3 are inside it and are logged like any id without a handler. For 150 the
        // line reads "Unhandled Command 150", followed by 34, the number of SERVER_TEAM_OFFER.
        const std::string kind = bad == 240 ? "Invalid" : "Unhandled";
        EXPECT_TRUE(saw(rec().logs, kind + " Command " + std::to_string(bad) + "\nPrevious Commands: 34, "));
    }
}

TEST_F(MapReceive, AHandlerThatReadsPastTheEndStopsTheLoop) {
    // A handler returns nothing, so it cannot report the failed read itself. The loop has to
    // notice it from the packet and name the command that was running, here 34.
    commSetGameCmdHandler(SERVER_TEAM_OFFER, [](Packet* p, int id) {
        pktGetBitsPack(p, 1);
        pktGetBits(p, 32);  // more than the server wrote
        ran().push_back(id);
    });
    EXPECT_FALSE(runCommands([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_TEAM_OFFER);
        pktSendBitsPack(p, 1, 5);
    }));
    EXPECT_TRUE(saw(rec().logs, "Overread Command 34"));
    // A run without its closing 0 ends as cut short.
    commSetGameCmdHandler(SERVER_TRADE_OFFER, &recordOne);
    // The command itself is complete, so its handler runs. Only the search for the next id fails,
    // which is why the log names -1 as the current command and 46, the trade offer, as the
    // previous one.
    EXPECT_FALSE(runCommands([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_TRADE_OFFER);
        pktSendBitsPack(p, 1, 5);
    }));
    // Only the last entry is compared, because the list is not cleared after the first half of the
    // test.
    EXPECT_EQ(ran().back(), SERVER_TRADE_OFFER);
    EXPECT_TRUE(saw(rec().logs, "Truncated Command -1\nPrevious Commands: 46, "));
    EXPECT_EQ(commGameCmdHandler(300), nullptr);
    // The call is accepted but stores nothing: looking up id 3 afterwards still gives null, just
    // as 300, beyond the range, does.
    commSetGameCmdHandler(3, &recordOne);
    EXPECT_EQ(commGameCmdHandler(3), nullptr) << "message ids take no handler";
}

TEST_F(MapReceive, UpdatesReadTheEntityBlockThenTheirCommands) {
    commSetGameCmdHandler(SERVER_TEAM_OFFER, &recordOne);
    // Nothing left after the entity block: no command.
    handle(SERVER_UPDATE, [](Packet* p) { pktSendBitsPack(p, 1, 3); });
    EXPECT_EQ(rec().entityBlocks, 1);
    EXPECT_TRUE(ran().empty());
    // The 3 is the whole entity block as the fixture's reader takes it. The command loop starts at
    // the very next bit, so the block must be consumed exactly before the first id can be read.
    handle(SERVER_UPDATE, [](Packet* p) {
        pktSendBitsPack(p, 1, 3);
        pktSendBitsPack(p, 1, SERVER_TEAM_OFFER);
        pktSendBitsPack(p, 1, 9);
        pktSendBitsPack(p, 1, 0);
    });
    EXPECT_EQ(ran(), std::vector<int>{SERVER_TEAM_OFFER});
    // Without an entity reader nothing after the block can be read.
    commResetMapServices();
    // These commands are well formed and the handler is still set, yet the count stays at the 1
    // left by the previous update. With no reader, the client cannot tell where the block ends, so
    // it does not try the rest.
    handle(SERVER_UPDATE, [](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_TEAM_OFFER);
        pktSendBitsPack(p, 1, 9);
        pktSendBitsPack(p, 1, 0);
    });
    EXPECT_EQ(ran().size(), 1u);
}

TEST_F(MapReceive, GameCommandsBeforeTheEntitiesWarnUnlessTheyAreChat) {
    commSetGameCmdHandler(SERVER_SEND_CHAT_MSG, &recordOne);
    commSetGameCmdHandler(SERVER_TEAM_OFFER, &recordOne);
    for (int id : {SERVER_SEND_CHAT_MSG, SERVER_TEAM_OFFER}) {
        rec().console.clear();
        // No update has been handled in this test, so these commands arrive ahead of the first
        // entity block.
        handle(SERVER_GAME_CMDS, [id](Packet* p) {
            pktSendBitsPack(p, 1, uint32_t(id));
            pktSendBitsPack(p, 1, 1);
            pktSendBitsPack(p, 1, 0);
        });
        // One comparison covers both rounds: the warning must be present for the team offer and
        // absent for chat.
        EXPECT_EQ(saw(rec().console, "Warning: Message from server, 34 (SERVER_TEAM_OFFER), was sent before"),
                  id == SERVER_TEAM_OFFER);
    }
    // The warning does not hold a command back; both handlers ran, in the order sent.
    EXPECT_EQ(ran(), (std::vector<int>{SERVER_SEND_CHAT_MSG, SERVER_TEAM_OFFER}));
}

TEST_F(MapReceive, DoorCommands) {
    uint32_t since = 0;
    auto door = [](int kind, const std::string& text, const char* question = nullptr) {
        // Each door command is a kind and a text, and only a question adds a second string.
        // Writing that string for another kind would leave it unread in front of the closing 0.
        runCommands([&](Packet* p) {
            pktSendBitsPack(p, 1, SERVER_DOOR_CMD);
            pktSendBitsPack(p, 1, uint32_t(kind));
            pktSendString(p, text.c_str());
            if (question) pktSendString(p, question);
            pktSendBitsPack(p, 1, 0);
        });
    };
    door(kDoorWaitOn, "");
    EXPECT_TRUE(commDoorWaiting(&since));
    door(kDoorWaitOff, "ignored");
    EXPECT_FALSE(commDoorWaiting(nullptr));
    // Waiting is switched on again so that the next message can be seen to end it, even though its
    // empty text opens no box.
    door(kDoorWaitOn, "");
    door(kDoorMessage, "");
    EXPECT_FALSE(commDoorWaiting(nullptr));
    EXPECT_TRUE(rec().dialogs.empty()) << "an empty text opens no box";
    door(kDoorMessage, "The door is locked.");
    ASSERT_EQ(rec().dialogs.size(), 1u);
    EXPECT_EQ(rec().dialogs[0].kind, kMapDialogOk);
    EXPECT_EQ(rec().dialogs[0].flags, kMapDialogFlagKeep);
    // The text is consumed for an unknown kind too, which keeps the loop in step, but the number
    // of dialogs stays at 1.
    door(9, "unknown kinds read their text");
    EXPECT_EQ(rec().dialogs.size(), 1u);
    // For a question the first string is the command to keep and the second is what the player
    // sees. The 300 characters are cut to kDoorCommandMax, not refused, and the dialog still
    // opens.
    door(kDoorQuestion, std::string(300, 'x'), "Enter the base?");
    EXPECT_EQ(std::string(commDoorCommand()), std::string(kDoorCommandMax, 'x'));
    ASSERT_EQ(rec().dialogs.size(), 2u);
    EXPECT_EQ(rec().dialogs[1].kind, kMapDialogYesNo);
    EXPECT_EQ(rec().dialogs[1].text, "Enter the base?");
}

TEST_F(MapReceive, ADoorQuestionsYesRunsOnlyDoorCommands) {
    // The handlers below capture nothing, so the list has to be static, and it is cleared by hand
    // because its contents survive a repeated run of the test.
    static std::vector<std::string> handled;
    handled.clear();
    cmdGameSetHandler(265, [](Cmd* row, CmdContext*) { handled.emplace_back(row->name); });
    cmdGameSetHandler(100, [](Cmd* row, CmdContext*) { handled.emplace_back(row->name); });  // quit
    runCommands([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_DOOR_CMD);
        pktSendBitsPack(p, 1, kDoorQuestion);
        // The "$$" separates commands, so this one text holds three: enterdoor, quit and bind.
        pktSendString(p, "enterdoor 1 2 3 Roreduzaro $$ quit $$ bind x quit");
        pktSendString(p, "Leave?");
        pktSendBitsPack(p, 1, 0);
    });
    ASSERT_EQ(rec().dialogs.size(), 1u);
    ASSERT_TRUE(rec().dialogs[0].onYes);
    // The stored command runs through the dialog's callback, so the test has to answer yes itself.
    // Since quit has a recording handler as well, its absence from the list shows that it was
    // filtered out.
    rec().dialogs[0].onYes();
    EXPECT_EQ(handled, std::vector<std::string>{"enterdoor"});
    int count = 0;
    EXPECT_NE(commDoorCommandIds(&count), nullptr);
    EXPECT_EQ(count, 3);
}

TEST_F(MapReceive, ControlOfAnotherEntityAndTheControlLog) {
    runCommands([](Packet* p) {
        // Each row is one command. The first bit chooses suspending, with the second as its value:
        // {1, 1} gives "suspend 1". With the first bit 0, the second tells another entity from the
        // player's own: {0, 1, 1, 4321} gives "control 4321 input" and {0, 0} gives "controlOwn".
        const uint32_t fields[][4] = {{1, 1, 0, 0}, {1, 0, 0, 0}, {0, 1, 1, 4321}, {0, 0, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            pktSendBitsPack(p, 1, SERVER_CONTROL_PLAYER);
            pktSendBits(p, 1, fields[i][0]);
            pktSendBits(p, 1, fields[i][1]);
            // The input bit and the entity id exist only in this form. Sent with the other rows,
            // they would be read as the next command.
            if (fields[i][0] == 0 && fields[i][1]) {
                pktSendBits(p, 1, fields[i][2]);
                pktSendBitsPack(p, 1, fields[i][3]);
            }
        }
        pktSendBitsPack(p, 1, SERVER_ENABLE_CONTROL_LOG);
        pktSendBitsPack(p, 1, 30);
        pktSendBitsPack(p, 1, 0);
    });
    EXPECT_EQ(rec().calls,
              (std::vector<std::string>{"suspend 1", "suspend 0", "control 4321 input", "controlOwn"}));
    EXPECT_TRUE(g_controlState.log.enabled);
    EXPECT_EQ(g_controlState.log.durationSeconds, 30);
}

TEST_F(MapReceive, ByteAlignmentInfoBoxesAndTheArenaFlag) {
    commSetGameCmdHandler(SERVER_TEAM_OFFER, [](Packet* p, int id) {
        EXPECT_EQ(pktGetBits(p, 8), 0xA5u);
        ran().push_back(id);
    });
    // The refresh flag starts out off, is raised by the tray command below, and is cleared by the
    // call that reads it, so the second read at the end is false again.
    EXPECT_FALSE(commTakeArenaRefresh());
    EXPECT_TRUE(runCommands([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_ARENA_UPDATE_TRAY_DISABLE);
        pktSendBitsPack(p, 1, SERVER_RECEIVE_INFO_BOX);
        pktSendBitsPack(p, 2, 2);
        pktSendString(p, "Veraviri says hi");
        pktSendBitsPack(p, 1, SERVER_BEGIN_BYTE_ALIGNED_DATA);
        // The writer pads to a byte boundary straight after the id, and the reader must do the
        // same at that point. If only one side did, the team offer's id and its 0xA5 would be read
        // from the wrong bits.
        pktAlignBitsToByte(p);
        pktSendBitsPack(p, 1, SERVER_TEAM_OFFER);
        pktSendBits(p, 8, 0xA5);
        pktSendBitsPack(p, 1, 0);
    }));
    EXPECT_EQ(ran(), std::vector<int>{SERVER_TEAM_OFFER});
    EXPECT_EQ(rec().chat, std::vector<std::string>{"2:Veraviri says hi"});
    EXPECT_TRUE(commTakeArenaRefresh());
    EXPECT_FALSE(commTakeArenaRefresh());
}

TEST_F(MapReceive, PackagedCharactersAreRefusedOutsideDeveloperBuilds) {
    vtrtest::TempDir dir;
    // Record paths are relative to the working directory, so the test moves into a temporary one.
    // It is declared after dir and therefore destroyed before it.
    vtrtest::ScopedCwd cwd(dir.path());
    rec().playerName = "Veraviri";
    // The run still succeeds, because a refused record has its string read like an accepted one
    // and the loop reaches the closing 0.
    EXPECT_TRUE(runCommands([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SEND_PACKAGEDENT);
        pktSendString(p, "Name Veraviri\nLevel 12\n");
        pktSendBitsPack(p, 1, 0);
    }));
#if !defined(VTR_DEVELOPER_BUILD)
    EXPECT_TRUE(saw(rec().logs, "Refused a packaged character record"));
    EXPECT_FALSE(std::ifstream("nobackup/resource/characters/common/unknown/Veraviri.txt").good());
#endif
}

TEST_F(MapReceive, PackagedCharacterPathsHoldOnlyPlainNames) {
    // A missing or empty name becomes "unknown", and so does "..". Separators, colons and spaces
    // each turn into one underscore, so "c:\x" becomes "c__x". Dots within a longer name stay,
    // because without a separator they no longer climb out of the folder.
    struct Case {
        const char* folder;
        const char* player;
        const char* path;
    } cases[] = {
        {"roreduzaro", "Veraviri", "nobackup/resource/characters/common/roreduzaro/Veraviri.txt"},
        {nullptr, nullptr, "nobackup/resource/characters/common/unknown/unknown.txt"},
        {"", "../../etc/passwd", "nobackup/resource/characters/common/unknown/.._.._etc_passwd.txt"},
        {"a/b", "..", "nobackup/resource/characters/common/a_b/unknown.txt"},
        {"c:\\x", "Vera Viri", "nobackup/resource/characters/common/c__x/Vera_Viri.txt"},
    };
    for (const Case& k : cases) {
        char path[256];
        ASSERT_TRUE(commPackagedEntPath(k.folder, k.player, path, sizeof path));
        EXPECT_STREQ(path, k.path);
    }
    // The fixed start "nobackup/resource/" alone takes 18 characters, so 16 bytes can never hold
    // the path. The call must fail instead of handing back a shortened one.
    char tiny[16];
    EXPECT_FALSE(commPackagedEntPath("roreduzaro", "Veraviri", tiny, sizeof tiny));
}

TEST_F(MapReceive, APackagedCharacterLeavesOutCostumeInfluenceBindingsAndEmptyBadges) {
    vtrtest::TempDir dir;
    const std::string path = dir.path() + "/dev/Veraviri.txt";
    ASSERT_TRUE(commPackagedEntWrite(
        "Name Veraviri\nCurrentCostume 3\nInfluencePoints 900\nKeyBind w +forward\nBadges[4] 0\nBadges[5] 1\n"
        "Badges[6] 10\nLevel 12",
        path.c_str()));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // "Badges[4] 0" is dropped while "Badges[6] 10" stays, so a badge's value is compared as a
    // whole and not by its last digit. The final line gains the newline that the input lacked.
    EXPECT_EQ(text.str(), "Name Veraviri\nBadges[5] 1\nBadges[6] 10\nLevel 12\n");
    // A folder that cannot be made is reported, not written through.
    std::ofstream(dir.path() + "/plain").put('x');
    // "plain" is an ordinary file, so no folder of that name can be created beneath the temporary
    // directory.
    EXPECT_FALSE(commPackagedEntWrite("Level 1", (dir.path() + "/plain/Veraviri.txt").c_str()));
}

TEST_F(MapReceive, TheChatServersMessageIsSplitUnescapedAndHandedOn) {
    g_gameVars.chatdebug = 1;
    runCommands([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SHARDCOMM);
        // The quotes keep the second argument together as one token, and the escape \s inside it
        // stands for an apostrophe. The tokens and the console line both show the unescaped form.
        pktSendString(p, "Join \"Roreduzaro\\sBand\" 3");
        pktSendBitsPack(p, 1, 0);
    });
    EXPECT_EQ(rec().chatTokens, (std::vector<std::string>{"Join", "Roreduzaro'Band", "3"}));
    EXPECT_TRUE(saw(rec().console, "shardcomm: Join Roreduzaro'Band 3"));
    EXPECT_TRUE(saw(rec().console, "RECV--> Join"));
}

TEST_F(MapReceive, TheRelayEscapesItsArgumentsAndNeedsTheChatServer) {
    shardcommSend("Tell %s %d", "Vera\"viri", 5);
    // Without a chat server nothing is relayed, and the player gets this notice on channel 15
    // instead.
    EXPECT_EQ(rec().chat, std::vector<std::string>{"15:NotConnectedToChatServer"});
    rec().chatConnected = true;
    // The current services are copied and put back with one callback changed, so the others keep
    // working.
    ConnectionServices c = svcConnections();
    c.mapLinkConnected = [] { return true; };
    svcSetConnections(c);
    shardcommSend("Tell%s%d", "Vera\"viri $$ quit", 5);
    Packet* input = vtrtest::receivedCopy(commInputPacket());
    const std::vector<ClientCommand> commands = readClientCommands(input, input->stream.bitLength);
    pktFree(input);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, CLIENTINP_SVRCMD);
    // Every argument is put in quotes, the number too. A quote inside one becomes \q and each
    // dollar sign \d, so the "$$" in the name cannot split the line into a second command.
    EXPECT_EQ(commands[0].text, "shardcomm Tell \"Vera\\qviri \\d\\d quit\" \"5\"");
}

TEST_F(MapReceive, ABugReportFromTheServerIsHandedOverAsData) {
    static std::string text;
    // Starting from -1 makes the later 0 proof that the handler ran and set the number.
    static int number = -1;
    cmdGameSetHandler(321, [](Cmd*, CmdContext*) {
        number = g_cmdArgs.int1;
        text = g_cmdArgs.text1;
    });
    handle(SERVER_CSR_BUG_REPORT, [](Packet* p) {
        pktSendString(p, "stuck $$ quit");
        pktSendString(p, "under \"the\" bridge");
    });
    EXPECT_EQ(number, 0);
    // Both strings arrive unchanged, with the "$$" and the quotes still in them. The report goes
    // to the handler through g_cmdArgs and is never parsed as a command line, where "quit" would
    // have become a command.
    EXPECT_EQ(text, "<cat=99><summary=stuck $$ quit><desc=under \"the\" bridge>");
}

TEST_F(MapReceive, EditorMessagesAndTheTrace) {
    static std::vector<std::string> lines;
    lines.clear();
    static int replied = 0;
    replied = 0;
    // This set holds only the one callback and replaces the fixture's services as a whole.
    MapLinkServices s;
    s.editServerReplied = [] { ++replied; };
    commSetMapServices(s);
    commSetPacketTraceCallback([](const char* line) { lines.emplace_back(line); });
    commSetPacketTrace(1);
    handle(SERVER_EDITMSG, [](Packet* p) {
        pktSendBits(p, 2, 0);
        pktSendString(p, "Roreduzaro moved");
    });
    commSetPacketTrace(0);
    EXPECT_STREQ(clientErrorCurrent(), "Roreduzaro moved");
    EXPECT_EQ(replied, 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("8,", 0), 0u) << lines[0];
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','), 16);
    // The size is counted in bits: 2 for the leading field, then 17 bytes for the sixteen
    // characters and their closing zero, 138 in all.
    EXPECT_EQ(lines[1], "Size: " + std::to_string(2 + 8 * 17));
    // The callback is shared state that would otherwise stay installed after this test.
    commSetPacketTraceCallback(nullptr);
}

TEST_F(MapReceive, MapTransferLoadingAndLargePackets) {
    handle(SERVER_MAP_XFER_LOADING, [](Packet* p) { pktSendBits(p, 1, 1); });
    EXPECT_TRUE(commMapXferLoading());
    // The message only raises the flag. The wait is what lowers it and moves the game into its
    // map-loading mode.
    commMapXferWait();
    EXPECT_FALSE(commMapXferLoading());
    EXPECT_EQ(commGameMode(), kGameModeLoadingMap);
    // The 32 bits written are the whole body, which the console reports as 4 bytes.
    handle(SERVER_LARGE_PACKET, [](Packet* p) { pktSendBits(p, 32, 0); });
    EXPECT_TRUE(saw(rec().console, "Received large packet of size 4 bytes"));
}

}  // namespace
